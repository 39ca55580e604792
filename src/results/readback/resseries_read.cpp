// Read-back of result series by week and load period.
#include "results/readback/resseries_read.hpp"

#include "h5/read/h5_read_column.hpp"
#include "h5/write/h5_write_file.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/readback/period_aggregation.hpp"
#include "results/readback/resseries_catalogue.hpp"
#include "results/readback/series_handle.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace vardolin {

namespace {

// Serves the values of one result series for one simulated year out of catalogue entries held in
// memory. Each reading routine starts with begin_read, which finds, prepares and opens the entry;
// a null return ends the routine with its output untouched. The two period routines then pick
// single values through period_value, while the range and weekly routines hand whole stored
// columns to the two aggregate functions. Entries outlive the call, so a field changed here is
// seen by the next read of the same series. Positions are counted from 1, as in the stored arrays,
// and shifted by one at the span access.
constexpr std::string_view kInfoTables = "result_description/time_series_info";
constexpr float kReservoirPrefill = 0.001F;

// The name is trimmed before the comparison, so a blank-padded "reservoir" gets the same prefill
// as the bare one.
float prefill_value(std::string_view series) { return trimmed(series) == "reservoir" ? kReservoirPrefill : 0.0F; }

// Gives an empty span for an array without storage, so callers can pass optional tables on without
// testing them first.
std::span<const std::int32_t> all(const PArray<std::int32_t, 1>& a) {
  return a.has_storage() ? a.span() : std::span<const std::int32_t>{};
}
std::span<const std::int32_t> all(const PArray<std::int32_t, 2>& a) {
  return a.has_storage() ? a.span() : std::span<const std::int32_t>{};
}

// Steps 1-4 of every routine: find or add, prepare (when `prepare` says so),
// open. Returns the entry, or null when the routine must return.
result_series_handle* begin_read(std::string_view file, std::string_view group, std::string_view series,
                                 std::optional<std::int32_t> tag, int& status,
                                 bool (*prepare_needed)(const result_series_handle&, std::int32_t),
                                 std::int32_t key, bool year_only, std::int32_t year, int year_dim = 3) {
  // The file is never held by both layers: one the writing layer holds is
  // closed there first (its pending tables written); the read-open flag
  // makes enmres_close and the writers release it from the reading layer.
  if (h5w_find_file(file) != nullptr) h5w_close_file(file);
  // Set before the catalogue is asked for the entry, so the flag is already up when a later step
  // fails and the routine returns early.
  enmres_state().read_open = true;
  result_series_handle* e = nullptr;
  const int found = resseries_find_or_add(e, file, group, series, tag);
  if (found != 0) {
    status = found;
    return nullptr;
  }
  // The test differs by routine: the period routines compare the week, the column routine its slab
  // key, the range and weekly routines the year. The key is passed along unread, so its meaning
  // rests with the predicate.
  if (prepare_needed(*e, key)) {
    int s = 0;
    resseries_prepare(*e, file, s);
    if (s != 0) {
      status = s;
      return nullptr;
    }
  }
  // The flag has to be raised before the open below, because the entry may still hold the slab of
  // another year from an earlier call.
  if (year_only) e->needs_open = true;
  const int s = year_only ? resfile_series_open(file, kInfoTables, group, group, *e, year, year_dim)
                          : resfile_series_open(file, kInfoTables, group, group, *e);
  if (s != 0) {
    status = s;
    return nullptr;
  }
  // A series that does not exist after an open with status 0 also gives null, but leaves the
  // status alone. Callers therefore cannot tell this case from a successful read by the status.
  if (!e->exists) return nullptr;
  return e;
}

// A JSTART of 0 counts as not yet filled. With JSTART 5, week 3 asks for a prepare and week 7 does
// not; the end week plays no part in the test.
bool week_before_start(const result_series_handle& e, std::int32_t week) { return e.JSTART == 0 || e.JSTART > week; }
bool slab_differs(const result_series_handle& e, std::int32_t key) {
  return e.read_position == 0 || e.read_position != key;
}
// A requested_position of 0 means that no single year was asked for, which year_index reads as all
// years held. Such an entry passes this test for every year.
bool year_differs(const result_series_handle& e, std::int32_t year) {
  return e.requested_position == 0 || e.requested_position != year;
}

// The five lines of a year that is not held, and status 1.
void year_not_read(const result_series_handle& e, std::int32_t year, int& status) {
  console_write_line(" error: not read data for given year: ");
  console_write_line("      : iar  " + std::to_string(year));
  console_write_line("      : file " + fixed_width(e.file_name, kResultNameWidth));
  console_write_line("      : root " + fixed_width(e.group_name, kResultNameWidth));
  console_write_line("      : var  " + fixed_width(e.series_name, kResultNameWidth));
  status = 1;
}

// The year index into "val" (dimension `year_dim`): the year itself when all
// years were read, 1 when only that year's slab was. 0 (nothing to read)
// when "val" is empty; 0 after the five lines and status 1 when the year is
// not held, also when the index lies beyond "val".
std::int32_t year_index(const result_series_handle& e, std::int32_t year, int year_dim, int& status) {
  // With requested_position 0, year 7 gives index 7. With requested_position 7, year 7 gives index
  // 1, since the slab has a single year, and year 8 stays at 0 and ends in the error lines.
  std::int32_t index = 0;
  if (e.requested_position == 0) index = year;
  else if (e.requested_position == year) index = 1;
  // Tested before the extent is used: an entry for the right year but without values is no error,
  // so the status stays as it was and the caller's prefill stands.
  if (index != 0 && !e.val.has_storage()) return 0;
  if (index >= 1 && index <= e.val.extent(year_dim)) return index;
  year_not_read(e, year, status);
  return 0;
}

// Column (a, b) of "val": val(1..T, a, b).
std::span<const float> column(const result_series_handle& e, std::int32_t a, std::int32_t b) {
  // Points straight into the entry's storage, which works because the first index (time) runs
  // fastest and a column is contiguous. Neither the storage nor a and b are checked here, so the
  // caller must have done so. The span is valid as long as "val" is not reallocated.
  return {&e.val(1, a, b), static_cast<std::size_t>(e.val.extent(1))};
}

// The value of one mapped column at the given week index and period.
float period_value(const result_series_handle& e, bool stored, std::int32_t period, std::int32_t u,
                   std::int32_t j, std::int32_t k) {
  // The number of stored periods per week, or 0 when the entry has no NPENM_U, so the array is not
  // indexed when it is empty.
  const std::int32_t d = e.NPENM_U.has_storage() && e.NPENM_U.extent(1) >= 1 ? e.NPENM_U(1) : 0;
  return resfile_series_value(e, d, all(e.NTIMEN_U), all(stored ? e.TIMDOGN_U : e.TIMDOGN),
                              all(stored ? e.identity_cross : e.KryssTilLAkkAvsn), period, u, j, k);
}

// The indexes of mapping row i and year y into val's dimensions 2 and 3.
std::pair<std::int32_t, std::int32_t> indexes(const result_series_handle& e, std::int32_t i, std::int32_t y,
                                              std::int32_t column_dimension) {
  // A row beyond column_position, or an entry without that table, uses its own row number as the
  // column. If column_position(3) is 5 and y is 2, the result is (5, 2) for column_dimension 2 and
  // (2, 5) otherwise.
  const std::int32_t c = e.column_position.has_storage() && i <= e.column_position.extent(1) ? e.column_position(i) : i;
  return column_dimension == 2 ? std::pair{c, y} : std::pair{y, c};
}

}  // namespace

void resseries_aggregate_periods(const result_series_handle& entry, std::int32_t P, std::int32_t F,
                                 std::int32_t W, std::span<const std::int32_t> cross, std::span<const float> c,
                                 std::span<float> o, bool stored_periods) {
  // Clearing comes first, so each early return and each skipped week below leaves zeros and not
  // the values of an earlier column in a reused buffer.
  std::fill(o.begin(), o.end(), 0.0F);
  if (P < 1 || W < 1) return;
  // Takes a position counted from 1. It is signed and 64 bits wide so that a week before JSTART,
  // which gives a position of 0 or less, is rejected instead of wrapping to a huge index.
  const auto at = [&](std::int64_t i) { return i >= 1 && i <= static_cast<std::int64_t>(c.size()); };
  if (entry.time_series_type == kSeriesWeekly) {
    for (std::int32_t j = 1; j <= W && static_cast<std::size_t>(j) <= o.size(); ++j) {
      // With F = 5 and JSTART = 3, j = 1 gives position 3, the third stored week, which is week 5.
      const std::int64_t i = static_cast<std::int64_t>(F) - entry.JSTART + j;
      if (at(i)) o[static_cast<std::size_t>(j - 1)] = c[static_cast<std::size_t>(i - 1)];
    }
    return;
  }
  if (entry.time_series_type != kSeriesPerPeriod || !entry.NPENM_U.has_storage()) return;
  const std::int32_t d = entry.NPENM_U(1);
  // Position of the first step of week F. With F = 5, JSTART = 3 and d = 4, two weeks of four
  // steps lie before it, so s0 is 9.
  const std::int64_t s0 = static_cast<std::int64_t>(F - entry.JSTART) * d + 1;
  if (entry.same_periods) {
    // Copies one unbroken run of P * W steps without looking at week borders. The result lines up
    // by week because equal periods mean that P matches d; steps past the end of c leave their
    // places at 0.
    for (std::int64_t j = 1; j <= static_cast<std::int64_t>(P) * W && static_cast<std::size_t>(j) <= o.size(); ++j)
      if (at(s0 + j - 1)) o[static_cast<std::size_t>(j - 1)] = c[static_cast<std::size_t>(s0 + j - 2)];
    return;
  }
  // A count below 1 would turn into an empty or enormous subspan length further down.
  if (d < 1) return;
  const std::span<const std::int32_t> hours = all(entry.NTIMEN_U);
  for (std::int32_t u = 1; u <= W && F + u - 1 <= entry.JSLUTT; ++u) {
    const std::int64_t first = s0 + static_cast<std::int64_t>(u - 1) * d;
    // A week is taken whole or not at all: both its first and its last step must lie in c. With s0
    // = 9 and d = 4, week u = 2 needs steps 13 to 16. A partly stored week stays 0.
    if (!at(first) || !at(first + d - 1)) continue;
    // Ends the loop instead of skipping the week, because each later week needs even more room in
    // o.
    if (static_cast<std::size_t>(u) * static_cast<std::size_t>(P) > o.size()) break;
    const std::span<const float> week = c.subspan(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(d));
    const std::span<float> target = o.subspan(static_cast<std::size_t>(u - 1) * static_cast<std::size_t>(P),
                                              static_cast<std::size_t>(P));
    if (entry.type_of_collection == 1) {
      add_into_periods(week, cross, {}, target);
    } else {
      // The hour-weighted mean is formed in two steps. If stored periods of 10 and 30 hours with
      // values 2 and 6 both go to one target period of 40 hours, the sum is 20 + 180 = 200 and the
      // division gives 5.
      add_into_periods(week, cross, hours, target);
      // The divisor must belong to the same period division as the cross table passed in: stored
      // hours go with identity_cross, NTIMEN with the aggregated periods. Mixing them would scale
      // the means wrongly.
      divide_by_hours(target, stored_periods ? hours : all(entry.NTIMEN));
    }
  }
}

void resseries_aggregate_weeks(const result_series_handle& entry, std::int32_t F, std::int32_t W,
                               std::span<const float> c, std::span<float> o) {
  // Weeks that are skipped below, or that lie outside the stored range, keep this 0.
  std::fill(o.begin(), o.end(), 0.0F);
  const auto at = [&](std::int64_t i) { return i >= 1 && i <= static_cast<std::int64_t>(c.size()); };
  if (entry.time_series_type == kSeriesWeekly) {
    for (std::int32_t j = 1; j <= W && static_cast<std::size_t>(j) <= o.size(); ++j) {
      // Same position rule as in resseries_aggregate_periods: a week outside the stored column
      // gives a position that at() rejects.
      const std::int64_t i = static_cast<std::int64_t>(F) - entry.JSTART + j;
      if (at(i)) o[static_cast<std::size_t>(j - 1)] = c[static_cast<std::size_t>(i - 1)];
    }
    return;
  }
  if (entry.time_series_type != kSeriesPerPeriod || !entry.NPENM_U.has_storage()) return;
  const std::int32_t d = entry.NPENM_U(1);
  if (d < 1) return;
  const std::int64_t s0 = static_cast<std::int64_t>(F - entry.JSTART) * d + 1;
  for (std::int32_t u = 1; u <= W && F + u - 1 <= entry.JSLUTT && static_cast<std::size_t>(u) <= o.size(); ++u) {
    const std::int64_t first = s0 + static_cast<std::int64_t>(u - 1) * d;
    // As for the load periods, a week with missing steps is left at 0 rather than averaged over
    // the steps that are there.
    if (!at(first) || !at(first + d - 1)) continue;
    const std::span<const float> week = c.subspan(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(d));
    // Collection 1 is a plain sum, asked for by the empty weight list. Otherwise two periods of 56
    // and 112 hours with values 3 and 6 give (168 + 672) / 168 = 5.
    o[static_cast<std::size_t>(u - 1)] = entry.type_of_collection == 1
                                             ? weighted_week_sum(week, {})
                                             : weighted_week_sum(week, all(entry.NTIMEN_U)) /
                                                   static_cast<float>(kWeekHours);
  }
}

void resseries_read_period_all(std::string_view file, std::string_view group, std::string_view series,
                               std::int32_t period, std::int32_t week, std::int32_t year, std::int32_t n,
                               std::span<float> out, std::int32_t column_dimension, int& status,
                               std::optional<std::int32_t> tag, std::optional<bool> stored_periods) {
  result_series_handle* e = begin_read(file, group, series, tag, status, week_before_start, week, false, year);
  if (e == nullptr) return;
  const bool stored = stored_periods.value_or(false);
  // A negative n is raised to 0 before the cast, which would otherwise make it a very large size.
  // The smaller of n and the real span length bounds all writes below.
  const std::size_t places = std::min(out.size(), static_cast<std::size_t>(std::max(n, 0)));
  std::fill_n(out.begin(), places, prefill_value(series));
  for (std::int32_t i = 1; i <= e->map_count; ++i) {
    const std::int32_t id = e->map_id(i);
    if (id < 1 || static_cast<std::size_t>(id) > places) continue;
    const auto [j, k] = indexes(*e, i, year, column_dimension);
    // The week becomes an index counted from JSTART: week 7 with JSTART 5 is index 3. When two
    // columns share a map id, the later one overwrites the earlier.
    out[static_cast<std::size_t>(id - 1)] = period_value(*e, stored, period, week - e->JSTART + 1, j, k);
  }
}

void resseries_read_period_one(std::string_view file, std::string_view group, std::string_view series,
                               std::int32_t period, std::int32_t week, std::int32_t year, float& out,
                               std::int32_t column_dimension, int& status, std::int32_t map_id,
                               std::optional<bool> stored_periods) {
  result_series_handle* e = begin_read(file, group, series, {}, status, week_before_start, week, false, year);
  if (e == nullptr) return;
  static constexpr std::string_view kItems[3] = {"JSTART", "JSLUTT", "NSIM"};
  // The pointers run parallel to kItems, so both lists must keep the same order.
  std::int32_t* fields[3] = {&e->JSTART, &e->JSLUTT, &e->NSIM};
  for (int m = 0; m < 3; ++m) {
    PArray<std::int32_t, 1> value;
    int s = 0;
    h5r_read_column_i4_all(file, "result_description", "SimData", kItems[m], value, s);
    // A read that succeeds but returns no rows is turned into status 3, because value(1) below
    // would not exist.
    if (s == 0 && value.extent(1) < 1) s = 3;
    if (s != 0) {
      // Returns before the prefill, so out is untouched on failure. Fields read in earlier turns
      // of the loop have already been replaced in the entry.
      status = s;
      return;
    }
    *fields[m] = value(1);
  }
  const bool stored = stored_periods.value_or(false);
  out = prefill_value(series);
  for (std::int32_t i = 1; i <= e->map_count; ++i) {
    // The first match wins, unlike in resseries_read_period_all, where the last one does.
    if (e->map_id(i) != map_id) continue;
    const auto [j, k] = indexes(*e, i, year, column_dimension);
    out = period_value(*e, stored, period, week - e->JSTART + 1, j, k);
    return;
  }
}

void resseries_read_column_range(std::string_view file, std::string_view group, std::string_view series,
                                 std::int32_t P, std::int32_t W, std::int32_t F, std::int32_t year,
                                 std::span<float> out, std::int32_t slab_key, std::int32_t column_dimension,
                                 int& status, std::optional<std::int32_t> tag, std::optional<bool> stored_periods) {
  result_series_handle* e = begin_read(file, group, series, tag, status, slab_differs, slab_key, false, year);
  if (e == nullptr) return;
  e->JSLUTT = std::min(e->JSLUTT, e->JSTART + W - 1);
  const bool stored = stored_periods.value_or(false);
  // The product is formed in std::size_t after both factors are known to be positive, so large
  // counts do not overflow 32 bits.
  const std::size_t places =
      P > 0 && W > 0 ? std::min(out.size(), static_cast<std::size_t>(P) * static_cast<std::size_t>(W)) : 0;
  std::fill_n(out.begin(), places, prefill_value(series));
  if (places == 0 || !e->val.has_storage()) return;
  const int year_dim = column_dimension == 2 ? 3 : 2;
  // This routine reads column 1, so a series without columns ends here with the prefill and an
  // unchanged status.
  if (e->val.extent(column_dimension == 2 ? 2 : 3) < 1) return;
  // The year is used directly as an index into "val", without the shift that year_index makes for
  // a single-year slab.
  if (year < 1 || year > e->val.extent(year_dim)) {
    year_not_read(*e, year, status);
    return;
  }
  const std::span<const float> c = column_dimension == 2 ? column(*e, 1, year) : column(*e, year, 1);
  // The aggregation clears its target first, so once this point is reached, weeks without stored
  // steps hold 0 and no longer the prefill, also for "reservoir".
  resseries_aggregate_periods(*e, P, F, W, all(stored ? e->identity_cross : e->KryssTilLAkkAvsn), c,
                              out.first(places), stored);
}

void resseries_read_range(std::string_view file, std::string_view group, std::string_view series,
                          std::int32_t P, std::int32_t W, std::int32_t F, std::int32_t year, std::int32_t N,
                          std::span<float> out, std::int32_t column_dimension, int& status,
                          std::optional<std::int32_t> tag, std::optional<bool> stored_periods,
                          std::optional<bool> year_only) {
  const bool slab = year_only.value_or(false);
  // Only the year's slab: along the dimension that holds the years.
  result_series_handle* e =
      begin_read(file, group, series, tag, status, year_differs, year, slab, year, column_dimension == 2 ? 3 : 2);
  if (e == nullptr) return;
  e->JSLUTT = std::min(e->JSLUTT, e->JSTART + W - 1);
  const bool stored = stored_periods.value_or(false);
  const bool positive = P > 0 && W > 0 && N > 0;
  const std::size_t places =
      positive ? std::min(out.size(), static_cast<std::size_t>(N) * static_cast<std::size_t>(P) *
                                          static_cast<std::size_t>(W))
               : 0;
  // Done before the year is looked up, so a year that is not held returns status 1 with a
  // prefilled output.
  std::fill_n(out.begin(), places, prefill_value(series));
  const int year_dim = column_dimension == 2 ? 3 : 2;
  const std::int32_t y = year_index(*e, year, year_dim, status);
  // Also ensures that P and W are positive before they size the buffer below.
  if (y == 0 || places == 0) return;
  const int column_dim = column_dimension == 2 ? 2 : 3;
  // One buffer serves all columns; resseries_aggregate_periods clears it at each call.
  std::vector<float> o(static_cast<std::size_t>(P) * static_cast<std::size_t>(W));
  const std::span<const std::int32_t> cross = all(stored ? e->identity_cross : e->KryssTilLAkkAvsn);
  // Bounded by both the stored columns and the mapping rows, since the two counts may differ.
  for (std::int32_t i = 1; i <= e->val.extent(column_dim) && i <= e->map_count; ++i) {
    const std::int32_t id = e->map_id(i);
    // An id above N would land in the next period's values: with N = 3, id 4 would share a place
    // with id 1 of the following period.
    if (id < 1 || id > N) continue;
    const std::span<const float> c = column_dimension == 2 ? column(*e, i, y) : column(*e, y, i);
    resseries_aggregate_periods(*e, P, F, W, cross, c, o, stored);
    for (std::size_t q = 0; q < o.size(); ++q) {
      // The buffer runs over periods, then weeks, while the output has the map id fastest. With N
      // = 3 and P = 4, id 2 and q = 4 (period 1 of the second week) go to place 1 + 3 * 4 = 13.
      const std::size_t place = static_cast<std::size_t>(id - 1) + static_cast<std::size_t>(N) * q;
      if (place < places) out[place] = o[q];
    }
  }
}

void resseries_read_weekly(std::string_view file, std::string_view group, std::string_view series,
                           std::int32_t W, std::int32_t F, std::int32_t year, std::int32_t N, std::span<float> out,
                           std::int32_t column_dimension, int& status, std::optional<std::int32_t> tag,
                           std::optional<bool> /*stored_periods*/) {
  result_series_handle* e = begin_read(file, group, series, tag, status, year_differs, year, false, year);
  if (e == nullptr) return;
  e->JSLUTT = std::min(e->JSLUTT, e->JSTART + W - 1);
  const std::size_t places =
      W > 0 && N > 0 ? std::min(out.size(), static_cast<std::size_t>(N) * static_cast<std::size_t>(W)) : 0;
  std::fill_n(out.begin(), places, prefill_value(series));
  const int year_dim = column_dimension == 2 ? 3 : 2;
  const std::int32_t y = year_index(*e, year, year_dim, status);
  if (y == 0 || places == 0) return;
  const int column_dim = column_dimension == 2 ? 2 : 3;
  // Holds one column's weeks and is cleared by resseries_aggregate_weeks before each column.
  std::vector<float> o(static_cast<std::size_t>(W));
  for (std::int32_t i = 1; i <= e->val.extent(column_dim) && i <= e->map_count; ++i) {
    const std::int32_t id = e->map_id(i);
    if (id < 1 || id > N) continue;
    const std::span<const float> c = column_dimension == 2 ? column(*e, i, y) : column(*e, y, i);
    resseries_aggregate_weeks(*e, F, W, c, o);
    for (std::size_t q = 0; q < o.size(); ++q) {
      // With N = 3, id 3 in the second week (q = 1) goes to place 2 + 3 = 5.
      const std::size_t place = static_cast<std::size_t>(id - 1) + static_cast<std::size_t>(N) * q;
      if (place < places) out[place] = o[q];
    }
  }
}

}  // namespace vardolin
