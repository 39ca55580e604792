// Week blocks and keyed values of result series: appending one week's block
// to a change-point series, placing a week's values in a yearly array,
// collecting values through a row map or by key, and the value list of the
// hourly rule without its steps. All values are 4-byte reals as the result
// writers hold them; keyed and hourly lists come out in 8 bytes.
#pragma once

#include <cstdint>
#include <span>

namespace vardolin {

// Appends week `week` (from 1) of a series to the change points (s, v) that
// hold m points. The block x(1..n), each value covering a steps, is first
// compacted by the block rule (one block; at most 168 points); its steps are
// raised by 168 (week - 1). With m below 1 the compacted block becomes the
// series (steps not raised, as for the first week). Otherwise all of its
// points are appended after point m when v(m) differs from the block's first
// value (exact comparison), else all but its first; m grows by the number
// appended.
// Returns 0; 1, with (m, s, v) unchanged, when a < 1, n outside 1..168,
// week < 1, x is shorter than n, or s or v cannot take the new points.
[[nodiscard]] int LeggTilUkeblokk(std::int32_t a, std::int32_t n, std::span<const float> x, std::int32_t& m,
                                  std::span<std::int32_t> s, std::span<float> v, std::int32_t week);

// Copies src(1..n) to dst from position (168 / a) (week - 1) + 1 (integer
// division; a = steps per value). Returns 0; 1, with dst unchanged, when
// a < 1, week < 1, n < 0, src is shorter than n or dst too short.
[[nodiscard]] int PlasserUkeverdier(std::int32_t a, std::int32_t n, std::span<const float> src,
                                    std::span<float> dst, std::int32_t week);

// y(i) += f(i) x(r(i)) for i = 1..n in 4-byte reals; with `same_layout` (the
// output layout found equal to the input's) x(1..n) is copied to y instead.
// Returns 0; 1, with y unchanged, when n < 0, an array is too short or some
// r(i) lies outside x.
[[nodiscard]] int AkkumulerEtterIndeks(std::int32_t n, std::span<const std::int32_t> r, std::span<const float> f,
                                       std::span<const float> x, std::span<float> y, bool same_layout = false);

// y(i) = x(r(i)) for i = 1..n; with `same_layout` x(1..n) is copied. Same
// checks and status as AkkumulerEtterIndeks.
[[nodiscard]] int HentEtterIndeks(std::int32_t n, std::span<const std::int32_t> r, std::span<const float> x,
                                  std::span<float> y, bool same_layout = false);

// The values of the hourly rule without steps: x(M(1), 1) first, then, for
// week w = 1..W and hour h = 1..168, x(M(h), w) whenever it differs from the
// last value kept (a NaN always counts as a difference), widened to 8 bytes.
// x holds L values a week (value p of week w at (w - 1) L + p - 1); v must
// hold 168 W values. Returns 0; 1, with m 0 and v unchanged, when W or L is
// below 1, M is shorter than 168 or names a row outside 1..L, or an array is
// too short.
[[nodiscard]] int KomprimerTimeverdier(std::int32_t W, std::int32_t L, std::span<const std::int32_t> M,
                                       std::span<const float> x, std::int32_t& m, std::span<double> v);

// Seeks `key` among keys(1..n) (first match); when absent nothing changes.
// The match's value x(i), widened to 8 bytes and divided by t(p) when
// `divide` is set, becomes point m + 1 at `step` when it differs from v(m)
// (or when m is 0). When `divide` is set and a point is appended, the
// previous last value v(m) is first divided by m - q (skipped when m - q is
// not positive); every append then sets q to the old m.
// Returns 0; 1, nothing changed, when n < 0, keys or x are shorter than n,
// p lies outside t or t(p) is 0 while dividing, or s or v is full.
[[nodiscard]] int LeggTilNokkelpunkt(std::int32_t n, std::span<const std::int32_t> keys, std::int32_t key,
                                     std::int32_t p, std::span<const float> x, bool divide,
                                     std::span<const float> t, std::int32_t step, std::int32_t& m,
                                     std::span<double> v, std::span<std::int32_t> s, std::int32_t& q);

// Values by key over time and blocks: for time index i = 1..max(N, 1) and
// each chosen column c(j), the first of the R rows of column c(j) in the
// current block whose key is `key` gives its value, widened to 8 bytes and
// divided by t(c(j)) when `divide` is set, appended to y (a column without
// the key adds nothing). Block 1 is current first; the next becomes current
// once i passes the current block's end e(b). K and X hold R C values a block
// (row r of column c at (b - 1) R C + (c - 1) R + r - 1).
// Returns 0 with `length` set; 1, with length 0, when R or C is below 1, a
// chosen column lies outside 1..C, t is shorter than C while dividing or
// holds a 0 for a chosen column, K or X is shorter than the blocks the ends
// reach, or y cannot take the values.
[[nodiscard]] int HentNokkelverdier(std::int32_t N, std::int32_t C, std::span<const float> t, std::int32_t key,
                                    std::int32_t R, std::span<const std::int32_t> e,
                                    std::span<const std::int32_t> K, std::span<const float> X,
                                    std::span<const std::int32_t> c, bool divide, std::span<double> y,
                                    std::int32_t& length);

}  // namespace vardolin
