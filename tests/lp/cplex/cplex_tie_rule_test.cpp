// The CPLEX layer's rule for ties among equal optima: a problem with
// several optimal vertices or several optimal duals gets one answer
// whichever way the layer reaches it (a cold load, the rows in another
// order, a start from another vertex's basis, the last row added as a
// cut), and the answer is the record's own problem's, not the moved one's
// the layer solves; a dump shows the record's data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "lp/bridge/bridge.hpp"
#include "lp/bridge/tie_rule.hpp"
#include "lp/cases/incremental_cases.hpp"
#include "lp/cases/tie_cases.hpp"
#include "lp/cplex/cplex_layer.hpp"
#include "lp/model/lp_modell.hpp"
#include "support/stdout_capture.hpp"
#include "support/temp_dir.hpp"

namespace vardolin {
namespace {

namespace fs = std::filesystem;
namespace tr = test::lpcases;
using tr::degenerate_duals;
using tr::equal_costs;
using tr::small_week;

class CplexTieRuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_cplex_layer();
    reset_solver_bridge();
    ASSERT_EQ(AAPNE_LPLOSER(""), 0);
  }
  void TearDown() override {
    LUKK_LPLOSER();
    reset_cplex_layer();
    reset_solver_bridge();
  }
};

// One answer: the column values, the row duals and slacks in the problem's
// own row order, the objective.
struct TieAnswer {
  std::vector<double> x;
  std::vector<double> y;
  std::vector<double> slack;
  double objective = 0.0;
};

enum class TiePath { kCold, kRowsReversed, kReloadFromTilted, kCostsChangedInPlace, kLastRowAsCut };

const char* path_name(TiePath p) {
  switch (p) {
    case TiePath::kCold:
      return "cold load";
    case TiePath::kRowsReversed:
      return "rows reversed";
    case TiePath::kReloadFromTilted:
      return "load started from another vertex's basis";
    case TiePath::kCostsChangedInPlace:
      return "costs changed in place at another vertex";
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

// min c1 x1 + c2 x2, x1 + x2 >= 4, x in [0, 10], the costs 1e-6 apart:
// less than the rule moves them, and the cheaper column's moved cost is
// the higher one, so that the moved problem's optimum is the other vertex.
// The record's optimum (4 units of the cheaper column, objective 4) is
// reported all the same.
tr::Problem near_tie() {
  tr::Problem p = equal_costs();
  const bool first_cheaper = tie_rule::column_unit(0) > tie_rule::column_unit(1);
  p.obj = first_cheaper ? std::vector<double>{1.0, 1.0 + 1e-6} : std::vector<double>{1.0 + 1e-6, 1.0};
  return p;
}

// The answer of the case's problem reached along `path`.
TieAnswer solve_along(const TieCase& c, TiePath path, int& status) {
  const int nrow = static_cast<int>(c.problem.rows.size());
  std::vector<int> order(static_cast<std::size_t>(nrow));
  for (int i = 0; i < nrow; ++i) order[static_cast<std::size_t>(i)] = i;
  if (path == TiePath::kRowsReversed) std::reverse(order.begin(), order.end());
  tr::Problem loaded = c.problem;
  loaded.rows.clear();
  for (const int i : order) loaded.rows.push_back(c.problem.rows[static_cast<std::size_t>(i)]);
  LPModell lp;
  std::vector<int> rowmap;
  if (path == TiePath::kReloadFromTilted || path == TiePath::kCostsChangedInPlace) {
    // First the vertex the tilted costs make optimal, its basis kept.
    tr::Problem tilted = loaded;
    for (std::size_t j = 0; j < tilted.obj.size(); ++j) tilted.obj[j] += c.tilt[j];
    tr::load_record(lp, tilted, 1);
    lp.keep_basis = true;
    status = LOS_LP(lp);
    if (status != kLpSolved) return {};
    for (std::size_t j = 0; j < loaded.obj.size(); ++j) lp.obj(static_cast<int>(j) + 1) = loaded.obj[j];
    lp.obj_changed = true;
    lp.rebuild = path == TiePath::kReloadFromTilted;
    lp.keep_basis = true;
  } else if (path == TiePath::kLastRowAsCut) {
    const tr::Row last = loaded.rows.back();
    loaded.rows.pop_back();
    tr::load_record(lp, loaded, 1);
    for (int i = 1; i <= lp.nrow; ++i) rowmap.push_back(i);
    status = LOS_LP(lp);
    if (status != kLpSolved) return {};
    tr::apply(lp, tr::add(last), rowmap);
  } else {
    tr::load_record(lp, loaded, 1);
  }
  status = LOS_LP(lp);
  TieAnswer a;
  a.objective = lp.obj_value;
  for (int j = 1; j <= lp.ncol; ++j) a.x.push_back(lp.x(j));
  a.y.assign(static_cast<std::size_t>(nrow), 0.0);
  a.slack.assign(static_cast<std::size_t>(nrow), 0.0);
  for (int k = 0; k < nrow; ++k) {
    const auto i = static_cast<std::size_t>(order[static_cast<std::size_t>(k)]);
    a.y[i] = lp.row_dual(k + 1);
    a.slack[i] = lp.row_activity(k + 1);
  }
  LUKK_LPLOSER();
  reset_cplex_layer();
  EXPECT_EQ(AAPNE_LPLOSER(""), 0);
  return a;
}

TEST_F(CplexTieRuleTest, EveryPathGivesTheRecordsOptimumAtOneBasis) {
  const std::vector<TieCase> cases = {
      {"two optimal vertices", equal_costs(), {0.5, 0.0}, 4.0},
      {"several optimal duals", degenerate_duals(), {0.0, -1.5}, 2.0},
      {"a week whose load periods tie", small_week(), {0.5, 0.0, 0.0, 0.0, 0.0}, -24.0},
      {"a tie nearer than the rule's moves", near_tie(),
       tie_rule::column_unit(0) > tie_rule::column_unit(1) ? std::vector<double>{0.5, 0.0}
                                                           : std::vector<double>{0.0, 0.5},
       4.0},
  };
  // The near tie needs column units far enough apart to turn the moved
  // problem's choice.
  ASSERT_GT(std::fabs(tie_rule::column_unit(0) - tie_rule::column_unit(1)), 0.2);
  const TiePath paths[] = {TiePath::kCold, TiePath::kRowsReversed, TiePath::kReloadFromTilted,
                           TiePath::kCostsChangedInPlace, TiePath::kLastRowAsCut};
  for (const TieCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TieAnswer> answers;
    for (const TiePath path : paths) {
      SCOPED_TRACE(path_name(path));
      int status = -1;
      answers.push_back(solve_along(c, path, status));
      ASSERT_EQ(status, kLpSolved);
      const TieAnswer& a = answers.back();
      // The record's optimum and slacks, not the moved problem's (which lie
      // about 1e-5 away).
      EXPECT_NEAR(a.objective, c.objective, 1e-10);
      double cost = 0.0;
      for (std::size_t j = 0; j < a.x.size(); ++j) cost += c.problem.obj[j] * a.x[j];
      EXPECT_NEAR(cost, c.objective, 1e-10);
      for (std::size_t i = 0; i < c.problem.rows.size(); ++i) {
        const tr::Row& r = c.problem.rows[i];
        double act = 0.0;
        for (std::size_t k = 0; k < r.cols.size(); ++k) act += r.values[k] * a.x[static_cast<std::size_t>(r.cols[k] - 1)];
        EXPECT_NEAR(a.slack[i], r.rhs - act, 1e-10) << "row " << i + 1;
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

// A problem without ties reports the same answer with the rule as without
// it, through a load, new right-hand sides and an added cut.
TEST_F(CplexTieRuleTest, AUniqueOptimumIsReportedAsWithoutTheRule) {
  std::vector<double> values[2];
  for (const bool rule : {true, false}) {
    LUKK_LPLOSER();
    reset_cplex_layer();
    ASSERT_EQ(AAPNE_LPLOSER(""), 0);
    set_cplex_tie_rule(rule);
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
    tr::apply(lp, tr::del({1}), rowmap);
    tr::apply(lp, tr::add(tr::cut4()), rowmap);
    ASSERT_EQ(LOS_LP(lp), kLpSolved);
    take();
    // The moved problem's basis is the record's optimum every time: no
    // answer needs the record's problem solved again.
    EXPECT_EQ(cplex_record_solves(), 0);
  }
  ASSERT_EQ(values[0].size(), values[1].size());
  for (std::size_t k = 0; k < values[0].size(); ++k) EXPECT_NEAR(values[0][k], values[1][k], 1e-9) << "entry " << k;
}

// The answer at the basis found is checked before it is reported: where
// that basis is not optimal for the record's problem (the near tie, whose
// moved optimum is the other vertex) the record's problem is solved again
// from it, once, and its optimum is reported; where it is (a problem
// without ties, minimised or maximised), the answer is the record's
// optimum without a second solve.
TEST_F(CplexTieRuleTest, OnlyABasisNotOptimalForTheRecordsProblemIsSolvedAgain) {
  struct Case {
    const char* name;
    tr::Problem problem;
    bool maximise;
    std::vector<double> x;  // the record's optimum
    double objective;
    long second_solves;
  };
  tr::Problem negated = tr::base_problem();
  for (double& c : negated.obj) c = -c;
  const bool first_cheaper = tie_rule::column_unit(0) > tie_rule::column_unit(1);
  const std::vector<Case> cases = {
      {"a tie nearer than the rule's moves", near_tie(), false,
       first_cheaper ? std::vector<double>{4, 0} : std::vector<double>{0, 4}, 4.0, 1},
      {"no tie, minimised", tr::base_problem(), false, {5, 3, 4, 0}, 23.0, 0},
      {"no tie, maximised", negated, true, {5, 3, 4, 0}, -23.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LUKK_LPLOSER();
    reset_cplex_layer();
    ASSERT_EQ(AAPNE_LPLOSER(""), 0);
    LPModell lp;
    tr::load_record(lp, c.problem, 1);
    lp.maximise = c.maximise;
    ASSERT_EQ(LOS_LP(lp), kLpSolved);
    EXPECT_EQ(cplex_record_solves(), c.second_solves);
    EXPECT_NEAR(lp.obj_value, c.objective, 1e-10);
    for (std::size_t j = 0; j < c.x.size(); ++j) EXPECT_NEAR(lp.x(static_cast<int>(j) + 1), c.x[j], 1e-10) << "column " << j + 1;
    for (int i = 1; i <= lp.nrow; ++i) {
      const tr::Row& r = c.problem.rows[static_cast<std::size_t>(i - 1)];
      double act = 0.0;
      for (std::size_t k = 0; k < r.cols.size(); ++k) act += r.values[k] * lp.x(r.cols[k]);
      EXPECT_NEAR(lp.row_activity(i), r.rhs - act, 1e-10) << "slack of row " << i;
    }
  }
}

// Columns of no cost and no upper bound: every point of a ray is optimal,
// and a moved cost below zero makes the moved problem unbounded. The
// record's own problem is solved then, quietly as to the moved one, on a
// fresh load and after an update alike.
TEST_F(CplexTieRuleTest, ARayOfEqualOptimaIsSolvedAsTheRecordsProblem) {
  test::TempDir dir(true);
  tr::Problem p;
  p.lower = {0, 0, 0, 0, 0};
  p.upper = {1e30, 1e30, 1e30, 1e30, 10};
  p.obj = {0.0, 0.0, 0.0, 0.0, 1.0};
  p.rows = {{{1, 2, 3, 4}, {1, 1, 1, 1}, 1.0, kRowGreater}, {{5, 1}, {1, -1}, -1.0, kRowLess}};
  LPModell lp;
  tr::load_record(lp, p, 1);
  std::string err;
  const std::string out = test::stdout_of([&] {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LOS_LP(lp), kLpSolved);
    lp.rhs(1) = 2.0;
    lp.rows_changed = true;
    EXPECT_EQ(LOS_LP(lp), kLpSolved);
    err = ::testing::internal::GetCapturedStderr();
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  EXPECT_NEAR(lp.obj_value, 0.0, 1e-10);
  EXPECT_FALSE(fs::exists(dir.path() / cplex_error_model_file(0)));
}

// A dump shows the record's own problem: the file is the one the layer
// writes without the rule, on a load and on an update.
TEST_F(CplexTieRuleTest, DumpsShowTheRecordsData) {
  test::TempDir dir(true);
  std::string text[2][2];
  for (const bool rule : {true, false}) {
    LUKK_LPLOSER();
    reset_cplex_layer();
    ASSERT_EQ(AAPNE_LPLOSER(""), 0);
    set_cplex_tie_rule(rule);
    LPModell lp;
    tr::load_record(lp, small_week(), 1);
    std::vector<int> rowmap = {1, 2, 3, 4};
    lp.dump = true;
    ASSERT_EQ(LOS_LP(lp), kLpSolved);
    tr::apply(lp, tr::add(tr::Row{{4, 5}, {0.5, 1.0}, -1.0, kRowGreater}), rowmap);
    tr::apply(lp, tr::add(tr::Row{{1, 2}, {1.0, 2.0}, 4.0, kRowRanged, 8.0}), rowmap);
    lp.dump = true;
    ASSERT_EQ(LOS_LP(lp), kLpSolved);
    text[rule ? 0 : 1][0] = test::read_file(dir.path() / "tind_rel_mode_001_p000.lp");
    text[rule ? 0 : 1][1] = test::read_file(dir.path() / "tind_rel_mode_002_p000.lp");
  }
  for (int k = 0; k < 2; ++k) {
    EXPECT_NE(text[0][k].find("Subject To"), std::string::npos);
    EXPECT_EQ(text[0][k], text[1][k]) << "dump " << k + 1;
  }
}

}  // namespace
}  // namespace vardolin
