// The master's hand-out of one phase of the master/worker scheme
// (FordelOppgaver): a backward sweep, a forward pass or the final
// simulation, walked stage by stage over the phase's block of the task
// table. All tasks of one stage are answered before any task of the next
// stage leaves. In the default order each worker works down its own run of
// the stage's tasks (a run that keeps its stage LP at one price level) and
// takes from the longest run left when its own is used up (at its own
// price level where one is left, else the back half of a run); it holds up to
// Fordeling.IFlukt tasks at once, so that its next task is already there
// when it answers one. In the fixed order a worker holds one task at a
// time, each task only its owner's. Workers are topped up after every
// answer, the one that answered first. When a
// stage is complete the master does the stage's own work: the cuts of the
// week before (backward) or the week's mean end volumes (final simulation).
//
// The routine reaches the packs and the stage work through a small hook
// record (Fordelingsrutiner), so tests can run it over the scripted
// transport with scripted packs; fordelingsrutiner() gives the standard
// hooks over the task and result packs.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "sddp/backward/backward_stage.hpp"
#include "sddp/packs/result_pack.hpp"
#include "sddp/packs/task_pack.hpp"
#include "sddp/packs/task_table.hpp"
#include "sddp/state/sddp_state.hpp"

namespace vardolin {

// Phases of the hand-out.
inline constexpr std::int32_t kFaseBaklengs = 1;
inline constexpr std::int32_t kFaseForlengs = 2;
inline constexpr std::int32_t kFaseSluttsim = 3;

// Error code of a task a worker could not solve (a tag-0 answer), and of a
// pack the master could not fill or take apart.
inline constexpr std::int32_t kFeilArbeider = 600;

// Worker states of a hand-out.
inline constexpr std::int32_t kArbeiderOpptatt = 0;  // holds a task
inline constexpr std::int32_t kArbeiderLedig = 1;    // idle
inline constexpr std::int32_t kArbeiderNy = 2;       // idle since the phase's start: its first task carries NyIterasjon
inline constexpr std::int32_t kArbeiderNyOmkjoring = 3;  // as 2, and the first task also carries OmkjoringHkorr

// The hand-out's view of the current stage and of the workers (Norwegian:
// hand-out state). Owner: the process (Fordeling); the window keeps its
// last values until the next call.
struct Fordelingstilstand {
  std::int32_t ForsteOppgave = 0;  // first task index of the stage being handed out
  std::int32_t SisteOppgave = 0;   // last task index of that stage
  bool FastRekkefolge = false;     // "-fixedorder": each task only to its owner
  // Tasks a worker may hold at once in the default order (at least 1; the
  // fixed order hands out one at a time).
  std::int32_t IFlukt = 2;
  std::vector<std::int32_t> Arbeiderstatus;  // (P) per worker, index w - 1
  // The master's task packs per worker (index w - 1), each sent straight
  // from its own memory and packed again once its send is complete; a
  // worker's next pack mostly finds the cut block of its last task still
  // in place. Every send is complete when a hand-out returns.
  struct Sendepakke {
    PArray<double, 1> pakke;
    int id = -1;  // the transport's handle of the send under way, -1 when none
  };
  std::vector<std::vector<Sendepakke>> Sendepakker;
  // The seed of the pass's inflow noise that the forward and
  // final-simulation task packs carry (see oppgavefro_*).
  std::uint64_t Passfro = 0;
};
extern Fordelingstilstand Fordeling;
void reset_fordeling();

// The hooks of the hand-out (Norwegian: hand-out routines).
struct Fordelingsrutiner {
  // Fills sett.OppgavePakke with task `indeks` for worker `arbeider` in
  // phase `fase`; 0 or a failure status.
  std::function<int(SDDPTilstand&, std::int32_t arbeider, std::int32_t indeks, std::int32_t fase)> Pakk;
  // Takes apart the answer in sett.ResultatPakke under tag `merke` from
  // worker `arbeider` (a tag below 1 is passed on too); 0 or a failure.
  std::function<int(SDDPTilstand&, std::int32_t merke, std::int32_t arbeider)> PakkUt;
  // The master's own work at the end of stage t.Steg of phase `fase` (1 or
  // 3; a forward stage has none).
  std::function<void(SDDPTilstand&, std::int32_t fase)> Stegarbeid;
  // Called once at the start of each hand-out, before the first task is
  // packed (may be empty).
  std::function<void(SDDPTilstand&, std::int32_t fase)> Fasestart;
};

// Tasks of the stage that follows `steg` in the direction of `fase`
// (phase 1: column steg - 1 of the backward block in use, column 1 when
// steg - 1 < 1; phase 2: column min(steg + 1, Tk) of the forward block;
// phase 3: column min(steg + 1, Ts) of the final-simulation block), from
// the master's per-stage tables. `blokk` is the block in use (1..5).
std::int32_t AntallOppgaver(const MPIOppgavesett& sett, std::int32_t fase, std::int32_t blokk, std::int32_t steg);

// The block of `fase` for the state's flags: phase 1 block 3 while
// Stoppet, else 1 in iteration 0 and 2 later; phase 2 block 4; phase 3
// block 5. The offset (tasks before the block) and count into `forskyvning`
// and `antall`. Returns the block, 0 for another phase.
std::int32_t Oppgaveblokk(const SDDPTilstand& t, const MPIOppgavesett& sett, std::int32_t fase,
                          std::int32_t& forskyvning, std::int32_t& antall);

// Hands out the whole block of `fase` (1 to 3) to the workers 1..P of
// `sett` and collects every answer. Before the call the state's Steg is
// the stage before the phase's first (Tk + 1 backward, 0 otherwise) and
// SDDPSkjema.NyIterasjon and OmkjoringHkorr are set as the next task packs
// must carry them; both are cleared on return. Omkjoringsvarsel carries a
// rerun notice to a worker that got no task in this phase.
// Returns 0 when every task was answered. A tag-0 answer (a worker failed
// its task) records error 600 once, stops the hand-out and the stage work,
// collects the answers still outstanding and returns 600; a pack the
// master could not fill or take apart records error 600 and ends the same
// way. A failed send or receive ends the run (SendMPIPakke/MottaMPIPakke);
// when their ending returns, so does this routine with 5, without waiting.
[[nodiscard]] int FordelOppgaver(SDDPTilstand& t, std::int32_t fase, MPIOppgavesett& sett,
                                 const Fordelingsrutiner& r);

// The master's work at the end of backward stage s = t.Steg, over the
// results the answers stored in Baklengsresultat, Baklengskonst and
// Startvannverdisum: the scores of week s aged by 1; at stage 1 outside the
// extra sweep the first-week water values = Startvannverdisum divided by
// `besvart` (the stage-1 problems answered at the start price level, at
// least 1); from stage 2 the cuts of week s - 1 from the week's results
// with the transition weights of `b` (DannKuttForrigeUke with `problemer`
// problems and room Kuttgrense), their creation iteration in the export
// week, the export's trial volumes; in the export week the export's store
// routine. Never fails; arrays too small for the counts skip their part.
void BaklengsStegarbeid(SDDPTilstand& t, Baklengsdata& b, std::int32_t problemer, std::int32_t besvart);

// The master's work at the end of final-simulation stage t.Steg, while
// Sluttsimulering is set in a run of code 0 or 1: the week's column of
// Hkorrdata = the mean over the N scenarios of Scenariomagasin, and in a
// series simulation the table made periodic over the cut period. Never fails.
void SluttsimStegarbeid(SDDPTilstand& t, std::int32_t N);

// The pass seed in the two doubles after the task pack's layout (each half
// of 32 bits is exact in a double), and back. The pack must have two
// doubles of room beyond `sett.Storrelser.Oppgavelengde` (AllokerPakkerMedFro).
void oppgavefro_pakk(MPIOppgavesett& sett, std::uint64_t fro);
std::uint64_t oppgavefro_les(const MPIOppgavesett& sett);

// AllokerMPIPakker over the state, then the task pack lengthened by the two
// doubles of the pass seed (the same on every process). Returns its status.
[[nodiscard]] int AllokerPakkerMedFro(const SDDPTilstand& t, MPIOppgavesett& sett, long tag_ovre_grense);

}  // namespace vardolin
