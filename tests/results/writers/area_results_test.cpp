// The per-area result writer: the week's blocks collected into the five
// arrays (against the work array's layout worked by hand), the window
// written as slabs of the area and exchange series, and the tables and
// weekly hydro series of the multi-area layout.
#include "../enmres/enmres_run.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "results/enmres/enmres_results.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "results/writers/area_results.hpp"
#include "writers_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace vardolin::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Two areas (area 1 has hydro), one line, V = NPENM_U = 5 input periods,
// S = NPENM = 3 accumulated periods, weeks 3..4, two simulated years.
constexpr int kA = 2, kQ = 1, kV = 5, kS = 3, kFirst = 3, kLast = 4, kY = 2;
// Offsets of the blocks in the work array (exchange first).
constexpr int kWater = 5, kReservoir = 7, kSpill = 9, kFirm = 15, kStorable = 21, kPrice = 33, kHydro = 43;
// The blocks add up to this length: exchange 5, water value and reservoir 2 each, four blocks of 2
// x 3 accumulated values and four of 2 x 5 input values, so 5 + 4 + 24 + 40 = 73. A change of kA,
// kQ, kV or kS moves the offsets too.
constexpr int kWorkSize = 73;

// Years lie 1000 apart and weeks 100 apart, so with 73 elements a value names its year, week and
// position: 2306 is element 6 of week 3 in year 2. The sums are small whole numbers, which a float
// holds exactly, so the tests can compare with equality.
float base(int week, int year) { return static_cast<float>(1000 * year + 100 * week); }

// Element i (0-based) of the work array holds base + i.
std::vector<float> work(int week, int year) {
  // The length is that of the plain blocks only; the test of the own blocks builds a longer array
  // itself.
  std::vector<float> w(kWorkSize);
  for (int i = 0; i < kWorkSize; ++i) w[static_cast<std::size_t>(i)] = base(week, year) + static_cast<float>(i);
  return w;
}

// The value of block element (a, j) of a block of A rows at `offset`.
float block(int offset, int a, int j, int week, int year) {
  // The area runs fastest within a block. Price of area 2 in period 4 is at 33 + 1 + 2 x 3 = 40,
  // so week 3 of year 2 gives 2340.
  return base(week, year) + static_cast<float>(offset + (a - 1) + kA * (j - 1));
}

// Sets up the module for two areas before each test and feeds it one week at a time. The collected
// arrays are module state, not members, so what a test sees depends on its earlier calls of
// store().
class AreaResultsTest : public WritersTest {
 protected:
  void SetUp() override {
    WritersTest::SetUp();
    // These types decide which areas get hydro series: area 1 alone, so hydro datasets have one
    // column where market datasets have two.
    const std::vector<std::int32_t> types{2, 0};  // area 1 hydro, area 2 not
    resseries_alloc(fixture_definition(), kA, std::span<const std::int32_t>(types));
  }
  // `describe` is passed through by reference because it must survive from call to call: it stays
  // true while weeks are only collected and is false once the window has been written.
  int store(const std::string& f, int week, int year, bool& describe) {
    // Starts at a value that is neither success nor kEnmresWriteError, so a call that never set
    // the status would show.
    int status = -1;
    enmres_store_area_week(f, kA, kQ, kV, kS, kFirst, kLast, kY, fixture_definition(), work(week, year), true, 0,
                           week, year, false, 9, 9, describe, status);
    return status;
  }
};

// Checks the collected arrays directly, without reading a file. Only the first week of the window
// is stored, so a wrong week index shows up as a 0 or a wrong number.
TEST_F(AreaResultsTest, WeekBlocksLandInTheArrays) {
  bool describe = true;
  EXPECT_EQ(store(file("a.h5"), 3, 2, describe), 0);  // week 3 of 4: nothing written yet
  EXPECT_TRUE(describe);
  const AreaResultState& st = area_result_state();
  struct Case {
    const char* what;
    float got, expected;
  };
  const float b = base(3, 2);
  // Weekly and spillage arrays have an index for the year (2 here), while the accumulated, input
  // and exchange arrays have a plane, which is 1 although year 2 is stored. The week index counts
  // from the window start, so week 3 is index 1. The last index of the area arrays picks the
  // series.
  const std::vector<Case> cases = {
      {"water value of area 2", st.area_week_values(1, 2, 2, 1), b + 6},
      {"reservoir of area 1", st.area_week_values(1, 2, 1, 2), b + 7},
      {"spillage (2, 2)", st.area_period_values(2, 1, 2, 2, 1), b + 12},
      {"firm power (1, 3)", st.area_acc_series(3, 1, 1, 1, 1), b + 19},
      {"non-storable inflow (1, 3)", st.area_acc_series(3, 1, 1, 1, 3), b + 31},
      {"price (2, 4)", st.area_input_series(4, 1, 1, 2, 1), b + 40},
      {"wind power (1, 5)", st.area_input_series(5, 1, 1, 1, 4), b + 71},
      {"exchange of period 5", st.line_exchange_values(5, 1, 1, 1), b + 4},
      {"plane logical false: plane 1 of 1", static_cast<float>(st.area_acc_series.extent(3)), 1},
      {"week 4 not stored yet", st.area_input_series(1, 2, 1, 1, 1), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  // Stored again: replaced, not added.
  store(file("a.h5"), 3, 2, describe);
  // Had the second call added to the first, this would be 4612 instead of 2306.
  EXPECT_EQ(area_result_state().area_week_values(1, 2, 2, 1), b + 6);
}

// Each case breaks one precondition and keeps the others: 72 values where 73 are needed, week 5 of
// a window 3..4, year 3 of 2.
TEST_F(AreaResultsTest, RefusedCallsStoreNothing) {
  struct Case {
    const char* what;
    int work_size, week, year;
  };
  for (const Case c : {Case{"short work array", kWorkSize - 1, 3, 1}, Case{"week outside the window", kWorkSize, 5, 1},
                       Case{"year outside", kWorkSize, 3, 3}}) {
    SCOPED_TRACE(c.what);
    // Without storage at the start, the last check of the loop speaks for this call alone and not
    // for an earlier one.
    reset_area_results();
    std::vector<float> w = work(c.week, c.year);
    // Shortens the array in the first case only; the other two keep the full 73 values.
    w.resize(static_cast<std::size_t>(c.work_size));
    bool describe = true;
    int status = -1;
    enmres_store_area_week(file("r.h5"), kA, kQ, kV, kS, kFirst, kLast, kY, fixture_definition(), w, true, 0,
                           c.week, c.year, false, 1, 1, describe, status);
    EXPECT_EQ(status, kEnmresWriteError);
    // A refused call must leave the arrays unallocated, not merely filled with zeros.
    EXPECT_FALSE(area_result_state().area_week_values.has_storage());
  }
}

TEST_F(AreaResultsTest, WindowsAreWrittenAsSlabsOfEachYear) {
  SKIP_WITHOUT_H5PY();
  const std::string f = file("BRUVRES.h5");
  bool describe = true;
  EXPECT_EQ(store(f, 3, 1, describe), 0);
  EXPECT_EQ(store(f, 4, 1, describe), 0);
  // The window of year 1 was written with its last week, which clears the flag before year 2
  // starts.
  EXPECT_FALSE(describe);
  EXPECT_EQ(store(f, 3, 2, describe), 0);
  EXPECT_EQ(store(f, 4, 2, describe), 0);
  enmres_close(f);

  // Sequential input copied; accumulated input shared by the weights
  // (.5, .5, 1, .25, .75) of the periods (1, 1, 2, 3, 3).
  const int cross[5] = {1, 1, 2, 3, 3};
  // The weights of the input periods that share an accumulated period add up to 1 (.5 + .5, 1, .25
  // + .75), so splitting keeps the total. They are also exact in binary, which the exact
  // comparison below relies on.
  const double weight[5] = {.5, .5, 1, .25, .75};
  struct Series {
    const char* path;
    int columns;
    std::function<double(int column, int u, int week, int year)> value;
  };
  const std::vector<Series> series = {
      {"market_results/price/val", 2, [](int a, int u, int w, int y) { return block(kPrice, a, u, w, y); }},
      {"market_results/firm_power/val", 2,
       [&](int a, int u, int w, int y) { return block(kFirm, a, cross[u - 1], w, y) * weight[u - 1]; }},
      {"hydro_results/hydro_prod/val", 1, [](int, int u, int w, int y) { return block(kHydro, 1, u, w, y); }},
      {"hydro_results/storable_inflow/val", 1,
       [&](int, int u, int w, int y) { return block(kStorable, 1, cross[u - 1], w, y) * weight[u - 1]; }},
      {"transmission_results/exchange/val", 1, [](int, int u, int w, int y) { return base(w, y) + u - 1; }},
  };
  for (const Series& s : series) {
    SCOPED_TRACE(s.path);
    const H5pyData val = h5py_values(f, s.path);
    // h5py lists the slowest dimension first: columns, years, then time steps. The 10 steps are 2
    // weeks of 5 input periods, also for series collected in 3 accumulated periods.
    ASSERT_THAT(val.shape, ElementsAre(s.columns, kY, 10));
    std::vector<double> expected;
    // The loops follow the storage order, with the period fastest. For price, area 2 in year 1,
    // week 3, period 1 comes after the 20 values of area 1.
    for (int c = 1; c <= s.columns; ++c)
      for (int y = 1; y <= kY; ++y)
        for (int w = kFirst; w <= kLast; ++w)
          for (int u = 1; u <= 5; ++u) expected.push_back(static_cast<float>(s.value(c, u, w, y)));
    EXPECT_THAT(val.values, ElementsAreArray(expected));
  }
  EXPECT_THAT(h5py_attributes(f, "market_results/price"),
              ElementsAre("Modelvariabel=Enmagasinvariabel: PKRV", "Strelvik=KRV i BV-valg", "Unit=|re/kWh"));
  EXPECT_THAT(h5py_attributes(f, "market_results/wind_power"),
              ElementsAre("Modelvariabel=Enmagasinvariabel: Vindkraft%", "Strelvik=VIND i BV-valg", "Unit=GWh"));
  // The texts count dimensions with the time steps first, the reverse of the shape h5py reports.
  EXPECT_THAT(h5py_attributes(f, "hydro_results/hydro_prod/val"),
              ElementsAre("Dim1:=Antall steg i tidsserie", "Dim2:=Antall simulerte aar", "Dim3:=Antall delomraader"));
  EXPECT_THAT(h5py_attributes(f, "transmission_results/exchange"),
              ElementsAre("Modellvariabel=Enmagasinvariabel: MASKENETT%", "Strelvik=Strelvik: UTV i BV-valg",
                          "Unit=MW"));
  EXPECT_THAT(h5py_attributes(f, "transmission_results/exchange/val"),
              ElementsAre("Dim1:=Antall steg i tidsserie", "Dim2:=Antall simulerte aar", "Dim3:=Antall linjer"));
  // No own groups with own-set flag 0.
  EXPECT_THAT(lines_starting(describe_file(f), "G own_"), ElementsAre());
}

// The same call as in store(), but with own-set flag 1 and a work array that carries a second set
// of blocks.
TEST_F(AreaResultsTest, OwnSetOneWritesTheOwnGroupsFromTheOwnBlocks) {
  SKIP_WITHOUT_H5PY();
  // The own blocks follow the plain ones: own block offsets are 68 further.
  constexpr int kOwn = 68;
  // Follows the hydro block: 43 + 2 x 5 = 53. Its own counterpart is at 53 + 68 = 121.
  constexpr int kNetPe = 53;
  const std::string f = file("own.h5");
  bool describe = true;
  for (int w = kFirst; w <= kLast; ++w) {
    // The exchange block has no own copy, so the own part is 73 - 5 = 68 long and the array holds
    // 141 values.
    std::vector<float> both(static_cast<std::size_t>(kWorkSize + kOwn));
    for (std::size_t i = 0; i < both.size(); ++i) both[i] = base(w, 1) + static_cast<float>(i);
    int status = -1;
    enmres_store_area_week(f, kA, kQ, kV, kS, kFirst, kLast, kY, fixture_definition(), both, true, 1, w, 1, false, 1,
                           1, describe, status);
    ASSERT_EQ(status, 0);
  }
  enmres_close(f);
  struct Case {
    const char* path;
    int offset;
  };
  for (const Case c : {Case{"market_results/net_price_elastic_power/val", kNetPe},
                       Case{"own_market_results/net_price_elastic_power/val", kNetPe + kOwn},
                       Case{"own_hydro_results/hydro_prod/val", kHydro + kOwn}}) {
    SCOPED_TRACE(c.path);
    const H5pyData val = h5py_values(f, c.path);
    // Ends the test on an empty read, before element 6 is accessed. The expected values there are
    // 1455 for the plain net series and 1523 for the own one.
    ASSERT_FALSE(val.values.empty());
    // Area 1, year 1, week 4, sequential period 2 (time step 7).
    EXPECT_EQ(val.values[6], block(c.offset, 1, 2, 4, 1));
  }
  EXPECT_THAT(h5py_attributes(f, "own_hydro_results/storable_inflow"),
              ElementsAre("Modelvariabel=Enmagasinvariabel: TREG", "Strelvik=REG i BV-valg", "Unit=GWh"));
}

TEST_F(AreaResultsTest, AFailingGroupDoesNotStopTheOthers) {
  SKIP_WITHOUT_H5PY();
  const std::string f = file("blocked.h5");
  // A dataset where the hydro group must go.
  resfile_write_int(1, f, "", "hydro_results", 1);
  // Makes sure the blocking dataset was really written; otherwise the failure expected below would
  // have another cause.
  ASSERT_FALSE(resfile_error());
  bool describe = true;
  int status = 0;
  stdout_of([&] {
    // Only collects week 3, so its status is not kept. The write, and with it the failure, comes
    // with the last week.
    store(f, kFirst, 1, describe);
    status = store(f, kLast, 1, describe);
  });
  EXPECT_EQ(status, kEnmresWriteError);
  // The error is also kept in the module, not just returned to the caller.
  EXPECT_EQ(enmres_status(), kEnmresWriteError);
  enmres_close(f);
  reset_resfile_state();
  // Only year 1 was stored, yet the dataset has room for both years: its size comes from the
  // number of years passed in, not from the years seen so far.
  EXPECT_THAT(h5py_values(f, "market_results/price/val").shape, ElementsAre(2, 2, 10));
  EXPECT_THAT(h5py_values(f, "transmission_results/exchange/val").shape, ElementsAre(1, 2, 10));
}

TEST_F(AreaResultsTest, AreaTablesAndWeeklyHydroSeries) {
  SKIP_WITHOUT_H5PY();
  const std::string f = file("BRUVRES.h5");
  bool describe = true;
  // The weeks must be collected first, because the weekly series are written from the collected
  // arrays.
  for (int y = 1; y <= kY; ++y)
    for (int w = kFirst; w <= kLast; ++w) ASSERT_EQ(store(f, w, y, describe), 0);
  // One column per line, with the area it starts from in row 1 and the area it goes to in row 2.
  // They come back as from_area_id and to_area_id.
  PArray<std::int32_t, 2> ends;
  ends.allocate_extents({2, 1});
  ends(1, 1) = 1;
  ends(2, 1) = 2;
  int error = 0;
  enmres_write_area_results(f, kA, kQ, ends, kFirst, kLast, kY, 0, error);
  EXPECT_EQ(error, 0);
  enmres_close(f);
  const std::vector<std::string> lines = describe_file(f);
  using Table = std::map<std::string, std::string>;
  EXPECT_EQ(table_values(lines, "result_description/mapping/hydro_results"),
            (Table{{"res_id", "[1]"}, {"map_id", "[1]"}, {"area_id", "[1]"}}));
  EXPECT_EQ(table_values(lines, "result_description/mapping/market_results"),
            (Table{{"res_id", "[1, 2]"}, {"map_id", "[1, 2]"}, {"area_id", "[1, 2]"}}));
  EXPECT_EQ(table_values(lines, "result_description/mapping/transmission_results"),
            (Table{{"res_id", "[1]"}, {"map_id", "[1]"}, {"from_area_id", "[1]"}, {"to_area_id", "[2]"}}));
  Table hydro = table_values(lines, "result_description/time_series_info/hydro_results");
  EXPECT_EQ(hydro["time_series_type"], "[122, 122, 122, 123, 123, 122]");
  EXPECT_EQ(hydro["type_of_collection"], "[1, 1, 1, 2, 2, 1]");
  // The fourth and fifth series have one value per week of 168 hours; their rows also differ in
  // time_series_type and type_of_collection.
  EXPECT_EQ(hydro["timestep"], "[1000, 1000, 1000, 168, 168, 1000]");
  EXPECT_EQ(hydro["numb_of_time_series"], "[1, 1, 1, 1, 1, 1]");
  EXPECT_EQ(table_values(lines, "result_description/time_series_info/market_results")["numb_of_time_series"],
            "[2, 2, 2, 2]");
  for (const char* g : {"hydro_results", "market_results", "transmission_results"})
    EXPECT_THAT(h5py_attributes(f, g),
                ElementsAre(std::string("id_mapping=result_description/mapping/") + g,
                            std::string("time_series_info=result_description/time_series_info/") + g));
  // Weekly series: (weeks 2, years 2, hydro areas 1).
  const H5pyData reservoir = h5py_values(f, "hydro_results/reservoir/val");
  ASSERT_THAT(reservoir.shape, ElementsAre(1, 2, 2));
  // Weeks run faster than years, so the values read 1307, 1407, 2307, 2407.
  EXPECT_THAT(reservoir.values, ElementsAre(block(kReservoir, 1, 1, 3, 1), block(kReservoir, 1, 1, 4, 1),
                                            block(kReservoir, 1, 1, 3, 2), block(kReservoir, 1, 1, 4, 2)));
  EXPECT_EQ(h5py_values(f, "hydro_results/water_value/val").values[3], block(kWater, 1, 1, 4, 2));
  // Spillage per sequential period, shared by weight: week 4 of year 2,
  // period 5 is 0.75 of accumulated period 3.
  const H5pyData spillage = h5py_values(f, "hydro_results/spillage/val");
  ASSERT_THAT(spillage.shape, ElementsAre(1, 2, 10));
  // Index 19 is 10 steps of year 1, 5 of week 3 and 4 earlier periods of week 4. The value is 0.75
  // x (2400 + 9 + 4) = 1809.75.
  EXPECT_EQ(spillage.values[19], static_cast<float>(block(kSpill, 1, 3, 4, 2) * 0.75));
  // The weekly series carry their dimension texts on the group, whereas hydro_prod has them on its
  // "val" dataset.
  EXPECT_THAT(h5py_attributes(f, "hydro_results/reservoir"),
              ElementsAre("Modelvariabel=Enmagasinvariabel: MAG", "Strelvik=MAG i BV-valg", "Unit=GWh",
                          "Dim1:=Antall steg i tidsserie", "Dim2:=Antall simulerte aar",
                          "Dim3:=Antall delomraader"));
}

TEST_F(AreaResultsTest, AreaTablesOfOneAreaAndAFailure) {
  SKIP_WITHOUT_H5PY();
  // One area: the hydro mapping row reads (1, 1, 0). Nothing was collected,
  // so the tables are written and the series refused.
  const std::vector<std::int32_t> types{2};
  // Replaces the two-area setup made by SetUp().
  resseries_alloc(fixture_definition(), 1, std::span<const std::int32_t>(types));
  const std::string f = file("one.h5");
  // Left without storage, as the number of lines passed is 0.
  PArray<std::int32_t, 2> no_lines;
  int error = 0;
  stdout_of([&] { enmres_write_area_results(f, 1, 0, no_lines, kFirst, kLast, 1, 0, error); });
  EXPECT_EQ(error, kEnmresWriteError);
  enmres_close(f);
  const std::vector<std::string> lines = describe_file(f);
  EXPECT_EQ(table_values(lines, "result_description/mapping/hydro_results")["area_id"], "[0]");
  EXPECT_EQ(table_values(lines, "result_description/mapping/market_results")["area_id"], "[1]");

  // A failing hydro mapping: the hydro info table is there, nothing after it.
  reset_enmres_module();
  resseries_alloc(fixture_definition(), 1, std::span<const std::int32_t>(types));
  const std::string g = file("blocked.h5");
  // An integer dataset takes the name of the mapping group, so no mapping table can be created
  // below it.
  resfile_write_int(1, g, "result_description", "mapping", 1);
  // Cleared because the first half left kEnmresWriteError here, which would make the next check
  // pass by itself.
  error = 0;
  stdout_of([&] { enmres_write_area_results(g, 1, 0, no_lines, kFirst, kLast, 1, 0, error); });
  EXPECT_EQ(error, kEnmresWriteError);
  enmres_close(g);
  reset_resfile_state();
  const std::vector<std::string> blocked = describe_file(g);
  EXPECT_THAT(blocked, Contains(::testing::StartsWith("C result_description/time_series_info/hydro_results 6 ")));
  EXPECT_THAT(lines_starting(blocked, "G hydro_results"), ElementsAre());
  // The market table is missing although nothing blocks its own path: the table writer stops at
  // the first failure, while the weekly store goes on with the other groups.
  EXPECT_THAT(lines_starting(blocked, "C result_description/time_series_info/market_results"), ElementsAre());
}

}  // namespace
}  // namespace vardolin::test
