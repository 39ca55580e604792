// A model program whose run driver is KjorModell over the standard step
// table with every routine replaced by a stand-in, for the driver's status
// table. Arguments: the step that fails (0: none), the process on which it
// fails (-1: every process) and, optionally, "exit" (the failing step leaves
// the dialog with "^" instead of returning a status) or "throw" (it throws).
// Stand-ins: step 12 changes the interest rate (so a rewritten control
// record shows), step 54 starts the clock and leaves "sddp.<process>",
// step 55 leaves "results"; the failing step returns 5. With "real" the
// failing step keeps its standard routine (the other steps stay stand-ins).
// With VARDOLIN_DRIVER_RECORD set in the environment the standard steps run
// unchanged (the arguments are the program's options) up to
// the SDDP, whose step writes what the model assembly left for it into
// "driverdata.txt" (one "key value..." line each), fills the final
// simulation's aggregate store with value id + week / 100 for every result
// id, load period, week and scenario, and returns 0; the result steps run
// unchanged.
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "assembly/coupling/hydraulic_groups.hpp"
#include "assembly/pumps/pump_tables.hpp"
#include "restrictions/constraints/reservoir_data.hpp"
#include "restrictions/model/dyn_model.hpp"
#include "results/detsim/detsim_layout.hpp"
#include "results/detsim/detsim_road2.hpp"
#include "results/enmres/enmres_create.hpp"
#include "results/enmres/enmres_state.hpp"
#include "run/driver/run_driver.hpp"
#include "run/driver/week_source.hpp"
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
  // The energy equivalents the water-value table and the detailed results take.
  zeile(f, "Energiekvivalent", d.Energiekvivalent);
  // The week source's stage input of the run's first two weeks.
  {
    vardolin::Driveruke kilde(d);
    f << "Ukekilde " << kilde.status() << '\n';
    const std::int32_t forste = d.Kjorekontroll.Totalperiode ? d.Kjorekontroll.Totalperiode->forste : 1;
    for (std::int32_t w = 0; w < 2 && kilde.status() == 0; ++w) {
      vardolin::WeekStageData u;
      const std::vector<float> ref;
      const int st = kilde.prepare(w + 1, forste + w, ref, true, u);
      const std::string n = "Steg" + std::to_string(w + 1);
      f << n << "status " << st << '\n';
      if (st != 0) break;
      const vardolin::Steginndata& in = u.in;
      f << n << "tall " << in.N << ' ' << in.M << ' ' << in.R << ' ' << in.X << ' ' << in.K << ' ' << in.P << ' '
        << in.S << ' ' << in.uke << '\n';
      f << n << "diskonto " << in.diskonto << '\n';
      zeile(f, (n + "timer").c_str(), in.timer);
      zeile(f, (n + "andel").c_str(), in.andel);
      std::vector<std::int32_t> topo;
      for (std::int32_t m = 1; m <= in.N; ++m)
        for (std::int32_t j = 1; j <= 3; ++j) topo.push_back((*in.topologi)(m, j));
      zeile(f, (n + "topologi").c_str(), topo);
      zeile(f, (n + "magasin").c_str(), in.magasinkapasitet);
      zeile(f, (n + "pumpeovre").c_str(), in.pumpe_ovre);
      zeile(f, (n + "pumpenedre").c_str(), in.pumpe_nedre);
      zeile(f, (n + "pumpeeffekt").c_str(), in.pumpeeffekt);
      std::vector<float> flom, forbi;
      for (std::int32_t m = 1; m <= in.N; ++m) {
        flom.push_back(in.straff.flom[static_cast<std::size_t>(m - 1)].verdi);
        forbi.push_back(in.straff.forbi[static_cast<std::size_t>(m - 1)].verdi);
      }
      zeile(f, (n + "flomstraff").c_str(), flom);
      zeile(f, (n + "forbistraff").c_str(), forbi);
      zeile(f, (n + "QMaks").c_str(), in.uke_data->UkeQMaks);
      zeile(f, (n + "VolMaksSlutt").c_str(), in.VolMaksSlutt);
      std::vector<float> pq;
      for (const auto& c : in.uke_data->UkePQ) pq.push_back(c.QMax);
      zeile(f, (n + "PQmaks").c_str(), pq);
      f << n << "marked " << (in.marked ? in.marked->antall_sett : -1) << ' '
        << (in.marked ? in.marked->maks_trinn : -1) << '\n';
      if (in.marked) {
        zeile(f, (n + "markedmengde").c_str(), in.marked->mengde);
        zeile(f, (n + "markedpris").c_str(), in.marked->pris);
      }
    }
  }
  double sum = 0.0;
  for (const double x : d.SDDPSummer) sum += x == 0.0 ? 0.0 : 1.0;
  f << "SDDPSummer " << d.SDDPSummer.size() << ' ' << sum << '\n';
  // The detailed-result set-up record and the aggregate result set-up.
  if (d.Detaljoppsett) {
    const vardolin::Modulstruktur& r = *d.Detaljoppsett;
    f << "Detaljoppsett " << r.NMOD << ' ' << r.pump_count << ' ' << r.year_count << ' ' << r.series_per_year
      << ' ' << r.NSIM << ' ' << r.NPENM << ' ' << r.steps_per_week << ' ' << r.JSTART << ' ' << r.JSLUTT << ' '
      << r.NSTEP << ' ' << r.master << ' ' << r.road << '\n';
    zeile(f, "DetaljHIST", r.HIST);
    f << "Detaljomraade [" << r.area_name << "]\n";
    std::vector<double> moduler;
    for (const auto& m : r.modules) {
      moduler.push_back(m.number);
      moduler.push_back(m.values[2]);
      moduler.push_back(m.values[3]);
    }
    zeile(f, "Detaljmoduler", moduler);
    f << "Detaljuker " << vardolin::detsimres_week_count() << '\n';
  }
  f << "Resultatkontroll " << (d.Resultatkontroll.Simuleringsperiode ? d.Resultatkontroll.Simuleringsperiode->forste : -1)
    << ' ' << (d.Resultatkontroll.Simuleringsperiode ? d.Resultatkontroll.Simuleringsperiode->siste : -1) << '\n';
  f << "Datoer " << d.Kjoretid[6] << ' ' << d.Resultattid[6] << '\n';
  if (d.Resultatoppsett) {
    const vardolin::EnmresCreateInput& e = *d.Resultatoppsett;
    f << "Resultatoppsett " << e.NSIM << ' ' << e.NSCEN << ' ' << e.NSIMSCEN << ' ' << e.JSTART << ' ' << e.JSLUTT
      << ' ' << e.NPENM << ' ' << e.NPENM_U << '\n';
    // The store the final simulation fills: every cell of the run.
    const std::int32_t uker = e.JSLUTT - e.JSTART + 1;
    for (std::int32_t s = 1; s <= e.NSIMSCEN; ++s)
      for (std::int32_t w = 1; w <= uker; ++w)
        for (std::int32_t p = 1; p <= e.NPENM; ++p) {
          std::vector<float> v;
          for (int id = 1; id <= 12; ++id) v.push_back(static_cast<float>(id) + static_cast<float>(w) / 100.0F);
          if (vardolin::enmres_store_period(e.NPENM, uker, e.NSIMSCEN, p, w, s, v) != 0) return 1;
        }
  }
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
  const bool real_mode = argc > 3 && std::string(argv[3]) == "real";
  // A process that fails alone is not met by the others at the ending: the
  // run is aborted after this wait instead of the standard half minute.
  vardolin::set_collective_stop_wait(2.0);
  vardolin::Hovedprogram([=](vardolin::KjorModellArgumenter& a) {
    std::vector<vardolin::Drivertrinn> steps = vardolin::standard_drivertrinn();
    for (vardolin::Drivertrinn& s : steps) {
      const int nr = s.nr;
      if (real_mode && nr == fail) continue;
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
        if (nr == 17) {
          // The run period that the real steps after the dialog read.
          const vardolin::Ukeperiode uker{1, 52, 52};
          d.Kjorekontroll.Simuleringsperiode = std::make_shared<vardolin::Ukeperiode>(uker);
          d.Kjorekontroll.Kuttperiode = std::make_shared<vardolin::Ukeperiode>(uker);
          d.Kjorekontroll.Totalperiode = std::make_shared<vardolin::Ukeperiode>(uker);
        }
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
