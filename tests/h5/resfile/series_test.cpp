// Result series: the series path, whole and piecewise writes of "val" with
// the dictionary's attributes, and flexible series cut to the steps used.
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_series.hpp"
#include "resfile_test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

using ::testing::ElementsAre;

// The loop walks the elements in storage order with the first index running fastest, so
// values_of(4, 2, 1) holds 1 to 4 in column 1 and 5 to 8 in column 2. A different first value
// tells one write's data from another's.
PArray<float, 3> values_of(int t, int a, int b, float first = 1.0F) {
  PArray<float, 3> v;
  v.allocate_extents({t, a, b});
  float x = first;
  for (float& e : v) e = x++;
  return v;
}

// A group that is just a point, with or without trailing blanks, adds no level to the path, while
// ".x" is an ordinary group name. The first two cases resolve to the same dataset, so the second
// write also overwrites with equal extents.
TEST_F(ResfileTest, SeriesPathJoinsGroupAndNameExceptForThePoint) {
  struct Case {
    const char* group;
    const char* series;
    const char* dataset;
  };
  const std::vector<Case> cases = {
      {".", "TOTMAG", "TOTMAG/val"},
      {".  ", "TOTMAG  ", "TOTMAG/val"},
      {"area_results", "TOTMAG", "area_results/TOTMAG/val"},
      {".x", "S", ".x/S/val"},
      {"a/b", "S", "a/b/S/val"},
  };
  const std::string f = file("paths.h5");
  for (const Case& c : cases) {
    // Starting at -5 means that the 0 expected below has to be set by the call.
    int error = -5;
    resfile_write_series(f, c.group, c.series, 2, 1, 1, values_of(2, 1, 1), false, nullptr, nullptr, nullptr,
                         nullptr, error);
    EXPECT_EQ(error, 0) << c.dataset;
  }
  resfile_close(1, f);
  // Extents lie on file in reverse, so T = 2, A = 1, B = 1 is read as {1, 1, 2}.
  for (const Case& c : cases) EXPECT_EQ(dump_extents(f, c.dataset), (std::vector<long long>{1, 1, 2})) << c.dataset;
  // The two names alone come to 120 characters, so the expected size of 100 shows that the joined
  // path is cut with this flag set.
  EXPECT_EQ(resfile_series_path(std::string(80, 'g'), std::string(40, 's'), true).size(), 100U);
}

TEST_F(ResfileTest, WholeSeriesKeepsTheDictionaryAPieceEmptiesIt) {
  const std::string f = file("series.h5");
  attr_dict d;
  attr_dict_add(d, "unit", "GWh");
  dims_list extents, counts, starts;
  resfile_dims(extents, 4, 2, 1);
  // One column of the 4 x 2 x 1 dataset is written at a time; the starts count from 1.
  resfile_dims(counts, 4, 1, 1);
  resfile_dims(starts, 1, 1, 1);
  const PArray<float, 3> whole = values_of(4, 2, 1);
  int error = -5;
  // The part flag false ignores the hyperslab and the dictionary.
  resfile_write_series(f, "res", "whole", 4, 2, 1, whole, false, &extents, &counts, &starts, &d, error);
  EXPECT_EQ(error, 0);
  // The dictionary was passed to the whole write, yet it still holds its one pair, which the first
  // piece below then uses.
  EXPECT_EQ(d.count, 1);

  std::vector<double> expected;
  for (int year = 1; year <= 2; ++year) {
    attr_dict_add(d, "year_written", std::to_string(year));
    resfile_dims(starts, 1, year, 1);
    // Year 1 writes 10 to 13 into column 1 and year 2 writes 20 to 23 into column 2. Columns
    // follow one another on file, so appending the pieces in year order gives the expected
    // contents.
    const PArray<float, 3> piece = values_of(4, 1, 1, static_cast<float>(10 * year));
    resfile_write_series(f, "res", "piece", 4, 1, 1, piece, true, &extents, &counts, &starts, &d, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(d.count, 0);
    EXPECT_EQ(d.capacity, 0);
    expected.insert(expected.end(), piece.begin(), piece.end());
    // The piece write took the pairs out of the dictionary, so "unit" has to be added again before
    // the next pass.
    attr_dict_add(d, "unit", "GWh");
  }
  resfile_close(1, f);
  EXPECT_EQ(dump_extents(f, "res/whole/val"), (std::vector<long long>{1, 2, 4}));
  EXPECT_EQ(dump_values(f, "res/whole/val"), std::vector<double>(whole.begin(), whole.end()));
  EXPECT_TRUE(dump_attribute_names(f, "res/whole/val").empty());
  EXPECT_EQ(dump_values(f, "res/piece/val"), expected);
  EXPECT_THAT(dump_attribute_names(f, "res/piece/val"), ElementsAre("unit", "year_written"));
  // The second piece replaces the text "1" of the first; the attribute does not collect both
  // years.
  EXPECT_THAT(dump_attribute_texts(f, "res/piece/val", "year_written"), ElementsAre("2"));
}

TEST_F(ResfileTest, SeriesOfOtherExtentsSetTheErrorFlag) {
  const std::string f = file("again.h5");
  int error = 0;
  resfile_write_series(f, ".", "S", 3, 2, 1, values_of(3, 2, 1), false, nullptr, nullptr, nullptr, nullptr, error);
  ASSERT_EQ(error, 0);
  resfile_write_series(f, ".", "S", 3, 2, 1, values_of(3, 2, 1, 50.0F), false, nullptr, nullptr, nullptr, nullptr,
                       error);
  EXPECT_EQ(error, 0);  // the same extents overwrite
  const std::string out = stdout_of([&] {
    // T falls from 3 to 2, and error enters as 0 from the overwrite before it, so the 1 checked
    // below comes from this call.
    resfile_write_series(f, ".", "S", 2, 2, 1, values_of(2, 2, 1), false, nullptr, nullptr, nullptr, nullptr, error);
  });
  EXPECT_EQ(error, 1);
  EXPECT_EQ(count_lines_with(out, " Dimensions incorrect for new data: "), 1) << out;
  // Values that are not T x A x B are refused before anything is written.
  int wrong = 0;
  // The array holds 2 x 2 x 1 = 4 values where 3 x 2 x 1 = 6 are declared. A separate flag is used
  // because error is already 1.
  resfile_write_series(f, ".", "W", 3, 2, 1, values_of(2, 2, 1), false, nullptr, nullptr, nullptr, nullptr, wrong);
  EXPECT_EQ(wrong, 1);
  resfile_close(1, f);
  // These are the values of the second write: the refused third one changed nothing.
  EXPECT_EQ(dump_values(f, "S/val"), (std::vector<double>{50, 51, 52, 53, 54, 55}));
  EXPECT_TRUE(dump_extents(f, "W/val").empty());
}

// Step counts ((3, 5), (4, 2)) for A = 2, B = 2 and T = 10; column (j, k)
// holds value 100 j + 10 k + row and first hour 1000 j + 100 k + row.
TEST_F(ResfileTest, FlexibleSeriesKeepsTheStepsUsed) {
  const std::string f = file("flex.h5");
  const int t = 10, a = 2, b = 2;
  PArray<std::int32_t, 2> steps;
  steps.allocate_extents({a, b});
  steps(1, 1) = 3;
  steps(1, 2) = 5;
  steps(2, 1) = 4;
  steps(2, 2) = 2;
  PArray<float, 3> values;
  PArray<std::int32_t, 3> hours;
  values.allocate_extents({t, a, b});
  hours.allocate_extents({t, a, b});
  std::vector<double> expected_values, expected_hours;
  // The loops run k, j, r from the outside in, which is the storage order, so push_back builds the
  // expected lists in file order.
  for (int k = 1; k <= b; ++k) {
    for (int j = 1; j <= a; ++j) {
      for (int r = 1; r <= t; ++r) {
        values(r, j, k) = static_cast<float>(100 * j + 10 * k + r);
        hours(r, j, k) = 1000 * j + 100 * k + r;
        // The largest count, 5, sets the length kept for all columns. Column (2, 2) uses 2 steps,
        // but its rows 3 to 5 are stored as well; rows 6 to 10 are dropped everywhere.
        if (r <= 5) {
          expected_values.push_back(100 * j + 10 * k + r);
          expected_hours.push_back(1000 * j + 100 * k + r);
        }
      }
    }
  }
  int error = -5;
  resfile_write_flexible_series(f, "y_series", "inflow", t, a, b, steps, values, hours, error);
  EXPECT_EQ(error, 0);
  resfile_close(1, f);
  EXPECT_EQ(dump_extents(f, "y_series/inflow/numb_of_time_steps"), (std::vector<long long>{2, 2}));
  // The first index runs fastest: (1,1) = 3, (2,1) = 4, (1,2) = 5, (2,2) = 2.
  EXPECT_THAT(dump_values(f, "y_series/inflow/numb_of_time_steps"), ElementsAre(3, 4, 5, 2));
  EXPECT_EQ(dump_extents(f, "y_series/inflow/time_step"), (std::vector<long long>{2, 2, 5}));
  EXPECT_EQ(dump_extents(f, "y_series/inflow/val"), (std::vector<long long>{2, 2, 5}));
  EXPECT_EQ(dump_values(f, "y_series/inflow/val"), expected_values);
  EXPECT_EQ(dump_values(f, "y_series/inflow/time_step"), expected_hours);
}

TEST_F(ResfileTest, FlexibleSeriesWithoutStepsHasFirstExtentZero) {
  const std::string f = file("empty.h5");
  PArray<std::int32_t, 2> steps;
  // No count is assigned after this allocation; the zero extent expected below depends on the
  // elements being 0 here.
  steps.allocate_extents({2, 1});
  PArray<float, 3> values;
  PArray<std::int32_t, 3> hours;
  values.allocate_extents({4, 2, 1});
  hours.allocate_extents({4, 2, 1});
  int error = -5;
  resfile_write_flexible_series(f, "g", "s", 4, 2, 1, steps, values, hours, error);
  EXPECT_EQ(error, 0);
  resfile_close(1, f);
  // Having no steps is not an error: both datasets are made, with a time extent of 0. Checking the
  // extents matters because a dataset that is absent also gives an empty list of values.
  EXPECT_EQ(dump_extents(f, "g/s/time_step"), (std::vector<long long>{1, 2, 0}));
  EXPECT_EQ(dump_extents(f, "g/s/val"), (std::vector<long long>{1, 2, 0}));
  EXPECT_TRUE(dump_values(f, "g/s/val").empty());
}

TEST_F(ResfileTest, FlexibleSeriesRefusesCountsBeyondTheDeclaredSteps) {
  const std::string f = file("beyond.h5");
  PArray<std::int32_t, 2> steps;
  steps.allocate_extents({1, 1});
  // Five steps are claimed although T is 4, so cutting to the largest count would reach past the
  // arrays.
  steps(1, 1) = 5;
  PArray<float, 3> values;
  PArray<std::int32_t, 3> hours;
  values.allocate_extents({4, 1, 1});
  hours.allocate_extents({4, 1, 1});
  int error = 0;
  resfile_write_flexible_series(f, "g", "s", 4, 1, 1, steps, values, hours, error);
  EXPECT_EQ(error, 1);
  EXPECT_TRUE(resfile_error());
  // The counts are checked before the file is opened, so a refusal leaves no file behind.
  EXPECT_FALSE(std::filesystem::exists(f));
}

}  // namespace
}  // namespace vardolin::test
