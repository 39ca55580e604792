// Helper run under mpirun by option_stop_test: every process meets the same
// bad command line and must end with its own trace files written.
#include "config/options/option_package.hpp"
#include "run/process/start_mpi.hpp"
#include "util/mpi/run_mode.hpp"
#include "util/trace/trace.hpp"

int main() {
  vardolin::trace_init();
  int own = 0;
  int count = 0;
  int status = 0;
  vardolin::StartMPI(own, count, status);
  vardolin::kwo_mpi_run_mode(status, 0);
  vardolin::trace_add_warning(7, "warning of process " + std::to_string(own));
  vardolin::set_command_arguments({"stray"});
  vardolin::options("vardolin", " -forts .f.");
  return 0;  // not reached: the bad command line ends the run
}
