// Archive fixture generator: every archive kind it writes, read back through
// the series lookup and fetch (and the table reader for the market file),
// with h5dump confirming what the readers cannot see (integer attribute
// types, file names).
#include "archive_fixture.hpp"
#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_group.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "series/fetch/series_fetch.hpp"
#include "series/lookup/series_lookup.hpp"
#include "series/reader/series_reader.hpp"
#include "series/tables/series_tables.hpp"
#include "support/temp_dir.hpp"
#include "writers_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace vardolin {
namespace {

// Writes small HDF5 archives into a temporary folder and reads them back through the same lookup,
// fetch and table routines that a model run would use. A test fills an entry structure, passes it
// to a writer, asserts the status and then compares values that reveal which year, week or member
// they came from. Where the readers hide a detail, the h5dump helpers look at the file itself. The
// read, write and series layers keep state between calls, so the fixture resets them before and
// after each test.
class Archive : public ::testing::Test {
 protected:
  void SetUp() override { reset_all(); }
  void TearDown() override { reset_all(); }
  // Runs on both sides of a test: the first call clears what an earlier test in the process left
  // behind, the second keeps this test's rows and open state from reaching the next one.
  static void reset_all() {
    reset_h5_write_layer();
    reset_h5_read_layer();
    reset_resfile_state();
    reset_series_fetch();
    reset_series_lookup();
    reset_series_log();
    reset_series_catalog();
  }
  std::string file(const char* name) const { return dir_.file(name); }

 private:
  // GoogleTest builds a new fixture object for each test, so names such as wind_data.h5 can recur
  // in several tests without meeting an older file.
  test::TempDir dir_{true};
};

// One value per week, so the length of values is the number of weeks covered. The default akk of 2
// can be overridden by the caller.
archive::FixtureSeries weekly(const std::string& name, const std::vector<double>& values, std::int32_t akk = 2) {
  archive::FixtureSeries s;
  s.name = name;
  s.id = 3;
  s.unit = "m3/s";
  s.type = 123;
  s.akk = akk;
  s.per_week = 1;
  s.values = values;
  return s;
}

// Consecutive values make a shifted window visible: range(53, 52) gives 53 to 104, so a fetch that
// starts one week late differs in its first element.
std::vector<double> range(double from, int count) {
  std::vector<double> v;
  for (int i = 0; i < count; ++i) v.push_back(from + i);
  return v;
}

// The count is clamped to the stored length. A series that is too short therefore gives a shorter
// vector and fails the comparison, instead of being read past its end.
std::vector<double> first_weeks(const Tidsserie& s, int weeks) {
  return std::vector<double>(s.Val.begin(), s.Val.begin() + std::min<std::ptrdiff_t>(weeks, static_cast<std::ptrdiff_t>(s.Val.size())));
}

TEST_F(Archive, HistoricalSeriesFetchedInYearlyWindows) {
  const std::string hist = file("historical.h5");
  archive::HistoricalEntry e;
  e.group = "historical_series";
  e.name = "INFLOW1";
  e.start_year = 1990;  // 1 January 1990 is the Monday of ISO week 1
  // 158 weekly values numbered from 1, more than the 104 that the two fetched windows need, so
  // neither window meets the end of the data.
  e.series = weekly("INFLOW1", range(1, 3 * 52 + 2));
  ASSERT_EQ(archive::write_historical(hist, std::span(&e, 1)), 0);
  EXPECT_FALSE(std::filesystem::exists(hist + ".tmp"));

  std::vector<Tidsserie> set(3);
  SerieHenting args;
  args.historisk_fil = hist;
  // The primary file is named but not written, so a successful fetch shows that the values came
  // from the historical file.
  args.primaer_fil = file("ScenarioData.h5");  // absent
  args.historisk_gruppe = "historical_series";
  bool forecast = false;
  ASSERT_EQ(HentSerierMedPrognose(true, forecast, "INFLOW1", 0, 52, 1990, 2, set, args), 0);
  EXPECT_EQ(first_weeks(set[0], 52), range(1, 52));
  // Window 2 continues where window 1 ended: 52 weeks from 1990 hold values 1 to 52, and the 1991
  // window starts with value 53.
  EXPECT_EQ(first_weeks(set[1], 52), range(53, 52));
  EXPECT_EQ(set[1].Enhet, "m3/s");
  EXPECT_EQ(set[1].TypeFunk, 123);
}

TEST_F(Archive, HistoricalDailyCalendarYearsAsTheDemoUsesThem) {
  const std::string hist = file("historical.h5");
  archive::HistoricalEntry e;
  e.group = "historical_series";
  e.name = "HOY";
  e.start_year = 1994;
  e.series.name = "HOY";
  e.series.type = 124;
  e.series.akk = 1;
  e.series.per_week = 0;  // 1994 and 1995, 365 days each, stored as given
  // The value is the day number counted from 1 January 1994, so a fetched value tells directly
  // which day it was taken from.
  for (int d = 1; d <= 730; ++d) e.series.values.push_back(d);
  ASSERT_EQ(archive::write_historical(hist, std::span(&e, 1)), 0);
  EXPECT_EQ(test::dump_attribute(hist, "historical_series/HOY", "TS_time_axis_step_size"), "86400");
  // The akk code 1 is stored as the word "instant" and must come back as AkkType 1 in the fetch
  // below.
  EXPECT_EQ(test::dump_attribute(hist, "historical_series/HOY", "point_tx"), "instant");

  std::vector<Tidsserie> set(3);
  SerieHenting args;
  args.historisk_fil = hist;
  args.historisk_gruppe = "historical_series";
  bool forecast = false;
  ASSERT_EQ(HentSerierMedPrognose(true, forecast, "HOY", 0, 52, 1994, 2, set, args), 0);
  // Daily windows start on 1 January of their year.
  EXPECT_EQ(set[0].val(1), 1.0);
  EXPECT_EQ(set[0].val(364), 364.0);
  // 1994 has 365 days, so 1 January 1995 is day 366. Element 364 is the last day of a 52-week
  // window (52 x 7), which gives 365 + 364 = 729 here. A window cut in whole weeks from 1994 would
  // start at 365 instead.
  EXPECT_EQ(set[1].val(1), 366.0);
  EXPECT_EQ(set[1].val(364), 729.0);
  EXPECT_EQ(set[1].TypeFunk, 124);
  EXPECT_EQ(set[1].AkkType, 1);
}

TEST_F(Archive, ScenarioSetLookedUpAndFetchedPerYear) {
  const std::string scen = file("ScenarioData.h5");
  archive::ScenarioEntry e;
  e.watercourse = "VASS";
  e.name = "INFLOW1";
  e.first_year = 1990;
  // One member per year, with values 1000 to 1051, 2000 to 2051 and 3000 to 3051. The ranges do
  // not overlap, so a mixed-up year cannot pass.
  for (int y = 0; y < 3; ++y) e.members.push_back(weekly("INFLOW1", range(1000.0 * (y + 1), 52)));
  ASSERT_EQ(archive::write_scenario_data(scen, std::span(&e, 1)), 0);

  SerieAttributter attrs;
  bool found = false;
  ASSERT_EQ(FinnSerieObjekt(true, "INFLOW1", found, file("historical.h5"), scen, std::string("/"), std::string("VASS"), attrs), 0);
  EXPECT_TRUE(found);
  EXPECT_EQ(attrs.first_week, 1);
  EXPECT_EQ(attrs.last_week, 52);
  EXPECT_EQ(attrs.start_year, 1990);
  // The last year follows from the number of members: 1990 + 3 - 1 = 1992.
  EXPECT_EQ(attrs.end_year, 1992);

  std::vector<Tidsserie> set(4);
  SerieHenting args;
  args.primaer_fil = scen;
  args.omraade = "VASS";
  bool forecast = false;
  ASSERT_EQ(HentSerierMedPrognose(true, forecast, "INFLOW1", 0, 52, 1990, 3, set, args), 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(first_weeks(set[static_cast<std::size_t>(k)], 52), range(1000.0 * (k + 1), 52)) << k;

  // The same through the archive link into the catalogue.
  SerieRef ref;
  ASSERT_EQ(InitSerieRef(ref, "INFLOW1", 1.0, 1.0), 0);
  ASSERT_EQ(HentArkivserie(true, ref, 52, 1990, 3, args), 0);
  // Rad is the row that the fetch gave the series in the shared table, and it must be at least 1
  // before it is used as an index. Columns count from 1, so column k holds the member starting at
  // 1000 x k.
  ASSERT_GE(ref.Rad, 1);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(first_weeks(Tidsserietabell()(ref.Rad, k), 52), range(1000.0 * k, 52)) << k;
}

TEST_F(Archive, ForecastOverlaysTheScenarioElementsFromItsIssueDate) {
  const std::string scen = file("ScenarioData.h5");
  const std::string fc = file("ForecastData.h5");
  auto daily = [](const std::vector<double>& values) {
    archive::FixtureSeries s;
    s.name = "INFLOW1";
    s.id = 3;
    s.unit = "m3/s";
    s.type = 124;
    s.akk = 2;
    s.values = values;  // stored as given
    return s;
  };
  archive::ScenarioEntry e;
  e.watercourse = "VASS";
  e.name = "INFLOW1";
  e.first_year = 2000;
  // 371 days are 53 whole weeks. Each member is constant, 1 or 2, so a day replaced by the
  // forecast stands out.
  e.members = {daily(std::vector<double>(371, 1.0)), daily(std::vector<double>(371, 2.0))};
  ASSERT_EQ(archive::write_scenario_data(scen, std::span(&e, 1)), 0);
  archive::ForecastEntry f;
  f.watercourse = "VASS";
  f.name = "INFLOW1";
  // Weeks 2 to 3 are 14 days, matching the 14 values given to each forecast member below.
  f.jstart = 2;
  f.jslutt = 3;
  f.model = "PROGMOD-A";
  f.issue_year = 2000;
  f.issue_month = 1;
  f.issue_day = 10;  // a week after the Monday of ISO week 1 of 2000 (3 January)
  f.first_number = 2000;
  f.members = {daily(std::vector<double>(14, 99.0)), daily(std::vector<double>(14, 98.0))};
  ASSERT_EQ(archive::write_forecast_data(fc, std::span(&f, 1)), 0);
  EXPECT_EQ(test::dump_attribute(fc, "inflow/prog_scenario/VASS/INFLOW1", "PMODELL"), "PROGMOD-A");
  // Members are named by counting up from first_number, so the second is 2001. Its start is still
  // the issue date in 2000, because the number only pairs it with a scenario year. The month is
  // padded with a blank.
  EXPECT_EQ(test::dump_attribute(fc, "inflow/prog_scenario/VASS/INFLOW1/2001", "TS_start_time_human"), "2000. 1.10");

  std::vector<Tidsserie> set(3);
  SerieHenting args;
  args.primaer_fil = scen;
  args.prognose_fil = fc;
  args.omraade = "VASS";
  args.prognose_gruppe = "inflow/prog_scenario/VASS";
  bool forecast = true;
  // Standard output is captured because the fetch reports there which forecast model it used, and
  // the text also serves as the failure message.
  testing::internal::CaptureStdout();
  const int status = HentSerierMedPrognose(true, forecast, "INFLOW1", 0, 52, 2000, 2, set, args);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("PROGMOD-A"), std::string::npos) << out;
  EXPECT_EQ(set[0].val(7), 1.0);
  // Day 1 is Monday 3 January, so the issue date 10 January is day 8. Fourteen forecast days fill
  // 8 to 21. Days 7 and 22 check that the scenario value survives on both sides.
  EXPECT_EQ(set[0].val(8), 99.0);
  EXPECT_EQ(set[0].val(21), 99.0);
  EXPECT_EQ(set[0].val(22), 1.0);
  EXPECT_EQ(set[1].val(8), 98.0);
}

TEST_F(Archive, WindParksAtTheRootWithTheirPeriod) {
  const std::string wind = file("wind_data.h5");
  archive::WindEntry e;
  e.park = "ALFA";
  e.first_year = 1990;
  e.jstart = 1;
  e.jslutt = 52;
  e.resolution = 1;
  e.years = {weekly("ALFA", range(1, 52)), weekly("ALFA", range(101, 52))};
  ASSERT_EQ(archive::write_wind_data(wind, std::span(&e, 1)), 0);
  SerieAttributter attrs;
  bool found = false;
  // The lookup gets "WIND" where the scenario test passes "/", and no watercourse, yet it must
  // find the park, which is stored directly at the root. Two yearly series from 1990 give the end
  // year 1991.
  ASSERT_EQ(FinnSerieObjekt(true, "ALFA", found, file("historical.h5"), wind, std::string("WIND"), std::nullopt, attrs), 0);
  EXPECT_TRUE(found);
  EXPECT_EQ(attrs.start_year, 1990);
  EXPECT_EQ(attrs.end_year, 1991);
  EXPECT_EQ(attrs.resolution, 1);
  std::vector<Tidsserie> set(3);
  SerieHenting args;
  args.primaer_fil = wind;
  bool forecast = false;
  ASSERT_EQ(HentSerierMedPrognose(true, forecast, "ALFA", 0, 52, 1990, 2, set, args), 0);
  EXPECT_EQ(first_weeks(set[1], 52), range(101, 52));
}

TEST_F(Archive, MarketSeriesOrdinaryAndScenarioCase) {
  const std::string market = file("TidsserieData.h5");
  archive::MarketArea nord;
  nord.area = "NORD";
  // 7 and 9 are object numbers. The names in the file count positions instead, so load 9 becomes
  // DELLAST_2 and its number is kept only as an attribute.
  nord.partial_loads = {{7, {weekly("DL7", {1, 2})}}, {9, {weekly("DL9", {3, 4})}}};
  archive::PreferenceStep step;
  step.object = 12;
  step.quantity = weekly("Q", {5, 6});
  step.price = weekly("P", {7, 8});
  step.quantity_water_value = weekly("QVV", {9, 10});
  nord.steps = {step};
  // Makes the step count of this area an nGrupper attribute on TRINN. SYD leaves the flag alone
  // and gets the nTrinn dataset, so both forms are covered.
  nord.steps_by_attribute = true;
  archive::MarketArea syd;
  syd.area = "SYD";
  syd.scenario_case = true;
  // One partial load with two scenarios. In the scenario case DELLAST_1 is a group holding the
  // series "1" and "2", and nGrupper counts the loads, hence 1 and not 2.
  syd.partial_loads = {{4, {weekly("S1", {1, 1}), weekly("S2", {2, 2})}}};
  syd.steps = {step};
  const archive::MarketArea areas[] = {nord, syd};
  ASSERT_EQ(archive::write_market_series(market, areas), 0);

  // Counts: the dataset in the ordinary case, the integer attribute in the scenario case.
  PArray<std::int32_t, 1> count;
  ASSERT_EQ(h5r_read_i4_1d(market, "NORD/DELLASTER", "nDellaster", count), 0);
  EXPECT_EQ(count(1), 2);
  EXPECT_EQ(h5r_read_int_attribute(market, "SYD", "DELLASTER", "nGrupper"), 1);
  EXPECT_EQ(h5r_read_int_attribute(market, "NORD", "TRINN", "nGrupper"), 1);
  PArray<std::int32_t, 1> steps;
  ASSERT_EQ(h5r_read_i4_1d(market, "SYD/TRINN", "nTrinn", steps), 0);
  EXPECT_EQ(steps(1), 1);
  // h5dump's words with its indentation and line breaks folded to single
  // blanks: the attribute's type and shape, whatever the layout.
  std::string dump;
  // A blank is added only after a word, so runs shrink to one and leading ones vanish. The search
  // text below can then be written on one line.
  for (const char ch : test::h5dump({"-A", "-g", "/SYD/DELLASTER"}, market)) {
    const bool blank = ch == ' ' || ch == '\n' || ch == '\t';
    if (!blank) {
      dump += ch;
    } else if (!dump.empty() && dump.back() != ' ') {
      dump += ' ';
    }
  }
  EXPECT_NE(dump.find("ATTRIBUTE \"nGrupper\" { DATATYPE H5T_STD_I32LE DATASPACE SCALAR"), std::string::npos) << dump;

  // Identifiers.
  EXPECT_EQ(h5r_read_text_attribute(market, "NORD/DELLASTER", "DELLAST_2", "TS_id"), "9");
  EXPECT_EQ(h5r_read_text_attribute(market, "SYD/DELLASTER", "DELLAST_1", "Id"), "4");
  EXPECT_EQ(h5r_read_text_attribute(market, "NORD/TRINN", "Trinn_1", "Id"), "12");

  // Series through the table reader.
  Prisavsnitt def = test::equal_forms_definition({100, 68});
  std::vector<double> table(4);
  ASSERT_EQ(LesSerieTilTabell(market, "NORD/DELLASTER", "DELLAST_2", 2, 1, 2, table, def), 0);
  // Two weeks in two load periods make four numbers, with the period running fastest. A weekly
  // value fills both periods of its week, so {3, 4} becomes 3, 3, 4, 4.
  EXPECT_EQ(table, (std::vector<double>{3, 3, 4, 4}));
  ASSERT_EQ(LesSerieTilTabell(market, "NORD/TRINN/Trinn_1", "Mengde_VV", 2, 1, 2, table, def), 0);
  EXPECT_EQ(table, (std::vector<double>{9, 9, 10, 10}));
  ASSERT_EQ(LesSerieTilTabell(market, "SYD/DELLASTER/DELLAST_1", "2", 2, 1, 2, table, def), 0);
  EXPECT_EQ(table, (std::vector<double>{2, 2, 2, 2}));
  EXPECT_EQ(LesSerieTilTabell(market, "SYD/TRINN/Trinn_1", "Mengde_VV", 2, 1, 2, table, def), 0);
}

TEST_F(Archive, PriceArchiveReadAsThePriceReaderDoes) {
  const std::string prices = file("exogenous_prices.h5");
  Prisavsnitt def = test::equal_forms_definition({100, 68});
  archive::PriceEntry e;
  e.name = "SYSPRIS";
  e.first_year = 2025;
  e.jstart = 1;
  e.jslutt = 3;
  e.scenarios = 2;
  e.hist = {1931, 1932};
  e.psann = {0.25F, 0.75F};
  e.definition = &def;
  // Two historical years times two scenarios give four members. Member i has 10 x (i + 1) + week
  // in period 1 and the negative in period 2, so the last one starts 41, -41, 42, -42.
  for (int i = 0; i < 4; ++i) {
    // Load period 1 and 2 of weeks 1..3, different in every member.
    std::vector<double> t;
    for (int w = 1; w <= 3; ++w) {
      t.push_back(10.0 * (i + 1) + w);
      t.push_back(-(10.0 * (i + 1) + w));
    }
    e.prices.push_back(t);
  }
  ASSERT_EQ(archive::write_price_archive(prices, std::span(&e, 1)), 0);

  const struct {
    const char* key;
    const char* value;
  } attrs[] = {{"STARTAAR", "2025"}, {"NSIM", "2"}, {"NSCEN", "2"}, {"NPENM", "2"},
               {"JSTART", "1"},      {"JSLUTT", "3"}, {"SERIE", "FALSE"}, {"NUKE", "3"}};
  // Counts and flags are stored as text in this archive, so they are read with the text reader and
  // compared as strings.
  for (const auto& a : attrs) EXPECT_EQ(h5r_read_text_attribute(prices, "/", "SYSPRIS", a.key), a.value) << a.key;
  PArray<std::int32_t, 1> hist;
  ASSERT_EQ(h5r_read_i4_1d(prices, "SYSPRIS/misc", "HIST", hist), 0);
  EXPECT_EQ(std::vector<std::int32_t>(hist.begin(), hist.end()), (std::vector<std::int32_t>{1931, 1932}));
  // 0.25 and 0.75 are exact in single precision, so comparing them with doubles needs no
  // tolerance.
  EXPECT_EQ(test::dump_values(prices, "SYSPRIS/misc/PSANN"), (std::vector<double>{0.25, 0.75}));
  EXPECT_EQ(test::dump_attribute(prices, "SYSPRIS/1932_2", "TS_id"), "2");
  EXPECT_EQ(test::dump_attribute(prices, "SYSPRIS/1932_2", "measurement_unit"), "Unknown");
  EXPECT_EQ(test::dump_attribute(prices, "SYSPRIS/1932_2", "point_tx"), "average");
  EXPECT_EQ(test::dump_attribute(prices, "SYSPRIS/1932_2", "TS_object_type"), "125");
  // The file holds hourly prices, 3 x 168 = 504 values, although the entry gave only two per week.
  EXPECT_EQ(test::dump_values(prices, "SYSPRIS/1932_2").size(), 3U * 168U);

  std::vector<double> table(6);
  ASSERT_EQ(LesSerieTilTabell(prices, "SYSPRIS", "1932_2", 2, 1, 3, table, def), 0);
  // Reading folds the hours back into the two load periods through the same definition. The result
  // must equal the input exactly: 1932_2 is the last member and 1931_1 the first.
  EXPECT_EQ(table, e.prices[3]);
  ASSERT_EQ(LesSerieTilTabell(prices, "SYSPRIS", "1931_1", 2, 1, 3, table, def), 0);
  EXPECT_EQ(table, e.prices[0]);
}

TEST_F(Archive, RewritingReplacesTheWholeFile) {
  const std::string wind = file("wind_data.h5");
  archive::WindEntry a;
  a.park = "ALFA";
  a.first_year = 1990;
  a.years = {weekly("ALFA", range(1, 52))};
  ASSERT_EQ(archive::write_wind_data(wind, std::span(&a, 1)), 0);
  archive::WindEntry b = a;
  b.park = "BETA";
  ASSERT_EQ(archive::write_wind_data(wind, std::span(&b, 1)), 0);
  // The second write must start from an empty file. If it added to the existing one, both parks
  // would be found.
  EXPECT_FALSE(test::dump_has(wind, "ALFA"));
  EXPECT_TRUE(test::dump_has(wind, "BETA/1990"));
}

TEST_F(Archive, RefusedTableWritesNoFile) {
  const std::string wind = file("wind_data.h5");
  archive::WindEntry a;
  a.park = "ALFA";
  a.first_year = 1990;
  archive::FixtureSeries bad = weekly("ALFA", range(1, 5));
  bad.per_week = 2;  // five values are no whole weeks of two
  a.years = {bad};
  // Five values at two per week would be two and a half weeks, so the writer returns 1. The checks
  // below require that neither the archive nor its .tmp file is left behind.
  EXPECT_EQ(archive::write_wind_data(wind, std::span(&a, 1)), 1);
  EXPECT_FALSE(std::filesystem::exists(wind));
  EXPECT_FALSE(std::filesystem::exists(wind + ".tmp"));
}

}  // namespace
}  // namespace vardolin
