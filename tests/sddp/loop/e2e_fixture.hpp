// A whole lock-step SDDP on the one-reservoir Clp stage, for the end-to-end
// tests: KjorSDDP with the loop and the library's backward sweep, forward
// pass and extra trial states. The run records the backward cost of every
// sweep and the forward cost of every ordinary pass (unscaled), the stop
// iteration and the cut store at the end of the pass (on several processes
// the costs are summed over the processes). A stage can be told
// to fail its solves.
#pragma once

#include <mpi.h>

#include <functional>
#include <memory>
#include <vector>

#include "config/parameters/sddp_parameters.hpp"
#include "lp/bridge/bridge.hpp"
#include "lp/coin/coin_layers.hpp"
#include "sddp/forward/forward_pass.hpp"
#include "sddp/loop/lockstep_routines.hpp"
#include "sddp/seam/one_reservoir_stage.hpp"
#include "sddp/state/run_sddp.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/trace/trace.hpp"

namespace vardolin::test {

// Six deterministic weeks of one reservoir from week 10: capacity 60 from
// empty (the default minimum 0 and penalty 1000), release at most 25 a
// week, known prices 10, 30, 15, 40, 20, 35 and inflows 20, 5, 10, 0, 15,
// 5 with one scenario and one noise level.
inline OneReservoirData seks_uker() {
  OneReservoirData d;
  d.uker = 6;
  d.forste_uke = 10;
  d.vmax = 60.0;
  d.qmax = 25.0;
  d.nivaapris = {10.0, 30.0, 15.0, 40.0, 20.0, 35.0};
  d.pris = d.nivaapris;
  d.tilsig = {20.0, 5.0, 10.0, 0.0, 15.0, 5.0};
  d.stoytilsig = d.tilsig;
  d.stoyvekt = {1.0};
  return d;
}

// Six forward scenarios (two per process on three), two noise levels, four
// weeks from week 40 (the lock-step end-to-end case of the MPI tests).
inline OneReservoirData seks_scenarier() {
  OneReservoirData d;
  d.uker = 4;
  d.forste_uke = 40;
  d.scenarier = 6;
  d.stoynivaa = 2;
  d.vmin = 0.0;
  d.vmax = 100.0;
  d.qmax = 40.0;  // room to sell every inflow: no week spills, no water is worth 0
  d.straff = 200.0;
  d.nivaapris = {12.0, 25.0, 18.0, 30.0};
  for (int j = 0; j < 6; ++j) d.pris.insert(d.pris.end(), d.nivaapris.begin(), d.nivaapris.end());
  d.tilsig = {4, 18, 9, 7, 16, 3, 12, 10, 8, 8, 8, 8, 1, 15, 6, 20, 11, 2, 17, 5, 6, 9, 3, 14};
  d.stoytilsig = {2.0, 6.0, 4.0, 5.0, 14.0, 20.0, 16.0, 13.0};
  d.stoyvekt = {0.3, 0.7};
  return d;
}

// A stage that hands every call on to the stage `s`; tests derive from it to
// count calls or to fail solves, overriding only those calls.
class VidereStage : public Stegmodell {
 public:
  explicit VidereStage(Stegmodell& s) : s_(s) {}
  int ByggSteg(std::int32_t steg, std::int32_t uke, std::span<const float> r, bool ingen) override {
    return s_.ByggSteg(steg, uke, r, ingen);
  }
  void SettPrisnivaa(std::int32_t k) override { s_.SettPrisnivaa(k); }
  void SettScenariopris(std::int32_t s, std::int32_t p) override { s_.SettScenariopris(s, p); }
  int Tilsig(bool b, std::int32_t h, std::int32_t n, double& v, std::span<double> x) override {
    return s_.Tilsig(b, h, n, v, x);
  }
  std::int32_t AntStoynivaa() const override { return s_.AntStoynivaa(); }
  std::span<const double> Tilsigsmatrise() const override { return s_.Tilsigsmatrise(); }
  void Tilsigshistorie(std::int32_t h, std::span<double> x) const override { s_.Tilsigshistorie(h, x); }
  void Los(const Stegoppgave& o, Stegsvar& svar) override { s_.Los(o, svar); }

 private:
  Stegmodell& s_;
};

// The one-reservoir stage it owns, held in a base so that it is built
// before the forwarding stage that refers to it.
struct EgenStage {
  explicit EgenStage(OneReservoirData d) : egen(std::move(d)) {}
  OneReservoirStage egen;
};

// The one-reservoir stage, with solves that fail while `feil` is set.
class FeilbarStage final : private EgenStage, public VidereStage {
 public:
  explicit FeilbarStage(OneReservoirData d) : EgenStage(std::move(d)), VidereStage(egen) {}
  // The forwarding base refers to the owned stage: a copy would refer to
  // the original's.
  FeilbarStage(const FeilbarStage&) = delete;
  FeilbarStage& operator=(const FeilbarStage&) = delete;
  bool feil = false;
  void Los(const Stegoppgave& o, Stegsvar& svar) override {
    VidereStage::Los(o, svar);
    if (feil) svar.status = 99;
  }
};

// The cut store as the pass left it.
struct Kuttbilde {
  std::vector<std::int32_t> antkutt;    // per week
  std::vector<double> koef, konst;      // every slot of every week (level 1)
  std::vector<std::int32_t> aktivitet;  // scores
};

struct EndeTilEnde {
  OneReservoirData data;
  double v0;
  FeilbarStage stage;
  KjorekontrollRecord kk = Kjorekontroll_mal();
  std::vector<std::int32_t> modulnr{101}, kuttmoduler{1}, maal{101}, modulrad{1}, aar, modulindeks{1};
  std::vector<float> kapasitet, vekt{1.0f}, tillegg{0.0f}, startvolum;
  PArray<double, 4> magvol;
  std::int32_t status = 0;
  SDDPModell m;
  EnProsessKommunikator en;
  MPIKommunikator mpi;
  Baklengsdata b;
  Laasestegdata ld;

  std::vector<double> kkost, fkost;
  std::int32_t stopp_iter = -1;
  int sweeps = 0;
  Kuttbilde kutt;
  // Called after every sweep with its number (the failure tests use it).
  std::function<void(int)> etter_sveip;

  EndeTilEnde(OneReservoirData d, double start, std::int32_t C) : data(d), v0(start), stage(d) {
    const std::int32_t W = d.uker, T = d.scenarier;
    reset_sddp_parameters();
    reset_sddp_moduldata();
    reset_forlengsdata();
    // The reservoir's volume counts as its stored energy (1 GWh per unit).
    Forlengsdata.Omregningsfaktor = {1.0f};
    trace_init();
    Programvalg = ProgramvalgRecord{};
    kapasitet = {static_cast<float>(d.vmax)};
    startvolum = {static_cast<float>(start)};
    for (std::int32_t j = 1; j <= T; ++j) aar.push_back(1980 + j);
    const Ukeperiode periode{d.forste_uke, d.forste_uke + W - 1, W};
    kk.Simuleringsperiode = std::make_shared<Ukeperiode>(periode);
    kk.Kuttperiode = std::make_shared<Ukeperiode>(periode);
    kk.Totalperiode = std::make_shared<Ukeperiode>(periode);
    kk.NyeKutt = 0;
    m.Kjorekontroll = &kk;
    m.IngenHogde = true;
    m.Nomaster = true;  // the lock-step scheme also on several processes
    m.AntModuler = 1;
    m.AntTilstandsvar = 1;
    m.AntScenarier = T;
    m.AntPrisscenarier = 1;
    m.AntTilsigsutfall = 1;
    m.AntPrisnivaa = 1;
    m.Kuttkapasitet = C;
    m.AntKuttmagasin = 1;
    m.AntMaalmagasin = 1;
    m.AntSluttprisnivaa = 1;
    m.Tilsigsindekslengde = 1;
    m.AntLastperioder = 1;
    m.Periodetabellengde = 1;
    m.Arbeidsvektorlengde = 1;
    m.Modulnummer = modulnr;
    m.Kuttmoduler = kuttmoduler;
    m.Maalmagasin = maal;
    m.Modulkapasitet = kapasitet;
    m.Modulvekt = vekt;
    m.Modulrad = modulrad;
    m.Modulrad_tillegg = tillegg;
    m.Startvolum = startvolum;
    m.Scenarioaar = aar;
    // Start trial states: scenario j spread over the reservoir.
    magvol.allocate({1, 1, 1, 0}, {1, T, 1, W + 1});
    for (std::int32_t j = 1; j <= T; ++j) {
      magvol(1, j, 1, 0) = start;
      for (std::int32_t w = 1; w <= W; ++w) magvol(1, j, 1, w) = d.vmin + (d.vmax - d.vmin) * j / (T + 1.0);
    }
    m.magvol = &magvol;
    m.Feilstatus = &status;
    m.Kjormodusfiler.les_kuttfil = [](std::int32_t) { return KuttfilSvar{}; };
    m.Kjormodusfiler.les_ukefil = [](std::string_view, std::string_view, std::int32_t, std::int32_t, std::int32_t) {
      return UkefilSvar{};
    };
    b.Prismodellnivaaer = 0;
    ld.Baklengs = &b;
    ld.Stegseam = &stage;
    ld.Modulindeks = modulindeks;
    ld.Grenser = [this](std::int32_t, std::span<float> ovre, std::span<float> nedre) {
      ovre[0] = static_cast<float>(data.vmax);
      nedre[0] = static_cast<float>(data.vmin);
    };
  }

  // The whole SDDP; `parallell`: over every MPI process (lock-step),
  // else this process on its own.
  void kjor(bool parallell) {
    b.komm = parallell ? static_cast<Baklengskommunikator*>(&mpi) : &en;
    SDDPLoopRutiner loop = laasesteg_rutiner(ld);
    auto bak = loop.BaklengsGjennomlop;
    auto fram = loop.ForlengsGjennomlop;
    loop.BaklengsGjennomlop = [this, bak, parallell](SDDPTilstand& t) {
      ++sweeps;
      if (etter_sveip) etter_sveip(sweeps);
      bak(t);
      // Each process holds the cost of the stage-1 problems it solved.
      double sum = t.Kkost;
      if (parallell) MPI_Allreduce(&t.Kkost, &sum, 1, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
      kkost.push_back(sum);
    };
    loop.ForlengsGjennomlop = [this, fram, parallell](SDDPTilstand& t) {
      fram(t);
      if (t.Sluttsimulering) return;
      double sum = t.Fkost;
      if (parallell) MPI_Allreduce(&t.Fkost, &sum, 1, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
      fkost.push_back(sum);
    };
    SDDPRutiner r;
    sett_laasesteg_rutiner(r, loop);
    r.SkrivKuttOgRapporter = [this](SDDPTilstand& t) {
      stopp_iter = t.Iter;
      const KuttLager& l = t.Lager;
      for (std::int32_t w = 1; w <= data.uker; ++w) {
        kutt.antkutt.push_back(l.AntKutt(w));
        for (std::int32_t i = 1; i <= l.Kuttkapasitet; ++i) {
          kutt.koef.push_back(l.Kuttkoeff(1, i, 1, w));
          kutt.konst.push_back(l.Kuttkonst(i, 1, w));
          kutt.aktivitet.push_back(l.Kuttaktivitet(i, 1, w));
        }
      }
    };
    SDDPTilstand t;
    KjorSDDP(m, r, t);
  }
};

}  // namespace vardolin::test
