// StartMPI without mpirun: one process, the identity record, the trace
// process number and the stop hook.
#include "run/process/start_mpi.hpp"

#include <gtest/gtest.h>

#include "util/mpi/run_mode.hpp"
#include "util/process/stop.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

TEST(StartMPI, OneProcessWithoutMpirunThenNoMpiAfterTheEnd) {
  reset_mpi_prosess();
  reset_trace_process_number();
  trace_init();
  int own = -1;
  int count = -1;
  int status = -1;
  StartMPI(own, count, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(own, 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(MPIProsess.ProsessNr, 0);
  EXPECT_EQ(MPIProsess.AntProsesser, 1);
  EXPECT_EQ(MPIProsess.Master, -1);
  EXPECT_EQ(trace_process_number(), 0);
  kwo_mpi_run_mode(status, 0);
  EXPECT_EQ(MPIProsess.Parallell, 0);
  EXPECT_FALSE(trace_has_error());

  // A normal stop finalises MPI through the hook.
  set_stop_throws(true);
  EXPECT_THROW(stop_process(kExitNormal), ProcessStopped);
  EXPECT_FALSE(mpi_active());

  // MPI cannot start again in this process: the run goes on without it.
  StartMPI(own, count, status);
  EXPECT_EQ(status, kMpiNoMpi);
  EXPECT_EQ(count, 1);
  kwo_mpi_run_mode(status, 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(MPIProsess.Parallell, 0);
  EXPECT_FALSE(trace_has_error());

  // A non-zero stop of a run that is not parallel aborts nothing.
  EXPECT_THROW(stop_process(kExitError), ProcessStopped);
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
