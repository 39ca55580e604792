// The SDDP step's parts: the price source writing level and scenario prices
// into the price-dependent columns of a stage build (by hand on a small
// build, then through a real stage solve on the stage tests' hand-solved
// two-module week, where the source's price must reproduce the fixed-price
// optimum), the price-model data of the backward sweep, and the step's
// refusal while the model assembly has handed over no stage input, and the
// SDDP bound to the run's hooks (KjorSDDPKoblet) on the six-week reservoir
// of sddp_step_fixture.hpp, whose optimum is solved by hand, the model record
// from the driver's records, and the whole step over a handed-over week
// source of the hand-solved two-module week.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "../../sddp/realstage/real_stage_fixture.hpp"
#include "../../support/temp_dir.hpp"
#include "sddp_step_fixture.hpp"

#include "config/options/model_options.hpp"
#include "config/parameters/sddp_parameters.hpp"
#include "hydro/input/hydro_input.hpp"
#include "inflow/model/inflow_model.hpp"
#include "sddp/forward/forward_pass.hpp"
#include "price/series/price_series.hpp"
#include "market/contracts/price_series_list.hpp"
#include "market/pricedep/trinndata.hpp"
#include "market/objects/market_objects.hpp"
#include "area/records/area_records.hpp"
#include "run/driver/run_driver.hpp"
#include "run/driver/sddp_step.hpp"
#include "lp/coin/coin_layers.hpp"
#include "sddp/finalsim/final_simulation.hpp"
#include "stage/solve/solver_session.hpp"
#include "util/files/files.hpp"
#include "stage/stage_fixture.hpp"
#include "stage/stage_input_fixture.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

// A build of six columns whose price-dependent columns are: period 1 slot 1
// column 2 (sold, +), slot 2 column 4 (bought, -), period 2 slot 1 column 5.
struct Prisbygg {
  StegLPBygg bygg;
  StegLP lp;
  PArray<double, 2> punkt;  // (level 1..3, week 9..11)
  PrisRekke rekke;
  Prisbygg() {
    bygg.objektiv = {7.0F, 7.0F, 7.0F, 7.0F, 7.0F, 7.0F};
    lp.Priskolonner.forme(2, 2);
    lp.Priskolonner.sett(1, 1, 2);
    lp.Priskolonner.sett(1, 2, -4);
    lp.Priskolonner.sett(2, 1, 5);
    punkt.allocate_bounds({1, 9}, {3, 11});
    for (int k = 1; k <= 3; ++k)
      for (int w = 9; w <= 11; ++w) punkt(k, w) = 10.0 * k + w;  // level 2, week 10: 30
    rekke.PUkeFakt.allocate_bounds({1, 1}, {2, 52});
    for (int w = 1; w <= 52; ++w) {
      rekke.PUkeFakt(1, w) = 1.25F;
      rekke.PUkeFakt(2, w) = 0.75F;
    }
    rekke.Val.allocate_bounds({1, 1, 1, 1}, {2, 52, 2, 3});  // (period, week, price scenario, year)
    rekke.Val(1, 10, 2, 3) = 50.0F;
    rekke.Val(2, 10, 2, 3) = 40.0F;
  }
  // Both price slots priced as the market price itself (a = 1).
  static Prisobjektdata som_markedet() {
    Prisobjektdata o;
    o.a = {1.0F, 1.0F};
    o.b = o.c = {0.0F, 0.0F};
    o.serie = {0, 0};
    return o;
  }
};

TEST(Prisdatakilde, LevelAndScenarioPricesGoToTheSignedColumnsByHand) {
  Prisbygg b;
  Prisdatakilde kilde(b.bygg, b.lp, &b.punkt, &b.rekke);
  kilde.Objekter = Prisbygg::som_markedet();
  kilde.diskonto = [] { return 0.5F; };
  // Level 2 of week 10: 30 x 1.25 x 0.5 = 18.75 and 30 x 0.75 x 0.5 = 11.25.
  ASSERT_EQ(kilde.level(10, 2), 0);
  EXPECT_EQ(b.bygg.objektiv, (std::vector<float>{7.0F, 18.75F, 7.0F, -18.75F, 11.25F, 7.0F}));
  // Scenario 2 reads series year 3: 50 x 0.5 and 40 x 0.5.
  kilde.Scenarioaar = {1, 3};
  ASSERT_EQ(kilde.scenario(10, 2, 2), 0);
  EXPECT_EQ(b.bygg.objektiv, (std::vector<float>{7.0F, 25.0F, 7.0F, -25.0F, 20.0F, 7.0F}));
  EXPECT_EQ(std::vector<float>(kilde.siste_priser().begin(), kilde.siste_priser().end()),
            (std::vector<float>{50.0F, 40.0F}));
  // Without a discount hook the factor is 1; without load-period factors 1.
  Prisdatakilde uten(b.bygg, b.lp, &b.punkt, nullptr);
  uten.Objekter = Prisbygg::som_markedet();
  ASSERT_EQ(uten.level(11, 3), 0);  // 30 + 11
  EXPECT_EQ(b.bygg.objektiv, (std::vector<float>{7.0F, 41.0F, 7.0F, -41.0F, 41.0F, 7.0F}));
}

TEST(Prisdatakilde, RefusalsWriteNothing) {
  struct Tilfelle {
    const char* navn;
    bool punkt, rekke;
    int nivaa_uke, nivaa, scen_uke, scen, prisscen;
    int forventet_nivaa, forventet_scen;
  };
  const std::vector<Tilfelle> tabell = {
      {"no data", false, false, 10, 1, 10, 1, 1, kPrisdataMangler, kPrisdataMangler},
      {"week outside", true, true, 12, 1, 53, 1, 1, kPrisdataUtenfor, kPrisdataUtenfor},
      {"level / price scenario outside", true, true, 10, 4, 10, 1, 3, kPrisdataUtenfor, kPrisdataUtenfor},
      {"level 0 / scenario 0", true, true, 10, 0, 10, 0, 1, kPrisdataUtenfor, kPrisdataUtenfor},
  };
  for (const Tilfelle& t : tabell) {
    SCOPED_TRACE(t.navn);
    Prisbygg b;
    Prisdatakilde kilde(b.bygg, b.lp, t.punkt ? &b.punkt : nullptr, t.rekke ? &b.rekke : nullptr);
    kilde.Objekter = Prisbygg::som_markedet();
    EXPECT_EQ(kilde.level(t.nivaa_uke, t.nivaa), t.forventet_nivaa);
    EXPECT_EQ(kilde.scenario(t.scen_uke, t.scen, t.prisscen), t.forventet_scen);
    EXPECT_EQ(b.bygg.objektiv, std::vector<float>(6, 7.0F));
  }
  // A scenario beyond the year list, and a column beyond the build.
  Prisbygg b;
  Prisdatakilde kilde(b.bygg, b.lp, &b.punkt, &b.rekke);
  kilde.Objekter = Prisbygg::som_markedet();
  kilde.Scenarioaar = {1};
  EXPECT_EQ(kilde.scenario(10, 2, 2), kPrisdataUtenfor);
  b.lp.Priskolonner.sett(2, 2, -9);
  EXPECT_EQ(kilde.level(10, 2), kPrisdataUtenfor);
  EXPECT_EQ(b.bygg.objektiv, std::vector<float>(6, 7.0F));
  // A price slot of the build without an object to price it, and an
  // object whose second series the data set's list does not hold.
  b.lp.Priskolonner.sett(2, 2, 0);
  Prisobjektdata en = Prisbygg::som_markedet();
  en.a.pop_back();
  kilde.Objekter = en;
  EXPECT_EQ(kilde.level(10, 2), kPrisdataMangler);
  kilde.Objekter = Prisbygg::som_markedet();
  kilde.Objekter.serie = {0, 2};
  EXPECT_EQ(kilde.level(10, 2), kPrisdataUtenfor);
  EXPECT_EQ(b.bygg.objektiv, std::vector<float>(6, 7.0F));
}

// The objects' own prices at a level and in a scenario, by hand over the
// build above (level 2 of week 10: 30; load-period factors 1.25 and 0.75;
// scenario 2 in series year 3 with price scenario 2: 50 and 40; discount
// 0.5). Both slots hold the case's object; the data set's second series
// has the mean prices 8 and 16 in week 10 and the scenario's prices 6 and
// 10. Columns 2 (+) and 4 (-) are period 1's, column 5 (+) period 2's.
TEST(Prisdatakilde, ObjectPricesClampedSignedAndDiscountedByHand) {
  struct Tilfelle {
    const char* navn;
    float a, b, c;
    std::int32_t serie;
    float makspris;
    float niva1, niva2;  // level: the column prices of periods 1 and 2
    float scen1, scen2;  // scenario
  };
  const std::vector<Tilfelle> tabell = {
      // 30 x 1.25 x 0.5 = 18.75, 30 x 0.75 x 0.5 = 11.25; 50 x 0.5, 40 x 0.5.
      {"market price", 1.0F, 0.0F, 0.0F, 0, 1.0e6F, 18.75F, 11.25F, 25.0F, 20.0F},
      // 2 x 30 - 100 < 0 and 2 x 50 - 100 = 0, 2 x 40 - 100 < 0: nothing earned.
      {"negative price clamped to 0", 2.0F, -100.0F, 0.0F, 0, 1.0e6F, 0.0F, 0.0F, 0.0F, 0.0F},
      // 37.5, 22.5, 50 and 40 all above the cap 20: 20 x 0.5 each.
      {"cap", 1.0F, 0.0F, 0.0F, 0, 20.0F, 10.0F, 10.0F, 10.0F, 10.0F},
      // (30 + 4 + 0.5 x 8) x 1.25 x 0.5 = 23.75, (30 + 4 + 0.5 x 16) x 0.75
      // x 0.5 = 15.75; (50 + 4 + 0.5 x 6) x 0.5 = 28.5, (40 + 4 + 0.5 x 10)
      // x 0.5 = 24.5.
      {"second series", 1.0F, 4.0F, 0.5F, 2, 1.0e6F, 23.75F, 15.75F, 28.5F, 24.5F},
  };
  Prisrekkeliste liste;
  UtvidPrisrekker(liste, 2);
  liste.Antall = 2;
  PrisRekke& andre = liste.rekke(2);
  andre.Prisavsn.allocate_extents({2, 52});
  andre.Prisavsn(1, 10) = 8.0F;
  andre.Prisavsn(2, 10) = 16.0F;
  andre.Val.allocate_extents({2, 52, 2, 3});
  andre.Val(1, 10, 2, 3) = 6.0F;
  andre.Val(2, 10, 2, 3) = 10.0F;
  for (const Tilfelle& t : tabell) {
    SCOPED_TRACE(t.navn);
    Prisbygg b;
    Prisdatakilde kilde(b.bygg, b.lp, &b.punkt, &b.rekke);
    kilde.diskonto = [] { return 0.5F; };
    kilde.Scenarioaar = {1, 3};
    kilde.Objekter.a = {t.a, t.a};
    kilde.Objekter.b = {t.b, t.b};
    kilde.Objekter.c = {t.c, t.c};
    kilde.Objekter.serie = {t.serie, t.serie};
    kilde.Objekter.liste = &liste;
    kilde.Objekter.MaksPris = t.makspris;
    ASSERT_EQ(kilde.level(10, 2), 0);
    EXPECT_EQ(b.bygg.objektiv, (std::vector<float>{7.0F, t.niva1, 7.0F, -t.niva1, t.niva2, 7.0F}));
    ASSERT_EQ(kilde.scenario(10, 2, 2), 0);
    EXPECT_EQ(b.bygg.objektiv, (std::vector<float>{7.0F, t.scen1, 7.0F, -t.scen1, t.scen2, 7.0F}));
  }
}

// With price profiles per price point the level's profile replaces the
// series' factors (the hook sees them first): 30 x 2 x 0.5 = 30 and 30 x
// 3 x 0.5 = 45; a profile that does not hold the week fails the level
// with its status and writes nothing.
TEST(Prisdatakilde, PriceProfileOfTheLevelReplacesTheSeriesFactors) {
  Prisbygg b;
  Prisdatakilde kilde(b.bygg, b.lp, &b.punkt, &b.rekke);
  kilde.Objekter = Prisbygg::som_markedet();
  kilde.diskonto = [] { return 0.5F; };
  std::vector<float> sett;
  std::int32_t status = 0;
  kilde.Prisprofil = [&](std::int32_t uke, std::int32_t nivaa, std::span<float> f) {
    sett.assign(f.begin(), f.end());
    f[0] = static_cast<float>(nivaa);
    f[1] = static_cast<float>(uke) - 7.0F;
    return status;
  };
  ASSERT_EQ(kilde.level(10, 2), 0);
  EXPECT_EQ(sett, (std::vector<float>{1.25F, 0.75F}));
  EXPECT_EQ(b.bygg.objektiv, (std::vector<float>{7.0F, 30.0F, 7.0F, -30.0F, 45.0F, 7.0F}));
  Prisbygg c;
  Prisdatakilde feil(c.bygg, c.lp, &c.punkt, &c.rekke);
  feil.Objekter = Prisbygg::som_markedet();
  feil.Prisprofil = [](std::int32_t, std::int32_t, std::span<float>) { return 1; };
  EXPECT_EQ(feil.level(10, 2), 1);
  EXPECT_EQ(c.bygg.objektiv, std::vector<float>(6, 7.0F));
}

// One preference object in `m` with the parameters 2.0, 0.5 and 10.0 and
// its own series at place 2 of the data set's list; the area's series at
// place `omraade`.
void en_preferanse(Trinndata& m, std::int32_t omraade) {
  m.AntPref = 1;
  m.OmrPrisrekke = omraade;
  for (auto* a : {&m.PrefFaktorA, &m.PrefFaktorB, &m.PrefKonstant}) a->allocate_extents({1});
  m.PrefPrisrekke.allocate_extents({1});
  m.PrefFaktorA(1) = 2.0F;
  m.PrefFaktorB(1) = 0.5F;
  m.PrefKonstant(1) = 10.0F;
  m.PrefPrisrekke(1) = 2;
}

// The preference objects of the market record as the source's objects:
// parameter 1 per unit of the area's price, parameter 3 as the constant,
// parameter 2 per unit of the object's own series. With 2.0, 0.5 and 10.0,
// an area price of 30 and an own series at 20 the price is 2 x 30 + 10 +
// 0.5 x 20 = 80 (x 1.25 x 0.5 in period 1 and x 0.75 x 0.5 in period 2).
TEST(Prisdatakilde, PreferenceObjectsOfTheMarketRecord) {
  Trinndata m;
  en_preferanse(m, 1);
  Prisrekkeliste liste;
  UtvidPrisrekker(liste, 2);
  liste.Antall = 2;
  liste.rekke(2).Prisavsn.allocate_extents({2, 52});
  liste.rekke(2).Prisavsn(1, 10) = 20.0F;
  liste.rekke(2).Prisavsn(2, 10) = 20.0F;
  const Prisobjektdata o = prisobjekter_fra_marked(m, &liste, 500.0F);
  EXPECT_EQ(o.a, std::vector<float>{2.0F});
  EXPECT_EQ(o.b, std::vector<float>{10.0F});
  EXPECT_EQ(o.c, std::vector<float>{0.5F});
  EXPECT_EQ(o.serie, std::vector<std::int32_t>{2});
  EXPECT_EQ(o.MaksPris, 500.0F);

  Prisbygg b;
  b.lp.Priskolonner.forme(2, 1);
  b.lp.Priskolonner.sett(1, 1, 2);
  b.lp.Priskolonner.sett(2, 1, -5);
  Prisdatakilde kilde(b.bygg, b.lp, &b.punkt, &b.rekke);
  kilde.diskonto = [] { return 0.5F; };
  kilde.Objekter = o;
  ASSERT_EQ(kilde.level(10, 2), 0);
  EXPECT_EQ(b.bygg.objektiv, (std::vector<float>{7.0F, 50.0F, 7.0F, 7.0F, -30.0F, 7.0F}));
  // Coefficients released before the stages ask for them: no object.
  m.PrefFaktorA.release();
  EXPECT_TRUE(prisobjekter_fra_marked(m, &liste, 500.0F).a.empty());
}

// The real stage over the SDDP step fixture's two-module week with the
// price source.
struct PrisStegTest : test::RealStageFixture<test::PrisUke> {
  // The hand-solved task of the stage tests as a backward task; optimum
  // -22390 at price 30 with discount 0.5.
  double los(RealStage& steg) {
    test::Oppgave oppg = test::haandloest_oppgave();
    std::int32_t iStart = 1;
    oppg.o.kuttdata = true;
    oppg.o.iStartKutt = &iStart;
    const Stegsvar& s = oppg.los(steg);
    EXPECT_EQ(s.status, 0);
    return s.objektiv;
  }
};

TEST_F(PrisStegTest, SourcePriceReproducesTheHandSolvedFixedPriceStage) {
  PArray<double, 2> punkt;
  punkt.allocate_bounds({1, 5}, {2, 5});
  punkt(1, 5) = 20.0;
  punkt(2, 5) = 30.0;
  PrisRekke rekke;
  rekke.Val.allocate_bounds({1, 1, 1, 1}, {2, 52, 1, 1});
  rekke.Val(1, 5, 1, 1) = 30.0F;
  rekke.Val(2, 5, 1, 1) = 30.0F;
  Prisdatakilde kilde(ctx.bygg, bygg, &punkt, &rekke);
  kilde.Objekter.a = {1.0F};
  kilde.Objekter.b = kilde.Objekter.c = {0.0F};
  kilde.Objekter.serie = {0};
  RealStageSources k = sources();
  k.pris = &kilde;
  RealStage steg(records(), k);
  kilde.diskonto = [&steg] { return steg.steginndata().diskonto; };
  const std::vector<float> ref{5.0F, 2.0F};
  ASSERT_EQ(steg.ByggSteg(1, 5, ref, true), 0);
  ASSERT_EQ(bygg.Priskolonner.rader, 2);
  // Level 2 (price 30): the stage tests' optimum; level 1 (the marker
  // price 20) earns less, so the objective is higher.
  steg.SettPrisnivaa(2);
  EXPECT_NEAR(los(steg), -22390.0, 1e-3);
  steg.SettPrisnivaa(1);
  const double ved20 = los(steg);
  EXPECT_GT(ved20, -22390.0 + 1.0);
  // The series' price 30 of the scenario gives the same optimum again.
  steg.SettScenariopris(1, 1);
  EXPECT_NEAR(los(steg), -22390.0, 1e-3);
}

// A stage built for one task shape and priced, then handed a task of the
// other shape (a forward task after a backward sweep, a backward task after
// a forward pass) is rebuilt for it: the price set for the stage must hold
// in that rebuild, or the first solve of a pass earns the build's marker
// price. Hand-solved optimum at price 30: -22390 (the stage tests').
TEST_F(PrisStegTest, PriceSetBeforeATaskOfTheOtherShapeHoldsThroughTheRebuild) {
  PArray<double, 2> punkt;
  punkt.allocate_bounds({1, 5}, {2, 5});
  punkt(1, 5) = 20.0;
  punkt(2, 5) = 30.0;
  PrisRekke rekke;
  rekke.Val.allocate_bounds({1, 1, 1, 1}, {2, 52, 1, 1});
  rekke.Val(1, 5, 1, 1) = 30.0F;
  rekke.Val(2, 5, 1, 1) = 30.0F;
  Prisdatakilde kilde(ctx.bygg, bygg, &punkt, &rekke);
  kilde.Objekter.a = {1.0F};
  kilde.Objekter.b = kilde.Objekter.c = {0.0F};
  kilde.Objekter.serie = {0};
  RealStageSources k = sources();
  k.pris = &kilde;
  RealStage steg(records(), k);
  kilde.diskonto = [&steg] { return steg.steginndata().diskonto; };
  const std::vector<float> ref{5.0F, 2.0F};
  struct Rad {
    const char* hva;
    bool forst_framover;  // shape of the task the stage was built for
    bool framover;        // shape of the priced task
    bool scenario;        // the scenario's price, else level 2 (both 30)
  };
  for (const Rad r : {Rad{"forward task on a backward-shaped build", false, true, true},
                      Rad{"backward task on a forward-shaped build", true, false, false},
                      Rad{"forward task, level price", false, true, false}}) {
    SCOPED_TRACE(r.hva);
    // Fix the build's shape by a task of the first kind at the marker
    // level, then build the week anew: the build takes that shape.
    {
      test::Oppgave forst = test::haandloest_oppgave();
      forst.framover(r.forst_framover);
      ASSERT_EQ(steg.ByggSteg(1, 5, ref, true), 0);
      steg.SettPrisnivaa(1);
      ASSERT_EQ(forst.los(steg).status, 0);
    }
    ASSERT_EQ(steg.ByggSteg(1, 5, ref, true), 0);
    ASSERT_EQ(steg.steginndata().A, r.forst_framover ? 2 : 1);
    if (r.scenario) {
      steg.SettScenariopris(1, 1);
    } else {
      steg.SettPrisnivaa(2);
    }
    test::Oppgave oppg = test::haandloest_oppgave();
    oppg.framover(r.framover);
    const Stegsvar& s = oppg.los(steg);
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(steg.steginndata().A, r.framover ? 2 : 1);
    EXPECT_NEAR(s.objektiv, -22390.0, 1e-3);
  }
}

TEST(KobleForlengspriser, PointsOfAWeekAndTheScenariosWeeklyPrice) {
  Prisbygg b;  // points 10 k + w for levels 1..3 of weeks 9..11
  b.rekke.UkeV.allocate_bounds({1, 1, 1}, {52, 2, 3});  // (week, price scenario, year)
  b.rekke.UkeV(10, 2, 3) = 45.0F;
  b.rekke.UkeV(10, 1, 1) = 12.0F;
  koble_forlengspriser(&b.punkt, 3, &b.rekke, {1, 3});
  ASSERT_TRUE(Forlengsdata.Prispunkter);
  ASSERT_TRUE(Forlengsdata.Ukepris);
  const std::span<const double> p = Forlengsdata.Prispunkter(10);
  EXPECT_EQ(std::vector<double>(p.begin(), p.end()), (std::vector<double>{20.0, 30.0, 40.0}));
  EXPECT_TRUE(Forlengsdata.Prispunkter(12).empty());
  EXPECT_EQ(Forlengsdata.Ukepris(2, 2, 10), 45.0F);  // scenario 2 reads year 3
  EXPECT_EQ(Forlengsdata.Ukepris(1, 1, 10), 12.0F);
  EXPECT_EQ(Forlengsdata.Ukepris(3, 1, 10), 0.0F);   // no year for scenario 3
  EXPECT_EQ(Forlengsdata.Ukepris(1, 1, 53), 0.0F);   // week outside the series
  // One point a week or no table: no point hook; no series: no price hook.
  koble_forlengspriser(&b.punkt, 1, nullptr, {});
  EXPECT_FALSE(Forlengsdata.Prispunkter);
  EXPECT_FALSE(Forlengsdata.Ukepris);
  reset_forlengsdata();
}

// One unit of the modules at positions 1 and 3 (energy factors 2 and 0.5),
// energy points 0, 10, 20 with end values 0, 100, 150 at level 1 (water
// values 10 then 5) and 0, 50, 60 at level 2; a second unit of one point
// adds nothing. By hand at x = (3, 9, 4): E = 6 + 2 = 8, level 1 value 80,
// gradient -(10 x 2, 0, 10 x 0.5); level 2 value 40, gradient -(5 x 2, 0,
// 5 x 0.5). At x = (6, 0, 8): E = 16, value 100 + 6 x 5 = 130 and 50 + 6 x
// 1 = 56. At E = 25 the last segment goes on: 175 and 65.
TEST(SluttverdiFraEnheter, UnitCurvesAtTheUnitsStoredEnergyByHand) {
  Sluttverdidata data;
  data.AntTilstander = 2;
  data.Enheter.resize(2);
  Sluttverdienhet& e = data.Enheter[0];
  e.AntEnhetsmoduler = 2;
  e.ForsteSegment = 1;
  e.SisteSegment = 3;
  e.Modulposisjoner.allocate_bounds({1}, {2});
  e.Modulposisjoner(1) = 1;
  e.Modulposisjoner(2) = 3;
  e.Energifaktorer.allocate_bounds({1}, {2});
  e.Energifaktorer(1) = 2.0;
  e.Energifaktorer(2) = 0.5;
  e.Energipunkter.allocate_bounds({1}, {3});
  e.Energipunkter(1) = 0.0;
  e.Energipunkter(2) = 10.0;
  e.Energipunkter(3) = 20.0;
  e.Sluttverdier.allocate_bounds({1, 1}, {3, 2});
  const double v[3][2] = {{0.0, 0.0}, {100.0, 50.0}, {150.0, 60.0}};
  for (int j = 1; j <= 3; ++j)
    for (int s = 1; s <= 2; ++s) e.Sluttverdier(j, s) = v[j - 1][s - 1];
  Sluttverdienhet& tom = data.Enheter[1];
  tom.AntEnhetsmoduler = 1;
  tom.ForsteSegment = 2;
  tom.SisteSegment = 2;
  const Sluttverdivisning f = sluttverdi_fra_enheter(data);
  EXPECT_EQ(f.nivaaer, 2);
  struct Rad {
    std::vector<double> x;
    std::vector<double> verdi, G;
  };
  const std::vector<Rad> tabell = {
      {{3.0, 9.0, 4.0}, {-80.0, -40.0}, {-20.0, 0.0, -5.0, -10.0, 0.0, -2.5}},
      {{6.0, 0.0, 8.0}, {-130.0, -56.0}, {-10.0, 0.0, -2.5, -2.0, 0.0, -0.5}},
      {{10.0, 0.0, 10.0}, {-175.0, -65.0}, {-10.0, 0.0, -2.5, -2.0, 0.0, -0.5}},
  };
  for (const Rad& r : tabell) {
    std::vector<double> verdi(2, 99.0), G(6, 99.0);
    f.beregn(r.x, verdi, G);
    for (int s = 0; s < 2; ++s) EXPECT_NEAR(verdi[s], r.verdi[s], 1e-12) << r.x[0] << " level " << s + 1;
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(G[i], r.G[i], 1e-12) << r.x[0] << " entry " << i;
  }
}

TEST(FyllBaklengsPrismodell, TransitionsStartLevelAndNoModel) {
  PArray<double, 3> o;
  o.allocate_bounds({1, 1, 1}, {2, 2, 3});
  for (int w = 1; w <= 3; ++w) {
    o(1, 1, w) = 0.1 * w;
    o(1, 2, w) = 1.0 - 0.1 * w;
    o(2, 1, w) = 0.5;
    o(2, 2, w) = 0.5;
  }
  Baklengsdata b;
  fyll_baklengs_prismodell(2, o, 5, b);
  EXPECT_EQ(b.Prismodellnivaaer, 2);
  EXPECT_EQ(b.Startprisnivaa, 2);
  ASSERT_TRUE(b.Overgang);
  struct Rad {
    int k, m, uke;
    double p;
  };
  for (const Rad& r : std::vector<Rad>{{1, 2, 2, 0.8}, {1, 1, 0, 0.1}, {1, 1, 9, 0.3}, {2, 1, 2, 0.5},
                                       {3, 1, 2, 0.0}, {1, 0, 2, 0.0}}) {
    EXPECT_DOUBLE_EQ(b.Overgang(r.k, r.m, r.uke), r.p) << r.k << " " << r.m << " " << r.uke;
  }
  fyll_baklengs_prismodell(0, o, 3, b);
  EXPECT_EQ(b.Prismodellnivaaer, 0);
  EXPECT_EQ(b.Startprisnivaa, 1);
  EXPECT_FALSE(b.Overgang);
  // One price level without a transition table: the backward sweep still
  // prices its stages at that level (the week's price point), and the
  // level follows itself with certainty.
  const PArray<double, 3> ingen;
  fyll_baklengs_prismodell(1, ingen, 2, b);
  EXPECT_EQ(b.Prismodellnivaaer, 1);
  EXPECT_EQ(b.Startprisnivaa, 1);
  ASSERT_TRUE(b.Overgang);
  EXPECT_DOUBLE_EQ(b.Overgang(1, 1, 7), 1.0);
  EXPECT_DOUBLE_EQ(b.Overgang(1, 2, 7), 0.0);
}

// The driver's records of three modules (numbers 11, 12, 13) ordered 3, 1,
// 2 with two first-class modules, two simulated years, weeks 10..15.
struct Treemodulsdriver : test::Driverpost {
  Treemodulsdriver() {
    styrefil.NMOD = 3;
    d.Modulnummer = {11, 12, 13};
    d.MaksVolum = {50.0F, 0.3F, 100.0F};
    d.Modulrekkefolge = {3, 1, 2};
    d.Klasse1 = 2;
    d.Parametre.Simuleringsaar = {1981, 1982};
    d.Parametre.Startfylling = {25.0F, 0.1F, 60.0F};
    d.Kjorekontroll.Totalperiode = std::make_shared<Ukeperiode>(Ukeperiode{10, 15, 6});
    d.Prisrekke->NSCEN = 2;
    d.PrisscenPerTilstand = 2;
    d.AntPrispunkter = 4;
    d.Kuttkapasitet = 40;
    d.Radgrense = 144;
  }
};

TEST(FyllSDDPModell, CountsTablesAndTrajectoriesFromTheDriverRecords) {
  reset_model_options();
  Programvalg.nohead = -1;
  Treemodulsdriver t;
  SDDPKjoring k;
  SDDPModellister s;
  ASSERT_EQ(fyll_sddpmodell(t.d, 0, 0, k, s), 0);
  const SDDPModell& m = k.Modell;
  EXPECT_EQ(m.Kjorekontroll, &t.d.Kjorekontroll);
  EXPECT_TRUE(m.IngenHogde);
  EXPECT_FALSE(m.Hogdebryter);
  EXPECT_EQ((std::vector<std::int32_t>{m.AntModuler, m.AntTilstandsvar, m.AntScenarier, m.AntPrisscenarier,
                                       m.AntTilsigsutfall, m.AntPrisnivaa, m.Kuttkapasitet, m.AntKuttmagasin,
                                       m.AntMaalmagasin, m.Arbeidsvektorlengde}),
            (std::vector<std::int32_t>{3, 3, 2, 2, 2, 4, 40, 2, 2, 144}));
  EXPECT_EQ(std::vector<std::int32_t>(m.Kuttmoduler.begin(), m.Kuttmoduler.end()), (std::vector<std::int32_t>{3, 1}));
  EXPECT_EQ(std::vector<std::int32_t>(m.Maalmagasin.begin(), m.Maalmagasin.end()),
            (std::vector<std::int32_t>{13, 11}));
  ASSERT_EQ(m.Modulkapasitet.size(), 13u);
  EXPECT_EQ(m.Modulkapasitet[10], 50.0F);
  EXPECT_EQ(m.Modulkapasitet[11], 0.3F);
  EXPECT_EQ(m.Modulkapasitet[12], 100.0F);
  EXPECT_EQ(m.Modulvekt[10], 1.0F);
  EXPECT_EQ(m.Modulvekt[11], 0.0F);
  EXPECT_EQ(m.Modulvekt[12], 1.0F);
  // Module 1 stands at position 2, module 2 at 3, module 3 at 1.
  EXPECT_EQ(std::vector<std::int32_t>(m.Modulrad.begin(), m.Modulrad.end()), (std::vector<std::int32_t>{2, 3, 1}));
  EXPECT_EQ(m.Startvolum.size(), 3u);
  ASSERT_NE(m.magvol, nullptr);
  EXPECT_EQ(m.magvol->lower(4), 0);
  EXPECT_EQ(m.magvol->upper(4), 6);
  EXPECT_EQ(m.magvol->upper(1), 3);
  EXPECT_EQ(m.magvol->upper(2), 2);
  EXPECT_EQ(m.magvol->upper(3), 2);
  EXPECT_EQ(m.Starttilstander, nullptr);  // the assembly made none
  // The stage's own sizes win over the defaults.
  ASSERT_EQ(fyll_sddpmodell(t.d, 5, 1, k, s), 0);
  EXPECT_EQ(k.Modell.AntTilstandsvar, 5);
  EXPECT_EQ(k.Modell.AntKuttmagasin, 1);
  EXPECT_EQ(s.magvol.upper(1), 5);
  reset_model_options();
}

TEST(FyllSDDPModell, RefusesRecordsThatCannotHoldTheCounts) {
  const std::vector<std::pair<const char*, std::function<void(Treemodulsdriver&)>>> tabell = {
      {"no modules", [](Treemodulsdriver& t) { t.styrefil.NMOD = 0; }},
      {"no simulated year", [](Treemodulsdriver& t) { t.d.Parametre.Simuleringsaar.clear(); }},
      {"no total period", [](Treemodulsdriver& t) { t.d.Kjorekontroll.Totalperiode.reset(); }},
      {"short module order", [](Treemodulsdriver& t) { t.d.Modulrekkefolge.pop_back(); }},
      {"short module numbers", [](Treemodulsdriver& t) { t.d.Modulnummer.pop_back(); }},
  };
  for (const auto& [navn, endre] : tabell) {
    SCOPED_TRACE(navn);
    Treemodulsdriver t;
    endre(t);
    SDDPKjoring k;
    SDDPModellister s;
    EXPECT_EQ(fyll_sddpmodell(t.d, 0, 0, k, s), 1);
  }
}

// Without the stage input of the model assembly the step refuses with the
// driver's "not available" status and an error naming itself, after the
// master has set the start time.
TEST(KjorSDDPSteg, RefusesWithoutTheAssembledStageInput) {
  trace_init();
  test::Driverpost p;
  Driverdata& d = p.d;
  d.Master = true;
  d.Parallell = false;
  EXPECT_EQ(KjorSDDPSteg(d), kDriverIkkeTilgjengelig);
  EXPECT_GT(p.starttid, 0.0);
  EXPECT_TRUE(trace_has_error());
  trace_init();
}

// The six-week reservoir of the shared fixture must reach its hand-solved
// optimum in both bounds, write its reports and end with status 0.
TEST(KjorSDDPKoblet, SixWeekReservoirReachesTheHandSolvedOptimum) {
  test::TempDir dir(true);
  reset_files();
  reset_sluttsimdata();
  test::sjekk_seks_uker_koblet(1e-9);  // the lower bound never passes the upper
  LUKK_LPLOSER();
  reset_clp_layer();
  reset_solver_bridge();
  reset_sluttsimdata();
}

// The whole step over the handed-over two-module week of the shared
// fixture must end with status 0 and print both bounds at the hand-solved
// optimum.
TEST(KjorSDDPSteg, HandedOverStageRunsTheSDDPToMatchingBounds) {
  test::EnProsessSteg r(6, reset_clp_layer);
  r.kjor(test::kToModulOptimum);
}

// One preference object on the area's series 3 (en_preferanse) and the
// area's one market object, of the rationing category 40 at 3000.
void preferanse_med_rasjonering(Driverdata& d) {
  en_preferanse(*d.Marked, 3);
  d.Omraade->Omraader.resize(1);
  d.Omraade->GjeldendeOmraade = 1;
  Markedsobjekter& liste = d.Omraade->omraade(1).Objekter;
  liste.Kapasitet = liste.AntallLest = liste.Antall = 1;
  liste.Objekter.resize(1);
  liste.objekt(1).KATNR = 40;
  liste.objekt(1).Pris = std::make_unique<Trinnserie>();
  liste.objekt(1).Pris->Antall = 1;
  liste.objekt(1).Pris->Sluttuker = {52};
  liste.objekt(1).Pris->Verdier = {3000.0F};
}

// The step hands the price source the market record's preference objects
// (parameters 1, 3 and 2 as a, b and c, the object's own series, the
// area's series) and bounds their prices by the price of the area's
// rationing object (3000); the SDDP state learns that bound too.
TEST(KjorSDDPSteg, PricesThePreferenceObjectsUpToTheRationingPrice) {
  test::EnProsessSteg r(6, reset_clp_layer);
  Driverdata& d = r.t.d;
  preferanse_med_rasjonering(d);
  SDDPParametre.NODEPRISPROFIL = -1;
  r.kjor(test::kToModulOptimum);
  ASSERT_TRUE(d.SDDPSteg && d.SDDPSteg->Pris);
  // With NODEPRISPROFIL the level's factors come from the profiles per
  // price point, which here hold no week: a level would fail, not keep the
  // series' factors.
  ASSERT_TRUE(d.SDDPSteg->Pris->Prisprofil);
  std::vector<float> f{1.0F, 1.0F};
  EXPECT_NE(d.SDDPSteg->Pris->Prisprofil(5, 1, f), 0);
  const Prisobjektdata& o = d.SDDPSteg->Pris->Objekter;
  EXPECT_EQ(o.a, std::vector<float>{2.0F});
  EXPECT_EQ(o.b, std::vector<float>{10.0F});
  EXPECT_EQ(o.c, std::vector<float>{0.5F});
  EXPECT_EQ(o.serie, std::vector<std::int32_t>{2});
  EXPECT_EQ(o.prisserie, 3);
  EXPECT_EQ(o.liste, &d.Omraade->Prisrekker);
  EXPECT_EQ(o.MaksPris, 3000.0F);
  ASSERT_TRUE(d.SDDPSteg->Kjoring.Modell.Objektpris);
  EXPECT_EQ(d.SDDPSteg->Kjoring.Modell.Objektpris(), 3000.0F);
}

// "-kalib" on a run with a preference object: the run's binding of the
// calibration copy in the loop, the backward sweep and the final
// simulation. The pass's table takes the step prices at the preference
// object's positions (each load period's position 2 of interval 1); the
// copy writes them back there, and nowhere else, over prices changed in
// between. Without "-kalib" nothing is bound and nothing is missing.
TEST(KjorSDDPSteg, CalibrationCopiesThePreferenceStepPricesBack) {
  for (const bool kalib : {true, false}) {
    SCOPED_TRACE(kalib ? "-kalib" : "without -kalib");
    test::EnProsessSteg r(6, reset_clp_layer);
    Driverdata& d = r.t.d;
    preferanse_med_rasjonering(d);
    d.Kjorekontroll.Kalibrering = kalib ? -1 : 0;
    // The market step record: one interval, the area's load periods, three
    // positions per column.
    Trinndata& mk = *d.Marked;
    const std::int32_t L = std::max(d.Omraade->AntallLastperioder, 1);
    mk.NPRE = 1;
    mk.AntAvsnitt = L;
    mk.Pris.allocate_extents({3, L, 1});
    mk.Plass.allocate_extents({1, L, 1});
    for (std::int32_t j = 1; j <= L; ++j) {
      mk.Plass(1, j, 1) = 2;
      mk.Pris(1, j, 1) = 7.0F;
      mk.Pris(2, j, 1) = 40.0F + 1.25F * static_cast<float>(j);
      mk.Pris(3, j, 1) = 3.0F;
    }
    r.kjor(test::kToModulOptimum);
    ASSERT_TRUE(d.SDDPSteg);
    SDDPKjoring& k = d.SDDPSteg->Kjoring;
    EXPECT_TRUE(ubundne_sddp_rutiner(k, false).empty());
    EXPECT_EQ(static_cast<bool>(k.Loop.KopierTilsigsmodell), kalib);
    EXPECT_EQ(static_cast<bool>(k.Baklengs.KopierTilsigsmodell), kalib);
    EXPECT_EQ(static_cast<bool>(Sluttsimdata.KopierTilsigsmodell), kalib);
    if (!kalib) continue;
    ASSERT_EQ(k.Modell.Kal_prispunkter, 1);
    ASSERT_EQ(k.Modell.Kal_segmenter, 1);
    ASSERT_TRUE(static_cast<bool>(k.Modell.Kalibreringsverdi));
    SDDPTilstand& t = k.Tilstand;
    t.Kalibreringstabell.allocate_extents({1, L, 1});
    for (std::int32_t j = 1; j <= L; ++j) t.Kalibreringstabell(1, j, 1) = k.Modell.Kalibreringsverdi(1, j, 1);
    const std::vector<std::pair<const char*, std::function<void()>>> kopier{
        {"loop", [&] { k.Loop.KopierTilsigsmodell(t); }},
        {"backward sweep", [&] { k.Baklengs.KopierTilsigsmodell(); }},
        {"final simulation", [&] { Sluttsimdata.KopierTilsigsmodell(t); }},
    };
    for (const auto& [hvor, kopi] : kopier) {
      SCOPED_TRACE(hvor);
      for (std::int32_t j = 1; j <= L; ++j) {
        mk.Pris(1, j, 1) = 8.0F;
        mk.Pris(2, j, 1) = 99.0F;
      }
      kopi();
      for (std::int32_t j = 1; j <= L; ++j) {
        EXPECT_EQ(mk.Pris(2, j, 1), 40.0F + 1.25F * static_cast<float>(j)) << j;
        EXPECT_EQ(mk.Pris(1, j, 1), 8.0F) << j;
        EXPECT_EQ(mk.Pris(3, j, 1), 3.0F) << j;
      }
    }
  }
}

// The routines a bound run must have, by what the run asks for: nothing
// bound names every routine of a one-process run, a parallel run adds the
// master and worker loops, "-kalib" with preference objects the three
// calibration copies, the export to the short-term model the backward
// sweep's cut store, more than one price level the forward pass's points.
TEST(UbundneSDDPRutiner, NamesTheRoutinesTheRunAsksFor) {
  reset_sluttsimdata();
  reset_forlengsdata();
  const std::vector<std::string> alltid{"SDDPUtenMaster",
                                        "SkrivKuttOgRapporter",
                                        "SjekkHogdekorreksjon",
                                        "Loop.BaklengsGjennomlop",
                                        "Loop.ForlengsGjennomlop",
                                        "Loop.LagTilleggstilstander",
                                        "Loop.InitSluttsimulering",
                                        "Loop.ForberedForlengs",
                                        "Loop.SkrivIterasjonsstatistikk",
                                        "Sluttsimdata.Ukedata",
                                        "Sluttsimdata.SummerBrudd",
                                        "Sluttsimdata.NullstillBruddsummer",
                                        "Sluttsimdata.Sluttverdi",
                                        "Forlengsdata.UkeResultat"};
  struct Case {
    const char* what;
    std::function<void(SDDPKjoring&, KjorekontrollRecord&)> set;
    bool parallell;
    std::vector<std::string> extra;
  };
  const std::vector<Case> cases{
      {"one process", [](SDDPKjoring&, KjorekontrollRecord&) {}, false, {}},
      {"several processes", [](SDDPKjoring&, KjorekontrollRecord&) {}, true, {"SDDPMaster", "SDDPArbeider"}},
      {"-kalib with a preference object",
       [](SDDPKjoring& k, KjorekontrollRecord& c) {
         c.Kalibrering = -1;
         k.Modell.Kal_prispunkter = 1;
       },
       false,
       {"Loop.KopierTilsigsmodell", "Baklengs.KopierTilsigsmodell", "Sluttsimdata.KopierTilsigsmodell"}},
      {"-kalib without preference objects", [](SDDPKjoring&, KjorekontrollRecord& c) { c.Kalibrering = -1; }, false,
       {}},
      {"export to the short-term model", [](SDDPKjoring& k, KjorekontrollRecord&) { k.Modell.TavoUttak = true; },
       false, {"Baklengs.TavoLagreKutt"}},
      {"two price levels", [](SDDPKjoring& k, KjorekontrollRecord&) { k.Modell.AntPrisnivaa = 2; }, false,
       {"Forlengsdata.Prispunkter"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto k = std::make_unique<SDDPKjoring>();
    KjorekontrollRecord kontroll;
    k->Modell.Kjorekontroll = &kontroll;
    c.set(*k, kontroll);
    std::vector<std::string> want = alltid;
    // The master and worker loops follow the pass routines; the others
    // come last.
    want.insert(c.parallell ? want.begin() + 3 : want.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(ubundne_sddp_rutiner(*k, c.parallell), want);
  }
}

// A run whose inflow years are not simulated in series starts every final-
// simulation trajectory with the run's total start energy of step 28: the
// energy equivalents of the week before the first (2 and 0.5 GWh/Mm3 in the
// restriction table) times the start reservoirs 6 and 2 Mm3, by hand 13 GWh.
// The mean end reservoir printed is the end reservoirs valued alike.
TEST(KjorSDDPSteg, ParallelRunStartsEveryTrajectoryWithTheRunsStartEnergy) {
  test::EnProsessSteg r(6, reset_clp_layer);
  Driverdata& d = r.t.d;
  d.Kjorekontroll.SerieSimulering = 0;
  std::vector<float> ekv(2, 0.0F);
  ASSERT_EQ(Startenergi(d.Modell->DynRestriksjon, 2, 4, d.Parametre.Startfylling, ekv, d.Startenergi), 0);
  ASSERT_NEAR(d.Startenergi, 13.0, 1e-6);
  std::vector<float> start;
  std::vector<double> slutt;
  Forlengsdata.UkeResultat = [&](SDDPTilstand& t, const Stegsvar& svar) {
    if (t.Steg == 1) start.push_back(Forlengsdata.Startenergi(t.Scenario, t.Prisscenario));
    if (t.Steg == SDDPPekere.Passperiode->antall)
      slutt.push_back(2.0 * (*t.modell->magvol)(1, t.Scenario, t.Prisscenario, t.Steg) +
                      0.5 * (*t.modell->magvol)(2, t.Scenario, t.Prisscenario, t.Steg));
    UkeResultat(t, svar);
  };
  const test::Stegkjoring k = r.kjor(test::kToModulOptimum);
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(start[0], 13.0F);
  ASSERT_EQ(slutt.size(), 1u);
  EXPECT_NEAR(test::tall_etter(k.ut, "Midlere simulert sluttmagasin       :"), slutt[0], 0.005) << k.ut;
}

}  // namespace
}  // namespace vardolin

namespace vardolin {
namespace {

// The short-term export's module links: the series of each module's two
// inflow links as model positions, and its mean inflow from the links
// that have one.
TEST(TavoModulkoblinger, SeriesPositionsAndMeanInflow) {
  Hydroinndata h;
  h.AntModulerTotalt = 3;
  h.ModulTilsigskobling.resize(3);
  auto link = [&h](int m, int slot, std::int32_t rad, double ref) {
    h.kobling(m).slot(slot).Rad = rad;
    h.kobling(m).slot(slot).Referanse = ref;
  };
  link(1, kSlotRegulert, 2, 100.0);  // catalogue row 2: position 1
  link(1, kSlotUregulert, 4, 7.5);   // row 4: position 2
  link(2, kSlotRegulert, 3, 40.0);   // row 3 has no position: left out
  link(2, kSlotUregulert, 2, 5.0);
  // module 3: no links
  Tilsigsmodelldata tm;
  tm.Serieposisjon.allocate_extents({4});
  tm.Serieposisjon(1) = 0;
  tm.Serieposisjon(2) = 1;
  tm.Serieposisjon(3) = 0;
  tm.Serieposisjon(4) = 2;

  struct Case {
    const char* what;
    const Hydroinndata* hydro;
    std::int32_t M;
    std::vector<std::int32_t> regulert, uregulert;
    std::vector<float> verdi;
  };
  const Case cases[] = {
      {"every module of the set", &h, 3, {1, 0, 0}, {2, 1, 0}, {107.5F, 5.0F, 0.0F}},
      {"more modules than the set", &h, 4, {1, 0, 0, 0}, {2, 1, 0, 0}, {107.5F, 5.0F, 0.0F, 0.0F}},
      {"no hydro set", nullptr, 2, {0, 0}, {0, 0}, {0.0F, 0.0F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::int32_t> r{9}, u{9};
    std::vector<float> v{9.0F};
    tavo_modulkoblinger(c.hydro, tm, c.M, r, u, v);
    EXPECT_EQ(r, c.regulert);
    EXPECT_EQ(u, c.uregulert);
    EXPECT_EQ(v, c.verdi);
  }
}

}  // namespace
}  // namespace vardolin
