// The series fetch: primary and historical archives, yearly windows, the
// statuses and their messages, forecasts, the mean and read-only inputs.
#include "config/environment/environment.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "series/fetch/series_fetch.hpp"
#include "series/reader/series_reader.hpp"
#include "series_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <vector>

namespace vardolin {
namespace {

using test::ArchiveFile;
using test::Attrs;
using test::epoch_seconds;
using test::series_attrs;
using test::module_args;
using test::one_to;
using test::stdout_of;

Attrs daily_attrs(std::int64_t start) { return series_attrs("inflow", 124, start, "average", 86400); }

// ScenarioData.h5 with daily members of the years, values year * 1000 + day.
void write_daily_years(std::vector<int> years, int days = 371) {
  ArchiveFile f("ScenarioData.h5");
  for (int y : years) f.series("WC/inflow", std::to_string(y), one_to(days, 1000.0 * y + 1), daily_attrs(epoch_seconds(y, 1, 1)));
}

class FetchTest : public test::SeriesTest {
 protected:
  int fetch(bool report, bool forecast, std::int32_t weeks, std::int32_t first, std::int32_t n,
            const SerieHenting& args, std::int32_t code = 0) {
    set.assign(static_cast<std::size_t>(n) + 1, Tidsserie{});
    int status = 0;
    use_forecast = forecast;
    output = stdout_of([&] {
      status = HentSerierMedPrognose(report, use_forecast, "inflow", code, weeks, first, n, set, args);
    });
    return status;
  }
  // Closes the log and returns its lines after the first.
  std::string log_lines() {
    reset_series_log();
    std::string text = test::read_file("log_tSer.log");
    const std::size_t first_end = text.find('\n');
    return first_end == std::string::npos ? std::string() : text.substr(first_end + 1);
  }
  std::vector<Tidsserie> set;
  bool use_forecast = false;
  std::string output;
};

TEST_F(FetchTest, PrimaryArchiveOneObjectPerYearWithKeyAndMean) {
  {
    ArchiveFile f("ScenarioData.h5");
    for (int y : {2000, 2001}) {
      std::vector<double> v;
      for (int w = 1; w <= 52; ++w) v.push_back(100.0 * y + w);
      f.series("WC/inflow", std::to_string(y), v, series_attrs("inflow", 123, epoch_seconds(y, 1, 3)));
    }
  }
  SerieHenting args = module_args();
  args.nokkel = 7;
  args.middel = true;
  ASSERT_EQ(fetch(true, false, 52, 2000, 2, args), 0);
  EXPECT_EQ(output, "");
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(set[k].Id, 7);
    EXPECT_EQ(set[k].StartAar, 2000 + k);
    EXPECT_EQ(set[k].StartMnd, 1);
    EXPECT_EQ(set[k].StartDag, 1);
    EXPECT_EQ(set[k].TimeStep, 168);
    EXPECT_EQ(set[k].Val[51], 100.0 * (2000 + k) + 52);
  }
  EXPECT_EQ(set[2].NSteg, 52);
  EXPECT_EQ(set[2].Val[9], (200010.0 + 200110.0) / 2);
  EXPECT_EQ(set[2].Navn, "inflow");
  EXPECT_FALSE(std::filesystem::exists("ForecastData.h5"));
}

TEST_F(FetchTest, FailuresGiveTheirStatusesAndLines) {
  write_daily_years({2000, 2001});
  SerieHenting args = module_args();
  // Forecasts asked, forecast file missing.
  EXPECT_EQ(fetch(true, true, 52, 2000, 2, args), 77);
  EXPECT_EQ(output, "\n See: log_tSer.log for errors in time serie handling\n\n");
  EXPECT_FALSE(std::filesystem::exists("ForecastData.h5"));
  // A missing member.
  EXPECT_EQ(fetch(true, false, 52, 2000, 3, args), 1);
  // An element shorter than the weeks needed.
  EXPECT_EQ(fetch(true, false, 54, 2000, 2, args), 1);
  EXPECT_EQ(output, " Error for serie number: inflow, it is not found\n");
  EXPECT_EQ(fetch(false, false, 54, 2000, 2, args), 1);
  EXPECT_EQ(output, "");
  EXPECT_EQ(log_lines(),
            "  Forecast is used but file dosen't exist: ForecastData.h5 /  / 77\n"
            "  No serie: WC/inflow/2002 on ScenarioData.h5 /  / 1\n");
  // No forecast file named: the flag is cleared.
  SerieHenting none = module_args();
  none.prognose_fil.reset();
  EXPECT_EQ(fetch(false, true, 52, 2000, 1, none), 0);
  EXPECT_FALSE(use_forecast);
  // A blank name does nothing.
  bool flag = true;
  std::vector<Tidsserie> untouched(2);
  EXPECT_EQ(HentSerierMedPrognose(true, flag, "  ", 0, 52, 2000, 1, untouched, args), 0);
  EXPECT_EQ(untouched[0].Navn, "dummy");
  // Neither archive: the elements stay as they were.
  std::filesystem::remove("ScenarioData.h5");
  reset_h5_read_layer();
  EXPECT_EQ(fetch(false, false, 52, 2000, 1, args), 0);
  EXPECT_EQ(set[0].Navn, "dummy");
}

TEST_F(FetchTest, ForecastHeaderDifferencesGiveStatusesOneToSix) {
  const struct {
    const char* attribute;
    const char* value;
    int status;
    const char* difference;
  } cases[] = {
      {"TS_name", "other", 1, " inflow vs other"},
      {"TS_id", "2", 2, " ID"},
      {"measurement_unit", "GWh", 3, " m3/s vs GWh"},
      {"TS_time_axis_step_size", "3600", 4, " TimeStep"},
      {"TS_object_type", "125", 5, " TypeFunk"},
      {"point_tx", "sum", 6, " AkkType"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attribute);
    test::reset_series_layers();
    std::filesystem::remove("ForecastData.h5");
    std::filesystem::remove("ScenarioData.h5");
    std::filesystem::remove("log_tSer.log");
    write_daily_years({2000});
    {
      ArchiveFile f("ForecastData.h5");
      Attrs attrs = daily_attrs(epoch_seconds(2000, 1, 10));
      for (auto& [key, value] : attrs)
        if (key == c.attribute) value = c.value;
      f.series("inflow/prog_scenario/WC/inflow", "2000", {1, 2, 3}, attrs);
    }
    EXPECT_EQ(fetch(true, true, 52, 2000, 1, module_args()), c.status);
    EXPECT_EQ(log_lines(), std::string("  No or wrong data for serie: inflow/prog_scenario/WC/inflow/2000 on "
                                       "ForecastData.h5 / ") +
                               c.difference + " / " + std::to_string(c.status) + "\n");
  }
}

TEST_F(FetchTest, DailyForecastsOverwriteAndExtendTheElements) {
  write_daily_years({2000, 2001});
  {
    ArchiveFile f("ForecastData.h5");
    f.group_attributes("inflow/prog_scenario/WC/inflow", {{"JSTART", "1"}, {"JSLUTT", "52"}, {"PMODELL", "HBV"}});
    // Issued 10 January 2000: seven days after the Monday of ISO week 1.
    f.series("inflow/prog_scenario/WC/inflow", "2000", one_to(5, 1.0e6), daily_attrs(epoch_seconds(2000, 1, 10)));
    // 364 days after that Monday, ten values: the element grows to 374.
    f.series("inflow/prog_scenario/WC/inflow", "2001", one_to(10, 2.0e6), daily_attrs(epoch_seconds(2001, 1, 1)));
  }
  const auto before = std::filesystem::last_write_time("ForecastData.h5");
  ASSERT_EQ(fetch(true, true, 52, 2000, 2, module_args()), 0);
  EXPECT_TRUE(use_forecast);
  const std::vector<double> y2000 = set[0].Val;
  ASSERT_EQ(y2000.size(), 371U);
  EXPECT_EQ(y2000[6], 2000007.0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(y2000[static_cast<std::size_t>(7 + i)], 1.0e6 + i);
  EXPECT_EQ(y2000[12], 2000013.0);
  EXPECT_EQ(set[1].NSteg, 374);
  ASSERT_EQ(set[1].Val.size(), 374U);
  EXPECT_EQ(set[1].Val[363], 2001364.0);
  EXPECT_EQ(set[1].Val[364], 2.0e6);
  EXPECT_EQ(set[1].Val[373], 2.0e6 + 9);
  const std::string head =
      "\n\n Inflow prognoses information\n Area" + std::string(16, ' ') + ",InflowSerie" + std::string(29, ' ') +
      ",StartWeek,  EndWeek, ForcastModel\n " + std::string(101, '-') + "\n";
  EXPECT_EQ(output, head + " WC                  ,inflow" + std::string(34, ' ') + ",        1,       52,HBV" +
                        std::string(17, ' ') + "\n");
  EXPECT_EQ(std::filesystem::last_write_time("ForecastData.h5"), before);

  // The report line of a series is shown once; the head only at the first
  // forecast step of the run.
  ASSERT_EQ(fetch(true, true, 52, 2000, 1, module_args()), 0);
  EXPECT_EQ(output, "");
}

TEST_F(FetchTest, ForecastBeforeTheReferenceDateAndSeriesWithoutForecast) {
  write_daily_years({2000});
  {
    ArchiveFile f("ForecastData.h5");
    f.series("inflow/prog_scenario/WC/early", "2000", {1, 2}, daily_attrs(epoch_seconds(2000, 1, 1)));
    f.series("inflow/prog_scenario/WC/inflow", "2000", {1, 2}, daily_attrs(epoch_seconds(2000, 1, 1)));
  }
  // 1 January 2000 lies before Monday 3 January, the reference date.
  EXPECT_EQ(fetch(true, true, 52, 2000, 1, module_args()), 1);
  EXPECT_NE(output.find(" Forecast for series inflow found, but no recorded attributes.\n"), std::string::npos);
  EXPECT_NE(output.find(" Error for forecast series: inflow, check start date\n"), std::string::npos);
  // With the ISO-week switch on the reference date is 1 January.
  set_ISO_CALENDAR(true);
  EXPECT_EQ(fetch(false, true, 52, 2000, 1, module_args()), 0);
  EXPECT_EQ(set[0].Val[0], 1.0);
  set_ISO_CALENDAR(false);

  // A series without forecast object: the short line, whatever the report
  // flag, once per series in a row.
  reset_h5_read_layer();  // the archive is added to below
  {
    ArchiveFile f("ScenarioData.h5");
    f.series("WC/plain", "2000", one_to(371), series_attrs("plain", 124, epoch_seconds(2000, 1, 1)));
  }
  set.assign(2, Tidsserie{});
  bool flag = true;
  SerieHenting args = module_args();
  output = stdout_of([&] { EXPECT_EQ(HentSerierMedPrognose(false, flag, "plain", 0, 52, 2000, 1, set, args), 0); });
  EXPECT_EQ(output, " WC                  ,plain" + std::string(35, ' ') + "\n");
  output = stdout_of([&] { EXPECT_EQ(HentSerierMedPrognose(false, flag, "plain", 0, 52, 2000, 1, set, args), 0); });
  EXPECT_EQ(output, "");
}

TEST_F(FetchTest, WeeklyAndHourlyForecastsArePlacedByTheirDaysFromTheReference) {
  const struct {
    int type, step, stored;
    std::int64_t first;  // 0-based position of the first forecast value
  } cases[] = {{123, 604800, 52, 2}, {125, 3600, 168 * 52, 24 * 14}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    test::reset_series_layers();
    std::filesystem::remove("ScenarioData.h5");
    std::filesystem::remove("ForecastData.h5");
    {
      ArchiveFile f("ScenarioData.h5");
      f.series("WC/inflow", "2000", std::vector<double>(static_cast<std::size_t>(c.stored), 1.0),
               series_attrs("inflow", c.type, epoch_seconds(2000, 1, 1), "average", c.step));
    }
    {
      // Issued Monday 17 January 2000, fourteen days after the reference date.
      ArchiveFile f("ForecastData.h5");
      f.series("inflow/prog_scenario/WC/inflow", "2000", {5, 6, 7},
               series_attrs("inflow", c.type, epoch_seconds(2000, 1, 17), "average", c.step));
    }
    ASSERT_EQ(fetch(false, true, 52, 2000, 1, module_args()), 0);
    const std::vector<double>& v = set[0].Val;
    ASSERT_EQ(v.size(), static_cast<std::size_t>(c.stored));
    EXPECT_EQ(v[static_cast<std::size_t>(c.first - 1)], 1.0);
    EXPECT_EQ(v[static_cast<std::size_t>(c.first)], 5.0);
    EXPECT_EQ(v[static_cast<std::size_t>(c.first + 2)], 7.0);
    EXPECT_EQ(v[static_cast<std::size_t>(c.first + 3)], 1.0);
  }
}

TEST_F(FetchTest, MeanCountsOnlyThePositionsEachElementHolds) {
  {
    ArchiveFile f("ScenarioData.h5");
    f.series("WC/inflow", "2000", std::vector<double>(366, 2.0), daily_attrs(epoch_seconds(2000, 1, 1)));
    f.series("WC/inflow", "2001", std::vector<double>(365, 4.0), daily_attrs(epoch_seconds(2001, 1, 1)));
  }
  SerieHenting args = module_args();
  args.middel = true;
  ASSERT_EQ(fetch(false, false, 52, 2000, 2, args), 0);
  const Tidsserie& mean = set[2];
  ASSERT_EQ(mean.NSteg, 366);
  EXPECT_EQ(mean.Val[0], 3.0);
  EXPECT_EQ(mean.Val[364], 3.0);
  EXPECT_EQ(mean.Val[365], 2.0);  // only the leap year holds day 366
}

TEST_F(FetchTest, HistoricalWindowsRestartAtTheFirstWholeYear) {
  {
    ArchiveFile f("historical.h5");
    f.series("historical_series", "inflow", one_to(730), daily_attrs(epoch_seconds(2001, 1, 1)));
  }
  SerieHenting args = module_args();
  args.forste_dataar = 2001;
  args.siste_dataar = 2002;
  ASSERT_EQ(fetch(false, false, 52, 2001, 2, args), 0);
  // Each window holds 7 x 52 + 7 = 371 days; the one of 2002 runs past the
  // data end and continues at 1 January 2001.
  ASSERT_EQ(set[0].NSteg, 371);
  EXPECT_EQ(set[0].Val[0], 1.0);
  EXPECT_EQ(set[0].Val[370], 371.0);
  ASSERT_EQ(set[1].NSteg, 371);
  EXPECT_EQ(set[1].Val[0], 366.0);
  EXPECT_EQ(set[1].Val[364], 730.0);
  EXPECT_EQ(set[1].Val[365], 1.0);
  EXPECT_EQ(set[1].Val[370], 6.0);
  EXPECT_EQ(set[1].StartAar, 2002);
  EXPECT_EQ(set[1].Id, 1);  // no key given: the archive's id stays
}

TEST_F(FetchTest, WeeklyWindowsKeepOrLoseTheLastYearByItsEnd) {
  // Weekly values 1, 2, ... from Monday 4 January 1999 (ISO week 1); the
  // windows of 1999 and 2000 start on the Mondays of their ISO week 1.
  const auto window = [](int weeks_stored, int year, int day) {
    Tidsserie s = test::make_series(kTypeWeekly, kAkkSum, one_to(weeks_stored));
    s.StartAar = 1999;
    s.StartMnd = 1;
    s.StartDag = 4;
    std::vector<double> values;
    std::int32_t count = 0;
    (void)HentSerieVindu(s, year, 1, day, 52, values, count);
    EXPECT_EQ(count, static_cast<std::int32_t>(values.size()));
    return values;
  };
  std::vector<double> first_year = one_to(52);
  first_year.push_back(1.0);  // past the data end the window starts over
  std::vector<double> second_year = one_to(52, 53.0);
  second_year.push_back(1.0);
  // Ending Sunday 2 January 2000: 1999 is kept.
  EXPECT_EQ(window(52, 1999, 4), first_year);
  // Ending Sunday 31 December 2000: 2000 is kept.
  EXPECT_EQ(window(104, 2000, 3), second_year);
  // Ending Sunday 17 December 2000: 2000 is lost, its window is 1999 again.
  EXPECT_EQ(window(102, 2000, 3), first_year);
  // Ending Sunday 19 December 1999: 1999 is lost, nothing is left.
  EXPECT_TRUE(window(50, 1999, 4).empty());
}

TEST_F(FetchTest, ReadOnlyArchiveIsRead) {
  write_daily_years({2000});
  std::filesystem::permissions("ScenarioData.h5", std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::group_read |
                                                      std::filesystem::perms::others_read);
  const std::string bytes = test::read_file("ScenarioData.h5");
  ASSERT_EQ(fetch(false, false, 52, 2000, 1, module_args()), 0);
  EXPECT_EQ(set[0].NSteg, 371);
  reset_h5_read_layer();
  EXPECT_EQ(test::read_file("ScenarioData.h5"), bytes);
}

TEST_F(FetchTest, WeekFactorsScaleEachWeekOfEachElement) {
  write_daily_years({2000, 2001});
  PArray<double, 2> factors;
  factors.allocate_extents({52, 2});
  for (int w = 1; w <= 52; ++w) {
    factors(w, 1) = 1.0;
    factors(w, 2) = 1.0;
  }
  factors(2, 2) = 10.0;
  SerieHenting args = module_args();
  args.ukefaktorer = &factors;
  ASSERT_EQ(fetch(false, false, 52, 2000, 2, args), 0);
  EXPECT_EQ(set[1].Val[6], 2001007.0);
  EXPECT_EQ(set[1].Val[7], 20010080.0);
  EXPECT_EQ(set[1].Val[13], 20010140.0);
  EXPECT_EQ(set[1].Val[14], 2001015.0);
  EXPECT_EQ(set[0].Val[7], 2000008.0);
}

}  // namespace
}  // namespace vardolin
