// The head of a watercourse description file (extension "DETD"): system
// name, whole or own system, file version and the time the file was stored.
//
// The head is the first list-directed item list of the file:
//   system name (text), kind word (text of 20: "TOTAL", "EGET" or "OWN"),
//   file version (integer), time of storing (7 integers: four time-of-day
//   parts, then day, month, year).
// A file whose kind word is none of these has no head (the old format): the
// reader rewinds it so that its first line can be read again.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vardolin {

// Width of the system name the watercourse reader keeps.
inline constexpr int kDetdSystemnavnLengde = 20;

// Reads the head of the watercourse file open for sequential reading on
// `unit`, positioned at its start, with one list-directed read (the head may
// run over several lines). Returns the read status of that read: 0 when the
// items were read, kIoEnd (-1) for a file that ends first (an empty file),
// kIoErrRead (39) for a value that does not fit its item; nothing is printed.
// Results (defaults first, then what was read; on a failed read the items
// read before the failure keep their values):
//   systemnavn: the system name cut to `navnelengde` characters, kept
//     without trailing blanks; empty by default;
//   systemtype: 0 for the kind word "TOTAL", -1 for "EGET" or "OWN" (any
//     case, leading blanks ignored) and by default;
//   versjon: the file version; 0 by default and for a file without head;
//   lagret: the time of storing; 0, 0, 0, 0, 30, 11, 1988 by default;
//   gammelt_format: set to 1 for a failed read, for a file without head and
//     for a head whose version is 0 or below; left as the caller set it
//     otherwise.
// Any other kind word after a successful read means the file has no head:
// the unit is rewound, versjon becomes 0, gammelt_format 1, and the return
// is 0. After a failed read the unit is not rewound.
[[nodiscard]] int LesDetdHode(int unit, std::string& systemnavn, std::int32_t& systemtype,
                              std::int32_t& versjon, std::array<std::int32_t, 7>& lagret,
                              std::int32_t& gammelt_format,
                              int navnelengde = kDetdSystemnavnLengde);

}  // namespace vardolin
