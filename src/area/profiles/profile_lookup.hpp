// Profile lookup by name (FinnProfil, the one the market routines call) and
// the maintenance routines of the load and power archives: position,
// update, rolling the years, finding an equal profile, listing and showing.
//
// The maintenance routines choose the table to search by the archive's kind
// (Profilarkiv::Type), never by its file name, and treat an absent table as
// an empty one.
#pragma once

#include "area/profiles/profile_archive.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace vardolin {

// Finds the load or power profile whose 40-character name equals `navn`
// exactly (case counts) and gives its values as a table of columns by parts
// (column index first) and the parts' labels; both arrays are made anew.
// Profiles of at most 168 columns: a columns or parts argument of 0 takes the
// profile's count, other values are kept; profiles of more columns always
// give their own counts and set `lang`. A "WEEK" profile repeats part 1 over
// all parts unless the UkeprofilPerAar switch is on; parts beyond the
// profile's repeat its last copied part with label 0.
// Status 1 without message when the columns asked differ from the profile's
// (the table is still filled); status 1 after the lines " Error: Cannot
// find:" + name when absent (arrays and counts untouched).
[[nodiscard]] int FinnProfil(const Profilarkiv& arkiv, std::string_view navn, std::int32_t& kolonner,
                             std::int32_t& deler, PArray<float, 2>& verdier, PArray<std::int32_t, 1>& etiketter,
                             bool& lang);

// Position 1..AntallProfiler of the first profile named `navn` (40
// characters, exact) in the archive's table (temperature profiles for a
// temperature archive), or -1 when absent or the table is absent.
std::int32_t FinnProfilNr(const Profilarkiv& arkiv, std::string_view navn);

// Replaces the parts of the load/power profile `navn`: with the profile's
// part count, every part's label and its first `kolonner` values; with
// another count the profile takes the given counts and new parts. The values
// are `kolonner` x `deler` (column index first), the labels `deler` long.
// Status 1 (no message) when the profile is absent or the arrays are short.
[[nodiscard]] int OppdaterProfil(Profilarkiv& arkiv, std::string_view navn, std::int32_t kolonner,
                                 std::int32_t deler, std::span<const float> verdier,
                                 std::span<const std::int32_t> etiketter);

// Moves every profile's values one part towards the start (the last part
// keeps its values) and labels the parts forsteEtikett, forsteEtikett + 1, ...
void RullProfilaar(Profilarkiv& arkiv, std::int32_t forsteEtikett);

// The name of the first profile with the same resolution (4 characters), the
// same counts and exactly the same values; blank (40 blanks) when none.
void FinnLikProfil(const Profilarkiv& arkiv, std::string& navn, std::string_view opplosning, std::int32_t kolonner,
                   std::int32_t deler, std::span<const float> verdier);

// Writes the list of the archive's profiles (position, name, resolution) to
// standard output.
void ListProfiler(const Profilarkiv& arkiv);

// Writes the values of the profile `navn` to standard output: a load/power
// profile in groups of five parts, or with `temperatur` a temperature
// profile one value a line. Status 1 (nothing written) when absent.
[[nodiscard]] int VisProfil(const Profilarkiv& arkiv, std::string_view navn, bool temperatur = false);

}  // namespace vardolin
