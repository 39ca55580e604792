// The result groups of the aggregate result file and its close.
#include "results/enmres/enmres_results.hpp"

#include "h5/read/h5_read_file.hpp"
#include "h5/write/h5_write_file.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "results/readback/resseries_catalogue.hpp"
#include "results/periods/period_series.hpp"
#include "util/currency/currency.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace vardolin {

// Turns the period values held in the module state into time series, writes them to the result
// file, and finally closes it. enmres_write_results first checks the size of the store, then
// writes the info tables, mappings and attributes of each group, and then converts and writes one
// series at a time. This table drives both parts, and a row is found by its result id minus 1, so
// the rows must stay in id order. enmres_close comes last: it empties the series caches and closes
// the file where the shared flags say it is open.
const std::array<EnmresSeries, 12> enmres_series_table = {{
    {1, "price", "market_results", "own_market_results", "PKRV", "PKRV i TG-valg", true, 2, false},
    {2, "water_value", "hydro_results", "own_hydro_results", "V", "VV i TG-valg", true, 2, false},
    {3, "reservoir", "hydro_results", "own_hydro_results", "MAG", "MAG i TG-valg", false, 2, false},
    {4, "spillage", "hydro_results", "own_hydro_results", "FLOM", "FLOM i TG-valg", false, 1, true},
    {5, "draw_down", "hydro_results", "own_hydro_results", "TAPP", "TAPP i TG-valg", false, 1, true},
    {6, "storable_inflow", "hydro_results", "own_hydro_results", "TREG", "REG i TG-valg", false, 1, true},
    {7, "nonstorable_inflow", "hydro_results", "own_hydro_results", "TUREG", "UREG i TG-valg", false, 1, true},
    {8, "firm_power", "market_results", "own_market_results", "FAST", "FAST i TG-valg", false, 1, true},
    {9, "hydro_prod", "hydro_results", "own_hydro_results", "PEG", "EGPR i TG-valg", false, 1, true},
    {10, "net_price_elastic_power", "market_results", "own_market_results", "PR", "INT i TG-valg", false, 1, true},
    {11, "energy_used_for_pumping", "hydro_results", "own_hydro_results", "ELPUMP", "ELPUMP i TG-valg", false, 1,
     true},
    {12, "pumped_energy", "hydro_results", "own_hydro_results", "QPUMP", "QPUMP i TG-valg", false, 1, true},
}};

namespace {

// The columns are filled with the row number, the constant 1 and the area number, in that order.
constexpr std::int32_t kMappingColumns = 3;

// Order of the rows of the two time_series_info tables (result ids).
constexpr std::array<std::int32_t, 9> kHydroInfoOrder = {4, 6, 7, 2, 3, 9, 5, 11, 12};
// Together the two lists name each of the ids 1 to 12 once, and each id stands in the list of its
// own group. A new series needs an entry in one of them as well as a table row.
constexpr std::array<std::int32_t, 3> kMarketInfoOrder = {8, 1, 10};

template <class T>
std::span<const T> span_of(const PArray<T, 1>& a) {
  return a.has_storage() ? a.span() : std::span<const T>();
}

// The run's price unit as a series unit: its first 7 characters without
// trailing blanks.
std::string price_unit() {
  // A unit of "kr" followed by blanks becomes "kr", and an entirely blank one becomes empty. The
  // cut to 7 comes first, so blanks uncovered by it are removed too.
  std::string u = Valutaenhet.price_unit.substr(0, std::min<std::size_t>(Valutaenhet.price_unit.size(), 7));
  while (!u.empty() && u.back() == ' ') u.pop_back();
  return u;
}

// Sets the module status and the caller's error flag together, so each failing path reports the
// same way. It closes nothing; that is left to enmres_close.
int fail(int& error) {
  enmres_state().status = kEnmresWriteError;
  error = 1;
  return kEnmresWriteError;
}

std::vector<time_series_info_row> info_rows(std::span<const std::int32_t> ids, std::int32_t type,
                                            std::int32_t timestep, std::int32_t columns) {
  std::vector<time_series_info_row> rows;
  for (const std::int32_t id : ids) {
    // Ids count from 1 and the table from 0, so id 4, the first hydro row, reads index 3,
    // spillage. An id outside the table must not be passed.
    const EnmresSeries& s = enmres_series_table[static_cast<std::size_t>(id - 1)];
    rows.push_back({std::string(s.name), type, s.type_of_collection, timestep, columns});
  }
  return rows;
}

}  // namespace

// The error flag is set on each return, to 1 on failure and 0 on success. Own groups are written
// only when own_results is exactly 1. Series written before a failure stay in the file.
int enmres_write_results(std::string_view file, std::int32_t periods_per_week, std::int32_t JSTART,
                         std::int32_t JSLUTT, std::int32_t scenarios, std::int32_t area_number, int& error,
                         std::int32_t own_results) {
  const ResultPeriodTables& tables = result_period_tables();
  const Prisavsnitt& def = tables.definition;
  const PArray<float, 4>& store = enmres_state().enmres_period_values;
  const bool own = own_results == 1;

  // 1. The time axis and what the store must hold.
  const std::int32_t W = JSLUTT - JSTART + 1;
  // periods_per_week only decides between weekly and per-period series. In the second case the
  // counts L and n come from the definition, not from this argument.
  const bool weekly = periods_per_week == 1;
  const std::int32_t type = weekly ? kSeriesWeekly : kSeriesPerPeriod;
  const std::int32_t timestep = weekly ? kTimestepWeek : kTimestepPeriods;
  const std::int32_t L = weekly ? 1 : def.NPENM;
  const std::int32_t n = weekly ? 1 : def.NPENM_U;
  // For weeks 1 to 52 with 20 sequential periods this is 1040 steps per scenario. A reversed week
  // range gives 0 here and is refused just below.
  const std::int32_t T = n * std::max(W, 0);
  // The store is indexed by the week number itself, so its second extent must reach JSLUTT and not
  // just W: weeks 10 to 20 are 11 weeks but need an extent of 20. The test runs before anything is
  // written.
  if (JSTART < 1 || W < 1 || scenarios < 1 || L < 1 || n < 1 || !store.has_storage() || store.extent(1) < L ||
      store.extent(2) < JSLUTT || store.extent(3) < scenarios || store.extent(4) < kEnmresResults)
    return fail(error);

  ResultGroupWriter out(file);
  const std::vector<std::string> area_column{"area_id"};

  // 2.-4. hydro_results: info, mapping, attributes.
  const std::vector<time_series_info_row> hydro_info = info_rows(kHydroInfoOrder, type, timestep,
                                                                 tables.num_hydro_areas);
  out.info("hydro_results", hydro_info);
  if (own) out.info("own_hydro_results", hydro_info);
  PArray<std::int32_t, 2> map;
  map.allocate_extents({std::max(tables.num_hydro_areas, 0), kMappingColumns});
  std::int32_t row = 0;
  // Only the first mark is looked at, and -1 means set. For area 7 the row becomes 1, 1, 7. The
  // extent test keeps the write inside the map when there are no hydro areas.
  if (tables.hydro_area_marks.has_storage() && tables.hydro_area_marks.extent(1) >= 1 &&
      tables.hydro_area_marks(1) == -1 && row < map.extent(1)) {
    ++row;
    map(row, 1) = row;
    map(row, 2) = 1;
    map(row, 3) = area_number;
  }
  out.mapping("hydro_results", map, kMappingColumns, area_column);
  if (own) out.mapping("own_hydro_results", map, kMappingColumns, area_column);
  out.group_attributes("hydro_results");

  // 5.-7. market_results: one area.
  const std::vector<time_series_info_row> market_info = info_rows(kMarketInfoOrder, type, timestep, 1);
  out.info("market_results", market_info);
  if (own) out.info("own_market_results", market_info);
  // The map is reused, so the hydro mappings must have been written before it gets its new size.
  map.allocate_extents({1, kMappingColumns});
  map(1, 1) = 1;
  map(1, 2) = 1;
  map(1, 3) = area_number;
  out.mapping("market_results", map, kMappingColumns, area_column);
  if (own) out.mapping("own_market_results", map, kMappingColumns, area_column);
  out.group_attributes("market_results");

  // 8. The own groups' attributes.
  if (own) {
    out.group_attributes("own_market_results");
    out.group_attributes("own_hydro_results");
  }
  // The calls above are not tested one by one; a failure among them is caught here, before any
  // series is converted.
  if (out.failed()) return fail(error);

  // 9.-10. Working arrays and the descriptors (the own series described as such).
  std::vector<float> block(static_cast<std::size_t>(L) * static_cast<std::size_t>(W) *
                           static_cast<std::size_t>(scenarios));
  PArray<float, 3> steps;
  steps.allocate_extents({T, scenarios, 1});
  std::vector<std::int32_t> counts(static_cast<std::size_t>(scenarios));
  std::vector<std::int32_t> starts(static_cast<std::size_t>(T) * static_cast<std::size_t>(scenarios));
  const std::int32_t week_hours[1] = {kHoursPerWeek};
  const std::int32_t week_period[1] = {1};
  const float week_weight[1] = {1.0F};
  std::array<std::int32_t, kHoursPerWeek> week_map;  // every hour in the week's one period
  week_map.fill(1);
  // In the weekly case the week is described as a single period with weight 1, so the same
  // conversion serves both cases. The spans point into the local arrays above, which must live
  // until the last series is done.
  const std::span<const std::int32_t> t = weekly ? std::span<const std::int32_t>(week_hours) : span_of(def.NTIMEN_U);
  const std::span<const std::int32_t> r =
      weekly ? std::span<const std::int32_t>(week_period) : span_of(def.KryssTilLAkkAvsn);
  const std::span<const float> f = weekly ? std::span<const float>(week_weight) : span_of(tables.period_weights);
  const std::string money = price_unit();

  // With own results the table is run through twice: c = kEnmresResults + 1 gives index 0 again,
  // this time with the own group and the own flag set.
  const int passes = own ? 2 * kEnmresResults : kEnmresResults;
  std::vector<result_series_descriptor> descriptors(static_cast<std::size_t>(passes));
  std::vector<std::string> groups(static_cast<std::size_t>(passes));
  for (int c = 1; c <= passes; ++c) {
    const EnmresSeries& s = enmres_series_table[static_cast<std::size_t>((c - 1) % kEnmresResults)];
    resseries_describe(descriptors[static_cast<std::size_t>(c - 1)], type, s.type_of_collection, timestep,
                       s.result_id, s.name, s.legacy_name, s.label, s.price_unit ? std::string_view(money) : "GWh",
                       s.accumulate ? -1 : 0, c > kEnmresResults ? 1 : 0, 2);
    groups[static_cast<std::size_t>(c - 1)] = std::string(c > kEnmresResults ? s.own_group : s.group);
  }

  // 11. The series.
  for (int c = 1; c <= passes; ++c) {
    result_series_descriptor& d = descriptors[static_cast<std::size_t>(c - 1)];
    const std::int32_t m = d.series_number;
    std::size_t k = 0;
    // The period runs fastest, then the week, then the scenario. Weeks are counted from JSTART in
    // the block, so with L = 3 and JSTART = 10, period 2 of week 11 in scenario 1 lands at index
    // 4.
    for (std::int32_t y = 1; y <= scenarios; ++y)
      for (std::int32_t w = JSTART; w <= JSLUTT; ++w)
        for (std::int32_t p = 1; p <= L; ++p) block[k++] = store(p, w, y, m);
    // The buffers steps, counts and starts are shared by all passes, so each series must be
    // written before the next conversion.
    const int status = AvsnittTilTidsserie(weekly ? week_map : def.TIMUKE, n, t, r, f, L, JSTART, JSLUTT, W,
                                           scenarios, block, T, counts, steps.span(), starts, d.accumulate, type,
                                           timestep);
    if (status != 0) return fail(error);
    if (!out.series(groups[static_cast<std::size_t>(c - 1)], d, T, scenarios, 1, steps)) return fail(error);
  }
  error = 0;
  return 0;
}

// The flags are read before they are cleared, so each layer is asked to close only a file marked
// open there, and a second call closes nothing. The caches are emptied for both the standard and
// the own series.
void enmres_close(std::string_view file) {
  EnmresState& s = enmres_state();
  for (series_cache* cache : {&s.standard_series_cache, &s.own_series_cache}) {
    for (series_cache_entry& e : cache->slots) {
      e.values.release();
      e.counts.fill(0);
    }
    cache->slots.clear();
    cache->read.fill(false);
  }
  resseries_release(file);
  if (s.write_open) h5w_close_file(file);
  if (s.read_open) h5r_close_file(file);
  s.write_open = false;
  s.read_open = false;
}

}  // namespace vardolin
