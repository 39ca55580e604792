// Tests of the prices of price-dependent market objects: sign and discount,
// the bounds, an object without a second series, the scenario mode's
// magnitudes per accumulated load period, the empty stage and the refusal
// of tables that do not hold the stage.
#include "price/stages/market_prices.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// One object (or more) over m load periods, columns given per (object, period).
struct Stage {
  Markedsprisdata d;
  std::vector<float> a, b, c;
  std::vector<std::int32_t> s;
  std::vector<float> discount{1.0f, 0.5f, 0.25f};
  std::vector<float> columns = std::vector<float>(8, -99.0f);
  Stage(int n, int m) {
    d.AntObjekt = n;
    d.AntAvsn = m;
    d.Kolonne.allocate_extents({std::max(n, 1), std::max(m, 1)});
    d.Prisfaktor.allocate_extents({std::max(m, 1)});
    d.BakoverVerdi.allocate_extents({2, std::max(m, 1)});
    d.ScenarioVerdi.allocate_extents({2, std::max(m, 1)});
    d.AkkAvsn.allocate_extents({std::max(m, 1)});
    d.Objektpris.allocate_extents({std::max(n, 1), 3});
    d.Diskontering = discount;
    d.Uke = 1;  // factor 0.5
    a.assign(static_cast<std::size_t>(std::max(n, 1)), 0.0f);
    b = c = a;
    s.assign(static_cast<std::size_t>(std::max(n, 1)), 0);
    for (int i = 1; i <= std::max(m, 1); ++i) d.Prisfaktor(i) = 1.0f;
  }
  Prisobjekter objects() { return {a, b, c, s, 1, 2}; }
};

struct LevelCase {
  const char* name;
  float a, b, c, p, factor, second;  // coefficient, point price, factor, series-2 value
  int series, column;
  float expected;  // column price, worked by hand (week factor 0.5)
};

class PriceLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(PriceLevel, ColumnPrice) {
  const LevelCase& k = GetParam();
  Stage st(1, 1);
  st.a[0] = k.a;
  st.b[0] = k.b;
  st.c[0] = k.c;
  st.s[0] = k.series;
  st.d.Punktpris = k.p;
  st.d.Prisfaktor(1) = k.factor;
  st.d.BakoverVerdi(2, 1) = k.second;
  st.d.Kolonne(1, 1) = k.column;
  st.d.MaksPris = 1000000.0f;
  if (std::string(k.name) == "ClampAtMaximum") st.d.MaksPris = 50.0f;
  ASSERT_EQ(BeregnMarkedspriser(st.d, st.objects(), st.columns, false), 0);
  EXPECT_EQ(st.columns[static_cast<std::size_t>(std::abs(k.column) - 1)], k.expected);
  EXPECT_EQ(st.d.PrisdataEndret, -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PriceLevel,
    ::testing::Values(
        // 1 x 30 x 1.2 = 36; a negative column gives -36 x 0.5.
        LevelCase{"SignedAndDiscounted", 1, 0, 0, 30, 1.2f, 0, 0, -3, -18.0f},
        LevelCase{"PositiveColumn", 1, 0, 0, 30, 1.2f, 0, 0, 2, 18.0f},
        // s = 0: the second series' value 500 does not count: (2 x 10 + 4) x 0.5.
        LevelCase{"NoSecondSeries", 2, 4, 1, 10, 1, 500, 0, 1, 12.0f},
        // s = 2: 2 x 10 + 4 + 0.5 x 8 = 28, x 0.5.
        LevelCase{"SecondSeries", 2, 4, 0.5f, 10, 1, 8, 2, 1, 14.0f},
        LevelCase{"ClampAtZero", -1, 5, 0, 30, 1, 0, 0, 1, 0.0f},
        LevelCase{"ClampAtMaximum", 10, 0, 0, 30, 1, 0, 0, -1, -25.0f},
        LevelCase{"DefaultMaximum", 1, 2.0e6f, 0, 0, 1, 0, 0, 1, 500000.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BeregnMarkedspriser, EmptyStageWritesNothing) {
  for (auto [n, m] : {std::pair{0, 2}, std::pair{1, 0}}) {
    Stage st(n, m);
    ASSERT_EQ(BeregnMarkedspriser(st.d, st.objects(), st.columns, false), 0);
    for (float v : st.columns) EXPECT_EQ(v, -99.0f);
    EXPECT_EQ(st.d.PrisdataEndret, 0);
  }
}

// An object without a column in a load period (entry 0) gets nothing there;
// its other periods are priced.
TEST(BeregnMarkedspriser, ObjectWithoutAColumnInAPeriodIsLeftOut) {
  Stage st(1, 2);
  st.a[0] = 1;
  st.d.Punktpris = 30;
  st.d.Kolonne(1, 1) = 0;
  st.d.Kolonne(1, 2) = -2;
  ASSERT_EQ(BeregnMarkedspriser(st.d, st.objects(), st.columns, false), 0);
  EXPECT_EQ(st.columns, (std::vector<float>{-99.0f, -15.0f, -99.0f, -99.0f, -99.0f, -99.0f, -99.0f, -99.0f}));
}

TEST(BeregnMarkedspriser, ScenarioModeKeepsLaterMagnitude) {
  // Two sequential periods of accumulated period 2, then one of period 1.
  Stage st(1, 3);
  st.a[0] = 1;
  st.d.Prisfaktor(1) = 9;  // not applied in scenario mode
  st.d.Punktpris = 1000;   // not used in scenario mode
  const float market[3] = {40, 20, 10};
  for (int i = 1; i <= 3; ++i) {
    st.d.ScenarioVerdi(1, i) = market[i - 1];
    st.d.Kolonne(1, i) = -(i + 3);
  }
  st.d.AkkAvsn(1) = 2;
  st.d.AkkAvsn(2) = 2;
  st.d.AkkAvsn(3) = 1;
  ASSERT_EQ(BeregnMarkedspriser(st.d, st.objects(), st.columns, true), 0);
  EXPECT_EQ(st.columns[3], -20.0f);
  EXPECT_EQ(st.columns[4], -10.0f);
  EXPECT_EQ(st.columns[5], -5.0f);
  EXPECT_EQ(st.d.Objektpris(1, 2), 10.0f);  // the later period of the two
  EXPECT_EQ(st.d.Objektpris(1, 1), 5.0f);
}

TEST(BeregnMarkedspriser, TablesThatDoNotHoldTheStageAreRefused) {
  Stage st(1, 1);
  st.a[0] = 1;
  st.d.Punktpris = 10;
  st.d.Kolonne(1, 1) = 9;  // beyond the 8 columns
  EXPECT_NE(BeregnMarkedspriser(st.d, st.objects(), st.columns, false), 0);
  st.d.Kolonne(1, 1) = 1;
  st.s[0] = 3;  // only two series
  EXPECT_NE(BeregnMarkedspriser(st.d, st.objects(), st.columns, false), 0);
  st.s[0] = 0;
  st.d.Uke = 3;  // beyond the discount table
  EXPECT_NE(BeregnMarkedspriser(st.d, st.objects(), st.columns, false), 0);
  st.d.Uke = 1;
  st.d.AkkAvsn(1) = 4;  // beyond the object-price matrix
  EXPECT_NE(BeregnMarkedspriser(st.d, st.objects(), st.columns, true), 0);
  for (float v : st.columns) EXPECT_EQ(v, -99.0f);
  EXPECT_EQ(st.d.PrisdataEndret, 0);
}

}  // namespace
}  // namespace vardolin::test
