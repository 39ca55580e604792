// The CPLEX LP layer against LPs solved by hand, minimum and maximum:
// column values, duals (d objective / d rhs), reduced costs and the slacks
// rhs - a x it returns per row, and a ranged row whose range must follow it
// when a row before it is deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lp/bridge/bridge.hpp"
#include "lp/cases/hand_solved.hpp"
#include "lp/cplex/cplex_layer.hpp"
#include "lp/model/lp_modell.hpp"

namespace vardolin {
namespace {

namespace lc = test::lpcases;

constexpr double kTol = 1e-7;

class CplexHandSolvedTest : public testing::Test {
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

void expect_results(const LPModell& lp, const lc::HandSolved& h) { lc::expect_hand_solved(lp, h, h.slack, kTol); }

// The maximum is solved as a maximum here (the layer honours the request),
// the same problem negated as a minimum.
TEST_F(CplexHandSolvedTest, DualsReducedCostsAndSlacksOfHandSolvedProblems) {
  int index = 1;
  for (const lc::HandSolved& h : {lc::min_all_row_types(), lc::max_negative_range(), lc::min_negative_range()}) {
    SCOPED_TRACE(h.name);
    LPModell lp;
    lc::load_record(lp, h.problem, index++);
    lp.maximise = h.maximise;
    ASSERT_EQ(LOS_LP(lp), 0);
    expect_results(lp, h);
  }
}

// An idle row in front of the ranged row is deleted; the next solve sets
// every right-hand side and range again from the record, or loads the
// record anew, and must still see [2, 5] on the ranged row.
TEST_F(CplexHandSolvedTest, RangedRowKeepsItsRangeAfterAnEarlierRowIsDeleted) {
  auto first = [](const LPModell& lp, const lc::HandSolved& h) {
    EXPECT_NEAR(lp.obj_value, h.obj, kTol);
    EXPECT_NEAR(lp.row_activity(2), 43.0, kTol);  // this layer's rows hold slacks
  };
  lc::ranged_row_after_deleting_an_earlier_row([](LPModell& lp) { return LOS_LP(lp); }, first, expect_results);
}

}  // namespace
}  // namespace vardolin
