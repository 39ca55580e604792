// The list of hydro modules left out when the cuts and water values are
// exported for the short-term model: "mod_ikke_i_tavo.txt" in the working
// folder (line 1 free text, line 2 the count, then the module numbers,
// read list-directed).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vardolin {

// Statuses of LesModIkkeITavo.
inline constexpr int kTavoLest = 0;       // the list was read
inline constexpr int kTavoIngenFil = 1;   // no file (or it cannot be opened): nothing is left out
inline constexpr int kTavoLesefeil = 2;   // a read failed: the run goes on without leaving modules out

// The file name the water-value report reads.
inline constexpr std::string_view kModIkkeITavoFil = "mod_ikke_i_tavo.txt";

// LesModIkkeITavo ("read modules not in the short-term export"): reads the
// list from `file_name` (the default is the working folder's
// "mod_ikke_i_tavo.txt"). The capacity n is moduler.size().
// - No file, or one that cannot be opened: kTavoIngenFil; nothing written
//   (count and numbers keep their values), no message.
// - Otherwise the n numbers are first set to 0, the first line is skipped,
//   the count is read, then min(count, n) module numbers (none for a count
//   of 0 or below). A count above n reads only the first n numbers, gives a
//   warning (console and trace list) naming the file, and the count becomes
//   n. Success: kTavoLest.
// - A failed read (not a number, too few numbers, end of file): the three
//   console lines of the report, a fourth naming the file and its line, and
//   kTavoLesefeil; the count may already hold the value read.
// The file is closed on every path.
[[nodiscard]] int LesModIkkeITavo(std::int32_t& antall, std::span<std::int32_t> moduler,
                                  std::string_view file_name = kModIkkeITavoFil);

}  // namespace vardolin
