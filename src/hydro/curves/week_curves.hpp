// Evaluation of the two curve kinds the hydro data share: a weekly
// breakpoint curve (reference, restriction and discharge curves given as
// breakpoint weeks and values, linear between the breakpoints and periodic
// over the caller's cycle) and a station's production/discharge curve
// (production and marginal energy factor at a discharge). Both routines are
// pure and work in 4-byte reals.
#pragma once

#include <cstdint>
#include <span>

#include "restrictions/curves/pq_curves.hpp"

namespace vardolin {

// Value of the weekly breakpoint curve (W(i), Y(i)), i = 1..n (W strictly
// increasing, counted from 1; W(1) at W[0]) at week `uke`, for a caller
// working over `syklus` weeks:
// - n < 2: Y(1), a constant (0 when Y is empty);
// - a curve ending at or before week 52 is read as a 52-week curve when the
//   cycle is longer (the week is folded into 1..52);
// - between two breakpoints the straight line between them;
// - at or before the first breakpoint, or after the last, the straight line
//   from (W(n), Y(n)) to (W(1) + C, Y(1)), C being the cycle raised by whole
//   52-week years until it reaches W(n).
// A segment of zero width (non-increasing weeks) gives the value at its
// end instead of dividing by zero. n is cut to the lengths of W and Y.
// Never fails.
float UkekurveVerdi(std::int32_t uke, std::span<const std::int32_t> W, std::span<const float> Y,
                    std::int32_t n, std::int32_t syklus);

// Production (MW) and marginal energy factor (MW per m3/s) of the curve at
// the discharge x = q * s:
// - `PMax` not above 0: 0 and 0;
// - one point: the line through the origin and that point (0 and 0 when its
//   discharge is not above 0);
// - x not above 0: production 0, factor the best-point ratio;
// - else the segment ending at the first point whose discharge is not below
//   x (the first segment starts at the origin; beyond the last point the
//   last segment is extended): production on its line, factor its slope, but
//   never below the best-point ratio on a segment ending before the best
//   point `iBest`.
// A segment of zero width (equal discharges) gives the production of its end
// point and slope 0; a best point without discharge gives ratio 0. Never
// fails; nPkt is cut to the point lists' sizes.
void PQProduksjon(const PQKurve& kurve, float q, float s, float& produksjon, float& faktor);

}  // namespace vardolin
