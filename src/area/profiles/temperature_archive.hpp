// The temperature profile archive: the header TEMPPROFIL_HODE.ARCH of the
// working directory listing one file per profile, the readers and writers of
// those files, and the start-up of the data set's three profile archives.
//
// Messages of these routines are single lines on standard output beginning
// with one blank. Two texts carry the letter a-ring as the byte 229.
#pragma once

#include "area/profiles/profile_archive.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// Name of the temperature header, always in the working directory.
inline constexpr std::string_view kTemperatureHeader = "TEMPPROFIL_HODE.ARCH";

// Creates the three archives when the data set has none and reads them in
// the order load, temperature, power; stops at the first status 1. The
// temperature header's name argument is not used: the header is always
// TEMPPROFIL_HODE.ARCH of the working directory. `uker` is the number of
// weeks the temperature profiles must cover.
[[nodiscard]] int InitProfilarkiver(std::string_view lastfil, std::string_view temperaturfil,
                                    std::string_view effektfil, Profilarkiver& arkiver, std::int32_t uker);

// Reads the header and every listed profile (names beginning "CHP_" are
// skipped; others must end in ".ARCH") into a new temperature archive that
// replaces `arkiv`. A profile with fewer values than `uker` is extended by
// repeating its values of one year earlier; one that holds less than a year
// of its resolution cannot be extended and is refused. A missing header is
// an empty archive. Status 1 after one message line on every failure.
[[nodiscard]] int LesTemperaturarkiv(std::unique_ptr<Profilarkiv>& arkiv, std::int32_t uker);

// Reads the profile file `filnavn` (which must be listed in the header):
// name, resolution and values. Status 0; 1 when not listed or the file is
// missing; 3 when the first line or a value cannot be read.
[[nodiscard]] int LesTemperaturprofil(std::string_view filnavn, std::int32_t& antall, std::vector<float>& verdier,
                                      std::string& opplosning, std::string& navn);

// Reads the values of a listed profile file into `verdier` (at most its
// size). Status as LesTemperaturprofil; 3 also when the file holds more
// values than `verdier` can take.
[[nodiscard]] int LesTemperaturverdier(std::string_view filnavn, std::span<float> verdier);

// True when a line of the header begins with the file name.
bool TemperaturprofilRegistrert(std::string_view filnavn);

// Adds the file name to the header (creating the header when absent) unless
// a line already begins with it. The header is rewritten under a temporary
// name and renamed. Status 0; 1 a header line unreadable (the rest is still
// done); 2 the header cannot be written; the open status when it cannot be
// opened.
[[nodiscard]] int RegistrerTemperaturprofil(std::string_view filnavn);

// Writes a profile file (first line: version 1, count, quoted name, quoted
// resolution, comment; then one value a line) under a temporary name renamed
// into place, and registers it. Status 0, the open or write status after a
// message, or the status of RegistrerTemperaturprofil.
[[nodiscard]] int SkrivTemperaturprofil(std::string_view profilnavn, std::string_view filnavn,
                                        std::string_view opplosning, std::span<const float> verdier);

// Copies the values of the first temperature profile whose name equals
// `navn` ignoring case and trailing blanks. Status 1 after the lines " Error:
// Cannot find profile:" + name when absent (values untouched).
[[nodiscard]] int FinnTemperaturprofil(const Profilarkiv& arkiv, std::string_view navn, std::vector<float>& verdier);

// Reads the older layout (a count on line 1, then one fixed-column line per
// profile: name 40, ",", resolution 10, ",", count, comment) and every
// profile file <name>.ARCH into a new archive that replaces `arkiv`; a line
// of a profile file that disagrees with the header gives a warning. Status 1
// when the header is missing or unreadable.
[[nodiscard]] int LesEldreTemperaturarkiv(std::unique_ptr<Profilarkiv>& arkiv);

}  // namespace vardolin
