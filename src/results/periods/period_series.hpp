// Result series from load-period values: the layout in which the result
// writers store a series that the run produced per load period and week
// (change points for flexible series, one value per period of the week's
// period sequence, or one value per week).
#pragma once

#include <cstdint>
#include <span>

namespace vardolin {

// Lays out load-period values x as a result series of type code `type`.
//
// Input: x holds S series one after the other, each W weeks of L rows (the
// value of row i of week q of series j at (j - 1) W L + (q - 1) L + i - 1).
// The week's output layout has n periods; period k has t[k-1] hours, draws
// from input row r[k-1] (1..L) and carries the factor f[k-1]. M is the hour
// map of the week (168 input rows, hour 1 first). `per_period` is a logical
// (true = -1, the low bit is read): true takes the values period by period
// through r, scaled by f and, when `divide` is 1, divided by t; false takes
// them hour by hour through M (types 121/123) or through r unscaled (122).
// `same_layout` is set by a caller that found the output layout equal to the
// input layout; it skips the clearing and copies the first n rows of a week.
//
// Output: column j (1..S) of c, v and s: c[j-1] the point count, v and s the
// values and steps at (j - 1) P + i - 1 for i = 1..P.
//  - 121: unless `same_layout`, c, and P S entries of v and of s, are zeroed;
//    every series is compacted to change points (hour by hour with exact
//    comparison when `per_period` is false, period by period with the 1e-9
//    tolerance when true, all in 4-byte reals); steps count hours from 1 at
//    the first hour of the series' first week, for every series anew.
//  - 122: unless `same_layout`, P S entries of v are zeroed; weeks wa..wb are
//    laid out, input week q = w - wa + 1, n values a week one after the
//    other; c and s are not touched. wa > wb only clears.
//  - 123: with L = 1 the W S input values are copied to v as they stand
//    (series after series, P not used) and c and s are not touched;
//    otherwise every series is compacted as for 121 without the clearing.
//  - any other code: nothing is touched.
//
// Returns 0; 1 with nothing written when the output is smaller than the type
// needs (P below 168 W for hourly compaction, n W for period compaction or
// n (wb - wa + 1) for 122; c below S values; v or s below P S, or below W S
// for the 123 copy), when x is shorter than W L S, when a count is negative
// or W is below 1 for compaction, when a row or a period array is out of
// range (r outside 1..L, M shorter than 168 or outside 1..L, wb - wa + 1
// above W).
[[nodiscard]] int AvsnittTilTidsserie(std::span<const std::int32_t> M, std::int32_t n,
                                      std::span<const std::int32_t> t, std::span<const std::int32_t> r,
                                      std::span<const float> f, std::int32_t L, std::int32_t wa,
                                      std::int32_t wb, std::int32_t W, std::int32_t S,
                                      std::span<const float> x, std::int32_t P, std::span<std::int32_t> c,
                                      std::span<float> v, std::span<std::int32_t> s, std::int32_t per_period,
                                      std::int32_t type, std::int32_t divide, bool same_layout = false);

}  // namespace vardolin
