// Under mpirun with 3 processes: the whole lock-step SDDP on the
// one-reservoir Clp stage gives on three processes what one process gives
// alone (cut counts, slots, cuts, backward and forward costs within
// 1e-9 relative, the stop iteration); a stage solve that fails on one
// process ends every process with exit status 1 after that sweep (the stop
// is turned into an exception here, so each process can report it).
#include <gtest/gtest.h>
#include <mpi.h>

#include <cmath>

#include "../../support/temp_dir.hpp"
#include "e2e_compare.hpp"
#include "e2e_fixture.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/process/stop.hpp"
#include "support/mpi_test.hpp"
#include "support/stdout_capture.hpp"

namespace vardolin {
namespace {

using test::mpi_rank;

void lone_process() { reset_mpi_prosess(); }

using test::this_process_of_the_run;

class E2EMpi : public testing::Test {
 protected:
  void SetUp() override {
    reset_clp_layer();
    reset_solver_bridge();
    SDDPParametre.STAITER = 10;
  }
  void TearDown() override {
    LUKK_LPLOSER();
    reset_clp_layer();
    reset_solver_bridge();
    reset_mpi_prosess();
  }
};

TEST_F(E2EMpi, ThreeProcessesGiveWhatOneGives) {
  auto limits = [] {
    SDDPParametre.STAITER = 10;
    SDDPParametre.MINITER = 2;
    SDDPParametre.FKONV = 0.0f;
  };
  lone_process();
  test::EndeTilEnde alone(test::seks_scenarier(), 25.0, 40);
  limits();
  (void)test::stdout_of([&] { alone.kjor(false); });
  ASSERT_FALSE(trace_has_error());
  reset_clp_layer();
  reset_solver_bridge();

  this_process_of_the_run();
  test::EndeTilEnde run(test::seks_scenarier(), 25.0, 40);
  limits();
  this_process_of_the_run();
  (void)test::stdout_of([&] { run.kjor(true); });
  ASSERT_FALSE(trace_has_error());

  EXPECT_EQ(run.stopp_iter, alone.stopp_iter);
  EXPECT_EQ(run.kutt.antkutt, alone.kutt.antkutt);
  // The slot scores are not compared: a cut formed twice from the same trial
  // state binds as often as its twin, and which of the two carries the dual
  // depends on each process's warm start.
  test::expect_same_cuts_and_costs(run, alone);
}

TEST_F(E2EMpi, StageFailureOnOneProcessEndsEveryProcess) {
  test::TempDir dir(true);
  this_process_of_the_run();
  test::EndeTilEnde run(test::seks_scenarier(), 25.0, 40);
  SDDPParametre.STAITER = 10;
  SDDPParametre.MINITER = 2;
  this_process_of_the_run();
  run.etter_sveip = [&](int sweep) { run.stage.feil = mpi_rank() == 1 && sweep == 3; };
  set_stop_throws(true);
  set_collective_stop_wait(5.0);
  int code = -1;
  testing::internal::CaptureStdout();
  try {
    run.kjor(true);
  } catch (const ProcessStopped& e) {
    code = e.exit_code;
  }
  (void)testing::internal::GetCapturedStdout();
  set_stop_throws(false);
  reset_collective_stop();
  EXPECT_EQ(code, 1) << "process " << mpi_rank();
  EXPECT_EQ(run.sweeps, 3) << "process " << mpi_rank();
  EXPECT_EQ(run.fkost.size(), 2u) << "process " << mpi_rank();
  trace_init();
}

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) { return vardolin::test::run_mpi_tests(argc, argv); }
