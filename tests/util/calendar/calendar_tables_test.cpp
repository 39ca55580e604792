// Tests of the calendar tables: model years and ISO weeks, running weeks
// and the weeks of a year.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/calendar/calendar.hpp"
#include "util/process/stop.hpp"

namespace vardolin {
namespace {

// The tables, the start date and the ISO switch are shared by the whole process, so they are
// cleared around each test; otherwise one test could pass on tables built by another.
class CalendarTables : public ::testing::Test {
 protected:
  void SetUp() override { reset_calendar(); }
  void TearDown() override {
    reset_calendar();
    set_stop_throws(false);
  }
};

std::vector<std::int32_t> first_weeks() {
  std::vector<std::int32_t> v;
  const auto& t = CAL_TABLES().CAL_FIRST_WEEK;
  // The loop takes the table's own bounds, both inclusive, so comparing the vectors also checks
  // how many years the table holds.
  for (std::int32_t i = t.lower(1); i <= t.upper(1); ++i) v.push_back(t(i));
  return v;
}
std::vector<std::int32_t> year_weeks() {
  std::vector<std::int32_t> v;
  const auto& t = CAL_TABLES().CAL_YEAR_WEEKS;
  for (std::int32_t i = t.lower(1); i <= t.upper(1); ++i) v.push_back(t(i));
  return v;
}

TEST_F(CalendarTables, BuiltForModelYearsAndIsoWeeks) {
  struct Running {
    std::int32_t k, week_no, year, year_index;
  };
  struct Case {
    const char* what;
    bool iso;
    std::int32_t p, W;
    DateRecord start;
    std::int32_t Y, model_weeks, calendar_weeks;
    std::vector<std::int32_t> first, weeks;
    std::vector<Running> running;
  };
  // In the first-week lists an entry is the one before plus that year's weeks: for ISO 2020, 54 =
  // 1 + 53 and 106 = 54 + 52. Week 53 of 2020 makes 105 calendar weeks out of 104 model weeks,
  // even when it falls right after the period. Of 60 weeks only one whole year of 52 is kept.
  const Case cases[] = {
      {"52-week years from 2021",
       false, 2021, 104, {2021, 1, 1}, 4, 104, 104,
       {1, 53, 105, 157}, {52, 52, 52, 52},
       {{1, 1, 2021, 1}, {52, 52, 2021, 1}, {53, 1, 2022, 2}, {105, 1, 2023, 3}, {157, 1, 2024, 4}}},
      {"ISO weeks from 2020 (week 53 inside the period)",
       true, 2020, 104, {2019, 12, 30}, 6, 104, 105,
       {1, 54, 106, 158, 210, 262}, {53, 52, 52, 52, 52, 52},
       {{1, 1, 2020, 1}, {53, 53, 2020, 1}, {54, 1, 2021, 2}, {106, 1, 2022, 3}, {157, 52, 2022, 3}}},
      {"ISO weeks from 2019 (week 53 right after the period)",
       true, 2019, 104, {2018, 12, 31}, 6, 104, 105,
       {1, 53, 106, 158, 210, 262}, {52, 53, 52, 52, 52, 52},
       {{1, 1, 2019, 1}, {104, 52, 2020, 2}, {105, 53, 2020, 2}, {106, 1, 2021, 3}}},
      {"ISO weeks from 2018 (starts on 1 January)",
       true, 2018, 52, {2018, 1, 1}, 4, 52, 52,
       {1, 53, 105, 158}, {52, 52, 53, 52},
       {{1, 1, 2018, 1}, {52, 52, 2018, 1}, {53, 1, 2019, 2}, {105, 1, 2020, 3}}},
      {"a period that is not whole years keeps whole years only",
       false, 2000, 60, {2000, 1, 1}, 3, 52, 52,
       {1, 53, 105}, {52, 52, 52},
       {{105, 1, 2002, 3}}},
  };
  for (const Case& c : cases) {
    reset_calendar();
    // The switch has to be set after the reset, which turns it off, and before the build, whose
    // start date and year lengths depend on it.
    set_iso_calendar(c.iso);
    CAL_SETUP(c.p, c.W, c.W, true);
    EXPECT_EQ(CAL_START(), c.start) << c.what;
    EXPECT_EQ(cal_year_count(), c.Y) << c.what;
    EXPECT_EQ(CAL_MODEL_WEEKS(), c.model_weeks) << c.what;
    // Despite its name, CAL_YEARS gives a number of weeks: 104 for two model years.
    EXPECT_EQ(CAL_YEARS(), c.model_weeks) << c.what;
    EXPECT_EQ(CAL_WEEKS(), c.calendar_weeks) << c.what;
    EXPECT_EQ(first_weeks(), c.first) << c.what;
    EXPECT_EQ(year_weeks(), c.weeks) << c.what;
    const CalTables& t = CAL_TABLES();
    // CAL_YEAR reaches 53 weeks past the model weeks, here up to 104 + 53 = 157, so the rows above
    // may ask for week 157.
    EXPECT_EQ(t.CAL_YEAR.upper(1), c.model_weeks + 53) << c.what;
    EXPECT_EQ(t.CAL_YEAR_INDEX.lower(1), 0) << c.what;
    EXPECT_EQ(t.CAL_YEAR_INDEX(0), 1) << c.what;
    for (const Running& r : c.running) {
      EXPECT_EQ(t.CAL_WEEK_NO(r.k), r.week_no) << c.what << " week " << r.k;
      EXPECT_EQ(t.CAL_YEAR(r.k), r.year) << c.what << " week " << r.k;
      EXPECT_EQ(t.CAL_YEAR_INDEX(r.k), r.year_index) << c.what << " week " << r.k;
    }
  }
}

// The fourth argument is stored, and a call without it goes by the stored value. The true passed
// for 2030 therefore still rebuilds for 2031, until an explicit false keeps the 156 weeks.
TEST_F(CalendarTables, RebuildFlagIsStoredAndSticky) {
  CAL_SETUP(2021, 104, 104);  // no flag: builds the first time
  EXPECT_EQ(CAL_MODEL_WEEKS(), 104);
  CAL_SETUP(2030, 52, 52);  // built, flag off: nothing changes
  EXPECT_EQ(CAL_MODEL_WEEKS(), 104);
  EXPECT_EQ(CAL_START()[0], 2021);
  CAL_SETUP(2030, 52, 52, true);
  EXPECT_EQ(CAL_MODEL_WEEKS(), 52);
  EXPECT_EQ(CAL_START()[0], 2030);
  CAL_SETUP(2031, 156, 156);  // the stored flag rebuilds again
  EXPECT_EQ(CAL_MODEL_WEEKS(), 156);
  EXPECT_EQ(CAL_START()[0], 2031);
  CAL_SETUP(2032, 52, 52, false);  // flag cleared: no change
  EXPECT_EQ(CAL_MODEL_WEEKS(), 156);
}

// An unflagged first build fills the tables but leaves the start from CAL_SET_START, Monday 30
// December 2019, although it is given 2021. The 52 weeks of year 1 show that the tables went by
// 2021, since ISO 2020 has 53.
TEST_F(CalendarTables, FirstBuildWithoutFlagKeepsAStartAlreadySet) {
  set_iso_calendar(true);
  CAL_SET_START(2020);
  CAL_SETUP(2021, 52, 52);
  EXPECT_EQ(CAL_START(), (DateRecord{2019, 12, 30}));
  // The per-year tables count from p all the same.
  EXPECT_EQ(CAL_TABLES().CAL_YEAR_WEEKS(1), 52);
}

TEST_F(CalendarTables, WeeksBeforeAnyBuildStopTheRunWithStatusOne) {
  set_stop_throws(true);
  for (auto* f : {&CAL_MODEL_WEEKS, &CAL_WEEKS, &CAL_YEARS}) {
    testing::internal::CaptureStdout();
    int code = -1;
    try {
      (void)f();
    } catch (const ProcessStopped& e) {
      code = e.exit_code;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " System - error, calender not set. Contact Talvex Energy\n");
    EXPECT_EQ(code, 1);
  }
  set_stop_throws(false);
  // Throwing must be off by now: EXPECT_EXIT runs the call in a child process and waits for a real
  // exit with status 1.
  EXPECT_EXIT((void)CAL_WEEKS(), ::testing::ExitedWithCode(1), "");
}

TEST_F(CalendarTables, YearBeforeAndAfter) {
  CAL_SETUP(2021, 104, 104, true);
  // Going back subtracts the weeks of the previous year, going on adds those of the week's own
  // year. With 52-week years, 60 becomes 8 or 112.
  EXPECT_EQ(CAL_WEEK_YEAR_BEFORE(60), 8);
  EXPECT_EQ(CAL_WEEK_YEAR_AFTER(60), 112);
  EXPECT_EQ(CAL_WEEK_YEAR_BEFORE(10), -42);  // first year: minus year 1's weeks
  EXPECT_EQ(CAL_WEEK_YEAR_AFTER(0), 52);
  reset_calendar();
  set_iso_calendar(true);
  CAL_SETUP(2020, 104, 104, true);  // 2020 has 53 weeks
  // Week 10 lies in 2020, so 10 + 53 = 63, and 63 - 53 leads back to 10.
  EXPECT_EQ(CAL_WEEK_YEAR_AFTER(10), 63);
  EXPECT_EQ(CAL_WEEK_YEAR_BEFORE(63), 10);
  EXPECT_EQ(CAL_WEEK_YEAR_AFTER(60), 112);
  EXPECT_EQ(CAL_WEEK_YEAR_BEFORE(112), 60);
  EXPECT_EQ(CAL_WEEK_YEAR_BEFORE(60), 7);  // year 2 follows a 53-week year
}

TEST_F(CalendarTables, YearOfWeekRunningWeekAndWeekInYear) {
  set_iso_calendar(true);
  CAL_SETUP(2020, 104, 104, true);
  struct Case {
    std::int32_t w, year, week_in_year, running;
  };
  // The first two functions read w as a running week, the third as a model week. Running week 53
  // is week 53 of 2020, while model week 53 moves on by one to running week 54.
  const Case cases[] = {
      {1, 2020, 1, 1}, {52, 2020, 52, 52}, {53, 2020, 53, 54}, {54, 2021, 1, 55}, {105, 2021, 52, 106},
      {106, 2022, 1, 107}, {0, 2019, 52, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CAL_YEAR_OF_WEEK(c.w), c.year) << c.w;
    EXPECT_EQ(CAL_WEEK_IN_YEAR(c.w), c.week_in_year) << c.w;
    EXPECT_EQ(CAL_RUNNING_WEEK(c.w), c.running) << c.w;
  }
  // Running weeks: model week 53 is the first week of the second model
  // year, which the calendar puts after week 53 of 2020.
  // The last year of the per-year tables is outside the search.
  EXPECT_EQ(CAL_YEAR_OF_WEEK(CAL_TABLES().CAL_FIRST_WEEK(6)), 0);

  // 52-week years starting on 1 January: the year of running week 1 is the
  // start year itself.
  reset_calendar();
  CAL_SETUP(2021, 104, 104, true);
  EXPECT_EQ(CAL_YEAR_OF_WEEK(1), 2021);
  EXPECT_EQ(CAL_YEAR_OF_WEEK(53), 2022);
  EXPECT_EQ(CAL_WEEK_IN_YEAR(53), 1);
  EXPECT_EQ(CAL_RUNNING_WEEK(53), 53);
}

TEST_F(CalendarTables, WeekCountAndWeeksInYear) {
  EXPECT_EQ(WEEKS_IN_YEAR(2020), 52);  // switch off
  set_iso_calendar(true);
  EXPECT_EQ(WEEKS_IN_YEAR(2020), 53);
  EXPECT_EQ(WEEKS_IN_YEAR(2021), 52);
  // 52 weeks of 2019, 53 of 2020 and 52 of 2021.
  EXPECT_EQ(YEARS_WEEK_COUNT(2019, 3), 157);
  CAL_SETUP(2020, 104, 104, true);
  EXPECT_EQ(CAL_WEEK_COUNT(0), 0);
  EXPECT_EQ(CAL_WEEK_COUNT(51), 51);
  EXPECT_EQ(CAL_WEEK_COUNT(52), 53);  // week 53 follows directly
  EXPECT_EQ(CAL_WEEK_COUNT(53), 54);  // week 53 inside counts two
}

TEST_F(CalendarTables, IsoStartIsTheMondayOfWeekOne) {
  set_iso_calendar(true);
  for (std::int32_t y = 1900; y <= 2100; ++y) {
    CAL_SET_START(y);
    std::int32_t d = 0, m = 0, yy = 0;
    // WEEK_TO_DATE hands back day, month, year, but a DateRecord holds year, month, day, hence the
    // turned order in the comparison.
    WEEK_TO_DATE(1, 1, y, d, m, yy);
    ASSERT_EQ(CAL_START(), (DateRecord{yy, m, d})) << y;
    std::int32_t wd = 0, week = 0, flag = 0;
    ISO_WEEK(yy, m, d, wd, week, flag);
    ASSERT_EQ(wd, 1);
    ASSERT_EQ(week, 1);
  }
  CAL_SET_START(2021);
  EXPECT_EQ(CAL_START(), (DateRecord{2021, 1, 4}));
}

TEST_F(CalendarTables, FirstDayAndWeekStart) {
  CAL_SET_START(2021);  // switch off: 1 January
  EXPECT_EQ(CAL_START(), (DateRecord{2021, 1, 1}));
  std::int32_t y = 0, m = 0, d = 0;
  CAL_FIRST_DAY(y, m, d);  // ISO week 1 whatever the switch
  EXPECT_EQ((DateRecord{y, m, d}), (DateRecord{2021, 1, 4}));
  // 1 January 2021 lies in week 53 of 2020: running week 1 starts the Monday after.
  WEEK_START_DATE(1, y, m, d);
  EXPECT_EQ((DateRecord{y, m, d}), (DateRecord{2021, 1, 4}));
  WEEK_START_DATE(3, y, m, d);
  EXPECT_EQ((DateRecord{y, m, d}), (DateRecord{2021, 1, 18}));
  // The given start replaces the stored one. Week 2 begins seven days after Monday 26 February
  // 2024, across the leap day.
  WEEK_START_DATE(2, y, m, d, 2024, 2, 26);
  EXPECT_EQ((DateRecord{y, m, d}), (DateRecord{2024, 3, 4}));
}

}  // namespace
}  // namespace vardolin
