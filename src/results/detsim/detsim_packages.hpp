// Worker packages of the detailed results: one week of one simulated year of
// the accumulation buffers (detsim_series.hpp) packed into 4-byte reals and
// sent to the master, laid into the master's buffers (which writes the year
// once complete), and the copy of the whole buffers of the one-area layout to
// and from an 8-byte real array. No run calls these routines.
//
// State: the unpacking's first-use flag (reset_detsimres_packages for
// tests); everything else is the buffers' and the layout's.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vardolin {

// Positions in a week package (A areas, K modules, N load periods),
// 1-based: year, week, the area values and the module values; within a
// per-period block the load period varies fastest.
struct WeekPackageIndex {
  std::int32_t A = 0;
  std::int32_t K = 0;
  std::int32_t N = 0;

  static constexpr std::int64_t year() { return 1; }
  static constexpr std::int64_t week() { return 2; }
  std::int64_t totmag(int a) const { return 2 + a; }
  std::int64_t flosum(int a) const { return 2 + std::int64_t{A} + a; }
  // q = 0 PRSUM, 1 FORSUM, 2 QPUMP, 3 ELSPUMP.
  std::int64_t area_period(int q, int j, int a) const {
    return 2 + 2 * std::int64_t{A} + std::int64_t{q} * A * N + std::int64_t{a - 1} * N + j;
  }
  // q = 0 M, 1 Flom, 2 Tilsig.
  std::int64_t module_value(int q, int m) const { return module_base() + std::int64_t{q} * K + m; }
  // q = 0 PN, 1 QT, 2 QFOR.
  std::int64_t module_period(int q, int j, int m) const {
    return module_base() + 3 * std::int64_t{K} + std::int64_t{q} * K * N + std::int64_t{m - 1} * N + j;
  }
  // L = 2 + A (4N + 2) + K (3N + 3).
  std::int64_t length() const { return 2 + std::int64_t{A} * (4 * N + 2) + std::int64_t{K} * (3 * N + 3); }

 private:
  std::int64_t module_base() const { return 2 + 2 * std::int64_t{A} + 4 * std::int64_t{A} * N; }
};

// Statuses of the package routines: 2 refused (nothing sent, stored or
// copied), 3 the send failed (reported on the console).
inline constexpr int kPackageRefused = 2;
inline constexpr int kPackageSendFailed = 3;

// The message tag of a week package: (year + 2 offset - 1) multiplier +
// offset + week.
[[nodiscard]] std::int64_t detsimres_package_tag(std::int32_t multiplier, std::int32_t offset, std::int32_t year,
                                                 std::int32_t week);

// The package layout of the current buffers (areas and modules as the
// buffers hold them, N = NPENM of the writer state).
[[nodiscard]] WeekPackageIndex detsimres_package_layout();

// Packs step count(year) of year slot 1 into `package` (year and week at
// 1 and 2), then clears weeks 1..count(year) of year slot 1 and sets
// count(year) to 0. Returns 0, or 2 with nothing changed when the year is
// outside the counters, count(year) is 0 or beyond the buffers, there are
// no buffers, or the package is shorter than its length.
[[nodiscard]] int detsimres_pack_week_package(std::span<float> package, std::int32_t year, std::int32_t week);

// Packs as above and sends the first `count` values (count at most the
// package's size) to `destination` with the package tag, by the buffered
// send when `buffered` is true. Returns 0, 2 (refused, nothing sent) or 3
// after the console lines of a failed send (" Error sending MPI-package to
// master", ...).
[[nodiscard]] int detsimres_send_week_package(std::int32_t count, std::span<float> package, std::int32_t multiplier,
                                              std::int32_t offset, std::int32_t year, std::int32_t week,
                                              int destination, bool buffered);

// Lays a received package into step ++count(year) of `year_slot` and has
// detsimres_write_series write the year when it is complete (W weeks or the
// last week); with the first call of the run the buffers are allocated for
// the area layout. With `reservoir_out` given and the write status 0, its
// first n values get year slot `year_slot` of the module reservoir buffer
// (week fastest, then module). Returns the write status (0 or 1), or 2 with
// nothing stored when the package is short, its year is outside the
// counters, the year already holds W weeks or the slot is outside the
// buffers.
[[nodiscard]] int detsimres_unpack_week_package(std::span<const float> package, std::int32_t n,
                                                std::int32_t year_slot,
                                                std::optional<std::span<float>> reservoir_out = std::nullopt);

// Copies the buffers of year slot 1 and area 1 (weeks first..last, N load
// periods, n modules) into `array` from position P (1-based; advanced past
// the last value written): TOTMAG, FLOSUM (W' each), PRSUM, FORSUM, QPUMP,
// ELSPUMP (N W' each), M, Flom, Tilsig (W' n each), PN, QT, QFOR (N W' n
// each), each in the buffer's order. Then every year's count becomes 0.
// Returns 0, or 2 with nothing copied (P unchanged) when the array is
// short, P < 1 or the shape exceeds the buffers.
[[nodiscard]] int detsimres_buffers_to_array(std::int32_t N, std::int32_t first_week, std::int32_t last_week,
                                             std::int32_t n, std::int64_t& P, std::span<double> array);

// The reverse copy (values converted to 4-byte reals); afterwards every
// year's count is W' = last - first + 1. Same statuses.
[[nodiscard]] int detsimres_buffers_from_array(std::int32_t N, std::int32_t first_week, std::int32_t last_week,
                                               std::int32_t n, std::int64_t& P, std::span<const double> array);

// Tests: the unpacking's first-use flag back to true.
void reset_detsimres_packages();

}  // namespace vardolin
