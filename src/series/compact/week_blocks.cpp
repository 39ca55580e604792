// Week blocks and keyed values of result series.
#include "series/compact/week_blocks.hpp"

#include "series/compact/series_compact.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace vardolin {

namespace {

// Collects weekly result values into longer series: it appends or places week blocks, gathers rows
// through an index map, and picks out the values stored under a key. Callers own the arrays and
// pass the running counts in and out, so a series built over several calls depends on the same
// count and arrays coming back each time. Indices that come from data are 1-based and are checked
// before they are used. Functions return 0 when done and 1 when they refuse the input. Block
// compaction is left to KomprimerSerieR4, while the other routines do their own selection.
constexpr std::int32_t kWeekHours = 168;

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

// Row map check shared by the indexed collectors: every r(i), i = 1..n, lies
// in 1..size.
bool rows_inside(std::int32_t n, std::span<const std::int32_t> r, std::size_t size) {
  for (std::int32_t i = 0; i < n; ++i) {
    // The test for values below 1 comes first because the conversion would wrap a negative number.
    // The length of r is not tested here: callers must make sure it holds n entries before they
    // call.
    if (r[at(i)] < 1 || at(r[at(i)]) > size) return false;
  }
  return true;
}

}  // namespace

// Compacts the week on its own, with steps counted from 1, and then joins the result to the m
// points already in s and v. The list is changed only after the checks have passed, so a refused
// call leaves m, s and v as they were.
int LeggTilUkeblokk(std::int32_t a, std::int32_t n, std::span<const float> x, std::int32_t& m,
                    std::span<std::int32_t> s, std::span<float> v, std::int32_t week) {
  if (a < 1 || n < 1 || n > kWeekHours || week < 1 || x.size() < at(n)) return 1;
  // The week's points live on the stack: one block has at most 168 of them.
  std::array<std::int32_t, kWeekHours> steps{};
  std::array<float, kWeekHours> values{};
  std::int32_t count = 0;
  // The limit of 168 on n guarantees that the stack arrays have the room KomprimerSerieR4 asks for
  // with one block.
  if (KomprimerSerieR4(a, n, 1, x.first(at(n)), count, steps, values) != 0) return 1;
  const std::int32_t kept = std::max(m, 0);
  if (kept < 1) {
    if (s.size() < at(count) || v.size() < at(count)) return 1;
    std::copy_n(steps.begin(), count, s.begin());
    std::copy_n(values.begin(), count, v.begin());
    m = count;
    return 0;
  }
  if (s.size() < at(kept) || v.size() < at(kept)) return 1;
  // When the list already ends with the block's opening value, that point is left out and the old
  // run simply continues. A list ending in 5 joined by a block with points 5 and 7 gains only the
  // 7; a block of nothing but 5 adds no point and m stays. A NaN compares unequal, so it is added.
  const std::int32_t first = v[at(kept - 1)] != values[0] ? 0 : 1;
  const std::int32_t added = count - first;
  if (s.size() < at(kept + added) || v.size() < at(kept + added)) return 1;
  const std::int64_t offset = static_cast<std::int64_t>(kWeekHours) * (week - 1);
  // Steps within a block ascend, so testing the last one covers them all.
  if (offset + steps[at(count - 1)] > INT32_MAX) return 1;
  for (std::int32_t k = first; k < count; ++k) {
    // Shifts a step within the week to a step of the whole series: in week 3 the offset is 336, so
    // step 25 becomes 361.
    s[at(kept + k - first)] = static_cast<std::int32_t>(steps[at(k)] + offset);
    v[at(kept + k - first)] = values[at(k)];
  }
  m = kept + added;
  return 0;
}

int PlasserUkeverdier(std::int32_t a, std::int32_t n, std::span<const float> src, std::span<float> dst,
                      std::int32_t week) {
  if (a < 1 || week < 1 || n < 0 || src.size() < at(n)) return 1;
  // 168 / a is the number of values in a week, so with a = 24 week 3 starts at position 7 * 2 =
  // 14, counted from 0.
  const std::int64_t start = static_cast<std::int64_t>(kWeekHours / a) * (week - 1);
  if (static_cast<std::int64_t>(dst.size()) < start + n) return 1;
  std::copy_n(src.begin(), n, dst.begin() + start);
  return 0;
}

// On the indexed path the products are added to what y holds, so the caller must give y its
// starting values. With same_layout the rows are copied straight over, and neither r nor f is
// read.
int AkkumulerEtterIndeks(std::int32_t n, std::span<const std::int32_t> r, std::span<const float> f,
                         std::span<const float> x, std::span<float> y, bool same_layout) {
  if (n < 0 || y.size() < at(n)) return 1;
  if (same_layout) {
    if (x.size() < at(n)) return 1;
    std::copy_n(x.begin(), n, y.begin());
    return 0;
  }
  if (r.size() < at(n) || f.size() < at(n) || !rows_inside(n, r, x.size())) return 1;
  for (std::int32_t i = 0; i < n; ++i) y[at(i)] += f[at(i)] * x[at(r[at(i)] - 1)];
  return 0;
}

int HentEtterIndeks(std::int32_t n, std::span<const std::int32_t> r, std::span<const float> x,
                    std::span<float> y, bool same_layout) {
  if (n < 0 || y.size() < at(n)) return 1;
  if (same_layout) {
    if (x.size() < at(n)) return 1;
    std::copy_n(x.begin(), n, y.begin());
    return 0;
  }
  // The length of r must be tested before rows_inside reads it; the short-circuit keeps that
  // order.
  if (r.size() < at(n) || !rows_inside(n, r, x.size())) return 1;
  // With r = {3, 1} and x = {10, 20, 30}, y becomes {30, 10}. A source row may be named more than
  // once.
  for (std::int32_t i = 0; i < n; ++i) y[at(i)] = x[at(r[at(i)] - 1)];
  return 0;
}

// Keeps the sequence of distinct neighbouring values but not the hours at which they begin. With L
// = 2, hours 1 to 100 in period 1, the rest in period 2, and x = {4, 6, 4, 4} over two weeks, v
// receives 4, 6, 4 and m is 3.
int KomprimerTimeverdier(std::int32_t W, std::int32_t L, std::span<const std::int32_t> M,
                         std::span<const float> x, std::int32_t& m, std::span<double> v) {
  m = 0;
  if (W < 1 || L < 1 || M.size() < at(kWeekHours)) return 1;
  if (!rows_inside(kWeekHours, M, at(L))) return 1;
  if (x.size() < at(static_cast<std::int64_t>(L) * W) || v.size() < at(static_cast<std::int64_t>(kWeekHours) * W))
    return 1;
  std::int32_t count = 0;
  float last = x[at(M[0] - 1)];
  v[0] = static_cast<double>(last);
  count = 1;
  for (std::int32_t w = 0; w < W; ++w) {
    // Week 1 starts at its second hour because the first is already in v; reading it again would
    // store a leading NaN twice.
    for (std::int32_t h = (w == 0 ? 1 : 0); h < kWeekHours; ++h) {
      const float value = x[at(static_cast<std::int64_t>(w) * L + M[at(h)] - 1)];
      if (value != last) {  // a NaN never equals the last value: a new value
        v[at(count)] = static_cast<double>(value);
        ++count;
        last = value;
      }
    }
  }
  m = count;
  return 0;
}

int LeggTilNokkelpunkt(std::int32_t n, std::span<const std::int32_t> keys, std::int32_t key, std::int32_t p,
                       std::span<const float> x, bool divide, std::span<const float> t, std::int32_t step,
                       std::int32_t& m, std::span<double> v, std::span<std::int32_t> s, std::int32_t& q) {
  if (n < 0 || keys.size() < at(n) || x.size() < at(n) || m < 0 || v.size() < at(m) || s.size() < at(m)) return 1;
  const auto end = keys.begin() + n;
  // If a key occurs more than once, the first position counts. A key that is absent is no error:
  // the call returns 0 and the series is unchanged.
  const auto hit = std::find(keys.begin(), end, key);
  if (hit == end) return 0;
  double value = static_cast<double>(x[at(hit - keys.begin())]);
  if (divide) {
    // p and t matter only when dividing, so they are checked only here.
    if (p < 1 || at(p) > t.size() || t[at(p - 1)] == 0.0F) return 1;
    value /= static_cast<double>(t[at(p - 1)]);
  }
  if (m > 0 && value == v[at(m - 1)]) return 0;
  if (v.size() < at(m + 1) || s.size() < at(m + 1)) return 1;
  if (divide && m > 0 && m - q > 0) v[at(m - 1)] /= static_cast<double>(m - q);
  q = m;
  s[at(m)] = step;
  v[at(m)] = value;
  ++m;
  return 0;
}

int HentNokkelverdier(std::int32_t N, std::int32_t C, std::span<const float> t, std::int32_t key, std::int32_t R,
                      std::span<const std::int32_t> e, std::span<const std::int32_t> K, std::span<const float> X,
                      std::span<const std::int32_t> c, bool divide, std::span<double> y, std::int32_t& length) {
  length = 0;
  if (R < 1 || C < 1 || e.empty()) return 1;
  for (const std::int32_t column : c) {
    if (column < 1 || column > C) return 1;
    if (divide && (t.size() < at(C) || t[at(column - 1)] == 0.0F)) return 1;
  }
  // Each block holds C columns of R rows, column after column, in both K and X.
  const std::int64_t block_size = static_cast<std::int64_t>(R) * C;
  const std::int32_t passes = std::max(N, 1);
  // The blocks the time index reaches; the last listed block stays current
  // once its end is passed, so nothing is read beyond the listed blocks.
  std::size_t last_block = 0;
  while (last_block + 1 < e.size() && passes > e[last_block]) ++last_block;
  // Only blocks that the passes reach must be present. With e = {2, 5, 9} and N = 4, last_block is
  // 1 and two blocks are enough.
  if (static_cast<std::int64_t>(K.size()) < block_size * static_cast<std::int64_t>(last_block + 1) ||
      static_cast<std::int64_t>(X.size()) < block_size * static_cast<std::int64_t>(last_block + 1))
    return 1;

  std::int32_t count = 0;
  std::size_t block = 0;
  // With e = {2, 5}, passes 1 and 2 read the first block and all later ones the second. The block
  // index never passes last_block, so the size check above covers the reads.
  for (std::int32_t i = 1; i <= passes; ++i) {
    while (block + 1 < e.size() && i > e[block]) ++block;
    for (const std::int32_t column : c) {
      // With R = 4 and C = 3, column 2 of the second block starts at 12 + 4 = 16.
      const std::int64_t base = block_size * static_cast<std::int64_t>(block) + static_cast<std::int64_t>(column - 1) * R;
      for (std::int32_t r = 0; r < R; ++r) {
        if (K[at(base + r)] != key) continue;
        if (y.size() <= at(count)) return 1;
        double value = static_cast<double>(X[at(base + r)]);
        if (divide) value /= static_cast<double>(t[at(column - 1)]);
        y[at(count)] = value;
        ++count;
        // The first matching row ends the search, so a column gives at most one value a pass. A
        // column without the key gives none, and y is packed without gaps: a position in y does
        // not by itself tell the pass or column.
        break;
      }
    }
  }
  length = count;
  return 0;
}

}  // namespace vardolin
