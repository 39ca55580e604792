// A small forward-pass set-up for the forward tests: a state record with a
// cut store, trajectories and the module-level references filled by hand
// (no pass set-up), and a scripted stage behind the seam that records every
// task and answers with set costs, so the pass's bookkeeping can be checked
// without an LP.
#pragma once

#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "sddp/forward/forward_pass.hpp"
#include "sddp/seam/stage_seam.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/trace/trace.hpp"

namespace vardolin::test {

// What the scripted stage saw of one solve.
struct SkriptetLosning {
  std::int32_t steg = 0, scenario = 0, prisscenario = 0;
  double w1 = 0.0, w2 = 0.0;
  std::int32_t antkut1 = 0, antkut2 = 0;
  double rhs1 = 0.0, rhs2 = 0.0;  // first right-hand side of each bracket
  double start = 0.0;             // first start-state row
  std::int32_t iStartKutt = 0;
};

// Scripted stage: the end state is the start state plus the inflow (10 x
// scenario + stage) minus 1; stage cost 10 x stage + scenario + 0.1 x price
// scenario, future cost 100 x stage; the inflow-state term is 3. Solves in
// `feil` (stage, scenario, price scenario) fail with status 5; every solve
// raises cut slot `slot` when it is set.
class SkriptetSteg final : public Stegmodell {
 public:
  std::vector<SkriptetLosning> losninger;
  std::vector<std::tuple<std::int32_t, std::int32_t, bool>> bygg;  // stage, week, no reference
  std::vector<float> siste_referanse;
  std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>> feil;
  std::int32_t slot = 0;
  std::int32_t steg = 0;
  double tilsig = 0.0;
  bool heluke = false;                // the whole-week override as last set
  std::vector<bool> heluke_ved_bygg;  // the override at each build

  std::vector<double> hogdeledd;                   // the head-correction terms as last set
  std::vector<std::vector<double>> hogde_ved_bygg;  // the terms at each build

  void SettHeluke(bool h) override { heluke = h; }
  void SettHogdeledd(std::span<const double> h) override { hogdeledd.assign(h.begin(), h.end()); }
  int ByggSteg(std::int32_t s, std::int32_t uke, std::span<const float> ref, bool ingen) override {
    steg = s;
    bygg.emplace_back(s, uke, ingen);
    heluke_ved_bygg.push_back(heluke);
    hogde_ved_bygg.push_back(hogdeledd);
    siste_referanse.assign(ref.begin(), ref.end());
    return 0;
  }
  void SettPrisnivaa(std::int32_t) override {}
  void SettScenariopris(std::int32_t, std::int32_t) override {}
  int Tilsig(bool, std::int32_t h, std::int32_t, double& vekt, std::span<double> tilstand) override {
    tilsig = 10.0 * h + steg;
    vekt = 1.0;
    for (double& x : tilstand) x = 3.0;
    return 0;
  }
  std::int32_t AntStoynivaa() const override { return 1; }
  std::span<const double> Tilsigsmatrise() const override { return {}; }
  void Tilsigshistorie(std::int32_t, std::span<double> h) const override {
    for (double& x : h) x = 0.0;
  }
  void Los(const Stegoppgave& o, Stegsvar& svar) override {
    SkriptetLosning l;
    l.steg = steg;
    l.scenario = o.scenario;
    l.prisscenario = o.prisscenario;
    l.w1 = o.w1;
    l.w2 = o.w2;
    l.antkut1 = o.kutt1.antkut;
    l.antkut2 = o.kutt2.antkut;
    l.rhs1 = o.kutt1.antkut > 0 ? o.kutt1.hoyreside[0] : 0.0;
    l.rhs2 = o.kutt2.antkut > 0 ? o.kutt2.hoyreside[0] : 0.0;
    l.start = o.startvolum[0];
    l.iStartKutt = o.iStartKutt != nullptr ? *o.iStartKutt : -1;
    losninger.push_back(l);
    if (feil.count({steg, o.scenario, o.prisscenario}) != 0) {
      svar.status = 5;
      for (double& x : svar.sluttvolum) x = -999.0;
      return;
    }
    svar.status = 0;
    for (std::size_t i = 0; i < svar.sluttvolum.size(); ++i) svar.sluttvolum[i] = o.startvolum[i] + tilsig - 1.0;
    svar.umiddelbar = 10.0 * steg + o.scenario + 0.1 * o.prisscenario;
    svar.fremtidig = 100.0 * steg;
    svar.objektiv = svar.umiddelbar + svar.fremtidig;
    if (slot > 0 && static_cast<std::size_t>(slot) <= o.kuttbruk.size()) ++o.kuttbruk[static_cast<std::size_t>(slot - 1)];
  }
};

// The forward set-up: M = 1 module (state row 1) and V = 1 + d rows, N
// scenarios, S price scenarios, U price levels, W weeks (weeks 20..),
// C cut slots; cut constant of slot i, level k, week t: 1000 k + 10 t + i.
struct ForlengsFixture {
  KjorekontrollRecord kk;
  Ukeperiode kutt, total;
  std::vector<std::int32_t> modulrad{1};
  std::vector<float> startvolum{50.0f};
  PArray<double, 4> magvol;
  std::int32_t feilstatus = 0;
  SDDPModell m;
  SDDPTilstand t;
  SkriptetSteg steg;

  ForlengsFixture(std::int32_t N, std::int32_t S, std::int32_t U, std::int32_t W, std::int32_t C = 4,
                  std::int32_t d = 0) {
    reset_forlengsdata();
    reset_sddp_moduldata();
    reset_mpi_prosess();
    trace_init();
    kutt = Ukeperiode{20, 20 + W - 1, W};
    total = kutt;
    kk.Simuleringsperiode = std::make_shared<Ukeperiode>(kutt);
    kk.Kuttperiode = std::make_shared<Ukeperiode>(kutt);
    kk.Totalperiode = std::make_shared<Ukeperiode>(kutt);
    const std::int32_t V = 1 + d;
    magvol.allocate({1, 1, 1, 0}, {V, N, S, W + 1});
    for (std::int32_t s = 1; s <= N; ++s)
      for (std::int32_t p = 1; p <= S; ++p) magvol(1, s, p, 0) = 50.0 + s;
    m.Kjorekontroll = &kk;
    m.AntModuler = 1;
    m.AntTilstandsvar = V;
    m.AntScenarier = N;
    m.AntPrisscenarier = S;
    m.Modulrad = modulrad;
    m.Startvolum = startvolum;
    m.magvol = &magvol;
    m.Feilstatus = &feilstatus;
    t.modell = &m;
    t.Stegseam = &steg;
    t.AntModuler = 1;
    t.AntTilstandsvar = V;
    t.AntScenarier = N;
    t.AntPrisscenarier = S;
    t.PassPrisscenarier = S;
    t.AntPrisnivaa = U;
    t.AntSluttprisnivaa = U;
    t.Kuttkapasitet = C;
    t.Lager.AntKuttmagasin = 1;
    t.Lager.AntTilsigsledd = d;
    t.Lager.Kuttkapasitet = C;
    t.Lager.AntPrisnivaa = U;
    t.Lager.Forsteuke = total.forste;
    t.Lager.Sisteuke = total.siste;
    t.Lager.AntKuttuker = W;
    AllokerKuttLager(t.Lager);
    for (std::int32_t w = 1; w <= W; ++w) {
      t.Lager.AntKutt(w) = C;
      for (std::int32_t k = 1; k <= U; ++k)
        for (std::int32_t i = 1; i <= C; ++i) {
          t.Lager.Kuttkonst(i, k, w) = 1000.0 * k + 10.0 * w + i;
          for (std::int32_t l = 2; l <= 1 + d; ++l) t.Lager.Kuttkoeff(l, i, k, w) = 0.5 * k;
        }
    }
    t.LokalKuttbruk.allocate_extents({C});
    t.Kuttbruk.allocate_extents({C, 3});
    t.StartkuttPerSteg.allocate_extents({W});
    t.StegTilstander.allocate_bounds({0}, {W});
    for (std::int32_t w = 1; w <= W; ++w) t.StegTilstander(w) = N;
    t.StegTilstander(0) = 1;
    t.Fkostscen.allocate_extents({N});
    t.ProveVolum.allocate_extents({V});
    t.Referansevolum.allocate_extents({1});
    SDDPPekere.Kuttperiode = &kutt;
    SDDPPekere.Totalperiode = &total;
    SDDPPekere.Passperiode = &kutt;
    Forlengsdata.Avslutt = [this] { ++avsluttet; };
    Forlengsdata.TrekkStoy = [this](std::uint64_t fro) {
      fro_trukket.push_back(fro);
      return 0;
    };
  }
  ~ForlengsFixture() {
    reset_forlengsdata();
    reset_sddp_moduldata();
    reset_mpi_prosess();
    trace_init();
  }

  int avsluttet = 0;
  std::vector<std::uint64_t> fro_trukket;
};

}  // namespace vardolin::test
