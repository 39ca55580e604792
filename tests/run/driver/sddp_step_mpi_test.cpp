// Under mpirun with 3 processes: the SDDP bound through KjorSDDPKoblet on the
// six-week reservoir of sddp_step_fixture.hpp, in the master/worker scheme
// and in the lock-step scheme over all processes ("-nomaster"): every
// process ends with status 0, and the master's cost summary prints the
// hand-solved optimum as both bounds, as one process does; the same for the
// whole step over the fixture's handed-over two-module week, also with a
// start-up unit whose final-simulation costs must reach the master's
// end-of-run report.
#include <gtest/gtest.h>
#include <mpi.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../support/temp_dir.hpp"
#include "lp/coin/coin_layers.hpp"
#include "config/options/model_options.hpp"
#include "sddp/finalsim/final_simulation.hpp"
#include "sddp/forward/forward_pass.hpp"
#include "sddp_step_fixture.hpp"
#include "support/mpi_test.hpp"
#include "util/files/files.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

void denne_prosessen() {
  int n = 1;
  MPI_Comm_size(MPI_COMM_WORLD, &n);
  const int r = test::mpi_rank();
  MPIProsess.ProsessNr = r;
  MPIProsess.AntProsesser = n;
  MPIProsess.Parallell = n > 1 ? -1 : 0;
  MPIProsess.Master = r == 0 ? -1 : 0;
}

class SDDPStegMpi : public testing::TestWithParam<bool> {
 protected:
  void TearDown() override {
    LUKK_LPLOSER();
    reset_clp_layer();
    reset_solver_bridge();
    reset_mpi_prosess();
    reset_sluttsimdata();
  }
};

TEST_P(SDDPStegMpi, ThreeProcessesReachTheHandSolvedOptimum) {
  const bool nomaster = GetParam();
  // One folder for the run: the master's.
  const test::MastersFolder mappe;

  reset_files();
  reset_sluttsimdata();
  denne_prosessen();
  test::SeksUkersKjoring r;
  denne_prosessen();
  r.k.Modell.Nomaster = nomaster;
  testing::internal::CaptureStdout();
  const std::int32_t status = KjorSDDPKoblet(r.k, r.e.stage);
  const std::string ut = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0) << "process " << test::mpi_rank();
  EXPECT_FALSE(trace_has_error()) << "process " << test::mpi_rank();
  MPI_Barrier(MPI_COMM_WORLD);
  mappe.leave();
  if (test::mpi_rank() != 0) return;
  const test::Grenser g = test::sjekk_grenser(ut, test::kSeksUkerOptimum, 1e-9);
  EXPECT_LE(g.bak, g.fram + 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Schemes, SDDPStegMpi, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "LockStep" : "MasterWorker"; });


// The whole step over the handed-over two-module week on every process, in
// both schemes.
TEST_P(SDDPStegMpi, WholeStepOverTheHandedOverStage) {
  const bool nomaster = GetParam();
  // One folder for the run: the master's.
  const test::MastersFolder mappe;

  test::forbered_sddp_steg(6);
  Programvalg.nomaster = nomaster ? -1 : 0;
  denne_prosessen();
  test::ToModulsSteg t;
  t.d.Master = test::mpi_rank() == 0;
  t.d.Parallell = true;
  const test::Stegkjoring k = test::kjor_sddp_steg(t.d);
  EXPECT_EQ(k.status, 0) << "process " << test::mpi_rank();
  EXPECT_FALSE(trace_has_error()) << "process " << test::mpi_rank();
  MPI_Barrier(MPI_COMM_WORLD);
  mappe.leave();
  reset_tilsigsmodell();
  reset_forlengsdata();
  reset_model_options();
  if (test::mpi_rank() != 0) return;
  test::sjekk_grenser(k.ut, test::kToModulOptimum, 1e-9);
}

// The whole step with the fixture's start-up unit, in both schemes: the
// master's end-of-run report prints the same average start-up cost as one
// process does, whichever processes solved the final simulation's weeks,
// and no worker keeps a share of it.
TEST_P(SDDPStegMpi, StartUpCostsOfTheFinalSimulationReachTheMaster) {
  const bool nomaster = GetParam();
  const test::MastersFolder mappe;

  test::forbered_sddp_steg(8);
  Programvalg.nomaster = nomaster ? -1 : 0;
  denne_prosessen();
  test::ToModulsSteg t;
  t.d.Master = test::mpi_rank() == 0;
  t.d.Parallell = true;
  StartkostData& sd = test::med_oppstartenhet(t.d);
  double igjen = 0.0;
  const test::Stegkjoring k = test::kjor_sddp_steg(t.d, [&] {
    igjen = sd.SumStartkost;
    SkrivStartkostnader(sd, test::mpi_rank() == 0, 5, 7, 1, 3, 1, 1, "NOK");
  });
  EXPECT_EQ(k.status, 0) << "process " << test::mpi_rank();
  EXPECT_FALSE(trace_has_error()) << "process " << test::mpi_rank();
  MPI_Barrier(MPI_COMM_WORLD);
  mappe.leave();
  reset_tilsigsmodell();
  reset_forlengsdata();
  reset_model_options();
  reset_sddp_parameters();
  if (test::mpi_rank() != 0) {
    EXPECT_EQ(igjen, 0.0) << "process " << test::mpi_rank();
    return;
  }
  test::sjekk_grenser(k.ut, test::kOppstartOptimum, 1e-6);
  EXPECT_NEAR(test::tall_etter(k.ut, "  Average start-up costs: "), test::kOppstartSnitt, 1e-9) << k.ut;
}

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) { return vardolin::test::run_mpi_tests(argc, argv); }
