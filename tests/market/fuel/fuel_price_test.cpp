// Fuel-based price series: prices per MWh from price, tax and CO2 tax
// (hand-computed), the coefficient-0 price, periods taken as they are, and
// the failures (unknown fuel, empty archive, too many periods).
#include "market/fuel/fuel_price.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace vardolin {
namespace {

// Prices fuels held in memory, without any file, and checks the series against hand-computed
// numbers. The helpers fuel and archive_of assemble an archive, and Output owns the arrays that
// BrenselprisSerie fills and hands them over through run. Output starts with values that no
// expected result contains, so an entry the function should have cleared but didn't is noticed.
// The shared archive is const and serves several tests.
Brenselarkiv archive_of(std::vector<BrenselPost> fuels) {
  Brenselarkiv a;
  // The count must be taken before the vector is moved from below.
  a.AntallBrensel = static_cast<std::int32_t>(fuels.size());
  a.Kapasitet = a.AntallBrensel + 50;
  a.Brensel = std::move(fuels);
  // Adds 50 default entries after the real fuels: four fuels give 54 places, of which only the
  // first AntallBrensel count.
  a.Brensel.resize(static_cast<std::size_t>(a.Kapasitet));
  return a;
}

BrenselPost fuel(std::string name, float emission, float coefficient, std::vector<BrenselPeriode> periods) {
  BrenselPost f;
  f.Navn = std::move(name);
  f.Utslipp = emission;
  f.Energikoeffisient = coefficient;
  // Read before the move on the next line, which would otherwise leave the count wrong.
  f.AntallPerioder = static_cast<std::int32_t>(periods.size());
  f.Perioder = std::move(periods);
  return f;
}

struct Output {
  std::array<std::int32_t, 6> E;
  std::array<float, 6> B;
  std::array<float, 6> C;
  std::int32_t n = -1;
  float K = -1.0F;
  // 77 marks untouched places, so the zeros checked later must have been written by the call.
  Output() {
    E.fill(77);
    B.fill(77.0F);
    C.fill(77.0F);
  }
  int run(const Brenselarkiv& a, std::string_view name, std::int32_t U = 6) {
    return BrenselprisSerie(U, a, name, n, E, B, C, K);
  }
};

// KULL is the ordinary case, GASS has coefficient 0 and TOM has no periods. If the later KULL were
// found instead of the first, one period would come back rather than three.
const Brenselarkiv kArchive = archive_of({
    fuel("KULL", 0.5F, 2.0F, {{20, 100.0F, 20.0F, 40.0F}, {52, 80.0F, 0.0F, 0.0F}, {104, 60.0F, 4.0F, 8.0F}}),
    fuel("GASS", 0.3F, 0.0F, {{30, 100.0F, 20.0F, 40.0F}, {104, 1.0F, 1.0F, 1.0F}}),
    fuel("TOM", 1.0F, 1.0F, {}),
    fuel("KULL", 9.0F, 9.0F, {{52, 1.0F, 1.0F, 1.0F}}),  // a second of the name is never used
});

TEST(BrenselprisSerie, PricePerMwhAndCo2Factor) {
  Output o;
  ASSERT_EQ(o.run(kArchive, "KULL"), 0);
  ASSERT_EQ(o.n, 3);
  EXPECT_FLOAT_EQ(o.K, 0.25F);  // 0.5 / 2
  // (100 + 20) / 2 + 40 x 0.25 = 70; (80 + 0) / 2 + 0 = 40; (60 + 4) / 2 + 8 x 0.25 = 34.
  const std::array<std::int32_t, 3> E{20, 52, 104};
  const std::array<float, 3> B{70.0F, 40.0F, 34.0F};
  // The CO2 tax is handed back as it stands in the archive; only the price in B has the factor K
  // applied.
  const std::array<float, 3> C{40.0F, 0.0F, 8.0F};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(o.E[i], E[i]);
    EXPECT_FLOAT_EQ(o.B[i], B[i]);
    EXPECT_FLOAT_EQ(o.C[i], C[i]);
  }
  for (std::size_t i = 3; i < 6; ++i) {  // cleared beyond the periods
    EXPECT_EQ(o.E[i], 0);
    EXPECT_EQ(o.B[i], 0.0F);
    EXPECT_EQ(o.C[i], 0.0F);
  }
}

TEST(BrenselprisSerie, CoefficientZeroGivesTheFixedPrice) {
  Output o;
  ASSERT_EQ(o.run(kArchive, "GASS"), 0);
  ASSERT_EQ(o.n, 2);
  // With coefficient 0 the factor 0.3 / 0 is not formed; K becomes 0 and the price is fixed at
  // 9999.99 whatever the period holds, while CO2 tax and end weeks still come through.
  EXPECT_EQ(o.K, 0.0F);
  EXPECT_FLOAT_EQ(o.B[0], 9999.99F);
  EXPECT_FLOAT_EQ(o.B[1], 9999.99F);
  EXPECT_FLOAT_EQ(o.C[0], 40.0F);
  EXPECT_EQ(o.E[1], 104);
}

TEST(BrenselprisSerie, TrailingBlanksOfTheNameDoNotCount) {
  Output o;
  ASSERT_EQ(o.run(kArchive, "KULL                                    "), 0);
  EXPECT_EQ(o.n, 3);
  EXPECT_FLOAT_EQ(o.B[0], 70.0F);
}

TEST(BrenselprisSerie, AFuelWithoutPeriodsGivesNoPeriods) {
  Output o;
  // A fuel that is found but has no periods is a success, unlike an unknown one. K is still
  // computed, 1 / 1 = 1, and the arrays are cleared.
  ASSERT_EQ(o.run(kArchive, "TOM"), 0);
  EXPECT_EQ(o.n, 0);
  EXPECT_FLOAT_EQ(o.K, 1.0F);
  EXPECT_EQ(o.E[0], 0);
  EXPECT_EQ(o.B[0], 0.0F);
}

TEST(BrenselprisSerie, FailuresGiveNoPeriodsAMessageAndStatusOne) {
  struct Case {
    const char* what;
    Brenselarkiv archive;
    const char* name;
    std::int32_t U;
    const char* message;
  };
  // In the last row KULL has three periods and only two are allowed. The series is refused as a
  // whole, not cut to two.
  const Case cases[] = {
      {"unknown fuel", kArchive, "TORV", 6, "Brenselet finnes ikke i brenselarkivet"},
      {"a name that differs in case", kArchive, "kull", 6, "Brenselet finnes ikke i brenselarkivet"},
      {"empty archive", Brenselarkiv{}, "KULL", 6, "inneholder ingen brenseltyper"},
      {"more periods than the weeks", kArchive, "KULL", 2, "flere perioder (3) enn det er plass til (2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Output o;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(o.run(c.archive, c.name, c.U), 1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_NE(out.find(" Brenselnavn: " + std::string(c.name) + "\n"), std::string::npos) << out;
    EXPECT_EQ(o.n, 0);
    EXPECT_EQ(o.K, 0.0F);
    // Only the first U places are checked, since the arrays always have six even when U is 2.
    for (std::int32_t i = 0; i < c.U; ++i) {
      EXPECT_EQ(o.E[static_cast<std::size_t>(i)], 0);
      EXPECT_EQ(o.B[static_cast<std::size_t>(i)], 0.0F);
    }
  }
}

TEST(BrenselprisSerie, PeriodsAreTakenAsTheyAre) {
  const Brenselarkiv a = archive_of({fuel("X", 0.0F, 1.0F, {{60, 1.0F, 0.0F, 0.0F}, {10, 2.0F, 0.0F, 0.0F}})});
  Output o;
  ASSERT_EQ(o.run(a, "X"), 0);
  // Week 60 stays ahead of week 10: periods are neither sorted nor rejected for falling end weeks.
  EXPECT_EQ(o.E[0], 60);
  EXPECT_EQ(o.E[1], 10);
}

}  // namespace
}  // namespace vardolin
