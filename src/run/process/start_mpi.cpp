// MPI start-up and the stop hook of a parallel run.
#include "run/process/start_mpi.hpp"

#include <cstdio>
#include <string>

#include "util/process/stop.hpp"
#include "util/screen/console_sink.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

void print_failure(const char* text) {
  console_write_line("");
  console_write_line(std::string(" ") + text);
  console_write_line("");
}

// A non-zero stop of a parallel run aborts every process, so that none is
// left waiting for this one; a stop that every process takes together
// finalises instead (each has written its own trace files first), but only
// once all of them have arrived at it: a process that met no error (its
// environment differs, for instance) would otherwise wait for ever, and the
// finalising ones with it. A normal stop finalises MPI.
void stop_hook(int exit_code) {
  std::fflush(nullptr);
  const bool collective = collective_stop_marked();
  if (mpi_stop_action(exit_code, is_parallel(), collective) == MpiStopAction::Abort) {
    mpi_abort_all(exit_code);
  } else if (exit_code != 0 && is_parallel() && collective && !mpi_all_reach_stop()) {
    mpi_abort_all(exit_code);
  }
  (void)mpi_finalize_if_active();
}

}  // namespace

MpiStopAction mpi_stop_action(int exit_code, bool parallel, bool collective) {
  return exit_code != 0 && parallel && !collective ? MpiStopAction::Abort : MpiStopAction::Finalize;
}

void StartMPI(int& own, int& count, int& status) {
  own = 0;
  count = 1;
  status = mpi_start();
  if (status != 0 && status != kMpiNoMpi) {
    print_failure("Feil ved initialisering av MPI");
    return;
  }
  const int start_status = status;
  if (const int rc = mpi_world_rank(own); rc != 0) {
    print_failure("Feil med rank i MPI");
    status = rc;
    return;
  }
  if (const int rc = mpi_world_size(count); rc != 0) {
    // The Norwegian letter is written in its 8-bit Latin-1 form.
    print_failure("Feil med gruppest\xf8rrelse i MPI");
    status = rc;
    return;
  }
  status = start_status;
  MPIProsess.ProsessNr = own;
  MPIProsess.AntProsesser = count;
  MPIProsess.Master = own == 0 ? -1 : 0;
  set_trace_process_number(own);
  set_stop_hook(stop_hook);
}

}  // namespace vardolin
