// The COIN-OR layer's rule for ties among equal optima: a problem with
// several optimal vertices or several optimal duals gets one answer
// whichever way the layer reaches it (a cold load, the rows in another
// order, a load warm-started from another problem's basis, the last row
// added as a cut, the small-problem solver or the library), and the answer
// is that of the record's own problem, not of the moved one the layer
// solves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "lp/bridge/bridge.hpp"
#include "lp/cases/incremental_cases.hpp"
#include "lp/cases/tie_cases.hpp"
#include "lp/coin/coin_layers.hpp"
#include "lp/model/lp_modell.hpp"
#include "support/temp_dir.hpp"
#include "clp_fixture.hpp"

namespace vardolin {
namespace {

namespace tr = test::lpcases;
using tr::degenerate_duals;
using tr::equal_costs;
using tr::small_week;

// One answer: the column values and the row duals in the problem's own
// row order, the objective.
struct TieAnswer {
  std::vector<double> x;
  std::vector<double> y;
  double objective = 0.0;
};

enum class TiePath { kCold, kRowsReversed, kWarmFromTilted, kLastRowAsCut };

const char* path_name(TiePath p) {
  switch (p) {
    case TiePath::kCold:
      return "cold load";
    case TiePath::kRowsReversed:
      return "rows reversed";
    case TiePath::kWarmFromTilted:
      return "load warm-started from another vertex";
    case TiePath::kLastRowAsCut:
      return "last row added as a cut";
  }
  return "";
}

struct TieCase {
  const char* name;
  tr::Problem problem;
  std::vector<double> tilt;  // cost changes that make another vertex optimal
  double objective;          // the record's optimum
};

class ClpTieRuleTest : public test::OpenClpLayer {};

// The answer of the problem `p` reached along `path`.
TieAnswer solve_along(const TieCase& c, TiePath path, int& status) {
  tr::Problem p = c.problem;
  const int nrow = static_cast<int>(p.rows.size());
  std::vector<int> order(static_cast<std::size_t>(nrow));
  for (int i = 0; i < nrow; ++i) order[static_cast<std::size_t>(i)] = i;
  if (path == TiePath::kRowsReversed) std::reverse(order.begin(), order.end());
  tr::Problem loaded = p;
  loaded.rows.clear();
  for (const int i : order) loaded.rows.push_back(p.rows[static_cast<std::size_t>(i)]);
  LPModell lp;
  std::vector<int> rowmap;
  if (path == TiePath::kWarmFromTilted) {
    tr::Problem tilted = loaded;
    for (std::size_t j = 0; j < tilted.obj.size(); ++j) tilted.obj[j] += c.tilt[j];
    LPModell first;
    tr::load_record(first, tilted, 1);
    first.basis_group = 7;
    first.basis_level = 1;
    status = LOS_LP(first);
    if (status != kLpSolved) return {};
  }
  if (path == TiePath::kLastRowAsCut) {
    const tr::Row last = loaded.rows.back();
    loaded.rows.pop_back();
    tr::load_record(lp, loaded, 1);
    for (int i = 1; i <= lp.nrow; ++i) rowmap.push_back(i);
    status = LOS_LP(lp);
    if (status != kLpSolved) return {};
    tr::apply(lp, tr::add(last), rowmap);
  } else {
    tr::load_record(lp, loaded, 1);
    lp.basis_group = 7;
    lp.basis_level = 1;
  }
  status = LOS_LP(lp);
  TieAnswer a;
  a.objective = lp.obj_value;
  for (int j = 1; j <= lp.ncol; ++j) a.x.push_back(lp.x(j));
  a.y.assign(static_cast<std::size_t>(nrow), 0.0);
  for (int k = 0; k < nrow; ++k) a.y[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] = lp.row_dual(k + 1);
  lp_solver_close();
  EXPECT_EQ(AAPNE_LPLOSER(""), 0);
  return a;
}

TEST_F(ClpTieRuleTest, EveryPathGivesTheRecordsOptimumAtOneBasis) {
  const std::vector<TieCase> cases = {
      {"two optimal vertices", equal_costs(), {0.5, 0.0}, 4.0},
      {"several optimal duals", degenerate_duals(), {0.0, -1.5}, 2.0},
      {"a week whose load periods tie", small_week(), {0.5, 0.0, 0.0, 0.0, 0.0}, -24.0},
  };
  const TiePath paths[] = {TiePath::kCold, TiePath::kRowsReversed, TiePath::kWarmFromTilted,
                           TiePath::kLastRowAsCut};
  for (const TieCase& c : cases) {
    for (const bool dense : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (dense ? ", small-problem solver" : ", library"));
      std::vector<TieAnswer> answers;
      for (const TiePath path : paths) {
        SCOPED_TRACE(path_name(path));
        set_clp_dense_resolve(dense);
        int status = -1;
        answers.push_back(solve_along(c, path, status));
        ASSERT_EQ(status, kLpSolved);
        const TieAnswer& a = answers.back();
        // The record's optimum, not the moved problem's (which lies about
        // 1e-6 away).
        EXPECT_NEAR(a.objective, c.objective, 1e-10);
        double cost = 0.0;
        for (std::size_t j = 0; j < a.x.size(); ++j) cost += c.problem.obj[j] * a.x[j];
        EXPECT_NEAR(cost, c.objective, 1e-10);
        for (const tr::Row& r : c.problem.rows) {
          double act = 0.0;
          for (std::size_t k = 0; k < r.cols.size(); ++k)
            act += r.values[k] * a.x[static_cast<std::size_t>(r.cols[k] - 1)];
          if (r.type != kRowLess) {
            EXPECT_GE(act, r.rhs - 1e-10);
          }
          if (r.type != kRowGreater) {
            EXPECT_LE(act, r.rhs + 1e-10);
          }
        }
        const TieAnswer& first = answers.front();
        for (std::size_t j = 0; j < a.x.size(); ++j) EXPECT_NEAR(a.x[j], first.x[j], 1e-9) << "column " << j + 1;
        for (std::size_t i = 0; i < a.y.size(); ++i) EXPECT_NEAR(a.y[i], first.y[i], 1e-9) << "row " << i + 1;
      }
    }
  }
}

// A problem without ties reports the same answer with the rule as without
// it, and so does a re-solve after new right-hand sides.
TEST_F(ClpTieRuleTest, AUniqueOptimumIsReportedAsWithoutTheRule) {
  for (const bool dense : {true, false}) {
    SCOPED_TRACE(dense ? "small-problem solver" : "library");
    std::vector<double> values[2];
    for (const bool rule : {true, false}) {
      lp_solver_close();
      ASSERT_EQ(AAPNE_LPLOSER(""), 0);
      set_clp_dense_resolve(dense);
      set_clp_tie_rule(rule);
      LPModell lp;
      tr::load_record(lp, tr::base_problem(), 1);
      std::vector<int> rowmap = {1, 2, 3};
      ASSERT_EQ(LOS_LP(lp), kLpSolved);
      std::vector<double>& v = values[rule ? 0 : 1];
      const auto take = [&] { tr::append_answer(lp, v); };
      take();
      tr::apply(lp, tr::set(tr::Edit::SetRhs, 1, 13.5), rowmap);
      ASSERT_EQ(LOS_LP(lp), kLpSolved);
      take();
      tr::apply(lp, tr::add(tr::cut1()), rowmap);
      ASSERT_EQ(LOS_LP(lp), kLpSolved);
      take();
      // The moved problem's basis is the record's optimum: no answer needs
      // the record's problem solved again.
      EXPECT_EQ(clp_layer_counts().record_solves, 0);
    }
    ASSERT_EQ(values[0].size(), values[1].size());
    for (std::size_t k = 0; k < values[0].size(); ++k) EXPECT_NEAR(values[0][k], values[1][k], 1e-10) << "entry " << k;
  }
}

// Columns of no cost and no upper bound: every point of a ray is optimal,
// and a moved cost below zero makes the moved problem unbounded. The
// record's own problem is solved then, quietly as to the moved one.
TEST_F(ClpTieRuleTest, ARayOfEqualOptimaIsSolvedAsTheRecordsProblem) {
  for (const bool dense : {true, false}) {
    SCOPED_TRACE(dense ? "small-problem solver" : "library");
    set_clp_dense_resolve(dense);
    test::TempDir dir(true);
    tr::Problem p;
    p.lower = {0, 0, 0, 0, 0};
    p.upper = {1e30, 1e30, 1e30, 1e30, 10};
    p.obj = {0.0, 0.0, 0.0, 0.0, 1.0};
    p.rows = {{{1, 2, 3, 4}, {1, 1, 1, 1}, 1.0, kRowGreater}, {{5, 1}, {1, -1}, -1.0, kRowLess}};
    LPModell lp;
    tr::load_record(lp, p, 1);
    testing::internal::CaptureStdout();
    const int status = LOS_LP(lp);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, kLpSolved) << out;
    EXPECT_EQ(out, "");
    EXPECT_NEAR(lp.obj_value, 0.0, 1e-10);
    EXPECT_FALSE(std::filesystem::exists(dir.file("coin_model_001_p000.lp")));
    lp_solver_close();
    ASSERT_EQ(AAPNE_LPLOSER(""), 0);
  }
}

}  // namespace
}  // namespace vardolin
