// Correction of a week's transition frequencies: the corrected matrix meets
// the optimality conditions of the weighted fit (gradient written out by
// hand here), a single point stays 1, a counted matrix that already meets
// every target (residual 0) is kept as counted, and the extreme slots are
// never touched.
#include "skarvel/pricemodel/transition_correction.hpp"

#include "skarvel/pricemodel/point_model.hpp"

#include "support/h5dump_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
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

// Weeks made as a price-model build makes them: n seeded random series
// with a level shared by groups of series, the next week's price drawn
// around this week's, both weeks grouped into p points by the point model
// (least group `mingrp`); then, for the degenerate weeks, the first
// `zero_values` point values of week w+1 set to 0 and the series of point
// `empty` of week w moved to the point above it (0: none).
struct MadeWeek {
  const char* name;
  int p, n, mingrp;
  unsigned seed;
  int zero_values;
  int empty;
};

void PrintTo(const MadeWeek& c, std::ostream* os) { *os << c.name; }

Week make_week(const MadeWeek& c) {
  std::mt19937 gen(c.seed);
  std::normal_distribution<double> z(0.0, 1.0);
  Week w;
  w.p = c.p;
  std::vector<double> now;
  for (int s = 0; s < c.n; ++s) {
    const double level = 30.0 + 8.0 * static_cast<double>(s % 5);
    now.push_back(level + 6.0 * z(gen));
    w.next_prices.push_back(0.7 * now.back() + 0.3 * level + 4.0 * z(gen));
  }
  std::vector<double> values(static_cast<std::size_t>(c.p + 1), 0.0);
  w.now.assign(static_cast<std::size_t>(c.n), 0);
  w.next.assign(static_cast<std::size_t>(c.n), 0);
  EXPECT_EQ(Punktmodell(c.p, c.mingrp, c.n, now, values, w.now, false), 0);
  EXPECT_EQ(Punktmodell(c.p, c.mingrp, c.n, w.next_prices, values, w.next, false), 0);
  w.next_values.assign(values.begin(), values.end());
  w.next_values.push_back(0.0);
  for (int j = 1; j <= c.zero_values; ++j) w.next_values[static_cast<std::size_t>(j)] = 0.0;
  if (c.empty > 0)
    for (auto& k : w.now)
      if (k == c.empty) k = c.empty < c.p ? c.empty + 1 : c.empty - 1;
  return w;
}

// The reference: scipy's non-negative least squares on the same weighted
// problem, the row sums handed to it as heavily weighted rows (the weight
// is raised until the solution no longer moves).
std::vector<double> nnls_solution(const Week& w, const std::vector<double>& T) {
  std::ostringstream in;
  in.precision(17);
  in << w.p << ' ' << w.now.size();
  for (int s : w.now) in << ' ' << s;
  for (int s : w.next) in << ' ' << s;
  for (double v : w.next_prices) in << ' ' << v;
  for (int j = 1; j <= w.p; ++j) in << ' ' << w.next_values[static_cast<std::size_t>(j)];
  for (double v : T) in << ' ' << v;
  const std::string program =
      "import sys, numpy as np\n"
      "from scipy.optimize import nnls\n"
      "t = sys.argv[1].split(); p, n = int(t[0]), int(t[1]); t = t[2:]\n"
      "now = [int(s) - 1 for s in t[:n]]; nxt = [int(s) - 1 for s in t[n:2*n]]; t = t[2*n:]\n"
      "pr = [float(s) for s in t[:n]]; v = np.array([float(s) for s in t[n:n+p]])\n"
      "T = np.array([float(s) for s in t[n+p:n+p+p*p]])\n"
      "c = np.zeros(p); cn = np.zeros(p); sm = np.zeros(p); m = np.zeros(p)\n"
      "for k in range(n):\n"
      "    c[now[k]] += 1; cn[nxt[k]] += 1; sm[now[k]] += pr[k]\n"
      "for i in range(p):\n"
      "    m[i] = sm[i] / c[i] if c[i] > 0 else (m[i - 1] if i > 0 else 0.0)\n"
      "E = np.zeros((p*p + 2*p, p*p)); f = np.zeros(p*p + 2*p); A = np.zeros((p, p*p))\n"
      "for i in range(p):\n"
      "    for j in range(p):\n"
      "        k = j*p + i; E[j, k] = 128*c[i]; E[p + i, k] = v[j]; E[2*p + k, k] = 0.1; A[i, k] = 1\n"
      "f[:p] = 128*cn; f[p:2*p] = m; f[2*p:] = 0.1*T\n"
      "x = None\n"
      "for w in (1e5, 1e6, 1e7):\n"
      "    y = nnls(np.vstack([E, w*A]), np.concatenate([f, w*np.ones(p)]), maxiter=100000)[0]\n"
      "    if x is not None and np.max(np.abs(y - x)) < 1e-9: break\n"
      "    x = y\n"
      "print(' '.join(repr(float(a)) for a in y))\n";
  std::istringstream out(test::run_program({"/usr/bin/python3", "-c", program, in.str()}));
  std::vector<double> x;
  for (double v; out >> v;) x.push_back(v);
  return x;
}
// Optimality of the corrected matrix X for the weighted fit of week w with
// counted matrix T, the gradient summed in long double: rows sum to 1, no
// element is negative, and with each row's multiplier mu_i (the mean of the
// gradient over the row's positive elements) the gradient equals mu_i where
// X > 0 and is not below it where X = 0, to `rel` times the row's gradient
// scale (the largest sum of the magnitudes an element's terms are built
// from).
void expect_optimal(const Week& w, const PArray<double, 2>& T, const PArray<double, 2>& X, long double rel) {
  const int p = w.p;
  const std::size_t n = w.now.size();
  std::vector<long double> c(static_cast<std::size_t>(p + 1), 0), cn(c), m(c), sum(c);
  for (std::size_t s = 0; s < n; ++s) {
    c[static_cast<std::size_t>(w.now[s])] += 1;
    cn[static_cast<std::size_t>(w.next[s])] += 1;
    sum[static_cast<std::size_t>(w.now[s])] += w.next_prices[s];
  }
  for (int i = 1; i <= p; ++i) m[i] = c[i] > 0 ? sum[i] / c[i] : m[i - 1];
  const auto v = [&](int j) { return static_cast<long double>(w.next_values[static_cast<std::size_t>(j)]); };
  for (int i = 1; i <= p; ++i) {
    long double row = 0;
    long double scale = 1e-300L;
    std::vector<long double> g(static_cast<std::size_t>(p + 1));
    for (int j = 1; j <= p; ++j) {
      EXPECT_GE(X(i, j), 0.0) << i << "," << j;
      row += X(i, j);
      long double rc = -cn[j], rca = cn[j], rm = -m[i], rma = std::fabs(m[i]);
      for (int k = 1; k <= p; ++k) {
        rc += c[k] * X(k, j);
        rca += c[k] * X(k, j);
        rm += X(i, k) * v(k);
        rma += std::fabs(X(i, k) * v(k));
      }
      g[j] = 16384.0L * c[i] * rc + v(j) * rm + 0.01L * (X(i, j) - T(i, j));
      scale = std::max(scale, 16384.0L * c[i] * rca + std::fabs(v(j)) * rma + 0.01L * (X(i, j) + T(i, j)));
    }
    EXPECT_NEAR(static_cast<double>(row), 1.0, 1e-12) << "row " << i;
    long double mu = 0;
    int positive = 0;
    for (int j = 1; j <= p; ++j)
      if (X(i, j) > 0.0) {
        mu += g[j];
        ++positive;
      }
    ASSERT_GT(positive, 0) << "row " << i;
    mu /= positive;
    for (int j = 1; j <= p; ++j) {
      const long double d = (g[j] - mu) / scale;
      if (X(i, j) > 0.0) EXPECT_LE(std::fabs(static_cast<double>(d)), static_cast<double>(rel)) << i << "," << j;
      else EXPECT_GE(static_cast<double>(d), -static_cast<double>(rel)) << i << "," << j;
    }
  }
}

class KorrigeringReference : public ::testing::TestWithParam<MadeWeek> {};

TEST_P(KorrigeringReference, ReachesTheMinimiser) {
  if (test::run_program({"/usr/bin/python3", "-c", "import scipy.optimize\nprint('ok')"}) != "ok\n")
    GTEST_SKIP() << "scipy is not installed for /usr/bin/python3";
  const Week w = make_week(GetParam());
  const int p = w.p;
  const PArray<double, 2> T = counted(w, 0.0);
  PArray<double, 2> X = T;
  ASSERT_EQ(KorrigerOvergangssannsynligheter(p, static_cast<std::int32_t>(w.now.size()), w.next_prices, w.now,
                                             w.next, X, w.next_values),
            0);
  expect_optimal(w, T, X, 1e-11L);
  std::vector<double> t;
  for (int j = 1; j <= p; ++j)
    for (int i = 1; i <= p; ++i) t.push_back(T(i, j));
  const std::vector<double> ref = nnls_solution(w, t);
  ASSERT_EQ(ref.size(), static_cast<std::size_t>(p * p));
  for (int j = 1; j <= p; ++j)
    for (int i = 1; i <= p; ++i)
      EXPECT_NEAR(X(i, j), ref[static_cast<std::size_t>((j - 1) * p + i - 1)], 1e-6) << i << "," << j;
}

INSTANTIATE_TEST_SUITE_P(
    Weeks, KorrigeringReference,
    ::testing::Values(MadeWeek{"p4_n30", 4, 30, 5, 1, 0, 0}, MadeWeek{"p5_n80", 5, 80, 6, 4, 0, 0},
                      MadeWeek{"p6_n120", 6, 120, 6, 6, 0, 0}, MadeWeek{"p7_n650", 7, 650, 6, 9, 0, 0},
                      // Weeks where a held element's multiplier is small
                      // beside the count rows' scale but not beside the
                      // closeness term's: released late or never, the
                      // probabilities were off by up to 0.012.
                      MadeWeek{"p5_n60_small_multiplier", 5, 60, 4, 1013, 0, 0},
                      MadeWeek{"p7_n90_small_multiplier", 7, 90, 5, 1414, 0, 0},
                      MadeWeek{"p7_n60_small_multiplier", 7, 60, 4, 1349, 0, 0},
                      MadeWeek{"p7_n90_small_multiplier_b", 7, 90, 5, 146, 0, 0},
                      // Two point values 0 and an empty point: round-off
                      // size steps once made the free set alternate.
                      MadeWeek{"p7_two_zero_values_empty_top_point", 7, 30, 3, 972, 2, 7},
                      MadeWeek{"p5_two_zero_values_empty_bottom_point", 5, 30, 3, 280, 2, 1},
                      MadeWeek{"p6_two_zero_values_empty_point", 6, 60, 6, 11, 2, 4}),
    [](const auto& info) { return std::string(info.param.name); });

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
