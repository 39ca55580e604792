// The aggregate-result module's state (which HDF5 layer holds the result
// file, the module status, the period store of the final simulation, the
// result load-period tables and the read-back caches and catalogue) and the
// routines that fill the period store.
//
// Owner: this module; one object per process (enmres_state()), single
// threaded, master only. Tests call reset_enmres_module().
//
// The two flags keep a file out of both HDF5 layers at once: a writer of the
// module releases the file from the reading layer when read_open is set
// (and clears it) before it sets write_open; a reader does the reverse.
//
// The period store `enmres_period_values` is (load period, week number,
// scenario, result id), all 1-based, result ids 1..12 in this order: price,
// water_value, reservoir, spillage, draw_down, storable_inflow,
// nonstorable_inflow, firm_power, hydro_prod, net_price_elastic_power,
// energy_used_for_pumping, pumped_energy (13..24 the second source of the
// block store). It is allocated zero-filled at the first store, grows in its
// first dimension when a later week has more load periods, and refuses any
// index outside its extents, so no unstored cell ever holds garbage and no
// store writes past it.
#pragma once

#include "h5/resfile/resfile_attributes.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "results/readback/readback_types.hpp"
#include "util/arrays/parray.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// Result ids of the period store.
inline constexpr int kEnmresResults = 12;
// Module status of a failed write of the aggregate result file.
inline constexpr int kEnmresWriteError = 300;

// The module state.
struct EnmresState {
  bool write_open = false;   // the file is held by the writing layer
  bool read_open = false;    // the file is held by the reading layer
  int status = 0;            // module status (0 success, 300 a failed write)
  PArray<float, 4> enmres_period_values;  // period store (see above)
  bool first_store_period = true;         // first-call mark of enmres_store_period
  bool first_store_block = true;          // first-call mark of enmres_store_block
  ResultPeriodTables period_tables;       // filled by resseries_alloc
  attr_dict description_attributes;       // the description group's dictionary
  series_cache standard_series_cache;     // filled by the read-back
  series_cache own_series_cache = make_own_series_cache();  // filled by the read-back
  result_series_catalogue catalogue;      // filled by the read-back
};

// The state of the process.
EnmresState& enmres_state();

// Tests: everything back to program start (the period store and the tables
// freed). Closes no file.
void reset_enmres_module();

// Stores one load period's twelve values (in result-id order) at (period,
// week, scenario). The first call of the run allocates the store with
// extents (periods, weeks, scenarios, 12), negatives taken as 0, every cell
// 0. A later call whose `periods` exceeds the store's first extent grows
// that extent (stored values kept, new cells 0); its weeks and scenarios are
// not looked at. Returns 0, or 1 (nothing stored) when period, week or
// scenario lies outside the store or fewer than 12 values are given.
[[nodiscard]] int enmres_store_period(std::int32_t periods, std::int32_t weeks, std::int32_t scenarios,
                                      std::int32_t period, std::int32_t week, std::int32_t scenario,
                                      std::span<const float> values);

// Stores one scenario's values of all periods and weeks from `first`
// (12, periods, weeks) at ids 1..12 and, when `two_sources` is 1, from
// `second` (same shape) at ids 13..24. Its own first call frees the store
// (also one made by enmres_store_period) and allocates it zero-filled with
// extents (periods, weeks, scenarios, 24 or 12). Returns 0, or 1 (nothing
// stored) when the scenario lies outside the store, a source is smaller than
// (12, periods, weeks), periods or weeks exceed the store, or the second
// source is asked for and the store has no room for ids 13..24.
[[nodiscard]] int enmres_store_block(std::int32_t periods, std::int32_t weeks, std::int32_t scenarios,
                                     std::int32_t scenario, const PArray<float, 3>& first,
                                     const PArray<float, 3>& second, std::int32_t two_sources);

// When `flag` is set: result = close(file) and the flag cleared; otherwise
// nothing changes.
template <class Close>
void enmres_close_if_flagged(std::string_view file, bool& flag, int& result, Close&& close) {
  if (!flag) return;
  result = close(file);
  flag = false;
}

// Clears the write-open and read-open flags without closing anything.
void enmres_reset_state();

// The module status.
[[nodiscard]] int enmres_status();

}  // namespace vardolin
