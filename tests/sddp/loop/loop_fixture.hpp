// A small lock-step loop set-up for the loop tests: one measured reservoir
// (capacity 100, weight 1, so a change of x in one week of one trajectory
// is a weighted change of x / 100) and one inflow state row, T scenarios,
// S price scenarios, W weeks; stand-in sweeps and passes that log their
// calls, and a forward pass that moves every trajectory by a scripted
// change per pass.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/parameters/sddp_parameters.hpp"
#include "config/options/model_options.hpp"
#include "sddp/loop/iteration_loop.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/trace/trace.hpp"

namespace vardolin::test {

// Thrown by the stand-in process end.
struct LoopEnded : std::runtime_error {
  LoopEnded() : std::runtime_error("loop ended the process") {}
};

struct LoopFixture {
  KjorekontrollRecord kk = Kjorekontroll_mal();
  std::vector<std::int32_t> maal{1};
  PArray<double, 4> magvol;
  std::int32_t feilstatus = 0;
  SDDPModell m;
  SDDPTilstand t;

  // Log of the stand-ins.
  int sweeps = 0, extra_sweeps = 0, forward = 0, final_runs = 0, extra_states = 0, closed = 0;
  std::int32_t final_iter = -1;
  std::vector<float> faktorer;
  std::vector<double> changes;  // change of the trajectories made by forward pass k (k from 1)
  double kkost = 0.0, fkost = 0.0;

  LoopFixture(std::int32_t T = 2, std::int32_t S = 1, std::int32_t W = 3) {
    reset_sddp_parameters();
    reset_sddp_moduldata();
    reset_mpi_prosess();
    trace_init();
    Programvalg = ProgramvalgRecord{};
    PrintIteraListe.reset();
    kk.Kuttperiode = std::make_shared<Ukeperiode>(Ukeperiode{5, 4 + W, W});
    kk.Simuleringsperiode = kk.Kuttperiode;
    kk.Totalperiode = kk.Kuttperiode;
    m.Kjorekontroll = &kk;
    m.Maalmagasin = maal;
    m.Feilstatus = &feilstatus;
    magvol.allocate({1, 1, 1, 0}, {2, T, S, W + 1});
    m.magvol = &magvol;
    t.modell = &m;
    t.AntTilstandsvar = 2;
    t.AntScenarier = T;
    t.AntPrisscenarier = S;
    t.AntMaalmagasin = 1;
    t.AntTilleggsfaktorer = 8;
    t.Kuttkapasitet = 20;
    t.Kuttgrense = 12;
    t.AntUker = W;
    t.Fkostscen.allocate_extents({T});
    t.Magasinkapasitet.allocate_extents({1});
    t.Magasinvekt.allocate_extents({1});
    t.Magasinkapasitet(1) = 100.0f;
    t.Magasinvekt(1) = 1.0f;
    t.VektetKapasitet = 100.0f;
    t.ForrigeMagvol.allocate_extents({1, T, S, W});
  }

  // Moves every trajectory's reservoir row to the total of the changes of
  // passes 1..k.
  void set_trajectories(int k) {
    double level = 10.0;
    for (int j = 1; j <= k && j <= static_cast<int>(changes.size()); ++j) level += changes[static_cast<std::size_t>(j - 1)];
    for (std::int32_t w = 1; w <= magvol.upper(4); ++w)
      for (std::int32_t s = 1; s <= magvol.upper(3); ++s)
        for (std::int32_t tt = 1; tt <= magvol.upper(2); ++tt) magvol(1, tt, s, w) = level;
  }

  SDDPLoopRutiner routines() {
    SDDPLoopRutiner r;
    r.AapneLPLoser = [] { return 0; };
    r.LukkLPLoser = [this] { ++closed; };
    r.BaklengsGjennomlop = [this](SDDPTilstand& s) {
      ++sweeps;
      if (s.Stoppet) ++extra_sweeps;
      s.Kkost = kkost;
    };
    r.ForlengsGjennomlop = [this](SDDPTilstand& s) {
      if (s.Sluttsimulering) {
        ++final_runs;
        return;
      }
      ++forward;
      set_trajectories(forward);
      s.Fkost = fkost;
    };
    r.LagTilleggstilstander = [this](SDDPTilstand&, std::span<const float> f) {
      ++extra_states;
      faktorer.assign(f.begin(), f.end());
    };
    r.InitSluttsimulering = [this](SDDPTilstand& s) {
      s.Iter += 1;
      final_iter = s.Iter;
    };
    r.Barriere = [] {};
    r.NoenFeil = [](bool own) { return own; };
    r.AvsluttVedFeil = [] { throw LoopEnded(); };
    return r;
  }
};

}  // namespace vardolin::test
