// Read-back of the twelve aggregate series of a result file in the
// ENMRES.h5 layout (the series the period store and the result groups
// write) into one array of per-period values, the inverse of storing. No
// run calls it.
#pragma once

#include "util/arrays/parray.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace vardolin {

// One (group, series) pair of the read-back; the position in the table is
// the value index of the caller's array (the period store's order).
struct AggregateSeries {
  std::string_view group;
  std::string_view series;
};
extern const std::array<AggregateSeries, 12> aggregate_series_table;

// Fills values(i, 1..n, first_week..last_week) for i = 1..12 with series i of
// aggregate_series_table for simulated `year`: the file's accumulated load
// periods of each week (stored ones summed, or hour-weighted for means), the
// first series column, through resseries_read_column_range (prefill 0.001
// for "reservoir", 0 otherwise; what a failed read leaves is said there).
// `values` must have a first extent of at least 12, a second of at least n
// and cover the weeks in its third dimension; otherwise `status` is 3 and
// nothing is read. A series the file lacks does not stop the later ones;
// the loop stops after a series when the module status is non-zero.
// `status` holds what the last read left.
void enmres_read_back_aggregates(std::string_view file, std::int32_t n, std::int32_t first_week,
                                 std::int32_t last_week, PArray<float, 3>& values, std::int32_t year, int& status);

}  // namespace vardolin
