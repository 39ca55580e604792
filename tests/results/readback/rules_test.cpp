// The evaluation rules of read-back series on values set by hand: weekly,
// load-period and flexible values of a handle, the same rules on plain
// lists, the comparison of load-period tables, the resets of a handle, and
// the resolution conversions. Expected values are worked out by hand.
#include "results/readback/period_aggregation.hpp"
#include "results/readback/resseries_convert.hpp"
#include "results/readback/resseries_read.hpp"
#include "results/readback/series_handle.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vardolin {
namespace {

// A handle of one column (j = k = 1) holding `values` as its time steps.
result_series_handle handle_of(std::int32_t type, std::int32_t collection, const std::vector<float>& values) {
  result_series_handle h;
  h.time_series_type = type;
  h.type_of_collection = collection;
  h.val.allocate_extents({static_cast<std::int32_t>(values.size()), 1, 1});
  for (std::size_t i = 0; i < values.size(); ++i) h.val(static_cast<std::int32_t>(i + 1), 1, 1) = values[i];
  return h;
}

// An hour map (24 x 7, hour fastest) giving period 1 to the first `first`
// hours of the week and period 2 to the rest.
std::array<std::int32_t, 168> split_map(int first) {
  std::array<std::int32_t, 168> m{};
  for (int h = 0; h < 168; ++h) m[static_cast<std::size_t>(h)] = h < first ? 1 : 2;
  return m;
}

struct PeriodCase {
  const char* name;
  std::int32_t collection;
  bool same_periods;
  std::int32_t period;
  float expected;
};

// Four stored periods per week, groups (1, 1, 2, 2), hours (10, 20, 30, 40);
// week 2 holds val(5..8) = (2, 5, 11, 13).
TEST(SeriesValue, LoadPeriodSeriesCombinesTheStoredPeriodsOfTheWeek) {
  const std::vector<float> values{100, 100, 100, 100, 2, 5, 11, 13};
  const std::array<std::int32_t, 4> groups{1, 1, 2, 2};
  const std::array<std::int32_t, 4> hours{10, 20, 30, 40};
  const std::array<PeriodCase, 6> cases{{
      {"mean of period 1: (10 x 2 + 20 x 5) / 30", 2, false, 1, 4.0F},
      {"mean of period 2: (30 x 11 + 40 x 13) / 70", 2, false, 2, 850.0F / 70.0F},
      {"sum of period 1", 1, false, 1, 7.0F},
      {"sum of period 2", 1, false, 2, 24.0F},
      {"same periods take val(5)", 2, true, 1, 2.0F},
      {"unknown collection", 3, false, 1, 0.0F},
  }};
  for (const PeriodCase& c : cases) {
    result_series_handle h = handle_of(kSeriesPerPeriod, c.collection, values);
    h.same_periods = c.same_periods;
    EXPECT_FLOAT_EQ(resfile_series_value(h, 4, hours, {}, groups, c.period, 2, 1, 1), c.expected) << c.name;
    EXPECT_FLOAT_EQ(resfile_value_by_periods(c.same_periods, c.collection, values, 4, groups, hours, c.period, 2),
                    c.expected)
        << c.name;
  }
}

TEST(SeriesValue, WeeklySeriesIgnoresThePeriodArguments) {
  const result_series_handle h = handle_of(kSeriesWeekly, 2, {1, 2, 7, 4});
  const std::array<std::int32_t, 4> groups{1, 1, 2, 2};
  const std::array<std::int32_t, 4> hours{10, 20, 30, 40};
  for (std::int32_t period : {1, 2, 9}) {
    EXPECT_FLOAT_EQ(resfile_series_value(h, 4, hours, {}, groups, period, 3, 1, 1), 7.0F);
    EXPECT_FLOAT_EQ(resfile_series_value(h, 1, {}, {}, {}, period, 3, 1, 1), 7.0F);
  }
  // Outside the stored weeks or columns: 0, nothing read past "val".
  EXPECT_FLOAT_EQ(resfile_series_value(h, 4, hours, {}, groups, 1, 5, 1, 1), 0.0F);
  EXPECT_FLOAT_EQ(resfile_series_value(h, 4, hours, {}, groups, 1, 3, 2, 1), 0.0F);
  EXPECT_FLOAT_EQ(resfile_series_value(handle_of(99, 2, {1, 2, 7}), 1, {}, {}, {}, 1, 3, 1, 1), 0.0F);
}

TEST(SeriesValue, MeanOverPeriodsOfZeroHoursIsZero) {
  const std::vector<float> values{3, 4};
  const std::array<std::int32_t, 2> groups{1, 1};
  const std::array<std::int32_t, 2> hours{0, 0};
  EXPECT_FLOAT_EQ(resfile_value_by_periods(false, 2, values, 2, groups, hours, 1, 1), 0.0F);
  // No stored period belongs to the period asked for.
  EXPECT_FLOAT_EQ(resfile_value_by_periods(false, 2, values, 2, groups, std::array<std::int32_t, 2>{5, 5}, 2, 1),
                  0.0F);
}

struct FlexCase {
  const char* name;
  int first_hours;  // hours of period 1 at the start of each week
  std::int32_t period;
  std::int32_t collection;
  float expected;
};

// Steps start at hours 1 and 200 with values 3 and 9; week 2 is hours
// 169..336: hours 169..199 (31) take 3, hours 200..336 (137) take 9.
TEST(SeriesValue, FlexibleSeriesCountsEveryHourOfThePeriodOnce) {
  result_series_handle h = handle_of(kSeriesFlexible, 2, {3, 9});
  h.numb_of_time_steps.allocate_extents({1, 1});
  h.numb_of_time_steps(1, 1) = 2;
  h.time_step.allocate_extents({2, 1, 1});
  h.time_step(1, 1, 1) = 1;
  h.time_step(2, 1, 1) = 200;
  const std::array<std::int32_t, 2> starts{1, 200};
  const std::array<FlexCase, 5> cases{{
      {"whole week, mean", 168, 1, 2, (31 * 3.0F + 137 * 9.0F) / 168.0F},
      {"whole week, sum", 168, 1, 1, 31 * 3.0F + 137 * 9.0F},
      {"first 72 hours, mean", 72, 1, 2, (31 * 3.0F + 41 * 9.0F) / 72.0F},
      {"last 96 hours, mean", 72, 2, 2, 9.0F},
      {"no hour of the period", 168, 2, 2, 0.0F},
  }};
  for (const FlexCase& c : cases) {
    h.type_of_collection = c.collection;
    const auto map = split_map(c.first_hours);
    EXPECT_FLOAT_EQ(resfile_series_value(h, 0, {}, map, {}, c.period, 2, 1, 1), c.expected) << c.name;
    EXPECT_FLOAT_EQ(resfile_value_by_hours(c.collection, 2, starts, std::array<float, 2>{3, 9}, map, c.period, 2),
                    c.expected)
        << c.name;
  }
  // Week 1 lies wholly in step 1.
  EXPECT_FLOAT_EQ(resfile_series_value(h, 0, {}, split_map(168), {}, 1, 1, 1, 1), 3.0F);
}

TEST(SameIds, ComparesCountsListsAndTheIdentity) {
  const std::vector<std::int32_t> x{10, 20, 30};
  const std::vector<std::int32_t> other{10, 21, 30};
  const std::vector<std::int32_t> identity{1, 2, 3};
  const std::vector<std::int32_t> swapped{1, 3, 2};
  EXPECT_TRUE(resfile_same_ids(3, 3, x, x, identity));
  EXPECT_FALSE(resfile_same_ids(3, 3, x, x, swapped));
  EXPECT_FALSE(resfile_same_ids(3, 3, x, other, identity));
  EXPECT_FALSE(resfile_same_ids(3, 2, x, x, identity));
  EXPECT_TRUE(resfile_same_ids(0, 0, {}, {}, {}));
  EXPECT_TRUE(resfile_same_ids(-1, -1, {}, {}, {}));
  EXPECT_FALSE(resfile_same_ids(4, 4, x, x, identity));  // lists shorter than the count
  resfile_same_ids_flag(3, 3, x, x, identity);
  EXPECT_TRUE(resfile_same_ids_result());
  resfile_same_ids_flag(3, 3, x, x, swapped);
  EXPECT_FALSE(resfile_same_ids_result());
}

TEST(HandleReset, ClearKeepsTheCatalogueArraysResetFreesThem) {
  result_series_handle h = handle_of(kSeriesPerPeriod, 2, {1, 2});
  h.file_name = "ENMRES.h5";
  h.group_name = "market_results";
  h.series_name = "price";
  h.timestep = 1000;
  h.needs_open = false;
  h.exists = true;
  h.JSTART = 3;
  h.id_range.allocate_extents({2});
  h.map_id.allocate_extents({1});
  h.column_position.allocate_extents({1});

  result_series_handle cleared = h;
  resfile_series_clear(cleared);
  EXPECT_EQ(cleared.series_name, "");
  EXPECT_EQ(cleared.timestep, 1);
  EXPECT_TRUE(cleared.needs_open);
  EXPECT_FALSE(cleared.exists);
  EXPECT_EQ(cleared.JSTART, 0);
  EXPECT_FALSE(cleared.val.has_storage());
  EXPECT_TRUE(cleared.id_range.has_storage());
  EXPECT_TRUE(cleared.map_id.has_storage());

  std::vector<result_series_handle> all{h, h};
  resfile_series_reset_all(all);
  for (const result_series_handle& r : all) {
    EXPECT_EQ(r.file_name, "");
    EXPECT_EQ(r.timestep, 1);
    EXPECT_TRUE(r.needs_open);
    EXPECT_FALSE(r.id_range.has_storage());
    EXPECT_FALSE(r.map_id.has_storage());
    EXPECT_TRUE(r.column_position.has_storage());
  }
  resfile_series_reset_record(all[0]);
  EXPECT_FALSE(all[0].column_position.has_storage());
}

TEST(Conversions, MeanToPeriodsOfTheWorkedExample) {
  // Two source periods of 84 hours into target period 1 of 168 hours.
  std::vector<float> target(2, 0.0F);
  resseries_mean_to_periods(2, std::vector<std::int32_t>{1, 1}, std::vector<std::int32_t>{84, 84}, 2, 5, 5,
                            std::vector<std::int32_t>{168, 24}, std::vector<float>{2, 4}, target);
  EXPECT_FLOAT_EQ(target[0], 3.0F);
  EXPECT_FLOAT_EQ(target[1], 0.0F);
  // A target period of 0 hours gives 0, not a division by zero.
  std::vector<float> zero(2, 0.0F);
  resseries_mean_to_periods(2, std::vector<std::int32_t>{1, 2}, std::vector<std::int32_t>{84, 84}, 2, 1, 1,
                            std::vector<std::int32_t>{84, 0}, std::vector<float>{2, 4}, zero);
  EXPECT_FLOAT_EQ(zero[0], 2.0F);
  EXPECT_FLOAT_EQ(zero[1], 0.0F);
}

TEST(Conversions, SumsAndMeansOverWeeks) {
  // Two weeks of three source periods; periods 1 and 2 share target 1.
  const std::vector<float> source{1, 2, 4, 10, 20, 40};
  const std::vector<std::int32_t> cross{1, 1, 2};
  std::vector<float> periods(4, 0.5F);  // the conversions add to what is there
  resseries_sum_to_periods(3, cross, 2, 7, 8, source, periods);
  EXPECT_EQ(periods, (std::vector<float>{3.5F, 4.5F, 30.5F, 40.5F}));

  std::vector<float> weeks(2, 0.0F);
  resseries_sum_to_weeks(3, 7, 8, source, weeks);
  EXPECT_EQ(weeks, (std::vector<float>{7, 70}));

  // Hourly values of 1.0 give a weekly mean of 1.0.
  std::vector<float> hourly(168, 1.0F);
  std::vector<float> mean(1, 0.0F);
  resseries_mean_to_weeks(168, std::vector<std::int32_t>(168, 1), 1, 1, hourly, mean);
  EXPECT_FLOAT_EQ(mean[0], 1.0F);

  // M = 1 copies one source value per week whatever N is.
  std::vector<float> copied(2, 0.0F);
  resseries_mean_to_periods(5, {}, {}, 1, 1, 2, {}, source, copied);
  EXPECT_EQ(copied, (std::vector<float>{1, 2}));
}

TEST(Conversions, NoWeeksLeaveTheTargetAsItWas) {
  const std::vector<float> source{1, 2};
  std::vector<float> target{5, 6};
  resseries_sum_to_periods(2, std::vector<std::int32_t>{1, 2}, 2, 3, 2, source, target);
  resseries_mean_to_periods(2, std::vector<std::int32_t>{1, 2}, std::vector<std::int32_t>{1, 1}, 2, 3, 2,
                            std::vector<std::int32_t>{1, 1}, source, target);
  resseries_sum_to_weeks(2, 3, 2, source, target);
  resseries_mean_to_weeks(2, std::vector<std::int32_t>{1, 1}, 3, 2, source, target);
  EXPECT_EQ(target, (std::vector<float>{5, 6}));
  // N = 0: nothing added, but the week is still divided.
  std::vector<float> weekly{336};
  resseries_mean_to_weeks(0, {}, 1, 1, {}, weekly);
  EXPECT_FLOAT_EQ(weekly[0], 2.0F);
}

TEST(Aggregation, CrossEntriesOutsideTheTargetAreSkipped) {
  std::vector<float> target(2, 0.0F);
  add_into_periods(std::vector<float>{1, 2, 3}, std::vector<std::int32_t>{1, 3, 0}, {}, target);
  EXPECT_EQ(target, (std::vector<float>{1, 0}));
}

// A load-period entry: stored hours (40, 40, 88), aggregated (80, 88),
// cross (1, 1, 2), weeks 1..2.
result_series_handle period_entry(std::int32_t collection) {
  result_series_handle e;
  e.time_series_type = kSeriesPerPeriod;
  e.type_of_collection = collection;
  e.JSTART = 1;
  e.JSLUTT = 2;
  e.NPENM_U.allocate_extents({1});
  e.NPENM_U(1) = 3;
  e.NTIMEN_U.allocate_extents({3});
  e.NTIMEN.allocate_extents({2});
  const std::array<std::int32_t, 3> stored{40, 40, 88};
  for (std::int32_t k = 1; k <= 3; ++k) e.NTIMEN_U(k) = stored[static_cast<std::size_t>(k - 1)];
  e.NTIMEN(1) = 80;
  e.NTIMEN(2) = 88;
  return e;
}

TEST(Aggregation, StoredPeriodsAreAveragedOverTheirOwnHours) {
  const result_series_handle e = period_entry(2);
  const std::vector<float> c{1, 2, 3, 4, 5, 6};
  const std::vector<std::int32_t> identity{1, 2, 3};
  std::vector<float> o(6, -1.0F);
  resseries_aggregate_periods(e, 3, 1, 2, identity, c, o, true);
  EXPECT_EQ(o, c);
  // Aggregated periods: (40 x 1 + 40 x 2) / 80 and 88 x 3 / 88.
  std::vector<float> a(4, -1.0F);
  resseries_aggregate_periods(e, 2, 1, 2, std::vector<std::int32_t>{1, 1, 2}, c, a);
  EXPECT_EQ(a, (std::vector<float>{1.5F, 3, 4.5F, 6}));
  // Same periods: a straight copy of the weeks asked for.
  result_series_handle same = e;
  same.same_periods = true;
  std::vector<float> copy(3, -1.0F);
  resseries_aggregate_periods(same, 3, 2, 1, identity, c, copy);
  EXPECT_EQ(copy, (std::vector<float>{4, 5, 6}));
  // Weeks not stored are not read: the output stays 0 there.
  std::vector<float> beyond(6, -1.0F);
  resseries_aggregate_weeks(e, 2, 3, c, std::span<float>(beyond).first(3));
  EXPECT_FLOAT_EQ(beyond[0], (40 * 4 + 40 * 5 + 88 * 6) / 168.0F);
  EXPECT_FLOAT_EQ(beyond[1], 0.0F);
}

}  // namespace
}  // namespace vardolin
