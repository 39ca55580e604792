// Shared set-up of the series-layer tests: archives written through the
// result-file interface (text attributes, upper-case group names), series
// objects and load-period definitions built in memory, and a fresh state of
// every layer the series code touches.
#pragma once

#include "series/catalog/tidsserie.hpp"
#include "series/fetch/series_fetch.hpp"
#include "series/periods/prisavsnitt.hpp"
#include "support/stdout_capture.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace vardolin::test {

using Attrs = std::vector<std::pair<std::string, std::string>>;

// Seconds from 1970-01-01 00:00 to the date and hour (0..23), computed with
// the standard library's calendar.
std::int64_t epoch_seconds(int year, int month, int day, int hour = 0);

// The attributes of a series object as an archive holds them.
Attrs series_attrs(const std::string& name, int type, std::int64_t start_seconds, const std::string& point_tx = "average",
                   int step_seconds = -1, const std::string& unit = "m3/s", int id = 1);

// An archive file written through the result-file interface; closed (and
// forgotten by the writing layer) when the object goes. An existing file is
// added to.
class ArchiveFile {
 public:
  explicit ArchiveFile(std::string path);
  ~ArchiveFile();
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;

  // A values dataset group/name with text attributes; with `axis` the
  // change-point dataset "<name>_TS_time_axis_steps" too.
  void series(const std::string& group, const std::string& name, const std::vector<double>& values,
              const Attrs& attrs, const std::vector<std::int64_t>* axis = nullptr);
  // Text attributes on a group (created when missing).
  void group_attributes(const std::string& group, const Attrs& attrs);

 private:
  std::string path_;
};

// A series object in memory.
Tidsserie make_series(int type, int akk, std::vector<double> values, std::vector<std::int32_t> steps = {});

// A definition of two periods: hours 1..first in period 1, the rest in 2.
Prisavsnitt two_period_definition(int first);

// Fresh state of the reading and writing layers, the result-file interface,
// the series layer, the environment switches and the unit table, in a
// temporary working folder.
class SeriesTest : public ::testing::Test {
 protected:
  SeriesTest();
  ~SeriesTest() override;
  std::string file(const char* name) const { return dir_.file(name); }

 private:
  TempDir dir_{true};
};

// Resets every layer the series code touches (also for the MPI test).
void reset_series_layers();

// The fetch arguments of watercourse WC's module series: the historical
// archive historical.h5 (group historical_series), the scenario and forecast
// files ScenarioData.h5 and ForecastData.h5, reference and data years 2000
// to 2001, folded at week 52.
inline SerieHenting module_args() {
  SerieHenting a;
  a.historisk_fil = "historical.h5";
  a.primaer_fil = "ScenarioData.h5";
  a.prognose_fil = "ForecastData.h5";
  a.historisk_gruppe = "historical_series";
  a.omraade = "WC";
  a.prognose_gruppe = "inflow/prog_scenario/WC";
  a.referanseaar = 2000;
  a.forste_dataar = 2000;
  a.siste_dataar = 2001;
  a.foldeuke = 52;
  return a;
}

// The n values from, from + 1, ..., from + n - 1.
inline std::vector<double> one_to(int n, double from = 1.0) {
  std::vector<double> v(static_cast<std::size_t>(n));
  std::iota(v.begin(), v.end(), from);
  return v;
}

}  // namespace vardolin::test
