// Reading one result series back into a handle and evaluating it.
#include "results/readback/series_handle.hpp"

#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_column.hpp"
#include "h5/read/h5_read_file.hpp"
#include "results/readback/period_aggregation.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <string>

namespace vardolin {

namespace {

// Both parts are trimmed before they are joined, so a blank-padded group "g  " and name "s " give
// "g/s". A longer path is cut at kResultNameWidth characters, and the cut path is the one looked
// up and read.
std::string join_path(std::string_view group, std::string_view name) {
  std::string path = std::string(trimmed(group)) + "/" + std::string(trimmed(name));
  if (path.size() > kResultNameWidth) path.resize(kResultNameWidth);
  return path;
}

// Row `row` of an integer column, or 0 when the column is shorter.
std::int32_t row_of(const PArray<std::int32_t, 1>& column, std::int32_t row) {
  return row >= 1 && row <= column.extent(1) ? column(row) : 0;
}

// The four integer columns of the info table at row `row`.
int read_info_row(std::string_view file, std::string_view location, std::string_view table, std::int32_t row,
                  result_series_handle& h) {
  // The order of these names fixes the meaning of v[0]..v[3] below, so a change here needs the
  // same change in the four assignments at the end.
  static constexpr std::string_view kMembers[4] = {"time_series_type", "type_of_collection", "timestep",
                                                   "numb_of_time_series"};
  std::array<std::int32_t, 4> v{};
  for (std::size_t m = 0; m < 4; ++m) {
    PArray<std::int32_t, 1> column;
    int status = 0;
    h5r_read_column_i4_all(file, location, table, kMembers[m], column, status);
    // Leaving before the handle is touched keeps the four fields consistent: they change together
    // or not at all. A column that is merely too short is no failure and yields 0 through row_of.
    if (status != 0) return status;
    v[m] = row_of(column, row);
  }
  h.time_series_type = v[0];
  h.type_of_collection = v[1];
  h.timestep = v[2];
  h.numb_of_time_series = v[3];
  return 0;
}

}  // namespace

int resfile_series_open(std::string_view file, std::string_view table_location, std::string_view table_name,
                        std::string_view group_path, result_series_handle& handle,
                        std::optional<std::int32_t> position, std::optional<std::int32_t> ipos) {
  // This runs before the needs_open test, so an open handle still takes the new position while its
  // data stay as read. A missing position and position 0 both lead to k == 0, which means no
  // selection by position.
  if (position) handle.requested_position = *position;
  const std::int32_t k = position.value_or(0);
  if (!handle.needs_open) return 0;

  // Old values go first, so that whichever way this function leaves early, `val` is empty and
  // resfile_series_value answers 0 instead of serving an earlier series.
  handle.val.release();
  const std::string series_path = join_path(group_path, handle.series_name);
  handle.exists =
      h5r_object_exists(file, trimmed(table_location)) && h5r_object_exists(file, series_path);
  if (!handle.exists) {
    // Absence is remembered as a finished open: later calls return 0 at once without looking in
    // the file again, until resfile_series_clear sets needs_open.
    handle.needs_open = false;
    return 0;
  }

  // The series' row of the info table.
  PArray<FixedText, 1> names;
  int status = 0;
  h5r_read_column_ch(file, table_location, table_name, "name_of_result", names, kResultNameWidth, status);
  if (status != 0) return status;
  std::int32_t row = 0;
  const PArray<FixedText, 1>& rows = names;
  for (std::int32_t r = 1; r <= rows.extent(1); ++r) {
    if (trimmed(rows(r)) == trimmed(handle.series_name)) {
      row = r;
      break;
    }
  }
  // A series without an info row counts as opened as well, but `exists` stays true here; the empty
  // `val` is what tells this case from a series that was read.
  if (row == 0) {
    handle.needs_open = false;
    return 0;
  }
  status = read_info_row(file, table_location, table_name, row, handle);
  if (status != 0) return status;

  PArray<std::int32_t, 1> shape;
  status = h5r_get_dataset_shape(file, series_path, "val", shape);
  if (status != 0) return status;
  if (shape.extent(1) != 3) {
    console_write_line(" Error reading data " + series_path + "/val of file " + std::string(trimmed(file)) +
                       ": not of rank 3");
    return 3;
  }
  const std::array<std::int32_t, 3> e{shape(1), shape(2), shape(3)};

  // The part of "val" to read: per dimension (count, first index).
  const bool ranged = handle.id_range.has_storage();
  // id_range is stored as (first, count) while H5SlabDim takes the count first, hence the swapped
  // arguments below. The values 5 and 3 become count 3 from index 5, that is indexes 5 to 7.
  if (ranged && handle.id_range.size() != 2) {
    console_write_line(" error in specifying id to read");
    return 1;
  }
  const H5SlabDim range = ranged ? H5SlabDim{handle.id_range(2), handle.id_range(1), true} : H5SlabDim{};
  std::array<H5SlabDim, 3> dims{H5SlabDim{e[0], 1, true}, H5SlabDim{e[1], 1, true}, H5SlabDim{e[2], 1, true}};
  bool slab = false;
  if (k == 0) {
    if (ranged) {
      dims[1] = range;
      slab = true;
    }
  } else {
    handle.read_position = k;
    const std::int32_t sel = ipos.value_or(0);
    // ipos 1 together with an id_range is refused because the position would take dimension 1 and
    // leave two dimensions, 2 and 3, that the range could apply to.
    if (!ipos || sel < 1 || sel > 3 || (ranged && sel == 1)) {
      console_write_line(" 'ipos' must be given in order to extract the correct slab");
      return 1;
    }
    dims[static_cast<std::size_t>(sel - 1)] = H5SlabDim{1, k, true};
    // The range goes to whichever of dimensions 2 and 3 the position did not take: ipos 2 puts it
    // on dimension 3, ipos 3 on dimension 2.
    if (ranged) dims[sel == 2 ? 2 : 1] = range;
    slab = true;
  }
  for (std::size_t d = 0; d < 3; ++d) {
    // The last index is start - 1 + count. With extent 10, start 8 and count 3 it is 10 and fits;
    // count 4 gives 11 and is refused. A negative position fails here too, through start < 1.
    if (dims[d].count < 0 || dims[d].start < 1 || dims[d].start - 1 + dims[d].count > e[d]) {
      console_write_line(" Error reading data " + series_path + "/val of file " + std::string(trimmed(file)) +
                         ": the part asked for lies outside the dataset");
      return 3;
    }
  }

  PArray<float, 3> values;
  if (slab) {
    h5r_set_slab({dims[0], dims[1], dims[2]});
    status = h5r_read_array<float, 3>(file, series_path, "val", values, true);
  } else {
    status = h5r_read_array<float, 3>(file, series_path, "val", values);
  }
  if (status != 0) return status;

  // Both step tables are read into locals and moved into the handle together, so a failing second
  // read cannot leave new step starts beside old counts.
  if (handle.time_series_type == kSeriesFlexible) {
    PArray<std::int32_t, 3> steps;
    PArray<std::int32_t, 2> counts;
    status = h5r_read_array<std::int32_t, 3>(file, series_path, "time_step", steps);
    if (status == 0) status = h5r_read_array<std::int32_t, 2>(file, series_path, "numb_of_time_steps", counts);
    if (status != 0) return status;
    handle.time_step = std::move(steps);
    handle.numb_of_time_steps = std::move(counts);
  }
  // The handle takes the values and is marked open as the last step. After a failed read
  // needs_open is still true, and the next call tries again.
  handle.val = std::move(values);
  handle.val_extents = {handle.val.extent(1), handle.val.extent(2), handle.val.extent(3)};
  handle.needs_open = false;
  return 0;
}

float resfile_series_value(const result_series_handle& handle, std::int32_t d,
                           std::span<const std::int32_t> hours, std::span<const std::int32_t> hour_map,
                           std::span<const std::int32_t> groups, std::int32_t period, std::int32_t u,
                           std::int32_t j, std::int32_t k) {
  const PArray<float, 3>& val = handle.val;
  if (!val.has_storage() || j < 1 || j > val.extent(2) || k < 1 || k > val.extent(3)) return 0.0F;
  const std::int32_t steps = val.extent(1);
  switch (handle.time_series_type) {
    case kSeriesWeekly:
      return u >= 1 && u <= steps ? val(u, j, k) : 0.0F;
    case kSeriesPerPeriod: {
      // The product is formed in 64 bits so that a large week index cannot overflow before the
      // range test. With d = 4, u = 3 and period = 2, base is 8 and the stored step is 10.
      const std::int64_t base = static_cast<std::int64_t>(u - 1) * d;
      if (handle.same_periods) {
        const std::int64_t i = base + period;
        return i >= 1 && i <= steps ? val(static_cast<std::int32_t>(i), j, k) : 0.0F;
      }
      // The whole stored week must be present, since the span below covers d consecutive steps.
      // For d = 4 and u = 3 that means at least 12 steps; with 11 the result is 0, not a partial
      // sum.
      if (d < 1 || base < 0 || base + d > steps) return 0.0F;
      const std::span<const float> week(&val(static_cast<std::int32_t>(base + 1), j, k),
                                        static_cast<std::size_t>(d));
      return combine_stored_periods(week, groups, hours, period, handle.type_of_collection);
    }
    case kSeriesFlexible: {
      const PArray<std::int32_t, 2>& counts = handle.numb_of_time_steps;
      const PArray<std::int32_t, 3>& starts = handle.time_step;
      if (!counts.has_storage() || !starts.has_storage() || j > counts.extent(1) || k > counts.extent(2) ||
          j > starts.extent(2) || k > starts.extent(3))
        return 0.0F;
      const std::int32_t n = counts(j, k);
      // n is the number of steps in use for this j and k, which may be less than the first extent.
      // Values and starts beyond n are left out of both spans.
      if (n < 1 || n > starts.extent(1) || n > steps) return 0.0F;
      return flexible_week_value(std::span<const float>(&val(1, j, k), static_cast<std::size_t>(n)),
                                 std::span<const std::int32_t>(&starts(1, j, k), static_cast<std::size_t>(n)), n,
                                 hour_map, period, u, handle.type_of_collection);
    }
    default:
      return 0.0F;
  }
}

float resfile_value_by_periods(bool same_periods, std::int32_t collection, std::span<const float> values,
                               std::int32_t d, std::span<const std::int32_t> groups,
                               std::span<const std::int32_t> hours, std::int32_t period, std::int32_t u) {
  const std::int64_t base = static_cast<std::int64_t>(u - 1) * d;
  if (same_periods) {
    const std::int64_t i = base + period;
    // The list is 0-based while the step number i is 1-based. This branch tests just the resulting
    // index, so the caller must keep `period` within 1..d; a larger one reaches into the following
    // week.
    return i >= 1 && i <= static_cast<std::int64_t>(values.size()) ? values[static_cast<std::size_t>(i - 1)] : 0.0F;
  }
  if (d < 1 || base < 0 || base + d > static_cast<std::int64_t>(values.size())) return 0.0F;
  return combine_stored_periods(values.subspan(static_cast<std::size_t>(base), static_cast<std::size_t>(d)), groups,
                                hours, period, collection);
}

float resfile_value_by_hours(std::int32_t collection, std::int32_t n, std::span<const std::int32_t> starts,
                             std::span<const float> values, std::span<const std::int32_t> hour_map,
                             std::int32_t period, std::int32_t u) {
  return flexible_week_value(values, starts, n, hour_map, period, u, collection);
}

bool resfile_same_ids(std::int32_t a, std::int32_t b, std::span<const std::int32_t> x,
                      std::span<const std::int32_t> y, std::span<const std::int32_t> z) {
  if (a != b) return false;
  // Two equal counts of zero or less match without a look at the lists, which may then be empty.
  if (a <= 0) return true;
  const auto n = static_cast<std::size_t>(a);
  if (x.size() < n || y.size() < n || z.size() < n) return false;
  // x and y must agree and z must be the plain numbering. With a = 3 and x = y = {1, 1, 2}, z =
  // {1, 2, 3} gives true and z = {1, 2, 2} gives false.
  for (std::size_t i = 0; i < n; ++i)
    if (x[i] != y[i] || z[i] != static_cast<std::int32_t>(i + 1)) return false;
  return true;
}

bool& resfile_same_ids_result() {
  // One flag shared by the whole process: a further resfile_same_ids_flag call overwrites it, so
  // it must be read before the next comparison.
  static bool result = false;
  return result;
}

void resfile_same_ids_flag(std::int32_t a, std::int32_t b, std::span<const std::int32_t> x,
                           std::span<const std::int32_t> y, std::span<const std::int32_t> z) {
  resfile_same_ids_result() = resfile_same_ids(a, b, x, y, z);
}

void resfile_series_free(result_series_handle& handle) {
  handle.numb_of_time_steps.release();
  handle.time_step.release();
  handle.val.release();
}

void resfile_series_clear(result_series_handle& h) {
  resfile_series_free(h);
  h.time_series_type = 0;
  h.type_of_collection = 0;
  h.numb_of_time_series = 0;
  // The timestep restarts at 1, unlike the other counters, which go to 0.
  h.timestep = 1;
  h.requested_position = 0;
  h.read_position = 0;
  h.val_extents = {0, 0, 0};
  h.file_name.clear();
  h.group_name.clear();
  h.series_name.clear();
  h.map_count = 0;
  h.JSTART = 0;
  h.JSLUTT = 0;
  h.NSIM = 0;
  h.same_periods = false;
  h.exists = false;
  h.needs_open = true;
}

void resfile_series_reset(result_series_handle& h) {
  resfile_series_clear(h);
  // Here the reset goes further than the clear: a cleared handle still narrows its next read by
  // the old id_range, whereas a reset one reads dimension 2 in full.
  h.id_range.release();
  h.map_id.release();
  h.NPENM.release();
  h.NPENM_U.release();
  h.NTIMEN.release();
  h.NTIMEN_U.release();
  h.TIMDOGN.release();
  h.TIMDOGN_U.release();
  h.KryssTilLAkkAvsn.release();
  h.identity_cross.release();
}

void resfile_series_reset_record(result_series_handle& h) {
  resfile_series_reset(h);
  h.column_position.release();
}

void resfile_series_reset_all(std::span<result_series_handle> handles) {
  for (result_series_handle& h : handles) resfile_series_reset(h);
}

}  // namespace vardolin
