// The run's bound hooks on the end-of-pass test pass: the backward sweep's
// export hook keeping the chosen week's cuts interpolated between two price
// levels with their trial volumes and counts, the end of the pass writing
// tavo-<area>.dat from them; the reports of a pass written by the bound
// report hooks and read back (cost summary, indvan.vln, the finished
// price); the iteration statistics through the loop's and the end of the
// pass's hooks; the restriction groups released and built again; the breach
// sums of the final simulation through the bound hooks; the week of a
// final-simulation solve reaching the aggregate store and the detailed
// week block through the bound hooks (its failure, and a week written and
// read back with the model's week reader and with h5py); the end values of
// the last week at the scenario's price; and the one entry point binding
// all of them.
#include "sddp/runhooks/run_hooks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "../../results/detsim/detsim_area_tables.hpp"
#include "../../results/detsim/detsim_fixture.hpp"
#include "../../support/temp_dir.hpp"
#include "../backward/one_area_water_values.hpp"
#include "assembly/coupling/coupling_interpolation.hpp"
#include "../finalsim/week_quantities_fixture.hpp"
#include "pass_fixture.hpp"
#include "results/detsim/detsim_declare.hpp"
#include "results/detsim/detsim_layout.hpp"
#include "results/detsim/detsim_output.hpp"
#include "results/detsim/detsim_readers.hpp"
#include "results/detsim/detsim_week_reader.hpp"
#include "support/stdout_capture.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "results/enmres/enmres_state.hpp"
#include "sddp/forward/forward_pass.hpp"
#include "util/currency/currency.hpp"
#include "util/files/files.hpp"
#include "stage/watervalue/water_value.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

namespace fs = std::filesystem;
using test::Pass;
using test::slurp;

// Every number of a text, in order (the words skipped).
std::vector<double> numbers(const std::string& text) {
  std::vector<double> v;
  std::istringstream in(text);
  std::string w;
  while (in >> w) {
    char* end = nullptr;
    const double x = std::strtod(w.c_str(), &end);
    if (end != w.c_str() && *end == '\0') v.push_back(x);
  }
  return v;
}

// The pass with the export on: a store of two price levels whose week-1
// cuts are slot 1 (coefficient 2 | 4, constant 100 | 200) and slot 2
// (6 | 10, 50 | 70); the chosen week 2 at price 20 between the level prices
// 10 and 30 (weight 0.5); module 7 of capacity 50, energy equivalent 1.25;
// the kept-cut arrays of room 3.
struct TavoPass : Pass {
  Prismodell priser;
  std::vector<float> kapasitet = std::vector<float>(7, 0.0f);
  std::vector<float> energi{1.25f};
  Kjorekoblinger k;
  Baklengsdata b;

  TavoPass() {
    reset_sddp_moduldata();
    reset_forlengsdata();
    reset_sluttsimdata();
    reset_currency();
    kapasitet[6] = 50.0f;
    m.Modulkapasitet = kapasitet;
    m.TavoUttak = true;
    t.Lager.AntPrisnivaa = 2;
    AllokerKuttLager(t.Lager);
    t.Lager.Kuttkoeff(1, 1, 1, 1) = 2.0;
    t.Lager.Kuttkoeff(1, 1, 2, 1) = 4.0;
    t.Lager.Kuttkonst(1, 1, 1) = 100.0;
    t.Lager.Kuttkonst(1, 2, 1) = 200.0;
    t.Lager.Kuttkoeff(1, 2, 1, 1) = 6.0;
    t.Lager.Kuttkoeff(1, 2, 2, 1) = 10.0;
    t.Lager.Kuttkonst(2, 1, 1) = 50.0;
    t.Lager.Kuttkonst(2, 2, 1) = 70.0;
    priser.NPUNKT = 2;
    priser.Punktpris.allocate_extents({2, 2});
    priser.Punktpris(1, 2) = 10.0;
    priser.Punktpris(2, 2) = 30.0;
    k.Priser = &priser;
    k.Tavovalg = TavoValgpost{-1, 2, 1, 2, 20.0f};
    k.Energiekvivalent = energi;
    k.Omraadefil = "Vest";
    t.TavoKuttkoeff.allocate_extents({1, 3});
    t.TavoKuttkonst.allocate_extents({3});
    t.TavoKuttvolum.allocate_extents({1, 3});
    t.TavoReferansevolum.allocate_extents({1});
    t.Kuttvalgliste.allocate_extents({2});
    t.Kuttvalgliste(1) = 2;
    t.Kuttvalgliste(2) = 1;
    t.Kuttgrense = 2;
    t.Steg = 2;
    t.AntTilsigsutfall = 1;
    koble_tavo_lagring(b, k);
  }
  ~TavoPass() { reset_sluttsimdata(); }

  // One backward export call with J trial states.
  void sweep(std::int32_t J, bool stoppet) {
    b.AntStegtilstander = J;
    t.Stoppet = stoppet;
    b.TavoLagreKutt(t);
  }
};

TEST(RunHooks, NewCutsCountIsTheProblemsUpToTheRoom) {
  struct Case {
    std::int32_t J, E, R, n;
  };
  for (const Case c : {Case{2, 1, 2, 2}, Case{2, 3, 4, 4}, Case{1, 2, 10, 2}, Case{3, 1, 0, 0}, Case{0, 1, 5, 0}}) {
    EXPECT_EQ(tavo_nye_kutt(c.J, c.E, c.R), c.n) << c.J << " " << c.E << " " << c.R;
  }
}

// An ordinary sweep keeps the new cuts at weight 0.5 with the trial volumes
// of their scenarios (slot 2 from scenario 1 at 11, slot 1 from scenario 2
// at 23); the sweep over the extra trial states adds after them; the next
// ordinary sweep starts again.
TEST(RunHooks, BackwardExportHookKeepsTheWeeksCutsWithTheirCounts) {
  TavoPass p;
  EXPECT_EQ(p.b.Tavoeksportuke, 2);
  p.sweep(2, false);
  EXPECT_EQ(p.k.Tavosett.AntKutt, 2);
  EXPECT_EQ(p.k.Tavosett.AntOrdinaereKutt, 2);
  EXPECT_DOUBLE_EQ(p.t.TavoKuttkoeff(1, 1), 8.0);
  EXPECT_DOUBLE_EQ(p.t.TavoKuttkonst(1), 60.0);
  EXPECT_DOUBLE_EQ(p.t.TavoKuttvolum(1, 1), 11.0);
  EXPECT_DOUBLE_EQ(p.t.TavoKuttkoeff(1, 2), 3.0);
  EXPECT_DOUBLE_EQ(p.t.TavoKuttkonst(2), 150.0);
  EXPECT_DOUBLE_EQ(p.t.TavoKuttvolum(1, 2), 23.0);

  p.sweep(1, true);
  EXPECT_EQ(p.k.Tavosett.AntKutt, 3);
  EXPECT_EQ(p.k.Tavosett.AntOrdinaereKutt, 2);
  EXPECT_DOUBLE_EQ(p.t.TavoKuttkonst(3), 60.0);

  p.sweep(1, false);
  EXPECT_EQ(p.k.Tavosett.AntKutt, 1);
  EXPECT_EQ(p.k.Tavosett.AntOrdinaereKutt, 1);
}

// A store week the kept arrays cannot take keeps the earlier set.
TEST(RunHooks, BackwardExportThatDoesNotFitKeepsTheEarlierSet) {
  TavoPass p;
  p.sweep(2, false);
  p.t.TavoKuttkoeff.allocate_extents({1, 1});  // room for one cut only
  p.sweep(2, false);
  EXPECT_EQ(p.k.Tavosett.AntKutt, 2);
  EXPECT_DOUBLE_EQ(p.t.TavoKuttkonst(2), 150.0);
}

// After the pass the bound export hook writes tavo-Vest.dat from the kept
// cuts: 3 cuts, 1 module; reference volume (11 + 23) / 2 = 17 (the stopped
// sweep's cut is not ordinary); cut 1: b' = 60 - 8 * 11 = -28, written as
// -10 b' = 280, coefficient 8, volume 100 * 11 / 50 = 22 per cent; cut 2:
// 150 - 3 * 23 = 81 -> -810, 3, 46; cut 3: -28 -> 280, 8, 22. Then the
// energy equivalent and the module number. No -tavokutt weeks: no cut file.
TEST(RunHooks, EndOfPassWritesTheTavoFileFromTheKeptCuts) {
  test::TempDir dir(true);
  TavoPass p;
  p.sweep(2, false);
  p.sweep(1, true);
  ::testing::internal::CaptureStdout();
  SkrivKuttOgRapporter(p.t, passutdata_rutiner(p.k));
  (void)::testing::internal::GetCapturedStdout();
  EXPECT_EQ(p.k.Tavostatus, 0);
  const std::string text = slurp("tavo-Vest.dat");
  ASSERT_EQ(text.rfind("TAVO_WATER_VALUES\n", 0), 0u) << text;
  const std::vector<double> v = numbers(text);
  const std::vector<double> expected{3, 1, 1, 280, 8, 22, 2, -810, 3, 46, 3, 280, 8, 22, 1.25, 7, -1};
  ASSERT_EQ(v.size(), expected.size()) << text;
  for (std::size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], expected[i], 1e-4) << i << "\n" << text;
  EXPECT_FALSE(fs::exists("tavo-Vest-kuttuke1.dat"));
  // The kept arrays are released with the pass.
  EXPECT_FALSE(p.t.TavoKuttkoeff.has_storage());
}

// The reports of a normal pass through the bound hooks: the cost summary
// (forward cost 300 -> 300 x 0.01 = 3, end value 100 -> 1, running cost 2),
// the breach report, and indvan.vln with the price 30 / T = 15, the market
// value 1000, and module 7: capacity 50, start 10, rest 0.5 x 12 + 0.5 x 26
// = 19, to the sea 40 / 2 = 20 (also the local value: no module below),
// expected 40, energy equivalent 2.
TEST(RunHooks, ReportsOfAPassWrittenByTheBoundHooks) {
  test::TempDir dir(true);
  reset_sddp_moduldata();
  reset_forlengsdata();
  reset_sluttsimdata();
  reset_currency();
  Pass p;
  std::vector<float> kapasitet(7, 0.0f);
  kapasitet[6] = 50.0f;
  const std::vector<float> start{10.0f};
  const std::vector<float> energi{2.0f};
  const std::vector<std::string> navn{"Elva"};
  PArray<std::int32_t, 2> ned;
  ned.allocate_extents({1, 3});
  p.m.Modulkapasitet = kapasitet;
  p.m.Startvolum = start;
  p.k.Simuleringsperiode = std::make_shared<Ukeperiode>(Ukeperiode{1, 2, 2});
  SDDPPekere.Passperiode = p.k.Simuleringsperiode.get();
  p.t.Fkost = 300.0;
  p.t.Kkost = 5.0;
  Forlengsdata.Sluttverdi = 100.0;
  Sluttsimdata.Markedsverdi = 1000.0f;
  p.t.Prissum.allocate_extents({1});
  p.t.Prissum(1) = 30.0f;
  p.t.Startvannverdi.allocate_bounds({1, 1, 0}, {1, 1, 0});
  p.t.Startvannverdi(1, 1, 0) = 40.0f;
  Kjorekoblinger k;
  k.Modulnavn = navn;
  k.Energiekvivalent = energi;
  k.Nedstrom = &ned;
  k.Brudd[2] = 3.5;  // a minimum-reservoir breach volume: the report shows it

  ::testing::internal::CaptureStdout();
  SkrivKuttOgRapporter(p.t, passutdata_rutiner(k));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" Framkost  : "), std::string::npos) << out;
  const std::vector<double> kost = numbers(out.substr(0, out.find("Midlere")));
  ASSERT_GE(kost.size(), 3u) << out;
  EXPECT_NEAR(kost[0], 3.0, 1e-9);
  EXPECT_NEAR(kost[1], 5.0, 1e-9);
  EXPECT_NEAR(kost[2], 2.0, 1e-9);
  EXPECT_NE(out.find(RapporterBruddTekst(1, k.Brudd, false, Valutaenhet.currency)), std::string::npos) << out;

  const std::string indvan = slurp("indvan.vln");
  EXPECT_EQ(indvan.rfind("Forste uke i sesongen ;1;\nSiste uke i sesongen ;2;\n", 0), 0u) << indvan;
  EXPECT_NE(indvan.find("Forventningsverdi objektfunksjon (kkr );1000.000;"), std::string::npos) << indvan;
  EXPECT_NE(indvan.find(";15.000;"), std::string::npos) << indvan;
  EXPECT_NE(indvan.find("7;Elva;50.000;10.000;19.000;20.000;20.000;40.000;2.000;"), std::string::npos) << indvan;
  reset_sluttsimdata();
  reset_sddp_moduldata();
}

// The breach sums of the final simulation through the bound hooks: reset by
// the set-up's hook, a minimum-reservoir column of value 2 (above 1e-6) in
// a scenario of probability 1/2 adds volume 2 x 0.5 = 1 to sum 3 of module 1.
TEST(RunHooks, FinalSimulationBreachesThroughTheBoundHooks) {
  reset_forlengsdata();
  reset_sluttsimdata();
  Kjorekoblinger k;
  k.Brudd.fill(9.0);
  koble_sluttsimulering(k);
  Sluttsimdata.NullstillBruddsummer();
  EXPECT_EQ(k.Brudd[2], 0.0);

  Kolonneinfo info;
  info.n = 1;
  info.Bruddtype = {101};
  info.Modul = {1};
  info.Avsnitt = {1};
  info.Kolonnetype = {0};
  const std::vector<double> x{2.0}, ovre{10.0};
  const std::vector<float> andel{1.0f}, pris{0.0f}, ekv{1.0f};
  const std::vector<double> lpris{0.0};
  const std::vector<std::int32_t> orden{1}, null{0}, noder{1};
  k.Ukedata = [](SDDPTilstand&, const Stegsvar&, Ukeresultatdata&) { return true; };
  k.Brudddata = [&](SDDPTilstand&, const Stegsvar&, Bruddgrunnlag& g) {
    g.visning = Bruddvisning{1, 1, 1, andel, pris, lpris, ekv, orden, null, null, noder};
    g.x = x;
    g.ovre = ovre;
    g.ncol = 1;
    g.info = &info;
    return true;
  };
  SDDPTilstand t;
  t.AntScenarier = 2;
  t.Scenario = 1;
  Stegsvar svar;
  Ukeresultatdata data;
  ASSERT_TRUE(Sluttsimdata.Ukedata(t, svar, data));
  Sluttsimdata.SummerBrudd(t, data);
  EXPECT_NEAR(k.Brudd[2], 1.0, 1e-6);
  // A solve without breach data is an error of the week, not a week
  // without breaches.
  trace_init();
  SDDPModell m;
  std::int32_t feil = 0;
  m.Feilstatus = &feil;
  t.modell = &m;
  t.Uke = 7;
  k.Brudddata = [](SDDPTilstand&, const Stegsvar&, Bruddgrunnlag&) { return false; };
  Sluttsimdata.SummerBrudd(t, data);
  EXPECT_NEAR(k.Brudd[2], 1.0, 1e-6);
  EXPECT_EQ(feil, 1);
  ASSERT_EQ(trace_errors().count(), 1);
  EXPECT_EQ(trace_errors().text(1), "Final simulation, week 7, scenario 1: the solve gave no breach data");
  trace_init();
  reset_sluttsimdata();
}

// The statistics through the loop's bound hook: costs 2e5 and 4e5 of
// probability 1/2 each scale to 2000 and 4000 (cost / 100), mean 3000,
// deviation sqrt((0.5 x 1000^2 + 0.5 x 1000^2) / 1) = 1000; one line in
// fort.57. The end of a "-printall" pass appends the next line through its
// own bound hook.
TEST(RunHooks, IterationStatisticsThroughTheBoundHooks) {
  test::TempDir dir(true);
  test::ScopedEnv env("FORT57", nullptr);
  reset_files();
  reset_sddp_moduldata();
  reset_forlengsdata();
  reset_sluttsimdata();
  reset_currency();
  Pass p;
  p.k.PrintAll = -1;
  p.t.Iter = 1;
  p.t.Fkostscen.allocate_extents({2});
  p.t.Fkostscen(1) = 2.0e5;
  p.t.Fkostscen(2) = 4.0e5;
  Kjorekoblinger k;
  SDDPLoopRutiner loop;
  koble_iterasjonsstatistikk(loop, k);
  loop.SkrivIterasjonsstatistikk(p.t);
  EXPECT_DOUBLE_EQ(p.t.Fkostscen(1), 2000.0);
  EXPECT_DOUBLE_EQ(p.t.StatMiddel, 3000.0);
  EXPECT_DOUBLE_EQ(p.t.StatAvvik, 1000.0);
  EXPECT_DOUBLE_EQ(p.t.StatMinimum, 2000.0);
  EXPECT_DOUBLE_EQ(p.t.StatMaksimum, 4000.0);

  p.t.Iter = 2;
  p.t.Fkostscen(1) = 1.0e5;
  p.t.Fkostscen(2) = 1.0e5;
  p.m.Kjorekode = 10;  // only the reports
  ::testing::internal::CaptureStdout();
  SkrivKuttOgRapporter(p.t, passutdata_rutiner(k));
  (void)::testing::internal::GetCapturedStdout();
  EXPECT_DOUBLE_EQ(p.t.StatMiddel, 1000.0);
  EXPECT_DOUBLE_EQ(p.t.StatAvvik, 0.0);
  reset_files();
  EXPECT_EQ(slurp("fort.57"), "     1    0.20000E+04    0.40000E+04\n     2    0.10000E+04    0.10000E+04\n");
  reset_sluttsimdata();
}

// The end of the pass releases the restriction-group results and the text
// records' lists but keeps the groups, so the next final simulation's
// set-up (the second pass of a head-correction pair) builds them again.
TEST(RunHooks, RestrictionGroupsReleasedAndBuiltAgainByTheNextSetUp) {
  reset_sddp_moduldata();
  reset_forlengsdata();
  reset_sluttsimdata();
  Sluttsimdata.Skriv = [](const std::string&) {};
  Restriksjonspost r;
  r.gruppe = 1;
  r.sum1 = 2.0;
  r.medlemmer = {5, 6};
  r.verdier = {0.5, 0.25};
  Sluttsimdata.Restriksjoner = {r};
  Restriksjonsgruppetekst g;
  g.verdi = 4.5;
  Sluttsimdata.Gruppetekster = {g};
  SDDPTilstand t;
  t.AntScenarier = 1;
  InitSluttsimulering(t);
  ASSERT_EQ(Sluttsimdata.Grupperesultater.size(), 1u);
  EXPECT_EQ(Sluttsimdata.Gruppetekster[0].vektor1.size(), 2u);

  FrigjorRestriksjonsgrupper();
  EXPECT_TRUE(Sluttsimdata.Grupperesultater.empty());
  ASSERT_EQ(Sluttsimdata.Gruppetekster.size(), 1u);
  EXPECT_TRUE(Sluttsimdata.Gruppetekster[0].vektor1.empty());
  EXPECT_EQ(Sluttsimdata.Gruppetekster[0].verdi, 4.5);

  InitSluttsimulering(t);
  ASSERT_EQ(Sluttsimdata.Grupperesultater.size(), 1u);
  const Restriksjonsgrupperesultat& u = Sluttsimdata.Grupperesultater[0];
  EXPECT_EQ(u.antall, 2);
  EXPECT_EQ(u.medlemmer, (std::vector<std::int32_t>{5, 6}));
  EXPECT_EQ(u.sum1, 2.0);
  EXPECT_EQ(u.verdi, 4.5);
  reset_sluttsimdata();
}

// An area's detail week data over the given module lists (no state rows,
// not sequential).
Detaljukedata ukedata(std::int32_t omraade, std::int32_t n, std::span<const float> ref, std::span<const float> prod,
                      std::span<const float> tapp, std::span<const float> forbi, std::span<const float> flom,
                      std::span<const float> tilsig) {
  Detaljukedata d;
  d.omraade = omraade;
  d.n = n;
  d.referansevolum = ref;
  d.produksjon = prod;
  d.tapping = tapp;
  d.forbislipp = forbi;
  d.flom = flom;
  d.tilsig = tilsig;
  return d;
}

// The shared week of two load periods (h = 0.25, 0.75) with the module
// quantities of an area of two modules; every product below is exact in
// single precision.
struct Detaljuke : test::Uke2 {
  std::vector<float> ref{10.0f, 20.0f}, prod{11.0f, 12.0f, 21.0f, 22.0f}, tapp{1.0f, 2.0f, 3.0f, 4.0f},
      forbi{5.0f, 6.0f, 7.0f, 8.0f}, flom{4.0f, 8.0f}, tilsig{40.0f, 80.0f};
  Detaljukedata d(std::int32_t omraade) const {
    return ukedata(omraade, 2, ref, prod, tapp, forbi, flom, tilsig);
  }
};

std::vector<float> vec(std::span<const float> s) { return {s.begin(), s.end()}; }

// Period k's values for the detailed week record, by hand: the area words
// (stored energy, pumped energy of k, 8 h_k, period spillage, gross
// production, pumping energy) and the module words (reference volumes,
// column k of the three tables, floods and inflows times h_k).
TEST(RunHooks, DetailedPeriodValuesOfAnArea) {
  const Detaljuke w;
  const Ukemengder u = w.u();
  const Detaljukedata d = w.d(1);
  Detaljarbeid arb;
  struct Case {
    std::int32_t k;
    std::vector<float> area, prod, tapp, forbi, flom, tilsig;
  };
  const Case cases[] = {
      {1, {500.0f, 1.5f, 2.0f, 1.0f, 50.0f, 2.0f}, {11, 12}, {1, 2}, {5, 6}, {1, 2}, {10, 20}},
      {2, {500.0f, 3.5f, 6.0f, 3.0f, 70.0f, 4.0f}, {21, 22}, {3, 4}, {7, 8}, {3, 6}, {30, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    DetsimresPeriodValues v;
    ASSERT_TRUE(detaljperiode(d, u, c.k, arb, v));
    EXPECT_EQ((std::vector<float>{v.area_reservoir, v.area_pumped, v.area_spillage, v.area_bypass,
                                  v.area_production, v.area_pump_energy}),
              c.area);
    EXPECT_EQ(vec(v.reservoirs), (std::vector<float>{10, 20}));
    EXPECT_EQ(vec(v.productions), c.prod);
    EXPECT_EQ(vec(v.draw_downs), c.tapp);
    EXPECT_EQ(vec(v.bypasses), c.forbi);
    EXPECT_EQ(vec(v.spillages), c.flom);
    EXPECT_EQ(vec(v.inflows), c.tilsig);
  }
  // Outside the week, or a table shorter than n x periods: nothing.
  DetsimresPeriodValues v;
  EXPECT_FALSE(detaljperiode(d, u, 0, arb, v));
  EXPECT_FALSE(detaljperiode(d, u, 3, arb, v));
  Detaljukedata kort = d;
  kort.tapping = kort.tapping.first(3);
  EXPECT_FALSE(detaljperiode(kort, u, 1, arb, v));
}

// The state of a local final-simulation solve of week 13 (stage 2),
// scenario 2 of 3 with one price scenario; the model's error status goes to
// `status`. Not copied: the state points at its model, the model at status.
struct Sluttsimsteg {
  SDDPModell m;
  std::int32_t status = 0;
  SDDPTilstand t;
  Sluttsimsteg() {
    m.Feilstatus = &status;
    t.modell = &m;
    t.AntScenarier = 3;
    t.PassPrisscenarier = 1;
    t.Scenario = 2;
    t.Prisscenario = 1;
    t.Uke = 13;
    t.Steg = 2;
  }
  Sluttsimsteg(const Sluttsimsteg&) = delete;
  Sluttsimsteg& operator=(const Sluttsimsteg&) = delete;
};

// A local final-simulation solve through the bound hooks: the twelve values
// of both load periods reach the aggregate store (f_w = 0.5: prices and the
// water value doubled, week totals times h_k, FLOM = 8 h_k + the period's
// spillage, PEG = gross - pumping), and the week asks for detailed results
// of an area the detailed writer never recorded: the failure lines, status
// 1 and error 206, the run going on.
TEST(RunHooks, FinalSimulationWeekReachesTheStoresThroughTheBoundHooks) {
  reset_sddp_moduldata();
  reset_forlengsdata();
  reset_sluttsimdata();
  reset_enmres_module();
  NULLSTILLDET();
  trace_init();
  const Detaljuke w;
  Kjorekoblinger k;
  k.Ukedata = [&](SDDPTilstand&, const Stegsvar&, Ukeresultatdata& data) {
    data.mengder = w.u();
    data.utdata.fw = 0.5f;
    data.utdata.forste_uke = 12;
    data.utdata.siste_uke = 14;
    data.utdata.detaljert = true;
    return true;
  };
  std::int32_t omraade = 0;
  k.Detaljdata = [&](SDDPTilstand&, const Stegsvar&, Detaljukedata& d) {
    d = w.d(7);
    omraade = d.omraade;
    return true;
  };
  koble_sluttsimulering(k);
  Sluttsimsteg steg;
  std::int32_t& status = steg.status;
  SDDPTilstand& t = steg.t;
  const std::string out = test::stdout_of([&] { UkeResultat(t, Stegsvar{}); });

  const std::array<std::array<float, 12>, 2> forventet{{
      {60.0f, 24.0f, 500.0f, 3.0f, 10.0f, 25.0f, 5.0f, 5.0f, 48.0f, 7.0f, 2.0f, 1.5f},
      {40.0f, 24.0f, 500.0f, 9.0f, 30.0f, 75.0f, 15.0f, 6.0f, 66.0f, 9.0f, 4.0f, 3.5f},
  }};
  const PArray<float, 4>& st = enmres_state().enmres_period_values;
  ASSERT_TRUE(st.has_storage());
  for (int p = 1; p <= 2; ++p)
    for (int id = 1; id <= 12; ++id)
      EXPECT_EQ(st(p, 13, 2, id), forventet[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(id - 1)])
          << "period " << p << " value " << id;
  EXPECT_EQ(omraade, 7);
  EXPECT_NE(out.find("Detaljerte resultat paa DETSIMRES.SIMT"), std::string::npos) << out;
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(trace_has_error());
  trace_init();
  reset_enmres_module();
  reset_sluttsimdata();
}

// The success path of the detailed week block: area 1 of two modules is
// recorded, the file header written for weeks 12..14 and three years, and
// one final-simulation solve (week 13, scenario 2) goes through the bound
// hooks. The period values by hand (load periods of 42 and 126 hours, h =
// 0.25 and 0.75) are read back with the model's legacy week reader and
// with an outside reader (h5py).
class DetaljukeSkrevet : public test::DetsimTest {
 protected:
  void SetUp() override {
    test::DetsimTest::SetUp();
    reset_sddp_moduldata();
    reset_forlengsdata();
    reset_sluttsimdata();
    reset_enmres_module();
    reset_detsimres_readers();
    NULLSTILLDET();
    trace_init();
  }
  void TearDown() override {
    reset_detsimres_readers();
    reset_enmres_module();
    reset_sluttsimdata();
    trace_init();
    test::DetsimTest::TearDown();
  }
  Prisavsnitt periods = test::periods_of({42, 126}, {42, 126}, {1, 2});
  std::vector<std::int32_t> hist{1931, 1932, 1933};
  // One final-simulation solve of week 13 through the bound hooks with
  // these quantities, read back against the two-period week by hand.
  void skriv_og_les(const Ukemengder& mengder, const Detaljukedata& detaljer);
};

void DetaljukeSkrevet::skriv_og_les(const Ukemengder& mengder, const Detaljukedata& detaljer) {
  test::AreaTables area(1, 2, 0, 2);
  ASSERT_FALSE(OPDETSKRIV(area.input));
  resseries_alloc(periods, 1);
  DetsimresHeaderInput h;
  h.first_week = 12;
  h.last_week = 14;
  h.NSIM = 3;
  h.HIST = hist;
  h.NPENM = 2;
  h.NTIMEN = std::span<const std::int32_t>(periods.NTIMEN.data(), 2);
  h.periods = &periods;
  h.startday = 1;
  ASSERT_FALSE(SKDETHODE(h));
  detsimres_week_count() = 1;

  Kjorekoblinger k;
  k.Ukedata = [&](SDDPTilstand&, const Stegsvar&, Ukeresultatdata& data) {
    data.mengder = mengder;
    data.utdata.forste_uke = 12;
    data.utdata.siste_uke = 14;
    data.utdata.detaljert = true;
    return true;
  };
  k.Detaljdata = [&](SDDPTilstand&, const Stegsvar&, Detaljukedata& d) {
    d = detaljer;
    return true;
  };
  koble_sluttsimulering(k);
  Sluttsimsteg steg;
  std::int32_t& status = steg.status;
  SDDPTilstand& t = steg.t;
  const std::string out = test::stdout_of([&] { UkeResultat(t, Stegsvar{}); });
  EXPECT_EQ(status, 0) << out;
  EXPECT_FALSE(trace_has_error()) << out;
  detsimres_close(1);

  // The model's legacy week reader, period by period, over the module
  // series: the reference volumes, period k's production, draw-down and
  // bypass, the floods and inflows times h_k.
  struct Case {
    std::int32_t k, timer;
    std::vector<float> prod, tapp, forbi, flom, tilsig;
  };
  const Case cases[] = {
      {1, 42, {11, 12}, {1, 2}, {5, 6}, {1, 2}, {10, 20}},
      {2, 126, {21, 22}, {3, 4}, {7, 8}, {3, 6}, {30, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    std::array<float, 6> a{};
    std::vector<std::vector<float>> o(6, std::vector<float>(2, -1.0f));
    int st = 0;
    detsimres_convert(2, 13, 2, c.k, 1, a, {o[0], o[1], o[2], o[3], o[4], o[5]}, false, {}, "SIMT", c.timer, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(o[0], (std::vector<float>{10, 20}));
    EXPECT_EQ(o[1], c.prod);
    EXPECT_EQ(o[2], c.tapp);
    EXPECT_EQ(o[3], c.forbi);
    EXPECT_EQ(o[4], c.flom);
    EXPECT_EQ(o[5], c.tilsig);
  }

  // The outside reader: year 2, week 13 (the second week) of the file;
  // the area's values (stored energy, spillage 2 + 6 as a week series,
  // production and pumped energy per period) and the module series.
  const std::string py = test::h5py(R"(
a = f['area_results']
print(a['reservoir/val'][1, 0, 1], a['spillage/val'][1, 0, 1], list(a['hydro_prod/val'][1, 0, 2:4]), list(a['pumped_energy/val'][1, 0, 2:4]))
m = f['hydro_module_results']
print(list(m['reservoir/val'][1, :, 1]), list(m['spillage/val'][1, :, 1]), list(m['reservoir_inflow/val'][1, :, 1]))
print(list(m['hydro_prod/val'][1, 0, 2:4]), list(m['hydro_prod/val'][1, 1, 2:4]), list(m['draw_down/val'][1, 1, 2:4]), list(m['bypass/val'][1, 0, 2:4]))
print(list(m['reservoir/val'][0, :, 1]), list(m['reservoir/val'][1, :, 0]))
)");
  const std::vector<std::string> l = test::lines(py);
  ASSERT_EQ(l.size(), 4u) << py;
  EXPECT_EQ(l[0], "500.0 8.0 [50.0, 70.0] [1.5, 3.5]");
  EXPECT_EQ(l[1], "[10.0, 20.0] [4.0, 8.0] [40.0, 80.0]");
  EXPECT_EQ(l[2], "[11.0, 21.0] [12.0, 22.0] [2.0, 4.0] [5.0, 7.0]");
  // Other years and weeks stay unwritten.
  EXPECT_EQ(l[3], "[0.0, 0.0] [0.0, 0.0]");
}

TEST_F(DetaljukeSkrevet, WeekThroughTheBoundHookReadBack) {
  const Detaljuke w;
  skriv_og_les(w.u(), w.d(1));
}

// A week laid out in four stretches, the first and third of load period 1
// (21 hours each), the second and fourth of load period 2 (63 hours each);
// `skala` scales their shares of the week (a part week's add up to less
// than 1). The values are chosen so that the gathered week is the
// two-period week above.
struct Strekkuke : Detaljuke {
  std::vector<std::int32_t> dataperiode{1, 2, 1, 2};
  explicit Strekkuke(float skala) {
    h = {0.125f * skala, 0.375f * skala, 0.125f * skala, 0.375f * skala};
    pris = {30.0f, 20.0f, 30.0f, 20.0f};
    periodeflom = {0.5f, 1.0f, 0.5f, 2.0f};
    fast = {5.0f, 6.0f, 5.0f, 6.0f};
    brutto = {20.0f, 30.0f, 30.0f, 40.0f};
    pumpe = {1.0f, 2.0f, 1.0f, 2.0f};
    pe = {7.0f, 9.0f, 7.0f, 9.0f};
    pumpet = {0.5f, 1.5f, 1.0f, 2.0f};
    prod = {10.0f, 11.0f, 20.0f, 21.0f, 12.0f, 13.0f, 22.0f, 23.0f};
    tapp = {0.5f, 1.5f, 2.0f, 3.0f, 1.5f, 2.5f, 4.0f, 5.0f};
    forbi = {4.0f, 5.0f, 7.0f, 8.0f, 6.0f, 7.0f, 7.0f, 8.0f};
  }
  Ukemengder uke() const {
    Ukemengder u = this->u();
    u.nper = 4;
    u.dataperiode = dataperiode;
    return u;
  }
};

// The stretches are gathered onto the record's two load periods:
// energies, spillages and inflows summed, the production, draw-down and
// bypass rates weighted by the stretches' hours; read back as the
// two-period week.
TEST_F(DetaljukeSkrevet, SequentialWeekGatheredOntoTheLoadPeriods) {
  const Strekkuke w(1.0f);
  skriv_og_les(w.uke(), w.d(1));
}

// The same stretches as a part week: their shares of the whole week add up
// to 5/7, but the week's spillage and inflow are those of its own hours
// already, so they are spread by the shares of those hours and the record
// reads back the same.
TEST_F(DetaljukeSkrevet, PartWeekSpreadsItsOwnSpillageAndInflowOnce) {
  const Strekkuke w(5.0f / 7.0f);
  skriv_og_les(w.uke(), w.d(1));
}

// A stretch whose load period the record does not hold fails the week.
TEST_F(DetaljukeSkrevet, StretchOutsideTheLoadPeriodsIsRefused) {
  test::AreaTables area(1, 2, 0, 2);
  ASSERT_FALSE(OPDETSKRIV(area.input));
  resseries_alloc(periods, 1);
  DetsimresHeaderInput h;
  h.first_week = 12;
  h.last_week = 14;
  h.NSIM = 3;
  h.HIST = hist;
  h.NPENM = 2;
  h.NTIMEN = std::span<const std::int32_t>(periods.NTIMEN.data(), 2);
  h.periods = &periods;
  h.startday = 1;
  ASSERT_FALSE(SKDETHODE(h));
  detsimres_week_count() = 1;
  const Detaljuke w;
  Ukemengder u = w.u();
  const std::vector<std::int32_t> utenfor{1, 3};
  u.dataperiode = utenfor;
  u.nper = 2;
  Detaljarbeid arb;
  // Two periods on a record of two: the layout is the record's own.
  EXPECT_EQ(SkrivDetaljuke(w.d(1), u, 13, 2, arb), 0);
  const std::vector<std::int32_t> fire{1, 3, 1, 2};
  Detaljuke lang;
  lang.h = {0.125f, 0.375f, 0.125f, 0.375f};
  lang.prod.resize(8);
  lang.tapp.resize(8);
  lang.forbi.resize(8);
  Ukemengder v = lang.u();
  v.nper = 4;
  v.dataperiode = fire;
  EXPECT_EQ(SkrivDetaljuke(lang.d(1), v, 13, 2, arb), 1);
  detsimres_close(1);
}

// The detailed week into the module series of the in-memory road. The
// data set has two load periods of 42 and 126 hours, split into four
// stretches of 21, 63, 21 and 63 hours (periods 1, 2, 1, 2). A week on the
// two load periods is spread over the four steps (quantities by the
// stretch's share of its period, levels repeated); a sequential week and a
// part week (its last three stretches, shares of its own 147 hours) go to
// their own steps, the part week's first step left empty. The simulated
// year is the store index over two series per year. A layout of neither
// kind and a block of another module count are refused.
TEST(RunHooks, DetailedWeekIntoTheModuleSeries) {
  reset_sluttsimdata();
  reset_enmres_module();
  const Prisavsnitt periods = test::periods_of({42, 126}, {21, 63, 21, 63}, {1, 2, 1, 2});
  resseries_alloc(periods, 1);
  Modulstruktur r;
  r.NMOD = 2;
  r.year_count = 2;
  r.series_per_year = 2;
  r.steps_per_week = 4;
  r.NPENM = 2;
  r.JSTART = 12;
  r.JSLUTT = 14;
  r.NSTEP = 12;
  r.road = false;
  DeklarerDetaljserier(r);
  ASSERT_EQ(r.modules.size(), 2u);
  const std::vector<float> ref{10.0f, 20.0f}, flom{4.0f, 8.0f}, tilsig{40.0f, 80.0f};
  struct Case {
    const char* what;
    std::vector<float> h;
    std::vector<std::int32_t> dataperiode;
    std::int32_t uke, teller, n, status, aar;
    std::vector<float> reservoir1, inflow2, prod1, draw2, spill1;
  };
  const float s7 = 1.0f / 7.0f;
  const Case cases[] = {
      {"load periods", {0.25f, 0.75f}, {}, 13, 3, 2, 0, 2,
       {10, 10, 10, 10}, {10, 30, 10, 30}, {11, 21, 11, 21}, {1, 2, 1, 2}, {0.5f, 1.5f, 0.5f, 1.5f}},
      {"sequential", {0.125f, 0.375f, 0.125f, 0.375f}, {1, 2, 1, 2}, 14, 1, 2, 0, 1,
       {10, 10, 10, 10}, {10, 30, 10, 30}, {11, 21, 31, 41}, {2, 4, 6, 8}, {0.5f, 1.5f, 0.5f, 1.5f}},
      {"part week", {0.375f, 0.125f, 0.375f}, {2, 1, 2}, 12, 2, 2, 0, 1,
       {0, 10, 10, 10}, {0, 240 * s7, 80 * s7, 240 * s7}, {0, 11, 21, 31}, {0, 2, 4, 6}, {0, 12 * s7, 4 * s7, 12 * s7}},
      {"stretches out of order", {0.375f, 0.125f, 0.375f}, {1, 1, 2}, 12, 2, 2, 1, 0, {}, {}, {}, {}, {}},
      {"another module count", {0.25f, 0.75f}, {}, 13, 3, 1, 1, 0, {}, {}, {}, {}, {}},
  };
  Detaljarbeid arb;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto P = static_cast<std::int32_t>(c.h.size());
    std::vector<float> prod, tapp, forbi(2 * c.h.size(), 0.0f);
    for (std::int32_t k = 1; k <= P; ++k) {
      prod.insert(prod.end(), {10.0f * k + 1.0f, 10.0f * k + 2.0f});
      tapp.insert(tapp.end(), {2.0f * k - 1.0f, 2.0f * k});
    }
    Ukemengder u;
    u.nper = P;
    u.h = c.h;
    u.dataperiode = c.dataperiode;
    const Detaljukedata d = ukedata(1, c.n, ref, prod, tapp, forbi, flom, tilsig);
    ASSERT_EQ(LagreModuluke(r, d, u, c.uke, c.teller, arb), c.status);
    if (c.status != 0) continue;
    const std::int32_t t0 = (c.uke - r.JSTART) * 4;
    auto steps = [&](std::int32_t m, int i) {
      std::vector<float> v;
      for (std::int32_t k = 1; k <= 4; ++k) v.push_back(r.modules[static_cast<std::size_t>(m - 1)].series[static_cast<std::size_t>(i)].val(c.aar, t0 + k));
      return v;
    };
    const std::pair<std::vector<float>, std::vector<float>> want[] = {
        {steps(1, kR2Reservoir), c.reservoir1}, {steps(2, kR2Inflow), c.inflow2}, {steps(1, kR2Production), c.prod1},
        {steps(2, kR2DrawDown), c.draw2},       {steps(1, kR2Spillage), c.spill1}};
    for (const auto& [got, expected] : want)
      for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(got[k], expected[k], 1e-5) << k;
  }
  // Only the master keeps the series.
  r.master = false;
  Ukemengder u;
  u.nper = 2;
  const std::vector<float> h{0.25f, 0.75f};
  u.h = h;
  EXPECT_EQ(LagreModuluke(r, Detaljukedata{}, u, 13, 1, arb), 0);
  FrigiModulstruktur(r);
  reset_enmres_module();
}

// The entry point binds the backward export hook, the end-of-pass output
// and the final simulation's hooks.
TEST(RunHooks, EntryPointBindsEveryHook) {
  reset_sluttsimdata();
  Kjorekoblinger k;
  k.Tavovalg.GenererTavo = -1;
  k.Tavovalg.JST_Sesong = 5;
  Baklengsdata b;
  Laasestegdata d;
  d.Baklengs = &b;
  SDDPRutiner r;
  KobleKjorerutiner(k, r, d);
  EXPECT_TRUE(static_cast<bool>(b.TavoLagreKutt));
  EXPECT_EQ(b.Tavoeksportuke, 5);
  EXPECT_TRUE(static_cast<bool>(r.SkrivKuttOgRapporter));
  EXPECT_TRUE(static_cast<bool>(Sluttsimdata.Ukedata));
  EXPECT_TRUE(static_cast<bool>(Sluttsimdata.SummerBrudd));
  EXPECT_TRUE(static_cast<bool>(Sluttsimdata.NullstillBruddsummer));
  reset_sluttsimdata();
}

// The end values of the final simulation's last week through the hook
// bound by the entry point, over the run's water-value function: one area,
// level x1 + 0.5 x2 on 0..100; level 1 has marginal values 10, 8, 6, 5, 1
// at 0, 25, .., 100 and level 2 twice those. At x = (30, 40) the level is
// 50 and the water is worth 225 + 175 = 400 at level 1 and 800 at level 2.
// Price points 10 and 30: the scenario's price places the value between
// the levels; the full description gives level 1; a week without points
// level 1.
TEST(RunHooks, EndValuesOfTheLastWeekAtTheScenariosPrice) {
  reset_sluttsimdata();
  reset_forlengsdata();
  const stage::Vannverdifunksjon f = test::en_omraade_vannverdier(2);

  Kjorekoblinger k;
  Baklengsdata b;
  b.Sluttverdi = sluttverdi_fra_vannverdier(f, 2, 2);
  Laasestegdata d;
  d.Baklengs = &b;
  SDDPRutiner r;
  KobleKjorerutiner(k, r, d);
  ASSERT_TRUE(static_cast<bool>(Sluttsimdata.Sluttverdi));

  const std::vector<double> punkter{10.0, 30.0};
  float pris = 0.0f;
  std::int32_t spurt_uke = 0, spurt_s = 0, spurt_p = 0;
  bool med_punkter = true;
  Forlengsdata.Prispunkter = [&](std::int32_t uke) {
    spurt_uke = uke;
    return med_punkter ? std::span<const double>(punkter) : std::span<const double>{};
  };
  Forlengsdata.Ukepris = [&](std::int32_t s, std::int32_t p, std::int32_t) {
    spurt_s = s;
    spurt_p = p;
    return pris;
  };
  SDDPTilstand t;
  t.AntTilstandsvar = 3;
  t.Uke = 52;
  t.Scenario = 4;
  t.Prisscenario = 2;
  // The end state's entries beyond AntTilstandsvar are not read.
  const std::vector<double> x{30.0, 40.0, 7.0, 1.0e6};
  struct Case {
    float pris;
    bool punkter;
    double forberedt, full;
  };
  const Case cases[] = {
      {5.0f, true, 400.0, 400.0},  {10.0f, true, 400.0, 400.0}, {20.0f, true, 600.0, 400.0},
      {25.0f, true, 700.0, 400.0}, {30.0f, true, 800.0, 400.0}, {45.0f, true, 800.0, 400.0},
      {25.0f, false, 400.0, 400.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pris);
    pris = c.pris;
    med_punkter = c.punkter;
    EXPECT_NEAR(Sluttsimdata.Sluttverdi(t, x, false), c.forberedt, 1e-9);
    EXPECT_NEAR(Sluttsimdata.Sluttverdi(t, x, true), c.full, 1e-9);
  }
  EXPECT_EQ(spurt_uke, 52);
  EXPECT_EQ(spurt_s, 4);
  EXPECT_EQ(spurt_p, 2);
  // More points than the function's levels: the levels it has.
  const std::vector<double> tre{10.0, 30.0, 50.0};
  std::vector<double> v, G;
  KoblingsTabell tab;
  EXPECT_NEAR(sluttverdi_ved_pris(b.Sluttverdi, std::span<const double>(x).first(3), tre, 60.0f, false, v, G, tab), 800.0,
              1e-9);
  // No function, or one without levels: 0.
  EXPECT_EQ(sluttverdi_ved_pris(Sluttverdivisning{}, x, tre, 20.0f, false, v, G, tab), 0.0);
  reset_sluttsimdata();
  reset_forlengsdata();
}

// A price-dependent end value of three levels (the level values at the
// state are 100, 250 and 400: the function gives minus them) placed at a
// scenario's price among the week's points, against the multi-area
// coupling's table interpolation of the same three level values (one row,
// one column per level) and the value worked out by hand: below the first
// point level 1, above the last the last level the points reach, between
// two points linear by the price's place between them.
TEST(RunHooks, EndValueAtAPriceIsTheCouplingTablesInterpolation) {
  Sluttverdivisning f;
  f.nivaaer = 3;
  f.beregn = [](std::span<const double>, std::span<double> verdi, std::span<double> G) {
    const double niva[3] = {100.0, 250.0, 400.0};
    for (std::size_t l = 0; l < verdi.size(); ++l) verdi[l] = -niva[l];
    std::fill(G.begin(), G.end(), 0.0);
  };
  struct Case {
    const char* what;
    std::vector<double> punkter;
    float pris;
    double verdi;
  };
  const std::vector<Case> cases{
      {"below the first point", {10.0, 20.0, 30.0}, 5.0f, 100.0},
      {"at the first point", {10.0, 20.0, 30.0}, 10.0f, 100.0},
      {"a quarter into the first span", {10.0, 20.0, 30.0}, 12.5f, 137.5},
      {"at the middle point", {10.0, 20.0, 30.0}, 20.0f, 250.0},
      {"between the last two", {10.0, 20.0, 30.0}, 26.0f, 340.0},
      {"above the last point", {10.0, 20.0, 30.0}, 45.0f, 400.0},
      {"two points of three levels", {10.0, 30.0}, 25.0f, 212.5},
      {"two points, above", {10.0, 30.0}, 31.0f, 250.0},
      {"more points than levels", {10.0, 20.0, 30.0, 40.0}, 35.0f, 400.0},
      {"one point", {10.0}, 25.0f, 100.0},
      {"no points", {}, 25.0f, 100.0},
  };
  const std::vector<double> x{1.0, 2.0};
  std::vector<double> v, G;
  KoblingsTabell arbeid;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double hook = sluttverdi_ved_pris(f, x, c.punkter, c.pris, false, v, G, arbeid);
    EXPECT_NEAR(hook, c.verdi, 1e-9);
    // The coupling tables' interpolation over the points the levels reach.
    const auto n = static_cast<std::int32_t>(std::min<std::size_t>(c.punkter.size(), 3));
    if (n < 1) continue;
    KoblingsTabell tab;
    tab.rows = 1;
    tab.last_column = n;
    tab.A.allocate_extents({1, n});
    tab.B.allocate_extents({1, n});
    tab.A_target.allocate_extents({1});
    tab.B_target.allocate_extents({1});
    const double niva[3] = {100.0, 250.0, 400.0};
    for (std::int32_t l = 1; l <= n; ++l) tab.A(1, l) = niva[l - 1];
    ASSERT_EQ(interpolate_coupling_tables(n, c.pris, c.punkter, std::span<KoblingsTabell>(&tab, 1), 2, {}), 0);
    EXPECT_NEAR(tab.A_target(1), hook, 1e-9);
  }
}

}  // namespace
}  // namespace vardolin
