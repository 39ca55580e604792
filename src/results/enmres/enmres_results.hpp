// The result groups of the aggregate result file: the twelve aggregate
// series of the final simulation (per load period, week and scenario in the
// period store) written as "hydro_results" (9 series) and "market_results"
// (3 series), with their time_series_info and mapping tables, and, when the
// own-results switch is 1, the same again as "own_hydro_results" and
// "own_market_results". And enmres_close, which ends the file's life in a
// run.
#pragma once

#include "results/enmres/result_group.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace vardolin {

// One of the twelve aggregate series. `price_unit` series take the run's
// price unit (the first 7 characters of the currency's price-unit text).
struct EnmresSeries {
  std::int32_t result_id;        // its values' id in the period store
  std::string_view name;         // name_of_result
  std::string_view group;        // result group
  std::string_view own_group;    // result group of the own results
  std::string_view legacy_name;  // shown in "Modelvariabel"
  std::string_view label;        // "Strelvik"
  bool price_unit;               // unit: the price unit, else "GWh"
  std::int32_t type_of_collection;
  bool accumulate;               // quantities are spread by weight
};

// The twelve series in result-id order.
extern const std::array<EnmresSeries, 12> enmres_series_table;

// Writes the result groups into `file` (the file made by enmres_create and
// still registered for writing): the tables and attributes of both groups
// first, then the series in result-id order. Weekly series (type 123,
// timestep 168, one step per week) when `periods_per_week` is 1, else
// load-period series (type 122, timestep 1000, NPENM_U steps per week of the
// result load-period definition; quantities spread over a load period's
// sequential periods by their weights, levels and prices repeated). Every
// "val" has extents (steps, scenarios, 1) from scenarios 1..`scenarios` of
// the period store and weeks JSTART..JSLUTT; the mapping tables carry
// `area_number` in their column area_id. `own_results` 1 adds the own_
// groups; any other value does not.
//
// Returns 0 and sets `error` to 0 on success. On any failure (a table,
// attribute, expansion or series write, or a request the period store
// cannot serve: scenarios, weeks or load periods beyond its extents, no
// store at all, JSTART after JSLUTT or below 1) the module status becomes
// 300, `error` 1, and it returns 300 at once; a refused request writes
// nothing, a failed write leaves what was written before.
[[nodiscard]] int enmres_write_results(std::string_view file, std::int32_t periods_per_week, std::int32_t JSTART,
                                       std::int32_t JSLUTT, std::int32_t scenarios, std::int32_t area_number,
                                       int& error, std::int32_t own_results = 0);

// Ends the file's life: empties both read-back series caches (values freed,
// counts 0, slots freed, read flags false), drops the file's entries from
// the read-back catalogue, closes the file in the writing layer when the
// module's write-open flag is set (pending tables are written first) and in
// the reading layer when its read-open flag is set, and clears both flags.
// The period store and the load-period tables stay. Reports nothing; a
// second call finds nothing to close.
void enmres_close(std::string_view file);

}  // namespace vardolin
