// Reservoir readers of detsimres.h5: one week through a read window, or a
// range of weeks from the whole dataset.
#include "watervalues/reservoirs/reservoir_readers.hpp"

#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_column.hpp"
#include "h5/read/h5_read_layer.hpp"

#include <string>

namespace vardolin {

namespace {

constexpr std::string_view kGroup = "hydro_module_results/reservoir";
constexpr std::string_view kDataset = "val";

// JSTART as last read (the module's own state; one per process).
std::int32_t g_jstart = 0;

void read_jstart(int& status) {
  h5r_read_column_i4(kDetsimresReservoirFile, "result_description", "SimData", "JSTART", g_jstart, status);
}

// The line that names the file and the dataset of a request outside it.
int outside(std::string_view what) {
  h5r_print(std::string(" error while reading : ") + std::string(kDetsimresReservoirFile) + " " +
            std::string(kGroup) + "/" + std::string(kDataset) + " (" + std::string(what) + ")");
  return 1;
}

// The status at the end of a read: 300 when the reading layer's error flag
// is raised (the flag is cleared), else the status of the reads.
int finish(int status) { return h5r_failed() ? 300 : status; }

bool within(std::int32_t lo, std::int32_t hi, std::int32_t first, std::int32_t last) {
  return lo >= first && hi <= last;
}

}  // namespace

std::int32_t detsimres_reservoir_jstart() { return g_jstart; }

int detsimres_reservoir_week(std::int32_t m1, std::int32_t m2, std::int32_t y1, std::int32_t y2,
                             PArray<float, 2>& output, std::int32_t w) {
  const std::int32_t n = m2 - m1 + 1;
  const std::int32_t s = y2 - y1 + 1;
  int status = 0;
  read_jstart(status);
  if (status != 0) return finish(status);
  if (n < 1 || s < 1) return finish(0);
  if (!output.has_storage() || !within(m1, m2, output.lower(1), output.upper(1)) ||
      !within(y1, y2, output.lower(2), output.upper(2))) {
    return outside("output array too small");
  }
  PArray<std::int32_t, 1> shape;
  status = h5r_get_dataset_shape(kDetsimresReservoirFile, kGroup, kDataset, shape);
  if (status != 0) return finish(status);
  if (shape.size() != 3) return outside("not three dimensions");
  const std::int32_t step = w - g_jstart + 1;
  if (step < 1 || step > shape(1)) return outside("week " + std::to_string(w) + " beyond the file");
  if (m1 < 1 || m2 > shape(2)) return outside("modules beyond the file");
  if (y1 < 1 || y2 > shape(3)) return outside("simulated years beyond the file");

  h5r_set_slab({{1, step, false}, {n, m1, true}, {s, y1, true}});
  PArray<float, 2> work;
  status = h5r_read_r4_2d(kDetsimresReservoirFile, kGroup, kDataset, work, true);
  if (status == 0 && work.has_storage() && work.extent(1) == n && work.extent(2) == s) {
    for (std::int32_t i = 0; i < s; ++i) {
      for (std::int32_t k = 0; k < n; ++k) output(m1 + k, y1 + i) = work(k + 1, i + 1);
    }
  }
  work.release();
  return finish(status);
}

int detsimres_reservoir_weeks(std::int32_t m1, std::int32_t m2, std::int32_t w1, std::int32_t w2, std::int32_t y1,
                              std::int32_t y2, PArray<float, 3>& output) {
  PArray<float, 3> work;
  int status = h5r_read_r4_3d(kDetsimresReservoirFile, kGroup, kDataset, work);
  if (status == 0) read_jstart(status);
  if (status != 0) return finish(status);
  if (y2 >= y1 && m2 >= m1 && w2 >= w1) {
    if (!output.has_storage() || !within(m1, m2, output.lower(1), output.upper(1)) ||
        !within(w1, w2, output.lower(2), output.upper(2)) || !within(y1, y2, output.lower(3), output.upper(3))) {
      (void)h5r_failed();
      return outside("output array too small");
    }
    if (w1 - g_jstart + 1 < 1 || w2 - g_jstart + 1 > work.extent(1)) {
      (void)h5r_failed();
      return outside("weeks " + std::to_string(w1) + " to " + std::to_string(w2) + " beyond the file");
    }
    if (m2 - m1 + 1 > work.extent(2)) {
      (void)h5r_failed();
      return outside("modules beyond the file");
    }
    if (y2 - y1 + 1 > work.extent(3)) {
      (void)h5r_failed();
      return outside("simulated years beyond the file");
    }
    for (std::int32_t y = y1; y <= y2; ++y) {
      for (std::int32_t w = w1; w <= w2; ++w) {
        for (std::int32_t m = m1; m <= m2; ++m) {
          output(m, w, y) = work(w - g_jstart + 1, m - m1 + 1, y - y1 + 1);
        }
      }
    }
  }
  work.release();
  return finish(0);
}

}  // namespace vardolin
