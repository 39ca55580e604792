// Tests of the forward pass, the forward stage and the forward scenario
// solve: the cut sets bracketing the weekly price, the inflow terms in the
// cut right-hand sides, costs with the future cost at the last stage, the
// scenario split, the gathered cut use, a failing solve in the second price
// scenario, the final simulation's start energies and mean end volumes, the
// periodic weekly reservoir table, the pass's seed, one LP per stage, and a
// two-week pass over the one-reservoir stage solved by hand.
#include "sddp/forward/forward_pass.hpp"

#include <gtest/gtest.h>

#include "config/parameters/sddp_parameters.hpp"
#include "lp/bridge/bridge.hpp"
#include "lp/coin/coin_layers.hpp"
#include "sddp/seam/one_reservoir_stage.hpp"
#include "stage/stage_fixture.hpp"
#include "fixture.hpp"

namespace vardolin {
namespace {

using test::ForlengsFixture;

const std::vector<double> kPunkter{10.0, 20.0, 30.0};

TEST(ForwardSolve, BracketsOfTheWeeklyPrice) {
  // Cut set k of stage t has the constant 1000 k + 10 t + 1 in slot 1, so a
  // bracket's first right-hand side names its set. Three price points.
  struct Rad {
    std::int32_t U, steg;
    float pris;
    bool punkter;
    double w1, w2;
    std::int32_t k1, k2;  // sets of the weighted brackets (0: weight 0)
  };
  const Rad rader[] = {
      // As many price levels as points: point j is set j.
      {3, 1, 5.0f, true, 1.0, 0.0, 1, 0},     // below the first point
      {3, 1, 10.0f, true, 1.0, 0.0, 1, 0},    // at the first point
      {3, 1, 35.0f, true, 0.0, 1.0, 0, 3},    // above the last point
      {3, 1, 30.0f, true, 0.0, 1.0, 0, 3},    // at the last point
      {3, 1, 15.0f, true, 0.5, 0.5, 1, 2},    // between points 1 and 2
      {3, 1, 28.0f, true, 0.2, 0.8, 2, 3},    // between points 2 and 3
      // Nine levels before the last stage: point j is set 3j - 1.
      {9, 1, 5.0f, true, 1.0, 0.0, 2, 0},
      {9, 1, 35.0f, true, 0.0, 1.0, 0, 8},
      {9, 1, 15.0f, true, 0.5, 0.5, 2, 5},
      {9, 1, 28.0f, true, 0.2, 0.8, 5, 8},
      // Nine levels at the last stage of the pass: point j is set j again.
      {9, 2, 15.0f, true, 0.5, 0.5, 1, 2},
      {9, 2, 35.0f, true, 0.0, 1.0, 0, 3},
      // A week without price points: the first set at full weight.
      {9, 1, 35.0f, false, 1.0, 0.0, 1, 0},
  };
  for (const Rad& r : rader) {
    SCOPED_TRACE(testing::Message() << "U " << r.U << " stage " << r.steg << " price " << r.pris);
    ForlengsFixture f(1, 1, r.U, 2);
    f.t.AntSluttprisnivaa = 3;
    if (r.punkter) Forlengsdata.Prispunkter = [](std::int32_t) { return std::span<const double>(kPunkter); };
    Forlengsdata.Ukepris = [&r](std::int32_t, std::int32_t, std::int32_t) { return r.pris; };
    f.t.Steg = r.steg;
    f.t.Uke = 19 + r.steg;
    f.t.Scenario = 1;
    f.t.PassPrisscenarier = 1;
    LosForlengsScenario(f.t);
    ASSERT_EQ(f.steg.losninger.size(), 1u);
    const test::SkriptetLosning& l = f.steg.losninger[0];
    EXPECT_NEAR(l.w1, r.w1, 1e-6);
    EXPECT_NEAR(l.w2, r.w2, 1e-6);
    const double base = 10.0 * r.steg + 1.0;
    EXPECT_EQ(l.antkut1, r.k1 > 0 ? 4 : 0);
    EXPECT_EQ(l.antkut2, r.k2 > 0 ? 4 : 0);
    if (r.k1 > 0) {
      EXPECT_EQ(l.rhs1, 1000.0 * r.k1 + base);
    }
    if (r.k2 > 0) {
      EXPECT_EQ(l.rhs2, 1000.0 * r.k2 + base);
    }
  }
}

TEST(ForwardSolve, InflowTermsInTheCutRightHandSides) {
  // One inflow term (coefficient 0.5 k, the week's term 3): folded in before
  // the last week of the cut period, there the constants alone unless the
  // end is valued by stored cuts.
  struct Rad {
    std::int32_t steg, brukgamle;
    double rhs;
  };
  const Rad rader[] = {{1, 0, 1011.0 - 1.5}, {2, 0, 1021.0}, {2, 1, 1021.0 - 1.5}};
  for (const Rad& r : rader) {
    SCOPED_TRACE(testing::Message() << "stage " << r.steg << " BrukGamleKutt " << r.brukgamle);
    ForlengsFixture f(1, 1, 1, 2, 4, 1);
    f.kk.Startkuttmodus = r.brukgamle;
    f.t.Lager.Kuttlengde = 2;
    f.t.Steg = r.steg;
    f.t.Uke = 19 + r.steg;
    f.t.Scenario = 1;
    LosForlengsScenario(f.t);
    ASSERT_EQ(f.steg.losninger.size(), 1u);
    EXPECT_DOUBLE_EQ(f.steg.losninger[0].rhs1, r.rhs);
  }
}

TEST(ForwardPass, TrajectoriesAndCostsWithTheFutureCostAtTheLastStage) {
  // Two scenarios, two price scenarios, two weeks. End state = start + 10 s +
  // t - 1; stage cost 10 t + s + 0.1 p; future cost 100 t.
  ForlengsFixture f(2, 2, 1, 2);
  Forlengsdata.Klokkefro = [] { return std::uint64_t{42}; };
  ForlengsGjennomlop(f.t);
  EXPECT_EQ(f.avsluttet, 0);
  EXPECT_EQ(f.fro_trukket, (std::vector<std::uint64_t>{42}));
  EXPECT_EQ(SDDPPekere.Passperiode, &f.kutt);
  for (std::int32_t s = 1; s <= 2; ++s)
    for (std::int32_t p = 1; p <= 2; ++p) {
      EXPECT_DOUBLE_EQ(f.magvol(1, s, p, 1), 50.0 + 11.0 * s);
      EXPECT_DOUBLE_EQ(f.magvol(1, s, p, 2), 51.0 + 21.0 * s);
    }
  // Per scenario: (10 + s + 0.1 p) + (20 + s + 0.1 p + 200) over p = 1, 2.
  EXPECT_NEAR(f.t.Fkostscen(1), 464.6, 1e-9);
  EXPECT_NEAR(f.t.Fkostscen(2), 468.6, 1e-9);
  EXPECT_NEAR(f.t.Fkost, 0.5 * (464.6 + 468.6), 1e-9);
  // Only the last stage's future cost, weighted by 1/2, four trajectories.
  EXPECT_NEAR(Forlengsdata.Sluttverdi, 400.0, 1e-9);
  // One LP per solve, from the trajectory's own start reservoir.
  EXPECT_EQ(f.steg.bygg.size(), 8u);
  ASSERT_EQ(f.steg.siste_referanse.size(), 1u);
  EXPECT_EQ(f.steg.siste_referanse[0], 72.0f);
}

TEST(ForwardStage, ScenarioBlocksAndGatheredCutUse) {
  // N = 7 over P = 3: blocks 2, 2 and 3 in process order. Each solve raises
  // cut slot 2; the stage adds the block's count at price level 1.
  const std::vector<std::vector<std::int32_t>> blokker{{1, 2}, {3, 4}, {5, 6, 7}};
  for (std::int32_t r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    ForlengsFixture f(7, 1, 2, 1);
    MPIProsess.AntProsesser = 3;
    MPIProsess.ProsessNr = r;
    f.steg.slot = 2;
    f.t.Steg = 1;
    ForlengsSteg(f.t);
    std::vector<std::int32_t> losst;
    for (const auto& l : f.steg.losninger) losst.push_back(l.scenario);
    EXPECT_EQ(losst, blokker[static_cast<std::size_t>(r)]);
    EXPECT_EQ(Forlengsdata.Forstescenario, (std::vector<std::int32_t>{1, 3, 5, 8}));
    EXPECT_EQ(f.t.Lager.Kuttaktivitet(2, 1, 1), static_cast<std::int32_t>(losst.size()));
    EXPECT_EQ(f.t.Lager.Kuttaktivitet(2, 2, 1), 0);
    EXPECT_EQ(f.t.Lager.Kuttaktivitet(1, 1, 1), 0);
    EXPECT_EQ(f.t.Uke, 20);
  }
  // The final simulation solves every scenario on the process that runs it
  // and gathers no cut use.
  ForlengsFixture f(7, 1, 2, 1);
  MPIProsess.AntProsesser = 3;
  MPIProsess.ProsessNr = 1;
  f.steg.slot = 2;
  f.t.Steg = 1;
  f.t.Sluttsimulering = true;
  ForlengsSteg(f.t);
  EXPECT_EQ(f.steg.losninger.size(), 7u);
  EXPECT_EQ(f.t.Lager.Kuttaktivitet(2, 1, 1), 0);
}

TEST(ForwardPass, FailingSecondPriceScenarioKeepsTheFirst) {
  ForlengsFixture f(1, 2, 1, 2);
  f.t.Iter = 4;
  f.steg.feil.insert({1, 1, 2});
  testing::internal::CaptureStdout();
  ForlengsGjennomlop(f.t);
  const std::string ut = testing::internal::GetCapturedStdout();
  // The pass stops after the failing stage.
  EXPECT_EQ(f.avsluttet, 1);
  EXPECT_EQ(f.steg.losninger.size(), 2u);
  // Price scenario 1 keeps its end state and cost; 2 stores neither.
  EXPECT_DOUBLE_EQ(f.magvol(1, 1, 1, 1), 61.0);
  EXPECT_DOUBLE_EQ(f.magvol(1, 1, 2, 1), 0.0);
  EXPECT_NEAR(f.t.Fkostscen(1), 11.1, 1e-12);
  EXPECT_NEAR(f.t.Fkost, 11.1, 1e-12);
  EXPECT_EQ(f.feilstatus, 1);
  EXPECT_EQ(f.t.LPStatus, 5);
  ASSERT_EQ(trace_errors().count(), 1);
  EXPECT_EQ(trace_errors().code(1), 700);
  EXPECT_NE(trace_errors().text(1).find("ISTATE =     5"), std::string::npos);
  const std::string forventet =
      "\n En feil er oppst}tt under forlengs beregning:\n"
      " Statusvariabel  ISTATE =     5\n"
      " Iterasjonstelle ITERA  =     4\n"
      " Uke             JUKE   =    20\n"
      " Tilsigsscenario ITRAJ  =     1\n"
      "\n\n";
  EXPECT_EQ(ut.substr(0, forventet.size()), forventet);
  EXPECT_NE(ut.find("talprob=", forventet.size()), std::string::npos);
}

TEST(FinalSimulation, StartEnergiesMeanVolumesAndWeekResults) {
  // Cut period 2 weeks, simulation period 3 weeks (20..22).
  ForlengsFixture f(2, 1, 1, 3);
  f.kutt = Ukeperiode{20, 21, 2};
  f.kk.Simuleringsperiode = std::make_shared<Ukeperiode>(Ukeperiode{20, 22, 3});
  f.t.Sluttsimulering = true;
  f.t.Hkorrdata.allocate_bounds({1, 20}, {1, 22});
  f.t.Scenariomagasin.allocate_extents({1, 2});
  f.t.Scenariomagasin(1, 1) = 10.0;
  f.t.Scenariomagasin(1, 2) = 30.0;
  const std::vector<float> faktor{2.0f};
  std::vector<float> startvolum{0.0f};
  Forlengsdata.Omregningsfaktor = faktor;
  Forlengsdata.Startvolum = startvolum;
  Forlengsdata.Sluttsimtabell.allocate_extents({1, 2});
  std::vector<double> kostnader;
  Forlengsdata.UkeResultat = [&](SDDPTilstand&, const Stegsvar& s) { kostnader.push_back(s.umiddelbar); };
  SDDPPekere.Flomantall = 9;

  // In series: each trajectory's own start energy; the start reservoirs
  // and the total follow scenario 1.
  f.kk.SerieSimulering = -1;
  ForlengsGjennomlop(f.t);
  EXPECT_EQ(Forlengsdata.Startenergi(1, 1), 102.0f);
  EXPECT_EQ(Forlengsdata.Startenergi(2, 1), 104.0f);
  EXPECT_EQ(startvolum[0], 51.0f);
  EXPECT_EQ(Forlengsdata.TotalStartenergi, 102.0f);
  EXPECT_EQ(SDDPPekere.Flomantall, 0);
  EXPECT_EQ(SDDPPekere.Passperiode, f.kk.Simuleringsperiode.get());
  EXPECT_FALSE(Forlengsdata.Sluttsimtabell.has_storage());
  // Three weeks, both scenarios; the last stage's cost holds the future cost.
  ASSERT_EQ(kostnader.size(), 6u);
  EXPECT_NEAR(kostnader[4], 30.0 + 1.0 + 0.1 + 300.0, 1e-12);
  // The mean of the scenarios' end volumes in every simulated week.
  for (std::int32_t w = 20; w <= 22; ++w) EXPECT_EQ(f.t.Hkorrdata(1, w), 20.0);
  // No cut use is gathered.
  EXPECT_EQ(f.t.Lager.Kuttaktivitet(1, 1, 1), 0);

  // Not in series: every trajectory starts with the run's total; a pure
  // simulation leaves the weekly table alone.
  ForlengsFixture g(2, 1, 1, 2);
  g.t.Sluttsimulering = true;
  g.m.Kjorekode = 10;
  g.t.Hkorrdata.allocate_bounds({1, 20}, {1, 21});
  g.t.Scenariomagasin.allocate_extents({1, 2});
  g.t.Scenariomagasin(1, 2) = 30.0;
  Forlengsdata.TotalStartenergi = 77.0f;
  ForlengsGjennomlop(g.t);
  EXPECT_EQ(Forlengsdata.Startenergi(1, 1), 77.0f);
  EXPECT_EQ(Forlengsdata.Startenergi(2, 1), 77.0f);
  EXPECT_EQ(g.t.Hkorrdata(1, 20), 0.0);
}

// Every build of a week with head correction in use gets the week's
// terms of the table at the module's state row: the mean of the week and
// the next (-0.672 and -0.328 give -0.5), the week alone in the run's last
// week; once per stage or once per solve. Without head correction in use
// the builds get none; a table that does not cover the run is an error.
TEST(ForwardPass, EveryBuildGetsTheWeeksHeadCorrectionTerms) {
  for (const bool per_steg : {true, false}) {
    SCOPED_TRACE(per_steg ? "one LP per stage" : "one LP per solve");
    ForlengsFixture f(2, 1, 1, 2);
    SDDPPekere.LPPerSteg = per_steg;
    f.t.BrukerHkorr = true;
    f.t.Hkorrdata.allocate_bounds({1, 20}, {1, 21});
    f.t.Hkorrdata(1, 20) = -0.672;
    f.t.Hkorrdata(1, 21) = -0.328;
    f.t.Tilstandsvektor1.allocate_extents({1});
    ForlengsGjennomlop(f.t);
    ASSERT_FALSE(trace_has_error());
    ASSERT_EQ(f.steg.bygg.size(), per_steg ? 2u : 4u);
    for (std::size_t b = 0; b < f.steg.bygg.size(); ++b) {
      const double h = std::get<1>(f.steg.bygg[b]) == 20 ? -0.5 : -0.328;
      ASSERT_EQ(f.steg.hogde_ved_bygg[b].size(), 1u);
      EXPECT_DOUBLE_EQ(f.steg.hogde_ved_bygg[b][0], h);
    }

    ForlengsFixture g(2, 1, 1, 2);
    SDDPPekere.LPPerSteg = per_steg;
    g.t.Hkorrdata.allocate_bounds({1, 20}, {1, 21});
    g.t.Hkorrdata(1, 20) = -0.672;
    g.t.Tilstandsvektor1.allocate_extents({1});
    g.steg.hogdeledd = {7.0};
    ForlengsGjennomlop(g.t);
    for (const std::vector<double>& h : g.steg.hogde_ved_bygg) EXPECT_TRUE(h.empty());
  }
  ForlengsFixture f(2, 1, 1, 2);
  SDDPPekere.LPPerSteg = true;
  f.t.BrukerHkorr = true;
  f.t.Hkorrdata.allocate_bounds({1, 21}, {1, 21});
  f.t.Tilstandsvektor1.allocate_extents({1});
  ForlengsGjennomlop(f.t);
  EXPECT_TRUE(trace_has_error());
  EXPECT_EQ(f.feilstatus, 1);
  EXPECT_TRUE(f.steg.bygg.empty());
}

TEST(FinalSimulation, WeeklyTableMadePeriodic) {
  struct Rad {
    std::int32_t forste, siste_tabell, L, siste_kutt;
    std::vector<double> forventet;  // column values after the call (column w holds w before)
  };
  const Rad rader[] = {
      // From week 1: weeks after 3 repeat 1, 2, 3.
      {1, 8, 3, 8, {1, 2, 3, 1, 2, 3, 1, 2}},
      // A table from week 10: the period is numbered from its first week.
      {10, 16, 12, 16, {10, 11, 12, 10, 11, 12, 10}},
      // The last cut week before the table's end: later columns stay.
      {1, 6, 2, 4, {1, 2, 1, 2, 5, 6}},
      // The last cut week at or before the last simulated week: unchanged.
      {1, 4, 4, 3, {1, 2, 3, 4}},
  };
  for (const Rad& r : rader) {
    SCOPED_TRACE(testing::Message() << r.forste << " " << r.L << " " << r.siste_kutt);
    PArray<double, 2> h;
    h.allocate_bounds({1, r.forste}, {2, r.siste_tabell});
    for (std::int32_t w = r.forste; w <= r.siste_tabell; ++w) {
      h(1, w) = w;
      h(2, w) = -w;
    }
    PeriodiskHkorrdata(h, r.L, r.siste_kutt);
    for (std::int32_t w = r.forste; w <= r.siste_tabell; ++w) {
      EXPECT_EQ(h(1, w), r.forventet[static_cast<std::size_t>(w - r.forste)]) << "week " << w;
      EXPECT_EQ(h(2, w), -h(1, w));
    }
  }
}

TEST(ForwardPass, SeedOfThePass) {
  ForlengsFixture f(1, 1, 1, 1);
  Forlengsdata.Klokkefro = [] { return std::uint64_t{1234}; };
  EXPECT_EQ(passfro(true), 1234u);  // one process: its own clock seed
  Forlengsdata.GittFro = 99;
  ForlengsGjennomlop(f.t);
  EXPECT_EQ(f.fro_trukket, (std::vector<std::uint64_t>{99}));
  EXPECT_EQ(Forlengsdata.Fro, 99u);
}

TEST(ForwardPass, RefusesTrajectoriesShorterThanThePass) {
  // Planes 0..2 for a final simulation of three weeks: nothing is solved,
  // the run ends with error 700.
  ForlengsFixture f(1, 1, 1, 2);
  f.kk.Simuleringsperiode = std::make_shared<Ukeperiode>(Ukeperiode{20, 22, 3});
  f.t.Sluttsimulering = true;
  ForlengsGjennomlop(f.t);
  EXPECT_EQ(f.avsluttet, 1);
  EXPECT_TRUE(f.steg.losninger.empty());
  ASSERT_EQ(trace_errors().count(), 1);
  EXPECT_EQ(trace_errors().code(1), 700);
  EXPECT_EQ(f.feilstatus, 1);
}

TEST(ForwardStage, OneLpPerStage) {
  // The LP is built once per stage: week 1 from the start reservoirs, a
  // later week from the trajectory file's week before, or without
  // reference volumes outside the file's weeks. The start cut is handed
  // to the first solve on a new LP only.
  ForlengsFixture f(2, 1, 1, 3);
  SDDPPekere.LPPerSteg = true;
  f.t.MagvolFra = 20;
  f.t.MagvolTil = 21;
  f.t.Magvoldata.allocate_bounds({1, 19}, {1, 22});
  for (std::int32_t w = 19; w <= 22; ++w) f.t.Magvoldata(1, w) = 100.0 + w;
  for (std::int32_t w = 1; w <= 3; ++w) f.t.StartkuttPerSteg(w) = 3;
  ForlengsGjennomlop(f.t);
  ASSERT_EQ(f.steg.bygg.size(), 3u);
  EXPECT_EQ(f.steg.bygg[0], std::make_tuple(1, 20, false));
  EXPECT_EQ(f.steg.bygg[1], std::make_tuple(2, 21, false));
  EXPECT_EQ(f.steg.bygg[2], std::make_tuple(3, 22, true));
  // Week 21 took column 20 of the trajectory file.
  EXPECT_EQ(f.t.Referansevolum(1), 120.0f);
  ASSERT_EQ(f.steg.losninger.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(f.steg.losninger[i].iStartKutt, i % 2 == 0 ? 3 : 0) << i;
}

// Every forward build keeps the week's load periods (the whole-week
// override) in the final simulation and, while FRAMSOMSLUTTSIM is on, in
// every forward pass, whether the LP is built once per stage or per solve;
// a forward pass with FRAMSOMSLUTTSIM off builds as the backward sweep does.
TEST(ForwardPass, WholeWeekOverrideAtEveryBuild) {
  struct Case {
    bool lp_per_steg;
    std::int32_t framsomsluttsim;
    bool sluttsimulering;
    bool heluke;
  };
  const Case cases[] = {{false, -1, false, true}, {true, 0, false, false}, {true, 0, true, true},
                        {false, 0, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lp_per_steg << " " << c.framsomsluttsim << " " << c.sluttsimulering);
    ForlengsFixture f(2, 1, 1, 2);
    reset_sddp_parameters();
    SDDPParametre.FRAMSOMSLUTTSIM = c.framsomsluttsim;
    SDDPPekere.LPPerSteg = c.lp_per_steg;
    f.t.Sluttsimulering = c.sluttsimulering;
    f.steg.heluke = !c.heluke;
    ForlengsGjennomlop(f.t);
    ASSERT_FALSE(f.steg.heluke_ved_bygg.empty());
    for (const bool h : f.steg.heluke_ved_bygg) EXPECT_EQ(h, c.heluke);
  }
  reset_sddp_parameters();
}

// In series the start energies take the conversion factors of the week
// before the run's first week from the restriction table (type 7): week 19
// holds 2 GWh/Mm3, every other week 9, a factor list set before 7. By hand
// 2 x 51 and 2 x 52; the total follows scenario 1.
TEST(FinalSimulation, SeriesStartEnergiesTakeTheFactorsOfTheWeekBeforeTheRun) {
  ForlengsFixture f(2, 1, 1, 3);
  f.t.Sluttsimulering = true;
  f.kk.SerieSimulering = -1;
  DynRestriksjon tabell = test::dyn_table(1, 0);
  for (std::int32_t w = 1; w <= 52; ++w) test::slot(tabell, w, 1, 4) = w == 19 ? 2.0f : 9.0f;
  Forlengsdata.Restriksjoner = &tabell;
  Forlengsdata.Omregningsfaktor = {7.0f};
  std::vector<float> startvolum{0.0f};
  Forlengsdata.Startvolum = startvolum;
  Forlengsdata.Sluttsimtabell.allocate_extents({1, 2});
  ForlengsGjennomlop(f.t);
  EXPECT_EQ(f.avsluttet, 0);
  EXPECT_FALSE(trace_has_error());
  EXPECT_EQ(Forlengsdata.Startenergi(1, 1), 102.0f);
  EXPECT_EQ(Forlengsdata.Startenergi(2, 1), 104.0f);
  EXPECT_EQ(startvolum[0], 51.0f);
  EXPECT_EQ(Forlengsdata.TotalStartenergi, 102.0f);
}

// Start data a series final simulation lacks end the pass before its first
// stage with error 700 naming what is missing, instead of trajectories
// starting with no stored energy.
TEST(FinalSimulation, MissingSeriesStartDataIsAnError) {
  struct Rad {
    const char* navn;
    bool modulrad, startvolum, faktor;
    const char* melding;
  };
  const Rad rader[] = {
      {"no start reservoirs", true, false, true, "start reservoirs do not cover the 1 modules"},
      {"no module rows", false, true, true, "module rows or the start reservoirs"},
      {"no conversion factors", true, true, false, "conversion factors of the 1 modules for week 19"},
  };
  for (const Rad& r : rader) {
    SCOPED_TRACE(r.navn);
    ForlengsFixture f(2, 1, 1, 3);
    f.t.Sluttsimulering = true;
    f.kk.SerieSimulering = -1;
    std::vector<float> startvolum{0.0f};
    if (r.startvolum) Forlengsdata.Startvolum = startvolum;
    if (r.faktor) Forlengsdata.Omregningsfaktor = {2.0f};
    if (!r.modulrad) f.m.Modulrad = {};
    ForlengsGjennomlop(f.t);
    EXPECT_EQ(f.avsluttet, 1);
    EXPECT_TRUE(f.steg.losninger.empty());
    EXPECT_EQ(f.feilstatus, 1);
    ASSERT_EQ(trace_errors().count(), 1);
    EXPECT_EQ(trace_errors().code(1), 700);
    EXPECT_NE(trace_errors().text(1).find(r.melding), std::string::npos) << trace_errors().text(1);
  }
}

// One LP per stage: start reservoirs, or a trajectory file, that do not
// cover the modules end the pass with error 700 naming them, instead of a
// stage built on stale reference volumes.
TEST(ForwardStage, OneLpPerStageRefusesShortStartOrTrajectoryData) {
  struct Rad {
    const char* navn;
    bool startvolum;
    std::int32_t forste_rad;  // the trajectory file's first module row
    std::int32_t bygd;      // stages built before the error
    const char* melding;
  };
  const Rad rader[] = {
      {"no start reservoirs", false, 1, 0, "start reservoirs do not cover the 1 modules"},
      {"a trajectory file from module row 2", true, 2, 1, "trajectory file does not cover the 1 modules"},
  };
  for (const Rad& r : rader) {
    SCOPED_TRACE(r.navn);
    ForlengsFixture f(1, 1, 1, 3);
    SDDPPekere.LPPerSteg = true;
    if (!r.startvolum) f.m.Startvolum = {};
    f.t.MagvolFra = 20;
    f.t.MagvolTil = 22;
    f.t.Magvoldata.allocate_bounds({r.forste_rad, 19}, {2, 22});
    ForlengsGjennomlop(f.t);
    EXPECT_EQ(f.avsluttet, 1);
    EXPECT_EQ(f.steg.bygg.size(), static_cast<std::size_t>(r.bygd));
    EXPECT_EQ(f.feilstatus, 1);
    ASSERT_EQ(trace_errors().count(), 1);
    EXPECT_EQ(trace_errors().code(1), 700);
    EXPECT_NE(trace_errors().text(1).find(r.melding), std::string::npos) << trace_errors().text(1);
    SDDPPekere.LPPerSteg = false;
  }
}

class ForwardOneReservoir : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    reset_clp_layer();
    reset_solver_bridge();
    ASSERT_EQ(AAPNE_LPLOSER(""), 0);
  }
  void TearDown() override {
    LUKK_LPLOSER();
    reset_clp_layer();
    reset_solver_bridge();
  }
};

TEST_P(ForwardOneReservoir, TwoWeeksSolvedByHand) {
  // Price 10 both weeks; week 1's cut values end water at 12 (kept), week
  // 2's end-value cut at 8 (sold). Inflows 20 and 5; start 51 and 52.
  //   scenario 1: keep 71, then sell 91: costs 0 and -910 + 800;
  //   scenario 2: keep 57, then sell 62: costs 0 and -620 + 800.
  OneReservoirData d;
  d.uker = 2;
  d.forste_uke = 20;
  d.scenarier = 2;
  d.pris = {10.0, 10.0, 10.0, 10.0};
  d.nivaapris = {10.0, 10.0};
  d.tilsig = {20.0, 20.0, 5.0, 5.0};
  d.stoytilsig = {0.0, 0.0};
  d.stoyvekt = {1.0};
  OneReservoirStage stage(d);
  ASSERT_TRUE(stage.gyldig());
  ForlengsFixture f(2, 1, 1, 2, 1);
  f.t.Stegseam = &stage;
  SDDPPekere.LPPerSteg = GetParam();
  f.t.Lager.Kuttlengde = 1;
  f.t.Lager.Kuttkonst(1, 1, 1) = 1200.0;
  f.t.Lager.Kuttkoeff(1, 1, 1, 1) = 12.0;
  f.t.Lager.Kuttkonst(1, 1, 2) = 800.0;
  f.t.Lager.Kuttkoeff(1, 1, 1, 2) = 8.0;
  ForlengsGjennomlop(f.t);
  ASSERT_EQ(f.avsluttet, 0);
  EXPECT_NEAR(f.magvol(1, 1, 1, 1), 71.0, 1e-7);
  EXPECT_NEAR(f.magvol(1, 1, 1, 2), 0.0, 1e-7);
  EXPECT_NEAR(f.magvol(1, 2, 1, 1), 57.0, 1e-7);
  EXPECT_NEAR(f.magvol(1, 2, 1, 2), 0.0, 1e-7);
  EXPECT_NEAR(f.t.Fkostscen(1), -110.0, 1e-7);
  EXPECT_NEAR(f.t.Fkostscen(2), 180.0, 1e-7);
  EXPECT_NEAR(f.t.Fkost, 35.0, 1e-7);
  EXPECT_NEAR(Forlengsdata.Sluttverdi, 800.0, 1e-7);
  // Each stage's single cut binds in every solve.
  EXPECT_EQ(f.t.Lager.Kuttaktivitet(1, 1, 1), 2);
  EXPECT_EQ(f.t.Lager.Kuttaktivitet(1, 1, 2), 2);
}

INSTANTIATE_TEST_SUITE_P(LpPerSolveAndPerStage, ForwardOneReservoir, testing::Bool());

}  // namespace
}  // namespace vardolin
