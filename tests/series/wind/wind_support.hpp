// Shared set-up of the wind-series tests: a temporary folder whose archive
// files the standard file names point at, fresh series and HDF5 layers, and
// wind archives made with the archive fixture generator.
#pragma once

#include "archive_fixture.hpp"
#include "config/environment/environment.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "series/fetch/series_fetch.hpp"
#include "series/lookup/series_lookup.hpp"
#include "series/reader/series_reader.hpp"
#include "series/wind/series_wind.hpp"
#include "support/stdout_capture.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vardolin::test {

class WindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Standardfilnavn;
    Standardfilnavn.wind_data = dir_.file("wind_data.h5");
    Standardfilnavn.historical = dir_.file("historical.h5");
    Standardfilnavn.ForecastData = dir_.file("ForecastData.h5");
    reset_all();
  }
  void TearDown() override {
    reset_all();
    Standardfilnavn = saved_;
  }
  static void reset_all() {
    reset_h5_write_layer();
    reset_h5_read_layer();
    reset_resfile_state();
    reset_series_fetch();
    reset_series_lookup();
    reset_series_log();
    set_wind_calendar_alignment(false);
  }
  std::string file(const char* name) const { return dir_.file(name); }

 private:
  TempDir dir_{true};
  StandardfilnavnRecord saved_;
};

// One year of weekly levels: value(week) for weeks 1..weeks.
inline archive::FixtureSeries weekly_levels(int weeks, const std::function<double(int)>& value) {
  archive::FixtureSeries s;
  s.name = "WIND";
  s.type = 123;
  s.akk = 2;
  s.per_week = 1;
  for (int w = 1; w <= weeks; ++w) s.values.push_back(value(w));
  return s;
}

// One year of hourly values, every hour `value`.
inline archive::FixtureSeries hourly_constant(int weeks, double value) {
  archive::FixtureSeries s;
  s.name = "WIND";
  s.type = 125;
  s.akk = 2;
  s.per_week = 168;
  s.values.assign(static_cast<std::size_t>(168 * weeks), value);
  return s;
}

// A park of `years` years from `first_year` with the weeks jstart..jslutt.
inline archive::WindEntry park(const std::string& name, int first_year, int years, int jstart, int jslutt,
                               const std::function<archive::FixtureSeries(int year)>& year_series) {
  archive::WindEntry e;
  e.park = name;
  e.first_year = first_year;
  e.jstart = jstart;
  e.jslutt = jslutt;
  for (int y = 0; y < years; ++y) e.years.push_back(year_series(first_year + y));
  return e;
}

}  // namespace vardolin::test
