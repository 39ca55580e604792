// The result pack of the master/worker scheme: a worker's answer to one
// task, and the master's taking apart of it.
//   backward: the problem's cut coefficients and constant, the binding
//     count of every cut slot, at stage 1 the first-week water values (the
//     positions are passed over at other stages), the task's share of the
//     backward cost and the worker's start-cut count of the stage;
//   forward: the binding counts, the scenario's end volumes per module and
//     price scenario, the scenario's forward cost, the task's share of the
//     total forward cost and the unit start-up states at the end of the week;
//   final simulation: one week chunk per price scenario (the week results
//     of one solve, appended as each solve finishes), then the forward
//     layout with the modules' energy equivalents before the costs at
//     stage 1; with start-up units one value follows the unit states: the
//     start-up costs the task's solves added (the worker's SumStartkost,
//     zeroed when packed, added to the master's). The pack's room for the
//     unit-state block, (s g + 1) h doubles, holds it for h >= 1.
// Sums travel once: the worker zeroes what it packed and the master adds it.
// One layout routine serves both directions (PackCursor).
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "price/stages/result_pack.hpp"
#include "sddp/packs/task_table.hpp"
#include "stage/solve/breaches.hpp"
#include "util/arrays/parray.hpp"

namespace vardolin {

struct SDDPTilstand;
struct StartkostData;


// The week results of one final-simulation solve (scenario s, price
// scenario p) as a chunk carries them (Norwegian: week-result view). The
// arrays are the caller's; P is the week's load periods, n the modules.
// Items marked "detailed" travel only with Detaljert.
struct Ukeresultatvisning {
  std::int32_t Lastperioder = 0;            // P of the week
  bool Detaljert = false;                   // detailed results asked for
  float* Overforing = nullptr;              // 1: the final simulation's carry entry (p, s)
  std::span<float> Pris;                    // 3 (P): price per load period
  float* Vannverdi = nullptr;               // 4: the week's water value
  float* Lagretenergi = nullptr;            // 5: the scenario's stored energy of (s, p)
  float* Spill = nullptr;                   // 6: the week's spillage
  std::span<float> Periodespill;            // 7 (P)
  std::span<float> Ukemengder;              // 8 (3): production energy, inflow energy, 0 (the week scalars)
  std::span<float> Fastkraft;               // 9 (P)
  std::span<float> Brutto;                  // 10 (P): gross production
  std::span<float> Pumpeforbruk;            // 11 (P): energy used for pumping
  std::span<float> Prisavhengig;            // 12 (P): net price-elastic power
  std::span<float> Pumpet;                  // 13 (P): pumped energy
  std::span<float> Referansevolum;          // 14 (n), detailed: head volumes
  PArray<float, 2>* Modultabell[3] = {};    // 15 (n, P) each, detailed
  std::span<float> Flom;                    // 16 (n), detailed: floods
  PArray<float, 1>* Tilsig = nullptr;       // 17 (n), detailed: stage inflows (made n long on the master)
  PrisResultatVisning Prisresultat;         // 18, detailed: the price-result record
  std::int32_t Prisresultat_n1 = 0, Prisresultat_n2 = 0;  // its unit counts
  double* Sluttverdi = nullptr;             // 19: expected end value share
  float* Markedsverdi = nullptr;            // 20: expected market value share
  double* Sluttenergi = nullptr;            // 21: expected end stored energy share
  double* Sluttverdi1 = nullptr;            // 22: first expected end value share
  double* Sluttverdi2 = nullptr;            // 23: second expected end value share
  Bruddsummer* Brudd = nullptr;             // 25: the breach sums
  std::int32_t* Losningsteller = nullptr;   // master: the stage's solve counter
};

// What a result pack needs besides the state record (Norwegian: result
// supplement).
struct Resultattillegg {
  std::int32_t Forsteuke = 0;        // first absolute week of the whole run period
  std::int32_t Lastperioder = 0;     // load periods of the stage arrays (start-up block)
  std::span<float> Energiekvivalent; // (n): the modules' energy equivalents to the sea
  // Unit start-up states and, in the final simulation, the start-up cost
  // sum (none when absent or not in use). Bind it only when the packs were
  // sized for its units (g = AntEnheter); a block that does not fit fails.
  StartkostData* Startkost = nullptr;
  Ukeresultatvisning Uke;            // the week results the chunks move
  // Worker: the position after the chunks of the current task (set to 1
  // at the start of each final-simulation task, advanced by every chunk).
  std::int64_t Pakkeposisjon = 1;
  // Master, final simulation: choose the week's layout for absolute week
  // `uke` and point `Uke` at fresh week buffers (before the chunks); store
  // the week of (s, p) after its chunk. A non-zero return stops unpacking.
  std::function<int(std::int32_t uke, Ukeresultatvisning& v)> VelgUke;
  std::function<int(std::int32_t s, std::int32_t p)> SkrivUke;
};

// Moves one week chunk of the current stage, scenario (Scenario) and price
// scenario (Prisscenario) of `t` at `posisjon` (1-based, advanced): with
// `pakk` (a worker) from the week results into the pack, zeroing the sums
// it moves (items 19 to 25); without (the master) from the pack into the
// week results, storing or adding as each item says, adding item 24 to
// every entry of Prissum, setting the solve counter to (s - 1) nS + p and
// the current week to Forsteuke - 1 + stage. Returns 0; 1 when the pack is
// too short or an array of the chunk is missing or too small.
[[nodiscard]] int SamleScenarioResultat(SDDPTilstand& t, Resultattillegg& v, std::span<double> pakke,
                                        std::int64_t& posisjon, bool pakk);

// On the worker after task `type` (1 to 3) of its current task: fills
// sett.ResultatPakke from position 1 (types 1, 2) or from v.Pakkeposisjon
// (type 3, after the chunks) and zeroes the sums it sent. `posisjon` gets
// the position after the last value. Returns 0; 1 as above; 2 for another
// type.
[[nodiscard]] int PakkResultat(SDDPTilstand& t, Resultattillegg& v, MPIOppgavesett& sett, std::int32_t type,
                               std::int64_t* posisjon = nullptr);

// On the master: the answer under tag `merke` from worker `arbeider`.
// A tag below 1 (a failed task) unpacks nothing and returns 0. Otherwise
// the task is looked up and made the current task of `t`, and the pack is
// taken apart into the master's tables and sums (final simulation: per
// price scenario VelgUke once before, then the chunk and SkrivUke). Returns
// 0; 1 as above; 2 for a tag outside the table; a hook's non-zero status.
[[nodiscard]] int PakkUtResultat(SDDPTilstand& t, Resultattillegg& v, MPIOppgavesett& sett, std::int32_t merke,
                                 std::int32_t arbeider, std::int64_t* posisjon = nullptr);

}  // namespace vardolin
