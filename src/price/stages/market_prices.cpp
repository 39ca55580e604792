// Prices of price-dependent market objects; single-precision arithmetic in a
// fixed order (the library is compiled without contraction).
#include "price/stages/market_prices.hpp"

#include <algorithm>
#include <cmath>

namespace vardolin {

namespace {

// The bounds may be wider than 1..rows and 1..cols but not narrower. Storage is tested first, so
// an unallocated array fails before its bounds are read.
bool holds2(const auto& a, std::int32_t rows, std::int32_t cols) {
  return a.has_storage() && a.lower(1) <= 1 && a.upper(1) >= rows && a.lower(2) <= 1 && a.upper(2) >= cols;
}
bool holds1(const auto& a, std::int32_t n) { return a.has_storage() && a.lower(1) <= 1 && a.upper(1) >= n; }

}  // namespace

int BeregnMarkedspriser(Markedsprisdata& d, const Prisobjekter& o, std::span<float> column_prices,
                        bool scenario_mode) {
  const std::int32_t n = d.AntObjekt;
  const std::int32_t m = d.AntAvsn;
  if (n < 1 || m < 1) return 0;

  // Every index the loop will use is checked before anything is written.
  const auto nn = static_cast<std::size_t>(n);
  if (o.a.size() < nn || o.b.size() < nn || o.c.size() < nn || o.serie.size() < nn) return 1;
  if (!holds2(d.Kolonne, n, m)) return 1;
  if (d.Uke < 0 || static_cast<std::size_t>(d.Uke) >= d.Diskontering.size()) return 1;
  const PArray<float, 2>& values = scenario_mode ? d.ScenarioVerdi : d.BakoverVerdi;
  bool any_series = false;
  for (std::int32_t j = 1; j <= n; ++j) {
    const std::int32_t s = o.serie[static_cast<std::size_t>(j - 1)];
    if (s > o.antall_serier) return 1;
    if (s >= 1) {
      if (!values.has_storage() || s < values.lower(1) || s > values.upper(1)) return 1;
      any_series = true;
    }
    for (std::int32_t i = 1; i <= m; ++i) {
      const std::int32_t col = d.Kolonne(j, i);
      // The index is widened to 64 bits before its sign is dropped, because the most negative
      // 32-bit value has no 32-bit magnitude. Entry 0 passes, since the pricing loop skips it.
      if (static_cast<std::size_t>(std::abs(static_cast<std::int64_t>(col))) > column_prices.size()) return 1;
    }
  }
  // The load-period bounds are the same for every series, so one test after the loop is enough,
  // and only when some object reads a second series.
  if (any_series && (values.lower(2) > 1 || values.upper(2) < m)) return 1;
  if (scenario_mode) {
    if (o.prisserie < 1 || o.prisserie > o.antall_serier || !holds2(d.ScenarioVerdi, o.prisserie, m)) return 1;
    if (!holds1(d.AkkAvsn, m)) return 1;
    for (std::int32_t i = 1; i <= m; ++i)
      if (d.AkkAvsn(i) < 1 || !holds2(d.Objektpris, n, d.AkkAvsn(i))) return 1;
  } else if (!holds1(d.Prisfaktor, m)) {
    return 1;
  }

  const float week_factor = d.Diskontering[static_cast<std::size_t>(d.Uke)];
  for (std::int32_t i = 1; i <= m; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) {
      const auto jj = static_cast<std::size_t>(j - 1);
      const std::int32_t s = o.serie[jj];
      const float y = s < 1 ? 0.0f : values(s, i);
      const float p = scenario_mode ? d.ScenarioVerdi(o.prisserie, i) : d.Punktpris;
      // With a = 0.5, p = 40, b = 2, c = 0.25 and y = 8, q is 24. A price factor of 1.5 makes it
      // 36, and column -5 with a week factor of 0.5 then stores -18 in column_prices[4].
      float q = o.a[jj] * p;
      q = q + o.b[jj];
      q = q + o.c[jj] * y;
      if (!scenario_mode) q = q * d.Prisfaktor(i);
      // With 0.0f as the first argument, a NaN fails the comparison and becomes 0. Clamping comes
      // before the sign change, or every negative column would end at 0.
      q = std::max(0.0f, q);
      q = std::min(d.MaksPris, q);
      const std::int32_t col = d.Kolonne(j, i);
      if (col == 0) continue;  // the object has no column in this period
      if (col < 0) q = -q;
      q = q * week_factor;
      column_prices[static_cast<std::size_t>(std::abs(col) - 1)] = q;
      // This is the discounted magnitude, and an object skipped for column 0 leaves its old entry
      // here.
      if (scenario_mode) d.Objektpris(j, d.AkkAvsn(i)) = std::fabs(q);
    }
  }
  d.PrisdataEndret = -1;
  return 0;
}

}  // namespace vardolin
