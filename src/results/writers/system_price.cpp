// The system price result group.
#include "results/writers/system_price.hpp"

#include "h5/resfile/resfile.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/enmres/result_group.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "results/periods/period_series.hpp"
#include "results/writers/writer_access.hpp"

#include <algorithm>
#include <vector>

namespace vardolin {

// Writes the system price group in one pass: arguments are checked, the file is taken in hand, the
// info and mapping tables go out, the prices are spread over the sequential load periods, and the
// series and group attributes follow. Each step runs only when the one before it succeeded. A
// refused argument leaves the file untouched, while a later failure leaves the parts already
// written. All failures go through one lambda that sets both the module status and the caller's
// status.
void enmres_write_system_price(std::string_view file, std::int32_t count1, std::int32_t count2, std::int32_t R,
                               std::int32_t first_week, std::int32_t last_week, const PArray<float, 3>& prices,
                               int& status) {
  const auto fail = [&] {
    enmres_state().status = kEnmresWriteError;
    status = kEnmresWriteError;
  };
  const Prisavsnitt& def = result_period_tables().definition;
  const std::int32_t NW = last_week - first_week + 1;
  const std::int32_t n = def.NPENM_U;
  const bool sequential = count1 == count2;
  const std::int32_t L = sequential ? n : def.NPENM;
  const std::int32_t years = std::max(R, 0);
  // Runs before the file is touched. Zero years passes, but the map must have an entry for each
  // sequential period when accumulated prices are given.
  if (NW < 1 || n < 1 || L < 1 || !prices.has_storage() || prices.extent(1) < L || prices.extent(2) < NW ||
      prices.extent(3) < years || (!sequential && def.KryssTilLAkkAvsn.size() < n)) {
    fail();
    return;
  }
  const std::int32_t T = NW * n;
  enmres_take_for_writing(file);
  // Taking the file keeps the status it finds, so the reset has to come after it.
  resfile_status() = 0;

  ResultGroupWriter out(file);
  constexpr std::string_view group = "system_price_results";
  const time_series_info_row row{"system_price", kSeriesPerPeriod, kCollectionMean, kTimestepPeriods, 1};
  out.info(group, std::span<const time_series_info_row>(&row, 1));
  PArray<std::int32_t, 2> ids;
  ids.allocate_extents({1, 2});
  ids(1, 1) = 1;
  ids(1, 2) = 1;
  const std::vector<std::string> no_names;
  out.mapping(group, ids, 2, no_names);
  if (out.failed()) {
    fail();
    return;
  }

  // The period map: the identity, or each sequential period's accumulated one.
  std::vector<std::int32_t> map(static_cast<std::size_t>(n));
  std::vector<std::int32_t> hours(static_cast<std::size_t>(n), 0);
  const std::vector<float> weights(static_cast<std::size_t>(n), 1.0F);
  // With n = 3 and accumulated periods 1, 2, 1 the map is {1, 2, 1}, so sequential periods 1 and 3
  // get the same price.
  for (std::int32_t u = 1; u <= n; ++u) map[static_cast<std::size_t>(u - 1)] = sequential ? u : def.KryssTilLAkkAvsn(u);

  result_series_descriptor d;
  resseries_describe(d, kSeriesPerPeriod, kCollectionMean, kTimestepPeriods, 1, "system_price", "SYSPRIS",
                     "Ikke et valg", enmres_price_unit(), 0, 0, 2);

  // The prices of the window's weeks, (L, NW, R) packed, expanded per
  // sequential period without accumulation (prices are repeated).
  std::vector<float> block(static_cast<std::size_t>(L) * static_cast<std::size_t>(NW) *
                           static_cast<std::size_t>(years));
  // Period runs fastest, then week, then year. With L = 2 and NW = 3, period 2 of week 1 in year 2
  // lands at index 6 + 0 + 1 = 7. The lower bounds are added because the caller's array need not
  // start at 1.
  std::size_t k = 0;
  for (std::int32_t y = 1; y <= years; ++y)
    for (std::int32_t w = 1; w <= NW; ++w)
      for (std::int32_t p = 1; p <= L; ++p)
        block[k++] = prices(prices.lower(1) + p - 1, prices.lower(2) + w - 1, prices.lower(3) + y - 1);
  PArray<float, 3> values;
  values.allocate_extents({T, years, 1});
  std::vector<std::int32_t> counts(static_cast<std::size_t>(years));
  std::vector<std::int32_t> starts(static_cast<std::size_t>(T) * static_cast<std::size_t>(years));
  // With no years there is nothing to expand, and the series is written with a year dimension of
  // 0.
  if (years > 0 &&
      AvsnittTilTidsserie(def.TIMUKE, n, hours, map, weights, L, first_week, last_week, NW, years, block, T, counts,
                          values.span(), starts, 0, kSeriesPerPeriod, kTimestepPeriods) != 0) {
    fail();
    return;
  }
  if (!out.series(group, d, T, years, 1, values) || !out.group_attributes(group)) {
    fail();
    return;
  }
  status = 0;
}

}  // namespace vardolin
