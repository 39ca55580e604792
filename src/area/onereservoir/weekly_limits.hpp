// The weekly limits of an area in the one-reservoir model: highest and
// lowest reservoir content (GWh) and highest and lowest production (GWh per
// week), taken from the area's restriction file ("EMAR", written from the
// watercourse description when missing) or, for an area without a
// watercourse description, from the reservoir and station sizes of the area
// file; then narrowed by the area file's percentage tables when given.
#pragma once

#include "area/records/area_records.hpp"

#include <cstdint>
#include <span>

namespace vardolin {

// Megawatts held a whole week, in GWh: 168 hours / 1000.
inline constexpr float kMWTilGWhPerUke = 0.168F;

// Gives `omraade` its four weekly limit tables for the `uker` weeks of the
// run's calendar (`aar`: the calendar's number of years, passed on to the
// restriction file's writer).
// Without a watercourse description (blank Beskrivelsesfil) the highest
// reservoir is the reservoir size and the highest production the station
// size in every week, the lowest both 0. With one, the restriction file of
// the working directory (EnmagFilnavn of the description) is read; when it
// is missing it is first derived from the description by the hydro
// library's watercourse reader (the regulated-inflow series name, when
// given, is handed on for its mean-inflow correction) and written by
// process 0 under a temporary name, the others waiting at a barrier; the
// calendar start is then set to the area's start year on every process.
// The call is collective in a parallel run. Production is turned into
// energy per week (x 0.168). When block 10 was given, each limit is
// narrowed by its percentage table (reservoir tables of the capacity,
// production tables of 0.168 x the maximum production; upper limits take
// the smaller, lower limits the larger value; an empty table changes
// nothing); the percentage tables themselves stay as read.
// On success the reservoir's weekly limits set (created when absent) holds
// four tables of count `uker`, weeks 1..uker, and status 0 is returned.
// Failures of the file's writer or reader (their message blocks written)
// return their status and leave the set as it was. A missing reservoir
// record is created from its defaults.
[[nodiscard]] int HentEnmagRestriksjoner(std::int32_t uker, std::int32_t aar, Omraade& omraade);

// Narrows `grunnverdier` (weeks 1..n at 0..n-1) with a week table of
// `antall` points (`tabelluker` ascending, `tabellverdier`): week w gets the
// table's value at w (InterpolerUketabell over a cycle of n weeks) when it
// is smaller (modus 1) or larger (any other modus) than the base value, else
// the base value. A table of 0 or fewer points copies the base values.
// `resultat` must hold n entries and may be the base array itself. Cannot
// fail.
void BegrensMedUketabell(std::int32_t n, std::int32_t modus, std::span<const float> grunnverdier,
                         std::int32_t antall, std::span<const std::int32_t> tabelluker,
                         std::span<const float> tabellverdier, std::span<float> resultat);

}  // namespace vardolin
