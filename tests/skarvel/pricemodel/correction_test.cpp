// Correction of a week's transition frequencies: the corrected matrix meets
// the optimality conditions of the weighted fit (gradient written out by
// hand here), a single point stays 1, a counted matrix that already meets
// every target (residual 0) is kept as counted, and the extreme slots are
// never touched.
#include "skarvel/pricemodel/transition_correction.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vardolin {
namespace {

struct Week {
  int p = 0;
  std::vector<double> next_prices;
  std::vector<std::int32_t> now, next;
  std::vector<double> next_values;  // slots 0..p+1
};

PArray<double, 2> counted(const Week& w, double sentinel) {
  PArray<double, 2> T;
  T.allocate_bounds({0, 0}, {w.p + 1, w.p + 1});
  for (int i = 0; i <= w.p + 1; ++i)
    for (int j = 0; j <= w.p + 1; ++j) T(i, j) = (i == 0 || j == 0 || i == w.p + 1 || j == w.p + 1) ? sentinel : 0.0;
  std::vector<int> c(static_cast<std::size_t>(w.p + 1), 0);
  for (std::size_t s = 0; s < w.now.size(); ++s) {
    T(w.now[s], w.next[s]) += 1.0;
    ++c[static_cast<std::size_t>(w.now[s])];
  }
  for (int i = 1; i <= w.p; ++i)
    for (int j = 1; j <= w.p; ++j) {
      if (c[static_cast<std::size_t>(i)] > 0) T(i, j) /= c[static_cast<std::size_t>(i)];
      else T(i, j) = T(i - 1 >= 1 ? i - 1 : 1, j);  // an empty point copies the row below
    }
  if (c[1] == 0)
    for (int j = 1; j <= w.p; ++j) T(1, j) = 1.0 / w.p;
  return T;
}

TEST(Korrigering, CorrectedMatrixMeetsOptimalityConditions) {
  // Four points, twelve series; no series in point 2 of week w, and point
  // values of week w+1 that do not match the prices, so the counted matrix
  // misses the price targets.
  Week w;
  w.p = 4;
  w.now = {1, 1, 1, 3, 3, 3, 3, 4, 4, 4, 1, 3};
  w.next = {1, 2, 2, 2, 3, 3, 4, 4, 3, 4, 1, 2};
  w.next_prices = {10, 21, 19, 24, 31, 29, 41, 45, 33, 39, 12, 20};
  w.next_values = {0, 11, 21, 30, 42, 0};
  PArray<double, 2> T = counted(w, 7.0);
  PArray<double, 2> X = T;
  ASSERT_EQ(KorrigerOvergangssannsynligheter(w.p, 12, w.next_prices, w.now, w.next, X, w.next_values), 0);
  const int p = w.p;
  // Targets written out: counts c, c', conditional means m (empty point 2
  // takes m(1)).
  std::vector<double> c(5, 0), cn(5, 0), m(5, 0), sum(5, 0);
  for (int s = 0; s < 12; ++s) {
    c[w.now[s]] += 1;
    cn[w.next[s]] += 1;
    sum[w.now[s]] += w.next_prices[s];
  }
  for (int i = 1; i <= p; ++i) m[i] = c[i] > 0 ? sum[i] / c[i] : m[i - 1];
  EXPECT_DOUBLE_EQ(m[2], 15.5);  // (10 + 21 + 19 + 12) / 4, taken over from point 1
  double changed = 0.0;
  for (int i = 1; i <= p; ++i) {
    double row = 0.0;
    for (int j = 1; j <= p; ++j) {
      EXPECT_GE(X(i, j), 0.0);
      row += X(i, j);
      changed += std::fabs(X(i, j) - T(i, j));
    }
    EXPECT_NEAR(row, 1.0, 1e-10);
  }
  EXPECT_GT(changed, 1e-3);  // the fit was taken
  // Gradient of 128^2 |Cx - c'|^2 + |Vx - m|^2 + 0.01 |x - T|^2 (halved).
  double scale = 0.0;
  std::vector<std::vector<double>> g(5, std::vector<double>(5, 0.0));
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= p; ++j) {
      double rc = -cn[j];
      for (int k = 1; k <= p; ++k) rc += c[k] * X(k, j);
      double rm = -m[i];
      for (int k = 1; k <= p; ++k) rm += X(i, k) * w.next_values[k];
      g[i][j] = 128.0 * 128.0 * c[i] * rc + w.next_values[j] * rm + 0.01 * (X(i, j) - T(i, j));
      scale = std::max(scale, 128.0 * 128.0 * c[i] * 12.0 + 50.0 * 50.0);
    }
  // Each row i has a multiplier mu_i: g = mu_i where x > 0, g >= mu_i where
  // x = 0.
  for (int i = 1; i <= p; ++i) {
    double mu = 0.0;
    int positive = 0;
    for (int j = 1; j <= p; ++j)
      if (X(i, j) > 1e-9) {
        mu += g[i][j];
        ++positive;
      }
    ASSERT_GT(positive, 0);
    mu /= positive;
    for (int j = 1; j <= p; ++j) {
      if (X(i, j) > 1e-9) EXPECT_NEAR(g[i][j], mu, 1e-7 * scale) << i << "," << j;
      else EXPECT_GE(g[i][j] - mu, -1e-7 * scale) << i << "," << j;
    }
  }
  // Extreme slots untouched.
  for (int k = 0; k <= p + 1; ++k) {
    EXPECT_EQ(X(0, k), 7.0);
    EXPECT_EQ(X(p + 1, k), 7.0);
    EXPECT_EQ(X(k, 0), 7.0);
    EXPECT_EQ(X(k, p + 1), 7.0);
  }
}

TEST(Korrigering, SinglePointStaysOne) {
  Week w;
  w.p = 1;
  w.now = {1, 1, 1};
  w.next = {1, 1, 1};
  w.next_prices = {5, 6, 9};
  w.next_values = {0, 4, 0};  // the mean target cannot be met
  PArray<double, 2> X = counted(w, 0.0);
  EXPECT_EQ(KorrigerOvergangssannsynligheter(1, 3, w.next_prices, w.now, w.next, X, w.next_values), 0);
  EXPECT_NEAR(X(1, 1), 1.0, 1e-12);
}

TEST(Korrigering, ZeroResidualKeepsCountedMatrix) {
  // Every series of week w+1 lies exactly at its point value, so the counted
  // frequencies meet the count and price targets: r0 = 0 and nothing can
  // beat it.
  Week w;
  w.p = 3;
  w.now = {1, 1, 2, 2, 3, 3, 3};
  w.next = {1, 2, 2, 3, 3, 1, 3};
  w.next_values = {0, 10, 20, 30, 0};
  for (int s : w.next) w.next_prices.push_back(w.next_values[static_cast<std::size_t>(s)]);
  PArray<double, 2> T = counted(w, 0.0);
  std::vector<double> x, tt, c{2, 2, 3}, cn{2, 2, 3}, m{15, 25, 70.0 / 3.0}, v{10, 20, 30};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) tt.push_back(T(i, j));
  EXPECT_NEAR(korrigering_residual(3, tt, c, cn, m, v, tt), 0.0, 1e-12);
  PArray<double, 2> X = T;
  EXPECT_EQ(KorrigerOvergangssannsynligheter(3, 7, w.next_prices, w.now, w.next, X, w.next_values), 0);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(X(i, j), T(i, j));
}

TEST(Korrigering, PointOutsideRangeIsRefused) {
  std::vector<double> next_prices{1, 2};
  std::vector<std::int32_t> now{1, 3}, next{1, 1};
  std::vector<double> values{0, 1, 2, 0};
  PArray<double, 2> X;
  X.allocate_bounds({0, 0}, {3, 3});
  X(1, 1) = 0.25;
  EXPECT_LT(KorrigerOvergangssannsynligheter(2, 2, next_prices, now, next, X, values), 0);
  EXPECT_EQ(X(1, 1), 0.25);
}

}  // namespace
}  // namespace vardolin
