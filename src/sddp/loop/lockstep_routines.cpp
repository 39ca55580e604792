// The standard routines of the lock-step loop.
#include "sddp/loop/lockstep_routines.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "sddp/forward/forward_pass.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

void make_extra_states(SDDPTilstand& t, Laasestegdata& d, std::span<const float> faktor) {
  if (!t.modell || !t.modell->magvol || !SDDPPekere.Totalperiode) return;
  const std::int32_t n = static_cast<std::int32_t>(faktor.size());
  const std::int32_t W = kuttperiode_uker(t);
  if (!d.Tilleggsscenario.has_storage()) d.Tilleggsscenario.allocate_extents({std::max(n, 1), std::max(W, 1)});
  const std::int32_t M = t.AntModuler;
  std::vector<float> ovre(static_cast<std::size_t>(std::max(M, 0)));
  std::vector<float> nedre(ovre.size());
  const int status = LagTilleggstilstander(*t.modell->magvol, ovre, nedre, t.AntKuttmagasin, M,
                                           *SDDPPekere.Totalperiode, W, t.AntScenarier, faktor, n, d.Modulindeks,
                                           d.Tilleggsscenario, d.Grenser);
  if (status != 0) {
    trace_add_error(kFeilLPLoser, "Extra trial states refused (status " + std::to_string(status) + ")");
  }
}

}  // namespace

SDDPLoopRutiner laasesteg_rutiner(Laasestegdata& d) {
  SDDPLoopRutiner r;
  r.BaklengsGjennomlop = [&d](SDDPTilstand& t) {
    if (d.Stegseam) t.Stegseam = d.Stegseam;
    if (!d.Baklengs) return;
    d.Baklengs->Tilleggsscenario = d.Tilleggsscenario.has_storage() ? &d.Tilleggsscenario : nullptr;
    BaklengsGjennomlop(t, *d.Baklengs);
  };
  r.ForlengsGjennomlop = [&d](SDDPTilstand& t) {
    if (d.Stegseam) t.Stegseam = d.Stegseam;
    ForlengsGjennomlop(t);
  };
  r.LagTilleggstilstander = [&d](SDDPTilstand& t, std::span<const float> faktor) {
    make_extra_states(t, d, faktor);
  };
  r.ForberedForlengs = [](SDDPTilstand&) { Forlengsdata.Sluttverdi = 0.0; };
  // Until the final simulation's own set-up is linked in: what the final
  // pass needs of it (the iteration count, the trial states, cleared sums).
  r.InitSluttsimulering = [](SDDPTilstand& t) {
    t.Iter += 1;
    t.AntProvetilstander = t.AntScenarier;
    t.Fkost = 0.0;
    std::fill(t.Fkostscen.begin(), t.Fkostscen.end(), 0.0);
    Forlengsdata.Sluttverdi = 0.0;
  };
  return r;
}

void sett_passutdata(SDDPRutiner& r, Passutdatarutiner ut) {
  r.SkrivKuttOgRapporter = [ut = std::move(ut)](SDDPTilstand& t) { SkrivKuttOgRapporter(t, ut); };
}

}  // namespace vardolin
