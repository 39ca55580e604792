// Loads that start from a kept basis: a load naming a problem group and
// level starts from the basis the last load of that group and level ended
// at, or from that of the nearest level the group holds; loads of other
// groups never see it. Whatever basis a load starts from, its answer is the
// problem's optimum, which the cases know in closed form.
//
// The problem: four columns in [0, 10] with costs 1, 2, 3, 4, a demand row
// sum(x) >= d and the rows x1 <= 5 and x1 + x2 <= 8; a case may add
// x3 <= 6 as a fourth row. The optimum fills the demand from the cheapest
// column on within the caps (5, 3, 10 or 6, 10): its cost is a piecewise
// linear function of d. A basis optimal for one demand stays optimal (the
// dual simplex ends it without a pivot) for every demand of the same piece
// of that function, and not for a demand of another piece.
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

namespace lc = test::lpcases;

// The optimum's cost for demand d with the caps of the columns in order.
double greedy_cost(double d, bool x3_capped) {
  const double caps[] = {5.0, 3.0, x3_capped ? 6.0 : 10.0, 10.0};
  double cost = 0.0;
  for (int j = 0; j < 4 && d > 0.0; ++j) {
    const double take = d < caps[j] ? d : caps[j];
    cost += (j + 1) * take;
    d -= take;
  }
  return cost;
}

lc::Problem problem(double demand, bool x3_capped) {
  lc::Problem p = lc::base_problem();
  p.rows[0].rhs = demand;
  if (x3_capped) p.rows.push_back({{3}, {1.0}, 6.0, kRowLess});
  return p;
}

// One load: the problem of a demand, with or without the fourth row,
// loaded into the layer's one solver object under a group and level.
struct Load {
  int group;
  int level;
  double demand;
  bool x3_capped = false;
};

enum class Start { kWarm, kCold };

// What the last load of a case must show: whether it started from a kept
// basis, and whether that basis was already optimal (no pivot), not
// optimal, or a start nearer the optimum than the slack basis.
enum class Expect { kColdStart, kOptimalKept, kPivotsFromKept, kFewerPivots, kAnyKept };

struct Case {
  const char* name;
  std::vector<Load> before;  // loads that leave their bases
  Load last;
  Expect expect;
};

// The demand pieces: 0-5 (x1), 5-8 (x2), 8-18 (x3), 18-28 (x4); with the
// fourth row 8-14 (x3) and 14-24 (x4).
const Case kCases[] = {
    {"the same level again: its basis is optimal", {{1, 5, 20.0}}, {1, 5, 21.0}, Expect::kOptimalKept},
    {"a level not held: the nearest one's basis (level 5, optimal)",
     {{1, 1, 3.0}, {1, 5, 20.0}},
     {1, 4, 21.0},
     Expect::kOptimalKept},
    {"a level not held: the nearest one's basis (level 1, not optimal)",
     {{1, 1, 3.0}, {1, 5, 20.0}},
     {1, 2, 21.0},
     Expect::kPivotsFromKept},
    {"the same level, its later load is the one kept", {{1, 5, 3.0}, {1, 5, 20.0}}, {1, 5, 21.0}, Expect::kOptimalKept},
    {"another group starts cold", {{1, 5, 20.0}}, {2, 5, 21.0}, Expect::kColdStart},
    {"no group named starts cold", {{1, 5, 20.0}}, {0, 5, 21.0}, Expect::kColdStart},
    {"a problem with a row more than the kept basis", {{1, 5, 20.0}}, {1, 5, 21.0, true}, Expect::kAnyKept},
    {"a problem with a row fewer than the kept basis", {{1, 5, 20.0, true}}, {1, 5, 21.0}, Expect::kFewerPivots},
    {"a kept basis from a problem with a row more, demand in another piece",
     {{1, 5, 12.0, true}},
     {1, 5, 2.0},
     Expect::kAnyKept},
};

class ClpWarmLoadTest : public test::OpenClpLayer, public testing::WithParamInterface<bool> {};

// One load through the layer (its one object, key 1); the answer checked
// against the closed form.
int load_and_solve(LPModell& lp, const Load& l) {
  lc::load_record(lp, problem(l.demand, l.x3_capped), 1);
  lp.basis_group = l.group;
  lp.basis_level = l.level;
  const int status = LOS_LP(lp);
  EXPECT_EQ(status, kLpSolved);
  EXPECT_NEAR(lp.obj_value, greedy_cost(l.demand, l.x3_capped), 1e-7);
  double cost = 0.0;
  for (int j = 1; j <= lp.ncol; ++j) cost += lp.obj(j) * lp.x(j);
  EXPECT_NEAR(cost, lp.obj_value, 1e-7);
  return lp.iterations;
}

TEST_P(ClpWarmLoadTest, LoadsStartFromTheBasisOfTheirGroupAndNearestLevel) {
  const bool dense = GetParam();
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + (dense ? " (dense dual on)" : " (library alone)"));
    // The pivots of the last load from the slack basis, on a fresh layer.
    int cold_pivots = 0;
    {
      reset_clp_layer();
      set_clp_dense_resolve(dense);
      LPModell lp;
      cold_pivots = load_and_solve(lp, c.last);
    }
    reset_clp_layer();
    set_clp_dense_resolve(dense);
    LPModell lp;
    for (const Load& l : c.before) load_and_solve(lp, l);
    const long warm_before = clp_layer_counts().warm_loads;
    const int pivots = load_and_solve(lp, c.last);
    const bool warm = clp_layer_counts().warm_loads > warm_before;
    switch (c.expect) {
      case Expect::kColdStart:
        EXPECT_FALSE(warm);
        EXPECT_EQ(pivots, cold_pivots);
        break;
      case Expect::kOptimalKept:
        EXPECT_TRUE(warm);
        EXPECT_EQ(pivots, 0);
        EXPECT_GT(cold_pivots, 0);
        break;
      case Expect::kPivotsFromKept:
        EXPECT_TRUE(warm);
        EXPECT_GT(pivots, 0);
        break;
      case Expect::kFewerPivots:
        EXPECT_TRUE(warm);
        EXPECT_LT(pivots, cold_pivots);
        break;
      case Expect::kAnyKept:
        EXPECT_TRUE(warm);
        break;
    }
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, ClpWarmLoadTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "dense" : "library"; });

// Cut rounds between loads do not change what is kept: the basis of the
// load's own solve (of the load's shape), so the next load of the same
// level starts from it whatever rows the rounds added and deleted.
TEST_F(ClpWarmLoadTest, CutRoundsBetweenLoadsKeepTheLoadsBasis) {
  for (const bool dense : {true, false}) {
    SCOPED_TRACE(dense ? "dense dual on" : "library alone");
    reset_clp_layer();
    set_clp_dense_resolve(dense);
    LPModell lp;
    load_and_solve(lp, {1, 3, 20.0});
    std::vector<int> rowmap{1, 2, 3};
    // Two cut rounds: x3 <= 6, then x4 <= 7 (the demand 20 then takes
    // x4 = 6, within the second cut).
    lc::apply(lp, lc::add({{3}, {1.0}, 6.0, kRowLess}), rowmap);
    lp.rebuild = false;
    ASSERT_EQ(LOS_LP(lp), kLpSolved);
    EXPECT_NEAR(lp.obj_value, greedy_cost(20.0, true), 1e-7);
    lc::apply(lp, lc::add({{4}, {1.0}, 7.0, kRowLess}), rowmap);
    lp.rebuild = false;
    ASSERT_EQ(LOS_LP(lp), kLpSolved);
    EXPECT_NEAR(lp.obj_value, greedy_cost(20.0, true), 1e-7);
    // The next load of the level: the load's basis (x4 basic) is optimal
    // for demand 25 of the problem without the cuts.
    const long warm_before = clp_layer_counts().warm_loads;
    EXPECT_EQ(load_and_solve(lp, {1, 3, 25.0}), 0);
    EXPECT_EQ(clp_layer_counts().warm_loads, warm_before + 1);
  }
}

// Switched off, every load starts from the slack basis.
TEST_F(ClpWarmLoadTest, SwitchedOffEveryLoadStartsCold) {
  set_clp_warm_loads(false);
  LPModell lp;
  load_and_solve(lp, {1, 5, 20.0});
  EXPECT_GT(load_and_solve(lp, {1, 5, 21.0}), 0);
  EXPECT_EQ(clp_layer_counts().warm_loads, 0);
}

// A new SDDP pass forgets the bases of the last one: its first load of a
// level starts from the slack basis, as in a fresh process, whose solver
// objects it drops too; the pass's own loads are kept again. For both
// solvers of a load.
TEST_F(ClpWarmLoadTest, ANewPassStartsItsLoadsFromTheSlackBasis) {
  for (const bool dense : {true, false}) {
    SCOPED_TRACE(dense ? "dense dual on" : "library alone");
    int cold_pivots = 0;
    {
      reset_clp_layer();
      set_clp_dense_resolve(dense);
      LPModell lp;
      cold_pivots = load_and_solve(lp, {1, 5, 21.0});
    }
    reset_clp_layer();
    set_clp_dense_resolve(dense);
    LPModell lp;
    load_and_solve(lp, {1, 5, 20.0});
    NY_LPPASS();
    EXPECT_FALSE(solver_is_closed());
    // The objects go too (a fresh process has none); the record loads anew.
    EXPECT_EQ(clp_layer_counts().objects, 0);
    EXPECT_EQ(load_and_solve(lp, {1, 5, 21.0}), cold_pivots);
    EXPECT_EQ(clp_layer_counts().warm_loads, 0);
    EXPECT_EQ(load_and_solve(lp, {1, 5, 20.0}), 0);
    EXPECT_EQ(clp_layer_counts().warm_loads, 1);
  }
}

}  // namespace
}  // namespace vardolin
