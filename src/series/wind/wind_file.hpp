// Wind-series files: the wind energy of one park (or one area) for a run of
// historical weather years, as a direct-access file of equal records,
// little-endian 4-byte integers and reals.
//
// Record 1, the header (36 bytes used): number of historical years, first
// historical year, N (week slots of the file's period), first and last week
// held, two reserved integers (written as 1), the resolution code (1 weekly,
// 2 daily, 3 hourly) and the four characters "VIND". Records 2 .. years + 1
// hold one historical year each: the V values of every week from the first
// week held to the last (hour fastest, then day, then week), where V is the
// values of a week of the resolution (1, 7 or 168). The record length is
// 4 V N bytes, so a weekly file needs N >= 9 for its header.
//
// Arrays of values are kept with the value of the day fastest, then the day,
// the week and the year: element (v, d, w, y) of a (V, D, W, Y) array is
// values[(v - 1) + V ((d - 1) + D ((w - 1) + W (y - 1)))].
//
// Every routine closes the units it opened before it returns.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// Width of a wind-series file name in records and messages.
inline constexpr std::size_t kWindFileNameWidth = 60;
// Bytes of the header record that carry data.
inline constexpr int kWindHeaderBytes = 36;
// The mark that closes the header.
inline constexpr std::string_view kWindMark = "VIND";
// Default extension of a wind-series file that is written.
inline constexpr std::string_view kWindFileExtension = "V30";

// Statuses of the wind-series file readers.
inline constexpr int kWindFileShort = 1;      // header, record or coverage fault
inline constexpr int kWindFileFirstYear = 2;  // data set's first year before the file's
inline constexpr int kWindFileFirstWeek = 3;  // data period starts before the file's first week
inline constexpr int kWindFileOpen = 4;       // the file cannot be opened

// The header of a wind-series file as the reader hands it back.
struct VindfilHode {
  std::int32_t AntAar = 0;        // number of historical years (data records)
  std::int32_t ForsteAar = 0;     // calendar year of data record 1
  std::int32_t VerdierPerDag = 0;  // from the resolution code: 1, 1 or 24
  std::int32_t DagerPerUke = 0;    // from the resolution code: 1, 7 or 7
  std::int32_t N = 0;             // week slots of the file's period
  std::int32_t ForsteUke = 0;     // first week held
  std::int32_t SisteUke = 0;      // last week held
  std::int32_t Reserve1 = 0;
  std::int32_t Reserve2 = 0;
  std::int32_t Opplosningskode = 0;  // 1 weekly, 2 daily, 3 hourly
  std::string Merke;              // the four-character mark
};

// The file name without trailing blanks, padded to the 60 characters of its
// field when shorter (never cut), as the messages show it.
std::string wind_file_field(std::string_view file_name);

// Values per day and days per week of a resolution code (1 -> 1, 1;
// 2 -> 1, 7; 3 -> 24, 7). False for any other code (the outputs untouched).
bool wind_resolution(std::int32_t code, std::int32_t& values_per_day, std::int32_t& days_per_week);

// Reads the header of `file_name` (trailing blanks ignored). Returns 0 with
// `header` filled; 4 when the file cannot be opened (after the line
// " Feil ved }pning av filen " and the name in 60 characters); 1 when the
// header record cannot be read, the resolution code is not 1, 2 or 3, or
// the sizes cannot describe a file (years below 0, N below 1, first week
// below 1, last week above N or before the first week, records beyond 2 GB):
// the items 1 to 7 of `header` are then 0 and one line names the file.
[[nodiscard]] int LesVindfilHode(std::string_view file_name, VindfilHode& header);

// Reads the whole file: on return values_per_day, days_per_week, N and years
// hold the file's; `values` receives, as a (V, D, N, years) array, the week
// slots first..last of every year (the other slots 0). Returns 0; the
// header's status; 1 (with a line naming the file) when `values` is smaller
// than the file's array, the file cannot be opened for its data records, or
// a data record cannot be read, which also catches a file cut short.
[[nodiscard]] int LesVindfilData(std::string_view file_name, std::int32_t& values_per_day,
                                 std::int32_t& days_per_week, std::int32_t& N, std::int32_t& years,
                                 std::span<float> values);

// The data set's side of a wind-series read: wanted resolution and shape,
// historical years and data period.
struct VindfilOnske {
  std::int32_t Opplosningskode = 1;  // wanted resolution: 1 weekly, 2 daily, 3 hourly
  std::int32_t VerdierPerDag = 1;    // must match the code (1, 1, 24)
  std::int32_t DagerPerUke = 1;      // must match the code (1, 7, 7)
  std::int32_t Uker = 0;             // wanted weeks per year
  std::int32_t AntAar = 0;           // data set's historical years
  std::int32_t ForsteAar = 0;        // data set's first historical year
};

// Reads `file_name` into `result`, a (V, D, wanted weeks, data-set years)
// array of the wanted resolution, for the data set's years, converting the
// resolution (week sums, day sums, or a week or a day spread evenly over
// its days or hours) and extending the file's weeks by the weeks 52 earlier
// of the next data-set year (the last year taking year 1).
// `start` and `end` are the data period: when either is negative both lose
// their signs, and a start before the file's first week is then raised to
// it after a control report on standard output. `file_code` receives the
// file's resolution code.
// Returns 0; 4 (open) and 1 (header, data) as the readers above; after the
// coverage report (nothing written to `result`): 1 when the file has fewer
// years than the data set or they end too early, else 2 when the data set
// begins before the file, else 3 when the data period starts before the
// file's first week; 1 with a line naming the file, nothing written, when
// more weeks are wanted than the file holds while it holds fewer than 52,
// when the shape does not match the wanted code or `result` is too small.
// A wanted code other than 1 to 3 converts nothing and returns 0.
[[nodiscard]] int LesVindfil(std::string_view file_name, const VindfilOnske& wanted, std::int32_t& start,
                             std::int32_t& end, std::span<float> result, std::int32_t& file_code);

// Writes a weekly wind-series file: header (years, first_year, N, first and
// last week, 1, 1, code 1, "VIND") and one record per year with the values
// of weeks first..last of column y of `values` (N x years, column y at
// values[(y - 1) N]). A blank `file_name` is replaced by `series_name`, with
// the extension "V30" when it has none; the name used is written back.
// The file is written under a temporary name in the same folder and renamed
// over the target only when complete; on a failure the temporary file is
// removed and nothing stays open.
// Returns 0, or 1 after the message block of the failure (open; header,
// "Blokk 1, serieinformasjon", which N below 9 always gives; a year record,
// "Blokk" and its record number; or the rename, reported as an open
// failure); 1 without a message when the sizes do not fit (years below 0,
// first week below 1, last week above N or before the first, `values`
// shorter than N x years).
[[nodiscard]] int SkrivVindfil(std::int32_t years, std::int32_t first_year, std::int32_t N, std::int32_t first_week,
                               std::int32_t last_week, std::span<const float> values, std::string_view series_name,
                               std::string& file_name);

}  // namespace vardolin
