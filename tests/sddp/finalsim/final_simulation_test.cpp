// Tests of the final simulation: the twelve stored values of a week with
// two load periods (hand-computed), the store index with several price
// scenarios against one, the detailed output's failure path, the set-up's
// flags and tables, and the week results (market value, floods, end values
// only in the last week).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "results/enmres/enmres_state.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "sddp/finalsim/final_simulation.hpp"
#include "sddp/forward/forward_pass.hpp"
#include "sddp/workfiles/week_files.hpp"
#include "stage/week/week_input.hpp"
#include "stage/stage_fixture.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/trace/trace.hpp"
#include "week_quantities_fixture.hpp"
#include "../../support/temp_dir.hpp"

namespace vardolin {
namespace {

using test::Uke2;

// Worked by hand with f_w = 0.5: price and water value doubled, week totals
// times h_k, FLOM = 8 h_k + period spillage, PEG = gross - pumping.
constexpr std::array<std::array<float, 12>, 2> kForventet{{
    {60.0f, 24.0f, 500.0f, 3.0f, 10.0f, 25.0f, 5.0f, 5.0f, 48.0f, 7.0f, 2.0f, 1.5f},
    {40.0f, 24.0f, 500.0f, 9.0f, 30.0f, 75.0f, 15.0f, 6.0f, 66.0f, 9.0f, 4.0f, 3.5f},
}};

class Sluttsim : public testing::Test {
 protected:
  void SetUp() override {
    reset_enmres_module();
    reset_sluttsimdata();
    reset_forlengsdata();
    reset_sddp_moduldata();
    trace_init();
    utskrift.clear();
    t = SDDPTilstand{};
    Sluttsimdata.Skriv = [this](const std::string& s) { utskrift += s; };
    Sluttsimdata.Klokke = [] { return 0.0; };
    modell.Feilstatus = &feilstatus;
    t.modell = &modell;
  }
  void TearDown() override {
    reset_enmres_module();
    reset_sluttsimdata();
    reset_forlengsdata();
    reset_sddp_moduldata();
    trace_init();
  }
  // Week 12 of scenario 2 of 3 (one price scenario), a simulation period of
  // weeks 10-13, the week's discount factor 0.5.
  Ukeutdata uke12() {
    t.AntScenarier = 3;
    t.PassPrisscenarier = 1;
    t.Scenario = 2;
    t.Prisscenario = 1;
    t.Uke = 12;
    Ukeutdata ut;
    ut.fw = 0.5f;
    ut.forste_uke = 10;
    ut.siste_uke = 13;
    return ut;
  }
  SDDPModell modell;
  SDDPTilstand t;
  std::int32_t feilstatus = 0;
  std::string utskrift;
};

TEST_F(Sluttsim, TwelveValuesOfTwoLoadPeriodsIntoTheStore) {
  const Uke2 d;
  const Ukeutdata ut = uke12();
  ASSERT_EQ(SkrivDetsimUke(t, d.u(), ut), 0);
  const PArray<float, 4>& store = enmres_state().enmres_period_values;
  ASSERT_EQ(store.extent(1), 2);
  // Weeks by their number in the year: the writer reads weeks 10-13.
  ASSERT_EQ(store.extent(2), 13);
  ASSERT_EQ(store.extent(3), 3);
  for (int k = 1; k <= 2; ++k)
    for (int id = 1; id <= 12; ++id)
      EXPECT_EQ(store(k, 12, 2, id), kForventet[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(id - 1)])
          << "period " << k << " value " << id;
  EXPECT_EQ(feilstatus, 0);
}

// A week laid out in four sequential periods, each belonging to one of the
// data set's two load periods (2, 1, 2, 1): the store holds the load
// periods, so the periods are gathered onto them first: sums of the
// energies, the hour-weighted price (36 and 24 over equal hours give 30),
// the load periods' shares of the week's own hours. The same week as a
// part week (every share 5/7 of the whole week's) spreads its week totals
// over its own hours and stores the same; a period outside the data set's
// load periods fails the week.
TEST_F(Sluttsim, SequentialPeriodsAreGatheredOntoTheLoadPeriods) {
  struct Row {
    const char* what;
    float skala;
    std::vector<std::int32_t> dataperiode;
    bool ok;
  };
  const Row rows[] = {
      {"whole sequential week", 1.0f, {2, 1, 2, 1}, true},
      {"part week", 5.0f / 7.0f, {2, 1, 2, 1}, true},
      {"period outside the load periods", 1.0f, {2, 1, 3, 1}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    result_period_tables().definition.NPENM = 2;  // the data set's load periods
    std::vector<float> h{0.25f, 0.125f, 0.5f, 0.125f};
    for (float& x : h) x *= r.skala;
    const std::vector<float> pris{20.0f, 36.0f, 20.0f, 24.0f}, periodeflom{1.0f, 0.25f, 2.0f, 0.75f},
        fast{2.0f, 1.0f, 4.0f, 4.0f}, brutto{30.0f, 20.0f, 40.0f, 30.0f}, pumpe{1.0f, 1.5f, 3.0f, 0.5f},
        pe{4.0f, 3.0f, 5.0f, 4.0f}, pumpet{1.0f, 0.5f, 2.5f, 1.0f};
    Ukemengder u = test::Uke2{}.u();
    u.nper = 4;
    u.h = h;
    u.pris = pris;
    u.periodeflom = periodeflom;
    u.fastkraft = fast;
    u.brutto = brutto;
    u.pumpeforbruk = pumpe;
    u.priselastisk = pe;
    u.pumpet = pumpet;
    u.dataperiode = r.dataperiode;
    const Ukeutdata ut = uke12();
    const int status = SkrivDetsimUke(t, u, ut);
    if (!r.ok) {
      EXPECT_NE(status, 0);
      EXPECT_EQ(feilstatus, 1);
      EXPECT_TRUE(trace_has_error());
      continue;
    }
    ASSERT_EQ(status, 0);
    const PArray<float, 4>& store = enmres_state().enmres_period_values;
    ASSERT_EQ(store.extent(1), 2);
    for (int k = 1; k <= 2; ++k)
      for (int id = 1; id <= 12; ++id)
        EXPECT_NEAR(store(k, 12, 2, id), kForventet[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(id - 1)],
                    1e-4f)
            << "period " << k << " value " << id;
    EXPECT_EQ(feilstatus, 0);
  }
  result_period_tables().definition.NPENM = 0;
}

TEST(Lagerindeks, PriceScenariosInnerWhenMoreThanOne) {
  struct Rad {
    std::int32_t s, p, S, indeks;
  };
  const Rad rader[] = {{1, 1, 1, 1}, {3, 1, 1, 3}, {1, 1, 2, 1}, {1, 2, 2, 2}, {2, 1, 2, 3}, {3, 2, 2, 6}, {2, 3, 3, 6}};
  for (const Rad& r : rader) EXPECT_EQ(lagerindeks(r.s, r.p, r.S), r.indeks) << r.s << "," << r.p << "," << r.S;
}

// With two price scenarios the pair (2, 2) of three scenarios lands in slot
// 4 of six, and (2, 1) in slot 3: no price scenario overwrites another. With
// one price scenario scenario 2 lands in slot 2 of three and every other
// cell of the store stays 0 (the one-price-scenario layout).
TEST_F(Sluttsim, StoreIndexWithTwoPriceScenariosAgainstOne) {
  const Uke2 d;
  Ukeutdata ut;
  ut.fw = 0.5f;
  ut.forste_uke = 1;
  ut.siste_uke = 1;
  t.Uke = 1;
  t.AntScenarier = 3;
  t.Scenario = 2;

  t.PassPrisscenarier = 1;
  t.Prisscenario = 1;
  ASSERT_EQ(SkrivDetsimUke(t, d.u(), ut), 0);
  {
    const PArray<float, 4>& st = enmres_state().enmres_period_values;
    ASSERT_EQ(st.extent(3), 3);
    for (int k = 1; k <= 2; ++k)
      for (int s = 1; s <= 3; ++s)
        for (int id = 1; id <= 12; ++id)
          EXPECT_EQ(st(k, 1, s, id), s == 2 ? kForventet[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(id - 1)] : 0.0f);
  }

  reset_enmres_module();
  t.PassPrisscenarier = 2;
  Ukemengder u = d.u();
  for (std::int32_t p = 1; p <= 2; ++p) {
    t.Prisscenario = p;
    u.magasin = 100.0f * static_cast<float>(p);
    ASSERT_EQ(SkrivDetsimUke(t, u, ut), 0);
  }
  const PArray<float, 4>& st = enmres_state().enmres_period_values;
  ASSERT_EQ(st.extent(3), 6);
  for (int s = 1; s <= 6; ++s) {
    const float mag = s == 3 ? 100.0f : s == 4 ? 200.0f : 0.0f;
    EXPECT_EQ(st(1, 1, s, 3), mag) << "slot " << s;
  }
}

TEST_F(Sluttsim, DetailedOutputGetsTheStoreIndexAndItsFailureIsRecorded) {
  const Uke2 d;
  Ukeutdata ut;
  ut.forste_uke = 5;
  ut.siste_uke = 8;
  ut.detaljert = true;
  std::int32_t indeks = 0, steg = 0;
  ut.Detaljer = [&](const Ukemengder&, std::int32_t i, std::int32_t w) {
    indeks = i;
    steg = w;
    return 0;
  };
  t.AntScenarier = 2;
  t.PassPrisscenarier = 2;
  t.Scenario = 2;
  t.Prisscenario = 1;
  t.Uke = 5;
  ASSERT_EQ(SkrivDetsimUke(t, d.u(), ut), 0);
  EXPECT_EQ(indeks, 3);
  EXPECT_EQ(steg, 1);  // the week step counts from 1 at the first week

  ut.Detaljer = [](const Ukemengder&, std::int32_t, std::int32_t) { return 1; };
  EXPECT_NE(SkrivDetsimUke(t, d.u(), ut), 0);
  EXPECT_EQ(feilstatus, 1);
  ASSERT_EQ(trace_error_code(), 206);

  // Without the detailed switch the hook is not called.
  feilstatus = 0;
  ut.detaljert = false;
  EXPECT_EQ(SkrivDetsimUke(t, d.u(), ut), 0);
  EXPECT_EQ(feilstatus, 0);
}

TEST_F(Sluttsim, SetUpFlagsAndTables) {
  struct Rad {
    bool simkonveks, pqvalg2, master_arbeider;
  };
  for (const Rad r : {Rad{false, false, false}, Rad{true, true, true}}) {
    SetUp();
    KjorekontrollRecord kk;
    kk.SimKonveks = r.simkonveks ? 1 : 0;
    modell.Kjorekontroll = &kk;
    SDDPSkjema.MasterArbeider = r.master_arbeider;
    SDDPPekere.LPPerSteg = !r.simkonveks;
    int barrierer = 0, nullstilt = 0;
    Sluttsimdata.Barriere = [&] { ++barrierer; };
    Sluttsimdata.NullstillBruddsummer = [&] { ++nullstilt; };
    Sluttsimdata.Klokke = [] { return 130.5; };
    Sluttsimdata.SDDPStart = 100.0;
    Sluttsimdata.PQVALG2 = r.pqvalg2;
    Sluttsimdata.Markedsverdi = 9.0f;
    Sluttsimdata.Sluttenergi = 3.0;
    Sluttsimdata.K = 4;
    t.AntModuler = 2;
    t.AntScenarier = 3;
    t.AntPrisscenarier = 2;
    t.Iter = 7;
    t.Fkost = 5.0;
    t.Segment = 3;
    t.Fkostscen.allocate_extents({3});
    for (double& v : t.Fkostscen) v = 1.0;
    Forlengsdata.Sluttverdi = 2.0;
    Forlengsdata.TotalStartenergi = 42.5f;
    Forlengsdata.Sluttsimtabell.allocate_extents({2, 3});
    for (float& v : Forlengsdata.Sluttsimtabell) v = 8.0f;
    InitSluttsimulering(t);
    EXPECT_EQ(t.Iter, 8);
    EXPECT_EQ(t.AntProvetilstander, 3);
    EXPECT_EQ(t.Fkost, 0.0);
    for (double v : t.Fkostscen) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(Forlengsdata.Sluttverdi, 0.0);
    EXPECT_EQ(t.Segment, 1);
    EXPECT_EQ(t.PassPrisscenarier, 2);
    EXPECT_EQ(SDDPPekere.LPPerSteg, r.simkonveks);
    EXPECT_TRUE(Sluttsimdata.VidereSteg);
    EXPECT_FALSE(Sluttsimdata.ManglendeReferanse);
    EXPECT_EQ(Sluttsimdata.Markedsverdi, 0.0f);
    EXPECT_EQ(Sluttsimdata.Sluttenergi, 0.0);
    EXPECT_EQ(Sluttsimdata.TidTilSluttsim, 30.5);
    EXPECT_EQ(barrierer, r.master_arbeider ? 0 : 1);
    EXPECT_EQ(nullstilt, 1);
    for (float v : Forlengsdata.Sluttsimtabell) EXPECT_EQ(v, 0.0f);
    ASSERT_EQ(Forlengsdata.Startenergi.extent(1), 3);
    ASSERT_EQ(Forlengsdata.Startenergi.extent(2), 2);
    for (float v : Forlengsdata.Startenergi) EXPECT_EQ(v, 42.5f);
    EXPECT_EQ(Sluttsimdata.Modultabell1.extent(1), 2);
    EXPECT_EQ(Sluttsimdata.Modultabell3.extent(2), 4);
    EXPECT_EQ(Sluttsimdata.Kvektor2.extent(1), 4);
    EXPECT_EQ(utskrift, r.pqvalg2 ? "\n  Avsluttende simulering\n\n  MIP solver Cbc+Clp\n" : "\n  Avsluttende simulering\n");
    TearDown();
  }
}

// A run without MPI still times the final simulation: the clock is a
// steady one, not 0.
TEST(SluttsimKlokke, RunsWithoutMpi) {
  reset_sluttsimdata();
  ASSERT_FALSE(mpi_active());
  const double first = sluttsim_klokke();
  EXPECT_GT(first, 0.0);
  EXPECT_GE(sluttsim_klokke(), first);
  MerkSDDPStart();
  EXPECT_GE(Sluttsimdata.SDDPStart, first);
  reset_sluttsimdata();
}

TEST(Restriksjonsgrupper, MembersInListOrderAndSumsPerGroup) {
  const std::vector<Restriksjonspost> liste{
      {2, 1.0, 10.0, {7, 8}, {0.5, 0.25}},
      {1, 2.0, 20.0, {3}, {4.0}},
      {2, 4.0, 40.0, {9}, {1.5}},
      {5, 99.0, 99.0, {1}, {1.0}},  // no such group: skipped
  };
  const std::vector<Restriksjonsgruppetekst> tekster{{11.0, {}, {}}, {22.0, {}, {}}};
  const auto g = bygg_restriksjonsgrupper(liste, tekster);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].gruppe, 1);
  EXPECT_EQ(g[0].gruppe2, 1);
  EXPECT_EQ(g[0].antall, 1);
  EXPECT_EQ(g[0].medlemmer, (std::vector<std::int32_t>{3}));
  EXPECT_EQ(g[0].sum1, 2.0);
  EXPECT_EQ(g[0].verdi, 11.0);
  EXPECT_EQ(g[1].antall, 3);
  EXPECT_EQ(g[1].medlemmer, (std::vector<std::int32_t>{7, 8, 9}));
  EXPECT_EQ(g[1].verdier, (std::vector<double>{0.5, 0.25, 1.5}));
  EXPECT_EQ(g[1].sum1, 5.0);
  EXPECT_EQ(g[1].sum2, 50.0);
  EXPECT_EQ(g[1].verdi, 22.0);
}

// Floods: counted only above 0.01 over the reference, and only when the
// flood itself is positive.
TEST(Flom, CountedOnlyAboveTheReferenceMargin) {
  struct Rad {
    float flom, maks, ref;
    std::int32_t telles;
  };
  const Rad rader[] = {{3.5f, 0.02f, 0.0f, 1}, {3.5f, 0.01f, 0.0f, 0}, {3.5f, 0.005f, 0.0f, 0},
                       {0.0f, 50.0f, 0.0f, 0}, {3.5f, 50.0f, 10.0f, 1}, {3.5f, 10.0f, 10.0f, 0}};
  for (const Rad& r : rader) {
    Flompost f;
    f.flom = r.flom;
    f.maksvolum = r.maks;
    f.referanse = r.ref;
    std::string tekst;
    EXPECT_EQ(tell_flom(std::span<const Flompost>(&f, 1), 1981, 12, false, tekst), r.telles);
    EXPECT_TRUE(tekst.empty());
  }
}

// A week result with week data: the market value without price points
// subtracts C * 10 * q (C with the future cost at the last stage), with
// price points adds the sales; floods are counted always and printed only
// with -printall; the end values and the end stored energy only in the
// last week.
class Ukeres : public Sluttsim {
 protected:
  void SetUp() override {
    Sluttsim::SetUp();
    periode.antall = 3;
    SDDPPekere.Passperiode = &periode;
    SDDPSkjema.SluttsimFordelt = true;  // a worker's week: nothing stored
    t.AntScenarier = 4;
    t.AntModuler = 1;
    t.Scenario = 2;
    t.Prisscenario = 1;
    t.Uke = 12;
    magvol.allocate({1, 1, 1, 0}, {1, 4, 1, 4});
    magvol(1, 2, 1, 3) = 40.0;
    modell.magvol = &magvol;
    modell.Modulrad = rad;
    Forlengsdata.Omregningsfaktor = faktor;
    Sluttsimdata.Ukedata = [this](SDDPTilstand&, const Stegsvar&, Ukeresultatdata& u) {
      u.mengder = d.u();
      u.prispunkter = prispunkter;
      u.tilsigsaar = 1981;
      Flompost f;
      f.modulnummer = 101;
      f.navn = "Lake";
      f.flom = 3.5f;
      f.maksvolum = 50.0f;
      f.referanse = 10.0f;
      f.fylling = 40.25f;
      u.flom = {f};
      return true;
    };
    Sluttsimdata.Sluttverdi = [](SDDPTilstand&, std::span<const double>, bool full) { return full ? 11.0 : 7.0; };
  }
  Ukeperiode periode;
  PArray<double, 4> magvol;
  std::vector<std::int32_t> rad{1};
  std::vector<float> faktor{0.5f};
  Uke2 d;
  bool prispunkter = false;
};

TEST_F(Ukeres, MarketValueWithoutAndWithPricePoints) {
  Stegsvar svar;
  svar.umiddelbar = 123.5;
  svar.fremtidig = 20.0;
  t.Steg = 1;
  UkeResultat(t, svar);
  EXPECT_EQ(Sluttsimdata.Markedsverdi, -308.75f);  // 123.5 * 10 * 0.25
  Sluttsimdata.Markedsverdi = 0.0f;
  t.Steg = 3;
  UkeResultat(t, svar);
  EXPECT_EQ(Sluttsimdata.Markedsverdi, -358.75f);  // (123.5 + 20) * 10 * 0.25
  Sluttsimdata.Markedsverdi = 0.0f;
  prispunkter = true;
  t.Steg = 2;
  UkeResultat(t, svar);
  // (50 - 2) * 30 * 2.5 + (70 - 4) * 20 * 2.5
  EXPECT_EQ(Sluttsimdata.Markedsverdi, 6900.0f);
}

// The week's head terms of two scenarios (a producer whose end volume 40
// gives -1.12 and 60 gives -0.224) go to their columns of Scenariomagasin;
// the week's mean is the head-correction file's value of the week. A week
// result without head terms leaves the table alone; head terms without a
// column for the scenario are an error.
TEST_F(Ukeres, HeadTermsOfTheScenariosGiveTheWeeksMean) {
  t.AntScenarier = 2;
  t.Scenariomagasin.allocate_extents({1, 2});
  const double hd[2] = {-1.12, -0.224};
  std::vector<double> terms(1);
  Sluttsimdata.Ukedata = [&terms](SDDPTilstand&, const Stegsvar&, Ukeresultatdata& u) {
    u.hogdeledd = terms;
    return true;
  };
  Stegsvar svar;
  t.Steg = 1;
  for (std::int32_t s = 1; s <= 2; ++s) {
    t.Scenario = s;
    for (std::int32_t p = 1; p <= 2; ++p) {  // the last price scenario's terms stay
      t.Prisscenario = p;
      terms[0] = p == 2 ? hd[s - 1] : 99.0;
      UkeResultat(t, svar);
    }
  }
  ASSERT_FALSE(trace_has_error());
  EXPECT_EQ(t.Scenariomagasin(1, 1), -1.12);
  EXPECT_EQ(t.Scenariomagasin(1, 2), -0.224);
  std::vector<double> mean(1);
  SummerScenarier(2, 1, t.Scenariomagasin.span(), mean);
  EXPECT_NEAR(mean[0], -0.672, 1e-15);
  {
    test::TempDir dir(true);
    const std::vector<double> weeks{mean[0], mean[0]};
    ASSERT_EQ(SkrivSDDPUkefil(1, 1, 2, 0, weeks, std::vector<std::int32_t>{101}, "", "HKORR"), 0);
    EXPECT_NE(test::read_file(dir.file("HKORR.SDDP")).find("\n    1    -0.67200\n"), std::string::npos);
  }

  Sluttsimdata.Ukedata = [](SDDPTilstand&, const Stegsvar&, Ukeresultatdata&) { return true; };
  UkeResultat(t, svar);
  EXPECT_EQ(t.Scenariomagasin(1, 2), -0.224);
  ASSERT_FALSE(trace_has_error());

  Sluttsimdata.Ukedata = [&terms](SDDPTilstand&, const Stegsvar&, Ukeresultatdata& u) {
    u.hogdeledd = terms;
    return true;
  };
  t.Scenario = 3;
  UkeResultat(t, svar);
  EXPECT_TRUE(trace_has_error());
  EXPECT_EQ(feilstatus, 1);
}

TEST_F(Ukeres, FloodsPrintedOnlyWithPrintAll) {
  Stegsvar svar;
  t.Steg = 2;
  UkeResultat(t, svar);
  EXPECT_EQ(SDDPPekere.Flomantall, 1);
  EXPECT_TRUE(utskrift.empty());
  Sluttsimdata.PrintAll = true;
  UkeResultat(t, svar);
  EXPECT_EQ(SDDPPekere.Flomantall, 2);
  EXPECT_EQ(utskrift,
            "\n  Flom fra ikke fullt magasin:\n"
            "  Simulert aar 1981, uke nr  12, magasin    101 Lake                \n"
            "  Maksimalt volum =     50.00\n"
            "  Magasinfylling  =     40.25\n"
            "  Flom            =      3.50\n");
}

TEST_F(Ukeres, EndValuesOnlyInTheLastWeek) {
  Stegsvar svar;
  for (std::int32_t s = 1; s <= 2; ++s) {
    t.Steg = s;
    UkeResultat(t, svar);
  }
  EXPECT_EQ(Forlengsdata.Sluttverdi1, 0.0);
  EXPECT_EQ(Forlengsdata.Sluttverdi2, 0.0);
  EXPECT_EQ(Sluttsimdata.Sluttenergi, 0.0);
  t.Steg = 3;
  UkeResultat(t, svar);
  EXPECT_EQ(Forlengsdata.Sluttverdi1, 1.75);   // 0.25 * 7
  EXPECT_EQ(Forlengsdata.Sluttverdi2, 2.75);   // 0.25 * 11
  EXPECT_EQ(Sluttsimdata.Sluttenergi, 5.0);    // 0.25 * 0.5 * 40
}

// Stage 1 of a week without price points adds sum price(k) * h_k to the
// first-week price sum: 30 * 0.25 + 20 * 0.75; a later stage adds nothing.
TEST_F(Ukeres, FirstWeekPriceSumAtStageOne) {
  t.Prissum.allocate_extents({1});
  t.Steg = 1;
  UkeResultat(t, Stegsvar{});
  EXPECT_EQ(t.Prissum(1), 22.5f);
  t.Steg = 2;
  UkeResultat(t, Stegsvar{});
  EXPECT_EQ(t.Prissum(1), 22.5f);
}

// The last week values the end reservoirs with the conversion factors of
// that week read from the restriction table (type 7), not with a list set
// before: week 12 holds 0.5 GWh/Mm3, every other week 9, the list 7; by
// hand 0.25 x 0.5 x 40 = 5.
TEST_F(Ukeres, EndStoredEnergyTakesTheLastWeeksFactorsFromTheTable) {
  DynRestriksjon tabell = test::dyn_table(1, 0);
  for (std::int32_t w = 1; w <= 52; ++w) test::slot(tabell, w, 1, 4) = w == 12 ? 0.5f : 9.0f;
  Forlengsdata.Restriksjoner = &tabell;
  Forlengsdata.Omregningsfaktor = {7.0f};
  t.Steg = 3;
  UkeResultat(t, Stegsvar{});
  EXPECT_FALSE(trace_has_error());
  EXPECT_EQ(Sluttsimdata.Sluttenergi, 5.0);
  EXPECT_EQ(Forlengsdata.Omregningsfaktor, (std::vector<float>{0.5f}));
}

// Conversion factors that do not cover the modules in the last week are an
// error naming the week, not an end reservoir left out of the sum.
TEST_F(Ukeres, MissingConversionFactorsInTheLastWeekAreAnError) {
  struct Rad {
    const char* navn;
    std::int32_t tabellmoduler;  // -1: no table, the factor list as set
    std::vector<float> faktor;
    bool tomt_vindu;
  };
  const Rad rader[] = {
      {"no table and an empty list", -1, {}, false},
      {"a table of no module", 0, {}, false},
      {"a table with an empty window", 1, {}, true},
  };
  for (const Rad& r : rader) {
    SCOPED_TRACE(r.navn);
    trace_init();
    feilstatus = 0;
    Sluttsimdata.Sluttenergi = 0.0;
    DynRestriksjon tabell = test::dyn_table(std::max(r.tabellmoduler, 0), 0);
    for (std::int32_t w = 1; w <= 52 && r.tabellmoduler > 0; ++w) test::slot(tabell, w, 1, 4) = 0.5f;
    if (r.tomt_vindu) tabell.Sisteuke = 0;
    Forlengsdata.Restriksjoner = r.tabellmoduler < 0 ? nullptr : &tabell;
    Forlengsdata.Omregningsfaktor = r.faktor;
    t.Steg = 3;
    UkeResultat(t, Stegsvar{});
    EXPECT_EQ(Sluttsimdata.Sluttenergi, 0.0);
    EXPECT_EQ(feilstatus, 1);
    ASSERT_EQ(trace_errors().count(), 1);
    EXPECT_EQ(trace_errors().code(1), kFeilForlengsLosning);
    EXPECT_NE(trace_errors().text(1).find("conversion factors of the 1 modules for week 12"), std::string::npos)
        << trace_errors().text(1);
  }
  Forlengsdata.Restriksjoner = nullptr;
}

// A week-data source that fails, and per-load-period lists shorter than the
// week's load periods, are errors naming the week, the scenario and the
// list; nothing of the week is summed (no market value, no flood).
TEST_F(Ukeres, FailedOrShortWeekDataIsAnError) {
  struct Rad {
    const char* navn;
    bool feiler;
    bool prispunkter;
    bool prissum;
    std::vector<float> Uke2::*liste;  // the list cut to one value (null: none)
    const char* melding;
  };
  const Rad rader[] = {
      {"the source fails", true, false, false, nullptr, "the stage gave no week results"},
      {"prices with price points", false, true, false, &Uke2::pris, "prices for fewer than the week's 2 load periods"},
      {"gross production", false, true, false, &Uke2::brutto, "gross production for fewer"},
      {"pumping energy", false, true, false, &Uke2::pumpe, "pumping energy for fewer"},
      {"factors of the first-week price sum", false, false, true, &Uke2::h, "load-period factors for fewer"},
  };
  for (const Rad& r : rader) {
    SCOPED_TRACE(r.navn);
    trace_init();
    feilstatus = 0;
    Sluttsimdata.Markedsverdi = 0.0f;
    SDDPPekere.Flomantall = 0;
    Uke2 kort;
    if (r.liste != nullptr) (kort.*r.liste).resize(1);
    Sluttsimdata.Ukedata = [&](SDDPTilstand&, const Stegsvar&, Ukeresultatdata& u) {
      u.mengder = kort.u();
      u.prispunkter = r.prispunkter;
      Flompost f;
      f.flom = 3.5f;
      f.maksvolum = 50.0f;
      u.flom = {f};
      return !r.feiler;
    };
    if (r.prissum) t.Prissum.allocate_extents({1});
    t.Steg = 1;
    Stegsvar svar;
    svar.umiddelbar = 10.0;
    UkeResultat(t, svar);
    EXPECT_EQ(Sluttsimdata.Markedsverdi, 0.0f);
    EXPECT_EQ(SDDPPekere.Flomantall, 0);
    EXPECT_EQ(feilstatus, 1);
    ASSERT_EQ(trace_errors().count(), 1);
    EXPECT_EQ(trace_errors().code(1), kFeilForlengsLosning);
    const std::string tekst = trace_errors().text(1);
    EXPECT_NE(tekst.find("week 12, scenario 2, price scenario 1"), std::string::npos) << tekst;
    EXPECT_NE(tekst.find(r.melding), std::string::npos) << tekst;
    t.Prissum.release();
  }
}

TEST_F(Ukeres, LocalFinalSimulationStoresTheWeek) {
  SDDPSkjema.SluttsimFordelt = false;
  Sluttsimdata.Ukedata = [this](SDDPTilstand&, const Stegsvar&, Ukeresultatdata& u) {
    u.mengder = d.u();
    u.utdata.fw = 0.5f;
    u.utdata.forste_uke = 12;
    u.utdata.siste_uke = 14;
    return true;
  };
  t.PassPrisscenarier = 1;
  t.Steg = 1;
  UkeResultat(t, Stegsvar{});
  const PArray<float, 4>& st = enmres_state().enmres_period_values;
  ASSERT_TRUE(st.has_storage());
  EXPECT_EQ(st(2, 12, 2, 4), 9.0f);  // FLOM of period 2, week 12
  EXPECT_EQ(st(1, 12, 2, 1), 60.0f);
}

}  // namespace
}  // namespace vardolin
