// The layer's fallback to the library's own start (after a failed dual
// simplex) on a reused solver object and on LPs with "no bound" values.
#include <gtest/gtest.h>

#include <CoinLpIO.hpp>

#include <random>
#include <string>
#include <vector>

#include "lp/bridge/bridge.hpp"
#include "lp/coin/coin_layers.hpp"
#include "lp/model/lp_modell.hpp"
#include "lp/cases/incremental_cases.hpp"
#include "clp_fixture.hpp"
#include "support/temp_dir.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

namespace lc = test::lpcases;

class ClpFallbackTest : public test::OpenClpLayer {};

// A random sparse LP of nrow rows over ncol columns (half of them without
// an upper bound, some of negative cost), feasible at x = 0 except for the
// equality rows.
lc::Problem random_problem(std::mt19937& rng, int nrow, int ncol) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  lc::Problem p;
  for (int j = 0; j < ncol; ++j) {
    p.lower.push_back(0.0);
    p.upper.push_back(u(rng) < 0.5 ? 10.0 : 1e40);
    p.obj.push_back(u(rng) < 0.3 ? -1.0 - u(rng) : 1.0 + 2.0 * u(rng));
  }
  for (int i = 0; i < nrow; ++i) {
    lc::Row r;
    for (int j = 1; j <= ncol; ++j) {
      if (j != 1 + i % ncol && u(rng) < 0.08) {
        r.cols.push_back(j);
        r.values.push_back(u(rng) < 0.5 ? -1.0 - u(rng) : 1.0 + u(rng));
      }
    }
    r.cols.push_back(1 + i % ncol);
    r.values.push_back(1.0);
    const double t = u(rng);
    r.type = t < 0.4 ? kRowGreater : t < 0.8 ? kRowLess : kRowEqual;
    r.rhs = r.type == kRowGreater ? -5.0 + 5.0 * u(rng) : r.type == kRowLess ? 5.0 + 10.0 * u(rng) : 3.0 * u(rng);
    p.rows.push_back(r);
  }
  return p;
}

// One object takes a load of 76 x 79, solved by the library's simplex,
// then one of 84 x 79 whose dual simplex gives up at once (a column's
// bounds cross), so that the library's own start runs on the object. It
// must not carry the pricing of the earlier shape into that start (the
// address checker sees a read past the earlier weights); the second load
// ends with the infeasible status.
TEST_F(ClpFallbackTest, LoadOfAnotherShapeWhoseDualFailsStartsFromFreshPricing) {
  set_clp_dense_resolve(false);
  for (int seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(static_cast<unsigned>(seed));
    test::TempDir dir(true);
    LPModell first;
    lc::load_record(first, random_problem(rng, 76, 79), 1);
    testing::internal::CaptureStdout();
    const int first_status = LOS_LP(first);
    LPModell second;
    lc::Problem crossed = random_problem(rng, 84, 79);
    crossed.lower[4] = 5.0;
    crossed.upper[4] = 3.0;
    lc::load_record(second, crossed, 1);
    const int status = LOS_LP(second);
    (void)testing::internal::GetCapturedStdout();
    EXPECT_EQ(first_status, kLpSolved);
    EXPECT_EQ(status, kLpInfeasible);
    EXPECT_EQ(clp_layer_counts().loads, 2 * seed);
  }
}

// "No bound" as the stage builder writes it (1.0e20 in single precision)
// on a column or a row, read alike by every path of the layer: the library
// from a load, the dense dual from a load and in a re-solve, and the
// re-solve from the kept factorization. min -x1 over x1 - x2 >= 0,
// x2 <= 10 is unbounded once x1's bound (or the bound of a row on x1) is
// absent; the library held 1.0000000200408773e+20 as a finite bound and
// ended optimal with an objective near -1e20. With a cost of +1 on x1 the
// same problems end at 0 on every path.
TEST_F(ClpFallbackTest, EveryPathReadsTheStageBuildersNoBoundAlike) {
  const double none = static_cast<double>(1.0e20F);
  struct Path {
    const char* name;
    bool dense;
    bool resolve;  // loaded with x1 <= 5 first, then the bound changed
  };
  const Path paths[] = {{"library load", false, false},
                        {"dense dual load", true, false},
                        {"kept factorization re-solve", false, true},
                        {"dense dual re-solve", true, true}};
  for (const bool on_row : {false, true}) {
    for (const double cost : {-1.0, 1.0}) {
      for (const Path& path : paths) {
        SCOPED_TRACE(std::string(path.name) + (on_row ? ", row bound" : ", column bound") + ", cost " +
                     std::to_string(cost));
        reset_clp_layer();
        // Each path must meet the bound itself: under the tie rule an
        // unbounded re-solve is loaded once more as the record's own
        // problem, which is the load path.
        set_clp_tie_rule(false);
        set_clp_dense_resolve(path.dense);
        test::TempDir dir(true);
        lc::Problem p;
        p.lower = {0.0, 0.0};
        p.upper = {on_row ? 1e40 : (path.resolve ? 5.0 : none), 10.0};
        p.obj = {cost, 0.0};
        p.rows = {{{1, 2}, {1.0, -1.0}, 0.0, kRowGreater}};
        if (on_row) p.rows.push_back({{1}, {1.0}, path.resolve ? 5.0 : none, kRowLess});
        LPModell lp;
        lc::load_record(lp, p, 1);
        testing::internal::CaptureStdout();
        int status = LOS_LP(lp);
        if (path.resolve) {
          EXPECT_EQ(status, kLpSolved);
          EXPECT_NEAR(lp.obj_value, cost < 0.0 ? -5.0 : 0.0, 1e-9);
          lp.rebuild = false;
          if (on_row) {
            lp.rhs(2) = none;
            lp.rows_changed = true;
          } else {
            lp.col_upper(1) = none;
            lp.upper_changed = true;
          }
          status = LOS_LP(lp);
          EXPECT_EQ(clp_layer_counts().loads, 1);
        }
        const std::string out = testing::internal::GetCapturedStdout();
        if (cost < 0.0) {
          EXPECT_EQ(status, kLpInfeasible) << out;
          EXPECT_NE(out.find("Problem dual infeasible"), std::string::npos) << out;
        } else {
          EXPECT_EQ(status, kLpSolved) << out;
          EXPECT_NEAR(lp.obj_value, 0.0, 1e-9);
        }
      }
    }
  }
}

// A problem read from an LP file, rows by their bounds.
lc::Problem read_lp(const std::string& file) {
  CoinLpIO in;
  in.readLp(file.c_str());
  lc::Problem p;
  const int ncol = in.getNumCols();
  for (int j = 0; j < ncol; ++j) {
    p.lower.push_back(in.getColLower()[j]);
    p.upper.push_back(in.getColUpper()[j]);
    p.obj.push_back(in.getObjCoefficients()[j]);
  }
  const CoinPackedMatrix* m = in.getMatrixByRow();
  const double inf = in.getInfinity();
  for (int i = 0; i < in.getNumRows(); ++i) {
    lc::Row r;
    const CoinShallowPackedVector v = m->getVector(i);
    for (int k = 0; k < v.getNumElements(); ++k) {
      r.cols.push_back(v.getIndices()[k] + 1);
      r.values.push_back(v.getElements()[k]);
    }
    const double lo = in.getRowLower()[i];
    const double up = in.getRowUpper()[i];
    if (lo == up) {
      r.type = kRowEqual;
      r.rhs = lo;
    } else if (up >= inf) {
      r.type = kRowGreater;
      r.rhs = lo;
    } else if (lo <= -inf) {
      r.type = kRowLess;
      r.rhs = up;
    } else {
      r.type = kRowRanged;
      r.rhs = lo;
      r.range = up - lo;
    }
    p.rows.push_back(r);
  }
  return p;
}

// An LP of 18 rows (two of them ranged) with four upper bounds of 1.0e20 in single precision (the
// stage builder's "no bound"): held by the library as finite, its
// presolve aborted the process once the dual simplex had failed. Taken as
// absent, the load ends with the status of an unbounded problem, with the
// dense dual on and off.
TEST_F(ClpFallbackTest, NoBoundOfTheStageBuilderReachesTheLibraryAsInfinite) {
  const lc::Problem p = read_lp(VARDOLIN_LP_COIN_DATA "/presolve_abort_18rows.lp");
  ASSERT_EQ(p.rows.size(), 20U);  // two rows are written as their two sides
  int no_bound = 0;
  for (const double u : p.upper) no_bound += u == static_cast<double>(1.0e20F) ? 1 : 0;
  ASSERT_EQ(no_bound, 4);
  for (const bool dense : {true, false}) {
    SCOPED_TRACE(dense ? "dense dual on" : "dense dual off");
    reset_clp_layer();
    set_clp_dense_resolve(dense);
    test::TempDir dir(true);
    LPModell lp;
    lc::load_record(lp, p, 1);
    testing::internal::CaptureStdout();
    const int status = LOS_LP(lp);
    const std::string out = testing::internal::GetCapturedStdout();
    // Unbounded (an independent solver agrees): the layer's dual
    // infeasible status.
    EXPECT_EQ(status, kLpInfeasible) << out;
    EXPECT_NE(out.find("Problem dual infeasible"), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace vardolin
