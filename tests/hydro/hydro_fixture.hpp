// Shared set-up of the hydro tests: a temporary working folder that the
// standard file names point at, fresh HDF5, series and file layers, a
// model.h5 writer over the result-file interface (the layout the model
// reads: hydro_data/<WATERCOURSE>/numb_of_modules, Module_data and
// Watermark_data, real members as 4-byte floats) and small archive helpers.
#pragma once

#include "archive_fixture.hpp"
#include "config/environment/environment.hpp"
#include "hydro/input/hydro_input.hpp"
#include "support/stdout_capture.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vardolin::test {

// One row of Module_data: names and values of the six slots in link order
// (regulated, unregulated, max/min discharge, max/min bypass).
struct ModuleRow {
  std::int32_t id = 0;
  std::array<std::string, 6> names;
  std::array<float, 6> values{};
};

// One row of Watermark_data.
struct ListRow {
  std::string name;
  float average = 1.0F;
  float scaling = 1.0F;
};

// One watercourse's group; without modules and list nothing is written.
struct WatercourseData {
  std::string group;  // as written under hydro_data/
  std::vector<ModuleRow> modules;
  std::vector<ListRow> list;
  bool write_count = true;    // numb_of_modules
  bool write_modules = true;  // Module_data
};

// Writes model.h5 (replacing any earlier file) through the result-file
// interface.
void write_model(const std::string& file, const std::vector<WatercourseData>& watercourses);

// A weekly amount series of `weeks` weeks, value(k) for week k = 1..weeks.
archive::FixtureSeries weekly(const std::string& name, int weeks, const std::function<double(int)>& value);

// Writes the scenario archive Standardfilnavn.ScenarioData with one entry per
// (watercourse, name) in `series`, each holding `years` yearly weekly series
// of `weeks` weeks from `first_year`: value(k, y, w) for series k (from 0),
// year y and week w (both from 1). Returns the archive writer's status.
[[nodiscard]] int write_weekly_scenarios(const std::vector<std::pair<std::string, std::string>>& series,
                                         int first_year, int years, int weeks,
                                         const std::function<double(std::size_t, int, int)>& value);

class HydroTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  static void reset_layers();
  std::string model() const { return Standardfilnavn.model; }
  std::string file(const char* name) const { return dir_.file(name); }

  TempDir dir_{true};
  StandardfilnavnRecord saved_;
  MiljobrytereRecord saved_switches_;
  Hydroinndata set_;
};

}  // namespace vardolin::test
