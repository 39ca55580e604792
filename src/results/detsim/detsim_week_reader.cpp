// The legacy week reader of the detailed result files.
#include "results/detsim/detsim_week_reader.hpp"

#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "results/detsim/detsim_layout.hpp"
#include "results/detsim/detsim_series_readers.hpp"

#include <algorithm>

namespace vardolin {
namespace {

// Delivers the area and module values of one week, load period and year per call, reading from the
// file only when something new is needed. With no year held, detsimres_convert() reads the load
// periods and the description again; it then opens the requested series in the handles shared with
// the series readers. On a change of year, series with a matching period layout move from their
// handles into caches by week, and later calls for that year copy from these. With differing
// layouts the handles keep their values and each call works its results out from them. A failed
// series read drops the held year, so the next call starts over.
constexpr std::string_view kPeriodGroup = "result_description/PRISAVSNITT.DATA";
constexpr std::string_view kInfoPath = "result_description/time_series_info";

// held_year is the key to the rest: 0 forces a full reload, and a year equal to it lets the caches
// or handles be used as they are.
struct WeekReader {
  std::int32_t held_year = 0;
  // Separate from held_year so that a failed description read stays pending.
  bool description_pending = true;
  // Chooses the source of the module values: the caches when true, the handles when false. It
  // speaks for all six caches together.
  bool caches_valid = false;
  DetsimresPeriodSet periods;
  DetsimresDescriptionRead description;
  // Entry c - 1 holds c when code c was requested, otherwise 0.
  std::array<std::int32_t, kDetsimCodeCount> slots{};
  // Weekly caches (module, week) and per-period caches (module, period, week).
  PArray<float, 2> reservoir, spillage, inflow;
  PArray<float, 3> production, draw_down, bypass;
};
WeekReader g_reader;

// The fill routines return early for a handle without values and leave their cache as it is, so
// old contents must be released before a new year is cached.
void release_caches() {
  g_reader.reservoir.release();
  g_reader.spillage.release();
  g_reader.inflow.release();
  g_reader.production.release();
  g_reader.draw_down.release();
  g_reader.bypass.release();
}

// Does no range check; callers must pass a code in 1..12.
DetsimresSeriesHandle& handle(int code) { return detsimres_series_handles()[static_cast<std::size_t>(code - 1)]; }

// Compares the two period layouts of the file, NPENM with NTIMEN against NPENM_U with NTIMEN_U,
// through the map between them. The spans point into g_reader.periods, so the periods must be read
// first. The answer ends up in the handles and decides between caches and direct evaluation.
bool same_layout() {
  const DetsimresPeriodSet& p = g_reader.periods;
  std::span<const std::int32_t> hours(p.NTIMEN.data(), static_cast<std::size_t>(p.NTIMEN.size()));
  std::span<const std::int32_t> hours_u(p.NTIMEN_U.data(), static_cast<std::size_t>(p.NTIMEN_U.size()));
  std::span<const std::int32_t> map(p.KryssTilLAkkAvsn.data(), static_cast<std::size_t>(p.KryssTilLAkkAvsn.size()));
  return resfile_same_ids(p.NPENM, p.NPENM_U, hours, hours_u, map);
}

void read_periods(const std::string& file, int& status) {
  DetsimresPeriodSet& p = g_reader.periods;
  p = DetsimresPeriodSet{};
  // Keeps the last non-zero status and lets the remaining reads go on.
  auto note = [&status](int s) {
    if (s != 0) status = s;
  };
  PArray<std::int32_t, 1> one;
  note(h5r_read_i4_1d(file, kPeriodGroup, "NPENM", one));
  // A missing or empty dataset gives a count of 0.
  p.NPENM = one.size() > 0 ? one(1) : 0;
  // The buffer is used again for NPENM_U; emptying it keeps the first count from being taken for
  // the second if that read brings nothing.
  one.release();
  note(h5r_read_i4_1d(file, kPeriodGroup, "NPENM_U", one));
  p.NPENM_U = one.size() > 0 ? one(1) : 0;
  note(h5r_read_i4_1d(file, kPeriodGroup, "NTIMEN", p.NTIMEN));
  note(h5r_read_i4_1d(file, kPeriodGroup, "NTIMEN_U", p.NTIMEN_U));
  note(h5r_read_i4_1d(file, kPeriodGroup, "KryssTilLAkkAvsn", p.KryssTilLAkkAvsn));
  note(h5r_read_i4_2d(file, kPeriodGroup, "TIMDOGN", p.TIMDOGN));
  note(h5r_read_i4_2d(file, kPeriodGroup, "TIMDOGN_U", p.TIMDOGN_U));
  // Counts beyond the stored lists are cut to them.
  p.NPENM = std::clamp<std::int64_t>(p.NPENM, 0, p.NTIMEN.size());
  // Each of these periods needs both an hour count and a map entry, so the shorter list sets the
  // limit: a count of 21 with 21 hours but 18 map entries becomes 18.
  p.NPENM_U = std::clamp<std::int64_t>(p.NPENM_U, 0, std::min(p.NTIMEN_U.size(), p.KryssTilLAkkAvsn.size()));
}

// True for the codes whose series are weekly in the legacy form.
bool weekly_code(int code) { return code == 7 || code == 11 || code == 12; }

// Values of modules first..last of the handle of `code` into out[0..].
void module_values(int code, std::int32_t period, std::int32_t week_pos, std::int32_t year, std::span<float> out,
                   std::int32_t first, std::int32_t last) {
  detsimres_module_values(g_reader.periods, period, week_pos, year, handle(code), out, first, last,
                          weekly_code(code));
}

// The second index of the cache is the week number itself, so no shift by JSTART is needed. A week
// outside the cache leaves out unchanged.
void copy_weekly(const PArray<float, 2>& cache, std::int32_t first, std::int32_t n, std::int32_t week,
                 std::span<float> out) {
  if (!cache.has_storage() || week < cache.lower(2) || week > cache.upper(2)) return;
  for (std::int32_t k = 0; k < n; ++k) {
    const std::int32_t m = first + k;
    // Skips single modules instead of stopping: with first = 40, n = 3 and 41 cached modules,
    // out[0] and out[1] are set and out[2] keeps its value.
    if (m < 1 || m > cache.extent(1)) continue;
    out[static_cast<std::size_t>(k)] = cache(m, week);
  }
}

void copy_per_period(const PArray<float, 3>& cache, std::int32_t first, std::int32_t n, std::int32_t period,
                     std::int32_t week, std::span<float> out) {
  // An unknown period is treated like an unknown week: out keeps what it had.
  if (!cache.has_storage() || week < cache.lower(3) || week > cache.upper(3) || period < 1 ||
      period > cache.extent(2))
    return;
  for (std::int32_t k = 0; k < n; ++k) {
    const std::int32_t m = first + k;
    if (m < 1 || m > cache.extent(1)) continue;
    out[static_cast<std::size_t>(k)] = cache(m, period, week);
  }
}

}  // namespace

void detsimres_cache_weekly(DetsimresSeriesHandle& h, std::int32_t nmodules, PArray<float, 2>& cache,
                            bool& caches_valid) {
  // With differing layouts the values must stay in the handle, since each call then computes from
  // them.
  if (!h.same_layout) return;
  // Set before the test for values, so a series the file lacks still counts as cached and its
  // output is left unchanged.
  caches_valid = true;
  if (!h.val.has_storage()) return;
  const std::int32_t JSTART = detsimres_reader_cache().JSTART, JSLUTT = detsimres_reader_cache().JSLUTT;
  const std::int32_t modules = std::max(nmodules, 0);
  cache.release();
  // The bounds are real week numbers; only the lookup uses positions, so with JSTART = 27 week 29
  // is read at position 3.
  cache.allocate_bounds({1, JSTART}, {modules, JSLUTT});
  for (std::int32_t w = JSTART; w <= JSLUTT; ++w)
    for (std::int32_t m = 1; m <= modules; ++m)
      cache(m, w) = detsimres_series_week_value(h, g_reader.periods, w - JSTART + 1, m, 1);
  // From here on the cache is the only holder of these values; filling it again requires the
  // series to be read again.
  detsimres_series_free(h);
}

void detsimres_cache_per_period(DetsimresSeriesHandle& h, std::int32_t nmodules, std::int32_t NPENM,
                                PArray<float, 3>& cache, bool& caches_valid) {
  if (!h.same_layout) return;
  caches_valid = true;
  if (!h.val.has_storage()) return;
  const std::int32_t JSTART = detsimres_reader_cache().JSTART, JSLUTT = detsimres_reader_cache().JSLUTT;
  // Negative counts become 0 and give an empty cache instead of reversed bounds.
  const std::int32_t N = std::max(NPENM, 0);
  const std::int32_t modules = std::max(nmodules, 0);
  cache.release();
  cache.allocate_bounds({1, 1, JSTART}, {modules, N, JSLUTT});
  for (std::int32_t w = JSTART; w <= JSLUTT; ++w)
    for (std::int32_t p = 1; p <= N; ++p)
      for (std::int32_t m = 1; m <= modules; ++m) {
        // With JSTART = 1 and N = 4, week 3 period 2 is step (3 - 1) * 4 + 2 = 10.
        const std::int32_t step = (w - JSTART) * N + p;
        // Steps or modules past the held extents become 0, so a series shorter than JSTART..JSLUTT
        // still fills the whole cache.
        cache(m, p, w) = step <= h.val.extent(1) && m <= h.val.extent(2) ? h.val(step, m, 1) : 0.0F;
      }
  detsimres_series_free(h);
}

void detsimres_module_values(const DetsimresPeriodSet& periods, std::int32_t period, std::int32_t week_pos,
                             std::int32_t year, const DetsimresSeriesHandle& h, std::span<float> out,
                             std::int32_t first, std::int32_t last, bool weekly) {
  if (!h.val.has_storage()) return;
  // A handle that read a single year holds it at index 1 whatever its number: year 5 becomes index
  // 1 there, but stays 5 when several years are held.
  const std::int32_t y = h.years_held < 2 ? 1 : year;
  for (std::int32_t m = first; m <= last; ++m) {
    const auto i = static_cast<std::size_t>(m - first);
    // The index only grows with m, so nothing after this point could fit either.
    if (i >= out.size()) return;
    out[i] = weekly ? detsimres_series_week_value(h, periods, week_pos, m, y)
                    : detsimres_series_value(h, periods, period, week_pos, m, y);
  }
}

std::int32_t detsimres_first_module(int kind, std::int32_t area) {
  const DetsimresLayoutSet& set =
      kind == kDetsimSlotSes ? detsimres_description_cache().B : detsimres_description_cache().A;
  // The test for area < 1 comes first because a negative area would turn into a huge unsigned
  // number in the cast.
  if (area < 1 || static_cast<std::size_t>(area) > set.first.size()) return 0;
  return set.first[static_cast<std::size_t>(area - 1)];
}

// A value of 12 with 42 hours becomes 12 * 42 / 168 = 3.
void detsimres_period_share(std::span<float> values, std::int32_t hours) {
  for (float& v : values)
    if (v != 0.0F) v = v * static_cast<float>(hours) / 168.0F;
}

const DetsimresPeriodSet& detsimres_week_reader_periods() { return g_reader.periods; }
std::int32_t detsimres_held_year() { return g_reader.held_year; }
// Clears only the key; periods and caches remain until the next detsimres_convert() sees 0 and
// replaces them.
void detsimres_release_held_year() { g_reader.held_year = 0; }

void reset_detsimres_week_reader() { g_reader = WeekReader{}; }

void detsimres_convert(std::int32_t nmod, std::int32_t week, std::int32_t year, std::int32_t period,
                       std::int32_t area, std::array<float, 6>& area_values, const DetsimresModuleOutputs& modules,
                       bool whole_system, std::span<const std::int32_t> codes, std::string_view kind,
                       std::int32_t hours, int& status) {
  // Used for the size check only. The order does not follow the codes: inflow is code 11 and
  // spillage code 12.
  const std::array<std::span<float>, 6> outs = {modules.reservoir, modules.production, modules.draw_down,
                                                modules.bypass,    modules.spillage,   modules.inflow};
  // Must come before the casts to size_t below, where a negative count would become huge.
  if (nmod < 0) nmod = 0;
  for (const std::span<float>& o : outs)
    if (o.size() < static_cast<std::size_t>(nmod)) {
      status = kDetsimReadFailed;
      return;
    }
  const int file_kind = detsimres_reader_state().kind;
  const std::string file = detsimres_reader_path(file_kind);
  (void)h5r_failed();

  // The file's load periods, the handles' names, and the description.
  if (g_reader.held_year == 0) {
    // Load periods come first: the layout comparison, the cache extents and the values per period
    // all depend on them.
    read_periods(file, status);
    for (int c = 1; c <= kDetsimCodeCount; ++c) handle(c).name = std::string(detsimres_code_series(c));
    release_caches();
    g_reader.description_pending = true;
  }
  if (g_reader.description_pending) {
    g_reader.description = DetsimresDescriptionRead{};
    const int s = detsimres_read_description(kind, g_reader.description);
    if (s != 0) status = s;
    // Tests status and not s, so a failed load-period read, or a non-zero status passed in by the
    // caller, also ends the call here. The description then stays pending.
    if (status != 0) return;
    g_reader.description_pending = false;
  }
  const bool same = same_layout();

  // Area series: read once, whole.
  bool read_failed = false;
  for (const std::int32_t c : codes) {
    if (c < 1 || c > 6) continue;
    DetsimresSeriesHandle& h = handle(c);
    // A failure is only noted, so the other series are still opened; the read_failed branch
    // further down acts on it.
    if (detsimres_series_open(file, kInfoPath, "area_results", "area_results", h) != 0) read_failed = true;
    h.same_layout = same;
  }

  // Module range.
  const std::int32_t area_first = detsimres_first_module(file_kind, area);
  std::array<std::int32_t, 2> selection{};
  std::int32_t out_first = 1;
  // For an area whose modules are 40..42, whole-system mode loads modules 1..NMODSUM and later
  // picks 40..42. Otherwise only those three are loaded, and they become series 1..3 of the
  // handle, which is why out_first stays 1.
  if (whole_system) {
    selection = {1, g_reader.description.NMODSUM};
    out_first = area_first;
  } else {
    selection = {area_first, nmod};
  }

  // Requested codes.
  if (codes.empty()) {
    // Fills the slots of the area codes as well, but the area loops run over codes itself, so an
    // empty list reads no area series.
    for (int c = 1; c <= kDetsimCodeCount; ++c) g_reader.slots[static_cast<std::size_t>(c - 1)] = c;
  } else {
    // The slots outlive the call, so the requests of the previous one must be wiped.
    g_reader.slots.fill(0);
    for (const std::int32_t c : codes)
      if (c >= 1 && c <= kDetsimCodeCount) g_reader.slots[static_cast<std::size_t>(c - 1)] = c;
  }

  const std::int32_t JSTART = detsimres_reader_cache().JSTART, JSLUTT = detsimres_reader_cache().JSLUTT;
  for (int c = 7; c <= 12; ++c) {
    if (g_reader.slots[static_cast<std::size_t>(c - 1)] == 0) continue;
    DetsimresSeriesHandle& h = handle(c);
    h.selection = {selection[0], selection[1]};
    int s = 0;
    if (year == 0) {
      s = detsimres_series_open(file, kInfoPath, "hydro_module_results", "hydro_module_results", h);
    } else if (year != h.selected_year) {
      // Asks for a new read, as the handle may still hold the slab of another year.
      h.read_pending = true;
      s = detsimres_series_open(file, kInfoPath, "hydro_module_results", "hydro_module_results", h, year, 3);
    }
    if (s != 0) read_failed = true;
    h.first_week = JSTART;
    h.last_week = JSLUTT;
    h.same_layout = same;
  }

  // Position of the week within the stored weeks, counted from 1 at JSTART.
  const std::int32_t week_pos = week - JSTART + 1;

  for (const std::int32_t c : codes) {
    if (c < 1 || c > 6) continue;
    // Area series were opened with all years, so area and year index them directly, unlike the
    // module series that hold one year.
    area_values[static_cast<std::size_t>(c - 1)] =
        detsimres_series_value(handle(c), g_reader.periods, period, week_pos, area, year);
  }

  // A year whose series could not be read is not held: the next call reads
  // it again, and the previous year's caches are not served for it.
  if (read_failed) {
    release_caches();
    g_reader.caches_valid = false;
    g_reader.held_year = 0;
    g_reader.description_pending = false;
    status = kDetsimReadFailed;
    return;
  }
  if (year != g_reader.held_year) {
    // The caches of another year are never served for this one.
    release_caches();
    // The fill routines only ever set this flag, so it has to be cleared before they run.
    g_reader.caches_valid = false;
    // Each cache holds the modules of the selection its handle was read with.
    auto weekly = [](int code, PArray<float, 2>& cache) {
      DetsimresSeriesHandle& h = handle(code);
      const std::int32_t n = h.val.has_storage() ? h.val.extent(2) : 0;
      detsimres_cache_weekly(h, n, cache, g_reader.caches_valid);
    };
    auto per_period = [](int code, PArray<float, 3>& cache) {
      DetsimresSeriesHandle& h = handle(code);
      const std::int32_t n = h.val.has_storage() ? h.val.extent(2) : 0;
      detsimres_cache_per_period(h, n, g_reader.periods.NPENM, cache, g_reader.caches_valid);
    };
    // The split between the two fill routines must agree with weekly_code(): codes 7, 11 and 12
    // are weekly, 8 to 10 run by period.
    weekly(7, g_reader.reservoir);
    per_period(8, g_reader.production);
    per_period(9, g_reader.draw_down);
    per_period(10, g_reader.bypass);
    weekly(12, g_reader.spillage);
    weekly(11, g_reader.inflow);
    // Set also when the layouts differ and nothing was cached; later calls for this year then use
    // the values still in the handles.
    g_reader.held_year = year;
  }

  const auto slot = [](int c) { return g_reader.slots[static_cast<std::size_t>(c - 1)] != 0; };
  if (g_reader.caches_valid) {
    if (slot(7)) copy_weekly(g_reader.reservoir, out_first, nmod, week, modules.reservoir);
    if (slot(11)) copy_weekly(g_reader.inflow, out_first, nmod, week, modules.inflow);
    if (slot(12)) copy_weekly(g_reader.spillage, out_first, nmod, week, modules.spillage);
    if (slot(8)) copy_per_period(g_reader.production, out_first, nmod, period, week, modules.production);
    if (slot(9)) copy_per_period(g_reader.draw_down, out_first, nmod, period, week, modules.draw_down);
    if (slot(10)) copy_per_period(g_reader.bypass, out_first, nmod, period, week, modules.bypass);
  } else {
    // Inclusive end: out_first = 40 with nmod = 3 gives 42, and nmod = 0 gives an end before the
    // start, so no value is written.
    const std::int32_t last = out_first + nmod - 1;
    module_values(7, period, week_pos, year, modules.reservoir, out_first, last);
    module_values(8, period, week_pos, year, modules.production, out_first, last);
    module_values(9, period, week_pos, year, modules.draw_down, out_first, last);
    module_values(10, period, week_pos, year, modules.bypass, out_first, last);
    module_values(12, period, week_pos, year, modules.spillage, out_first, last);
    module_values(11, period, week_pos, year, modules.inflow, out_first, last);
  }

  // Spillage and inflow come as values for the whole week and are cut to the period's share; the
  // reservoir is weekly too but is not scaled. The size check at the start guarantees that
  // first(nmod) stays within the span.
  if (handle(12).found) detsimres_period_share(modules.spillage.first(static_cast<std::size_t>(nmod)), hours);
  if (handle(11).found) detsimres_period_share(modules.inflow.first(static_cast<std::size_t>(nmod)), hours);

  // Comes last and overrides an earlier status, so a failure in the reading layer is reported even
  // when values were delivered.
  if (h5r_failed()) status = kDetsimReadFailed;
}

}  // namespace vardolin
