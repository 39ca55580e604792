// The price-elastic result readers and their caches.
#include "results/getters/price_elastic_readers.hpp"

#include "results/getters/item_getters.hpp"
#include "results/readback/resseries_read.hpp"
#include "util/screen/console_sink.hpp"

#include <algorithm>

namespace vardolin {

// Hands out the price-elastic values of one period and week, reading many weeks of a year at a
// time into arrays kept between calls. Both readers take the same path: file description, sizing,
// year, read, one column into a work vector, and enmres_regroup into the caller's order. The
// start-cost reader also chooses between stored and aggregated periods and may narrow its weeks.
// The caches sit in the one static object returned here, so what a call finds depends on the calls
// before it.
PriceElasticReaders& price_elastic_readers() {
  static PriceElasticReaders readers;
  return readers;
}

// The caches compare file name and year, not contents, so a file rewritten under the same name
// needs this before its description is read afresh.
void reset_price_elastic_readers() { price_elastic_readers() = PriceElasticReaders{}; }

namespace {

constexpr std::string_view kGroup = "price_el_power_results";
constexpr std::string_view kSeries = "price_elastic_power";
constexpr std::string_view kReadError = " error reading PREFRES";
constexpr std::string_view kResolutionError = " error in reading PREFRES";

std::string_view trim(std::string_view s) {
  const auto last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

void fail(int& status, int code, std::string_view line) {
  console_write_line(line);
  status = code;
}

// values(1..objects, period, week) into work.
void take_column(const PArray<float, 3>& values, std::int32_t period, std::int32_t week, std::vector<float>& work) {
  // `period` counts from 1 whatever the array's lower bound, but `week` is used as the index
  // itself; neither is tested here, so callers check both first.
  for (std::int32_t k = 1; k <= values.extent(1); ++k)
    work[static_cast<std::size_t>(k - 1)] = values(k, values.lower(2) + period - 1, week);
}

}  // namespace

// Within a group, map(j) is a position counted from the group's start. With start 4, length 3 and
// map 2, 3, 1 at places 4 to 6, out(4), out(5), out(6) take in(5), in(6), in(4). Groups of length
// 0 are skipped, places in no group keep their value, and `in` must not overlap `out`.
int enmres_regroup(std::int32_t groups, std::span<const std::int32_t> starts, std::span<const std::int32_t> lengths,
                   std::int32_t /*objects*/, std::span<const std::int32_t> map, std::span<const float> in,
                   std::span<float> out) {
  if (groups < 0 || starts.size() < static_cast<std::size_t>(groups) ||
      lengths.size() < static_cast<std::size_t>(groups))
    return 1;
  // Every index is checked before anything is written.
  for (int pass = 0; pass < 2; ++pass)
    for (std::int32_t g = 1; g <= groups; ++g) {
      const std::int64_t s = starts[static_cast<std::size_t>(g - 1)];
      for (std::int64_t j = s; j <= s + lengths[static_cast<std::size_t>(g - 1)] - 1; ++j) {
        if (j < 1 || j > static_cast<std::int64_t>(out.size()) || j > static_cast<std::int64_t>(map.size())) return 1;
        const std::int64_t from = s - 1 + map[static_cast<std::size_t>(j - 1)];
        if (from < 1 || from > static_cast<std::int64_t>(in.size())) return 1;
        if (pass == 1) out[static_cast<std::size_t>(j - 1)] = in[static_cast<std::size_t>(from - 1)];
      }
    }
  return 0;
}

void enmres_read_price_elastic(std::string_view file, std::int32_t objects, std::int32_t groups,
                               std::span<const std::int32_t> lengths, std::span<const std::int32_t> starts,
                               std::span<const std::int32_t> map, std::span<float> out, std::int32_t period,
                               std::int32_t week, std::int32_t year, int& status, std::optional<bool> year_only) {
  status = 0;
  price_elastic_cache& c = price_elastic_readers().price_elastic;
  // 1. A new file (or another object count): its description, and the values
  // sized afresh and read again.
  if (trim(file) != trim(c.file) || !c.values.has_storage() || c.values.extent(1) != objects) {
    std::int32_t npenm = 0, jstart = 0, jslutt = 0;
    int s = enmres_read_npenm(file, npenm);
    if (s == 0) s = enmres_read_jstart(file, jstart);
    if (s == 0) s = enmres_read_jslutt(file, jslutt);
    if (s != 0 || objects < 0 || npenm < 0 || jslutt < jstart) {
      // Clearing the name makes the next call for this file start over here.
      c.file.clear();
      fail(status, s != 0 ? s : 1, kReadError);
      return;
    }
    c.file = std::string(trim(file));
    c.NPENM = npenm;
    c.first_week = jstart;
    c.last_week = jslutt;
    c.values.allocate_bounds({1, 1, jstart}, {objects, npenm, jslutt});
    c.cached_year = 0;
  }
  // 2. Another year: zeroed and read again.
  if (year != c.cached_year) {
    std::fill(c.values.begin(), c.values.end(), 0.0F);
    c.needs_read = true;
    c.cached_year = year;
  }
  // 3. The work vector.
  c.work.resize(static_cast<std::size_t>(objects));
  // 4. The year's values.
  if (c.needs_read) {
    // The flat span is filled for all periods and weeks of the year at once. `year_only` counts
    // only when this read happens; a call served from the cache does not look at it.
    resseries_read_range(file, kGroup, kSeries, c.NPENM, c.last_week - c.first_week + 1, c.first_week, year, objects,
                         c.values.span(), 2, status, std::nullopt, std::nullopt, year_only);
    if (status != 0) {
      console_write_line(kReadError);
      return;
    }
    // Reached only after a good read; after a failed one the flag stays set and the next call for
    // this file and year tries again.
    c.needs_read = false;
  }
  // 5.-6. The period and week asked for, in the caller's order.
  if (period < 1 || period > c.NPENM || week < c.first_week || week > c.last_week) {
    fail(status, 1, kReadError);
    return;
  }
  take_column(c.values, period, week, c.work);
  if (enmres_regroup(groups, starts, lengths, objects, map, c.work, out) != 0) fail(status, 1, kReadError);
}

// `stored` has three states: absent asks for aggregated periods, true for stored ones, and false
// for an aggregated period summed from the stored ones. It picks the resolution held only when the
// year changes; weeks after end_week are read aggregated whatever it says.
void enmres_read_price_elastic_start_cost(std::string_view file, std::int32_t objects, std::int32_t groups,
                                          std::span<const std::int32_t> lengths,
                                          std::span<const std::int32_t> starts, std::span<const std::int32_t> map,
                                          std::span<float> out, std::int32_t period, std::int32_t week,
                                          std::int32_t year, int& status, std::optional<bool> stored,
                                          std::optional<bool> year_only) {
  status = 0;
  start_cost_cache& c = price_elastic_readers().start_cost;
  // 1. A new file: its description, the periods to hold and the window.
  if (trim(file) != trim(c.file)) {
    std::int32_t npenm_a = 0, npenm_u = 0, jstart = 0, jslutt = 0, end = 0;
    int s = enmres_read_npenm_a(file, npenm_a);
    if (s == 0) s = enmres_read_npenm_u(file, npenm_u);
    if (s == 0) s = enmres_read_jstart(file, jstart);
    if (s == 0) s = enmres_read_jslutt(file, jslutt);
    if (s == 0) s = enmres_read_jslutt_startk(file, end);
    if (s != 0 || jslutt < jstart) {
      c.file.clear();
      fail(status, s != 0 ? s : 1, kReadError);
      return;
    }
    c.file = std::string(trim(file));
    c.NPENM_A = npenm_a;
    c.NPENM_U = npenm_u;
    c.JSTART = jstart;
    c.JSLUTT = jslutt;
    c.end_week = end;
    // An empty list when the read failed (module status 600 then).
    c.OrgAvsnitt = enmres_read_org_avsnitt(file);
    // A first choice only: with cached_year set to 0 below, step 2 replaces it for any year other
    // than 0.
    c.stored_periods = enmres_in_start_cost_period(file, week);
    c.P = c.stored_periods ? npenm_u : npenm_a;
    c.window_first = jstart;
    c.window_last = jslutt;
    c.reallocate = true;
    c.cached_year = 0;
  }
  // 2. Another year: the periods asked for.
  if (year != c.cached_year) {
    // Presence decides here, not the value: false also needs the stored periods, which step 10
    // then adds up.
    c.stored_periods = stored.has_value();
    const std::int32_t wanted = c.stored_periods ? c.NPENM_U : c.NPENM_A;
    if (wanted != c.P) {
      c.P = wanted;
      c.reallocate = true;
    }
  }
  // 3. After the start-cost period: the rest of the window, aggregated, read
  // on every call.
  if (week > c.end_week) {
    // With JSTART 1, JSLUTT 156 and end_week 52, week 60 narrows the array to weeks 53 to 156; the
    // earlier weeks are no longer held.
    const std::int32_t first = std::max(c.end_week + 1, c.JSTART);
    if (first != c.window_first || c.window_last != c.JSLUTT) {
      c.window_first = first;
      c.window_last = c.JSLUTT;
      c.reallocate = true;
    }
    if (c.NPENM_A != c.P) {
      c.P = c.NPENM_A;
      c.reallocate = true;
    }
    c.stored_periods = false;
    c.needs_read = true;
  }
  // 5. The values sized for the objects, the periods and the window.
  if (c.reallocate || !c.values.has_storage() || c.values.extent(1) != objects) {
    if (objects < 0 || c.P < 0 || c.window_last < c.window_first) {
      fail(status, 1, kReadError);
      return;
    }
    c.values.allocate_bounds({1, 1, c.window_first}, {objects, c.P, c.window_last});
    std::fill(c.values.begin(), c.values.end(), 0.0F);
    c.reallocate = false;
    c.needs_read = true;
  }
  // 6. Another year: zeroed and read again.
  if (year != c.cached_year) {
    std::fill(c.values.begin(), c.values.end(), 0.0F);
    c.needs_read = true;
    // Set here and not in step 2, because this step needs the same comparison to notice the new
    // year.
    c.cached_year = year;
  }
  // 7. The work vector.
  c.work.resize(static_cast<std::size_t>(objects));
  // 8. The values of the window.
  if (c.needs_read) {
    const std::int32_t needed = c.stored_periods ? c.NPENM_U : c.NPENM_A;
    if (needed != c.P) {
      fail(status, 1, kResolutionError);
      return;
    }
    resseries_read_range(file, kGroup, kSeries, c.P, c.window_last - c.window_first + 1, c.window_first, year,
                         objects, c.values.span(), 2, status, std::nullopt,
                         c.stored_periods ? std::optional<bool>(true) : std::nullopt, year_only);
    if (status != 0) {
      console_write_line(kReadError);
      return;
    }
    c.needs_read = false;
  }
  // 9. The period and week asked for must be held.
  const bool sum_stored = stored.has_value() && !*stored && c.stored_periods && c.NPENM_A != c.NPENM_U;
  // When summing, `period` is an aggregated number matched against OrgAvsnitt, so c.P is no limit
  // for it; a number without a match gives zeros.
  if (period < 1 || (!sum_stored && period > c.P) || week < c.window_first || week > c.window_last) {
    fail(status, 1, kReadError);
    return;
  }
  // 10. An aggregated period as the sum of its stored periods, or the value held.
  if (sum_stored) {
    std::fill(c.work.begin(), c.work.end(), 0.0F);
    const std::int32_t n = c.OrgAvsnitt.has_storage() ? c.OrgAvsnitt.extent(1) : 0;
    // With OrgAvsnitt 1, 1, 2, 2, 3 and period 2, the values of stored periods 3 and 4 are added,
    // so 1.5 and 2.0 give 3.5. An empty list leaves the sums at 0.
    for (std::int32_t p = 1; p <= std::min(c.P, n); ++p) {
      if (c.OrgAvsnitt(p) != period) continue;
      for (std::int32_t k = 1; k <= objects; ++k) c.work[static_cast<std::size_t>(k - 1)] += c.values(k, p, week);
    }
  } else {
    take_column(c.values, period, week, c.work);
  }
  // 11. In the caller's order.
  if (enmres_regroup(groups, starts, lengths, objects, map, c.work, out) != 0) fail(status, 1, kReadError);
}

// Keeps the numbers of the last file; a failed read gives false and leaves the entry of the
// previous file untouched, since `fresh` replaces it only when complete.
bool enmres_in_start_cost_period(std::string_view file, std::int32_t week) {
  start_cost_period_data& d = price_elastic_readers().period;
  if (!d.read || trim(file) != trim(d.file)) {
    start_cost_period_data fresh;
    int s = enmres_read_npenm(file, fresh.NPENM);
    if (s == 0) s = enmres_read_npenm_a(file, fresh.NPENM_A);
    if (s == 0) s = enmres_read_npenm_u(file, fresh.NPENM_U);
    if (s == 0) s = enmres_get_column_int(file, "result_description", "SimData", "JSLUTT_ST", fresh.JSLUTT_ST);
    if (s != 0) return false;
    fresh.file = std::string(trim(file));
    fresh.read = true;
    d = fresh;
  }
  // With NPENM_A 4, NPENM_U 24, NPENM 24 and JSLUTT_ST 52, week 52 gives true and week 53 false;
  // with NPENM_U also 4, every week gives false.
  if (d.NPENM_A == d.NPENM_U || d.NPENM_A == d.NPENM) return false;
  return week <= d.JSLUTT_ST;
}

}  // namespace vardolin
