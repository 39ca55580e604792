// The whole lock-step SDDP on the one-reservoir Clp stage against optima
// the test builds and solves itself: a deterministic six-week reservoir
// (the last backward and forward costs equal the full-horizon LP) and a
// three-week reservoir with two independent inflow levels per week (the
// backward cost never exceeds the eight-leaf scenario-tree LP and never
// falls while the cut store has room).
#include <gtest/gtest.h>

#include <cmath>

#include "e2e_fixture.hpp"
#include "tree_lp.hpp"

namespace vardolin {
namespace {

class EndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    reset_clp_layer();
    reset_solver_bridge();
    reset_mpi_prosess();
  }
  void TearDown() override {
    LUKK_LPLOSER();
    reset_clp_layer();
    reset_solver_bridge();
  }
  // The optimum of the tree LP (the solver is opened for it and closed).
  static double optimum(const OneReservoirData& d, double v0) {
    EXPECT_EQ(AAPNE_LPLOSER(""), 0);
    int status = -1;
    const double z = test::scenario_tree_optimum(d, v0, status);
    EXPECT_EQ(status, 0);
    LUKK_LPLOSER();
    return z;
  }
};

OneReservoirData independent_three_weeks() {
  OneReservoirData d;
  d.uker = 3;
  d.forste_uke = 30;
  d.scenarier = 2;
  d.stoynivaa = 2;
  d.vmin = 0.0;
  d.vmax = 50.0;
  d.qmax = 20.0;
  d.straff = 200.0;
  d.nivaapris = {12.0, 25.0, 18.0};
  d.pris = {12.0, 25.0, 18.0, 12.0, 25.0, 18.0};
  d.tilsig = {4.0, 18.0, 9.0, 16.0, 3.0, 12.0};        // the forward scenarios' own inflows
  d.stoytilsig = {2.0, 6.0, 4.0, 14.0, 20.0, 16.0};    // level 1, level 2 per week
  d.stoyvekt = {0.3, 0.7};
  return d;
}

TEST(ScenarioTreeLp, OneWeekByHand) {
  reset_clp_layer();
  reset_solver_bridge();
  ASSERT_EQ(AAPNE_LPLOSER(""), 0);
  OneReservoirData d;
  d.vmin = 5.0;
  d.vmax = 100.0;
  d.qmax = 50.0;
  d.nivaapris = {2.0};
  d.stoytilsig = {10.0};
  d.stoyvekt = {1.0};
  int status = -1;
  // 50 + 10 in the reservoir, 5 must stay: 50 of the 55 sell at 2 (qmax).
  EXPECT_NEAR(test::scenario_tree_optimum(d, 50.0, status), -100.0, 1e-9);
  EXPECT_EQ(status, 0);
  LUKK_LPLOSER();
  reset_clp_layer();
  reset_solver_bridge();
}

TEST_F(EndToEnd, DeterministicReservoirMeetsTheFullHorizonLp) {
  const OneReservoirData d = test::seks_uker();
  const double z = optimum(d, 30.0);
  test::EndeTilEnde e(d, 30.0, 40);
  SDDPParametre.STAITER = 25;
  SDDPParametre.MINITER = 2;
  SDDPParametre.FKONV = 0.0f;
  testing::internal::CaptureStdout();
  e.kjor(false);
  (void)testing::internal::GetCapturedStdout();
  ASSERT_FALSE(trace_has_error()) << trace_errors().text(1);
  ASSERT_FALSE(e.fkost.empty());
  // The sweep after the last ordinary forward pass (the extra sweep follows it).
  const double k_last = e.kkost[e.fkost.size()];
  const double tol = 1e-6 * std::abs(z);
  EXPECT_NEAR(k_last, z, tol);
  EXPECT_NEAR(e.fkost.back(), z, tol);
  EXPECT_LT(e.stopp_iter, 25) << "the trajectory settles before STAITER";
}

TEST_F(EndToEnd, IndependentInflowStaysBelowTheTreeLpAndNeverFalls) {
  const OneReservoirData d = independent_three_weeks();
  const double z = optimum(d, 25.0);
  test::EndeTilEnde e(d, 25.0, 60);
  SDDPParametre.STAITER = 12;
  SDDPParametre.MINITER = 2;
  SDDPParametre.FKONV = 0.0f;
  testing::internal::CaptureStdout();
  e.kjor(false);
  (void)testing::internal::GetCapturedStdout();
  ASSERT_FALSE(trace_has_error()) << trace_errors().text(1);
  ASSERT_GE(e.kkost.size(), 3u);
  // The store never filled: every sweep kept its cuts.
  for (std::int32_t n : e.kutt.antkutt) EXPECT_LT(n, 60);
  const double slack = 1e-9 * std::abs(z);
  for (std::size_t i = 0; i < e.kkost.size(); ++i) {
    EXPECT_LE(e.kkost[i], z + slack) << "sweep " << i;
    if (i > 0) {
      EXPECT_GE(e.kkost[i], e.kkost[i - 1] - slack) << "sweep " << i;
    }
  }
}

}  // namespace
}  // namespace vardolin
