// Calendar tables of the run and date arithmetic.
#include "util/calendar/calendar.hpp"
#include "util/screen/console_sink.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "util/clock/today.hpp"
#include "util/format/format.hpp"
#include "util/process/stop.hpp"
#include "util/trace/message_record.hpp"

namespace vardolin {
namespace {

// A multiple of 7, as is the 400-year cycle below (146097 = 7 * 20871), so taking whole cycles off
// a day number leaves its weekday unchanged.
constexpr std::int32_t kCycle = 28000;          // days of the cyclic day number
// 5551 + days_before_year(1979) = 5551 + 722449 = 728000, exactly 26 cycles, so the older branch
// of DAY_NUMBER reaches 1 January 1979 as day 28001. It is also a multiple of 7 (7 * 793), which
// keeps the weekdays right.
constexpr std::int32_t kBaseBefore1980 = 5551;  // aligns years before 1980 with the cycle
constexpr std::int64_t kGregorianCycle = 146097;  // days of 400 Gregorian years

// CAL_SET_START writes the start fields and CAL_SETUP the rest from p down, so a new start date
// does not by itself change tables that are already built.
struct CalendarState {
  bool iso = false;
  DateRecord start{0, 0, 0};
  // Kept apart from start[0], because the Monday of ISO week 1 can lie in the year before: 2020
  // gives the start 30 December 2019 while this stays 2020. Zero means that no year was given.
  std::int32_t last_start_year = 0;  // year last given to CAL_SET_START
  bool built = false;
  // Sticky: a CAL_SETUP call without the flag reuses the value stored by an earlier one.
  bool rebuild = false;
  // Year index i stands for calendar year p + i - 1 in every per-year table.
  std::int32_t p = 0;  // start year of the tables
  std::int32_t model_weeks = 0;
  std::int32_t calendar_weeks = 0;
  std::int32_t year_count = 0;
  std::int32_t count = 0;  // entries of the running-week tables
  CalTables tables;
};

// Function-local static, so the state is constructed on first use, whatever the order in which
// other translation units initialise.
CalendarState& cal() {
  static CalendarState s;
  return s;
}

// Days of the years 1..year-1 (0 for year <= 1).
std::int64_t days_before_year(std::int64_t year) {
  if (year <= 1) return 0;
  // For 1980: 365 * 1979 + 494 - 19 + 4 = 722814.
  const std::int64_t y = year - 1;
  return 365 * y + y / 4 - y / 100 + y / 400;
}

std::int32_t year_length(std::int32_t year) { return LEAP_YEAR(year) ? 366 : 365; }

bool valid_date(std::int32_t year, std::int32_t month, std::int32_t day) {
  return day >= 1 && month >= 1 && month <= 12 && day <= month_length(year, month);
}

// Expects a date that exists; nothing is checked. 1 March 2020 gives 1 + 31 + 29 = 61.
std::int32_t day_of_year_of(std::int32_t year, std::int32_t month, std::int32_t day) {
  std::int32_t d = day;
  for (std::int32_t m = 1; m < month; ++m) d += month_length(year, m);
  return d;
}

// Weekday 1 (Monday) .. 7 (Sunday) of an 8-byte day number (day 1 =
// Monday 1 January of year 1).
std::int32_t weekday_of(std::int64_t day8) {
  std::int64_t r = day8 % 7;
  // The remainder takes the sign of the dividend, so this covers both Sunday (7 % 7 = 0 becomes 7)
  // and day numbers below 1 (-1 becomes 6).
  if (r <= 0) r += 7;
  return static_cast<std::int32_t>(r);
}

std::int64_t day8_of(std::int32_t year, std::int32_t month, std::int32_t day) {
  return days_before_year(year) + day_of_year_of(year, month, day);
}

// Inverse of day8_of for day numbers >= 1.
DateRecord date_of_day8(std::int64_t n) {
  // Estimate the year, then correct.
  std::int64_t y = n * 400 / 146097 + 1;
  while (y > 1 && days_before_year(y) >= n) --y;
  while (days_before_year(y + 1) < n) ++y;
  // The two loops leave days_before_year(y) < n <= days_before_year(y + 1), so rest is at least 1
  // and within the year. For n = 146097 the estimate is 401, corrected to 400, and rest = 146097 -
  // 145731 = 366: 31 December 400.
  auto rest = static_cast<std::int32_t>(n - days_before_year(y));
  const auto year = static_cast<std::int32_t>(y);
  std::int32_t month = 1;
  while (month < 12 && rest > month_length(year, month)) {
    rest -= month_length(year, month);
    ++month;
  }
  return {year, month, rest};
}

// The console line and message 4130 for a date that does not exist.
void report_invalid_date(std::int32_t year, std::int32_t month, std::int32_t day) {
  std::string line = " Dato : ";
  append_i(line, day, 2, 2);
  line += '/';
  append_i(line, month, 2, 2);
  line += '-';
  append_i(line, year, 4);
  line += " eksisterer ikke.\n";
  console_write(line);
  Meldingspost record;
  record.code = 4130;
  record.names[0] = "Date";
  ListWriter w;
  w.text("Date does not exist:").i(day).text("/").i(month).text("-").i(year);
  record.long_texts[0] = w.str();
  send_message(record);
}

// The check both day numberings start with: true for a date that exists;
// otherwise the date is reported and weekday and day of year become 0.
bool checked_date(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t& weekday,
                  std::int32_t& day_of_year) {
  if (valid_date(year, month, day)) return true;
  report_invalid_date(year, month, day);
  weekday = 0;
  day_of_year = 0;
  return false;
}

// Being noreturn, it lets the accessors use it as a plain guard and go on to read the state
// without a return in between.
[[noreturn]] void calendar_not_set() {
  console_write_line(" System - error, calender not set. Contact Talvex Energy");
  stop_process(kExitError);
}

// Steps a date back by `days` (>= 0) days: whole months first, as the
// model's backward date walk does.
void step_back(std::int32_t& year, std::int32_t& month, std::int32_t& day, std::int64_t days) {
  // Whole 400-year cycles (146097 days) first: they keep month and day.
  if (days > kGregorianCycle + 400) {
    // Leaves at least 400 days for the month loop, so only whole cycles are skipped here: 300000
    // days give (300000 - 400) / 146097 = 2 cycles, 800 years back, and 7806 days still to walk.
    // The leap pattern repeats every 400 years, so 29 February still exists in the year reached.
    const std::int64_t cycles = (days - 400) / kGregorianCycle;
    days -= cycles * kGregorianCycle;
    year = static_cast<std::int32_t>(year - 400 * cycles);
  }
  // d is the position of the original date counted from the first of the month now reached. The
  // loop goes back until d exceeds days, which keeps the resulting day at 1 or more. 5 March 2021
  // less 10 days: d = 5, then 5 + 28 = 33 in February, and 33 - 10 = 23 February.
  std::int64_t d = day;
  while (days >= d) {
    --month;
    if (month < 1) {
      month = 12;
      --year;
    }
    d += month_length(year, month);
  }
  day = static_cast<std::int32_t>(d - days);
}

// Steps a date forward by `days` (>= 0) days, carrying into months and years.
void step_forward(std::int32_t& year, std::int32_t& month, std::int32_t& day, std::int64_t days) {
  if (days > kGregorianCycle + 400) {
    const std::int64_t cycles = (days - 400) / kGregorianCycle;
    days -= cycles * kGregorianCycle;
    year = static_cast<std::int32_t>(year + 400 * cycles);
  }
  // d may run past the month's end and is carried over month by month: 25 February 2021 plus 10
  // days gives 35, and 35 - 28 = 7 March. The length must be subtracted before the month moves on,
  // as it belongs to the month being left.
  std::int64_t d = day + days;
  while (d > month_length(year, month)) {
    d -= month_length(year, month);
    ++month;
    if (month > 12) {
      month = 1;
      ++year;
    }
  }
  day = static_cast<std::int32_t>(d);
}

// Monday of ISO week 1 of the year as an 8-byte day number.
std::int64_t iso_week1_monday(std::int32_t year) {
  // 4 January lies in ISO week 1 of every year, so the Monday of its week starts the ISO year. In
  // 2020 it is a Saturday (6), and five days back is 30 December 2019.
  const std::int64_t jan4 = day8_of(year, 1, 4);
  return jan4 - (weekday_of(jan4) - 1);
}

// Year index (1..Y) of running week w >= 1: CAL_YEAR_INDEX inside the
// running-week tables, else from the per-year first weeks.
std::int32_t year_index_of(std::int32_t w) {
  const CalendarState& s = cal();
  // The clamp keeps the result a valid index of the per-year tables, which can be shorter than the
  // running weeks need. With the switch off, q = 52 and W = 520 give Y = 3, while the last running
  // weeks carry index 12.
  if (w <= s.count) return std::clamp(s.tables.CAL_YEAR_INDEX(w), 1, s.year_count);
  const auto& first = s.tables.CAL_FIRST_WEEK;
  std::int32_t i = 1;
  while (i < s.year_count && w >= first(i + 1)) ++i;
  return i;
}

}  // namespace

// --- state ---------------------------------------------------------------------

void set_iso_calendar(bool on) { cal().iso = on; }
bool iso_calendar() { return cal().iso; }

// Assigns over the same object, so references handed out by CAL_TABLES and CAL_START stay valid
// but then show the empty state.
void reset_calendar() { cal() = CalendarState{}; }

// A reference into the shared state, not a snapshot: a later CAL_SETUP that rebuilds changes what
// the holder sees.
const CalTables& CAL_TABLES() { return cal().tables; }
const DateRecord& CAL_START() { return cal().start; }
std::int32_t cal_year_count() { return cal().year_count; }
bool cal_built() { return cal().built; }

// --- run calendar ----------------------------------------------------------------

void CAL_SET_START(std::int32_t year) {
  CalendarState& s = cal();
  s.last_start_year = year;
  DateRecord date{year, 1, 1};
  if (s.iso) {
    // The Monday of the week that holds 1 January, one week later when
    // 1 January belongs to the previous year's last week: the Monday of ISO
    // week 1. Worked on the 8-byte day numbers so that every year has one.
    date = date_of_day8(iso_week1_monday(year));
  }
  s.start = date;
}

// The steps build on each other: the start date, then year and week number of each running week,
// then length and first week of each year, and last the year index taken from CAL_YEAR.
void CAL_SETUP(std::int32_t p, std::int32_t q, std::int32_t W, std::optional<bool> rebuild) {
  CalendarState& s = cal();
  if (rebuild) s.rebuild = *rebuild;
  const bool flag = s.rebuild;
  if (s.built && !flag) return;

  // Integer division drops a part year: W = 300 gives n = 260.
  const std::int32_t n = 52 * (W / 52);
  const std::int32_t b = std::min(q, n);

  // A start already set through CAL_SET_START is kept on a first build; with the flag on it is
  // replaced by the start for p.
  if (flag || s.start[0] == 0) CAL_SET_START(p);

  // S: the start at hour 1; E: one 364-day year beyond the whole years.
  std::int32_t sy = s.start[0], sm = s.start[1], sd = s.start[2];
  std::int32_t ey = 0, em = 0, ed = 0, eh = 0;
  // 8736 hours are 52 weeks of 168 hours. Of the end date only the year is used, to size the
  // per-year tables when the switch is on.
  ADD_HOURS8(sy, sm, sd, 1, ey, em, ed, eh, 8736LL * (n / 52 + 1));

  // Room for one further year of the greatest length, 53 weeks, beyond the model weeks.
  const std::int32_t count = n + 53;
  CalTables& t = s.tables;
  alloc_int1_zero(0, count, t.CAL_YEAR_INDEX);
  // Entries from 1 up are overwritten at the end of the build; index 0 keeps the 1 given here.
  for (std::int32_t k = 0; k <= count; ++k) t.CAL_YEAR_INDEX(k) = 1;
  alloc_int1_zero(1, count, t.CAL_YEAR);
  alloc_int1_zero(1, count, t.CAL_WEEK_NO);

  std::int32_t Y = 0;
  if (s.iso) {
    // Takes in both end years and adds two spare ones: from 30 December 2019 with n = 52 the end
    // is 27 December 2021, so Y = 2021 - 2019 + 3 = 5.
    Y = ey - sy + 3;
    std::int32_t y = sy, m = sm, d = sd, h = 1;
    for (std::int32_t k = 1; k <= count; ++k) {
      // Inputs are passed by value, so the same variables can take the result. Steps of 168 hours
      // are whole days, so h stays 1.
      if (k > 1) ADD_HOURS(y, m, d, h, y, m, d, h, 168);
      std::int32_t wd = 0, week = 0, yflag = 0;
      ISO_WEEK(y, m, d, wd, week, yflag);
      // The flag turns the calendar year into the ISO year: 30 December 2019 lies in week 1 with
      // flag 1 and is entered as 2020.
      t.CAL_YEAR(k) = y + yflag;
      t.CAL_WEEK_NO(k) = week;
    }
    // Keeps the year index of the first running week from falling below 1 when the start date lies
    // in an ISO year before p.
    if (count >= 1 && t.CAL_YEAR(1) < p) t.CAL_YEAR(1) = p;
  } else {
    // The started years in b, rounded up, plus two: b = 260 gives 363 / 52 + 1 = 7.
    Y = (b + 103) / 52 + 1;
    for (std::int32_t k = 1; k <= count; ++k) {
      t.CAL_WEEK_NO(k) = ((k - 1) % 52) + 1;
      t.CAL_YEAR(k) = p + (k - 1) / 52;
    }
  }

  alloc_int1_zero(1, Y, t.CAL_FIRST_WEEK);
  alloc_int1_zero(1, Y, t.CAL_YEAR_WEEKS);
  for (std::int32_t i = 1; i <= Y; ++i) {
    t.CAL_YEAR_WEEKS(i) = (s.iso && HAS_WEEK53(p + i - 1)) ? 53 : 52;
    // Running sum over the entry before, so the years must be filled in rising order. With the
    // switch on and p = 2020, year 1 has 53 weeks and year 2 starts at running week 54.
    t.CAL_FIRST_WEEK(i) = i == 1 ? 1 : t.CAL_FIRST_WEEK(i - 1) + t.CAL_YEAR_WEEKS(i - 1);
  }
  for (std::int32_t k = 1; k <= count; ++k) t.CAL_YEAR_INDEX(k) = t.CAL_YEAR(k) - p + 1;

  s.p = p;
  s.count = count;
  s.year_count = Y;
  s.model_weeks = n;
  // Has to be set, along with count, before CAL_WEEK_COUNT is called: that function returns n
  // unchanged while nothing is built and would miss the weeks 53.
  s.built = true;
  s.calendar_weeks = CAL_WEEK_COUNT(n);
}

std::int32_t CAL_MODEL_WEEKS() {
  if (!cal().built) calendar_not_set();
  return cal().model_weeks;
}

std::int32_t CAL_WEEKS() {
  if (!cal().built) calendar_not_set();
  return cal().calendar_weeks;
}

std::int32_t CAL_YEARS() { return CAL_MODEL_WEEKS(); }

std::int32_t CAL_WEEK_COUNT(std::int32_t n) {
  const CalendarState& s = cal();
  if (n <= 0) return 0;
  if (!s.built) return n;
  const auto& week_no = s.tables.CAL_WEEK_NO;
  // Weeks outside the table read as 0, so they count as one ordinary week each.
  auto week_at = [&](std::int32_t k) { return (k >= 1 && k <= s.count) ? week_no(k) : 0; };
  std::int32_t c = 0;
  for (std::int32_t k = 1; k <= n; ++k) {
    c += week_at(k) == 53 ? 2 : 1;
    // Looks one week past the covered ones, at the last step only. With the switch on, p = 2020
    // and n = 52, c reaches 52, running week 53 is a week 53, and the result is 53.
    if (k == n && week_at(c + 1) == 53) ++c;
  }
  return c;
}

// Needs only the switch, not the tables, so it also works before a build.
std::int32_t WEEKS_IN_YEAR(std::int32_t year) { return (cal().iso && HAS_WEEK53(year)) ? 53 : 52; }

void CAL_FIRST_DAY(std::int32_t& year, std::int32_t& month, std::int32_t& day) {
  const CalendarState& s = cal();
  if (s.last_start_year == 0) {
    year = month = day = 0;
    return;
  }
  const DateRecord d = date_of_day8(iso_week1_monday(s.last_start_year));
  year = d[0];
  month = d[1];
  day = d[2];
}

std::int32_t CAL_YEAR_OF_WEEK(std::int32_t w) {
  const CalendarState& s = cal();
  if (!s.built || s.year_count <= 0) return 0;
  const auto& first = s.tables.CAL_FIRST_WEEK;
  // CAL_FIRST_WEEK(1) is 1, so this serves weeks 0 and below. With the switch on, the year of the
  // start date can be p - 1.
  if (w < first(1)) return s.start[0];
  for (std::int32_t i = 1; i <= s.year_count - 1; ++i) {
    if (first(i) <= w && w < first(i + 1)) return s.p + i - 1;
  }
  return 0;
}

std::int32_t CAL_WEEK_YEAR_BEFORE(std::int32_t w) {
  const CalendarState& s = cal();
  if (!s.built || s.year_count <= 0) return w - 52;
  const auto& weeks = s.tables.CAL_YEAR_WEEKS;
  if (w < 1) return w - weeks(1);
  const std::int32_t i = year_index_of(w);
  // Goes back by the length of the year before, so the week number is kept: with p = 2020 and the
  // switch on, week 54 (week 1 of 2021) becomes 54 - 53 = 1. The first year has no predecessor in
  // the tables and uses its own length.
  return i <= 1 ? w - weeks(1) : w - weeks(i - 1);
}

std::int32_t CAL_WEEK_YEAR_AFTER(std::int32_t w) {
  const CalendarState& s = cal();
  if (!s.built || s.year_count <= 0) return w + 52;
  const auto& weeks = s.tables.CAL_YEAR_WEEKS;
  if (w < 1) return w + weeks(1);
  // Forward the length of the week's own year counts: week 1 of 2020 becomes 1 + 53 = 54, week 1
  // of 2021.
  return w + weeks(year_index_of(w));
}

std::int32_t CAL_WEEK_IN_YEAR(std::int32_t w) {
  const CalendarState& s = cal();
  if (s.built && w >= 1 && w <= s.count) return s.tables.CAL_WEEK_NO(w);
  std::int32_t r = (w - 1) % 52;
  // Weeks below 1 give a negative remainder: w = 0 gives -1, then 51, and the result is week 52.
  if (r < 0) r += 52;
  return r + 1;
}

std::int32_t CAL_RUNNING_WEEK(std::int32_t w) {
  const CalendarState& s = cal();
  if (!s.built || !s.iso || w < 1 || s.year_count <= 0) return w;
  // i is the 52-week model year of w. For p = 2020 with the switch on, model week 53 has i = 2 and
  // becomes 53 + 54 - 1 - 52 = 54, passing over week 53 of 2020.
  const std::int32_t i = std::min((w - 1) / 52 + 1, s.year_count);
  return w + s.tables.CAL_FIRST_WEEK(i) - 1 - 52 * (i - 1);
}

// --- date arithmetic -------------------------------------------------------------

bool LEAP_YEAR(std::int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::int32_t month_length(std::int32_t year, std::int32_t month) {
  static constexpr std::int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Also guards the table lookup below against an index outside 0..11.
  if (month < 1 || month > 12) return 31;
  return month == 2 && LEAP_YEAR(year) ? 29 : kDays[month - 1];
}

void DAY_NUMBER(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t& weekday,
                std::int32_t& day_of_year, std::int32_t& day_number) {
  if (!checked_date(year, month, day, weekday, day_of_year)) return;
  // Whole years, reduced into 1..28000 after each year (a closed form of
  // adding year by year: the total is kept congruent modulo the cycle).
  std::int64_t total = 0;
  if (year >= 1980) {
    // Counting from 1979 gives 365 days before 1980, so 1 January 1980 becomes day 366.
    total = days_before_year(year) - days_before_year(1979);
  } else {
    total = kBaseBefore1980 + days_before_year(year);
  }
  // Maps into 1..28000 rather than 0..27999: a total of 728000 stays at 28000 and does not become
  // 0.
  if (total > kCycle) total = (total - 1) % kCycle + 1;
  day_of_year = day_of_year_of(year, month, day);
  // The day of the year is added after the reduction, so the number can exceed the cycle, up to
  // 28366.
  day_number = static_cast<std::int32_t>(total) + day_of_year;
  weekday = day_number % 7 == 0 ? 7 : day_number % 7;
}

void DAY_NUMBER8(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t& weekday,
                 std::int32_t& day_of_year, std::int64_t& day_number) {
  if (!checked_date(year, month, day, weekday, day_of_year)) {
    day_number = 0;
    return;
  }
  day_of_year = day_of_year_of(year, month, day);
  day_number = days_before_year(year) + day_of_year;
  weekday = weekday_of(day_number);
}

void DAY_DIFF(std::int32_t year1, std::int32_t month1, std::int32_t day1, std::int32_t year2, std::int32_t month2,
              std::int32_t day2, std::int32_t& days) {
  // n1 and n2 must start at 0, because DAY_NUMBER leaves the number as it was for an invalid date.
  std::int32_t wd = 0, doy = 0, n1 = 0, n2 = 0;
  DAY_NUMBER(year1, month1, day1, wd, doy, n1);
  DAY_NUMBER(year2, month2, day2, wd, doy, n2);
  std::int32_t d = n1 - n2;
  // Rough distance at 365 days a year, used to tell how many cycles the two reduced numbers have
  // lost between them.
  const float e = static_cast<float>((year1 - year2) * 365);
  const auto k = static_cast<std::int32_t>(e / static_cast<float>(kCycle));
  if (year1 > year2) {
    // Puts the lost cycles back. 1 January 1980 minus 1 January 1979: d = 366 - 28001 = -27635, k
    // = 0, so d + 28000 = 365. The branch below is its mirror image for an earlier first date.
    if (d < kCycle * k) d = d >= 0 ? d + kCycle * k : d + kCycle * (k + 1);
    // Leap days alone keep d near the estimate; a gap of more than 1000 days means that one more
    // cycle is due.
    if (std::fabs(e - static_cast<float>(d)) > 1000.0F) d += kCycle;
  } else if (year1 < year2) {
    if (d > kCycle * k) d = d <= 0 ? d + kCycle * k : d + kCycle * (k - 1);
    if (std::fabs(e - static_cast<float>(d)) > 1000.0F) d -= kCycle;
  }
  days = d;
}

void DAY_DIFF8(std::int32_t year1, std::int32_t month1, std::int32_t day1, std::int32_t year2, std::int32_t month2,
               std::int32_t day2, std::int64_t& days) {
  std::int32_t wd = 0, doy = 0;
  std::int64_t n1 = 0, n2 = 0;
  DAY_NUMBER8(year1, month1, day1, wd, doy, n1);
  DAY_NUMBER8(year2, month2, day2, wd, doy, n2);
  days = n1 - n2;
}

void ADD_DAYS(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t& year_out,
              std::int32_t& month_out, std::int32_t& day_out, std::int32_t days) {
  std::int32_t y = year, m = month, d = day;
  if (days >= 0) {
    step_forward(y, m, d, days);
  } else {
    // Widened before the sign change, since the smallest 32-bit value has no positive counterpart
    // in 32 bits.
    step_back(y, m, d, -static_cast<std::int64_t>(days));
  }
  year_out = y;
  month_out = m;
  day_out = d;
}

void ADD_HOURS8(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour, std::int32_t& year_out,
                std::int32_t& month_out, std::int32_t& day_out, std::int32_t& hour_out, std::int64_t hours) {
  std::int32_t y = year, m = month, d = day, h = hour;
  // Negated in unsigned arithmetic, which is defined even for the smallest 64-bit value.
  const std::uint64_t magnitude = hours < 0 ? 0ULL - static_cast<std::uint64_t>(hours) : static_cast<std::uint64_t>(hours);
  const auto days = static_cast<std::int64_t>(magnitude / 24);
  const auto rest = static_cast<std::int32_t>(magnitude % 24);
  if (hours >= 0) {
    step_forward(y, m, d, days);
    h += rest;
    // An hour of 1..24 plus at most 23 is at most 47, so a single day carried is enough.
    if (h > 24) {
      h -= 24;
      step_forward(y, m, d, 1);
    }
  } else {
    step_back(y, m, d, days);
    // Equality borrows a day too, because there is no hour 0: hour 5 less 5 hours is hour 24 of
    // the day before.
    if (rest != 0 && rest >= h) {
      h += 24;
      step_back(y, m, d, 1);
    }
    h -= rest;
  }
  year_out = y;
  month_out = m;
  day_out = d;
  hour_out = h;
}

void ADD_HOURS(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour, std::int32_t& year_out,
               std::int32_t& month_out, std::int32_t& day_out, std::int32_t& hour_out, std::int32_t hours) {
  ADD_HOURS8(year, month, day, hour, year_out, month_out, day_out, hour_out, hours);
}

void ISO_WEEK(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t& weekday, std::int32_t& week,
              std::int32_t& year_flag) {
  std::int32_t wd1 = 0, doy = 0, dn = 0;
  DAY_NUMBER(year, 1, 1, wd1, doy, dn);
  std::int32_t doy_date = 0;
  DAY_NUMBER(year, month, day, weekday, doy_date, dn);
  // Shifts the day of the year so that dividing by 7 gives the week. If 1 January is Monday to
  // Thursday, it is in week 1 (Monday: a = 6, day 1 gives 7 / 7 = 1, day 8 gives 2). From Friday
  // on, the first days give 0 (Friday: a = 3, day 3 gives 6 / 7 = 0, day 4 gives 1).
  const std::int32_t a = wd1 <= 4 ? wd1 + 5 : wd1 - 2;
  week = (a + doy_date) / 7;
  year_flag = 0;
  if (week >= 53) {
    std::int32_t wd31 = 0;
    DAY_NUMBER(year, 12, 31, wd31, doy, dn);
    // When 31 December falls on Monday to Wednesday, most of that week lies in the next year, so
    // it is week 1 there: 30 December 2019 gives 53 first, then week 1 with flag 1.
    if (wd31 <= 3) {
      week = 1;
      year_flag = 1;
    } else {
      week = 53;
    }
  } else if (week == 0) {
    std::int32_t wd31 = 0;
    DAY_NUMBER(year - 1, 12, 31, wd31, doy, dn);
    // A year has a week 53 when it ends on a Thursday, or on a Friday in a leap year. 1 January
    // 2021 follows Thursday 31 December 2020, so it is week 53 with flag -1.
    week = (wd31 == 4 || (wd31 == 5 && LEAP_YEAR(year - 1))) ? 53 : 52;
    year_flag = -1;
  }
}

void WEEK_TO_DATE(std::int32_t weekday, std::int32_t week, std::int32_t year, std::int32_t& day_out,
                  std::int32_t& month_out, std::int32_t& year_out) {
  if (week < 1 || week > 53 || (week == 53 && !HAS_WEEK53(year))) {
    day_out = 0;
    month_out = 0;
    year_out = year;
    return;
  }
  // Weekday 5 of week 53 of 2020 is 30 December 2019 plus 364 and 4 days: 1 January 2021. The
  // weekday is not range-checked; a value above 7 runs on into the following weeks.
  const DateRecord d = date_of_day8(iso_week1_monday(year) + 7LL * (week - 1) + (weekday - 1));
  year_out = d[0];
  month_out = d[1];
  day_out = d[2];
}

bool HAS_WEEK53(std::int32_t year) {
  std::int32_t wd = 0, week = 0, flag = 0;
  ISO_WEEK(year, 12, 31, wd, week, flag);
  return week == 53;
}

void DAY_OF_YEAR_TO_DATE(std::int32_t day_of_year, std::int32_t year, std::int32_t& day_out, std::int32_t& month_out) {
  if (day_of_year <= 0) {
    month_out = 0;
    day_out = day_of_year;
    return;
  }
  std::int32_t rest = day_of_year;
  std::int32_t month = 1;
  // Stopping at December leaves any excess in the day: day 366 of 2021 comes out as 32 December.
  while (month < 12 && rest > month_length(year, month)) {
    rest -= month_length(year, month);
    ++month;
  }
  day_out = rest;
  month_out = month;
}

void DAYS_SINCE_1900(std::int32_t& day_number, const DateRecord& date, std::int32_t& status) {
  const std::int32_t year = date[0], month = date[1], day = date[2];
  // Cleared first, so each failing branch below needs to set only its status.
  day_number = 0;
  if (year < 1900) {
    status = 1;
  } else if (month < 1 || month > 12) {
    status = 2;
  } else if (day < 1 || day > month_length(year, month)) {
    status = 3;
  } else {
    status = 0;
    day_number = static_cast<std::int32_t>(days_before_year(year) - days_before_year(1900)) +
                 day_of_year_of(year, month, day);
  }
}

void DATE_OF_DAYS_1900(DateRecord& date, std::int32_t day_number, std::int32_t& status) {
  if (day_number <= 0) {
    status = 1;
    return;
  }
  // The sum is formed in 8 bytes, so a large 4-byte day number cannot overflow it.
  date = date_of_day8(days_before_year(1900) + day_number);
  status = 0;
}

// --- routines kept for completeness -----------------------------------------------

std::int32_t DAYS_IN_YEAR(std::int32_t year) { return year_length(year); }
std::int32_t DAYS_IN_YEAR(std::int32_t /*year*/, bool /*flag*/) { return 364; }

std::int32_t YEARS_WEEK_COUNT(std::int32_t year, std::int32_t count) {
  std::int32_t sum = 0;
  for (std::int32_t i = 0; i < count; ++i) sum += WEEKS_IN_YEAR(year + i);
  return sum;
}

void WEEK_START_DATE(std::int32_t w, std::int32_t& year_out, std::int32_t& month_out, std::int32_t& day_out,
                     std::int32_t year, std::int32_t month, std::int32_t day) {
  std::int32_t h = 0;
  ADD_HOURS8(year, month, day, 1, year_out, month_out, day_out, h, 168LL * (w - 1));
}

void WEEK_START_DATE(std::int32_t w, std::int32_t& year_out, std::int32_t& month_out, std::int32_t& day_out) {
  const DateRecord& start = cal().start;
  std::int32_t wd = 0, week = 0, flag = 0;
  ISO_WEEK(start[0], start[1], start[2], wd, week, flag);
  std::int64_t monday = day8_of(start[0], start[1], start[2]) - (wd - 1);
  // A start in week 52 or 53 belongs to the closing week of an ISO year, so the count begins a
  // week later: 1 January 2021 has Monday 28 December 2020, moved to 4 January 2021.
  if (week == 52 || week == 53) monday += 7;
  const DateRecord m = date_of_day8(monday);
  WEEK_START_DATE(w, year_out, month_out, day_out, m[0], m[1], m[2]);
}

std::int32_t ISO_YEAR(const DateRecord& date) {
  std::int32_t wd = 0, week = 0, flag = 0;
  ISO_WEEK(date[0], date[1], date[2], wd, week, flag);
  return date[0] + flag;
}

std::int32_t FIRST_FULL_YEAR(const DateRecord& date, std::int32_t code) {
  // 2 January 2021 gives 2021 with code 4 and 2022 with another code.
  if (date[1] == 1 && (date[2] == 1 || (code == 4 && date[2] >= 1 && date[2] <= 3))) return date[0];
  return date[0] + 1;
}

std::int32_t LAST_FULL_YEAR(const DateRecord& date, std::int32_t code) {
  if (date[1] == 12 && (date[2] == 31 || (code == 4 && date[2] >= 29 && date[2] <= 31))) return date[0];
  return date[0] - 1;
}

void PRINT_DATE_TIME() {
  ClockReading now = clock_now();
  if (test_mode_level() >= 1) now = ClockReading{2020, 1, 1, 0, 0, 0, 0};
  ListWriter w;
  w.text("Klokke: ,").i(now.hour).text(",").i(now.minute).text(",").i(now.second).text(",").i(now.millisecond);
  w.text("Dato: ,").i(now.year).text(",").i(now.month).text(",").i(now.day);
  console_write_line(w.str());
}

void WEEK_DAY_NUMBER_1900(std::int32_t& day_number, const std::array<std::int32_t, 3>& record, std::int32_t& status) {
  const std::int32_t year = record[0], week = record[1], weekday = record[2];
  day_number = 0;
  if (year < 1900) {
    status = 1;
    return;
  }
  if (week < 1 || week > 52) {
    status = 2;
    return;
  }
  if (weekday < 1 || weekday > 7) {
    status = 3;
    return;
  }
  status = 0;
  const std::int32_t jan1 = static_cast<std::int32_t>(days_before_year(year) - days_before_year(1900)) + 1;
  // Weekday of 1 January with weeks starting on Sunday: 1 = Sunday .. 7 = Saturday.
  const std::int32_t s = weekday_of(day8_of(year, 1, 1)) % 7 + 1;
  // Week 1 needs four days in the year. In 2020, 1 January is a Wednesday (s = 4), so the week
  // starts three days earlier, on 29 December 2019. In 2021 it is a Friday (s = 6), so week 1
  // starts two days later, on 3 January.
  const std::int32_t week1_sunday = s <= 4 ? jan1 - (s - 1) : jan1 + (8 - s);
  day_number = week1_sunday + 7 * (week - 1) + (weekday - 1);
}

}  // namespace vardolin
