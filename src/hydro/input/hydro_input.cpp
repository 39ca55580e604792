// Reading the hydro input set from model.h5 and narrowing the data period to
// the linked archive series.
#include "hydro/input/hydro_input.hpp"

#include "config/environment/environment.hpp"
#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_column.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "series/lookup/series_lookup.hpp"
#include "util/files/files.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

namespace vardolin {

namespace {

// Reads the series names and values of the modules from the model file, links each named series to
// its reference value, and narrows the data period to the years and weeks the linked series share.
// LesHydroData drives the work: a first pass counts modules and stores each watercourse's start
// offset, then LesVassdragsserier uses these offsets to number modules across watercourses,
// calling LesModuldata for one watercourse at a time. The results gather in the shared
// Hydroinndata set, which must therefore be counted and sized before the series are linked. A
// failure travels upwards as a nonzero status and ends the reading.
constexpr std::string_view kModuleTable = "Module_data";
constexpr std::string_view kListTable = "Watermark_data";
// Both merge limits are 0.1 in single precision.
constexpr float kMergeLimit = 0.1F;

// One name/value column pair of Module_data and its slot.
struct ColumnPair {
  std::string_view name;
  std::string_view value;
  int slot;
};
// In reading order.
constexpr std::array<ColumnPair, kSlotCount> kPairs{{
    {"r_infl_name", "r_infl_rvol", kSlotRegulert},
    {"u_infl_name", "u_infl_rvol", kSlotUregulert},
    {"qmin_ser_name", "qmin_ser_mid", kSlotMinTapping},
    {"qmax_ser_name", "qmax_ser_mid", kSlotMaksTapping},
    {"qfomin_ser_name", "qfomin_ser_mid", kSlotMinForbi},
    {"qfomax_ser_name", "qfomax_ser_mid", kSlotMaksForbi},
}};

std::string model_file() { return std::string(trimmed(Standardfilnavn.model)); }

// The error-code overload makes a failed look-up count as no file instead of throwing.
bool file_exists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(os_path(name), ec);
}

// The watercourse name as a group name: cut to 20, trailing blanks dropped,
// upper-cased.
std::string upper_watercourse(std::string_view name) {
  std::string s(name.substr(0, std::min(name.size(), kWatercourseNameWidth)));
  s = std::string(trimmed(s));
  UPCASE(s);
  return s;
}

// Padding and letter case do not matter: "abc  " gives "hydro_data/ABC".
std::string group_of(std::string_view watercourse) { return "hydro_data/" + upper_watercourse(watercourse); }

// A name read from model.h5 as a 100-character field: letters converted,
// left-adjusted.
std::string converted_name(std::string_view stored) {
  std::string field = fixed_width(stored, kHydroNameWidth);
  int length = 0;
  CODEPAGE_LETTERS(field, 3, length);
  LEFT_ADJUST(field);
  return field;
}

// A value in its shortest form ("-0.5", "0").
std::string format_g(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

bool blank(std::string_view field) { return TRIMLEN(field) == 0; }

void say(std::string_view line) { console_write_line(line); }

}  // namespace

void NullstillHydroinndata(Hydroinndata& set) { set = Hydroinndata{}; }

// Returns true exactly when status is nonzero, so a caller can report and leave in one condition.
bool RapporterLesefeil(int status, std::string_view file) {
  if (status == 0) return false;
  ListWriter w;
  w.text(fixed_width(" Error:", kHydroNameWidth));
  if (!file.empty()) w.text(file);
  say(w.str());
  return true;
}

// Only `status` decides whether a line is written; `status_value` merely selects its wording. 2
// gives a warning, 0, 1 or no value an error, and other values a plain error without the file
// name. A warning also returns true, so the caller cannot tell the two apart from the result.
bool RapporterLesestatus(int status, std::optional<int> status_value, std::optional<std::string_view> file,
                         std::optional<bool> reading) {
  if (status == 0) return false;
  const int v = status_value.value_or(0);
  const bool read_form = reading.value_or(false);
  std::string text;
  bool with_file = true;
  if (v == 2) {
    text = read_form ? " Warning when reding file:" : " Warning:";
  } else if (v == 0 || v == 1) {
    text = read_form ? " Error when reding file:" : " Error:";
  } else {
    text = " Error:";
    with_file = false;
  }
  ListWriter w;
  w.text(fixed_width(text, kHydroNameWidth));
  if (with_file && file) w.text(*file);
  say(w.str());
  return true;
}

// Copies one column pair into slot s. The shortest of table, names and values sets the number of
// rows, and rows beyond it keep the blank name and 0 that LesModuldata filled in.
void LagreSeriekolonne(Modultabeller& tables, int s, const PArray<FixedText, 1>& names,
                       const PArray<double, 1>& values) {
  const std::int32_t rows = std::min<std::int32_t>({tables.n, static_cast<std::int32_t>(names.size()),
                                                   static_cast<std::int32_t>(values.size())});
  for (std::int32_t i = 1; i <= rows; ++i) {
    tables.name(i, s) = converted_name(names(i));
    tables.value(i, s) = values(i);
  }
}

// Sizes both tables before reading, so that a slot whose columns cannot be read is simply blank.
// The column pairs of the module table are optional, while res_id and the three columns of the
// series list are required.
int LesModuldata(std::string_view file, std::string_view group, std::int32_t n, Modultabeller& tables,
                 Serieliste& list) {
  tables.n = n;
  tables.navn.assign(static_cast<std::size_t>(std::max(n, 0)) * kSlotCount, std::string(kHydroNameWidth, ' '));
  tables.verdi.assign(static_cast<std::size_t>(std::max(n, 0)) * kSlotCount, 0.0);
  list = Serieliste{};

  int status = 0;
  PArray<std::int32_t, 1> ids;
  h5r_hdferr() = 0;
  h5r_read_column_i4_all(file, group, kModuleTable, "res_id", ids, status);
  if (RapporterLesefeil(status, file)) return status;
  // Extra rows are accepted, but too few are not: the messages below look up ids(i) for rows up to
  // n.
  if (ids.size() < n) {
    RapporterLesefeil(1, file);
    say(" " + std::string(group) + "/" + std::string(kModuleTable) + " holds " + std::to_string(ids.size()) +
        " rows for " + std::to_string(n) + " modules");
    return 1;
  }

  for (const ColumnPair& pair : kPairs) {
    PArray<FixedText, 1> names;
    PArray<double, 1> values;
    int name_status = 0;
    int value_status = 0;
    h5r_hdferr() = 0;
    h5r_read_column_ch(file, group, kModuleTable, pair.name, names, kHydroNameWidth, name_status);
    h5r_hdferr() = 0;
    h5r_read_column_r8_all(file, group, kModuleTable, pair.value, values, value_status);
    // Cleared once more after the pair, since a failed read is tolerated here and should leave no
    // error value for the next one.
    h5r_hdferr() = 0;
    // Both columns are needed. Otherwise the slot keeps blank names, which LesVassdragsserier
    // passes over when linking.
    if (name_status != 0 || value_status != 0) continue;
    // Average inflow volumes are amounts of water: a negative one is a
    // damaged value (the week LPs would ask for water taken out).
    if (pair.slot == kSlotRegulert || pair.slot == kSlotUregulert) {
      const std::int32_t rows = std::min<std::int32_t>(n, static_cast<std::int32_t>(values.size()));
      for (std::int32_t i = 1; i <= rows; ++i) {
        if (!(values(i) < 0.0)) continue;
        RapporterLesefeil(1, file);
        say(" " + std::string(group) + "/" + std::string(kModuleTable) + "/" + std::string(pair.value) +
            ": module " + std::to_string(ids(i)) + " has a negative inflow volume " + format_g(values(i)));
        return 1;
      }
    }
    LagreSeriekolonne(tables, pair.slot, names, values);
  }

  PArray<FixedText, 1> names;
  PArray<double, 1> average;
  PArray<double, 1> scaling;
  h5r_read_column_ch(file, group, kListTable, "infl_name", names, kHydroNameWidth, status);
  if (status != 0) return status;
  h5r_read_column_r8_all(file, group, kListTable, "average_inflow", average, status);
  if (status != 0) return status;
  h5r_read_column_r8_all(file, group, kListTable, "scaling_factor", scaling, status);
  if (status != 0) return status;
  // average_inflow sets the number of series; the other two columns may be longer but not shorter.
  const auto k = static_cast<std::int32_t>(average.size());
  if (names.size() < k || scaling.size() < k) {
    RapporterLesefeil(1, file);
    say(" " + std::string(group) + "/" + std::string(kListTable) + ": columns of unequal length");
    return 1;
  }
  for (std::int32_t i = 1; i <= k; ++i) {
    // The reference value divides by the scaling factor.
    if (!(scaling(i) > 0.0) || !std::isfinite(scaling(i))) {
      const std::string series = converted_name(std::as_const(names)(i));
      // The module whose inflow the series is, when one names it.
      std::string of_module;
      // Stops at the first module that names the series in an inflow slot. The comparison works
      // because both names went through converted_name and have the same width and letters.
      for (std::int32_t m = 1; m <= n && of_module.empty(); ++m) {
        if (tables.name(m, kSlotRegulert) == series || tables.name(m, kSlotUregulert) == series)
          of_module = " of module " + std::to_string(ids(m));
      }
      RapporterLesefeil(1, file);
      say(" " + std::string(group) + "/" + std::string(kListTable) + "/scaling_factor: series " +
          std::string(trimmed(series)) + " (row " + std::to_string(i) + ")" + of_module + " has scaling factor " +
          format_g(scaling(i)) + ", not a positive number");
      return 1;
    }
    list.navn.push_back(converted_name(std::as_const(names)(i)));
    // An average of 50 with scaling factor 2 gives reference 25.
    list.referanse.push_back(average(i) / scaling(i));
  }
  return 0;
}

// Relies on AntModulerTotalt, Vassdragsstart and ModulTilsigskobling as LesHydroData prepares
// them. For each watercourse it reads the tables, merges small inflows, appends the series list to
// the common one and links the modules, in that order, because the links use the merged names and
// values.
int LesVassdragsserier(Hydroinndata& set, std::span<const std::string> watercourses, HydroTilsigsvariable& inflows,
                       std::span<const float> storage) {
  const std::string file = model_file();
  const std::int32_t total = set.AntModulerTotalt;
  // Two places per module, one for each inflow slot; the check on the list length further down
  // keeps the indices inside this extent.
  set.SerieIBruk.allocate_extents({2 * total});
  set.oppsett(kOppsettTilsigsserier) = 0;
  set.AntListeserier = 0;
  set.Listenavn.clear();
  set.Listereferanse.clear();
  // Numbers 1..total belong to the modules themselves, and separate unregulated inflows are
  // numbered from total + 1. With 3 modules the first such inflow gets number 4.
  inflows.NTILS = total;
  inflows.Uregulert.allocate_extents({total});
  // Refuses a set whose arrays do not match the module total, since the loops below index them by
  // module and watercourse without further checks.
  if (static_cast<std::int64_t>(storage.size()) < total ||
      set.ModulTilsigskobling.size() != static_cast<std::size_t>(total) ||
      set.Vassdragsstart.size() < static_cast<std::int64_t>(watercourses.size())) {
    say(" Error: the hydro input set is not sized for its modules");
    return 1;
  }

  int result = 0;
  for (std::size_t wi = 0; wi < watercourses.size() && result == 0; ++wi) {
    const auto w = static_cast<std::int32_t>(wi + 1);
    const std::string group = group_of(watercourses[wi]);
    if (!h5r_object_exists(file, group)) continue;
    std::int32_t n = 0;
    int status = 0;
    h5r_hdferr() = 0;
    h5r_read_data_i4(file, group, "numb_of_modules", n, status);
    if (RapporterLesefeil(status, file)) {
      result = status;
      break;
    }
    Modultabeller tables;
    Serieliste list;
    status = LesModuldata(file, group, n, tables, list);
    if (status != 0) {
      result = status;
      break;
    }
    const std::int32_t start = set.Vassdragsstart(w);
    // The count was read a second time here. It must still fit between this watercourse's offset
    // and the total, or start + i would pass the end of the arrays sized from the first reading.
    if (n < 0 || static_cast<std::int64_t>(start) + n > total) {
      RapporterLesefeil(1, file);
      say(" " + group + ": numb_of_modules changed while the file was read");
      result = 1;
      break;
    }

    // Small unregulated inflows join the regulated one.
    for (std::int32_t i = 1; i <= n; ++i) {
      const std::int32_t m = start + i;
      const double unregulated = tables.value(i, kSlotUregulert);
      // Either a volume of at most 0.1 or a storage of at most 0.1 is enough to merge. With
      // regulated 5 and unregulated 0.08 the regulated volume becomes 5.08.
      if (unregulated > 0.0 && (unregulated <= static_cast<double>(kMergeLimit) ||
                                storage[static_cast<std::size_t>(m - 1)] <= kMergeLimit)) {
        // The merged inflow follows the series with the larger volume, so this comparison must
        // come before the addition. Regulated 2 and unregulated 6 at storage 0 give volume 8 under
        // the unregulated name.
        if (tables.name(i, kSlotRegulert) != tables.name(i, kSlotUregulert) &&
            tables.value(i, kSlotRegulert) < unregulated)
          tables.name(i, kSlotRegulert) = tables.name(i, kSlotUregulert);
        tables.value(i, kSlotRegulert) += unregulated;
        // Zero keeps the merged inflow from getting a number of its own just below.
        tables.value(i, kSlotUregulert) = 0.0;
      }
      if (tables.value(i, kSlotUregulert) > 0.0) {
        inflows.NTILS += 1;
        inflows.Uregulert(m) = inflows.NTILS;
      }
    }

    // Taken before the count grows: place k in this watercourse's list is place list_base + k in
    // the common list.
    const std::int32_t list_base = set.AntListeserier;
    const auto k_count = static_cast<std::int32_t>(list.navn.size());
    // Added in 64 bits so that the sum cannot overflow before it is compared.
    if (static_cast<std::int64_t>(list_base) + k_count > 2LL * total) {
      RapporterLesefeil(1, file);
      say(" " + group + "/" + std::string(kListTable) + ": the series lists hold more than " +
          std::to_string(2 * total) + " series (2 x the modules)");
      result = 1;
      break;
    }
    set.AntListeserier += k_count;
    set.Listenavn.insert(set.Listenavn.end(), list.navn.begin(), list.navn.end());
    set.Listereferanse.insert(set.Listereferanse.end(), list.referanse.begin(), list.referanse.end());

    for (std::int32_t i = 1; i <= n && result == 0; ++i) {
      ModulSerieKobling& links = set.kobling(start + i);
      for (int s = 1; s <= kSlotCount; ++s) {
        const std::string& name = tables.name(i, s);
        if (blank(name)) continue;
        // Searches this watercourse's list only, and the first of several equal names is used.
        // Both sides are converted fields, so the match is exact, padding included.
        const auto hit = std::find(list.navn.begin(), list.navn.end(), name);
        int link_status = 1;
        // Holds the reason for a missing name until a hit replaces it, so the message below fits
        // whichever step failed.
        std::string why = " is not in the series list of " + group;
        if (hit != list.navn.end()) {
          const auto k = static_cast<std::int32_t>(hit - list.navn.begin()) + 1;
          link_status = InitSerieRef(links.slot(s), trimmed(name), tables.value(i, s),
                                     list.referanse[static_cast<std::size_t>(k - 1)], w);
          why = " has the reference value 0 (or none) in the series list of " + group;
          if (link_status == 0 && (s == kSlotRegulert || s == kSlotUregulert)) {
            const std::int32_t g = list_base + k;
            // Marks the list entry at its first inflow link, so a series shared by several modules
            // is counted once.
            if (set.SerieIBruk(g) == 0) {
              set.SerieIBruk(g) = -1;
              set.oppsett(kOppsettTilsigsserier) += 1;
            }
          }
        }
        if (link_status != 0) {
          say(list_line("Error connect serie"));
          say(" Series " + std::string(trimmed(name)) + why);
          // The enclosing loops test result, so the break ends them all and the file is still
          // closed below.
          result = 1;
          break;
        }
      }
    }
  }
  h5r_close_file(file);
  return result;
}

// The four period arguments are both input and output: they come in as the widest period wanted
// and go out narrowed. `storage` holds one value per module, in the order of the watercourses.
int LesHydroData(Hydroinndata& set, bool report, std::int32_t& first_year, std::int32_t& years,
                 std::int32_t& first_week, std::int32_t& last_week, std::span<const std::string> watercourses,
                 HydroTilsigsvariable& inflows, std::span<const float> storage) {
  NullstillSerieteller();
  // Limits that are not set are replaced by wide ones, because the series loop below can only
  // narrow the period.
  if (first_year < 0) first_year = 0;
  if (years < 1) years = 10000;
  if (first_week < 0) first_week = 0;
  if (last_week < 1) last_week = 52000;

  const auto count = static_cast<std::int32_t>(watercourses.size());
  if (!set.Prognoseomraader.has_storage()) set.Prognoseomraader.allocate_extents({count});
  set.Vassdragsstart.allocate_extents({count});
  set.AntModulerTotalt = 0;

  const std::string file = model_file();
  const bool model_exists = file_exists(file);
  for (std::int32_t w = 1; w <= count; ++w) {
    const std::string group = group_of(watercourses[static_cast<std::size_t>(w - 1)]);
    // Without the file the first read reports it.
    if (model_exists && !h5r_object_exists(file, group)) continue;
    // The number of modules before this watercourse. Counts of 3 and 4 give offsets 0 and 3, so
    // module 2 of the second watercourse is module 5 overall.
    set.Vassdragsstart(w) = set.AntModulerTotalt;
    std::int32_t n = 0;
    int status = 0;
    h5r_hdferr() = 0;
    h5r_read_data_i4(file, group, "numb_of_modules", n, status);
    // A count below 0, or one that takes the total beyond 32 bits, cannot be
    // a module count.
    if (status == 0 &&
        (n < 0 || static_cast<std::int64_t>(set.AntModulerTotalt) + n > std::numeric_limits<std::int32_t>::max()))
      status = 1;
    if (RapporterLesefeil(status, file)) {
      h5r_close_file(file);
      return status;
    }
    set.AntModulerTotalt += n;
  }
  if (static_cast<std::int64_t>(storage.size()) < set.AntModulerTotalt) {
    RapporterLesefeil(1, file);
    say(" Storage values for " + std::to_string(storage.size()) + " modules, " + std::to_string(set.AntModulerTotalt) +
        " modules in the file");
    h5r_close_file(file);
    return 1;
  }

  set.ModulTilsigskobling.assign(static_cast<std::size_t>(set.AntModulerTotalt), ModulSerieKobling{});
  for (ModulSerieKobling& links : set.ModulTilsigskobling)
    for (SerieRef& ref : links.Serie) NullstillSerieRef(ref);

  int status = LesVassdragsserier(set, watercourses, inflows, storage);
  if (status != 0) return status;

  const std::optional<std::string> historical = std::string(trimmed(Standardfilnavn.historical));
  const std::optional<std::string> scenario = std::string(trimmed(Standardfilnavn.ScenarioData));
  const std::optional<std::string> historical_group = std::string("historical_series");
  for (std::int32_t m = 1; m <= set.AntModulerTotalt; ++m) {
    for (const SerieRef& ref : set.kobling(m).Serie) {
      if (TRIMLEN(ref.Navn) == 0) continue;
      std::string watercourse;
      // Nokkel serves as a 1-based watercourse number; outside 1..count the name stays empty.
      if (ref.Nokkel >= 1 && ref.Nokkel <= count)
        watercourse = upper_watercourse(watercourses[static_cast<std::size_t>(ref.Nokkel - 1)]);
      SerieAttributter found_at;
      bool found = false;
      status = FinnSerieObjekt(report, ref.Navn, found, historical, scenario, historical_group, watercourse,
                               found_at);
      if (status != 0) {
        // The series is looked up in the historical file first, then in
        // the scenario file.
        const std::string fil = file_exists(*historical) || !file_exists(*scenario) ? *historical : *scenario;
        set.Feilkilde = fil + " (series " + std::string(trimmed(ref.Navn)) + ")";
        return status;
      }
      // A series that is not found is no error here and does not narrow the period.
      if (!found) continue;
      std::int32_t start = found_at.start_year;
      // Only whole years count: a series starting later than 1 January is used from the following
      // year.
      if (found_at.start_month != 1 || found_at.start_day != 1) start += 1;
      if (start > first_year) {
        // The period's last year stays where it was.
        years -= start - first_year;
        first_year = start;
      }
      std::int32_t end = found_at.end_year;
      // Likewise, a last year that stops before 31 December is left out.
      if (found_at.end_month != 12 || found_at.end_day != 31) end -= 1;
      // Continuing with 1962 and 48 years, an end in 1999 is earlier than 2009 and gives 38 years.
      if (end < first_year + years - 1) years = end - first_year + 1;
      first_week = std::max(first_week, found_at.first_week);
      last_week = std::min(last_week, found_at.last_week);
    }
  }
  // Series that do not overlap drive the count to 0 or below: first year 1990 and end year 1985
  // give -4. Testing after the loop covers all the links together.
  if (years < 1) {
    say(" Error: the linked series of " + file + " have no year in common");
    set.Feilkilde = *historical + " (the series of " + file + " have no year in common)";
    return 1;
  }
  // Stored only once a common period exists; the earlier error returns leave these two settings
  // untouched.
  set.oppsett(kOppsettForsteAar) = first_year;
  set.oppsett(kOppsettAntAar) = years;
  return 0;
}

}  // namespace vardolin
