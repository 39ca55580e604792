// The weekly-buffered price-elastic and start-cost groups: their layout
// (columns along dimension 2, the two legacy-name keys), the slab of each
// simulated year, the buffer between calls, the accumulated-period share,
// failures, and the price-elastic readers reading the group back.
#include "../enmres/enmres_run.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "restrictions/startcost/start_cost_units.hpp"
#include "results/enmres/enmres_results.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "results/getters/price_elastic_readers.hpp"
#include "results/writers/weekly_sets.hpp"
#include "writers_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vardolin::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Two areas with steps (7, 9) and (4).
const std::vector<PriceElasticArea> kAreas = {{{7, 9}}, {{4}}};

// values(k, p) = 100 week + 10 k + p + 1000 (year - 1), n rows, m columns.
PArray<float, 2> week_values(int n, int m, int week, int year) {
  // Each element can be recognised by its value: v(2, 3) of week 4 in year 2 is 400 + 20 + 3 +
  // 1000 = 1423.
  PArray<float, 2> v;
  v.allocate_extents({n, m});
  for (int k = 1; k <= n; ++k)
    for (int p = 1; p <= m; ++p) v(k, p) = static_cast<float>(100 * week + 10 * k + p + 1000 * (year - 1));
  return v;
}

// Stores weeks 3 and 4 of one year through the price-elastic writer.
void price_elastic_year(const std::string& f, int year_position, bool& first, int years_in_file = 2) {
  // The writer only buffers a week until the last week of the window arrives, and then writes the
  // year's slab. Both weeks must therefore be passed, or the year never reaches the file.
  for (int w = 3; w <= 4; ++w) {
    int error = -1;
    // The equal counts 5 and 5 say that the values are already per sequential period and need no
    // sharing by hours. Then come the window 3 to 4, the years in the file and the 3 steps, which
    // must match the total number of steps in kAreas.
    enmres_write_price_elastic(f, 5, 5, 3, 4, years_in_file, 3, week_values(3, 5, w, year_position), w,
                               year_position, kAreas, false, 0, 0, first, error);
    ASSERT_EQ(error, 0) << "week " << w;
  }
}

TEST_F(WritersTest, PriceElasticGroupLayoutAndSlab) {
  SKIP_WITHOUT_H5PY();
  resseries_alloc(fixture_definition(), 1);
  const std::string f = file("pe.h5");
  // Passed by reference: true asks for the work done once per group, such as tables and
  // attributes, and the writer clears it when that has succeeded.
  bool first = true;
  price_elastic_year(f, 2, first);  // only year 2 of 2
  EXPECT_FALSE(first);
  enmres_close(f);

  const std::vector<std::string> lines = describe_file(f);
  using Table = std::map<std::string, std::string>;
  // The steps of all areas are numbered through in res_id, while loc_power_id restarts in each
  // area: steps 7 and 9 are 1 and 2 of area 1, and step 4 is 1 of area 2.
  EXPECT_EQ(table_values(lines, "result_description/mapping/price_el_power_results"),
            (Table{{"res_id", "[1, 2, 3]"}, {"map_id", "[1, 2, 3]"}, {"area_id", "[1, 1, 2]"},
                   {"loc_power_id", "[1, 2, 1]"}, {"power_id", "[7, 9, 4]"}}));
  EXPECT_EQ(table_values(lines, "result_description/time_series_info/price_el_power_results"),
            (Table{{"name_of_result", "[b'price_elastic_power']"}, {"time_series_type", "[122]"},
                   {"type_of_collection", "[1]"}, {"timestep", "[1000]"}, {"numb_of_time_series", "[3]"}}));
  EXPECT_THAT(h5py_attributes(f, "price_el_power_results"),
              ElementsAre("id_mapping=result_description/mapping/price_el_power_results",
                          "time_series_info=result_description/time_series_info/price_el_power_results"));
  EXPECT_THAT(h5py_attributes(f, "price_el_power_results/price_elastic_power"),
              ElementsAre("Model-variabel=Enmagasinvariabel: PREF eller PREFRES", "Strelvik=PREF", "Unit=GWh"));
  EXPECT_THAT(h5py_attributes(f, "price_el_power_results/price_elastic_power/val"),
              ElementsAre("Dim1:=Antall steg i tidsserie", "Dim2:=Antall preferansetrinn",
                          "Dim3:=Antall simulerte aar"));
  // (steps 10, steps of the areas 3, years 2) in program order.
  const H5pyData val = h5py_values(f, "price_el_power_results/price_elastic_power/val");
  // The flat comparison below means something only for this shape, so a mismatch stops the test
  // here.
  ASSERT_THAT(val.shape, ElementsAre(2, 3, 10));
  // 60 is 2 years times 3 steps times 10 time steps. Year 1 was never written, so its first 30
  // values must read as zero.
  std::vector<double> expected(60, 0.0);
  // The offset 30 skips year 1, each step takes 10 values and each week 5. For k = 2, i = 1, p = 3
  // the index is 30 + 10 + 0 + 2 = 42 and the value 300 + 20 + 3 + 1000 = 1323.
  for (int k = 1; k <= 3; ++k)
    for (int i = 1; i <= 2; ++i)
      for (int p = 1; p <= 5; ++p)
        expected[static_cast<std::size_t>(30 + (k - 1) * 10 + (i - 1) * 5 + p - 1)] =
            100 * (2 + i) + 10 * k + p + 1000;
  EXPECT_THAT(val.values, ElementsAreArray(expected));
}

TEST_F(WritersTest, StartCostGroupLayout) {
  SKIP_WITHOUT_H5PY();
  resseries_alloc(fixture_definition(), 1);
  // Two parallel lists, one entry per unit, filled before the first write because the mapping
  // table is made from them: sub_area becomes area_id and unit_id becomes loc_power_id.
  start_cost_unit_list().sub_area = {2, 5};
  start_cost_unit_list().unit_id = {11, 12};
  const std::string f = file("sc.h5");
  bool first = true;
  for (int w = 3; w <= 4; ++w) {
    int error = -1;
    // One call carries both series. The states are built with year 2 values, 1000 above the costs,
    // so that exchanged series would show, although both belong to year 1 of the file.
    enmres_write_start_costs(f, 2, 5, 3, 4, 1, week_values(2, 5, w, 1), week_values(2, 5, w, 2), w, 1, false, 0, 0,
                             first, error);
    ASSERT_EQ(error, 0);
  }
  enmres_close(f);
  const std::vector<std::string> lines = describe_file(f);
  using Table = std::map<std::string, std::string>;
  // Unlike the price-elastic mapping, this one has no power_id column, and the exact map
  // comparison holds it to that.
  EXPECT_EQ(table_values(lines, "result_description/mapping/start_cost_results"),
            (Table{{"res_id", "[1, 2]"}, {"map_id", "[1, 2]"}, {"area_id", "[2, 5]"}, {"loc_power_id", "[11, 12]"}}));
  EXPECT_EQ(table_values(lines, "result_description/time_series_info/start_cost_results"),
            (Table{{"name_of_result", "[b'STARTKOST', b'STARTTILSTAND']"}, {"time_series_type", "[122, 122]"},
                   {"type_of_collection", "[1, 1]"}, {"timestep", "[1000, 1000]"},
                   {"numb_of_time_series", "[2, 2]"}}));
  EXPECT_THAT(h5py_attributes(f, "start_cost_results"),
              ElementsAre("id_mapping=result_description/mapping/start_cost_results",
                          "time_series_info=result_description/time_series_info/start_cost_results"));
  struct Series {
    const char* name;
    const char* unit;
    int year_shift;  // costs of year 1, states as year 2 values
  };
  for (const Series s : {Series{"STARTKOST", "kkr", 0}, Series{"STARTTILSTAND", "GWh", 1000}}) {
    SCOPED_TRACE(s.name);
    const std::string path = std::string("start_cost_results/") + s.name;
    EXPECT_THAT(h5py_attributes(f, path),
                ElementsAre(std::string("Modellvariabel=Enmagasinvariabel: ") + s.name,
                            "Strelvik=Strelvik: Ikke tilgjengelig", std::string("Unit=") + s.unit));
    EXPECT_THAT(h5py_attributes(f, path + "/val"),
                ElementsAre("Dim1:=Antall steg i tidsserie", "Dim2:=Antall trinn m/ startkostnad",
                            "Dim3:=Antall simulerte aar"));
    const H5pyData val = h5py_values(f, path + "/val");
    // Reversed order again: one year, two units, 10 time steps. Unit 2 thus begins at offset 10,
    // and period 3 of the second week is step 5 + 3 = 8, offset 7. The expected value is 423 for
    // the costs and 1423 for the states.
    ASSERT_THAT(val.shape, ElementsAre(1, 2, 10));
    // Unit 2, week 4, period 3: time step 8 of column 2.
    EXPECT_EQ(val.values[10 + 7], 100 * 4 + 20 + 3 + s.year_shift);
  }
}

TEST_F(WritersTest, AccumulatedValuesAreSharedByHours) {
  struct Case {
    const char* what;
    Prisavsnitt def;
    std::vector<float> in;        // one step, per accumulated period
    std::vector<float> expected;  // per sequential period
  };
  // Each sequential period gets the accumulated value times its share of the hours, so the total
  // is kept when the hours are not 0. In the fixture's case, 8 over 20 + 20 hours gives 4 and 4, 6
  // has its period alone, and 88 over 22 + 66 hours gives 22 and 66.
  const std::vector<Case> cases = {
      {"two 84-hour periods of one 168-hour period", make_definition({168}, {84, 84}, {1, 1}), {10}, {5, 5}},
      // Hours (20, 20, 40, 22, 66) in (40, 40, 88).
      {"the fixture's periods", fixture_definition(), {8, 6, 88}, {4, 4, 6, 22, 66}},
      // An accumulated period of 0 hours gives 0, no division.
      {"a period of 0 hours", make_definition({0, 168}, {0, 84, 84}, {1, 2, 2}), {5, 8}, {0, 4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the week stored by the case before. The definition follows, and must be in place
    // before the write, because hours and period map come from it.
    reset_weekly_result_buffers();
    resseries_alloc(c.def, 1);
    PArray<float, 2> v;
    v.allocate_extents({1, static_cast<int>(c.in.size())});
    for (std::size_t m = 0; m < c.in.size(); ++m) v(1, static_cast<int>(m) + 1) = c.in[m];
    // False, so no tables are asked for and the empty area list in the call is enough.
    bool first = false;
    int error = -1;
    // A window of two weeks and week 1: stored, not yet written.
    enmres_write_price_elastic(file("acc.h5"), c.def.NPENM_U, c.def.NPENM, 1, 2, 1, 1, v, 1, 1, {}, false, 0, 0,
                               first, error);
    EXPECT_EQ(error, 0);
    const weekly_result_buffer& b = weekly_result_buffers().price_elastic;
    std::vector<float> got;
    // The first three buffer indices are period, week within the window and year column. The
    // result is read straight from memory, so this test needs no h5py.
    for (int p = 1; p <= c.def.NPENM_U; ++p) got.push_back(b.buffer(p, 1, 1, 1, 1));
    EXPECT_THAT(got, ElementsAreArray(c.expected));
  }
}

TEST_F(WritersTest, BufferKeepsOrReplacesAYearsWeek) {
  resseries_alloc(fixture_definition(), 1);
  struct Case {
    const char* what;
    bool keep_years;
    int years_kept;
    std::vector<float> year1, year2;  // period 1 of week 3 in each year column
  };
  // Period 1 of step 1 in week 3 is 300 + 10 + 1 = 311 for year 1 and 1311 for year 2. With a
  // single year column the second year takes the place of the first, so 1311 is left there.
  const std::vector<Case> cases = {
      {"one year column: replaced", false, 0, {1311}, {}},
      {"two year columns: both kept", true, 2, {311}, {1311}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_weekly_result_buffers();
    bool first = false;
    for (int year = 1; year <= 2; ++year) {
      int error = -1;
      // Window of four weeks 1..4; week 3 is not its last.
      enmres_write_price_elastic(file("b.h5"), 5, 5, 1, 4, 2, 1, week_values(1, 5, 3, year), 3, year, {},
                                 c.keep_years, c.years_kept, year, first, error);
      EXPECT_EQ(error, 0);
    }
    const weekly_result_buffer& b = weekly_result_buffers().price_elastic;
    // Checked before indexing, since the element of year 2 exists only if there is a second
    // column.
    ASSERT_EQ(b.buffer.extent(3), c.keep_years ? 2 : 1);
    EXPECT_EQ(b.buffer(1, 3, 1, 1, 1), c.year1[0]);
    if (c.keep_years) {
      EXPECT_EQ(b.buffer(1, 3, 2, 1, 1), c.year2[0]);
    }
    // Another window drops what was stored.
    int error = -1;
    // The window now ends at week 5 instead of 4. The buffer is made anew and holds only week 1,
    // so the place of week 3 reads 0 instead of 311 or 1311.
    enmres_write_price_elastic(file("b.h5"), 5, 5, 1, 5, 2, 1, week_values(1, 5, 1, 1), 1, 1, {}, c.keep_years,
                               c.years_kept, 1, first, error);
    EXPECT_EQ(weekly_result_buffers().price_elastic.buffer(1, 3, 1, 1, 1), 0.0F);
  }
}

TEST_F(WritersTest, WeeklyWritersRefuseWhatTheBufferCannotHold) {
  resseries_alloc(fixture_definition(), 1);
  start_cost_unit_list().sub_area = {1};
  start_cost_unit_list().unit_id = {1};
  struct Case {
    const char* what;
    int week, year_column, rows, values_per_week, units;
  };
  // The values to vary from are week 3 in the window 3 to 4, year column 1 of 2, one row, 5 values
  // a week and one unit. The limits lie just past these: weeks 2 and 5 are the nearest outside the
  // window, and 6 values is one more than NPENM_U.
  const std::vector<Case> cases = {
      {"week before the window", 2, 1, 1, 5, 1},  {"week after the window", 5, 1, 1, 5, 1},
      {"year column outside", 3, 3, 1, 5, 1},     {"values with too few rows", 3, 1, 0, 5, 1},
      {"more values a week than NPENM_U", 3, 1, 1, 6, 1}, {"unit list shorter than d", 3, 1, 1, 5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_weekly_result_buffers();
    const int d = c.units;
    // True only for the case about the unit list, the list being used when the group's tables are
    // due. The other cases leave it false.
    bool first = c.units == 2;
    int error = -1;
    // Six columns wide in each case, so that asking for 6 values a week is refused for exceeding
    // NPENM_U and not for lack of data.
    const PArray<float, 2> v = week_values(c.rows == 0 ? 1 : c.rows, 6, 3, 1);
    PArray<float, 2> few;
    // An array with storage for no rows at all, one fewer than the single unit needs.
    if (c.rows == 0) few.allocate_extents({0, 6});
    enmres_write_start_costs(file("r.h5"), d, c.values_per_week, 3, 4, 1, c.rows == 0 ? few : v,
                             c.rows == 0 ? few : v, c.week, 1, true, 2, c.year_column, first, error);
    EXPECT_EQ(error, kEnmresWriteError);
    // A refused call must fail before it allocates the buffer. The check relies on the reset
    // above, as storage from an earlier case would still be there.
    EXPECT_FALSE(weekly_result_buffers().start_cost.buffer.has_storage());
  }
}

TEST_F(WritersTest, FailingPriceElasticSeriesIsRetriedWithItsAttributes) {
  SKIP_WITHOUT_H5PY();
  resseries_alloc(fixture_definition(), 1);
  const std::string f = file("retry.h5");
  // A val of other extents where the series must go: the slab is refused.
  PArray<float, 3> small;
  small.allocate_extents({1, 1, 1});
  // Puts a dataset of one element under the very name the series will use, so the group and the
  // path exist but the slab of 3 steps does not fit.
  resfile_write<float, 3>(1, f, "price_el_power_results/price_elastic_power", "val", small);
  ASSERT_FALSE(resfile_error());
  bool first = true;
  int error = -1;
  stdout_of([&] {
    // The window 3 to 3 is a single week, so it is also the last one and the call writes at once
    // instead of buffering.
    enmres_write_price_elastic(f, 5, 5, 3, 3, 1, 3, week_values(3, 5, 3, 1), 3, 1, kAreas, false, 0, 0, first,
                               error);
  });
  // This writer reports a failing series with a code of its own, not the general
  // kEnmresWriteError.
  EXPECT_EQ(error, kPriceElasticWriteError);
  // Removes the obstacle. The second call then passes the same arguments, including first as the
  // failed call left it.
  resfile_delete(1, f, "price_el_power_results/price_elastic_power", "val");
  enmres_write_price_elastic(f, 5, 5, 3, 3, 1, 3, week_values(3, 5, 3, 1), 3, 1, kAreas, false, 0, 0, first, error);
  EXPECT_EQ(error, 0);
  enmres_close(f);
  // The attributes belong to the one-time work, so they are found only if the failure did not
  // count that work as done.
  EXPECT_THAT(h5py_attributes(f, "price_el_power_results/price_elastic_power/val"),
              ElementsAre("Dim1:=Antall steg i tidsserie", "Dim2:=Antall preferansetrinn",
                          "Dim3:=Antall simulerte aar"));
  // One year, 3 steps, and 5 time steps for the single week.
  EXPECT_THAT(h5py_values(f, "price_el_power_results/price_elastic_power/val").shape, ElementsAre(1, 3, 5));
}

// The price-elastic group written into the fixture's result file (NPENM 3,
// NPENM_U 5, periods (1, 1, 2, 3, 3), weeks 3..4) for both years, then read
// back by load period.
TEST_F(WritersTest, PriceElasticRoundTripThroughTheReaders) {
  SKIP_WITHOUT_H5PY();
  const std::string f = file("ENMRES.h5");
  int create = -1, error = -1;
  ASSERT_EQ(run_fixture(f, 3, 0, create, error), 0);
  // Shared by both years: year 1 brings the group's tables, and year 2 only adds its slab.
  bool first = true;
  price_elastic_year(f, 1, first);
  price_elastic_year(f, 2, first);

  // Hand sums of the stored values 100 w + 10 k + p + 1000 (y - 1): period 1
  // holds stored periods 1 and 2, period 2 stored period 3, period 3 stored
  // periods 4 and 5.
  const auto stored = [](int k, int p, int w, int y) { return 100.0F * w + 10.0F * k + p + 1000.0F * (y - 1); };
  // Reverses the period map (1, 1, 2, 3, 3). For k = 1, week 3, year 1, period 1 gives 311 + 312 =
  // 623 and period 3 gives 314 + 315 = 629. All these are small whole numbers, exact in float, so
  // they can be compared without a tolerance.
  const auto summed = [&](int k, int period, int w, int y) {
    switch (period) {
      case 1: return stored(k, 1, w, y) + stored(k, 2, w, y);
      case 2: return stored(k, 3, w, y);
      default: return stored(k, 4, w, y) + stored(k, 5, w, y);
    }
  };
  // One group that starts at 1 and covers all 3 outputs. Its map sends step 3 to the first output
  // and step 1 to the last, so a reader that ignored the map would fail.
  const std::vector<std::int32_t> lengths{3}, starts{1}, map{3, 2, 1};  // reversed order
  for (int y = 1; y <= 2; ++y)
    for (int w = 3; w <= 4; ++w)
      for (int period = 1; period <= 3; ++period) {
        SCOPED_TRACE(testing::Message() << "year " << y << " week " << w << " period " << period);
        // -1 never occurs among the stored values, so an output that was not filled stands out.
        std::vector<float> out(3, -1.0F);
        int status = -1;
        enmres_read_price_elastic(f, 3, 1, lengths, starts, map, out, period, w, y, status);
        EXPECT_EQ(status, 0);
        EXPECT_THAT(out, ElementsAre(summed(3, period, w, y), summed(2, period, w, y), summed(1, period, w, y)));
      }
  // A period the file does not have: status 1, the output unchanged.
  std::vector<float> out(3, -1.0F);
  // Starts at 0 here because 1 is expected; the value must come from the reader.
  int status = 0;
  const std::string printed =
      stdout_of([&] { enmres_read_price_elastic(f, 3, 1, lengths, starts, map, out, 4, 3, 1, status); });
  EXPECT_EQ(status, 1);
  // The message is compared exactly, with its leading space and the newline.
  EXPECT_EQ(printed, " error reading PREFRES\n");
  EXPECT_THAT(out, ElementsAre(-1.0F, -1.0F, -1.0F));

  // The start-cost reader: stored periods asked for as such, summed into
  // aggregated ones, or aggregated from the start.
  const std::vector<std::int32_t> identity{1, 2, 3};
  struct Case {
    const char* what;
    // Three settings: true takes the period as a stored one, false sums the stored periods of an
    // aggregated one, and no value leaves the choice to the reader.
    std::optional<bool> stored_flag;
    int period;
    float step2;  // value of step 2, week 4, year 2
  };
  // For step 2, week 4, year 2 the expected values are 1424 for stored period 4, 1424 + 1425 =
  // 2849 for aggregated period 3, and 1421 + 1422 = 2843 for aggregated period 1.
  const std::vector<Case> cases = {
      {"stored period 4", true, 4, stored(2, 4, 4, 2)},
      {"aggregated period 3 summed from stored ones", false, 3, summed(2, 3, 4, 2)},
      {"aggregated period 1 read as aggregated", std::nullopt, 1, summed(2, 1, 4, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case begins with fresh readers, so its result cannot depend on the flag or period used
    // in the case before.
    reset_price_elastic_readers();
    std::vector<float> got(3, -1.0F);
    int st = -1;
    enmres_read_price_elastic_start_cost(f, 3, 1, lengths, starts, identity, got, c.period, 4, 2, st, c.stored_flag);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(got[1], c.step2);
  }
  // NPENM_A equals NPENM in the fixture: never a start-cost period.
  EXPECT_FALSE(enmres_in_start_cost_period(f, 3));
}

TEST(EnmresRegroup, GroupsTakeTheirValuesByMap) {
  const std::vector<float> in{10, 20, 30, 40, 50};
  struct Case {
    const char* what;
    std::vector<std::int32_t> starts, lengths, map;
    int status;
    std::vector<float> out;
  };
  // Map entries count from the start of their own group. In the first case group 2 starts at 3, so
  // its entries 1, 2, 3 take inputs 3, 4, 5, giving 30, 40, 50. The second case has a valid entry
  // before the 9, yet the output must stay untouched, so a bad map may not leave a partial result.
  // In the third, start 4 with length 3 would end at 6 of 5.
  const std::vector<Case> cases = {
      {"two groups", {1, 3}, {2, 3}, {2, 1, 1, 2, 3}, 0, {20, 10, 30, 40, 50}},
      {"map beyond the input", {1}, {2}, {1, 9, 0, 0, 0}, 1, {-1, -1, -1, -1, -1}},
      {"group beyond the output", {4}, {3}, {1, 1, 1, 1, 1}, 1, {-1, -1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Filled with -1 to show that a refused call writes nothing.
    std::vector<float> out(5, -1.0F);
    EXPECT_EQ(enmres_regroup(static_cast<std::int32_t>(c.starts.size()), c.starts, c.lengths, 5, c.map, in, out),
              c.status);
    EXPECT_EQ(out, c.out);
  }
}

}  // namespace
}  // namespace vardolin::test
