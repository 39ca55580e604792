// Tests of the whole stage LP build: a two-module, two-period watercourse
// checked column by column and row by row against a hand-written LP, the
// row blocks and markers for one and several balance steps with and
// without pumps, ramping and start-up data, the index tables, the refusal
// of a receiver that lies before its sender, a solve of a tiny stage with
// the solver bridge against its hand-solved optimum, and a second build
// that allocates nothing.
#include "stage/lpbuild/stage_lp.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "lp/bridge/bridge.hpp"
#include "lp/coin/coin_layers.hpp"
#include "stage/lpbuild/breach_columns.hpp"
#include "stage/lpbuild/ramping_rows.hpp"
#include "stage/lpbuild/startup.hpp"
#include "stage/stage_fixture.hpp"
#include "stage/stage_input_fixture.hpp"

namespace vardolin {
namespace {

// A chain of two modules (1 discharges, bypasses and spills into 2), P
// periods, optional pumps, a fixed energy of 20 for the week.
struct Vassdrag : test::TomodulSteg {
  explicit Vassdrag(std::int32_t s = 1, std::int32_t pumps = 0) : TomodulSteg(s, pumps) {
    fast_ukeenergi = 20.0F;
    skala = {1.0F, 2.0F};
    fastledd = {2.0F, 4.0F};
    flom = {100.0F, 0.0F};
    topo(1, 1) = 2;
    topo(1, 2) = 2;
    topo(1, 3) = 2;
    u.UkePQ[0] = test::curve({{10.0F, 10.0F}, {20.0F, 18.0F}}, 1);
    u.UkePQ[1] = test::curve({{10.0F, 0.0F}}, 1);
    u.UkeQMin = {0.0F, 1.0F};
    u.UkeQMaks = {20.0F, 5.0F};
    u.UkeForbiMin = {0.0F, 0.5F};
    u.UkeForbiMaks = {0.0F, 2.0F};
    u.Fallfaktor = {1.0F, 1.0F};
    u.AkkEnergiekvivalent = {2.0F, 0.5F};
    for (std::int32_t j = 0; j < K; ++j) {
      u.Pumpekapasitet[static_cast<std::size_t>(j)] = 5.0F;
      povre.push_back(1);
      pnedre.push_back(2);
      peffekt.push_back(10.0F);
    }
    // One market-step set: a buy step at the marker price and a sale.
    marked.antall_sett = 1;
    marked.maks_trinn = 2;
    marked.L = 1;
    marked.prismerke = 20.0F;
    marked.antall = {2};
    marked.mengde = {5.0F, -3.0F};
    marked.pris = {20.0F, 30.0F};
    marked.prisavhengig = {1};
  }
};

// A column of the hand-written LP: bounds, objective, kind, Modul,
// Avsnitt, breach code and its LP coefficients by row.
struct Forventet {
  double lo, up, obj;
  std::int32_t kind, modul, avsnitt, brudd;
  std::map<std::int32_t, double> rader;
};

// The columns of the built LP as row -> LP value maps, from the row-wise
// matrix (so the transposition is checked too).
std::vector<std::map<std::int32_t, double>> kolonner_fra_rader(const StegLP& lp) {
  std::vector<std::map<std::int32_t, double>> k(static_cast<std::size_t>(lp.antkol));
  for (std::int32_t r = 1; r <= lp.T; ++r)
    for (std::int32_t i = lp.radstart[static_cast<std::size_t>(r - 1)]; i < lp.radstart[static_cast<std::size_t>(r)]; ++i)
      k[static_cast<std::size_t>(lp.kolnr[static_cast<std::size_t>(i - 1)] - 1)][r] +=
          lp.lpverdi[static_cast<std::size_t>(i - 1)];
  return k;
}

TEST(StageLP, TwoModulesTwoPeriodsMatchTheHandWrittenLP) {
  Vassdrag v;
  Stegkontekst ctx;
  Kolonneinfo info;
  StegLP lp;
  const Steginndata in = v.inn();
  ASSERT_EQ(ByggStegLP(ctx, info, in, lp), kStegOk);
  // Rows: balance 1-2, load periods 3-4, volume definitions 5-6.
  // Energy of module 1's segments: 50 x 10 / (10 x 0.2) = 250 and
  // 50 x 8 / (10 x 0.2) = 200 (the same per unit volume in period 2).
  // d = 0.5; factors: station 1 = 1.5, accumulated 1 = 2.0, module 2 = 0.5.
  const double b = 1e-5;
  const std::vector<Forventet> hand = {
      {-1e35, 1e35, 1.0, 1, 0, 3, 0, {}},                                   // 1 future cost
      {0, 2, 0, 9, 1, 1, 0, {{1, -1}, {2, 1}, {3, 250}}},                   // 2 module 1, p1, segment 1
      {0, 2, b, 9, 1, 1, 0, {{1, -1}, {2, 1}, {3, 200}}},                   // 3 segment 2
      {0, 4, 0, 9, 1, 2, 0, {{1, -1}, {2, 1}, {4, 250}}},                   // 4 p2
      {0, 4, b, 9, 1, 2, 0, {{1, -1}, {2, 1}, {4, 200}}},                   // 5
      {0, 100, 0.75, 13, 1, 3, 0, {{1, -1}, {2, 1}}},                       // 6 spill 1 (1 x 1.5 x 0.5)
      {0, 0.2, 1.5, 10, 2, 1, 103, {{2, 1}}},                               // 7 module 2 minimum, p1
      {0, 0.8, 0, 9, 2, 1, 0, {{2, -1}}},                                   // 8 above the minimum
      {0, 0.4, 1.5, 10, 2, 2, 103, {{2, 1}}},                               // 9 p2
      {0, 1.6, 0, 9, 2, 2, 0, {{2, -1}}},                                   // 10
      {0, 0.1, 1.0, 12, 2, 1, 104, {{2, 1}}},                               // 11 minimum bypass (4 x 0.5 x 0.5)
      {0, 0.2, 1.0, 12, 2, 2, 104, {{2, 1}}},                               // 12
      {0, 0.3, 1.0, 11, 2, 1, 0, {{2, -1}}},                                // 13 bypass (2 x 0.5)
      {0, 0.6, 1.0, 11, 2, 2, 0, {{2, -1}}},                                // 14
      {1, 9, 0, 2, 1, 3, 0, {{1, -1}, {5, 1}}},                             // 15 volume 1
      {0, 1, 10, 4, 1, 1, 102, {{1, 1}, {5, -1}}},                          // 16 below the lower limit (10 x 2 x 0.5)
      {0, 4, 0, 2, 2, 3, 0, {{2, -1}, {6, 1}}},                             // 17 volume 2
      {0, 5, 10, 17, 0, 1, 0, {{3, 1}}},                                    // 18 market buy, p1 (20 x 0.5)
      {0, 3, -15, 17, 0, 1, 0, {{3, -1}}},                                  // 19 sale (30 x 0.5)
      {0, 8, 100, 18, 0, 1, 0, {{3, -1}}},                                  // 20 surplus: 0.5 x 20 - 2 = 8 > 3
      {0, 10, 10, 17, 0, 2, 0, {{4, 1}}},                                   // 21 p2 (scale 2)
      {0, 6, -15, 17, 0, 2, 0, {{4, -1}}},                                  // 22 (6 sold = F(2) = 6: no surplus)
  };
  ASSERT_EQ(lp.antkol, static_cast<std::int32_t>(hand.size()));
  EXPECT_EQ(lp.T, 6);
  const auto cols = kolonner_fra_rader(lp);
  for (std::size_t i = 0; i < hand.size(); ++i) {
    SCOPED_TRACE("column " + std::to_string(i + 1));
    const Forventet& h = hand[i];
    EXPECT_NEAR(ctx.bygg.nedre[i], h.lo, 1e-6 * std::max(1.0, std::fabs(h.lo)));
    EXPECT_NEAR(ctx.bygg.ovre[i], h.up, 1e-6 * std::max(1.0, std::fabs(h.up)));
    EXPECT_NEAR(ctx.bygg.objektiv[i], h.obj, 1e-7 * std::max(1.0, std::fabs(h.obj)));
    EXPECT_EQ(info.Kolonnetype[i], h.kind);
    EXPECT_EQ(info.Modul[i], h.modul);
    EXPECT_EQ(info.Avsnitt[i], h.avsnitt);
    EXPECT_EQ(info.Bruddtype[i], h.brudd);
    ASSERT_EQ(cols[i].size(), h.rader.size());
    for (const auto& [r, a] : h.rader) {
      ASSERT_TRUE(cols[i].count(r)) << "row " << r;
      EXPECT_NEAR(cols[i].at(r), a, 1e-4 * std::max(1.0, std::fabs(a))) << "row " << r;
    }
  }
  // Reference amounts: the minimum columns' upper bounds, 0 elsewhere.
  for (std::size_t i = 0; i < hand.size(); ++i) {
    const bool minimum = hand[i].kind == 10 || hand[i].kind == 12;
    EXPECT_NEAR(lp.referanse[i], minimum ? hand[i].up : 0.0, 1e-7) << "column " << i + 1;
  }
  // Index tables by hand.
  EXPECT_EQ(lp.KolTapp(1, 1), 2);
  EXPECT_EQ(lp.KolTapp(1, 2), 4);
  EXPECT_EQ(lp.KolTappMin(1, 1), 0);
  EXPECT_EQ(lp.KolTapp(2, 1), 7);
  EXPECT_EQ(lp.KolTappMin(2, 2), 9);
  EXPECT_EQ(lp.KolForbiMin(2, 1), 11);
  EXPECT_EQ(lp.KolForbi(2, 2), 14);
  EXPECT_EQ(lp.KolForbi(1, 1), 0);
  EXPECT_EQ(lp.KolFlom(1, 1), 6);
  EXPECT_EQ(lp.KolFlom(2, 1), 0);
  EXPECT_EQ(lp.KolMarked[0], 18);
  EXPECT_EQ(lp.KolMarked[1], 21);
  EXPECT_EQ(lp.Priskolonner(1, 1), 18);
  EXPECT_EQ(lp.Priskolonner(2, 1), 21);
  EXPECT_EQ(lp.AntSegment[0], 2);
  EXPECT_EQ(lp.AntSegment[1], 2);
  // Fixed energy per period: share x weekly energy - fixed term.
  EXPECT_FLOAT_EQ(lp.fast_energi[0], 8.0F);
  EXPECT_FLOAT_EQ(lp.fast_energi[1], 6.0F);
  // Without start-up or ramping data only the balance rows carry LP values;
  // the load-period rows come as their own matrix.
  EXPECT_EQ(lp.T_lp, 2);
  EXPECT_EQ(lp.lp_nz, 7 + 14);
  EXPECT_EQ(lp.last_start[2] - 1, 5 + 4);
  EXPECT_EQ(lp.vol_start[2] - 1, 3);
}

// Row counts and markers by hand for S = 1 and S = P = 5, with pumps,
// ramping rows and start-up data switched on and off.
struct Tilfelle {
  const char* navn;
  std::int32_t S;
  std::int32_t pumper;
  bool rampe;
  bool oppstart;
  // Expected by hand: T, first load-period row, first volume row, first
  // start-up row (0 = none), first ramping row (0 = none).
  std::int32_t T, last, vol, start, ramp;
};

class StageLPRows : public ::testing::TestWithParam<Tilfelle> {};

TEST_P(StageLPRows, CountsAndMarkersFollowTheRowTable) {
  const Tilfelle& t = GetParam();
  Vassdrag v(t.S, t.pumper);
  v.P = 5;
  v.vf.assign(5, 0.2F);
  v.ef.assign(5, 50.0F);
  v.andel.assign(5, 0.2F);
  v.timer.assign(5, 34);
  v.sett.assign(5, 1);
  v.skala.assign(5, 1.0F);
  v.fastledd.assign(5, 0.0F);
  // One ramping record for module 1, weekly limits, every step.
  MagasinRestriksjonsdata rd;
  rd.BrukMagasinRamping = true;
  rd.AntMagasinRamping = 1;
  rd.MagasinRampingIndeks.allocate_extents({2});
  rd.MagasinRampingIndeks(1) = 1;
  rd.Ramping.resize(1);
  rd.ramping(1).UnitResRamp = "Mm3/week";
  rd.ramping(1).OnlyRestEnd = false;
  rd.ramping(1).Modulindeks = 1;
  rd.ramping(1).ModulPosisjon = 1;
  rd.ramping(1).MaxResRamp.allocate_extents({52, 2});
  for (int w = 1; w <= 52; ++w) {
    rd.ramping(1).MaxResRamp(w, 1) = 1.0F;
    rd.ramping(1).MaxResRamp(w, 2) = 1.0F;
  }
  // One start-up unit on module 1.
  StartkostData sd;
  sd.BrukStartkost = true;
  sd.AntEnheter = 1;
  sd.Anleggsenhet.allocate_extents({2});
  sd.Anleggsenhet(1) = 1;
  sd.Pumpeenhet.allocate_extents({std::max(t.pumper, 1)});
  sd.Enheter.resize(1);
  sd.enhet(1).StartCost = 2.0F;
  sd.enhet(1).QMinProd = 0.3F;
  sd.enhet(1).Periodeverdier.allocate_extents({5});
  sd.enhet(1).Driftstilstand.allocate({0, 1, 1, 1}, {53, 5, 1, 1});
  Steginndata in = v.inn();
  if (t.rampe) in.rampe = &rd;
  if (t.oppstart) in.startdata = &sd;
  Stegkontekst ctx;
  Kolonneinfo info;
  StegLP lp;
  ASSERT_EQ(ByggStegLP(ctx, info, in, lp), kStegOk);
  EXPECT_EQ(lp.T, t.T);
  EXPECT_EQ(ctx.rader.lastperiode, t.last);
  EXPECT_EQ(ctx.rader.volumdef, t.vol);
  EXPECT_EQ(ctx.rader.oppstart, t.start);
  EXPECT_EQ(ctx.rader.rampe, t.ramp);
  EXPECT_EQ(ctx.rader.siste_steg, (t.S - 1) * 2 + 1);
  EXPECT_EQ(lp.T_lp, (t.rampe || t.oppstart) ? t.T : t.S * 2);
  // Column counts by kind, by hand: discharge 2 + 2 per period, volumes
  // S x M, pumps K x P, start-up 3 per period when S = P, ramping slacks 2
  // per step of module 1.
  std::map<std::int32_t, std::int32_t> n;
  for (std::int32_t c = 1; c <= lp.antkol; ++c) ++n[info.Kolonnetype[static_cast<std::size_t>(c - 1)]];
  EXPECT_EQ(n[9] + n[10], 4 * 5);
  EXPECT_EQ(n[2], t.S * 2);
  EXPECT_EQ(n[16], t.pumper * 5);
  EXPECT_EQ(n[19] + n[20] + n[21], t.oppstart && t.S == 5 ? 15 : 0);
  EXPECT_EQ(n[22] + n[23], t.rampe ? 2 * t.S : 0);
  EXPECT_EQ(n[4], t.S);  // module 1's lower limit in every step
  for (std::int32_t j = 1; j <= t.pumper; ++j)
    for (std::int32_t p = 1; p <= 5; ++p) {
      const std::int32_t c = lp.KolPumpe(j, p);
      ASSERT_GE(c, 1);
      EXPECT_EQ(info.Kolonnetype[static_cast<std::size_t>(c - 1)], 16);
    }
  // Every row number of the build lies in 1..T and every row of the
  // balance and load blocks holds something.
  for (std::int32_t r = 1; r <= t.S * 2 + 5; ++r)
    EXPECT_LT(lp.radstart[static_cast<std::size_t>(r - 1)], lp.radstart[static_cast<std::size_t>(r)]) << r;
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, StageLPRows,
    ::testing::Values(
        //             S  K  ramp  start  T                          last vol start ramp
        Tilfelle{"S1", 1, 0, false, false, 5 + 2 * 2, 3, 8, 0, 0},
        Tilfelle{"S1_pumps", 1, 2, false, false, 5 + 2 * 2, 3, 8, 0, 0},
        Tilfelle{"S1_ramp", 1, 0, true, false, 5 + 4 + 1, 3, 8, 0, 10},
        // Start-up data with S != P: no start-up rows (none reserved).
        Tilfelle{"S1_start", 1, 0, false, true, 5 + 4, 3, 8, 0, 0},
        Tilfelle{"S5", 5, 0, false, false, 5 + 2 * 10, 11, 16, 0, 0},
        Tilfelle{"S5_pumps", 5, 1, false, false, 5 + 20, 11, 16, 0, 0},
        Tilfelle{"S5_ramp", 5, 0, true, false, 5 + 20 + 5, 11, 16, 0, 26},
        Tilfelle{"S5_start", 5, 0, false, true, 5 + 20 + 15, 11, 16, 26, 0},
        Tilfelle{"S5_start_ramp", 5, 1, true, true, 5 + 20 + 15 + 5, 11, 16, 26, 41}),
    [](const auto& i) { return std::string(i.param.navn); });

TEST(StageLP, SeveralStepsChainTheVolumesThroughStorageCoefficients) {
  Vassdrag v(2);
  Stegkontekst ctx;
  Kolonneinfo info;
  StegLP lp;
  ASSERT_EQ(ByggStegLP(ctx, info, v.inn(), lp), kStegOk);
  // Rows: balance (s, k) = 2(s-1) + k (1..4), load 5..6, volume 7..10.
  const auto cols = kolonner_fra_rader(lp);
  std::vector<std::int32_t> vol;
  for (std::int32_t c = 1; c <= lp.antkol; ++c)
    if (info.Kolonnetype[static_cast<std::size_t>(c - 1)] == 2) vol.push_back(c);
  ASSERT_EQ(vol.size(), 4U);
  // Step 1: -1 in its own row, +1 in the next step's row; step 2: only -1.
  const std::map<std::int32_t, double> v11{{1, -1}, {3, 1}, {7, 1}};
  const std::map<std::int32_t, double> v12{{2, -1}, {4, 1}, {8, 1}};
  const std::map<std::int32_t, double> v21{{3, -1}, {9, 1}};
  const std::map<std::int32_t, double> v22{{4, -1}, {10, 1}};
  EXPECT_EQ(cols[static_cast<std::size_t>(vol[0] - 1)], v11);
  EXPECT_EQ(cols[static_cast<std::size_t>(vol[1] - 1)], v12);
  EXPECT_EQ(cols[static_cast<std::size_t>(vol[2] - 1)], v21);
  EXPECT_EQ(cols[static_cast<std::size_t>(vol[3] - 1)], v22);
  // Bounds: step 1 spans start and end limits, the last step the end limits.
  EXPECT_FLOAT_EQ(ctx.bygg.nedre[static_cast<std::size_t>(vol[0] - 1)], 0.5F);
  EXPECT_FLOAT_EQ(ctx.bygg.ovre[static_cast<std::size_t>(vol[0] - 1)], 9.5F);
  EXPECT_FLOAT_EQ(ctx.bygg.nedre[static_cast<std::size_t>(vol[2] - 1)], 1.0F);
  EXPECT_FLOAT_EQ(ctx.bygg.ovre[static_cast<std::size_t>(vol[2] - 1)], 9.0F);
  // Module 2's discharge of period 2 enters the balance rows of step 2.
  const std::int32_t c = lp.KolTapp(2, 2);
  EXPECT_EQ(cols[static_cast<std::size_t>(c - 1)], (std::map<std::int32_t, double>{{4, 1}}));
  // The end-of-week values keep only the last step's rows.
  std::int32_t kept = 0;
  for (std::int32_t i = 1; i < lp.vol_start[4]; ++i) kept += lp.slutt_verdi[static_cast<std::size_t>(i - 1)] != 0.0;
  EXPECT_EQ(kept, 2 + 1);  // volume 1 (+ its breach) and volume 2 of step 2
  // Spill and the volume definitions per step: spill of step 2 in row 3/4.
  EXPECT_EQ(cols[static_cast<std::size_t>(lp.KolFlom(1, 2) - 1)], (std::map<std::int32_t, double>{{3, -1}, {4, 1}}));
}

// The head-correction term h(k) of a node is the objective of its end
// volume column, split evenly over the balance steps: -0.5 and -0.328 with
// one step, -0.25 and -0.164 on each of two; no terms give 0.
TEST(StageLP, HeadCorrectionTermsOnTheVolumeColumns) {
  struct Rad {
    std::int32_t S;
    std::vector<double> h;
    float v1, v2;  // objective of each volume column of nodes 1 and 2
  };
  const Rad rader[] = {{1, {-0.5, -0.328}, -0.5F, -0.328F},
                       {2, {-0.5, -0.328}, -0.25F, -0.164F},
                       {2, {}, 0.0F, 0.0F}};
  for (const Rad& r : rader) {
    SCOPED_TRACE(testing::Message() << "S " << r.S << ", " << r.h.size() << " terms");
    Vassdrag v(r.S);
    Steginndata in = v.inn();
    in.hogdeledd = r.h;
    Stegkontekst ctx;
    Kolonneinfo info;
    StegLP lp;
    ASSERT_EQ(ByggStegLP(ctx, info, in, lp), kStegOk);
    std::int32_t n = 0;
    for (std::int32_t c = 1; c <= lp.antkol; ++c) {
      const auto i = static_cast<std::size_t>(c - 1);
      if (info.Kolonnetype[i] != kKolVolum) continue;
      ++n;
      EXPECT_EQ(ctx.bygg.objektiv[i], info.Modul[i] == 1 ? r.v1 : r.v2) << "column " << c;
    }
    EXPECT_EQ(n, 2 * r.S);
  }
}

TEST(StageLP, AReceiverBeforeItsSenderIsRefused) {
  Vassdrag v;
  v.topo(1, 1) = 0;
  v.topo(2, 1) = 1;  // module 2 discharges into module 1
  Stegkontekst ctx;
  Kolonneinfo info;
  StegLP lp;
  EXPECT_EQ(ByggStegLP(ctx, info, v.inn(), lp), kStegTopologi);
  Vassdrag w;
  w.vf.resize(1);  // shorter than P
  EXPECT_EQ(ByggStegLP(ctx, info, w.inn(), lp), kStegTopologi);
}

TEST(StageLP, ASecondBuildOfTheSameStageAllocatesNothing) {
  Vassdrag v(2);
  Stegkontekst ctx;
  Kolonneinfo info;
  StegLP lp;
  const Steginndata in = v.inn();
  ASSERT_EQ(ByggStegLP(ctx, info, in, lp), kStegOk);
  const void* p1 = ctx.bygg.rad.data();
  const void* p2 = lp.kolnr.data();
  const void* p3 = info.Kolonnetype.data();
  const void* p4 = lp.KolTapp.v.data();
  const auto c1 = ctx.bygg.grunn.capacity();
  const auto c2 = lp.lpverdi.capacity();
  const std::vector<double> first(lp.lpverdi.begin(), lp.lpverdi.begin() + lp.antall_nz);
  ASSERT_EQ(ByggStegLP(ctx, info, in, lp), kStegOk);
  EXPECT_EQ(ctx.bygg.rad.data(), p1);
  EXPECT_EQ(lp.kolnr.data(), p2);
  EXPECT_EQ(info.Kolonnetype.data(), p3);
  EXPECT_EQ(lp.KolTapp.v.data(), p4);
  EXPECT_EQ(ctx.bygg.grunn.capacity(), c1);
  EXPECT_EQ(lp.lpverdi.capacity(), c2);
  EXPECT_EQ(std::vector<double>(lp.lpverdi.begin(), lp.lpverdi.begin() + lp.antall_nz), first);
}

// Non-zeros of column c of the built matrix as row -> LP value.
std::map<std::int32_t, double> kolonne(const StegLP& lp, std::int32_t c) {
  return kolonner_fra_rader(lp)[static_cast<std::size_t>(c - 1)];
}

// Column c holds exactly the given rows, values within 1e-6.
void expect_kolonne(const StegLP& lp, std::int32_t c, const std::map<std::int32_t, double>& want) {
  const auto got = kolonne(lp, c);
  ASSERT_EQ(got.size(), want.size()) << "column " << c;
  for (const auto& [r, a] : want) {
    ASSERT_TRUE(got.count(r)) << "column " << c << " row " << r;
    EXPECT_NEAR(got.at(r), a, 1e-6) << "column " << c << " row " << r;
  }
}

// Start-up data for one unit on module 1: minimum flow 30 per cent of 20,
// start cost 2 (price scale 1, discount 0.5: 0.1 per start).
StartkostData en_enhet(std::int32_t P) {
  StartkostData sd;
  sd.BrukStartkost = true;
  sd.AntEnheter = 1;
  sd.Anleggsenhet.allocate_extents({2});
  sd.Anleggsenhet(1) = 1;
  sd.Pumpeenhet.allocate_extents({1});
  sd.Enheter.resize(1);
  sd.enhet(1).StartCost = 2.0F;
  sd.enhet(1).QMinProd = 0.3F;
  sd.enhet(1).Periodeverdier.allocate_extents({P});
  sd.enhet(1).Driftstilstand.allocate({0, 1, 1, 1}, {53, P, 1, 1});
  return sd;
}

TEST(StageLP, StartUpRowsSitAtTheirFixedPositions) {
  Vassdrag v(2);
  v.u.UkeQMin = {1.0F, 1.0F};  // module 1: a minimum part in its first segment
  StartkostData sd = en_enhet(2);
  Steginndata in = v.inn();
  in.startdata = &sd;
  Stegkontekst ctx;
  Kolonneinfo info;
  StegLP lp;
  ASSERT_EQ(ByggStegLP(ctx, info, in, lp), kStegOk);
  // F = P + 2 S M + 1 = 11; r1 of period p = 11 + 3 (p - 1).
  ASSERT_EQ(ctx.rader.oppstart, 11);
  EXPECT_EQ(lp.T, 2 + 8 + 6);
  const std::int32_t y1 = enhetskolonne(ctx, 1, 1);
  const std::int32_t y2 = enhetskolonne(ctx, 1, 2);
  ASSERT_GT(y1, 0);
  EXPECT_EQ(y2, y1 + 3);
  // y: qmin h(p) = 6 x 0.2 in r1, +1 in r2 and r3, -1 in r3 of period 2.
  expect_kolonne(lp, y1, (std::map<std::int32_t, double>{{11, 6.0 * 0.2F}, {12, 1}, {13, 1}, {16, -1}}));
  expect_kolonne(lp, y1 + 1, (std::map<std::int32_t, double>{{11, 14.0 * 0.2F}, {12, -1}}));
  EXPECT_EQ(kolonne(lp, y1 + 2), (std::map<std::int32_t, double>{{13, -1}}));
  EXPECT_FLOAT_EQ(ctx.bygg.objektiv[static_cast<std::size_t>(y1 + 1)], 0.1F);
  // The last period's y has no link to a next period.
  expect_kolonne(lp, y2, (std::map<std::int32_t, double>{{14, 6.0 * 0.4F}, {15, 1}, {16, 1}}));
  // Module 1's flow columns of period 1 link into r1: the minimum part with
  // +1, the columns above it with -1; the unit's reference amount is the
  // minimum part, 1 m3/s x v(p).
  std::int32_t min = 0;
  std::int32_t over = 0;
  for (std::int32_t c = 1; c <= lp.antkol; ++c) {
    const auto i = static_cast<std::size_t>(c - 1);
    if (info.Modul[i] != 1 || info.Avsnitt[i] != 1) continue;
    const auto col = kolonne(lp, c);
    if (info.Kolonnetype[i] == 10) {
      ++min;
      EXPECT_EQ(col.at(11), 1.0);
    } else if (info.Kolonnetype[i] == 9) {
      ++over;
      EXPECT_EQ(col.at(11), -1.0);
    }
  }
  EXPECT_EQ(min, 1);
  EXPECT_EQ(over, 2);
  EXPECT_NEAR(sd.enhet(1).Periodeverdier(1), 0.2, 1e-7);
  EXPECT_NEAR(sd.enhet(1).Periodeverdier(2), 0.4, 1e-7);
  // Loaded: the six start-up rows follow the P load-period and S x M
  // balance rows with types =, >=, <=.
  LPModell model;
  std::vector<int> rowmap;
  ASSERT_EQ(LastStegLP(ctx, in, lp, nullptr, model, rowmap), 0);
  ASSERT_EQ(model.nrow, 2 + 4 + 6);
  for (int j = 0; j < 6; ++j) {
    EXPECT_EQ(model.row_type(7 + j), (std::array<int, 3>{kRowEqual, kRowGreater, kRowLess})[static_cast<std::size_t>(j % 3)]);
    EXPECT_EQ(rowmap[static_cast<std::size_t>(6 + j)], 0);
  }
}

TEST(StageLP, SegmentRowsFillTheSegmentsInOrder) {
  Vassdrag v(2);
  v.u.UkePQRedusert = {-1, 0};
  Steginndata in = v.inn();
  in.oppstart = true;
  Stegkontekst ctx;
  Kolonneinfo info;
  StegLP lp;
  ASSERT_EQ(ByggStegLP(ctx, info, in, lp), kStegOk);
  // No start-up data or ramping: the segment rows follow the volume rows
  // at 11; module 1 has d = 2 segments, 3 rows per period.
  EXPECT_EQ(ctx.rader.segment, 11);
  EXPECT_EQ(lp.segmentrader, 6);
  EXPECT_EQ(lp.T, 16);
  EXPECT_EQ(lp.T_lp, 16);
  for (std::int32_t p = 1; p <= 2; ++p) {
    SCOPED_TRACE(p);
    const std::int32_t r = 11 + 3 * (p - 1);
    const std::int32_t q1 = lp.KolTapp(1, p);
    const float cap = 2.0F * static_cast<float>(p);  // 0.2 x 10 and 0.4 x 10
    // Flow columns: q1 -1 in row r; q2 -1 in r + 1 and +1 in r + 2.
    EXPECT_EQ(kolonne(lp, q1).at(r), -1.0);
    EXPECT_EQ(kolonne(lp, q1 + 1).at(r + 1), -1.0);
    EXPECT_EQ(kolonne(lp, q1 + 1).at(r + 2), 1.0);
    EXPECT_FLOAT_EQ(ctx.bygg.ovre[static_cast<std::size_t>(q1)], 1.0e6F);  // q2 is bounded by its row
    // Indicators: cap(1) delta1 in r, -cap(2) delta1 in r + 2, cap(2) delta2 in r + 1.
    std::vector<std::int32_t> delta;
    for (std::int32_t c = 1; c <= lp.antkol; ++c)
      if (info.Kolonnetype[static_cast<std::size_t>(c - 1)] == 24 && info.Avsnitt[static_cast<std::size_t>(c - 1)] == p)
        delta.push_back(c);
    ASSERT_EQ(delta.size(), 2U);
    EXPECT_EQ(kolonne(lp, delta[0]), (std::map<std::int32_t, double>{{r, cap}, {r + 2, -cap}}));
    EXPECT_EQ(kolonne(lp, delta[1]), (std::map<std::int32_t, double>{{r + 1, cap}}));
  }
  std::vector<std::int32_t> marks(static_cast<std::size_t>(lp.antkol));
  MerkHeltallskolonner(lp.antkol, marks, info);
  EXPECT_EQ(std::count(marks.begin(), marks.end(), 1), 4);
}

TEST(StageLP, ChannelsGroupsAndTwoFutureCostColumns) {
  Vassdrag v;
  // Three nodes: node 3 is the coupled group of module 2; a channel from
  // module 1 to module 2 whose levels forbid the forward direction.
  const std::vector<std::int32_t> gruppe{0, 3};
  const std::vector<std::int32_t> partner{2, 0};
  const std::vector<float> kap{10.0F, 0.0F}, l1{1.0F, 6.0F}, l2{5.0F, 8.0F};
  v.vmin.push_back(0.0);
  v.vmaks.push_back(3.0);
  v.vmin0.push_back(0.0);
  v.vmaks0.push_back(3.0);
  v.ref.push_back(0.0);
  Steginndata in = v.inn();
  in.M = 3;
  in.A = 2;
  in.gruppenode = gruppe;
  in.kanalpartner = partner;
  in.kanalkapasitet = kap;
  in.kanal_L1 = l1;
  in.kanal_L2 = l2;
  Stegkontekst ctx;
  Kolonneinfo info;
  StegLP lp;
  ASSERT_EQ(ByggStegLP(ctx, info, in, lp), kStegOk);
  EXPECT_EQ(info.Kolonnetype[0], 1);
  EXPECT_EQ(info.Kolonnetype[1], 1);
  EXPECT_EQ(lp.KolTapp(1, 1), 3);  // shifted by the second future-cost column
  // Channel: forward column with upper 0 (L2(1) = 5 <= L1(2) = 6), backward
  // with the capacity times the week's volume factor 0.6; both ends see it.
  const std::int32_t f = lp.KolKanal(1, 1);
  ASSERT_GT(f, 0);
  EXPECT_EQ(lp.KolKanal(2, 1), f);
  EXPECT_EQ(ctx.bygg.ovre[static_cast<std::size_t>(f - 1)], 0.0F);
  EXPECT_FLOAT_EQ(ctx.bygg.ovre[static_cast<std::size_t>(f)], 6.0F);
  EXPECT_FLOAT_EQ(ctx.bygg.objektiv[static_cast<std::size_t>(f - 1)], 0.005F);
  EXPECT_EQ(kolonne(lp, f), (std::map<std::int32_t, double>{{1, -1}, {2, 1}}));
  EXPECT_EQ(kolonne(lp, f + 1), (std::map<std::int32_t, double>{{1, 1}, {2, -1}}));
  // Module 2's flows enter the group's node 3; its transfer moves node 2
  // into node 3.
  EXPECT_EQ(kolonne(lp, lp.KolTapp(2, 1)), (std::map<std::int32_t, double>{{3, 1}}));
  std::int32_t transfer = 0;
  for (std::int32_t c = 1; c <= lp.antkol; ++c)
    if (info.Kolonnetype[static_cast<std::size_t>(c - 1)] == 14) transfer = c;
  ASSERT_GT(transfer, 0);
  EXPECT_EQ(kolonne(lp, transfer), (std::map<std::int32_t, double>{{2, -1}, {3, 1}}));
  EXPECT_FLOAT_EQ(ctx.bygg.ovre[static_cast<std::size_t>(transfer - 1)], 1.0e20F);
  // The group node has its volume column but no breach columns.
  EXPECT_EQ(lp.T, 2 + 2 * 3);
}

TEST(StageLP, AFallingCurveTurnsBypassAndSpillIntoTankPenalties) {
  Vassdrag v;
  v.u.UkePQ[0] = test::curve({{10.0F, 10.0F}, {20.0F, 9.0F}}, 1);
  v.u.UkeForbiMin = {0.5F, 0.5F};
  v.u.UkeForbiMaks = {3.0F, 2.0F};
  Stegkontekst ctx;
  Kolonneinfo info;
  StegLP lp;
  ASSERT_EQ(ByggStegLP(ctx, info, v.inn(), lp), kStegOk);
  // Module 1 bypasses into its discharge receiver: minimum bypass only.
  EXPECT_GT(lp.KolForbiMin(1, 1), 0);
  EXPECT_EQ(lp.KolForbi(1, 1), 0);
  EXPECT_EQ(lp.KolForbi(1, 2), 0);
  // Spill into the discharge receiver at CTANK x d x spill factor 1.5.
  EXPECT_FLOAT_EQ(ctx.bygg.objektiv[static_cast<std::size_t>(lp.KolFlom(1, 1) - 1)], 7.0F * 0.5F * 1.5F);
}

TEST(StageLP, BreachColumnsOfEveryNodeAndStep) {
  Vassdrag v(2);
  // Module 2 outside the cut state (R = 1) with draw-down and overfill.
  const std::vector<std::int32_t> tapp{0, 1};
  const std::vector<std::int32_t> overfyll{0, 1};
  const std::vector<float> kapasitet{10.0F, 6.0F};
  Steginndata in = v.inn();
  in.R = 1;
  in.tappeflagg = tapp;
  in.overfyllkode = overfyll;
  in.magasinkapasitet = kapasitet;
  Stegkontekst ctx;
  Kolonneinfo info;
  StegLP lp;
  ASSERT_EQ(ByggStegLP(ctx, info, in, lp), kStegOk);
  std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::int32_t>> koder;  // (node, step) -> codes
  for (std::int32_t c = 1; c <= lp.antkol; ++c) {
    const auto i = static_cast<std::size_t>(c - 1);
    if (info.Kolonnetype[i] >= 3 && info.Kolonnetype[i] <= 8) koder[{info.Modul[i], info.Avsnitt[i]}].push_back(info.Bruddtype[i]);
  }
  // Node 1: lower limit 1 in both steps. Node 2 (X = 2, draw-down flag):
  // unlimited draw-down each step, the end targets in the last step, and
  // overfill (capacity 6 - 4 = 2 > 0.01).
  EXPECT_EQ((koder[{1, 1}]), (std::vector<std::int32_t>{102}));
  EXPECT_EQ((koder[{1, 2}]), (std::vector<std::int32_t>{102}));
  EXPECT_EQ((koder[{2, 1}]), (std::vector<std::int32_t>{101, 105}));
  EXPECT_EQ((koder[{2, 2}]), (std::vector<std::int32_t>{101, 106, 108, 105}));
  // The last step's volume of node 2 is fixed to its reference volume.
  std::vector<std::size_t> vol2;
  for (std::int32_t c = 1; c <= lp.antkol; ++c) {
    const auto i = static_cast<std::size_t>(c - 1);
    if (info.Kolonnetype[i] == 2 && info.Modul[i] == 2) vol2.push_back(i);
  }
  ASSERT_EQ(vol2.size(), 2U);
  EXPECT_EQ(ctx.bygg.nedre[vol2[0]], 0.0);
  EXPECT_EQ(ctx.bygg.ovre[vol2[0]], 4.0F);
  EXPECT_EQ(ctx.bygg.nedre[vol2[1]], 2.0);
  EXPECT_EQ(ctx.bygg.ovre[vol2[1]], 2.0F);
}

TEST(StageLP, HourlyRampingRowsLoadWithTheirRanges) {
  Vassdrag v(2);
  MagasinRestriksjonsdata rd;
  rd.BrukMagasinRamping = true;
  rd.AntMagasinRamping = 1;
  rd.MagasinRampingIndeks.allocate_extents({2});
  rd.MagasinRampingIndeks(1) = 1;
  rd.Ramping.resize(1);
  auto& post = rd.ramping(1);
  post.UnitResRamp = "Mm3/h";
  post.OnlyRestEnd = false;
  post.Modulindeks = 1;
  post.ModulPosisjon = 1;
  post.MaxResRamp.allocate_extents({52, 2});
  post.MaxResRamp(1, 1) = 0.01F;
  post.MaxResRamp(1, 2) = 0.02F;
  Steginndata in = v.inn();
  in.rampe = &rd;
  Stegkontekst ctx;
  Kolonneinfo info;
  StegLP lp;
  ASSERT_EQ(ByggStegLP(ctx, info, in, lp), kStegOk);
  ASSERT_EQ(ctx.rader.rampe, 11);
  // Row of step 2 (12): content of step 2 minus content of step 1.
  std::int32_t v1 = 0;
  std::int32_t v2 = 0;
  for (std::int32_t c = 1; c <= lp.antkol; ++c) {
    const auto i = static_cast<std::size_t>(c - 1);
    if (info.Kolonnetype[i] == 2 && info.Modul[i] == 1) (v1 == 0 ? v1 : v2) = c;
  }
  EXPECT_EQ(kolonne(lp, v1).at(11), 1.0);
  EXPECT_EQ(kolonne(lp, v1).at(12), -1.0);
  EXPECT_EQ(kolonne(lp, v2).at(12), 1.0);
  EXPECT_EQ(kolonne(lp, v2).count(11), 0U);
  LPModell model;
  std::vector<int> rowmap;
  ASSERT_EQ(LastStegLP(ctx, in, lp, &rd, model, rowmap), 0);
  ASSERT_EQ(model.nrow, 2 + 4 + 2);
  // Range of step l: hours(l) x (up + down) = 84 x 0.03.
  for (int r : {7, 8}) {
    EXPECT_EQ(model.row_type(r), kRowRanged);
    EXPECT_NEAR(model.row_range(r), 84.0 * (0.01 + 0.02), 1e-5);
  }
  EXPECT_EQ(rd.ramping(1).LPIndeks, 7);
}

TEST(StageLP, TheBypassRoutineMakesTheBuildsBypassColumns) {
  Vassdrag v;
  Stegkontekst ctx;
  Kolonneinfo info;
  StegLP lp;
  const Steginndata in = v.inn();
  ASSERT_EQ(ByggStegLP(ctx, info, in, lp), kStegOk);
  // Columns 11..14 of the hand-written LP are module 2's bypass columns.
  const std::vector<float> ovre(ctx.bygg.ovre.begin() + 10, ctx.bygg.ovre.begin() + 14);
  const std::vector<float> obj(ctx.bygg.objektiv.begin() + 10, ctx.bygg.objektiv.begin() + 14);
  // Rebuild them alone into a fresh build of the same context.
  nullstill_bygg(ctx.bygg, info);
  std::int32_t col = 0;
  ASSERT_EQ(LagForbikolonner(ctx, info, in, lp, 2, col), kStegOk);
  ASSERT_EQ(col, 4);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ctx.bygg.ovre[i], ovre[i]);
    EXPECT_EQ(ctx.bygg.objektiv[i], obj[i]);
    EXPECT_EQ(info.Kolonnetype[i], i < 2 ? 12 : 11);
  }
  EXPECT_EQ(lp.KolForbiMin(2, 1), 1);
  EXPECT_EQ(lp.KolForbi(2, 2), 4);
  EXPECT_EQ(LagForbikolonner(ctx, info, in, lp, 3, col), kStegTopologi);
}

TEST(StageLP, APumpBelowTheFlowToleranceKeepsOnlyItsStartUpColumns) {
  Vassdrag v(2, 2);
  v.u.Pumpekapasitet[1] = 1.0e-7F;  // pump 2 below tau
  StartkostData sd = en_enhet(2);
  sd.AntEnheter = 2;
  sd.Enheter.resize(2);
  sd.enhet(2).StartCost = 1.0F;
  sd.enhet(2).QMinProd = 0.5F;
  sd.enhet(2).Periodeverdier.allocate_extents({2});
  sd.enhet(2).Driftstilstand.allocate({0, 1, 1, 1}, {53, 2, 1, 1});
  sd.Anleggsenhet(1) = 0;  // no station unit
  sd.Pumpeenhet.allocate_extents({2});
  sd.Pumpeenhet(1) = 1;  // pump 1 and pump 2 each have a unit
  sd.Pumpeenhet(2) = 2;
  Steginndata in = v.inn();
  in.startdata = &sd;
  Stegkontekst ctx;
  Kolonneinfo info;
  StegLP lp;
  ASSERT_EQ(ByggStegLP(ctx, info, in, lp), kStegOk);
  EXPECT_GT(lp.KolPumpe(1, 1), 0);
  EXPECT_EQ(lp.KolPumpe(2, 1), 0);
  EXPECT_EQ(lp.KolPumpe(2, 2), 0);
  EXPECT_GT(enhetskolonne(ctx, 2, 1), 0);
  // Pump 1 in period 1: +1 upper node 1, -1 lower node 2, -(50 x 10 / (0.2 x
  // 5)) = -500 in load row 5 and -1 in its unit's r1 (11).
  expect_kolonne(lp, lp.KolPumpe(1, 1), {{1, 1}, {2, -1}, {5, -500}, {11, -1}});
}

TEST(StageLP, PriceDependentStepsAreRecordedWithTheirSign) {
  Vassdrag v;
  // Three steps at the marker price: quantity 4 (listed in slot 1), 0
  // (listed in slot 2, recorded as negative) and -2 (not listed: last slot).
  v.marked.maks_trinn = 3;
  v.marked.antall = {3};
  v.marked.mengde = {4.0F, 0.0F, -2.0F};
  v.marked.pris = {20.0F, 20.0F, 20.0F};
  v.marked.L = 3;
  v.marked.prisavhengig = {1, 2, 0};
  v.skala = {1.0F, 1.0F};
  Stegkontekst ctx;
  Kolonneinfo info;
  StegLP lp;
  ASSERT_EQ(ByggStegLP(ctx, info, v.inn(), lp), kStegOk);
  const std::int32_t c = lp.KolMarked[0];
  EXPECT_EQ(lp.Priskolonner(1, 1), c);
  EXPECT_EQ(lp.Priskolonner(1, 2), -(c + 1));
  EXPECT_EQ(lp.Priskolonner(1, 3), -(c + 2));
  // Demand 2 is below F(1) = 8: a surplus column follows the steps.
  EXPECT_EQ(info.Kolonnetype[static_cast<std::size_t>(c + 2)], 18);
}

TEST(StageLP, MarketStepsFromThePriceDependentRecord) {
  Trinndata t;
  t.AntPref = 1;
  t.Mengde.allocate_extents({2, 2, 3});
  t.Pris.allocate_extents({2, 2, 3});
  t.Plass.allocate_extents({1, 2, 3});
  t.Mengde(1, 2, 3) = 5.0F;
  t.Mengde(2, 2, 3) = -1.0F;
  t.Pris(1, 2, 3) = 11.0F;
  t.Pris(2, 2, 3) = 12.0F;
  t.Plass(1, 2, 3) = 2;
  Stegmarkedstrinn m;
  ASSERT_EQ(LesMarkedstrinn(t, 3, 99.0F, m), 0);
  EXPECT_EQ(m.antall_sett, 2);
  EXPECT_EQ(m.maks_trinn, 2);
  EXPECT_EQ(m.L, 1);
  EXPECT_EQ(m.mengde[2], 5.0F);  // set 2, step 1
  EXPECT_EQ(m.pris[3], 12.0F);   // set 2, step 2
  EXPECT_EQ(m.prisavhengig[1], 2);
  EXPECT_EQ(m.prismerke, 99.0F);
  EXPECT_EQ(LesMarkedstrinn(t, 4, 99.0F, m), 1);
  EXPECT_EQ(m.antall_sett, 0);
}

TEST(StageLP, SmallHelpers) {
  EXPECT_FLOAT_EQ(StraffVerdi({3.0F, -1}, 2.0F), 6.0F);
  EXPECT_FLOAT_EQ(StraffVerdi({3.0F, 0}, 2.0F), 3.0F);
  // Break points 1, 2, 4.
  const std::vector<double> x{1.0, 2.0, 4.0};
  struct K {
    float b;
    std::int32_t nref, i1, i2;
    double w0, w1;
  };
  for (const K& k : {K{0.5F, 3, 1, 1, 1, 0}, K{0.5F, 5, 2, 2, 1, 0}, K{5.0F, 3, 3, 3, 0, 1}, K{5.0F, 5, 8, 8, 0, 1},
                     K{3.0F, 3, 2, 3, 0.5, 0.5}, K{3.0F, 5, 5, 8, 0.5, 0.5}, K{1.5F, 3, 1, 2, 0.5, 0.5}}) {
    SCOPED_TRACE(k.b);
    double w[2] = {-1, -1};
    std::int32_t i1 = 0;
    std::int32_t i2 = 0;
    FinnKnekkpunkt(3, k.nref, x, k.b, w, i1, i2);
    EXPECT_EQ(i1, k.i1);
    EXPECT_EQ(i2, k.i2);
    EXPECT_DOUBLE_EQ(w[0], k.w0);
    EXPECT_DOUBLE_EQ(w[1], k.w1);
  }
  // y = y0 - A v with rows of stride 3 from offset 1: A = [x 1 2 | x 3 4].
  const std::vector<double> A{9, 1, 2, 9, 3, 4};
  const std::vector<double> v{1.0, 10.0};
  const std::vector<double> y0{100.0, 100.0};
  std::vector<double> y(2);
  ASSERT_EQ(MatriseVektorSum(y0, 2, 1, 2, v, A, y, 3), 0);
  EXPECT_EQ(y, (std::vector<double>{79.0, 57.0}));
  EXPECT_EQ(MatriseVektorSum(y0, 2, 2, 2, v, A, y, 3), 1);  // reaches past A
  const std::vector<float> cx{2.0F, 6.0F};
  const std::vector<float> cy{4.0F, 10.0F};
  EXPECT_FLOAT_EQ(interpoler_kurve(2, cx, cy, 1.0F, 2.0F), 4.0F);
  EXPECT_FLOAT_EQ(interpoler_kurve(2, cx, cy, 4.0F, 1.0F), 7.0F);
  EXPECT_FLOAT_EQ(interpoler_kurve(2, cx, cy, 8.0F, 3.0F), 30.0F);
  EXPECT_FLOAT_EQ(interpoler_kurve(2, cx, cy, -1.0F, 3.0F), 0.0F);
}

// A tiny stage solved with the solver bridge: module 1 alone produces
// (segment energies 250 and 200 MWh per Mm3, capacities 2 + 2 Mm3 in period
// 1 and 4 + 4 in period 2), starts with 6 Mm3 (inflow included), may end
// between 1 and 9 Mm3 and 1 Mm3 below that at a cost of 10, and sells its
// energy at price c (discount 0.5). One cut on the end-of-week content
// (volume minus breach): alpha + 20 x content >= 100. By hand: at c = 30 a
// Mm3 of the first segments earns 250 x 15 = 3750, more than the water
// value 20 plus the breach cost 10, so 6 Mm3 go through the first segments
// (2 in period 1, 4 in period 2), the volume ends at 1 with the breach
// used (content 0): objective 100 - 1500 x 15 + 10 = -22390. At c =
// 0.01 a Mm3 earns 1.25 < 20: nothing is discharged, the volume ends at
// 6, alpha = 100 - 120 = -20.
class StageLPSolve : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_clp_layer();
    reset_solver_bridge();
    ASSERT_EQ(AAPNE_LPLOSER(""), 0);
  }
  void TearDown() override {
    LUKK_LPLOSER();
    reset_clp_layer();
  }
};

TEST_F(StageLPSolve, TheBuiltStageSolvesToTheHandSolvedOptimum) {
  struct Sak {
    float pris;
    double objektiv, x11, x12, volum, brudd;
  };
  for (const Sak& sak : {Sak{30.0F, -22390.0, 2.0, 4.0, 1.0, 1.0}, Sak{0.01F, -20.0, 0.0, 0.0, 6.0, 0.0}}) {
    SCOPED_TRACE(sak.pris);
    Vassdrag v;
    v.topo(1, 1) = 0;
    v.topo(1, 2) = 0;
    v.topo(1, 3) = 0;
    v.flom = {0.0F, 0.0F};
    v.u.UkeQMin = {0.0F, 0.0F};
    v.u.UkeQMaks = {20.0F, 0.0F};
    v.u.UkeForbiMin = {0.0F, 0.0F};
    v.u.UkeForbiMaks = {0.0F, 0.0F};
    v.fastledd = {0.0F, 0.0F};
    v.skala = {1.0F, 1.0F};
    v.marked.L = 0;
    v.marked.maks_trinn = 1;
    v.marked.antall = {1};
    v.marked.mengde = {-2000.0F};
    v.marked.pris = {sak.pris};
    v.marked.prisavhengig.clear();
    Steginndata in = v.inn();
    in.fast_ukeenergi = 0.0F;
    Stegkontekst ctx;
    Kolonneinfo info;
    StegLP lp;
    ASSERT_EQ(ByggStegLP(ctx, info, in, lp), kStegOk);
    LPModell model;
    std::vector<int> rowmap;
    ASSERT_EQ(LastStegLP(ctx, in, lp, nullptr, model, rowmap), 0);
    ASSERT_EQ(model.nrow, 2 + 2);
    EXPECT_EQ(rowmap[2], 1);
    EXPECT_EQ(rowmap[3], 2);
    model.rhs(3) = -6.0;  // balance of node 1: -(start volume + inflow)
    model.rhs(4) = -2.0;
    std::int32_t vol1 = 0;
    std::int32_t brudd = 0;
    for (std::int32_t c = 1; c <= lp.antkol; ++c) {
      const auto kind = info.Kolonnetype[static_cast<std::size_t>(c - 1)];
      if (kind == kKolVolum && info.Modul[static_cast<std::size_t>(c - 1)] == 1) vol1 = c;
      if (kind == kKolUnderMin) brudd = c;
    }
    ASSERT_GT(vol1, 0);
    ASSERT_GT(brudd, 0);
    // The cut acts on the end-of-week content of node 1: its row of the
    // volume-definition matrix (volume minus the breach below).
    std::vector<int> cc{1};
    std::vector<double> cv{1.0};
    for (std::int32_t i = lp.vol_start[0]; i < lp.vol_start[1]; ++i) {
      cc.push_back(lp.vol_kol[static_cast<std::size_t>(i - 1)]);
      cv.push_back(20.0 * lp.slutt_verdi[static_cast<std::size_t>(i - 1)]);
    }
    ASSERT_EQ(cc.size(), 3U);
    LEGG_TIL_RAD(model, cc, cv, 100.0, 0.0, kRowGreater);
    ASSERT_EQ(LOS_LP(model), 0);
    EXPECT_NEAR(model.obj_value, sak.objektiv, 1e-3);
    EXPECT_NEAR(model.x(lp.KolTapp(1, 1)), sak.x11, 1e-6);
    EXPECT_NEAR(model.x(lp.KolTapp(1, 2)), sak.x12, 1e-6);
    EXPECT_NEAR(model.x(vol1), sak.volum, 1e-6);
    EXPECT_NEAR(model.x(brudd), sak.brudd, 1e-6);
  }
}

}  // namespace
}  // namespace vardolin
