// The column-wise build of a stage LP and the stage context that owns it.
//
// Every builder of the stage LP writes its columns through the four element
// operations below (`StartKolonne`, `MerkKolonne`, `MerkKolonneLager`,
// `LeggTilElement`), so the non-zeros of a column are contiguous and follow
// the column's start. Columns, rows and non-zero positions are 1-based. The
// arrays are growable vectors: they grow while the first builds run and are
// reused afterwards (a new build only resets counters), so a warmed-up build
// allocates nothing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "stage/pass/pass_data.hpp"
#include "stage/results/period_values.hpp"
#include "stage/solve/lp_sol.hpp"

namespace vardolin {

// Statuses of the element operations.
inline constexpr int kByggOk = 0;
inline constexpr int kByggUgyldig = 1;  // column or row number out of order or below 1
inline constexpr int kByggForStor = 2;  // the build would pass the 32-bit index range

// StegLPBygg: the column-wise stage LP build ("stage LP build"). Column c's
// values sit at index c - 1, non-zero n's at index n - 1.
struct StegLPBygg {
  std::int32_t antkol = 0;  // columns started in this build
  std::int32_t nz = 1;      // next free non-zero position
  std::vector<std::int32_t> kolstart;  // first non-zero of each column (+1 entry after close)
  std::vector<double> nedre;           // lower bounds
  std::vector<float> ovre;             // upper bounds
  std::vector<float> objektiv;         // objective coefficients
  std::vector<std::int32_t> rad;       // row number of each non-zero
  std::vector<double> grunn;           // base coefficient of each non-zero
  std::vector<double> lager;           // storage coefficient of each non-zero (0 unless written)

  // Non-zeros of column c (1-based positions first..last), after close_columns.
  std::int32_t first_nz(std::int32_t c) const { return kolstart[static_cast<std::size_t>(c - 1)]; }
  std::int32_t end_nz(std::int32_t c) const { return kolstart[static_cast<std::size_t>(c)]; }
};

// First row of each row block of the stage LP (0 = the block is empty), in
// the order the rows are numbered.
struct Radmerker {
  std::int32_t vannbalanse = 0;   // water-balance rows
  std::int32_t lastperiode = 0;   // load-period rows
  std::int32_t volumdef = 0;      // volume-definition rows
  std::int32_t oppstart = 0;      // start-up rows
  std::int32_t rampe = 0;         // ramping rows
  std::int32_t segment = 0;       // start-up segment rows
  std::int32_t siste_steg = 0;    // first water-balance row of the last step
  std::int32_t antall = 0;        // rows of the built matrix (T)
  std::int32_t lp_nz = 0;         // non-zeros of the rows whose LP values are delivered
};

// Stegkontekst: the stage context ("stage context") owned by the SDDP state:
// the build, its row markers and what the ramping rows recorded of the stage
// built last (week and load-period hours). One per process; tests make their
// own.
struct Stegkontekst {
  StegLPBygg bygg;
  Radmerker rader;
  std::int32_t rampe_uke = 0;             // week of the last ramping coefficient
  std::vector<std::int32_t> rampe_timer;  // hours per load period recorded with it
  std::int32_t rampe_antall_timer = 0;    // load periods in rampe_timer
  float forrige_qmin = 0.0F;              // minimum flow of the last start-up column build
  std::vector<std::int32_t> enhetskolonne;  // (unit, period) -> first start-up column, at (u-1) P + p - 1
  std::int32_t enhet_perioder = 0;          // P of enhetskolonne
  // Segment tables of the mixed-integer segment rows, per module at m - 1.
  std::vector<std::int32_t> seg_deltar;        // the module takes part
  std::vector<std::int32_t> seg_forste_rad;    // its first segment row
  std::vector<std::int32_t> seg_antall;        // its number of segments d
  std::vector<std::int32_t> seg_rader;         // rows per period, 2d - 1
  std::vector<std::int32_t> seg_under;         // d is below the curve's point count
  std::int32_t seg_forste_modul = 0;           // first module that takes part, 0 for none
  std::int32_t seg_antall_moduler = 0;         // modules that take part
  std::int32_t seg_forrige = 0;                // module of the previous segment-data call
  // Per-module factors of the last build (module m at m - 1): the energy
  // lost when water leaves through the station, the bypass or the spill
  // (energy equivalent above the receiver's, at least 0.1), and the
  // station factor accumulated down the discharge chain.
  std::vector<float> Stasjonsfaktor;
  std::vector<float> Forbitapfaktor;
  std::vector<float> Flomtapfaktor;
  std::vector<float> Akkumulertfaktor;
  // What the stage solve keeps between its calls (row types, the masked row
  // map, unit states, work arrays and the week's result buffer), and the
  // work lists of the period quantities computed from a solution. Both keep
  // their capacity, so warm solves and result passes allocate nothing.
  LPSolTilstand lpsol;
  Periodearbeid periode;
};

// Starts a new build: the counters go back to no columns and non-zero
// position 1, the storage coefficients the previous build wrote are cleared
// and every breach code of `info` is set to 0. Capacity is kept. Never fails.
void nullstill_bygg(StegLPBygg& b, Kolonneinfo& info);

// Opens column c with its bounds (lower widened to double) and objective;
// its first non-zero is the next free position. c must be 1..antkol + 1
// (the caller raises c before the call); antkol becomes max(antkol, c).
// Returns kByggOk, kByggUgyldig (c out of that range; nothing changed) or
// kByggForStor (no room; nothing changed).
[[nodiscard]] int StartKolonne(StegLPBygg& b, std::int32_t c, float lower, float upper, float objective);

// Appends a non-zero to the open column: base = coefficient widened to
// double, row = row number, nz raised by 1. The storage coefficient at that
// position is the one written before (0 otherwise). Returns kByggOk,
// kByggUgyldig (no column open or row below 1; nothing changed) or
// kByggForStor.
[[nodiscard]] int LeggTilElement(StegLPBygg& b, float coefficient, std::int32_t row);

// Sets Modul, Avsnitt and Kolonnetype of column c (Bruddtype untouched),
// growing the descriptor to c entries when needed. Returns kByggOk or
// kByggUgyldig (c below 1).
[[nodiscard]] int MerkKolonne(Kolonneinfo& info, std::int32_t module, std::int32_t period, std::int32_t c,
                              std::int32_t kind);

// As MerkKolonne, and also Bruddtype(c) = breach, and the storage
// coefficient of the next non-zero (position b.nz) = storage. Returns
// kByggOk, kByggUgyldig (c below 1) or kByggForStor.
[[nodiscard]] int MerkKolonneLager(Kolonneinfo& info, StegLPBygg& b, double storage, std::int32_t module,
                                   std::int32_t period, std::int32_t c, std::int32_t kind, std::int32_t breach);

// Writes the storage coefficient of the next non-zero (for a later
// non-zero of a column). Returns kByggOk or kByggForStor.
[[nodiscard]] int sett_lager(StegLPBygg& b, double storage);

// Closes the build: kolstart(antkol + 1) = nz, so that every column's
// non-zeros are first_nz(c)..end_nz(c) - 1. Returns kByggOk or kByggForStor.
[[nodiscard]] int close_columns(StegLPBygg& b);

}  // namespace vardolin
