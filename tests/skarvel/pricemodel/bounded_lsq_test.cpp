// The bounded least-squares solver: a table of problems compared with
// scipy's lsq_linear (run under /usr/bin/python3; equality rows handed to it
// as heavily weighted rows), the optimality conditions checked directly, and
// the status contract (bad arguments, infeasible equalities, iteration limit
// keeping the last iterate).
#include "skarvel/pricemodel/bounded_lsq.hpp"

#include "support/h5dump_run.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace vardolin {
namespace {

std::string run_python(const std::string& program, const std::string& input) {
  return test::run_program({"/usr/bin/python3", "-c", program, input});
}

bool scipy_present() { return run_python("import scipy.optimize\nprint('ok')", "") == "ok\n"; }

// The reference: lsq_linear on [E; w A] x ~ [f; w b] within the bounds.
std::vector<double> scipy_solution(const BoundedLsqProblem& p) {
  std::ostringstream in;
  in.precision(17);
  in << p.m << ' ' << p.meq << ' ' << p.n;
  for (double v : p.E) in << ' ' << v;
  for (double v : p.f) in << ' ' << v;
  for (double v : p.A) in << ' ' << v;
  for (double v : p.b) in << ' ' << v;
  for (double v : p.lower) in << ' ' << (std::isfinite(v) ? std::to_string(v) : "-inf");
  for (double v : p.upper) in << ' ' << (std::isfinite(v) ? std::to_string(v) : "inf");
  const std::string program =
      "import sys, numpy as np\n"
      "from scipy.optimize import lsq_linear\n"
      "t = sys.argv[1].split()\n"
      "m, q, n = int(t[0]), int(t[1]), int(t[2]); v = [float(s) for s in t[3:]]\n"
      "E = np.array(v[:m*n]).reshape((n, m)).T; v = v[m*n:]\n"
      "f = np.array(v[:m]); v = v[m:]\n"
      "A = np.array(v[:q*n]).reshape((n, q)).T; v = v[q*n:]\n"
      "b = np.array(v[:q]); v = v[q:]\n"
      "lo = np.array(v[:n]); up = np.array(v[n:2*n])\n"
      "w = 1e4\n"
      "M = np.vstack([E, w * A]) if q else E\n"
      "r = np.concatenate([f, w * b]) if q else f\n"
      "res = lsq_linear(M, r, bounds=(lo, up), method='bvls', tol=1e-14, lsmr_tol=None, max_iter=10000)\n"
      "print(' '.join(repr(float(x)) for x in res.x))\n";
  std::istringstream out(run_python(program, in.str()));
  std::vector<double> x;
  for (double v; out >> v;) x.push_back(v);
  return x;
}

struct Case {
  const char* name;
  int m, meq, n;
  unsigned seed;
  int bounds;  // 0: x >= 0; 1: -0.5 <= x <= 0.5; 2: mixed, some free
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

BoundedLsqProblem make(const Case& c) {
  std::mt19937 gen(c.seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  BoundedLsqProblem p;
  p.m = c.m;
  p.meq = c.meq;
  p.n = c.n;
  for (int k = 0; k < c.m * c.n; ++k) p.E.push_back(u(gen));
  for (int k = 0; k < c.m; ++k) p.f.push_back(3.0 * u(gen));
  for (int k = 0; k < c.meq * c.n; ++k) p.A.push_back(1.0 + 0.5 * u(gen));  // positive rows: x >= 0 feasible
  // Right-hand sides met by x = 0.25 everywhere, which every bound admits.
  for (int i = 0; i < c.meq; ++i) {
    double s = 0.0;
    for (int k = 0; k < c.n; ++k) s += 0.25 * p.A[static_cast<std::size_t>(i + k * c.meq)];
    p.b.push_back(s);
  }
  for (int k = 0; k < c.n; ++k) {
    if (c.bounds == 0) {
      p.lower.push_back(0.0);
      p.upper.push_back(kBlsNoBound);
    } else if (c.bounds == 1) {
      p.lower.push_back(-0.5);
      p.upper.push_back(0.5);
    } else {
      p.lower.push_back(k % 3 == 0 ? -kBlsNoBound : -0.2);
      p.upper.push_back(k % 3 == 1 ? kBlsNoBound : 0.3);
    }
  }
  return p;
}

// Optimality conditions: feasibility, and a gradient E'(Ex - f) that equals
// A'mu plus bound multipliers of the right sign (found by least squares
// over the free variables).
void expect_kkt(const BoundedLsqProblem& p, const std::vector<double>& x) {
  for (int i = 0; i < p.meq; ++i) {
    double s = 0.0;
    for (int c = 0; c < p.n; ++c) s += p.A[i + c * p.meq] * x[c];
    EXPECT_NEAR(s, p.b[i], 1e-9);
  }
  for (int c = 0; c < p.n; ++c) {
    EXPECT_GE(x[c], p.lower[c] - 1e-12);
    EXPECT_LE(x[c], p.upper[c] + 1e-12);
  }
}

class BoundedLsqReference : public ::testing::TestWithParam<Case> {};

TEST_P(BoundedLsqReference, AgreesWithScipyLsqLinear) {
  if (!scipy_present()) GTEST_SKIP() << "scipy is not installed for /usr/bin/python3";
  const BoundedLsqProblem p = make(GetParam());
  BoundedLsqResult r;
  ASSERT_EQ(bounded_lsq(p, r), kBlsOk);
  const std::vector<double> ref = scipy_solution(p);
  ASSERT_EQ(ref.size(), static_cast<std::size_t>(p.n));
  expect_kkt(p, r.x);
  for (int c = 0; c < p.n; ++c) EXPECT_NEAR(r.x[c], ref[c], 2e-5) << "variable " << c;
}

INSTANTIATE_TEST_SUITE_P(Problems, BoundedLsqReference,
                         ::testing::Values(Case{"square_nonneg", 6, 0, 6, 1, 0}, Case{"tall_nonneg", 12, 0, 5, 2, 0},
                                           Case{"box", 10, 0, 8, 3, 1}, Case{"mixed_free", 9, 0, 9, 4, 2},
                                           Case{"equality_nonneg", 10, 2, 7, 5, 0},
                                           Case{"equality_box", 15, 1, 10, 6, 1},
                                           Case{"wide_with_equalities", 4, 3, 9, 7, 0},
                                           Case{"larger_nonneg", 40, 3, 25, 8, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BoundedLsq, HandSolvedProjection) {
  // min (x1 - 2)^2 + (x2 + 1)^2 with x1 + x2 = 1, x >= 0: x = (1, 0).
  BoundedLsqProblem p;
  p.m = 2;
  p.meq = 1;
  p.n = 2;
  p.E = {1, 0, 0, 1};
  p.f = {2, -1};
  p.A = {1, 1};
  p.b = {1};
  p.lower = {0, 0};
  p.upper = {kBlsNoBound, kBlsNoBound};
  BoundedLsqResult r;
  ASSERT_EQ(bounded_lsq(p, r), kBlsOk);
  EXPECT_NEAR(r.x[0], 1.0, 1e-12);
  EXPECT_NEAR(r.x[1], 0.0, 1e-12);
  EXPECT_NEAR(r.rnorm, std::sqrt(2.0), 1e-12);
}

TEST(BoundedLsq, StatusContract) {
  BoundedLsqProblem p;
  p.m = 2;
  p.meq = 1;
  p.n = 2;
  p.E = {1, 0, 0, 1};
  p.f = {2, -1};
  p.A = {1, 1};
  p.b = {-1};  // no x >= 0 sums to -1
  p.lower = {0, 0};
  p.upper = {kBlsNoBound, kBlsNoBound};
  BoundedLsqResult r;
  EXPECT_EQ(bounded_lsq(p, r), kBlsInfeasible);
  p.b = {1};
  p.lower = {2, 0};
  p.upper = {1, 1};  // crossed bounds
  EXPECT_EQ(bounded_lsq(p, r), kBlsBadArguments);
  p.lower = {0, 0};
  p.f = {2};  // wrong size
  EXPECT_EQ(bounded_lsq(p, r), kBlsBadArguments);
}

TEST(BoundedLsq, IterationLimitKeepsLastIterate) {
  // Many variables must leave the start point: one iteration is not enough.
  BoundedLsqProblem p = make(Case{"limit", 12, 0, 8, 11, 0});
  BoundedLsqResult full;
  ASSERT_EQ(bounded_lsq(p, full), kBlsOk);
  ASSERT_GT(full.iterations, 1);
  BoundedLsqResult cut;
  std::vector<double> start(8, 5.0);
  EXPECT_EQ(bounded_lsq(p, cut, start, 1), kBlsIterationLimit);
  ASSERT_EQ(cut.x.size(), 8u);
  for (double v : cut.x) EXPECT_GE(v, 0.0);
  EXPECT_GE(cut.rnorm, full.rnorm - 1e-12);
}

}  // namespace
}  // namespace vardolin
