// Records of the read-back of result series: the handle of one series read
// back from a result file (`result_series_handle`), the catalogue that keeps
// the handles for the run (`result_series_catalogue`) and the two series
// caches of the aggregate series (`series_cache`). The records live in the
// aggregate-result module state (enmres_state.hpp); the routines that fill
// them are in series_handle.hpp, resseries_catalogue.hpp, resseries_read.hpp
// and series_cache.hpp.
//
// Names are kept without trailing blanks, cut to 100 characters; two names
// are equal when they are equal after trailing blanks are removed.
#pragma once

#include "results/enmres/result_group.hpp"
#include "util/arrays/parray.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vardolin {

// One result series read back: what the info table says of it, its values,
// the step tables of a flexible series, and the catalogue's description of
// the file (weeks, load periods, mapping).
struct result_series_handle {
  bool exists = false;      // info-table location and the series group both exist
  bool needs_open = true;   // the next open reads the values
  std::int32_t time_series_type = 0;
  std::int32_t type_of_collection = 0;  // 1 sum, 2 hour-weighted mean
  std::int32_t timestep = 1;
  std::int32_t numb_of_time_series = 0;
  PArray<std::int32_t, 1> id_range;     // optional: (first index, count)
  std::int32_t requested_position = 0;  // position last passed to the open
  std::int32_t read_position = 0;       // position used by the last read
  PArray<std::int32_t, 2> numb_of_time_steps;  // flexible: steps per column
  PArray<std::int32_t, 3> time_step;           // flexible: first hour of each step
  PArray<float, 3> val;                        // (time step, dimension 2, dimension 3)
  std::array<std::int32_t, 3> val_extents{};
  std::string file_name, group_name, series_name;  // the catalogue key
  // Catalogue fields.
  std::int32_t map_count = 0;
  PArray<std::int32_t, 1> column_position;
  PArray<std::int32_t, 1> map_id;
  std::int32_t JSTART = 0;  // first stored week; 0 while not loaded
  std::int32_t JSLUTT = 0;  // last stored week (the range readers may lower it)
  std::int32_t NSIM = 0;
  PArray<std::int32_t, 1> NPENM, NPENM_U, NTIMEN, NTIMEN_U;
  PArray<std::int32_t, 2> TIMDOGN, TIMDOGN_U;  // (24 hours, 7 days)
  PArray<std::int32_t, 1> KryssTilLAkkAvsn;    // aggregated period of each stored one
  PArray<std::int32_t, 1> identity_cross;      // k at position k
  std::int32_t tag = 0;
  bool same_periods = false;  // stored load periods equal the aggregated ones
};

// Slots of the read-back catalogue.
inline constexpr std::int32_t kCatalogueSlots = 100;

// The read-back catalogue of a process: slots 1..100 (slots[i - 1]), the
// highest slot taken since the catalogue was last empty, and the number of
// occupied slots. `slots` is sized on first use and never resized after, so
// a reference to a slot stays valid.
struct result_series_catalogue {
  std::vector<result_series_handle> slots;
  std::int32_t slot_count = 0;
  std::int32_t live_count = 0;
};

// Slots of a series cache.
inline constexpr int kSeriesCacheSlots = 10;

// One cached series: counts (series count, NPENM_A, JSTART, JSLUTT,
// NSIMSCEN) and the values (series count, NPENM_A, JSTART..JSLUTT,
// NSIMSCEN): object, load period, week, simulated year.
struct series_cache_entry {
  PArray<float, 4> values;
  std::array<std::int32_t, 5> counts{};
};

// A series cache of the ten aggregate series of one result file.
struct series_cache {
  std::vector<series_cache_entry> slots;  // empty, or kSeriesCacheSlots entries
  std::array<bool, kSeriesCacheSlots> read{};
  // Shared by every entry; 0 = not yet known.
  std::int32_t NPENM_A = 0;
  std::int32_t JSTART = 0;
  std::int32_t JSLUTT = 0;
  std::int32_t NSIMSCEN = 0;
  std::array<std::string, kSeriesCacheSlots> release_list;  // empty between calls
  std::array<bool, kSeriesCacheSlots> default_selection{true, true, true, true, true,
                                                         true, true, true, true, true};
  bool own = false;   // serves the own_ groups
  std::string file;   // the file the cache was filled from (empty: none)
};

// An empty cache of the own_ groups.
inline series_cache make_own_series_cache() {
  series_cache cache;
  cache.own = true;
  return cache;
}

}  // namespace vardolin
