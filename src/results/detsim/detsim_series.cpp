// Week-block accumulation and the series writer of the detailed result
// files.
#include "results/detsim/detsim_series.hpp"

#include "config/argkeys/arg_keys.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_attributes.hpp"
#include "h5/resfile/resfile_series.hpp"
#include "results/enmres/result_group.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "results/periods/period_series.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace vardolin {
namespace {

// The row order is part of the contract: a row's position also indexes the descriptors and the
// buffers, which other code reaches as b[kTOTMAG], b[kPN] and so on. Moving a row without its
// index constant would write one series' values under another's name and unit.
constexpr std::array<DetsimSeriesRow, kDetsimSeriesCount> kSeries = {{
    {"area_results", "reservoir", "TOTMAG", "TOTMAG i SI-valg", "GWh", 123, 2, false, 1, false},
    {"area_results", "spillage", "FLOSUM", "FLOSUM i SI-valg", "GWh", 123, 1, true, 1, false},
    {"area_results", "hydro_prod", "PRSUM", "PRSUM i SI-valg", "GWh", 122, 1, true, 3, false},
    {"area_results", "bypass", "FORSUM", "FORSUM i SI-valg", "GWh", 122, 1, true, 2, false},
    {"area_results", "pumped_energy", "QPUMP", "QPUMP i SI-valg", "GWh", 122, 1, true, 2, false},
    {"area_results", "energy_used_for_pumping", "ELSPUMP", "ELPUMP i SI-valg", "GWh", 122, 1, true, 4, false},
    {"hydro_module_results", "reservoir", "M", "M i SI-valg", "Mm3", 123, 2, false, 1, true},
    {"hydro_module_results", "spillage", "Flom", "Flom i SI-valg", "Mm3", 123, 1, true, 2, true},
    {"hydro_module_results", "reservoir_inflow", "Tilsig", "Tilsig i Si-valg", "Mm3", 123, 1, true, 3, true},
    {"hydro_module_results", "hydro_prod", "PN", "PN i SI-valg", "MW", 122, 2, false, 1, true},
    {"hydro_module_results", "draw_down", "QT", "QT i SI-valg", "Mm3", 122, 1, true, 2, true},
    {"hydro_module_results", "bypass", "QFOR", "QFOR i SI-valg", "Mm3", 122, 1, true, 3, true},
}};

// The writing order: per-period series first, then the weekly ones.
constexpr std::array<int, kDetsimSeriesCount> kWriteOrder = {kPN,    kQT,   kQFOR,   kPRSUM, kFORSUM, kQPUMP,
                                                             kELSPUMP, kM, kFlom, kTilsig, kTOTMAG, kFLOSUM};

// Type 122 rows hold one value per load period and week, type 123 rows a single value per week.
// This choice sets the first buffer extent, the number of result steps written and whether the
// values are spread over steps.
bool per_period(int row) { return kSeries[static_cast<std::size_t>(row)].type == 122; }

// State shared by the storing and writing routines. The number of weeks held per year is not here
// but in the writer state's week_counters, so a change to the buffers must keep the two in
// agreement.
struct SeriesModule {
  DetsimresSeriesBuffers buffers;
  std::array<result_series_descriptor, kDetsimSeriesCount> descriptors;  // in table order
  // Set by allocate_area_buffers alone. Buffers allocated by detsimres_setup_ses leave it false,
  // so on that road the extent checks in detsimres_store_area_section guard the step.
  bool allocated = false;
  bool described = false;
  // True until one whole round of the twelve series has succeeded for the file; while true, the
  // group attributes and the Dim labels go out with the series.
  bool first_write = true;
  std::int32_t slot_year = 0;  // simulated year whose weeks year slot 1 holds (0: none)
  std::int32_t generation = 0;  // the file (writer-state generation) the flags belong to
  // SES set-up.
  std::int32_t ses_area = 0;
  // Module count of this process's own area, whereas ses_columns is the module count of the whole
  // layout and sizes the file's dataset.
  std::int32_t ses_modules = 0;
  std::int32_t ses_first_column = 1;
  std::int32_t ses_areas = 0;
  std::int32_t ses_columns = 0;
  // Work arrays of the writer, reused while their shape stays.
  PArray<float, 3> work;
  std::vector<std::int32_t> point_counts;
  std::vector<std::int32_t> steps;
};

// The static is built at the first call and lives to the end of the program, so references handed
// out stay valid; reset_detsimres_series assigns over its contents.
SeriesModule& series_module() {
  static SeriesModule m;
  return m;
}

// The twelve descriptors, once per file, in table order: time step 1000,
// the detailed-model form of "Modelvariabel", other flag false, other
// integer 2.
void describe_series() {
  SeriesModule& s = series_module();
  for (std::size_t i = 0; i < kSeries.size(); ++i) {
    const DetsimSeriesRow& r = kSeries[i];
    result_series_descriptor& d = s.descriptors[i];
    // Starting from an empty descriptor keeps dictionary entries of an earlier file out of the new
    // one.
    d = result_series_descriptor{};
    // Quantities are coded -1 and levels 0, the same coding that is passed to AvsnittTilTidsserie
    // when the values are spread.
    resseries_describe(d, r.type, r.collection, kTimestepPeriods, r.number, r.name, r.variable, r.label, r.unit,
                       r.spread ? -1 : 0, 0, 2, std::nullopt, true);
  }
  s.described = true;
}

// Years count from 1 and the index is not checked here; callers test year_in_range first.
std::int32_t count_of(std::int32_t year) {
  return detsimres_writer_state().week_counters[static_cast<std::size_t>(year - 1)];
}
std::int32_t& count_ref(std::int32_t year) {
  return detsimres_writer_state().week_counters[static_cast<std::size_t>(year - 1)];
}

// The lower bound is tested before the cast, so a zero or negative year cannot turn into a huge
// unsigned index.
bool year_in_range(std::int32_t year) {
  return year >= 1 && static_cast<std::size_t>(year) <= detsimres_writer_state().week_counters.size();
}

// Weeks a buffer holds (0 when not allocated).
std::int32_t buffer_weeks() {
  // One series can answer for all, because detsimres_alloc_buffers gives the twelve buffers the
  // same week extent.
  const PArray<float, 4>& b = series_module().buffers.buffer[kTOTMAG];
  return b.has_storage() ? b.extent(2) : 0;
}

// True when year `year` may take one more step: the step stays within W
// and the buffers, and with W > 1 the year slot holds no other year.
bool may_take_step(std::int32_t year) {
  const SeriesModule& s = series_module();
  const std::int32_t W = detsimres_week_count();
  const std::int32_t next = count_of(year) + 1;
  // With W = 4 and three weeks held, next is 4 and passes. A counter still at 4, because no
  // successful write has zeroed it, gives 5 and the step is refused.
  if (next > W) return false;
  if (s.allocated && next > buffer_weeks()) return false;
  // With several weeks per block, the weeks of one year gather in year slot 1 until they are
  // written, so a second year in between would mix its weeks with the first.
  if (W > 1 && s.slot_year != 0 && s.slot_year != year) return false;
  return true;
}

// The area sections of an area-layout block into year slot 1 at step c.
int store_area_sections(std::span<const float> block, std::int32_t c) {
  const DetsimresLayoutSet& set = detsimres_description_cache().A;
  const std::int32_t N = detsimres_writer_state().NPENM;
  // Tested before the loop, since subspan with a range beyond the block is undefined behaviour.
  if (static_cast<std::int64_t>(block.size()) < set.block_length) return kDetsimBlockRefused;
  for (std::int32_t a = 1; a <= set.areas; ++a) {
    const auto i = static_cast<std::size_t>(a - 1);
    const std::int32_t n = set.NMOD[i];
    // Offsets in the layout count from 1, hence the subtraction; an area with offset 1 starts at
    // the block's first value.
    const auto section = block.subspan(static_cast<std::size_t>(set.offset[i] - 1),
                                       static_cast<std::size_t>(AreaSectionIndex{N, n}.length()));
    // Areas before the refused one are already stored. The block routine then leaves the week
    // counter alone, so the next accepted block goes to the same step and overwrites them.
    if (const int st = detsimres_store_area_section(n, section, c, a, 1, set.first[i]); st != 0) return st;
  }
  return 0;
}

int store_ses_section(std::span<const float> block, std::int32_t c) {
  const SeriesModule& s = series_module();
  if (!s.buffers.buffer[kM].has_storage()) return kDetsimBlockRefused;
  // The module count comes from the allocated buffer, so detsimres_setup_ses must have allocated
  // before the first block arrives; the section is stored as area 1 with modules from column 1.
  const std::int32_t n = s.buffers.buffer[kM].extent(3);
  const std::int32_t N = detsimres_writer_state().NPENM;
  if (static_cast<std::int64_t>(block.size()) < AreaSectionIndex{N, n}.length()) return kDetsimBlockRefused;
  return detsimres_store_area_section(n, block, c, 1, 1, 1);
}

// A new file starts the run's flags again: buffers allocated with its
// first block, descriptors filled and attributes written with its first
// write.
void follow_file() {
  // Called at the start of storing, writing and set-up, so no separate reset is needed when a file
  // is replaced. The week counters are left as they are.
  SeriesModule& s = series_module();
  const std::int32_t g = detsimres_writer_state().generation;
  if (s.generation == g) return;
  s.generation = g;
  s.allocated = false;
  s.described = false;
  s.first_write = true;
  s.slot_year = 0;
}

// True when the area-layout buffers no longer fit the layout or W while no
// week is held, so that they may be allocated again.
bool area_buffers_stale() {
  // A changed period count, block length, module or area count, or number of year slots makes the
  // buffers unfit. They count as stale only when every week counter is also 0, as a new allocation
  // would otherwise drop weeks that are counted but not yet written.
  const SeriesModule& s = series_module();
  const DetsimresWriterState& w = detsimres_writer_state();
  const DetsimresLayoutSet& set = detsimres_description_cache().A;
  const PArray<float, 4>& area = s.buffers.buffer[kPRSUM];
  const PArray<float, 4>& module = s.buffers.buffer[kPN];
  const bool fits = area.extent(1) == w.NPENM && area.extent(2) == detsimres_week_count() &&
                    area.extent(3) == set.areas && module.extent(3) == set.modules && area.extent(4) == w.year_slots;
  const bool empty =
      std::all_of(w.week_counters.begin(), w.week_counters.end(), [](std::int32_t c) { return c == 0; });
  return !fits && empty;
}

void allocate_area_buffers() {
  SeriesModule& s = series_module();
  const DetsimresWriterState& w = detsimres_writer_state();
  const DetsimresLayoutSet& set = detsimres_description_cache().A;
  s.allocated = true;
  // The block length in force at this moment fixes the week extent, so it should be set before the
  // first block of a file.
  detsimres_alloc_buffers(w.NPENM, detsimres_week_count(), set.modules, set.areas, w.year_slots);
}

}  // namespace

const std::array<DetsimSeriesRow, kDetsimSeriesCount>& detsimres_series_table() { return kSeries; }

DetsimresSeriesBuffers& detsimres_series_buffers() { return series_module().buffers; }

// Drops buffers, descriptors and flags together. The week counters and the block length lie
// outside this record and keep their values.
void reset_detsimres_series() { series_module() = SeriesModule{}; }

void detsimres_alloc_buffers(std::int32_t N, std::int32_t W, std::int32_t K, std::int32_t A, std::int32_t Y) {
  SeriesModule& s = series_module();
  for (int r = 0; r < kDetsimSeriesCount; ++r) {
    const std::int32_t p = per_period(r) ? N : 1;
    const std::int32_t c = kSeries[static_cast<std::size_t>(r)].module ? K : A;
    // With N = 5, W = 4, K = 10, A = 2 and Y = 1, a type 122 module series gets 5 x 4 x 10 x 1, a
    // type 123 module series 1 x 4 x 10 x 1 and a type 123 area series 1 x 4 x 2 x 1.
    s.buffers.buffer[static_cast<std::size_t>(r)].allocate_extents({p, W, c, Y});
  }
}

void detsimres_clear_year_slot(std::int32_t N, std::int32_t cnt, std::int32_t year_slot, std::int32_t area_items,
                               std::int32_t module_items) {
  for (int r = 0; r < kDetsimSeriesCount; ++r) {
    PArray<float, 4>& b = series_module().buffers.buffer[static_cast<std::size_t>(r)];
    // Unallocated buffers and slots out of range are passed over silently; the extents are then
    // cut with min, so a caller may ask for more than a buffer holds.
    if (!b.has_storage() || year_slot < 1 || year_slot > b.extent(4)) continue;
    const std::int32_t p = std::min(per_period(r) ? N : 1, b.extent(1));
    const std::int32_t weeks = std::min(cnt, b.extent(2));
    const std::int32_t items =
        std::min(kSeries[static_cast<std::size_t>(r)].module ? module_items : area_items, b.extent(3));
    for (std::int32_t i = 1; i <= items; ++i)
      for (std::int32_t w = 1; w <= weeks; ++w)
        for (std::int32_t j = 1; j <= p; ++j) b(j, w, i, year_slot) = 0.0F;
  }
}

int detsimres_store_area_section(std::int32_t n, std::span<const float> section, std::int32_t step,
                                 std::int32_t area, std::int32_t year_slot, std::int32_t first_module) {
  auto& b = series_module().buffers.buffer;
  const std::int32_t N = detsimres_writer_state().NPENM;
  const AreaSectionIndex at{N, n};
  // The length test comes before any reading, and n = 0 is allowed: the area series are then
  // stored alone.
  if (n < 0 || static_cast<std::int64_t>(section.size()) < at.length()) return kDetsimBlockRefused;
  // One area series and one module series stand for the rest, as detsimres_alloc_buffers shapes
  // all buffers from the same arguments. Every check is made before the first assignment, so a
  // refused section changes nothing.
  const PArray<float, 4>& ref_area = b[kPRSUM];
  const PArray<float, 4>& ref_module = b[kPN];
  if (!ref_area.has_storage() || step < 1 || step > ref_area.extent(2) || year_slot < 1 ||
      year_slot > ref_area.extent(4) || area < 1 || area > ref_area.extent(3) || ref_area.extent(1) < N)
    return kDetsimBlockRefused;
  // The section's modules take consecutive columns: first_module 4 with n = 3 fills columns 4 to
  // 6, and column 6 must exist.
  if (n > 0 && (first_module < 1 || first_module + n - 1 > ref_module.extent(3))) return kDetsimBlockRefused;
  auto v = [&section](std::int64_t pos) { return section[static_cast<std::size_t>(pos - 1)]; };
  const std::int32_t c = step;
  const std::int32_t y = year_slot;
  b[kTOTMAG](1, c, area, y) = v(AreaSectionIndex::totmag());
  b[kFLOSUM](1, c, area, y) = v(AreaSectionIndex::flosum());
  for (std::int32_t j = 1; j <= N; ++j) {
    b[kPRSUM](j, c, area, y) = v(at.prsum(j));
    b[kFORSUM](j, c, area, y) = v(at.forsum(j));
    b[kQPUMP](j, c, area, y) = v(at.qpump(j));
    b[kELSPUMP](j, c, area, y) = v(at.elspump(j));
  }
  for (std::int32_t k = 1; k <= n; ++k) {
    const std::int32_t m = first_module + k - 1;
    b[kM](1, c, m, y) = v(at.reservoir(k));
    b[kFlom](1, c, m, y) = v(at.spillage(k));
    b[kTilsig](1, c, m, y) = v(at.inflow(k));
    for (std::int32_t j = 1; j <= N; ++j) {
      b[kPN](j, c, m, y) = v(at.production(j, k));
      b[kQT](j, c, m, y) = v(at.draw_down(j, k));
      b[kQFOR](j, c, m, y) = v(at.bypass(j, k));
    }
  }
  return 0;
}

// Takes one week into the buffers, advances the year's counter and, on process 0, hands over to
// detsimres_write_series, which decides whether the block is due. A non-zero status on entry does
// not stop the storing and counting, only the writing.
void detsimres_store_week_block(std::int32_t week, std::int32_t year, std::span<const float> block, int& status) {
  SeriesModule& s = series_module();
  const DetsimresWriterState& w = detsimres_writer_state();
  auto refuse = [&status] {
    // An earlier status is kept, so the caller sees the first failure.
    if (status == 0) status = kDetsimBlockRefused;
  };
  follow_file();
  // Must come before may_take_step, which would otherwise measure the step against the old week
  // extent and could refuse it.
  if (w.area_layout && s.allocated && area_buffers_stale()) s.allocated = false;
  if (!year_in_range(year) || !may_take_step(year)) return refuse();
  if (w.area_layout) {
    if (static_cast<std::int64_t>(block.size()) < detsimres_description_cache().A.block_length) return refuse();
    if (!s.allocated) allocate_area_buffers();
    if (count_of(year) + 1 > buffer_weeks()) return refuse();
    // The step is the counter plus one, since the counter is advanced after storing. Weeks after
    // JSLUTT are counted but their values are not stored.
    if (week <= w.JSLUTT && store_area_sections(block, count_of(year) + 1) != 0) return refuse();
  } else if (store_ses_section(block, count_of(year) + 1) != 0) {
    return refuse();
  }
  ++count_ref(year);
  // With one week per block nothing gathers across calls, so the slot needs no owner.
  if (detsimres_week_count() > 1) s.slot_year = year;
  if (status != 0 || w.process_number != 0) return;
  if (w.area_layout) {
    const DetsimresLayoutSet& set = detsimres_description_cache().A;
    detsimres_write_series(year, week, 1, set.modules, 1, set.modules, set.areas, 1, set.areas, status);
  } else {
    detsimres_write_series(year, week, 1, s.ses_modules, s.ses_first_column, s.ses_columns, 1, s.ses_area,
                           s.ses_areas, status);
  }
}

void detsimres_write_series(std::int32_t year, std::int32_t week, std::int32_t year_slot, std::int32_t module_items,
                            std::int32_t first_module_column, std::int32_t module_columns,
                            std::int32_t area_items, std::int32_t first_area_column, std::int32_t area_columns,
                            int& status) {
  SeriesModule& s = series_module();
  const DetsimresWriterState& w = detsimres_writer_state();
  if (!year_in_range(year)) return;
  follow_file();
  if (!s.described) describe_series();
  const std::int32_t cnt = count_of(year);
  // A block is written when it is full or at the last week. With W = 4 and weeks 1 to 10 it goes
  // out at weeks 4, 8 and 10, holding 4, 4 and 2 weeks.
  if (cnt < 1 || (cnt != detsimres_week_count() && week != w.JSLUTT)) return;
  for (const int row : kWriteOrder) {
    const bool module = kSeries[static_cast<std::size_t>(row)].module;
    detsimres_write_one_series(row, module ? module_items : area_items,
                               module ? first_module_column : first_area_column,
                               module ? module_columns : area_columns, cnt, year_slot, year, week, status);
    // Leaving here keeps the counter, the buffers and first_write, so the weeks still count as
    // held after a failed write.
    if (status != 0) return;
  }
  // The slot is cleared over the weeks just written, and the counter is then zeroed so that the
  // next week starts at step 1 again.
  detsimres_clear_year_slot(w.NPENM, cnt, year_slot, area_items, module_items);
  s.first_write = false;
  count_ref(year) = 0;
  s.slot_year = 0;
}

void detsimres_write_one_series(int row, std::int32_t items, std::int32_t first_column, std::int32_t columns,
                                std::int32_t cnt, std::int32_t year_slot, std::int32_t year, std::int32_t week,
                                int& status) {
  SeriesModule& s = series_module();
  const DetsimresWriterState& w = detsimres_writer_state();
  const DetsimSeriesRow& d = kSeries[static_cast<std::size_t>(row)];
  const PArray<float, 4>& b = s.buffers.buffer[static_cast<std::size_t>(row)];
  const bool period = per_period(row);
  const ResseriesBuffers& res = resseries_buffers();
  // Result steps per week: a per-period series takes them from the result time resolution, a
  // weekly series has one.
  const std::int32_t S = period ? res.NPENM_U : 1;
  const std::int32_t N = w.NPENM;
  // The buffers must hold what is asked, and per-period values need the
  // result time resolution of this file's load periods.
  if (!b.has_storage() || items < 0 || items > b.extent(3) || cnt > b.extent(2) || year_slot < 1 ||
      year_slot > b.extent(4) || (period && (res.NPENM != N || S < 1))) {
    status = kDetsimWriteFailed;
    return;
  }
  // With four weeks held and 56 result steps per week this is 224 rows; a weekly series has 4.
  const std::int32_t rows = cnt * S;
  if (s.work.extent(1) != rows || s.work.extent(2) != items || !s.work.has_storage())
    s.work.allocate_extents({rows, items, 1});

  const std::int32_t W = b.extent(2);
  const std::int32_t P = b.extent(1);
  // Skips whole year slots in storage where the first index runs fastest. With P = 5, W = 4 and 10
  // columns a slot is 200 values, so slot 2 begins 200 values in.
  const float* slot = b.data() + static_cast<std::ptrdiff_t>(P) * W * b.extent(3) * (year_slot - 1);
  if (!period) {
    for (std::int32_t i = 1; i <= items; ++i)
      for (std::int32_t t = 1; t <= cnt; ++t) s.work(t, i, 1) = slot[(t - 1) + static_cast<std::ptrdiff_t>(W) * (i - 1)];
  } else if (items > 0) {
    // Every load period of a week spread over its result steps: quantities
    // by the step's share of the period's hours, levels repeated.
    static const std::vector<std::int32_t> kHourMap(kHoursPerWeek, 1);
    s.point_counts.assign(static_cast<std::size_t>(items), 0);
    s.steps.assign(static_cast<std::size_t>(rows) * items, 0);
    // The view spans the full W weeks of every column, because the columns lie W weeks apart even
    // when fewer are held; cnt tells the routine how many to use.
    const std::span<const float> x(slot, static_cast<std::size_t>(N) * W * items);
    const int st = AvsnittTilTidsserie(kHourMap, S, res.sequential_hours.span(), res.period_map.span(),
                                       res.weights.span(), N, 1, cnt, W, items, x, rows, s.point_counts,
                                       s.work.span(), s.steps, d.spread ? -1 : 0, 122, 0);
    if (st != 0) {
      status = kDetsimWriteFailed;
      return;
    }
  }

  const std::string file(detsimres_file_name(w.slot));
  const std::string group(d.group);
  attr_dict& dict = s.descriptors[static_cast<std::size_t>(row)].attributes;
  if (s.first_write) {
    // The order matters: the group attributes are written before the Dim labels enter the
    // dictionary, so the labels go only with the series values.
    resfile_write_attributes(1, file, group + "/" + std::string(d.name), dict);
    attr_dict_add(dict, "Dim1:", "Antall steg i tidsserie");
    attr_dict_add(dict, "Dim2:", "Antall resultat");
    attr_dict_add(dict, "Dim3:", "Antall simulerte aar");
  }
  // A group without columns has nothing to write.
  if (items == 0) {
    attr_dict_clear(dict);
    // The attribute write above returns no status of its own here, so the layer's error flag is
    // asked.
    status = resfile_error() ? kDetsimWriteFailed : 0;
    return;
  }
  // Both end weeks belong to the run: JSTART 1 and JSLUTT 10 give 10 weeks.
  const std::int32_t weeks = w.JSLUTT - w.JSTART + 1;
  // First file row of the block, counted from 1. With JSTART 1, week 8, 4 weeks held and 56 steps,
  // a per-period series starts at 56 x 4 + 1 = 225 and a weekly one at row 5, just after the block
  // written at week 4.
  const std::int32_t t0 = period ? S * (week - w.JSTART - cnt + 1) + 1 : week - w.JSTART - cnt + 2;
  dims_list extents, counts, starts;
  // The extents describe the whole dataset over all weeks, columns and years, while counts and
  // starts pick out this block, so successive writes fill one dataset piece by piece.
  resfile_dims(extents, weeks * S, columns, w.NSIM);
  resfile_dims(counts, rows, items, 1);
  resfile_dims(starts, t0, first_column, year);
  int error = 0;
  resfile_write_series(file, group, d.name, rows, items, 1, s.work, true, &extents, &counts, &starts, &dict, error);
  status = error != 0 ? kDetsimWriteFailed : 0;
}

void detsimres_setup_ses(std::int32_t area, std::int32_t modules, std::int32_t first_week, std::int32_t last_week,
                         int reallocate) {
  SeriesModule& s = series_module();
  const DetsimresLayoutSet& set = detsimres_description_cache().B;
  s.ses_area = area;
  s.ses_modules = modules;
  // An area outside the layout's list falls back to column 1.
  s.ses_first_column =
      area >= 1 && area <= static_cast<std::int32_t>(set.first.size()) ? set.first[static_cast<std::size_t>(area - 1)]
                                                                         : 1;
  s.ses_areas = set.areas;
  s.ses_columns = set.modules;
  // Run before the allocation below, so that the first block of the same file does not reset the
  // flags again afterwards.
  follow_file();
  detsimres_week_count() = last_week - first_week + 1;
  // Counters and slot owner are cleared along with the new buffers, since weeks counted earlier
  // are no longer in them. Without reallocation both stay, and the old week extent must still fit
  // the new block length.
  if (reallocate == 1) {
    DetsimresWriterState& w = detsimres_writer_state();
    std::fill(w.week_counters.begin(), w.week_counters.end(), 0);
    s.slot_year = 0;
    detsimres_alloc_buffers(w.NPENM, detsimres_week_count(), modules, 1, w.year_slots);
  }
}

void detsimres_set_block_weeks() {
  // A fixed week count takes precedence over the key; zero or a negative value leaves the current
  // block length unchanged.
  const std::int32_t v = detsimres_fixed_weeks_flag() ? detsimres_fixed_weeks() : ARG_KEY_INT("HDF5_UKE");
  if (v > 0) detsimres_week_count() = v;
}

int detsimres_store_ses_step(std::int32_t year, std::span<const float> block) {
  if (!year_in_range(year)) return kDetsimBlockRefused;
  const std::int32_t c = count_of(year);
  // Stores at the current counter without advancing it or writing, so the counter must already
  // include this week. At count 0 the step is 0 and the section is refused.
  return store_ses_section(block, c);
}

int detsimres_store_area_step(std::int32_t week, std::int32_t year, std::span<const float> block) {
  if (!year_in_range(year)) return kDetsimBlockRefused;
  // Tested before anything is allocated, so a block that is too short leaves the buffers
  // untouched.
  if (static_cast<std::int64_t>(block.size()) < detsimres_description_cache().A.block_length)
    return kDetsimBlockRefused;
  follow_file();
  if (!series_module().allocated) allocate_area_buffers();
  // Weeks after the last one are accepted without storing, whatever the counter says. As in the
  // SES variant, the counter is neither advanced nor is a write started.
  if (week > detsimres_writer_state().JSLUTT) return 0;
  return store_area_sections(block, count_of(year));
}

}  // namespace vardolin
