// Series compaction: step lengths and the three change-point rules, each one
// template for its 8-byte and 4-byte forms.
#include "series/compact/series_compact.hpp"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>

namespace vardolin {

namespace {

// Turns tables of period, hour or block values into change-point lists by walking them in time
// order and storing a value just when it differs from the last stored one. The three templates
// work alike: they set the count to 0, check sizes and ranges, write the first point directly and
// then loop. Because the checks demand output room for a point at every position, the loops write
// without bounds tests, so a loosened check means writes past the spans. The public functions only
// fix the value type to 8 or 4 bytes and pass their arguments on. Nothing is kept between calls.
constexpr int kWeekHours = 168;

// A negative argument would wrap to a huge index, so the rules test lower bounds before they
// convert anything with this.
std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

}  // namespace

// The codes without a fixed step length, such as 121 and 122, also end in the default branch, so a
// caller that divides by the result must test for 0 first.
std::int32_t TidsstegSekunder(std::int32_t type) {
  switch (type) {
    case 123:
      return 604800;
    case 124:
      return 86400;
    case 125:
      return 3600;
    default:
      return 0;
  }
}

namespace {

// Rule B in the value type V: the factor and the hours are taken in V, so
// the 8-byte form widens the 4-byte factor and the 4-byte form works in 4
// bytes throughout; the threshold is 1e-9 as a 4-byte real in both.
template <typename V>
int compact_scaled(std::int32_t S, std::span<const std::int32_t> H, std::span<const std::int32_t> K,
                   std::span<const float> share, std::int32_t c, std::int32_t d, std::span<const V> table,
                   std::int32_t& count, std::span<std::int32_t> hours, std::span<V> values, std::int32_t akk) {
  count = 0;
  if (S < 1 || c < 1) return 1;
  const std::int64_t weeks = d < 1 ? 1 : d;  // the first change point reads week 1
  const std::int64_t points = static_cast<std::int64_t>(S) * weeks;
  if (H.size() < at(S) || K.size() < at(S) || share.size() < at(S)) return 1;
  if (static_cast<std::int64_t>(table.size()) < static_cast<std::int64_t>(c) * weeks) return 1;
  if (static_cast<std::int64_t>(hours.size()) < points || static_cast<std::int64_t>(values.size()) < points) return 1;
  std::int64_t week_hours = 0;  // the hour counter's run over one week
  for (std::int32_t k = 0; k < S; ++k) {
    if (K[at(k)] < 1 || K[at(k)] > c) return 1;
    if (akk == 1 && H[at(k)] == 0) return 1;  // an amount of a period without hours
    // Absolute values are summed so that the bound below covers the hour counter whatever signs H
    // holds.
    week_hours += std::abs(static_cast<std::int64_t>(H[at(k)]));
  }
  // After the last period the counter n stands at 1 + week_hours * weeks, which must still fit 4
  // bytes; hence >= and not >. Two weeks of 168 hours leave n at 337.
  if (week_hours * weeks >= std::numeric_limits<std::int32_t>::max()) return 1;

  const V threshold = static_cast<V>(1.0e-9F);
  auto x = [&](std::int32_t k, std::int64_t w) {  // k 1-based, w 1-based
    // The 8-byte w makes the whole index 8-byte arithmetic. With c = 3, period 2 of week 2 is read
    // at (2 - 1) * 3 + 2 - 1 = 4.
    V v = static_cast<V>(share[at(k - 1)]) * table[at((w - 1) * c + K[at(k - 1)] - 1)];
    if (akk == 1) v /= static_cast<V>(H[at(k - 1)]);
    return v;
  };

  hours[0] = 1;
  values[0] = x(1, 1);
  count = 1;
  std::int32_t n = 1;
  for (std::int64_t w = 1; w <= d; ++w) {
    for (std::int32_t k = 1; k <= S; ++k) {
      const V v = x(k, w);
      // The comparison is with the last stored value, not the previous period, so slow drift is
      // caught: for 0, 0.6e-9 and 1.2e-9 the second is dropped and the third stored. The first
      // pass compares x(1, 1) with itself and adds nothing, which is why this loop needs no skip
      // for the first period.
      if (std::fabs(v - values[at(count - 1)]) > threshold) {
        hours[at(count)] = n;
        values[at(count)] = v;
        ++count;
      }
      // n must grow after the test, since a change point carries the hour at which its period
      // begins. With H = {100, 68}, shares of 1 and amounts 200 and 136, the points are (1, 200)
      // and (101, 136); with akk 1 both periods give 2 an hour and one point remains.
      n += H[at(k - 1)];
    }
  }
  return 0;
}

// Rule A in the value type V (exact comparison; a NaN is always a change).
template <typename V>
int compact_hourly(std::span<const std::int32_t> map, std::int32_t c, std::int32_t d, std::span<const V> table,
                   std::int32_t& count, std::span<std::int32_t> hours, std::span<V> values) {
  count = 0;
  if (c < 1 || map.size() < at(kWeekHours)) return 1;
  const std::int64_t weeks = d < 1 ? 1 : d;
  const std::int64_t points = kWeekHours * weeks;
  if (static_cast<std::int64_t>(table.size()) < static_cast<std::int64_t>(c) * weeks) return 1;
  if (static_cast<std::int64_t>(hours.size()) < points || static_cast<std::int64_t>(values.size()) < points) return 1;
  if (points >= std::numeric_limits<std::int32_t>::max()) return 1;
  // Checking the map once here lets v_at index the table without a test for each hour.
  for (int h = 0; h < kWeekHours; ++h) {
    if (map[at(h)] < 1 || map[at(h)] > c) return 1;
  }

  auto v_at = [&](int h, std::int64_t w) { return table[at((w - 1) * c + map[at(h - 1)] - 1)]; };

  hours[0] = 1;
  values[0] = v_at(1, 1);
  count = 1;
  for (std::int64_t w = 1; w <= d; ++w) {
    for (int h = 1; h <= kWeekHours; ++h) {
      const std::int64_t n = kWeekHours * (w - 1) + h;
      // Hour 1 of week 1 is already stored. Without the skip a NaN there would count as a change
      // from itself and be stored twice at hour 1.
      if (n < 2) continue;
      const V v = v_at(h, w);
      const V last = values[at(count - 1)];
      // The return from NaN to a number is stored too, because a number also compares unequal to a
      // stored NaN.
      if (std::isnan(v) || v != last) {
        hours[at(count)] = static_cast<std::int32_t>(n);
        values[at(count)] = v;
        ++count;
      }
    }
  }
  return 0;
}

// Rule C in the value type V (exact comparison; a NaN is always a change).
template <typename V>
int compact_blocks(std::int32_t a, std::int32_t n, std::int32_t B, std::span<const V> x, std::int32_t& count,
                   std::span<std::int32_t> steps, std::span<V> values) {
  count = 0;
  if (a < 1 || n < 1) return 1;
  const std::int64_t blocks = B < 1 ? 1 : B;  // the first change point reads block 1
  const std::int64_t points = static_cast<std::int64_t>(n) * blocks;
  if (static_cast<std::int64_t>(x.size()) < points) return 1;
  if (static_cast<std::int64_t>(steps.size()) < points || static_cast<std::int64_t>(values.size()) < points) return 1;
  // The last position is points - 1, so this is the largest step the loop can produce; checking it
  // here makes the narrowing cast below lossless.
  if (1 + static_cast<std::int64_t>(a) * (points - 1) > std::numeric_limits<std::int32_t>::max()) return 1;

  steps[0] = 1;
  values[0] = x[0];
  count = 1;
  for (std::int64_t j = 1; j <= B; ++j) {
    for (std::int64_t k = 1; k <= n; ++k) {
      const std::int64_t i = n * (j - 1) + k - 1;  // position from 0
      if (i == 0) continue;                         // the first change point itself
      const V v = x[at(i)];
      if (std::isnan(v) || v != values[at(count - 1)]) {
        // With a = 3 and n = 56, the first value of block 2 has i = 56 and begins at step 1 + 3 *
        // 56 = 169. The 8-byte i keeps the product from overflowing.
        steps[at(count)] = static_cast<std::int32_t>(1 + a * i);
        values[at(count)] = v;
        ++count;
      }
    }
  }
  return 0;
}

}  // namespace

int KomprimerSkalertSerie(std::int32_t S, std::span<const std::int32_t> H, std::span<const std::int32_t> K,
                          std::span<const float> share, std::int32_t c, std::int32_t d,
                          std::span<const double> table, std::int32_t& count, std::span<std::int32_t> hours,
                          std::span<double> values, std::int32_t akk) {
  return compact_scaled<double>(S, H, K, share, c, d, table, count, hours, values, akk);
}

// Rounding in 4 bytes can move a difference across the threshold, so this form may store other
// points than the 8-byte one for the same input.
int KomprimerSkalertSerieR4(std::int32_t S, std::span<const std::int32_t> H, std::span<const std::int32_t> K,
                            std::span<const float> share, std::int32_t c, std::int32_t d,
                            std::span<const float> table, std::int32_t& count, std::span<std::int32_t> hours,
                            std::span<float> values, std::int32_t akk) {
  return compact_scaled<float>(S, H, K, share, c, d, table, count, hours, values, akk);
}

int KomprimerTimeserie(std::span<const std::int32_t> map, std::int32_t c, std::int32_t d,
                       std::span<const double> table, std::int32_t& count, std::span<std::int32_t> hours,
                       std::span<double> values) {
  return compact_hourly<double>(map, c, d, table, count, hours, values);
}

int KomprimerTimeserieR4(std::span<const std::int32_t> map, std::int32_t c, std::int32_t d,
                         std::span<const float> table, std::int32_t& count, std::span<std::int32_t> hours,
                         std::span<float> values) {
  return compact_hourly<float>(map, c, d, table, count, hours, values);
}

int KomprimerSerie(std::int32_t a, std::int32_t n, std::int32_t B, std::span<const double> x, std::int32_t& count,
                   std::span<std::int32_t> steps, std::span<double> values) {
  return compact_blocks<double>(a, n, B, x, count, steps, values);
}

// LeggTilUkeblokk calls this for a single block with outputs of 168 elements, so the room asked
// for must not grow beyond n points a block.
int KomprimerSerieR4(std::int32_t a, std::int32_t n, std::int32_t B, std::span<const float> x, std::int32_t& count,
                     std::span<std::int32_t> steps, std::span<float> values) {
  return compact_blocks<float>(a, n, B, x, count, steps, values);
}

}  // namespace vardolin
