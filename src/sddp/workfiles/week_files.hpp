// The per-week work files that carry reservoir trajectories from one SDDP
// run to the next: the head-correction file (stem "HKORR") and the
// reservoir-trajectory file (stem "MAGVOL"), with or without the prefix "NY",
// extension "SDDP", in the working directory. One layout serves both:
//   line 1            n, first week, last week, code (list-directed)
//   lines 2..n+1      the module number of module 1..n (list-directed)
//   one line a week   (1X, I4, 1000F12.5): the week, then its n values;
//                     beyond 1000 values a week continues on further lines
//                     of (5X, 1000F12.5), which the list-directed reader
//                     takes as the same record.
// And the mean trajectory over the forward scenarios that goes into
// "MAGVOL".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "util/arrays/parray.hpp"

namespace vardolin {

// "<prefix>_<stem>.SDDP", or "<stem>.SDDP" when the prefix is blank
// (trailing blanks of the prefix dropped).
std::string ukefil_navn(std::string_view prefix, std::string_view stem);

// The week lines of a file: " " and the week in four columns, then each
// value in twelve columns with five decimals ("*" fill on overflow).
std::string ukefil_ukelinje(std::int32_t week, std::span<const double> values);

// Writes the file of n modules for weeks first..last with `code`; `values`
// holds n values per week, week after week (n*(last-first+1) values, or none
// for last < first); `modules` the n module numbers. The file is built as
// "<name>.tmp", forced to disk and renamed over the old one. 0 written; 1
// when it cannot be opened (the list-directed line "Error when opening ",
// the name in 60 characters, ":" and the I/O status), when a write, the
// sync or the rename fails, or when the arrays are shorter than the counts
// say. After 1 an earlier file is untouched.
[[nodiscard]] int SkrivSDDPUkefil(std::int32_t n, std::int32_t first, std::int32_t last, std::int32_t code,
                                  std::span<const double> values, std::span<const std::int32_t> modules,
                                  std::string_view prefix, std::string_view stem);

// Reads the file for weeks first..last into `values` (n values a week,
// n*(last-first+1) values). The file's n and its module numbers, position
// by position, must equal the model's; earlier weeks in the file are
// skipped (the last one skipped must be week first-1); weeks first..min(last,
// file's last) are read in order, each line carrying its own week. Returns 0
// with first_read = first and last_read = min(last, file's last) (columns
// beyond the file's last week are 0), or 1 when the file is missing or any
// of these fails (all of `values` 0, first_read 100000, last_read 0). `code`
// is the file's code when its header was read. Prints nothing.
[[nodiscard]] int LesSDDPUkefil(std::int32_t n, std::int32_t first, std::int32_t last,
                                std::span<const std::int32_t> modules, std::string_view stem,
                                std::string_view prefix, std::int32_t& first_read, std::int32_t& last_read,
                                std::int32_t& code, std::span<double> values);

// The mean trajectory: for each plane t = 0..T (T = last - first + 1) and
// module j = 1..n, the mean of magvol(rows[j-1], s, p, t) over scenarios
// s = 1..scenarios and price scenarios p = 1..price_scenarios; `trajectory`
// gets n values per plane, plane after plane. Nothing is computed when last
// < first - 1 or a count is below 1. False (nothing written) when magvol or
// trajectory does not hold what the counts need or a row is outside magvol.
bool AkkumulerUkeverdier(std::int32_t n, std::int32_t first, std::int32_t last, const PArray<double, 4>& magvol,
                         std::int32_t scenarios, std::int32_t price_scenarios, std::span<const std::int32_t> rows,
                         std::span<double> trajectory);

}  // namespace vardolin
