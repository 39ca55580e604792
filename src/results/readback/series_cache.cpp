// The series caches of the ten aggregate result series.
#include "results/readback/series_cache.hpp"

#include "h5/read/h5_read_file.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/readback/enmres_guarded_read.hpp"
#include "results/readback/resseries_catalogue.hpp"
#include "results/readback/resseries_read.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <vector>

namespace vardolin {

// Keeps ten result series of one file in memory and answers lookups by load period, week and year
// from them. A lookup goes through cached_values to enmres_cache_load, which sizes the slots of
// selected series not yet read and has enmres_cache_read_year fill them one year at a time through
// the resseries routines. The standard and the own-series cache live in the shared enmres state
// and differ in the file groups they read. The order of this table is the slot number used by the
// slots, the read marks, the selections and the output, so entries cannot be moved on their own.
const std::array<EnmresCacheSeries, kSeriesCacheSlots> enmres_cache_series = {{
    {"price", true, false, "PKRV"},
    {"water_value", false, true, "V"},
    {"reservoir", false, true, "TOTMAG"},
    {"spillage", false, false, "FLOM"},
    {"storable_inflow", false, false, "TREG"},
    {"nonstorable_inflow", false, false, "TUREG"},
    {"firm_power", true, false, "FAST"},
    {"hydro_prod", false, false, "PEG"},
    {"net_price_elastic_power", true, false, "INT"},
    {"wind_power", true, false, "VIND"},
}};

namespace {

constexpr std::string_view kDescription = "result_description";

std::string_view group_of(const EnmresCacheSeries& s, bool own) {
  if (s.market) return own ? "own_market_results" : "market_results";
  return own ? "own_hydro_results" : "hydro_results";
}

bool series_present(std::string_view file, const EnmresCacheSeries& s, bool own) {
  return h5r_object_exists(file, std::string(group_of(s, own)) + "/" + std::string(s.name));
}

// Forgets everything the cache holds of its file.
void forget_file(series_cache& cache, std::string_view file) {
  // The slots themselves stay; their storage and counts go. The shared bounds are set to 0 below
  // because enmres_cache_load takes 0 as "not read yet" and then fetches them from the new file.
  for (series_cache_entry& e : cache.slots) {
    e.values.release();
    e.counts.fill(0);
  }
  cache.read.fill(false);
  cache.NPENM_A = 0;
  cache.JSTART = 0;
  cache.JSLUTT = 0;
  cache.NSIMSCEN = 0;
  cache.file = std::string(trimmed(file));
}

int cached_values(std::string_view file, series_cache& cache, std::int32_t series_count, std::span<float> values,
                  std::int32_t period, std::int32_t week, std::int32_t year,
                  const std::optional<SeriesSelection>& selection) {
  // Without a selection from the caller, the cache's own default decides which series are loaded
  // and returned.
  const SeriesSelection& chosen = selection ? *selection : cache.default_selection;
  const int load = enmres_cache_load(file, cache, series_count, week, chosen, cache.own);
  const int status = enmres_state().status;
  if (load != 0) return load;
  // The load can return 0 while the shared state still carries a failure, and that status then
  // ends the lookup too.
  if (status != 0) return status;
  // A negative series_count is tested before the cast to an unsigned size, which would wrap. The
  // bounds are compared after the load because the load is what fills them.
  const bool outside = series_count < 0 || values.size() < static_cast<std::size_t>(kSeriesCacheSlots) *
                                                               static_cast<std::size_t>(series_count) ||
                       period < 1 || period > cache.NPENM_A || week < cache.JSTART || week > cache.JSLUTT ||
                       year < 1 || year > cache.NSIMSCEN;
  if (outside) {
    console_write_line(" Error reading series of file " + std::string(trimmed(file)) + ": load period " +
                       std::to_string(period) + ", week " + std::to_string(week) + " or year " +
                       std::to_string(year) + " is not held");
    return kSeriesCacheOutside;
  }
  for (int k = 1; k <= kSeriesCacheSlots; ++k) {
    // Places of series that are not selected, or that the file does not hold, keep what the caller
    // put there.
    if (!chosen[static_cast<std::size_t>(k - 1)]) continue;
    const series_cache_entry& e = cache.slots[static_cast<std::size_t>(k - 1)];
    if (!e.values.has_storage()) continue;  // a series the file does not hold
    const PArray<float, 4>& v = e.values;
    // Tested per slot as well, because a slot keeps the bounds it was allocated with while the
    // cache's shared bounds may have been read again since.
    if (period > v.upper(2) || week < v.lower(3) || week > v.upper(3) || year > v.upper(4)) continue;
    // The series number runs fastest in the output: column j = 2 of series k = 3 goes to place 1 *
    // 10 + 2 = 12.
    for (std::int32_t j = 1; j <= series_count && j <= v.upper(1); ++j)
      values[static_cast<std::size_t>(j - 1) * kSeriesCacheSlots + static_cast<std::size_t>(k - 1)] =
          v(j, period, week, year);
  }
  return 0;
}

}  // namespace

int enmres_series_values(std::string_view file, std::int32_t series_count, std::span<float> values,
                         std::int32_t period, std::int32_t week, std::int32_t year,
                         std::optional<SeriesSelection> selection) {
  return cached_values(file, enmres_state().standard_series_cache, series_count, values, period, week, year,
                       selection);
}

int enmres_own_series_values(std::string_view file, std::int32_t series_count, std::span<float> values,
                             std::int32_t period, std::int32_t week, std::int32_t year,
                             std::optional<SeriesSelection> selection) {
  return cached_values(file, enmres_state().own_series_cache, series_count, values, period, week, year,
                       selection);
}

int enmres_cache_load(std::string_view file, series_cache& cache, std::int32_t series_count, std::int32_t week,
                      const SeriesSelection& selection, bool own) {
  if (cache.slots.empty()) {
    cache.slots.resize(static_cast<std::size_t>(kSeriesCacheSlots));
    for (std::string& name : cache.release_list) name.clear();
  }
  // A cache serves one file at a time. Both names are trimmed, so blank padding alone does not
  // discard the held values.
  if (trimmed(cache.file) != trimmed(file)) forget_file(cache, file);

  bool work = false;
  for (int i = 1; i <= kSeriesCacheSlots; ++i) {
    const auto ix = static_cast<std::size_t>(i - 1);
    if (!selection[ix] || cache.read[ix]) continue;
    enmres_read_prologue(file);
    // Such a series gets no storage but is still marked as read at the end, so later calls do not
    // look for it again.
    if (!series_present(file, enmres_cache_series[ix], own)) continue;  // skipped: held as nothing
    series_cache_entry& e = cache.slots[ix];
    // counts[2] and counts[3] are the first and last week the slot was allocated for. A slot left
    // over from a failed load is reused when it covers the week.
    if (!e.values.has_storage() || week < e.counts[2] || e.counts[3] < week) {
      e.values.release();
      int status = 0;
      if (cache.NPENM_A == 0)
        status = enmres_read_dataset_first<std::int32_t>(file, "result_description/time_resolution", "NPENM_A",
                                                         cache.NPENM_A);
      // Bounds are shared by all slots, so the first slot that needs them reads them and the
      // others find them set. A week outside the known range makes the file be asked again: with
      // JSTART 5, week 3 reads JSTART once more.
      if (status == 0 && (cache.JSTART == 0 || week < cache.JSTART))
        status = enmres_read_column_first<std::int32_t>(file, kDescription, "SimData", "JSTART", cache.JSTART);
      if (status == 0 && (cache.JSLUTT == 0 || cache.JSLUTT < week))
        status = enmres_read_column_first<std::int32_t>(file, kDescription, "SimData", "JSLUTT", cache.JSLUTT);
      if (status == 0 && cache.NSIMSCEN == 0)
        status = enmres_read_column_first<std::int32_t>(file, kDescription, "SimData", "NSIMSCEN", cache.NSIMSCEN);
      if (status != 0) return status;
      e.counts = {series_count, cache.NPENM_A, cache.JSTART, cache.JSLUTT, cache.NSIMSCEN};
      // The third dimension starts at JSTART, so values are addressed by week number without a
      // shift.
      e.values.allocate_bounds({1, 1, cache.JSTART, 1},
                               {series_count, cache.NPENM_A, cache.JSLUTT, cache.NSIMSCEN});
      // Noted so that the catalogue's entry for this series can be released once its values have
      // been copied.
      cache.release_list[ix] = std::string(enmres_cache_series[ix].name);
    }
    work = true;
  }
  if (work) {
    for (std::int32_t y = 1; y <= cache.NSIMSCEN; ++y) {
      const int status = enmres_cache_read_year(file, series_count, cache, y, selection, own);
      // Stored for each year, so the shared status is 0 after a complete load. A failure returns
      // before the read marks are set, and the next call tries the same series again.
      enmres_state().status = status;
      if (status != 0) return status;
    }
  }
  // Set after all years have been read, because enmres_cache_read_year skips series that are
  // already marked.
  for (int i = 0; i < kSeriesCacheSlots; ++i)
    if (selection[static_cast<std::size_t>(i)]) cache.read[static_cast<std::size_t>(i)] = true;
  // The cache now has its own copy, so the catalogue need not hold these series a second time. The
  // names are cleared afterwards, so a later load does not release them again.
  resseries_release(file, cache.release_list);
  for (std::string& name : cache.release_list) name.clear();
  return 0;
}

int enmres_cache_read_year(std::string_view file, std::int32_t series_count, series_cache& cache,
                           std::int32_t year, const SeriesSelection& selection, bool own) {
  enmres_read_prologue(file);
  // Both ends count: weeks 1 to 52 give 52.
  const std::int32_t weeks = cache.JSLUTT - cache.JSTART + 1;
  const std::int32_t P = cache.NPENM_A;
  int first_failure = 0;
  for (int i = 1; i <= kSeriesCacheSlots; ++i) {
    const auto ix = static_cast<std::size_t>(i - 1);
    if (!selection[ix] || cache.read[ix] || cache.slots.size() <= ix) continue;
    series_cache_entry& e = cache.slots[ix];
    if (!e.values.has_storage()) continue;  // not held by the file
    PArray<float, 4>& v = e.values;
    // The block passed to resseries_read_range must be contiguous and as long as the product of
    // the counts, so a slot of another shape is skipped rather than written with shifted places.
    if (year > v.upper(4) || v.extent(1) != series_count || v.extent(2) != P || v.lower(3) != cache.JSTART ||
        v.upper(3) < cache.JSLUTT || weeks < 1 || P < 1 || series_count < 1)
      continue;
    const EnmresCacheSeries& s = enmres_cache_series[ix];
    int status = 0;
    if (!s.weekly) {
      const std::size_t n = static_cast<std::size_t>(series_count) * static_cast<std::size_t>(P) *
                            static_cast<std::size_t>(weeks);
      // Reads straight into the slot: the output order (column, period, week) equals the order of
      // the slot's first three dimensions, so one year is one unbroken block starting at JSTART.
      resseries_read_range(file, group_of(s, own), s.name, P, weeks, cache.JSTART, year, series_count,
                           std::span<float>(&v(1, 1, cache.JSTART, year), n), 3, status);
    } else {
      // A weekly series has one value per week and cannot fill the four-dimensional block
      // directly. It is read into (column, week) and then copied to the last load period P of each
      // week. With three columns, column 1 of the second week comes from out[3].
      std::vector<float> out(static_cast<std::size_t>(series_count) * static_cast<std::size_t>(weeks));
      resseries_read_weekly(file, group_of(s, own), s.name, weeks, cache.JSTART, year, series_count, out, 3,
                            status);
      if (status == 0)
        for (std::int32_t u = 1; u <= weeks; ++u)
          for (std::int32_t j = 1; j <= series_count; ++j)
            v(j, P, cache.JSTART + u - 1, year) =
                out[static_cast<std::size_t>(u - 1) * static_cast<std::size_t>(series_count) +
                    static_cast<std::size_t>(j - 1)];
    }
    // A failing series does not stop the others; the first failure is what the caller gets.
    if (status != 0 && first_failure == 0) first_failure = status;
    // Slots 2 and 3 are the two weekly series. Their values stand in period P alone, so periods 1
    // to P - 1 get a fixed fill: with P = 4, periods 1 to 3. This must follow the read and must
    // not touch P.
    if (i == 2 || i == 3) {
      const float fill = i == 2 ? kWaterValueFill : 0.0F;
      for (std::int32_t w = cache.JSTART; w <= cache.JSLUTT; ++w)
        for (std::int32_t p = 1; p <= P - 1; ++p)
          for (std::int32_t j = 1; j <= series_count; ++j) v(j, p, w, year) = fill;
    }
  }
  return first_failure;
}

void enmres_cache_release(series_cache& cache) {
  for (series_cache_entry& e : cache.slots) {
    e.values.release();
    e.counts.fill(0);
  }
  cache.slots.clear();
}

std::string enmres_series_name(std::string_view code) {
  const std::int32_t k = enmres_series_index(code);
  // An unknown code gives an empty name, tested before k - 1 is used as an index.
  return k == 0 ? std::string() : std::string(enmres_cache_series[static_cast<std::size_t>(k - 1)].name);
}

std::int32_t enmres_series_index(std::string_view code) {
  // The code is trimmed and compared with case. The result counts from 1, so "TREG" gives 5, and 0
  // is left free for "not found".
  for (std::size_t k = 0; k < enmres_cache_series.size(); ++k)
    if (trimmed(code) == enmres_cache_series[k].code) return static_cast<std::int32_t>(k + 1);
  return 0;
}

}  // namespace vardolin
