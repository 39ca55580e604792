// Writing series objects into HDF5 series files through the result-file
// interface, in the layout the series lookup and the series object reader
// take in: a rank-1 dataset of 8-byte reals (the values) carrying nine text
// attributes in this order: "TS_name", "TS_id", "Last_updated_utc",
// "measurement_unit", "point_tx", "TS_start_time", "TS_start_time_human",
// "TS_time_axis_step_size", "TS_object_type"; a change-point series (121)
// gets the sibling dataset "<name>_TS_time_axis_steps" (8-byte integers, the
// start of each change point in seconds); the first period-fixed series (122)
// of a file makes the root group "PRISAVSNITT.DATA" from its load-period
// definition. Times are whole seconds since 1970-01-01 00:00 (midnight of a
// date, no time zone; earlier dates are negative), held in 64 bits.
//
// A file written here stays open in the writing layer; closing it
// (resfile_close) is the caller's task.
#pragma once

#include "series/catalog/tidsserie.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// Seconds from 1970-01-01 00:00 to midnight of the date (negative before
// 1970). False, with `seconds` unchanged, for a date that does not exist.
[[nodiscard]] bool date_to_series_seconds(std::int32_t year, std::int32_t month, std::int32_t day,
                                          std::int64_t& seconds);

// The 10-character text of "TS_start_time_human": the year in four
// positions, ".", the month in two, ".", the day in two, each right-justified
// with blanks (5 March 2021 gives "2021. 3. 5").
std::string series_human_date(std::int32_t year, std::int32_t month, std::int32_t day);

// Writes `series` as the object group/name of `file` (created when missing),
// replacing an object of that name and its old time-axis dataset. The start
// date is (year, month, day): a missing year is the current year (TODAY, so
// 2020 in test mode), a missing month or day is 1. The unit: when `unit` is
// given and blank it is set to "Unknown" (the caller sees the change) and
// written so; when it is missing "Unknown" is written. A type-122 series
// without a load-period definition, written to a file without the
// load-period group, prints " feil" and is written without the group.
// Reads only Navn, Id, TypeFunk, AkkType, Steg, Val and (122) Prisavsn.
// Returns 0; 1 when a start date does not exist (nothing written) or a write
// fails (the rest of the call is skipped; what was written stays).
[[nodiscard]] int SkrivTidsserie(std::string_view file, std::string_view group, std::string_view name,
                                 const Tidsserie& series, std::optional<std::int32_t> year = std::nullopt,
                                 std::optional<std::int32_t> month = std::nullopt,
                                 std::optional<std::int32_t> day = std::nullopt, std::string* unit = nullptr);

// Resets a written series: Navn and Enhet "dummy"; Id, the update date,
// TimeStep, TypeFunk, AkkType and NSteg 0; Steg and Val released.
void reset_written_series(Tidsserie& series);

// Writes a series set: the group path/set (path empty: the set at the root)
// is removed with everything below it and made anew with the text attributes
// "NAAR", "STAAR", "NUKE" (JSLUTT - JSTART + 1), "JSTART", "JSLUTT", "NSIM"
// (NAAR NSCEN) and "NSCEN", in this order; under it one series object per
// year y = STAAR..STAAR+NAAR-1 and scenario j, named y, or y_j when NSCEN is
// 2 or more, written by SkrivTidsserie with the start 1 January y and the
// entry's own unit. `table` holds NAAR + 1 entries per scenario, scenario
// after scenario (entry i of scenario j is year i); entries 1..NAAR of each
// are written, and reset after writing when `release` is true. A failing
// entry does not stop the others.
// Returns 0; 1 when an entry failed, or, with nothing written, when the
// table is shorter than NSCEN (NAAR + 1) entries (NAAR and NSCEN at least 1).
[[nodiscard]] int SkrivTidsseriesett(std::int32_t JSTART, std::int32_t JSLUTT, std::int32_t STAAR,
                                     std::int32_t NAAR, std::int32_t NSCEN, std::string_view file,
                                     std::string_view path, std::string_view set_name,
                                     std::span<Tidsserie> table, std::optional<bool> release = std::nullopt);

}  // namespace vardolin
