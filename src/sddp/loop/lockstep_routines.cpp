// The standard routines of the lock-step loop.
#include "sddp/loop/lockstep_routines.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "sddp/finalsim/final_simulation.hpp"
#include "sddp/forward/forward_pass.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

// Builds the hook record through which the iteration loop reaches the library's sweeps and passes.
// The hooks share one Laasestegdata by reference, so what one leaves there the next sees: the
// extra states made when the stop rule fires lie in its table, and the following backward sweep
// reads them from there. The stage seam is put into the state record before either pass runs.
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
    // Set anew before each sweep: null until the table has been allocated, so sweeps before the
    // first stop run without extra trial states.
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
  // The final simulation's set-up, and its week results on the forward
  // record unless the caller bound its own.
  r.InitSluttsimulering = [](SDDPTilstand& t) { InitSluttsimulering(t); };
  r.KopierTilsigsmodell = d.KopierTilsigsmodell;
  // Acts on the shared forward record at once, while the hooks are being built, not when one runs.
  if (!Forlengsdata.UkeResultat) bind_ukeresultat();
  return r;
}

void sett_passutdata(SDDPRutiner& r, Passutdatarutiner ut) {
  // The closure owns the moved hooks, so the caller need not keep them alive.
  r.SkrivKuttOgRapporter = [ut = std::move(ut)](SDDPTilstand& t) { SkrivKuttOgRapporter(t, ut); };
}

}  // namespace vardolin
