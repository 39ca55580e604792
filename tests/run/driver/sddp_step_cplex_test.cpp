// The SDDP step's bound SDDP in the build with the second LP layer: the
// six-week reservoir of sddp_step_fixture.hpp reaches its hand-solved
// optimum (-28.25 in the cost summary) in both bounds within the solver's
// tolerance, ends with status 0 and writes its reports.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vardolin
