// Readers of the price-elastic power of a result file (the series
// price_elastic_power of price_el_power_results, columns along dimension 2
// of "val"): the value of every price-elastic step for one load period,
// week and simulated year, arranged in the caller's order of objects. A
// simulated year is read once and then served from memory. No run calls
// them.
//
// Owner of the two caches and the kept start-cost period: this module, one
// set per process (not emptied by enmres_close); tests call
// reset_price_elastic_readers().
#pragma once

#include "util/arrays/parray.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// The cache of enmres_read_price_elastic.
struct price_elastic_cache {
  std::string file;                 // the file the values belong to
  std::int32_t NPENM = 0;           // load periods per week
  std::int32_t first_week = 0, last_week = 0;  // JSTART, JSLUTT of SimData
  std::int32_t cached_year = 0;
  bool needs_read = false;
  PArray<float, 3> values;          // (objects, NPENM, JSTART..JSLUTT)
  std::vector<float> work;          // (objects)
};

// The cache of enmres_read_price_elastic_start_cost.
struct start_cost_cache {
  std::string file;
  std::int32_t NPENM_A = 0, NPENM_U = 0;
  std::int32_t JSTART = 0, JSLUTT = 0;
  std::int32_t end_week = 0;        // last week of the start-cost period
  PArray<std::int32_t, 1> OrgAvsnitt;  // aggregated period of each stored period
  bool stored_periods = false;      // the values are held per stored load period
  std::int32_t P = 0;               // load periods held per week
  std::int32_t window_first = 0, window_last = 0;
  std::int32_t cached_year = 0;
  bool reallocate = false, needs_read = false;
  PArray<float, 3> values;          // (objects, P, window)
  std::vector<float> work;
};

// What enmres_in_start_cost_period keeps (per file).
struct start_cost_period_data {
  std::string file;
  bool read = false;
  std::int32_t NPENM = 0, NPENM_A = 0, NPENM_U = 0, JSLUTT_ST = 0;
};

struct PriceElasticReaders {
  price_elastic_cache price_elastic;
  start_cost_cache start_cost;
  start_cost_period_data period;
};
PriceElasticReaders& price_elastic_readers();
void reset_price_elastic_readers();

// out(j) = in(s - 1 + map(j)) for j = s..s + lengths(g) - 1, s = starts(g),
// for every group g (all 1-based). Returns 0, or 1 with nothing written when
// an index falls outside `in`, `out` or `map`.
[[nodiscard]] int enmres_regroup(std::int32_t groups, std::span<const std::int32_t> starts,
                                 std::span<const std::int32_t> lengths, std::int32_t objects,
                                 std::span<const std::int32_t> map, std::span<const float> in, std::span<float> out);

// The price-elastic power of `objects` steps for load `period` (1..NPENM of
// result_description/time_resolution), `week` (JSTART..JSLUTT of SimData) and
// simulated `year`, regrouped into `out`. The year is read whole (or, with
// `year_only`, only its slab) when the file, the object count or the year
// changes. `status`: 0; the read's status with " error reading PREFRES"
// when the series cannot be read (read again on the next call); 1 with the
// same line for a period or week outside what is held, or a regrouping
// outside the lists; the description reads' status when they fail. On
// failure `out` is unchanged.
void enmres_read_price_elastic(std::string_view file, std::int32_t objects, std::int32_t groups,
                               std::span<const std::int32_t> lengths, std::span<const std::int32_t> starts,
                               std::span<const std::int32_t> map, std::span<float> out, std::int32_t period,
                               std::int32_t week, std::int32_t year, int& status,
                               std::optional<bool> year_only = std::nullopt);

// As enmres_read_price_elastic, switching between the stored (NPENM_U) and
// the aggregated (NPENM_A) load periods around the start-cost period. With
// `stored` passed the values are held per stored load period; passed false
// (and NPENM_A different from NPENM_U) the value of aggregated `period` is
// the sum of its stored periods (OrgAvsnitt of time_resolution/Sekv).
// Without it the values are held per aggregated load period. Weeks after
// the start-cost end week are always read per aggregated load period, again
// on every call. `status` 1 with " error in reading PREFRES" when the
// periods held do not match the resolution to read; otherwise as above.
void enmres_read_price_elastic_start_cost(std::string_view file, std::int32_t objects, std::int32_t groups,
                                          std::span<const std::int32_t> lengths,
                                          std::span<const std::int32_t> starts, std::span<const std::int32_t> map,
                                          std::span<float> out, std::int32_t period, std::int32_t week,
                                          std::int32_t year, int& status, std::optional<bool> stored = std::nullopt,
                                          std::optional<bool> year_only = std::nullopt);

// True when the file's stored load periods differ from both its aggregated
// and its accumulated ones (NPENM_A, NPENM_U, NPENM of time_resolution) and
// `week` is not after JSLUTT_ST of SimData. The four values are read at the
// first call for a file and kept; a failed read gives false.
[[nodiscard]] bool enmres_in_start_cost_period(std::string_view file, std::int32_t week);

}  // namespace vardolin
