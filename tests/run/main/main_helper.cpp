// A model program with a stand-in run driver, for the endings tests. The
// first argument chooses what the driver does:
//   normal       changes items 1 and 12 and the watercourse copy, starts the clock
//   kjorestatus3 starts the clock and returns the run status 3
//   stoppstatus  starts the clock and returns a stop status
//   exit         leaves the dialog with "^"
//   exitword     leaves the dialog with EXIT
// The driver leaves the file "driver.<process>" behind, so a test sees that it ran.
#include <fstream>
#include <string>

#include "run/main/main_program.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/terminal/answer_reader.hpp"
#include "util/terminal/flex.hpp"

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "normal";
  vardolin::Hovedprogram([&mode](vardolin::KjorModellArgumenter& a) {
    std::ofstream("driver." + std::to_string(vardolin::MPIProsess.ProsessNr))
        << a.Styrefil.NMOD << ' ' << a.Vassdragsnavn.substr(0, a.Vassdragsnavn.find_last_not_of(' ') + 1) << ' ' << a.Rente << ' ' << a.Overleveringsflagg << ' '
        << a.Overlevering.siste_uke_simulering << '\n';
    if (mode == "exit") {
      vardolin::FLEX_PUSH("^");
      return;
    }
    if (mode == "exitword") {
      std::string word = "EXIT";
      (void)vardolin::LIKTEST(8, word, "JA NEI");
      return;
    }
    a.Starttid = vardolin::mpi_wall_time();
    if (mode == "normal") {
      a.Styrefil.NMOD = 7;
      a.Rente = 4.5f;
      a.Vassdragsnavn = "CHANGED";
    } else if (mode == "kjorestatus3") {
      a.Kjorestatus = 3;
    } else if (mode == "stoppstatus") {
      a.Stoppstatus = 1;
    }
  });
}
