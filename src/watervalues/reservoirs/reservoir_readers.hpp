// Reservoir readers of the detailed result file "detsimres.h5" in the
// working directory: the reservoir contents of a range of modules and
// simulated years at one week, or over a range of weeks.
//
// The contents come from dataset "val" of group
// "hydro_module_results/reservoir", which the reading layer presents with
// dimension 1 the time step (week, counted from the file's first week
// JSTART), dimension 2 the module and dimension 3 the simulated year. JSTART
// is column "JSTART" of table "SimData" in group "result_description".
//
// Statuses: 0 success; the reading layer's status of a failed read (1 file
// or group missing, 2 file not opened, 3 dataset does not fit, negative the
// library's failure); 1 when a requested week, module or year lies outside
// the dataset, or the output array has no room for the request (one console
// line naming the file, nothing copied); 300 when the reading layer's error
// flag is raised after the reads. Nothing else is written to the console.
#pragma once

#include "util/arrays/parray.hpp"

#include <cstdint>
#include <string_view>

namespace vardolin {

// The file the readers take their reservoirs from.
inline constexpr std::string_view kDetsimresReservoirFile = "detsimres.h5";

// Reads, at week w, the contents of modules m1..m2 in simulated years
// y1..y2: output(m, y) for m = m1..m2, y = y1..y2; other elements are
// untouched. Only the requested window of the dataset is read.
[[nodiscard]] int detsimres_reservoir_week(std::int32_t m1, std::int32_t m2, std::int32_t y1, std::int32_t y2,
                                           PArray<float, 2>& output, std::int32_t w);

// Reads the whole dataset and copies, for y = y1..y2, w = w1..w2 and
// m = m1..m2: output(m, w, y) = val(w - JSTART + 1, m - m1 + 1, y - y1 + 1).
// The week is absolute; module m1 of the output receives module 1 of the
// file and year y1 receives year 1 of the file. y2 < y1 copies nothing
// (status 0 after the reads).
[[nodiscard]] int detsimres_reservoir_weeks(std::int32_t m1, std::int32_t m2, std::int32_t w1, std::int32_t w2,
                                            std::int32_t y1, std::int32_t y2, PArray<float, 3>& output);

// The file's first week as the last call read it (0 before any read).
std::int32_t detsimres_reservoir_jstart();

}  // namespace vardolin
