// StartMPI without a launcher: one process without MPI, the identity
// record, the trace process number and the stop hook.
#include "run/process/start_mpi.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/run_mode.hpp"
#include "util/process/stop.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

TEST(StartMPI, OneProcessWithoutALauncherRunsWithoutMpi) {
  for (const char* name : vardolin::kMpiLauncherVariables) ::unsetenv(name);
  reset_mpi_prosess();
  reset_trace_process_number();
  trace_init();
  int own = -1;
  int count = -1;
  int status = -1;
  StartMPI(own, count, status);
  EXPECT_EQ(status, kMpiNoMpi);
  EXPECT_FALSE(mpi_active());
  EXPECT_EQ(own, 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(MPIProsess.ProsessNr, 0);
  EXPECT_EQ(MPIProsess.AntProsesser, 1);
  EXPECT_EQ(MPIProsess.Master, -1);
  EXPECT_EQ(trace_process_number(), 0);
  kwo_mpi_run_mode(status, 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(MPIProsess.Parallell, 0);
  EXPECT_FALSE(trace_has_error());

  // The layer answers for a world of one.
  int rank = -1, size = -1;
  EXPECT_EQ(mpi_world_rank(rank), 0);
  EXPECT_EQ(mpi_world_size(size), 0);
  EXPECT_EQ(rank, 0);
  EXPECT_EQ(size, 1);
  EXPECT_EQ(mpi_barrier(), 0);
  EXPECT_GT(mpi_wall_time(), 0.0);

  // Neither a normal nor a failed stop touches MPI: the process lives on
  // to throw (an abort or a finalisation of MPI that never started would
  // end it here).
  set_stop_throws(true);
  EXPECT_THROW(stop_process(kExitNormal), ProcessStopped);
  EXPECT_THROW(stop_process(kExitError), ProcessStopped);
  mpi_abort_all(kExitError);
  EXPECT_EQ(mpi_finalize_if_active(), 0);
  EXPECT_FALSE(mpi_active());

  // A second start still runs without MPI.
  StartMPI(own, count, status);
  EXPECT_EQ(status, kMpiNoMpi);
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(trace_has_error());
  set_stop_hook({});
  set_stop_throws(false);
}

TEST(StopHook, AbortsOnlyAFatalStopOfOneProcessInAParallelRun) {
  struct Case {
    int exit_code;
    bool parallel;
    bool collective;
    MpiStopAction action;
  };
  const Case cases[] = {
      {1, true, false, MpiStopAction::Abort},     {2, true, false, MpiStopAction::Abort},
      {1, true, true, MpiStopAction::Finalize},   {0, true, false, MpiStopAction::Finalize},
      {1, false, false, MpiStopAction::Finalize}, {0, false, false, MpiStopAction::Finalize},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mpi_stop_action(c.exit_code, c.parallel, c.collective), c.action)
        << c.exit_code << " " << c.parallel << " " << c.collective;
  }
}

}  // namespace
}  // namespace vardolin
