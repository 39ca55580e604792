// Tests of the backward sweep, stage and problem solves against the scripted
// stage of fake_stage.hpp: the cut of the week before exact at its trial
// state (hand-computed), stage 1's backward cost and first-week water values
// without cuts, a failed solve, the end-value cuts and the level mapping of
// the last stage, the stored cuts of the last week, the extra-trial-state
// sweep, the price-level calls and the trial volumes kept for the
// short-term export's weeks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fake_stage.hpp"
#include "sddp/backward/backward_stage.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

using test::BaklengsOppsett;

// Runs stage s of the set-up on its own.
void run_stage(BaklengsOppsett& o, std::int32_t s, std::int32_t W) {
  baklengs_klargjor(o.t, o.b);
  o.b.Sistesteg = W;
  o.t.Steg = s;
  BaklengsSteg(o.t, o.b);
}

TEST(BaklengsSteg, CutOfTheWeekBeforeIsExactAtItsTrialState) {
  BaklengsOppsett o(2, 2, 1, 1, 6);
  run_stage(o, 2, 2);
  ASSERT_FALSE(trace_has_error());
  EXPECT_EQ(o.t.Lager.AntKutt(1), 2);
  // Problem 1: trial volumes (12.5, 22.5), inflow history 6; by hand:
  // sum w_n obj_n = 0.25 * 76 + 0.75 * 59.5 = 63.625, start-up sum -0.525.
  const KuttLager& s = o.t.Lager;
  EXPECT_NEAR(s.Kuttkoeff(1, 1, 1, 1), 3.875, 1e-12);
  EXPECT_NEAR(s.Kuttkoeff(2, 1, 1, 1), 4.875, 1e-12);
  EXPECT_NEAR(s.Kuttkoeff(3, 1, 1, 1), -0.0875, 1e-12);
  EXPECT_NEAR(s.Kuttkoeff(4, 1, 1, 1), 0.35, 1e-12);
  EXPECT_NEAR(s.Kuttkonst(1, 1, 1), 220.7, 1e-11);
  // Both problems: constant - coefficients x (volumes, history) equals the
  // weighted objective plus the start-up sum.
  for (std::int32_t j = 1; j <= 2; ++j) {
    const double x1 = 12.0 + j - 1 + 0.5, x2 = 22.0 + j - 1 + 0.5, h = 5.0 * j + 1.0;
    double want = 0.0, start = 0.0;
    for (std::int32_t n = 1; n <= 2; ++n) {
      const double w = n == 1 ? 0.25 : 0.75;
      want += w * (100.0 * 2 + 10.0 + 7.0 * j + 3.0 + n - (3.0 + 0.5 * n) * x1 - (4.0 + 0.5 * n) * x2);
      start -= w * 0.3 * n;
    }
    const double at = s.Kuttkonst(j, 1, 1) - s.Kuttkoeff(1, j, 1, 1) * x1 - s.Kuttkoeff(2, j, 1, 1) * x2 -
                      s.Kuttkoeff(3, j, 1, 1) * h;
    EXPECT_NEAR(at, want + start, 1e-10) << j;
    EXPECT_EQ(s.Kuttaktivitet(j, 1, 1), 10);
  }
  EXPECT_EQ(o.steg.bygg.size(), 1u);
  EXPECT_EQ(o.steg.bygg[0].second, 21);
  // The backward build merges the week's load periods where the run does
  // (no whole-week override).
  EXPECT_EQ(o.steg.heluke_ved_bygg, std::vector<bool>{false});
}

// With head correction in use the stage build gets each module's term of
// the week at the module's state row (here module 1 at row 2 and module 2
// at row 1): the last week of the run its own terms, the week before the
// mean of the two weeks.
TEST(BaklengsSteg, TheBuildGetsTheWeeksHeadCorrectionTerms) {
  BaklengsOppsett o(2, 2, 1, 1, 6);
  o.modulrad = {2, 1};
  Ukeperiode total{20, 21, 2};
  SDDPPekere.Totalperiode = &total;
  o.t.BrukerHkorr = true;
  o.t.Hkorrdata.allocate_bounds({1, 20}, {2, 21});
  o.t.Hkorrdata(1, 20) = -0.672;
  o.t.Hkorrdata(1, 21) = -0.328;
  o.t.Hkorrdata(2, 20) = -1.0;
  o.t.Hkorrdata(2, 21) = -3.0;
  o.t.Tilstandsvektor1.allocate_extents({3});
  run_stage(o, 2, 2);
  run_stage(o, 1, 2);
  ASSERT_FALSE(trace_has_error());
  ASSERT_EQ(o.steg.hogde_ved_bygg.size(), 2u);
  EXPECT_EQ(o.steg.hogde_ved_bygg[0], (std::vector<double>{-3.0, -0.328, 0.0}));
  EXPECT_EQ(o.steg.hogde_ved_bygg[1], (std::vector<double>{-2.0, -0.5, 0.0}));
  SDDPPekere.Totalperiode = nullptr;
}

TEST(BaklengsGjennomlop, StageOneGivesBackwardCostFromTheStartLevelAndWaterValuesOnly) {
  BaklengsOppsett o(1, 2, 2, 2, 4);
  o.b.Prismodellnivaaer = 2;
  o.b.Overgang = [](std::int32_t, std::int32_t, std::int32_t) { return 0.5; };
  o.b.Startprisnivaa = 2;
  BaklengsGjennomlop(o.t, o.b);
  ASSERT_FALSE(trace_has_error());
  // By hand: price scenario 1 gives 15.375, price scenario 2 gives 15.0.
  EXPECT_NEAR(o.t.Kkost, 30.375, 1e-12);
  EXPECT_NEAR(o.t.Startvannverdi(1, 1, 0), 2.875f, 1e-6);
  EXPECT_NEAR(o.t.Startvannverdi(2, 1, 0), 3.875f, 1e-6);
  EXPECT_EQ(o.t.Lager.AntKutt(1), 0);
  // One trial state at stage 1: E problems per level, two levels, two noise levels.
  EXPECT_EQ(o.steg.losninger.size(), 8u);
  EXPECT_EQ(o.steg.prisnivaa_kall, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(o.t.Steg, 0);
}

TEST(BaklengsSteg, FailedSolveLeavesItsConstantUnformedAndTheOthersSolved) {
  BaklengsOppsett o(2, 3, 1, 1, 6);
  o.t.Iter = 4;
  o.steg.feil[{2, 1}] = 5;
  for (std::int32_t p = 1; p <= 3; ++p) o.t.LokalKuttkonst(p) = -777.0;
  testing::internal::CaptureStdout();
  run_stage(o, 2, 2);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string want =
      "\n"
      " En feil er oppst}tt under baklengs beregning:\n"
      " Statusvariabel  ISTATE =     5\n"
      " Iterasjonstelle ITERA  =     4\n"
      " Uke             JUKE   =    21\n"
      " Tilsigsscenario ITRAJ  =     2\n"
      " Prisniv}        IPSLUTT=     1\n"
      " St|yniv} tilsig ISTOY  =     1\n"
      "\n";
  EXPECT_EQ(out, want);
  EXPECT_EQ(o.status, 1);
  ASSERT_EQ(trace_errors().count(), 1);
  EXPECT_EQ(trace_errors().code(1), kFeilBaklengs);
  EXPECT_EQ(trace_errors().text(1).substr(0, 77),
            " En feil er oppst}tt under baklengs beregning: Statusvariabel  ISTATE =     5");
  EXPECT_NE(o.t.LokalKuttkonst(1), -777.0);
  EXPECT_EQ(o.t.LokalKuttkonst(2), -777.0);
  EXPECT_NE(o.t.LokalKuttkonst(3), -777.0);
  // Scenario 2 stops at its failed noise level; 1 and 3 solve both.
  std::int32_t per[4] = {0, 0, 0, 0};
  for (const auto& l : o.steg.losninger) ++per[l.scenario];
  EXPECT_EQ(per[1], 2);
  EXPECT_EQ(per[2], 1);
  EXPECT_EQ(per[3], 2);
}

TEST(BaklengsGjennomlop, EndValueCutsAndLevelMappingOfTheLastStage) {
  BaklengsOppsett o(2, 2, 1, 3, 6);
  o.t.AntSluttprisnivaa = 1;
  o.b.Prismodellnivaaer = 3;
  o.b.Overgang = [](std::int32_t, std::int32_t m, std::int32_t) { return m == 1 ? 1.0 : 0.0; };
  o.b.Sluttverdi.nivaaer = 1;
  o.b.Sluttverdi.beregn = [](std::span<const double> x, std::span<double> v, std::span<double> G) {
    v[0] = 1000.0 - 2.0 * x[0] - 3.0 * x[1];
    G[0] = -2.0;
    G[1] = -3.0;
    for (std::size_t i = 2; i < x.size(); ++i) G[i] = 0.0;
  };
  BaklengsGjennomlop(o.t, o.b);
  ASSERT_FALSE(trace_has_error());
  const KuttLager& s = o.t.Lager;
  EXPECT_EQ(s.AntKutt(2), 2);
  // Trial end volumes of scenario k at week 2: (10 + k + 2.5, 20 + k + 2.5).
  for (std::int32_t k = 1; k <= 2; ++k) {
    EXPECT_DOUBLE_EQ(s.Kuttkoeff(1, k, 1, 2), 2.0);
    EXPECT_DOUBLE_EQ(s.Kuttkoeff(2, k, 1, 2), 3.0);
    EXPECT_DOUBLE_EQ(s.Kuttkoeff(3, k, 1, 2), 0.0);
    EXPECT_DOUBLE_EQ(s.Kuttkonst(k, 1, 2), 1000.0);
  }
  // Every level of the last stage reads the cuts of end level 1, no inflow terms.
  std::int32_t last_stage = 0;
  for (const auto& l : o.steg.losninger) {
    if (l.steg != 2) continue;
    ++last_stage;
    ASSERT_EQ(l.antkut, 2);
    EXPECT_DOUBLE_EQ(l.hoyreside[0], 1000.0) << l.nivaa;
    EXPECT_DOUBLE_EQ(l.hoyreside[1], 1000.0) << l.nivaa;
  }
  EXPECT_EQ(last_stage, 3 * 2 * 2);
  // Scores: aged once (10 - 1), slot 1 bound in every one of the 12 solves.
  EXPECT_EQ(s.Kuttaktivitet(1, 1, 2), 9 + 12);
  EXPECT_EQ(s.Kuttaktivitet(2, 1, 2), 9);
  // Stage 1 reads week 1's cuts at its own level with the inflow terms folded in.
  bool checked = false;
  for (const auto& l : o.steg.losninger) {
    if (l.steg != 1 || l.nivaa != 3) continue;
    const double inflow = 10.0 * 1 + l.stoy;  // scenario 1, entry 1
    EXPECT_NEAR(l.hoyreside[0], s.Kuttkonst(1, 3, 1) - s.Kuttkoeff(3, 1, 3, 1) * inflow, 1e-12);
    checked = true;
  }
  EXPECT_TRUE(checked);
  EXPECT_EQ(o.steg.bygg, (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 21}, {1, 20}}));
}

TEST(BaklengsGjennomlop, StoredCutsOfTheLastWeekAreKeptAndRead) {
  BaklengsOppsett o(2, 1, 1, 3, 4);
  o.kk.Startkuttmodus = 1;
  o.b.Prismodellnivaaer = 3;
  o.b.Overgang = [](std::int32_t, std::int32_t, std::int32_t) { return 1.0 / 3.0; };
  o.b.Sluttverdi.nivaaer = 1;
  bool called = false;
  o.b.Sluttverdi.beregn = [&called](std::span<const double>, std::span<double>, std::span<double>) { called = true; };
  o.t.Lager.AntKutt(2) = 1;
  o.t.Lager.Kuttkonst(1, 3, 2) = 50.0;
  o.t.Lager.Kuttkoeff(3, 1, 3, 2) = 2.0;  // inflow coefficient
  BaklengsGjennomlop(o.t, o.b);
  EXPECT_FALSE(called);
  EXPECT_EQ(o.t.Lager.AntKutt(2), 1);
  for (const auto& l : o.steg.losninger) {
    if (l.steg != 2 || l.nivaa != 3) continue;
    EXPECT_DOUBLE_EQ(l.hoyreside[0], 50.0 - 2.0 * (10.0 + l.stoy));
  }
}

TEST(BaklengsGjennomlop, ExtraTrialStateSweepKeepsWaterValuesAndReadsTheMappedHistory) {
  BaklengsOppsett o(2, 2, 1, 1, 6);
  PArray<std::int32_t, 2> extra;
  extra.allocate_extents({2, 2});
  extra(1, 2) = 2;
  extra(2, 2) = 1;
  extra(1, 1) = 1;
  extra(2, 1) = 1;
  o.b.Tilleggsscenario = &extra;
  o.t.Stoppet = true;
  o.t.Startvannverdi(1, 1, 0) = 7.0f;
  BaklengsGjennomlop(o.t, o.b);
  EXPECT_FLOAT_EQ(o.t.Startvannverdi(1, 1, 0), 7.0f);
  // Stage 2 (2 trial states x 2 noise levels) reads the histories 2 and 1.
  const std::vector<std::int32_t> want{2, 2, 1, 1, 1, 1};
  EXPECT_EQ(o.steg.tilsig_h, want);
}

TEST(BaklengsSteg, FailedBuildIsAnErrorAndSolvesNothing) {
  BaklengsOppsett o(2, 2, 1, 1, 6);
  o.steg.byggstatus = 3;
  testing::internal::CaptureStdout();
  run_stage(o, 2, 2);
  (void)testing::internal::GetCapturedStdout();
  EXPECT_EQ(trace_error_code(), kFeilBaklengs);
  EXPECT_TRUE(o.steg.losninger.empty());
  EXPECT_EQ(o.t.Lager.AntKutt(1), 0);
}

// The store starts at week 20: a "-tavokutt" value names the store's week
// index (the stage), not the absolute week; 0 names the first stage.
TEST(BaklengsSteg, TrialVolumesOfTheExportWeeksFollowTheStoreIndex) {
  BaklengsOppsett o(4, 2, 1, 1, 6);
  o.m.TavoUttak = true;
  const std::vector<std::int32_t> uker{2, 0, 21};  // stage 2, stage 1, an absolute week
  o.b.Tavouker = uker;
  o.t.TavoKuttdata.allocate_extents({3, 6, 1, 3});
  run_stage(o, 3, 4);  // forms the cuts of stage 2 (week 21)
  run_stage(o, 2, 4);  // forms the cuts of stage 1 (week 20)
  ASSERT_FALSE(trace_has_error());
  const PArray<double, 4>& d = o.t.TavoKuttdata;
  for (std::int32_t j = 1; j <= 2; ++j) {
    for (std::int32_t l = 1; l <= 3; ++l) {
      // magvol(l, j, 1, w) = 10 l + j + 0.5 + w at the slot of trial state j.
      EXPECT_DOUBLE_EQ(d(l, j, 1, 1), 10.0 * l + j + 0.5 + 2.0) << l << ' ' << j;
      EXPECT_DOUBLE_EQ(d(l, j, 1, 2), 10.0 * l + j + 0.5 + 1.0) << l << ' ' << j;
      EXPECT_EQ(d(l, j, 1, 3), 0.0) << l << ' ' << j;
    }
  }
  EXPECT_EQ(tavo_lagerindeks(-3), 1);
  EXPECT_EQ(tavo_lagerindeks(7), 7);
}

// The trial volumes kept for the export, routine by itself, against
// magvol(l, j, e, w) = 1000 w + 100 e + 10 j + l: cuts p = 1..4 of the
// selection list (E = 2 outcomes a trial state) in slots 3, 1, 4 and 9 of a
// table of 4 slots, 2 levels and 2 export weeks, stage s = 3. Only the
// export week naming store week 2 gets values, only level K = 1, only the
// V = 2 state entries; cut 3 (trial state 2) lies beyond magvol's one
// trial state and cut 4 beyond the slots, so both are skipped. Without the
// export, magvol or the model nothing is written.
TEST(TavoBeholdProvevolumer, KeepsTheCutsOfTheNamedStoreWeekWithinTheTables) {
  struct Case {
    const char* name;
    bool uttak, med_magvol, med_modell;
    bool skrevet;
  };
  const Case cases[] = {
      {"export on", true, true, true, true},
      {"no export", false, true, true, false},
      {"no magvol", true, false, true, false},
      {"no model", true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PArray<double, 4> mv;
    mv.allocate_extents({3, 1, 2, 2});
    for (std::int32_t l = 1; l <= 3; ++l)
      for (std::int32_t e = 1; e <= 2; ++e)
        for (std::int32_t w = 1; w <= 2; ++w) mv(l, 1, e, w) = 1000.0 * w + 100.0 * e + 10.0 + l;
    SDDPModell m;
    m.TavoUttak = c.uttak;
    m.magvol = c.med_magvol ? &mv : nullptr;
    SDDPTilstand t;
    t.modell = c.med_modell ? &m : nullptr;
    t.AntTilsigsutfall = 2;
    t.AntTilstandsvar = 2;
    t.TavoKuttdata.allocate_extents({3, 4, 2, 2});
    t.Kuttvalgliste.allocate_extents({4});
    const std::int32_t slots[4] = {3, 1, 4, 9};
    for (std::int32_t p = 1; p <= 4; ++p) t.Kuttvalgliste(p) = slots[p - 1];
    const std::vector<std::int32_t> uker{2, 5};
    tavo_behold_provevolumer(t, uker, 3, 4, 1);
    const PArray<double, 4>& d = t.TavoKuttdata;
    for (std::int32_t i = 1; i <= 4; ++i)
      for (std::int32_t k = 1; k <= 2; ++k)
        for (std::int32_t u = 1; u <= 2; ++u)
          for (std::int32_t l = 1; l <= 3; ++l) {
            double want = 0.0;
            if (c.skrevet && u == 1 && k == 1 && l <= 2) {
              if (i == 3) want = 2000.0 + 100.0 + 10.0 + l;  // cut 1: outcome 1
              if (i == 1) want = 2000.0 + 200.0 + 10.0 + l;  // cut 2: outcome 2
            }
            EXPECT_EQ(d(l, i, k, u), want) << "entry " << l << " slot " << i << " level " << k << " week " << u;
          }
  }
}

TEST(SettPrisnivaa, ClearsTheAccumulatorsWithAndWithoutPriceModel) {
  for (std::int32_t levels : {0, 2}) {
    BaklengsOppsett o(1, 1, 1, 2, 3);
    o.b.Prismodellnivaaer = levels;
    o.t.Prisnivaa = 2;
    o.t.LokalKuttbruk(2) = 4;
    o.t.LokalKuttkoeff(3, 1) = 1.5;
    SettPrisnivaa(o.t, o.b);
    EXPECT_EQ(o.t.LokalKuttbruk(2), 0);
    EXPECT_EQ(o.t.LokalKuttkoeff(3, 1), 0.0);
    EXPECT_EQ(o.steg.prisnivaa_kall.size(), levels > 0 ? 1u : 0u);
  }
}

}  // namespace
}  // namespace vardolin
