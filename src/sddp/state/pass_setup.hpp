// Pass set-up and tear-down of the SDDP: InitSDDPPass prepares the state
// record for one pass (flags, counters, arrays, the cut store, the run-mode
// choice with the cut file and the work files, the start reservoirs of a
// series simulation from "StmagSerie.SDDP"); AvsluttSDDPPass releases what
// the pass allocated, so that a head-correction rerun starts afresh.
#pragma once

#include "sddp/state/sddp_state.hpp"

namespace vardolin {

// Prepares `t` for a pass. Every process runs it on its own record; only
// process 0 prints. Failures go to the process's error list (code 100): the
// run-mode status 9900, and a cut room too small for the backward sweep
// (T x E above the room left by the extra trial states; text naming
// HALDKUT). A missing or foreign StmagSerie.SDDP is reported on the console
// and the pass keeps the start reservoirs. The caller tests the error list.
void InitSDDPPass(SDDPTilstand& t);

// Releases the arrays of life "pass" and the result buffers' descriptor
// data; the arrays kept for a rerun stay. Never fails.
void AvsluttSDDPPass(SDDPTilstand& t);

}  // namespace vardolin
