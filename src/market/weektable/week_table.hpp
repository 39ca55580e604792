// Interpolation in a week table: the value of a table of (week, value)
// points at one week of a cycle, linear between neighbouring points and
// across the end of the cycle from the last point to the first point of the
// next cycle.
#pragma once

#include <cstdint>
#include <span>

namespace vardolin {

// The table's value at week w. The table has n points (weeks W, increasing,
// and values V; only the first n entries are read, each span must hold at
// least n) and the cycle length L. n <= 0 gives 0; n = 1, or w at or
// before the first point, gives V(1). A table that ends by week 52 with a
// cycle above 52 is taken on a 52-week cycle (w folded into 1..52). Beyond
// the last point (or before the first after folding) the value runs
// linearly towards the first point moved one cycle on; a cycle shorter than
// the table's last week is lengthened by whole years of 52 weeks. Cannot
// fail: spans shorter than n are read only as far as they reach (n is cut).
float InterpolerUketabell(std::int32_t w, std::span<const std::int32_t> W, std::span<const float> V, std::int32_t n,
                          std::int32_t L);

}  // namespace vardolin
