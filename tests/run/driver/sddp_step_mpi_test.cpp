// Under mpirun with 3 processes: the SDDP bound through KjorSDDPKoblet on the
// six-week reservoir of sddp_step_fixture.hpp, in the master/worker scheme
// and in the lock-step scheme over all processes ("-nomaster"): every
// process ends with status 0, and the master's cost summary prints the
// hand-solved optimum as both bounds, as one process does; the same for the
// whole step over the fixture's handed-over two-module week, also with a
// start-up unit whose final-simulation costs must reach the master's
// end-of-run report; and a one-reservoir case under a Markov price chain,
// whose printed bounds must both be the optimum of its extensive-form LP.
#include <gtest/gtest.h>
#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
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
#include "results/enmres/enmres_state.hpp"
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

// KjorSDDPKoblet over `k` and `stage` on every process with standard
// output captured: status 0 and no trace error on this process; then every
// process waits for the others and leaves the master's folder. Returns the
// output.
std::string kjor_koblet(SDDPKjoring& k, Stegmodell& stage, const test::MastersFolder& mappe) {
  testing::internal::CaptureStdout();
  const std::int32_t status = KjorSDDPKoblet(k, stage);
  const std::string ut = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0) << "process " << test::mpi_rank();
  EXPECT_FALSE(trace_has_error()) << "process " << test::mpi_rank();
  MPI_Barrier(MPI_COMM_WORLD);
  mappe.leave();
  return ut;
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
  const std::string ut = kjor_koblet(r.k, r.e.stage, mappe);
  if (test::mpi_rank() != 0) return;
  const test::Grenser g = test::sjekk_grenser(ut, test::kSeksUkerOptimum, 1e-9);
  EXPECT_LE(g.bak, g.fram + 1e-9);
}

// The Markov case of the SDDP loop tests in halves (eight paths; its rows
// differ from week to week and its columns do not sum to 1) through KjorSDDPKoblet on
// three processes: the master's cost summary prints the extensive-form
// optimum as both bounds (the final simulation follows every price path,
// so its forward cost is the exact expectation), the backward one not above
// the forward one. A chain read the wrong way round, or from the wrong
// week, in either scheme's cut formation moves the backward bound off the
// optimum and above the forward one.
TEST_P(SDDPStegMpi, MarkovChainReachesTheExtensiveFormOptimum) {
  const bool nomaster = GetParam();
  const test::MastersFolder mappe;
  reset_files();
  reset_sluttsimdata();
  reset_forlengsdata();
  denne_prosessen();
  test::MarkovKjoring r(test::markovrad("ThreeLevelsHalves"));
  LUKK_LPLOSER();
  reset_clp_layer();
  reset_solver_bridge();
  denne_prosessen();
  r.k.Modell.Nomaster = nomaster;
  const std::string ut = kjor_koblet(r.k, r.e.stage, mappe);
  reset_forlengsdata();
  if (test::mpi_rank() != 0) return;
  const test::Grenser g = test::sjekk_grenser(ut, r.optimum, 1e-6 * std::abs(r.optimum));
  EXPECT_LE(g.bak, g.fram + 1e-9 * std::abs(r.optimum));
}

INSTANTIATE_TEST_SUITE_P(Schemes, SDDPStegMpi, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "LockStep" : "MasterWorker"; });


// Clears the run state with at most `staiter` iterations in the scheme
// `nomaster` (lock-step when true) and sets this process's place; true.
bool forbered_mpi_steg(bool nomaster, std::int32_t staiter) {
  test::forbered_sddp_steg(staiter);
  Programvalg.nomaster = nomaster ? -1 : 0;
  denne_prosessen();
  return true;
}

// The whole step over the fixture's handed-over two-module week on every
// process, in the master's folder (one folder for the run), with the run
// state cleared before the record is made; the master is process 0.
struct MpiSteg {
  const test::MastersFolder mappe;
  bool forberedt;
  test::ToModulsSteg t;

  MpiSteg(bool nomaster, std::int32_t staiter) : forberedt(forbered_mpi_steg(nomaster, staiter)) {
    t.d.Master = test::mpi_rank() == 0;
    t.d.Parallell = true;
  }

  // Runs the step (and `etterpaa` with the output still captured), checks
  // status 0 and no trace error on this process, waits for every process,
  // leaves the folder and clears the run state; returns the run.
  test::Stegkjoring kjor(const std::function<void()>& etterpaa = {}) {
    test::Stegkjoring k = test::kjor_sddp_steg(t.d, etterpaa);
    EXPECT_EQ(k.status, 0) << "process " << test::mpi_rank();
    EXPECT_FALSE(trace_has_error()) << "process " << test::mpi_rank();
    MPI_Barrier(MPI_COMM_WORLD);
    mappe.leave();
    reset_tilsigsmodell();
    reset_forlengsdata();
    reset_model_options();
    reset_sddp_parameters();
    return k;
  }
};

// The whole step over the handed-over two-module week on every process, in
// both schemes.
TEST_P(SDDPStegMpi, WholeStepOverTheHandedOverStage) {
  MpiSteg r(GetParam(), 6);
  const test::Stegkjoring k = r.kjor();
  if (test::mpi_rank() != 0) return;
  test::sjekk_grenser(k.ut, test::kToModulOptimum, 1e-9);
}

// The whole step with the fixture's start-up unit, in both schemes: the
// master's end-of-run report prints the same average start-up cost as one
// process does, whichever processes solved the final simulation's weeks,
// and no worker keeps a share of it.
TEST_P(SDDPStegMpi, StartUpCostsOfTheFinalSimulationReachTheMaster) {
  MpiSteg r(GetParam(), 8);
  StartkostData& sd = test::med_oppstartenhet(r.t.d);
  double igjen = 0.0;
  const test::Stegkjoring k = r.kjor([&] {
    igjen = sd.SumStartkost;
    SkrivStartkostnader(sd, test::mpi_rank() == 0, 5, 7, 1, 3, 1, 1, "NOK", 5);
  });
  if (test::mpi_rank() != 0) {
    EXPECT_EQ(igjen, 0.0) << "process " << test::mpi_rank();
    return;
  }
  test::sjekk_grenser(k.ut, test::kOppstartOptimum, 1e-6);
  EXPECT_NEAR(test::tall_etter(k.ut, "  Average start-up costs: "), test::kOppstartSnitt, 1e-9) << k.ut;
}

// The final simulation's results of the whole step over the handed-over
// two-module week in the master/worker scheme over three processes equal
// those of the same run on one process: every cell of the aggregate result
// store (load period, week, scenario, the twelve results) to single
// precision (the master's cuts and the workers' solves are those of the
// one process; the lock-step scheme's processes form their own cuts, and
// the run's price is the same every week, so its final simulation may
// release the same water in other weeks). The run has no pumping, so in
// every week the draw-down column, which carries the week's production
// energy spread by the load periods' shares, sums to the week's hydro
// production, and the run produces.
class SDDPStegMpiSluttsimulering : public testing::Test {
 protected:
  void TearDown() override {
    LUKK_LPLOSER();
    reset_clp_layer();
    reset_solver_bridge();
    reset_mpi_prosess();
    reset_sluttsimdata();
    reset_enmres_module();
  }
};

TEST_F(SDDPStegMpiSluttsimulering, MasterWorkerStoresWhatOneProcessStores) {
  PArray<float, 4> alene;
  {
    test::forbered_sddp_steg(6);
    reset_mpi_prosess();
    reset_enmres_module();
    const test::TempDir dir(true);
    test::ToModulsSteg t;
    t.d.Master = true;
    t.d.Parallell = false;
    const test::Stegkjoring k = test::kjor_sddp_steg(t.d);
    EXPECT_EQ(k.status, 0) << k.ut;
    alene = enmres_state().enmres_period_values;
    LUKK_LPLOSER();
    reset_clp_layer();
    reset_solver_bridge();
    reset_tilsigsmodell();
    reset_forlengsdata();
    reset_model_options();
    reset_sddp_parameters();
  }
  reset_enmres_module();
  MpiSteg r(false, 6);
  const test::Stegkjoring k = r.kjor();
  if (test::mpi_rank() != 0) return;
  test::sjekk_grenser(k.ut, test::kToModulOptimum, 1e-9);
  const PArray<float, 4>& mw = enmres_state().enmres_period_values;
  ASSERT_TRUE(alene.has_storage());
  ASSERT_TRUE(mw.has_storage());
  for (int i = 1; i <= 4; ++i) ASSERT_EQ(mw.extent(i), alene.extent(i)) << "extent " << i;
  const std::int32_t P = alene.extent(1), W = alene.extent(2), S = alene.extent(3);
  for (std::int32_t s = 1; s <= S; ++s)
    for (std::int32_t w = 1; w <= W; ++w)
      for (std::int32_t p = 1; p <= P; ++p)
        for (std::int32_t id = 1; id <= 12; ++id)
          EXPECT_EQ(mw(p, w, s, id), alene(p, w, s, id)) << "period " << p << " week " << w << " scenario " << s
                                                          << " result " << id;
  float sum = 0.0f;
  for (std::int32_t w = 1; w <= W; ++w) {
    float tapping = 0.0f, produksjon = 0.0f;
    for (std::int32_t p = 1; p <= P; ++p) {
      EXPECT_EQ(mw(p, w, 1, 11), 0.0f);
      tapping += mw(p, w, 1, 5);
      produksjon += mw(p, w, 1, 9);
    }
    EXPECT_NEAR(tapping, produksjon, 1e-4 * std::max(produksjon, 1.0f)) << "week " << w;
    sum += produksjon;
  }
  EXPECT_GT(sum, 0.0f);
}

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) { return vardolin::test::run_mpi_tests(argc, argv); }
