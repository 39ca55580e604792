// A fatal stop on one process of a parallel run must end every process:
// process 1 stops with status 3 while the others wait in a barrier that
// process 1 never reaches. The test passes when mpirun reports the abort
// with that code; a missing abort leaves the others waiting until the
// test's timeout.
#include <mpi.h>

#include "run/process/start_mpi.hpp"
#include "util/mpi/run_mode.hpp"
#include "util/process/stop.hpp"

int main() {
  int own = 0;
  int count = 0;
  int status = 0;
  vardolin::StartMPI(own, count, status);
  vardolin::kwo_mpi_run_mode(status, 0);
  if (!vardolin::is_parallel()) return 1;
  if (own == 1) vardolin::stop_process(3);
  MPI_Barrier(MPI_COMM_WORLD);
  MPI_Finalize();
  return 0;
}
