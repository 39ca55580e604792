// What the layer's fast paths must do beyond giving an optimum: a load from
// a kept basis whose bounds moved since the basis was kept starts from
// statuses that fit the new bounds (else it starts from a point the new
// problem does not allow, or from a fixed variable that may move), and the
// small-problem dual simplex passes boxed variables in its ratio test in
// re-solves of 48 rows and more, which the pivot counts by kind show: one
// pivot where the plain ratio test needs one per boxed column it passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clp_fixture.hpp"
#include "lp/bridge/bridge.hpp"
#include "lp/cases/incremental_cases.hpp"
#include "lp/coin/coin_layers.hpp"
#include "lp/model/lp_modell.hpp"

namespace vardolin {
namespace {

namespace fp = test::lpcases;

constexpr double kFree = 1e30;  // no bound (beyond what the layer takes as one)

// Two loads of one problem group and level: the second starts from the
// basis the first ended at, with some bounds moved; its optimum is known.
struct MovedBounds {
  const char* name;
  fp::Problem first;
  fp::Problem second;
  double optimum;  // of the second
  long pivots;     // of the second, on either path: the fitted kept basis is that near the optimum
};

fp::Problem two_columns(double lo1, double up1, double lo2, double up2, double c1, double c2, fp::Row row) {
  fp::Problem p;
  p.lower = {lo1, lo2};
  p.upper = {up1, up2};
  p.obj = {c1, c2};
  p.rows = {std::move(row)};
  return p;
}

const MovedBounds kMovedBounds[] = {
    // x2 fixed at 3 in the first (a fixed status), free to go to 0 in the
    // second: kept fixed, it would stay at 3 (cost 8).
    {"a fixed column set free",
     two_columns(0, 10, 3, 3, 1, 2, {{1, 2}, {1, 1}, 5.0, kRowGreater}),
     two_columns(0, 10, 0, 10, 1, 2, {{1, 2}, {1, 1}, 5.0, kRowGreater}), 5.0, 0},
    // x1 at its upper bound 5 in the first, with no upper bound in the
    // second: the kept status names a bound that is gone.
    {"a column at its upper bound that loses it",
     two_columns(0, 5, 0, 10, -1, 0, {{1, 2}, {1, 1}, 8.0, kRowLess}),
     two_columns(0, kFree, 0, 10, -1, 0, {{1, 2}, {1, 1}, 8.0, kRowLess}), -8.0, 1},
    // x1 at its lower bound 2 in the first, with none in the second.
    {"a column at its lower bound that loses it",
     two_columns(2, 10, 0, 10, 1, 0, {{1}, {1}, -4.0, kRowGreater}),
     two_columns(-kFree, 10, 0, 10, 1, 0, {{1}, {1}, -4.0, kRowGreater}), -4.0, 1},
    // An equality row (its slack fixed) made a lower limit: the row may
    // now rise above 3 and the optimum falls to it.
    {"an equality row made a lower limit",
     two_columns(0, 10, 0, 10, 1, 2, {{1, 2}, {1, 1}, 5.0, kRowEqual}),
     two_columns(0, 10, 0, 10, 1, 2, {{1, 2}, {1, 1}, 3.0, kRowGreater}), 3.0, 0},
    // x1 free and in no row in the first (nonbasic free at 0), given the
    // bounds 2..10 in the second: kept free, it would stay at 0, outside.
    {"a free column given bounds",
     two_columns(-kFree, kFree, 0, 10, 0, 1, {{2}, {1}, 1.0, kRowGreater}),
     two_columns(2, 10, 0, 10, 0, 1, {{2}, {1}, 1.0, kRowGreater}), 1.0, 0},
    {"a free column given bounds and a cost",
     two_columns(-kFree, kFree, 0, 10, 0, 1, {{2}, {1}, 1.0, kRowGreater}),
     two_columns(2, 10, 0, 10, 1, 1, {{2}, {1}, 1.0, kRowGreater}), 3.0, 0},
    {"a free column given an upper bound and a cost",
     two_columns(-kFree, kFree, 0, 10, 0, 1, {{2}, {1}, 1.0, kRowGreater}),
     two_columns(-kFree, -3, 0, 10, -1, 1, {{2}, {1}, 1.0, kRowGreater}), 4.0, 0},
};

class ClpFastPathTest : public test::OpenClpLayer {};

// A load of `p` under group 1 and `level`; its status, the objective and
// the record's own sum of costs times values in `cost`.
int load_level(LPModell& lp, const fp::Problem& p, int level, double& cost) {
  fp::load_record(lp, p, 1);
  lp.basis_group = 1;
  lp.basis_level = level;
  const int status = LOS_LP(lp);
  cost = 0.0;
  for (int j = 1; j <= lp.ncol; ++j) cost += lp.obj(j) * lp.x(j);
  return status;
}

TEST_F(ClpFastPathTest, AWarmLoadWhoseBoundsMovedStartsFromStatusesThatFitThem) {
  for (const bool dense : {true, false}) {
    for (const MovedBounds& c : kMovedBounds) {
      SCOPED_TRACE(std::string(c.name) + (dense ? " (dense dual on)" : " (library alone)"));
      reset_clp_layer();
      set_clp_dense_resolve(dense);
      LPModell lp;
      double cost = 0.0;
      ASSERT_EQ(load_level(lp, c.first, 1, cost), kLpSolved);
      const long warm_before = clp_layer_counts().warm_loads;
      const ClpPivotCounts pivots_before = clp_pivot_counts();
      ASSERT_EQ(load_level(lp, c.second, 1, cost), kLpSolved);
      EXPECT_EQ(clp_layer_counts().warm_loads, warm_before + 1);
      // The statuses a kept basis carries into bounds that no longer allow
      // them are repaired further on (the library's start, the small-problem
      // solver's sides), at the price of pivots: the count shows it.
      EXPECT_EQ(clp_pivot_counts().warm_loads - pivots_before.warm_loads, c.pivots);
      EXPECT_EQ(lp.iterations, c.pivots);
      EXPECT_EQ(clp_pivot_counts().cold_loads, pivots_before.cold_loads);
      EXPECT_NEAR(lp.obj_value, c.optimum, 1e-7);
      EXPECT_NEAR(cost, c.optimum, 1e-7);
      for (int j = 1; j <= lp.ncol; ++j) {
        EXPECT_GE(lp.x(j), lp.col_lower(j) - 1e-7) << "column " << j;
        EXPECT_LE(lp.x(j), lp.col_upper(j) + 1e-7) << "column " << j;
      }
    }
  }
}

// A stage-like problem of `rows` rows: columns x1..xn in [0, 1] with costs
// 1..n and a demand row sum(x) >= d, then rows x_j <= 2 (never binding) up
// to the row count. From the optimum for a small demand a larger one moves
// the demand row's dual past the costs of the columns it fills: the bound
// flips of the ratio test take them all in one pivot, the plain test one
// pivot for each.
fp::Problem demand_problem(int rows, double demand) {
  const int n = rows + 10;
  fp::Problem p;
  fp::Row sum{{}, {}, demand, kRowGreater};
  for (int j = 1; j <= n; ++j) {
    p.lower.push_back(0.0);
    p.upper.push_back(1.0);
    p.obj.push_back(static_cast<double>(j));
    sum.cols.push_back(j);
    sum.values.push_back(1.0);
  }
  p.rows.push_back(sum);
  for (int i = 1; i < rows; ++i) p.rows.push_back({{i}, {1.0}, 2.0, kRowLess});
  return p;
}

// The optimum for demand d: the cheapest columns filled in order.
double demand_cost(int rows, double d) {
  double cost = 0.0;
  for (int j = 1; j <= rows + 10 && d > 0.0; ++j) {
    const double take = d < 1.0 ? d : 1.0;
    cost += j * take;
    d -= take;
  }
  return cost;
}

struct Flips {
  const char* name;
  int rows;
  bool flips;       // the layer's switch
  long most;        // the re-solve's pivots at most
  long least = 0;   // and at least
};

const Flips kFlips[] = {
    // 48 rows and more: one pivot passes the 30 columns the demand fills.
    {"48_rows_with_flips", 48, true, 2},
    {"60_rows_with_flips", 60, true, 2},
    // Switched off, or below 48 rows: a pivot for each column.
    {"48_rows_without_flips", 48, false, 1000, 30},
    {"47_rows_plain_ratio_test", 47, true, 1000, 30},
};

TEST_F(ClpFastPathTest, DenseReSolvesOf48RowsAndMorePassBoxedColumnsInOnePivot) {
  for (const Flips& f : kFlips) {
    SCOPED_TRACE(f.name);
    reset_clp_layer();
    set_clp_bound_flips(f.flips);
    LPModell lp;
    fp::load_record(lp, demand_problem(f.rows, 1.5), 1);
    ASSERT_EQ(LOS_LP(lp), kLpSolved);
    EXPECT_NEAR(lp.obj_value, demand_cost(f.rows, 1.5), 1e-7);
    const ClpLayerCounts before = clp_layer_counts();
    const ClpPivotCounts pivots_before = clp_pivot_counts();
    lp.rhs(1) = 31.5;
    lp.rows_changed = true;
    lp.rebuild = false;
    ASSERT_EQ(LOS_LP(lp), kLpSolved);
    EXPECT_NEAR(lp.obj_value, demand_cost(f.rows, 31.5), 1e-6);
    // Solved in place by the small-problem dual simplex.
    EXPECT_EQ(clp_layer_counts().loads, before.loads);
    EXPECT_EQ(clp_layer_counts().dense, before.dense + 1);
    const ClpPivotCounts after = clp_pivot_counts();
    const long pivots = after.resolves - pivots_before.resolves;
    EXPECT_EQ(pivots, lp.iterations);
    EXPECT_LE(pivots, f.most);
    EXPECT_GE(pivots, f.least);
    EXPECT_EQ(after.cold_loads, pivots_before.cold_loads);
    EXPECT_EQ(after.warm_loads, pivots_before.warm_loads);
  }
}

}  // namespace
}  // namespace vardolin
