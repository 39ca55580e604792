// The COIN-OR LP layer against LPs solved by hand: column values, row
// duals, reduced costs and row activities with their signs, a maximise
// request that the layer leaves at a minimum, and a ranged row whose range
// must follow it when a row before it is deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lp/bridge/bridge.hpp"
#include "lp/cases/hand_solved.hpp"
#include "lp/coin/coin_layers.hpp"
#include "lp/model/lp_modell.hpp"

namespace vardolin {
namespace {

namespace lc = test::lpcases;

constexpr double kTol = 1e-9;

class ClpHandSolvedTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_clp_layer();
    reset_solver_bridge();
    ASSERT_EQ(AAPNE_LPLOSER(""), 0);
  }
  void TearDown() override {
    LUKK_LPLOSER();
    reset_clp_layer();
  }
};

void expect_results(const LPModell& lp, const lc::HandSolved& h) { lc::expect_hand_solved(lp, h, h.activity, kTol); }

// The layer minimises whatever the maximise item says, so both minima come
// back exactly as solved by hand with the request off and on.
TEST_F(ClpHandSolvedTest, DualsReducedCostsAndActivitiesOfHandSolvedMinima) {
  int index = 1;
  for (const lc::HandSolved& h : {lc::min_all_row_types(), lc::min_negative_range()}) {
    for (const bool maximise : {false, true}) {
      SCOPED_TRACE(h.name + (maximise ? ", maximise requested" : ""));
      LPModell lp;
      lc::load_record(lp, h.problem, index++);
      lp.maximise = maximise;
      ASSERT_EQ(LOS_LP(lp), 0);
      expect_results(lp, h);
    }
  }
}

// The hand-solved minimum with an idle row put in front of the ranged row
// (x1 + x2 + x3 + x4 <= 50, slack 43). Deleting it moves the ranged row up
// one place; the next solve sets every row bound again from the record, or
// loads the record anew, and must still see [2, 5] on that row (with the
// range left behind it would be the equality x1 + 2 x4 + x6 = 2).
TEST_F(ClpHandSolvedTest, RangedRowKeepsItsRangeAfterAnEarlierRowIsDeleted) {
  auto first = [](const LPModell& lp, const lc::HandSolved& h) {
    EXPECT_NEAR(lp.obj_value, h.obj, kTol);
    EXPECT_NEAR(lp.row_activity(2), 7.0, kTol);
    EXPECT_NEAR(lp.row_dual(5), -0.5, kTol);
  };
  lc::ranged_row_after_deleting_an_earlier_row([](LPModell& lp) { return LOS_LP(lp); }, first, expect_results);
}

}  // namespace
}  // namespace vardolin
