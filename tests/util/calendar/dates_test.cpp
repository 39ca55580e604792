// Tests of the date routines: day numbers, day differences, added hours and
// days, ISO weeks and weeks since 1900.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

#include "util/calendar/calendar.hpp"
#include "util/trace/message_record.hpp"

namespace vardolin {
namespace {

namespace chr = std::chrono;

// Independent reference: days since 1970-01-01 and the ISO weekday.
std::int64_t ref_days(int y, int m, int d) {
  return chr::sys_days(chr::year(y) / chr::month(static_cast<unsigned>(m)) / chr::day(static_cast<unsigned>(d)))
      .time_since_epoch()
      .count();
}
DateRecord ref_date(std::int64_t days) {
  const chr::year_month_day ymd{chr::sys_days(chr::days(days))};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}
int ref_weekday(std::int64_t days) { return static_cast<int>(chr::weekday(chr::sys_days(chr::days(days))).iso_encoding()); }
// ISO week of a date: the Thursday of its week decides the year.
void ref_iso(int y, int m, int d, int& iso_year, int& week) {
  const std::int64_t n = ref_days(y, m, d);
  // Stepping back by the weekday (Monday 1 to Sunday 7) and on by 4 lands on the Thursday of the
  // same week. Friday 1 January 2021 gives 31 December 2020, so the ISO year is 2020 and the week
  // 365 / 7 + 1 = 53.
  const std::int64_t thursday = n - ref_weekday(n) + 4;
  iso_year = ref_date(thursday)[0];
  week = static_cast<int>((thursday - ref_days(iso_year, 1, 1)) / 7 + 1);
}

TEST(CalendarDates, DayNumberCycle) {
  struct Case {
    DateRecord date;
    std::int32_t number, weekday, day_of_year;
  };
  // The number drops by 28000 at some year ends: 31 December 2055 is 28124, and the next day is
  // 125 instead of 28125. As 28000 is a multiple of 7, the weekday carries on from 5 to 6. A
  // number alone therefore does not tell the date.
  const Case cases[] = {
      {{1980, 1, 1}, 366, 2, 1},   {{1979, 1, 1}, 28001, 1, 1}, {{2056, 1, 1}, 125, 6, 1},
      {{2055, 12, 31}, 28124, 5, 365}, {{2024, 12, 31}, 16802, 2, 366}, {{1, 1, 1}, 5552, 1, 1},
      {{1900, 3, 1}, 27206, 4, 60},
  };
  for (const Case& c : cases) {
    std::int32_t wd = -1, doy = -1, n = -1;
    DAY_NUMBER(c.date[0], c.date[1], c.date[2], wd, doy, n);
    EXPECT_EQ(n, c.number) << c.date[0] << "-" << c.date[1] << "-" << c.date[2];
    EXPECT_EQ(wd, c.weekday) << c.date[0];
    EXPECT_EQ(doy, c.day_of_year) << c.date[0];
  }
}

TEST(CalendarDates, DayNumbersKeepTheWeekdayAndCount) {
  for (int y = 1900; y <= 2100; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= month_length(y, m); ++d) {
        const std::int64_t r = ref_days(y, m, d);
        std::int32_t wd = 0, doy = 0, n = 0;
        DAY_NUMBER(y, m, d, wd, doy, n);
        ASSERT_EQ(wd, ref_weekday(r)) << y << "-" << m << "-" << d;
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 28366);
        std::int64_t n8 = 0;
        std::int32_t wd8 = 0;
        DAY_NUMBER8(y, m, d, wd8, doy, n8);
        // DAY_NUMBER8 has no such cycle: it counts straight on from 1 January of year 1, which is
        // day 1.
        ASSERT_EQ(n8, r - ref_days(1, 1, 1) + 1);
        ASSERT_EQ(wd8, wd);
        std::int32_t n1900 = 0, status = -1;
        DAYS_SINCE_1900(n1900, {y, m, d}, status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(n1900, r - ref_days(1900, 1, 1) + 1);
        DateRecord back{0, 0, 0};
        // Turns the count back into a date, so both directions are checked for each day of the 201
        // years.
        DATE_OF_DAYS_1900(back, n1900, status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(back, (DateRecord{y, m, d}));
      }
    }
  }
}

Meldingspost g_sent;
// Keeps a copy of the record, so that the test can look at it after DAY_NUMBER has returned.
void capture_message(Meldingspost& record, bool /*hold_end*/) { g_sent = record; }

TEST(CalendarDates, InvalidDateIsReportedAndTheRunGoesOn) {
  // The odd start values show which outputs a bad date touches: weekday and day of year are set to
  // 0, the number stays 1234. DAY_NUMBER8 differs below and sets its number to 0 too.
  std::int32_t wd = 9, doy = 9, n = 1234;
  set_message_writer(&capture_message);
  testing::internal::CaptureStdout();
  DAY_NUMBER(2021, 2, 29, wd, doy, n);
  // Taken out again so that later tests do not write into g_sent.
  set_message_writer(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " Dato : 29/02-2021 eksisterer ikke.\n");
  EXPECT_EQ(g_sent.code, 4130);
  EXPECT_EQ(g_sent.names[0], "Date");
  EXPECT_EQ(g_sent.long_texts[0], " Date does not exist: 29 / 2 - 2021");
  EXPECT_EQ(wd, 0);
  EXPECT_EQ(doy, 0);
  EXPECT_EQ(n, 1234);  // left as it was
  std::int64_t n8 = 77;
  testing::internal::CaptureStdout();
  DAY_NUMBER8(1999, 13, 1, wd, doy, n8);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " Dato : 01/13-1999 eksisterer ikke.\n");
  EXPECT_EQ(n8, 0);
  struct Bad {
    DateRecord date;
  };
  for (const Bad b : {Bad{{1900, 2, 29}}, Bad{{2023, 4, 31}}, Bad{{2023, 1, 0}}, Bad{{2023, 0, 5}}}) {
    testing::internal::CaptureStdout();
    DAY_NUMBER(b.date[0], b.date[1], b.date[2], wd, doy, n);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("eksisterer ikke."), std::string::npos) << b.date[0];
    EXPECT_EQ(wd, 0);
  }
}

TEST(CalendarDates, DaysSince1900Statuses) {
  struct Case {
    DateRecord date;
    std::int32_t status, number;
  };
  // Status 1 is a year before 1900, 2 a bad month, 3 a bad day, and the number is then 0. Day 1 is
  // 1 January 1900. The 100 years up to 1999 have 36524 days, as 1900 is no leap year, so 29
  // February 2000 is 36524 + 60 = 36584.
  const Case cases[] = {
      {{1900, 1, 1}, 0, 1}, {{1899, 12, 31}, 1, 0}, {{2000, 13, 1}, 2, 0},
      {{2000, 2, 30}, 3, 0}, {{2000, 2, 29}, 0, 36584}, {{2200, 12, 31}, 0, 109938},
  };
  for (const Case& c : cases) {
    std::int32_t n = -1, status = -1;
    DAYS_SINCE_1900(n, c.date, status);
    EXPECT_EQ(status, c.status) << c.date[0] << "-" << c.date[1] << "-" << c.date[2];
    EXPECT_EQ(n, c.number) << c.date[0];
  }
  DateRecord d{7, 7, 7};
  std::int32_t status = -1;
  // Day 0 lies before the first day of the count: the status is 1 and the date is left as it was.
  DATE_OF_DAYS_1900(d, 0, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(d, (DateRecord{7, 7, 7}));
}

TEST(CalendarDates, DayDiffIsExactUpTo75YearsAcrossTheWrap) {
  std::int32_t days = 0;
  // The result is the first date minus the second. Plain subtraction of the cycle numbers would
  // give 125 - 28124 = -27999 here, so the wrap has to be allowed for.
  DAY_DIFF(2056, 1, 1, 2055, 12, 31, days);
  EXPECT_EQ(days, 1);
  DAY_DIFF(2055, 12, 31, 2056, 1, 1, days);
  EXPECT_EQ(days, -1);
  std::mt19937 gen(1);
  std::uniform_int_distribution<std::int64_t> pick(ref_days(1950, 1, 1), ref_days(2100, 12, 31));
  // 75 * 365 = 27375 days keeps the gap below the 28000 days of the cycle.
  std::uniform_int_distribution<std::int64_t> gap(-75 * 365, 75 * 365);
  for (int t = 0; t < 20000; ++t) {
    const std::int64_t a = pick(gen);
    const std::int64_t b = a + gap(gen);
    const DateRecord da = ref_date(a), db = ref_date(b);
    DAY_DIFF(da[0], da[1], da[2], db[0], db[1], db[2], days);
    ASSERT_EQ(days, a - b) << da[0] << "-" << da[1] << "-" << da[2] << " minus " << db[0] << "-" << db[1] << "-"
                           << db[2];
    std::int64_t days8 = 0;
    DAY_DIFF8(da[0], da[1], da[2], db[0], db[1], db[2], days8);
    ASSERT_EQ(days8, a - b);
  }
}

TEST(CalendarDates, AddHoursKeepsHoursOneToTwentyFour) {
  struct Case {
    DateRecord date;
    std::int32_t hour;
    std::int32_t add;
    DateRecord want;
    std::int32_t want_hour;
  };
  // A day runs from hour 1 to hour 24, and hour 24 still belongs to the day it ends. One hour
  // after hour 24 is hour 1 of the next day, one hour before hour 1 is hour 24 of the day before.
  // 8736 hours are 52 weeks, so three times that is 1092 days.
  const Case cases[] = {
      {{2020, 12, 31}, 24, 1, {2021, 1, 1}, 1},
      {{2024, 3, 1}, 1, -1, {2024, 2, 29}, 24},
      {{2023, 3, 1}, 1, -1, {2023, 2, 28}, 24},
      {{2024, 2, 28}, 23, 2, {2024, 2, 29}, 1},
      {{2021, 1, 1}, 1, -24, {2020, 12, 31}, 1},
      {{2021, 1, 1}, 24, -24, {2020, 12, 31}, 24},
      {{2021, 1, 1}, 24, -23, {2021, 1, 1}, 1},
      {{2021, 1, 1}, 5, 0, {2021, 1, 1}, 5},
      {{2019, 12, 30}, 1, 8736 * 3, {2022, 12, 26}, 1},
      {{2000, 1, 31}, 12, -24 * 366, {1999, 1, 30}, 12},
  };
  for (const Case& c : cases) {
    std::int32_t y = 0, m = 0, d = 0, h = 0;
    ADD_HOURS(c.date[0], c.date[1], c.date[2], c.hour, y, m, d, h, c.add);
    EXPECT_EQ((DateRecord{y, m, d}), c.want) << c.date[0] << "-" << c.date[1] << "-" << c.date[2] << " + " << c.add;
    EXPECT_EQ(h, c.want_hour) << c.add;
  }
  std::int32_t y = 0, m = 0, d = 0, h = 0;
  // 146097 days are 400 Gregorian years, after which the calendar repeats, so month and day come
  // back unchanged and the 5 extra hours turn hour 1 into 6. The sum is above three thousand
  // million hours, too many for 32 bits, hence the LL.
  ADD_HOURS8(2000, 1, 1, 1, y, m, d, h, 24LL * 146097 * 1000 + 5);  // 400,000 years on
  EXPECT_EQ((DateRecord{y, m, d}), (DateRecord{402000, 1, 1}));
  EXPECT_EQ(h, 6);
}

TEST(CalendarDates, AddHoursAndDaysAgreeWithDayCounts) {
  std::mt19937 gen(3);
  std::uniform_int_distribution<std::int64_t> pick(ref_days(1900, 1, 1), ref_days(2100, 12, 31));
  std::uniform_int_distribution<std::int32_t> hours(-24 * 800, 24 * 800);
  std::uniform_int_distribution<std::int32_t> hour(1, 24);
  for (int t = 0; t < 20000; ++t) {
    const std::int64_t a = pick(gen);
    const DateRecord da = ref_date(a);
    const std::int32_t h0 = hour(gen), add = hours(gen);
    std::int32_t y = 0, m = 0, d = 0, h = 0;
    ADD_HOURS(da[0], da[1], da[2], h0, y, m, d, h, add);
    // The range is checked first because the hour count below cannot tell hour 25 of one day from
    // hour 1 of the next.
    ASSERT_GE(h, 1);
    ASSERT_LE(h, 24);
    const std::int64_t total = (a * 24 + h0) + add;  // hour h0 of day a as an hour count
    ASSERT_EQ(ref_days(y, m, d) * 24 + h, total) << da[0] << "-" << da[1] << "-" << da[2] << " h" << h0 << " + " << add;
    // The division cuts towards zero, so -30 hours become -1 day; the expected value uses the same
    // quotient.
    ADD_DAYS(da[0], da[1], da[2], y, m, d, add / 24);
    ASSERT_EQ(ref_days(y, m, d), a + add / 24);
  }
}

TEST(CalendarDates, IsoWeekCases) {
  struct Case {
    DateRecord date;
    std::int32_t weekday, week, flag;
  };
  // The flag is the ISO year minus the calendar year: 1 January 2021 lies in week 53 of 2020 and
  // gives -1, 31 December 2024 lies in week 1 of 2025 and gives 1.
  const Case cases[] = {
      {{2021, 1, 1}, 5, 53, -1}, {{2024, 12, 31}, 2, 1, 1},  {{2016, 1, 1}, 5, 53, -1},
      {{2018, 1, 1}, 1, 1, 0},   {{2020, 12, 31}, 4, 53, 0}, {{2022, 1, 2}, 7, 52, -1},
      {{2008, 12, 29}, 1, 1, 1}, {{2005, 1, 2}, 7, 53, -1},  {{2010, 1, 3}, 7, 53, -1},
  };
  for (const Case& c : cases) {
    std::int32_t wd = 0, week = 0, flag = 9;
    ISO_WEEK(c.date[0], c.date[1], c.date[2], wd, week, flag);
    EXPECT_EQ(wd, c.weekday) << c.date[0] << "-" << c.date[1] << "-" << c.date[2];
    EXPECT_EQ(week, c.week) << c.date[0] << "-" << c.date[1] << "-" << c.date[2];
    EXPECT_EQ(flag, c.flag) << c.date[0] << "-" << c.date[1] << "-" << c.date[2];
  }
  EXPECT_EQ(ISO_YEAR({2021, 1, 1}), 2020);
  EXPECT_EQ(ISO_YEAR({2024, 12, 31}), 2025);
}

TEST(CalendarDates, WeekToDateCases) {
  struct Case {
    std::int32_t weekday, week, year;
    DateRecord want;  // (year, month, day); month 0 = no such week
  };
  // The year that comes back can differ from the one put in: Sunday of week 53 of 2020 is 3
  // January 2021. For a week the year does not have, such as 53 in 2021, the year is kept and
  // month and day are 0.
  const Case cases[] = {
      {1, 1, 2019, {2018, 12, 31}}, {5, 53, 2021, {2021, 0, 0}}, {7, 53, 2020, {2021, 1, 3}},
      {1, 0, 2020, {2020, 0, 0}},   {4, 53, 2015, {2015, 12, 31}}, {7, 52, 2021, {2022, 1, 2}},
      {1, 54, 2020, {2020, 0, 0}},
  };
  for (const Case& c : cases) {
    std::int32_t d = -1, m = -1, y = -1;
    WEEK_TO_DATE(c.weekday, c.week, c.year, d, m, y);
    EXPECT_EQ((DateRecord{y, m, d}), c.want) << c.weekday << "/" << c.week << "/" << c.year;
  }
}

TEST(CalendarDates, IsoWeeksRoundTripFrom1900To2100) {
  int week53_years = 0;
  for (int y = 1900; y <= 2100; ++y) {
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    ASSERT_EQ(LEAP_YEAR(y), leap) << y;
    const int jan1 = ref_weekday(ref_days(y, 1, 1));
    // A year has 53 ISO weeks when it starts on a Thursday, like 2015, or is a leap year starting
    // on a Wednesday, like 2020.
    const bool has53 = jan1 == 4 || (leap && jan1 == 3);
    ASSERT_EQ(HAS_WEEK53(y), has53) << y;
    week53_years += has53 ? 1 : 0;
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= month_length(y, m); ++d) {
        std::int32_t wd = 0, week = 0, flag = 0;
        ISO_WEEK(y, m, d, wd, week, flag);
        int ry = 0, rw = 0;
        ref_iso(y, m, d, ry, rw);
        ASSERT_EQ(y + flag, ry) << y << "-" << m << "-" << d;
        ASSERT_EQ(week, rw) << y << "-" << m << "-" << d;
        std::int32_t bd = 0, bm = 0, by = 0;
        // The way back needs the ISO year, not y: 1 January 2021 is in week 53, which 2020 has and
        // 2021 does not.
        WEEK_TO_DATE(wd, week, y + flag, bd, bm, by);
        ASSERT_EQ((DateRecord{by, bm, bd}), (DateRecord{y, m, d}));
      }
    }
  }
  EXPECT_EQ(week53_years, 36);
}

TEST(CalendarDates, SmallHelpers) {
  std::int32_t d = 0, m = 0;
  struct Case {
    std::int32_t doy, year, day, month;
  };
  // Day 60 is 29 February in a leap year and 1 March otherwise. Values outside the year are not
  // refused: 367 in 2023 leaves 367 - 334 = 33 as a day of December, and -3 stays a day of month
  // 0.
  for (const Case c : {Case{60, 2024, 29, 2}, Case{60, 2023, 1, 3}, Case{366, 2024, 31, 12}, Case{0, 2024, 0, 0},
                       Case{-3, 2024, -3, 0}, Case{367, 2023, 33, 12}}) {
    DAY_OF_YEAR_TO_DATE(c.doy, c.year, d, m);
    EXPECT_EQ(d, c.day) << c.doy;
    EXPECT_EQ(m, c.month) << c.doy;
  }
  EXPECT_EQ(DAYS_IN_YEAR(2024), 366);
  EXPECT_EQ(DAYS_IN_YEAR(2100), 365);
  EXPECT_EQ(DAYS_IN_YEAR(2024, false), 364);
  EXPECT_EQ(FIRST_FULL_YEAR({2020, 1, 1}, 0), 2020);
  // The second argument is the number of missing days allowed. A start on 3 January lacks two
  // days, so 0 moves on to 2021 and 4 still accepts 2020; the end of a year works the same way.
  EXPECT_EQ(FIRST_FULL_YEAR({2020, 1, 3}, 0), 2021);
  EXPECT_EQ(FIRST_FULL_YEAR({2020, 1, 3}, 4), 2020);
  EXPECT_EQ(LAST_FULL_YEAR({2020, 12, 29}, 4), 2020);
  EXPECT_EQ(LAST_FULL_YEAR({2020, 12, 29}, 1), 2019);
  EXPECT_EQ(LAST_FULL_YEAR({2020, 12, 31}, 0), 2020);
}

TEST(CalendarDates, SundayWeeksSince1900) {
  struct Case {
    std::array<std::int32_t, 3> record;  // year, week, weekday (1 = Sunday)
    std::int32_t status;
    DateRecord want;
  };
  // Weeks run from Sunday to Saturday, and the days before the first Sunday make up week 1 if
  // there are at least four of them. In the 2022 row weekday 7 is six days after 2 January, so 8
  // January.
  const Case cases[] = {
      // 2023 starts on a Sunday: week 1 starts on 1 January.
      {{2023, 1, 1}, 0, {2023, 1, 1}},
      // 2022 starts on a Saturday (one day): week 1 starts on 2 January.
      {{2022, 1, 7}, 0, {2022, 1, 8}},
      // 2020 starts on a Wednesday (four days): week 1 starts on 29 December.
      {{2020, 1, 1}, 0, {2019, 12, 29}},
      {{1899, 1, 1}, 1, {0, 0, 0}},
      {{2020, 53, 1}, 2, {0, 0, 0}},
      {{2020, 1, 8}, 3, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::int32_t n = -1, status = -1;
    WEEK_DAY_NUMBER_1900(n, c.record, status);
    EXPECT_EQ(status, c.status) << c.record[0];
    if (c.status == 0) {
      EXPECT_EQ(n, ref_days(c.want[0], c.want[1], c.want[2]) - ref_days(1900, 1, 1) + 1) << c.record[0];
    } else {
      EXPECT_EQ(n, 0);
    }
  }
}

}  // namespace
}  // namespace vardolin
