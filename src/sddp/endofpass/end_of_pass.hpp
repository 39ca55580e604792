// SkrivKuttOgRapporter, the output at the end of every SDDP pass: the cost
// summary, the iteration statistics and the breach report, the
// head-correction and reservoir-trajectory work files, the cut file, the
// individual water values and the export to the short-term model, in that
// order and each under its own conditions; then the release of the pass's
// cut store and export arrays on every process.
//
// Which outputs a pass leaves is decided by passutdata_plan from plain
// flags, so the decision can be checked on its own. The work files and the
// cut file are written here through their writers; the reports whose inputs
// live outside the state record reach the routine as hooks
// (Passutdatarutiner), each left empty doing nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "sddp/state/sddp_state.hpp"

namespace vardolin {

// The flags that decide the output of a pass (Norwegian: output choice).
struct Passutdatavalg {
  bool Master = true;               // this process writes the files and the reports
  std::int32_t Kjorekode = 0;       // 0 normal, 1 continuation from stored cuts, 10 pure simulation
  bool PrintAll = false;            // "-printall"
  bool IkkeLagreKutt = false;       // "-nocutsave" (forced by "-sim")
  bool Hogdeomkjoring = false;      // first pass of a head-correction pair
  bool SerieSimulering = false;     // inflow years simulated in series
  bool IngenHogde = false;          // "-nohead"
  bool BrukerHkorr = false;         // a head-correction file was read
  std::int32_t HkorrFra = 0, HkorrTil = 0;
  bool MagvolInnlest = false;       // a reservoir-trajectory file was read
  std::int32_t MagvolFra = 0, MagvolTil = 0;
  std::int32_t TotalForste = 0, TotalSiste = 0;  // first and last week of the whole period
  bool Tavo = false;                // the export to the short-term model is generated
  bool UtenSluttsim = false;        // "-strategi": the iterations ended without a final simulation
};

// What a pass leaves (Norwegian: output plan).
struct Passutdataplan {
  bool Kostnadssammendrag = false;  // cost summary
  bool Bruddrapport = false;        // the final simulation's breach report
  bool Statistikk = false;          // iteration statistics
  bool Hkorrfil = false;            // "<prefix>_HKORR.SDDP" or "HKORR.SDDP"
  bool Magvolfil = false;           // "<prefix>_MAGVOL.SDDP" or "MAGVOL.SDDP"
  bool Kuttfil = false;             // "KUTT.SDDP"
  bool Indvan = false;              // indvan.vln
  bool Tavo = false;                // the tavo files
  std::string HkorrPrefiks = "  ";  // "NY" or two blanks
  std::string MagvolPrefiks = "  ";
};

// The plan of one pass. The master of a run of code 0 or 1 writes the work
// files, the cut file (unless "-nocutsave" or the first pass of a
// head-correction pair), the individual water values (unless in series) and
// the export when it is chosen; a pure simulation and every other process
// only print (the master its cost summary). The work-file prefix is "NY"
// with "-nohead" or code 1, else "NY" when the file read covered the whole
// period (head correction: from its first week; trajectories: from the week
// before it) and two blanks otherwise. A pass that ended without a final
// simulation writes neither work file: only that simulation fills them.
// Never fails.
Passutdataplan passutdata_plan(const Passutdatavalg& valg);

// True when the run's iterations end without a final simulation
// ("-strategi" in a run that iterates): the reports then leave out what
// only that simulation gives.
bool uten_sluttsimulering(const SDDPTilstand& t);

// The choice as the state record and its model hold it (master: this
// process is the master).
Passutdatavalg passutdata_valg(const SDDPTilstand& t, bool master);

// The time code of the head-correction file: hour x 10000000 + minute x
// 100000 + second x 1000 + millisecond of the local time now.
std::int32_t hkorr_tidskode();

// The mean end reservoir of each module for the individual water values:
// for module j the sum over price scenarios s = 1..S and scenarios t =
// 1..T of magvol(rows[j-1], t, s, W) x p[t-1], divided by S when S > 1.
// False (`ut` untouched) when magvol lacks a row, scenario, price scenario
// or plane W, `p` is shorter than T, or `ut` shorter than `rows`.
bool middel_sluttmagasin(const PArray<double, 4>& magvol, std::span<const std::int32_t> rows, std::int32_t T,
                         std::int32_t S, std::int32_t W, std::span<const double> p, std::span<float> ut);

// The reports the routine leaves to others (Norwegian: output routines).
struct Passutdatarutiner {
  std::function<void(SDDPTilstand&)> Frigjorrestriksjonsgrupper;  // every process, first
  // Every process, after the groups: what the master's reports need of the
  // other processes' own sums (a lock-step run's cut-solve statistics).
  std::function<void(SDDPTilstand&)> SamleProsessummer;
  std::function<void(SDDPTilstand&)> Kostnadssammendrag;          // master
  std::function<void(SDDPTilstand&)> Iterasjonsstatistikk;        // master, with "-printall"
  std::function<void(SDDPTilstand&)> RapporterBrudd;              // master
  std::function<void(SDDPTilstand&)> Prissum;                     // every process: the price for indvan
  std::function<void(SDDPTilstand&)> Indvan;                      // master, plan.Indvan
  // Master, plan.Tavo, after TavoMaksvolum holds the modules' capacities
  // and Prisscenario is 1: the reference volumes, the water-value file and
  // the cut files of the export.
  std::function<void(SDDPTilstand&)> Tavo;
  std::function<std::int32_t()> Tidskode;                         // empty: hkorr_tidskode()
};

// SkrivKuttOgRapporter on the caller's state record with the given hooks.
// The work files and the cut file are written here; a writer that fails
// leaves its old file whole and, unless the status is already non-zero,
// puts its status into the model's Feilstatus, so a failed write is never
// taken for success; the other outputs still follow. Hkorrdata and
// Scenariomagasin are released after the head-correction file; the cut
// store's arrays, the backward arrays and the export arrays on every
// process at the end.
void SkrivKuttOgRapporter(SDDPTilstand& t, const Passutdatarutiner& r);
// The same with no hooks.
void SkrivKuttOgRapporter(SDDPTilstand& t);

}  // namespace vardolin
