// Result series from load-period values: the three layouts by type code, all
// checked against the caller's output sizes before anything is written.
#include "results/periods/period_series.hpp"

#include "series/compact/series_compact.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <limits>

namespace vardolin {

namespace {

constexpr std::int64_t kWeekHours = 168;

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }
std::int64_t size_of(auto span) { return static_cast<std::int64_t>(span.size()); }

// The period arrays hold n entries and every period draws from a row 1..L;
// `need_f` and `need_t` ask for the factors and the hours as well, and
// `divided` for hours that are not 0 (the values are divided by them).
bool periods_valid(std::int32_t n, std::span<const std::int32_t> t, std::span<const std::int32_t> r,
                   std::span<const float> f, std::int32_t L, bool need_f, bool need_t, bool divided) {
  need_t = need_t || divided;
  if (size_of(r) < n) return false;
  if (need_f && size_of(f) < n) return false;
  if (need_t && size_of(t) < n) return false;
  for (std::int32_t k = 0; k < n; ++k) {
    if (r[at(k)] < 1 || r[at(k)] > L) return false;
    if (divided && t[at(k)] == 0) return false;
  }
  return true;
}

}  // namespace

int AvsnittTilTidsserie(std::span<const std::int32_t> M, std::int32_t n, std::span<const std::int32_t> t,
                        std::span<const std::int32_t> r, std::span<const float> f, std::int32_t L,
                        std::int32_t wa, std::int32_t wb, std::int32_t W, std::int32_t S,
                        std::span<const float> x, std::int32_t P, std::span<std::int32_t> c, std::span<float> v,
                        std::span<std::int32_t> s, std::int32_t per_period, std::int32_t type,
                        std::int32_t divide, bool same_layout) {
  if (type != 121 && type != 122 && type != 123) return 0;
  const bool by_period = (per_period & 1) != 0;
  const bool divided = by_period && divide == 1;
  if (n < 0 || L < 1 || W < 0 || S < 0 || P < 0) return 1;
  const std::int64_t series_length = static_cast<std::int64_t>(L) * W;  // values of one input series
  if (size_of(x) < series_length * S) return 1;

  if (type == 123 && L == 1) {  // one value a week: stored as it stands
    const std::int64_t total = static_cast<std::int64_t>(W) * S;
    if (size_of(v) < total) return 1;
    std::copy_n(x.begin(), total, v.begin());
    return 0;
  }

  const std::int64_t column = P;
  if (type == 121 || type == 123) {
    if (W < 1 || size_of(c) < S) return 1;
    if (by_period) {
      if (n < 1 || !periods_valid(n, t, r, f, L, true, true, divide == 1)) return 1;
      std::int64_t week_hours = 0;
      for (std::int32_t k = 0; k < n; ++k) week_hours += std::abs(static_cast<std::int64_t>(t[at(k)]));
      if (week_hours * W >= std::numeric_limits<std::int32_t>::max()) return 1;
      if (column < static_cast<std::int64_t>(n) * W) return 1;
    } else {
      if (size_of(M) < kWeekHours) return 1;
      for (std::int64_t h = 0; h < kWeekHours; ++h) {
        if (M[at(h)] < 1 || M[at(h)] > L) return 1;
      }
      if (column < kWeekHours * W) return 1;
    }
    if (size_of(v) < column * S || size_of(s) < column * S) return 1;

    if (type == 121 && !same_layout) {
      std::fill_n(c.begin(), S, 0);
      std::fill_n(v.begin(), column * S, 0.0F);
      std::fill_n(s.begin(), column * S, 0);
    }
    for (std::int64_t j = 0; j < S; ++j) {
      const auto input = x.subspan(at(j * series_length), at(series_length));
      const auto steps = s.subspan(at(j * column), at(column));
      const auto values = v.subspan(at(j * column), at(column));
      const int status = by_period
                             ? KomprimerSkalertSerieR4(n, t, r, f, L, W, input, c[at(j)], steps, values, divide)
                             : KomprimerTimeserieR4(M, L, W, input, c[at(j)], steps, values);
      if (status != 0) return status;  // ruled out by the checks above
    }
    return 0;
  }

  // Type 122: the week's period sequence, weeks wa..wb one after the other.
  const std::int64_t weeks = wb >= wa ? static_cast<std::int64_t>(wb) - wa + 1 : 0;
  if (weeks > W) return 1;
  if (column < static_cast<std::int64_t>(n) * weeks || size_of(v) < column * S) return 1;
  if (weeks > 0) {
    if (same_layout) {
      if (n > L) return 1;  // the week's first n rows are copied
      if (divided) {
        if (size_of(t) < n) return 1;
        for (std::int32_t k = 0; k < n; ++k) {
          if (t[at(k)] == 0) return 1;
        }
      }
    } else if (!periods_valid(n, t, r, f, L, by_period, false, divided)) {
      return 1;
    }
  }

  if (!same_layout) std::fill_n(v.begin(), column * S, 0.0F);
  for (std::int64_t j = 0; j < S; ++j) {
    std::int64_t p = j * column;  // output position of the week's first period
    for (std::int64_t q = 1; q <= weeks; ++q) {
      const std::int64_t week = j * series_length + (q - 1) * L;  // input row 1 of week q
      for (std::int64_t k = 0; k < n; ++k) {
        float& out = v[at(p + k)];
        if (same_layout) {
          out = x[at(week + k)];
        } else if (!by_period) {
          out = x[at(week + r[at(k)] - 1)];
        } else {
          out += f[at(k)] * x[at(week + r[at(k)] - 1)];
        }
        if (divided) out /= static_cast<float>(t[at(k)]);
      }
      p += n;
    }
  }
  return 0;
}

}  // namespace vardolin
