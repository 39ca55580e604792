// Heads and station limits of a week: water levels and relative heads from
// the reservoir curves, the discharge limits that the head and the power
// limit allow (the production of a PQ curve comes from the hydro curves,
// PQProduksjon), and the deficit cover over a list of modules.
//
// Module arrays are spans indexed by module number (module m at m - 1).
// All arithmetic is in 4-byte reals.
#pragma once

#include <cstdint>
#include <span>

#include "restrictions/curves/model_curves.hpp"
#include "restrictions/curves/pq_curves.hpp"
#include "restrictions/model/dyn_model.hpp"
#include "util/arrays/real_kinds.hpp"

namespace vardolin {

// The stations' power limits (Norwegian: power limit): per module a limit in
// MW (module m at m - 1); a limit at or above `IngenGrense` means none. The
// limits apply only when the model record's capacity switch is on.
struct Effektgrenser {
  std::span<const real4> Effektgrense;
  real4 IngenGrense = 1.0e20F;
};

// For i = last down to first: level and inverse slope (1 / dH/dV, 1e15 when
// the slope is not positive; left as it is for a module without reservoir
// curve) at the volume clamped to [0, last volume point], and the relative
// head (level - tailwater) / nominal head. The tailwater is the outlet
// level, or the level of the discharge receiver when that lies strictly
// above it; with `use_codes` a receiver whose code (column 1 of `codes`)
// lies in 1..199 passes the question on to its own receiver (one step). A
// module without curve gets level 0 and relative head 1; a nominal head of
// 0 gives relative head 1. Topology and codes are (modules, 3) tables.
void BeregnFallhoyde(std::int32_t first, std::int32_t last, const PArray<std::int32_t, 2>& topology,
                     std::span<const real4> volume, const Magasinkurvesett& curves, std::span<real4> head,
                     std::span<real4> level, std::span<real4> inverse_slope, bool use_codes,
                     const PArray<std::int32_t, 2>& codes);

// Lowers the week's discharge limits of modules 1..NMOD: to the
// head-dependent discharge curves at the relative head (times e, never
// below 0, the minimum following), to 0 for a negative head unless
// `uphill` (the run-mode switch KWO_TAPPMOTBAKKE) is on, and, with the
// model's capacity switch on, to the discharge at which the module's
// current source curve (the curve set's current map) gives the power limit
// at the relative head. No status.
void BeregnStasjonsgrenser(const Vassdragsmodell& modell, const Effektgrenser& limits, real4 e, std::int32_t NMOD,
                           std::span<const real4> head, std::span<real4> qmin, std::span<real4> qmax, bool uphill);

// Walks the module list (n entries, module numbers) from its last entry to
// its first and covers the deficit (a negative amount) from the room of
// each module: A(k) x a - B(k) when A(k) > 0 and that is positive, -B(k)
// when A(k) <= 0 and B(k) < 0, else none. Ends as soon as a room covers
// what is left (total -= deficit, deficit = 0); otherwise deficit and total
// grow by each room.
void DekkUnderskudd(std::span<const real4> A, real4 a, std::span<const real4> B, real4& total, std::int32_t n,
                    std::span<const std::int32_t> modules, real4& deficit);

}  // namespace vardolin
