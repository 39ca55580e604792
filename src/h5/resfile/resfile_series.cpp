// Result series datasets.
#include "h5/resfile/resfile_series.hpp"

#include "h5/resfile/resfile.hpp"
#include "h5/write/h5_write_layer.hpp"

#include <algorithm>

namespace vardolin {

namespace {

// Writes result series as datasets below a path joined from the group and series names. Both
// writers check the element counts before the first write, so a refused call writes no dataset.
// resfile_write_series passes on the caller's array or a reshaped copy, while
// resfile_write_flexible_series first packs its arrays down to the steps in use. Failures reach
// the caller through the error flag, which both writers reset on entry and set from resfile_error
// after writing.
std::string_view trimmed_right(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

// Negative extents count as 0. The cast makes the whole product 64-bit: 2000 x 2000 x 2000 is
// 8,000,000,000, too large for a 32-bit int.
std::int64_t product(int t, int a, int b) {
  return static_cast<std::int64_t>(std::max(t, 0)) * std::max(a, 0) * std::max(b, 0);
}

// The array as T x A x B: itself when it has those extents, else a copy of
// its elements (which must number T*A*B) in array order.
const PArray<float, 3>* shaped(const PArray<float, 3>& values, int t, int a, int b, PArray<float, 3>& copy) {
  if (values.has_storage() && values.extent(1) == t && values.extent(2) == a && values.extent(3) == b) {
    return &values;
  }
  // Only the count has to match: for 2 x 3 x 4 any array of 24 elements is accepted. A null result
  // tells the caller to refuse.
  if (values.size() != product(t, a, b)) return nullptr;
  copy.allocate_extents({t, a, b});
  std::copy(values.begin(), values.end(), copy.begin());
  // The pointer refers to the caller's `copy`, which must therefore outlive its use.
  return &copy;
}

void refuse(int& error) {
  resfile_status() = kH5wRefused;
  error = 1;
}

}  // namespace

std::string resfile_series_path(std::string_view group, std::string_view series, bool point_is_root) {
  const std::string_view g = trimmed_right(group);
  const std::string_view s = trimmed_right(series);
  // With point_is_root, "." and "TOTMAG" give "TOTMAG"; without it they give "./TOTMAG".
  std::string path = point_is_root && g == "." ? std::string(s) : std::string(g) + "/" + std::string(s);
  // The cut falls on the joined path, so a long group shortens the series name: after 95
  // characters and the slash, 4 remain for it.
  if (path.size() > kSeriesPathWidth) path.resize(kSeriesPathWidth);
  return path;
}

void resfile_write_series(std::string_view file, std::string_view group, std::string_view series, int t, int a,
                          int b, const PArray<float, 3>& values, bool part, const dims_list* extents,
                          const dims_list* counts, const dims_list* starts, attr_dict* dict, int& error) {
  error = 0;
  const std::string path = resfile_series_path(group, series, true);
  PArray<float, 3> copy;
  const PArray<float, 3>* data = shaped(values, t, a, b, copy);
  if (data == nullptr) {
    refuse(error);
    return;
  }
  if (part) {
    resfile_write_real_3d(1, file, path, "val", *data, extents, counts, starts, dict);
    // The write takes the dictionary as const and only queues its pairs, so it is emptied here,
    // whether or not the write succeeded.
    if (dict != nullptr) attr_dict_clear(*dict);
  } else {
    resfile_write_real_3d(1, file, path, "val", *data);
  }
  if (resfile_error()) error = 1;
}

void resfile_write_flexible_series(std::string_view file, std::string_view group, std::string_view series, int t,
                                   int a, int b, const PArray<std::int32_t, 2>& numb_of_time_steps,
                                   const PArray<float, 3>& values, const PArray<std::int32_t, 3>& time_step,
                                   int& error) {
  error = 0;
  const int na = std::max(a, 0);
  const int nb = std::max(b, 0);
  const int nt = std::max(t, 0);
  // The copy loop below indexes raw storage without bounds checks and relies on these counts.
  if (numb_of_time_steps.size() != product(1, na, nb) || values.size() != product(nt, na, nb) ||
      time_step.size() != product(nt, na, nb)) {
    refuse(error);
    return;
  }
  // The steps used are the largest count of any column; a count above the
  // declared maximum would take rows the arrays do not hold.
  int g = 0;
  // Starting from 0 ignores negative counts; counts of 3, 1, 0 and 2 give g = 3.
  for (const std::int32_t n : numb_of_time_steps) g = std::max(g, n);
  if (g > nt) {
    refuse(error);
    return;
  }
  const std::string path = resfile_series_path(group, series, false);

  PArray<std::int32_t, 2> steps;
  // The input may have another shape with the same element count, so it is copied into na x nb.
  steps.allocate_extents({na, nb});
  std::copy(numb_of_time_steps.begin(), numb_of_time_steps.end(), steps.begin());
  // The first g rows of each column of the T-deep arrays, in array order.
  PArray<std::int32_t, 3> hours;
  PArray<float, 3> val;
  hours.allocate_extents({g, na, nb});
  val.allocate_extents({g, na, nb});
  // The first index runs fastest, so a column is contiguous: nt values apart in the source, g in
  // the target. With nt = 5 and g = 2, column 3 copies elements 15 and 16 to 6 and 7.
  for (std::int64_t col = 0; col < static_cast<std::int64_t>(na) * nb; ++col) {
    for (int row = 0; row < g; ++row) {
      hours.data()[col * g + row] = time_step.data()[col * nt + row];
      val.data()[col * g + row] = values.data()[col * nt + row];
    }
  }
  resfile_write_int_2d(1, file, path, "numb_of_time_steps", steps);
  resfile_write_int_3d(1, file, path, "time_step", hours);
  resfile_write_real_3d(1, file, path, "val", val);
  if (resfile_error()) error = 1;
}

}  // namespace vardolin
