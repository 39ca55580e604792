// Weekly-buffered result groups of an aggregate result file: the energy of
// every price-elastic step ("price_el_power_results") and the start-up cost
// and start state of every unit with a start cost ("start_cost_results").
// Each call hands over one week of one simulated year; the weeks of the
// window are kept in a buffer and written, once the window's last week has
// come, as one hyperslab of the series' "val" for that year. No run calls
// these writers.
//
// On file both groups hold their columns (steps or units) along dimension 2
// of "val" and the simulated years along dimension 3: "val" is (W x NPENM_U,
// columns, years) in array order, type 122, sum collection, timestep 1000.
// The price-elastic series carries "Model-variabel", the start-cost series
// "Modellvariabel".
//
// Owner of the buffers: this module, one per writer for the process
// (weekly_result_buffers()); tests call reset_weekly_result_buffers().
#pragma once

#include "h5/resfile/resfile_attributes.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vardolin {

// Error code of a failed price-elastic write-out.
inline constexpr int kPriceElasticWriteError = 200;

// What one writer keeps between calls.
struct weekly_result_buffer {
  std::vector<bool> first_write;  // per series: its attributes go with the next write-out
  std::int32_t years_kept = 0;    // year columns at the last allocation
  std::int32_t first_week = 0;    // window at the last allocation
  std::int32_t last_week = 0;
  std::int32_t weeks = 0;         // W
  std::int32_t steps = 0;         // W x NPENM_U
  PArray<float, 5> buffer;        // (NPENM_U, W, years, columns, series)
  PArray<float, 3> columns;       // (steps, columns, 1): one year's series at write-out
  attr_dict attributes;
  dims_list total_extents, slab_extents, slab_start;
};

// The two writers' buffers.
struct WeeklyResultBuffers {
  weekly_result_buffer price_elastic;
  weekly_result_buffer start_cost;
};
WeeklyResultBuffers& weekly_result_buffers();
void reset_weekly_result_buffers();

// One area of the price-elastic writer: the identifiers of its steps, in order.
struct PriceElasticArea {
  std::vector<std::int32_t> step_ids;
};

// Stores one week of the price-elastic steps and writes the year's series
// when the window is complete.
//  - values (n rows, one column per load period of the week, GWh): with
//    `period_count` equal to NPENM_U of the result load-period tables the
//    first `values_per_week` values of each row are stored as they are;
//    otherwise the values are per accumulated load period and sequential
//    period p receives NTIMEN_U(p) x value(KryssTilLAkkAvsn(p)) / NTIMEN(of
//    that period) (0 when that period has 0 hours).
//  - `first_call` true: the mapping table (res_id, map_id, area_id,
//    loc_power_id, power_id; rows over the areas in order and their steps)
//    and the time_series_info row are written first and `first_call` set
//    false; the series and group attributes then go with the first
//    write-out.
//  - The buffer holds one year column, or `years_kept` with `keep_years`
//    (the week into `year_column`); it is allocated zeroed when the window
//    or the number of year columns changes.
//  - When the week is the window's last, the year column is written into
//    "val" at year `year_position` of `years_in_file`.
// `error`: 0; 300 when the mapping table or the info row fails, or the call
// is refused (week outside the window, year column outside 1..years kept,
// `values_per_week` above NPENM_U, values with fewer rows or columns than
// needed, step counts of the areas not adding up to n); 200 when an
// attribute or the series write fails (the buffer keeps its weeks and the
// attributes are offered again with the next write-out).
void enmres_write_price_elastic(std::string_view file, std::int32_t values_per_week, std::int32_t period_count,
                                std::int32_t first_week, std::int32_t last_week, std::int32_t years_in_file,
                                std::int32_t n, const PArray<float, 2>& values, std::int32_t current_week,
                                std::int32_t year_position, std::span<const PriceElasticArea> areas,
                                bool keep_years, std::int32_t years_kept, std::int32_t year_column,
                                bool& first_call, int& error);

// The same pattern for the d units with a start cost (entries 1..d of
// start_cost_unit_list): series STARTKOST (costs, kkr) and STARTTILSTAND
// (states, GWh), each (d rows, `values_per_week` columns) stored as they
// are. `first_call` true writes the two info rows, the mapping table
// (res_id, map_id, area_id, loc_power_id from the unit list) and the group
// attributes. `error`: 0, or 300 for every failure and refusal (a unit
// list shorter than d, `values_per_week` outside 1..NPENM_U, and those of
// the price-elastic writer).
void enmres_write_start_costs(std::string_view file, std::int32_t d, std::int32_t values_per_week,
                              std::int32_t first_week, std::int32_t last_week, std::int32_t years_in_file,
                              const PArray<float, 2>& costs, const PArray<float, 2>& states,
                              std::int32_t current_week, std::int32_t year_position, bool keep_years,
                              std::int32_t years_kept, std::int32_t year_column, bool& first_call, int& error);

}  // namespace vardolin
