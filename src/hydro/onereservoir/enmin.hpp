// The weekly minimum file ENMIN: the minimum reservoir content of the
// producer's system in GWh, week by week, that replaces the minimum summed
// from the modules' curves in the one-reservoir limits.
//
// File (list-directed, one read per line): n, then n lines "week, value".
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vardolin {

// Statuses of LesEnminFil.
inline constexpr int kEnminLest = 0;
inline constexpr int kEnminMangler = 1;
inline constexpr int kEnminApneFeil = 2;
inline constexpr int kEnminAntallFeil = 3;
inline constexpr int kEnminUkeFeil = 4;

// Reads `navn` with the default extension "ENMIN" (no folder; the full name
// is cut at 18 characters) into weeks 1..N of `tabell` (entry w at w - 1):
// when the first week given is above 1 the weeks before it (up to N) become
// 0; each week line within 1..N sets its week (a week given twice takes the
// last value); when the last week given, L, is below N - 1, weeks L + 1..N
// repeat the week 52 before (weeks without such a week keep their value).
// Returns 0 (read); 1 no such file (a warning with `Tilleggsbryter` on);
// 2 the file could not be opened; 3 the count line could not be read or
// gives fewer than 1 week; 4 a week line could not be read (the message
// names the week number). Only a return of 0 changes the table. The
// "ERROR" lines always go to standard output, the "WARNING" lines only with
// `Tilleggsbryter` on.
[[nodiscard]] int LesEnminFil(std::string_view navn, std::int32_t N, std::span<float> tabell);

}  // namespace vardolin
