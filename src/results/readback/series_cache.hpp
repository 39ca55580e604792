// The series caches of the ten aggregate result series: single values per
// object, load period, week and simulated year of a result file, served from
// memory after the first request has read the whole series (all weeks, load
// periods and simulated years) through the read-back of resseries_read.hpp.
// The standard cache (enmres_state().standard_series_cache) serves the
// groups hydro_results and market_results, the own cache
// (own_series_cache) own_hydro_results and own_market_results.
//
// A cache belongs to one file at a time: a request for another file empties
// it (values, read flags and the shared counts) before it reads. A series
// that the file does not hold (wind_power of a model run's ENMRES.h5) is
// skipped: it gets no values and is not a failure. enmres_close empties both
// caches.
#pragma once

#include "results/readback/readback_types.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// The selection of series (index 1..10 at position index - 1).
using SeriesSelection = std::array<bool, kSeriesCacheSlots>;

// One series of the caches.
struct EnmresCacheSeries {
  std::string_view name;   // series name
  bool market;             // market group (else hydro group)
  bool weekly;             // read per week and placed in the last load period
  std::string_view code;   // variable code
};

// The ten series in index order: price, water_value, reservoir, spillage,
// storable_inflow, nonstorable_inflow, firm_power, hydro_prod,
// net_price_elastic_power, wind_power.
extern const std::array<EnmresCacheSeries, kSeriesCacheSlots> enmres_cache_series;

// Value put into load periods 1..NPENM_A-1 of water_value.
inline constexpr float kWaterValueFill = 100000.0F;
// Status of a request outside what the cache holds.
inline constexpr int kSeriesCacheOutside = 1;

// For each selected series k (all ten without a selection) that the file
// holds: values[(j - 1) * 10 + k - 1] = the cached value of object j (map
// id, 1..series_count) in load period `period`, week `week` and simulated
// year `year`. Loads what is not yet held (enmres_cache_load). Returns 0;
// the module status when a read failed (values untouched); or
// kSeriesCacheOutside with one line naming the file when the period, week
// or year lies outside what the file holds, or `values` holds fewer than
// 10 * series_count places (values untouched).
[[nodiscard]] int enmres_series_values(std::string_view file, std::int32_t series_count, std::span<float> values,
                                       std::int32_t period, std::int32_t week, std::int32_t year,
                                       std::optional<SeriesSelection> selection = {});

// The same on the own cache (own_ groups).
[[nodiscard]] int enmres_own_series_values(std::string_view file, std::int32_t series_count,
                                           std::span<float> values, std::int32_t period, std::int32_t week,
                                           std::int32_t year, std::optional<SeriesSelection> selection = {});

// Makes sure every selected series of `file` is held by `cache`: entries
// (re)sized to (series_count, NPENM_A, JSTART..JSLUTT, NSIMSCEN) when they
// hold nothing or not the week asked for, all simulated years read, read
// flags set and the catalogue entries used for it released. Returns the
// module status (0, or the first failing read's status; the read flags then
// stay false so the next request reads again).
[[nodiscard]] int enmres_cache_load(std::string_view file, series_cache& cache, std::int32_t series_count,
                                    std::int32_t week, const SeriesSelection& selection, bool own = false);

// Reads simulated year `year` of every selected, unread series that the file
// holds into the cache's entries (columns along dimension 3); water_value
// gets 100000.0 and reservoir 0 in load periods 1..NPENM_A-1. Returns the
// first failing read's status (the loop goes on), else 0.
[[nodiscard]] int enmres_cache_read_year(std::string_view file, std::int32_t series_count, series_cache& cache,
                                         std::int32_t year, const SeriesSelection& selection, bool own = false);

// Frees the cache's entries (values freed, counts 0, entries freed).
void enmres_cache_release(series_cache& cache);

// The series name of a variable code (trailing blanks ignored); empty for
// a code not in the table.
std::string enmres_series_name(std::string_view code);

// The series index 1..10 of a variable code, 0 for none.
std::int32_t enmres_series_index(std::string_view code);

}  // namespace vardolin
