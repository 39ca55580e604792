// The read-back catalogue of result series: every series read back in the
// run, kept under (file, group, series) in one of 100 slots so that its
// values and the file's description are read once and evaluated many times.
// The catalogue is the module-state member enmres_state().catalogue.
//
// An entry is added (names set, nothing loaded), prepared (the file's
// load-period tables, weeks and the group's mapping loaded; existence
// checked), opened (values read, series_handle.hpp) and released (names
// empty, arrays freed). A released slot is taken again before the catalogue
// grows; when no slot is occupied any more the next entry takes slot 1.
#pragma once

#include "results/readback/readback_types.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// Status of a refused entry: all 100 slots occupied, or the bookkeeping
// found no free slot.
inline constexpr int kCatalogueFull = 1;

// The catalogue of the process (enmres_state().catalogue).
result_series_catalogue& resseries_catalogue();

// Takes a slot for a new entry of (file, group, series): the first released
// slot when there is one, else the next slot. The slot's handle is reset, the
// names stored (trailing blanks cut, at most 100 characters) and the tag
// recorded when given. Returns 0 with `entry` set; kCatalogueFull with one
// console line (" error in handling list of timeseries results" when the
// counts disagree, " error: list of timeseries results is full (100
// entries)" when every slot is occupied), no slot taken and `entry` untouched.
[[nodiscard]] int resseries_add(result_series_handle*& entry, std::string_view file, std::string_view group,
                                std::string_view series, std::optional<std::int32_t> tag = {});

// The entry of (file, group, series), or a new one (resseries_add). The tag
// is recorded only for a new entry. Returns 0 or resseries_add's status.
[[nodiscard]] int resseries_find_or_add(result_series_handle*& entry, std::string_view file,
                                        std::string_view group, std::string_view series,
                                        std::optional<std::int32_t> tag = {});

// Looks up the entry without adding one: status 0 and `entry` the first
// matching slot, or status -1 and `entry` untouched.
void resseries_find(int& status, result_series_handle*& entry, std::string_view file, std::string_view group,
                    std::string_view series);

// Loads the entry's description while `needs_open` is set: the load-period
// tables of result_description/PRISAVSNITT.DATA (NPENM, NPENM_U, NTIMEN,
// NTIMEN_U, KryssTilLAkkAvsn, TIMDOGN, TIMDOGN_U), identity_cross and JSTART,
// JSLUTT, NSIM of SimData, all or nothing (a failed read keeps none of them,
// so the next call loads again); then checks that <group>/<series> exists
// (else three lines " cannot find timeseries : ", " on                     : ",
// " in file                : " and status 1); then the map_id column of
// result_description/mapping/<group> once; then same_periods. A failed read
// sets `status` to the reading layer's status. Otherwise `status` is left.
void resseries_prepare(result_series_handle& entry, std::string_view file, int& status);

// Drops the file's entries: all of them without a list; with a list, only
// entries of the groups market_results, hydro_results, own_market_results
// and own_hydro_results whose series name is in the list (the first equal
// element is blanked), and none when `release` is given and false. A dropped
// slot has empty names, freed arrays and reset counters.
void resseries_release(std::string_view file, std::span<std::string> list = {},
                       std::optional<bool> release = {});

}  // namespace vardolin
