// Tests of the water-value evaluation: the value at grid points against
// the trapezoid integral worked out by hand, value and gradient against
// central finite differences (one area; two areas sharing a state
// position; explicit breakpoints), extrapolation, columns, empty tables.
#include <gtest/gtest.h>

#include <vector>

#include "stage/watervalue/water_value.hpp"

namespace vardolin::test {
namespace {

using namespace vardolin::stage;

// A table of one column: marginal values A at n points and B = the
// trapezoid integral from point 1 at width w, divided by `range`.
Vannverditabell table(const std::vector<double>& A, double w, double range) {
  Vannverditabell t;
  t.kolonner = 1;
  t.punkter = static_cast<std::int32_t>(A.size());
  t.A.allocate_extents({t.punkter, 1});
  t.B.allocate_extents({t.punkter, 1});
  double I = 0.0;
  for (std::int32_t i = 1; i <= t.punkter; ++i) {
    if (i > 1) I += (A[static_cast<std::size_t>(i - 2)] + A[static_cast<std::size_t>(i - 1)]) / 2.0 * w;
    t.A(i, 1) = A[static_cast<std::size_t>(i - 1)];
    t.B(i, 1) = I / range;
  }
  return t;
}

Vannverdiomraade area(std::int32_t tab, std::vector<std::int32_t> idx, std::vector<double> coef, double lo,
                      double hi, std::int32_t n) {
  Vannverdiomraade a;
  a.tabell = tab;
  a.tabell2 = tab;
  a.nk = static_cast<std::int32_t>(idx.size());
  a.indeks = std::move(idx);
  a.koef = std::move(coef);
  a.lo = lo;
  a.hi = hi;
  a.iLo = 1;
  a.iHi = n;
  return a;
}

// Area 1: level x1 + 0.5 x2 on 0..100, marginal values 10, 8, 6, 5, 1 at
// 0, 25, 50, 75, 100 (integrals 0, 225, 400, 537.5, 612.5).
Vannverdifunksjon one_area() {
  Vannverdifunksjon f;
  f.tabeller.push_back(table({10, 8, 6, 5, 1}, 25.0, 100.0));
  f.omraader.push_back(area(1, {1, 2}, {1.0, 0.5}, 0.0, 100.0, 5));
  return f;
}

// Plus area 2: level 2 x2 + x3 on 0..200, marginal values 4, 2, 0.
Vannverdifunksjon two_areas() {
  Vannverdifunksjon f = one_area();
  f.tabeller.push_back(table({4, 2, 0}, 100.0, 200.0));
  f.omraader.push_back(area(2, {2, 3}, {2.0, 1.0}, 0.0, 200.0, 3));
  return f;
}

double value_at(const Vannverdifunksjon& f, std::vector<double> x, std::vector<double>* grad = nullptr) {
  std::vector<double> value(1), G(x.size(), 99.0);
  BeregnKuttverdier(2, static_cast<std::int32_t>(x.size()), 1, f, x, value, G);
  if (grad != nullptr) *grad = G;
  return value[0];
}

void expect_gradient_matches_differences(const Vannverdifunksjon& f, const std::vector<double>& x) {
  std::vector<double> G;
  (void)value_at(f, x, &G);
  const double h = 1e-4;
  for (std::size_t i = 0; i < x.size(); ++i) {
    std::vector<double> up = x, down = x;
    up[i] += h;
    down[i] -= h;
    const double fd = (value_at(f, up) - value_at(f, down)) / (2.0 * h);
    EXPECT_NEAR(G[i], fd, 1e-6) << "position " << i + 1;
  }
}

TEST(StageWaterValue, GridPointsGiveTheTrapezoidIntegral) {
  const Vannverdifunksjon f = one_area();
  std::vector<double> G;
  // Level 30 + 20 = 50: the third grid point.
  EXPECT_DOUBLE_EQ(value_at(f, {30, 40, 7}, &G), -400.0);
  EXPECT_DOUBLE_EQ(G[0], -6.0);
  EXPECT_DOUBLE_EQ(G[1], -3.0);
  EXPECT_DOUBLE_EQ(G[2], 0.0);  // beyond p: cleared
  // Level 62.5, half way in cell 3: marginal 5.5, integral 400 + (6 + 5.5) / 2 x 12.5.
  EXPECT_DOUBLE_EQ(value_at(f, {62.5, 0, 0}, &G), -(400.0 + 11.5 / 2.0 * 12.5));
  EXPECT_DOUBLE_EQ(G[0], -5.5);
  // At the lower level the value is 0.
  std::vector<double> work(3);
  EXPECT_DOUBLE_EQ(EvaluerKutt(3, 2, std::vector<double>{0, 0, 5}, f, work), 0.0);
  EXPECT_DOUBLE_EQ(EvaluerKutt(3, 2, std::vector<double>{75, 0, 5}, f, work), 537.5);
}

TEST(StageWaterValue, GradientAgainstFiniteDifferences) {
  for (const std::vector<double>& x : std::vector<std::vector<double>>{{33, 41, 7}, {5, 3, 0}, {70, 40, 1}}) {
    SCOPED_TRACE(x[0]);
    expect_gradient_matches_differences(one_area(), x);
    expect_gradient_matches_differences(two_areas(), x);
  }
}

TEST(StageWaterValue, SharedStateSumsBothAreas) {
  const Vannverdifunksjon f = two_areas();
  std::vector<double> G;
  // Area 1 at 20 + 20 = 40 (marginal 8 - 2 x 15/25 = 6.8); area 2 at
  // 80 + 20 = 100 (marginal 2).
  (void)value_at(f, {20, 40, 20}, &G);
  EXPECT_NEAR(G[0], -6.8, 1e-12);
  EXPECT_NEAR(G[1], -(6.8 * 0.5 + 2.0 * 2.0), 1e-12);
  EXPECT_NEAR(G[2], -2.0, 1e-12);
}

TEST(StageWaterValue, ExtrapolationBeyondTheGrid) {
  const Vannverdifunksjon f = one_area();
  std::vector<double> G;
  // Level 110: the last cell (75..100) continued: marginal 5 - 4 x 35/25 = -0.6.
  const double v = value_at(f, {110, 0, 0}, &G);
  EXPECT_NEAR(G[0], 0.6, 1e-12);
  EXPECT_NEAR(v, -(537.5 + (5.0 - 0.6) / 2.0 * 35.0), 1e-9);
  // Level -10: the first cell continued below: marginal 10 + 2 x 10/25 = 10.8.
  const double below = value_at(f, {-10, 0, 0}, &G);
  EXPECT_NEAR(G[0], -10.8, 1e-12);
  EXPECT_NEAR(below, -((10.8 + 10.0) / 2.0 * -10.0), 1e-9);
}

TEST(StageWaterValue, ExplicitBreakpoints) {
  // Breakpoints 0, 10, 40, 100 with marginal values 9, 7, 3, 1; cumulative
  // values from the first point: 0, 80, 230, 350.
  Vannverdifunksjon f;
  Vannverditabell t;
  t.kolonner = 1;
  t.punkter = 4;
  t.A.allocate_extents({4, 1});
  t.B.allocate_extents({4, 1});
  const std::vector<double> A{9, 7, 3, 1}, C{0, 80, 230, 350};
  for (std::int32_t i = 1; i <= 4; ++i) t.A(i, 1) = A[static_cast<std::size_t>(i - 1)];
  f.tabeller.push_back(std::move(t));
  Vannverdiomraade a = area(1, {1}, {1.0}, 0.0, 100.0, 4);
  a.knekkpunkter = true;
  a.bp = {0, 10, 40, 100};
  a.C3.allocate_extents({4, 1});
  for (std::int32_t i = 1; i <= 4; ++i) a.C3(i, 1) = C[static_cast<std::size_t>(i - 1)];
  f.omraader.push_back(std::move(a));
  f.omraader[0].C = &f.omraader[0].C3;
  std::vector<double> G;
  // 25 lies in the cell 10..40: marginal 7 - 4 x 15/30 = 5, value 80 + (7 + 5)/2 x 15.
  EXPECT_DOUBLE_EQ(value_at(f, {25}, &G), -(80.0 + 6.0 * 15.0));
  EXPECT_DOUBLE_EQ(G[0], -5.0);
  for (double x : {3.0, 12.0, 39.0, 41.0, 99.0}) expect_gradient_matches_differences(f, {x});
}

TEST(StageWaterValue, ColumnsTinyWidthAndEmptyTables) {
  Vannverdifunksjon f = one_area();
  // One table column, three value columns: all equal.
  std::vector<double> value(3), G(9);
  BeregnKuttverdier(2, 3, 3, f, std::vector<double>{33, 41, 7}, value, G);
  EXPECT_EQ(value[0], value[1]);
  EXPECT_EQ(value[0], value[2]);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(G[i], G[3 + i]);
    EXPECT_EQ(G[i], G[6 + i]);
  }
  // m <= 0 writes nothing.
  std::vector<double> untouched{7};
  BeregnKuttverdier(2, 3, 0, f, std::vector<double>{33, 41, 7}, untouched, G);
  EXPECT_EQ(untouched[0], 7.0);
  // A table without points adds nothing and leaves zero gradient.
  f.tabeller[0].punkter = 0;
  std::vector<double> g;
  EXPECT_EQ(value_at(f, {33, 41, 7}, &g), 0.0);
  EXPECT_EQ(g, (std::vector<double>{0, 0, 0}));
  // A uniform grid narrower than 1e-4: the offset uses the true width, the
  // interpolation 1e-4. Grid 0..1e-5 over 2 points, level 5e-6.
  Vannverdifunksjon tiny;
  tiny.tabeller.push_back(table({2, 4}, 1e-5, 1e-5));
  tiny.omraader.push_back(area(1, {1}, {1.0}, 0.0, 1e-5, 2));
  std::vector<double> gt;
  (void)value_at(tiny, {5e-6, 0}, &gt);
  EXPECT_NEAR(gt[0], -(2.0 + 2.0 * 5e-6 / 1e-4), 1e-8);
}

TEST(StageWaterValue, StateMapping) {
  std::vector<std::int32_t> dst(3, 0);
  TilordneTilstand(1, std::vector<std::int32_t>{3}, 42, std::vector<std::int32_t>{7, 8, 9}, dst);
  EXPECT_EQ(dst[0], 42);
  TilordneTilstand(3, std::vector<std::int32_t>{3, 1, 2}, 42, std::vector<std::int32_t>{7, 8, 9}, dst);
  EXPECT_EQ(dst, (std::vector<std::int32_t>{9, 7, 8}));
}

}  // namespace
}  // namespace vardolin::test
