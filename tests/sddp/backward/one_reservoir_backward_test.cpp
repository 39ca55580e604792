// The backward sweep on the one-reservoir Clp stage: the cut that stage 2
// forms for week 1 equals, at its trial state, the noise-weighted stage
// objective re-solved independently with the same cuts (1e-9 relative),
// and 10 % away from it never exceeds the re-solved value.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lp/bridge/bridge.hpp"
#include "lp/coin/coin_layers.hpp"
#include "sddp/backward/backward_stage.hpp"
#include "sddp/seam/one_reservoir_stage.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

// Two weeks (20, 21), two trial scenarios, one price level, two noise
// levels, one reservoir 0..100 releasing at most 30 per week.
OneReservoirData two_weeks() {
  OneReservoirData d;
  d.uker = 2;
  d.forste_uke = 20;
  d.scenarier = 2;
  d.prisscenarier = 1;
  d.prisnivaa = 1;
  d.stoynivaa = 2;
  d.vmin = 0.0;
  d.vmax = 100.0;
  d.qmax = 30.0;
  d.straff = 1000.0;
  d.pris = {10.0, 12.0, 10.0, 12.0};
  d.nivaapris = {10.0, 12.0};
  d.tilsig = {10.0, 10.0, 20.0, 20.0};
  d.stoytilsig = {5.0, 0.0, 25.0, 30.0};
  d.stoyvekt = {0.4, 0.6};
  return d;
}

class OneReservoirBackward : public testing::Test {
 protected:
  void SetUp() override {
    reset_clp_layer();
    reset_solver_bridge();
    ASSERT_EQ(AAPNE_LPLOSER(""), 0);
    reset_sddp_moduldata();
    trace_init();
  }
  void TearDown() override {
    LUKK_LPLOSER();
    reset_clp_layer();
    reset_solver_bridge();
  }
};

// The noise-weighted objective of stage s at start volume x with the cuts
// of store week s at level 1 (no inflow terms in this stage).
double weighted_objective(OneReservoirStage& st, const KuttLager& lager, std::int32_t s, double x) {
  EXPECT_EQ(st.ByggSteg(s, 19 + s, {}, true), 0);
  st.SettPrisnivaa(1);
  const std::int32_t n = lager.AntKutt(s);
  std::vector<double> koef, rhs;
  for (std::int32_t i = 1; i <= n; ++i) {
    koef.push_back(lager.Kuttkoeff(1, i, 1, s));
    rhs.push_back(lager.Kuttkonst(i, 1, s));
  }
  double sum = 0.0;
  for (std::int32_t k = 1; k <= st.AntStoynivaa(); ++k) {
    double w = 0.0;
    EXPECT_EQ(st.Tilsig(true, 1, k, w, {}), 0);
    const double start[1] = {x};
    double v[1] = {0.0}, dual[1] = {0.0};
    std::vector<std::int32_t> bruk(static_cast<std::size_t>(n) + 1, 0);
    Stegoppgave o;
    o.startvolum = start;
    o.kutt1 = Kuttsett{n, 1, koef, rhs};
    o.kuttdata = true;
    o.kuttbruk = bruk;
    Stegsvar svar;
    svar.sluttvolum = v;
    svar.magasindual = dual;
    st.Los(o, svar);
    EXPECT_EQ(svar.status, 0);
    sum += w * svar.objektiv;
  }
  return sum;
}

TEST_F(OneReservoirBackward, CutIsExactAtItsTrialStateAndBelowTheStageValueAway) {
  OneReservoirStage stage(two_weeks());
  ASSERT_TRUE(stage.gyldig());
  KjorekontrollRecord kk = Kjorekontroll_mal();
  std::int32_t status = 0;
  std::vector<std::int32_t> rad{1};
  std::vector<float> start{50.0f};
  PArray<double, 4> magvol;
  magvol.allocate({1, 1, 1, 0}, {1, 2, 1, 3});
  const double vol[3][2] = {{50.0, 50.0}, {30.0, 70.0}, {40.0, 60.0}};
  for (std::int32_t w = 0; w <= 2; ++w)
    for (std::int32_t j = 1; j <= 2; ++j) magvol(1, j, 1, w) = vol[w][j - 1];
  SDDPModell m;
  m.Kjorekontroll = &kk;
  m.Modulrad = rad;
  m.Startvolum = start;
  m.Feilstatus = &status;
  m.magvol = &magvol;
  SDDPTilstand t;
  t.modell = &m;
  t.Stegseam = &stage;
  t.AntModuler = 1;
  t.AntTilstandsvar = 1;
  t.AntScenarier = 2;
  t.AntPrisscenarier = 1;
  t.AntTilsigsutfall = 1;
  t.AntPrisnivaa = 1;
  t.AntSluttprisnivaa = 1;
  t.Kuttkapasitet = 6;
  t.AntUker = 2;
  t.AntProvetilstander = 2;
  t.Kuttgrense = 6;
  t.Kuttlengde = 1;
  t.Lager.AntKuttmagasin = 1;
  t.Lager.Kuttkapasitet = 6;
  t.Lager.AntPrisnivaa = 1;
  t.Lager.Forsteuke = 20;
  t.Lager.Sisteuke = 21;
  t.Lager.AntKuttuker = 2;
  AllokerKuttLager(t.Lager);
  t.StegKuttkoeff.allocate_extents({1, 2, 1});
  t.StegKuttkonst.allocate_extents({2, 1});
  t.LokalKuttkoeff.allocate_extents({1, 2});
  t.LokalKuttkonst.allocate_extents({2});
  t.LokalKuttbruk.allocate_extents({6});
  t.Kuttbruk.allocate_extents({6, 1});
  t.StartkuttPerSteg.allocate_extents({2});
  t.StegTilstander.allocate_bounds({0}, {2});
  t.StegTilstander(0) = 1;
  t.StegTilstander(1) = 2;
  t.StegTilstander(2) = 2;
  t.ProveVolum.allocate_extents({1});
  t.Startvannverdi.allocate({1, 1, 0}, {1, 1, 1});
  t.Startvannverdisum.allocate({1, 1, 0}, {1, 1, 1});
  t.Referansevolum.allocate_extents({1});
  t.Kuttvalgliste.allocate_extents({6});
  t.Kuttiterasjon.allocate_extents({6});

  EnProsessKommunikator en;
  Baklengsdata b;
  b.komm = &en;
  b.Prismodellnivaaer = 1;
  b.Overgang = [](std::int32_t, std::int32_t, std::int32_t) { return 1.0; };
  // End value: the cost 0.05 (100 - x)^2 of water missing at the end.
  b.Sluttverdi.nivaaer = 1;
  b.Sluttverdi.beregn = [](std::span<const double> x, std::span<double> v, std::span<double> G) {
    v[0] = 0.05 * (100.0 - x[0]) * (100.0 - x[0]);
    G[0] = -0.1 * (100.0 - x[0]);
  };
  BaklengsGjennomlop(t, b);
  ASSERT_FALSE(trace_has_error());
  ASSERT_EQ(t.Lager.AntKutt(1), 2);
  ASSERT_EQ(t.Lager.AntKutt(2), 2);

  // The future cost falls with the volume and flattens: the two cuts have
  // different, positive coefficients (both trial states lie on other pieces).
  EXPECT_GT(t.Lager.Kuttkoeff(1, 1, 1, 1), t.Lager.Kuttkoeff(1, 2, 1, 1));
  EXPECT_GT(t.Lager.Kuttkoeff(1, 2, 1, 1), 0.0);
  OneReservoirStage check(two_weeks());
  for (std::int32_t j = 1; j <= 2; ++j) {
    const double x = vol[1][j - 1];
    const double a = t.Lager.Kuttkonst(j, 1, 1), g = t.Lager.Kuttkoeff(1, j, 1, 1);
    const double want = weighted_objective(check, t.Lager, 2, x);
    EXPECT_NEAR(a - g * x, want, 1e-9 * std::max(1.0, std::abs(want))) << j;
    for (double f : {0.9, 1.1}) {
      const double y = f * x;
      const double value = weighted_objective(check, t.Lager, 2, y);
      EXPECT_LE(a - g * y, value + 1e-9 * std::max(1.0, std::abs(value))) << j << " at " << y;
    }
  }
  // Stage 1 starts from 50 and gives the backward cost with the cuts of week 1.
  EXPECT_NEAR(t.Kkost, weighted_objective(check, t.Lager, 1, 50.0), 1e-9 * std::max(1.0, std::abs(t.Kkost)));
}

}  // namespace
}  // namespace vardolin
