// Series into tables: objects written to a file and read back as period
// values by week, the refused requests, and the integer edit descriptor.
#include "series/tables/series_tables.hpp"
#include "series/write/series_write.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/resfile/resfile.hpp"
#include "writers_support.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vardolin {
namespace {

// Writes small series to a temporary file through put, reads them back with LesSerieTilTabell and
// compares the result with tables worked out by hand. A table has one column per week and one row
// per period, and the rows of a week lie next to each other. put takes the file from the reading
// layer, writes one series and closes the file, so the read that follows starts from a finished
// file. Tables are filled with -1 beforehand, which tells a zero that was written from a cell that
// was left alone.
class SeriesTables : public test::SeriesFileTest {
 protected:
  // Writes the series as grp/name of the file and closes it (the reading
  // layer lets go of the file first).
  void put(const std::string& f, const std::string& name, const Tidsserie& s) {
    h5r_close_file(f);
    // ASSERT_EQ leaves put alone, not the calling test: after a failed write the close below is
    // skipped and the test goes on to its own checks.
    ASSERT_EQ(SkrivTidsserie(f, "grp", name, s, 2000, 1, 1), 0);
    resfile_close(1, f);
  }
};

Tidsserie series(std::int32_t type, std::int32_t akk, std::vector<double> val, std::vector<std::int32_t> steg = {}) {
  Tidsserie s;
  s.Navn = "S";
  s.TypeFunk = type;
  s.AkkType = akk;
  s.Val = std::move(val);
  // The count comes from s.Val because val has already been moved from.
  s.NSteg = static_cast<std::int32_t>(s.Val.size());
  s.Steg = std::move(steg);
  return s;
}

TEST_F(SeriesTables, PeriodValuesByWeek) {
  Prisavsnitt equal = test::equal_forms_definition({100, 68});
  Prisavsnitt split = test::split_peak_definition();
  Prisavsnitt whole = test::equal_forms_definition({168});
  std::vector<double> hours(336);
  // Week 1 is 1.0 throughout; week 2 is 2.0 for its first 100 hours and 3.0 for the last 68. As
  // amounts that gives 100, 68, 200 and 204, as levels in week 2 just 2 and 3.
  for (int h = 0; h < 336; ++h) hours[static_cast<std::size_t>(h)] = h < 168 ? 1.0 : (h < 268 ? 2.0 : 3.0);
  const std::string f = file("tables.h5");
  struct Case {
    const char* what;
    Tidsserie s;
    Prisavsnitt* written_with;
    Prisavsnitt* read_with;
    std::int32_t first, last;
    std::vector<double> table;  // rows = 2 unless the definition has one period
  };
  // Amounts are shared out by hours and levels are averaged. The change points hold 2 for hours 1
  // to 50 and 4 from hour 51 on, so period 1 has the level (50*2 + 50*4)/100 = 3 and the amount
  // 300, and period 2 the level 4 and the amount 68*4 = 272.
  std::vector<Case> cases = {
      {"weekly amount 168 into 100 and 68 hours", series(123, 1, {168, 168, 168}), &equal, &equal, 1, 3,
       {100, 68, 100, 68, 100, 68}},
      {"weekly level in both periods", series(123, 2, {4, 9}), &equal, &equal, 1, 2, {4, 4, 9, 9}},
      {"daily amounts a 24th an hour", series(124, 1, std::vector<double>(7, 24)), &equal, &equal, 1, 1, {100, 68}},
      {"daily amounts into one whole week", series(124, 1, std::vector<double>(7, 24)), &whole, &whole, 1, 1, {168}},
      {"daily levels", series(124, 2, std::vector<double>(7, 5)), &equal, &equal, 1, 1, {5, 5}},
      {"hourly amounts", series(125, 1, hours), &equal, &equal, 1, 2, {100, 68, 200, 204}},
      {"hourly levels", series(125, 2, hours), &equal, &equal, 2, 2, {2, 3}},
      {"period values with equal forms copied", series(122, 2, {1, 2, 3, 4}), &equal, &equal, 1, 2, {1, 2, 3, 4}},
      {"period values read with other sequential periods", series(122, 2, {1, 2, 3, 4}), &equal, &split, 1, 2,
       {0, 0, 0, 0}},
      {"change points, levels", series(121, 2, {2, 4}, {1, 51}), &equal, &equal, 1, 2, {3, 4, 4, 4}},
      {"change points, amounts", series(121, 1, {2, 4}, {1, 51}), &equal, &equal, 1, 1, {300, 272}},
      {"week 0 and weeks past the values read as zeros", series(121, 2, {2, 4}, {1, 51}), &equal, &equal, 0, 1,
       {0, 0, 3, 4}},
      {"weekly past its values", series(123, 2, {4}), &equal, &equal, 1, 2, {4, 4, 0, 0}},
  };
  int k = 0;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "s" + std::to_string(++k);
    c.s.Prisavsn = c.written_with;
    put(f, name, c.s);
    const std::int32_t rows = c.read_with->NPENM;
    std::vector<double> table(c.table.size(), -1.0);
    // The group is asked for with trailing blanks although put wrote it as "grp", so the lookup
    // must disregard them.
    EXPECT_EQ(LesSerieTilTabell(f, "grp  ", name, rows, c.first, c.last, table, *c.read_with), 0);
    EXPECT_EQ(table, c.table);
    // The work series is shared between calls; it has to be back in its empty state after each
    // read, or one case could leak values into the next.
    EXPECT_TRUE(table_work_series().Val.empty());
    EXPECT_EQ(table_work_series().TypeFunk, 0);
    EXPECT_EQ(table_work_series().Navn, "dummy");
  }
}

TEST_F(SeriesTables, HourlyWeekThreeIntoHourPeriods) {
  Prisavsnitt hour_week = make_hour_week_definition();
  std::vector<double> v(4 * 168);
  // Each value is its own hour number counted from 1, so hour h of week 3 must read 336 + h. Its
  // column starts at index 2*168 of the table.
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>(i + 1);
  const std::string f = file("hours.h5");
  put(f, "h", series(125, 1, v));
  std::vector<double> table(3 * 168, -1.0);
  ASSERT_EQ(LesSerieTilTabell(f, "grp", "h", 168, 1, 3, table, hour_week), 0);
  for (int h = 1; h <= 168; ++h) EXPECT_EQ(table[static_cast<std::size_t>(2 * 168 + h - 1)], 336.0 + h) << h;
}

TEST_F(SeriesTables, MissingMemberGivesStatusOneAndZeros) {
  Prisavsnitt equal = test::equal_forms_definition({100, 68});
  const std::string f = file("missing.h5");
  put(f, "present", series(123, 2, {1}));
  std::vector<double> table(4, -1.0);
  EXPECT_EQ(LesSerieTilTabell(f, "grp", "absent", 2, 1, 2, table, equal), 1);
  // A missing series still clears the table, unlike a refused request, which leaves the -1 values
  // in place.
  EXPECT_EQ(table, std::vector<double>(4, 0.0));
}

TEST_F(SeriesTables, NoColumnWhenLastBeforeFirst) {
  Prisavsnitt equal = test::equal_forms_definition({100, 68});
  const std::string f = file("none.h5");
  put(f, "s", series(123, 2, {1}));
  std::vector<double> table(2, -1.0);
  // Week 3 to week 2 is an empty range, not an error: status 0 and an untouched table.
  EXPECT_EQ(LesSerieTilTabell(f, "grp", "s", 2, 3, 2, table, equal), 0);
  EXPECT_EQ(table, std::vector<double>(2, -1.0));
  EXPECT_TRUE(table_work_series().Val.empty());
}

TEST_F(SeriesTables, RowsBeyondPeriodsOrShortTableRefused) {
  Prisavsnitt equal = test::equal_forms_definition({100, 68});
  const std::string f = file("refused.h5");
  put(f, "s", series(123, 2, {1, 2}));
  std::vector<double> table(6, -1.0);
  // Six cells are enough for 3 rows and 2 weeks, so the row count alone causes the refusal.
  EXPECT_EQ(LesSerieTilTabell(f, "grp", "s", 3, 1, 2, table, equal), 1);  // 3 rows, 2 periods
  EXPECT_EQ(table, std::vector<double>(6, -1.0));
  std::vector<double> short_table(3, -1.0);
  // Two rows for two weeks need 4 cells and the table has 3.
  EXPECT_EQ(LesSerieTilTabell(f, "grp", "s", 2, 1, 2, short_table, equal), 1);
  EXPECT_EQ(short_table, std::vector<double>(3, -1.0));
  // Fewer rows than periods: the first rows of each column.
  std::vector<double> one_row(2, -1.0);
  EXPECT_EQ(LesSerieTilTabell(f, "grp", "s", 1, 1, 2, one_row, equal), 0);
  EXPECT_EQ(one_row, (std::vector<double>{1, 2}));
}

TEST(HeltallsFormat, WidthOfTheValue) {
  const struct {
    std::int32_t value;
    // Nine digits is the widest format here; the ten-digit value gives two blanks, the same length
    // as the other formats.
    const char* format;
  } cases[] = {{7, "I1"}, {-5, "I1"}, {0, "I1"}, {10, "I2"}, {123, "I3"}, {999999999, "I9"}, {1000000000, "  "}};
  for (const auto& c : cases) EXPECT_EQ(HeltallsFormat(c.value), c.format) << c.value;
}

}  // namespace
}  // namespace vardolin
