// The model assembly's hand-over to the SDDP step on a one-module driver
// record: step 35's end values from a water-value file (values worked out
// by hand from the trapezoid rule over the module's energy), the discount
// factor of the run's last week and the price levels taken from the
// driver's records, a missing file, and the SDDP step's record with sizes
// and end values, which still refuses to run without a week source. Also
// the coupled groups in the week source's stage input: a channel pair and
// a group node, checked in the stage built from a prepared week, a week
// solved by hand, the constraints file's ramping and start-up data in the
// stage input, the curves of a mixed-integer build with PQ choice in the
// final simulation, the SDDP step over a stage with a group node, and the
// SDDP step over a week with a start-up unit whose final simulation adds
// up the start-up costs the end-of-run report prints.
#include "run/driver/week_source.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "area/records/area_dataset.hpp"
#include "assembly/coupling/hydraulic_groups.hpp"
#include "assembly/period/week_penalties.hpp"
#include "config/parameters/sddp_parameters.hpp"
#include "inflow/model/inflow_model.hpp"
#include "config/options/model_options.hpp"
#include "price/model/price_model.hpp"
#include "restrictions/constraints/constraints_file.hpp"
#include "restrictions/constraints/reservoir_data.hpp"
#include "restrictions/startcost/start_cost_data.hpp"
#include "price/series/price_series.hpp"
#include "restrictions/model/dyn_model.hpp"
#include "restrictions/table/dyn_table.hpp"
#include "lp/bridge/bridge.hpp"
#include "lp/coin/coin_layers.hpp"
#include "market/pricedep/trinndata.hpp"
#include "run/driver/coupled_step.hpp"
#include "run/driver/run_driver.hpp"
#include "run/driver/sddp_step.hpp"
#include "sddp/finalsim/final_simulation.hpp"
#include "sddp/forward/forward_pass.hpp"
#include "sddp/realstage/real_stage.hpp"
#include "sddp/state/sddp_state.hpp"
#include "stage/lpbuild/stage_lp.hpp"
#include "stage/solve/solver_session.hpp"
#include "stage/stage_fixture.hpp"
#include "support/temp_dir.hpp"
#include "util/files/files.hpp"
#include "util/trace/trace.hpp"
#include "sddp_step_fixture.hpp"
#include "../../assembly/endvalues/vverd_fixture.hpp"

namespace vardolin {
namespace {

using test::TempDir;
using test::write_file;

using test::vverd_file;

// One regulated module (number 7): 100 Mm3, limits 0..100, energy
// equivalent 1 GWh/Mm3, the run's weeks 1..30 (week 30 lies in the filling
// season), discount factor 0.8 at the end of week 30, cut capacity 50.
struct Enmodulsdriver : test::Driverpost {
  Enmodulsdriver() : Driverpost(0.0F) {
    styrefil.NMOD = 1;
    d.Modulnummer = {7};
    d.MaksVolum = {100.0F};
    d.Modulrekkefolge = {1};
    d.Klasse1 = 1;
    d.Klasse12 = 1;
    d.Kuttkapasitet = 50;
    d.Diskontering.assign(31, 1.0F);
    d.Diskontering[30] = 0.8F;
    d.Kjorekontroll.Totalperiode = std::make_shared<Ukeperiode>();
    d.Kjorekontroll.Totalperiode->forste = 1;
    d.Kjorekontroll.Totalperiode->siste = 30;
    d.Modell->Reguleringsgrad.allocate_extents({1});
    d.Modell->Reguleringsgrad(1) = 1.0F;
    d.Modell->Reguleringsflagg.allocate_extents({1});
    d.Modell->Reguleringsflagg(1) = 1;
    DynRestriksjon& t = d.Modell->DynRestriksjon;
    t.Forsteuke = 1;
    t.Sisteuke = 52;
    t.AntUker = 52;
    t.VerdierPrModul = 8;
    t.VerdierPrPumpe = 2;
    t.VerdierPrUke = 8;
    t.AntVerdier = t.AntUker * t.VerdierPrUke;
    t.Verdier.assign(static_cast<std::size_t>(t.AntVerdier), 0.0F);
    for (std::int32_t w = 1; w <= 52; ++w) {
      std::vector<float> v{100.0F};
      Sett_iDynType(1, w, 1, 1, 1, v, t);
      v = {0.0F};
      Sett_iDynType(1, w, 1, 1, 2, v, t);
      v = {1.0F};
      Sett_iDynType(1, w, 1, 1, 7, v, t);
    }
  }
};

// The end value at volume x (Mm3 = GWh here) of a water value falling
// linearly from `tom` at empty to `full` at full, discounted by 0.8:
// 0.8 (tom x - (tom - full) x^2 / 200).
double haandverdi(double tom, double full, double x) { return 0.8 * (tom * x - (tom - full) * x * x / 200.0); }

// The cuts carry the inflow state: the hand-over to the SDDP step gives one
// cut term per series of the fitted inflow model that every process has
// read back before it (none without a model).
TEST(UkekildeSluttverdi, CutsCarryOneTermPerInflowModelSeries) {
  Enmodulsdriver f;
  Tilsigsmodelldata& m = Tilsigsmodell();
  const std::int32_t before = m.NSERALLE;
  for (const std::int32_t n : {0, 1, 3}) {
    m.NSERALLE = n;
    OverleverStegdata(f.d);
    ASSERT_TRUE(f.d.SDDPSteg);
    EXPECT_EQ(f.d.SDDPSteg->d, n);
  }
  m.NSERALLE = before;
}

// Without price series one state: the file's values 10..50 (full to empty)
// give 50 at empty and 10 at full; the SDDP reads minus the end value, and
// on a segment the slope of the trapezoid sum.
TEST(UkekildeSluttverdi, EnTilstandGirHaandregnedeVerdier) {
  TempDir dir(true);
  write_file(dir.file("VVERD_000.KIRO"), vverd_file({{10, 20, 30, 40, 50}}));
  Enmodulsdriver f;
  ASSERT_EQ(KobleVannverdier(f.d), 0);
  ASSERT_TRUE(f.d.Sluttverdier);
  EXPECT_EQ(f.d.Sluttverdier->AntEnheter, 1);
  EXPECT_EQ(f.d.Sluttverdier->AntTilstander, 1);

  OverleverStegdata(f.d);
  ASSERT_TRUE(f.d.SDDPSteg);
  const Sluttverdivisning& s = f.d.SDDPSteg->Sluttverdi;
  ASSERT_EQ(s.nivaaer, 1);
  ASSERT_TRUE(s.beregn);
  EXPECT_EQ(f.d.SDDPSteg->C, 50);
  // The one-module record lacks what the week source's fixed part reads
  // (load periods, hydro topology): none is handed over, and without one
  // the SDDP step refuses the run.
  EXPECT_FALSE(f.d.SDDPSteg->Uke);
  EXPECT_EQ(KjorSDDPSteg(f.d), kDriverIkkeTilgjengelig);
  struct Punkt {
    double x, verdi, helning;
  };
  // Points at 0, 25, 50, 75, 100; the slope between 25 and 50 is the mean
  // water value there, 0.8 x 35.
  const Punkt punkter[] = {{0.0, 0.0, 0.0}, {50.0, haandverdi(50, 10, 50), 0.8 * 35.0},
                           {100.0, haandverdi(50, 10, 100), 0.8 * 15.0}, {40.0, haandverdi(50, 10, 40), 0.8 * 35.0}};
  for (const Punkt& p : punkter) {
    const std::vector<double> x{p.x};
    std::vector<double> verdi(1, 0.0), G(1, 0.0);
    s.beregn(x, verdi, G);
    // 40 lies inside a segment: the sum is linear there between the points.
    const double want = p.x == 40.0 ? haandverdi(50, 10, 25) + 15.0 * 0.8 * 35.0 : p.verdi;
    EXPECT_NEAR(verdi[0], -want, 1e-3) << "x " << p.x;
    if (p.x > 0.0) {
      EXPECT_NEAR(G[0], -p.helning, 1e-3) << "x " << p.x;
    }
  }
}

// With price series and a price model of three points the water values
// hold three states, one end-value level each; a level whose water values
// are twice those of level 1 has twice its end value.
TEST(UkekildeSluttverdi, PrispunkterGirNivaaer) {
  TempDir dir(true);
  write_file(dir.file("VVERD_000.KIRO"),
             vverd_file({{10, 20, 30, 40, 50}, {15, 30, 45, 60, 75}, {20, 40, 60, 80, 100}}));
  Enmodulsdriver f;
  f.d.Prisrekke->NSIM = 1;
  f.d.Prismodell->NPUNKT = 3;
  ASSERT_EQ(vannverdivalg(f.d).S0, 3);
  ASSERT_EQ(KobleVannverdier(f.d), 0);
  OverleverStegdata(f.d);
  const Sluttverdivisning& s = f.d.SDDPSteg->Sluttverdi;
  ASSERT_EQ(s.nivaaer, 3);
  const std::vector<double> x{100.0};
  std::vector<double> verdi(3, 0.0), G(3, 0.0);
  s.beregn(x, verdi, G);
  EXPECT_NEAR(verdi[0], -haandverdi(50, 10, 100), 1e-3);
  EXPECT_NEAR(verdi[1], -1.5 * haandverdi(50, 10, 100), 1e-3);
  EXPECT_NEAR(verdi[2], -2.0 * haandverdi(50, 10, 100), 1e-3);
}

// A missing or wrong water-value file: the coupling's status, nothing kept,
// and the hand-over then carries no end values (the SDDP step refuses).
TEST(UkekildeSluttverdi, FeilFilGirIngenSluttverdier) {
  struct Tilfelle {
    const char* navn;
    bool skriv;
    std::vector<std::vector<float>> states;
  };
  const Tilfelle tilfeller[] = {{"missing", false, {}}, {"two states, one expected", true, {{1, 2}, {3, 4}}}};
  for (const Tilfelle& c : tilfeller) {
    TempDir dir(true);
    if (c.skriv) write_file(dir.file("VVERD_000.KIRO"), vverd_file(c.states));
    Enmodulsdriver f;
    EXPECT_NE(KobleVannverdier(f.d), 0) << c.navn;
    EXPECT_FALSE(f.d.Sluttverdier) << c.navn;
    OverleverStegdata(f.d);
    ASSERT_TRUE(f.d.SDDPSteg) << c.navn;
    EXPECT_EQ(f.d.SDDPSteg->Sluttverdi.nivaaer, 0) << c.navn;
  }
}

// A driver record of n modules with what the week source reads: each
// module 100 Mm3 (limits 0..100 in every week), a two-point production
// curve up to 20 m3/s (also its discharge limit), no links, all first-class in their own order; one load period of
// the whole week (volume factor 0.6048), discount 0.5 in every week, no
// week records, no market objects. gruppe() makes one coupled group of the
// given members and coupling code (200: a pair, 300: a group with a node)
// with the transfer flows of step 33's first half and runs its second half.
struct KobletUkedriver : test::Driverpost {
  explicit KobletUkedriver(std::int32_t n) : Driverpost(0.0F) {
    styrefil.NMOD = n;
    std::vector<PQKurve> kurver;
    for (std::int32_t k = 1; k <= n; ++k) kurver.push_back(test::curve({{10.0F, 9.0F}, {20.0F, 20.0F}}, 1));
    test::model(*d.Modell, n, 0, std::move(kurver));
    for (std::int32_t w = 1; w <= 52; ++w)
      for (std::int32_t k = 1; k <= n; ++k) {
        test::slot(d.Modell->DynRestriksjon, w, k, 1) = 100.0F;
        test::slot(d.Modell->DynRestriksjon, w, k, 5) = 20.0F;  // the maximum discharge
      }
    test::no_links(*d.Hydro, n);
    d.MaksVolum.assign(static_cast<std::size_t>(n), 100.0F);
    for (std::int32_t k = 1; k <= n; ++k) d.Modulrekkefolge.push_back(k);
    d.Klasse1 = n;
    d.Klasse12 = n;
    EXPECT_EQ(test::bygg_prisavsnitt(d, test::en_periode()), 0);
    d.Ukevolumfaktor = 0.6048F;
    d.Diskontering.assign(10, 0.5F);
    d.Ukeposter.reset();
  }
  void gruppe(const std::vector<std::int32_t>& medlemmer, std::vector<float> flyt, std::int32_t kode) {
    HydrauliskKobling& k = *d.Kobling;
    NullstillHydrauliskKobling(k);
    k.AntGrupper = 1;
    k.GruppeKode(1) = kode;
    k.Gruppetabell(2, 1) = 1;
    k.AntKoblMag = static_cast<std::int32_t>(medlemmer.size());
    for (std::int32_t e = 1; e <= k.AntKoblMag; ++e) {
      k.KoblMag(1, e) = medlemmer[static_cast<std::size_t>(e - 1)];
      k.KoblMag(2, e) = 1;
    }
    d.Koblingsflyt = std::move(flyt);
    ASSERT_EQ(KobleGrupperTilSteg(d), 0);
  }
};

// Column c of a build: row -> base coefficient.
std::map<std::int32_t, double> ukekolonne(const Stegkontekst& ctx, std::int32_t c) {
  std::map<std::int32_t, double> m;
  for (std::int32_t i = ctx.bygg.first_nz(c); i < ctx.bygg.end_nz(c); ++i)
    m[ctx.bygg.rad[static_cast<std::size_t>(i - 1)]] += ctx.bygg.grunn[static_cast<std::size_t>(i - 1)];
  return m;
}

// Two modules with transfer flows 10 and 6 m3/s form a pair: each is the
// other's channel partner with the smaller flow. In the stage of week 3
// the channel's two columns (forward 1 -> 2, backward 2 -> 1) take 6 x
// 0.6048 = 3.6288 Mm3 each at cost 0.01 x 0.5; no node is added.
TEST(UkekildeKobling, ParGirKanalMedMinsteKapasitet) {
  KobletUkedriver f(2);
  f.gruppe({1, 2}, {10.0F, 6.0F}, 200);
  EXPECT_EQ(f.d.Kanalpartner, (std::vector<std::int32_t>{2, 1}));
  EXPECT_EQ(f.d.Kanalkapasitet, (std::vector<float>{6.0F, 6.0F}));
  Driveruke kilde(f.d);
  ASSERT_EQ(kilde.status(), 0);
  WeekStageData w;
  ASSERT_EQ(kilde.prepare(1, 3, {}, true, w), 0);
  EXPECT_EQ(w.in.N, 2);
  EXPECT_EQ(w.in.M, 2);
  Stegkontekst ctx;
  Kolonneinfo info;
  StegLP lp;
  ASSERT_EQ(ByggStegLP(ctx, info, w.in, lp), kStegOk);
  const std::int32_t kf = lp.KolKanal(1, 1);
  ASSERT_GT(kf, 0);
  EXPECT_EQ(lp.KolKanal(2, 1), kf);
  for (const std::int32_t c : {kf, kf + 1}) {
    EXPECT_EQ(info.Kolonnetype[static_cast<std::size_t>(c - 1)], kKolKanal);
    EXPECT_EQ(ctx.bygg.nedre[static_cast<std::size_t>(c - 1)], 0.0);
    EXPECT_NEAR(ctx.bygg.ovre[static_cast<std::size_t>(c - 1)], 3.6288, 1e-5);
    EXPECT_NEAR(ctx.bygg.objektiv[static_cast<std::size_t>(c - 1)], 0.005, 1e-7);
  }
  EXPECT_EQ(ukekolonne(ctx, kf), (std::map<std::int32_t, double>{{1, -1.0}, {2, 1.0}}));
  EXPECT_EQ(ukekolonne(ctx, kf + 1), (std::map<std::int32_t, double>{{1, 1.0}, {2, -1.0}}));
  // The SDDP step keeps one state row per module.
  OverleverStegdata(f.d);
  EXPECT_EQ(f.d.SDDPSteg->V, 0);
}

// Three modules in one group share node 3 + 1: M = 4, the node holds
// nothing (limits 0), each member moves its water into it through a
// transfer column (-1 in its own row, +1 in row 4) and discharges from it;
// no channel. The SDDP step gets four state rows.
TEST(UkekildeKobling, GruppeAvTreGirEgenNode) {
  KobletUkedriver f(3);
  f.gruppe({1, 2, 3}, {5.0F, 5.0F, 5.0F}, 300);
  Driveruke kilde(f.d);
  ASSERT_EQ(kilde.status(), 0);
  WeekStageData w;
  ASSERT_EQ(kilde.prepare(1, 3, {}, true, w), 0);
  EXPECT_EQ(w.in.N, 3);
  ASSERT_EQ(w.in.M, 4);
  EXPECT_EQ(std::vector<std::int32_t>(w.in.gruppenode.begin(), w.in.gruppenode.end()),
            (std::vector<std::int32_t>{4, 4, 4}));
  ASSERT_EQ(w.in.VolMaksSlutt.size(), 4U);
  EXPECT_EQ(w.in.VolMaksSlutt[0], 100.0);
  for (const auto& v : {w.in.VolMinSlutt, w.in.VolMaksSlutt, w.in.VolMinStart, w.in.VolMaksStart,
                        w.in.Referansevolum})
    EXPECT_EQ(v[3], 0.0);
  Stegkontekst ctx;
  Kolonneinfo info;
  StegLP lp;
  ASSERT_EQ(ByggStegLP(ctx, info, w.in, lp), kStegOk);
  std::vector<std::map<std::int32_t, double>> overforinger;
  std::int32_t nodevolum = 0;
  for (std::int32_t c = 1; c <= lp.antkol; ++c) {
    const std::int32_t type = info.Kolonnetype[static_cast<std::size_t>(c - 1)];
    if (type == kKolOverforing) overforinger.push_back(ukekolonne(ctx, c));
    if (type == kKolVolum && info.Modul[static_cast<std::size_t>(c - 1)] == 4) nodevolum = c;
    EXPECT_NE(type, kKolKanal);
  }
  ASSERT_EQ(overforinger.size(), 3U);
  for (std::int32_t k = 1; k <= 3; ++k)
    EXPECT_EQ(overforinger[static_cast<std::size_t>(k - 1)], (std::map<std::int32_t, double>{{k, -1.0}, {4, 1.0}}));
  ASSERT_GT(nodevolum, 0);
  EXPECT_EQ(ctx.bygg.nedre[static_cast<std::size_t>(nodevolum - 1)], 0.0);
  EXPECT_EQ(ctx.bygg.ovre[static_cast<std::size_t>(nodevolum - 1)], 0.0F);
  // Module 1's discharge leaves the group's node.
  ASSERT_GT(lp.KolTapp(1, 1), 0);
  const std::map<std::int32_t, double> tapp = ukekolonne(ctx, lp.KolTapp(1, 1));
  EXPECT_EQ(tapp.count(1), 0U);
  ASSERT_EQ(tapp.count(4), 1U);
  EXPECT_EQ(tapp.at(4), -1.0);
  OverleverStegdata(f.d);
  EXPECT_EQ(f.d.SDDPSteg->V, 4);
}

// A solve of the pair's week through the real stage: neither module has
// anything to produce for (no market, no load); module 1 holds 50 Mm3,
// module 2 holds 20, and every Mm3 kept lowers the future cost by 1 in module 1 and by
// 100 in module 2 (the one cut alpha + v1 + 100 v2 >= 10000). By hand the
// channel's forward column carries its whole capacity 6 x 0.6048 = 3.6288
// Mm3 from module 1 to module 2 at 0.005 per Mm3 (a gain of 99 - 0.005
// per Mm3), nothing flows back and nothing is spilled: end volumes 46.3712
// and 23.6288, future cost 10000 - 46.3712 - 100 x 23.6288.
struct UkekildeLos : test::SolverSession {
  void SetUp() override {
    test::SolverSession::SetUp();
    reset_sddp_parameters();
  }
};

// A real stage of the two-module record `d` over the week source `kilde`
// with records of its own: builds step 1 (week 3) and solves it from the
// start volumes (50, 20) under the one cut alpha + koef . v >= 10000 (one
// coefficient per state row: the two reservoirs, then any start-up
// terms). `k` brings what the stage reads beyond the source and the hydro
// records (ramping, start-up terms); the sizes are 2 modules, 2 cut rows
// and 5 cuts. A build that fails is a fatal test failure; the answer is in
// `svar` and the end volumes in `slutt`.
struct UkeLosning {
  Stegkontekst ctx;
  Kolonneinfo info;
  StegLP bygg;
  LPModell lp;
  std::vector<int> radkart;
  std::unique_ptr<RealStage> steg;
  std::vector<double> slutt = std::vector<double>(2);
  Stegsvar svar;

  void los(Driveruke& kilde, Driverdata& d, RealStageSources k, const std::vector<double>& koef,
           const std::vector<double>& start = {50.0, 20.0}) {
    k.uke = &kilde;
    k.hydro = d.Hydro.get();
    k.V = 2;
    k.c = 2;
    k.C = 5;
    steg = std::make_unique<RealStage>(RealStageRecords{ctx, info, bygg, lp, radkart}, k);
    ASSERT_EQ(steg->ByggSteg(1, 3, {}, true), 0);
    const std::vector<double> konst{10000.0};
    Stegoppgave o;
    o.startvolum = start;
    o.kutt1 = Kuttsett{1, static_cast<std::int32_t>(koef.size()), koef, konst};
    svar.sluttvolum = slutt;
    steg->Los(o, svar);
  }

  // The channel's flows of the solve: forward (module 1 -> 2) and backward
  // (2 -> 1). A stage without the channel's two columns is a fatal test
  // failure.
  void kanalflyt(double& fram, double& tilbake) const {
    const std::int32_t kf = bygg.KolKanal(1, 1);
    ASSERT_GT(kf, 0);
    const std::span<const double> x = steg->kolonneverdier();
    ASSERT_GE(x.size(), static_cast<std::size_t>(kf + 1));
    fram = x[static_cast<std::size_t>(kf - 1)];
    tilbake = x[static_cast<std::size_t>(kf)];
  }
};

TEST_F(UkekildeLos, KanalenFlytterVannTilVerdifulltMagasin) {
  KobletUkedriver f(2);
  f.gruppe({1, 2}, {10.0F, 6.0F}, 200);
  Driveruke kilde(f.d);
  ASSERT_EQ(kilde.status(), 0);
  UkeLosning l;
  ASSERT_NO_FATAL_FAILURE(l.los(kilde, f.d, RealStageSources{}, {1.0, 100.0}));
  const Stegsvar& s = l.svar;
  ASSERT_EQ(s.status, 0);
  double fram = 0.0, tilbake = 0.0;
  ASSERT_NO_FATAL_FAILURE(l.kanalflyt(fram, tilbake));
  EXPECT_NEAR(fram, 3.6288, 1e-5);
  EXPECT_NEAR(tilbake, 0.0, 1e-9);
  EXPECT_NEAR(l.slutt[0], 46.3712, 1e-5);
  EXPECT_NEAR(l.slutt[1], 23.6288, 1e-5);
  EXPECT_NEAR(s.fremtidig, 10000.0 - 46.3712 - 2362.88, 1e-3);
  EXPECT_NEAR(s.umiddelbar, 0.005 * 3.6288, 1e-6);
}

// With PQ choice in the final simulation (PQVALG2) the week source hands
// each module's curve of the week as the curve set holds it for the
// mixed-integer builds: with the curves made 10 m3/s at 10 MW, 15 at 12
// and 20 at 18 (the middle point lies below the line from the first to
// the last) the week data carry the hull of the first and last points
// (marked as reduced) while the curves of a mixed-integer build keep all
// three. Without PQVALG2 there are none, and the week source never sets
// the PQ-choice flag itself.
TEST_F(UkekildeLos, KurveneTilBlandetHeltallGirKildekurven) {
  for (const bool pq : {false, true}) {
    SCOPED_TRACE(pq);
    SDDPParametre.PQVALG2 = pq ? -1 : 0;
    KobletUkedriver f(2);
    for (std::int32_t i = 1; i <= 2; ++i) {
      PQKurve& c = f.d.Modell->PQKurvesett.kurve(i);
      c.nPkt = 3;
      AllokerPQPunkter(c, 3);
      c.M3s(1) = 10.0F;
      c.MW(1) = 10.0F;
      c.M3s(2) = 15.0F;
      c.MW(2) = 12.0F;
      c.M3s(3) = 20.0F;
      c.MW(3) = 18.0F;
      c.PMax = 18.0F;
    }
    Driveruke kilde(f.d);
    ASSERT_EQ(kilde.status(), 0);
    WeekStageData w;
    ASSERT_EQ(kilde.prepare(1, 3, {}, true, w), 0);
    EXPECT_FALSE(w.in.oppstart);
    ASSERT_NE(w.in.uke_data, nullptr);
    EXPECT_EQ(w.in.uke_data->UkePQRedusert, (std::vector<std::int32_t>{-1, -1}));
    EXPECT_EQ(w.in.uke_data->UkePQ[0].nPkt, 2);
    ASSERT_EQ(w.in.mip_kurver.size(), pq ? 2U : 0U);
    for (const PQKurve& k : w.in.mip_kurver) {
      ASSERT_EQ(k.nPkt, 3);
      EXPECT_EQ(k.M3s(2), 15.0F);
      EXPECT_EQ(k.MW(2), 12.0F);
      EXPECT_EQ(k.MW(3), 18.0F);
    }
    // The next week reuses the copies.
    ASSERT_EQ(kilde.prepare(2, 4, {}, true, w), 0);
    EXPECT_EQ(w.in.mip_kurver.size(), pq ? 2U : 0U);
  }
  reset_sddp_parameters();
}

// Reads "constraints.xml" of the current folder into the record's
// constraint data for its modules 101, 102, ... in their own order, with
// sequential load periods (start costs need them); returns the reader's
// status, its console output a test failure when not 0.
int les_koblet_constraints(Driverdata& d) {
  const auto n = static_cast<std::int32_t>(d.MaksVolum.size());
  d.Modulnummer.clear();
  std::vector<std::int32_t> plass{0};
  for (std::int32_t m = 1; m <= n; ++m) {
    d.Modulnummer.push_back(100 + m);
    plass.push_back(m);
  }
  Magasinkurvesett kurver;
  ConstraintsModuler mods;
  mods.NMOD = n;
  mods.Modulnummer = d.Modulnummer;
  mods.Modulposisjon = plass;
  mods.MaksVolum = d.MaksVolum;
  mods.kurver = &kurver;
  testing::internal::CaptureStdout();
  const int status = LesConstraintsXml(*d.Startkost, *d.Magasin, mods, ConstraintsDimensjoner{52, 1, 1, 1}, true,
                                       true);
  const std::string ut = testing::internal::GetCapturedStdout();
  if (status != 0) ADD_FAILURE() << ut;
  return status;
}

// A constraints file with a ramping limit for module 102 in week 3 (up 2,
// down 4 Mm3 a week) and a start cost for module 101 (minimum flow 40 per
// cent): the week source's
// stage input names both records, the stage of week 3 gets its ramping
// rows and slack columns, and the SDDP step its ramping records and, with
// the week's one load period (one balance step), one start-up term.
// Without the file none of it. Either way the real stage over the handed-
// over sizes and records solves the week.
TEST_F(UkekildeLos, RampingOgOppstartNaarStegetInput) {
  for (const bool fil : {true, false}) {
    SCOPED_TRACE(fil);
    TempDir dir(true);
    if (fil)
      write_file(dir.file("constraints.xml"),
                 "<?xml version=\"1.0\"?>\n<ModuleData>\n"
                 "  <ReservoirRamping ModulNr=\"102\" ModulName=\"B\">\n"
                 "    <Variable> <NAME> UnitResRamp </NAME> <VALUE> Mm3/week </VALUE> <COMMENT> c </COMMENT> "
                 "</Variable>\n"
                 "    <Variable> <NAME> MaxResRamp </NAME> <VALUE> 3 2 4 </VALUE> <COMMENT> c </COMMENT> "
                 "</Variable>\n  </ReservoirRamping>\n"
                 "  <StartCostHPP ModulNr=\"101\" ModulName=\"A\">\n"
                 "    <Variable> <NAME> StartCost </NAME> <VALUE> 5 </VALUE> <COMMENT> c </COMMENT> </Variable>\n"
                 "    <Variable> <NAME> QMinProd </NAME> <VALUE> 40 </VALUE> <COMMENT> c </COMMENT> </Variable>\n"
                 "  </StartCostHPP>\n</ModuleData>\n");
    KobletUkedriver f(2);
    ASSERT_EQ(les_koblet_constraints(f.d), 0);
    ASSERT_EQ(f.d.Magasin->BrukMagasinRamping, fil);
    Driveruke kilde(f.d);
    ASSERT_EQ(kilde.status(), 0);
    WeekStageData w;
    ASSERT_EQ(kilde.prepare(1, 3, {}, true, w), 0);
    EXPECT_EQ(w.in.rampe, fil ? f.d.Magasin.get() : nullptr);
    EXPECT_EQ(w.in.startdata, fil ? f.d.Startkost.get() : nullptr);
    EXPECT_FALSE(w.in.oppstart);
    Stegkontekst ctx;
    Kolonneinfo info;
    StegLP lp;
    ASSERT_EQ(ByggStegLP(ctx, info, w.in, lp), kStegOk);
    std::int32_t slakk = 0;
    for (std::int32_t c = 1; c <= lp.antkol; ++c) {
      const std::int32_t type = info.Kolonnetype[static_cast<std::size_t>(c - 1)];
      if (type == 22 || type == 23) ++slakk;
    }
    EXPECT_EQ(ctx.rader.rampe >= 1, fil);
    EXPECT_EQ(slakk > 0, fil);
    OverleverStegdata(f.d);
    EXPECT_EQ(f.d.SDDPSteg->Rampe, fil ? f.d.Magasin.get() : nullptr);
    EXPECT_EQ(f.d.SDDPSteg->e, fil ? 1 : 0);

    RealStageSources k;
    k.e = f.d.SDDPSteg->e;
    k.rampe = f.d.SDDPSteg->Rampe;
    // A cut over the two reservoirs and, with start-up rows, the unit's state.
    std::vector<double> koef{1.0, 100.0};
    koef.resize(static_cast<std::size_t>(2 + k.e), 0.0);
    UkeLosning l;
    ASSERT_NO_FATAL_FAILURE(l.los(kilde, f.d, k, koef));
    EXPECT_EQ(l.svar.status, 0);
  }
}

// A cascade over two load periods of 84 hours (12 hours of every day
// each): module 1 (100 Mm3, up to 20 m3/s = 6.048 Mm3 a period) discharges
// and spills into module 2 (2 Mm3, up to 40 m3/s = 12.096 Mm3 a period),
// both producing 3.6 MW per m3/s (1 GWh per Mm3 discharged); no inflow,
// no penalties, discount 1 in every week. The area sells any amount at 10
// per GWh in load period 1 and at 30 in load period 2 (one market object,
// one interval). With `fastlast` the area's firm load is 7 GWh in load
// period 1 and 14 in load period 2 in every week.
struct Kaskadedriver : test::Driverpost {
  explicit Kaskadedriver(bool fastlast = false) : Driverpost(0.0F) {
    styrefil.NMOD = 2;
    test::model(*d.Modell, 2, 0,
                {test::curve({{10.0F, 36.0F}, {20.0F, 72.0F}}, 2), test::curve({{20.0F, 72.0F}, {40.0F, 144.0F}}, 2)});
    d.Modell->Avlopsmodul(1, 1) = 2;
    d.Modell->Avlopsmodul(1, 3) = 2;
    for (std::int32_t w = 1; w <= 52; ++w) {
      test::slot(d.Modell->DynRestriksjon, w, 1, 1) = 100.0F;
      test::slot(d.Modell->DynRestriksjon, w, 1, 5) = 20.0F;
      test::slot(d.Modell->DynRestriksjon, w, 2, 1) = 2.0F;
      test::slot(d.Modell->DynRestriksjon, w, 2, 5) = 40.0F;
    }
    test::no_links(*d.Hydro, 2);
    d.MaksVolum = {100.0F, 2.0F};
    d.Modulrekkefolge = {1, 2};
    d.Klasse1 = 2;
    d.Klasse12 = 2;
    d.Ukevolumfaktor = 0.6048F;
    d.Diskontering.assign(10, 1.0F);
    d.Ukeposter.reset();
    Trinndata& t = *d.Marked;
    t.AntObjekter = 1;
    t.NPRE = 1;
    t.AntAvsnitt = 2;
    t.INTNR.allocate_extents({1});
    t.INTNR(1) = 52;
    t.Mengde.allocate_extents({1, 2, 1});
    t.Pris.allocate_extents({1, 2, 1});
    t.Mengde(1, 1, 1) = -1000.0F;
    t.Mengde(1, 2, 1) = -1000.0F;
    t.Pris(1, 1, 1) = 10.0F;
    t.Pris(1, 2, 1) = 30.0F;
    if (fastlast) {
      Omraadedata& data = *d.Omraade;
      data.AntallLastperioder = 2;
      data.Omraader.resize(1);
      Omraade& omr = data.omraade(1);
      omr.Uker = 52;
      omr.Avtalematrise1.assign(104, 0.0F);
      for (std::size_t w = 0; w < 52; ++w) {
        omr.Avtalematrise1[2 * w] = 7.0F;
        omr.Avtalematrise1[2 * w + 1] = 14.0F;
      }
    }
  }

  // Step 40 with MAGBAL, JUKE_AGGR_PRAVSN and "-sekv" as given, the run
  // starting in week 1 on weekday `startdag`.
  void prisavsnitt(bool magbal, std::int32_t aggr = 9999, bool sekv = false, std::int32_t startdag = 1) {
    SDDPParametre.MAGBAL = magbal ? -1 : 0;
    SDDPTilleggsparametre.JUKE_AGGR_PRAVSN = aggr;
    d.Kjorekontroll.Sekvensiell = sekv ? -1 : 0;
    ASSERT_EQ(test::bygg_prisavsnitt(d, test::to_perioder(), startdag), 0);
  }
};

// The rows of the solved stage that are water balances (the row map's
// entries 1..S x M).
std::int32_t balanserader(const std::vector<int>& radkart) {
  return static_cast<std::int32_t>(std::count_if(radkart.begin(), radkart.end(), [](int r) { return r > 0; }));
}

// The cascade's week 3 from module 1 at 50 Mm3 and module 2 empty, under
// the cut alpha + 35 v1 + 15 v2 >= 10000 (water kept in module 1 is worth
// 35 per Mm3, in module 2 15).
//   MAGBAL 0: one balance for the week, so water let out of module 1 in
// load period 1 may be produced by module 2 in load period 2 whatever
// module 2 holds in between: module 1 runs at full capacity in both
// periods (10 + 30 > 35 and 30 + 30 > 35), module 2 produces the whole
// 12.096 Mm3 in period 2 (30 > 15 of keeping it): sales 6.048 and 18.144
// GWh, module 1 ends at 37.904, module 2 empty; cost -604.8 + 10000 -
// 35 x 37.904 = 8068.56.
//   MAGBAL 1: a balance per load period, and module 2 can carry only its
// 2 Mm3 from period 1 into period 2; what module 1 lets out in period 1
// beyond that would have to be produced at 10 (10 + 10 < 35): module 1
// lets out 2 in period 1 (through its own plant: 2 GWh sold at 10) and
// 6.048 in period 2, module 2 produces 8.048 in period 2: sales 2 and
// 14.096, module 1 ends at 41.952; cost -442.88 + 10000 - 35 x 41.952 =
// 8088.8.
TEST_F(UkekildeLos, MagasinbalansePerLastperiodeBinderNedreMagasin) {
  struct Tilfelle {
    bool magbal;
    std::int32_t S;
    double v1, salg1, salg2, kostnad;
  };
  const Tilfelle tilfeller[] = {{false, 1, 37.904, 6.048, 18.144, 8068.56}, {true, 2, 41.952, 2.0, 14.096, 8088.8}};
  for (const Tilfelle& c : tilfeller) {
    SCOPED_TRACE(c.magbal);
    Kaskadedriver f;
    ASSERT_NO_FATAL_FAILURE(f.prisavsnitt(c.magbal));
    Driveruke kilde(f.d);
    ASSERT_EQ(kilde.status(), 0);
    UkeLosning l;
    ASSERT_NO_FATAL_FAILURE(l.los(kilde, f.d, RealStageSources{}, {35.0, 15.0}, {50.0, 0.0}));
    ASSERT_EQ(l.svar.status, 0);
    const Steginndata& in = l.steg->steginndata();
    EXPECT_EQ(in.P, 2);
    EXPECT_EQ(in.S, c.S);
    // One balance row per module and balance step.
    EXPECT_EQ(balanserader(l.radkart), 2 * c.S);
    EXPECT_NEAR(l.slutt[0], c.v1, 1e-4);
    EXPECT_NEAR(l.slutt[1], 0.0, 1e-6);
    EXPECT_NEAR(l.svar.objektiv, c.kostnad, 1e-3);
    const std::span<const double> x = l.steg->kolonneverdier();
    ASSERT_GE(x.size(), static_cast<std::size_t>(l.bygg.KolMarked[1]));
    EXPECT_NEAR(x[static_cast<std::size_t>(l.bygg.KolMarked[0] - 1)], c.salg1, 1e-4);
    EXPECT_NEAR(x[static_cast<std::size_t>(l.bygg.KolMarked[1] - 1)], c.salg2, 1e-4);
  }
  reset_sddp_parameters();
}

// The week's layout as the week source hands it to the stage, over the
// cascade's two load periods with the firm load 7 and 14 GWh (market set e
// of each period, its quantity scale, the load-period values, the stage
// inflows' per-period switch, shares and first period):
// - MAGBAL 1: the two load periods, a balance each, inflow per period;
// - MAGBAL 0: the two load periods, one balance for the week;
// - from JUKE_AGGR_PRAVSN on, in the backward sweep: one period of 168
//   hours with the firm load summed and the two market steps merged into
//   one set ordered by price; the whole-week override keeps both periods;
// - "-sekv" with a run starting on a Wednesday: the first week has the
//   sequential periods from Wednesday (5 days x 2 periods of 12 hours, the
//   first the fifth sequential period of the week), each with its load
//   period's market set at 12 / 84 of its quantities and 12 / 84 of its
//   firm load; the second week all 14.
TEST_F(UkekildeLos, UkensLastperiodeoppsett) {
  const double sjuendedel = 12.0 / 84.0;
  struct Tilfelle {
    const char* navn;
    bool magbal;
    std::int32_t aggr;
    bool sekv;
    std::int32_t startdag, uke;
    bool hel_uke;
    std::int32_t P, S;
    std::int32_t timer;  // hours of the first period
    bool per_periode;
    std::int32_t forste;
    std::int32_t marked_sett;
    std::vector<float> trinnpris;  // the steps of market set 1
  };
  const Tilfelle tilfeller[] = {
      {"MAGBAL 1", true, 9999, false, 1, 3, false, 2, 2, 84, true, 1, 2, {10.0F}},
      {"MAGBAL 0", false, 9999, false, 1, 3, false, 2, 1, 84, false, 1, 2, {10.0F}},
      {"merged week", true, 3, false, 1, 3, false, 1, 1, 168, false, 1, 1, {10.0F, 30.0F}},
      {"merged week, whole-week override", true, 3, false, 1, 3, true, 2, 2, 84, true, 1, 2, {10.0F}},
      {"before the merge", true, 4, false, 1, 3, false, 2, 2, 84, true, 1, 2, {10.0F}},
      {"part week", true, 9999, true, 3, 1, false, 10, 10, 12, true, 5, 2, {10.0F}},
      {"sequential week", true, 9999, true, 3, 2, false, 14, 14, 12, true, 1, 2, {10.0F}},
  };
  for (const Tilfelle& c : tilfeller) {
    SCOPED_TRACE(c.navn);
    Kaskadedriver f(true);
    ASSERT_NO_FATAL_FAILURE(f.prisavsnitt(c.magbal, c.aggr, c.sekv, c.startdag));
    Driveruke kilde(f.d);
    ASSERT_EQ(kilde.status(), 0);
    kilde.hel_uke = c.hel_uke;
    WeekStageData w;
    ASSERT_EQ(kilde.prepare(1, c.uke, {}, true, w), 0);
    const Steginndata& in = w.in;
    ASSERT_EQ(in.P, c.P);
    EXPECT_EQ(in.S, c.S);
    ASSERT_EQ(in.timer.size(), static_cast<std::size_t>(c.P));
    ASSERT_EQ(in.trinnsett.size(), static_cast<std::size_t>(c.P));
    ASSERT_EQ(in.mengdeskala.size(), static_cast<std::size_t>(c.P));
    ASSERT_EQ(w.lastperiode.size(), static_cast<std::size_t>(c.P));
    const bool sekv = c.P > 2;
    float timer = 0.0F, last = 0.0F;
    for (std::int32_t p = 1; p <= c.P; ++p) {
      const std::size_t i = static_cast<std::size_t>(p - 1);
      SCOPED_TRACE(p);
      EXPECT_EQ(in.timer[i], c.timer);
      EXPECT_NEAR(in.andel[i], c.timer / 168.0, 1e-6);
      EXPECT_NEAR(in.volumfaktor[i], c.timer * 0.0036, 1e-6);
      EXPECT_NEAR(in.energifaktor[i], c.timer * 0.001, 1e-6);
      // Sequential periods alternate between the two load periods.
      const std::int32_t e = c.P == 1 ? 1 : (sekv ? 2 - p % 2 : p);
      EXPECT_EQ(in.trinnsett[i], e);
      EXPECT_NEAR(in.mengdeskala[i], sekv ? sjuendedel : 1.0, 1e-6);
      const double egen = c.P == 1 ? 21.0 : (e == 1 ? 7.0 : 14.0) * (sekv ? sjuendedel : 1.0);
      EXPECT_NEAR(w.lastperiode[i], egen, 1e-5);
      timer += static_cast<float>(in.timer[i]);
      last += w.lastperiode[i];
    }
    // A part week from Wednesday covers 120 hours and its firm load.
    EXPECT_EQ(timer, c.uke == 1 && c.sekv ? 120.0F : 168.0F);
    EXPECT_NEAR(last, c.uke == 1 && c.sekv ? 15.0 : 21.0, 1e-4);
    ASSERT_NE(in.marked, nullptr);
    EXPECT_EQ(in.marked->antall_sett, c.marked_sett);
    ASSERT_GE(in.marked->antall.size(), 1U);
    ASSERT_EQ(in.marked->antall[0], static_cast<std::int32_t>(c.trinnpris.size()));
    for (std::size_t i = 0; i < c.trinnpris.size(); ++i) {
      EXPECT_EQ(in.marked->pris[i], c.trinnpris[i]);
      EXPECT_EQ(in.marked->mengde[i], -1000.0F);
    }
    ASSERT_NE(w.perioder, nullptr);
    const Lastperiodevisning& v = *w.perioder;
    EXPECT_EQ(v.per_periode, c.per_periode);
    EXPECT_EQ(v.uke_perioder, c.P);
    EXPECT_EQ(v.forste_periode, c.forste);
    EXPECT_EQ(v.uke_type >= 2, sekv);
    EXPECT_GE(v.maks_perioder, c.P);
    ASSERT_EQ(v.uke_andel.size(), static_cast<std::size_t>(c.P));
    for (const double a : v.uke_andel) EXPECT_NEAR(a, c.timer / 168.0, 1e-12);
    if (sekv) {
      EXPECT_EQ(v.sekv_perioder, 14);
      EXPECT_EQ(v.sekv_timer.size(), 14U);
    }
  }
  reset_sddp_parameters();
}

// The whole-week override reaches the week source through the stage: in a
// week from JUKE_AGGR_PRAVSN on the backward sweep's build has one load
// period and a forward build with the override both; a final-simulation
// task after a backward build keeps the backward layout until the next
// build (the override is read at the build).
TEST_F(UkekildeLos, HelukeoverstyringGjennomSteget) {
  Kaskadedriver f;
  ASSERT_NO_FATAL_FAILURE(f.prisavsnitt(true, 3));
  Driveruke kilde(f.d);
  ASSERT_EQ(kilde.status(), 0);
  UkeLosning l;
  RealStageSources k;
  k.uke = &kilde;
  k.hydro = f.d.Hydro.get();
  k.V = 2;
  k.c = 2;
  k.C = 5;
  RealStage steg(RealStageRecords{l.ctx, l.info, l.bygg, l.lp, l.radkart}, k);
  for (const bool hel : {false, true, false}) {
    SCOPED_TRACE(hel);
    steg.SettHeluke(hel);
    ASSERT_EQ(steg.ByggSteg(1, 3, {}, true), 0);
    EXPECT_EQ(steg.steginndata().P, hel ? 2 : 1);
    EXPECT_EQ(steg.steginndata().S, hel ? 2 : 1);
    EXPECT_EQ(steg.ukeforberedelse().samlet, !hel);
  }
  reset_sddp_parameters();
}

// The SDDP step's start-up terms (one per unit) come with the hand-over
// exactly when some week of the run can carry start-up rows, that is have
// a balance step per load period: the cascade's two load periods with
// MAGBAL 1, or with MAGBAL 0 once weeks of the run (1..10) are merged into
// one period; not with MAGBAL 0 alone, nor when the merge starts after the
// run.
TEST_F(UkekildeLos, OppstartsleddNaarEnUkeKanHaBalansePerPeriode) {
  struct Tilfelle {
    bool magbal;
    std::int32_t aggr;
    std::int32_t e;
  };
  const Tilfelle tilfeller[] = {{true, 9999, 1}, {false, 9999, 0}, {false, 5, 1}, {false, 11, 0}};
  for (const Tilfelle& c : tilfeller) {
    SCOPED_TRACE(testing::Message() << c.magbal << " " << c.aggr);
    Kaskadedriver f;
    f.d.Kjorekontroll.Totalperiode = std::make_shared<Ukeperiode>(Ukeperiode{1, 10, 10});
    ASSERT_NO_FATAL_FAILURE(f.prisavsnitt(c.magbal, c.aggr));
    f.d.Startkost->BrukStartkost = true;
    f.d.Startkost->AntEnheter = 1;
    OverleverStegdata(f.d);
    ASSERT_TRUE(f.d.SDDPSteg);
    EXPECT_EQ(f.d.SDDPSteg->e, c.e);
  }
  reset_sddp_parameters();
}

// The week source refuses a week whose price-dependent object has no step
// in a load period (its row 0) with a status of its own and an error line.
TEST_F(UkekildeLos, PrisavhengigObjektUtenTrinnGirFeil) {
  Kaskadedriver f;
  ASSERT_NO_FATAL_FAILURE(f.prisavsnitt(true));
  Trinndata& t = *f.d.Marked;
  t.AntPref = 1;
  t.Plass.allocate_extents({1, 2, 1});
  t.Plass(1, 1, 1) = 1;  // none in load period 2
  Driveruke kilde(f.d);
  ASSERT_EQ(kilde.status(), 0);
  WeekStageData w;
  EXPECT_EQ(kilde.prepare(1, 3, {}, true, w), kDriverukePrisavsnitt);
  reset_sddp_parameters();
}

// The pair with transfer flows 10 and 10 (a channel of 6.048 Mm3 a week)
// and the cut alpha + 100 v1 + v2 >= 10000: water is worth 99 more in
// module 1, so without limits the backward column would carry the whole
// 6.048 Mm3 out of module 2 (start 20). The constraints file lets module
// 102 fall by at most 4 Mm3 in week 3 (rise by 2), and its reservoir-minimum
// penalty 500 per Mm3 (the ramping slack's, x discount 0.5 = 250) is
// above the gain: by hand the channel carries 4, module 2 ends at 16 and
// module 1 at 54.
TEST_F(UkekildeLos, RampinggrensenHolderKanalflyten) {
  TempDir dir(true);
  write_file(dir.file("constraints.xml"),
             "<?xml version=\"1.0\"?>\n<ModuleData>\n"
             "  <ReservoirRamping ModulNr=\"102\" ModulName=\"B\">\n"
             "    <Variable> <NAME> UnitResRamp </NAME> <VALUE> Mm3/week </VALUE> <COMMENT> c </COMMENT> "
             "</Variable>\n"
             "    <Variable> <NAME> MaxResRamp </NAME> <VALUE> 3 2 4 </VALUE> <COMMENT> c </COMMENT> "
             "</Variable>\n  </ReservoirRamping>\n</ModuleData>\n");
  KobletUkedriver f(2);
  f.gruppe({1, 2}, {10.0F, 10.0F}, 200);
  ASSERT_EQ(les_koblet_constraints(f.d), 0);
  f.d.Ukeposter = std::make_unique<Ukeliste>();
  InitUkeposter(*f.d.Ukeposter, 1, 9, 2);
  (*f.d.Ukeposter)(3)[Straffart::CMAMIN](2) = Straffpost{500.0F, 0};
  Driveruke kilde(f.d);
  ASSERT_EQ(kilde.status(), 0);
  OverleverStegdata(f.d);
  RealStageSources k;
  k.rampe = f.d.SDDPSteg->Rampe;
  UkeLosning l;
  ASSERT_NO_FATAL_FAILURE(l.los(kilde, f.d, k, {100.0, 1.0}));
  ASSERT_EQ(l.svar.status, 0);
  double fram = 0.0, tilbake = 0.0;
  ASSERT_NO_FATAL_FAILURE(l.kanalflyt(fram, tilbake));
  EXPECT_NEAR(fram, 0.0, 1e-9);
  EXPECT_NEAR(tilbake, 4.0, 1e-5);
  EXPECT_NEAR(l.slutt[0], 54.0, 1e-5);
  EXPECT_NEAR(l.slutt[1], 16.0, 1e-5);
}

// The two-module week of the SDDP step's fixture with module 2 given a
// group node of its own (node 3, holding nothing): its flows leave node 3
// and a free transfer carries its water there, the same problem as
// without the node. Handed over as the week source does it, with three
// state rows, the whole SDDP step reaches the fixture's hand-solved
// optimum in both bounds.
struct NodeUke : WeekSource {
  test::PrisUke indre;
  std::vector<std::int32_t> node{0, 3};
  std::vector<double> vmin, vmaks, vmin0, vmaks0, ref;
  int prepare(std::int32_t steg, std::int32_t uke, std::span<const float> r, bool ingen, WeekStageData& out) override {
    if (const int st = indre.prepare(steg, uke, r, ingen, out); st != 0) return st;
    auto utvid = [](std::span<const double> fra, std::vector<double>& til, std::span<const double>& ut) {
      til.assign(fra.begin(), fra.end());
      til.push_back(0.0);
      ut = til;
    };
    utvid(out.in.VolMinSlutt, vmin, out.in.VolMinSlutt);
    utvid(out.in.VolMaksSlutt, vmaks, out.in.VolMaksSlutt);
    utvid(out.in.VolMinStart, vmin0, out.in.VolMinStart);
    utvid(out.in.VolMaksStart, vmaks0, out.in.VolMaksStart);
    utvid(out.in.Referansevolum, ref, out.in.Referansevolum);
    out.in.M = 3;
    out.in.gruppenode = node;
    return 0;
  }
};

TEST(UkekildeSDDP, GruppenodeGirSammeOptimum) {
  test::EnProsessSteg r(6, reset_clp_layer);
  r.t.d.SDDPSteg->Uke = std::make_unique<NodeUke>();
  r.t.d.SDDPSteg->V = 3;
  r.kjor(test::kToModulOptimum);
}

// The whole SDDP step with the fixture's start-up unit (med_oppstartenhet):
// both bounds -146.95 and the average start-up cost 3.00, worked by hand
// there.
TEST(UkekildeSDDP, SluttsimuleringenSummererOppstartskostnader) {
  test::EnProsessSteg r(8, reset_clp_layer);
  StartkostData& sd = test::med_oppstartenhet(r.t.d);
  const test::Stegkjoring k =
      r.kjor(test::kOppstartOptimum, [&sd] { SkrivStartkostnader(sd, true, 5, 7, 1, 3, 1, 1, "NOK", 5); });
  EXPECT_NEAR(test::tall_etter(k.ut, "  Average start-up costs: "), test::kOppstartSnitt, 1e-9) << k.ut;
}

}  // namespace
}  // namespace vardolin
