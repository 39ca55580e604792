// Linear interpolation with cyclic wrap in a (week, value) table.
#include "market/weektable/week_table.hpp"

#include <algorithm>
#include <cstddef>

namespace vardolin {

float InterpolerUketabell(std::int32_t w, std::span<const std::int32_t> W, std::span<const float> V, std::int32_t n,
                          std::int32_t L) {
  n = std::min<std::int32_t>(n, static_cast<std::int32_t>(std::min(W.size(), V.size())));
  if (n <= 0) return 0.0F;
  auto week = [&](std::int32_t k) { return W[static_cast<std::size_t>(k - 1)]; };
  auto value = [&](std::int32_t k) { return V[static_cast<std::size_t>(k - 1)]; };
  if (n == 1 || w <= week(1)) return value(1);
  // Folding takes week 110 to 58 and then to 6. It can put w at or before the first point, which
  // is why week(1) is compared with w again below.
  if (week(n) <= 52 && L > 52) {
    L = 52;
    while (w > 52) w -= 52;
  }
  std::int32_t found = 0;
  if (week(1) < w) {
    for (std::int32_t k = 2; k <= n; ++k) {
      if (week(k) >= w) {
        found = k;
        break;
      }
    }
    if (found != 0) {
      // The search leaves week(found - 1) < w <= week(found), so the divisor is above 0. Points
      // (10, 1) and (20, 3) at week 15 give 3 + (1 - 3) * 5 / 10 = 2.
      const auto span_weeks = static_cast<float>(week(found) - week(found - 1));
      return value(found) +
             (value(found - 1) - value(found)) * static_cast<float>(week(found) - w) / span_weeks;
    }
  }
  // The cycle, lengthened by whole years until it reaches the last point.
  std::int32_t cycle = L;
  if (L < week(n)) cycle = L + 52 * ((week(n) - L + 51) / 52);
  const std::int32_t shifted = (week(1) >= w) ? w + cycle : w - L + cycle;
  const std::int32_t upper = week(1) + cycle;
  // Points (10, 1) and (40, 3) on a 52-week cycle give upper = 62 and gap = 22, so week 46 yields
  // 1 + 2 * 16 / 22, about 2.45.
  const std::int32_t gap = upper - week(n);
  if (gap == 0) return value(n);
  return value(1) + (value(n) - value(1)) * static_cast<float>(upper - shifted) / static_cast<float>(gap);
}

}  // namespace vardolin
