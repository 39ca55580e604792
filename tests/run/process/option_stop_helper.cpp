// Helper run under mpirun by option_stop_test: every process meets the same
// bad command line and must end with its own trace files written. With the
// argument "partial" process 0 gets a good command line and goes on into a
// collective exchange, while the others stop.
#include <cstdint>
#include <string>
#include <vector>

#include "config/options/option_package.hpp"
#include "run/process/start_mpi.hpp"
#include "util/mpi/run_mode.hpp"
#include "util/trace/trace.hpp"

int main(int argc, char** argv) {
  const bool partial = argc > 1 && std::string(argv[1]) == "partial";
  vardolin::trace_init();
  int own = 0;
  int count = 0;
  int status = 0;
  vardolin::StartMPI(own, count, status);
  vardolin::kwo_mpi_run_mode(status, 0);
  vardolin::trace_add_warning(7, "warning of process " + std::to_string(own));
  if (partial) vardolin::set_collective_stop_wait(1.0);
  const bool good = partial && own == 0;
  vardolin::set_command_arguments({good ? "-forts" : "stray"});
  vardolin::options("vardolin", " -forts .f.");
  // Only the good process comes here: it waits for blocks that never come.
  std::vector<double> matrix(static_cast<std::size_t>(count), 0.0);
  std::vector<std::int32_t> bounds;
  for (int p = 0; p <= count; ++p) bounds.push_back(p + 1);
  (void)vardolin::flytte_matrise(own, count, matrix, 1, bounds);
  return 0;
}
