// Tests of the area data's week tables: the (week, value) list reader with
// its end-week rule, calendar cut and ISO week-53 shifts, its refusals,
// profile names and the expansion of pairs into weekly values.
#include "area/weektable/week_table.hpp"

#include "support/scoped_calendar.hpp"
#include "util/calendar/calendar.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace vardolin::test {
namespace {

// The captured output travels with the status and the table so that a failing assertion can print
// the messages the reader wrote.
struct Read {
  int status;
  Ukeverditabell table;
  std::string out;
};

// The text is split into lines and read through an in-memory ListReader, so the table cases need
// no file on disk.
Read read_table(std::int32_t end_week, const std::string& text) {
  Read r;
  // Antall works both ways: it carries the end week into the call and holds the number of pairs
  // after a successful read.
  r.table.Antall = end_week;
  ListReader reader(lines_of(text), "TEST.ENMD");
  ::testing::internal::CaptureStdout();
  r.status = LesUkeverditabell(reader, r.table);
  // The capture has to end before the next case starts one, because GoogleTest allows a single
  // stdout capture at a time.
  r.out = ::testing::internal::GetCapturedStdout();
  reset_files();
  return r;
}

struct TableCase {
  const char* what;
  bool iso;
  std::int32_t start_year;
  // An ISO calendar can hold more weeks than given here: 156 model weeks from 2015 give 157
  // calendar weeks.
  std::int32_t calendar_weeks;  // model weeks given to the calendar
  std::int32_t end_week;
  const char* text;
  std::vector<std::int32_t> weeks;
  std::vector<float> values;
};

TEST(WeekTable, ReadsAndFitsToTheCalendar) {
  // Reading stops at the first pair whose week reaches the end week, so "52 7.5" with end week 52
  // leaves the following pair unread. A week past the calendar keeps its value but is moved to the
  // last week: 200 becomes 52 in a 52-week calendar. In the 2015 ISO case week 53 is inserted
  // early, so 150 and 156 become 151 and 157 while 10 stays; in the 2018 case 100 lies before the
  // inserted week 157 and only 156 moves.
  const std::vector<TableCase> cases = {
      {"two pairs up to end week 52", false, 2020, 104, 52, "1 100.0\n52 0.0\n", {1, 52}, {100.0F, 0.0F}},
      {"first pair at the end week", false, 2020, 104, 52, "52 7.5\n1 3.0\n", {52}, {7.5F}},
      {"first pair beyond the end week", false, 2020, 104, 52, "80 7.5\n", {80}, {7.5F}},
      {"week beyond the calendar is cut", false, 2020, 52, 104, "10 1.0\n200 2.0\n", {10, 52}, {1.0F, 2.0F}},
      {"extra values on a line are skipped", false, 2020, 104, 52, "1 100.0 5 6\n52 0.0 9\n", {1, 52},
       {100.0F, 0.0F}},
      {"a pair split over two lines", false, 2020, 104, 52, "1\n 100.0\n52, 0.0\n", {1, 52}, {100.0F, 0.0F}},
      // ISO calendar 2015-2017: 2015 has week 53 (running week 53), 157 weeks.
      {"ISO: week 53 in the first year", true, 2015, 156, 156, "10 1.0\n150 2.0\n156 3.0\n", {10, 151, 157},
       {1.0F, 2.0F, 3.0F}},
      // ISO calendar 2018-2020: 2020 has week 53 (running week 157).
      {"ISO: week 53 right after the last week", true, 2018, 156, 156, "10 1.0\n100 2.0\n156 3.0\n",
       {10, 100, 157}, {1.0F, 2.0F, 3.0F}},
      {"no ISO calendar: no shift", false, 2015, 156, 156, "10 1.0\n150 2.0\n156 3.0\n", {10, 150, 156},
       {1.0F, 2.0F, 3.0F}},
      // A table that already ends at the calendar's last week is not shifted.
      {"ISO: table ending at the last calendar week", true, 2015, 156, 157, "10 1.0\n157 3.0\n", {10, 157},
       {1.0F, 3.0F}},
  };
  for (const TableCase& c : cases) {
    // The calendar is built inside the loop, before the table is read, because the cut and the
    // shifts depend on it and differ from case to case.
    ScopedCalendar cal(c.iso, c.start_year, c.calendar_weeks);
    const Read r = read_table(c.end_week, c.text);
    ASSERT_EQ(r.status, 0) << c.what << r.out;
    EXPECT_EQ(r.table.Antall, static_cast<std::int32_t>(c.weeks.size())) << c.what;
    EXPECT_EQ(r.table.AntallLest, static_cast<std::int32_t>(c.weeks.size())) << c.what;
    EXPECT_EQ(r.table.Sluttuker, c.weeks) << c.what;
    // Exact comparison works here because the float values used, such as 7.5, are exactly
    // representable.
    EXPECT_EQ(r.table.Verdier, c.values) << c.what;
  }
}

TEST(WeekTable, CalendarOfTheIsoCases) {
  // The ISO cases above rest on these calendars.
  {
    ScopedCalendar cal(true, 2015, 156);
    EXPECT_EQ(CAL_WEEKS(), 157);
    EXPECT_EQ(CAL_WEEK_IN_YEAR(53), 53);
  }
  {
    ScopedCalendar cal(true, 2018, 156);
    EXPECT_EQ(CAL_WEEKS(), 157);
    EXPECT_EQ(CAL_WEEK_IN_YEAR(157), 53);
  }
}

struct BadCase {
  const char* what;
  std::int32_t end_week;
  const char* text;
  int status;
  const char* message;  // part of the message block, "" for none
};

TEST(WeekTable, RefusalsLeaveTheTableAsItWas) {
  ScopedCalendar cal(false, 2020, 104);
  // An end week of N allows at most N pairs. With end week 3 the weeks 1, 2, 2 use up all three
  // pairs without reaching 3, so the fourth is refused; with end week 2 the weeks 1, 0 do the
  // same. A file that stops at week 20 of 52 gives the end-of-file status instead.
  const std::vector<BadCase> cases = {
      {"end week 0", 0, "1 1.0\n", kUketabellUgyldigSluttuke, "mindre enn 1"},
      {"end week below 0", -5, "1 1.0\n", kUketabellUgyldigSluttuke, "mindre enn 1"},
      {"more pairs than the end week", 3, "1 1.0\n2 2.0\n2 3.0\n3 4.0\n", kUketabellForMangePar,
       "flere enn 3 par"},
      {"falling weeks never reach the end", 2, "1 1.0\n0 2.0\n2 3.0\n", kUketabellForMangePar, "flere enn 2 par"},
      {"end of file before the end week", 52, "1 1.0\n20 2.0\n", kIoEnd, ""},
      {"a bad week", 52, "1 1.0\nx 2.0\n", kIoErrRead, ""},
  };
  for (const BadCase& c : cases) {
    Read r;
    r.table.Antall = c.end_week;
    // The preset 7 and 9.0 occur in none of the input texts, so a partly stored result would show
    // up in the comparisons below.
    r.table.Sluttuker = {7};
    r.table.Verdier = {9.0F};
    ListReader reader(lines_of(c.text), "TEST.ENMD");
    ::testing::internal::CaptureStdout();
    r.status = LesUkeverditabell(reader, r.table);
    r.out = ::testing::internal::GetCapturedStdout();
    reset_files();
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.table.Antall, c.end_week) << c.what;
    EXPECT_EQ(r.table.Sluttuker, std::vector<std::int32_t>{7}) << c.what;
    EXPECT_EQ(r.table.Verdier, std::vector<float>{9.0F}) << c.what;
    // An empty message means that nothing at all may be printed: the two read errors are reported
    // through the status alone.
    if (*c.message != '\0') EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << r.out;
    else EXPECT_EQ(r.out, "") << c.what;
  }
}

TEST(WeekTable, ReadsFromAUnit) {
  ScopedCalendar cal(false, 2020, 104);
  TempDir dir(true);
  write_file(dir.file("T.ENMD"), "1 100.0\n52 0.0\nNEXT\n");
  const int unit = FREE_UNIT();
  ASSERT_EQ(opeseq(unit, "T.ENMD", "OLD", "READ"), 0);
  Ukeverditabell table;
  table.Antall = 52;
  ASSERT_EQ(LesUkeverditabell(unit, table), 0);
  EXPECT_EQ(table.Sluttuker, (std::vector<std::int32_t>{1, 52}));
  // The unit must be left just after the line that reached the end week, so that the caller can go
  // on with the next record.
  std::string next;
  ASSERT_EQ(read_line(unit, next), 0);
  EXPECT_EQ(next, "NEXT");
  reset_files();
}

TEST(WeekTable, ProfileNames) {
  // Trailing blanks are dropped from the name, kind 2 gives PT_, kind 1 gives PL_ and the other
  // kinds tried give PE_. The result is cut to 40 characters: the 3 of the prefix and 37 of the 50
  // letters.
  const std::vector<std::tuple<std::string, std::int32_t, std::string>> cases = {
      {"NORD                ", 2, "PT_NORD"},
      {"NORD", 1, "PL_NORD"},
      {"NORD", 0, "PE_NORD"},
      {"NORD", 3, "PE_NORD"},
      {std::string(50, 'A'), 2, "PT_" + std::string(37, 'A')},
  };
  for (const auto& [name, kind, expected] : cases) EXPECT_EQ(ProfilNavn(name, kind), expected) << name << kind;
}

struct FillCase {
  const char* what;
  std::int32_t N;
  std::vector<std::int32_t> weeks;
  std::vector<float> values;
  std::vector<float> expected;
};

TEST(WeekTable, FillsEveryWeek) {
  // The first value holds up to and including its own week, then each week adds an equal step.
  // From (10, 5) to (20, 15) the step is 10 / 10 = 1, so week 11 gets 6 and week 20 gets 15; from
  // (4, 8) to (8, 0) it is -8 / 4 = -2.
  const std::vector<FillCase> cases = {
      {"first value held, then equal steps", 20, {10, 20}, {5.0F, 15.0F},
       {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"zeros after the last pair", 24, {10, 20}, {5.0F, 15.0F},
       {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 0, 0, 0}},
      {"falling steps", 8, {4, 8}, {8.0F, 0.0F}, {8, 8, 8, 8, 6, 4, 2, 0}},
      {"equal values keep the level", 6, {2, 6}, {3.0F, 3.0F}, {3, 3, 3, 3, 3, 3}},
      {"stops at the pair of week N", 4, {4, 9}, {2.0F, 7.0F}, {2, 2, 2, 2}},
      {"no pairs", 3, {}, {}, {0, 0, 0}},
  };
  for (const FillCase& c : cases) {
    // Starting from -1 shows any week the function fails to write, including those that must
    // become zero.
    std::vector<float> result(static_cast<std::size_t>(c.N), -1.0F);
    FyllUkeverdier(c.N, static_cast<std::int32_t>(c.weeks.size()), c.weeks, c.values, result);
    ASSERT_EQ(result.size(), c.expected.size()) << c.what;
    // Index i holds week i + 1.
    for (std::size_t i = 0; i < result.size(); ++i) EXPECT_FLOAT_EQ(result[i], c.expected[i]) << c.what << " " << i;
  }
}

}  // namespace
}  // namespace vardolin::test
