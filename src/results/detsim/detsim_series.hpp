// Week-block accumulation and series writing of the detailed result files:
// the twelve series of area_results and hydro_module_results, their one
// descriptor table, the accumulation buffers that each week block is laid
// into, and the writer that puts a block of W weeks of one simulated year
// into every series' `val` as one hyperslab.
//
// Owner of the state: this module (buffers, flags, work arrays), one record
// per process, single-threaded; tests call reset_detsimres_series(). The
// layout (weeks, NSIM, NPENM, areas, the week counters, W) is read from
// detsim_layout.hpp; the result time resolution from resseries_buffers().
#pragma once

#include "results/detsim/detsim_layout.hpp"
#include "util/arrays/parray.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace vardolin {

// Statuses of the block writer: 1 a write of the result-file layer failed
// (or the result time resolution does not fit the file's load periods);
// 2 a block was refused and not stored (a simulated year outside 1..NSIM, a
// step beyond W, a second year while W > 1 and the first is incomplete, a
// block shorter than the layout, no buffers in the SES layout).
inline constexpr int kDetsimWriteFailed = 1;
inline constexpr int kDetsimBlockRefused = 2;

// One series of a detailed result file.
struct DetsimSeriesRow {
  std::string_view group;     // area_results or hydro_module_results
  std::string_view name;      // series name (its group below the result group)
  std::string_view variable;  // model variable ("Modelvariabel")
  std::string_view label;     // "Strelvik"
  std::string_view unit;
  std::int32_t type;          // 123 weekly, 122 per load period
  std::int32_t collection;    // 1 accumulate, 2 mean
  bool spread;                // per-period values spread over the steps by their share
  std::int32_t number;        // series number
  bool module;                // a module series (else an area series)
};

// Rows of the table, in its order (the order of the descriptors).
enum DetsimSeries : int {
  kTOTMAG, kFLOSUM, kPRSUM, kFORSUM, kQPUMP, kELSPUMP, kM, kFlom, kTilsig, kPN, kQT, kQFOR, kDetsimSeriesCount
};

// The descriptor table of the twelve series.
const std::array<DetsimSeriesRow, kDetsimSeriesCount>& detsimres_series_table();

// The accumulation buffers, one per row of the table, each (P, W, C, Y):
// P = NPENM for per-period series and 1 for weekly ones, W weeks of the
// block, C columns (areas or modules), Y year slots.
struct DetsimresSeriesBuffers {
  std::array<PArray<float, 4>, kDetsimSeriesCount> buffer;
};

DetsimresSeriesBuffers& detsimres_series_buffers();

// Tests and a new run: buffers, flags, the SES set-up and the work arrays
// back to their start (nothing allocated, first-write flag true).
void reset_detsimres_series();

// Frees and allocates the twelve buffers with N periods, W weeks, K module
// and A area columns, Y year slots, every value 0 (negative counts as 0).
void detsimres_alloc_buffers(std::int32_t N, std::int32_t W, std::int32_t K, std::int32_t A, std::int32_t Y);

// Sets weeks 1..cnt of the first `area_items` area columns and
// `module_items` module columns of year slot `year_slot` of every buffer to
// 0; weeks, columns or a slot outside the buffers are left alone.
void detsimres_clear_year_slot(std::int32_t N, std::int32_t cnt, std::int32_t year_slot, std::int32_t area_items,
                               std::int32_t module_items);

// Lays one area section (n modules; `section` holds at least its length)
// into week step `step` of year slot `year_slot`: the area values into area
// column `area`, module k into module column first_module + k - 1. Returns
// 0, or kDetsimBlockRefused with nothing stored when the section is short
// or a column, step or slot lies outside the buffers.
[[nodiscard]] int detsimres_store_area_section(std::int32_t n, std::span<const float> section, std::int32_t step,
                                               std::int32_t area, std::int32_t year_slot,
                                               std::int32_t first_module);

// Stores one week block of simulated year `year` (1..NSIM) at the year's
// next step and, when `status` is 0 on entry and this is process 0, has
// detsimres_write_series write the year's buffered weeks once they are
// complete (W weeks, or the last week of the period). In the area layout
// the buffers are allocated with the first block of the run and a block for
// a week after JSLUTT is counted but not laid in. A refused block (see
// kDetsimBlockRefused) is not counted and sets a zero status to 2; a failed
// write sets it to 1. A non-zero status on entry stops every later write.
void detsimres_store_week_block(std::int32_t week, std::int32_t year, std::span<const float> block, int& status);

// Writes the buffered weeks of `year` when count(year) equals W or `week` is
// JSLUTT (else returns with `status` unchanged): the twelve series in the
// order PN, QT, QFOR, PRSUM, FORSUM, QPUMP, ELSPUMP, M, Flom, Tilsig,
// TOTMAG, FLOSUM; the first write of the run also puts the series'
// attributes on file. A failure sets status 1 and ends the call (the year is
// then neither cleared nor reset); after all twelve the year slot is
// cleared, count(year) becomes 0 and the first-write flag false.
void detsimres_write_series(std::int32_t year, std::int32_t week, std::int32_t year_slot, std::int32_t module_items,
                            std::int32_t first_module_column, std::int32_t module_columns,
                            std::int32_t area_items, std::int32_t first_area_column, std::int32_t area_columns,
                            int& status);

// The one writer of a series (weekly or per period): the first cnt weeks
// of `items` buffer columns of the year slot, per-period values spread over
// the week's result steps, written into `val` at the block's time steps,
// columns first_column.., simulated year `year`. status 0 or 1.
void detsimres_write_one_series(int row, std::int32_t items, std::int32_t first_column, std::int32_t columns,
                                std::int32_t cnt, std::int32_t year_slot, std::int32_t year, std::int32_t week,
                                int& status);

// SES layout: the SES area (its number and module count), its first module
// column from set B of the description cache, W = last - first + 1; with
// `reallocate` 1 also every year's count 0 and the buffers reallocated for
// one area of `modules` modules.
void detsimres_setup_ses(std::int32_t area, std::int32_t modules, std::int32_t first_week, std::int32_t last_week,
                         int reallocate);

// W from the command-line key HDF5_UKE (0 when absent), or while the fixed
// switch is on from detsimres_set_fixed_weeks; a positive value becomes W.
void detsimres_set_block_weeks();

// Lays a block into the buffers at the year's current step without
// advancing it and without writing: SES (one section) and area layout.
// Return 0 or kDetsimBlockRefused (nothing stored).
[[nodiscard]] int detsimres_store_ses_step(std::int32_t year, std::span<const float> block);
[[nodiscard]] int detsimres_store_area_step(std::int32_t week, std::int32_t year, std::span<const float> block);

}  // namespace vardolin
