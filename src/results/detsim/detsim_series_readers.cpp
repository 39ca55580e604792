// Readers of the module series of the detailed result files.
#include "results/detsim/detsim_series_readers.hpp"

#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_dataset.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "results/detsim/detsim_readers.hpp"
#include "results/detsim/detsim_series.hpp"
#include "results/detsim/detsim_week_reader.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>

namespace vardolin {
namespace {

// Copies module series out of a result file and turns the stored step-first order into
// module-first arrays, either whole or one week at a time. A whole-series read checks the stored
// extents, fills a local handle, copies from it and resets it, so it leaves no handle open. The
// reservoir read instead keeps the full array of the last file read and serves later weeks from
// it. The handles in g_handles are the same ones the week reader works on, so opening or resetting
// them here changes what that reader finds.
constexpr std::string_view kModuleGroup = "hydro_module_results";
constexpr std::string_view kInfoPath = "result_description/time_series_info";

// Rows of the writers' descriptor table for reader codes 1..12.
constexpr std::array<DetsimSeries, kDetsimCodeCount> kCodeRows = {kTOTMAG, kQPUMP, kFLOSUM, kFORSUM, kPRSUM, kELSPUMP,
                                                                  kM,      kPN,    kQT,     kQFOR,   kTilsig, kFlom};

DetsimresSeriesHandles g_handles;

// The reservoir cache: the values of "reservoir" and the file they came from.
struct ReservoirCache {
  // Indexed (step, module, year) as stored; replaced together with the file name, so the two stay
  // a pair.
  PArray<float, 3> val;
  std::string file;  // empty: nothing read yet
};
ReservoirCache g_reservoir;

// One reader for the weekly (np = 1, rank 3) and the per-period (rank 4)
// shape of a module series.
template <int R>
int read_module_series(const std::string& file, std::string_view series, std::int32_t nm, std::int32_t np,
                       std::int32_t w1, std::int32_t w2, std::int32_t ny, PArray<float, R>& out,
                       std::optional<std::int32_t> year) {
  static_assert(R == 3 || R == 4);
  const std::string path = std::string(kModuleGroup) + "/" + std::string(trimmed(series));
  PArray<std::int32_t, 1> shape;
  int status = h5r_get_dataset_shape(file, path, "val", shape);
  if (status != 0) return status;
  // The product is formed in 64 bits, so a large np cannot wrap into a false match. Weeks 1..52
  // with np = 3 expect 156 steps.
  const std::array<std::int64_t, 3> expected = {std::int64_t{w2 - w1 + 1} * np, nm, ny};
  bool differs = false;
  for (int d = 1; d <= 3; ++d) {
    // A dimension the dataset lacks counts as 0, so it is reported as a mismatch instead of being
    // indexed.
    const std::int64_t stored = d <= shape.size() ? shape(d) : 0;
    if (stored == expected[static_cast<std::size_t>(d - 1)]) continue;
    differs = true;
    h5r_print(list_line(" error in dimension " + std::to_string(d) + ": ", stored,
                        expected[static_cast<std::size_t>(d - 1)]));
  }
  // The loop looks at three dimensions only; this catches a dataset of higher rank whose first
  // three extents happen to match.
  if (shape.size() != 3) differs = true;
  if (differs || nm < 0 || np < 1 || w2 < w1 || ny < 0) {
    h5r_print(list_line(" error reading: ", file));
    h5r_print(list_line("      variable: ", path));
    return 1;
  }
  // Refused without a message, unlike a mismatch of extents.
  if (year && (*year < 1 || *year > ny)) return 1;
  DetsimresSeriesHandle h;
  h.name = std::string(trimmed(series));
  (void)detsimres_series_open(file, kInfoPath, kModuleGroup, kModuleGroup, h, year,
                              year ? std::optional<int>(3) : std::nullopt);
  // With a year given the handle holds that year alone, at index 1, so the copy loops run over a
  // single year.
  const std::int32_t Y = year ? 1 : ny;
  const std::int32_t steps = (w2 - w1 + 1) * np;
  // The status of the open is discarded above; the extents the handle really holds decide whether
  // the copy may run. This must precede allocation, so that a failure leaves out unallocated.
  if (!h.val.has_storage() || h.val.extent(1) != steps || h.val.extent(2) != nm || h.val.extent(3) != Y) {
    detsimres_series_reset(h);
    return 1;
  }
  if constexpr (R == 3) {
    out.allocate_bounds({1, w1, 1}, {nm, w2, Y});
    for (std::int32_t y = 1; y <= Y; ++y)
      for (std::int32_t w = w1; w <= w2; ++w)
        for (std::int32_t m = 1; m <= nm; ++m) out(m, w, y) = h.val(w - w1 + 1, m, y);
  } else {
    // Periods lie consecutively within a week: with w1 = 1 and np = 3, week 2 period 1 is step (2
    // - 1) * 3 + 1 = 4.
    out.allocate_bounds({1, 1, w1, 1}, {nm, np, w2, Y});
    for (std::int32_t y = 1; y <= Y; ++y)
      for (std::int32_t w = w1; w <= w2; ++w)
        for (std::int32_t p = 1; p <= np; ++p)
          for (std::int32_t m = 1; m <= nm; ++m) out(m, p, w, y) = h.val((w - w1) * np + p, m, y);
  }
  detsimres_series_reset(h);
  return 0;
}

}  // namespace

DetsimresSeriesHandles& detsimres_series_handles() { return g_handles; }

// Goes through kCodeRows because the descriptor table has its own row order: code 8 takes entry 7,
// which is kPN.
std::string_view detsimres_code_group(int code) {
  if (code < 1 || code > kDetsimCodeCount) return {};
  return detsimres_series_table()[kCodeRows[static_cast<std::size_t>(code - 1)]].group;
}

std::string_view detsimres_code_series(int code) {
  if (code < 1 || code > kDetsimCodeCount) return {};
  return detsimres_series_table()[kCodeRows[static_cast<std::size_t>(code - 1)]].name;
}

// Leaves the held year of the week reader alone; detsimres_reset_series_handles() is the one that
// clears it too.
void reset_detsimres_series_readers() {
  for (DetsimresSeriesHandle& h : g_handles) detsimres_series_reset(h);
  g_reservoir = ReservoirCache{};
}

// With np = 1 the expected step count is simply the number of weeks.
int detsimres_read_module_series(const std::string& file, std::string_view series, std::int32_t nm, std::int32_t w1,
                                 std::int32_t w2, std::int32_t ny, PArray<float, 3>& out,
                                 std::optional<std::int32_t> year) {
  return read_module_series<3>(file, series, nm, 1, w1, w2, ny, out, year);
}

int detsimres_read_module_series_by_period(const std::string& file, std::string_view series, std::int32_t nm,
                                           std::int32_t np, std::int32_t w1, std::int32_t w2, std::int32_t ny,
                                           PArray<float, 4>& out, std::optional<std::int32_t> year) {
  return read_module_series<4>(file, series, nm, np, w1, w2, ny, out, year);
}

void detsimres_read_reservoir(std::string_view key, std::int32_t week, std::int32_t year, std::span<float> values,
                              int& status) {
  DetsimresReaderState& state = detsimres_reader_state();
  if (trimmed(key) == "MAG") {
    const std::string file = detsimres_reader_path(state.kind);
    const std::string path = std::string(kModuleGroup) + "/reservoir";
    // Week numbers start at JSTART while stored steps start at 1: with JSTART = 5, week 7 is step
    // 3.
    const std::int32_t JSTART = detsimres_reader_cache().JSTART;
    const auto n = static_cast<std::int64_t>(values.size());
    auto refuse = [&] {
      h5r_print(" error while reading : " + std::string(trimmed(file)) + " " + path + " val");
      status = 1;
    };
    if (g_reservoir.file != file) {
      PArray<std::int32_t, 1> shape;
      status = h5r_get_dataset_shape(file, path, "val", shape);
      if (status != 0) {
        status = 1;
        return;
      }
      // Tested on the extents alone, before the whole array is read. The rank test comes first
      // because the later terms index shape(1) to shape(3).
      if (shape.size() != 3 || n > shape(2) || week - JSTART + 1 > shape(1) || week < JSTART || year < 1 ||
          year > shape(3)) {
        refuse();
        return;
      }
      PArray<float, 3> val;
      const int s = h5r_read_r4_3d(file, path, "val", val);
      if (s != 0) state.read_status = s;
      if (s == 0) {
        // The cache is replaced only after a successful read, and the name is set along with the
        // values; a name without its values would turn later calls into false hits.
        g_reservoir.val = std::move(val);
        g_reservoir.file = file;
      }
    }
    const PArray<float, 3>& v = g_reservoir.val;
    const std::int32_t step = week - JSTART + 1;
    // Repeated here because a cache hit skips the extent checks above, and each call brings its
    // own week, year and module count.
    if (v.has_storage() && step >= 1 && step <= v.extent(1) && n <= v.extent(2) && year >= 1 &&
        year <= v.extent(3)) {
      for (std::int32_t m = 1; m <= n; ++m) values[static_cast<std::size_t>(m - 1)] = v(step, m, year);
    } else if (v.has_storage()) {
      refuse();
      return;
    }
  }
  // This function sets the shared read status but never clears it, so an earlier failure turns
  // later calls into status 1 even when values were copied.
  if (state.read_status != 0) status = 1;
}

std::array<std::int32_t, kDetsimCodeCount> detsimres_open_module_series(std::span<const std::int32_t> codes,
                                                                        std::array<std::int32_t, 2> selection,
                                                                        std::int32_t year,
                                                                        const DetsimresLayoutIds& layout,
                                                                        std::int32_t first_week,
                                                                        std::int32_t last_week) {
  std::array<std::int32_t, kDetsimCodeCount> counts{};
  // A code listed twice is counted twice, but its series is opened at most once below.
  for (const std::int32_t c : codes)
    if (c >= 7 && c <= 12) ++counts[static_cast<std::size_t>(c - 1)];
  const std::string file = detsimres_reader_path(detsimres_reader_state().kind);
  for (int c = 7; c <= 12; ++c) {
    if (counts[static_cast<std::size_t>(c - 1)] == 0) continue;
    DetsimresSeriesHandle& h = g_handles[static_cast<std::size_t>(c - 1)];
    // A handle that already has a name keeps it.
    if (h.name.empty()) h.name = std::string(detsimres_code_series(c));
    h.selection = {selection[0], selection[1]};
    if (year == 0) {
      (void)detsimres_series_open(file, kInfoPath, kModuleGroup, kModuleGroup, h);
    } else if (year != h.selected_year) {
      // The handle may still hold another year, so the flag is raised to ask for a new read; the 3
      // names the year dimension from which one slab is taken.
      h.read_pending = true;
      (void)detsimres_series_open(file, kInfoPath, kModuleGroup, kModuleGroup, h, year, 3);
    }
    // Weeks and layout flag are refreshed for each requested handle, even when the held year made
    // an open unnecessary.
    h.first_week = first_week;
    h.last_week = last_week;
    h.same_layout = resfile_same_ids(layout.n1, layout.n2, layout.list1, layout.list2, layout.map);
  }
  return counts;
}

// The held year has to go with the handles: while it is set, detsimres_convert() takes its load
// periods, description and caches as current.
void detsimres_reset_series_handles() {
  for (DetsimresSeriesHandle& h : g_handles) detsimres_series_reset(h);
  detsimres_release_held_year();
}

void detsimres_put_vector3(std::int32_t i, std::int32_t j, std::int32_t d1, std::int32_t d2,
                           std::span<const float> values, std::span<float> array) {
  if (i < 1 || i > d1 || j < 1 || j > d2) return;
  for (std::size_t k = 0; k < values.size(); ++k) {
    // Column-major offset from 1-based i and j: with i = 2, j = 1, d1 = 3 and d2 = 4, values[0]
    // goes to offset 1 and values[1] to 1 + 3 * 4 = 13.
    const std::size_t at = static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(d1) *
                           (static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(d2) * k);
    // The offset does not fall as k rises, so the first one past the end finishes the copy.
    if (at >= array.size()) return;
    array[at] = values[k];
  }
}

}  // namespace vardolin
