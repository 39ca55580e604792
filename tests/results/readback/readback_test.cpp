// Read-back by week and load period on files of the aggregate-result
// writer: sums and hour-weighted means of the stored load periods, weekly
// values, later first weeks, the prefill of unmapped places, years not held,
// flexible series, and the series handle's slices and refusals. Expected
// values are worked out by hand from the values stored.
#include "readback_fixture.hpp"

#include "h5/read/h5_read_column.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_columns.hpp"
#include "h5/write/h5_write_file.hpp"
#include "results/enmres/enmres_results.hpp"
#include "results/enmres/enmres_state.hpp"

#include "results/readback/readback_types.hpp"
#include "results/readback/resseries_read.hpp"
#include "results/readback/series_handle.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin {
namespace {

using test::ResultFileSpec;
using ::testing::HasSubstr;

constexpr int kPrice = 1;
constexpr int kReservoir = 3;
constexpr int kSpillage = 4;

class ReadbackTest : public test::EnmresTest {};

// Stored value of step t = (u - 1) 3 + k of scenario y: 100 y + 10 u + k.
PArray<float, 3> chosen_steps(int weeks, int scenarios) {
  PArray<float, 3> v;
  v.allocate_extents({3 * weeks, scenarios, 1});
  for (int y = 1; y <= scenarios; ++y)
    for (int u = 1; u <= weeks; ++u)
      for (int k = 1; k <= 3; ++k) v((u - 1) * 3 + k, y, 1) = static_cast<float>(100 * y + 10 * u + k);
  return v;
}

// Stored hours (40, 40, 88) into aggregated hours (80, 88), cross (1, 1, 2).
TEST_F(ReadbackTest, RangeSumsAndHourWeightedMeansOfStoredPeriods) {
  const std::string f = file("ENMRES.h5");
  test::write_result_file(f, ResultFileSpec{});
  test::overwrite_series(f, "hydro_results", "spillage", chosen_steps(2, 2));  // collection 1
  test::overwrite_series(f, "market_results", "price", chosen_steps(2, 2));    // collection 2

  int status = 0;
  std::vector<float> out(4, -1.0F);
  resseries_read_range(f, "hydro_results", "spillage", 2, 2, 1, 2, 1, out, 3, status);
  EXPECT_EQ(status, 0);
  EXPECT_THAT(out, ::testing::Pointwise(::testing::FloatEq(), std::vector<float>{211 + 212, 213, 221 + 222, 223}));

  resseries_read_range(f, "market_results", "price", 2, 2, 1, 2, 1, out, 3, status);
  EXPECT_EQ(status, 0);
  EXPECT_THAT(out, ::testing::Pointwise(::testing::FloatEq(),
                                        std::vector<float>{(40 * 211 + 40 * 212) / 80.0F, 213,
                                                           (40 * 221 + 40 * 222) / 80.0F, 223}));

  // The same series per week: the sum of the stored periods, or their
  // hour-weighted mean over the 168 hours.
  std::vector<float> weekly(2, -1.0F);
  resseries_read_weekly(f, "hydro_results", "spillage", 2, 1, 2, 1, weekly, 3, status);
  EXPECT_THAT(weekly, ::testing::Pointwise(::testing::FloatEq(), std::vector<float>{636, 666}));
  resseries_read_weekly(f, "market_results", "price", 2, 1, 1, 1, weekly, 3, status);
  EXPECT_EQ(status, 0);
  EXPECT_THAT(weekly, ::testing::Pointwise(::testing::FloatNear(1e-3F),
                                           std::vector<float>{(40 * 111 + 40 * 112 + 88 * 113) / 168.0F,
                                                              (40 * 121 + 40 * 122 + 88 * 123) / 168.0F}));
}

// The writer spreads the stored quantities over the stored periods by their
// weights and repeats levels and prices; reading back by the aggregated
// periods gives the stored values again.
TEST_F(ReadbackTest, WriterThenReaderGivesTheStoredValues) {
  const std::string f = file("ENMRES.h5");
  ResultFileSpec spec;
  spec.hours = {40, 40, 88};
  spec.seq_hours = {20, 20, 40, 22, 66};
  spec.map = {1, 1, 2, 3, 3};
  spec.JSTART = 3;
  spec.JSLUTT = 4;
  test::write_result_file(f, spec);
  for (int y = 1; y <= 2; ++y) {
    for (const auto& [group, series, id] : {std::tuple{"market_results", "price", kPrice},
                                           std::tuple{"hydro_results", "spillage", kSpillage}}) {
      int status = 0;
      std::vector<float> out(6, -1.0F);
      resseries_read_range(f, group, series, 3, 2, 3, y, 1, out, 3, status);
      ASSERT_EQ(status, 0);
      for (int u = 1; u <= 2; ++u)
        for (int p = 1; p <= 3; ++p)
          EXPECT_NEAR(out[static_cast<std::size_t>((u - 1) * 3 + p - 1)], test::default_value(p, u + 2, y, id), 1e-2)
              << series << " year " << y << " week " << u + 2 << " period " << p;
    }
    // Reservoir (a level, repeated) per week: the hour-weighted mean of the
    // aggregated periods.
    int status = 0;
    std::vector<float> weekly(2, -1.0F);
    resseries_read_weekly(f, "hydro_results", "reservoir", 2, 3, y, 1, weekly, 3, status);
    for (int u = 1; u <= 2; ++u) {
      const auto v = [&](int p) { return test::default_value(p, u + 2, y, kReservoir); };
      EXPECT_NEAR(weekly[static_cast<std::size_t>(u - 1)], (40 * v(1) + 40 * v(2) + 88 * v(3)) / 168.0F, 1e-2);
    }
  }
}

TEST_F(ReadbackTest, FirstWeekLaterThanTheFirstStoredWeek) {
  const std::string f = file("ENMRES.h5");
  ResultFileSpec spec;
  spec.JSTART = 1;
  spec.JSLUTT = 10;
  spec.NSIM = 1;
  test::write_result_file(f, spec);
  int status = 0;
  std::vector<float> out(20, -1.0F);
  resseries_read_range(f, "market_results", "price", 2, 10, 5, 1, 1, out, 3, status);
  EXPECT_EQ(status, 0);
  for (int u = 1; u <= 10; ++u)
    for (int p = 1; p <= 2; ++p) {
      const float expected = u <= 6 ? test::default_value(p, u + 4, 1, kPrice) : 0.0F;
      EXPECT_FLOAT_EQ(out[static_cast<std::size_t>((u - 1) * 2 + p - 1)], expected) << "week " << u << " " << p;
    }

  // A weekly series read per period: its W weekly values fill the first W
  // places, weeks 5..10 the first six, the rest stays 0.
  const std::string g = file("WEEKLY.h5");
  spec.periods_per_week = 1;
  test::write_result_file(g, spec);
  resseries_read_range(g, "market_results", "price", 2, 10, 5, 1, 1, out, 3, status);
  EXPECT_EQ(status, 0);
  for (int j = 1; j <= 20; ++j) {
    const float expected = j <= 6 ? test::default_value(1, j + 4, 1, kPrice) : 0.0F;
    EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(j - 1)], expected) << "place " << j;
  }
}

TEST_F(ReadbackTest, UnmappedPlacesKeepThePrefill) {
  const std::string f = file("ENMRES.h5");
  test::write_result_file(f, ResultFileSpec{});
  // The writer's mapping table has the one id 1.
  for (const auto& [group, series, fill] : {std::tuple{"hydro_results", "reservoir", 0.001F},
                                           std::tuple{"hydro_results", "spillage", 0.0F}}) {
    int status = 0;
    std::vector<float> range(3 * 2 * 2, -1.0F);
    resseries_read_range(f, group, series, 2, 2, 1, 1, 3, range, 3, status);
    EXPECT_EQ(status, 0);
    for (std::size_t i = 0; i < range.size(); ++i) {
      if (i % 3 == 0) EXPECT_GT(range[i], 1.0F) << series;
      else EXPECT_FLOAT_EQ(range[i], fill) << series << " place " << i;
    }
    std::vector<float> one_week(3, -1.0F);
    resseries_read_period_all(f, group, series, 2, 2, 1, 3, one_week, 3, status);
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(one_week[1], fill);
    EXPECT_FLOAT_EQ(one_week[2], fill);
    float single = -1.0F;
    resseries_read_period_one(f, group, series, 2, 2, 1, single, 3, status, 3);
    EXPECT_FLOAT_EQ(single, fill) << series;
  }
  // The mapped column: reservoir is a level, so period 1 of week 2 is the
  // stored value of aggregated period 1 and period 2 that of period 2.
  int status = 0;
  std::vector<float> one_week(1, -1.0F);
  resseries_read_period_all(f, "hydro_results", "reservoir", 1, 2, 1, 1, one_week, 3, status);
  EXPECT_FLOAT_EQ(one_week[0], test::default_value(1, 2, 1, kReservoir));
  float single = -1.0F;
  resseries_read_period_one(f, "hydro_results", "reservoir", 2, 2, 2, single, 3, status, 1);
  EXPECT_FLOAT_EQ(single, test::default_value(2, 2, 2, kReservoir));
  EXPECT_EQ(status, 0);
}

TEST_F(ReadbackTest, YearNotHeldGivesTheFiveLinesAndStatusOne) {
  const std::string f = file("ENMRES.h5");
  test::write_result_file(f, ResultFileSpec{});
  int status = 0;
  std::vector<float> out(4, -1.0F);
  resseries_read_range(f, "hydro_results", "spillage", 2, 2, 1, 2, 1, out, 3, status, {}, {}, true);
  EXPECT_EQ(status, 0);
  EXPECT_FLOAT_EQ(out[0], test::default_value(1, 1, 2, kSpillage));

  std::vector<float> weekly(2, -1.0F);
  const std::string text = test::stdout_of(
      [&] { resseries_read_weekly(f, "hydro_results", "spillage", 2, 1, 1, 1, weekly, 3, status); });
  EXPECT_EQ(status, 1);
  EXPECT_THAT(text, HasSubstr(" error: not read data for given year: \n      : iar  1\n      : file " + f));
  EXPECT_THAT(text, HasSubstr("      : root hydro_results "));
  EXPECT_THAT(text, HasSubstr("      : var  spillage "));
  EXPECT_EQ(weekly, (std::vector<float>{0, 0}));  // prefilled only

  // A year beyond the simulated years of "val" is refused the same way.
  status = 0;
  const std::string beyond = test::stdout_of(
      [&] { resseries_read_range(f, "market_results", "price", 2, 2, 1, 3, 1, out, 3, status); });
  EXPECT_EQ(status, 1);
  EXPECT_THAT(beyond, HasSubstr("      : iar  3\n"));
}

TEST_F(ReadbackTest, FlexibleSeriesByPeriodAndInTheRangeReaders) {
  const std::string f = file("ENMRES.h5");
  test::write_result_file(f, ResultFileSpec{});
  // Scenario 1: steps from hours 1 and 200 (values 3 and 9); scenario 2: one step.
  test::add_flexible_series(f, 2, {{1, 200}, {1}}, {{3, 9}, {5}});
  // Period 1 is the week's first 80 hours: in week 2 hours 169..248, of
  // which 169..199 (31) lie in step 1 and 200..248 (49) in step 2.
  int status = 0;
  std::vector<float> out(1, -1.0F);
  resseries_read_period_all(f, "flex_results", "flow", 1, 2, 1, 1, out, 3, status);
  EXPECT_EQ(status, 0);
  EXPECT_FLOAT_EQ(out[0], (31 * 3.0F + 49 * 9.0F) / 80.0F);
  resseries_read_period_all(f, "flex_results", "flow", 2, 2, 1, 1, out, 3, status);
  EXPECT_FLOAT_EQ(out[0], 9.0F);
  resseries_read_period_all(f, "flex_results", "flow", 1, 1, 2, 1, out, 3, status);
  EXPECT_FLOAT_EQ(out[0], 5.0F);
  // The range readers handle weekly and load-period series only.
  std::vector<float> range(4, -1.0F);
  resseries_read_range(f, "flex_results", "flow", 2, 2, 1, 1, 1, range, 3, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(range, (std::vector<float>(4, 0.0F)));
}

TEST_F(ReadbackTest, HandleOpensSlicesOnceAndRefusesBadRequests) {
  const std::string f = file("ENMRES.h5");
  test::write_result_file(f, ResultFileSpec{});
  test::overwrite_series(f, "market_results", "price", chosen_steps(2, 2));
  const std::string info = "result_description/time_series_info";

  result_series_handle h;
  h.series_name = "price";
  ASSERT_EQ(resfile_series_open(f, info, "market_results", "market_results", h, 2, 2), 0);
  EXPECT_TRUE(h.exists);
  EXPECT_FALSE(h.needs_open);
  EXPECT_EQ(h.time_series_type, kSeriesPerPeriod);
  EXPECT_EQ(h.type_of_collection, 2);
  EXPECT_EQ(h.timestep, 1000);
  EXPECT_EQ(h.numb_of_time_series, 1);
  EXPECT_EQ(h.val_extents, (std::array<std::int32_t, 3>{6, 1, 1}));
  EXPECT_FLOAT_EQ(h.val(4, 1, 1), 221.0F);  // year 2, week 2, stored period 1
  // Open again with another position: only the requested position changes.
  ASSERT_EQ(resfile_series_open(f, info, "market_results", "market_results", h, 1, 2), 0);
  EXPECT_EQ(h.requested_position, 1);
  EXPECT_EQ(h.read_position, 2);
  EXPECT_FLOAT_EQ(h.val(4, 1, 1), 221.0F);

  // An id range of dimension 2 without a position: year 1 only.
  resfile_series_reset(h);
  h.series_name = "price";
  h.id_range.allocate_extents({2});
  h.id_range(1) = 1;
  h.id_range(2) = 1;
  ASSERT_EQ(resfile_series_open(f, info, "market_results", "market_results", h), 0);
  EXPECT_EQ(h.val_extents, (std::array<std::int32_t, 3>{6, 1, 1}));
  EXPECT_FLOAT_EQ(h.val(6, 1, 1), 123.0F);

  // Refusals: the handle stays unopened and nothing is read.
  resfile_series_reset(h);
  h.series_name = "price";
  h.id_range.allocate_extents({3});
  std::string text = test::stdout_of(
      [&] { EXPECT_EQ(resfile_series_open(f, info, "market_results", "market_results", h), 1); });
  EXPECT_EQ(text, " error in specifying id to read\n");
  EXPECT_TRUE(h.needs_open);
  h.id_range.release();
  text = test::stdout_of(
      [&] { EXPECT_EQ(resfile_series_open(f, info, "market_results", "market_results", h, 2), 1); });
  EXPECT_EQ(text, " 'ipos' must be given in order to extract the correct slab\n");
  EXPECT_TRUE(h.needs_open);
  EXPECT_FALSE(h.val.has_storage());

  // A missing series group: not there, nothing read, no message.
  resfile_series_reset(h);
  h.series_name = "no_such_series";
  text = test::stdout_of(
      [&] { EXPECT_EQ(resfile_series_open(f, info, "market_results", "market_results", h), 0); });
  EXPECT_EQ(text, "");
  EXPECT_FALSE(h.exists);
  EXPECT_FALSE(h.needs_open);

  // A series group without a row in the info table: there, but no values.
  test::overwrite_series(f, "market_results", "unlisted", chosen_steps(1, 1));
  resfile_series_reset(h);
  h.series_name = "unlisted";
  EXPECT_EQ(resfile_series_open(f, info, "market_results", "market_results", h), 0);
  EXPECT_TRUE(h.exists);
  EXPECT_FALSE(h.val.has_storage());
  EXPECT_FALSE(h.needs_open);
}

TEST_F(ReadbackTest, FileHeldByTheWritingLayerIsClosedThereFirst) {
  const std::string f = file("ENMRES.h5");
  test::write_result_file(f, ResultFileSpec{});
  resfile_open(1, f);
  resfile_add_column_int(1, f, "result_description", "pending", "value", 42);  // written at the close
  ASSERT_NE(h5w_find_file(f), nullptr);
  int status = 0;
  std::vector<float> out(4, -1.0F);
  resseries_read_range(f, "market_results", "price", 2, 2, 1, 1, 1, out, 3, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(h5w_find_file(f), nullptr);
  EXPECT_TRUE(enmres_state().read_open);
  EXPECT_FLOAT_EQ(out[0], test::default_value(1, 1, 1, kPrice));
  PArray<std::int32_t, 1> pending;
  int read = -1;
  h5r_read_column_i4_all(f, "result_description", "pending", "value", pending, read);
  ASSERT_EQ(read, 0);
  EXPECT_EQ(pending(1), 42);
  enmres_close(f);
  EXPECT_FALSE(enmres_state().read_open);
}

}  // namespace
}  // namespace vardolin
