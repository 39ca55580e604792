// Correction of one week's counted transition frequencies: the rows of the
// week's matrix are replaced by the solution of a bounded least-squares fit
// (rows summing to 1, no negative element, expected counts and expected
// next-week prices close to the counted ones, elements close to the counts)
// when its residual is strictly below that of the counted matrix.
#pragma once

#include <cstdint>
#include <span>

#include "util/arrays/parray.hpp"

namespace vardolin {

// The three parts of the fit, as the system is built.
inline constexpr double kKorrigeringTelleVekt = 128.0;
inline constexpr double kKorrigeringAvstandVekt = 0.1;

// KorrigerOvergangssannsynligheter: p = NPPKT (>= 1), n series.
// next_prices(1..n): weekly means of week w+1; points_now / points_next
// (1..n): the points of the series in weeks w and w+1 (1..p); matrix:
// (0..p+1, 0..p+1), elements (1..p, 1..p) read and maybe rewritten;
// next_values (0..p+1): slots 1..p read. Slots 0 and p+1 are never touched.
// Returns 0 when the fit ended normally (whether or not it was taken), -22
// when the solver stopped at its iteration limit (the last iterate is taken
// when its residual is below that of the counted matrix), another negative
// status when the solver failed (the counted matrix stays), -1 also for
// p < 1, n < 0 or a point outside 1..p.
[[nodiscard]] int KorrigerOvergangssannsynligheter(std::int32_t NPPKT, std::int32_t n,
                                                   std::span<const double> next_prices,
                                                   std::span<const std::int32_t> points_now,
                                                   std::span<const std::int32_t> points_next,
                                                   PArray<double, 2>& matrix, std::span<const double> next_values);

// The residual norm r0 of a candidate matrix x (p x p, column by column,
// element (i, j) at (j - 1) p + i - 1) against the counts c, c', the
// conditional means m and the counted matrix T of the week:
// sqrt(|V x - m|^2 + 0.01 |x - T|^2 + (128 |C x - c'|)^2).
double korrigering_residual(std::int32_t p, std::span<const double> x, std::span<const double> c,
                            std::span<const double> c_next, std::span<const double> m,
                            std::span<const double> v, std::span<const double> T);

}  // namespace vardolin
