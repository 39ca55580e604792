// Worker packages of the detailed results: pack, send, unpack, and the copy
// of the buffers to and from an 8-byte real array.
#include "results/detsim/detsim_packages.hpp"

#include "results/detsim/detsim_layout.hpp"
#include "results/detsim/detsim_series.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/point_send.hpp"

#include <algorithm>

namespace vardolin {
namespace {

// Returned by reference so that the unpacking can clear the flag and reset_detsimres_packages can
// set it again; one flag serves the whole process.
bool& first_unpack() {
  static bool first = true;
  return first;
}

std::vector<std::int32_t>& counters() { return detsimres_writer_state().week_counters; }

// Precondition of count_of, which indexes without a check. Year 0 has to fail here, since it would
// pass the size test and then index element -1.
bool year_known(std::int32_t year) {
  return year >= 1 && static_cast<std::size_t>(year) <= counters().size();
}

std::int32_t& count_of(std::int32_t year) { return counters()[static_cast<std::size_t>(year - 1)]; }

// `row` is 0-based and also indexes detsimres_series_table, so a buffer and its table entry are
// found with the same number.
PArray<float, 4>& buf(int row) { return detsimres_series_buffers().buffer[static_cast<std::size_t>(row)]; }

// True when the buffers hold N periods, step c and year slot y of the
// package layout.
bool buffers_hold(const WeekPackageIndex& at, std::int32_t c, std::int32_t y) {
  for (int r = 0; r < kDetsimSeriesCount; ++r) {
    const PArray<float, 4>& b = buf(r);
    // Rows of type 122 carry one value per load period and need room for N of them; the other rows
    // are read at period 1 alone.
    const bool period = detsimres_series_table()[static_cast<std::size_t>(r)].type == 122;
    if (!b.has_storage() || (period && b.extent(1) < at.N) || c < 1 || c > b.extent(2) || y < 1 ||
        y > b.extent(4))
      return false;
  }
  return true;
}

// Walks the package table for step c of year slot y: f(position, value in
// the buffers) for every value.
template <class F>
void walk_package(const WeekPackageIndex& at, std::int32_t c, std::int32_t y, F&& f) {
  // `f` receives the buffer element itself, so one walk serves both directions: packing reads it,
  // unpacking assigns to it. With A = 2, K = 3, N = 4 the area values fill positions 3 to 38, the
  // weekly module values 39 to 47 and the per-period module values 48 to 83, which equals
  // length().
  for (std::int32_t a = 1; a <= at.A; ++a) f(at.totmag(a), buf(kTOTMAG)(1, c, a, y));
  for (std::int32_t a = 1; a <= at.A; ++a) f(at.flosum(a), buf(kFLOSUM)(1, c, a, y));
  // The order of these rows must follow the q numbering of area_period; the two lists below are
  // tied to module_value and module_period in the same way.
  const std::array<int, 4> area_rows = {kPRSUM, kFORSUM, kQPUMP, kELSPUMP};
  for (int q = 0; q < 4; ++q)
    for (std::int32_t a = 1; a <= at.A; ++a)
      for (std::int32_t j = 1; j <= at.N; ++j) f(at.area_period(q, j, a), buf(area_rows[q])(j, c, a, y));
  const std::array<int, 3> module_rows = {kM, kFlom, kTilsig};
  for (int q = 0; q < 3; ++q)
    for (std::int32_t m = 1; m <= at.K; ++m) f(at.module_value(q, m), buf(module_rows[q])(1, c, m, y));
  const std::array<int, 3> period_rows = {kPN, kQT, kQFOR};
  for (int q = 0; q < 3; ++q)
    for (std::int32_t m = 1; m <= at.K; ++m)
      for (std::int32_t j = 1; j <= at.N; ++j) f(at.module_period(q, j, m), buf(period_rows[q])(j, c, m, y));
}

// The parts of the buffer array in order: row, periods per week (1 or N).
struct ArrayPart {
  int row;
  bool period;
};
// Both copy directions and the length count run through this table, so its order is the array's
// format: an array must be read back with the order it was filled with.
constexpr std::array<ArrayPart, kDetsimSeriesCount> kArrayParts = {{{kTOTMAG, false},
                                                                   {kFLOSUM, false},
                                                                   {kPRSUM, true},
                                                                   {kFORSUM, true},
                                                                   {kQPUMP, true},
                                                                   {kELSPUMP, true},
                                                                   {kM, false},
                                                                   {kFlom, false},
                                                                   {kTilsig, false},
                                                                   {kPN, true},
                                                                   {kQT, true},
                                                                   {kQFOR, true}}};

// Values of the buffer array, or -1 when the shape exceeds the buffers.
std::int64_t array_length(std::int32_t N, std::int32_t W, std::int32_t n) {
  if (N < 0 || W < 0 || n < 0) return -1;
  std::int64_t total = 0;
  for (const ArrayPart& p : kArrayParts) {
    const PArray<float, 4>& b = buf(p.row);
    const bool module = detsimres_series_table()[static_cast<std::size_t>(p.row)].module;
    const std::int32_t cols = module ? n : 1;
    const std::int32_t per = p.period ? N : 1;
    // An empty part needs no buffer behind it: n = 0 skips the module rows, and W = 0 gives a
    // total of 0, a valid copy of nothing.
    if (std::int64_t{per} * W * cols == 0) continue;
    if (!b.has_storage() || b.extent(1) < per || b.extent(2) < W || b.extent(3) < cols || b.extent(4) < 1)
      return -1;
    // For N = 2, W = 3, n = 4 the area parts give 2 x 3 + 4 x 6 = 30 values and the module parts 3
    // x 12 + 3 x 24 = 108, together 138.
    total += std::int64_t{per} * W * cols;
  }
  return total;
}

// Copies every part between the buffers and the array (to_array true: into
// the array) from position P.
template <class A>
void copy_parts(std::int32_t N, std::int32_t W, std::int32_t n, std::int64_t& P, A& array, bool to_array) {
  for (const ArrayPart& p : kArrayParts) {
    PArray<float, 4>& b = buf(p.row);
    const bool module = detsimres_series_table()[static_cast<std::size_t>(p.row)].module;
    const std::int32_t cols = module ? n : 1;
    const std::int32_t per = p.period ? N : 1;
    // Load period varies fastest, then week, then area or module; `P` belongs to the caller and
    // moves on by one per value, across all parts.
    for (std::int32_t i = 1; i <= cols; ++i)
      for (std::int32_t w = 1; w <= W; ++w)
        for (std::int32_t j = 1; j <= per; ++j) {
          auto& slot = array[static_cast<std::size_t>(P - 1)];
          // The element type picks the direction at compile time: a const array can't be assigned
          // to, so it fills the buffers and `to_array` isn't consulted. Values that came from the
          // buffers survive the trip through double unchanged.
          if constexpr (std::is_const_v<std::remove_reference_t<decltype(slot)>>) {
            b(j, w, i, 1) = static_cast<float>(slot);
          } else {
            if (to_array) slot = static_cast<double>(b(j, w, i, 1));
          }
          ++P;
        }
  }
}

}  // namespace

// Worked in 64 bits so that the caller can compare the result with the MPI limit before narrowing.
// Multiplier 100, offset 1, year 3, week 5 give (3 + 2 - 1) x 100 + 1 + 5 = 406. For a fixed
// offset, tags stay distinct while the week numbers span less than the multiplier.
std::int64_t detsimres_package_tag(std::int32_t multiplier, std::int32_t offset, std::int32_t year,
                                   std::int32_t week) {
  return (std::int64_t{year} + 2 * std::int64_t{offset} - 1) * multiplier + offset + week;
}

WeekPackageIndex detsimres_package_layout() {
  const PArray<float, 4>& area = buf(kTOTMAG);
  const PArray<float, 4>& module = buf(kM);
  // Buffers without storage count as 0 areas or modules, so the layout can be asked for before
  // allocation.
  return WeekPackageIndex{area.has_storage() ? area.extent(3) : 0, module.has_storage() ? module.extent(3) : 0,
                          detsimres_writer_state().NPENM};
}

int detsimres_pack_week_package(std::span<float> package, std::int32_t year, std::int32_t week) {
  const WeekPackageIndex at = detsimres_package_layout();
  if (!year_known(year)) return kPackageRefused;
  const std::int32_t c = count_of(year);
  // Everything is checked before the first write, which keeps package, buffers and count untouched
  // on refusal.
  if (c < 1 || !buffers_hold(at, c, 1) || static_cast<std::int64_t>(package.size()) < at.length())
    return kPackageRefused;
  package[0] = static_cast<float>(year);
  package[1] = static_cast<float>(week);
  walk_package(at, c, 1, [&package](std::int64_t pos, float value) { package[static_cast<std::size_t>(pos - 1)] = value; });
  // Has to follow the walk, which reads the values cleared here. With the count back at 0, the
  // year starts again at step 1.
  detsimres_clear_year_slot(at.N, c, 1, at.A, at.K);
  count_of(year) = 0;
  return 0;
}

int detsimres_send_week_package(std::int32_t count, std::span<float> package, std::int32_t multiplier,
                                std::int32_t offset, std::int32_t year, std::int32_t week, int destination,
                                bool buffered) {
  const std::int64_t tag = detsimres_package_tag(multiplier, offset, year, week);
  // Tested ahead of packing because packing empties the buffers; a refusal for the tag or the
  // count must leave the week in place.
  if (count < 0 || static_cast<std::size_t>(count) > package.size() || tag < 0 || tag > mpi_tag_upper_bound())
    return kPackageRefused;
  // From here on the week's values exist in `package` alone; status 3 doesn't put them back into
  // the buffers.
  if (const int st = detsimres_pack_week_package(package, year, week); st != 0) return st;
  const int rc = mpi_send_reals(std::span<const float>(package.data(), static_cast<std::size_t>(count)),
                                destination, static_cast<int>(tag), buffered);
  if (rc == 0) return 0;
  (void)write_line(6, " Error sending MPI-package to master");
  (void)write_line(6, " Package containing DETSIMRES-Results");
  (void)write_line(6, " from simulation");
  (void)write_line(6, list_line(" week: ", week));
  (void)write_line(6, list_line(" year: ", year));
  return kPackageSendFailed;
}

int detsimres_unpack_week_package(std::span<const float> package, std::int32_t n, std::int32_t year_slot,
                                  std::optional<std::span<float>> reservoir_out) {
  const DetsimresWriterState& w = detsimres_writer_state();
  const DetsimresLayoutSet& set = detsimres_description_cache().A;
  // Must come before the layout is taken, since areas and modules are read from the extents of the
  // allocated buffers.
  if (first_unpack()) {
    first_unpack() = false;
    detsimres_alloc_buffers(w.NPENM, detsimres_week_count(), set.modules, set.areas, w.year_slots);
  }
  const WeekPackageIndex at = detsimres_package_layout();
  if (static_cast<std::int64_t>(package.size()) < at.length() || package.size() < 2) return kPackageRefused;
  const auto year = static_cast<std::int32_t>(package[0]);
  const auto week = static_cast<std::int32_t>(package[1]);
  if (!year_known(year)) return kPackageRefused;
  // Steps are filled in order of arrival, not by week number: with a count of 2 the package goes
  // to step 3, whatever week it carries.
  const std::int32_t c = count_of(year) + 1;
  if (c > detsimres_week_count() || !buffers_hold(at, c, year_slot)) return kPackageRefused;
  // Raised after the last check, so a refused package doesn't use up a step.
  count_of(year) = c;
  walk_package(at, c, year_slot,
               [&package](std::int64_t pos, float& value) { value = package[static_cast<std::size_t>(pos - 1)]; });
  int status = 0;
  detsimres_write_series(year, week, year_slot, set.modules, 1, set.modules, set.areas, 1, set.areas, status);
  if (status == 0 && reservoir_out) {
    const PArray<float, 4>& M = buf(kM);
    const std::int64_t per_slot = std::int64_t{M.extent(2)} * M.extent(3);
    // The smallest of the three bounds wins, so neither the slot nor the output is overrun; a
    // negative `n` copies nothing.
    const std::int64_t count = std::min<std::int64_t>({n, per_slot, static_cast<std::int64_t>(reservoir_out->size())});
    // Year slots lie one after another: with 52 weeks and 10 modules a slot has 520 values, and
    // slot 2 starts 520 values in.
    const float* slot = M.data() + per_slot * (year_slot - 1);
    if (count > 0) std::copy_n(slot, count, reservoir_out->begin());
  }
  return status;
}

int detsimres_buffers_to_array(std::int32_t N, std::int32_t first_week, std::int32_t last_week, std::int32_t n,
                               std::int64_t& P, std::span<double> array) {
  // Both end weeks count: weeks 5 to 8 give W = 4.
  const std::int32_t W = last_week - first_week + 1;
  const std::int64_t total = array_length(N, W, n);
  // `P` is 1-based, so P - 1 values lie ahead of the copy and the array needs P - 1 + total.
  if (total < 0 || P < 1 || static_cast<std::int64_t>(array.size()) < P - 1 + total) return kPackageRefused;
  copy_parts(N, W, n, P, array, true);
  // The counts restart for all years, while the buffer values themselves stay as they are.
  std::fill(counters().begin(), counters().end(), 0);
  return 0;
}

int detsimres_buffers_from_array(std::int32_t N, std::int32_t first_week, std::int32_t last_week, std::int32_t n,
                                 std::int64_t& P, std::span<const double> array) {
  const std::int32_t W = last_week - first_week + 1;
  const std::int64_t total = array_length(N, W, n);
  if (total < 0 || P < 1 || static_cast<std::int64_t>(array.size()) < P - 1 + total) return kPackageRefused;
  copy_parts(N, W, n, P, array, false);
  // All years get the count W, although the values went into year slot 1.
  std::fill(counters().begin(), counters().end(), W);
  return 0;
}

// The next unpacking then calls the buffer allocation again.
void reset_detsimres_packages() { first_unpack() = true; }

}  // namespace vardolin
