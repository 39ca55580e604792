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
#include <span>
#include <vector>

#include "sddp/finalsim/final_simulation.hpp"
#include "sddp/loop/iteration_loop.hpp"
#include "sddp/loop/lockstep_routines.hpp"
#include "sddp/master/task_handout.hpp"
#include "sddp/runhooks/run_hooks.hpp"
#include "sddp/state/run_sddp.hpp"

namespace vardolin {

// The master's layout of one final-simulation week (Norwegian: week
// set-up): what the week's store needs that no chunk carries.
struct Ukeoppsett {
  std::int32_t Lastperioder = 0;  // load periods of the week (at most the chunks' P)
  std::span<const float> h;       // (Lastperioder) the load periods' factors
  std::span<const std::int32_t> dataperiode;  // (Lastperioder) each period's load period of the data set
  bool sekvensiell = false;                   // the periods are sequential stretches with balances of their own
  std::span<const std::int32_t> timer;        // (Lastperioder) the periods' hours
  Ukeutdata utdata;               // discount factor, simulation period, detailed switch and routine
  std::int32_t Omraade = 1;       // the area's number in the detailed writer (the run's detail hook's)
};

// Fills the layout of absolute week `uke` on the master; false: the week
// has no week results (nothing is stored). The same values the run's
// week-data hook gives a local final simulation (Ukeresultatdata). Called
// on the master once per final-simulation answer and on a worker once per
// final-simulation solve: its detailed switch decides on both sides whether
// the week's chunks carry the detailed week block, so it must give every
// process the same.
using Ukeoppsettrutine = std::function<bool(SDDPTilstand&, std::int32_t uke, Ukeoppsett&)>;

// Week-result buffers of the final simulation's result chunks when the
// caller binds none (Norwegian: week buffer): the chunks travel and land
// here; the carry value and stored energy of (s, p) go to and from the
// forward record's tables.
struct Ukebuffer {
  std::vector<float> pris, periodespill, ukemengder, fastkraft, brutto, pumpeforbruk, prisavhengig, pumpet;
  std::vector<float> referansevolum, flom, energiekvivalent;
  PArray<float, 2> modul[3];  // (n, P): production, discharge and bypass of the detailed block
  PArray<float, 1> tilsig;
  // The price-result record the detailed chunks carry: (n, P) tables,
  // (P) lists and (r, P) tables, filled on a worker from the solve's week
  // results (the 1st to 11th array of the record: tabell[0], liste[0],
  // liste[1], tabell[1..4], liste[2], liste[3], tilstand[0], tilstand[1];
  // see behold_prisresultat in the source for what each holds).
  PArray<float, 2> prisres_tabell[5];
  PArray<float, 1> prisres_liste[4];
  PArray<double, 2> prisres_tilstand[2];
  std::vector<double> sekvvolum, sekvverdi;  // master: a sequential week's records for the sequential files
  float overforing = 0.0f, vannverdi = 0.0f, lagretenergi = 0.0f, spill = 0.0f;
  Bruddsummer brudd{};
  // The breach sums the chunks move; nullptr: `brudd` above. Point it at
  // the sums the run's breach hook adds to (Kjorekoblinger::Brudd), so a
  // worker sends what its solves added and the master adds it up there.
  Bruddsummer* bruddsummer = nullptr;
  bool bundet = false;               // the result supplement's week views point here
  SDDPTilstand* tilstand = nullptr;  // master: the loop's state record (set at each pass start)
  Ukeoppsett oppsett;                // the week's layout (master: of the answer being unpacked)
  bool har_oppsett = false;          // the layout routine gave the week a layout
  // Worker: what the current solve's week data gave (reset before each solve).
  bool ukedata = false;              // the week-data hook gave week quantities
  bool ukedata_detaljert = false;    // ... asking for detailed results
  bool detaljer = false;             // the detailed week block is in the buffer
  std::int32_t detaljomraade = 0;    // ... of this area
  Detaljarbeid detaljarbeid;         // master: work lists of the detailed week block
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
  // Master: the layout of a final-simulation week. When set, every week
  // chunk unpacked into the week buffer is stored as a local final
  // simulation stores it (SkrivDetsimUke: the aggregate store at the store
  // index of (scenario, price scenario), the detailed routine of the
  // layout). Empty: the chunks only move the sums and carry values.
  Ukeoppsettrutine Ukeoppsett;
  // Worker: the detailed week block of a final-simulation solve (the run's
  // detail hook, Kjorekoblinger::Detaljdata); asked for each solve whose
  // week data and week layout ask for detailed results.
  std::function<bool(SDDPTilstand&, const Stegsvar&, Detaljukedata&)> Detaljdata;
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

// Binds the final simulation's week results of the master/worker scheme to
// the store a lock-step run writes: a worker copies the week quantities of
// each final-simulation solve (the run's week-data hook,
// Sluttsimdata.Ukedata) into the week buffer that its answer's chunk
// packs; the master stores each unpacked chunk with SkrivDetsimUke over
// the layout `oppsett` gives for the week. `brudd` (may be null) receives
// the breach sums (see Ukebuffer::bruddsummer). The stored energy of a
// chunk is the forward record's Startenergi(s, p) after the week's
// results, which the week-data hook keeps equal to its Ukemengder::magasin.
// Weeks whose layout asks for detailed results carry the detailed week
// block (reference volumes, the three module tables, floods, inflows, the
// price-result record): the worker takes it from d.Detaljdata after the
// solve's week data, the master writes it with SkrivDetaljuke (area
// Ukeoppsett::Omraade, the store index of the scenario and price scenario)
// unless the layout brings a detail routine of its own. A worker whose
// week data disagree with the layout on detailed results, whose detail
// hook gives no block, another module count or another area answers the
// task as failed. Never fails.
void koble_ukeresultater(MasterArbeiderdata& d, Ukeoppsettrutine oppsett, Bruddsummer* brudd);

// The run driver's one call for a run that may use either scheme:
// KobleLaasestegkjoring(k, r, ld, sum_startkost) (the lock-step loop, the
// reports, the final simulation's week data, breach and end-value hooks),
// then the master/worker data `d` over `ld` (d.Loop = laasesteg_rutiner(ld)
// with the iteration statistics over `k`, d.SumStartkost), the week results
// over `oppsett` and k.Brudd (koble_ukeresultater), d.Detaljdata over
// k.Detaljdata (read at each call, so it may be bound later), and
// sett_master_arbeider_rutiner(r, d). Set ld.Baklengs, ld.Stegseam,
// ld.Grenser and ld.Modulindeks first; `k`, `ld` and `d` must outlive
// KjorSDDP. Never fails.
void KobleMasterArbeiderkjoring(Kjorekoblinger& k, SDDPRutiner& r, Laasestegdata& ld, MasterArbeiderdata& d,
                                Ukeoppsettrutine oppsett, double* sum_startkost = nullptr);

// Puts the two loops over `d` into the hooks of KjorSDDP (SDDPMaster,
// SDDPArbeider, FrigiPakker releasing the task set). When `d` has no
// end-of-pass output of its own, the loops take r.SkrivKuttOgRapporter as
// it is bound at this call (bind the end-of-pass output first).
void sett_master_arbeider_rutiner(SDDPRutiner& r, MasterArbeiderdata& d);

}  // namespace vardolin
