// The two loops of the master/worker scheme. SDDPMaster runs on process 0:
// the whole SDDP of the master (pass set-up, cycles of backward sweeps and
// forward passes with the lock-step loop's stop rule and prints, the extra
// sweep, the final simulation, the end-of-pass output, the head-correction
// rerun) with every stage problem handed out as a task (FordelOppgaver).
// SDDPArbeider runs on every other process: it receives one task at a
// time, solves the stage problem it names and answers with a result pack,
// until the finish message.
//
// Failures: a task a worker cannot solve ends the SDDP on every process.
// The worker answers under tag 0; the master records error 600, stops the
// hand-out, writes no end-of-pass output (so no cut file), starts no rerun
// and sends every worker the finish message; at the end of the loops all
// processes agree on the failure and each ends with a non-zero exit status.
// A failed send or receive ends the run at once (the pack transport).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "sddp/loop/iteration_loop.hpp"
#include "sddp/loop/lockstep_routines.hpp"
#include "sddp/master/task_handout.hpp"
#include "sddp/state/run_sddp.hpp"

namespace vardolin {

// Week-result buffers of the final simulation's result chunks when the
// caller binds none (Norwegian: week buffer): the chunks travel and land
// here; the carry value and stored energy of (s, p) go to and from the
// forward record's tables.
struct Ukebuffer {
  std::vector<float> pris, periodespill, ukemengder, fastkraft, brutto, pumpeforbruk, prisavhengig, pumpet;
  std::vector<float> referansevolum, flom, energiekvivalent;
  PArray<float, 2> modul[3];
  PArray<float, 1> tilsig;
  float overforing = 0.0f, vannverdi = 0.0f, lagretenergi = 0.0f, spill = 0.0f;
  Bruddsummer brudd{};
};

// What the two loops need beyond the state record (Norwegian: master/worker
// data). Owner: the caller; it must outlive the loops.
struct MasterArbeiderdata {
  // The lock-step data: the backward data (price transitions, end values,
  // export), the stage seam of a worker and the extra-trial-state table.
  Laasestegdata* Laasesteg = nullptr;
  // The loop's routines (laasesteg_rutiner): the master's backward-sweep
  // bookkeeping, the extra trial states, the final simulation's set-up, the
  // statistics, the calibration copy, the forward preparation, the job
  // progress, the LP solver and the failure agreement (NoenFeil,
  // AvsluttVedFeil; empty: MPI all-reduce, then the trace files and exit 1).
  SDDPLoopRutiner Loop;
  // The supplements of the task and result packs. A result supplement
  // without week views (Uke.Brudd empty) gets the week buffer below.
  Oppgavetillegg Oppgave;
  Resultattillegg Resultat;
  Ukebuffer Uker;
  // Pass set-up and tear-down; empty: InitSDDPPass and AvsluttSDDPPass.
  std::function<void(SDDPTilstand&)> InitPass, AvsluttPass;
  // End-of-pass output (master at every pass end, worker at the finish).
  std::function<void(SDDPTilstand&)> SkrivKuttOgRapporter;
  // The accumulated start-up cost the head-correction check resets.
  double* SumStartkost = nullptr;
  // Called on the master after each hand-out with the phase (progress).
  std::function<void(SDDPTilstand&, std::int32_t fase)> EtterFase;
  // The largest tag the transport accepts; 0: the MPI layer's bound.
  long Tagmaks = 0;
  // The task set the loops use; nullptr: the process's MPIOppgaver.
  MPIOppgavesett* Sett = nullptr;
};

// The master loop on process 0 (see the file comment).
void SDDPMaster(SDDPTilstand& t, MasterArbeiderdata& d);

// The worker loop on the other processes (see the file comment).
void SDDPArbeider(SDDPTilstand& t, MasterArbeiderdata& d);

// The standard hooks of the hand-out over the task and result packs of
// `d` and the master's stage work.
Fordelingsrutiner fordelingsrutiner(MasterArbeiderdata& d);

// Puts the two loops over `d` into the hooks of KjorSDDP (SDDPMaster,
// SDDPArbeider, FrigiPakker releasing the task set). When `d` has no
// end-of-pass output of its own, the loops take r.SkrivKuttOgRapporter as
// it is bound at this call (bind the end-of-pass output first).
void sett_master_arbeider_rutiner(SDDPRutiner& r, MasterArbeiderdata& d);

}  // namespace vardolin
