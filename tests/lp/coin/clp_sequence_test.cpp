// Random sequences of solves through the layer as the stage code makes
// them: loads of new problems (of changing shapes) into one kept object,
// cut rows, right-hand-side, bound and cost changes and row deletions, on
// well-scaled, degenerate and badly scaled problems, some infeasible or
// unbounded. Every answer is checked against a cold load of the same
// problem on a fresh object (the same status and objective) and, when
// optimal, against an optimality certificate computed here from the record
// alone: primal feasibility, dual feasibility of the row duals and of the
// reduced costs they give, and equal primal and dual objectives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "lp/bridge/bridge.hpp"
#include "lp/coin/coin_layers.hpp"
#include "lp/coin/dense_dual.hpp"
#include "lp/model/lp_modell.hpp"
#include "lp/cases/incremental_cases.hpp"
#include "clp_fixture.hpp"
#include "support/temp_dir.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

namespace lc = test::lpcases;

constexpr double kNone = 1e40;  // an absent bound in the test problems

enum class Scaling { kWell, kDegenerate, kBad };

struct Generator {
  std::mt19937 rng;
  Scaling scaling = Scaling::kWell;
  std::vector<double> col_scale;  // badly scaled: a factor per column

  double u() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng); }
  // A coefficient of a row of scale `row`.
  double coefficient(int col, double row) {
    if (scaling == Scaling::kDegenerate) return std::round(-2.0 + 5.0 * u());
    const double a = (u() < 0.25 ? -1.0 : 1.0) * (0.2 + u());
    if (scaling == Scaling::kBad) return a * row * col_scale[static_cast<std::size_t>(col - 1)];
    return a;
  }
  double row_scale() { return scaling == Scaling::kBad ? std::pow(10.0, -3.0 + 6.0 * u()) : 1.0; }

  // A row through the point x0 (a feasible point of every row made
  // alike), or cutting it off by `cut` when cut > 0.
  lc::Row row(const std::vector<double>& x0, double cut) {
    const auto n = static_cast<int>(x0.size());
    const double scale = row_scale();
    lc::Row r;
    double at = 0.0;
    for (int j = 1; j <= n; ++j) {
      if (u() < 0.35 || j == 1 + static_cast<int>(u() * n) % n) {
        const double a = coefficient(j, scale);
        if (a == 0.0) continue;
        r.cols.push_back(j);
        r.values.push_back(a);
        at += a * x0[static_cast<std::size_t>(j - 1)];
      }
    }
    const double t = u();
    const double slack = scaling == Scaling::kDegenerate ? 0.0 : scale * 2.0 * u();
    if (cut > 0.0) {
      r.type = kRowGreater;
      r.rhs = at + cut * scale;
    } else if (t < 0.15) {
      r.type = kRowEqual;
      r.rhs = at;
    } else if (t < 0.55) {
      r.type = kRowGreater;
      r.rhs = at - slack;
    } else if (t < 0.9) {
      r.type = kRowLess;
      r.rhs = at + slack;
    } else {
      r.type = kRowRanged;
      r.rhs = at - slack;
      r.range = 2.0 * slack + scale;
    }
    return r;
  }

  // A problem of m rows and n columns feasible at x0; `unbounded` adds a
  // column of negative cost and no upper bound that only loosens rows.
  lc::Problem problem(int m, int n, std::vector<double>& x0, bool unbounded) {
    const double k = u();
    scaling = k < 0.45 ? Scaling::kWell : k < 0.75 ? Scaling::kDegenerate : Scaling::kBad;
    col_scale.clear();
    lc::Problem p;
    x0.assign(static_cast<std::size_t>(n), 0.0);
    for (int j = 0; j < n; ++j) {
      const double c = scaling == Scaling::kBad ? std::pow(10.0, -3.0 + 6.0 * u()) : 1.0;
      col_scale.push_back(c);
      const double lo = u() < 0.2 ? -2.0 : 0.0;
      // Absent upper bounds as the stage builder writes them or larger.
      const double up = u() < 0.25 ? (u() < 0.5 ? kNone : static_cast<double>(1.0e20F)) : 1.0 + 9.0 * u();
      p.lower.push_back(lo / c);
      p.upper.push_back(up >= 1e20 ? up : up / c);
      p.obj.push_back((scaling == Scaling::kDegenerate ? std::round(4.0 * u()) : 0.5 + 3.0 * u()) * c);
      x0[static_cast<std::size_t>(j)] = (scaling == Scaling::kDegenerate ? std::round(lo + 3.0 * u()) : lo + 3.0 * u()) / c;
    }
    for (int i = 0; i < m; ++i) p.rows.push_back(row(x0, 0.0));
    if (unbounded) {
      p.lower.push_back(0.0);
      p.upper.push_back(static_cast<double>(1.0e20F));
      p.obj.push_back(-1.0);
      x0.push_back(0.0);
      col_scale.push_back(1.0);
      // In the >= rows with a positive coefficient only.
      for (lc::Row& r : p.rows) {
        if (r.type == kRowGreater && u() < 0.5) {
          r.cols.push_back(n + 1);
          r.values.push_back(1.0);
        }
      }
    }
    return p;
  }
};

// The record's row bounds.
void row_bounds(const LPModell& lp, int i, double& lo, double& up) {
  const double r = lp.rhs(i);
  switch (lp.row_type(i)) {
    case kRowGreater: lo = r; up = HUGE_VAL; break;
    case kRowEqual: lo = r; up = r; break;
    case kRowLess: lo = -HUGE_VAL; up = r; break;
    default:
      lo = std::min(r, r + lp.row_range(i));
      up = std::max(r, r + lp.row_range(i));
      break;
  }
}

double bound(double v) { return std::fabs(v) >= 1e20 ? std::copysign(HUGE_VAL, v) : v; }

// The optimality certificate of the record's answer, each condition with
// a tolerance of the size of the terms it sums.
void expect_certificate(const LPModell& lp) {
  constexpr double rel = 1e-6;
  const int m = lp.nrow;
  const int n = lp.ncol;
  std::vector<double> act(static_cast<std::size_t>(m + 1), 0.0), size(static_cast<std::size_t>(m + 1), 1.0);
  std::vector<double> d(static_cast<std::size_t>(n + 1)), dsize(static_cast<std::size_t>(n + 1));
  for (int j = 1; j <= n; ++j) {
    d[static_cast<std::size_t>(j)] = lp.obj(j);
    dsize[static_cast<std::size_t>(j)] = 1.0 + std::fabs(lp.obj(j));
  }
  for (int i = 1; i <= m; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    for (int q = lp.row_start(i); q < lp.row_start(i + 1); ++q) {
      const int j = lp.nz_col(q);
      const auto uj = static_cast<std::size_t>(j);
      const double a = lp.nz_value(q);
      act[ui] += a * lp.x(j);
      size[ui] = std::max(size[ui], std::fabs(a * lp.x(j)));
      d[uj] -= a * lp.row_dual(i);
      dsize[uj] = std::max(dsize[uj], std::fabs(a * lp.row_dual(i)));
    }
  }
  double primal = 0.0;
  double dual = 0.0;
  double scale = 1.0;
  for (int j = 1; j <= n; ++j) {
    const auto uj = static_cast<std::size_t>(j);
    const double lo = bound(lp.col_lower(j));
    const double up = bound(lp.col_upper(j));
    const double x = lp.x(j);
    const double xt = rel * (1.0 + std::fabs(x));
    const double dt = rel * dsize[uj];
    EXPECT_GE(x, lo - xt) << "column " << j;
    EXPECT_LE(x, up + xt) << "column " << j;
    EXPECT_NEAR(lp.reduced_cost(j), d[uj], dt) << "column " << j;
    // A column off its lower bound has no positive reduced cost, one off
    // its upper bound no negative one.
    if (x > lo + xt) {
      EXPECT_LE(d[uj], dt) << "column " << j;
    }
    if (x < up - xt) {
      EXPECT_GE(d[uj], -dt) << "column " << j;
    }
    primal += lp.obj(j) * x;
    dual += d[uj] * (d[uj] > 0.0 ? (std::isfinite(lo) ? lo : 0.0) : (std::isfinite(up) ? up : 0.0));
    scale += std::fabs(lp.obj(j) * x);
  }
  for (int i = 1; i <= m; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    double lo = 0.0;
    double up = 0.0;
    row_bounds(lp, i, lo, up);
    const double at = rel * size[ui];
    const double y = lp.row_dual(i);
    const double yt = rel * (1.0 + std::fabs(y));
    EXPECT_GE(act[ui], lo - at) << "row " << i;
    EXPECT_LE(act[ui], up + at) << "row " << i;
    if (act[ui] > lo + at) {
      EXPECT_LE(y, yt) << "row " << i;
    }
    if (act[ui] < up - at) {
      EXPECT_GE(y, -yt) << "row " << i;
    }
    dual += y * (y > 0.0 ? (std::isfinite(lo) ? lo : 0.0) : (std::isfinite(up) ? up : 0.0));
    scale += std::fabs(y) * size[ui];
  }
  EXPECT_NEAR(primal, lp.obj_value, rel * scale);
  EXPECT_NEAR(primal, dual, rel * scale);
}

class ClpSequenceTest : public test::OpenClpLayer {};

TEST_F(ClpSequenceTest, RandomSequencesMatchColdSolvesAndCarryACertificate) {
  test::TempDir dir(true);
  int solved = 0;
  int failed = 0;
  for (const bool dense : {true, false}) {
    for (int seq = 0; seq < 6; ++seq) {
      set_clp_dense_resolve(dense);
      Generator g;
      g.rng.seed(static_cast<unsigned>(1000 * dense + seq));
      LPModell lp;
      std::vector<int> rowmap;
      std::vector<double> x0;
      int base_rows = 0;
      const auto load = [&] {
        const int m = 4 + static_cast<int>(g.u() * 90);
        const int n = 6 + static_cast<int>(g.u() * 60);
        lp = LPModell{};
        lc::Problem p = g.problem(m, n, x0, g.u() < 0.1);
        if (g.u() < 0.15) {
          // Bounds that cross: the dual simplex gives up before its first pivot.
          p.lower[0] = 1.0;
          p.upper[0] = 0.5;
        }
        lc::load_record(lp, p, 1);
        base_rows = lp.nrow;
        rowmap.clear();
        for (int i = 1; i <= lp.nrow; ++i) rowmap.push_back(i);
      };
      load();
      for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE((dense ? "dense dual on, sequence " : "dense dual off, sequence ") + std::to_string(seq) +
                     ", step " + std::to_string(step));
        const double pick = g.u();
        if (step > 0 && pick < 0.1) {
          load();
        } else if (step > 0 && pick < 0.45) {
          // Cut rows through or just beyond the last answer.
          const std::vector<double> at = [&] {
            std::vector<double> v(static_cast<std::size_t>(lp.ncol));
            for (int j = 1; j <= lp.ncol; ++j) v[static_cast<std::size_t>(j - 1)] = lp.x(j);
            return v;
          }();
          const int cuts = 1 + static_cast<int>(g.u() * 3);
          for (int k = 0; k < cuts; ++k) lc::apply(lp, lc::add(g.row(at, g.u() < 0.7 ? 0.05 + g.u() : 0.0)), rowmap);
        } else if (step > 0 && pick < 0.55 && lp.nrow > base_rows) {
          lc::apply(lp, lc::del({base_rows + 1 + static_cast<int>(g.u() * (lp.nrow - base_rows)) %
                                                     (lp.nrow - base_rows)}),
                    rowmap);
        } else if (step > 0 && pick < 0.7) {
          const int i = 1 + static_cast<int>(g.u() * lp.nrow) % lp.nrow;
          // Now and then beyond what the columns can meet.
          const double shift = g.u() < 0.1 ? 1e3 : 0.5 * (g.u() - 0.5);
          lc::apply(lp, lc::set(lc::Edit::SetRhs, i, lp.rhs(i) + shift * (1.0 + std::fabs(lp.rhs(i)))), rowmap);
        } else if (step > 0 && pick < 0.85) {
          const int j = 1 + static_cast<int>(g.u() * lp.ncol) % lp.ncol;
          if (g.u() < 0.5 && lp.col_upper(j) < 1e20) {
            const double up = std::max(lp.col_lower(j), lp.col_upper(j) * (0.5 + g.u()));
            lc::apply(lp, lc::set(lc::Edit::SetUpper, j, up), rowmap);
          } else {
            lc::apply(lp, lc::set(lc::Edit::SetLower, j, std::min(lp.col_lower(j) + g.u(), lp.col_upper(j))), rowmap);
          }
        } else if (step > 0) {
          const int j = 1 + static_cast<int>(g.u() * lp.ncol) % lp.ncol;
          lc::apply(lp, lc::set(lc::Edit::SetObj, j, lp.obj(j) * (0.5 + g.u()) + (g.u() < 0.2 ? -1.0 : 0.0)), rowmap);
        }
        testing::internal::CaptureStdout();
        const int status = LOS_LP(lp);
        LPModell fresh;
        lc::copy_problem(lp, fresh, 2);
        const int fresh_status = LOS_LP(fresh);
        lp_release_solver();  // the fresh object goes; the kept one stays
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(status, fresh_status) << out;
        if (status != kLpSolved) {
          ++failed;
          lp.rebuild = true;  // as the stage solve does after a failure
          continue;
        }
        ++solved;
        EXPECT_NEAR(lp.obj_value, fresh.obj_value, 1e-6 * (1.0 + std::fabs(fresh.obj_value)));
        expect_certificate(lp);
        if (HasFailure()) return;
      }
    }
  }
  // Both kinds of answer occur.
  EXPECT_GT(solved, 0);
  EXPECT_GT(failed, 0);
  // The dense dual, the kept factorization and the library all answered.
  const ClpLayerCounts n = clp_layer_counts();
  EXPECT_GT(n.dense, 0);
  EXPECT_GT(n.kept, 0);
  EXPECT_GT(n.loads - n.dense_loads, 0);
}

// Loads of one problem shape as the stage code makes them, each naming a
// group and level, so that most start from a kept basis (of the same
// level, of the nearest, of a problem with fewer or more cut rows): the
// right-hand sides and bounds move from load to load, cut rows come and go,
// some loads are infeasible. Every answer must match a cold load of the
// same problem on a fresh object and carry its certificate.
TEST_F(ClpSequenceTest, WarmLoadsMatchColdSolvesAndCarryACertificate) {
  long warm = 0;
  int solved = 0;
  for (const bool dense : {true, false}) {
    for (int seq = 0; seq < 6; ++seq) {
      reset_clp_layer();
      set_clp_dense_resolve(dense);
      Generator g;
      g.rng.seed(static_cast<unsigned>(7000 + 100 * dense + seq));
      std::vector<double> x0;
      const int m = 4 + static_cast<int>(g.u() * 70);
      const int n = 6 + static_cast<int>(g.u() * 50);
      const lc::Problem base = g.problem(m, n, x0, false);
      LPModell lp;
      for (int step = 0; step < 30; ++step) {
        SCOPED_TRACE((dense ? "dense dual on, sequence " : "dense dual off, sequence ") + std::to_string(seq) +
                     ", load " + std::to_string(step));
        lc::Problem p = base;
        for (lc::Row& r : p.rows) {
          if (g.u() < 0.2) r.rhs += 0.3 * (g.u() - 0.5) * (1.0 + std::fabs(r.rhs));
        }
        if (g.u() < 0.05) p.rows[0].rhs += 1e3 * (1.0 + std::fabs(p.rows[0].rhs));
        for (std::size_t j = 0; j < p.upper.size(); ++j) {
          if (g.u() < 0.1 && p.upper[j] < 1e20) p.upper[j] = std::max(p.lower[j], p.upper[j] * (0.5 + g.u()));
        }
        const int cuts = static_cast<int>(g.u() * 4);
        for (int k = 0; k < cuts; ++k) p.rows.push_back(g.row(x0, g.u() < 0.5 ? 0.05 + g.u() : 0.0));
        lc::load_record(lp, p, 1);
        lp.basis_group = 1 + step % 2;
        lp.basis_level = static_cast<int>(g.u() * 4);
        testing::internal::CaptureStdout();
        const int status = LOS_LP(lp);
        LPModell fresh;
        lc::copy_problem(lp, fresh, 2);
        const int fresh_status = LOS_LP(fresh);
        lp_release_solver();  // the fresh object goes; the kept one stays
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(status, fresh_status) << out;
        if (status != kLpSolved) continue;
        ++solved;
        EXPECT_NEAR(lp.obj_value, fresh.obj_value, 1e-6 * (1.0 + std::fabs(fresh.obj_value)));
        expect_certificate(lp);
        if (HasFailure()) return;
      }
      warm += clp_layer_counts().warm_loads;
    }
  }
  EXPECT_GT(solved, 0);
  EXPECT_GT(warm, 0);
}

// The dense dual simplex re-solves from its own copy of the problem; the
// library's model follows only when the library must solve. Each case
// takes a problem through dense re-solves with cut rows, right-hand-side
// and bound changes, then makes the library solve the same object (the
// dense dual switched off, rows beyond its limit, a cost change, a dump
// request, a right-hand side the columns cannot meet), then re-solves a
// little more. Every answer must match a cold load of the same problem on
// a fresh object and, when optimal, carry its certificate: a library that
// missed a row, a bound or the last basis answers another problem.
TEST_F(ClpSequenceTest, TheLibrarySolvesTheProblemTheDenseReSolvesLeft) {
  enum class Force { kDenseOff, kBeyondLimit, kCost, kDump, kInfeasible };
  struct Case {
    const char* name;
    Force force;
    int rows;  // of the loaded problem
  };
  const Case cases[] = {{"dense dual switched off", Force::kDenseOff, 60},
                        {"rows beyond the dense limit", Force::kBeyondLimit, coin::DenseDual::kMaxRows - 20},
                        {"cost change", Force::kCost, 60},
                        {"dump request", Force::kDump, 120},
                        {"right-hand side out of reach", Force::kInfeasible, 60}};
  for (const Case& c : cases) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      reset_clp_layer();
      // The case counts which solver answers each step of the record's own
      // problem; the tie rule's narrow ranges can make the small-problem
      // solver hand a step on.
      set_clp_tie_rule(false);
      test::TempDir dir(true);
      Generator g;
      g.rng.seed(seed);
      std::vector<double> x0;
      lc::Problem p = g.problem(c.rows, 40, x0, false);
      // Feasible at x0.
      for (std::size_t j = 0; j < x0.size(); ++j) p.upper[j] = std::max(p.upper[j], x0[j] + 1.0);
      LPModell lp;
      lc::load_record(lp, p, 1);
      std::vector<int> rowmap;
      for (int i = 1; i <= lp.nrow; ++i) rowmap.push_back(i);
      const auto at_answer = [&] {
        std::vector<double> v(static_cast<std::size_t>(lp.ncol));
        for (int j = 1; j <= lp.ncol; ++j) v[static_cast<std::size_t>(j - 1)] = lp.x(j);
        return v;
      };
      // Solves the kept object and a fresh one; the statuses agree, and an
      // optimal answer matches and carries its certificate.
      const auto solve_and_check = [&](const char* what) {
        SCOPED_TRACE(what);
        testing::internal::CaptureStdout();
        const int status = LOS_LP(lp);
        LPModell fresh;
        lc::copy_problem(lp, fresh, 2);
        const bool dense = clp_layer_counts().dense > 0;
        set_clp_dense_resolve(false);
        const int fresh_status = LOS_LP(fresh);
        set_clp_dense_resolve(dense || c.force != Force::kDenseOff);
        lp_release_solver();  // the fresh object goes; the kept one stays
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, fresh_status) << out;
        if (status != kLpSolved || fresh_status != kLpSolved) return status;
        EXPECT_NEAR(lp.obj_value, fresh.obj_value, 1e-6 * (1.0 + std::fabs(fresh.obj_value)));
        expect_certificate(lp);
        return status;
      };
      ASSERT_EQ(solve_and_check("load"), kLpSolved);
      // A cut row that the current answer breaks and x0 meets, so that
      // every problem of the case stays feasible.
      const auto cut = [&] {
        const std::vector<double> xa = at_answer();
        lc::Row r = g.row(xa, 0.0);
        double ax0 = 0.0;
        double axa = 0.0;
        for (std::size_t k = 0; k < r.cols.size(); ++k) {
          ax0 += r.values[k] * x0[static_cast<std::size_t>(r.cols[k] - 1)];
          axa += r.values[k] * xa[static_cast<std::size_t>(r.cols[k] - 1)];
        }
        if (ax0 < axa) {
          for (double& v : r.values) v = -v;
          ax0 = -ax0;
          axa = -axa;
        }
        r.type = kRowGreater;
        r.rhs = axa + 0.5 * (ax0 - axa);
        r.range = 0.0;
        return r;
      };
      // Dense re-solves: cut rows, right-hand sides and column bounds
      // loosened (x0 stays feasible).
      const long dense0 = clp_layer_counts().dense;
      constexpr int kDenseSteps = 9;
      for (int step = 0; step < kDenseSteps; ++step) {
        if (step % 3 == 0) {
          for (int k = 0; k < 2; ++k) lc::apply(lp, lc::add(cut()), rowmap);
        } else if (step % 3 == 1) {
          // The rhs of the last cut row and of a >= row of the load moved
          // down.
          for (const int i : {lp.nrow, 1 + static_cast<int>(g.u() * c.rows) % c.rows}) {
            if (lp.row_type(i) == kRowGreater)
              lc::apply(lp, lc::set(lc::Edit::SetRhs, i, lp.rhs(i) - 0.3 * g.u() * (1.0 + std::fabs(lp.rhs(i)))),
                        rowmap);
          }
        } else {
          const int j = 1 + static_cast<int>(g.u() * lp.ncol) % lp.ncol;
          lc::apply(lp, lc::set(lc::Edit::SetLower, j, lp.col_lower(j) - 0.5 * g.u()), rowmap);
        }
        ASSERT_EQ(solve_and_check("dense re-solve"), kLpSolved);
      }
      // Each of them by the dense dual: the library's model lags behind.
      ASSERT_EQ(clp_layer_counts().dense - dense0, kDenseSteps);
      const long dense1 = clp_layer_counts().dense;
      switch (c.force) {
        case Force::kDenseOff:
          set_clp_dense_resolve(false);
          lc::apply(lp, lc::add(cut()), rowmap);
          break;
        case Force::kBeyondLimit:
          while (lp.nrow <= coin::DenseDual::kMaxRows) lc::apply(lp, lc::add(cut()), rowmap);
          break;
        case Force::kCost:
          lc::apply(lp, lc::set(lc::Edit::SetObj, 3, lp.obj(3) + 1.0), rowmap);
          break;
        case Force::kDump:
          lp.dump = true;
          lc::apply(lp, lc::add(cut()), rowmap);
          break;
        case Force::kInfeasible: {
          // A cut row and one that a column's bounds cannot meet: the
          // dense dual refuses, the library proves it.
          lc::apply(lp, lc::add(cut()), rowmap);
          int j = 1;
          while (lp.col_upper(j) >= 1e20) ++j;
          lc::apply(lp, lc::add({{j}, {1.0}, lp.col_upper(j) + 1.0, kRowGreater}), rowmap);
          break;
        }
      }
      const int forced = solve_and_check("library solve");
      EXPECT_EQ(clp_layer_counts().dense, dense1) << "the library did not solve";
      if (c.force == Force::kDenseOff) {
        // From the last dense answer's basis one cut row is a few pivots
        // away; the slack basis of the load is dozens.
        EXPECT_LE(lp.iterations, 15);
      }
      if (c.force == Force::kInfeasible) {
        EXPECT_NE(forced, kLpSolved);
        lp.rebuild = true;  // as the stage solve does after a failure
      } else {
        EXPECT_EQ(forced, kLpSolved);
      }
      // And on from the library's answer.
      for (int step = 0; step < 3; ++step) {
        lc::apply(lp, lc::add(cut()), rowmap);
        solve_and_check("re-solve after the library");
      }
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace vardolin
