// The per-area result writer of a result file for several areas joined by
// transmission lines (the multi-area layout): weekly results per area and
// line are collected over a window of weeks (enmres_store_area_week,
// enmres_accumulate_area_week) and written, once the window is complete,
// as slabs of the series of hydro_results, market_results (with their own_
// twins) and transmission_results (enmres_write_area_groups). Its sibling
// enmres_write_area_results writes the tables and group attributes of these
// groups and the reservoir, water_value and spillage series from what was
// collected. No run calls any of them.
//
// Owner of the collected arrays, descriptors and buffers: this module, one
// set per process (area_result_state()); tests call reset_area_results().
#pragma once

#include "h5/resfile/resfile_attributes.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "results/enmres/result_group.hpp"
#include "series/periods/prisavsnitt.hpp"
#include "util/arrays/parray.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace vardolin {

// The week's values, block by block (A areas, Q lines, S accumulated and V
// input load periods a week). A block of shape (m, n) holds element (i, j)
// at index (i - 1) + m (j - 1). The own blocks are used only with own-set
// flag 1.
struct AreaWeekBlocks {
  std::span<const float> exchange;  // (Q, V) MW
  struct Set {
    std::span<const float> water_value, reservoir;                               // (A)
    std::span<const float> spillage, firm_power, storable_inflow, nonstorable_inflow;  // (A, S)
    std::span<const float> price, hydro_prod, net_price_elastic_power, wind_power;      // (A, V)
  } plain, own;
};

// What the module keeps between calls.
struct AreaResultState {
  // Collected values ("pos": the week's position in the window).
  PArray<float, 4> area_week_values;      // (NW, Y, A, K1): 1 water value, 2 reservoir (own 3, 4)
  PArray<float, 5> area_period_values;    // (S, NW, Y, A, K2): 1 spillage (own 2)
  PArray<float, 5> area_acc_series;       // (S, NW, O, A, K3): firm power, storable, non-storable (own 4-6)
  PArray<float, 5> area_input_series;     // (V, NW, O, A, K4): price, hydro prod, net price-elastic, wind (own 5-8)
  PArray<float, 4> line_exchange_values;  // (V, NW, O, Q)
  std::int32_t kept_V = 0, kept_first_week = 0, kept_last_week = 0;
  std::int32_t NW = 0, O = 0, pos = 0, plane = 0;
  std::array<std::int32_t, 4> K{};  // slot counts K1..K4
  // The writing step.
  bool first_call = true;
  std::array<std::int32_t, 168> identity{};
  std::array<float, 168> weights{};       // period_weights copied on the first call (1.0 before)
  std::array<float, 168> unit_weights{};  // always 1.0
  PArray<float, 2> area_step_buffer;      // (NW x NPENM_U, max(Q, A))
  PArray<float, 2> area_step_companion;
  std::int32_t kept_NW = 0;
  std::array<result_series_descriptor, 14> area_series_descriptors;
  std::int32_t market_count = 0, hydro_count = 0;
  attr_dict exchange_attributes;
  dims_list extents, counts, starts;
  AreaResultState();
};
AreaResultState& area_result_state();
void reset_area_results();

// One week of one simulated year for every area and line. `work` holds the
// blocks one after the other without gaps: exchange (Q, V) when `exchange`
// is true; water value (A), reservoir (A); spillage, firm power, storable
// and non-storable inflow (A, S); price, hydro production, net price-
// elastic power, wind power (A, V); and, with `own_set` of 1 or more, the
// ten blocks from water value on again. Only `own_set` 1 stores and writes
// the own blocks. NPENM_U of `definition` decides whether V counts
// sequential load periods. The plane count and index are read only with
// `use_plane`. `describe` (in/out) is true until the series have been
// described. `status`: 0; 300 when the call is refused (a work array
// shorter than the layout, week outside first_week..last_week, year outside
// 1..Y, a plane outside 1..O, a negative count) with nothing stored; else
// what the writing step leaves.
void enmres_store_area_week(std::string_view file, std::int32_t A, std::int32_t Q, std::int32_t V, std::int32_t S,
                            std::int32_t first_week, std::int32_t last_week, std::int32_t Y,
                            const Prisavsnitt& definition, std::span<const float> work, bool exchange,
                            std::int32_t own_set, std::int32_t week, std::int32_t year, bool use_plane,
                            std::int32_t O, std::int32_t plane, bool& describe, int& status);

// The same with the blocks separated (each block at least its shape's
// size, else refused with 300). Every store replaces the element; the
// arrays are reallocated zeroed when V, the window or any extent changes.
// When the week completes the window the writing step runs.
void enmres_accumulate_area_week(std::string_view file, std::int32_t A, std::int32_t Q, std::int32_t V,
                                 std::int32_t S, std::int32_t first_week, std::int32_t last_week, std::int32_t Y,
                                 std::int32_t NPENM_U, const AreaWeekBlocks& blocks, std::int32_t own_set,
                                 std::int32_t week, std::int32_t year, bool use_plane, std::int32_t O,
                                 std::int32_t plane, bool& describe, int& status);

// The writing step for the window just completed: the market series
// (firm_power, price, net_price_elastic_power, wind_power) of every area,
// the hydro series (storable_inflow, nonstorable_inflow, hydro_prod) of the
// areas marked in hydro_area_marks, their own_ twins with own-set flag 1,
// and transmission_results/exchange per line, each as the slab (pos x
// NPENM_U, 1, columns) at (first step of the window's stored weeks, year,
// 1) of a "val" of (NW x NPENM_U, Y, columns), type 122 layout. With
// `describe` true each series first gets "Modelvariabel", "Strelvik",
// "Unit" on its series group and "Dim1:".."Dim3:" on "val"; `describe` is
// then set false. `period` true: the input values are per sequential load
// period. `status`: 0, or 300 (also the module status) when any attribute,
// expansion or series write failed; the other groups are still written.
void enmres_write_area_groups(std::string_view file, std::int32_t V, std::int32_t A, std::int32_t Q,
                              std::int32_t first_week, std::int32_t last_week, std::int32_t NW, std::int32_t plane,
                              std::int32_t year, std::int32_t Y, std::int32_t week, std::int32_t pos,
                              std::int32_t own_set, bool& describe, bool period, int& status);

// Writes the descriptors' series of one group pair (see above) for the A
// areas (only the marked ones with `hydro_only`) from the collected arrays
// at `plane`, into the hyperslab records of the module. Returns false (and
// sets the module status to 300) at the first failure.
bool enmres_write_area_group(std::string_view file, std::span<result_series_descriptor> descriptors,
                             std::int32_t A, bool describe, std::int32_t NW, std::int32_t NWT, std::int32_t plane,
                             std::string_view group, std::string_view own_group, bool hydro_only);

// The tables and group attributes of hydro_results, market_results,
// transmission_results (and own_hydro_results, own_market_results with
// `own` 1), then reservoir, water_value and spillage (and their own
// copies) for every hydro area over the window JSTART..JSLUTT and NSIM
// years from area_week_values and area_period_values: weekly series (123)
// of (weeks, NSIM, H) and spillage per sequential load period (122) of
// (weeks x NPENM_U, NSIM, H), each series group with its three attributes
// and "Dim1:".."Dim3:". `line_ends` is (2, M): start and end area of each
// line. `error` is set to 300 at the first failed step (or when the
// collected arrays do not cover the window, the years or the areas) and
// left as the caller set it otherwise.
void enmres_write_area_results(std::string_view file, std::int32_t N, std::int32_t M,
                               const PArray<std::int32_t, 2>& line_ends, std::int32_t JSTART, std::int32_t JSLUTT,
                               std::int32_t NSIM, std::int32_t own, int& error);

}  // namespace vardolin
