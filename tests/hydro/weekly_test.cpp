// Tests of weekly inflows, flow limits and percentile years, over a series
// catalogue filled by hand (weekly amounts, one column per year).
#include "hydro_fixture.hpp"

#include "hydro/weekly/weekly_flows.hpp"
#include "series/catalog/tidsserie.hpp"

namespace vardolin::test {
namespace {

using Weekly = HydroTest;

// Catalogue rows: rows[r][y] holds the weekly values of row r + 1, year y + 1.
void fill_catalog(const std::vector<std::vector<std::vector<double>>>& rows) {
  const auto columns = static_cast<std::int32_t>(rows.front().size());
  DimSeriekatalog(static_cast<std::int32_t>(rows.size()), columns);
  Seriekatalog& c = Tidsserietabell();
  c.rows_in_use = static_cast<std::int32_t>(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t y = 0; y < rows[r].size(); ++y) {
      Tidsserie& e = c(static_cast<int>(r) + 1, static_cast<int>(y) + 1);
      e.Navn = "S" + std::to_string(r + 1);
      e.TypeFunk = kTypeWeekly;
      e.AkkType = kAkkSum;
      e.TimeStep = 168;
      e.Val = rows[r][y];
      e.NSteg = static_cast<std::int32_t>(e.Val.size());
    }
  }
}

// A set of n modules in one watercourse, no links yet.
void modules(Hydroinndata& set, int n) {
  set.AntModulerTotalt = n;
  set.ModulTilsigskobling.assign(static_cast<std::size_t>(n), ModulSerieKobling{});
  set.Vassdragsstart.allocate_extents({1});
}

void link(SerieRef& ref, std::int32_t row, double scale, double reference = 1.0) {
  ref.Navn = "S" + std::to_string(row);
  ref.Rad = row;
  ref.Skala = scale;
  ref.Referanse = reference;
}

TEST_F(Weekly, WeeklyVolumeBecomesMeanFlow) {
  fill_catalog({{std::vector<double>{1.0, 2.0, 6.048}}});
  modules(set_, 1);
  link(set_.kobling(1).slot(kSlotRegulert), 1, 1.0);
  std::vector<float> r(1), u(1);
  ASSERT_EQ(HentUkeTilsig(set_, 1, 1, 1, 3, 1, r, u, {}, 1.0F), 0);
  EXPECT_FLOAT_EQ(r[0], 10.0F);  // 6.048e6 m3 over 604800 s
  // Without a unit factor the scaled volume itself, formed in 8 bytes.
  link(set_.kobling(1).slot(kSlotRegulert), 1, 2.5);
  ASSERT_EQ(HentUkeTilsig(set_, 1, 1, 1, 2, 1, r, u), 0);
  EXPECT_EQ(r[0], 5.0F);
  EXPECT_EQ(u[0], 0.0F);
}

TEST_F(Weekly, DayNumberCountsOnlyWithItsSwitch) {
  // A week of 6.048 Mm3 is 0.864 Mm3 a day; either way 10 m3/s.
  fill_catalog({{std::vector<double>{6.048, 6.048}}});
  modules(set_, 1);
  link(set_.kobling(1).slot(kSlotRegulert), 1, 1.0);
  std::vector<float> r(1), u(1);
  UkeValg choice;
  choice.day = 3;
  struct Case {
    std::int32_t day_switch;
    std::optional<float> unit;
    float expected;
  };
  for (const Case& c : std::vector<Case>{{0, std::nullopt, 6.048F}, {1, std::nullopt, 0.864F}, {0, 1.0F, 10.0F},
                                         {1, 1.0F, 10.0F}, {1, 2.0F, 20.0F}}) {
    set_.oppsett(kOppsettDagverdier) = c.day_switch;
    ASSERT_EQ(HentUkeTilsig(set_, 1, 1, 1, 2, 1, r, u, choice, c.unit), 0);
    EXPECT_FLOAT_EQ(r[0], c.expected) << c.day_switch;
  }
}

TEST_F(Weekly, OnlyTheAskedModulesAreFilled) {
  fill_catalog({{std::vector<double>(52, 4.0)}});
  modules(set_, 10);
  for (int m = 1; m <= 10; ++m) {
    link(set_.kobling(m).slot(kSlotRegulert), 1, 1.0);
    link(set_.kobling(m).slot(kSlotUregulert), 1, 0.5);
  }
  std::vector<float> r(10, 99.0F), u(10, 99.0F);
  ASSERT_EQ(HentUkeTilsig(set_, 10, 3, 5, 1, 1, r, u), 0);
  for (int i = 1; i <= 10; ++i) {
    const bool asked = i >= 3 && i <= 5;
    EXPECT_EQ(r[static_cast<std::size_t>(i - 1)], asked ? 4.0F : 0.0F) << i;
    EXPECT_EQ(u[static_cast<std::size_t>(i - 1)], asked ? 2.0F : 0.0F) << i;
  }
  // Positions beyond the arrays or the modules are refused, nothing written.
  EXPECT_EQ(HentUkeTilsig(set_, 10, 3, 11, 1, 1, r, u), 1);
  EXPECT_EQ(HentUkeTilsig(set_, 12, 1, 12, 1, 1, r, u), 1);
  EXPECT_EQ(r[2], 4.0F);
}

TEST_F(Weekly, UnregulatedReferenceZeroAsksNoSeries) {
  fill_catalog({{std::vector<double>(52, 4.0)}});
  modules(set_, 1);
  link(set_.kobling(1).slot(kSlotRegulert), 1, 1.0);
  // Row 9 does not exist: asking it would print the out-of-range line.
  link(set_.kobling(1).slot(kSlotUregulert), 9, 1.0, 0.0);
  std::vector<float> r(1), u(1, 5.0F);
  std::string out = stdout_of([&] { ASSERT_EQ(HentUkeTilsig(set_, 1, 1, 1, 1, 1, r, u), 0); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(u[0], 0.0F);
  set_.kobling(1).slot(kSlotUregulert).Referanse = 0.5;
  out = stdout_of([&] { ASSERT_EQ(HentUkeTilsig(set_, 1, 1, 1, 1, 1, r, u), 0); });
  EXPECT_NE(out.find("outside the stored values"), std::string::npos);
}

TEST_F(Weekly, FlowLimitsAreCapped) {
  // 60.48 Mm3 a week is 100 m3/s.
  fill_catalog({{std::vector<double>(52, 60.48)}});
  modules(set_, 1);
  link(set_.kobling(1).slot(kSlotMaksTapping), 1, 1.0);
  link(set_.kobling(1).slot(kSlotMaksForbi), 1, 1.0);
  struct Case {
    float f, cap1, cap2;
    float qmax, qmin, fomax, fomin;      // static limits on entry
    float e_qmax, e_qmin, e_fomax, e_fomin;  // worked out by hand
  };
  const std::vector<Case> cases{
      // series 100 cut to the smaller capacity 50; static minimum 70 cut to 50;
      // series bypass 100 cut to the static 30; static minimum bypass 40 to 30
      {1.0F, 80.0F, 50.0F, 0.0F, 70.0F, 30.0F, 40.0F, 50.0F, 50.0F, 30.0F, 30.0F},
      // factor 2: series 200 against cap 100; static 20 x 2; bypass 200 against 60; 10 x 2
      {2.0F, 50.0F, 90.0F, 0.0F, 20.0F, 30.0F, 10.0F, 100.0F, 40.0F, 60.0F, 20.0F},
      // series below every cap stays
      {1.0F, 500.0F, 400.0F, 0.0F, 5.0F, 300.0F, 1.0F, 100.0F, 5.0F, 100.0F, 1.0F},
  };
  for (const Case& c : cases) {
    std::vector<float> cap1{c.cap1}, cap2{c.cap2}, qmax{c.qmax}, qmin{c.qmin}, fomax{c.fomax}, fomin{c.fomin};
    ASSERT_EQ(HentUkeVannforingsgrenser(set_, 1, 1, 1, 1, 1, c.f, cap1, cap2, qmax, qmin, fomax, fomin), 0);
    EXPECT_FLOAT_EQ(qmax[0], c.e_qmax);
    EXPECT_FLOAT_EQ(qmin[0], c.e_qmin);
    EXPECT_FLOAT_EQ(fomax[0], c.e_fomax);
    EXPECT_FLOAT_EQ(fomin[0], c.e_fomin);
  }
}

TEST_F(Weekly, OneLimitFromOneLink) {
  fill_catalog({{std::vector<double>(52, 60.48)}});
  SerieRef linked;
  link(linked, 1, 0.5);
  SerieRef none;
  struct Case {
    const SerieRef* ref;
    float upper, factor, unit, limit_in, expected;
  };
  const std::vector<Case> cases{
      {&linked, 1000.0F, 1.0F, 1.0F, 0.0F, 50.0F},  // 0.5 x 100 m3/s
      {&linked, 20.0F, 2.0F, 1.0F, 0.0F, 40.0F},    // capped at upper x factor
      {&none, 1000.0F, 1.0F, 3.0F, 7.0F, 21.0F},    // static limit x unit factor
      {&none, 10.0F, 1.5F, 3.0F, 7.0F, 15.0F},
  };
  for (const Case& c : cases) {
    float limit = c.limit_in;
    HentUkegrense(*c.ref, 1, 1, 0, c.upper, c.factor, c.unit, limit);
    EXPECT_FLOAT_EQ(limit, c.expected);
  }
}

TEST_F(Weekly, PercentileYearsPickTheRankedYearOfEachWeek) {
  // Week 1: years 1..5 hold 30, 10, 50, 20, 40; week 2 the reverse order.
  const std::vector<double> w1{30, 10, 50, 20, 40};
  std::vector<std::vector<double>> years;
  for (std::size_t y = 0; y < 5; ++y) years.push_back({w1[y], w1[4 - y]});
  fill_catalog({years});
  modules(set_, 3);
  for (int m = 1; m <= 3; ++m) link(set_.kobling(m).slot(kSlotRegulert), 1, 1.0);
  const std::vector<std::int32_t> per_watercourse{3};
  const std::vector<float> percentiles{0.0F, 100.0F, 50.0F};
  ASSERT_EQ(VelgPersentilaar(set_, 2, 5, per_watercourse, percentiles), 0);
  // Week 1 ascending: years 2, 4, 1, 5, 3; week 2 (values 40 20 50 10 30): 4, 2, 5, 1, 3.
  EXPECT_EQ(set_.kobling(1).slot(kSlotRegulert).Kolonner(1), 2);
  EXPECT_EQ(set_.kobling(1).slot(kSlotRegulert).Kolonner(2), 4);
  EXPECT_EQ(set_.kobling(2).slot(kSlotRegulert).Kolonner(1), 3);
  EXPECT_EQ(set_.kobling(2).slot(kSlotRegulert).Kolonner(2), 3);
  EXPECT_EQ(set_.kobling(3).slot(kSlotRegulert).Kolonner(1), 1);
  EXPECT_EQ(set_.kobling(3).slot(kSlotRegulert).Kolonner(2), 5);
  // Slots without a series get a year list of zeros.
  EXPECT_EQ(set_.kobling(1).slot(kSlotUregulert).Kolonner.size(), 2);
  EXPECT_EQ(set_.kobling(1).slot(kSlotUregulert).Kolonner(1), 0);
  // The year index gives the highest value of each week to module 2.
  std::vector<float> r(3), u(3);
  UkeValg choice;
  choice.year_index = true;
  ASSERT_EQ(HentUkeTilsig(set_, 3, 2, 2, 1, 1, r, u, choice), 0);
  EXPECT_EQ(r[1], 50.0F);

  // One year: every rank is 1.
  ASSERT_EQ(VelgPersentilaar(set_, 2, 1, per_watercourse, percentiles), 0);
  for (int m = 1; m <= 3; ++m)
    for (int w = 1; w <= 2; ++w) EXPECT_EQ(set_.kobling(m).slot(kSlotRegulert).Kolonner(w), 1);
  // Counts that do not match the set are refused.
  EXPECT_EQ(VelgPersentilaar(set_, 2, 5, std::vector<std::int32_t>{4}, std::vector<float>(4, 0.0F)), 1);
}

}  // namespace
}  // namespace vardolin::test
