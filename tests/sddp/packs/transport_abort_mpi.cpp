// Under mpirun with 2 processes: the worker waits for a task while the
// master's send fails. The failure must end the whole run through the stop
// hook (which here reports the exit status and aborts every process)
// instead of leaving the worker waiting. The test passes when the hook's
// line appears; a hang runs into the test's timeout.
#include <mpi.h>

#include <cstdio>
#include <vector>

#include "sddp/packs/pack_transport.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/process/stop.hpp"
#include "util/trace/trace.hpp"

int main(int argc, char** argv) {
  MPI_Init(&argc, &argv);
  int rank = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  vardolin::trace_init();
  vardolin::set_trace_process_number(rank);
  vardolin::set_stop_hook([rank](int code) {
    std::printf("process %d stopped by the pack transport with exit status %d\n", rank, code);
    std::fflush(stdout);
    vardolin::mpi_abort_all(code);
  });
  std::vector<double> pack(4, 0.0);
  if (rank == 0) {
    (void)vardolin::SendMPIPakke(5, 1, pack);  // no process 5
  } else {
    int source = 0, tag = 0;
    (void)vardolin::MottaMPIPakke(rank, source, tag, pack);  // nothing will come
  }
  std::printf("process %d was not stopped\n", rank);
  MPI_Finalize();
  return 0;
}
