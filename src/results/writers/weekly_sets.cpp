// The weekly-buffered price-elastic and start-cost result groups.
#include "results/writers/weekly_sets.hpp"

#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_series.hpp"
#include "restrictions/startcost/start_cost_units.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/enmres/result_group.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "results/writers/writer_access.hpp"

#include <array>
#include <numeric>
#include <string>

namespace vardolin {

// Collects weekly values in process-wide buffers and writes them as one slab per series when the
// last week of the window arrives. Both writers follow the same path: check the arguments, take
// the file, write the tables on the first call, place the week in the buffer, store it, and return
// unless the window is complete. At write-out the weeks are laid end to end, described once with
// attributes, and written at the given year position. Weeks may come in another order, but the
// last week of the window must come last because it triggers the write.
WeeklyResultBuffers& weekly_result_buffers() {
  static WeeklyResultBuffers buffers;
  return buffers;
}

// Drops the array storage as well as the first-write flags. The next call therefore allocates
// afresh, and attributes are written again only after a call with first_call true.
void reset_weekly_result_buffers() { weekly_result_buffers() = WeeklyResultBuffers{}; }

namespace {

constexpr std::string_view kPriceElasticGroup = "price_el_power_results";
constexpr std::string_view kPriceElasticSeries = "price_elastic_power";
constexpr std::string_view kStartCostGroup = "start_cost_results";
constexpr std::array<std::string_view, 2> kStartCostSeries = {"STARTKOST", "STARTTILSTAND"};
constexpr std::array<std::string_view, 2> kStartCostUnits = {"kkr", "GWh"};

// Where the call's week goes: its position in the window and its year
// column; false when the week or the year column lies outside.
struct WeekPlace {
  std::int32_t position = 0;
  // Stays 1 when the caller does not keep years, whatever year column was passed.
  std::int32_t year_column = 0;
};

// Makes the buffer fit the window, the year columns, the columns and the
// series (allocated zeroed when any of them changed) and places the week.
bool place_week(weekly_result_buffer& b, std::int32_t periods, std::int32_t first_week, std::int32_t last_week,
                std::int32_t current_week, bool keep_years, std::int32_t years_kept, std::int32_t year_column,
                std::int32_t columns, std::int32_t series, WeekPlace& place) {
  // Without keep_years the buffer has a single year column and both year arguments are ignored.
  const std::int32_t years = keep_years ? years_kept : 1;
  place.year_column = keep_years ? year_column : 1;
  // Refusals come before the buffer is touched, so the weeks already collected survive a bad call.
  if (periods < 1 || columns < 0 || last_week < first_week || current_week < first_week || current_week > last_week ||
      years < 1 || place.year_column < 1 || place.year_column > years)
    return false;
  // The window is compared by its end weeks and not by its length: moving from weeks 1-52 to 2-53
  // allocates anew although the size is equal. A changed number of load periods, columns or series
  // does the same.
  const bool same = b.buffer.has_storage() && years == b.years_kept && first_week == b.first_week &&
                    last_week == b.last_week && b.buffer.extent(1) == periods && b.buffer.extent(4) == columns &&
                    b.buffer.extent(5) == series;
  // Reallocation discards all collected weeks and zeroes the buffer. A buffer that still fits is
  // not cleared, so every week of the window has to be handed over for each year, or the slab
  // carries what the column held before.
  if (!same) {
    b.weeks = last_week - first_week + 1;
    b.buffer.allocate_extents({periods, b.weeks, years, columns, series});
    std::fill(b.buffer.begin(), b.buffer.end(), 0.0F);
    b.steps = b.weeks * periods;
    b.columns.allocate_extents({b.steps, columns, 1});
    b.years_kept = years;
    b.first_week = first_week;
    b.last_week = last_week;
  }
  // Positions count from 1: in a window starting at week 14, week 16 gets position 3.
  place.position = current_week - first_week + 1;
  return true;
}

// Lays the weeks of year column `yc` of series `s` end to end into the
// columns array and sets the three hyperslab records for year `year_position`.
void assemble(weekly_result_buffer& b, std::int32_t s, std::int32_t yc, std::int32_t current_week,
              std::int32_t position, std::int32_t years_in_file, std::int32_t year_position) {
  // Week i and period p go to step (i - 1) * P + p. With P = 4, period 2 of week 3 becomes step
  // 10.
  const std::int32_t P = b.buffer.extent(1);
  const std::int32_t n = b.buffer.extent(4);
  for (std::int32_t k = 1; k <= n; ++k)
    for (std::int32_t i = 1; i <= b.weeks; ++i)
      for (std::int32_t p = 1; p <= P; ++p) b.columns((i - 1) * P + p, k, 1) = b.buffer(p, i, yc, k, s);
  // With a position from place_week this comes to step 1: for first week 14, current week 16 and
  // position 3 the bracket is 16 - 14 - 3 + 1 = 0.
  const std::int32_t start = (current_week - b.first_week - position + 1) * P + 1;
  resfile_dims(b.total_extents, b.steps, n, years_in_file);
  // The slab covers the steps up to the current week, all columns and one year, inside total
  // extents that span every year in the file.
  resfile_dims(b.slab_extents, position * P, n, 1);
  resfile_dims(b.slab_start, start, 1, year_position);
}

// Writes the assembled columns as a slab of group/series "val" with the
// dictionary's pairs; false on failure.
bool write_slab(weekly_result_buffer& b, std::string_view file, std::string_view group, std::string_view series) {
  // Success needs both the flag of this call and the error state of the writing layer to be clear.
  // The dictionary is passed each time, but it is empty for write-outs that do not describe the
  // series.
  int flag = 0;
  resfile_write_series(file, group, series, b.steps, b.buffer.extent(4), 1, b.columns, true, &b.total_extents,
                       &b.slab_extents, &b.slab_start, &b.attributes, flag);
  return flag == 0 && !resfile_error();
}

void add_dims(attr_dict& dict, std::string_view dim2) {
  attr_dict_add(dict, "Dim1:", "Antall steg i tidsserie");
  attr_dict_add(dict, "Dim2:", dim2);
  attr_dict_add(dict, "Dim3:", "Antall simulerte aar");
}

bool rows_and_columns(const PArray<float, 2>& a, std::int32_t rows, std::int32_t columns) {
  // An array without storage is accepted when there are no rows, since nothing is then read from
  // it. Larger arrays than needed also pass.
  return rows == 0 || (a.has_storage() && a.extent(1) >= rows && a.extent(2) >= columns);
}

}  // namespace

// Checks everything that does not depend on the week before taking the file; the week and year
// column are checked later by place_week, after the tables of a first call are written. An error
// therefore does not always mean an untouched file.
void enmres_write_price_elastic(std::string_view file, std::int32_t values_per_week, std::int32_t period_count,
                                std::int32_t first_week, std::int32_t last_week, std::int32_t years_in_file,
                                std::int32_t n, const PArray<float, 2>& values, std::int32_t current_week,
                                std::int32_t year_position, std::span<const PriceElasticArea> areas,
                                bool keep_years, std::int32_t years_kept, std::int32_t year_column,
                                bool& first_call, int& error) {
  error = 0;
  weekly_result_buffer& b = weekly_result_buffers().price_elastic;
  const ResultPeriodTables& tables = result_period_tables();
  const Prisavsnitt& def = tables.definition;
  const std::int32_t P = def.NPENM_U;
  // Decides how a row is read: one value per sequential period, or one per accumulated period that
  // must be shared out by hours. In the second case values_per_week is not used.
  const bool sequential = period_count == P;
  // What the call needs before anything is written.
  bool fits = n >= 0 && P >= 1 && (!sequential || values_per_week <= P);
  if (fits && sequential) fits = rows_and_columns(values, n, values_per_week);
  if (fits && !sequential) {
    fits = def.NPENM >= 1 && def.KryssTilLAkkAvsn.size() >= P && def.NTIMEN_U.size() >= P &&
           def.NTIMEN.size() >= def.NPENM && rows_and_columns(values, n, def.NPENM);
  }
  // The id table has n rows and is filled by walking the areas, so a larger step total would run
  // past its end. The areas are needed on the first call only.
  if (fits && first_call) {
    std::size_t total = 0;
    for (const PriceElasticArea& a : areas) total += a.step_ids.size();
    fits = total == static_cast<std::size_t>(n);
  }
  if (!fits) {
    error = kEnmresWriteError;
    return;
  }
  enmres_take_for_writing(file);
  resfile_status() = 0;

  if (first_call) {
    PArray<std::int32_t, 2> ids;
    ids.allocate_extents({n, 5});
    std::fill(ids.begin(), ids.end(), 0);
    std::int32_t r = 0;
    // Rows run on across areas while the step number restarts in each. Areas with step ids {7, 9}
    // and {4} give the rows (1, 1, 1, 1, 7), (2, 2, 1, 2, 9) and (3, 3, 2, 1, 4).
    for (std::size_t a = 0; a < areas.size(); ++a)
      for (std::size_t j = 0; j < areas[a].step_ids.size(); ++j) {
        ++r;
        ids(r, 1) = r;
        ids(r, 2) = r;
        ids(r, 3) = static_cast<std::int32_t>(a + 1);
        ids(r, 4) = static_cast<std::int32_t>(j + 1);
        ids(r, 5) = areas[a].step_ids[j];
      }
    const std::vector<std::string> names{"area_id", "loc_power_id", "power_id"};
    resseries_write_mapping(file, kPriceElasticGroup, 5, ids, names);
    if (resfile_error()) {
      error = kEnmresWriteError;
      return;
    }
    // From here the first call counts as done: a failed mapping table leaves first_call true for
    // another attempt, but a failed info row below does not.
    b.first_write.assign(1, true);
    first_call = false;
    ResultGroupWriter out(file);
    const time_series_info_row row{std::string(kPriceElasticSeries), kSeriesPerPeriod, kCollectionSum,
                                   kTimestepPeriods, n};
    if (!out.info(kPriceElasticGroup, std::span<const time_series_info_row>(&row, 1))) {
      error = kEnmresWriteError;
      return;
    }
  }

  WeekPlace place;
  if (!place_week(b, P, first_week, last_week, current_week, keep_years, years_kept, year_column, n, 1, place)) {
    error = kEnmresWriteError;
    return;
  }
  for (std::int32_t k = 1; k <= n; ++k) {
    if (sequential) {
      // Periods above values_per_week are not assigned and keep what the buffer holds, which is
      // zero after an allocation.
      for (std::int32_t p = 1; p <= values_per_week; ++p)
        b.buffer(p, place.position, place.year_column, k, 1) = values(values.lower(1) + k - 1, values.lower(2) + p - 1);
    } else {
      for (std::int32_t p = 1; p <= P; ++p) {
        const std::int32_t m = def.KryssTilLAkkAvsn(p);
        // A period number outside 1..NPENM counts as 0 hours, which avoids both an invalid read of
        // the values and a division by zero.
        const std::int32_t hours = m >= 1 && m <= def.NPENM ? def.NTIMEN(m) : 0;
        float v = 0.0F;
        if (hours != 0) {
          // Shares the energy by hours: if the accumulated period has 30 hours and 6 GWh, a
          // sequential period of 10 hours gets 10 * 6 / 30 = 2 GWh.
          v = static_cast<float>(def.NTIMEN_U(p)) * values(values.lower(1) + k - 1, values.lower(2) + m - 1);
          v /= static_cast<float>(hours);
        }
        b.buffer(p, place.position, place.year_column, k, 1) = v;
      }
    }
  }
  // Both tests change at the same call, because the position equals the number of weeks exactly
  // when the current week is the last one.
  if (place.position != b.weeks && current_week != last_week) return;

  // Write-out of the year column.
  assemble(b, 1, place.year_column, current_week, place.position, years_in_file, year_position);
  attr_dict_clear(b.attributes);
  // Stays true until a write-out has succeeded, so a failed one is described again next time.
  const bool describe = !b.first_write.empty() && b.first_write[0];
  if (describe) {
    attr_dict_add(b.attributes, "Model-variabel", "Enmagasinvariabel: PREF eller PREFRES");
    attr_dict_add(b.attributes, "Strelvik", "PREF");
    attr_dict_add(b.attributes, "Unit", "GWh");
    resfile_write_attributes(1, file, std::string(kPriceElasticGroup) + "/" + std::string(kPriceElasticSeries),
                             b.attributes);
    if (resfile_error()) {
      error = kPriceElasticWriteError;
      return;
    }
    ResultGroupWriter out(file);
    if (!out.group_attributes(kPriceElasticGroup)) {
      error = kPriceElasticWriteError;
      return;
    }
    // Added after the separate attribute write, so the dimension texts go only with the series
    // write below, together with the three pairs above.
    add_dims(b.attributes, "Antall preferansetrinn");
  }
  if (!write_slab(b, file, kPriceElasticGroup, kPriceElasticSeries)) {
    attr_dict_clear(b.attributes);
    error = kPriceElasticWriteError;
    return;
  }
  // Cleared only after the slab is written; clearing it earlier would lose the description after a
  // failure.
  if (describe) b.first_write[0] = false;
}

// Works like the price-elastic writer, but keeps two series side by side in the last buffer
// dimension and writes the group attributes with the tables of the first call.
void enmres_write_start_costs(std::string_view file, std::int32_t d, std::int32_t values_per_week,
                              std::int32_t first_week, std::int32_t last_week, std::int32_t years_in_file,
                              const PArray<float, 2>& costs, const PArray<float, 2>& states,
                              std::int32_t current_week, std::int32_t year_position, bool keep_years,
                              std::int32_t years_kept, std::int32_t year_column, bool& first_call, int& error) {
  error = 0;
  weekly_result_buffer& b = weekly_result_buffers().start_cost;
  const std::int32_t P = result_period_tables().definition.NPENM_U;
  const StartCostUnitList& units = start_cost_unit_list();
  // Clamped before the conversion, since a negative d would otherwise become a huge unsigned row
  // count.
  const std::size_t rows = static_cast<std::size_t>(std::max(d, 0));
  const bool fits = d >= 0 && P >= 1 && values_per_week >= 1 && values_per_week <= P &&
                    rows_and_columns(costs, d, values_per_week) && rows_and_columns(states, d, values_per_week) &&
                    (!first_call || (units.sub_area.size() >= rows && units.unit_id.size() >= rows));
  if (!fits) {
    error = kEnmresWriteError;
    return;
  }
  enmres_take_for_writing(file);
  resfile_status() = 0;

  if (first_call) {
    ResultGroupWriter out(file);
    std::vector<time_series_info_row> info;
    for (const std::string_view s : kStartCostSeries)
      info.push_back({std::string(s), kSeriesPerPeriod, kCollectionSum, kTimestepPeriods, d});
    out.info(kStartCostGroup, info);
    PArray<std::int32_t, 2> ids;
    ids.allocate_extents({d, 4});
    for (std::int32_t i = 1; i <= d; ++i) {
      ids(i, 1) = i;
      ids(i, 2) = i;
      ids(i, 3) = units.sub_area[static_cast<std::size_t>(i - 1)];
      ids(i, 4) = units.unit_id[static_cast<std::size_t>(i - 1)];
    }
    const std::vector<std::string> names{"area_id", "loc_power_id"};
    out.mapping(kStartCostGroup, ids, 4, names);
    out.group_attributes(kStartCostGroup);
    // Both flags and first_call are set before the failure check, so the tables are not attempted
    // again by a later call that passes the same first_call variable.
    b.first_write.assign(2, true);
    first_call = false;
    if (out.failed()) {
      error = kEnmresWriteError;
      return;
    }
  }

  WeekPlace place;
  if (!place_week(b, P, first_week, last_week, current_week, keep_years, years_kept, year_column, d, 2, place)) {
    error = kEnmresWriteError;
    return;
  }
  for (std::int32_t i = 1; i <= d; ++i)
    for (std::int32_t p = 1; p <= values_per_week; ++p) {
      b.buffer(p, place.position, place.year_column, i, 1) = costs(costs.lower(1) + i - 1, costs.lower(2) + p - 1);
      b.buffer(p, place.position, place.year_column, i, 2) = states(states.lower(1) + i - 1, states.lower(2) + p - 1);
    }
  if (place.position != b.weeks && current_week != last_week) return;

  // Without an earlier first call the flags may be missing. They are filled with false so that the
  // loop can index them and the slabs go out undescribed.
  if (b.first_write.size() < 2) b.first_write.assign(2, false);
  for (std::int32_t s = 1; s <= 2; ++s) {
    const std::string_view name = kStartCostSeries[static_cast<std::size_t>(s - 1)];
    // Must be repeated for each series, because both use the same columns array and the second
    // overwrites the first.
    assemble(b, s, place.year_column, current_week, place.position, years_in_file, year_position);
    attr_dict_clear(b.attributes);
    const bool describe = b.first_write[static_cast<std::size_t>(s - 1)];
    if (describe) {
      attr_dict_add(b.attributes, "Modellvariabel", "Enmagasinvariabel: " + std::string(name));
      attr_dict_add(b.attributes, "Strelvik", "Strelvik: Ikke tilgjengelig");
      attr_dict_add(b.attributes, "Unit", kStartCostUnits[static_cast<std::size_t>(s - 1)]);
      resfile_write_attributes(1, file, std::string(kStartCostGroup) + "/" + std::string(name), b.attributes);
      if (resfile_error()) {
        error = kEnmresWriteError;
        return;
      }
      add_dims(b.attributes, "Antall trinn m/ startkostnad");
    }
    if (!write_slab(b, file, kStartCostGroup, name)) {
      attr_dict_clear(b.attributes);
      error = kEnmresWriteError;
      return;
    }
    // Each series has its own flag: if the second write fails, the first stays written and only
    // the second is described again.
    if (describe) b.first_write[static_cast<std::size_t>(s - 1)] = false;
  }
}

}  // namespace vardolin
