// The task table of the master/worker scheme and the sizes of its two packs.
//
// Every piece of work the master hands out is named by one integer, its
// index in the task table; the index travels as the message tag, and tag 0
// is kept for the finish message. Every process builds the same table from
// the same dimensions, so the tag alone tells a worker what to do. The
// table has five blocks: the backward tasks of iteration 0, of the later
// iterations and of the extra-trial-state sweep, the forward tasks and the
// final-simulation tasks. Next to it each process keeps the owner of every
// task for the fixed hand-out order, and the master keeps one table per
// block from which the hand-out counts the tasks of a stage.
#pragma once

#include <array>
#include <cstdint>

#include "util/arrays/parray.hpp"

namespace vardolin {

struct SDDPTilstand;

// Task types of the table; 4 is the finish (tag 0 or below, or an entry
// of any other type).
inline constexpr std::int32_t kOppgaveBaklengs = 1;
inline constexpr std::int32_t kOppgaveForlengs = 2;
inline constexpr std::int32_t kOppgaveSluttsim = 3;
inline constexpr std::int32_t kOppgaveSlutt = 4;

// Status of a refused set-up (too many tasks for the tag range, or a pack
// too long for one message).
inline constexpr std::int32_t kFeilOppgavesett = 100;

// Doubles from which a pack no longer fits one message: its byte count
// would not fit the 32-bit message count.
inline constexpr std::int64_t kMaksPakkelengde = std::int64_t{1} << 28;

// One task (Norwegian: MPI task): four 32-bit integers.
struct MPIOppgave {
  std::int32_t Type = 0;       // 1 backward, 2 forward, 3 final simulation
  std::int32_t Steg = 0;       // stage: week index within the cut or simulation period
  std::int32_t Indeks = 0;     // backward problem index within the price level, or scenario
  std::int32_t Prisnivaa = 0;  // price level of a backward task, 0 otherwise
};

// Block sizes and pack lengths (Norwegian: MPI pack sizes).
struct MPIPakkestorrelser {
  std::int32_t AntOppgaver = 0;
  std::int32_t AntBaklengs0 = 0;
  std::int32_t AntBaklengs = 0;
  std::int32_t AntBaklengsTillegg = 0;
  std::int32_t AntForlengs = 0;
  std::int32_t AntSluttsim = 0;
  std::int32_t Oppgavelengde = 0;  // doubles of the task pack
  std::int32_t Resultatlengde = 0; // doubles of the result pack
};

// The dimensions the table and the pack lengths are made from (Norwegian:
// task dimensions).
struct Oppgavedimensjoner {
  std::int32_t Tk = 0;  // weeks of the cut period: stages of the backward sweep and forward pass
  std::int32_t Ts = 0;  // weeks of the simulation period: stages of the final simulation
  std::int32_t N = 0;   // scenarios of the forward pass
  std::int32_t R = 0;   // trial states per stage of the first backward sweep
  std::int32_t X = 0;   // extra-trial-state factors
  std::int32_t u = 0;   // price levels per week
  std::int32_t q = 1;   // problems per trial state of a backward stage
  std::int32_t f = 0;   // cut slots per week and price level
  std::int32_t m = 0;   // coefficients per cut
  std::int32_t s = 1;   // price scenarios per scenario (third extent of magvol)
  std::int32_t r = 0;   // state rows of magvol (its first extent)
  std::int32_t g = 0;   // units with start-up costs (0 without)
  std::int32_t h = 0;   // load periods of the stage arrays (largest number in a week)
  std::int32_t k = 0;   // modules of the weekly reservoir table (the model's modules)
  std::int32_t P = 0;   // workers (processes - 1)
  bool Master = false;  // this process is the master (builds the per-stage tables)
};

// Everything of the scheme's task bookkeeping on one process (Norwegian:
// MPI task set). Arrays are 1-based.
struct MPIOppgavesett {
  MPIPakkestorrelser Storrelser;
  std::int32_t Baklengslengde = 0;       // doubles with which a backward task pack is sent
  // Doubles of the task pack just written that must travel, when fewer
  // than its type's length (its cut block left out); 0 otherwise.
  std::int64_t Sendelengde = 0;
  std::int32_t AntArbeidere = 0;         // P of the last build
  PArray<std::int32_t, 2> Oppgavetabell;   // (4, AntOppgaver): type, stage, index, price level
  PArray<std::int32_t, 2> Oppgavefordeling;  // (AntOppgaver, 2): answers received, owner
  std::array<PArray<std::int32_t, 2>, 5> Stadieoppgaver;  // master only: per block (row, stage), 1 = task exists
  PArray<double, 1> OppgavePakke;        // (Oppgavelengde)
  PArray<double, 1> ResultatPakke;       // (Resultatlengde)
};

// The process's task set. Owner: the master and worker loops (through
// AllokerMPIPakker); reset_mpi_oppgavesett() releases it for tests.
extern MPIOppgavesett MPIOppgaver;
void reset_mpi_oppgavesett();

// The dimensions as the SDDP state holds them: Tk and Ts from the cut and
// simulation periods of the run-control record (0 when absent), N, R, X,
// u, q (AntTilsigsutfall), f, m, g from the state's counts, s and r from
// the extents of magvol (AntPrisscenarier and AntTilstandsvar when absent),
// h from the model's load periods, k from AntModuler, P from the process
// count less one and the master flag from the process identity. Never fails.
Oppgavedimensjoner oppgavedimensjoner(const SDDPTilstand& t);

// Computes the block sizes, the pack lengths (task pack max(Ta, Tb),
// backward length Tb, result pack max(Ra, Rb, Rc)) and, when they are
// usable, allocates both packs cleared and builds the tables
// (ByggOppgavetabell). Refuses, with kFeilOppgavesett, an error entry
// naming the numbers and the same line on standard error on the master,
// and nothing allocated:
//   - a task count above `tag_ovre_grense` (the largest tag the message
//     layer accepts), since the index travels as the tag;
//   - a pack of kMaksPakkelengde doubles or more, or a count that does not
//     fit 32 bits.
// Returns 0 on success.
[[nodiscard]] int AllokerMPIPakker(const Oppgavedimensjoner& d, long tag_ovre_grense, MPIOppgavesett& sett);

// AllokerMPIPakker over the state's dimensions and the message layer's
// own tag bound, into the process's task set MPIOppgaver.
[[nodiscard]] int AllokerMPIPakker(const SDDPTilstand& t);

// Block sizes into sett.Storrelser (the lengths stay), then the task table,
// the owner table and on the master the five per-stage tables, each
// released first. Counts are assumed to fit (AllokerMPIPakker checks them).
// Owners: blocks 1 to 4 split their index range over the P workers in
// consecutive shares (FordelScenarier); share i > 0 belongs to worker i and
// share 0 to worker P; every final-simulation task belongs to worker P.
// Every owner so lies in 1..P, also when a block has fewer indices than
// there are workers. With P below 1 every owner is 0. Never fails.
void ByggOppgavetabell(const Oppgavedimensjoner& d, MPIOppgavesett& sett);

// Task `indeks` of the table; a zeroed task when the index lies outside it.
MPIOppgave oppgave(const MPIOppgavesett& sett, std::int32_t indeks);

// Tasks of stage `steg` in block `blokk` (1..5): the column sum of the
// master's per-stage table; 0 outside the table. Never fails.
std::int32_t AntallOppgaver(const MPIOppgavesett& sett, std::int32_t blokk, std::int32_t steg);

}  // namespace vardolin
