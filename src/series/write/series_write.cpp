// Writing series objects and series sets into HDF5 series files.
#include "series/write/series_write.hpp"

#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_attributes.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "series/compact/series_compact.hpp"
#include "series/fetch/series_fetch.hpp"
#include "util/calendar/calendar.hpp"
#include "util/clock/today.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <array>
#include <filesystem>

namespace vardolin {

namespace {

// Writes time series as HDF5 datasets with text attributes, singly or as a set of years and
// scenarios. SkrivTidsseriesett replaces the set's group and calls SkrivTidsserie for each entry,
// which works out the dates, removes the old object and then writes values, attributes and any
// time axis in that order. The result-file layer reports failures through resfile_error(), which
// is asked after a write and before the next one inside SkrivTidsserie.
constexpr std::string_view kPeriodGroup = "PRISAVSNITT.DATA";
constexpr std::string_view kTimeAxisSuffix = "_TS_time_axis_steps";

// A file name as the operating system takes it (a backslash is a separator).
std::filesystem::path os_file(std::string_view file) {
  std::string s(trimmed(file));
  for (char& ch : s) {
    if (ch == '\\') ch = '/';
  }
  return std::filesystem::path(s);
}

bool date_exists(std::int32_t year, std::int32_t month, std::int32_t day) {
  // The month is tested first, so month_length is only asked about months 1 to 12. 29 February
  // passes only in a leap year.
  return month >= 1 && month <= 12 && day >= 1 && day <= month_length(year, month);
}

// A 1-based rank-1 array of the values, for the dataset writers.
template <class T, class V>
PArray<T, 1> to_parray(const std::vector<V>& values) {
  PArray<T, 1> a;
  a.allocate_extents({static_cast<std::int32_t>(values.size())});
  for (std::size_t i = 0; i < values.size(); ++i) a(static_cast<std::int32_t>(i + 1)) = static_cast<T>(values[i]);
  return a;
}

// An integer array of the definition, or an empty one when it has none.
PArray<std::int32_t, 1> or_empty(const PArray<std::int32_t, 1>& a) {
  // A missing array becomes one of extent 0, so its dataset is still written and the group has the
  // same seven names.
  if (a.has_storage()) return a;
  PArray<std::int32_t, 1> empty;
  empty.allocate_extents({0});
  return empty;
}
PArray<std::int32_t, 2> or_empty(const PArray<std::int32_t, 2>& a) {
  if (a.has_storage()) return a;
  PArray<std::int32_t, 2> empty;
  empty.allocate_extents({0, 0});
  return empty;
}

// Writes the seven datasets of the load-period group; false at the first
// failure.
bool write_period_group(std::string_view file, const Prisavsnitt& p) {
  const std::string_view g = kPeriodGroup;
  resfile_write_int(1, file, g, "NPENM", p.NPENM);
  if (resfile_error()) return false;
  resfile_write_int(1, file, g, "NPENM_U", p.NPENM_U);
  if (resfile_error()) return false;
  resfile_write_int_1d(1, file, g, "NTIMEN", or_empty(p.NTIMEN));
  if (resfile_error()) return false;
  resfile_write_int_1d(1, file, g, "NTIMEN_U", or_empty(p.NTIMEN_U));
  if (resfile_error()) return false;
  resfile_write_int_2d(1, file, g, "TIMDOGN", or_empty(p.TIMDOGN));
  if (resfile_error()) return false;
  resfile_write_int_2d(1, file, g, "TIMDOGN_U", or_empty(p.TIMDOGN_U));
  if (resfile_error()) return false;
  resfile_write_int_1d(1, file, g, "KryssTilsLAkkAvsn", or_empty(p.KryssTilLAkkAvsn));
  return !resfile_error();
}

}  // namespace

bool date_to_series_seconds(std::int32_t year, std::int32_t month, std::int32_t day, std::int64_t& seconds) {
  if (!date_exists(year, month, day)) return false;
  std::int64_t days = 0;
  // 2 January 1970 is 1 day and gives 86400; 31 December 1969 is -1 day and gives -86400.
  DAY_DIFF8(year, month, day, 1970, 1, 1, days);
  seconds = days * 86400;
  return true;
}

std::string series_human_date(std::int32_t year, std::int32_t month, std::int32_t day) {
  // The positions given to PUT_INT count from 1 while the array counts from 0: the dots at indexes
  // 4 and 7 are positions 5 and 8, between the year at 1 to 4, the month at 6 to 7 and the day at
  // 9 to 10. The unused tail stays blank and is trimmed off.
  std::array<char, 16> text{};
  text.fill(' ');
  text[4] = '.';
  text[7] = '.';
  PUT_INT(text, 1, 4, year);
  PUT_INT(text, 6, 2, month);
  PUT_INT(text, 9, 2, day);
  return std::string(trimmed(std::string_view(text.data(), text.size())));
}

int SkrivTidsserie(std::string_view file, std::string_view group, std::string_view name, const Tidsserie& series,
                   std::optional<std::int32_t> year, std::optional<std::int32_t> month,
                   std::optional<std::int32_t> day, std::string* unit) {
  const std::string g(trimmed(group));
  const std::string n(trimmed(name));
  const std::string axis_name = n + std::string(kTimeAxisSuffix);

  // Last update and start.
  DateTimeRecord now{};
  TODAY(now);
  std::int64_t updated = 0;
  // Only the date goes in, so the update time is midnight of the current day.
  if (!date_to_series_seconds(now[6], now[5], now[4], updated)) return 1;
  const std::int32_t y = year.value_or(now[6]);
  const std::int32_t m = month.value_or(1);
  const std::int32_t d = day.value_or(1);
  std::int64_t start = 0;
  // Both dates are checked before the file is touched, so a bad start date leaves an existing
  // object in place.
  if (!date_to_series_seconds(y, m, d, start)) return 1;
  const std::string human = series_human_date(y, m, d);
  const std::int32_t step = TidsstegSekunder(series.TypeFunk);

  // Time axis of the change points.
  std::vector<std::int64_t> axis;
  axis.reserve(series.Steg.size());
  // Steps are hours counted from 1: step 1 falls on the start itself and step 25 on start + 86400.
  // The LL constants keep the product in 64 bits.
  for (const std::int32_t s : series.Steg) axis.push_back(start + 3600LL * s - 3600LL);

  // Replacement of an object of that name.
  std::error_code ec;
  // The error code form makes a failed lookup count as no file instead of throwing.
  if (std::filesystem::exists(os_file(file), ec)) {
    resfile_delete(1, file, g, n);
    // The axis goes whatever the new type is, so a series that was 121 and is now another type
    // leaves no stale axis. A write that fails further down does not bring the old object back.
    resfile_delete(1, file, g, axis_name);
  }

  // The file's load-period group.
  if (series.TypeFunk == 122 && !resfile_exists(1, file, kPeriodGroup)) {
    if (series.Prisavsn != nullptr) {
      if (!write_period_group(file, *series.Prisavsn)) return 1;
    } else {
      console_write_line(" feil");
    }
  }

  // Values.
  resfile_write_double_1d(1, file, g, n, to_parray<double>(series.Val));
  if (resfile_error()) return 1;

  // Unit.
  std::string unit_text = "Unknown";
  if (unit != nullptr) {
    // The text is set through the pointer, so the caller's own unit changes as well.
    if (TRIMLEN(*unit) < 1) *unit = "Unknown";
    unit_text = *unit;
  }

  // Attributes.
  attr_dict dict;
  attr_dict_add(dict, "TS_name", series.Navn);
  attr_dict_add_int(dict, "TS_id", series.Id);
  attr_dict_add_int8(dict, "Last_updated_utc", updated);
  attr_dict_add(dict, "measurement_unit", unit_text);
  attr_dict_add(dict, "point_tx", series.AkkType == 2 ? "average" : "instant");
  attr_dict_add_int8(dict, "TS_start_time", start);
  attr_dict_add(dict, "TS_start_time_human", human);
  attr_dict_add_int(dict, "TS_time_axis_step_size", step);
  attr_dict_add_int(dict, "TS_object_type", series.TypeFunk);
  resfile_write_attributes(1, file, g, dict, n);
  if (resfile_error()) return 1;

  // Time axis dataset.
  if (series.TypeFunk == 121) {
    resfile_write_int8_1d(1, file, g, axis_name, to_parray<std::int64_t>(axis));
    if (resfile_error()) return 1;
  }
  return 0;
}

void reset_written_series(Tidsserie& s) { NullstillTidsserie(s); }

int SkrivTidsseriesett(std::int32_t JSTART, std::int32_t JSLUTT, std::int32_t STAAR, std::int32_t NAAR,
                       std::int32_t NSCEN, std::string_view file, std::string_view path, std::string_view set_name,
                       std::span<Tidsserie> table, std::optional<bool> release) {
  // The product is formed in 64 bits so that large counts cannot wrap past the test. With NAAR 3
  // and NSCEN 2 the table needs 8 entries. When either count is below 1 the loops read no entry,
  // so the size does not matter.
  if (NAAR >= 1 && NSCEN >= 1 &&
      static_cast<std::int64_t>(table.size()) < static_cast<std::int64_t>(NSCEN) * (NAAR + 1)) {
    return 1;
  }
  const std::string a(trimmed(path));
  const std::string b(trimmed(set_name));
  // A set at the root has no parent level in its path.
  const std::string g = a.empty() || a == "/" ? b : a + "/" + b;
  // Removing the whole group first keeps years or scenarios of an earlier, larger set from
  // lingering among the new ones.
  resfile_delete(1, file, a.empty() ? std::string("/") : a, b);

  attr_dict dict;
  attr_dict_add_int(dict, "NAAR", NAAR);
  attr_dict_add_int(dict, "STAAR", STAAR);
  // Both end weeks count: weeks 1 to 52 give 52.
  attr_dict_add_int(dict, "NUKE", JSLUTT - JSTART + 1);
  attr_dict_add_int(dict, "JSTART", JSTART);
  attr_dict_add_int(dict, "JSLUTT", JSLUTT);
  attr_dict_add_int(dict, "NSIM", NAAR * NSCEN);
  attr_dict_add_int(dict, "NSCEN", NSCEN);
  // No object name is passed, so these attributes go on the group itself.
  resfile_write_attributes(1, file, g, dict);

  int status = 0;
  for (std::int32_t i = 1; i <= NAAR; ++i) {
    const std::int32_t y = STAAR + i - 1;
    for (std::int32_t j = 1; j <= NSCEN; ++j) {
      std::string object = std::to_string(y);
      // Year 1990 is named "1990" with one scenario, and "1990_1", "1990_2" with two.
      if (NSCEN >= 2) object += "_" + std::to_string(j);
      // Each scenario takes NAAR + 1 places, of which the last is passed over. With NAAR 3, year 1
      // of scenario 2 is at index 4, and index 3 is not written.
      Tidsserie& entry = table[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(NAAR + 1) +
                               static_cast<std::size_t>(i - 1)];
      // A blank Enhet in the table becomes "Unknown" through the pointer. One failure sets the
      // status for the whole set, and later successes do not clear it.
      if (SkrivTidsserie(file, g, object, entry, y, 1, 1, &entry.Enhet) != 0) status = 1;
      // The reset must follow the write, which reads the entry; it runs for a failed entry too, so
      // its values are then gone from the table.
      if (release.value_or(false)) reset_written_series(entry);
    }
  }
  return status;
}

}  // namespace vardolin
