// Read-back of result series by week and load period: the values of one
// series of a result file (ENMRES.h5 or a file of its layout) for one
// simulated year, per load period and week, or per week. Every routine goes
// through the read-back catalogue (find or add, prepare, open: the series is
// read from the file once) and then works from memory.
//
// Common rules:
// - Weeks are the run's week numbers; the entry's stored weeks run from
//   JSTART to JSLUTT; week w has week index w - JSTART + 1.
// - `column_dimension` 2: the series' columns lie along dimension 2 of
//   "val" and the years along dimension 3; any other value: years along
//   dimension 2, columns along dimension 3.
// - By default the aggregated load periods are asked for (cross table
//   KryssTilLAkkAvsn, hour map TIMDOGN); with `stored_periods` true the
//   stored ones (identity_cross, TIMDOGN_U).
// - Outputs are 4-byte reals, first index fastest. Before any value is
//   computed the whole output is set to 0.001 for the series "reservoir" and
//   to 0 for every other series; places no column reaches keep that value.
// - Column i of the series goes to the output place of its map id (the
//   group's mapping table); a map id outside the output is skipped.
// - `status`: set by a failing read (the reading layer's status; the output
//   is then untouched), to 1 when the series is missing (three lines, see
//   resseries_catalogue.hpp), when the year asked for is not held (five
//   lines " error: not read data for given year: " ...) or, for a full
//   catalogue, kCatalogueFull; otherwise left as it was.
// - A series whose info table or group is missing at the open leaves the
//   output untouched and the status as it was.
// - A file the writing layer holds is closed there first (pending tables
//   written), and the module's read-open flag is set, so a file is never
//   held by both HDF5 layers.
#pragma once

#include "results/readback/readback_types.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vardolin {

// The value of `week` and load `period` of every mapped column, for year
// `year`: out[map_id(i) - 1] for i = 1..map_count (out holds n values).
void resseries_read_period_all(std::string_view file, std::string_view group, std::string_view series,
                               std::int32_t period, std::int32_t week, std::int32_t year, std::int32_t n,
                               std::span<float> out, std::int32_t column_dimension, int& status,
                               std::optional<std::int32_t> tag = {}, std::optional<bool> stored_periods = {});

// As resseries_read_period_all for the first column whose map id is
// `map_id` (the prefill when none is). JSTART, JSLUTT and NSIM of SimData are
// read again on every call.
void resseries_read_period_one(std::string_view file, std::string_view group, std::string_view series,
                               std::int32_t period, std::int32_t week, std::int32_t year, float& out,
                               std::int32_t column_dimension, int& status, std::int32_t map_id,
                               std::optional<bool> stored_periods = {});

// Column 1 of year `year` for weeks F..F+W-1 into out (P, W).
void resseries_read_column_range(std::string_view file, std::string_view group, std::string_view series,
                                 std::int32_t P, std::int32_t W, std::int32_t F, std::int32_t year,
                                 std::span<float> out, std::int32_t slab_key, std::int32_t column_dimension,
                                 int& status, std::optional<std::int32_t> tag = {},
                                 std::optional<bool> stored_periods = {});

// Every column of year `year` for weeks F..F+W-1 into out (N, P, W) at
// out(map_id(i), p, u). With `year_only` true only that year's slab of
// "val" (along the dimension that holds the years) is read, again on every
// call for another year.
void resseries_read_range(std::string_view file, std::string_view group, std::string_view series,
                          std::int32_t P, std::int32_t W, std::int32_t F, std::int32_t year, std::int32_t N,
                          std::span<float> out, std::int32_t column_dimension, int& status,
                          std::optional<std::int32_t> tag = {}, std::optional<bool> stored_periods = {},
                          std::optional<bool> year_only = {});

// Every column's weekly values of year `year`, weeks F..F+W-1, into out
// (N, W) at out(map_id(i), u).
void resseries_read_weekly(std::string_view file, std::string_view group, std::string_view series,
                           std::int32_t W, std::int32_t F, std::int32_t year, std::int32_t N, std::span<float> out,
                           std::int32_t column_dimension, int& status, std::optional<std::int32_t> tag = {},
                           std::optional<bool> stored_periods = {});

// One stored column c (the time steps of one column and year) into o (P, W),
// weeks F..JSLUTT of the entry (at most W): weekly series copy their W
// values into the first W places; load-period series copy straight when
// same_periods, else the stored periods of each week are summed
// (collection 1) or hour-weighted (NTIMEN_U) and divided by the hours of
// the target period (collection 2: NTIMEN, or NTIMEN_U when `stored_periods`;
// a period of 0 hours gives 0); other series leave o at 0. Steps beyond c
// are not read.
void resseries_aggregate_periods(const result_series_handle& entry, std::int32_t P, std::int32_t F,
                                 std::int32_t W, std::span<const std::int32_t> cross, std::span<const float> c,
                                 std::span<float> o, bool stored_periods = false);

// One stored column c into o (W): weekly series copied; load-period series
// summed per week (collection 1) or hour-weighted by NTIMEN_U and divided by
// 168.
void resseries_aggregate_weeks(const result_series_handle& entry, std::int32_t F, std::int32_t W,
                               std::span<const float> c, std::span<float> o);

}  // namespace vardolin
