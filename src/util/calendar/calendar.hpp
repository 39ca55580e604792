// Calendar and weeks: the run's calendar tables (running weeks of the run
// period put on the real calendar) and date arithmetic on (year, month, day)
// and (year, month, day, hour).
//
// Two calendars exist, chosen by the ISO-week calendar switch (off by
// default). Off: every year has 52 weeks numbered 1..52 and the calendar
// starts on 1 January of the start year. On: weeks are ISO 8601 weeks
// (Monday to Sunday), a year starts on the Monday of its ISO week 1 and years
// with an ISO week 53 have 53 weeks.
//
// Weekdays are 1 (Monday) to 7 (Sunday), months 1 to 12, hours of a day 1 to
// 24 (hour h ends at h o'clock; there is no hour 0).
//
// Process-wide state: one calendar per process, owned by this module. The
// switch is pushed in by the environment settings (set_iso_calendar); tests
// use reset_calendar().
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "util/arrays/parray.hpp"

namespace vardolin {

// A date as a record of three integers: year, month, day.
using DateRecord = std::array<std::int32_t, 3>;

// The five tables of the run calendar. With n model weeks, the running-week
// tables hold count = n + 53 entries.
struct CalTables {
  PArray<std::int32_t, 1> CAL_YEAR_INDEX;  // 0..count: year index (1 = start year) of running week k; (0) = 1
  PArray<std::int32_t, 1> CAL_YEAR;        // 1..count: calendar (ISO week-numbering) year of running week k
  PArray<std::int32_t, 1> CAL_WEEK_NO;     // 1..count: week number of running week k in its year
  PArray<std::int32_t, 1> CAL_FIRST_WEEK;  // 1..Y: first running week of year index i; (1) = 1
  PArray<std::int32_t, 1> CAL_YEAR_WEEKS;  // 1..Y: weeks (52 or 53) of year index i
};

// --- state -------------------------------------------------------------------

// The ISO-week calendar switch (ISO_CALENDAR); read by CAL_SET_START,
// CAL_SETUP and WEEKS_IN_YEAR. Set from the environment settings.
void set_iso_calendar(bool on);
bool iso_calendar();

// Back to the state at start-up: switch off, no start, no tables.
void reset_calendar();

// The calendar tables (empty until the first CAL_SETUP).
const CalTables& CAL_TABLES();

// CAL_START: the calendar start date (year, month, day); year 0 = not set.
const DateRecord& CAL_START();

// Y, the number of entries of the per-year tables (0 before a build).
std::int32_t cal_year_count();

// True once CAL_SETUP has built the tables.
bool cal_built();

// --- run calendar ------------------------------------------------------------

// Sets CAL_START from the year: 1 January, or with the switch on the Monday
// of ISO week 1 of the year (possibly in December of the year before).
void CAL_SET_START(std::int32_t year);

// Builds the calendar tables for start year p and week counts q and W (the
// model passes the period length in weeks for both). The rebuild flag, when
// given, is stored and stays in force for later calls; a call with the flag
// off after a build changes nothing.
void CAL_SETUP(std::int32_t p, std::int32_t q, std::int32_t W, std::optional<bool> rebuild = std::nullopt);

// Model weeks n (the weeks of the whole 52-week years of the period) and the
// calendar weeks that cover them. Before any build both write
// " System - error, calender not set. Contact Talvex Energy" and stop the
// run with exit status 1.
std::int32_t CAL_MODEL_WEEKS();
std::int32_t CAL_WEEKS();
// The model weeks under the name the area-data and hydro-data layers use
// (a count of weeks: the whole 52-week years of the period); same stop.
std::int32_t CAL_YEARS();

// Calendar weeks that cover the first n running weeks (a week 53 counts
// two, and a week 53 directly after the covered weeks one more); 0 for n <= 0.
std::int32_t CAL_WEEK_COUNT(std::int32_t n);

// 52; with the switch on 53 when HAS_WEEK53(year).
std::int32_t WEEKS_IN_YEAR(std::int32_t year);

// The Monday of ISO week 1 of the year last given to CAL_SET_START, whatever
// the switch (0, 0, 0 when no year was given).
void CAL_FIRST_DAY(std::int32_t& year, std::int32_t& month, std::int32_t& day);

// Calendar year of running week w: the start year plus (i - 1) for the year
// index i with CAL_FIRST_WEEK(i) <= w < CAL_FIRST_WEEK(i + 1), i = 1..Y-1;
// the year of CAL_START when w < CAL_FIRST_WEEK(1); 0 when w >=
// CAL_FIRST_WEEK(Y) or nothing is built.
std::int32_t CAL_YEAR_OF_WEEK(std::int32_t w);

// Running week one year earlier / later (see the tables' year weeks).
std::int32_t CAL_WEEK_YEAR_BEFORE(std::int32_t w);
std::int32_t CAL_WEEK_YEAR_AFTER(std::int32_t w);

// Week number within its year of running week w: CAL_WEEK_NO(w) inside the
// tables, else ((w - 1) mod 52) + 1.
std::int32_t CAL_WEEK_IN_YEAR(std::int32_t w);

// Running week of model week w (model years have 52 weeks): w plus the weeks
// 53 that the calendar puts before its model year, i.e. w + CAL_FIRST_WEEK(i)
// - 1 - 52 (i - 1) for i = (w - 1) / 52 + 1 (the last year's offset beyond
// the tables). w itself for w < 1, with the switch off, or before a build.
std::int32_t CAL_RUNNING_WEEK(std::int32_t w);

// --- date arithmetic ---------------------------------------------------------

// True for Gregorian leap years.
bool LEAP_YEAR(std::int32_t year);

// Days of a month (February by the leap rule); 31 for a month outside 1..12.
std::int32_t month_length(std::int32_t year, std::int32_t month);

// Cyclic day number (1 January 1980 is day 366, 1 January 1979 day 28001;
// range 1..28366), weekday and day of year. An invalid date is reported
// (console line and message 4130); weekday and day of year are then 0 and the
// day number is left as it was.
void DAY_NUMBER(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t& weekday,
                std::int32_t& day_of_year, std::int32_t& day_number);

// As DAY_NUMBER with an 8-byte day number counted from 1 January of year 1
// (proleptic Gregorian). An invalid date is reported and gives 0 in all three.
void DAY_NUMBER8(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t& weekday,
                 std::int32_t& day_of_year, std::int64_t& day_number);

// Date 1 minus date 2 in days, from the cyclic day numbers (exact for dates
// up to 75 years apart).
void DAY_DIFF(std::int32_t year1, std::int32_t month1, std::int32_t day1, std::int32_t year2, std::int32_t month2,
              std::int32_t day2, std::int32_t& days);
// Date 1 minus date 2 in days, from DAY_NUMBER8.
void DAY_DIFF8(std::int32_t year1, std::int32_t month1, std::int32_t day1, std::int32_t year2, std::int32_t month2,
               std::int32_t day2, std::int64_t& days);

// Adds a signed number of days to a date.
void ADD_DAYS(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t& year_out,
              std::int32_t& month_out, std::int32_t& day_out, std::int32_t days);

// Adds a signed number of hours to a date and hour (hours 1..24 stay 1..24).
void ADD_HOURS(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour, std::int32_t& year_out,
               std::int32_t& month_out, std::int32_t& day_out, std::int32_t& hour_out, std::int32_t hours);
void ADD_HOURS8(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour, std::int32_t& year_out,
                std::int32_t& month_out, std::int32_t& day_out, std::int32_t& hour_out, std::int64_t hours);

// ISO 8601 week (1..53) and weekday of a date. year_flag: -1 when the week
// belongs to the previous year, +1 when it is week 1 of the next year, else 0.
void ISO_WEEK(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t& weekday, std::int32_t& week,
              std::int32_t& year_flag);

// The date of a weekday in ISO week `week` of ISO year `year` (inverse of
// ISO_WEEK). Day and month 0 (year out = year) for a week below 1 or a week
// the year does not have.
void WEEK_TO_DATE(std::int32_t weekday, std::int32_t week, std::int32_t year, std::int32_t& day_out,
                  std::int32_t& month_out, std::int32_t& year_out);

// True when 31 December of the year lies in ISO week 53.
bool HAS_WEEK53(std::int32_t year);

// Day and month of a day of the year. A day of year <= 0 gives month 0 and
// day = the value; past the year's length the count runs on in December.
void DAY_OF_YEAR_TO_DATE(std::int32_t day_of_year, std::int32_t year, std::int32_t& day_out, std::int32_t& month_out);

// Day number counted from 1 January 1900 = day 1. Status 0; 1 year before
// 1900; 2 month outside 1..12; 3 day outside the month. 0 on failure.
void DAYS_SINCE_1900(std::int32_t& day_number, const DateRecord& date, std::int32_t& status);
// Inverse of DAYS_SINCE_1900: status 1 and the date untouched for a day
// number <= 0, else status 0 (also past the year 2200).
void DATE_OF_DAYS_1900(DateRecord& date, std::int32_t day_number, std::int32_t& status);

// --- routines kept for completeness (no callers in the model) -----------------

// 365 or 366; 364 when the flag is given (whatever its value).
std::int32_t DAYS_IN_YEAR(std::int32_t year);
std::int32_t DAYS_IN_YEAR(std::int32_t year, bool flag);
// Sum of WEEKS_IN_YEAR over `count` years from `year`.
std::int32_t YEARS_WEEK_COUNT(std::int32_t year, std::int32_t count);
// Date on which running week w begins: 168 (w - 1) hours after the given
// date, or by default after the Monday that starts the ISO week of CAL_START
// (the following Monday when that week is week 52 or 53).
void WEEK_START_DATE(std::int32_t w, std::int32_t& year_out, std::int32_t& month_out, std::int32_t& day_out);
void WEEK_START_DATE(std::int32_t w, std::int32_t& year_out, std::int32_t& month_out, std::int32_t& day_out,
                     std::int32_t year, std::int32_t month, std::int32_t day);
// Year + year flag of ISO_WEEK.
std::int32_t ISO_YEAR(const DateRecord& date);
// The year when the date is 1 January (or 1..3 January with code 4), else
// the year + 1.
std::int32_t FIRST_FULL_YEAR(const DateRecord& date, std::int32_t code);
// The year when the date is 31 December (or 29..31 December with code 4),
// else the year - 1.
std::int32_t LAST_FULL_YEAR(const DateRecord& date, std::int32_t code);
// Writes "Klokke: ,h,m,s,ms Dato: ,y,m,d" (list-directed) on standard output;
// the fixed test time when the test mode is on.
void PRINT_DATE_TIME();
// DAYS_SINCE_1900 number of a weekday (1 = Sunday .. 7 = Saturday) in week
// 1..52 of Sunday-start weeks (week 1 the first with at least four days in
// the year). record = (year, week, weekday). Status 1 year before 1900, 2
// week outside 1..52, 3 weekday outside 1..7 (day number 0).
void WEEK_DAY_NUMBER_1900(std::int32_t& day_number, const std::array<std::int32_t, 3>& record, std::int32_t& status);

}  // namespace vardolin
