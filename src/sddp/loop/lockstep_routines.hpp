// The standard routines of the lock-step loop: the backward sweep, the
// forward pass and the extra trial states of the SDDP library, wired to the
// data they need beyond the state record (Laasestegdata).
#pragma once

#include <cstdint>
#include <span>

#include "sddp/backward/backward_stage.hpp"
#include "sddp/endofpass/end_of_pass.hpp"
#include "sddp/forward/extra_states.hpp"
#include "sddp/loop/iteration_loop.hpp"

namespace vardolin {

// What the lock-step routines need beyond the state record (Norwegian:
// lock-step data). Owner: the caller of the loop; it must outlive the loop.
struct Laasestegdata {
  Baklengsdata* Baklengs = nullptr;   // the backward sweep's data (communicator, price model, end values)
  Stegmodell* Stegseam = nullptr;     // the stage seam of this process (put into the state record)
  Magasingrenser Grenser;             // the week's reservoir limits per module
  std::span<const std::int32_t> Modulindeks;  // module index of each reservoir state row
  // The extra-trial-state table (trial state, week), made at the first stop.
  PArray<std::int32_t, 2> Tilleggsscenario;
  // The calibration copy before each forward pass ("-kalib"; empty: none).
  std::function<void(SDDPTilstand&)> KopierTilsigsmodell;
};

// Hooks over the library's routines: BaklengsGjennomlop with d.Baklengs,
// ForlengsGjennomlop, LagTilleggstilstander (the table allocated on the
// first stop; limits from d.Grenser; a refusal is error 100), the forward
// pass's end-value sum cleared before each pass, and a stand-in set-up of
// the final simulation (Iter + 1, T trial states, the forward sums cleared),
// the calibration copy d.KopierTilsigsmodell (as it stands now). The solver and
// collective hooks are left empty (the loop's defaults). Each hook puts
// d.Stegseam into the state record when it is given.
SDDPLoopRutiner laasesteg_rutiner(Laasestegdata& d);

// Puts the end-of-pass output (SkrivKuttOgRapporter with the hooks `ut`)
// into the hook of KjorSDDP. The other hooks are left as they are.
void sett_passutdata(SDDPRutiner& r, Passutdatarutiner ut = {});

}  // namespace vardolin
