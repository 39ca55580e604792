// The aggregate result file of a fixture run (NPENM 3, NPENM_U 5, W 2,
// NSIM 2), read back with the outside reader python3/h5py and compared with
// the layout a reader of the file relies on: reversed dimensions, 4-byte
// integers and reals, space-padded string attributes of one element,
// compound members text/real/integer, the info and mapping tables, the
// group and series attributes in order, "val" of (1, NSIMSCEN, T).
#include "enmres_fixture.hpp"
#include "enmres_run.hpp"
#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_column.hpp"
#include "h5/read/h5_read_file.hpp"
#include "results/enmres/enmres_results.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/enmres/resseries_tables.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

namespace vardolin::test {
namespace {

using ::testing::IsSupersetOf;

// GTEST_SKIP expands to a return, so the macro works only in the body of a void function such as a
// test. Placed in a helper, it would leave just the helper and the test would run on.
#define SKIP_WITHOUT_H5PY() \
  if (!python_has_h5py()) GTEST_SKIP() << "/usr/bin/python3 has no h5py"

// The numbers of a text (python's list notation), in order.
std::vector<double> numbers_in(const std::string& text) {
  std::vector<double> out;
  std::size_t at = 0;
  // The search stops at a digit or a minus sign, std::stod then takes the longest number from
  // there, exponent included, and `used` moves the position past it. "[[1.0, -2.5]]" gives 1 and
  // -2.5, so nested lists come out flat. A minus sign without a number behind it makes std::stod
  // throw.
  while ((at = text.find_first_of("-0123456789", at)) != std::string::npos) {
    std::size_t used = 0;
    out.push_back(std::stod(text.substr(at), &used));
    at += used;
  }
  return out;
}

// The values python shows for the plain dataset `path`.
std::vector<double> values_of(const std::vector<std::string>& lines, const std::string& path) {
  const std::vector<std::string> v = lines_starting(lines, "V " + path + " ");
  // The blank after the path in the prefix keeps "price" from also matching "price/val". No line,
  // or more than one, gives an empty vector, which then fails the caller's comparison or size
  // check.
  if (v.size() != 1) return {};
  // The 3 covers "V " in front of the path and the blank behind it. The path has to be cut off
  // because numbers_in would read a digit in it as a value.
  return numbers_in(v[0].substr(3 + path.size()));
}

// The twelve series as a reader knows them (result id, group, name, legacy
// name, label, price unit, quantity).
struct Series {
  // Passed to fixture_value as its last argument, so it selects which stored values the series is
  // expected to hold.
  int id;
  // The label is held on its own because it can't be built from the legacy name: "V" goes with "VV
  // i TG-valg" and "PEG" with "EGPR i TG-valg".
  std::string group, name, legacy, label;
  // Decides only the expected Unit text, "|re/kWh" or "GWh". The reservoir is neither price nor
  // quantity: its unit is GWh, yet its values are not split over the steps.
  bool price;
  // True where a period's value is shared out over its sequential steps by kWeight; false where
  // each step repeats the period's value unchanged.
  bool quantity;
};
// Three series belong to market_results and nine to hydro_results, which matches the row counts of
// the two time_series_info tables. A series added here changes the expected groups, datasets,
// attributes and values, but the tables spelled out in the tests have to be changed by hand.
const std::vector<Series> kSeries = {
    {1, "market_results", "price", "PKRV", "PKRV i TG-valg", true, false},
    {2, "hydro_results", "water_value", "V", "VV i TG-valg", true, false},
    {3, "hydro_results", "reservoir", "MAG", "MAG i TG-valg", false, false},
    {4, "hydro_results", "spillage", "FLOM", "FLOM i TG-valg", false, true},
    {5, "hydro_results", "draw_down", "TAPP", "TAPP i TG-valg", false, true},
    {6, "hydro_results", "storable_inflow", "TREG", "REG i TG-valg", false, true},
    {7, "hydro_results", "nonstorable_inflow", "TUREG", "UREG i TG-valg", false, true},
    {8, "market_results", "firm_power", "FAST", "FAST i TG-valg", false, true},
    {9, "hydro_results", "hydro_prod", "PEG", "EGPR i TG-valg", false, true},
    {10, "market_results", "net_price_elastic_power", "PR", "INT i TG-valg", false, true},
    {11, "hydro_results", "energy_used_for_pumping", "ELPUMP", "ELPUMP i TG-valg", false, true},
    {12, "hydro_results", "pumped_energy", "QPUMP", "QPUMP i TG-valg", false, true},
};

// Builds the line expected for one text attribute. The stored length is that of the text itself,
// without padding: "GWh" gives "(1,) |S3spacepad [b'GWh']". One changed character in a text can
// therefore change the length as well.
std::string string_attribute(const std::string& path, const std::string& name, const std::string& value) {
  return "A " + path + " " + name + " (1,) |S" + std::to_string(value.size()) + "spacepad [b'" + value + "']";
}

// The fixture's sequential periods: accumulated period and weight.
constexpr int kMap[5] = {1, 1, 2, 3, 3};
// Each weight is the step's hours over the hours of its accumulated period: 20/40, 20/40, 40/40,
// 22/88 and 66/88. The weights of one period add up to 1, so sharing out a quantity keeps its sum.
// All five are exact in binary, which suits the exact comparisons below.
constexpr double kWeight[5] = {0.5, 0.5, 1.0, 0.25, 0.75};

// Runs the fixture with three periods per week and the own switch at 0, then checks the described
// lines kind by kind: G for groups, C for compound tables, D for plain datasets, V for values and
// A for attributes.
TEST_F(EnmresTest, FixtureRunFollowsTheLayout) {
  SKIP_WITHOUT_H5PY();
  const std::string f = file("ENMRES.h5");
  // Both start at -1 so that the zeros checked after the run must have been set by it.
  int code = -1, error = -1;
  ASSERT_EQ(run_fixture(f, 3, 0, code, error), 0);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(error, 0);
  const std::vector<std::string> lines = describe_file(f);
  ASSERT_FALSE(lines.empty());

  // Groups: the two result groups with their series, the description group.
  std::set<std::string> groups;
  // substr(2) drops the "G " mark. A set is used because the order of the groups doesn't matter
  // here, only which ones exist.
  for (const std::string& l : lines_starting(lines, "G ")) groups.insert(l.substr(2));
  std::set<std::string> expected_groups = {"hydro_results",
                                           "market_results",
                                           "result_description",
                                           "result_description/PRISAVSNITT.DATA",
                                           "result_description/mapping",
                                           "result_description/start_cost",
                                           "result_description/time_resolution",
                                           "result_description/time_series_info"};
  // With the twelve series groups the set holds twenty names. The comparison is for equality, so a
  // surplus group fails just as a missing one does.
  for (const Series& s : kSeries) expected_groups.insert(s.group + "/" + s.name);
  EXPECT_EQ(groups, expected_groups);
  // The root group carries no attributes of its own.
  EXPECT_TRUE(lines_starting(lines, "A / ").empty());

  // Compound tables: text members, then reals, then integers.
  const std::vector<std::string> tables = {
      "C result_description/KjoreTid 7 SAMTID:<i4,RUNTID:<i4",
      "C result_description/SimData 1 RUNKODE:|S100spacepad,REALRENTE:<f4,NVERK:<i4,JSLUTT_ST:<i4,"
      "NTRINNSUM:<i4,NPRE_AKTIV:<i4,NPRE:<i4,NFOR:<i4,SERIE:<i4,STAAR:<i4,NAAR:<i4,NPENM_U:<i4,NPENM_A:<i4,"
      "NPENM:<i4,NSIMSCEN:<i4,NSCEN:<i4,NSIM:<i4,NUKE:<i4,JSLUTT:<i4,JSTART:<i4,num_hydro_areas:<i4",
      "C result_description/mapping/hydro_results 1 res_id:<i4,area_id:<i4,map_id:<i4",
      "C result_description/mapping/market_results 1 res_id:<i4,area_id:<i4,map_id:<i4",
      "C result_description/start_cost/SimData 1 JSlutt_startk:<i4",
      "C result_description/time_resolution/Sekv 5 Vekt:<f4,NTIMEN_U:<i4,OrgAvsnitt:<i4",
      "C result_description/time_series_info/hydro_results 9 name_of_result:|S100spacepad,"
      "numb_of_time_series:<i4,timestep:<i4,type_of_collection:<i4,time_series_type:<i4",
      "C result_description/time_series_info/market_results 3 name_of_result:|S100spacepad,"
      "numb_of_time_series:<i4,timestep:<i4,type_of_collection:<i4,time_series_type:<i4",
      "C result_description/tolva_data 1 area_name:|S100spacepad,area_file:|S100spacepad,start_mag_gwh:<f4,"
      "start_year_datper:<i4,inflow_prognosis:<i4",
  };
  // Compared as a list, so the order of the tables, their row counts and the order and type of
  // each member all have to match. KjoreTid has seven rows, one for each part of a date and time,
  // and Sekv has five, one for each sequential period.
  EXPECT_EQ(lines_starting(lines, "C "), tables);

  // Plain datasets: 4-byte integers, the day tables with their extents reversed.
  std::vector<std::string> datasets = {
      "D result_description/HIST (2,) <i4",
      "D result_description/HISTSIM (2,) <i4",
      "D result_description/INTNR (2,) <i4",
      "D result_description/NTRINN (1,) <i4",
      "D result_description/PRISAVSNITT.DATA/KryssTilLAkkAvsn (5,) <i4",
      "D result_description/PRISAVSNITT.DATA/NPENM (1,) <i4",
      "D result_description/PRISAVSNITT.DATA/NPENM_U (1,) <i4",
      "D result_description/PRISAVSNITT.DATA/NTIMEN (3,) <i4",
      "D result_description/PRISAVSNITT.DATA/NTIMEN_U (5,) <i4",
      "D result_description/PRISAVSNITT.DATA/TIMDOGN (7, 24) <i4",
      "D result_description/PRISAVSNITT.DATA/TIMDOGN_U (7, 24) <i4",
      "D result_description/time_resolution/NPENM (1,) <i4",
      "D result_description/time_resolution/NPENM_A (1,) <i4",
      "D result_description/time_resolution/NPENM_U (1,) <i4",
      "D result_description/time_resolution/NTIMEN (3,) <i4",
      "D result_description/time_resolution/NTIMEN_A (3,) <i4",
  };
  // The extents are one series, two simulated years and ten steps, that is two weeks of five
  // sequential periods.
  for (const Series& s : kSeries) datasets.push_back("D " + s.group + "/" + s.name + "/val (1, 2, 10) <f4");
  // The series were appended in the order of kSeries, not in the order the file is described, so
  // both lists are sorted before they are compared. Equality still catches a surplus dataset.
  std::sort(datasets.begin(), datasets.end());
  std::vector<std::string> found = lines_starting(lines, "D ");
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, datasets);

  // Values of the description.
  EXPECT_THAT(lines, IsSupersetOf(std::vector<std::string>{
                         "V result_description/HIST [1981, 1982]",
                         "V result_description/HISTSIM [1981, 1982]",
                         "V result_description/INTNR [4, 9]",
                         "V result_description/NTRINN [11]",
                         "V result_description/KjoreTid SAMTID=[0, 6, 4, 3, 17, 12, 2026]|"
                         "RUNTID=[0, 5, 4, 3, 17, 12, 2026]",
                         "V result_description/PRISAVSNITT.DATA/KryssTilLAkkAvsn [1, 1, 2, 3, 3]",
                         "V result_description/PRISAVSNITT.DATA/NPENM [3]",
                         "V result_description/PRISAVSNITT.DATA/NPENM_U [5]",
                         "V result_description/PRISAVSNITT.DATA/NTIMEN [40, 40, 88]",
                         "V result_description/PRISAVSNITT.DATA/NTIMEN_U [20, 20, 40, 22, 66]",
                         "V result_description/time_resolution/NPENM [3]",
                         "V result_description/time_resolution/NPENM_A [3]",
                         "V result_description/time_resolution/NPENM_U [5]",
                         "V result_description/time_resolution/NTIMEN [40, 40, 88]",
                         "V result_description/time_resolution/NTIMEN_A [40, 40, 88]",
                         "V result_description/time_resolution/Sekv Vekt=[0.5, 0.5, 1.0, 0.25, 0.75]|"
                         "NTIMEN_U=[20, 20, 40, 22, 66]|OrgAvsnitt=[1, 1, 2, 3, 3]",
                         "V result_description/SimData RUNKODE=[b'3P                  E']|REALRENTE=[4.5]|"
                         "NVERK=[1]|JSLUTT_ST=[4]|NTRINNSUM=[11]|NPRE_AKTIV=[2]|NPRE=[2]|NFOR=[1]|SERIE=[1]|"
                         "STAAR=[2027]|NAAR=[1]|NPENM_U=[5]|NPENM_A=[3]|NPENM=[3]|NSIMSCEN=[2]|NSCEN=[1]|"
                         "NSIM=[2]|NUKE=[52]|JSLUTT=[4]|JSTART=[3]|num_hydro_areas=[1]",
                         "V result_description/start_cost/SimData JSlutt_startk=[4]",
                         "V result_description/tolva_data area_name=[b'Nordvik']|"
                         "area_file=[b'omr_nordvik.dat']|start_mag_gwh=[1234.5]|start_year_datper=[1981]|"
                         "inflow_prognosis=[1]",
                         "V result_description/mapping/hydro_results res_id=[1]|area_id=[7]|map_id=[1]",
                         "V result_description/mapping/market_results res_id=[1]|area_id=[7]|map_id=[1]",
                         "V result_description/time_series_info/hydro_results name_of_result=[b'spillage', "
                         "b'storable_inflow', b'nonstorable_inflow', b'water_value', b'reservoir', "
                         "b'hydro_prod', b'draw_down', b'energy_used_for_pumping', b'pumped_energy']|"
                         "numb_of_time_series=[1, 1, 1, 1, 1, 1, 1, 1, 1]|"
                         "timestep=[1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000]|"
                         "type_of_collection=[1, 1, 1, 2, 2, 1, 1, 1, 1]|"
                         "time_series_type=[122, 122, 122, 122, 122, 122, 122, 122, 122]",
                         "V result_description/time_series_info/market_results name_of_result=[b'firm_power', "
                         "b'price', b'net_price_elastic_power']|numb_of_time_series=[1, 1, 1]|"
                         "timestep=[1000, 1000, 1000]|type_of_collection=[1, 2, 1]|"
                         "time_series_type=[122, 122, 122]",
                     }));

  // The day tables: weekday d, hour h is hour 24 (d - 1) + h of the week;
  // hours 1-40 lie in period 1, 41-80 in 2, the rest in 3; the sequential
  // periods end at hours 20, 40, 80, 102 and 168.
  std::vector<double> day, day_u;
  // Counting the hours straight through matches the printed order of the (7, 24) table, where the
  // hour runs fastest within a weekday. Hour 41 is hour 17 of weekday 2 and gets period 2 in
  // TIMDOGN and 3 in TIMDOGN_U. The limits are running sums of NTIMEN (40, 40, 88) and NTIMEN_U
  // (20, 20, 40, 22, 66).
  for (int hour = 1; hour <= 168; ++hour) {
    day.push_back(hour <= 40 ? 1 : hour <= 80 ? 2 : 3);
    day_u.push_back(hour <= 20 ? 1 : hour <= 40 ? 2 : hour <= 80 ? 3 : hour <= 102 ? 4 : 5);
  }
  EXPECT_EQ(values_of(lines, "result_description/PRISAVSNITT.DATA/TIMDOGN"), day);
  EXPECT_EQ(values_of(lines, "result_description/PRISAVSNITT.DATA/TIMDOGN_U"), day_u);

  // Attributes: the codes on time_series_info, the pointers on each result
  // group and the three texts on each series, in order, one space-padded
  // element each.
  const std::string tsi = "result_description/time_series_info";
  // The blank after the path leaves out the attributes of anything below this group. The attribute
  // names hold blanks themselves, two of them before the 1 and the 2 of type_of_collection, and
  // have to match to the character.
  EXPECT_EQ(lines_starting(lines, "A " + tsi + " "),
            (std::vector<std::string>{
                string_attribute(tsi, "type_of_collection=  1", ":   akkumulerer verdier ved uthenting"),
                string_attribute(tsi, "type_of_collection=  2", ":   midle verdier ved uthenting"),
                string_attribute(tsi, "time_series_type=121", ":   flexible type needing N, step and value"),
                string_attribute(tsi, "time_series_type=122",
                                 ":   fixed type given by sequence defined in PRISAVSNITT.DATA (NTIMEN_U)"),
                string_attribute(tsi, "time_series_type=123", ":   fixed type with weekly values"),
                string_attribute(tsi, "Dimension 1, FORTRAN-style", ":   time-step in time series"),
                string_attribute(tsi, "Dimension 2, FORTRAN-style", ":   simulated historical records"),
                string_attribute(tsi, "Dimension 3, FORTRAN-style", ":   numb_of_time_series"),
            }));
  // The list holds character literals; taking each as a std::string is what lets the + below join
  // it to the table paths. The paths are stored without a leading slash.
  for (const std::string g : {"hydro_results", "market_results"}) {
    EXPECT_EQ(lines_starting(lines, "A " + g + " "),
              (std::vector<std::string>{
                  string_attribute(g, "id_mapping", "result_description/mapping/" + g),
                  string_attribute(g, "time_series_info", "result_description/time_series_info/" + g)}));
  }
  for (const Series& s : kSeries) {
    const std::string path = s.group + "/" + s.name;
    // A vector comparison, so the three texts must come in this order and no fourth may follow.
    EXPECT_EQ(lines_starting(lines, "A " + path + " "),
              (std::vector<std::string>{string_attribute(path, "Modelvariabel", "Enmagasinvariabel: " + s.legacy),
                                        string_attribute(path, "Strelvik", s.label),
                                        string_attribute(path, "Unit", s.price ? "|re/kWh" : "GWh")}))
        << path;
    // The texts sit on the series group; the dataset inside it has none.
    EXPECT_TRUE(lines_starting(lines, "A " + path + "/val ").empty()) << path;

    // val (1, NSIM, T): year by year, week by week, the five sequential
    // periods; a quantity takes its period's share, a level or price the
    // value itself.
    std::vector<double> expected;
    // The loops follow the stored order, with the year slowest and the step fastest, so step u of
    // week w in year y lands at ((y - 1) * 2 + (w - kJstart)) * 5 + u. Swapping two loops would
    // give the right numbers in the wrong places.
    for (int y = 1; y <= kNsim; ++y)
      for (int w = kJstart; w <= kJslutt; ++w)
        for (int u = 0; u < 5; ++u)
          expected.push_back(static_cast<double>(fixture_value(kMap[u], w, y, s.id)) *
                             (s.quantity ? kWeight[u] : 1.0));
    // There is no tolerance here although the file holds 4-byte reals, so the fixture's values
    // times their weights must be exactly representable as float. Fixture values that don't divide
    // evenly would need a NEAR comparison.
    EXPECT_EQ(values_of(lines, path + "/val"), expected) << path;
  }
}

// Reads the same kind of file through the program's own reading layer. It needs no python, so it
// has no skip and still covers the file where h5py is not installed.
TEST_F(EnmresTest, ReadingLayerReadsTheFixtureRunBack) {
  const std::string f = file("ENMRES.h5");
  int code = -1, error = -1;
  ASSERT_EQ(run_fixture(f, 3, 0, code, error), 0);

  PArray<float, 3> price;
  ASSERT_EQ(h5r_read_array(f, "market_results/price", "val", price), 0);
  // The reading layer gives the extents in Fortran order, the reverse of the (1, 2, 10) seen from
  // python: steps first, then years, then series. Indices start at 1.
  EXPECT_EQ(price.extents(), (PArray<float, 3>::Bounds{10, 2, 1}));
  // The first week of year 1. Its period prices 30, 40 and 50 are spread by kMap, so periods 1 and
  // 3 appear twice.
  EXPECT_EQ((std::vector<float>{price(1, 1, 1), price(2, 1, 1), price(3, 1, 1), price(4, 1, 1), price(5, 1, 1)}),
            (std::vector<float>{30, 30, 40, 50, 50}));
  // Step 10 is the fifth sequential period of the second week, which kMap assigns to accumulated
  // period 3 of week kJslutt.
  EXPECT_EQ(price(10, 2, 1), fixture_value(3, kJslutt, 2, 1));

  PArray<std::int32_t, 2> day;
  ASSERT_EQ(h5r_read_array(f, "result_description/PRISAVSNITT.DATA", "TIMDOGN_U", day), 0);
  // The hour is the first index and the weekday the second, again the reverse of python's (7, 24).
  EXPECT_EQ(day.extents(), (PArray<std::int32_t, 2>::Bounds{24, 7}));
  // Hours 20 and 21 of the first weekday lie on either side of the first limit; hour 24 of weekday
  // 7 is the last of the week.
  EXPECT_EQ(day(20, 1), 1);
  EXPECT_EQ(day(21, 1), 2);
  EXPECT_EQ(day(24, 7), 5);

  int status = 0;
  std::string code_text;
  h5r_read_column_ch_n(f, "result_description", "SimData", "RUNKODE", code_text, 100, status);
  EXPECT_EQ(status, 0);
  // The reading layer keeps the blanks that pad the member to its 100 characters: 2 + 18 + 1 + 79.
  // The python view in the test above shows the same text without the trailing ones.
  EXPECT_EQ(code_text, "3P" + std::string(18, ' ') + "E" + std::string(79, ' '));
  PArray<float, 1> weights;
  h5r_read_column_r4_all(f, "result_description/time_resolution", "Sekv", "Vekt", weights, status);
  EXPECT_EQ(status, 0);
  // Five rows come back although no row count was passed; the array takes its size from the table.
  EXPECT_EQ(std::vector<float>(weights.begin(), weights.end()), (std::vector<float>{0.5F, 0.5F, 1.0F, 0.25F, 0.75F}));
  std::int32_t hydro = 0;
  h5r_read_column_i4(f, "result_description", "SimData", "num_hydro_areas", hydro, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(hydro, 1);
  h5r_close_file(f);
}

TEST_F(EnmresTest, LoadPeriodValuesExpandIntoTheSeriesSteps) {
  SKIP_WITHOUT_H5PY();
  const std::string f = file("ENMRES.h5");
  int code = -1, error = -1;
  ASSERT_EQ(run_fixture(f, 3, 0, code, error), 0);
  const std::vector<std::string> lines = describe_file(f);

  // The worked example: week 3 of scenario 1.
  std::vector<double> spillage = values_of(lines, "hydro_results/spillage/val");
  std::vector<double> price = values_of(lines, "market_results/price/val");
  // One series, two years, two weeks and five steps make 20 values. This has to be an ASSERT,
  // since the lines below step five elements past begin().
  ASSERT_EQ(spillage.size(), 20U);
  ASSERT_EQ(price.size(), 20U);
  // The stored period values are 10, 20 and 40. Period 1 is halved into 5 and 5, period 2 stays
  // 20, and period 3 splits by 0.25 and 0.75 into 10 and 30.
  EXPECT_EQ(std::vector<double>(spillage.begin(), spillage.begin() + 5), (std::vector<double>{5, 5, 20, 10, 30}));
  // A price is repeated over the steps of its period and not divided.
  EXPECT_EQ(std::vector<double>(price.begin(), price.begin() + 5), (std::vector<double>{30, 30, 40, 50, 50}));

  // A week's steps of a quantity add up to the week's sum over its periods.
  for (const Series& s : kSeries) {
    // Prices, water values and the reservoir repeat their values, so their steps don't add up to
    // the sum over the periods.
    if (!s.quantity) continue;
    const std::vector<double> v = values_of(lines, s.group + "/" + s.name + "/val");
    ASSERT_EQ(v.size(), 20U) << s.name;
    for (int y = 1; y <= kNsim; ++y)
      for (int w = kJstart; w <= kJslutt; ++w) {
        // The 2 is the number of weeks in a year of the fixture and the 5 the steps in a week.
        // Year 2, week 4 gives (1 * 2 + 1) * 5 = 15, the last five of the 20 values.
        const auto first = v.begin() + ((y - 1) * 2 + (w - kJstart)) * 5;
        double week = 0;
        for (int p = 1; p <= 3; ++p) week += fixture_value(p, w, y, s.id);
        // This check uses neither kMap nor kWeight, so it would notice an error in the expected
        // shares themselves. The start value 0.0 makes std::accumulate sum in double; an integer 0
        // would cut off each partial sum.
        EXPECT_NEAR(std::accumulate(first, first + 5, 0.0), week, 1e-3) << s.name << " " << y << " " << w;
      }
  }
}

// With one period per week the series hold one step of 168 hours per week, and the type code
// changes from 122 to 123. The collection codes stay as they are in the run with three periods.
TEST_F(EnmresTest, OneLoadPeriodGivesWeeklySeries) {
  SKIP_WITHOUT_H5PY();
  const std::string f = file("ENMRES.h5");
  int code = -1, error = -1;
  ASSERT_EQ(run_fixture(f, 1, 0, code, error), 0);
  const std::vector<std::string> lines = describe_file(f);
  EXPECT_THAT(lines, IsSupersetOf(std::vector<std::string>{
                         "V result_description/time_series_info/market_results name_of_result=[b'firm_power', "
                         "b'price', b'net_price_elastic_power']|numb_of_time_series=[1, 1, 1]|"
                         "timestep=[168, 168, 168]|type_of_collection=[1, 2, 1]|"
                         "time_series_type=[123, 123, 123]"}));
  for (const Series& s : kSeries) {
    const std::string path = s.group + "/" + s.name + "/val";
    // Two weeks of one step each, so T falls from 10 to 2.
    EXPECT_THAT(lines, ::testing::Contains("D " + path + " (1, 2, 2) <f4"));
    std::vector<double> expected;
    // No weight is applied even to the quantities, because the single step holds the whole week's
    // value.
    for (int y = 1; y <= kNsim; ++y)
      for (int w = kJstart; w <= kJslutt; ++w) expected.push_back(fixture_value(1, w, y, s.id));
    EXPECT_EQ(values_of(lines, path), expected) << path;
  }
}

// Goes through the steps one at a time, because the end week must be changed before the file is
// created. The order is reset, allocate, create, store, write, close.
TEST_F(EnmresTest, OneWeekGivesOneWeekOfSteps) {
  SKIP_WITHOUT_H5PY();
  struct Case {
    int periods_per_week;
    const char* shape;
  };
  for (const Case c : {Case{3, "(1, 2, 5)"}, Case{1, "(1, 2, 1)"}}) {
    // Each case gets a file of its own, so the second can't find datasets left by the first.
    const std::string f = file(c.periods_per_week == 1 ? "weekly.h5" : "periods.h5");
    reset_enmres_module();
    resseries_alloc(fixture_definition(), 1);
    EnmresCreateInput in = fixture_input();
    // The run ends in the week it starts. The call that writes the results must be given the same
    // one-week range, hence kJstart twice below.
    in.JSLUTT = kJstart;
    ASSERT_EQ(enmres_create(f, in), 0);
    store_fixture_values(c.periods_per_week == 1 ? 1 : 3);
    int error = -1;
    ASSERT_EQ(enmres_write_results(f, c.periods_per_week, kJstart, kJstart, kNsim, kAreaNumber, error), 0);
    // The file is closed before python opens it from another process.
    enmres_close(f);
    const std::vector<std::string> lines = describe_file(f);
    // A single step still keeps its dimension: the weekly case gives (1, 2, 1), not (1, 2). The
    // std::string is needed because two character pointers can't be joined with +.
    EXPECT_THAT(lines, ::testing::Contains(std::string("D hydro_results/reservoir/val ") + c.shape + " <f4"));
  }
}

// With the switch at 1, the group lines must appear a second time with "own_" in their names. The
// test shows this in two halves: each own line has a normal counterpart, and there are as many of
// one kind as of the other.
TEST_F(EnmresTest, OwnSwitchOneRepeatsTheGroupsAsOwnGroups) {
  SKIP_WITHOUT_H5PY();
  const std::string f = file("ENMRES.h5");
  int code = -1, error = -1;
  ASSERT_EQ(run_fixture(f, 3, 1, code, error), 0);
  const std::vector<std::string> lines = describe_file(f);
  // Attribute lines compared without their string lengths, which differ
  // by the "own_" in the pointers to the tables.
  const auto without_length = [](std::string l) {
    const std::size_t at = l.find(" (1,) |S");
    // Cuts from the blank before "(1,)" up to the blank before the value. The search starts at at
    // + 6, on the "|", to pass over the blank inside the matched text. "A g Unit (1,) |S3spacepad
    // [b'GWh']" becomes "A g Unit [b'GWh']".
    if (l.rfind("A ", 0) == 0 && at != std::string::npos) l.erase(at, l.find(' ', at + 6) - at);
    return l;
  };
  std::set<std::string> all;
  for (const std::string& l : lines) all.insert(without_length(l));
  const auto drop_own = [&](std::string l) {
    // Searches again from the start until no "own_" is left, since a pointer line can hold it both
    // in the path and in the value.
    for (std::size_t at; (at = l.find("own_")) != std::string::npos;) l.erase(at, 4);
    return without_length(l);
  };
  std::size_t own_lines = 0;
  for (const std::string& l : lines) {
    if (l.find("own_") == std::string::npos) continue;
    ++own_lines;
    // The set also holds the own lines, but a name stripped of "own_" can't match one of those, so
    // a hit is a normal line.
    EXPECT_TRUE(all.count(drop_own(l))) << l;
  }
  // Every line of the normal groups and their tables has its own twin.
  std::size_t normal_lines = 0;
  for (const std::string& l : lines) {
    // A leading blank finds the result groups themselves and a slash finds their tables under
    // result_description. Lines about other parts of the description are not repeated and must not
    // be counted.
    const bool group_line = l.find(" hydro_results") != std::string::npos ||
                            l.find(" market_results") != std::string::npos ||
                            l.find("/hydro_results") != std::string::npos ||
                            l.find("/market_results") != std::string::npos;
    if (group_line && l.find("own_") == std::string::npos) ++normal_lines;
  }
  EXPECT_EQ(own_lines, normal_lines);
  // Guards against two equal counts that are both too small. Each series alone gives six lines:
  // its group, its dataset, its values and three attributes.
  EXPECT_GT(own_lines, 12U * 5U);
  EXPECT_THAT(lines, ::testing::Contains("G own_hydro_results/spillage"));
  EXPECT_THAT(lines, ::testing::Contains("G own_market_results/price"));

  // Only 1 switches them on.
  reset_enmres_module();
  // The second run has a new file, so groups from the first can't show up in it.
  const std::string g = file("two.h5");
  ASSERT_EQ(run_fixture(g, 3, 2, code, error), 0);
  for (const std::string& l : describe_file(g)) EXPECT_EQ(l.find("own_"), std::string::npos) << l;
}

}  // namespace
}  // namespace vardolin::test
