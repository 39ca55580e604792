// The inflow-model parameter file "orvandel.CPAR" and its standard file
// "Std_orvandel.CPAR".
//
// "orvandel.CPAR" is read list-directed in five reads, each starting on a
// new line (text after the values of a line is ignored):
//   1. NPRBRUK, the number of principal components of the residual noise
//      that are discretised (0..NSER; outside: min(NSER, 3));
//   2. NRSTKOM(1..NPRBRUK), the discrete values of each component (at
//      least 2; smaller: 2);
//   3. NSESONG, the number of seasons (at least 1);
//   4. Sesongslutt(0..NSESONG): the first week of season 1, then the last
//      week of every season; a negative end marks the season in Nullsesong
//      (its lag matrix is zero) and is stored as its absolute value;
//   5. the simulation line: naarsim, a random-start value, IKLIPP, -1.
// A missing file or a line that cannot be read gives the standard values
// (3; 3, 2, 2; 1; 0, 0; 0, 0, 1, -1) and writes the standard file. A file
// that ends after line 4, or whose simulation line does not end with -1,
// keeps lines 1 to 4 and takes the standard simulation line.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "util/arrays/parray.hpp"

namespace vardolin {

// The simulation line: years to simulate (naarsim), random-start value
// (kept, unused), IKLIPP (non-zero: noise corrected against negative
// inflows), end mark -1.
using Simuleringslinje = std::array<std::int32_t, 4>;

// Limits of the noise arrays of the fit: alternatives per season and
// discrete values per component.
inline constexpr std::int32_t kMaksStoyalternativ = 1500;
inline constexpr std::int32_t kMaksKomponentverdier = 30;

// The standard simulation line 0, 0, 1, -1.
void StdSimuleringsparametre(Simuleringslinje& Simuleringsparametre);

// Sets every parameter to its standard value (NPRBRUK 3, NRSTKOM 3, 2, 2,
// NSESONG 1, Sesongslutt 0, 0, the standard simulation line) and writes the
// standard file under the first 30 characters of `std_filnavn` (written
// under a temporary name, then renamed over an old file). Nullsesong is not
// touched. NRSTKOM needs room for elements 1..3 and Sesongslutt for 0..1.
// Returns the status of the open (0 when the file was written; a failed
// write or rename counts as a failure, 38).
[[nodiscard]] int SkrivStdTilsigsparametre(std::string_view std_filnavn, std::int32_t& NPRBRUK,
                                           PArray<std::int32_t, 1>& NRSTKOM, PArray<std::int32_t, 1>& Sesongslutt,
                                           std::int32_t& NSESONG, Simuleringslinje& Simuleringsparametre);

// Reads the parameter file `filnavn` for a fit of NSER series (rules above;
// messages on the console). NRSTKOM has room for 1..max(NSER, 3),
// Sesongslutt for 0..NUKE and Nullsesong for 1..NUKE (the caller allocates
// them). `open_status` gets the status of the open of the parameter file.
// Returns 0, or 1 (after a console message) when the values read do not fit
// the fit's arrays: more seasons than Sesongslutt holds, more than
// kMaksKomponentverdier values for a component, or a product of the counts
// above kMaksStoyalternativ alternatives. A faulty or missing file is no
// failure (standard values).
[[nodiscard]] int LesTilsigsparametre(std::string_view filnavn, std::string_view std_filnavn, std::int32_t NSER,
                                      std::int32_t& NPRBRUK, PArray<std::int32_t, 1>& NRSTKOM,
                                      PArray<std::int32_t, 1>& Sesongslutt, std::int32_t& NSESONG,
                                      PArray<std::int32_t, 1>& Nullsesong, Simuleringslinje& Simuleringsparametre,
                                      int& open_status);

}  // namespace vardolin
