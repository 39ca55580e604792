// The sequential result files "DELVOL.SEKV" and "PIMAG.SEKV" of the forward
// passes: opening them (each is written under a temporary name in the same
// folder and renamed over the final name when closed, so a shorter run never
// leaves the tail of an older one and a broken run never leaves a half file),
// the header line of module numbers, the weekly records of a sequential week,
// and the close.
//
// Layout (through the formatted-I/O module): the header is 22 blanks, then
// each module number as I6 followed by 3 blanks, 100 numbers to a line;
// further lines start with the numbers. A record is 2 blanks, four I4
// fields each followed by a blank (22 positions, the header's leading
// field), then the values as F9.2, 100 to a line; further lines start with
// the values, so every value stands under its module number.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "util/arrays/real_kinds.hpp"

namespace vardolin {

inline constexpr std::string_view kDelvolFil = "DELVOL.SEKV";
inline constexpr std::string_view kPimagFil = "PIMAG.SEKV";
inline constexpr int kSekvPerLinje = 100;  // values per line of the header and the records

// Statuses beyond those of the file layer (files.hpp).
inline constexpr int kSekvIkkeApen = 1;    // LukkSekvFiler: the units are not those AapneSekvFiler opened
inline constexpr int kSekvForKort = 2;     // SkrivDetsimTillegg: a list is shorter than the counts need

// AapneSekvFiler ("open sequential files"): opens the temporary files of
// "DELVOL.SEKV" (unit1) and "PIMAG.SEKV" (unit2) in `folder` (empty: the
// working folder) on two distinct free units, both empty. Returns 0, or the
// status of the failing open (units then 0, nothing left open). Files open
// from an earlier call are closed without being put in place first.
[[nodiscard]] int AapneSekvFiler(int& unit1, int& unit2, std::string_view folder = {});

// LukkSekvFiler: closes both files and renames each over its final name.
// Returns 0; kSekvIkkeApen when nothing (or other units) was opened; or the
// status of the first failing close or rename (kIoErrClose), in which case
// the temporary files are removed and an old file stays as it was.
[[nodiscard]] int LukkSekvFiler();

// The header of one file: the module of each state position, layout above.
// Returns 0 or the status of the first failing write.
[[nodiscard]] int SkrivSekvHode(int unit, std::span<const std::int32_t> Tilstandsrekkefolge);

// The week layout as SkrivDetsimTillegg reads it.
struct Sekvensiellvisning {
  bool sekvensiell = false;                // the week has sequential time resolution
  std::int32_t antall = 0;                 // a: sequential periods of the week
  std::span<const std::int32_t> timer;     // hours of each sequential period (a values)
};

// SkrivDetsimTillegg ("write detailed results addendum"): the week's
// records of a sequential week. Nothing is written (status 0) when the week
// is not sequential or a < 0. Otherwise, for i = 0..a, a "DELVOL.SEKV" record
// (week, scenario, i, hours up to boundary i, column i + 1 of `delvol`), then
// for i = 1..a a "PIMAG.SEKV" record (week, scenario, i, hours to the end of
// period i, column i of `pimag`). Both arrays hold n values per column at a
// column stride of `rader` (>= n). Returns 0, kSekvForKort (nothing written)
// when the lists are too short for n, a and `rader`, or the status of the
// first failing write.
[[nodiscard]] int SkrivDetsimTillegg(std::int32_t uke, std::int32_t scenario, std::int32_t n,
                                     const Sekvensiellvisning& oppsett, int unit1, int unit2,
                                     std::span<const real4> delvol, std::span<const real4> pimag, std::int32_t rader);

}  // namespace vardolin
