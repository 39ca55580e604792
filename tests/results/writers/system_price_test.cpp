// The system price group: its tables, attributes and val, the prices laid
// out per sequential load period (copied, or repeated from their
// accumulated period), and failures.
#include "../enmres/enmres_run.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "results/enmres/enmres_results.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "results/writers/system_price.hpp"
#include "writers_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vardolin::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::AllOf;
using ::testing::HasSubstr;

// prices(p, w, r) = 100 r + 10 w + p.
PArray<float, 3> prices(int periods, int weeks, int years) {
  // The digits name the element: a(3, 2, 1) = 123 is period 3 of week 2 in year 1. This reads
  // unambiguously while periods and weeks stay below 10. Indices start at 1.
  PArray<float, 3> a;
  a.allocate_extents({periods, weeks, years});
  for (int r = 1; r <= years; ++r)
    for (int w = 1; w <= weeks; ++w)
      for (int p = 1; p <= periods; ++p) a(p, w, r) = static_cast<float>(100 * r + 10 * w + p);
  return a;
}

TEST_F(WritersTest, SystemPriceGroupLayout) {
  SKIP_WITHOUT_H5PY();
  // Must come before the write: the second case needs the period map of this definition to spread
  // three prices over five periods. One call serves both cases.
  resseries_alloc(fixture_definition(), 1);
  struct Case {
    const char* what;
    int count1, count2, periods;
    // Expected val of year 1, week 1 (5 sequential periods), then week 2.
    std::vector<double> year1;
  };
  // Equal counts mean one price per sequential period. With 3 against 5, sequential periods 1 and
  // 2 both belong to accumulated period 1 and both get 111. A price is repeated whole, not divided
  // by hours as the weekly energy values are.
  const std::vector<Case> cases = {
      {"sequential prices copied", 5, 5, 5, {111, 112, 113, 114, 115, 121, 122, 123, 124, 125}},
      // Periods (1, 1, 2, 3, 3): each accumulated price repeated.
      {"accumulated prices repeated", 3, 5, 3, {111, 111, 112, 113, 113, 121, 121, 122, 123, 123}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string f = file("price.h5");
    int status = -1;
    // The window is weeks 7 to 8 but the price array counts its weeks from 1, so week 7 takes the
    // prices of index 1.
    enmres_write_system_price(f, c.count1, c.count2, 2, 7, 8, prices(c.periods, 2, 2), status);
    EXPECT_EQ(status, 0);
    enmres_close(f);
    const H5pyData val = h5py_values(f, "system_price_results/system_price/val");
    // h5py lists the dimensions in reverse: one series, two years, and 10 steps from 5 periods
    // times 2 weeks.
    EXPECT_THAT(val.shape, ElementsAre(1, 2, 10));  // (T, R, 1) in program order
    // Fatal on purpose, because the iterator range and index 10 below need all 20 values.
    ASSERT_EQ(val.values.size(), 20U);
    EXPECT_THAT(std::vector<double>(val.values.begin(), val.values.begin() + 10), ElementsAreArray(c.year1));
    // Index 10 is the first step of year 2, for example 111 + 100 = 211, which shows that the
    // years lie one after the other.
    EXPECT_EQ(val.values[10], c.year1[0] + 100);
    const std::vector<std::string> lines = describe_file(f);
    using Table = std::map<std::string, std::string>;
    // The whole map is compared, so a column too many fails just as a missing or wrong one does.
    EXPECT_EQ(table_values(lines, "result_description/time_series_info/system_price_results"),
              (Table{{"name_of_result", "[b'system_price']"}, {"time_series_type", "[122]"},
                     {"type_of_collection", "[2]"}, {"timestep", "[1000]"}, {"numb_of_time_series", "[1]"}}));
    EXPECT_EQ(table_values(lines, "result_description/mapping/system_price_results"),
              (Table{{"res_id", "[1]"}, {"map_id", "[1]"}}));
    EXPECT_THAT(h5py_attributes(f, "system_price_results"),
                ElementsAre("id_mapping=result_description/mapping/system_price_results",
                            "time_series_info=result_description/time_series_info/system_price_results"));
    EXPECT_THAT(h5py_attributes(f, "system_price_results/system_price"),
                ElementsAre("Modelvariabel=Enmagasinvariabel: SYSPRIS", "Strelvik=Ikke et valg", "Unit=|re/kWh"));
    EXPECT_THAT(h5py_attributes(f, "system_price_results/system_price/val"), ElementsAre());
  }
}

TEST_F(WritersTest, SystemPriceFailuresReachTheCaller) {
  SKIP_WITHOUT_H5PY();
  resseries_alloc(fixture_definition(), 1);
  struct Case {
    const char* what;
    int weeks_in_prices;
    bool blocked;
  };
  // The first case has one week of prices for a window of two. The second has enough prices, but a
  // dataset takes the name of the group that the info table needs.
  for (const Case c : {Case{"prices shorter than the window", 1, false},
                       Case{"failing info table", 2, true}}) {
    SCOPED_TRACE(c.what);
    reset_enmres_module();
    const std::string f = file("failing.h5");
    if (c.blocked) {
      resfile_write_int(1, f, "", "result_description", 1);
      // Makes sure the blocking dataset is really there; otherwise the case would not test the
      // failure it names.
      ASSERT_FALSE(resfile_error());
    }
    int status = -1;
    stdout_of([&] { enmres_write_system_price(f, 5, 5, 1, 7, 8, prices(5, c.weeks_in_prices, 1), status); });
    EXPECT_EQ(status, kEnmresWriteError);
    EXPECT_EQ(enmres_status(), kEnmresWriteError);
    enmres_close(f);
    // Clears the writing layer's state so that the next case does not inherit it.
    reset_resfile_state();
  }
}

}  // namespace
}  // namespace vardolin::test
