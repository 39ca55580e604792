// The hydro tests' set-up and their model.h5 writer.
#include "hydro_fixture.hpp"

#include "h5/read/h5_read_layer.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_columns.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "series/catalog/tidsserie.hpp"
#include "series/fetch/series_fetch.hpp"
#include "series/lookup/series_lookup.hpp"
#include "series/reader/series_reader.hpp"
#include "series/wind/series_wind.hpp"
#include "util/files/files.hpp"

#include <filesystem>

namespace vardolin::test {

namespace {

// One index s picks kNameColumns[s], kValueColumns[s] and the row's names[s] and values[s] in
// write_model, so both tables must keep the slot order of ModuleRow. Swapping two entries in just
// one of them would pair a series name with another slot's value.
constexpr std::array<const char*, 6> kNameColumns{"r_infl_name",   "u_infl_name",     "qmax_ser_name",
                                                  "qmin_ser_name", "qfomax_ser_name", "qfomin_ser_name"};
constexpr std::array<const char*, 6> kValueColumns{"r_infl_rvol",  "u_infl_rvol",    "qmax_ser_mid",
                                                   "qmin_ser_mid", "qfomax_ser_mid", "qfomin_ser_mid"};

}  // namespace

void write_model(const std::string& file, const std::vector<WatercourseData>& watercourses) {
  // Removing an absent file returns false without throwing, so the first write in a test passes
  // here as well.
  std::filesystem::remove(file);
  for (const WatercourseData& wc : watercourses) {
    const std::string group = "hydro_data/" + wc.group;
    const auto n = static_cast<std::int32_t>(wc.modules.size());
    // The count comes from the module vector. A test that needs another value turns write_count
    // off and creates the dataset itself.
    if (wc.write_count) resfile_write_int(1, file, group, "numb_of_modules", n);
    if (wc.write_modules && n > 0) {
      std::vector<std::int32_t> ids;
      for (const ModuleRow& m : wc.modules) ids.push_back(m.id);
      resfile_add_column_int_array(1, file, group, "Module_data", "res_id", ids);
      // The rows are turned into columns: each pass gathers one name and one value from every
      // module, so entry i of a column belongs to module i, as in ids.
      for (std::size_t s = 0; s < 6; ++s) {
        std::vector<std::string> names;
        std::vector<float> values;
        for (const ModuleRow& m : wc.modules) {
          names.push_back(m.names[s]);
          values.push_back(m.values[s]);
        }
        resfile_add_column_char_array(1, file, group, "Module_data", kNameColumns[s], names);
        // The last argument is true just for s == 5, the last column added to Module_data;
        // scaling_factor has the same role in Watermark_data.
        resfile_add_column_real_array(1, file, group, "Module_data", kValueColumns[s], values, s == 5);
      }
    }
    if (!wc.list.empty()) {
      std::vector<std::string> names;
      std::vector<float> average;
      std::vector<float> scaling;
      for (const ListRow& r : wc.list) {
        names.push_back(r.name);
        average.push_back(r.average);
        scaling.push_back(r.scaling);
      }
      resfile_add_column_char_array(1, file, group, "Watermark_data", "infl_name", names);
      resfile_add_column_real_array(1, file, group, "Watermark_data", "average_inflow", average);
      resfile_add_column_real_array(1, file, group, "Watermark_data", "scaling_factor", scaling, true);
    }
  }
  resfile_close(1, file);
  // The writes above are not checked one by one; the error state is asked once, after closing. A
  // failed ASSERT leaves only this function, so the calling test runs on with the failure
  // recorded.
  ASSERT_FALSE(resfile_error());
}

archive::FixtureSeries weekly(const std::string& name, int weeks, const std::function<double(int)>& value) {
  archive::FixtureSeries s;
  s.name = name;
  s.type = 123;
  s.akk = 1;
  s.per_week = 1;
  for (int k = 1; k <= weeks; ++k) s.values.push_back(value(k));
  return s;
}

int write_weekly_scenarios(const std::vector<std::pair<std::string, std::string>>& series, int first_year,
                           int years, int weeks, const std::function<double(std::size_t, int, int)>& value) {
  std::vector<archive::ScenarioEntry> entries;
  for (std::size_t k = 0; k < series.size(); ++k) {
    archive::ScenarioEntry e;
    e.watercourse = series[k].first;
    e.name = series[k].second;
    e.first_year = first_year;
    // The lambda holds value by reference but k and y by copy. That is enough, as weekly calls it
    // for all weeks before it returns.
    for (int y = 1; y <= years; ++y)
      e.members.push_back(weekly(e.name, weeks, [&value, k, y](int w) { return value(k, y, w); }));
    entries.push_back(e);
  }
  return archive::write_scenario_data(Standardfilnavn.ScenarioData, entries);
}

void HydroTest::SetUp() {
  saved_ = Standardfilnavn;
  saved_switches_ = Miljobrytere;
  Standardfilnavn.model = dir_.file("model.h5");
  Standardfilnavn.historical = dir_.file("historical.h5");
  Standardfilnavn.ForecastData = dir_.file("ForecastData.h5");
  Standardfilnavn.wind_data = dir_.file("wind_data.h5");
  // This name stays relative, so it is resolved against the current working folder, while the
  // other four are built by dir_.
  Standardfilnavn.ScenarioData = "ScenarioData.h5";
  reset_layers();
}

void HydroTest::TearDown() {
  // The layers are reset while the standard names still point at the temporary files; only then do
  // the saved names return.
  reset_layers();
  Standardfilnavn = saved_;
  Miljobrytere = saved_switches_;
  // Tests change the calendar through set_ISO_CALENDAR, so the saved value also goes back through
  // that call and not only with the record.
  set_ISO_CALENDAR(from_logical(saved_switches_.ISO_CALENDAR));
}

// Also called in the middle of a test, before model.h5 is read anew. It does not touch set_, so a
// test that needs an empty set must call NullstillHydroinndata too.
void HydroTest::reset_layers() {
  reset_h5_write_layer();
  reset_h5_read_layer();
  reset_resfile_state();
  reset_series_catalog();
  reset_series_fetch();
  reset_series_lookup();
  reset_series_log();
  set_wind_calendar_alignment(false);
  reset_files();
}

}  // namespace vardolin::test
