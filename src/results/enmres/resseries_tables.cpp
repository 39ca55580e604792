// Result load-period tables: resseries_alloc and the accessors.
#include "results/enmres/resseries_tables.hpp"

#include "results/enmres/enmres_state.hpp"

#include <algorithm>

namespace vardolin {

namespace {

// Copies as many elements of `from` as it holds into a new 1-based array of
// `n` elements (0 when n < 1); missing elements stay 0.
template <class T>
void copy_list(const PArray<T, 1>& from, std::int32_t n, PArray<T, 1>& to) {
  to.allocate_extents({std::max(n, 0)});
  if (!from.has_storage()) return;
  const std::int32_t m = std::min(from.extent(1), to.extent(1));
  for (std::int32_t i = 0; i < m; ++i) to(i + 1) = from(from.lower(1) + i);
}

// Element i of a 1-based list, or 0 when the list does not hold it.
std::int32_t element_or_zero(const PArray<std::int32_t, 1>& list, std::int32_t i) {
  if (!list.has_storage() || i < list.lower(1) || i > list.upper(1)) return 0;
  return list(i);
}

}  // namespace

ResultPeriodTables& result_period_tables() { return enmres_state().period_tables; }

const ResseriesBuffers& resseries_buffers() { return enmres_state().period_tables.resseries_buffers; }

void resseries_alloc(const Prisavsnitt& definition, std::int32_t number_of_areas,
                     std::optional<std::span<const std::int32_t>> area_types) {
  ResultPeriodTables& t = result_period_tables();
  const std::int32_t npenm = definition.NPENM;
  const std::int32_t npenm_u = definition.NPENM_U;

  // Weights: the share of each sequential period in the hours of its
  // accumulated period; an accumulated period without hours gives 0.
  t.period_weights.allocate_extents({std::max(npenm_u, 0)});
  for (std::int32_t u = 1; u <= npenm_u; ++u) {
    const std::int32_t acc = element_or_zero(definition.KryssTilLAkkAvsn, u);
    const std::int32_t hours = (acc >= 1 && acc <= npenm) ? element_or_zero(definition.NTIMEN, acc) : 0;
    t.period_weights(u) = hours == 0 ? 0.0F
                                     : static_cast<float>(element_or_zero(definition.NTIMEN_U, u)) /
                                           static_cast<float>(hours);
  }

  t.hydro_area_marks.allocate_extents({std::max(number_of_areas, 0)});
  t.num_hydro_areas = 0;
  if (!area_types) {
    if (number_of_areas >= 1) {
      t.hydro_area_marks(1) = -1;
      t.num_hydro_areas = 1;
    }
  } else {
    for (std::int32_t i = 1; i <= number_of_areas; ++i) {
      const std::int32_t code =
          static_cast<std::size_t>(i) <= area_types->size() ? (*area_types)[static_cast<std::size_t>(i - 1)] : 0;
      if (code > 1 || code == -2) {
        t.hydro_area_marks(i) = -1;
        ++t.num_hydro_areas;
      }
    }
  }

  ResseriesBuffers& b = t.resseries_buffers;
  b.NPENM = npenm;
  b.NPENM_U = npenm_u;
  copy_list(t.period_weights, npenm_u, b.weights);
  copy_list(definition.NTIMEN, npenm, b.hours);
  copy_list(definition.NTIMEN_U, npenm_u, b.sequential_hours);
  copy_list(definition.KryssTilLAkkAvsn, npenm_u, b.period_map);

  t.definition = definition;  // PArray copies are deep
}

}  // namespace vardolin
