// The real stage behind the stage seam, on the stage tests' two-module
// watercourse (module 1 produces and sells at 30 with discount 0.5: 3750
// per Mm3 through the first segments, 3000 through the second; module 2
// holds its water): the hand-solved stage through the seam, the cut a
// backward stage forms from the seam's answers over the noise levels of a
// one-series inflow model (exact at the trial state, never above the
// re-solved stage value around it), a forward task with two different
// bracketing cut sets against the cut values evaluated at its end state,
// the week preparation over HentUkedata with the reference volumes, and
// the week results of the hand-solved stage, also as the final
// simulation's week quantities through the bound hooks, the week
// results of a stage with a pump, the year-dependent firm power of a
// forward solve, the mixed-integer final simulation with PQ choice on (a
// non-convex curve whose segments must fill in order) against the LP of
// every other task, the start-up costs a final simulation adds up, and the
// flood-spill penalty of each pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "config/options/model_options.hpp"
#include "config/parameters/sddp_parameters.hpp"
#include "hydro/input/hydro_input.hpp"
#include "inflow/model/inflow_model.hpp"
#include "restrictions/startcost/start_cost_data.hpp"
#include "sddp/forward/forward_pass.hpp"
#include "sddp/realstage/real_stage.hpp"
#include "sddp/runhooks/real_stage_week.hpp"
#include "stage/solve/solver_session.hpp"
#include "stage/stage_fixture.hpp"
#include "stage/stage_input_fixture.hpp"
#include "util/trace/trace.hpp"
#include "../../inflow/one_series_fixture.hpp"
#include "real_stage_fixture.hpp"

namespace vardolin {
namespace {

// The week: module 1 (producing) and module 2 (idle), two load periods, one
// sale step per period; served as the week source of every stage build.
struct Week : test::TomodulSteg, WeekSource {
  std::vector<float> last{0.0F, 0.0F};
  std::vector<PQKurve> mip;  // the curves of a mixed-integer build (empty: the week's)
  std::vector<PQKurve> sett;  // the curve set's curves of the week (empty: none handed over)
  int prepared = 0;
  // With `passtraff` the week hands out its own flood-spill penalties: the
  // forward passes' in the stage input, the backward sweep's beside it.
  bool passtraff = false;
  std::vector<Straffpost> flom_fram, flom_bak;
  // The reservoir curves of the head terms, handed out when `med_magasin`:
  // module 1 (0 Mm3, 100 m), (50, 105), (100, 106), nominal head 50 m,
  // outlet 60 m; module 2 without a curve.
  bool med_magasin = false;
  Magasinkurvesett magasin;
  std::vector<std::int32_t> koder{0, 0};
  Week() {
    en_produsent();
    magasin.Nominellfallhoyde.allocate_extents({2});
    magasin.Utlopskote.allocate_extents({2});
    magasin.Magasinkurver.assign(2, Magasinkurve{});
    Magasinkurve& k = magasin.kurve(1);
    k.nPkt = 3;
    k.Vol.allocate_extents({3});
    k.Kote.allocate_extents({3});
    const float vol[3] = {0.0F, 50.0F, 100.0F}, kote[3] = {100.0F, 105.0F, 106.0F};
    for (int i = 1; i <= 3; ++i) {
      k.Vol(i) = vol[i - 1];
      k.Kote(i) = kote[i - 1];
    }
    magasin.Nominellfallhoyde(1) = 50.0F;
    magasin.Utlopskote(1) = 60.0F;
  }
  int prepare(std::int32_t, std::int32_t uke, std::span<const float>, bool, WeekStageData& out) override {
    ++prepared;
    out.in = inn();
    out.in.uke = uke;
    out.in.mip_kurver = mip;
    out.in.sett_kurver = sett;
    out.lastperiode = last;
    out.magasin = med_magasin ? &magasin : nullptr;
    out.koblingskode = med_magasin ? std::span<const std::int32_t>(koder) : std::span<const std::int32_t>{};
    out.bakstraff = passtraff;
    if (passtraff) {
      out.in.straff.flom = flom_fram;
      out.flom_bak = flom_bak;
    }
    return 0;
  }
};

// A one-series inflow model feeding module 1: inflow W = 5 + 2 z m3/s (0.6
// Mm3 per m3/s over the week), z = noise + 0.6 x the state of the week
// before; three noise levels.
constexpr std::array<double, 3> kStoy{-1.2, 0.1, 1.0};
constexpr std::array<double, 3> kVekt{0.2, 0.5, 0.3};
constexpr double kLag = 0.6;

void lag_tilsigsmodell(double historie) {
  Tilsigsmodelldata& m = test::en_serie_tilsigsmodell(3, 5.0, 2, 2);
  m.Laggkoeffisienter(1, 1) = kLag;
  for (int a = 1; a <= 3; ++a) {
    m.StoySannsynlighet(a, 1) = kVekt[static_cast<std::size_t>(a - 1)];
    m.StoyAlternativ(a, 1, 1) = kStoy[static_cast<std::size_t>(a - 1)];
  }
  m.Tilsigstilstand(1, 1, 4) = historie;
  m.Tilsigstilstand(1, 1, 5) = 0.8;  // the scenario's own state of week 5 (forward)
}

// Cuts on (end content of node 1, of node 2, inflow state at the end of the
// week): future cost >= K - a c1 - b c2 - g z.
struct Kutt {
  double K, a, b, g;
};
const std::vector<Kutt> kKutt = {
    {40000.0, 4000.0, 100.0, 300.0}, {37000.0, 3400.0, 100.0, 250.0}, {31400.0, 2600.0, 100.0, 200.0},
    {10000.0, 0.0, 100.0, 0.0}};

struct RealStageTest : test::RealStageFixture<Week> {
  std::vector<double> koef, konst, hs;
  std::vector<std::int32_t> bruk;

  void TearDown() override {
    reset_tilsigsmodell();
    test::RealStageFixture<Week>::TearDown();
  }

  // The cut block of the cuts (L = 2 + d) and the right-hand sides at the
  // inflow state z.
  Kuttsett kuttsett(const std::vector<Kutt>& kutt, std::int32_t d, double z) {
    const std::int32_t L = 2 + d;
    koef.assign(kutt.size() * static_cast<std::size_t>(L), 0.0);
    konst.clear();
    hs.clear();
    for (std::size_t i = 0; i < kutt.size(); ++i) {
      koef[i * static_cast<std::size_t>(L)] = kutt[i].a;
      koef[i * static_cast<std::size_t>(L) + 1] = kutt[i].b;
      if (d > 0) koef[i * static_cast<std::size_t>(L) + 2] = kutt[i].g;
      konst.push_back(kutt[i].K);
      hs.push_back(kutt[i].K - (d > 0 ? kutt[i].g * z : 0.0));
    }
    bruk.assign(kutt.size(), 10);
    return Kuttsett{static_cast<std::int32_t>(kutt.size()), L, koef, hs};
  }
};

// The stage of the stage-solve tests, hand-solved there: all 6 Mm3 go
// through the first segments (c = 0, cut 2 binds: 100 - 1500 x 15 + 10 =
// -22390), and one more Mm3 would earn 200 x 15 = 3000.
TEST_F(RealStageTest, HandSolvedStageThroughTheSeam) {
  RealStage steg(records(), sources(0));
  const std::vector<float> ref{5.0F, 2.0F};
  ASSERT_EQ(steg.ByggSteg(1, 5, ref, true), 0);
  EXPECT_EQ(week.prepared, 1);
  test::Oppgave oppg = test::haandloest_oppgave();
  std::int32_t iStart = 1;
  Stegoppgave& o = oppg.o;
  o.kuttdata = true;
  o.iStartKutt = &iStart;
  const Stegsvar& s = oppg.los(steg);
  ASSERT_EQ(s.status, 0);
  EXPECT_NEAR(s.objektiv, -22390.0, 1e-3);
  EXPECT_NEAR(s.fremtidig, 100.0, 1e-6);
  EXPECT_NEAR(s.umiddelbar, -22490.0, 1e-3);
  EXPECT_NEAR(oppg.slutt[0], 0.0, 1e-6);
  EXPECT_NEAR(oppg.slutt[1], 2.0, 1e-6);
  EXPECT_NEAR(oppg.mag[0], -3000.0, 1e-3);
  EXPECT_EQ(iStart, 2);
  EXPECT_EQ(oppg.aktivitet, (std::vector<std::int32_t>{10, 11, 10}));
  EXPECT_EQ(s.enhetsledd, 0.0);

  // Answers shorter than the sizes, and a solve of an unbuilt stage, fail
  // without solving.
  std::vector<double> kort(1);
  Stegsvar feil;
  feil.sluttvolum = kort;
  steg.Los(o, feil);
  EXPECT_EQ(feil.status, kRealStageSizes);
  RealStage ubygd(records(), sources(0));
  Stegsvar tom;
  tom.sluttvolum = oppg.slutt;
  tom.magasindual = oppg.mag;
  ubygd.Los(o, tom);
  EXPECT_EQ(tom.status, kRealStageNotBuilt);
  double w = 0.0;
  std::vector<double> z(1);
  EXPECT_EQ(ubygd.Tilsig(true, 1, 1, w, z), kRealStageNotBuilt);
}

// The flood-spill penalties of the passes on the hand-solved stage: a
// reward for spilling (a negative volume penalty) far above the water's
// value of 3750 per Mm3 makes the task that carries it spill, and lowers
// its cost; the other task keeps the cost it has without penalties. Each
// stage solves a backward, a forward and again a backward task, so the
// stage is rebuilt from one kind to the other and back.
TEST_F(RealStageTest, EachPassBuildsWithItsOwnFloodPenalty) {
  struct Kostnad {
    double bak = 0.0, fram = 0.0;
  };
  const auto los = [&](float fram, float bak) {
    week.passtraff = true;
    week.flom = {10.0F, 10.0F};  // room to spill from both modules
    week.flom_fram.assign(2, Straffpost{fram, 0});
    week.flom_bak.assign(2, Straffpost{bak, 0});
    RealStage steg(records(), sources(0));
    const std::vector<float> ref{5.0F, 2.0F};
    EXPECT_EQ(steg.ByggSteg(1, 5, ref, true), 0);
    Kostnad k;
    std::vector<double> bakover;
    for (const bool framover : {false, true, false}) {
      test::Oppgave oppg = test::haandloest_oppgave();
      if (framover) oppg.framover();
      const Stegsvar& s = oppg.los(steg);
      EXPECT_EQ(s.status, 0);
      EXPECT_EQ(steg.steginndata().A, framover ? 2 : 1);
      (framover ? k.fram : k.bak) = s.umiddelbar;
      if (!framover) bakover.push_back(s.umiddelbar);
    }
    EXPECT_NEAR(bakover[0], bakover[1], 1e-6 * std::fabs(bakover[0])) << "the backward task after a forward one";
    return k;
  };
  const Kostnad uten = los(0.0F, 0.0F);
  EXPECT_NEAR(uten.bak, -22490.0, 1e-3);
  constexpr float kBelonning = -1.0e5F;
  struct Tilfelle {
    const char* hva;
    float fram, bak;
    bool bak_flytter, fram_flytter;
  };
  for (const Tilfelle& t : {Tilfelle{"forward penalty alone", kBelonning, 0.0F, false, true},
                            Tilfelle{"backward penalty alone", 0.0F, kBelonning, true, false},
                            Tilfelle{"both", kBelonning, kBelonning, true, true}}) {
    SCOPED_TRACE(t.hva);
    const Kostnad k = los(t.fram, t.bak);
    if (t.bak_flytter) {
      EXPECT_LT(k.bak, uten.bak - 1.0e4);
    } else {
      EXPECT_NEAR(k.bak, uten.bak, 1e-6 * std::fabs(uten.bak));
    }
    if (t.fram_flytter) {
      EXPECT_LT(k.fram, uten.fram - 1.0e4);
    } else {
      EXPECT_NEAR(k.fram, uten.fram, 1e-6 * std::fabs(uten.fram));
    }
  }
}

// What a backward stage gets from the seam at state (v1, v2, history):
// the noise-weighted objective, and the formed cut.
struct Bakover {
  double objsum = 0.0, startsum = 0.0;
  std::array<double, 3> v{};  // coefficients (node 1, node 2, inflow state)
  double konst = 0.0;
};

Bakover bakover(RealStageTest& t, RealStage& steg, double v1, double v2, double historie) {
  Tilsigsmodell().Tilsigstilstand(1, 1, 4) = historie;
  Bakover b;
  const std::vector<double> start{v1, v2};
  std::vector<double> slutt(2), mag(2), tilsigsdual(1), enhetsdual(1);
  std::array<double, 1> hist{};
  for (std::int32_t n = 1; n <= steg.AntStoynivaa(); ++n) {
    double w = 0.0;
    std::vector<double> z(1);
    EXPECT_EQ(steg.Tilsig(true, 1, n, w, z), 0);
    Stegoppgave o;
    o.startvolum = start;
    o.kutt1 = t.kuttsett(kKutt, 1, z[0]);
    o.kuttdata = true;
    o.kuttbruk = t.bruk;
    Stegsvar s;
    s.sluttvolum = slutt;
    s.magasindual = mag;
    s.tilsigsdual = tilsigsdual;
    s.enhetsdual = enhetsdual;
    steg.Los(o, s);
    EXPECT_EQ(s.status, 0);
    const std::span<const double> A = steg.Tilsigsmatrise();
    EXPECT_EQ(A.size(), 1U);
    b.v[0] -= w * mag[0];
    b.v[1] -= w * mag[1];
    b.v[2] -= w * A[0] * tilsigsdual[0];
    b.objsum += w * s.objektiv;
    b.startsum -= w * s.enhetsledd;
  }
  steg.Tilsigshistorie(1, hist);
  EXPECT_EQ(hist[0], historie);
  b.konst = b.v[0] * v1 + b.v[1] * v2 + b.v[2] * hist[0] + b.objsum + b.startsum;
  return b;
}

// The week results of the hand-solved stage (start volumes 6 and 2): all 6
// Mm3 of module 1 through the first segments, 10 m3/s in both periods (10 x
// 0.2 + 10 x 0.4 = 6: discharge volumes 2 and 4), 10 MW each through the PQ
// curve; production energy 10 x 50 and 10 x 100,
// all of it sold (net market quantity -500 and -1000, the sale step
// pointing out of the area); the price of energy 30 x discount 0.5 = 15 in
// both periods; end volumes 0 and 2, stored energy 2 x 0.5 = 1; no spill.
// The inflow energy is 1500 + 1 - 13 with 13 = 6 x 2 + 2 x 0.5 stored at
// the start. Module 2's water is worth nothing at the end of the week (the
// cut ignores it, and it cannot produce): mean water value 0.
TEST_F(RealStageTest, WeekResultsOfTheHandSolvedStage) {
  RealStage steg(records(), sources(0));
  const std::vector<float> ref{5.0F, 2.0F};
  ASSERT_EQ(steg.ByggSteg(1, 5, ref, true), 0);
  RealStageUkeresultat r;
  real4 lagret = 13.0F, ubalanse = 0.0F;
  EXPECT_EQ(steg.Ukeresultat(r, lagret, ubalanse), kRealStageNotBuilt) << "before a solve";
  EXPECT_TRUE(steg.kolonneverdier().empty());
  test::Oppgave oppg = test::haandloest_oppgave();
  const Stegoppgave& o = oppg.o;
  ASSERT_EQ(oppg.los(steg).status, 0);
  ASSERT_EQ(steg.Ukeresultat(r, lagret, ubalanse), 0);
  EXPECT_EQ(r.nmod, 2);
  EXPECT_EQ(r.nper, 2);
  const auto near = [](const std::vector<real4>& v, const std::vector<double>& want) {
    EXPECT_EQ(v.size(), want.size());
    for (std::size_t i = 0; i < std::min(v.size(), want.size()); ++i) EXPECT_NEAR(v[i], want[i], 1e-3) << i;
  };
  near(r.Q, {2.0, 0.0, 4.0, 0.0});
  near(r.P, {10.0, 0.0, 10.0, 0.0});
  near(r.B, {0.0, 0.0, 0.0, 0.0});
  near(r.Sp, {0.0, 0.0});
  near(r.Vend, {0.0, 2.0});
  near(r.pris, {15.0, 15.0});
  near(r.Eprod, {500.0, 1000.0});
  near(r.U, {-500.0, -1000.0});
  near(r.Ep, {0.0, 0.0});
  near(r.Es, {0.0, 0.0});
  EXPECT_NEAR(lagret, 1.0, 1e-6);
  EXPECT_EQ(ubalanse, 0.0F);
  EXPECT_NEAR(r.ut.produksjonsenergi, 1500.0, 1e-3);
  EXPECT_NEAR(r.ut.flomenergi, 0.0, 1e-6);
  EXPECT_NEAR(r.ut.tilsigsenergi, 1488.0, 1e-3);
  EXPECT_NEAR(r.ut.midlere_vannverdi, 0.0, 1e-6);
  EXPECT_EQ(steg.kolonneverdier().size(), static_cast<std::size_t>(bygg.antkol));

  // A failed solve leaves no week results.
  std::vector<double> kort(1);
  Stegsvar feil;
  feil.sluttvolum = kort;
  steg.Los(o, feil);
  ASSERT_NE(feil.status, 0);
  EXPECT_EQ(steg.Ukeresultat(r, lagret, ubalanse), kRealStageNotBuilt);
}

// Head correction through the seam: the terms set before a build are the
// objective of the nodes' end volumes;
// a build after the terms are taken away has none again. The week results
// in head mode 1 give module 1's head term at its end volume 0 (area 10
// Mm3/m, 10 MW sold at 15 in both periods: R = 150, a = 50 m):
// -168 x 150 / (10 x 1000 x 50); without the week source's reservoir curves
// head mode 1 is refused, head mode 2 leaves the terms at 0.
TEST_F(RealStageTest, HeadCorrectionTermsAndTheWeeksHeadTerms) {
  RealStage steg(records(), sources(0));
  const std::vector<float> ref{5.0F, 2.0F};
  const std::vector<double> h{-0.5, -0.25};
  steg.SettHogdeledd(h);
  ASSERT_EQ(steg.ByggSteg(1, 5, ref, true), 0);
  std::vector<float> obj;
  for (std::int32_t c = 1; c <= bygg.antkol; ++c)
    if (info.Kolonnetype[static_cast<std::size_t>(c - 1)] == kKolVolum)
      obj.push_back(ctx.bygg.objektiv[static_cast<std::size_t>(c - 1)]);
  EXPECT_EQ(obj, (std::vector<float>{-0.5F, -0.25F}));
  // The solution stays: the volume columns end at 1 (module 1's minimum end
  // volume; its breach column takes the 1 Mm3 below) and 2.
  test::Oppgave oppg = test::haandloest_oppgave();
  ASSERT_EQ(oppg.los(steg).status, 0);
  EXPECT_NEAR(oppg.s.objektiv, -22390.0 - 0.5 * 1.0 - 0.25 * 2.0, 1e-3);
  EXPECT_NEAR(oppg.slutt[0], 0.0, 1e-6);
  EXPECT_NEAR(oppg.slutt[1], 2.0, 1e-6);

  RealStageUkeresultat r;
  real4 lagret = 0.0F, ubalanse = 0.0F;
  EXPECT_EQ(steg.Ukeresultat(r, lagret, ubalanse, 1), kRealStageSizes);
  ASSERT_EQ(steg.Ukeresultat(r, lagret, ubalanse, 2), 0);
  EXPECT_EQ(r.hd, (std::vector<double>{0.0, 0.0}));

  week.med_magasin = true;
  steg.SettHogdeledd({});
  ASSERT_EQ(steg.ByggSteg(1, 5, ref, true), 0);
  for (std::int32_t c = 1; c <= bygg.antkol; ++c)
    if (info.Kolonnetype[static_cast<std::size_t>(c - 1)] == kKolVolum)
      EXPECT_EQ(ctx.bygg.objektiv[static_cast<std::size_t>(c - 1)], 0.0F);
  test::Oppgave igjen = test::haandloest_oppgave();
  ASSERT_EQ(igjen.los(steg).status, 0);
  ASSERT_EQ(steg.Ukeresultat(r, lagret, ubalanse, 1), 0);
  ASSERT_EQ(r.hd.size(), 2u);
  EXPECT_NEAR(r.hd[0], -168.0 * 150.0 / (10.0 * 1000.0 * 50.0), 1e-6);
  EXPECT_EQ(r.hd[1], 0.0);
}

// The week results of a stage with one pump from module 2 (the lower
// module) up to module 1, power 1 MW, with the
// periods priced apart (sale and purchase at 30 in period 1 and at 40 in
// period 2, discount 0.5: 15 and 20) and no value of water at the end of
// the week (one cut of 0). Solved by hand: per Mm3, module 1 earns 5000
// through period 2's first segment (4 Mm3), 4000 through its second, 3750
// through period 1's first; a pumped Mm3 costs 100 MWh (1 MW over 2.5 m3/s
// capacity for the period's hours), 1500 in period 1 and 2000 in period 2,
// so the pump runs at capacity (0.5 and 1 Mm3) and its power in period 1
// is bought. Module 1's 6 + 1.5 Mm3 all go in period 2 (4 + 3.5 Mm3, 18.75
// m3/s: 10 + 8.75 x 0.8 = 17 MW, 1700 MWh); module 2 gets minus the pumped
// volumes and minus 1 MW; pumped energy = volume x (level value 2 of module
// 1 - 0 of module 2, whose outlets take nothing); net market 50 - 0 and 100
// - 1700. End volumes 0 and 0.5 (stored 0.25); inflow energy = 1700 + 0.25
// - 13 - 150 pumping. With a capacity below the flow tolerance the build
// makes no pumping column and the pump counts for nothing: 6 Mm3 in period
// 2 (15 m3/s, 14 MW). The pumped volumes and the pump's power are taken
// from the discharge and production of the pump's own station: module 2
// (a pump at the lower reservoir) or module 1 (the upper station run in
// reverse, which does not take module 2's discharge): then module 1 has
// -0.5 Mm3 and -1 MW in period 1, 7.5 - 1 Mm3 and 17 - 1 MW in period 2,
// and module 2 nothing; the week's sums stay the same.
TEST_F(RealStageTest, WeekResultsOfAStageWithAPump) {
  struct Pumpeuke : test::TomodulSteg, WeekSource {
    std::vector<float> last{0.0F, 0.0F};
    Pumpeuke(float kapasitet, std::int32_t egen) : test::TomodulSteg(1, 1) {
      en_produsent();
      u.Pumpekapasitet[0] = kapasitet;
      povre = {1};
      pnedre = {2};
      pegen = {egen};
      peffekt = {1.0F};
      sett = {1, 2};
      marked.antall_sett = 2;
      marked.maks_trinn = 2;
      marked.antall = {2, 2};
      marked.mengde = {-2000.0F, 2000.0F, -2000.0F, 2000.0F};
      marked.pris = {30.0F, 30.0F, 40.0F, 40.0F};
    }
    int prepare(std::int32_t, std::int32_t uke, std::span<const float>, bool, WeekStageData& out) override {
      out.in = inn();
      out.in.uke = uke;
      out.lastperiode = last;
      return 0;
    }
  };
  struct Tilfelle {
    float kapasitet;
    std::int32_t egen;
    std::vector<double> Q, P, Vend, U, Ep, Es;
    double lagret, produksjon, tilsig;
  };
  const std::vector<Tilfelle> tilfeller = {
      {2.5F, 2, {0.0, -0.5, 7.5, -1.0}, {0.0, -1.0, 17.0, -1.0}, {0.0, 0.5}, {50.0, -1600.0}, {50.0, 100.0},
       {1.0, 2.0}, 0.25, 1700.0, 1537.25},
      {2.5F, 1, {-0.5, 0.0, 6.5, 0.0}, {-1.0, 0.0, 16.0, 0.0}, {0.0, 0.5}, {50.0, -1600.0}, {50.0, 100.0},
       {1.0, 2.0}, 0.25, 1700.0, 1537.25},
      {0.0F, 2, {0.0, 0.0, 6.0, 0.0}, {0.0, 0.0, 14.0, 0.0}, {0.0, 2.0}, {0.0, -1400.0}, {0.0, 0.0}, {0.0, 0.0}, 1.0,
       1400.0, 1388.0},
  };
  const auto near = [](const std::vector<real4>& v, const std::vector<double>& want, const char* hva) {
    EXPECT_EQ(v.size(), want.size()) << hva;
    for (std::size_t i = 0; i < std::min(v.size(), want.size()); ++i) EXPECT_NEAR(v[i], want[i], 1e-3) << hva << i;
  };
  for (const Tilfelle& t : tilfeller) {
    SCOPED_TRACE(testing::Message() << t.kapasitet << " own module " << t.egen);
    Pumpeuke uke(t.kapasitet, t.egen);
    RealStageSources k = sources(0);
    k.uke = &uke;
    RealStage steg(records(), k);
    const std::vector<float> ref{5.0F, 2.0F};
    ASSERT_EQ(steg.ByggSteg(1, 5, ref, true), 0);
    test::Oppgave oppg({6.0, 2.0}, 1, {0.0, 0.0}, {0.0});
    ASSERT_EQ(oppg.los(steg).status, 0);
    RealStageUkeresultat r;
    real4 lagret = 13.0F, ubalanse = 0.0F;
    ASSERT_EQ(steg.Ukeresultat(r, lagret, ubalanse), 0);
    near(r.Q, t.Q, "Q");
    near(r.P, t.P, "P");
    near(r.B, {0.0, 0.0, 0.0, 0.0}, "B");
    near(r.Sp, {0.0, 0.0}, "Sp");
    near(r.Vend, t.Vend, "Vend");
    near(r.pris, {15.0, 20.0}, "pris");
    near(r.Eprod, {0.0, t.produksjon}, "Eprod");
    near(r.U, t.U, "U");
    near(r.Ep, t.Ep, "Ep");
    near(r.Es, t.Es, "Es");
    near(r.Eb, {0.0, 0.0}, "Eb");
    EXPECT_NEAR(lagret, t.lagret, 1e-5);
    EXPECT_EQ(ubalanse, 0.0F);
    EXPECT_NEAR(r.ut.produksjonsenergi, t.produksjon, 1e-3);
    EXPECT_NEAR(r.ut.flomenergi, 0.0, 1e-6);
    EXPECT_NEAR(r.ut.tilsigsenergi, t.tilsig, 1e-3);
    EXPECT_NEAR(r.ut.midlere_vannverdi, 0.0, 1e-6);
  }
}

// The final simulation's week quantities bound to the real stage: the
// hand-solved week above with firm power 100 and 200 in the two periods
// (stored energy 13 at the start of the week) through
// ukedata_fra_realstage, then through the bound hooks. By hand: the 6 Mm3
// still all go through the first segments, the firm power is met first and
// the rest sold (net market -400 and -800); price 15 / discount 0.5 = 30,
// stored energy 1, production 500 and 1000; module 1's flood record (no
// spill, maximum end volume 9, reference 5, end volume 0); the detailed
// week block's lists; and the week's breach sums through the bound breach
// hook.
TEST_F(RealStageTest, FinalSimulationWeekQuantitiesFromTheRealStage) {
  reset_sddp_moduldata();
  reset_forlengsdata();
  reset_sluttsimdata();
  week.last = {100.0F, 200.0F};  // firm power met first, the rest sold
  week.med_magasin = true;
  RealStage steg(records(), sources(0));
  const std::vector<float> ref{5.0F, 2.0F};
  ASSERT_EQ(steg.ByggSteg(1, 5, ref, true), 0);
  test::Oppgave oppg = test::haandloest_oppgave();
  const Stegoppgave& o = oppg.o;
  Stegsvar& s = oppg.s;

  SDDPModell m;
  std::int32_t status = 0;
  m.Feilstatus = &status;
  SDDPTilstand t;
  t.modell = &m;
  t.AntScenarier = 1;
  t.PassPrisscenarier = 1;
  t.Scenario = 1;
  t.Prisscenario = 1;
  t.Uke = 5;
  t.Steg = 1;
  Ukeperiode periode{5, 6, 2};
  SDDPPekere.Passperiode = &periode;
  Forlengsdata.Startenergi.allocate_extents({1, 1});
  Forlengsdata.Startenergi(1, 1) = 13.0F;
  Forlengsdata.Sluttsimtabell.allocate_extents({1, 1});

  RealStageUkekobling b;
  Ukeresultatdata data;
  EXPECT_FALSE(ukedata_fra_realstage(b, t, data)) << "without a stage";
  b.steg = &steg;
  EXPECT_FALSE(ukedata_fra_realstage(b, t, data)) << "before a solve";
  EXPECT_EQ(Forlengsdata.Startenergi(1, 1), 13.0F);
  // A scenario outside the stored-energy and carry tables is an error
  // naming it, not a week started from no stored energy.
  trace_init();
  t.Scenario = 2;
  EXPECT_FALSE(ukedata_fra_realstage(b, t, data)) << "a scenario outside the tables";
  ASSERT_EQ(trace_errors().count(), 1);
  EXPECT_EQ(trace_errors().text(1), "Final simulation: no stored energy of scenario 2, price scenario 1");
  trace_init();
  t.Scenario = 1;
  steg.Los(o, s);
  ASSERT_EQ(s.status, 0);
  ASSERT_TRUE(ukedata_fra_realstage(b, t, data));
  const Ukemengder& u = data.mengder;
  ASSERT_EQ(u.nper, 2);
  EXPECT_NEAR(u.magasin, 1.0, 1e-6);
  EXPECT_NEAR(Forlengsdata.Startenergi(1, 1), 1.0, 1e-6);
  // A run that makes cuts forms the week's head terms (module 1 at its end
  // volume 0, as in the test of the head terms).
  ASSERT_EQ(data.hogdeledd.size(), 2u);
  EXPECT_NEAR(data.hogdeledd[0], -168.0 * 150.0 / (10.0 * 1000.0 * 50.0), 1e-6);
  EXPECT_EQ(data.utdata.fw, 0.5F);
  EXPECT_EQ(data.utdata.forste_uke, 5);
  EXPECT_EQ(data.utdata.siste_uke, 6);
  EXPECT_FALSE(data.prispunkter);
  EXPECT_EQ(data.tilsigsaar, 1);
  ASSERT_EQ(data.flom.size(), 2u);
  EXPECT_EQ(data.flom[0].modulnummer, 1);
  EXPECT_EQ(data.flom[0].flom, 0.0F);
  EXPECT_EQ(data.flom[0].maksvolum, 9.0F);
  EXPECT_EQ(data.flom[0].referanse, 5.0F);
  EXPECT_NEAR(data.flom[0].fylling, 0.0, 1e-6);
  EXPECT_NEAR(data.flom[1].fylling, 2.0, 1e-6);
  // The week scalars the result chunks carry: the production energy 500 +
  // 1000 = 1500, the inflow energy (no spill, bypass or pumping) 1500 +
  // the new stored energy 1 - the stored energy on entry 13 = 1488, and 0.
  EXPECT_NEAR(u.tapping, 1500.0, 1e-2);
  EXPECT_NEAR(u.regulerbart, 1488.0, 1e-2);
  EXPECT_EQ(u.uregulerbart, 0.0F);
  // The twelve values of both periods (h = 0.5): the week scalars spread
  // by the share, 750 and 744.
  const std::array<std::array<float, 12>, 2> forventet{{
      {30.0F, 0.0F, 1.0F, 0.0F, 750.0F, 744.0F, 0.0F, 100.0F, 500.0F, -400.0F, 0.0F, 0.0F},
      {30.0F, 0.0F, 1.0F, 0.0F, 750.0F, 744.0F, 0.0F, 200.0F, 1000.0F, -800.0F, 0.0F, 0.0F},
  }};
  for (std::int32_t p = 1; p <= 2; ++p) {
    const std::array<float, 12> v = tolv_verdier(u, p, data.utdata.fw);
    for (std::size_t i = 0; i < 12; ++i)
      EXPECT_NEAR(v[i], forventet[static_cast<std::size_t>(p - 1)][i], 1e-3) << p << ' ' << i;
  }

  // The detailed week block of the same solve: area 3, module order, the
  // hand-solved end volumes 0 and 2 of the week as the modules' reservoirs
  // (not the state record's reference volumes, which the heads of the build
  // used), the tables of the week results
  // (production 10 MW, discharge volumes 2 and 4 of module 1), no spill,
  // no inflow (no inflow call).
  t.Referansevolum.allocate_extents({2});
  t.Referansevolum(1) = 5.5F;
  t.Referansevolum(2) = 2.5F;
  b.omraade = 3;
  Detaljukedata dd;
  ASSERT_TRUE(detaljdata_fra_realstage(b, t, dd));
  EXPECT_EQ(dd.omraade, 3);
  EXPECT_EQ(dd.n, 2);
  const auto liste = [](std::span<const float> v) { return std::vector<float>(v.begin(), v.end()); };
  ASSERT_EQ(dd.referansevolum.size(), 2u);
  EXPECT_NEAR(dd.referansevolum[0], 0.0, 1e-6);
  EXPECT_NEAR(dd.referansevolum[1], 2.0, 1e-6);
  const std::vector<float> prod = liste(dd.produksjon), tapp = liste(dd.tapping);
  ASSERT_EQ(prod.size(), 4u);
  ASSERT_EQ(tapp.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(prod[i], i % 2 == 0 ? 10.0 : 0.0, 1e-3) << i;
    EXPECT_NEAR(tapp[i], i == 0 ? 2.0 : (i == 2 ? 4.0 : 0.0), 1e-3) << i;
  }
  EXPECT_EQ(liste(dd.forbislipp), (std::vector<float>(4, 0.0F)));
  EXPECT_EQ(liste(dd.flom), (std::vector<float>{0.0F, 0.0F}));
  EXPECT_EQ(liste(dd.tilsig), (std::vector<float>{0.0F, 0.0F}));
  // The state rows: the nodes' end volumes 0 and 2 and their water values
  // (node 2, the only one holding water, at the week's mean water value 0).
  ASSERT_EQ(dd.tilstandsvolum.size(), 2u);
  EXPECT_NEAR(dd.tilstandsvolum[0], 0.0, 1e-6);
  EXPECT_NEAR(dd.tilstandsvolum[1], 2.0, 1e-6);
  ASSERT_EQ(dd.vannverdi.size(), 2u);
  EXPECT_NEAR(dd.vannverdi[1], 0.0, 1e-6);

  // Through the bound hooks: UkeResultat takes the week from the stage
  // (the stored energy carried again from 13 to 1; the store's own path
  // is the run hooks' tests').
  Forlengsdata.Startenergi(1, 1) = 13.0F;
  Kjorekoblinger kk;
  koble_sluttsimulering(kk);
  koble_realstage_ukedata(kk, b);
  t.AntModuler = 2;
  t.Scenariomagasin.allocate_extents({2, 1});
  UkeResultat(t, s);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(Forlengsdata.Startenergi(1, 1), 1.0, 1e-6);
  // The week's head terms in the scenario's column.
  EXPECT_NEAR(t.Scenariomagasin(1, 1), -168.0 * 150.0 / (10.0 * 1000.0 * 50.0), 1e-6);
  EXPECT_EQ(t.Scenariomagasin(2, 1), 0.0);
  // The breach sums of the week: module 1 ends at 0, 1 Mm3 below its
  // minimum end volume: volume 1, energy 1 x 2, value 2 x the week's mean
  // price 15 (shares 0.5, 0.5), weight 1 (one scenario); nothing else.
  Bruddsummer brudd{};
  brudd[0] = 2.0;
  brudd[1] = 30.0;
  brudd[2] = 1.0;
  for (std::size_t i = 0; i < brudd.size(); ++i) EXPECT_NEAR(kk.Brudd[i], brudd[i], 1e-4) << i;
  // Without a stage, or after a failed solve: no breach basis.
  Bruddgrunnlag g;
  RealStageUkekobling uten;
  EXPECT_FALSE(bruddgrunnlag_fra_realstage(uten, g));
  std::vector<double> kort(1);
  Stegsvar feil;
  feil.sluttvolum = kort;
  steg.Los(o, feil);
  ASSERT_NE(feil.status, 0);
  EXPECT_FALSE(bruddgrunnlag_fra_realstage(b, g));
  SDDPPekere.Passperiode = nullptr;
  reset_sddp_moduldata();
  reset_forlengsdata();
  reset_sluttsimdata();
}

TEST_F(RealStageTest, FormedCutIsExactAtTheTrialStateAndBelowTheStageValueAround) {
  lag_tilsigsmodell(0.5);
  RealStage steg(records(), sources(1));
  ASSERT_EQ(steg.ByggSteg(5, 5, {}, true), 0);
  ASSERT_EQ(steg.AntStoynivaa(), 3);
  // The noise weights and the inflow of the first level by hand: z = -1.2 +
  // 0.6 x 0.5 = -0.9, W = 5 - 1.8 = 3.2 m3/s.
  double w = 0.0;
  std::vector<double> z(1);
  ASSERT_EQ(steg.Tilsig(true, 1, 1, w, z), 0);
  EXPECT_EQ(w, 0.2);
  EXPECT_NEAR(z[0], -0.9, 1e-12);

  const double v1 = 6.0, v2 = 2.0, h = 0.5;
  const Bakover b = bakover(*this, steg, v1, v2, h);
  const double ved = b.konst - (b.v[0] * v1 + b.v[1] * v2 + b.v[2] * h);
  EXPECT_NEAR(ved, b.objsum + b.startsum, 1e-9 * std::fabs(b.objsum));
  // The future holds the water, so more start water and a wetter history
  // lower the cost.
  EXPECT_GT(b.v[0], 0.0);
  EXPECT_GT(b.v[1], 0.0);
  EXPECT_GT(b.v[2], 0.0);

  // 10 per cent away in every direction of the state the cut stays at or
  // below the stage value solved there.
  for (const double f1 : {0.9, 1.0, 1.1})
    for (const double f2 : {0.9, 1.0, 1.1})
      for (const double fh : {0.9, 1.0, 1.1}) {
        const double x1 = f1 * v1, x2 = f2 * v2, xh = fh * h;
        const Bakover q = bakover(*this, steg, x1, x2, xh);
        const double kutt = b.konst - (b.v[0] * x1 + b.v[1] * x2 + b.v[2] * xh);
        EXPECT_LE(kutt, q.objsum + q.startsum + 1e-7 * std::fabs(q.objsum)) << f1 << " " << f2 << " " << fh;
      }
}

// The year-dependent firm power of a forward or final-simulation solve on
// the hand-solved week with the week's firm power 100 and 200: the load
// rows meet 100 - v x 10 and 200 - v x 30, v the source's value of the
// week (plus the trajectory's carry entry in the final simulation with PQ
// choice on); a backward task meets the week's own values. By hand every
// GWh of firm power less is sold at 30 x discount 0.5 = 15 (the water is
// used as before): stage cost -22490 + 15 x (firm power of the two periods),
// net market (firm power - production 500, 1000) in each period.
TEST_F(RealStageTest, ForwardSolvesMeetTheYearDependentFirmPower) {
  struct Aarskilde : FirmPowerSource {
    float v = 2.0F;
    int status = 0;
    std::int32_t uke = 0, scenario = 0, kall = 0;
    int aarsledd(std::int32_t u, std::int32_t s, float& verdi, std::span<float> koef) override {
      ++kall;
      uke = u;
      scenario = s;
      verdi = v;
      koef[0] = 10.0F;
      koef[1] = 30.0F;
      return status;
    }
  };
  struct Tilfelle {
    const char* hva;
    bool framover, sluttsim, pqvalg;
    int status;
    std::vector<float> last;
  };
  const std::vector<Tilfelle> tilfeller = {
      {"forward pass", true, false, true, 0, {80.0F, 140.0F}},
      {"final simulation, PQ choice on: carry 1 added", true, true, true, 0, {70.0F, 110.0F}},
      {"final simulation, PQ choice off", true, true, false, 0, {80.0F, 140.0F}},
      {"backward task", false, false, true, 0, {100.0F, 200.0F}},
      {"the source fails", true, false, false, 77, {}},
  };
  reset_forlengsdata();
  Forlengsdata.Sluttsimtabell.allocate_extents({1, 2});  // (price scenario, scenario)
  Forlengsdata.Sluttsimtabell(1, 2) = 1.0F;
  week.last = {100.0F, 200.0F};
  for (const Tilfelle& t : tilfeller) {
    SCOPED_TRACE(t.hva);
    Aarskilde kilde;
    kilde.status = t.status;
    RealStageSources q = sources(0);
    q.fastkraft = &kilde;
    RealStage steg(records(), q);
    SDDPParametre.PQVALG = t.pqvalg ? -1 : 0;
    const std::vector<float> ref{5.0F, 2.0F};
    ASSERT_EQ(steg.ByggSteg(1, 5, ref, true), 0);
    test::Oppgave oppg = test::haandloest_oppgave();
    oppg.framover(t.framover);
    Stegoppgave& o = oppg.o;
    o.sluttsimulering = t.sluttsim;
    o.scenario = 2;
    o.prisscenario = 1;
    const Stegsvar& s = oppg.los(steg);
    if (t.status != 0) {
      EXPECT_EQ(s.status, t.status);
      continue;
    }
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(kilde.kall, t.framover ? 1 : 0);
    if (t.framover) {
      EXPECT_EQ(kilde.uke, 5);
      EXPECT_EQ(kilde.scenario, 2);
    }
    EXPECT_NEAR(s.umiddelbar, -22490.0 + 15.0 * (t.last[0] + t.last[1]), 1e-3);
    EXPECT_NEAR(oppg.slutt[0], 0.0, 1e-6);
    RealStageUkeresultat r;
    real4 lagret = 13.0F, ubalanse = 0.0F;
    ASSERT_EQ(steg.Ukeresultat(r, lagret, ubalanse), 0);
    ASSERT_EQ(r.last.size(), 2u);
    for (std::size_t p = 0; p < 2; ++p) {
      EXPECT_NEAR(r.last[p], t.last[p], 1e-4) << p;
      EXPECT_NEAR(r.U[p], t.last[p] - (p == 0 ? 500.0 : 1000.0), 1e-3) << p;
    }
  }
  // The week's own values are left as they were for the next solve.
  EXPECT_EQ(week.last, (std::vector<float>{100.0F, 200.0F}));
  reset_forlengsdata();
}

// The final simulation with PQ choice on (PQVALG2) solves the week as a
// mixed-integer problem whose segment indicators fill module 1's segments
// in order; every other task solves the LP. Module 1's curve is made
// non-convex (5 MW at 10 m3/s, 18 MW at 20 m3/s, marked as reduced): per
// Mm3 its first segments give 125 MWh, its second 325 (ef / vf = 250 in
// both periods), sold at 30 x discount 0.5 = 15: 1875 and 4875; the
// segments hold 2 Mm3 in period 1 and 4 in period 2. One cut values the
// water left at 3000 per Mm3 (future cost >= 30000 - 3000 x content);
// start 7 Mm3, minimum end 1. By hand:
//   LP: only the second segments pay (4875 > 3000 > 1875), both in full:
//   6 Mm3, 1950 MWh, stage cost -29250, end 1, future cost 27000.
//   Mixed-integer: a second segment runs only behind a full first one. Per
//   Mm3 against keeping it, a first segment loses 1125 and a second gains
//   1875: period 1 in full (2 + 2 Mm3) gains 1500; period 2 needs 4 Mm3 in
//   its first segment (-4500) before its second (3 Mm3 left: +5625, less 10
//   for the 1 Mm3 below the minimum end) and gains 1115; both do not fit
//   in 7 Mm3. So period 1 alone: 900 MWh, stage cost -13500, end 3, future
//   cost 21000.
TEST_F(RealStageTest, FinalSimulationWithPQChoiceSolvesTheMixedIntegerStage) {
  week.u.UkePQ[0] = test::curve({{10.0F, 5.0F}, {20.0F, 18.0F}}, 1);
  week.u.UkePQRedusert = {-1, 0};
  struct Tilfelle {
    const char* hva;
    bool framover, sluttsim, pqvalg2, mip;
  };
  // In this order on one stage: each switch between the LP and the
  // mixed-integer problem rebuilds the stage.
  const std::vector<Tilfelle> tilfeller = {
      {"forward pass, PQ choice on", true, false, true, false},
      {"final simulation, PQ choice on", true, true, true, true},
      {"the next forward pass", true, false, true, false},
      {"backward task after the final simulation", false, false, true, false},
      {"final simulation again", true, true, true, true},
      {"final simulation, PQ choice off", true, true, false, false},
  };
  RealStage steg(records(), sources(0));
  const std::vector<float> ref{5.0F, 2.0F};
  ASSERT_EQ(steg.ByggSteg(1, 5, ref, true), 0);
  for (const Tilfelle& t : tilfeller) {
    SCOPED_TRACE(t.hva);
    SDDPParametre.PQVALG = -1;
    SDDPParametre.PQVALG2 = t.pqvalg2 ? -1 : 0;
    test::Oppgave oppg({7.0, 2.0}, 1, {3000.0, 0.0}, {30000.0});
    oppg.framover(t.framover);
    oppg.o.sluttsimulering = t.sluttsim;
    const Stegsvar& s = oppg.los(steg);
    ASSERT_EQ(s.status, 0);
    EXPECT_NEAR(s.umiddelbar, t.mip ? -13500.0 : -29250.0, 1e-2);
    EXPECT_NEAR(s.fremtidig, t.mip ? 21000.0 : 27000.0, 1e-2);
    EXPECT_NEAR(oppg.slutt[0], t.mip ? 3.0 : 1.0, 1e-6);
    EXPECT_NEAR(oppg.slutt[1], 2.0, 1e-6);
    // Module 1's discharge volume of each period, and the segment
    // indicators: integral, and only in the mixed-integer build.
    RealStageUkeresultat r;
    real4 lagret = 0.0F, ubalanse = 0.0F;
    ASSERT_EQ(steg.Ukeresultat(r, lagret, ubalanse), 0);
    EXPECT_NEAR(r.Q[0], t.mip ? 4.0 : 2.0, 1e-6);
    EXPECT_NEAR(r.Q[2], t.mip ? 0.0 : 4.0, 1e-6);
    const std::span<const double> x = steg.kolonneverdier();
    const std::vector<std::int32_t>& type = steg.kolonneinfo().Kolonnetype;
    std::int32_t indikatorer = 0;
    for (std::size_t c = 0; c < x.size(); ++c) {
      if (type[c] != 24) continue;
      ++indikatorer;
      EXPECT_NEAR(x[c], std::round(x[c]), 1e-9) << c;
    }
    EXPECT_EQ(indikatorer, t.mip ? 4 : 0);
  }
}

// The week results of a mixed-integer week are valued on the curve the
// solve was built with. The week data carry the convex hull of module 1's
// curve (9 MW at 10 m3/s, 18 at 20, marked as reduced); the build with PQ
// choice reads the curve set's non-convex curve (5 MW at 10 m3/s, 18 at
// 20) handed with the stage input. Per Mm3 a first segment gives 1875, a second 4875 against
// 3000 for water kept (the cut of the test above); start 7.5 Mm3, minimum
// end 1 (10 per Mm3 below it). By hand: period 1 in full (2 + 2 Mm3) gains
// 1500; period 2 takes 4 Mm3 in its first segment (-4500) and the other
// 3.5 in its second (+6562.5, less 10 for the Mm3 below the minimum end):
// 2052.5, the better. So 7.5 Mm3 in period 2, 18.75 m3/s: 5 + 8.75 x 1.3 =
// 16.375 MW on the non-convex curve (16.875 on the hull), 1637.5 MWh sold
// at 15; stage cost -24562.5 + 10 = -24552.5, future cost 30000.
TEST_F(RealStageTest, MixedIntegerWeekResultsUseTheCurvesOfTheBuild) {
  week.u.UkePQ[0] = test::curve({{10.0F, 9.0F}, {20.0F, 18.0F}}, 1);
  week.u.UkePQRedusert = {-1, 0};
  week.mip = {test::curve({{10.0F, 5.0F}, {20.0F, 18.0F}}, 1), week.u.UkePQ[1]};
  SDDPParametre.PQVALG = -1;
  SDDPParametre.PQVALG2 = -1;
  RealStage steg(records(), sources(0));
  const std::vector<float> ref{5.0F, 2.0F};
  ASSERT_EQ(steg.ByggSteg(1, 5, ref, true), 0);
  test::Oppgave oppg({7.5, 2.0}, 1, {3000.0, 0.0}, {30000.0});
  oppg.framover();
  oppg.o.sluttsimulering = true;
  const Stegsvar& s = oppg.los(steg);
  ASSERT_EQ(s.status, 0);
  EXPECT_NEAR(s.umiddelbar, -24552.5, 1e-2);
  EXPECT_NEAR(s.fremtidig, 30000.0, 1e-2);
  EXPECT_NEAR(oppg.slutt[0], 0.0, 1e-6);
  RealStageUkeresultat r;
  real4 lagret = 0.0F, ubalanse = 0.0F;
  ASSERT_EQ(steg.Ukeresultat(r, lagret, ubalanse), 0);
  const std::vector<double> Q{0.0, 0.0, 7.5, 0.0}, P{0.0, 0.0, 16.375, 0.0}, E{0.0, 1637.5}, U{0.0, -1637.5};
  for (std::size_t i = 0; i < Q.size(); ++i) {
    EXPECT_NEAR(r.Q[i], Q[i], 1e-4) << i;
    EXPECT_NEAR(r.P[i], P[i], 1e-3) << i;
  }
  for (std::size_t i = 0; i < E.size(); ++i) {
    EXPECT_NEAR(r.Eprod[i], E[i], 1e-2) << i;
    EXPECT_NEAR(r.U[i], U[i], 1e-2) << i;
  }
  // The energy sold at the week's price is the solve's income.
  EXPECT_NEAR(-15.0 * r.ut.produksjonsenergi + 10.0, s.umiddelbar, 1e-1);
}

// The week results value production on the curve set's curve of the week
// when the PQ choice is on, on the week data's curve when it is off. The
// week data carry the convex hull of module 1's curve (9 MW at 10 m3/s, 18
// at 20), the set the curve itself (5 MW at 10 m3/s, 18 at 20); the LP
// solve is the same either way (the hull), and its discharges (Mm3; 5 m3/s
// per Mm3 in period 1, 2.5 in period 2) are valued here on both curves by
// hand.
TEST_F(RealStageTest, PQChoiceValuesTheWeekOnTheCurveSetsCurve) {
  week.u.UkePQ[0] = test::curve({{10.0F, 9.0F}, {20.0F, 18.0F}}, 1);
  week.sett = {test::curve({{10.0F, 5.0F}, {20.0F, 18.0F}}, 1), week.u.UkePQ[1]};
  SDDPParametre.PQVALG2 = 0;
  const auto hull = [](double q) { return 0.9 * q; };
  const auto set = [](double q) { return q <= 10.0 ? 0.5 * q : 5.0 + 1.3 * (q - 10.0); };
  const double per_mm3[2] = {5.0, 2.5};
  std::vector<double> energy[2];
  for (const bool choice : {true, false}) {
    SCOPED_TRACE(choice ? "PQ choice on" : "PQ choice off");
    SDDPParametre.PQVALG = choice ? -1 : 0;
    RealStage steg(records(), sources(0));
    const std::vector<float> ref{5.0F, 2.0F};
    ASSERT_EQ(steg.ByggSteg(1, 5, ref, true), 0);
    test::Oppgave oppg({7.5, 2.0}, 1, {3000.0, 0.0}, {30000.0});
    oppg.framover();
    oppg.o.sluttsimulering = true;
    ASSERT_EQ(oppg.los(steg).status, 0);
    RealStageUkeresultat r;
    real4 lagret = 0.0F, ubalanse = 0.0F;
    ASSERT_EQ(steg.Ukeresultat(r, lagret, ubalanse), 0);
    double differs = 0.0;
    for (std::size_t k = 0; k < 2; ++k) {
      const double q = r.Q[2 * k] * per_mm3[k];
      EXPECT_NEAR(r.P[2 * k], choice ? set(q) : hull(q), 1e-3) << k << " at " << q << " m3/s";
      differs += std::fabs(set(q) - hull(q));
      energy[choice ? 0 : 1].push_back(r.Eprod[k]);
    }
    EXPECT_GT(differs, 0.1);  // the week runs where the two curves part
  }
  EXPECT_NE(energy[0], energy[1]);
  SDDPParametre.PQVALG = -1;
}

// The week of the start-up tests below: a balance step per load period and
// one start-up unit on module 1, its tables sized by the run's allocation
// for weeks 0..7, `aar` simulated years and `nivaaer` price levels
// (cleared: stopped before the first week).
struct Startuke : test::TomodulSteg, WeekSource {
  std::vector<float> last{0.0F, 0.0F};
  StartkostData sd;
  explicit Startuke(std::int32_t aar = 1, std::int32_t nivaaer = 1) : test::TomodulSteg(2) {
    en_produsent();
    sd.AntEnheter = 1;
    AllokerStartkostenheter(sd, 6, aar, nivaaer, 2, true);
    sd.BrukStartkost = true;
    sd.Anleggsenhet.allocate_extents({2});
    sd.Anleggsenhet(1) = 1;
    sd.Pumpeenhet.allocate_extents({1});
    Startkostenhet& e = sd.enhet(1);
    e.StartCost = 1000.0F;
    e.QMinProd = 0.3F;
  }
  int prepare(std::int32_t, std::int32_t uke, std::span<const float>, bool, WeekStageData& out) override {
    out.in = inn();
    out.in.uke = uke;
    out.in.startdata = &sd;
    out.lastperiode = last;
    return 0;
  }
};

// The task of the start-up tests: start (9, 2), one cut valuing module 1's
// water at 3200 per Mm3 (future cost >= 40000 - 3200 x content) with a
// zero term for the unit's state.
test::Oppgave startoppgave() { return test::Oppgave({9.0, 2.0}, 1, {3200.0, 0.0, 0.0}, {40000.0}); }

// Start-up costs through the real stage on a week with a balance step per
// load period: a unit on module 1 (maximum 20 m3/s, minimum 30 per cent,
// start cost 1000 at discount 0.5: 50 per start, initially stopped). The
// cut values the water left at 3200 per Mm3, so only the first segments
// pay (3750 per Mm3): 2 Mm3 in period 1 and 4 in period 2 out of 9. The
// unit must run at least flow / (20 x the period's factor): 2 / 4 = 0.5
// and 4 / 8 = 0.5, so it starts half in period 1 (cost 25) and keeps
// running; the running states are not integer (only segment indicators
// are). Stage cost -15 x 1500 + 25 = -22475. A forward pass stores the
// states under the pass's stage; the final simulation also adds its 25 to
// the run's start-up sum, with or without PQ choice. The next stage starts
// from the stored 0.5 and starts nothing: -22500, nothing added. A unit
// running before the first stage (initial state 1) starts nothing either.
TEST_F(RealStageTest, FinalSimulationAddsItsStartUpCosts) {
  struct Tilfelle {
    const char* hva;
    bool pqvalg2;
  };
  for (const Tilfelle& t : {Tilfelle{"PQ choice off", false}, Tilfelle{"PQ choice on", true}}) {
    SCOPED_TRACE(t.hva);
    SDDPParametre.PQVALG = -1;
    SDDPParametre.PQVALG2 = t.pqvalg2 ? -1 : 0;
    Startuke uke;
    RealStageSources q = sources(0);
    q.uke = &uke;
    q.e = 1;
    RealStage steg(records(), q);
    const std::vector<float> ref{5.0F, 2.0F};
    auto los = [&](bool sluttsim) {
      test::Oppgave oppg = startoppgave();
      oppg.framover();
      oppg.o.sluttsimulering = sluttsim;
      const Stegsvar& s = oppg.los(steg);
      EXPECT_EQ(s.status, 0);
      EXPECT_NEAR(oppg.slutt[0], 3.0, 1e-6);
      return s.umiddelbar;
    };
    ASSERT_EQ(steg.ByggSteg(1, 5, ref, true), 0);
    EXPECT_NEAR(los(false), -22475.0, 1e-2);
    EXPECT_EQ(uke.sd.SumStartkost, 0.0) << "a forward pass adds nothing";
    EXPECT_NEAR(uke.sd.enhet(1).Driftstilstand(1, 1, 1, 1), 0.5, 1e-6);
    EXPECT_NEAR(uke.sd.enhet(1).Driftstilstand(1, 2, 1, 1), 0.5, 1e-6);
    EXPECT_NEAR(los(true), -22475.0, 1e-2);
    EXPECT_NEAR(uke.sd.SumStartkost, 25.0, 1e-4);
    ASSERT_EQ(steg.ByggSteg(2, 6, ref, true), 0);
    EXPECT_NEAR(los(true), -22500.0, 1e-2);
    EXPECT_NEAR(uke.sd.SumStartkost, 25.0, 1e-4);

    uke.sd.SumStartkost = 0.0;
    uke.sd.enhet(1).Driftstilstand(0, 2, 1, 1) = 1.0F;
    ASSERT_EQ(steg.ByggSteg(1, 5, ref, true), 0);
    EXPECT_NEAR(los(true), -22500.0, 1e-2);
    EXPECT_EQ(uke.sd.SumStartkost, 0.0);
  }
}

// The running states of every simulated year are kept apart, also with
// more years than price levels (three years, one level, as the run sizes
// the table): the forward solves of stage 1 for each year start the unit
// half (cost 25, stage cost -22475, as above) and store 0.5 under their
// own year; stage 2 of each year starts from its own 0.5 and starts
// nothing (-22500). A year whose states were lost would start again.
TEST_F(RealStageTest, UnitStatesOfEverySimulatedYearAreKept) {
  Startuke uke(3, 1);
  RealStageSources q = sources(0);
  q.uke = &uke;
  q.e = 1;
  RealStage steg(records(), q);
  const std::vector<float> ref{5.0F, 2.0F};
  auto los = [&](std::int32_t aar) {
    test::Oppgave oppg = startoppgave();
    oppg.framover();
    oppg.o.scenario = aar;
    oppg.o.prisscenario = 1;
    const Stegsvar& s = oppg.los(steg);
    EXPECT_EQ(s.status, 0);
    return s.umiddelbar;
  };
  ASSERT_EQ(steg.ByggSteg(1, 5, ref, true), 0);
  for (std::int32_t aar = 1; aar <= 3; ++aar) EXPECT_NEAR(los(aar), -22475.0, 1e-2) << "year " << aar;
  // The table as the run allocates it: (week, period, year, price level).
  const PArray<float, 4>& d = uke.sd.enhet(1).Driftstilstand;
  ASSERT_EQ(d.upper(3), 3);
  ASSERT_EQ(d.upper(4), 1);
  for (std::int32_t aar = 1; aar <= 3; ++aar)
    for (std::int32_t p = 1; p <= 2; ++p) EXPECT_NEAR(d(1, p, aar, 1), 0.5, 1e-6) << "year " << aar;
  ASSERT_EQ(steg.ByggSteg(2, 6, ref, true), 0);
  for (std::int32_t aar = 1; aar <= 3; ++aar) EXPECT_NEAR(los(aar), -22500.0, 1e-2) << "year " << aar;
}

// A forward task with two different cut sets: the future cost the stage
// returns is w1 x (highest cut of set 1) + w2 x (highest cut of set 2) at
// the end state it returns, and the stage cost is the rest of the objective.
TEST_F(RealStageTest, ForwardTaskWithTwoCutSets) {
  lag_tilsigsmodell(0.5);
  RealStage steg(records(), sources(1));
  ASSERT_EQ(steg.ByggSteg(5, 5, {}, true), 0);
  double w = -1.0;
  std::vector<double> z(1);
  ASSERT_EQ(steg.Tilsig(false, 1, 0, w, z), 0);
  EXPECT_EQ(w, -1.0);   // the forward pass leaves the weight
  EXPECT_EQ(z[0], 0.8);  // the scenario's own state of the week
  const std::vector<Kutt> lav = {{30000.0, 3500.0, 50.0, 100.0}, {26000.0, 2800.0, 50.0, 80.0},
                                 {20000.0, 1000.0, 50.0, 0.0}, {15000.0, 0.0, 50.0, 0.0}};
  Kuttsett a = kuttsett(kKutt, 1, z[0]);
  const std::vector<double> ka = koef, ha = hs;
  a.koef = ka;
  a.hoyreside = ha;
  Kuttsett b = kuttsett(lav, 1, z[0]);
  const std::vector<double> kb = koef, hb = hs;
  b.koef = kb;
  b.hoyreside = hb;
  std::vector<std::int32_t> telling(4, 0);
  auto cut_max = [&](const std::vector<Kutt>& kutt, const std::vector<double>& e) {
    double best = -1e300;
    for (const Kutt& c : kutt) best = std::max(best, c.K - c.a * e[0] - c.b * e[1] - c.g * z[0]);
    return best;
  };
  const std::vector<double> start{6.0, 2.0};
  struct Vekt {
    double w1, w2;
  };
  for (const Vekt v : {Vekt{0.4, 0.6}, Vekt{1.0, 0.0}, Vekt{0.0, 1.0}}) {
    SCOPED_TRACE(v.w1);
    std::vector<double> slutt(2);
    Stegoppgave o;
    o.startvolum = start;
    o.kutt1 = a;
    o.kutt2 = b;
    o.w1 = v.w1;
    o.w2 = v.w2;
    o.to_kolonner = true;
    o.kuttbruk = telling;
    Stegsvar s;
    s.sluttvolum = slutt;
    steg.Los(o, s);
    ASSERT_EQ(s.status, 0);
    const double ventet =
        (v.w1 > 0.0 ? v.w1 * cut_max(kKutt, slutt) : 0.0) + (v.w2 > 0.0 ? v.w2 * cut_max(lav, slutt) : 0.0);
    EXPECT_NEAR(s.fremtidig, ventet, 1e-6 * std::fabs(ventet));
    EXPECT_NEAR(s.objektiv, s.umiddelbar + s.fremtidig, 1e-6 * std::fabs(s.objektiv));
    EXPECT_NEAR(slutt[1], 2.0, 1e-6);
  }
  // Some cut bound in each solve.
  EXPECT_GT(telling[0] + telling[1] + telling[2] + telling[3], 0);
  // The next build keeps the two future-cost columns of the forward tasks.
  ASSERT_EQ(steg.ByggSteg(6, 6, {}, true), 0);
  EXPECT_EQ(steg.steginndata().A, 2);
  // Two weighted sets must share the week's slot count.
  {
    std::vector<double> slutt(2);
    Stegoppgave o;
    o.startvolum = start;
    o.kutt1 = a;
    o.kutt2 = Kuttsett{2, b.L, b.koef, b.hoyreside};
    o.w1 = 0.5;
    o.w2 = 0.5;
    o.to_kolonner = true;
    Stegsvar s;
    s.sluttvolum = slutt;
    steg.Los(o, s);
    EXPECT_EQ(s.status, kRealStageCutSets);
  }

  // Back to a backward task: the stage is rebuilt with one future-cost
  // column and solves as before.
  std::vector<double> slutt(2), mag(2), td(1), ed(1);
  Stegoppgave o;
  o.startvolum = start;
  o.kutt1 = a;
  o.kuttdata = true;
  Stegsvar s;
  s.sluttvolum = slutt;
  s.magasindual = mag;
  s.tilsigsdual = td;
  s.enhetsdual = ed;
  steg.Los(o, s);
  ASSERT_EQ(s.status, 0);
  EXPECT_NEAR(s.fremtidig, cut_max(kKutt, slutt), 1e-6 * std::fabs(s.fremtidig));
  EXPECT_EQ(steg.steginndata().A, 1);
}

}  // namespace
}  // namespace vardolin

namespace vardolin {
namespace {

// The week preparation over HentUkedata: module 1 has the reservoir 0..200
// Mm3 between levels 300 and 400, nominal head 100 and outlet 250, and a
// reference level of 50 per cent in week 5; module 2 has no reservoir curve
// of its own (0..400, levels 300..340, head 50, outlet 260). By hand the
// head factor of module 1 is (350 - 250) / 100 = 1 at the week's reference
// level, and (300 - 250) / 100 = 0.5 and (400 - 250) / 100 = 1.5 at the
// volumes 0 and 200 handed in.
struct Modell {
  Vassdragsmodell m;
  Hydroinndata hydro;
  std::vector<float> capacity{200, 400}, power_limit{1.0e30F, 1.0e30F};
  std::vector<std::int32_t> order{1, 2};
  UkedataValg valg;
  Modell() {
    test::model(m, 2, 0,
                {test::curve({{10, 9}, {20, 20}, {40, 36}}, 2), test::curve({{10, 9}, {20, 20}, {40, 36}}, 2)});
    test::reservoir(m, 1, 200, 300, 400, 100, 250);
    test::reservoir(m, 2, 400, 300, 340, 50, 260);
    for (std::int32_t k = 1; k <= 2; ++k) {
      DynRestriksjon& t = m.DynRestriksjon;
      for (std::int32_t w : {4, 5}) {
        test::slot(t, w, k, 1) = 100.0F * static_cast<float>(k);
        test::slot(t, w, k, 2) = 10.0F * static_cast<float>(k);
        test::slot(t, w, k, 3) = 50;
        test::slot(t, w, k, 5) = 40;
        test::slot(t, w, k, 7) = 5;
      }
    }
    m.Kapasitetsgrense = -1;
    test::no_links(hydro, 2);
    valg.KonveksModell = true;
    valg.R = 2;
    valg.X = 2;
  }
};

TEST_F(RealStageTest, WeekDataAtTheReferenceVolumesHandedIn) {
  Modell mod;
  UkedataKilder kilder{mod.m, mod.hydro, nullptr, Effektgrenser{mod.power_limit, 1.0e20F}, mod.capacity, mod.order, {}};
  const Steginndata fast = week.inn();
  UkedataKilde kilde(kilder, mod.valg, fast, week.last);
  int lagt = 0;
  kilde.layout = [&](std::int32_t, std::int32_t uke, WeekStageData& out) {
    ++lagt;
    EXPECT_EQ(out.in.uke, uke);
    return 0;
  };
  RealStageSources k = sources(0);
  k.uke = &kilde;
  RealStage steg(records(), k);
  struct Tilfelle {
    std::vector<float> ref;
    bool ingen;
    float fall;
  };
  for (const Tilfelle& c : {Tilfelle{{}, true, 1.0F}, Tilfelle{{0.0F, 0.0F}, false, 0.5F},
                            Tilfelle{{200.0F, 0.0F}, false, 1.5F}}) {
    SCOPED_TRACE(c.fall);
    ASSERT_EQ(steg.ByggSteg(5, 5, c.ref, c.ingen), 0);
    EXPECT_FLOAT_EQ(kilde.ukedata().Fallfaktor[0], c.fall);
    // The stage input reads the week's data and limits.
    const Steginndata& in = steg.steginndata();
    EXPECT_EQ(in.uke_data, &kilde.ukedata());
    EXPECT_EQ(in.VolMaksSlutt.data(), kilde.ukedata().VolMaksSlutt.data());
    EXPECT_EQ(in.uke, 5);
    // The built stage solves.
    test::Oppgave oppg({50.0, 100.0}, 1, {0.0, 0.0}, {0.0});
    EXPECT_EQ(oppg.los(steg).status, 0);
  }
  EXPECT_EQ(lagt, 3);
  // Too few reference volumes: nothing is built.
  const std::vector<float> kort{1.0F};
  EXPECT_EQ(steg.ByggSteg(5, 5, kort, false), 1);
  Stegsvar s;
  std::vector<double> slutt(2);
  s.sluttvolum = slutt;
  steg.Los(Stegoppgave{}, s);
  EXPECT_EQ(s.status, kRealStageNotBuilt);
}

}  // namespace
}  // namespace vardolin

namespace vardolin {
namespace {

// The week of the inflow tests: module 1 releases through one segment of
// 100 m3/s (1 MW per m3/s) and sells everything, at 120 in the first load
// period and at 10 in the second (discount 0.5); module 2 stays idle. The load periods have the given hours; with one
// balance step the week is one water balance, else each period is one.
// The inflow model gives module 1 the week volume W = 5 + 2 z Mm3 (z the
// standardised state of the week).
struct VolumUke : test::TomodulSteg, WeekSource {
  std::vector<float> last;
  std::vector<double> balanse;
  std::vector<std::int32_t> tapp;  // draw-down flags (empty: none)
  VolumUke() {
    en_produsent();
    u.UkePQ[0] = test::curve({{100.0F, 100.0F}}, 1);
    u.UkeQMaks = {100.0F, 0.0F};
    marked.antall_sett = 2;
    marked.antall = {1, 1};
    marked.mengde = {-1.0e4F, -1.0e4F};
    marked.pris = {120.0F, 10.0F};
    vmin = {0.0, 0.0};
    vmaks = {200.0, 4.0};
    vmin0 = {0.0, 0.0};
    vmaks0 = {200.0, 4.0};
    ref = {100.0, 2.0};
    inndeling({168}, 1);
  }
  // Periods of the hours `h` and `steg` balance steps (1 or their number).
  void inndeling(const std::vector<std::int32_t>& h, std::int32_t steg) {
    S = steg;
    P = static_cast<std::int32_t>(h.size());
    timer = h;
    vf.clear();
    ef.clear();
    andel.clear();
    for (const std::int32_t t : h) {
      vf.push_back(static_cast<float>(t) * 0.0036F);
      ef.push_back(static_cast<float>(t) * 0.001F);
      andel.push_back(static_cast<float>(t) / 168.0F);
    }
    skala.assign(h.size(), 1.0F);
    fastledd.assign(h.size(), 0.0F);
    sett.clear();
    for (std::size_t p = 1; p <= h.size(); ++p) sett.push_back(static_cast<std::int32_t>(p));
    last.assign(h.size(), 0.0F);
    balanse.clear();
    for (const std::int32_t t : h) balanse.push_back(static_cast<double>(t) / 168.0);
  }
  int prepare(std::int32_t, std::int32_t uke, std::span<const float>, bool, WeekStageData& out) override {
    out.in = inn();
    out.in.uke = uke;
    out.in.ukevolumfaktor = 0.6048F;
    if (!tapp.empty()) out.in.tappeflagg = tapp;
    if (S > 1) out.in.balanseandel = balanse;
    out.lastperiode = last;
    return 0;
  }
};

// A load-period layout of the inflow tests: the hours of the periods, the
// balance steps and whether the inflows are given per load period.
struct Inndeling {
  const char* navn;
  std::vector<std::int32_t> timer;
  std::int32_t S;
  bool per_periode;
};

const std::vector<Inndeling> kInndelinger = {
    {"one period, one balance", {168}, 1, false},
    {"two periods, one balance", {56, 112}, 1, false},
    {"two periods, a balance each", {56, 112}, 2, false},
    {"inflow per period, one balance", {56, 112}, 1, true},
    {"inflow per period, a balance each", {56, 112}, 2, true},
};

struct VolumStageTest : test::RealStageFixture<VolumUke> {
  std::vector<double> andel;
  std::vector<std::int32_t> timer;

  void TearDown() override {
    reset_tilsigsmodell();
    test::RealStageFixture<VolumUke>::TearDown();
  }

  // The week of layout `l` as the source, and the one-series inflow
  // model: one noise level of 0.125 after a lag of `lag` on the state of
  // the week before (`historie`), so that W = 5 + 2 (0.125 + lag x
  // historie) Mm3.
  RealStageSources lag(const Inndeling& l, std::int32_t d, double lag, double historie) {
    week.inndeling(l.timer, l.S);
    Tilsigsmodelldata& m = test::en_serie_tilsigsmodell(1, 5.0, 2, 2);
    m.Laggkoeffisienter(1, 1) = lag;
    m.StoySannsynlighet(1, 1) = 1.0;
    m.StoyAlternativ(1, 1, 1) = 0.125;
    m.Tilsigstilstand(1, 1, 4) = historie;
    RealStageSources k = sources(d);
    timer = l.timer;
    andel.clear();
    for (const std::int32_t t : l.timer) andel.push_back(static_cast<double>(t) / 168.0);
    k.perioder.maks_perioder = static_cast<std::int32_t>(l.timer.size());
    k.perioder.per_periode = l.per_periode;
    k.perioder.uke_perioder = static_cast<std::int32_t>(l.timer.size());
    k.perioder.uke_timer = timer;
    k.perioder.uke_andel = andel;
    return k;
  }
};

// The inflows are volumes and enter the water balances as they are: the
// week's 5.25 Mm3 go to the one balance, or to the balances of the periods
// by their shares of the week (56 and 112 of 168 hours: 1.75 and 3.5),
// given per load period or not. At full discharge 100 m3/s x 168 h x 0.0036
// = 60.48 Mm3 leave, so module 1 falls from 100 to 100 - 60.48 + 5.25 =
// 44.77 Mm3 (and every balance step ends where the inflows so far and the
// discharge so far leave it).
TEST_F(VolumStageTest, InflowVolumesEnterTheWaterBalancesAsTheyAre) {
  for (const Inndeling& l : kInndelinger) {
    SCOPED_TRACE(l.navn);
    RealStage steg(records(), lag(l, 0, 0.0, 0.0));
    ASSERT_EQ(steg.ByggSteg(5, 5, {}, true), 0);
    double w = 0.0;
    std::vector<double> z;
    ASSERT_EQ(steg.Tilsig(true, 1, 1, w, z), 0);
    EXPECT_EQ(w, 1.0);
    const std::vector<double> ventet = l.S == 1 ? std::vector<double>{5.25, 0.0}
                                                : std::vector<double>{1.75, 0.0, 3.5, 0.0};
    const std::span<const double> tilsig = steg.nodetilsig();
    ASSERT_EQ(tilsig.size(), ventet.size());
    for (std::size_t i = 0; i < ventet.size(); ++i) EXPECT_NEAR(tilsig[i], ventet[i], 1e-6) << i;

    // One cut that holds the future cost at 0 whatever is left.
    test::Oppgave oppg({100.0, 2.0}, 1, {0.0, 0.0}, {0.0});
    const Stegsvar& s = oppg.los(steg);
    ASSERT_EQ(s.status, 0);
    EXPECT_NEAR(oppg.slutt[0], 100.0 - 60.48 + 5.25, 1e-4);
    EXPECT_NEAR(oppg.slutt[1], 2.0, 1e-6);
  }
}

// Three seasons, weeks 1-17 (lag 0.5 on the state of the week before,
// noise 0.125), 18-34 and 35-52 (no lag, noise -0.5): a week of a later
// inflow year takes the season of its week of the year, so week 57 has the
// inflow of week 5, 5 + 2 (0.125 + 0.5 x 1.0) = 6.25 Mm3 (the other
// seasons would give 4).
TEST_F(VolumStageTest, AWeekOfALaterYearTakesTheSeasonOfItsWeekOfTheYear) {
  const Inndeling& l = kInndelinger[0];
  for (const std::int32_t uke : {5, 57}) {
    SCOPED_TRACE(uke);
    RealStageSources k = lag(l, 0, 0.5, 1.0);
    Tilsigsmodelldata& m = Tilsigsmodell();
    m.NSESONG = 3;
    m.Sesongslutt.allocate_bounds({0}, {3});
    m.Sesongslutt(0) = 0;
    m.Sesongslutt(1) = 17;
    m.Sesongslutt(2) = 34;
    m.Sesongslutt(3) = 52;
    m.Laggkoeffisienter.allocate_extents({11, 3});
    m.StoySannsynlighet.allocate_extents({1, 3});
    m.StoyAlternativ.allocate_extents({1, 1, 3});
    for (std::int32_t s = 1; s <= 3; ++s) {
      m.Laggkoeffisienter(1, s) = s == 1 ? 0.5 : 0.0;
      m.StoySannsynlighet(1, s) = 1.0;
      m.StoyAlternativ(1, 1, s) = s == 1 ? 0.125 : -0.5;
    }
    RealStage steg(records(), k);
    ASSERT_EQ(steg.ByggSteg(5, uke, {}, true), 0);
    double w = 0.0;
    std::vector<double> z;
    ASSERT_EQ(steg.Tilsig(true, 1, 1, w, z), 0);
    const std::span<const double> tilsig = steg.nodetilsig();
    ASSERT_FALSE(tilsig.empty());
    EXPECT_NEAR(tilsig[0], 6.25, 1e-6);
  }
}

// Cuts on (end content of module 1, of module 2, inflow state): future
// cost >= K - a c1 - b c2 - g z. A Mm3 sold earns 120 x 0.5 x 1 MW x h x
// 0.001 / (h x 0.0036) = 16.67 in the first period and 1.39 in the second,
// so module 1 keeps what the cut slopes (12 up to 50 Mm3, 6, 3, 1) value
// more: from 10 Mm3 it empties within the first period and refills in the
// second (the two balances then have different duals), from 55 and 90 Mm3
// it ends where the cuts meet or as low as full discharge goes.
const std::vector<Kutt> kVolumKutt = {
    {1200.0, 12.0, 0.0, 30.0}, {900.0, 6.0, 0.0, 15.0}, {600.0, 3.0, 0.0, 6.0}, {300.0, 1.0, 0.0, 2.0}};

// The cut data's inflow gradient is the derivative of the stage optimum by
// the inflow state: against central differences of the optimum over the
// state of the week before (the state moves z by lag x the step, and with
// it both the week's inflow and the cuts' right-hand sides), for every
// layout, at start contents where module 1 ends within the week's range.
TEST_F(VolumStageTest, InflowGradientOfTheCutDataIsTheDerivativeOfTheOptimum) {
  constexpr double kLagFd = 0.7;
  constexpr double kH = 0.02;
  for (const Inndeling& l : kInndelinger) {
    for (const double start : {10.0, 55.0, 90.0}) {
      SCOPED_TRACE(std::string(l.navn) + ", start " + std::to_string(start));
      RealStage steg(records(), lag(l, 1, kLagFd, 0.4));
      ASSERT_EQ(steg.ByggSteg(5, 5, {}, true), 0);
      // The optimum at history h, and the inflow gradient the solve gives.
      auto los = [&](double h, double& gradient) {
        Tilsigsmodell().Tilsigstilstand(1, 1, 4) = h;
        double w = 0.0;
        std::vector<double> z(1);
        EXPECT_EQ(steg.Tilsig(true, 1, 1, w, z), 0);
        std::vector<double> koef, hs;
        for (const Kutt& c : kVolumKutt) {
          koef.insert(koef.end(), {c.a, c.b, c.g});
          hs.push_back(c.K - c.g * z[0]);
        }
        test::Oppgave oppg({start, 2.0}, static_cast<std::int32_t>(kVolumKutt.size()), koef, hs);
        oppg.kuttdata(1, 1);
        const Stegsvar& s = oppg.los(steg);
        EXPECT_EQ(s.status, 0);
        gradient = oppg.tilsigsdual[0];
        return s.objektiv;
      };
      double g = 0.0, ubrukt = 0.0;
      los(0.4, g);
      const double fd = (los(0.4 + kH, ubrukt) - los(0.4 - kH, ubrukt)) / (2.0 * kH);
      // The stage inflows are single-precision values, hence the tolerance.
      EXPECT_NEAR(kLagFd * g, fd, 1e-4 * std::max(1.0, std::fabs(fd)));
      EXPECT_NE(fd, 0.0);
      // By hand from 10 Mm3 (cut 1 binds, its g = 30; W moves by 2 per unit
      // of z): with one balance the emptied reservoir's water is worth the
      // first period's 16.67, so -(2 x 16.67 + 30) = -63.33; with a balance
      // per period the first third of W is worth 16.67 and the rest the
      // cut's 12, so -(2 x (16.67 / 3 + 12 x 2 / 3) + 30) = -57.11.
      if (start == 10.0) {
        EXPECT_NEAR(g, l.S == 1 ? -190.0 / 3.0 : -514.0 / 9.0, 1e-5);
      }
    }
  }
}

// The cut solves' use of the unlimited draw-down column: module 1, with
// its draw-down flag set, starts at 10 Mm3 and sells at full discharge
// (60.48 Mm3 in the week, worth more than the draw-down penalty), so it
// ends 10 + 5.25 - 60.48 = -45.23 Mm3 below empty. A backward solve takes
// the backward flags and adds one use of 45.23 Mm3 and the iteration it
// belongs to to the statistics; a forward solve (two future-cost columns)
// takes the forward flags and adds nothing even with the column in its LP.
// A flag the week source put in the stage input counts for neither.
TEST_F(VolumStageTest, CutSolvesKeepTheirUseOfTheUnlimitedDrawDown) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> bak, fram, uke;
    bool framover;
    bool kolonne;  // the solved LP holds module 1's unlimited draw-down column
    std::array<double, 4> ventet;
  };
  const Case cases[] = {
      {"backward solve, backward flag", {1, 0}, {0, 0}, {}, false, true, {1.0, 45.23, 45.23, 7.0}},
      {"backward solve, forward flag only", {0, 0}, {1, 0}, {}, false, false, {0.0, 0.0, 0.0, 0.0}},
      {"forward solve, forward flag", {0, 0}, {1, 0}, {}, true, true, {0.0, 0.0, 0.0, 0.0}},
      {"forward solve, backward flag only", {1, 0}, {0, 0}, {}, true, false, {0.0, 0.0, 0.0, 0.0}},
      {"no draw-down flag", {}, {}, {}, false, false, {0.0, 0.0, 0.0, 0.0}},
      {"the week source's flag", {}, {}, {1, 0}, false, false, {0.0, 0.0, 0.0, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    week.tapp = c.uke;
    std::array<double, 4> statistikk{};
    const std::int32_t iterasjon = 7;
    RealStageSources k = lag(kInndelinger[0], 0, 0.0, 0.0);
    k.kuttstatistikk = statistikk.data();
    k.iterasjon = &iterasjon;
    k.tappeflagg_bak = c.bak;
    k.tappeflagg_fram = c.fram;
    RealStage steg(records(), k);
    ASSERT_EQ(steg.ByggSteg(5, 5, {}, true), 0);
    double w = 0.0;
    std::vector<double> z;
    ASSERT_EQ(steg.Tilsig(true, 1, 1, w, z), 0);
    test::Oppgave oppg({10.0, 2.0}, 1, {0.0, 0.0}, {0.0});
    if (c.framover) oppg.framover();
    else oppg.kuttdata(0, 0);
    const Stegsvar& s = oppg.los(steg);
    ASSERT_EQ(s.status, 0);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(statistikk[i], c.ventet[i], 1e-4) << i;
    // The solved LP's columns (the descriptor may hold room beyond them).
    const Kolonneinfo& info = steg.kolonneinfo();
    const std::size_t n = steg.kolonneverdier().size();
    ASSERT_LE(n, info.Bruddtype.size());
    bool funnet = false;
    for (std::size_t i = 0; i < n; ++i) funnet = funnet || (info.Bruddtype[i] == 101 && info.Modul[i] == 1);
    EXPECT_EQ(funnet, c.kolonne);
  }
}

}  // namespace
}  // namespace vardolin
