// Helpers of the series writer tests: hand-built load-period definitions,
// layer resets and h5dump's view of a file.
#include "writers_support.hpp"

#include "h5/read/h5_read_layer.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/write/h5_write_layer.hpp"

#include <fcntl.h>
#include <hdf5.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

// Builds load-period definitions by hand, resets the HDF5 layers around each test, and turns
// h5dump's text output into strings, numbers and yes-or-no answers. The definition builders fill
// the hour map first and derive the weekday tables from it. The dump helpers add a leading slash
// to the object path where it is missing, run h5dump and search its output for fixed markers; when
// a marker is not found they return an empty result instead of failing.
extern char** environ;

namespace vardolin::test {

namespace {

// Sets values in TIMDOGN but only the size of TIMDOGN_U, which each builder fills afterwards. Hour
// h of day k is hour 24*(k-1) + h of the week, so day 3, hour 2 is hour 50.
void fill_week_tables(Prisavsnitt& p) {
  p.TIMDOGN.allocate_extents({24, 7});
  p.TIMDOGN_U.allocate_extents({24, 7});
  for (int k = 1; k <= 7; ++k) {
    for (int h = 1; h <= 24; ++h) {
      p.TIMDOGN(h, k) = p.hour_period(24 * (k - 1) + h);
    }
  }
}

void reset_layers() {
  reset_h5_write_layer();
  reset_h5_read_layer();
  reset_resfile_state();
}

}  // namespace

// The hours should add up to 168. Beyond that the map stops at the end of the week, and with fewer
// the remaining hours get no period here. For {100, 68}, map entries 0 to 99 become 1 and 100 to
// 167 become 2.
Prisavsnitt equal_forms_definition(const std::vector<std::int32_t>& hours) {
  Prisavsnitt p;
  const auto n = static_cast<std::int32_t>(hours.size());
  p.NPENM = n;
  p.NPENM_U = n;
  p.NTIMEN.allocate_extents({n});
  p.NTIMEN_U.allocate_extents({n});
  p.KryssTilLAkkAvsn.allocate_extents({n});
  int h = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    p.NTIMEN(i) = hours[static_cast<std::size_t>(i - 1)];
    p.NTIMEN_U(i) = p.NTIMEN(i);
    // Sequential period i belongs to period i, which is what makes the two forms equal.
    p.KryssTilLAkkAvsn(i) = i;
    for (int k = 0; k < p.NTIMEN(i) && h < kHoursPerWeek; ++k) p.TIMUKE[static_cast<std::size_t>(h++)] = i;
  }
  fill_week_tables(p);
  for (int k = 1; k <= 7; ++k)
    for (int hh = 1; hh <= 24; ++hh) p.TIMDOGN_U(hh, k) = p.TIMDOGN(hh, k);
  return p;
}

Prisavsnitt split_peak_definition() {
  Prisavsnitt p;
  p.NPENM = 2;
  p.NPENM_U = 3;
  p.NTIMEN.allocate_extents({2});
  p.NTIMEN(1) = 100;
  p.NTIMEN(2) = 68;
  p.NTIMEN_U.allocate_extents({3});
  p.NTIMEN_U(1) = 50;
  p.NTIMEN_U(2) = 68;
  p.NTIMEN_U(3) = 50;
  p.KryssTilLAkkAvsn.allocate_extents({3});
  // Sequential periods 1 and 3 both lead to period 1, whose 100 hours are their 50 + 50.
  p.KryssTilLAkkAvsn(1) = 1;
  p.KryssTilLAkkAvsn(2) = 2;
  p.KryssTilLAkkAvsn(3) = 1;
  for (int h = 1; h <= kHoursPerWeek; ++h) p.TIMUKE[static_cast<std::size_t>(h - 1)] = (h > 50 && h <= 118) ? 2 : 1;
  fill_week_tables(p);
  for (int k = 1; k <= 7; ++k) {
    for (int h = 1; h <= 24; ++h) {
      const int hour = 24 * (k - 1) + h;
      // Here the two peak blocks stay apart: hours 30 and 130 are both period 1 in TIMDOGN, but 1
      // and 3 in this table.
      p.TIMDOGN_U(h, k) = hour <= 50 ? 1 : (hour <= 118 ? 2 : 3);
    }
  }
  return p;
}

void SeriesFileTest::SetUp() { reset_layers(); }
// The temporary folder is a member and is removed after this call, so the layers are reset while
// it still exists.
void SeriesFileTest::TearDown() { reset_layers(); }

std::string dump_attribute(const std::string& path, const std::string& object, const std::string& attribute) {
  const std::string obj = object.starts_with('/') ? object : "/" + object;
  const std::string out = h5dump({"-a", obj + "/" + attribute}, path);
  // The value line: (0): "text"
  const std::size_t at = out.find("(0): \"");
  if (at == std::string::npos) return "";
  // Six is the length of the marker, which puts the start just after the opening quote.
  const std::size_t from = at + 6;
  const std::size_t to = out.find('"', from);
  return to == std::string::npos ? "" : out.substr(from, to - from);
}

std::vector<std::string> dump_attribute_names(const std::string& path, const std::string& object) {
  const std::string obj = object.starts_with('/') ? object : "/" + object;
  // The -d option takes datasets, not groups; for a group's attributes use
  // api_attribute_names_by_creation.
  const std::string out = h5dump({"-A", "--sort_by=creation_order", "-d", obj}, path);
  std::vector<std::string> names;
  const std::string key = "ATTRIBUTE \"";
  for (std::size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1)) {
    const std::size_t from = at + key.size();
    const std::size_t to = out.find('"', from);
    if (to == std::string::npos) break;
    names.push_back(out.substr(from, to - from));
  }
  return names;
}

std::vector<std::string> api_attribute_names_by_creation(const std::string& path, const std::string& object) {
  std::vector<std::string> names;
  const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (file < 0) return names;
  const hid_t obj = H5Oopen(file, object.c_str(), H5P_DEFAULT);
  if (obj >= 0) {
    // A lambda without captures can serve as the C callback; the list travels through the data
    // pointer, and returning 0 continues the iteration.
    auto collect = [](hid_t, const char* name, const H5A_info_t*, void* data) -> herr_t {
      static_cast<std::vector<std::string>*>(data)->emplace_back(name);
      return 0;
    };
    hsize_t index = 0;
    // Failure is an expected outcome when the order is not tracked, so HDF5's error printing is
    // turned off, and a partly filled list is cleared.
    H5E_BEGIN_TRY {
      if (H5Aiterate2(obj, H5_INDEX_CRT_ORDER, H5_ITER_INC, &index, collect, &names) < 0) names.clear();
    }
    H5E_END_TRY;
    H5Oclose(obj);
  }
  H5Fclose(file);
  return names;
}

std::vector<double> dump_values(const std::string& path, const std::string& dataset) {
  const std::string obj = dataset.starts_with('/') ? dataset : "/" + dataset;
  // The -y option leaves out the index labels such as "(0):", which std::stod could not convert.
  const std::string out = h5dump({"-d", obj, "-y", "-w", "0"}, path);
  std::vector<double> values;
  const std::size_t data = out.find("DATA {");
  if (data == std::string::npos) return values;
  const std::size_t end = out.find('}', data);
  std::string block = out.substr(data + 6, end - data - 6);
  for (char& ch : block) {
    // Commas and array brackets become blanks so that the stream splits the block into plain
    // numbers.
    if (ch == ',' || ch == '[' || ch == ']') ch = ' ';
  }
  std::istringstream in(block);
  std::string word;
  while (in >> word) values.push_back(std::stod(word));
  return values;
}

bool dump_has(const std::string& path, const std::string& object) {
  const std::string obj = object.starts_with('/') ? object : "/" + object;
  // h5dump ends with status 0 only when it could show the object.
  int as_group = -1;
  // Both statuses start at -1, so a run that sets nothing cannot pass for success. The object may
  // be a group or a dataset, and h5dump needs a different option for each.
  int as_dataset = -1;
  (void)h5dump({"-H", "-g", obj}, path, &as_group);
  (void)h5dump({"-H", "-d", obj}, path, &as_dataset);
  return as_group == 0 || as_dataset == 0;
}

}  // namespace vardolin::test
