// The task pack of the master/worker scheme: what one worker needs of the
// master's state to solve one task. A head of four values (the rerun and
// new-iteration notices, the cut slots in use in the task's week, the
// worker's start-cut count) and a flag whether the cut block follows (a
// worker that holds the block of the task's week, and level, from its task
// before gets it left out), then per task type:
//   backward: the cuts of the task's week and price level, the volumes of
//     the trial state at the end and start of the week for every price
//     scenario, the trial state's unit start-up states of the week before,
//     the extra-state flag and, when set, the trial-state count and the
//     extra state's scenario;
//   forward: the cuts of every price level of the week, the scenario's
//     volumes at the end and start of the week, the unit start-up states;
//   final simulation: as forward, then the week's column of the weekly
//     reservoir table, from the second week on the start energy and carry
//     value per price scenario, then the unit start-up states.
// One layout routine serves both directions (PackCursor), so the master's
// packing and the worker's unpacking agree by construction.
#pragma once

#include <cstdint>
#include <vector>

#include "sddp/packs/task_table.hpp"
#include "util/arrays/parray.hpp"

namespace vardolin {

struct SDDPTilstand;
struct StartkostData;

// What a task pack carries besides the state record's own fields
// (Norwegian: task supplement). Arrays are the caller's; a block whose
// array is missing or too small fails the packing.
struct Oppgavetillegg {
  std::int32_t AntKuttuker = 0;  // weeks of the cut period (columns of Tilleggsscenario when made)
  std::int32_t Forsteuke = 0;    // first absolute week of the whole run period
  std::int32_t Lastperioder = 0; // load periods of the stage arrays (start-up block)
  bool SerieSimulering = false;  // series run: week 1 takes the states of week 52 of the year before
  PArray<std::int32_t, 2>* Tilleggsscenario = nullptr;  // (trial state, week): inflow scenario of an extra state
  PArray<float, 2>* Startenergi = nullptr;  // (scenario, price scenario): stored energy at the start of the week
  PArray<float, 2>* Overforing = nullptr;   // (price scenario, scenario): the final simulation's carry value
  StartkostData* Startkost = nullptr;       // unit start-up states (none when absent or not in use)
  // Master: the cut blocks the task packs already hold from their last
  // packing (Norwegian: cut-block memory), one entry per pack memory (the
  // master packs into a few packs in turn). While `bruk` is set and the
  // next task packed into a pack takes the block that pack holds (the same
  // week, and for a backward task the same price level), PakkOppgave
  // passes over the block's positions instead of writing the same values
  // again: the pack is the same, value for value. The owner calls
  // glem_kuttblokk whenever the cut store may have changed (at the start
  // of a hand-out and after each stage's cut work); the stage's tasks in
  // between only read it.
  struct Kuttblokk {
    const double* pakke = nullptr;  // the pack memory; nullptr: a free entry
    std::int32_t type = 0, steg = 0, nivaa = 0;
    std::int64_t m = 0, f = 0, u = 0;
  };
  // Under the same rule, the block each worker took in with its last task
  // of that kind (index w - 1; `pakke` unused): a worker's cut store keeps
  // the block it unpacked, so a next task of the same week and level leaves
  // it out (the pack's flag after the head says so) and travels short.
  struct Kuttblokker {
    bool bruk = false;
    std::vector<Kuttblokk> pakker;
    std::int64_t venter = -1;  // the entry the packing under way fills
    std::vector<Kuttblokk> arbeidere;
  } Kuttminne;
  // Master: the doubles of the last pack PakkOppgave wrote that must
  // travel (0: as many as the task type's layout may hold).
  std::int64_t Sendelengde = 0;
};

// Forgets the cut blocks the task packs and the workers hold (see
// Oppgavetillegg::Kuttminne).
inline void glem_kuttblokk(Oppgavetillegg& v) {
  v.Kuttminne.pakker.clear();
  v.Kuttminne.venter = -1;
  v.Kuttminne.arbeidere.clear();
}

// The current task of `t` from task `indeks` of the table: an index of 0
// or below, or an entry of another type, gives kOppgaveSlutt and changes
// nothing; type 1 sets Steg, Problem and Prisnivaa, types 2 and 3 Steg and
// Scenario. Returns the type. Never fails.
std::int32_t LesOppgave(const MPIOppgavesett& sett, std::int32_t indeks, SDDPTilstand& t);

// On the master: reads task `indeks` into the current task of `t`
// (LesOppgave) and writes its pack from position 1 of sett.OppgavePakke
// for worker `arbeider`. A backward task also sets the current trial state
// (Scenario) and Prisscenario from its problem index; a final-simulation
// task the current absolute week (Uke). The flags of the head come from
// SDDPSkjema. While v.Kuttminne.bruk is set, a worker that holds the task's
// cut block from its task before gets the pack without it, and
// sett.Sendelengde says how many doubles travel (0: the type's whole
// length). `posisjon` gets the position after the last value written.
// Returns 0; 1 when the pack is too short or an array of the layout is
// missing or too small (the pack's contents are then undefined); 2 when
// the task's type is not `fase` or not 1 to 3 (nothing written).
[[nodiscard]] int PakkOppgave(SDDPTilstand& t, Oppgavetillegg& v, MPIOppgavesett& sett, std::int32_t arbeider,
                              std::int32_t indeks, std::int32_t fase, std::int64_t* posisjon = nullptr);

// On the worker, after LesOppgave has set the current task: reads the pack
// from position 1 of sett.OppgavePakke back into `t`, SDDPSkjema and the
// supplement's arrays: the head's flags, AntKutt of the week, the
// start-cut count of the week when above 0.2, the cut and volume blocks,
// and per type: backward the trial state, Prisscenario, Stoppet and, when
// set, AntProvetilstander and the extra state's scenario (Tilleggsscenario
// is made with AntProvetilstander rows and AntKuttuker columns when it has
// no storage); final simulation first Sluttsimulering and the absolute
// week, then its own blocks. Returns 0; 1 as for PakkOppgave; 2 for a type
// that is not 1 to 3.
[[nodiscard]] int PakkUtOppgave(SDDPTilstand& t, Oppgavetillegg& v, MPIOppgavesett& sett, std::int32_t type,
                                std::int64_t* posisjon = nullptr);

}  // namespace vardolin
