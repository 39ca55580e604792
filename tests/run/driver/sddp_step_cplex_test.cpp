// The SDDP step's bound SDDP in the build with the second LP layer: the
// six-week reservoir of sddp_step_fixture.hpp reaches its hand-solved
// optimum (-28.25 in the cost summary) in both bounds within the solver's
// tolerance, ends with status 0 and writes its reports; a one-reservoir
// case under a Markov price chain reaches the optimum of its extensive-form
// LP in both bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "../../support/temp_dir.hpp"
#include "lp/bridge/bridge.hpp"
#include "lp/cplex/cplex_layer.hpp"
#include "sddp/finalsim/final_simulation.hpp"
#include "sddp_step_fixture.hpp"
#include "util/files/files.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

TEST(KjorSDDPKobletCplex, SixWeekReservoirReachesTheHandSolvedOptimum) {
  reset_cplex_layer();
  reset_solver_bridge();
  test::TempDir dir(true);
  reset_files();
  reset_sluttsimdata();
  test::sjekk_seks_uker_koblet(1e-6);
  LUKK_LPLOSER();
  reset_cplex_layer();
  reset_solver_bridge();
  reset_sluttsimdata();
}

// The Markov case of the SDDP loop tests in halves through KjorSDDPKoblet
// with this LP layer: the cost summary prints the extensive-form optimum
// (solved through the same layer) as both bounds.
TEST(KjorSDDPKobletCplex, MarkovChainReachesTheExtensiveFormOptimum) {
  reset_cplex_layer();
  reset_solver_bridge();
  test::TempDir dir(true);
  reset_files();
  reset_sluttsimdata();
  reset_forlengsdata();
  test::MarkovKjoring r(test::markovrad("ThreeLevelsHalves"));
  LUKK_LPLOSER();
  reset_cplex_layer();
  reset_solver_bridge();
  testing::internal::CaptureStdout();
  const std::int32_t status = KjorSDDPKoblet(r.k, r.e.stage);
  const std::string ut = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(trace_has_error());
  const test::Grenser g = test::sjekk_grenser(ut, r.optimum, 1e-6 * std::abs(r.optimum));
  EXPECT_LE(g.bak, g.fram + 1e-9 * std::abs(r.optimum));
  LUKK_LPLOSER();
  reset_cplex_layer();
  reset_solver_bridge();
  reset_sluttsimdata();
  reset_forlengsdata();
}

}  // namespace
}  // namespace vardolin
