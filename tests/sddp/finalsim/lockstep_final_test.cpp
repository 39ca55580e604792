// The final simulation inside the whole lock-step SDDP on the one-reservoir
// Clp stage: with the loop's real set-up and week results bound, the final
// simulation of a deterministic six-week reservoir costs the optimum of the
// full-horizon LP the test solves itself.
#include <gtest/gtest.h>

#include <cmath>

#include "../loop/e2e_fixture.hpp"
#include "../loop/tree_lp.hpp"
#include "sddp/finalsim/final_simulation.hpp"
#include "sddp/forward/forward_pass.hpp"

namespace vardolin {
namespace {

TEST(LockstepFinalSimulation, CostOfTheDeterministicCaseIsTheFullHorizonOptimum) {
  reset_clp_layer();
  reset_solver_bridge();
  reset_mpi_prosess();
  reset_sluttsimdata();
  const OneReservoirData d = test::seks_uker();

  ASSERT_EQ(AAPNE_LPLOSER(""), 0);
  int status = -1;
  const double z = test::scenario_tree_optimum(d, 30.0, status);
  ASSERT_EQ(status, 0);
  LUKK_LPLOSER();

  test::EndeTilEnde e(d, 30.0, 40);
  SDDPParametre.STAITER = 25;
  SDDPParametre.MINITER = 2;
  SDDPParametre.FKONV = 0.0f;
  // The final simulation's cost, week by week, as the week results receive
  // it: the stage cost, at the last week with the future cost. The seam
  // stage forms no week quantities, so the week results form the market
  // value and the end figures only.
  double kost = 0.0;
  int uker = 0, iter = -1;
  Forlengsdata.UkeResultat = [&](SDDPTilstand& t, const Stegsvar& svar) {
    kost += svar.umiddelbar + (t.Steg == d.uker ? svar.fremtidig : 0.0);
    ++uker;
    iter = t.Iter;
    UkeResultat(t, svar);
  };
  testing::internal::CaptureStdout();
  e.kjor(false);
  const std::string ut = testing::internal::GetCapturedStdout();
  ASSERT_FALSE(trace_has_error()) << trace_errors().text(1);
  EXPECT_NE(ut.find("\n  Avsluttende simulering\n"), std::string::npos);
  EXPECT_EQ(uker, d.uker);  // one scenario, one solve per week
  EXPECT_EQ(iter, e.stopp_iter);
  EXPECT_TRUE(Sluttsimdata.VidereSteg);
  const double tol = 1e-6 * std::abs(z);
  EXPECT_NEAR(kost, z, tol);
  // The market value is minus ten times the cost (single precision).
  EXPECT_NEAR(Sluttsimdata.Markedsverdi, -10.0 * z, 1e-5 * std::abs(10.0 * z));

  LUKK_LPLOSER();
  reset_clp_layer();
  reset_solver_bridge();
  reset_sluttsimdata();
  reset_forlengsdata();
}

}  // namespace
}  // namespace vardolin
