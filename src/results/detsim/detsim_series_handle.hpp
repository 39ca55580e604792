// Reading one result series of a detailed result file back for the
// detailed-result readers: the series handle (catalogue row and the values of `val`), its opening through the
// group's time_series_info table, the look-up of one value by load period,
// week and year, and the load-period set of the file that the look-up uses.
//
// A handle reads its series only while its read is pending; later opens
// read nothing until the handle is reset or marked pending again.
#pragma once

#include "results/readback/series_handle.hpp"  // resfile_same_ids
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// The load periods of a result file (result_description/PRISAVSNITT.DATA):
// NPENM accumulated and NPENM_U sequential periods per week, their hours,
// the accumulated period of each sequential one and the hour maps (24 x 7).
struct DetsimresPeriodSet {
  std::int32_t NPENM = 0;
  std::int32_t NPENM_U = 0;
  PArray<std::int32_t, 1> NTIMEN, NTIMEN_U, KryssTilLAkkAvsn;
  PArray<std::int32_t, 2> TIMDOGN, TIMDOGN_U;
};

// One result series read back.
struct DetsimresSeriesHandle {
  std::string name;                 // series name, matched against name_of_result
  bool found = false;               // listed in the catalogue and present in the group
  bool read_pending = true;         // a read takes place only while set
  std::int32_t type = 0;            // 121, 122, 123 (0: not found)
  std::int32_t collection = 0;      // 1 accumulate, 2 mean
  std::int32_t timestep = 0;        // 168, 1000, ...
  std::int32_t count = 0;           // numb_of_time_series
  std::vector<std::int32_t> selection;  // first series and number of series, when set
  std::int32_t selected_year = 0;   // year of the last one-year read, 0 when none
  PArray<float, 3> val;             // (step, series, year)
  std::int32_t years_held = 0;
  std::int32_t first_week = 0, last_week = 0;
  bool same_layout = false;         // sequential periods are the accumulated ones
};

// Opens the series `handle.name` of `group` (e.g. "hydro_module_results")
// whose catalogue is the table `table` in `info_path`. While the handle's
// read is pending: records whether the series is found, its catalogue row,
// and reads `val` (all series, or the selection; with a year and dimension
// 3 only that simulated year, which becomes the selected year) and clears
// the pending read. A selection of other than two entries prints " error in
// specifying id to read", a year without its dimension " 'ipos' must be
// given in order to extract the correct slab"; both then read every series
// and year. A selection or year outside the stored extents reads nothing.
// Returns 0 (also for a series the file does not list), or 1 when the file
// does not exist or its values cannot be read; the read then stays pending
// and no year is selected, so that the next open tries again.
[[nodiscard]] int detsimres_series_open(const std::string& file, std::string_view info_path, std::string_view table,
                         std::string_view group, DetsimresSeriesHandle& handle,
                         std::optional<std::int32_t> year = std::nullopt,
                         std::optional<int> year_dimension = std::nullopt);

// The value of one load period of week position `week_pos` (1-based), of
// series `series` (position in the values held) and year index `year`:
// type 123 the weekly value; type 122 the step's value when the layout is
// the same, else the sum (collection 1) or NTIMEN_U-weighted mean
// (collection 2) of the week's sequential periods of that load period; type
// 121 the sum or mean of the week's hours of that period by TIMDOGN. Any
// other type, or an index outside the values held, gives 0.
[[nodiscard]] float detsimres_series_value(const DetsimresSeriesHandle& handle, const DetsimresPeriodSet& periods,
                                         std::int32_t period, std::int32_t week_pos, std::int32_t series,
                                         std::int32_t year);

// The weekly value of week position `week_pos` whichever catalogue form the
// series has: a weekly series (one step per week) gives its step; a series
// stored per sequential period gives the sum of the week's steps
// (collection 1: quantities) or the week's last step (collection 2: a level
// such as the reservoir, whose weekly value is the one at the end of the
// week). 0 outside the values held.
[[nodiscard]] float detsimres_series_week_value(const DetsimresSeriesHandle& handle, const DetsimresPeriodSet& periods,
                                              std::int32_t week_pos, std::int32_t series, std::int32_t year);

// True when the series holds one step per week (catalogue 123/168 or a
// step extent equal to the handle's weeks).
[[nodiscard]] bool detsimres_series_weekly(const DetsimresSeriesHandle& handle);

// Frees the handle's values and returns every field to its empty state
// (the name too).
void detsimres_series_reset(DetsimresSeriesHandle& handle);
// Frees the handle's values only.
void detsimres_series_free(DetsimresSeriesHandle& handle);

}  // namespace vardolin
