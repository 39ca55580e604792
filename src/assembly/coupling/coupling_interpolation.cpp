// Interpolation of the multi-area coupling tables.
#include "assembly/coupling/coupling_interpolation.hpp"

namespace vardolin {
namespace {

// Rows and column are 1-based. A column of 0 or past the table's width fails here, so the write
// loops below index without further tests.
bool holds(const PArray<double, 2>& t, std::int32_t rows, std::int32_t column) {
  return t.has_storage() && t.extent(1) >= rows && column >= 1 && column <= t.extent(2);
}
bool holds(const PArray<double, 1>& t, std::int32_t rows) { return t.has_storage() && t.extent(1) >= rows; }

}  // namespace

int interpolate_coupling_tables(std::int32_t N, float x, std::span<const double> grid,
                                std::span<KoblingsTabell> tables, std::int32_t mode,
                                std::span<KoblingsPost> entries) {
  if (N < 1 || static_cast<std::int64_t>(grid.size()) < N) return 1;
  const double v = x;
  const auto g = [&grid](std::int32_t i) { return grid[static_cast<std::size_t>(i - 1)]; };

  // The two columns read and the weight of the second: lo + (hi - lo) s.
  enum class Case { First, Last, Between };
  Case which = Case::Between;
  std::int32_t t = 2;
  double s = 0.0;
  // Equality with an end point is settled here, so a single-point grid resolves to the first or
  // last column and never needs a second grid point.
  if (mode <= 1 || v <= g(1)) {
    which = Case::First;
  } else if (v >= g(N)) {
    which = Case::Last;
  } else {
    while (t < N && v > g(t)) ++t;
    // The search stops with g(t-1) < v <= g(t), so the divisor is positive. With grid 10, 20, 40
    // and v = 25, t stops at 3 and s = 5 / 20 = 0.25: column 2 plus a quarter of the step to
    // column 3.
    s = (v - g(t - 1)) / (g(t) - g(t - 1));
  }
  // Entries carry no column count of their own, so they borrow the first table's, even when that
  // table has no rows and is itself skipped.
  const std::int32_t entry_last = tables.empty() ? N : tables.front().last_column;
  auto columns = [&](std::int32_t last) -> std::pair<std::int32_t, std::int32_t> {
    switch (which) {
      case Case::First: return {1, 1};
      case Case::Last: return {last, last};
      default: return {t - 1, t};
    }
  };

  // Everything is checked before anything is written.
  for (const KoblingsTabell& r : tables) {
    if (r.rows <= 0) continue;
    const auto [lo, hi] = columns(r.last_column);
    if (!holds(r.A, r.rows, lo) || !holds(r.A, r.rows, hi) || !holds(r.B, r.rows, lo) || !holds(r.B, r.rows, hi) ||
        !holds(r.A_target, r.rows) || !holds(r.B_target, r.rows))
      return 1;
  }
  for (const KoblingsPost& e : entries) {
    if (!e.active) continue;
    const auto [lo, hi] = columns(entry_last);
    // An active entry whose X has no storage counts as zero rows: it passes the check, and the
    // write loop skips it.
    const std::int32_t rows = e.X.has_storage() ? e.X.extent(1) : 0;
    if (rows > 0 && (!holds(e.X, rows, lo) || !holds(e.X, rows, hi) || !holds(e.Y, rows))) return 1;
  }

  for (KoblingsTabell& r : tables) {
    if (r.rows <= 0) continue;
    const auto [lo, hi] = columns(r.last_column);
    for (std::int32_t i = 1; i <= r.rows; ++i) {
      // Outside the grid lo equals hi, and the column is copied without arithmetic.
      r.A_target(i) = which == Case::Between ? r.A(i, lo) + (r.A(i, hi) - r.A(i, lo)) * s : r.A(i, lo);
      r.B_target(i) = which == Case::Between ? r.B(i, lo) + (r.B(i, hi) - r.B(i, lo)) * s : r.B(i, lo);
    }
  }
  for (KoblingsPost& e : entries) {
    if (!e.active || !e.X.has_storage()) continue;
    const auto [lo, hi] = columns(entry_last);
    for (std::int32_t i = 1; i <= e.X.extent(1); ++i)
      e.Y(i) = which == Case::Between ? e.X(i, lo) + (e.X(i, hi) - e.X(i, lo)) * s : e.X(i, lo);
  }
  return 0;
}

}  // namespace vardolin
