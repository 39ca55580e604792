// Under mpirun with 3 processes in the lock-step scheme, with stand-in
// sweeps and passes: the costs are summed onto process 0 and every process
// stops in the same iteration; a sweep or pass that fails on one process
// only ends every process with exit status 1 at the next check point (the
// stop is turned into an exception here, so each process can report it).
#include <gtest/gtest.h>
#include <mpi.h>

#include "../../support/temp_dir.hpp"
#include "loop_fixture.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/process/stop.hpp"
#include "support/mpi_test.hpp"

namespace vardolin {
namespace {

using test::mpi_rank;

using test::this_process_of_the_run;

// The loop's own collective hooks (MPI), the stand-ins for the rest.
SDDPLoopRutiner mpi_routines(test::LoopFixture& f) {
  SDDPLoopRutiner r = f.routines();
  r.Barriere = nullptr;
  r.NoenFeil = nullptr;
  r.AvsluttVedFeil = nullptr;
  return r;
}

TEST(LoopMpi, CostsSummedOntoProcessZeroAndOneStopIteration) {
  test::LoopFixture f;
  this_process_of_the_run();
  SDDPParametre.STAITER = 6;
  SDDPParametre.MINITER = 1;
  f.changes = {50, 50, 10, 2};
  f.fkost = 100.0 * (mpi_rank() + 1);   // 1, 2, 3 after scaling
  f.kkost = 1000.0 * (mpi_rank() + 1);  // 10, 20, 30
  testing::internal::CaptureStdout();
  SDDPUtenMaster(f.t, mpi_routines(f));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(f.forward, 4) << mpi_rank();
  EXPECT_EQ(f.final_iter, 5) << mpi_rank();
  EXPECT_EQ(f.final_runs, mpi_rank() == 0 ? 1 : 0) << "the final simulation runs on process 0 alone";
  if (mpi_rank() == 0) {
    EXPECT_NE(out.find("F-kost:           6.00"), std::string::npos) << out;
    EXPECT_NE(out.find("K-kost:          60.00"), std::string::npos) << out;
  } else {
    EXPECT_EQ(out, "") << "only the master prints";
  }
  reset_mpi_prosess();
}

struct FailCase {
  const char* name;
  int failing_rank;
  bool in_forward;  // else in the backward sweep
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class LoopMpiFailure : public testing::TestWithParam<FailCase> {};

TEST_P(LoopMpiFailure, EveryProcessEndsNonZero) {
  const FailCase& c = GetParam();
  test::TempDir dir(true);
  test::LoopFixture f;
  this_process_of_the_run();
  SDDPParametre.STAITER = 6;
  SDDPParametre.MINITER = 1;
  f.changes = {50, 50, 50, 50, 50, 50};
  SDDPLoopRutiner r = mpi_routines(f);
  auto sweep = r.BaklengsGjennomlop;
  auto pass = r.ForlengsGjennomlop;
  r.BaklengsGjennomlop = [&](SDDPTilstand& t) {
    sweep(t);
    if (!c.in_forward && mpi_rank() == c.failing_rank && f.sweeps == 3) trace_add_error(700, "stage solve failed");
  };
  r.ForlengsGjennomlop = [&](SDDPTilstand& t) {
    pass(t);
    if (c.in_forward && mpi_rank() == c.failing_rank && f.forward == 2) trace_add_error(700, "stage solve failed");
  };
  set_stop_throws(true);
  set_collective_stop_wait(5.0);
  int code = -1;
  testing::internal::CaptureStdout();
  try {
    SDDPUtenMaster(f.t, r);
  } catch (const ProcessStopped& e) {
    code = e.exit_code;
  }
  (void)testing::internal::GetCapturedStdout();
  set_stop_throws(false);
  reset_collective_stop();
  EXPECT_EQ(code, 1) << "process " << mpi_rank();
  // Every process stopped at the same check point.
  EXPECT_EQ(f.sweeps, c.in_forward ? 2 : 3) << mpi_rank();
  EXPECT_EQ(f.forward, 2) << mpi_rank();
  // Each process wrote its own error file.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / ("kwo_trace" + std::to_string(mpi_rank()) + ".err")));
  trace_init();
  reset_mpi_prosess();
}

INSTANTIATE_TEST_SUITE_P(Table, LoopMpiFailure,
                         testing::Values(FailCase{"SweepOnProcess1", 1, false}, FailCase{"PassOnProcess2", 2, true},
                                         FailCase{"SweepOnProcess0", 0, false}),
                         [](const testing::TestParamInfo<FailCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) { return vardolin::test::run_mpi_tests(argc, argv); }
