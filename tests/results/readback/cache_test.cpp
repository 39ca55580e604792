// The series caches of the ten aggregate series on files of the
// aggregate-result writer: the values of every series for a load period,
// week and year (water_value and reservoir only in the last load period), a
// selection, reads made once, the own cache's own_ groups, a second file,
// requests outside the file, and the variable codes.
#include "readback_fixture.hpp"

#include "results/enmres/enmres_state.hpp"
#include "results/readback/series_cache.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin {
namespace {

using test::ResultFileSpec;
using test::default_value;

class CacheTest : public test::EnmresTest {};

constexpr float kUntouched = -7.0F;

// Result ids of the period store for the cache's series 1..9 (wind_power,
// series 10, is not written by the writer).
constexpr std::array<int, 9> kStoreId{1, 2, 3, 4, 6, 7, 8, 9, 10};

// Hours (40, 40, 88) stored, (80, 88) aggregated; weights (.5, .5, 1).
TEST_F(CacheTest, ValuesOfEverySeriesInEachLoadPeriod) {
  const std::string f = file("ENMRES.h5");
  test::write_result_file(f, ResultFileSpec{});
  for (int year = 1; year <= 2; ++year) {
    for (int week = 1; week <= 2; ++week) {
      const auto v = [&](int p, int k) { return default_value(p, week, year, kStoreId[static_cast<std::size_t>(k - 1)]); };
      std::vector<float> last(10, kUntouched);
      ASSERT_EQ(enmres_series_values(f, 1, last, 2, week, year), 0);
      std::vector<float> first(10, kUntouched);
      ASSERT_EQ(enmres_series_values(f, 1, first, 1, week, year), 0);
      // Levels and prices were repeated, quantities spread by weight:
      // either way the aggregated periods give the stored values.
      for (int k : {1, 4, 5, 6, 7, 8, 9}) {
        EXPECT_NEAR(first[static_cast<std::size_t>(k - 1)], v(1, k), 1e-2) << "series " << k;
        EXPECT_NEAR(last[static_cast<std::size_t>(k - 1)], v(2, k), 1e-2) << "series " << k;
      }
      // water_value and reservoir: the week's hour-weighted mean in the last
      // period, 100000.0 and 0 before it.
      EXPECT_FLOAT_EQ(first[1], 100000.0F);
      EXPECT_FLOAT_EQ(first[2], 0.0F);
      EXPECT_NEAR(last[1], (80 * v(1, 2) + 88 * v(2, 2)) / 168.0F, 1e-2);
      EXPECT_NEAR(last[2], (80 * v(1, 3) + 88 * v(2, 3)) / 168.0F, 1e-2);
      // The model's file holds no wind_power: skipped, not a failure.
      EXPECT_FLOAT_EQ(first[9], kUntouched);
    }
  }
  EXPECT_EQ(enmres_state().status, 0);
  // The catalogue entries used for the load were released.
  EXPECT_EQ(enmres_state().catalogue.live_count, 0);
}

TEST_F(CacheTest, SelectionReadsOnlyTheSelectedSeriesAndOnlyOnce) {
  const std::string f = file("ENMRES.h5");
  test::write_result_file(f, ResultFileSpec{});
  SeriesSelection price_only{};
  price_only[0] = true;
  std::vector<float> values(10, kUntouched);
  ASSERT_EQ(enmres_series_values(f, 1, values, 1, 2, 1, price_only), 0);
  EXPECT_FLOAT_EQ(values[0], default_value(1, 2, 1, 1));
  for (std::size_t k = 1; k < 10; ++k) EXPECT_FLOAT_EQ(values[k], kUntouched);
  const series_cache& cache = enmres_state().standard_series_cache;
  EXPECT_TRUE(cache.read[0]);
  EXPECT_FALSE(cache.read[1]);

  // The file changes; a held series is not read again.
  PArray<float, 3> zeros;
  zeros.allocate_extents({6, 2, 1});
  test::overwrite_series(f, "market_results", "price", zeros);
  ASSERT_EQ(enmres_series_values(f, 1, values, 2, 1, 2, price_only), 0);
  EXPECT_FLOAT_EQ(values[0], default_value(2, 1, 2, 1));
}

TEST_F(CacheTest, OwnCacheReadsTheOwnGroups) {
  const std::string f = file("ENMRES.h5");
  ResultFileSpec spec;
  spec.own = 1;
  test::write_result_file(f, spec);
  PArray<float, 3> sevens;
  sevens.allocate_extents({6, 2, 1});
  for (float& x : sevens) x = 7.0F;
  test::overwrite_series(f, "own_market_results", "price", sevens);
  std::vector<float> own(10, kUntouched);
  std::vector<float> standard(10, kUntouched);
  ASSERT_EQ(enmres_own_series_values(f, 1, own, 1, 1, 1), 0);
  ASSERT_EQ(enmres_series_values(f, 1, standard, 1, 1, 1), 0);
  EXPECT_FLOAT_EQ(own[0], 7.0F);
  EXPECT_FLOAT_EQ(standard[0], default_value(1, 1, 1, 1));
  // Both equal elsewhere: the own groups were written from the same store.
  EXPECT_NEAR(own[3], standard[3], 1e-3);
}

TEST_F(CacheTest, SecondFileGivesItsOwnValues) {
  const std::string f = file("ENMRES.h5");
  const std::string g = file("BRUVRES_like.h5");
  test::write_result_file(f, ResultFileSpec{});
  ResultFileSpec later;
  later.JSTART = 2;
  later.JSLUTT = 3;
  later.NSIM = 1;
  test::write_result_file(g, later, [](int p, int w, int y, int id) { return default_value(p, w, y, id) + 50000; });
  std::vector<float> values(10, kUntouched);
  ASSERT_EQ(enmres_series_values(f, 1, values, 1, 2, 2), 0);
  EXPECT_FLOAT_EQ(values[0], default_value(1, 2, 2, 1));
  ASSERT_EQ(enmres_series_values(g, 1, values, 1, 3, 1), 0);
  EXPECT_FLOAT_EQ(values[0], default_value(1, 3, 1, 1) + 50000);
  const series_cache& cache = enmres_state().standard_series_cache;
  EXPECT_EQ(cache.JSTART, 2);
  EXPECT_EQ(cache.NSIMSCEN, 1);
  // Back to the first file: its own values again.
  ASSERT_EQ(enmres_series_values(f, 1, values, 2, 1, 1), 0);
  EXPECT_FLOAT_EQ(values[0], default_value(2, 1, 1, 1));
}

TEST_F(CacheTest, RequestsOutsideTheFileLeaveTheValues) {
  const std::string f = file("ENMRES.h5");
  test::write_result_file(f, ResultFileSpec{});
  std::vector<float> values(10, kUntouched);
  for (const auto& [period, week, year] : {std::tuple{3, 1, 1}, std::tuple{1, 3, 1}, std::tuple{1, 1, 3},
                                          std::tuple{0, 1, 1}}) {
    const std::string text = test::stdout_of([&, p = period, w = week, y = year] {
      EXPECT_EQ(enmres_series_values(f, 1, values, p, w, y), kSeriesCacheOutside);
    });
    EXPECT_THAT(text, ::testing::HasSubstr(f));
    EXPECT_EQ(values, std::vector<float>(10, kUntouched));
  }
  std::vector<float> short_values(5, kUntouched);
  test::stdout_of([&] { EXPECT_EQ(enmres_series_values(f, 1, short_values, 1, 1, 1), kSeriesCacheOutside); });
  EXPECT_EQ(short_values, std::vector<float>(5, kUntouched));
}

// A description that claims more simulated years than "val" holds: the
// year is checked against "val", the load fails and nothing is returned.
TEST_F(CacheTest, YearsBeyondTheStoredSeriesAreRefused) {
  const std::string f = file("ENMRES.h5");
  ResultFileSpec spec;
  spec.NSIMSCEN = 3;
  test::write_result_file(f, spec);
  std::vector<float> values(10, kUntouched);
  SeriesSelection price_only{};
  price_only[0] = true;
  const std::string text =
      test::stdout_of([&] { EXPECT_EQ(enmres_series_values(f, 1, values, 1, 1, 1, price_only), 1); });
  EXPECT_THAT(text, ::testing::HasSubstr(" error: not read data for given year: \n      : iar  3\n"));
  EXPECT_EQ(values, std::vector<float>(10, kUntouched));
  EXPECT_EQ(enmres_state().status, 1);
  EXPECT_FALSE(enmres_state().standard_series_cache.read[0]);
}

TEST(SeriesCodes, CodesAreComparedWithoutTrailingBlanks) {
  EXPECT_EQ(enmres_series_index("V   "), 2);
  EXPECT_EQ(enmres_series_index("VV"), 0);
  EXPECT_EQ(enmres_series_index("PKRV"), 1);
  EXPECT_EQ(enmres_series_index("VIND"), 10);
  EXPECT_EQ(enmres_series_name("TOTMAG  "), "reservoir");
  EXPECT_EQ(enmres_series_name("INT"), "net_price_elastic_power");
  EXPECT_EQ(enmres_series_name("XYZ"), "");
}

}  // namespace
}  // namespace vardolin
