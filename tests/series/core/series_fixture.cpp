// Archive writers and resets shared by the series-layer tests.
#include "series_fixture.hpp"

#include "config/environment/environment.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_attributes.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "series/fetch/series_fetch.hpp"
#include "series/lookup/series_lookup.hpp"
#include "series/reader/series_reader.hpp"
#include "util/files/files.hpp"

#include <chrono>
#include <filesystem>

namespace vardolin::test {

// Gives the tests expected times that do not depend on the reader's own date conversion. Days
// since 1970 times 86400 plus the hour: 2 January 1970 at 05 is 86400 + 18000 = 104400. Earlier
// dates come out negative.
std::int64_t epoch_seconds(int year, int month, int day, int hour) {
  using namespace std::chrono;
  const sys_days date = year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                       std::chrono::day{static_cast<unsigned>(day)}};
  return date.time_since_epoch().count() * 86400LL + hour * 3600LL;
}

Attrs series_attrs(const std::string& name, int type, std::int64_t start_seconds, const std::string& point_tx,
                   int step_seconds, const std::string& unit, int id) {
  Attrs attrs = {{"TS_name", name},
                 {"TS_id", std::to_string(id)},
                 {"measurement_unit", unit},
                 {"point_tx", point_tx},
                 {"TS_start_time", std::to_string(start_seconds)},
                 {"TS_object_type", std::to_string(type)}};
  // A negative step leaves the attribute out, which makes the reader fall back on the type code.
  // Zero is written, as the change-point series need it.
  if (step_seconds >= 0) attrs.emplace_back("TS_time_axis_step_size", std::to_string(step_seconds));
  return attrs;
}

ArchiveFile::ArchiveFile(std::string path) : path_(std::move(path)) {
  // Uses path_ because path has already been moved from. A file that does not exist yet is not
  // opened here.
  if (std::filesystem::exists(path_)) resfile_open(1, path_);
}

ArchiveFile::~ArchiveFile() { resfile_close(1, path_); }

void ArchiveFile::series(const std::string& group, const std::string& name, const std::vector<double>& values,
                         const Attrs& attrs, const std::vector<std::int64_t>* axis) {
  PArray<double, 1> data;
  data.allocate_extents({static_cast<std::int32_t>(values.size())});
  // PArray counts from 1 and the vector from 0, hence the shifted index.
  for (std::size_t i = 0; i < values.size(); ++i) data(static_cast<int>(i + 1)) = values[i];
  attr_dict dict;
  for (const auto& [key, value] : attrs) attr_dict_add(dict, key, value);
  resfile_write_double_1d(1, path_, group, name, data, nullptr, nullptr, nullptr, &dict);
  EXPECT_FALSE(resfile_error()) << "writing " << group << "/" << name;
  // The axis holds seconds since 1970, not hours. Its length is not compared with the number of
  // values.
  if (axis != nullptr) {
    PArray<std::int64_t, 1> times;
    times.allocate_extents({static_cast<std::int32_t>(axis->size())});
    for (std::size_t i = 0; i < axis->size(); ++i) times(static_cast<int>(i + 1)) = (*axis)[i];
    resfile_write_int8_1d(1, path_, group, name + "_TS_time_axis_steps", times);
    EXPECT_FALSE(resfile_error());
  }
}

void ArchiveFile::group_attributes(const std::string& group, const Attrs& attrs) {
  attr_dict dict;
  for (const auto& [key, value] : attrs) attr_dict_add(dict, key, value);
  resfile_write_attributes(1, path_, group, dict);
  EXPECT_FALSE(resfile_error());
}

Tidsserie make_series(int type, int akk, std::vector<double> values, std::vector<std::int32_t> steps) {
  Tidsserie s;
  s.Navn = "inflow";
  s.TypeFunk = type;
  s.AkkType = akk;
  // Must come before the move below, after which the size of values can no longer be relied on.
  s.NSteg = static_cast<std::int32_t>(values.size());
  s.Val = std::move(values);
  s.Steg = std::move(steps);
  // Types without a fixed step, such as change points and load periods, get 0.
  s.TimeStep = type == kTypeWeekly ? 168 : type == kTypeDaily ? 24 : type == kTypeHourly ? 1 : 0;
  return s;
}

Prisavsnitt two_period_definition(int first) {
  std::vector<std::int32_t> map(168, 2);
  // The map is indexed from 0: with first = 100, entries 0..99 become 1 and the remaining 68 stay
  // 2. first must lie in 0..168, otherwise this writes past the map or the hour counts go wrong.
  for (int h = 0; h < first; ++h) map[static_cast<std::size_t>(h)] = 1;
  const std::int32_t hours[2] = {first, 168 - first};
  return make_period_definition(2, hours, map);
}

// Runs both before and after each test, so neither state from an earlier test nor state left by
// this one carries over.
void reset_series_layers() {
  reset_h5_read_layer();
  reset_h5_write_layer();
  reset_resfile_state();
  reset_series_catalog();
  reset_series_fetch();
  reset_series_lookup();
  reset_series_log();
  set_ISO_CALENDAR(false);
  reset_files();
}

SeriesTest::SeriesTest() { reset_series_layers(); }

// The body runs before the member dir_ is destroyed, so the layers let go of their files while the
// temporary folder still exists.
SeriesTest::~SeriesTest() { reset_series_layers(); }

}  // namespace vardolin::test
