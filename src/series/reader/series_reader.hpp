// Reading one series object of an HDF5 series archive, the series log
// "log_tSer.log" of fetch errors, and the header copy of a series object.
//
// Series object in a file: a rank-1 dataset of 8-byte reals (the values) with
// text attributes (TS_name, TS_id, measurement_unit, TS_object_type,
// point_tx, TS_start_time, TS_time_axis_step_size, Last_updated_utc); a
// change-point series (121) has a sibling dataset "<name>_TS_time_axis_steps"
// of 8-byte integers, the start of each change point in seconds since 1970.
//
// Process-wide state: the series log (first-use flag and unit), owned by this
// module; tests call reset_series_log().
#pragma once

#include "series/catalog/tidsserie.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vardolin {

// Name of the series log in the working folder.
inline constexpr std::string_view kSeriesLogName = "log_tSer.log";

// The state of the series log.
struct SeriesLogState {
  bool first_use = true;
  int unit = 0;  // 0 when the open failed (nothing is written then)
};
SeriesLogState& series_log_state();
// Tests: closes the log and forgets its state.
void reset_series_log();

// "group/name" with the blanks at the ends dropped; the name alone when the
// group is empty or "/".
std::string series_object_path(std::string_view group, std::string_view name);

// Reads a whole-number text (optional sign, digits only, blanks at the ends
// ignored). False, with `value` unchanged, for anything else.
[[nodiscard]] bool parse_integer_text(std::string_view text, std::int64_t& value);

// The same within the 4-byte range.
[[nodiscard]] bool parse_integer_text(std::string_view text, std::int32_t& value);

// True when the name is given, not blank, and names an existing file.
[[nodiscard]] bool series_file_exists(const std::optional<std::string>& name);

// Date of `seconds` since 1970-01-01 00:00: returns the hour of the day
// (1..24) and sets year, month and day.
std::int32_t SekunderTilDato(std::int64_t seconds, std::int32_t& year, std::int32_t& month, std::int32_t& day);

// Reads the object group/name of the file into `series`: attributes to the
// header, for type 121 the change points (hours from the first value, from
// 1), then the values (NSteg = their number); a step left at 0 follows from
// the type (122: 168 / periods of the linked definition). Fields without
// attribute keep their values. Returns 0, or 1 when the object is missing,
// the reading layer fails, or an integer attribute does not hold a whole
// number (for "Last_updated_utc" the text before the first "."). A failure
// stops at once; fields already set stay set.
[[nodiscard]] int LesSerieObjekt(std::string_view file, std::string_view group, std::string_view name,
                                 Tidsserie& series);

// Compares the headers of a and b: Navn 1, Id 2, Enhet 3, TimeStep 4,
// TypeFunk 5, AkkType 6; appends each difference to `difference` (cut to 100
// characters) and leaves the status of the last one found in `status`.
// Returns true when they differ.
bool SammenlignSerier(const Tidsserie& a, const Tidsserie& b, int& status, std::string& difference);

// Opens the series log on its first use with the report flag true; a log
// that cannot be opened is reported once on the console (" cannot open: ").
void AapneSerielogg(bool report);

// Reports a fetch error. With status 0 the two series (when both are given)
// are compared; no difference (or no series) returns false. Otherwise, with
// the report flag true, one line "<message> / <differences> / <status>" is
// written to the series log (opened on first use). Returns true when an error
// was reported (the status says which); never fails.
bool LoggSeriefeil(bool report, int& status, std::optional<std::string_view> message = std::nullopt,
                   const Tidsserie* a = nullptr, const Tidsserie* b = nullptr);

// Copies the header of `source` into `target` (StartTime excepted; for type
// 122 the linked load-period definition is copied into the target's, when
// both links are set); unless header_only is true also NSteg, change points
// and values.
void KopierTidsserie(const Tidsserie& source, Tidsserie& target, std::optional<bool> header_only = std::nullopt);

}  // namespace vardolin
