// Result series datasets: a result series (one model quantity over time
// steps, simulated years and the series columns of a result group) is a
// group named after the series inside its result group, holding the dataset
// "val". Neither writer takes a switch: both always write. The error flag
// they return is 0 on success and 1 on failure (resfile_error true after the
// writes).
//
// Series path: the series name alone when the group is exactly "." (so
// "." + "TOTMAG" is the group TOTMAG below the root), else group + "/" +
// series (a group like ".x" is joined as any other); trailing blanks of both
// do not count; the path is cut to 100 characters.
#pragma once

#include "h5/resfile/resfile_write.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace vardolin {

// Width of a series path.
inline constexpr std::size_t kSeriesPathWidth = 100;

// The path of a series in its group, as described above.
[[nodiscard]] std::string resfile_series_path(std::string_view group, std::string_view series, bool point_is_root);

// Writes the series' "val" from `values`, an array of T x A x B reals (its
// own extents, or any shape of exactly T*A*B elements; another element count
// is refused: error flag 1, resfile_status 100, nothing written). With
// `part` false the whole array is written and the dictionary is left as it
// is; with `part` true the values go into the hyperslab (extents, counts,
// starts) of "val" with the dictionary's pairs as its attributes, and the
// dictionary is emptied afterwards.
void resfile_write_series(std::string_view file, std::string_view group, std::string_view series, int t, int a,
                          int b, const PArray<float, 3>& values, bool part, const dims_list* extents,
                          const dims_list* counts, const dims_list* starts, attr_dict* dict, int& error);

// Writes a series whose time steps are change points: "numb_of_time_steps"
// (A x B, the steps used per column), "time_step" (g x A x B, the first hour
// of each step) and "val" (g x A x B), g being the largest step count (0
// when none is positive; the two datasets then have first extent 0). The
// three writes run one after the other; the error flag reports their
// combined outcome. Arrays whose element counts are not A*B and T*A*B, or a
// step count above T, are refused: error flag 1, resfile_status 100,
// nothing written. No attributes.
void resfile_write_flexible_series(std::string_view file, std::string_view group, std::string_view series, int t,
                                   int a, int b, const PArray<std::int32_t, 2>& numb_of_time_steps,
                                   const PArray<float, 3>& values, const PArray<std::int32_t, 3>& time_step,
                                   int& error);

}  // namespace vardolin
