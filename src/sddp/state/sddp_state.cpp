// Module-level records of the SDDP, the start trial states and the middle
// price level.
#include "sddp/state/sddp_state.hpp"

#include <algorithm>

namespace vardolin {

// One instance per process, defined here for the extern declarations. The scheme and rerun flags
// and the period references are plain globals, so a value set by one run stays in force until it
// is overwritten or reset.
SDDPSkjemaRecord SDDPSkjema;
SDDPPekereRecord SDDPPekere;

// Assigning fresh records restores the default member values: all flags false, the period pointers
// null and the flood count 0. The periods pointed to are not freed, since the record does not own
// them.
void reset_sddp_moduldata() {
  SDDPSkjema = SDDPSkjemaRecord{};
  SDDPPekere = SDDPPekereRecord{};
}

void FyllStarttilstander(const PArray<double, 4>& tabell, std::span<const std::int32_t> modulrekkefolge,
                         std::span<const std::int32_t> modulrad, PArray<double, 4>& magvol) {
  if (!magvol.has_storage()) return;
  // Zeroing first gives every entry skipped below its defined value: inflow rows, positions
  // without a valid module or row, and scenarios beyond the table's trial states.
  std::fill(magvol.begin(), magvol.end(), 0.0);
  if (!tabell.has_storage()) return;
  const std::int32_t V = magvol.extent(1);
  const std::int32_t T = magvol.extent(2);
  const std::int32_t S = magvol.extent(3);
  const std::int32_t w0 = magvol.lower(4);
  const std::int32_t w1 = magvol.upper(4);
  const std::int32_t states = std::min(tabell.extent(2), T);
  const std::int32_t tw0 = tabell.lower(4);
  const std::int32_t tw1 = tabell.upper(4);
  // The smaller of the two lengths is taken in 64 bits, before narrowing, so neither the table nor
  // the order list is read past its end.
  const auto positions = static_cast<std::int32_t>(std::min<std::int64_t>(tabell.extent(1), static_cast<std::int64_t>(modulrekkefolge.size())));
  for (std::int32_t q = 1; q <= positions; ++q) {
    const std::int32_t m = modulrekkefolge[static_cast<std::size_t>(q - 1)];
    if (m < 1 || m > static_cast<std::int32_t>(modulrad.size())) continue;
    // Two look-ups lead from position to row: with modulrekkefolge[0] = 3 and modulrad[2] = 5,
    // position 1 fills state row 5.
    const std::int32_t r = modulrad[static_cast<std::size_t>(m - 1)];
    if (r < 1 || r > V) continue;
    const std::int32_t tq = tabell.lower(1) + q - 1;
    for (std::int32_t s = 1; s <= S; ++s) {
      // All T scenarios share this start, also those above `states`: with T = 10 and 4 trial
      // states, scenarios 5 to 10 get the start week here and stay 0 afterwards.
      for (std::int32_t j = 1; j <= T; ++j) magvol(r, j, s, w0) = tabell(tq, tabell.lower(2), tabell.lower(3), tw0);
      for (std::int32_t j = 1; j <= states; ++j) {
        for (std::int32_t w = w0 + 1; w <= std::min(w1, tw1); ++w) {
          magvol(r, j, s, w) = tabell(tq, tabell.lower(2) + j - 1, tabell.lower(3), w);
        }
      }
    }
  }
}

std::int32_t midtnivaa(std::int32_t n, std::int32_t U, bool& clamped) {
  // n = 3, U = 5 gives 3 * 1 + 2 = 5, which stands; n = 4, U = 7 gives 8, held to 7 with `clamped`
  // true.
  const std::int32_t value = n < U ? 3 * (n / 2) + 2 : n / 2 + 1;
  // The inner max keeps the upper bound at 1 or more, because std::clamp is undefined when the
  // bounds cross.
  const std::int32_t held = std::clamp(value, 1, std::max(U, 1));
  clamped = held != value;
  return held;
}

}  // namespace vardolin
