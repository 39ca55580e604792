// Three small services of the program family: the control-file reader
// (READ_CONTROL_FILE), the time-resolution table that stretches a short
// series over a horizon of weeks (RESOLUTION_PERIODS) and the default
// extension of a result file (SET_RESULT_EXTENSION). None of them writes to
// the console; they report through their status only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "util/arrays/parray.hpp"

namespace vardolin {

// Name, default extension and record length of the run's control file.
inline constexpr std::string_view kControlFileName = "STYREFIL-PB027";
inline constexpr std::string_view kControlFileExtension = "YRK";
inline constexpr int kControlRecordBytes = 2048;

// Periods per week and per year of a resolution keyword: the first four
// characters of `keyword`, upper-cased: "HOUR" 168/8736, "DAY " 7/364,
// "WEEK" 1/52. False for any other keyword.
bool resolution_of(std::string_view keyword, int& per_week, int& per_year);

// The period table of `weeks` weeks at the keyword's resolution:
// periods = per_week * weeks (0 when negative); table is released and
// allocated with that many elements (1-based), all 0; the first `count`
// values are copied (never more than the table or `values` holds); the rest
// repeats the values of one year (per_year periods) earlier, so a year of
// values fills any horizon. Elements with nothing a year earlier stay 0.
// status 0, or 1 for an unknown keyword (then nothing is changed).
// T is a 4-byte element type (float or int32_t); values are copied as they are.
template <class T>
void RESOLUTION_PERIODS(int weeks, int count, std::span<const T> values, int& periods,
                        PArray<T, 1>& table, std::string_view keyword, int& status);

// Reads the control file "STYREFIL-PB027.YRK" of the working directory
// (direct access, records of 2048 bytes): record 2 (an integer, a logical),
// record 10 (two integers), and when needed record 1 (five integers, two
// texts of 60 characters and `text`, whose width is the caller's). Both
// values end as the second integer of record 10 when the stored-cut flag is
// set, else 0; `text` gets the eighth item of record 1 when record 1 is read,
// else blanks. status 0 success, 1 the file cannot be opened, 2 a record
// cannot be read. The file is closed on every way out.
void READ_CONTROL_FILE(std::int32_t& value, std::int32_t& second_value, std::span<char> text,
                       int& status);

// Gives `file_name` its default extension, only when it has none
// (BUILD_FILENAME): "SIMT" for fewer than two areas or an area number of 0
// or less, else "OM" and the area number in two digits with a leading zero
// ("OM07"; a number above 99 gives "OM**"). Never fails.
void SET_RESULT_EXTENSION(int number_of_areas, int area_number, std::string& file_name);

}  // namespace vardolin
