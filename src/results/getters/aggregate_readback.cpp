// Read-back of the twelve aggregate series.
#include "results/getters/aggregate_readback.hpp"

#include "results/enmres/enmres_state.hpp"
#include "results/readback/resseries_read.hpp"

#include <vector>

namespace vardolin {

// Fills the caller's array series by series: the current values are copied into a flat work
// vector, the read runs on that vector, and the vector is copied back. A row's position here
// decides which first index its series lands in, so rows cannot be reordered without changing the
// result.
const std::array<AggregateSeries, 12> aggregate_series_table = {{
    {"market_results", "price"},
    {"hydro_results", "water_value"},
    {"hydro_results", "reservoir"},
    {"hydro_results", "spillage"},
    {"hydro_results", "draw_down"},
    {"hydro_results", "storable_inflow"},
    {"hydro_results", "nonstorable_inflow"},
    {"market_results", "firm_power"},
    {"hydro_results", "hydro_prod"},
    {"market_results", "net_price_elastic_power"},
    {"hydro_results", "energy_used_for_pumping"},
    {"hydro_results", "pumped_energy"},
}};

void enmres_read_back_aggregates(std::string_view file, std::int32_t n, std::int32_t first_week,
                                 std::int32_t last_week, PArray<float, 3>& values, std::int32_t year, int& status) {
  const std::int32_t W = last_week - first_week + 1;
  // n = 0 passes this test and gives an empty work vector, whereas an empty week range such as 10
  // to 9 (W = 0) is refused.
  if (n < 0 || W < 1 || !values.has_storage() || values.extent(1) < 12 || values.extent(2) < n ||
      values.lower(3) > first_week || values.upper(3) < last_week) {
    status = 3;
    return;
  }
  std::vector<float> work(static_cast<std::size_t>(n) * static_cast<std::size_t>(W));
  const std::int32_t i0 = values.lower(1);
  const std::int32_t p0 = values.lower(2);
  for (std::int32_t i = 1; i <= 12; ++i) {
    // Periods run fastest: with n = 4, period 2 of the second week sits at k = 5. Both copies must
    // keep this order.
    std::size_t k = 0;
    for (std::int32_t w = first_week; w <= last_week; ++w)
      for (std::int32_t p = 1; p <= n; ++p) work[k++] = values(i0 + i - 1, p0 + p - 1, w);
    const AggregateSeries& s = aggregate_series_table[static_cast<std::size_t>(i - 1)];
    resseries_read_column_range(file, s.group, s.series, n, W, first_week, year, work, 1, 3, status);
    k = 0;
    for (std::int32_t w = first_week; w <= last_week; ++w)
      for (std::int32_t p = 1; p <= n; ++p) values(i0 + i - 1, p0 + p - 1, w) = work[k++];
    if (enmres_state().status != 0) return;
  }
}

}  // namespace vardolin
