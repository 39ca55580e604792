// The tool's store of price series in exogenous_prices.h5: one group per
// named series (its name upper-cased) holding one hourly series per simulated
// year and scenario, eight text attributes (SERIE, NPENM, NUKE, NSIM, NSCEN,
// JSTART, JSLUTT, STARTAAR) and misc/PSANN (16 values) and misc/HIST. The
// model's price reader reads the same groups.
#pragma once

#include "series/periods/prisavsnitt.hpp"
#include "skarvel/series/ascii_series.hpp"
#include "util/calendar/calendar.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// Name of the store in the working folder.
inline constexpr std::string_view kPrisLager = "exogenous_prices.h5";

// The group name of a series: the name upper-cased, trailing blanks dropped.
std::string prislager_gruppe(std::string_view series_name);

// The dataset name of simulated year `year` (its historical year) and
// scenario j: the year's digits, and "_" + j when NSCEN is 2 or more.
std::string prislager_serienavn(std::int32_t year, std::int32_t j, std::int32_t NSCEN);

// Week columns of a stored group: column c (1..size) holds the prices of
// week week_of_column[c-1] of the series, or zeros for 0.
// Plain layout: columns JSTART..min(JSLUTT, C) hold their own week.
std::vector<std::int32_t> plain_week_columns(std::int32_t JSTART, std::int32_t JSLUTT, std::int32_t C);

// Calendar layout: weeks JSTART..last laid out from column JSTART on; a
// column whose calendar week number (week_no(column)) is 53 repeats the
// prices of the week before it (the first week when it is the first column)
// and the later weeks move one column on. At most `max_columns` columns.
std::vector<std::int32_t> calendar_week_columns(std::int32_t JSTART, std::int32_t last,
                                                const PArray<std::int32_t, 1>& week_no, std::int32_t max_columns);

// Writes the group `group` of exogenous_prices.h5 from `series`: the old
// group is removed first, then one hourly series (168 values a week for
// every column of the layout, type 125, mean values, TS_id j, unit
// "Unknown", starting on `start`) per simulated year and scenario, the
// attributes (NUKE and JSLUTT = the number of columns), misc/PSANN (16
// values, zeros past the series' own) and misc/HIST. The hours take the price
// of their period by `definition` (a series of one period a week uses the
// whole week). The file is closed at the end. Returns 0; 1 after a console
// line when the series' period count is neither 1 nor that of the
// definition (nothing written), when HIST is shorter than NSIM or the price
// table does not hold the layout's weeks, or when a write fails.
[[nodiscard]] int skriv_prisgruppe(std::string_view group, const SkarvelPrisrekke& series,
                                   const std::vector<std::int32_t>& week_of_column, const DateRecord& start,
                                   Prisavsnitt& definition);

// LagrePrisrekkeH5: stores the series as the group of its upper-cased name
// (replacing a group of that name). Weeks JSTART..JSLUTT stand at their own
// positions in JSLUTT stored weeks; with first_data_year > 0 and the
// calendar-week switch on, the weeks follow that year's calendar (a week 53
// repeats the week before it). The hourly series start on 1 January of
// first_data_year (of STARTAAR when first_data_year is not positive).
// Returns 0; the load-period reader's status when PRISAVSNITT.DATA cannot be
// read; 1 when writing fails (skriv_prisgruppe).
[[nodiscard]] int LagrePrisrekkeH5(std::string_view series_name, const SkarvelPrisrekke& series,
                                   std::int32_t first_data_year);

// LesPrisrekkeH5: loads the group of the upper-cased name into `series`
// (counts from the attributes, HIST and PSANN from misc, prices of weeks
// JSTART..JSLUTT as JSTART..JSLUTT x NSIM*NSCEN; NTIMEN from PRISAVSNITT.DATA,
// or the whole week for a series of one period). Returns 0; the load-period
// reader's status; 1 after a console line naming the file and group when
// the group or its misc group is missing, the counts cannot be held by the
// tool, HIST is shorter than NSIM, or a series cannot be read. The series is
// left as it was unless 0 is returned.
[[nodiscard]] int LesPrisrekkeH5(std::string_view series_name, SkarvelPrisrekke& series);

// KonverterPrisfilTilH5: reads the ASCII price file (the extension "pri"
// added to a name without one) and stores it as LagrePrisrekkeH5 does under
// the file's name. Returns 0; 300 when the file cannot be read (reported);
// else the status of storing.
[[nodiscard]] int KonverterPrisfilTilH5(std::string_view file_name, std::int32_t first_data_year);

}  // namespace vardolin
