// Releasing the COIN-OR LP layer's current solver object: the index of the
// latest solve starts afresh, the other indices keep their objects.
#include <gtest/gtest.h>

#include "lp/bridge/bridge.hpp"
#include "lp/cases/incremental_cases.hpp"
#include "lp/coin/coin_layers.hpp"
#include "lp/model/lp_modell.hpp"

namespace vardolin {
namespace {

namespace lc = test::lpcases;

class ClpReleaseTest : public testing::Test {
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

TEST_F(ClpReleaseTest, ReleasesOnlyTheObjectOfTheLatestSolve) {
  LPModell a;
  LPModell b;
  lc::load_record(a, lc::base_problem(), 1);
  lc::Problem pb = lc::base_problem();
  pb.obj = {4.0, 3.0, 2.0, 1.0};
  lc::load_record(b, pb, 2);
  ASSERT_EQ(LOS_LP(a), 0);
  ASSERT_EQ(LOS_LP(b), 0);  // index 2 is now the current object
  ASSERT_EQ(clp_layer_counts().objects, 2);

  lp_release_solver();
  EXPECT_EQ(clp_layer_counts().objects, 1);
  // Index 1 kept its problem: a re-solve is an update, not a load.
  long loads = clp_layer_counts().loads;
  ASSERT_EQ(LOS_LP(a), 0);
  EXPECT_EQ(clp_layer_counts().loads, loads);
  EXPECT_NEAR(a.obj_value, 23.0, 1e-9);  // x = (5, 3, 4, 0)
  // Index 2 starts from a fresh object, which is loaded although the record
  // asks for no rebuild, and gives the same optimum as before.
  ASSERT_FALSE(b.rebuild);
  loads = clp_layer_counts().loads;
  ASSERT_EQ(LOS_LP(b), 0);
  EXPECT_EQ(clp_layer_counts().loads, loads + 1);
  EXPECT_EQ(clp_layer_counts().objects, 2);
  EXPECT_NEAR(b.obj_value, 14.0, 1e-9);  // x4 = 10, x3 = 2
}

TEST_F(ClpReleaseTest, WithoutACurrentObjectNothingIsReleased) {
  lp_release_solver();  // nothing solved yet
  EXPECT_EQ(clp_layer_counts().objects, 0);
  LPModell a;
  lc::load_record(a, lc::base_problem(), 1);
  ASSERT_EQ(LOS_LP(a), 0);
  lp_release_solver();
  EXPECT_EQ(clp_layer_counts().objects, 0);
  lp_release_solver();  // the released object is no longer current
  EXPECT_EQ(clp_layer_counts().objects, 0);
  // Closing after a release still leaves the layer ready for a new open.
  LUKK_LPLOSER();
  ASSERT_EQ(AAPNE_LPLOSER(""), 0);
  a.rebuild = false;
  ASSERT_EQ(LOS_LP(a), 0);
  EXPECT_NEAR(a.obj_value, 23.0, 1e-9);
}

}  // namespace
}  // namespace vardolin
