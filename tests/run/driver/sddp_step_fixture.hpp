// The SDDP step tests' run: one reservoir (module 101, capacity 60, start
// 30, release at most 25 a week) over six weeks of known prices 10, 30, 15,
// 40, 20, 35 and inflows 20, 5, 10, 0, 15, 5 with no end value, bound
// through KjorSDDPKoblet with the reports' module data. By hand: the 85
// units sell 25 in the weeks of 40, 35 and 30 and the last 10 at 20 (the
// reservoir never holds more than 55), so the optimum is -(25 x 40 + 25 x
// 35 + 25 x 30 + 10 x 20) = -2825, which the cost summary prints in
// hundreds as both bounds: -28.25. Also the whole step's run over a
// handed-over two-module week (ToModulsSteg), also with a start-up unit
// (med_oppstartenhet), with the run state cleared before and after such a
// run and the printed bounds checked. Shared by the one-process, the
// multi-process and the second-LP-layer tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "../../inflow/one_series_fixture.hpp"
#include "../../sddp/loop/e2e_fixture.hpp"
#include "../../sddp/loop/markov_fixture.hpp"
#include "../../sddp/loop/tree_lp.hpp"
#include "area/records/area_dataset.hpp"
#include "driver_record.hpp"
#include "config/options/model_options.hpp"
#include "config/parameters/sddp_parameters.hpp"
#include "hydro/input/hydro_input.hpp"
#include "inflow/model/inflow_model.hpp"
#include "run/driver/run_driver.hpp"
#include "lp/bridge/bridge.hpp"
#include "restrictions/startcost/start_cost_data.hpp"
#include "run/driver/sddp_step.hpp"
#include "sddp/finalsim/final_simulation.hpp"
#include "sddp/forward/forward_pass.hpp"
#include "sddp/state/sddp_state.hpp"
#include "sddp/realstage/real_stage.hpp"
#include "stage/stage_fixture.hpp"
#include "stage/stage_input_fixture.hpp"
#include "support/temp_dir.hpp"
#include "util/files/files.hpp"
#include "util/trace/trace.hpp"

namespace vardolin::test {

inline constexpr double kSeksUkerOptimum = -28.25;

// An end-to-end run of the one-reservoir stage (module 101) bound into the
// step's record: its model and limits, with the reports' module data
// (capacities per module number) and at most `staiter` iterations, at
// least 2, no convergence tolerance.
struct EnMagasinKjoring {
  EndeTilEnde e;
  SDDPKjoring k;
  std::vector<float> kapasitet = std::vector<float>(101, 0.0f);
  std::vector<std::string> navn{"Lake"};
  std::vector<float> energi{1.0f};
  PArray<std::int32_t, 2> ned;

  EnMagasinKjoring(const OneReservoirData& d, double start, std::int32_t C, std::int32_t staiter) : e(d, start, C) {
    SDDPParametre.STAITER = staiter;
    SDDPParametre.MINITER = 2;
    SDDPParametre.FKONV = 0.0f;
    k.Modell = e.m;
    k.Modell.Feilstatus = nullptr;  // the step's own status
    kapasitet[100] = static_cast<float>(d.vmax);
    k.Modell.Modulkapasitet = kapasitet;
    k.Laasesteg.Grenser = e.ld.Grenser;
    k.Laasesteg.Modulindeks = e.ld.Modulindeks;
    ned.allocate_extents({1, 3});
    k.Koblinger.Modulnavn = navn;
    k.Koblinger.Energiekvivalent = energi;
    k.Koblinger.Nedstrom = &ned;
    k.Koblinger.Omraadefil = "Elv";
  }
};

// The six-week fixture from 30 in the step's record.
struct SeksUkersKjoring : EnMagasinKjoring {
  SeksUkersKjoring() : EnMagasinKjoring(seks_uker(), 30.0, 40, 8) {}
};

// The Markov case held before the run that is made from it.
struct MarkovHolder {
  Markovtilfelle m;
  explicit MarkovHolder(const Markovrad& rad) : m(markov_grunnlag(rad), rad.kjede, rad.baner) {}
};

// A Markov case of the SDDP loop tests (markovrader) from 30 in its
// reservoir, bound through KjorSDDPKoblet like the six-week run: its
// price chain in the step's model and backward data and the forward
// pass's price hooks (bind on every process), room for the row's
// scenarios' cuts of each of 14 sweeps, at most 12 iterations. `optimum` is the extensive-form LP's
// optimum in the cost summary's hundreds, solved when the record is made
// (the solver is opened and closed for it).
struct MarkovKjoring : MarkovHolder, EnMagasinKjoring {
  double optimum = std::nan("");

  explicit MarkovKjoring(const Markovrad& rad) : MarkovHolder(rad), EnMagasinKjoring(m.data, 30.0, rad.baner * 14, 12) {
    EXPECT_EQ(m.feil, "");
    m.kobl(k.Modell, k.Baklengs);
    EXPECT_EQ(AAPNE_LPLOSER(""), 0);
    int status = -1;
    optimum = markov_tree_optimum(m, 30.0, status) / 100.0;
    EXPECT_EQ(status, 0);
    LUKK_LPLOSER();
  }
};

// The stage tests' two-module week with its one sale step made
// price-dependent (the build's marker price 20); the source then sets it.
// `s` balance steps per load period (as the stage fixture takes them).
// The modules have no reservoir curves (so no head terms).
struct PrisUke : test::TomodulSteg, WeekSource {
  std::vector<float> last{0.0F, 0.0F};
  Magasinkurvesett magasin;
  std::vector<std::int32_t> koder{0, 0};
  explicit PrisUke(std::int32_t s = 1) : test::TomodulSteg(s) {
    en_produsent();
    marked.L = 1;
    marked.pris = {20.0F};
    marked.prisavhengig = {1};
    magasin.Nominellfallhoyde.allocate_extents({2});
    magasin.Utlopskote.allocate_extents({2});
    magasin.Magasinkurver.assign(2, Magasinkurve{});
  }
  int prepare(std::int32_t, std::int32_t uke, std::span<const float>, bool, WeekStageData& out) override {
    out.in = inn();
    out.in.uke = uke;
    out.lastperiode = last;
    out.magasin = &magasin;
    out.koblingskode = koder;
    return 0;
  }
};

// The whole step's run over a handed-over week source: the two-module week
// above (constant price 20 at the build's marker, no price model) over
// weeks 5..7 of one inflow year, no inflow (the series and the one-series
// inflow model with a single noise level both give 0), a flat zero end
// value and the start reservoirs as every start trial state: a
// deterministic problem. By hand: the 6 Mm3 of module 1 all go through the
// first segments at 250 x 20 x 0.5 = 2500 each (3750 at the stage tests'
// price 30), the lower module's one unit below its minimum costs 10 once:
// -14990, in hundreds -149.90 for both bounds.
inline constexpr double kToModulOptimum = -149.90;
struct ToModulsSteg : Driverpost {
  ToModulsSteg() {
    Tilsigsmodelldata& tm = en_serie_tilsigsmodell(1, 0.0, 1, 2);
    tm.StoySannsynlighet(1, 1) = 1.0;

    styrefil.NMOD = 2;
    d.Kjorekontroll = Kjorekontroll_mal();
    const Ukeperiode uker{5, 7, 3};
    d.Kjorekontroll.Totalperiode = std::make_shared<Ukeperiode>(uker);
    d.Kjorekontroll.Kuttperiode = std::make_shared<Ukeperiode>(uker);
    d.Kjorekontroll.Simuleringsperiode = std::make_shared<Ukeperiode>(uker);
    d.Modulnummer = {1, 2};
    d.Modulnavn = {"Upper", "Lower"};
    d.Energiekvivalent = {2.0F, 0.5F};
    d.MaksVolum = {20.0F, 10.0F};
    d.Modulrekkefolge = {1, 2};
    d.Klasse1 = 2;
    d.Omraade->AntallLastperioder = 2;  // the week's two load periods
    d.Parametre.Simuleringsaar = {1981};
    d.Parametre.Startfylling = {6.0F, 2.0F};
    d.Kuttkapasitet = 20;
    // The start trial states of the assembly: every state at the start
    // reservoirs in every week.
    d.Starttilstander.allocate({1, 1, 1, 0}, {2, 5, 1, 4});
    for (int q = 1; q <= 2; ++q)
      for (int j = 1; j <= 5; ++j)
        for (int w = 0; w <= 3; ++w) d.Starttilstander(q, j, 1, w) = q == 1 ? 6.0 : 2.0;
    d.Regulert = {0, 1, 0};
    d.Uregulert = {0, 0};
    d.Modell->Avlopsmodul.allocate_extents({2, 3});
    // The energy equivalents as restriction type 7 of every week, from which
    // the final simulation values the stored energies.
    d.Modell->DynRestriksjon = test::dyn_table(2, 0);
    for (std::int32_t w = 1; w <= 52; ++w) {
      test::slot(d.Modell->DynRestriksjon, w, 1, 4) = 2.0F;
      test::slot(d.Modell->DynRestriksjon, w, 2, 4) = 0.5F;
    }
    test::no_links(*d.Hydro, 2);
    d.SDDPSteg = std::make_unique<SDDPStegdata>();
    d.SDDPSteg->Uke = std::make_unique<PrisUke>();
    d.SDDPSteg->V = 2;
    d.SDDPSteg->c = 2;
    d.SDDPSteg->C = 20;
    // Water left at the end is worth nothing.
    d.SDDPSteg->Sluttverdi.nivaaer = 1;
    d.SDDPSteg->Sluttverdi.beregn = [](std::span<const double>, std::span<double> verdi, std::span<double> G) {
      std::fill(verdi.begin(), verdi.end(), 0.0);
      std::fill(G.begin(), G.end(), 0.0);
    };
  }
};

// The whole SDDP step over the fixture's two-module week with a balance
// step per load period and a start-up unit on module 1 (maximum 20 m3/s,
// minimum 30 per cent, start cost 36000 at discount 0.5: 1800 per start,
// initially stopped), handed over as the week source does it (one start-up
// term in the cuts). By hand: the 6 Mm3 still all go through the first
// segments (2500 each), module 1 ends the last week 1 Mm3 below its
// minimum (penalty 10 per Mm3 weighted by the last step's share 0.5: 5),
// and the unit runs at least flow / (20 x the period's factor 0.2 or 0.4),
// so the cheapest start is the same running state in all six periods of
// the three weeks: 6 Mm3 over 36 x the state, 1/6, started once in the
// first period: 1800 / 6 = 300. Both bounds -15000 + 5 + 300 = -14695, in
// hundreds -146.95; the final simulation adds the 300 to the run's
// start-up data, which the end-of-run report prints as an average over one
// scenario and one price level in hundreds: 3.00. med_oppstartenhet hands
// the unit and this week source to the step's record.
struct OppstartUke : PrisUke {
  StartkostData* sd = nullptr;
  OppstartUke() : PrisUke(2) {}
  int prepare(std::int32_t steg, std::int32_t uke, std::span<const float> ref, bool ingen,
              WeekStageData& out) override {
    const int status = PrisUke::prepare(steg, uke, ref, ingen, out);
    out.in.startdata = sd;
    return status;
  }
};

inline constexpr double kOppstartOptimum = -146.95;  // both bounds
inline constexpr double kOppstartSnitt = 3.00;       // the average start-up cost printed

// Gives the step's record `d` (a ToModulsSteg's) the start-up unit and the
// week source above, with one start-up term in the cuts; returns the run's
// start-up data.
inline StartkostData& med_oppstartenhet(Driverdata& d) {
  StartkostData& sd = *d.Startkost;
  sd.BrukStartkost = true;
  sd.AntEnheter = 1;
  AllokerStartkostenheter(sd, 7, 1, 1, 2, true);
  sd.Anleggsenhet.allocate_extents({2});
  sd.Anleggsenhet(1) = 1;
  sd.Pumpeenhet.allocate_extents({1});
  sd.enhet(1).ModulNr = 1;
  sd.enhet(1).Modulindeks = 1;
  sd.enhet(1).StartCost = 36000.0F;
  sd.enhet(1).QMinProd = 0.3F;
  auto uke = std::make_unique<OppstartUke>();
  uke->sd = &sd;
  d.SDDPSteg->Uke = std::move(uke);
  d.SDDPSteg->e = 1;
  return sd;
}

// The number after `merke` in `tekst` (NaN when absent).
inline double tall_etter(const std::string& tekst, const std::string& merke) {
  const std::size_t i = tekst.find(merke);
  if (i == std::string::npos) return std::nan("");
  std::istringstream in(tekst.substr(i + merke.size()));
  double x = std::nan("");
  in >> x;
  return x;
}

// Clears the run state a whole SDDP step reads and writes (the file table,
// the final-simulation, forward-pass and module data, the model options, the
// SDDP parameters and the trace list), turns the heading off and sets the
// iterations: at most `staiter`, at least 2, no convergence tolerance. Call
// before the step's record (a ToModulsSteg) is made; never fails.
inline void forbered_sddp_steg(std::int32_t staiter) {
  reset_files();
  reset_sluttsimdata();
  reset_forlengsdata();
  reset_sddp_moduldata();
  reset_model_options();
  reset_sddp_parameters();
  trace_init();
  Programvalg.nohead = -1;
  SDDPParametre.STAITER = staiter;
  SDDPParametre.MINITER = 2;
  SDDPParametre.FKONV = 0.0f;
}

// Closes the LP solver, resets the LP layer the caller opened through
// `lukk_lag` (for instance reset_clp_layer) and the solver bridge, and
// clears the run state a whole step leaves behind (final-simulation and
// forward-pass data, the inflow model, the model options, the SDDP
// parameters, the trace list); never fails.
inline void rydd_sddp_steg(void (*lukk_lag)()) {
  LUKK_LPLOSER();
  lukk_lag();
  reset_solver_bridge();
  reset_sluttsimdata();
  reset_forlengsdata();
  reset_tilsigsmodell();
  reset_model_options();
  reset_sddp_parameters();
  trace_init();
}

// What a whole step's run returned and printed.
struct Stegkjoring {
  int status = 0;
  std::string ut;  // the captured standard output
};

// Runs KjorSDDPSteg on `d` with standard output captured, then `etterpaa`
// (when given) while the output is still captured, for a report printed
// after the step. Returns the step's status and the output.
inline Stegkjoring kjor_sddp_steg(Driverdata& d, const std::function<void()>& etterpaa = {}) {
  testing::internal::CaptureStdout();
  Stegkjoring k;
  k.status = KjorSDDPSteg(d);
  if (etterpaa) etterpaa();
  k.ut = testing::internal::GetCapturedStdout();
  return k;
}

// The bounds the cost summary printed.
struct Grenser {
  double fram = 0.0, bak = 0.0;
};

// Checks that the cost summary in `ut` prints both bounds within `toleranse`
// of `optimum` (a missing number is NaN and fails); returns them.
inline Grenser sjekk_grenser(const std::string& ut, double optimum, double toleranse) {
  const Grenser g{tall_etter(ut, " Framkost  : "), tall_etter(ut, " Bak-kost  : ")};
  EXPECT_NEAR(g.fram, optimum, toleranse) << ut;
  EXPECT_NEAR(g.bak, optimum, toleranse) << ut;
  return g;
}

// The whole step on one process (the master, not parallel) over the
// handed-over two-module week (ToModulsSteg) in a temporary folder of its
// own that the test works in: the run state is cleared with at most
// `staiter` iterations before the record is made, and at the end the
// solver, the LP layer through `lukk_lag` and the run state are cleared.
// A test may change the record `t.d` before kjor().
struct EnProsessSteg {
  TempDir dir{true};
  bool forberedt;
  ToModulsSteg t;
  void (*lukk_lag)();

  EnProsessSteg(std::int32_t staiter, void (*lag)())
      : forberedt((forbered_sddp_steg(staiter), true)), lukk_lag(lag) {
    t.d.Master = true;
    t.d.Parallell = false;
  }
  ~EnProsessSteg() { rydd_sddp_steg(lukk_lag); }
  EnProsessSteg(const EnProsessSteg&) = delete;
  EnProsessSteg& operator=(const EnProsessSteg&) = delete;

  // Runs the step (and `etterpaa` with the output still captured) and
  // checks status 0, no trace error and both printed bounds within 1e-6 of
  // `optimum`; returns the run.
  Stegkjoring kjor(double optimum, const std::function<void()>& etterpaa = {}) {
    Stegkjoring k = kjor_sddp_steg(t.d, etterpaa);
    EXPECT_EQ(k.status, 0) << k.ut;
    EXPECT_FALSE(trace_has_error()) << (trace_has_error() ? trace_errors().text(1) : std::string());
    sjekk_grenser(k.ut, optimum, 1e-6);
    return k;
  }
};

// Runs the six-week reservoir through KjorSDDPKoblet in the current folder
// with the LP layer the caller opened, and checks: status 0, no trace
// error, both printed bounds at the hand-solved optimum (within 1e-6), the
// lower bound not above the upper one by more than `slakk`, and the
// water-value file "indvan.vln" written.
inline void sjekk_seks_uker_koblet(double slakk) {
  SeksUkersKjoring r;
  testing::internal::CaptureStdout();
  const std::int32_t status = KjorSDDPKoblet(r.k, r.e.stage);
  const std::string ut = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(trace_has_error());
  const Grenser g = sjekk_grenser(ut, kSeksUkerOptimum, 1e-6);
  EXPECT_LE(g.bak, g.fram + slakk);
  EXPECT_TRUE(std::filesystem::exists("indvan.vln"));
}

}  // namespace vardolin::test
