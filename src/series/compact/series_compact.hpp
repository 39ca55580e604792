// Series compaction: the length of one stored value of a series type, and
// the two rules that turn a table of per-period values (c values a week for d
// weeks, value p of week w at position (w - 1) c + p) into change points
// (hour counted from 1 at the first hour of week 1, value from that hour on).
// Both the series construction and the market objects build their
// change-point series with these.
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
// reals (the 4-byte share widened). The first change point is (1, x(1, 1));
// then, with an hour counter n from 1, for w = 1..d and k = 1..S a change
// point (n, x) is added when |x - last value| > kCompactThreshold (a NaN
// never counts as a change), and n grows by H(k). With d below 1 only the
// first change point is made. H, K and share hold S values; `hours` and
// `values` receive the change points from element 0 and must hold S d of
// them (at least 1).
// Returns 0; 1, with nothing written and count 0, when S < 1, c < 1, an
// array is too short for S, c, d, some K(k) lies outside 1..c, or the hours
// of d weeks reach the largest 4-byte integer.
[[nodiscard]] int KomprimerSkalertSerie(std::int32_t S, std::span<const std::int32_t> H,
                                        std::span<const std::int32_t> K, std::span<const float> share,
                                        std::int32_t c, std::int32_t d, std::span<const double> table,
                                        std::int32_t& count, std::span<std::int32_t> hours,
                                        std::span<double> values, std::int32_t akk);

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

}  // namespace vardolin
