// The aggregate-result module state and the period store.
#include "results/enmres/enmres_state.hpp"

#include <algorithm>

namespace vardolin {

// Holds the one state object of the process, built on first use, and fills its period store either
// one load period at a time or one scenario block at a time. Each of the two store routines
// allocates on its own first call, tracked by its own mark, so the first call of one replaces what
// the other had stored. Values are written only after the indices have been checked against the
// extents.
EnmresState& enmres_state() {
  static EnmresState state;
  return state;
}

// The fresh object has both first-call marks set again, so the next store allocates anew.
void reset_enmres_module() { enmres_state() = EnmresState{}; }

int enmres_store_period(std::int32_t periods, std::int32_t weeks, std::int32_t scenarios, std::int32_t period,
                        std::int32_t week, std::int32_t scenario, std::span<const float> values) {
  EnmresState& s = enmres_state();
  PArray<float, 4>& store = s.enmres_period_values;
  if (s.first_store_period) {
    store.allocate_extents({std::max(periods, 0), std::max(weeks, 0), std::max(scenarios, 0), kEnmresResults});
    s.first_store_period = false;
  } else if (store.has_storage() && periods > store.extent(1)) {
    // A week with more load periods than any before: grow, keeping what is stored.
    store.resize({periods, store.extent(2), store.extent(3), store.extent(4)});
  }
  // This check and the next come after the allocation or growth above, so a refused call may
  // already have sized the store.
  if (values.size() < static_cast<std::size_t>(kEnmresResults)) return 1;
  if (!store.has_storage() || period < 1 || period > store.extent(1) || week < 1 || week > store.extent(2) ||
      scenario < 1 || scenario > store.extent(3) || store.extent(4) < kEnmresResults)
    return 1;
  for (int k = 1; k <= kEnmresResults; ++k) store(period, week, scenario, k) = values[static_cast<std::size_t>(k - 1)];
  return 0;
}

int enmres_store_block(std::int32_t periods, std::int32_t weeks, std::int32_t scenarios, std::int32_t scenario,
                       const PArray<float, 3>& first, const PArray<float, 3>& second, std::int32_t two_sources) {
  EnmresState& s = enmres_state();
  PArray<float, 4>& store = s.enmres_period_values;
  if (s.first_store_block) {
    const std::int32_t ids = two_sources == 1 ? 2 * kEnmresResults : kEnmresResults;
    store.allocate_extents({std::max(periods, 0), std::max(weeks, 0), std::max(scenarios, 0), ids});
    s.first_store_block = false;
  }
  // Only extents are compared, because the copy below adds each source's own lower bounds.
  const auto source_fits = [&](const PArray<float, 3>& a) {
    return a.has_storage() && a.extent(1) >= kEnmresResults && a.extent(2) >= periods && a.extent(3) >= weeks;
  };
  if (!store.has_storage() || periods < 0 || weeks < 0 || periods > store.extent(1) || weeks > store.extent(2) ||
      scenario < 1 || scenario > store.extent(3) || !source_fits(first))
    return 1;
  if (two_sources == 1 && (store.extent(4) < 2 * kEnmresResults || !source_fits(second))) return 1;
  const int sources = two_sources == 1 ? 2 : 1;
  // The first source fills ids 1 to 12 and the second ids 13 to 24: id 3 of the second lands at 1
  // * 12 + 3 = 15.
  for (int src = 0; src < sources; ++src) {
    const PArray<float, 3>& from = src == 0 ? first : second;
    for (int id = 1; id <= kEnmresResults; ++id)
      for (std::int32_t w = 1; w <= weeks; ++w)
        for (std::int32_t p = 1; p <= periods; ++p)
          store(p, w, scenario, src * kEnmresResults + id) =
              from(from.lower(1) + id - 1, from.lower(2) + p - 1, from.lower(3) + w - 1);
  }
  return 0;
}

void enmres_reset_state() {
  enmres_state().write_open = false;
  enmres_state().read_open = false;
}

int enmres_status() { return enmres_state().status; }

}  // namespace vardolin
