// Series compaction: the length of one stored value of a series type, and
// the rules that turn a table of per-period values (c values a week for d
// weeks, value p of week w at position (w - 1) c + p) or of blocks into
// change points (hour counted from 1 at the first hour of week 1, value from
// that hour on). Each rule has an 8-byte form and a 4-byte (R4) form.
// The series construction, the market objects and the result writers build
// their change-point series with these.
#pragma once

#include <cstdint>
#include <span>

namespace vardolin {

// Seconds of one stored value: 604800 for a weekly series (123), 86400 for a
// daily one (124), 3600 for an hourly one (125), 0 for every other code.
std::int32_t TidsstegSekunder(std::int32_t type);

// Threshold of a change between two scaled amounts: 1e-9 held as a 4-byte
// real (9.999999717180685e-10 once widened).
inline constexpr double kCompactThreshold = static_cast<double>(1.0e-9F);

// Change points of scaled per-period amounts. For sequential period k of week
// w, x(k, w) = s(k) V(K(k), w), divided by H(k) when akk is 1, in 8-byte
// reals (the 4-byte share widened), the first period as every other, so a
// constant input stays one change point. The first change point is (1, x(1, 1));
// then, with an hour counter n from 1, for w = 1..d and k = 1..S a change
// point (n, x) is added when |x - last value| > kCompactThreshold (a NaN
// never counts as a change), and n grows by H(k). With d below 1 only the
// first change point is made. H, K and share hold S values; `hours` and
// `values` receive the change points from element 0 and must hold S d of
// them (at least 1).
// Returns 0; 1, with nothing written and count 0, when S < 1, c < 1, an
// array is too short for S, c, d, some K(k) lies outside 1..c, some H(k) is
// 0 while akk is 1 (no division by zero hours), or the hours of d weeks
// reach the largest 4-byte integer.
[[nodiscard]] int KomprimerSkalertSerie(std::int32_t S, std::span<const std::int32_t> H,
                                        std::span<const std::int32_t> K, std::span<const float> share,
                                        std::int32_t c, std::int32_t d, std::span<const double> table,
                                        std::int32_t& count, std::span<std::int32_t> hours,
                                        std::span<double> values, std::int32_t akk);

// KomprimerSkalertSerie in 4-byte reals: table and values are 4-byte, and
// every product, quotient and comparison is made in 4 bytes with the
// threshold 1e-9 as a 4-byte real. Same checks and status.
[[nodiscard]] int KomprimerSkalertSerieR4(std::int32_t S, std::span<const std::int32_t> H,
                                          std::span<const std::int32_t> K, std::span<const float> share,
                                          std::int32_t c, std::int32_t d, std::span<const float> table,
                                          std::int32_t& count, std::span<std::int32_t> hours,
                                          std::span<float> values, std::int32_t akk);

// Change points of per-period levels through an hour map (168 period
// numbers, map[h - 1] the period of hour h of the week). The first change
// point is (1, V(M(1), 1)); hour n = 168 (w - 1) + h has the value
// V(M(h), w), and from hour 2 on a change point is added when that value
// differs from the last change point's value (exact comparison; a NaN always
// counts as a change). `hours` and `values` must hold 168 d change points
// (at least 1). Returns 0; 1, with nothing written and count 0, when c < 1,
// the map is shorter than 168 or names a period outside 1..c, or an array is
// too short.
[[nodiscard]] int KomprimerTimeserie(std::span<const std::int32_t> map, std::int32_t c, std::int32_t d,
                                     std::span<const double> table, std::int32_t& count,
                                     std::span<std::int32_t> hours, std::span<double> values);

// KomprimerTimeserie in 4-byte reals (table and values). Same checks and
// status.
[[nodiscard]] int KomprimerTimeserieR4(std::span<const std::int32_t> map, std::int32_t c, std::int32_t d,
                                       std::span<const float> table, std::int32_t& count,
                                       std::span<std::int32_t> hours, std::span<float> values);

// Change points of blocks: x holds B blocks of n values (value k of block j
// at (j - 1) n + k - 1), each value covering a steps. The first change point
// is (1, x(1, 1)); value k of block j gives step 1 + a (n (j - 1) + k - 1)
// and a change point when it differs from the last change point's value
// (exact comparison; a NaN always counts as a change). With B below 1 the
// first change point alone is made. `steps` and `values` must hold n B
// change points (at least 1).
// Returns 0; 1, with nothing written and count 0, when a or n is below 1, x
// is shorter than n max(B, 1), an output is too short, or the last step
// passes the largest 4-byte integer.
[[nodiscard]] int KomprimerSerie(std::int32_t a, std::int32_t n, std::int32_t B, std::span<const double> x,
                                 std::int32_t& count, std::span<std::int32_t> steps, std::span<double> values);

// KomprimerSerie in 4-byte reals (x and values). Same checks and status.
[[nodiscard]] int KomprimerSerieR4(std::int32_t a, std::int32_t n, std::int32_t B, std::span<const float> x,
                                   std::int32_t& count, std::span<std::int32_t> steps, std::span<float> values);

}  // namespace vardolin
