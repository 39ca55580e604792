// Reading one result series back: catalogue row, values, look-ups.
#include "results/detsim/detsim_series_handle.hpp"

#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_column.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace vardolin {
namespace {

// Loads one stored time series into a handle and then answers look-ups from memory. Opening checks
// that the dataset exists, takes the series' row from the catalogue table and reads the wanted
// slab into the handle. The value functions never touch the file: they turn week, period or hour
// into a step number and go through one bounds-checked accessor, so a handle that holds nothing
// yields zeros. The catalogue type and collection kept at opening decide how steps are combined.
constexpr int kCatalogueText = 100;

// The catalogue row of the series; false when the series is not listed or
// the table cannot be read.
bool catalogue_row(const std::string& file, std::string_view info_path, std::string_view table,
                   DetsimresSeriesHandle& h) {
  PArray<FixedText, 1> names;
  PArray<std::int32_t, 1> types, collections, steps, counts;
  int status = 0;
  h5r_read_column_ch(file, info_path, table, "name_of_result", names, kCatalogueText, status);
  if (status != 0 || !names.has_storage()) return false;
  h5r_read_column_i4_all(file, info_path, table, "time_series_type", types, status);
  h5r_read_column_i4_all(file, info_path, table, "type_of_collection", collections, status);
  h5r_read_column_i4_all(file, info_path, table, "timestep", steps, status);
  h5r_read_column_i4_all(file, info_path, table, "numb_of_time_series", counts, status);
  if (status != 0) return false;
  const std::string_view wanted = trimmed(h.name);
  for (std::int32_t r = 1; r <= names.extent(1); ++r) {
    if (trimmed(std::as_const(names)(r)) != wanted) continue;
    // The columns are read separately, so a row counts only when all four number columns reach it;
    // otherwise the handle's fields stay as they were.
    if (r > types.size() || r > collections.size() || r > steps.size() || r > counts.size()) return false;
    h.type = types(r);
    h.collection = collections(r);
    h.timestep = steps(r);
    h.count = counts(r);
    return true;
  }
  return false;
}

// The step arrives as 64 bits and is narrowed only after the range check, so a large week offset
// cannot wrap into a valid index.
float at(const DetsimresSeriesHandle& h, std::int64_t step, std::int32_t series, std::int32_t year) {
  if (!h.val.has_storage() || step < 1 || step > h.val.extent(1) || series < 1 || series > h.val.extent(2) ||
      year < 1 || year > h.val.extent(3))
    return 0.0F;
  return h.val(static_cast<std::int32_t>(step), series, year);
}

}  // namespace

int detsimres_series_open(const std::string& file, std::string_view info_path, std::string_view table,
                         std::string_view group, DetsimresSeriesHandle& h, std::optional<std::int32_t> year,
                         std::optional<int> year_dimension) {
  if (year) h.selected_year = *year;
  if (!h.read_pending) return 0;
  detsimres_series_free(h);
  h.years_held = 0;
  // Undoes what a started open may have set, since the pending flag is cleared before the
  // catalogue and values are read.
  auto failed = [&h] {
    h.read_pending = true;
    h.selected_year = 0;
    h.found = false;
    h.type = 0;
    h.val.release();
    return 1;
  };
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return failed();
  h.read_pending = false;
  const std::string series_group = std::string(trimmed(group)) + "/" + std::string(trimmed(h.name));
  // The catalogue is consulted only when the dataset exists; a catalogue that cannot be read also
  // ends as not found, with no retry.
  h.found = h5r_object_exists(file, series_group + "/val") && catalogue_row(file, info_path, table, h);
  if (!h.found) {
    h.type = 0;
    return 0;
  }
  PArray<std::int32_t, 1> shape;
  if (h5r_get_dataset_shape(file, series_group, "val", shape) != 0 || shape.size() != 3) return failed();
  const std::int32_t steps = shape(1), columns = shape(2), years = shape(3);
  // A selection of {3, 4} reads columns 3 to 6, and look-ups then number them 1 to 4.
  std::int32_t first = 1, count = columns;
  if (!h.selection.empty()) {
    if (h.selection.size() != 2) {
      h5r_print(" error in specifying id to read");
    } else {
      first = h.selection[0];
      count = h.selection[1];
    }
  }
  std::int32_t year_first = 1, year_count = years;
  if (year) {
    // An absent dimension compares unequal to 3, so it takes the message branch as well.
    if (year_dimension == 3) {
      year_first = *year;
      year_count = 1;
    } else {
      h5r_print(" 'ipos' must be given in order to extract the correct slab");
    }
  }
  // The sums are taken in 64 bits so that a huge count cannot overflow past the test. On this
  // return the series stays found, but no values are held.
  if (first < 1 || count < 0 || first - 1 + std::int64_t{count} > columns || year_first < 1 ||
      year_first - 1 + std::int64_t{year_count} > years)
    return 0;
  h5r_set_slab({{steps, 1, true}, {count, first, true}, {year_count, year_first, true}});
  if (h5r_read_r4_3d(file, series_group, "val", h.val, true) != 0) return failed();
  // After a one-year read this is 1, and look-ups must pass year index 1, not the simulated year's
  // number.
  h.years_held = year_count;
  return 0;
}

bool detsimres_series_weekly(const DetsimresSeriesHandle& h) {
  if (h.type == 123 || h.timestep == 168) return true;
  const std::int32_t weeks = h.last_week - h.first_week + 1;
  return h.val.has_storage() && weeks > 0 && h.val.extent(1) == weeks;
}

float detsimres_series_value(const DetsimresSeriesHandle& h, const DetsimresPeriodSet& p, std::int32_t period,
                           std::int32_t week_pos, std::int32_t series, std::int32_t year) {
  switch (h.type) {
    case 123:
      return at(h, week_pos, series, year);
    case 122: {
      // With 20 sequential periods per week, week 3 starts after step 40, so its period 5 is step
      // 45.
      const std::int64_t base = std::int64_t{week_pos - 1} * p.NPENM_U;
      if (h.same_layout) return at(h, base + period, series, year);
      double sum = 0.0, hours = 0.0;
      // Bounds the loop by the shortest of the three, so neither period array is read past its
      // end.
      const std::int32_t n = std::min<std::int64_t>({p.NPENM_U, p.KryssTilLAkkAvsn.size(), p.NTIMEN_U.size()});
      for (std::int32_t j = 1; j <= n; ++j) {
        if (p.KryssTilLAkkAvsn(j) != period) continue;
        const float v = at(h, base + j, series, year);
        // For a mean, 10 over 30 hours and 20 over 10 hours give 500 / 40 = 12.5.
        sum += h.collection == 2 ? double{v} * p.NTIMEN_U(j) : double{v};
        hours += p.NTIMEN_U(j);
      }
      if (h.collection == 2) return hours > 0.0 ? static_cast<float>(sum / hours) : 0.0F;
      return static_cast<float>(sum);
    }
    case 121: {
      if (!p.TIMDOGN.has_storage() || p.TIMDOGN.extent(1) < 24 || p.TIMDOGN.extent(2) < 7) return 0.0F;
      double sum = 0.0;
      int hours = 0;
      for (int day = 1; day <= 7; ++day)
        for (int hour = 1; hour <= 24; ++hour) {
          if (p.TIMDOGN(hour, day) != period) continue;
          // Hours run day by day within a week of 168 steps: week 2, day 3, hour 5 is step 168 +
          // 48 + 5 = 221.
          sum += at(h, std::int64_t{week_pos - 1} * 168 + (day - 1) * 24 + hour, series, year);
          ++hours;
        }
      if (h.collection == 2) return hours > 0 ? static_cast<float>(sum / hours) : 0.0F;
      return static_cast<float>(sum);
    }
    default:
      return 0.0F;
  }
}

float detsimres_series_week_value(const DetsimresSeriesHandle& h, const DetsimresPeriodSet& p, std::int32_t week_pos,
                                std::int32_t series, std::int32_t year) {
  // Must come first, because the offset below assumes several steps per week and would pick the
  // wrong week of a weekly series.
  if (detsimres_series_weekly(h)) return at(h, week_pos, series, year);
  const std::int64_t base = std::int64_t{week_pos - 1} * p.NPENM_U;
  if (h.collection == 2) return at(h, base + p.NPENM_U, series, year);
  double sum = 0.0;
  for (std::int32_t j = 1; j <= p.NPENM_U; ++j) sum += at(h, base + j, series, year);
  return static_cast<float>(sum);
}

void detsimres_series_reset(DetsimresSeriesHandle& h) { h = DetsimresSeriesHandle{}; }

// The catalogue fields and the pending flag are kept, so a later open reads again only if the flag
// is set.
void detsimres_series_free(DetsimresSeriesHandle& h) { h.val.release(); }

}  // namespace vardolin
