// Tests of the extra trial states: the factor formulas towards the limits,
// the scenarios whose inflow history the states use (ties keep the lowest),
// the count held to the forward scenarios, what is left untouched, and the
// limits read from the restriction table.
#include "sddp/forward/extra_states.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vardolin {
namespace {

// One reservoir entry per (scenario, week); weeks 0..W, price scenarios 2,
// state rows V = b + 1 (one inflow row after the reservoirs).
PArray<double, 4> baner(std::int32_t V, std::int32_t N, std::int32_t W) {
  PArray<double, 4> m;
  m.allocate({1, 1, 1, 0}, {V, N, 2, W + 1});
  for (double& x : m.span()) x = -7.0;
  return m;
}

Magasingrenser faste(float ovre, float nedre) {
  return [=](std::int32_t, std::span<float> o, std::span<float> n) {
    std::fill(o.begin(), o.end(), ovre);
    std::fill(n.begin(), n.end(), nedre);
  };
}

TEST(ExtraStates, FactorsMoveTowardsTheLimits) {
  // Simulated volumes 40..70 in week 1, limits 10 and 100.
  struct Rad {
    float f;
    double tilstand;
  };
  const Rad rader[] = {{-1.0f, 10.0}, {1.0f, 100.0}, {-0.2f, 34.0}, {0.2f, 76.0}, {-0.05f, 38.5}};
  std::vector<float> faktor;
  for (const Rad& r : rader) faktor.push_back(r.f);
  const std::int32_t N = 5;
  PArray<double, 4> m = baner(2, N, 1);
  const double vol[N] = {55.0, 40.0, 70.0, 60.0, 45.0};
  for (std::int32_t j = 1; j <= N; ++j) m(1, j, 1, 1) = vol[j - 1];
  PArray<std::int32_t, 2> hist;
  hist.allocate_extents({N, 1});
  std::vector<float> o(1), u(1);
  const std::int32_t q[1] = {1};
  ASSERT_EQ(LagTilleggstilstander(m, o, u, 1, 1, Ukeperiode{20, 20, 1}, 1, N, faktor, N, q, hist, faste(100.0f, 10.0f)),
            0);
  for (std::int32_t k = 1; k <= N; ++k) {
    SCOPED_TRACE(rader[k - 1].f);
    EXPECT_NEAR(m(1, k, 1, 1), rader[k - 1].tilstand, 1e-6);
    // Downward states take the history of the lowest scenario (2), upward
    // ones that of the highest (3).
    EXPECT_EQ(hist(k, 1), rader[k - 1].f < 0.0f ? 2 : 3);
  }
}

TEST(ExtraStates, DefaultTableEightStatesTwoReservoirs) {
  // Two reservoirs move together; 8 scenarios, 2 weeks with their own limits.
  const std::int32_t N = 8, W = 2;
  PArray<double, 4> m = baner(3, N, W);
  for (std::int32_t t = 1; t <= W; ++t)
    for (std::int32_t j = 1; j <= N; ++j) {
      m(1, j, 1, t) = 10.0 * j + t;  // 11..81 in week 1
      m(2, j, 1, t) = 5.0 * j;       // 5..40
    }
  PArray<std::int32_t, 2> hist;
  hist.allocate_extents({N, W});
  std::vector<float> o(3), u(3);
  const std::int32_t q[2] = {3, 1};  // entry 1 is module 3, entry 2 module 1
  const Magasingrenser grenser = [](std::int32_t uke, std::span<float> ovre, std::span<float> nedre) {
    ovre[0] = 50.0f;                    // module 1
    nedre[0] = 0.0f;
    ovre[2] = uke == 30 ? 100.0f : 90.0f;  // module 3
    nedre[2] = 1.0f;
  };
  ASSERT_EQ(LagTilleggstilstander(m, o, u, 2, 3, Ukeperiode{30, 31, 2}, W, N, kTilleggsfaktor, 8, q, hist, grenser), 0);
  // Week 1, entry 1 (module 3): vmin 11, vmax 81, limits 1 and 100.
  const double e1[8] = {1.0, 100.0, 9.0, 84.8, 10.0, 82.9, 10.5, 81.95};
  // Entry 2 (module 1): vmin 5, vmax 40, limits 0 and 50.
  const double e2[8] = {0.0, 50.0, 4.0, 42.0, 4.5, 41.0, 4.75, 40.5};
  for (std::int32_t k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(m(1, k, 1, 1), e1[k - 1], 1e-5);
    EXPECT_NEAR(m(2, k, 1, 1), e2[k - 1], 1e-5);
    EXPECT_EQ(hist(k, 1), k % 2 == 1 ? 1 : 8);
  }
  // Week 2 reads its own limit (90): factor 1 puts entry 1 at 90.
  EXPECT_NEAR(m(1, 2, 1, 2), 90.0, 1e-9);
  // The inflow row, plane 0 and price scenario 2 are left as they were.
  EXPECT_EQ(m(3, 1, 1, 1), -7.0);
  EXPECT_EQ(m(1, 1, 1, 0), -7.0);
  EXPECT_EQ(m(1, 1, 2, 1), -7.0);
}

TEST(ExtraStates, FewScenariosTiesAndFullReservoir) {
  // Three scenarios: only the states for -1, 1 and -0.2 are made. Equal
  // totals: scenario 1 gives every history. The highest volume is at the
  // upper limit already: factor 1 leaves it there.
  const std::int32_t N = 3;
  PArray<double, 4> m = baner(1, N, 1);
  m(1, 1, 1, 1) = 100.0;
  m(1, 2, 1, 1) = 100.0;
  m(1, 3, 1, 1) = 100.0;
  PArray<std::int32_t, 2> hist;
  hist.allocate_extents({8, 1});
  for (std::int32_t& x : hist.span()) x = 0;
  std::vector<float> o(1), u(1);
  const std::int32_t q[1] = {1};
  ASSERT_EQ(LagTilleggstilstander(m, o, u, 1, 1, Ukeperiode{1, 1, 1}, 1, N, kTilleggsfaktor, 8, q, hist,
                                  faste(100.0f, 20.0f)),
            0);
  EXPECT_NEAR(m(1, 1, 1, 1), 20.0, 1e-9);
  EXPECT_NEAR(m(1, 2, 1, 1), 100.0, 1e-9);
  EXPECT_NEAR(m(1, 3, 1, 1), 84.0, 1e-5);
  EXPECT_EQ(hist(1, 1), 1);
  EXPECT_EQ(hist(2, 1), 1);
  EXPECT_EQ(hist(3, 1), 1);
  EXPECT_EQ(hist(4, 1), 0);  // no fourth state
}

TEST(ExtraStates, RefusesArraysThatDoNotFit) {
  PArray<double, 4> m = baner(1, 3, 2);
  PArray<std::int32_t, 2> kort;
  kort.allocate_extents({3, 1});  // one week short
  std::vector<float> o(1), u(1);
  const std::int32_t q[1] = {1};
  EXPECT_EQ(LagTilleggstilstander(m, o, u, 1, 1, Ukeperiode{1, 2, 2}, 2, 3, kTilleggsfaktor, 8, q, kort,
                                  faste(1.0f, 0.0f)),
            kTilleggUgyldig);
  PArray<std::int32_t, 2> hist;
  hist.allocate_extents({3, 2});
  const std::int32_t feil[1] = {2};  // module 2 of a one-module model
  EXPECT_EQ(LagTilleggstilstander(m, o, u, 1, 1, Ukeperiode{1, 2, 2}, 2, 3, kTilleggsfaktor, 8, feil, hist,
                                  faste(1.0f, 0.0f)),
            kTilleggUgyldig);
  EXPECT_EQ(m(1, 1, 1, 1), -7.0);
}

TEST(ExtraStates, LimitsFromTheRestrictionTable) {
  // One week (12) of two modules: slot 1 maximum, slot 2 minimum reservoir.
  DynRestriksjon tab;
  tab.Forsteuke = 12;
  tab.Sisteuke = 12;
  tab.AntUker = 1;
  tab.VerdierPrModul = kDynVerdierPrModul;
  tab.VerdierPrPumpe = kDynVerdierPrPumpe;
  tab.VerdierPrUke = 2 * kDynVerdierPrModul;
  tab.AntVerdier = tab.VerdierPrUke;
  tab.Verdier.assign(static_cast<std::size_t>(tab.AntVerdier), 0.0f);
  tab.Verdier[0] = 80.0f;   // module 1 maximum
  tab.Verdier[1] = 5.0f;    // module 1 minimum
  tab.Verdier[8] = 300.0f;  // module 2 maximum
  tab.Verdier[9] = 30.0f;   // module 2 minimum
  std::vector<float> o(2), u(2);
  magasingrenser(tab, 2)(12, o, u);
  EXPECT_EQ(o, (std::vector<float>{80.0f, 300.0f}));
  EXPECT_EQ(u, (std::vector<float>{5.0f, 30.0f}));
}

}  // namespace
}  // namespace vardolin
