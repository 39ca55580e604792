// The mixed-integer layer's returned duals, reduced costs and row
// activities against LPs solved by hand: without integer columns, and with
// integer columns whose LP optimum is already integral.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lp/bridge/bridge.hpp"
#include "lp/cases/hand_solved.hpp"
#include "lp/coin/coin_layers.hpp"
#include "lp/model/lp_modell.hpp"
#include "support/temp_dir.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

namespace lc = test::lpcases;

// The layer solves with the library's tolerances; the hand-solved vertices are
// met exactly, so a tight tolerance still holds.
constexpr double kTol = 1e-7;

class CbcHandSolvedTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_cbc_layer();
    trace_init();
  }
  void TearDown() override { reset_cbc_layer(); }
  // "Cbc.env" is looked for in the working folder: none here, defaults.
  test::TempDir dir_{true};
};

void expect_results(const LPModell& lp, const lc::HandSolved& h) { lc::expect_hand_solved(lp, h, h.activity, kTol); }

// Each hand-solved minimum as a pure LP (no integer mark), and the first
// one with all its columns integer: its LP optimum x = (3, 1, 2, 1, 2, 0) is
// integral, so the search ends at the root with the same solution and
// duals. A maximise request leaves the problem a minimum.
TEST_F(CbcHandSolvedTest, DualsReducedCostsAndActivitiesOfHandSolvedMinima) {
  struct Case {
    lc::HandSolved h;
    bool integer;
    bool maximise;
  };
  const Case cases[] = {
      {lc::min_all_row_types(), false, false},
      {lc::min_all_row_types(), false, true},
      {lc::min_negative_range(), false, false},
      {lc::min_all_row_types(), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h.name + (c.integer ? ", integer columns" : "") + (c.maximise ? ", maximise requested" : ""));
    reset_cbc_layer();
    LPModell lp;
    lc::load_record(lp, c.h.problem, 1);
    lp.maximise = c.maximise;
    const std::vector<int> marks(c.h.x.size(), c.integer ? 1 : 0);
    ASSERT_EQ(LOS_MIP(lp, marks), 0);
    expect_results(lp, c.h);
  }
}

// An idle row in front of the ranged row is deleted; the bounds of every
// row are then set again from the record (or the record is loaded anew),
// and the ranged row must keep [2, 5].
TEST_F(CbcHandSolvedTest, RangedRowKeepsItsRangeAfterAnEarlierRowIsDeleted) {
  struct Case {
    const char* name;
    bool rows_changed;
    bool rebuild;
  };
  const Case cases[] = {
      {"row bounds set again in place", true, false},
      {"loaded anew", false, true},
  };
  const std::vector<int> no_marks(6, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_cbc_layer();
    const lc::HandSolved h = lc::min_all_row_types();
    const lc::Problem p = lc::with_idle_second_row(h.problem);
    LPModell lp;
    lc::load_record(lp, p, 1);
    ASSERT_EQ(LOS_MIP(lp, no_marks), 0);
    EXPECT_NEAR(lp.obj_value, h.obj, kTol);

    lc::delete_idle_second_row(lp);
    ASSERT_EQ(lp.nrow, 5);
    lp.rows_changed = c.rows_changed;
    lp.rebuild = c.rebuild;
    ASSERT_EQ(LOS_MIP(lp, no_marks), 0);
    expect_results(lp, h);
  }
}

}  // namespace
}  // namespace vardolin
