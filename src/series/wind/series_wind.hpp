// The power series of the wind parks, read from the wind archive
// "wind_data.h5" (a root group per park, one member per historical year) or,
// only when that file does not exist, from "historical.h5" (the object
// "WIND/<park>"), and handed back as one block of values per historical
// year at week, day or hour resolution.
//
// Output block: 4-byte reals with indexes (value of the day 1..V, day
// 1..D, week 1..W, year 1..N), the first fastest: element (v, d, w, n) is
// values[(v - 1) + V ((d - 1) + D ((w - 1) + W (n - 1)))]. The caller sizes
// it. Resolution codes: 1 week (V = 1, D = 1), 2 day (V = 1, D = 7), 3 hour
// (V = 24, D = 7).
//
// Process-wide state: the calendar-alignment switch that the series linking
// step of the hydro data sets (its run flag and the ISO-week calendar switch
// both on); off until set. Tests call set_wind_calendar_alignment(false).
#pragma once

#include "series/wind/wind_parks.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace vardolin {

// The calendar-alignment switch: when on, wind series are fetched with
// conversion code 3, else 0.
void set_wind_calendar_alignment(bool on);
bool wind_calendar_alignment();

// Statuses of the wind readers besides the fetch's own.
inline constexpr int kWindParkMissing = 10;

// Reads the series of one wind park for the historical years F..F+N-1 into
// `values` (V x D x W x N, see above), in this order: lookup (the park name,
// cut to 60 characters and upper-cased, in "wind_data.h5" at the root, or
// when that file does not exist in "historical.h5" group "WIND"); fetch of K
// = min(weeks on file, W) weeks per year; hourly spread and week or day sums
// (Kopier_val) or hour values; continuation up to W weeks when K < W (each
// further block of up to 52 weeks of year e is taken from weeks K - 51 ..
// of year e + r, the years wrapping round); coverage check; for LesVindkraft
// the factor periods (weeks w0..end of period i multiplied by its factor
// unless it is exactly 1.0; ends beyond W stop at W; weeks after the last
// end keep their values). `resolution` receives the "OPPLOSNING" attribute
// of the park and is unchanged when the park has none.
// A negative R or S asks for the lenient check: R' = |R|, raised to the
// first week on file J1 (with a control block on standard output) when it
// lies before it. Returns 0, or:
//   10  the park was not found (the lookup's line, then " error: Wanted wind
//       park does not exist: <name>"); nothing written;
//    1  fewer years on file than N, or the data set's last year after the
//       file's last; also (nothing written, one line naming the park) when
//       fewer than 52 weeks are on file and the series would have to be
//       continued, and for a resolution code other than 1 to 3, code 3
//       with V D other than 168, a V, D pair Kopier_val cannot form, W < 1,
//       N < 0 or a block shorter than V D W N;
//    2  the data set's first year before the file's first;
//    3  the first week R' before J1;
//   other  the fetch's status (4 also prints "Finner ikke filen: <name>" in
//       LesVindkraft).
// Statuses 1 to 3 of the coverage check print the error block and leave
// the copied and continued values without factors.
[[nodiscard]] int LesVindkraft(std::string_view park, const VindFaktorer* factors, std::int32_t code,
                               std::int32_t V, std::int32_t D, std::int32_t W, std::int32_t F, std::int32_t R,
                               std::int32_t S, std::int32_t N, std::span<float> values, std::int32_t& resolution);

// The same read without factor periods and without the not-found block.
[[nodiscard]] int LesVindserie(std::string_view park, std::int32_t code, std::int32_t V, std::int32_t D,
                               std::int32_t W, std::int32_t N, std::int32_t F, std::int32_t R, std::int32_t S,
                               std::span<float> values, std::int32_t& resolution);

// Hourly values (168 a week, W weeks, 8-byte reals) into W weeks of the
// output (V x D values a week, 4-byte reals): V = 1, D = 1 the week's sum;
// V = 1, D = 2..7 D day sums (hours 24(j - 1) + 1 .. 24j); V = 24, D = 7 the
// hours themselves. Sums are formed in 8-byte reals. Returns 0; 1 for any
// other pair (the line " Error: Kopier_val@MVind_TS: Output resolution must
// be week, day or hour" once, nothing written) or arrays too short for W
// weeks.
[[nodiscard]] int Kopier_val(std::int32_t W, std::int32_t D, std::int32_t V, std::span<const double> hourly,
                             std::span<float> values);

}  // namespace vardolin
