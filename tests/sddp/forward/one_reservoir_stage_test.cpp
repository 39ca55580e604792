// Tests of the one-reservoir stage model: hand-solved weeks (release, kink,
// capacity, shortage, spill, two weighted future-cost terms), the reservoir
// dual against a finite difference of the objective, noise-level and
// scenario inflows, and in-place re-solves that keep the loaded problem.
#include "sddp/seam/one_reservoir_stage.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "lp/bridge/bridge.hpp"
#ifdef VARDOLIN_TEST_CPLEX
#include "lp/cplex/cplex_layer.hpp"
#else
#include "lp/coin/coin_layers.hpp"
#endif

namespace vardolin {
namespace {

void reset_layer() {
#ifdef VARDOLIN_TEST_CPLEX
  reset_cplex_layer();
#else
  reset_clp_layer();
#endif
}

class OneReservoirTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_layer();
    reset_solver_bridge();
    ASSERT_EQ(AAPNE_LPLOSER(""), 0);
  }
  void TearDown() override {
    LUKK_LPLOSER();
    reset_layer();
    reset_solver_bridge();
  }
};

// One week (week 30), price 10 at level 1 and 4 at level 2, reservoir 0..100,
// forward inflow 20 (scenario 1) and 5 (scenario 2), noise inflows 0 and 40
// with probabilities 0.25 and 0.75.
OneReservoirData uke(double qmax, double vmin = 0.0) {
  OneReservoirData d;
  d.uker = 1;
  d.forste_uke = 30;
  d.scenarier = 2;
  d.prisscenarier = 1;
  d.prisnivaa = 2;
  d.stoynivaa = 2;
  d.vmin = vmin;
  d.vmax = 100.0;
  d.qmax = qmax;
  d.straff = 1000.0;
  d.pris = {10.0, 10.0};
  d.nivaapris = {10.0, 4.0};
  d.tilsig = {20.0, 5.0};
  d.stoytilsig = {0.0, 40.0};
  d.stoyvekt = {0.25, 0.75};
  return d;
}

// Future cost max(800 - 8 v, 1000 - 12 v): kink at v = 50.
const std::vector<double> kKoef{8.0, 12.0};
const std::vector<double> kRhs{800.0, 1000.0};

struct Los {
  double v[1] = {0.0};
  double dual[1] = {0.0};
  std::int32_t bruk[2] = {0, 0};
  Stegsvar svar;
  Los() {
    svar.sluttvolum = v;
    svar.magasindual = dual;
  }
};

Stegoppgave oppgave(const double* v0, bool kutt = true) {
  Stegoppgave o;
  o.startvolum = {v0, 1};
  if (kutt) o.kutt1 = Kuttsett{2, 1, kKoef, kRhs};
  return o;
}

double objektiv(OneReservoirStage& st, double v0) {
  double s[1] = {v0};
  Los l;
  st.Los(oppgave(s), l.svar);
  EXPECT_EQ(l.svar.status, 0);
  return l.svar.objektiv;
}

TEST_F(OneReservoirTest, HandSolvedWeeks) {
  struct Rad {
    const char* navn;
    double qmax, vmin, v0;
    bool kutt;
    double objektiv, slutt, dual, umiddelbar, fremtidig;
  };
  // Water sells at 10; it is worth 12 below the kink and 8 above it.
  const Rad rader[] = {
      // Release down to the kink: q = 20, v = 50; a unit more or less moves q.
      {"kink", 1e30, 0.0, 50.0, true, 200.0, 50.0, -10.0, -200.0, 400.0},
      // Release capacity 10 binds: v = 60, the extra unit is kept at 8.
      {"capacity", 10.0, 0.0, 50.0, true, 220.0, 60.0, -8.0, -100.0, 320.0},
      // Empty start below the lower bound 30: 10 units bought at 1000.
      {"shortage", 10.0, 30.0, 0.0, true, 10640.0, 30.0, -1000.0, 10000.0, 640.0},
      // Full reservoir: release 10, spill 10; more water is spilt.
      {"spill", 10.0, 0.0, 100.0, true, -100.0, 100.0, 0.0, -100.0, 0.0},
      // No cuts: the future cost is 0 and all 20 units are sold.
      {"no cuts", 30.0, 0.0, 0.0, false, -200.0, 0.0, -10.0, -200.0, 0.0},
  };
  for (const Rad& r : rader) {
    SCOPED_TRACE(r.navn);
    OneReservoirStage st(uke(r.qmax, r.vmin));
    ASSERT_TRUE(st.gyldig());
    ASSERT_EQ(st.ByggSteg(1, 30, {}, true), 0);
    st.SettScenariopris(1, 1);
    double vekt = 0.0;
    ASSERT_EQ(st.Tilsig(false, 1, 0, vekt, {}), 0);
    EXPECT_EQ(vekt, 1.0);
    double v0[1] = {r.v0};
    Los l;
    st.Los(oppgave(v0, r.kutt), l.svar);
    ASSERT_EQ(l.svar.status, 0);
    EXPECT_NEAR(l.svar.objektiv, r.objektiv, 1e-7);
    EXPECT_NEAR(l.v[0], r.slutt, 1e-7);
    EXPECT_NEAR(l.dual[0], r.dual, 1e-7);
    EXPECT_NEAR(l.svar.umiddelbar, r.umiddelbar, 1e-7);
    EXPECT_NEAR(l.svar.fremtidig, r.fremtidig, 1e-7);
  }
}

TEST_F(OneReservoirTest, DualEqualsFiniteDifference) {
  // Central differences of the objective in the start volume, away from
  // the kinks (start volumes where the end volume stays on one cut).
  struct Rad {
    double qmax, v0;
  };
  const Rad rader[] = {{10.0, 40.0}, {10.0, 20.0}, {1e30, 70.0}, {10.0, 95.0}};
  for (const Rad& r : rader) {
    SCOPED_TRACE(r.v0);
    OneReservoirStage st(uke(r.qmax, 30.0));
    ASSERT_EQ(st.ByggSteg(1, 30, {}, true), 0);
    double vekt = 0.0;
    ASSERT_EQ(st.Tilsig(false, 2, 0, vekt, {}), 0);
    const double h = 0.25;
    const double fd = (objektiv(st, r.v0 + h) - objektiv(st, r.v0 - h)) / (2.0 * h);
    double v0[1] = {r.v0};
    Los l;
    st.Los(oppgave(v0), l.svar);
    ASSERT_EQ(l.svar.status, 0);
    EXPECT_NEAR(l.dual[0], fd, 1e-6);
    EXPECT_LT(l.dual[0], 1e-9);  // more start water never costs more
  }
}

TEST_F(OneReservoirTest, BindingCutsAndStartCut) {
  OneReservoirStage st(uke(10.0));
  ASSERT_EQ(st.ByggSteg(1, 30, {}, true), 0);
  double vekt = 0.0;
  ASSERT_EQ(st.Tilsig(false, 1, 0, vekt, {}), 0);
  double v0[1] = {50.0};
  Los l;
  std::int32_t start = 0;
  Stegoppgave o = oppgave(v0);
  o.kuttbruk = l.bruk;
  o.iStartKutt = &start;
  st.Los(o, l.svar);
  ASSERT_EQ(l.svar.status, 0);
  // End volume 60: only the first cut (800 - 8 v = 320 > 280) binds.
  EXPECT_EQ(l.bruk[0], 1);
  EXPECT_EQ(l.bruk[1], 0);
  EXPECT_EQ(start, 1);
}

TEST_F(OneReservoirTest, TwoWeightedFutureCostTerms) {
  OneReservoirStage st(uke(1e30));
  ASSERT_EQ(st.ByggSteg(1, 30, {}, true), 0);
  st.SettScenariopris(1, 1);
  double vekt = 0.0;
  ASSERT_EQ(st.Tilsig(false, 1, 0, vekt, {}), 0);
  const std::vector<double> k1{8.0}, r1{800.0}, k2{12.0}, r2{1000.0};
  double v0[1] = {50.0};
  {
    // 0.25 x 8 + 0.75 x 12 = 11 > 10: all 70 units are kept.
    Stegoppgave o;
    o.startvolum = v0;
    o.to_kolonner = true;
    o.w1 = 0.25;
    o.w2 = 0.75;
    o.kutt1 = Kuttsett{1, 1, k1, r1};
    o.kutt2 = Kuttsett{1, 1, k2, r2};
    Los l;
    st.Los(o, l.svar);
    ASSERT_EQ(l.svar.status, 0);
    EXPECT_NEAR(l.v[0], 70.0, 1e-7);
    EXPECT_NEAR(l.svar.fremtidig, 0.25 * 240.0 + 0.75 * 160.0, 1e-7);
    EXPECT_NEAR(l.svar.objektiv, 180.0, 1e-7);
    EXPECT_NEAR(l.dual[0], -11.0, 1e-7);
  }
  {
    // Weight 0 on the second bracket: its (empty) view is never read and
    // its term is 0; 8 < 10 releases down to the lower bound.
    Stegoppgave o;
    o.startvolum = v0;
    o.to_kolonner = true;
    o.w1 = 1.0;
    o.w2 = 0.0;
    o.kutt1 = Kuttsett{1, 1, k1, r1};
    o.kutt2 = Kuttsett{5, 1, {}, {}};
    Los l;
    st.Los(o, l.svar);
    ASSERT_EQ(l.svar.status, 0);
    EXPECT_NEAR(l.v[0], 0.0, 1e-7);
    EXPECT_NEAR(l.svar.fremtidig, 800.0, 1e-7);
    EXPECT_NEAR(l.svar.objektiv, -700.0 + 800.0, 1e-7);
  }
}

TEST_F(OneReservoirTest, BackwardNoiseLevelsAndPriceLevels) {
  OneReservoirStage st(uke(1e30));
  ASSERT_EQ(st.ByggSteg(1, 30, {}, true), 0);
  EXPECT_EQ(st.AntStoynivaa(), 2);
  ASSERT_EQ(st.Prispunkter().size(), 2u);
  EXPECT_EQ(st.Prispunkter()[0], 10.0);
  EXPECT_EQ(st.Prispunkter()[1], 4.0);
  st.SettPrisnivaa(2);  // price 4: water worth more kept than sold
  double vekt = 0.0;
  ASSERT_EQ(st.Tilsig(true, 1, 2, vekt, {}), 0);
  EXPECT_EQ(vekt, 0.75);
  double v0[1] = {20.0};
  Los l;
  Stegoppgave o = oppgave(v0);
  o.kuttdata = true;
  st.Los(o, l.svar);
  ASSERT_EQ(l.svar.status, 0);
  // 20 + 40 = 60 units, all kept (worth 12, then 8 > 4): v = 60.
  EXPECT_NEAR(l.v[0], 60.0, 1e-7);
  EXPECT_NEAR(l.svar.objektiv, 320.0, 1e-7);
  EXPECT_NEAR(l.dual[0], -8.0, 1e-7);  // above the kink one more unit is worth 8
  // Indices outside the data change nothing.
  EXPECT_EQ(st.Tilsig(true, 1, 3, vekt, {}), kEttMagasinUgyldig);
  EXPECT_EQ(st.Tilsig(false, 3, 0, vekt, {}), kEttMagasinUgyldig);
  EXPECT_EQ(st.ByggSteg(2, 31, {}, true), kEttMagasinUgyldig);
  EXPECT_EQ(st.ByggSteg(1, 31, {}, true), kEttMagasinUgyldig);
}

TEST_F(OneReservoirTest, ResolvesInPlaceWithSameCuts) {
  // Solves with the same cut rows change right-hand sides only; a new cut
  // set loads the problem again. Every result matches a fresh stage.
  OneReservoirStage st(uke(10.0, 30.0));
  ASSERT_EQ(st.ByggSteg(1, 30, {}, true), 0);
  double vekt = 0.0;
  ASSERT_EQ(st.Tilsig(false, 1, 0, vekt, {}), 0);
  for (double v0 : {50.0, 20.0, 0.0, 95.0, 45.0}) {
    SCOPED_TRACE(v0);
    OneReservoirStage ny(uke(10.0, 30.0));
    ASSERT_EQ(ny.ByggSteg(1, 30, {}, true), 0);
    ASSERT_EQ(ny.Tilsig(false, 1, 0, vekt, {}), 0);
    EXPECT_NEAR(objektiv(st, v0), objektiv(ny, v0), 1e-7);
  }
  EXPECT_EQ(st.losninger(), 5);
  EXPECT_EQ(st.lastinger(), 1);
  double v0[1] = {50.0};
  Los l;
  Stegoppgave o = oppgave(v0);
  const std::vector<double> k{8.0}, r{800.0};
  o.kutt1 = Kuttsett{1, 1, k, r};
  st.Los(o, l.svar);
  ASSERT_EQ(l.svar.status, 0);
  EXPECT_EQ(st.lastinger(), 2);
  EXPECT_NEAR(l.svar.objektiv, 220.0, 1e-7);
}

TEST_F(OneReservoirTest, RefusesWithoutStageOrWithShortViews) {
  OneReservoirStage st(uke(10.0));
  double v0[1] = {50.0};
  Los l;
  st.Los(oppgave(v0), l.svar);
  EXPECT_EQ(l.svar.status, kEttMagasinUgyldig);  // no stage prepared
  ASSERT_EQ(st.ByggSteg(1, 30, {}, true), 0);
  Stegoppgave o = oppgave(v0);
  o.kutt1 = Kuttsett{3, 1, kKoef, kRhs};  // three cuts in views of two
  st.Los(o, l.svar);
  EXPECT_EQ(l.svar.status, kEttMagasinUgyldig);
  OneReservoirData feil = uke(10.0);
  feil.stoyvekt.pop_back();
  EXPECT_FALSE(OneReservoirStage(feil).gyldig());
}

}  // namespace
}  // namespace vardolin
