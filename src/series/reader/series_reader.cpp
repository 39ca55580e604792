// Series object reader, series log and header copy.
#include "series/reader/series_reader.hpp"

#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_group.hpp"
#include "util/calendar/calendar.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <limits>
#include <vector>

namespace vardolin {

namespace {

// Attribute values and the difference text are at most 100 characters.
constexpr std::size_t kTextWidth = 100;

std::string cut100(std::string text) {
  if (text.size() > kTextWidth) text.resize(kTextWidth);
  return text;
}

// The group as the reading layer takes it: "/" for the root.
std::string layer_group(std::string_view group) {
  const std::string_view g = trimmed_both(group);
  return g.empty() ? std::string("/") : std::string(g);
}

}  // namespace

SeriesLogState& series_log_state() {
  static SeriesLogState state;
  return state;
}

// Resetting the state sets first_use again, so the next reported error opens the log anew with
// "REPLACE" and the earlier content is lost. Only a positive unit is closed, since 0 means that no
// log is open.
void reset_series_log() {
  SeriesLogState& state = series_log_state();
  if (state.unit > 0) (void)CLOSE_UNIT(state.unit);
  state = SeriesLogState{};
}

std::string series_object_path(std::string_view group, std::string_view name) {
  const std::string_view g = trimmed_both(group);
  const std::string_view n = trimmed_both(name);
  if (g.empty() || g == "/") return std::string(n);
  // Slashes at the end of the group are dropped before one is added, so "a/b/" with "x" gives
  // "a/b/x", the same path as "a/b" with "x".
  std::string path(g);
  while (!path.empty() && path.back() == '/') path.pop_back();
  path += '/';
  path += n;
  return path;
}

bool parse_integer_text(std::string_view text, std::int64_t& value) {
  std::string_view t = trimmed_both(text);
  // std::from_chars accepts a leading minus but not a plus, so the plus is removed first. A text
  // of only "+" is then empty and is refused.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return false;
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The end check refuses texts that merely begin with a number, such as "12.5", where parsing
  // stops at the point. A number too large for 64 bits is refused through ec. The caller's value
  // is written only after both checks.
  if (ec != std::errc() || end != t.data() + t.size()) return false;
  value = v;
  return true;
}

bool parse_integer_text(std::string_view text, std::int32_t& value) {
  std::int64_t v = 0;
  if (!parse_integer_text(text, v)) return false;
  // The range is checked while the number is still 64 bits wide, because the cast below would
  // otherwise change it silently: 2147483648 is refused, 2147483647 passes.
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

bool series_file_exists(const std::optional<std::string>& name) {
  if (!name || TRIMLEN(*name) == 0) return false;
  // With an error code the query does not throw on a file system error; such a path simply counts
  // as not existing. A folder of that name does not count either.
  std::error_code ec;
  return std::filesystem::is_regular_file(os_path(*name), ec);
}

std::int32_t SekunderTilDato(std::int64_t seconds, std::int32_t& year, std::int32_t& month, std::int32_t& day) {
  std::int32_t hour = 0;
  // Counting starts at hour 1 because hours of the day run from 1 to 24. For 90000 seconds, 25
  // whole hours are added, giving hour 2 on 2 January 1970; minutes and seconds left over are
  // dropped.
  ADD_HOURS8(1970, 1, 1, 1, year, month, day, hour, seconds / 3600);
  return hour;
}

// Works in the order attributes, change points, values, step, since the later stages depend on the
// type and start time found in the attributes. Val and NSteg are replaced only once the values
// have been read and checked, so after a failure the header may be new while the values are still
// the old ones.
int LesSerieObjekt(std::string_view file, std::string_view group, std::string_view name, Tidsserie& series) {
  const std::string path = series_object_path(group, name);
  if (!h5r_object_exists(file, path)) return 1;
  const std::string g = layer_group(group);
  const std::string n(trimmed_both(name));
  std::vector<H5Attribute> attributes;
  const int count = h5r_read_attributes(file, g, n, attributes);
  if (h5r_failed() || count < 0) return 1;

  bool have_start = false;
  bool step_read = false;
  std::int64_t start_seconds = 0;
  for (const H5Attribute& a : attributes) {
    const std::string attribute(trimmed(a.name));
    const std::string value = cut100(std::string(trimmed(a.value)));
    // The change points are taken from the sibling dataset further down, so an attribute of this
    // name is passed over.
    if (attribute == "TS_time_axis_steps") continue;
    if (attribute == "TS_name") {
      series.Navn = value;
    } else if (attribute == "measurement_unit") {
      series.Enhet = value;
    } else if (attribute == "TS_id") {
      if (!parse_integer_text(value, series.Id)) return 1;
    } else if (attribute == "TS_object_type") {
      if (!parse_integer_text(value, series.TypeFunk)) return 1;
    } else if (attribute == "TS_time_axis_step_size") {
      std::int32_t seconds = 0;
      if (!parse_integer_text(value, seconds)) return 1;
      // Whole hours only: 604800 seconds give 168, while anything under 3600 gives 0 and is then
      // treated below like a step that was not stated.
      series.TimeStep = seconds / 3600;
      step_read = true;
    } else if (attribute == "point_tx") {
      // Only the exact text "average" means a mean; any other value is taken as a sum.
      series.AkkType = value == "average" ? kAkkMean : kAkkSum;
    } else if (attribute == "TS_start_time") {
      if (!parse_integer_text(value, start_seconds)) return 1;
      have_start = true;
      series.StartTime = SekunderTilDato(start_seconds, series.StartAar, series.StartMnd, series.StartDag);
    } else if (attribute == "Last_updated_utc") {
      // Without a point, find returns npos and substr takes the whole text, so both "86400" and
      // "86400.25" are read as 86400.
      const std::size_t dot = value.find('.');
      std::int64_t seconds = 0;
      if (!parse_integer_text(std::string_view(value).substr(0, dot), seconds)) return 1;
      (void)SekunderTilDato(seconds, series.OppdatertAar, series.OppdatertMnd, series.OppdatertDag);
    }
  }

  // This waits until the attribute loop is done, because attributes may come in any order and both
  // the type and the start time are needed. If the type attribute is absent, the type the caller
  // left in the series decides.
  if (series.TypeFunk == kTypeFlexible) {
    PArray<std::int64_t, 1> times;
    const int status = h5r_read_i8_1d(file, g, n + "_TS_time_axis_steps", times);
    if (h5r_failed() || status != 0) return 1;
    // Without a start time the first change point is the origin.
    const std::int64_t origin = have_start ? start_seconds : (times.size() > 0 ? times(1) : 0);
    std::vector<std::int32_t> steps(static_cast<std::size_t>(times.size()), 0);
    for (std::int64_t i = 1; i <= times.size(); ++i) {
      // Change points become 1-based hours counted from the origin: a point 7200 seconds after it
      // gives 7200 / 3600 + 1 = 3. The sum is made in 64 bits and checked before it is narrowed to
      // the 4-byte step.
      const std::int64_t hour = (times(static_cast<std::int32_t>(i)) - origin) / 3600 + 1;
      if (hour < std::numeric_limits<std::int32_t>::min() || hour > std::numeric_limits<std::int32_t>::max())
        return 1;
      steps[static_cast<std::size_t>(i - 1)] = static_cast<std::int32_t>(hour);
    }
    series.Steg = std::move(steps);
  }

  PArray<double, 1> values;
  const int status = h5r_read_r8_1d(file, g, n, values);
  if (h5r_failed() || status != 0) return 1;
  // A value that is not a finite number would pass through the inflow
  // statistics into the fit and the LPs: it is refused here, by its place.
  const auto bad = std::find_if(values.begin(), values.end(), [](double v) { return !std::isfinite(v); });
  if (bad != values.end()) {
    console_write_line(" Error: value " + std::to_string(bad - values.begin() + 1) + " of series " + n + " in " +
                       std::string(trimmed(file)) + " is not a finite number");
    return 1;
  }
  series.Val.assign(values.begin(), values.end());
  series.NSteg = static_cast<std::int32_t>(series.Val.size());

  // A step the object does not state follows from its type.
  if (!step_read || series.TimeStep == 0) {
    switch (series.TypeFunk) {
      case kTypePeriods:
        // A linked definition with 168 periods gives a step of 1 hour, one with a single period
        // gives 168. The test for at least one period also guards the division. Without a usable
        // definition the step ends as 0, not as a leftover value.
        if (series.Prisavsn != nullptr && series.Prisavsn->NPENM >= 1) {
          series.TimeStep = kHoursPerWeek / series.Prisavsn->NPENM;
        } else if (!step_read) {
          series.TimeStep = 0;
        }
        break;
      case kTypeWeekly: series.TimeStep = 168; break;
      case kTypeDaily: series.TimeStep = 24; break;
      case kTypeHourly: series.TimeStep = 1; break;
      default: break;
    }
  }
  return 0;
}

// When the headers agree, status and difference are left untouched, which lets LoggSeriefeil pass
// its own status straight in.
bool SammenlignSerier(const Tidsserie& a, const Tidsserie& b, int& status, std::string& difference) {
  bool differ = false;
  auto append = [&](std::string_view piece, int code) {
    // The new piece goes after what is already there and the whole is cut again, so a late
    // difference can be missing from the text while its code still ends up in status. With both Id
    // and AkkType different, the text is " ID AkkType" and the status 6.
    difference = cut100(std::string(trimmed(difference)) + std::string(piece));
    status = code;
    differ = true;
  };
  if (trimmed(a.Navn) != trimmed(b.Navn))
    append(" " + std::string(trimmed(a.Navn)) + " vs " + std::string(trimmed(b.Navn)), 1);
  if (a.Id != b.Id) append(" ID", 2);
  if (trimmed(a.Enhet) != trimmed(b.Enhet))
    append(" " + std::string(trimmed(a.Enhet)) + " vs " + std::string(trimmed(b.Enhet)), 3);
  if (a.TimeStep != b.TimeStep) append(" TimeStep", 4);
  if (a.TypeFunk != b.TypeFunk) append(" TypeFunk", 5);
  if (a.AkkType != b.AkkType) append(" AkkType", 6);
  return differ;
}

void AapneSerielogg(bool report) {
  SeriesLogState& state = series_log_state();
  if (!report || !state.first_use) return;
  // Cleared before the attempt to open, so a failed open is neither retried nor reported again for
  // later errors until reset_series_log is called.
  state.first_use = false;
  const int unit = FREE_UNIT();
  if (unit <= 0 || opeseq_rw(unit, kSeriesLogName, "REPLACE") != 0) {
    console_write_line(" cannot open: " + std::string(kSeriesLogName));
    state.unit = 0;
    return;
  }
  state.unit = unit;
  console_write_line("");
  console_write_line(" See: " + std::string(kSeriesLogName) + " for errors in time serie handling");
  console_write_line("");
  (void)write_line(unit, " Program will run with data from an other archive for following series.");
}

// A nonzero status on entry is taken as the error itself and the two series are not compared, so
// the difference part of the line stays empty. With status 0 the comparison supplies both the text
// and the code handed back to the caller.
bool LoggSeriefeil(bool report, int& status, std::optional<std::string_view> message, const Tidsserie* a,
                   const Tidsserie* b) {
  std::string difference;
  if (status == 0) {
    if (a == nullptr || b == nullptr) return false;
    if (!SammenlignSerier(*a, *b, status, difference)) return false;
  }
  // The return value tells that there is an error, whether or not it is written: it is also true
  // without the report flag and when the log could not be opened.
  if (!report) return true;
  AapneSerielogg(report);
  const SeriesLogState& state = series_log_state();
  if (state.unit <= 0) return true;
  std::string line = " ";
  if (message) line += std::string(trimmed(*message)) + " / ";
  line += std::string(trimmed(difference)) + " / " + std::to_string(status);
  (void)write_line(state.unit, line);
  // Flushed after each line so that the entries are in the file even if the program stops later.
  flush_unit(state.unit);
  return true;
}

void KopierTidsserie(const Tidsserie& source, Tidsserie& target, std::optional<bool> header_only) {
  target.Navn = source.Navn;
  target.Id = source.Id;
  target.Enhet = source.Enhet;
  target.OppdatertAar = source.OppdatertAar;
  target.OppdatertMnd = source.OppdatertMnd;
  target.OppdatertDag = source.OppdatertDag;
  target.StartAar = source.StartAar;
  target.StartMnd = source.StartMnd;
  target.StartDag = source.StartDag;
  target.TimeStep = source.TimeStep;
  target.TypeFunk = source.TypeFunk;
  target.AkkType = source.AkkType;
  // The contents are copied, not the link, so the target keeps its own definition record and
  // anything else linked to that record sees the change. When both already share one record there
  // is nothing to copy.
  if (source.TypeFunk == kTypePeriods && source.Prisavsn != nullptr && target.Prisavsn != nullptr &&
      source.Prisavsn != target.Prisavsn) {
    *target.Prisavsn = *source.Prisavsn;
  }
  if (header_only.value_or(false)) return;
  target.NSteg = source.NSteg;
  // Empty arrays in the source are not copied: the target then keeps its own change points or
  // values, although NSteg is taken from the source in either case.
  if (!source.Steg.empty()) target.Steg = source.Steg;
  if (!source.Val.empty()) target.Val = source.Val;
}

}  // namespace vardolin
