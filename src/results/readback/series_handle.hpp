// Reading one result series back from a result file into a
// `result_series_handle` (readback_types.hpp) and evaluating it per week and
// load period: weekly series (type 123), load-period series (122) and
// flexible series (121). Also the same rules on plain lists, the comparison
// of load-period tables, and the resets of handles.
//
// Reads go through the HDF5 reading layer only.
#pragma once

#include "results/readback/readback_types.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vardolin {

// Reads the series `handle.series_name` of the group `group_path` into the
// handle, when `handle.needs_open` is set (an open handle is not read again;
// only `requested_position` takes a given position). The info table is the
// compound table `table_name` in `table_location`; its row whose
// name_of_result is the series name gives the type, collection, timestep and
// series count. "val" of <group_path>/<series> is read whole, or, with a
// position k (1-based) and `ipos` (the dimension k selects, 1..3), that
// slice; an `id_range` (first index, count) narrows dimension 2 (no
// position) or the dimension not selected by ipos 2 or 3. Flexible series
// also get "time_step" and "numb_of_time_steps" whole.
//
// Returns 0 when the handle is open afterwards (also when the info table or
// the series group is missing: `exists` false, nothing read; or the series
// has no row in the info table: `val` empty), else the status of the
// failing read (the reading layer prints its lines; `val` stays empty and
// the handle unopened), or 1 after " error in specifying id to read" (an
// id_range not of two values) or " 'ipos' must be given in order to extract
// the correct slab" (a position without ipos, or an ipos that selects no
// slice); nothing is read then and the handle stays unopened.
[[nodiscard]] int resfile_series_open(std::string_view file, std::string_view table_location,
                                      std::string_view table_name, std::string_view group_path,
                                      result_series_handle& handle, std::optional<std::int32_t> position = {},
                                      std::optional<std::int32_t> ipos = {});

// The value of week index u (1 = first stored week) for one period, at
// indexes j, k of dimensions 2 and 3 of `val`:
// - 123: val(u, j, k), whatever the period arguments;
// - 122: with same_periods val((u - 1) d + period, j, k); else the stored
//   periods i = 1..d of the week whose group is `period`, summed
//   (collection 1) or averaged by `hours` (collection 2, 0 for 0 hours);
// - 121: the flexible rule (period_aggregation.hpp) with the hour map
//   (24 x 7, hour fastest);
// - any other type: 0.
// Indexes outside `val` (or steps outside the step tables) give 0.
float resfile_series_value(const result_series_handle& handle, std::int32_t d,
                           std::span<const std::int32_t> hours, std::span<const std::int32_t> hour_map,
                           std::span<const std::int32_t> groups, std::int32_t period, std::int32_t u,
                           std::int32_t j, std::int32_t k);

// The type-122 rule on a plain list: week u's values at (u - 1) d + 1 ..
// u d of `values` (0 when the list is too short).
float resfile_value_by_periods(bool same_periods, std::int32_t collection, std::span<const float> values,
                               std::int32_t d, std::span<const std::int32_t> groups,
                               std::span<const std::int32_t> hours, std::int32_t period, std::int32_t u);

// The type-121 rule on plain lists of n step starts and values.
float resfile_value_by_hours(std::int32_t collection, std::int32_t n, std::span<const std::int32_t> starts,
                             std::span<const float> values, std::span<const std::int32_t> hour_map,
                             std::int32_t period, std::int32_t u);

// True when a == b, x(i) == y(i) and z(i) == i for i = 1..a (true for
// a == b <= 0). Lists shorter than a give false.
bool resfile_same_ids(std::int32_t a, std::int32_t b, std::span<const std::int32_t> x,
                      std::span<const std::int32_t> y, std::span<const std::int32_t> z);

// The same test, its result left in resfile_same_ids_result().
void resfile_same_ids_flag(std::int32_t a, std::int32_t b, std::span<const std::int32_t> x,
                           std::span<const std::int32_t> y, std::span<const std::int32_t> z);
bool& resfile_same_ids_result();

// Frees numb_of_time_steps, time_step and val.
void resfile_series_free(result_series_handle& handle);
// Frees those and clears the reading state: type, collection and count 0,
// timestep 1, positions 0, val_extents 0, names empty, map_count, JSTART,
// JSLUTT, NSIM 0, same_periods and exists false, needs_open true.
// id_range and the catalogue arrays stay.
void resfile_series_clear(result_series_handle& handle);
// resfile_series_clear, and frees id_range and the catalogue arrays map_id,
// NPENM, NPENM_U, NTIMEN, NTIMEN_U, TIMDOGN, TIMDOGN_U, KryssTilLAkkAvsn,
// identity_cross.
void resfile_series_reset(result_series_handle& handle);
// resfile_series_reset, and frees column_position.
void resfile_series_reset_record(result_series_handle& handle);
// resfile_series_reset of every handle, in order.
void resfile_series_reset_all(std::span<result_series_handle> handles);

}  // namespace vardolin
