// Series fetch with forecasts, the yearly window of a long archive series,
// and the object names of years and scenarios.
#include "series/fetch/series_fetch.hpp"

#include "config/environment/environment.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_group.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "series/fold/calendar_fold.hpp"
#include "series/reader/series_reader.hpp"
#include "util/calendar/calendar.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>

namespace vardolin {

namespace {

// Fills one series per year or scenario from an archive, lays forecasts over it and can add a mean
// series last. The main fetch prefers the primary archive, which has one object per element;
// otherwise it cuts yearly windows out of one long historical series. Elements are
// calendar-adjusted before forecasts are written in, and week factors come after both, so the mean
// sees the final values. The work series, the report state and the name of the last failed file
// live in one static object shared by all calls, so concurrent fetches would overwrite each
// other's data.
struct FetchState {
  Tidsserie work;
  ForecastReportState report;
  std::string failed_file;  // the archive of the last failed fetch
};

FetchState& fetch_state() {
  static FetchState state;
  return state;
}

// Only the lowest bit of ISO_CALENDAR counts; other bits do not turn the ISO start on.
bool iso_switch_on() { return (Miljobrytere.ISO_CALENDAR & 1) != 0; }

std::string text_or(const std::optional<std::string>& text, std::string_view fallback) {
  if (!text || TRIMLEN(*text) == 0) return std::string(fallback);
  return std::string(trimmed_both(*text));
}

std::int64_t days_between(std::int32_t y1, std::int32_t m1, std::int32_t d1, std::int32_t y2, std::int32_t m2,
                          std::int32_t d2) {
  std::int64_t days = 0;
  DAY_DIFF8(y1, m1, d1, y2, m2, d2, days);
  return days;
}

struct Date {
  std::int32_t y = 0, m = 0, d = 0;
};

Date add_days(const Date& date, std::int64_t days) {
  Date out;
  ADD_DAYS(date.y, date.m, date.d, out.y, out.m, out.d, static_cast<std::int32_t>(days));
  return out;
}

// Callers take the result as the days from b to a: negative when a is the earlier date, 0 for the
// same day.
std::int64_t diff(const Date& a, const Date& b) { return days_between(a.y, a.m, a.d, b.y, b.m, b.d); }

// The Monday can belong to the calendar year before: ISO week 1 of 2020 starts on 30 December
// 2019. Callers must therefore use the returned year, not the one they passed.
Date iso_week1_monday(std::int32_t year) {
  Date date;
  WEEK_TO_DATE(1, 1, year, date.d, date.m, date.y);
  return date;
}

// Start of year `year` for a run: 1 January, or with the ISO-week switch on
// and a reference year R the day and month of the Monday of ISO week 1 of R,
// the year shifted as that Monday's year differs from R.
Date year_start(std::int32_t year, std::optional<std::int32_t> reference_year) {
  if (iso_switch_on() && reference_year) {
    const Date monday = iso_week1_monday(*reference_year);
    // With reference year 2020 the Monday is 30 December 2019, a shift of -1, so year 1990 starts
    // on 30 December 1989.
    return Date{year + (monday.y - *reference_year), monday.m, monday.d};
  }
  return Date{year, 1, 1};
}

std::int32_t weeks_of(const Tidsserie& s) {
  // Counts whole weeks only: 365 daily values are 8760 hours, which gives 52. The product is
  // formed in 64 bits so that long series do not overflow.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(s.NSteg) * s.TimeStep / 168);
}

void print_line(std::string_view text) { console_write_line(" " + std::string(text)); }

// First `width` characters of a text, blank-padded, right-adjusted.
std::string right_field(std::string_view text, std::size_t width) {
  std::string field = fixed_width(text, width);
  RIGHT_ADJUST(field);
  return field;
}

void print_report_head() {
  console_write_line("");
  console_write_line("");
  print_line("Inflow prognoses information");
  print_line("Area" + std::string(16, ' ') + ",InflowSerie" + std::string(29, ' ') +
             ",StartWeek,  EndWeek, ForcastModel");
  print_line(std::string(101, '-'));
}

}  // namespace

ForecastReportState& forecast_report_state() { return fetch_state().report; }

Tidsserie& Arbeidsserie() { return fetch_state().work; }

// Assigns into the same static object, so references from Arbeidsserie and forecast_report_state
// stay valid and see the cleared contents.
void reset_series_fetch() { fetch_state() = FetchState{}; }

const std::string& series_fetch_failed_file() { return fetch_state().failed_file; }

// The start date and Prisavsn are left as they are. The shrink requests ask for the memory of a
// long archive series to be given back, which clear alone does not do.
void NullstillTidsserie(Tidsserie& series) {
  series.Navn = "dummy";
  series.Enhet = "dummy";
  series.Id = 0;
  series.OppdatertAar = 0;
  series.OppdatertMnd = 0;
  series.OppdatertDag = 0;
  series.TimeStep = 0;
  series.TypeFunk = 0;
  series.AkkType = 0;
  series.NSteg = 0;
  series.Steg.clear();
  series.Steg.shrink_to_fit();
  series.Val.clear();
  series.Val.shrink_to_fit();
}

std::string SerieNummerTekst(std::int32_t number, std::optional<std::int32_t> suffix) {
  std::string text = std::to_string(number);
  // Number 1990 with suffix 3 gives "1990_3"; an absent, zero or negative suffix gives "1990".
  if (suffix && *suffix > 0) text += "_" + std::to_string(*suffix);
  return text;
}

std::int32_t HentSerieVindu(const Tidsserie& series, std::int32_t year, std::int32_t month, std::int32_t day,
                            std::int32_t weeks, std::vector<double>& values, std::int32_t& count,
                            std::vector<std::int32_t>* steps, std::optional<std::int32_t> first_data_year,
                            std::optional<std::int32_t> last_data_year) {
  values.clear();
  if (steps != nullptr) steps->clear();
  count = 0;
  // Takes the smaller of the declared and the stored count, so a header that promises more values
  // than were read cannot lead past the end of Val.
  const std::int32_t n = std::min<std::int32_t>(series.NSteg, static_cast<std::int32_t>(series.Val.size()));
  const bool flexible = series.TypeFunk == kTypeFlexible;
  if (n <= 0 || (flexible && static_cast<std::int32_t>(series.Steg.size()) < n)) return 0;

  // 1. Data end: the day of the last value. A change-point series ends with
  // the day of its last change point.
  const std::int64_t hours =
      flexible ? std::max(series.steg(n), 1) : static_cast<std::int64_t>(n) * series.TimeStep;
  if (hours <= 0) return 0;
  const Date start{series.StartAar, series.StartMnd, series.StartDag};
  // The last hour belongs to the last day: 8760 hours give offset 364, not 365, which would be a
  // day after the data.
  Date end = add_days(start, (hours - 1) / 24);

  // 2. Whole years.
  if (series.TypeFunk == kTypeWeekly) {
    if ((end.m == 12 && end.d < 29) || (end.m == 1 && end.d > 3)) {
      const std::int32_t previous = end.y - 1;
      Date sunday;
      WEEK_TO_DATE(7, HAS_WEEK53(previous) ? 53 : 52, previous, sunday.d, sunday.m, sunday.y);
      end = sunday;
    }
  } else if (end.m != 12 && end.d != 31) {
    end = Date{end.y - 1, 12, 31};
  }
  if (last_data_year && *last_data_year < end.y) end = Date{*last_data_year, 12, 31};
  // Zero-based offset of the last usable day from the series start; the loop below compares its
  // day offsets with this limit.
  const std::int64_t end_day = diff(end, start);
  if (end_day < 0) return 0;

  // 3. Start and the days to take.
  Date current{year, month, day};
  // A start year beyond the data falls back to the first year of the series, with month and day
  // kept.
  if (current.y > end.y) current.y = series.StartAar;
  // Asks for one week more than needed, plus a day for each further 52 weeks begun: 52 weeks give
  // 371 days and 104 weeks give 736. The result can thus be longer than the weeks requested.
  std::int64_t remaining = 7LL * weeks + 7 + (weeks - 1) / 52;

  // The restart after the data end.
  Date restart = (start.m == 1 && (start.d == 1 || series.TypeFunk == kTypeWeekly)) ? start
                                                                                    : Date{start.y + 1, 1, 1};
  // A wrapped window skips years before the first data year.
  if (first_data_year && restart.y < *first_data_year) restart = Date{*first_data_year, 1, 1};

  // Sequential periods per week. Without a definition this is 0, and the range for a period series
  // below comes out empty.
  const std::int32_t p = (series.Prisavsn != nullptr) ? series.Prisavsn->NPENM_U : 0;
  int guard = 0;
  // Each pass either uses up days or moves the current date. The moves use no days, so the guard
  // bounds the number of passes.
  while (remaining > 0 && ++guard < 100000) {
    std::int64_t o = diff(current, start);
    if (o < 0) {
      // A start before the first value moves back from the data end.
      current = add_days(end, o);
      // When the data is shorter than the shift, the date is still before the start; the loop ends
      // with what has been collected.
      if (diff(current, start) < 0) break;
      continue;
    }
    if (o > end_day) {
      current = restart;
      // A restart that itself lies after the data end can give no values, and without this test
      // the loop would keep returning here.
      if (diff(current, start) > end_day) break;
      continue;
    }
    const Date window_end = add_days(current, remaining - 1);
    Date chunk_end = window_end;
    bool at_data_end = false;
    // The window runs past the data: take the days up to the end now, and let the next pass go on
    // from the restart with the days that remain.
    if (diff(end, window_end) < 0) {
      chunk_end = end;
      at_data_end = true;
    }
    // Offsets o and l are the first and last day of this chunk, both zero-based and both included;
    // the cases below turn them into 1-based value numbers.
    const std::int64_t l = diff(chunk_end, start);
    std::int64_t first = 0;
    std::int64_t last = -1;
    switch (series.TypeFunk) {
      case kTypeFlexible: {
        std::int32_t seg = 0, next = 0;
        // Hour 24 o + 1 is the first hour of day o, and 24 (l + 1) below is the last hour of day
        // l.
        FinnSteg(series, static_cast<std::int32_t>(24 * o + 1), seg, next);
        first = seg;
        FinnSteg(series, static_cast<std::int32_t>(24 * (l + 1)), seg, next);
        last = next;
        break;
      }
      case kTypePeriods:
        // Periods are taken in whole weeks: with p = 5, days 14..20 give values 11..15, and a
        // chunk starting on day 16 also begins at 11.
        first = (o / 7) * p + 1;
        last = (l / 7 + 1) * p;
        break;
      case kTypeWeekly:
        first = o / 7 + 1;
        last = l / 7 + 1;
        break;
      case kTypeDaily:
        first = o + 1;
        last = l + 1;
        break;
      case kTypeHourly:
        first = 24 * o + 1;
        last = 24 * (l + 1);
        break;
      default: break;
    }
    // The clamp keeps every read within the stored values; a range that ends up reversed adds
    // nothing.
    first = std::max<std::int64_t>(first, 1);
    last = std::min<std::int64_t>(last, n);
    for (std::int64_t i = first; i <= last; ++i) {
      values.push_back(series.val(static_cast<int>(i)));
      if (flexible && steps != nullptr) steps->push_back(series.steg(static_cast<int>(i)));
    }
    if (last >= first) count += static_cast<std::int32_t>(last - first + 1);
    // Days count as used even when fewer values were stored for them, so the window moves forward
    // on every chunk.
    remaining -= l - o + 1;
    if (!at_data_end) break;
    current = restart;
  }
  return count;
}

// Element k stands for number first + k - 1. A blank name returns 0 with nothing done, and a set
// that is too small returns 1 before any file is read. On a later failure the elements already
// read keep their contents, so the set is usable only after a 0. The flag use_forecast is also an
// output: it is cleared when no forecast file is named.
int HentSerierMedPrognose(bool report, bool& use_forecast, std::string_view name, std::int32_t code,
                          std::int32_t weeks_needed, std::int32_t first, std::int32_t n, std::span<Tidsserie> set,
                          const SerieHenting& args) {
  if (TRIMLEN(name) == 0) return 0;
  const std::string series_name(trimmed_both(name));
  // The mean needs a place of its own after the n elements, hence one more when it is asked for.
  const std::size_t needed = static_cast<std::size_t>(std::max(n, 0)) + (args.middel ? 1 : 0);
  if (set.size() < needed) return 1;
  std::vector<std::int32_t> covered(static_cast<std::size_t>(std::max(n, 0)), 0);
  auto element = [&](std::int32_t k) -> Tidsserie& { return set[static_cast<std::size_t>(k - 1)]; };
  Tidsserie& work = Arbeidsserie();
  int status = 0;

  // 2. Which files exist.
  const bool forecast_exists = series_file_exists(args.prognose_fil);
  const bool primary_exists = series_file_exists(args.primaer_fil);
  // The historical archive is a fallback: when the primary file exists, it is not consulted even
  // if the primary lacks the series.
  const bool historical_exists = !primary_exists && series_file_exists(args.historisk_fil);

  // 3. The forecast file.
  if (use_forecast) {
    // A forecast file that is named but missing is an error, status 77; no name at all merely
    // turns forecasts off.
    if (args.prognose_fil && TRIMLEN(*args.prognose_fil) > 0) {
      if (!forecast_exists) {
        status = 77;
        fetch_state().failed_file = std::string(trimmed_both(*args.prognose_fil));
        (void)LoggSeriefeil(report, status,
                            " Forecast is used but file dosen't exist: " + std::string(trimmed_both(*args.prognose_fil)));
        return status;
      }
    } else {
      use_forecast = false;
    }
  }

  // 4. One object per element in the primary archive.
  if (primary_exists) {
    const std::string& file = *args.primaer_fil;
    const std::string path =
        (args.omraade && TRIMLEN(*args.omraade) > 0) ? series_object_path(*args.omraade, series_name) : series_name;
    for (std::int32_t k = 1; k <= n; ++k) {
      const std::string number = SerieNummerTekst(first + k - 1, args.suffiks);
      status = LesSerieObjekt(file, path, number, element(k));
      // LoggSeriefeil decides whether the status stops the fetch; the file name is stored before
      // returning so that the caller can ask for it.
      if (LoggSeriefeil(report, status,
                        " No serie: " + path + "/" + number + " on " + std::string(trimmed_both(file)))) {
        fetch_state().failed_file = std::string(trimmed_both(file));
        return status;
      }
      covered[static_cast<std::size_t>(k - 1)] = weeks_of(element(k));
    }
  }

  // 5. Yearly windows of the historical archive's one long object.
  if (historical_exists && n >= 1) {
    const std::string& file = *args.historisk_fil;
    const std::string group = text_or(args.historisk_gruppe, "/");
    NullstillTidsserie(work);  // nothing of an earlier read carries over
    status = LesSerieObjekt(file, group, series_name, work);
    if (LoggSeriefeil(report, status,
                      " Error for serie number: " + series_name + " in: " + std::string(trimmed_both(file)))) {
      fetch_state().failed_file = std::string(trimmed_both(file));
      return status;
    }
    for (std::int32_t k = 1; k <= n; ++k) {
      const std::int32_t year = first + k - 1;
      // Weekly values follow ISO weeks, so their window starts on a Monday whatever the calendar
      // switch says; other types start where the run's year starts.
      const Date window = work.TypeFunk == kTypeWeekly ? iso_week1_monday(year) : year_start(year, args.referanseaar);
      Tidsserie& e = element(k);
      KopierTidsserie(work, e, true);
      std::int32_t count = 0;
      std::vector<std::int32_t> steps;
      (void)HentSerieVindu(work, window.y, window.m, window.d, weeks_needed, e.Val, count,
                           work.TypeFunk == kTypeFlexible ? &steps : nullptr, args.forste_dataar, args.siste_dataar);
      // The copy brought along the step count of the whole archive series; it must be replaced by
      // the count of the window now held in Val.
      e.NSteg = count;
      if (work.TypeFunk == kTypeFlexible) e.Steg = std::move(steps);
      covered[static_cast<std::size_t>(k - 1)] = weeks_needed;
    }
    NullstillTidsserie(work);
  }

  // 6. Every element covers the weeks needed; fold it.
  if (primary_exists || historical_exists) {
    for (std::int32_t k = 1; k <= n; ++k) {
      if (covered[static_cast<std::size_t>(k - 1)] < weeks_needed) {
        if (report) print_line("Error for serie number: " + series_name + ", it is not found");
        fetch_state().failed_file = std::string(trimmed_both(primary_exists ? *args.primaer_fil : *args.historisk_fil));
        return 1;
      }
      Tidsserie& e = element(k);
      // The start date must be set before JusterKalender: an element cut from the historical
      // archive still carries the start of the long series.
      const Date start = year_start(first + k - 1, args.referanseaar);
      e.StartAar = start.y;
      e.StartMnd = start.m;
      e.StartDag = start.d;
      JusterKalender(e, code, args.foldeuke, args.forste_dataar.value_or(0), args.siste_dataar.value_or(0));
    }
  }

  // 7. Forecasts.
  if (use_forecast) {
    ForecastReportState& rs = forecast_report_state();
    // The heading is printed at most once until the state is reset, and the flag is cleared even
    // when reporting is off.
    if (rs.header_pending) {
      rs.header_pending = false;
      if (report) print_report_head();
    }
    const std::string& file = *args.prognose_fil;
    const std::string path = (args.prognose_gruppe && TRIMLEN(*args.prognose_gruppe) > 0)
                                 ? series_object_path(*args.prognose_gruppe, series_name)
                                 : series_name;
    const std::string area = fixed_width(args.omraade ? std::string(trimmed_both(*args.omraade)) : std::string(), 20);
    const std::string shown = fixed_width(series_name, 40);
    // A series without a forecast object is not an error; its elements keep the archive values.
    if (h5r_object_exists(file, path)) {
      std::vector<H5Attribute> attributes;
      const int count = h5r_read_attributes(file, path, "", attributes);
      (void)h5r_failed();
      if (count >= 1) {
        for (const H5Attribute& a : attributes) {
          const std::string_view key = trimmed(a.name);
          if (key == "JSTART") rs.start_week = right_field(a.value, 4);
          if (key == "JSLUTT") rs.end_week = right_field(a.value, 4);
          if (key == "PMODELL") rs.model = fixed_width(a.value, 20);
        }
        // Only the last name is remembered, so repeated fetches of one series print one line,
        // while a return to it after another series prints it again.
        if (series_name != rs.last_name) {
          if (report) {
            console_write_line(" " + area + "," + shown + "," + std::string(5, ' ') + fixed_width(rs.start_week, 4) +
                               "," + std::string(5, ' ') + fixed_width(rs.end_week, 4) + "," +
                               fixed_width(rs.model, 20));
          }
          rs.last_name = series_name;
        }
      } else if (report) {
        print_line("Forecast for series " + series_name + " found, but no recorded attributes.");
      }

      for (std::int32_t k = 1; k <= n; ++k) {
        const std::string number = SerieNummerTekst(first + k - 1, args.suffiks);
        Tidsserie& e = element(k);
        NullstillTidsserie(work);
        status = LesSerieObjekt(file, path, number, work);
        if (LoggSeriefeil(report, status,
                          " No or wrong data for serie: " + path + "/" + number + " on " +
                              std::string(trimmed_both(file)),
                          &e, &work)) {
          fetch_state().failed_file = std::string(trimmed_both(file));
          return status;
        }
        const std::int32_t reference = args.referanseaar.value_or(work.StartAar);
        const Date ref = iso_switch_on() ? Date{reference, 1, 1} : iso_week1_monday(reference);
        const std::int64_t offset = diff(Date{work.StartAar, work.StartMnd, work.StartDag}, ref);
        // A forecast that starts before the reference date would need a negative position in the
        // element, so the fetch stops here.
        if (offset < 0) {
          if (report) print_line("Error for forecast series: " + series_name + ", check start date");
          fetch_state().failed_file = std::string(trimmed_both(file));
          return 1;
        }
        // First position of the forecast in the element's steps.
        std::int64_t position = -1;
        // Zero-based number of steps before the forecast: an offset of 14 days is 2 weekly, 14
        // daily or 336 hourly steps. Other types keep -1 and are not laid over the element.
        switch (work.TypeFunk) {
          case kTypeWeekly: position = offset / 7; break;
          case kTypeDaily: position = offset; break;
          case kTypeHourly: position = 24 * offset; break;
          default: break;
        }
        if (position >= 0) {
          const std::int64_t end = position + work.NSteg;
          // A forecast running past the element extends it. Archive values outside the forecast's
          // steps remain, and any gap before it is filled with 0 by the resize.
          if (e.NSteg < end) {
            e.NSteg = static_cast<std::int32_t>(end);
          }
          if (static_cast<std::int64_t>(e.Val.size()) < e.NSteg) e.Val.resize(static_cast<std::size_t>(e.NSteg), 0.0);
          for (std::int32_t i = 1; i <= work.NSteg && i <= static_cast<std::int32_t>(work.Val.size()); ++i)
            e.val(static_cast<int>(position + i)) = work.val(i);
        }
        covered[static_cast<std::size_t>(k - 1)] = weeks_of(e);
        NullstillTidsserie(work);
      }
    } else if (series_name != rs.last_name) {
      console_write_line(" " + area + "," + shown);
      rs.last_name = series_name;
    }
  }

  // 8. The key.
  if (args.nokkel) {
    for (std::int32_t k = 1; k <= n; ++k) element(k).Id = *args.nokkel;
  }

  // 9. Week factors.
  if (args.ukefaktorer != nullptr && weeks_needed >= 1) {
    const PArray<double, 2>& f = *args.ukefaktorer;
    for (std::int32_t z = 1; z <= n && z <= f.extent(2); ++z) {
      Tidsserie& e = element(z);
      // Guards the division below; a series without a fixed step gets no factors.
      if (e.TimeStep <= 0) continue;
      const std::int32_t per_week = 168 / e.TimeStep;
      for (std::int32_t w = 1; w <= weeks_needed && w <= f.extent(1); ++w) {
        // Daily values have 7 steps a week, so week 2 scales positions 8..14. Weeks or elements
        // outside the factor table keep their values.
        for (std::int32_t i = (w - 1) * per_week + 1; i <= w * per_week && i <= static_cast<std::int32_t>(e.Val.size());
             ++i)
          e.val(i) *= f(w, z);
      }
    }
  }

  // 10. The mean over the elements: every position averages the elements
  // that hold it.
  if (args.middel && n >= 1) {
    Tidsserie& mean = element(n + 1);
    KopierTidsserie(element(1), mean, true);
    // Change-point series need not share positions, so no mean is formed for them and the extra
    // element stays a copy of the first.
    if (mean.TypeFunk != kTypeFlexible) {
      // The first element sets the length of the mean; positions that only longer elements have
      // are left out.
      mean.NSteg = element(1).NSteg;
      mean.Val.assign(static_cast<std::size_t>(std::max(mean.NSteg, 0)), 0.0);
      for (std::int32_t i = 1; i <= mean.NSteg; ++i) {
        double sum = 0.0;
        int holders = 0;
        for (std::int32_t k = 1; k <= n; ++k) {
          const Tidsserie& e = element(k);
          // An element too short for the position is left out of the divisor instead of counting
          // as 0: values 4 and 8 with a third element missing give 6, not 4.
          if (i <= e.NSteg && i <= static_cast<std::int32_t>(e.Val.size())) {
            sum += e.val(i);
            ++holders;
          }
        }
        mean.val(i) = holders > 0 ? sum / holders : 0.0;
      }
    }
  }
  return 0;
}

}  // namespace vardolin
