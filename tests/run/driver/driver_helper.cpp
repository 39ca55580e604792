// A model program whose run driver is KjorModell over the standard step
// table with every routine replaced by a stand-in, for the driver's status
// table. Arguments: the step that fails (0: none), the process on which it
// fails (-1: every process) and, optionally, "exit" (the failing step leaves
// the dialog with "^" instead of returning a status) or "throw" (it throws).
// Stand-ins: step 12 changes the interest rate (so a rewritten control
// record shows), step 54 starts the clock and leaves "sddp.<process>",
// step 55 leaves "results"; the failing step returns 5.
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "run/driver/run_driver.hpp"
#include "run/main/main_program.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/terminal/answer_reader.hpp"

int main(int argc, char** argv) {
  const int fail = argc > 1 ? std::atoi(argv[1]) : 0;
  const int on = argc > 2 ? std::atoi(argv[2]) : -1;
  const bool exit_mode = argc > 3 && std::string(argv[3]) == "exit";
  const bool throw_mode = argc > 3 && std::string(argv[3]) == "throw";
  // A process that fails alone is not met by the others at the ending: the
  // run is aborted after this wait instead of the standard half minute.
  vardolin::set_collective_stop_wait(2.0);
  vardolin::Hovedprogram([=](vardolin::KjorModellArgumenter& a) {
    std::vector<vardolin::Drivertrinn> steps = vardolin::standard_drivertrinn();
    for (vardolin::Drivertrinn& s : steps) {
      const int nr = s.nr;
      s.kjor = [=](vardolin::Driverdata& d) {
        const int own = vardolin::MPIProsess.ProsessNr;
        if (nr == fail && (on < 0 || on == own)) {
          if (throw_mode) throw std::runtime_error("stand-in failure");
          if (exit_mode) {
            vardolin::FLEX_PUSH("^");
            return 0;
          }
          return 5;
        }
        if (nr == 12) d.arg.Rente = 6.5F;
        if (nr == 54) {
          d.arg.Starttid = vardolin::mpi_wall_time();
          std::ofstream("sddp." + std::to_string(own)) << "ran\n";
        }
        if (nr == 55) std::ofstream("results") << "written\n";
        return 0;
      };
    }
    vardolin::KjorModell(a, steps);
  });
}
