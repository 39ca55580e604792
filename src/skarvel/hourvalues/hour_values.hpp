// Conversions between the tool's price series (one price per load period
// and week) and the hour-value file, a plain text file with one record per
// hour of the series' weeks holding the hour's value of every simulated year
// and scenario, so that prices can be made or edited hour by hour outside
// the tool.
//
// The hour-value file: record 1 " JSTART, JSLUTT, NSIM, NSCEN, 24, type
// (1 serial, 0 parallel), first historical year, 9.0," (I4 fields and F5.1,
// each followed by ",") and a text; record 2 the NSIM historical years (I4
// and ","); record 3 a text; then for each week, day 1..7 and hour 1..24
// one record of the NSIM x NSCEN values (F20.10 and ","), scenario by
// scenario with the simulated years inside each: file column
// (scenario - 1) x NSIM + year. A record of more than 1000 values goes on
// over further lines of 1000 (without the leading blank). Separators are
// always "," and ".".
#pragma once

#include "price/pricefile/separators.hpp"
#include "series/periods/prisavsnitt.hpp"
#include "skarvel/series/ascii_series.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// The load period of each of the 168 hours of the week (hour 24 (day - 1) +
// hour of day), laid out from the definition's sequential periods in order.
std::array<std::int32_t, kHoursPerWeek> timetabell(const Prisavsnitt& definition);

// The lines of the hour-value file of `series` (prices by the hour table
// of `definition`). Fails (false, nothing made) when the series' period
// count differs from the definition's.
bool timeverdi_linjer(const SkarvelPrisrekke& series, const Prisavsnitt& definition, std::vector<std::string>& lines);

// Writes the hour-value file of `series` as `file_name`, under a temporary
// name in the same folder renamed into place when complete. Returns 0; 1
// after the console line " Feil ved lesing av filen:<name>" when the series'
// periods differ from the definition's (nothing written) or the file cannot
// be written (an existing file is left as it was).
[[nodiscard]] int skriv_timeverdifil(std::string_view file_name, const SkarvelPrisrekke& series,
                                     const Prisavsnitt& definition);

// Reads the hour-value file `file_name` and fills `series` with the mean of
// each load period's hours per week (periods of `definition`), in the
// series' own order (series (year - 1) x NSCEN + scenario), NTIMEN from the
// definition, PSANN 1/NSCEN, SERIE from the type, STARTAAR the first
// historical year, NUKE the number of weeks. Returns 0; 1 after the console
// line " Feil ved lesing av filen:<name>" when the file cannot be opened or
// read (wrong count or form, end of file), or its counts lie outside what
// the tool holds (weeks 1..1309, 650 years, 16 scenarios); `series` is then
// left as it was. The file is closed on every return.
[[nodiscard]] int les_timeverdifil(std::string_view file_name, const Prisavsnitt& definition,
                                   SkarvelPrisrekke& series);

// TimeverdierTilPrisavsnitt: asks for the hour-value file ("Pristime.csv")
// and the new series' name ("Prisavsnitt.csv"), converts and stores the
// result with LagrePrisrekke (head with two general texts and three YRK
// variables). Reports its failures on the console (an hour-value file that
// cannot be read also as a refused answer, see flex_refuse_batch_answer)
// and returns 1 after one, else 0.
[[nodiscard]] int TimeverdierTilPrisavsnitt(SeparatorPair pair);

// PrisavsnittTilTimeverdier: asks for an existing ASCII series
// ("Prisavsnitt.csv"; in transfer mode, control 1, the name `series_name`)
// and the hour-value file to write ("Pristime.csv"), and writes it. Reports
// its failures on the console (a series that cannot be read also as a
// refused answer) and returns 1 after one, else 0.
[[nodiscard]] int PrisavsnittTilTimeverdier(SeparatorPair pair, std::string_view series_name, std::int32_t control);

}  // namespace vardolin
