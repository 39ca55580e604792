// What the SDDP receives at its start from the model assembly: the cut
// capacity of every week and price level, the weekly price-point and
// transition tables copied (or spread) from the price model, and the table
// of trial reservoir states it starts from.
#pragma once

#include <cstdint>
#include <span>

#include "restrictions/table/dyn_table.hpp"
#include "util/arrays/parray.hpp"

namespace vardolin {

// Fixes the cut capacity (in: the run parameter HALDKUT; out: the capacity):
//   run code 10 (pure simulation): exactly the stored cut count f;
//   run code 1 (continuation) or start-cut mode 1: max(capacity, f + reserve);
//   otherwise unchanged.
// f is the stored cut count the cut-file reader hands on (0 when no earlier
// cut file was read); a sum beyond the 32-bit range is held at its top.
// Never fails.
void SettKuttkapasitet(std::int32_t kjorekode, std::int32_t reserve, std::int32_t lagrede_kutt,
                       std::int32_t startkuttmodus, std::int32_t& kuttkapasitet);

// Fills the SDDP's weekly price tables for weeks 1..L from the price model's
// n points per week, its point prices q(i, w) and its transition
// probabilities p(i, j, w) (point i of week w to point j):
//   spread share a or width m below 1e-4 (as a 4-byte real): plain copy,
//     c = n, pris(i, w) = q(i, w), overgang(i, j, w) = p(i, j, w);
//   otherwise every point i becomes three, 3i-2 (high, u + A), 3i-1
//     (middle, u) and 3i (low, u - A) with u = q(i, w) and A = 0 for u < 0,
//     else min(u, m); from point i to point j with P = p(i, j, w) the high
//     point goes to high with P, the middle one to high/middle/low with
//     P a, P (1 - 2a), P a, and the low one to low with P; c = 3n.
// Both tables are given storage here: pris (c, L) and overgang (c, c, L),
// cleared, so that they always fit the points written; `c` is set to the
// points per week written. Weeks or points the model does not hold (a week
// past its last week, transitions that were not read) stay 0. Never fails.
void BeregnFordeling(std::int32_t n, const PArray<double, 3>& p, const PArray<double, 2>& q, std::int32_t L,
                     float a, float m, PArray<double, 3>& overgang, PArray<double, 2>& pris, std::int32_t& c);

// The arguments of ByggStarttilstander besides the table it fills.
struct StarttilstandValg {
  std::int32_t Klasse1 = 0;       // B: first-class positions of the module order
  std::int32_t N = 0;             // modules
  std::int32_t M = 0;             // state positions (N + further state variables)
  std::int32_t S = 0;             // trial states per week
  std::int32_t K = 1;             // price levels
  std::int32_t Forsteuke = 0;     // F: first week of the run period
  std::int32_t SisteKuttuke = 0;  // last week of the period of new cuts
  std::int32_t W = 0;             // weeks of the run period
  std::span<const std::int32_t> Modulrekkefolge;  // position -> module index (N)
  std::span<const float> MaksVolum;               // per module (Mm3)
  std::span<const std::int32_t> Koblingskode;     // per module: column 1 of Koblingskoder
  std::span<const float> Startvolum;              // per module: start reservoir (Mm3)
};

// Fills the start-state table V(position 1..M, state 1..S, price level
// 1..K, week slot 0..W), volumes in Mm3:
//   positions N+1..M are 0 in every slot;
//   slot 0: positions 1..N take the start volume of their module;
//   slot t = w - F + 1 for the weeks w = F..min(last cut week, F + W - 1),
//   with the week's maximum (type 1), minimum (type 2) and buffer control
//   level (type 6, per cent of MaksVolum turned into a volume inside the
//   week's limits) of the module m at each position:
//     first-class positions 1..B: state 1 minimum, 2 control level,
//       3 maximum, 4 (minimum + control level) / 2, 5 (maximum + control
//       level) / 2 (averages in 4-byte arithmetic), states above 5 left 0;
//     positions B+1..N: the control level in every state, except modules
//       with a coupling code from 100 to 199, which get 0;
//   later weeks keep what V held (the caller clears it).
// V is given storage of that shape (cleared) when it has another; `antall`
// is set to 5, the number of state kinds. Positions whose module index lies
// outside the per-module lists take 0. Never fails.
void ByggStarttilstander(const StarttilstandValg& valg, PArray<double, 4>& V, std::int32_t& antall,
                         const DynRestriksjon& tabell);

}  // namespace vardolin
