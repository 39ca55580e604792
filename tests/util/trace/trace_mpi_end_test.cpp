// A normal end through trace_finish under mpirun: every process finalises MPI
// and exits with status 0, so mpirun reports success. (A process that left
// without finalising would make mpirun fail the run.)
#include <mpi.h>

#include <cstdio>

#include "util/trace/trace.hpp"

int main(int argc, char** argv) {
  MPI_Init(&argc, &argv);
  vardolin::trace_init();
  vardolin::trace_add_warning(1, "only a warning");
  // No process number and no request to finalise: the end is still clean.
  vardolin::trace_finish(false);
}
