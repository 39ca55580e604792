// Readers of the module series of the detailed result files
// (hydro_module_results/<series>/val, stored as (step, module, year)): the
// two whole-series readers (weekly steps, or load-period steps within the
// weeks), the reservoir reader of one week and year served from a cache
// keyed by file, the twelve series handles of the readers with their reset
// and opening, and a helper that fills one line of a 3-D array.
//
// Owner of the state: this module (reservoir cache, series handles), one
// per process, single-threaded; reset_detsimres_readers() resets it.
#pragma once

#include "results/detsim/detsim_series_handle.hpp"
#include "util/arrays/parray.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// Number of reader series codes: 1..6 area_results, 7..12 hydro_module_results.
inline constexpr int kDetsimCodeCount = 12;

// The twelve series handles, code c at c - 1.
using DetsimresSeriesHandles = std::array<DetsimresSeriesHandle, kDetsimCodeCount>;
DetsimresSeriesHandles& detsimres_series_handles();

// Group and series name of a reader code (1..12), from the writers' one
// descriptor table; empty outside 1..12.
[[nodiscard]] std::string_view detsimres_code_group(int code);
[[nodiscard]] std::string_view detsimres_code_series(int code);

// Tests: reservoir cache and handles back to their start (part of
// reset_detsimres_readers()).
void reset_detsimres_series_readers();

// Reads hydro_module_results/<series>/val of `file` as (module, week, year)
// with bounds (1..nm, w1..w2, 1..Y), Y = 1 when a year is given (that year
// only) and ny otherwise: value(m, w, y) = val(w - w1 + 1, m, y). Returns 0;
// the reading layer's status when the extents cannot be taken; 1 when an
// extent differs from (w2 - w1 + 1, nm, ny): one line per differing extent
// (" error in dimension k: " stored, expected), then " error reading: "
// file and "      variable: " path. On any failure `out` is not allocated.
[[nodiscard]] int detsimres_read_module_series(const std::string& file, std::string_view series, std::int32_t nm,
                                               std::int32_t w1, std::int32_t w2, std::int32_t ny,
                                               PArray<float, 3>& out,
                                               std::optional<std::int32_t> year = std::nullopt);

// The same with np load periods per week: extent 1 is (w2 - w1 + 1) np and
// value(m, p, w, y) = val((w - w1) np + p, m, y), bounds (1..nm, 1..np,
// w1..w2, 1..Y).
[[nodiscard]] int detsimres_read_module_series_by_period(const std::string& file, std::string_view series,
                                                         std::int32_t nm, std::int32_t np, std::int32_t w1,
                                                         std::int32_t w2, std::int32_t ny, PArray<float, 4>& out,
                                                         std::optional<std::int32_t> year = std::nullopt);

// The stored reservoir values of modules 1..values.size() for `week` and
// simulated `year`, from the file of the current reader kind; only the key
// "MAG" reads. The series is read whole once per file and served from the
// cache afterwards (another file or kind reads again). A week before JSTART
// or after the stored weeks, a year outside the stored years or more
// modules than stored: " error while reading : <file> <path> val" and 1.
// Otherwise 1 when the shared read status is set, else 0 after a read and
// `status` unchanged after a cache hit.
void detsimres_read_reservoir(std::string_view key, std::int32_t week, std::int32_t year, std::span<float> values,
                              int& status);

// Opens the module series of the requested codes (7..12; others are only
// not counted) with the module selection (first, count) and year (0: all
// years; another year than the handle holds reads that year's slab; the
// held year reads nothing), then sets the handles' weeks and same-layout
// flags (resfile_same_ids of the five layout arguments). Returns per code
// how often it was requested (0 for codes 1..6).
struct DetsimresLayoutIds {
  std::int32_t n1 = 0, n2 = 0;
  std::span<const std::int32_t> list1, list2, map;
};
std::array<std::int32_t, kDetsimCodeCount> detsimres_open_module_series(std::span<const std::int32_t> codes,
                                                                        std::array<std::int32_t, 2> selection,
                                                                        std::int32_t year,
                                                                        const DetsimresLayoutIds& layout,
                                                                        std::int32_t first_week,
                                                                        std::int32_t last_week);

// Resets the twelve handles and the week reader's held year.
void detsimres_reset_series_handles();

// Sets element (i, j, k) of `array` (extents d1 x d2 x any, first index
// fastest) to values(k), k = 1..values.size(); elements beyond the array
// are not written.
void detsimres_put_vector3(std::int32_t i, std::int32_t j, std::int32_t d1, std::int32_t d2,
                           std::span<const float> values, std::span<float> array);

}  // namespace vardolin
