// The result-group layout: series descriptors, the time_series_info and
// mapping tables (written at once or left pending), and series groups.
#include "enmres_fixture.hpp"
#include "enmres_run.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "results/enmres/result_group.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vardolin::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using ::testing::StartsWith;

// The tests that describe a file through python use this; the descriptor test works in memory
// alone and runs without it.
#define SKIP_WITHOUT_H5PY() \
  if (!python_has_h5py()) GTEST_SKIP() << "/usr/bin/python3 has no h5py"

// Dictionary positions run from 1 to count, and the pairs keep their order, so callers can check
// order and content together.
std::vector<std::string> pairs_of(const attr_dict& d) {
  std::vector<std::string> out;
  for (int i = 1; i <= d.count; ++i)
    out.push_back(std::string(attr_dict_key(d, i)) + "=" + std::string(attr_dict_value(d, i)));
  return out;
}

TEST_F(EnmresTest, DescribeFillsTheDescriptorAndItsAttributes) {
  struct Case {
    std::optional<bool> detailed;
    const char* modelvariabel;
  };
  // Leaving the argument out and passing false give the same text; only true selects
  // "Detaljmodell".
  for (const Case c : {Case{std::nullopt, "Modelvariabel=Enmagasinvariabel: MAG"},
                       Case{true, "Modelvariabel=Detaljmodell: MAG"},
                       Case{false, "Modelvariabel=Enmagasinvariabel: MAG"}}) {
    result_series_descriptor d;
    // Values set beforehand, so that a field which is kept can be told from one reset to a
    // default.
    d.value_source = 3;
    d.sequential_input = -1;
    // The blanks behind the name, the legacy name and the unit are there on purpose: the checks
    // below expect them trimmed.
    resseries_describe(d, 122, 2, 1000, 3, "reservoir   ", "MAG   ", "MAG i TG-valg", "GWh ", -1, 0, 2,
                       std::nullopt, c.detailed);
    EXPECT_THAT(pairs_of(d.attributes), ElementsAre(c.modelvariabel, "Strelvik=MAG i TG-valg", "Unit=GWh"));
    EXPECT_EQ(d.name_of_result, "reservoir");
    EXPECT_EQ(d.series_number, 3);
    EXPECT_EQ(d.time_series_type, 122);
    EXPECT_EQ(d.type_of_collection, 2);
    EXPECT_EQ(d.timestep, 1000);
    EXPECT_EQ(d.accumulate, -1);
    EXPECT_EQ(d.class_code, 2);
    EXPECT_EQ(d.value_source, 3);       // not given: kept
    EXPECT_EQ(d.sequential_input, -1);  // not given: kept
  }
  // Only exactly 1 turns the own result on, stored as -1; 2 and -1 both end as 0.
  for (const auto& [own, expected] : std::vector<std::pair<int, int>>{{1, -1}, {0, 0}, {2, 0}, {-1, 0}}) {
    result_series_descriptor d;
    resseries_describe(d, 123, 1, 168, 1, "s", "S", "l", "u", 0, own, 2, 7, std::nullopt, 1);
    EXPECT_EQ(d.own_result, expected) << own;
    EXPECT_EQ(d.value_source, 7);
    EXPECT_EQ(d.sequential_input, 1);
  }
  // Described twice without writing: the pairs are held twice.
  result_series_descriptor d;
  resseries_describe(d, 123, 1, 168, 1, "s", "S", "l", "u", 0, 0, 2);
  resseries_describe(d, 123, 1, 168, 1, "s", "S", "l", "u", 0, 0, 2);
  // Each call appends its three pairs, so the fourth entry is the first of the second call.
  // Writing the series is what empties the dictionary, as the series test shows.
  EXPECT_EQ(d.attributes.count, 6);
  EXPECT_EQ(std::string(attr_dict_key(d.attributes, 4)), "Modelvariabel");
}

TEST_F(EnmresTest, TablesAreWrittenAtOnceOrLeftPending) {
  SKIP_WITHOUT_H5PY();
  const std::string f = file("tables.h5");
  // The fields stand in another order than in the file: name, series type, collection, time step,
  // number of series.
  const std::vector<time_series_info_row> rows = {
      {"firm_power", 122, 1, 1000, 1}, {"price", 122, 2, 1000, 1}, {"net_price_elastic_power", 122, 1, 1000, 1}};
  ResultGroupWriter out(f);
  EXPECT_TRUE(out.info("market_results", rows));

  PArray<std::int32_t, 2> ids;
  ids.allocate_extents({2, 6});
  for (int r = 1; r <= 2; ++r)
    for (int k = 1; k <= 6; ++k) ids(r, k) = 10 * r + k;
  const std::vector<std::string> names = {"area_id", "module_id", "unit_id", "x_id"};
  // Column 1 becomes res_id and column 2 map_id; with two columns none of the names is used.
  EXPECT_TRUE(out.mapping("two", ids, 2, names));
  // The third column takes the first name and is placed between the other two, hence 11, 13, 12 in
  // the first row.
  EXPECT_TRUE(out.mapping("three", ids, 3, names));
  EXPECT_TRUE(out.mapping("six", ids, 6, names));
  // Dropping the layer's pending tables keeps what was written at once.
  reset_h5_write_layer();
  const std::vector<std::string> lines = describe_file(f);
  EXPECT_THAT(lines, Contains("C result_description/time_series_info/market_results 3 name_of_result:|S100spacepad,"
                              "numb_of_time_series:<i4,timestep:<i4,type_of_collection:<i4,time_series_type:<i4"));
  EXPECT_THAT(lines, Contains("V result_description/mapping/two res_id=[11, 21]|map_id=[12, 22]"));
  EXPECT_THAT(lines, Contains("V result_description/mapping/three res_id=[11, 21]|area_id=[13, 23]|map_id=[12, 22]"));
  // The call returned true although the table was only pending, so its result doesn't prove that
  // anything is in the file.
  EXPECT_THAT(lines, Not(Contains(StartsWith("C result_description/mapping/six"))));

  // Left pending, the six-column table is written when the file is closed.
  const std::string g = file("pending.h5");
  ResultGroupWriter later(g);
  EXPECT_TRUE(later.mapping("six", ids, 6, names));
  // Closing writes the pending table; a reset before this point would have lost it.
  resfile_close(1, g);
  EXPECT_THAT(describe_file(g), Contains(StartsWith("C result_description/mapping/six 2 res_id:<i4,")));
}

TEST_F(EnmresTest, SeriesGroupCarriesItsAttributesAndValues) {
  SKIP_WITHOUT_H5PY();
  const std::string f = file("series.h5");
  ResultGroupWriter out(f);
  result_series_descriptor d;
  resseries_describe(d, 123, 2, 168, 1, "price", "PKRV", "PKRV i TG-valg", "kr/MWh", 0, 0, 2);
  PArray<float, 3> v;
  v.allocate_extents({3, 2, 1});
  float x = 1.0F;
  // Numbers the elements in storage order with the step fastest, so python shows 1 to 3 as the
  // first year and 4 to 6 as the second.
  for (float& e : v) e = x++;
  EXPECT_TRUE(out.group_attributes("market_results"));
  EXPECT_TRUE(out.series("market_results", d, 3, 2, 1, v));
  // Writing the series cleared its pairs, so describing it again starts from an empty dictionary.
  EXPECT_EQ(d.attributes.count, 0);
  // A descriptor with nothing in its dictionary still makes its group.
  result_series_descriptor empty;
  empty.name_of_result = "bare";
  EXPECT_TRUE(out.series("market_results", empty, 3, 2, 1, v));
  // A value array of the wrong size fails the writer and every later step.
  EXPECT_FALSE(out.series("market_results", empty, 4, 2, 1, v));
  EXPECT_TRUE(out.failed());
  // The failure sticks: this call is valid in itself, yet it is refused and leaves no group
  // behind, as the last check confirms.
  EXPECT_FALSE(out.group_attributes("other"));
  // The file is still closed after the failure, and what was written before it can be read.
  resfile_close(1, f);
  reset_resfile_state();
  const std::vector<std::string> lines = describe_file(f);
  EXPECT_THAT(lines, Contains("A market_results/price Unit (1,) |S6spacepad [b'kr/MWh']"));
  EXPECT_THAT(lines, Contains("D market_results/price/val (1, 2, 3) <f4"));
  EXPECT_THAT(lines, Contains("V market_results/price/val [[[1.0, 2.0, 3.0], [4.0, 5.0, 6.0]]]"));
  EXPECT_THAT(lines, Contains("G market_results/bare"));
  EXPECT_THAT(lines, Not(Contains(StartsWith("A market_results/bare "))));
  EXPECT_THAT(lines, Not(Contains("G other")));
}

}  // namespace
}  // namespace vardolin::test
