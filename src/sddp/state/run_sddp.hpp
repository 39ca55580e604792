// KjorSDDP: the SDDP of one run on every process. It fills and owns the
// state record, chooses the parallel scheme, runs one pass or a pass pair
// with the head-correction rerun, frees the inflow model and the record.
//
// The routines of the iteration loops belong to the later stages of the SDDP;
// they reach KjorSDDP as hooks (SDDPRutiner), each working on the state
// record only. A hook left empty does nothing.
#pragma once

#include <functional>

#include "sddp/state/sddp_state.hpp"

namespace vardolin {

// The loop routines KjorSDDP calls (Norwegian: SDDP routines).
struct SDDPRutiner {
  std::function<void(SDDPTilstand&)> SDDPUtenMaster;        // lock-step iteration loop
  std::function<void(SDDPTilstand&)> SkrivKuttOgRapporter;  // end-of-pass output
  std::function<void(SDDPTilstand&)> SjekkHogdekorreksjon;  // head-correction check (prepares a rerun)
  std::function<void(SDDPTilstand&)> SDDPMaster;            // master loop (process 0)
  std::function<void(SDDPTilstand&)> SDDPArbeider;          // worker loop (other processes)
  std::function<void(SDDPTilstand&)> FrigiPakker;           // task and result packs (and the master's tables)
  std::function<void()> FrigiTilsigsmodell;                 // the inflow model's arrays
  // Ends the process after a failed lock-step pass set-up; the default is
  // trace_finish with the own process number (exit status 1).
  std::function<void()> AvsluttProsess;
  // The largest Feilstatus over all processes (the default reduces over
  // MPI in a parallel run and returns the own value otherwise).
  std::function<std::int32_t(std::int32_t)> FellesStatus;
};

// The first steps of KjorSDDP: fills `t` from the model (counts, the work
// arrays of the whole SDDP, the start trial states in `magvol` and their
// copy MagvolStart), sets the build mode (with "-simconvex" the PQ-choice
// switches and FRAMSOMSLUTTSIM are cleared for the rest of the run), the
// module-level references and the market object's price. Never fails.
void InitSDDPTilstand(SDDPModell& modell, SDDPTilstand& t);

// The SDDP of one run (see the file comment). It first marks the SDDP start
// (Sluttsimdata.SDDPStart, the final simulation's clock). Lock-step scheme without MPI,
// with one process, or with "-nomaster": InitSDDPPass, SDDPUtenMaster,
// SkrivKuttOgRapporter, a barrier, SjekkHogdekorreksjon, AvsluttSDDPPass,
// again when a rerun was prepared. A first pass of a head-correction pair
// that ends with a non-zero Feilstatus on any process starts no rerun: every
// process ends the SDDP with that status and error 100 in its list.
// Master/worker scheme otherwise. An error from a lock-step pass set-up ends
// the process (AvsluttProsess). The state record is returned through `t`
// for tests; its arrays of life "SDDP" are released before the return.
void KjorSDDP(SDDPModell& modell, const SDDPRutiner& rutiner, SDDPTilstand& t);

}  // namespace vardolin
