// Result load-period tables: the aggregate result file's own copy of the
// run's load-period definition, the weight of every sequential load period
// inside its accumulated period, the marks of the areas that carry hydro
// results, and the copies of the load-period lists that the detailed-result
// writers expand their per-period values with (`resseries_buffers`).
//
// Owner: the aggregate-result module state (enmres_state.hpp) holds the one
// set of tables of the process. resseries_alloc fills them once per run,
// before any result file is created; a second call rebuilds every table from
// its new inputs. enmres_close leaves them alone, so they stay valid for
// writers that run after the aggregate file is closed.
#pragma once

#include "series/periods/prisavsnitt.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace vardolin {

// Copies of the load-period lists for the detailed-result writers. Arrays
// are 1-based; all four are empty before the first resseries_alloc.
struct ResseriesBuffers {
  std::int32_t NPENM = 0;                // accumulated load periods per week
  std::int32_t NPENM_U = 0;              // sequential load periods per week
  PArray<float, 1> weights;              // (NPENM_U) copy of period_weights
  PArray<std::int32_t, 1> hours;         // (NPENM) copy of NTIMEN
  PArray<std::int32_t, 1> sequential_hours;  // (NPENM_U) copy of NTIMEN_U
  PArray<std::int32_t, 1> period_map;    // (NPENM_U) copy of KryssTilLAkkAvsn
};

// The tables resseries_alloc builds.
struct ResultPeriodTables {
  Prisavsnitt definition;                  // the result load-period definition (deep copy)
  PArray<float, 1> period_weights;         // (NPENM_U) share of u in its accumulated period
  PArray<std::int32_t, 1> hydro_area_marks;  // (areas) -1 for an area with hydro results, else 0
  std::int32_t num_hydro_areas = 0;        // entries of hydro_area_marks that are -1
  ResseriesBuffers resseries_buffers;      // copies for the detailed-result writers
};

// Builds the tables from the run's load-period definition:
// - period_weights(u) = NTIMEN_U(u) / NTIMEN(KryssTilLAkkAvsn(u)) in 4-byte
//   reals; a sequential period whose accumulated period has 0 hours (or an
//   accumulated period outside 1..NPENM, or a list too short to hold it)
//   gets weight 0 instead of a division;
// - hydro_area_marks with `number_of_areas` entries: without `area_types`
//   the first area is the one hydro area (num_hydro_areas = 1); with them,
//   area i is marked -1 and counted when its area-type code is greater than
//   1 or equal to -2 (codes beyond the list count as 0);
// - resseries_buffers and the definition copied (lists copied as long as
//   the definition holds them).
// Every earlier table is freed first; nothing of a previous call remains.
// No failure is reported; a negative count gives empty tables.
void resseries_alloc(const Prisavsnitt& definition, std::int32_t number_of_areas,
                     std::optional<std::span<const std::int32_t>> area_types = std::nullopt);

// The tables of the process (filled by resseries_alloc).
ResultPeriodTables& result_period_tables();

// The detailed-result writers' copies (read only).
const ResseriesBuffers& resseries_buffers();

}  // namespace vardolin
