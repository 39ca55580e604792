// Series lookup in the archive files and the archive link of series
// references to the catalogue.
#include "series/lookup/series_lookup.hpp"

#include "config/environment/environment.hpp"
#include "h5/read/h5_read_dataset.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_group.hpp"
#include "series/reader/series_reader.hpp"
#include "util/calendar/calendar.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <utility>
#include <vector>

namespace vardolin {

namespace {

// An absent group and a blank one both mean the root, so callers can build a path without testing
// again.
std::string group_or_root(const std::optional<std::string>& group) {
  if (!group || TRIMLEN(*group) == 0) return "/";
  return std::string(trimmed_both(*group));
}

}  // namespace

// Collects the attributes first and derives dates afterwards, so their order in the file does not
// decide which source wins. Returns 78 for a missing object, 1 for a failed read or a number that
// cannot be parsed, or the status of the shape query. After a failure `out` may be partly filled.
int LesSerieAttributter(std::string_view file, std::string_view group, std::string_view name,
                        SerieAttributter& out) {
  // These three fields survive the reset, so a caller's values stand when the file has no NSIM,
  // DATATYPE or OPPLOSNING.
  const std::int32_t keep_simulated = out.simulated_years;
  const std::int32_t keep_data_type = out.data_type;
  const std::int32_t keep_resolution = out.resolution;
  out = SerieAttributter{};
  out.simulated_years = keep_simulated;
  out.data_type = keep_data_type;
  out.resolution = keep_resolution;
  std::int32_t t = 0, n = 0, h = 0, y = 0, s = 0, e = 0, a = 0, b = 0;
  std::int32_t start_month = 0, start_day = 0;

  const std::string path = series_object_path(group, name);
  if (!h5r_object_exists(file, path)) return 78;
  const std::string layer_group = TRIMLEN(group) == 0 ? std::string("/") : std::string(trimmed_both(group));
  const std::string object(trimmed_both(name));
  std::vector<H5Attribute> attributes;
  const int count = h5r_read_attributes(file, layer_group, object, attributes);
  if (h5r_failed() || count < 0) return 1;

  for (const H5Attribute& attr : attributes) {
    const std::string key(trimmed(attr.name));
    std::string value(trimmed(attr.value));
    if (value.size() > 100) value.resize(100);
    std::int32_t number = 0;
    // Writes the target only when the text parses, and hands the result to the common test at the
    // end of the loop.
    auto integer = [&](std::int32_t& target) {
      if (!parse_integer_text(value, number)) return false;
      target = number;
      return true;
    };
    bool ok = true;
    if (key == "TS_name") {
      out.name = value;
    } else if (key == "measurement_unit") {
      out.unit = value;
    } else if (key == "TS_id") {
      ok = integer(out.id);
    } else if (key == "TS_object_type") {
      ok = integer(t);
      out.type = t;
    } else if (key == "point_tx") {
      // Every text other than "average" is taken as a sum.
      out.akk_type = value == "average" ? kAkkMean : kAkkSum;
    } else if (key == "TS_start_time") {
      std::int64_t seconds = 0;
      ok = parse_integer_text(value, seconds);
      // The call returns the hour and fills in the date; the year stays 0 when the attribute is
      // absent, which later marks the start as unknown.
      if (ok) h = SekunderTilDato(seconds, y, start_month, start_day);
    } else if (key == "TS_time_axis_steps") {
      ok = integer(n);
    } else if (key == "TS_time_axis_step_size") {
      std::int32_t seconds = 0;
      ok = integer(seconds);
      // Whole hours only: 604800 seconds give 168, while 1800 give 0 and are then treated as no
      // step at all.
      s = seconds / 3600;
    } else if (key == "Last_updated_utc") {
      std::int64_t seconds = 0;
      // Drops a fractional part before parsing, so "1700000000.25" is read as 1700000000. Without
      // a point the whole text is used.
      ok = parse_integer_text(std::string_view(value).substr(0, value.find('.')), seconds);
      if (ok) (void)SekunderTilDato(seconds, out.updated_year, out.updated_month, out.updated_day);
    } else if (key == "JSTART") {
      ok = integer(out.first_week);
    } else if (key == "JSLUTT") {
      ok = integer(out.last_week);
    } else if (key == "NUKE") {
      ok = integer(out.weeks);
    } else if (key == "STAAR" || key == "STARTAAR") {
      ok = integer(a);
    } else if (key == "NAAR") {
      ok = integer(b);
    } else if (key == "NSIM") {
      ok = integer(out.simulated_years);
    } else if (key == "NSCEN") {
      ok = integer(out.scenarios);
    } else if (key == "DATATYPE") {
      ok = integer(out.data_type);
    } else if (key == "OPPLOSNING") {
      ok = integer(out.resolution);
    }
    // Unknown attributes leave `ok` true and are passed over; one bad value in a known field ends
    // the read.
    if (!ok) return 1;
  }

  if (s > 0) out.step = s;
  std::int32_t end_month = 0, end_day = 0;
  if ((s > 0 || t > 0) && y > 0) {
    // Without a step count the length of the dataset's first dimension is used instead.
    if (n == 0) {
      PArray<std::int32_t, 1> shape;
      const int status = h5r_get_dataset_shape(file, layer_group, object, shape);
      if (status != 0) return status;
      if (shape.size() >= 1) n = shape(1);
    }
    if (n > 0) {
      // A step size takes precedence over the object type. With neither a step nor one of the
      // three known types, hours stay 0 and no end date is derived. The 64-bit count leaves room
      // for long hourly series.
      std::int64_t hours = 0;
      if (s > 0) {
        hours = static_cast<std::int64_t>(n) * s;
      } else if (t == kTypeWeekly) {
        hours = 168LL * n;
      } else if (t == kTypeDaily) {
        hours = 24LL * n;
      } else if (t == kTypeHourly) {
        hours = n;
      }
      if (hours > 0) {
        std::int32_t hour_out = 0;
        ADD_HOURS8(y, start_month, start_day, 1, e, end_month, end_day, hour_out, hours);
      }
    }
  }
  if (y > 0) {
    out.start_hour = h;
    out.start_year = y;
    out.start_month = start_month;
    out.start_day = start_day;
    out.first_year = y;
    // Both end years count: 1981 to 2010 gives 30.
    if (e > 0) out.years = e - y + 1;
  }
  if (e > 0) {
    out.end_year = e;
    out.end_month = end_month;
    out.end_day = end_day;
  }
  // Runs after the time axis so that an explicit start year replaces the derived one. The start
  // date moves to 1 January only when the start hour is 0, which is also the value when no start
  // time was given.
  if (a > 0) {
    out.first_year = a;
    if (h == 0) {
      out.start_year = a;
      out.start_month = 1;
      out.start_day = 1;
    }
  }
  if (b > 0) {
    out.years = b;
    // An end date from the time axis is kept. Otherwise it follows from the two attributes: 1981
    // and 30 years give 31 December 2010.
    if (e == 0 && a > 0) {
      out.end_year = a + b - 1;
      out.end_month = 12;
      out.end_day = 31;
    }
  }
  return 0;
}

int FinnSerieObjekt(bool report, std::string_view name, bool& found, const std::optional<std::string>& fallback_file,
                    const std::optional<std::string>& primary_file, const std::optional<std::string>& fallback_group,
                    const std::optional<std::string>& primary_group, SerieAttributter& out) {
  // Cleared before the first return, so a blank name gives status 0 with `found` false; callers
  // must look at both.
  found = false;
  if (TRIMLEN(name) == 0) return 0;
  const std::string series(trimmed_both(name));
  const bool fallback_exists = series_file_exists(fallback_file);
  const bool primary_exists = series_file_exists(primary_file);
  const std::string fallback_name = fallback_file ? std::string(trimmed(*fallback_file)) : std::string();
  const std::string primary_name = primary_file ? std::string(trimmed(*primary_file)) : std::string();

  if (!fallback_exists && !primary_exists) {
    if (report) console_write_line(" No file with name: " + fallback_name + " or " + primary_name);
    return 91;
  }
  // The choice is made by file, not by object: once the primary file exists, an object missing
  // from it is an error and the fallback is not tried.
  if (primary_exists) {
    const std::string group = group_or_root(primary_group);
    // Works on a copy because the reader resets most fields, and three of the caller's are put
    // back below.
    SerieAttributter read = out;
    const int status = LesSerieAttributter(primary_name, group, series, read);
    if (status == 0) {
      // The primary file leaves id, step and start hour as they were.
      read.id = out.id;
      read.step = out.step;
      read.start_hour = out.start_hour;
      read.start_month = 1;
      read.start_day = 1;
      read.end_month = 12;
      read.end_day = 31;
      out = std::move(read);
      found = true;
      return 0;
    }
    // On failure the caller gets what was read so far, without those fields put back.
    out = std::move(read);
    if (status == 78 && report)
      console_write_line(" Object " + group + "/" + series + " does not exist in " + primary_name);
    return status;
  }
  const std::string group = group_or_root(fallback_group);
  const int status = LesSerieAttributter(fallback_name, group, series, out);
  if (status == 0) {
    found = true;
    // Narrows the span to whole calendar years: a start of 1 September 1930 becomes 1 January
    // 1931, and an end of 31 August 2020 becomes 31 December 2019. The fields first_year and years
    // keep what was read.
    if (out.start_month > 1 || out.start_day > 1) {
      out.start_year += 1;
      out.start_month = 1;
      out.start_day = 1;
    }
    if (out.end_month != 12 || out.end_day != 31) {
      out.end_year -= 1;
      out.end_month = 12;
      out.end_day = 31;
    }
    // Fixed values replace any week range or scenario count found among the attributes.
    out.first_week = 1;
    out.last_week = 520000;
    out.weeks = 520000;
    out.scenarios = 1;
    return 0;
  }
  if (status == 78 && report)
    console_write_line(" Object" + group + "/" + series + " does not exist in " + fallback_name);
  return status;
}

SerieHenting arkiv_argumenter(SerieSort kind, std::string_view watercourse, std::int32_t key,
                              std::string_view price_file) {
  SerieHenting a;
  a.historisk_fil = std::string(trimmed(Standardfilnavn.historical));
  switch (kind) {
    case SerieSort::Modul: {
      std::string area(trimmed_both(watercourse));
      // Cut and upper-cased before use, because the same text becomes both the area prefix and the
      // last part of the forecast group: "nea" gives "inflow/prog_scenario/NEA".
      if (area.size() > 20) area.resize(20);
      UPCASE(area);
      a.primaer_fil = std::string(trimmed(Standardfilnavn.ScenarioData));
      a.prognose_fil = std::string(trimmed(Standardfilnavn.ForecastData));
      a.historisk_gruppe = "historical_series";
      a.omraade = area;
      a.prognose_gruppe = "inflow/prog_scenario/" + area;
      a.nokkel = key;
      a.middel = true;
      break;
    }
    // No forecast file is named, so a fetch with these arguments clears the forecast flag; with no
    // key, HentArkivserie files the series under Id 0.
    case SerieSort::Vind:
      a.primaer_fil = std::string(trimmed(Standardfilnavn.wind_data));
      a.historisk_gruppe = "WIND";
      a.prognose_gruppe = "WIND";
      break;
    case SerieSort::Pris:
      a.primaer_fil = std::string(trimmed(price_file));
      a.prognose_fil = std::string(trimmed(Standardfilnavn.ForecastData));
      a.historisk_gruppe = "PRICE";
      a.prognose_gruppe = "PRICE";
      a.nokkel = key;
      // The key also becomes the object suffix, so key 3 in 1990 reads object "1990_3".
      a.suffiks = key;
      break;
  }
  return a;
}

// One state for the whole process, built at the first call.
StandardAvsnitt& standard_avsnitt() {
  static StandardAvsnitt state;
  return state;
}

// Refers into the shared state, which HentArkivserie fills at the end of a successful call; before
// that the contents are the defaults.
const Prisavsnitt& TimeUkeAvsnitt() { return standard_avsnitt().TimeUkeAvsnitt; }
const Prisavsnitt& HelUkeAvsnitt() { return standard_avsnitt().HelUkeAvsnitt; }

// Assigns in place, so references handed out earlier remain valid but show the default contents.
void reset_series_lookup() { standard_avsnitt() = StandardAvsnitt{}; }

int HentArkivserie(bool report, SerieRef& ref, std::int32_t weeks_needed, std::int32_t first, std::int32_t years,
                   const SerieHenting& args) {
  if (TRIMLEN(ref.Navn) == 0) return 0;
  const std::string name(trimmed_both(ref.Navn));
  const std::int32_t key = args.nokkel.value_or(0);
  Seriekatalog& catalog = Tidsserietabell();
  int status = 0;
  bool found = false;
  // Matches on name and Id alone. A later reference to the same pair shares the row, with the
  // conversion, weeks and years of the first fetch.
  for (std::int32_t r = 1; r <= catalog.rows_in_use && catalog.holds(r, 1); ++r) {
    const Tidsserie& entry = catalog(r, 1);
    if (trimmed(entry.Navn) == name && entry.Id == key) {
      ref.Rad = r;
      found = true;
      break;
    }
  }
  if (!found) {
    catalog.rows_in_use += 1;
    ref.Rad = catalog.rows_in_use;
    // One column more than the years is needed for the mean. The catalogue is resized only when
    // the new row does not fit.
    if (catalog.rows < catalog.rows_in_use || catalog.columns < years + 1 ||
        !catalog.holds(catalog.rows_in_use, years + 1))
      DimSeriekatalog(catalog.rows_in_use, years + 1);
    const std::int32_t columns = catalog.columns;
    // The fetch needs a contiguous run of elements, so the row is moved out and back without
    // copying its values. The column count is read after the resize, which may have changed it.
    std::vector<Tidsserie> row(static_cast<std::size_t>(columns));
    for (std::int32_t k = 1; k <= columns; ++k) row[static_cast<std::size_t>(k - 1)] = std::move(catalog(ref.Rad, k));
    bool use_forecast = ref.BrukPrognose;
    SerieHenting fetch = args;
    // Stores the key even when the caller gave none, so the elements carry Id 0 and the search
    // above finds them next time.
    fetch.nokkel = key;
    status = HentSerierMedPrognose(report, use_forecast, name, ref.Omregning, weeks_needed, first, years, row, fetch);
    ref.BrukPrognose = use_forecast;
    // Done before the status is tested, so elements read ahead of a failure are kept in the
    // catalogue and the row is not left moved-from.
    for (std::int32_t k = 1; k <= columns; ++k) catalog(ref.Rad, k) = std::move(row[static_cast<std::size_t>(k - 1)]);
    if (status != 0) return status;
  }
  StandardAvsnitt& standard = standard_avsnitt();
  // Made once, by the first call that gets this far, whether the series was found or fetched.
  if (standard.to_be_made) {
    standard.to_be_made = false;
    standard.TimeUkeAvsnitt = make_hour_week_definition();
    standard.HelUkeAvsnitt = make_whole_week_definition();
  }
  return 0;
}

}  // namespace vardolin
