// A model program whose run driver is KjorModell over the standard step
// table with every routine replaced by a stand-in, for the driver's status
// table. Arguments: the step that fails (0: none), the process on which it
// fails (-1: every process) and, optionally, "exit" (the failing step leaves
// the dialog with "^" instead of returning a status) or "throw" (it throws).
// Stand-ins: step 12 changes the interest rate (so a rewritten control
// record shows), step 54 starts the clock and leaves "sddp.<process>",
// step 55 leaves "results"; the failing step returns 5.
// With VARDOLIN_DRIVER_RECORD set in the environment the standard steps run
// unchanged (the arguments are the program's options) up to
// the SDDP, whose step writes what the model assembly left for it into
// "driverdata.txt" (one "key value..." line each) and returns 0.
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "assembly/coupling/hydraulic_groups.hpp"
#include "assembly/pumps/pump_tables.hpp"
#include "restrictions/constraints/reservoir_data.hpp"
#include "restrictions/model/dyn_model.hpp"
#include "run/driver/run_driver.hpp"
#include "run/main/main_program.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/terminal/answer_reader.hpp"

namespace {

// Writes one line "key v1 v2 ..." of the record file.
template <class C>
void zeile(std::ofstream& f, const char* key, const C& values) {
  f << key;
  for (const auto& v : values) f << ' ' << v;
  f << '\n';
}

// The SDDP step of the "record" mode: the fields handed to the SDDP.
int record(vardolin::Driverdata& d) {
  std::ofstream f("driverdata.txt");
  f.precision(9);
  f << "NMOD " << d.arg.Styrefil.NMOD << '\n';
  zeile(f, "Startfylling", d.Parametre.Startfylling);
  zeile(f, "Modulrekkefolge", d.Modulrekkefolge);
  f << "Klasse " << d.Klasse1 << ' ' << d.Klasse12 << '\n';
  f << "Diskontering " << d.Diskontering.size() << ' ' << d.Ukediskontering << ' '
    << (d.Diskontering.size() > 2 ? d.Diskontering[2] : 0.0F) << '\n';
  f << "Koblingslengde " << d.Koblingslengde << '\n';
  f << "Kuttkapasitet " << d.Kuttkapasitet << '\n';
  f << "Prispunkter " << d.AntPrispunkter << '\n';
  const auto& v = d.Starttilstander;
  f << "V " << v.extent(1) << ' ' << v.extent(2) << ' ' << v.extent(3) << ' ' << v.extent(4) << ' '
    << d.AntTilstandsarter << '\n';
  // Plane 0 (state 1, price level 1) and week slot 1 (states 1..5, level 1)
  // of every position.
  std::vector<double> plan0, uke1;
  for (std::int32_t i = 1; i <= v.extent(1); ++i) {
    plan0.push_back(v(i, 1, 1, 0));
    for (std::int32_t s = 1; s <= 5 && v.extent(4) > 1; ++s) uke1.push_back(v(i, s, 1, 1));
  }
  zeile(f, "V0", plan0);
  zeile(f, "V1", uke1);
  f << "Radgrense " << d.Radgrense << '\n';
  // The reservoir curves' level ranges (lowest, highest per module) and the
  // pump tables: per module the first and last list position of the pumps
  // pumping from it and into it, and the pump at its station.
  std::vector<float> koter;
  for (std::int32_t m = 1; m <= d.Kotegrenser.extent(1); ++m) {
    koter.push_back(d.Kotegrenser(m, 1));
    koter.push_back(d.Kotegrenser(m, 2));
  }
  zeile(f, "Kotegrenser", koter);
  const vardolin::Pumpetabeller& pt = *d.Pumpetabeller;
  std::vector<std::int32_t> fra, til, stasjon;
  for (std::int32_t m = 1; m <= pt.FraPumpeOmraade.extent(2); ++m) {
    fra.push_back(pt.FraPumpeOmraade(1, m));
    fra.push_back(pt.FraPumpeOmraade(2, m));
    til.push_back(pt.TilPumpeOmraade(1, m));
    til.push_back(pt.TilPumpeOmraade(2, m));
    stasjon.push_back(pt.ModulPumpe(m));
  }
  zeile(f, "FraPumpe", fra);
  zeile(f, "TilPumpe", til);
  zeile(f, "ModulPumpe", stasjon);
  f << "Koblinger " << d.Kobling->AntGrupper << ' ' << d.Kobling->AntKoblMag << '\n';
  f << "Magasinmin " << d.Magasin->BrukMagasinMin << ' ' << d.Magasin->AntMagasinMin << '\n';
  f << "Lastperioder " << d.Lastperioder << ' ' << d.AntPrisserier << '\n';
  zeile(f, "Periodeenergifaktor", d.Periodeenergifaktor);
  zeile(f, "Periodeandel", d.Periodeandel);
  zeile(f, "Periodevolumfaktor", d.Periodevolumfaktor);
  // The PQ curves' week list: its length and the curve of every module in
  // the first and the last week.
  const vardolin::PQKurvesett& pq = d.Modell->PQKurvesett;
  f << "Ukeliste " << pq.AntUker << ' ' << pq.AntKurver << '\n';
  for (const int w : {1, pq.AntUker}) {
    std::vector<std::int32_t> kart;
    if (w >= 1 && w <= pq.AntUker) {
      const auto& k = pq.kurvekart(w);
      for (std::int32_t m = 1; m <= static_cast<std::int32_t>(k.size()); ++m) kart.push_back(k(m));
    }
    zeile(f, w == 1 ? "Ukekart1" : "UkekartN", kart);
  }
  zeile(f, "Resultataar", d.Resultataar);
  double sum = 0.0;
  for (const double x : d.SDDPSummer) sum += x == 0.0 ? 0.0 : 1.0;
  f << "SDDPSummer " << d.SDDPSummer.size() << ' ' << sum << '\n';
  return f ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("VARDOLIN_DRIVER_RECORD") != nullptr) {
    vardolin::Hovedprogram([](vardolin::KjorModellArgumenter& a) {
      std::vector<vardolin::Drivertrinn> steps = vardolin::standard_drivertrinn();
      for (vardolin::Drivertrinn& s : steps) {
        if (s.nr == 54) s.kjor = record;
      }
      vardolin::KjorModell(a, steps);
    });
    return 0;
  }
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
