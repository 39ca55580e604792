// The legacy week reader of the detailed result files: the results of one
// week, load period and simulated year of one area in the form of the older
// sequential detailed results (six area values and six module arrays),
// read from the series of area_results and hydro_module_results.
//
// Owner of the state: this module (held year, the file's load-period set,
// its description copy, the requested codes and six module caches), one per
// process, single-threaded. detsimres_reset_series_handles() empties it for
// the next call; reset_detsimres_readers() resets it for tests.
#pragma once

#include "results/detsim/detsim_readers.hpp"
#include "results/detsim/detsim_series_handle.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace vardolin {

// The six module outputs, one value per module of the area from element 0:
// reservoir, production, draw-down, bypass, spillage, inflow.
struct DetsimresModuleOutputs {
  std::span<float> reservoir, production, draw_down, bypass, spillage, inflow;
};

// One call: `nmod` modules of area `area`, `week` (numbered as JSTART),
// simulated `year`, load `period`, `hours` of that period. Area values of
// the requested codes 1..6 go to area_values[code - 1] (reservoir, pumped
// energy, spillage, bypass, production, energy used for pumping); the
// module outputs of the requested codes 7..12 are filled (an empty code
// list requests every module series and no area series; codes outside
// 1..12 are ignored). Whole-system mode reads every module of the file and
// serves the area's modules from them. Per-period values of a file with
// split load periods are aggregated (sum, or NTIMEN_U-weighted mean);
// module spillage and inflow are scaled by hours / 168. The module series of
// a year are read once and held until another year is asked for.
// `status` becomes the description reader's status when the description
// cannot be read (nothing is output), or 100 when the reading layer failed
// during the call. Series that the file lacks give 0 (area) or leave the
// module output unchanged. Module outputs shorter than nmod are refused
// with status 100 and nothing read.
void detsimres_convert(std::int32_t nmod, std::int32_t week, std::int32_t year, std::int32_t period,
                       std::int32_t area, std::array<float, 6>& area_values, const DetsimresModuleOutputs& modules,
                       bool whole_system, std::span<const std::int32_t> codes, std::string_view kind,
                       std::int32_t hours, int& status);

// The first module of an area in the file: set A of the description cache
// for kinds 1 and 3, set B for kind 2; 0 for an unknown area.
[[nodiscard]] std::int32_t detsimres_first_module(int kind, std::int32_t area);

// The values of modules first..last of one module series into out[0..]:
// out[m - first] is the value of series m at (period, week_pos) of year
// index `year` (1 when the handle holds fewer than two years), with the
// file's load-period set `periods`. A weekly series (`weekly`: reservoir,
// inflow, spillage) gives its weekly value, the others their value of the
// load period. A handle without values leaves `out` as it is; modules past
// the end of `out` are not written. Cannot fail.
void detsimres_module_values(const DetsimresPeriodSet& periods, std::int32_t period, std::int32_t week_pos,
                             std::int32_t year, const DetsimresSeriesHandle& handle, std::span<float> out,
                             std::int32_t first, std::int32_t last, bool weekly);

// Fills the weekly cache of one module series from its handle, for the week
// reader's load-period set and the weeks JSTART..JSLUTT of the description
// cache: nothing when the handle's layout flag is off; otherwise
// `caches_valid` becomes true, and when the handle holds values the cache is
// made anew for modules 1..nmodules and those weeks, cache(m, w) the weekly
// value of series m at week position w - JSTART + 1 of the first year held
// (0 beyond the values held), and the handle's values are freed. Cannot
// fail.
void detsimres_cache_weekly(DetsimresSeriesHandle& handle, std::int32_t nmodules, PArray<float, 2>& cache,
                            bool& caches_valid);

// The same for a series per load period: cache(m, p, w) for periods
// 1..NPENM is the value at time step (w - JSTART) x NPENM + p of series m
// (0 beyond the values held). Cannot fail.
void detsimres_cache_per_period(DetsimresSeriesHandle& handle, std::int32_t nmodules, std::int32_t NPENM,
                                PArray<float, 3>& cache, bool& caches_valid);

// Multiplies each non-zero value by hours / 168.
void detsimres_period_share(std::span<float> values, std::int32_t hours);

// The load-period set the week reader holds (empty while no year is held).
const DetsimresPeriodSet& detsimres_week_reader_periods();
// The simulated year whose module values the week reader holds (0: none).
[[nodiscard]] std::int32_t detsimres_held_year();

// Forgets the held year (the next call reads the load periods and the
// description again).
void detsimres_release_held_year();

// Tests: the whole week reader back to its start.
void reset_detsimres_week_reader();

}  // namespace vardolin
