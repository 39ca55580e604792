// Re-solves after right-hand-side and bound changes answered from the kept
// factorization: every step is solved twice, once with that answer allowed
// (problem index 1) and once by the dual simplex on its own (index 2, the
// answer switched off), and the two must give the same status, objective,
// primal values, row activities, duals, reduced costs and iterations. The
// layer's counter tells which steps were answered without the simplex, and
// the last step is checked against a fresh load of the final problem. The
// small-problem dual simplex, which takes these re-solves first in the
// default layer, is switched off here, except in the last test.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lp/bridge/bridge.hpp"
#include "lp/cases/incremental_cases.hpp"
#include "lp/coin/coin_layers.hpp"
#include "lp/model/lp_modell.hpp"
#include "support/temp_dir.hpp"

namespace vardolin {
namespace {

namespace kb = test::lpcases;

class ClpKeptBasisTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_clp_layer();
    reset_solver_bridge();
    set_clp_kept_basis_resolve(true);
    set_clp_dense_resolve(false);
    // These cases pin which re-solves the kept factorization answers on
    // the record's own problem, degenerate optima included; the tie rule
    // would move a degenerate basic column off its bound.
    set_clp_tie_rule(false);
    ASSERT_EQ(AAPNE_LPLOSER(""), 0);
  }
  void TearDown() override {
    LUKK_LPLOSER();
    reset_clp_layer();
  }
};

// One step: the edits, whether the kept basis must answer it, and the
// status both solves must give.
struct KeptStep {
  std::vector<kb::Edit> edits;
  bool kept;
  int status = kLpSolved;
};

struct KeptCase {
  const char* name;
  std::vector<KeptStep> steps;
};

// Every result of two solves equal; their iteration counts too unless
// `any_pivots` (two solvers may take other paths to one optimum).
void expect_same_solve(const LPModell& a, const LPModell& b, bool any_pivots = false) {
  constexpr double tol = 1e-9;
  EXPECT_NEAR(a.obj_value, b.obj_value, tol);
  if (!any_pivots) {
    EXPECT_EQ(a.iterations, b.iterations);
  }
  for (int j = 1; j <= a.ncol; ++j) {
    EXPECT_NEAR(a.x(j), b.x(j), tol) << "column " << j;
    EXPECT_NEAR(a.reduced_cost(j), b.reduced_cost(j), tol) << "column " << j;
  }
  for (int i = 1; i <= a.nrow; ++i) {
    EXPECT_NEAR(a.row_dual(i), b.row_dual(i), tol) << "row " << i;
    EXPECT_NEAR(a.row_activity(i), b.row_activity(i), tol) << "row " << i;
  }
}

// The base problem (x = (5, 3, 4, 0) with x1, x2, x3 basic; rows 1..3 at
// their bounds): demand >= 12, x1 <= 5, x1 + x2 <= 8, x in [0, 10].
TEST_F(ClpKeptBasisTest, BoundChangesMatchTheSimplexReSolve) {
  using K = kb::Edit::Kind;
  const std::vector<KeptCase> cases = {
      // x3 = 5.5 stays inside [0, 10].
      {"demand up, basis stays feasible", {{{kb::set(K::SetRhs, 1, 13.5)}, true}}},
      // x1 = 4.2, x2 = 3.8: two basic columns move with one row bound.
      {"row bound down, basis stays feasible", {{{kb::set(K::SetRhs, 2, 4.2)}, true}}},
      // x4 is nonbasic at its lower bound, which moves to 0.6: x3 = 3.4.
      {"bound of a nonbasic column", {{{kb::set(K::SetLower, 4, 0.6)}, true}}},
      {"nothing changed", {{{}, true}}},
      // x3 would be 17 > 10: the simplex moves x3 to its bound, x4 = 7.
      {"demand beyond the basis", {{{kb::set(K::SetRhs, 1, 25.0)}, false}}},
      // x3 = 0 stays basic at its bound: a degenerate optimum.
      {"degenerate: a basic column at its bound", {{{kb::set(K::SetRhs, 1, 8.0)}, true}}},
      // x2's upper bound below its basic value 3.
      {"upper bound of a basic column cuts it", {{{kb::set(K::SetUpper, 2, 2.0)}, false}}},
      // A cut row needs the simplex; later bound changes are answered from
      // the basis it leaves.
      {"bounds, a cut, bounds again",
       {{{kb::set(K::SetRhs, 1, 13.0)}, true},
        {{kb::add(kb::cut1())}, false},
        {{kb::set(K::SetRhs, 1, 12.5)}, true},
        {{kb::set(K::SetRhs, 3, 7.5), kb::set(K::SetUpper, 4, 9.0)}, true}}},
      // More demand than every column can give.
      {"infeasible after the change", {{{kb::set(K::SetRhs, 1, 45.0)}, false, kLpInfeasible}}},
  };
  for (const KeptCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir(true);  // a failed solve writes its dump here
    LPModell with;
    LPModell without;
    kb::load_record(with, kb::base_problem(), 1);
    kb::load_record(without, kb::base_problem(), 2);
    ASSERT_EQ(LOS_LP(with), 0);
    ASSERT_EQ(LOS_LP(without), 0);
    std::vector<int> map_with;
    std::vector<int> map_without;
    for (int i = 1; i <= with.nrow; ++i) {
      map_with.push_back(i);
      map_without.push_back(i);
    }
    int step = 0;
    for (const KeptStep& s : c.steps) {
      SCOPED_TRACE("step " + std::to_string(++step));
      for (const kb::Edit& e : s.edits) {
        kb::apply(with, e, map_with);
        kb::apply(without, e, map_without);
      }
      const long kept = clp_layer_counts().kept;
      testing::internal::CaptureStdout();
      const int status_with = LOS_LP(with);
      set_clp_kept_basis_resolve(false);
      const int status_without = LOS_LP(without);
      set_clp_kept_basis_resolve(true);
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(clp_layer_counts().kept, kept + (s.kept ? 1 : 0));
      ASSERT_EQ(status_with, s.status);
      ASSERT_EQ(status_without, s.status);
      if (s.status != kLpSolved) break;
      expect_same_solve(with, without);
      if (s.kept) {
        EXPECT_EQ(with.iterations, 0);
      }
    }
    if (c.steps.back().status != kLpSolved) continue;
    LPModell fresh;
    kb::copy_problem(with, fresh, 3);
    ASSERT_EQ(LOS_LP(fresh), 0);
    EXPECT_NEAR(with.obj_value, fresh.obj_value, 1e-9);
    for (int j = 1; j <= with.ncol; ++j) EXPECT_NEAR(with.x(j), fresh.x(j), 1e-9) << "column " << j;
  }
}

// The hand-solved values of two answered steps, independent of any solve.
TEST_F(ClpKeptBasisTest, AnsweredStepsGiveTheHandSolvedOptimum) {
  using K = kb::Edit::Kind;
  struct Case {
    kb::Edit edit;
    std::vector<double> x;
    double obj;
  };
  const std::vector<Case> cases = {
      {kb::set(K::SetRhs, 1, 13.5), {5.0, 3.0, 5.5, 0.0}, 27.5},
      {kb::set(K::SetRhs, 2, 4.2), {4.2, 3.8, 4.0, 0.0}, 23.8},
      {kb::set(K::SetLower, 4, 0.6), {5.0, 3.0, 3.4, 0.6}, 23.6},
  };
  for (const Case& c : cases) {
    LPModell lp;
    kb::load_record(lp, kb::base_problem(), 1);
    ASSERT_EQ(LOS_LP(lp), 0);
    std::vector<int> map = {1, 2, 3};
    kb::apply(lp, c.edit, map);
    const long kept = clp_layer_counts().kept;
    ASSERT_EQ(LOS_LP(lp), 0);
    EXPECT_EQ(clp_layer_counts().kept, kept + 1);
    for (int j = 1; j <= 4; ++j) EXPECT_NEAR(lp.x(j), c.x[static_cast<std::size_t>(j - 1)], 1e-9) << "column " << j;
    EXPECT_NEAR(lp.obj_value, c.obj, 1e-9);
    // The duals of the base problem: (3, -1, -1).
    EXPECT_NEAR(lp.row_dual(1), 3.0, 1e-9);
    EXPECT_NEAR(lp.row_dual(2), -1.0, 1e-9);
    EXPECT_NEAR(lp.row_dual(3), -1.0, 1e-9);
    EXPECT_NEAR(lp.row_activity(1), c.x[0] + c.x[1] + c.x[2] + c.x[3], 1e-9);
    LUKK_LPLOSER();
    reset_clp_layer();
    reset_solver_bridge();
    set_clp_kept_basis_resolve(true);
    set_clp_dense_resolve(false);
    ASSERT_EQ(AAPNE_LPLOSER(""), 0);
  }
}

// The layer as the model programs run it (nothing switched): re-solves
// after right-hand-side changes and after a cut row go to the small-problem
// dual simplex, whose every result (objective, values, activities, duals,
// reduced costs) equals the library's own re-solve of the same step on
// another object by the dual simplex; a basis that stays feasible costs no pivot, the rest the
// pivots the hand-solved optimum needs.
TEST_F(ClpKeptBasisTest, TheDefaultLayerSolvesReSolvesByTheDenseDual) {
  using K = kb::Edit::Kind;
  LUKK_LPLOSER();
  reset_clp_layer();
  reset_solver_bridge();
  ASSERT_EQ(AAPNE_LPLOSER(""), 0);
  LPModell lp;
  LPModell library;
  kb::load_record(lp, kb::base_problem(), 1);
  kb::load_record(library, kb::base_problem(), 2);
  ASSERT_EQ(LOS_LP(lp), 0);
  set_clp_dense_resolve(false);
  set_clp_kept_basis_resolve(false);
  ASSERT_EQ(LOS_LP(library), 0);
  set_clp_dense_resolve(true);
  set_clp_kept_basis_resolve(true);
  std::vector<int> map = {1, 2, 3};
  std::vector<int> map_library = {1, 2, 3};
  struct Step {
    kb::Edit edit;
    double obj;
    bool pivots;
  };
  // 27.5: x3 = 5.5 in the kept basis. 69: x3 would be 17, so x3 = 10 and
  // x4 = 7 (5 + 6 + 30 + 28). 26: a demand of 13 takes x4 out again
  // (5 + 6 + 15). The cut x3 + 0.3 x4 <= 2.5 then needs x4 = t with
  // 8 + 2.5 + 0.7 t = 13: 18.5 + 3.1 t at t = 25/7.
  const std::vector<Step> steps = {{kb::set(K::SetRhs, 1, 13.5), 27.5, false},
                                   {kb::set(K::SetRhs, 1, 25.0), 69.0, true},
                                   {kb::set(K::SetRhs, 1, 13.0), 26.0, true},
                                   {kb::add(kb::cut1()), 18.5 + 77.5 / 7.0, true}};
  long dense = clp_layer_counts().dense;
  for (const Step& st : steps) {
    kb::apply(lp, st.edit, map);
    kb::apply(library, st.edit, map_library);
    ASSERT_EQ(LOS_LP(lp), 0);
    EXPECT_EQ(clp_layer_counts().dense, ++dense);
    set_clp_dense_resolve(false);
    set_clp_kept_basis_resolve(false);
    ASSERT_EQ(LOS_LP(library), 0);
    set_clp_dense_resolve(true);
    set_clp_kept_basis_resolve(true);
    EXPECT_EQ(clp_layer_counts().dense, dense);
    EXPECT_NEAR(lp.obj_value, st.obj, 1e-9);
    EXPECT_EQ(lp.iterations > 0, st.pivots);
    expect_same_solve(lp, library, true);
  }
  EXPECT_EQ(clp_layer_counts().kept, 0);
}

// Loads of small problems go to the dense dual from the slack basis (the
// base problem's optimum takes pivots from there), and so does every
// re-solve after them; with the dense dual off the library solves the same
// load to the same optimum.
TEST_F(ClpKeptBasisTest, LoadsGoToTheDenseDualFromTheSlackBasis) {
  using K = kb::Edit::Kind;
  set_clp_dense_resolve(true);
  LPModell lp;
  kb::load_record(lp, kb::base_problem(), 1);
  ASSERT_EQ(LOS_LP(lp), 0);
  EXPECT_EQ(clp_layer_counts().dense_loads, 1);
  EXPECT_EQ(clp_layer_counts().dense, 1);
  EXPECT_GT(lp.iterations, 0);
  EXPECT_NEAR(lp.obj_value, 23.0, 1e-9);
  const std::vector<double> x = {5.0, 3.0, 4.0, 0.0};
  for (int j = 1; j <= 4; ++j) EXPECT_NEAR(lp.x(j), x[static_cast<std::size_t>(j - 1)], 1e-9) << "column " << j;
  EXPECT_NEAR(lp.row_dual(1), 3.0, 1e-9);
  EXPECT_NEAR(lp.row_dual(2), -1.0, 1e-9);
  EXPECT_NEAR(lp.row_dual(3), -1.0, 1e-9);
  std::vector<int> map = {1, 2, 3};
  const std::vector<kb::Edit> edits = {kb::add(kb::cut1()), kb::add(kb::cut2()), kb::set(K::SetRhs, 1, 13.0),
                                       kb::add(kb::cut3())};
  for (const kb::Edit& e : edits) {
    const long dense = clp_layer_counts().dense;
    kb::apply(lp, e, map);
    ASSERT_EQ(LOS_LP(lp), 0);
    EXPECT_EQ(clp_layer_counts().dense, dense + 1);
  }
  EXPECT_EQ(clp_layer_counts().dense_loads, 1);
  set_clp_dense_resolve(false);
  LPModell library;
  kb::copy_problem(lp, library, 3);
  ASSERT_EQ(LOS_LP(library), 0);
  EXPECT_EQ(clp_layer_counts().dense_loads, 1);
  EXPECT_NEAR(lp.obj_value, library.obj_value, 1e-9);
  for (int j = 1; j <= lp.ncol; ++j) EXPECT_NEAR(lp.x(j), library.x(j), 1e-9) << "column " << j;
}

}  // namespace
}  // namespace vardolin
