// A scripted stage for the backward-sweep tests and a small state record
// around it. The stage's objective is linear in the trial volumes, so every
// value the sweep should form can be worked out by hand:
//   objective(s, k, j, e, n) = base + sum_l g_l * x_l, base = 100 s + 10 k +
//   7 j + 3 e + n, g_l = -(s + l + 0.5 n), start-up term 0.3 n, inflow duals
//   0.1 n (q + 1), start-up duals -0.2 n; noise weights 0.25 and 0.75.
// Inflow state of scenario h, noise n, entry q: 10 h + n + q; inflow
// history of scenario h at the previous week, entry q: 5 h + q + 1.
// Every solve is recorded; (scenario, noise) pairs can be scripted to fail.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "sddp/backward/backward_stage.hpp"
#include "sddp/seam/stage_seam.hpp"
#include "util/trace/trace.hpp"

namespace vardolin::test {

struct Losning {
  std::int32_t steg = 0, nivaa = 0, scenario = 0, prisscenario = 0, stoy = 0, antkut = 0;
  std::vector<double> hoyreside;
  std::vector<double> startvolum;
};

class SkriptetSteg final : public Stegmodell {
 public:
  std::int32_t c = 2, d = 1, e = 1;
  std::vector<double> vekter{0.25, 0.75};
  std::vector<double> A{0.5};
  std::map<std::pair<std::int32_t, std::int32_t>, int> feil;  // (scenario, noise) -> status
  std::vector<std::pair<std::int32_t, std::int32_t>> bygg;    // (stage, week)
  std::vector<std::int32_t> prisnivaa_kall;
  std::vector<std::int32_t> tilsig_h;
  std::vector<Losning> losninger;
  std::int32_t steg = 0, nivaa = 1, stoy = 0;
  int byggstatus = 0;
  bool heluke = true;                 // the whole-week override as last set
  std::vector<bool> heluke_ved_bygg;  // the override at each build

  static double g(std::int32_t s, std::int32_t l, std::int32_t n) { return -(s + l + 0.5 * n); }
  static double base(std::int32_t s, std::int32_t k, std::int32_t j, std::int32_t e, std::int32_t n) {
    return 100.0 * s + 10.0 * k + 7.0 * j + 3.0 * e + n;
  }

  std::vector<double> hogdeledd;                   // the head-correction terms as last set
  std::vector<std::vector<double>> hogde_ved_bygg;  // the terms at each build

  void SettHeluke(bool h) override { heluke = h; }
  void SettHogdeledd(std::span<const double> h) override { hogdeledd.assign(h.begin(), h.end()); }
  int ByggSteg(std::int32_t s, std::int32_t uke, std::span<const float>, bool) override {
    bygg.emplace_back(s, uke);
    heluke_ved_bygg.push_back(heluke);
    hogde_ved_bygg.push_back(hogdeledd);
    steg = s;
    return byggstatus;
  }
  void SettPrisnivaa(std::int32_t k) override {
    nivaa = k;
    prisnivaa_kall.push_back(k);
  }
  void SettScenariopris(std::int32_t, std::int32_t) override {}
  int Tilsig(bool, std::int32_t h, std::int32_t n, double& vekt, std::span<double> tilstand) override {
    tilsig_h.push_back(h);
    stoy = n;
    vekt = vekter[static_cast<std::size_t>(n - 1)];
    for (std::size_t q = 0; q < tilstand.size(); ++q) tilstand[q] = 10.0 * h + n + static_cast<double>(q);
    return 0;
  }
  std::int32_t AntStoynivaa() const override { return static_cast<std::int32_t>(vekter.size()); }
  std::span<const double> Tilsigsmatrise() const override { return A; }
  void Tilsigshistorie(std::int32_t h, std::span<double> historie) const override {
    for (std::size_t q = 0; q < historie.size(); ++q) historie[q] = 5.0 * h + static_cast<double>(q) + 1.0;
  }
  void Los(const Stegoppgave& o, Stegsvar& svar) override {
    Losning r{steg, nivaa, o.scenario, o.prisscenario, stoy, o.kutt1.antkut,
              {o.kutt1.hoyreside.begin(), o.kutt1.hoyreside.end()}, {o.startvolum.begin(), o.startvolum.end()}};
    losninger.push_back(r);
    const auto f = feil.find({o.scenario, stoy});
    if (f != feil.end()) {
      svar.status = f->second;
      return;
    }
    svar.status = 0;
    double obj = base(steg, nivaa, o.scenario, o.prisscenario, stoy);
    for (std::int32_t l = 1; l <= c; ++l) {
      obj += g(steg, l, stoy) * o.startvolum[static_cast<std::size_t>(l - 1)];
      svar.magasindual[static_cast<std::size_t>(l - 1)] = g(steg, l, stoy);
    }
    for (std::int32_t q = 0; q < d; ++q) svar.tilsigsdual[static_cast<std::size_t>(q)] = 0.1 * stoy * (q + 1);
    for (std::int32_t q = 0; q < e; ++q) svar.enhetsdual[static_cast<std::size_t>(q)] = -0.2 * stoy;
    svar.objektiv = obj;
    svar.enhetsledd = 0.3 * stoy;
    if (o.kutt1.antkut >= 1 && !o.kuttbruk.empty()) o.kuttbruk[0] += 1;  // the first stored cut binds
  }
};

// A state record for W weeks (first week 20) with V = 3 state rows (two
// cut reservoirs and one inflow state, one start-up entry: L = 4), T trial
// scenarios, E price scenarios per trial state, K price levels, C slots;
// magvol(r, j, e, w) = 10 r + j + 0.5 e + w.
struct BaklengsOppsett {
  KjorekontrollRecord kk = Kjorekontroll_mal();
  PArray<double, 4> magvol;
  std::vector<std::int32_t> modulrad{1, 2};
  std::vector<float> startvolum{40.0f, 20.0f};
  std::int32_t status = 0;
  SDDPModell m;
  SDDPTilstand t;
  SkriptetSteg steg;
  EnProsessKommunikator en;
  Baklengsdata b;

  BaklengsOppsett(std::int32_t W, std::int32_t T, std::int32_t E, std::int32_t K, std::int32_t C) {
    reset_sddp_moduldata();
    trace_init();
    kk.Startkuttmodus = 0;
    m.Kjorekontroll = &kk;
    m.Modulrad = modulrad;
    m.Startvolum = startvolum;
    m.Feilstatus = &status;
    const std::int32_t V = 3, c = 2, d = 1, e = 1, L = c + d + e;
    magvol.allocate({1, 1, 1, 0}, {V, T, E, W + 1});
    for (std::int32_t w = 0; w <= W; ++w)
      for (std::int32_t s = 1; s <= E; ++s)
        for (std::int32_t j = 1; j <= T; ++j)
          for (std::int32_t r = 1; r <= V; ++r) magvol(r, j, s, w) = 10.0 * r + j + 0.5 * s + w;
    m.magvol = &magvol;
    t.modell = &m;
    t.Stegseam = &steg;
    t.AntModuler = 2;
    t.AntTilstandsvar = V;
    t.AntScenarier = T;
    t.AntPrisscenarier = E;
    t.AntTilsigsutfall = E;
    t.AntPrisnivaa = K;
    t.AntSluttprisnivaa = K;
    t.Kuttkapasitet = C;
    t.AntStartledd = e;
    t.AntUker = W;
    t.AntProvetilstander = T;
    t.Kuttgrense = C;
    t.Lager.AntKuttmagasin = c;
    t.Lager.AntTilsigsledd = d;
    t.Lager.AntStartledd = e;
    t.Lager.Kuttkapasitet = C;
    t.Lager.AntPrisnivaa = K;
    t.Lager.Forsteuke = 20;
    t.Lager.Sisteuke = 20 + W - 1;
    t.Lager.AntKuttuker = W;
    AllokerKuttLager(t.Lager);
    t.Kuttlengde = L;
    const std::int32_t TE = T * E;
    t.StegKuttkoeff.allocate_extents({L, TE, K});
    t.StegKuttkonst.allocate_extents({TE, K});
    t.LokalKuttkoeff.allocate_extents({L, TE});
    t.LokalKuttkonst.allocate_extents({TE});
    t.LokalKuttbruk.allocate_extents({C});
    t.Kuttbruk.allocate_extents({C, 1});
    t.StartkuttPerSteg.allocate_extents({W});
    t.StegTilstander.allocate_bounds({0}, {W});
    t.StegTilstander(0) = 1;
    for (std::int32_t w = 1; w <= W; ++w) t.StegTilstander(w) = T;
    t.ProveVolum.allocate_extents({V});
    t.Startvannverdi.allocate({1, 1, 0}, {2, 1, 1});
    t.Startvannverdisum.allocate({1, 1, 0}, {2, 1, 1});
    t.Referansevolum.allocate_extents({2});
    t.Kuttvalgliste.allocate_extents({C});
    t.Kuttiterasjon.allocate_extents({C});
    b.komm = &en;
  }
};

}  // namespace vardolin::test
