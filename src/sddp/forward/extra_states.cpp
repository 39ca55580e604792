// The extra trial states after the stop rule.
#include "sddp/forward/extra_states.hpp"

#include <algorithm>
#include <vector>

namespace vardolin {

// Places extra trial states between the extremes of the simulated volumes and the week's reservoir
// limits. LagTilleggstilstander checks all sizes first, then goes through the stages twice: once
// to record extremes and pick scenarios, once to read the limits through the callable and
// overwrite the first n scenarios. The callable made here keeps a reference to the restriction
// table, so the table must outlive it.
Magasingrenser magasingrenser(const DynRestriksjon& tabell, std::int32_t antall_moduler) {
  return [&tabell, antall_moduler](std::int32_t uke, std::span<float> ovre, std::span<float> nedre) {
    Tolk_iDynType(antall_moduler, uke, 1, antall_moduler, 1, ovre, tabell);
    Tolk_iDynType(antall_moduler, uke, 1, antall_moduler, 2, nedre, tabell);
  };
}

int LagTilleggstilstander(PArray<double, 4>& magvol, std::span<float> ovre, std::span<float> nedre, std::int32_t b,
                          std::int32_t antall_moduler, const Ukeperiode& totalperiode, std::int32_t W,
                          std::int32_t antall_scenarier, std::span<const float> faktor, std::int32_t n,
                          std::span<const std::int32_t> modulindeks, PArray<std::int32_t, 2>& Tilleggsscenario,
                          const Magasingrenser& grenser) {
  const std::int32_t N = antall_scenarier;
  // Each extra state takes the place of one forward scenario, so 8 wanted states with 5 scenarios
  // become at most 5.
  n = std::min({n, static_cast<std::int32_t>(std::size(kTilleggsfaktor)), N, static_cast<std::int32_t>(faktor.size())});
  // Nothing to make counts as success, and is settled before the arrays are looked at.
  if (W <= 0 || n <= 0) return 0;
  // The arrays must hold what the loops below address.
  if (b < 0 || N < 1 || !magvol.has_storage() || magvol.lower(1) > 1 || magvol.upper(1) < b || magvol.lower(2) > 1 ||
      magvol.upper(2) < N || magvol.lower(3) > 1 || magvol.upper(3) < 1 || magvol.lower(4) > 1 ||
      magvol.upper(4) < W)
    return kTilleggUgyldig;
  if (!Tilleggsscenario.has_storage() || Tilleggsscenario.lower(1) > 1 || Tilleggsscenario.upper(1) < n ||
      Tilleggsscenario.lower(2) > 1 || Tilleggsscenario.upper(2) < W)
    return kTilleggUgyldig;
  if (modulindeks.size() < static_cast<std::size_t>(b) || ovre.size() < static_cast<std::size_t>(antall_moduler) ||
      nedre.size() < static_cast<std::size_t>(antall_moduler) || !grenser)
    return kTilleggUgyldig;
  // These numbers later index the limit vectors directly, so one outside 1..antall_moduler must be
  // refused here.
  for (std::int32_t i = 0; i < b; ++i)
    if (modulindeks[static_cast<std::size_t>(i)] < 1 || modulindeks[static_cast<std::size_t>(i)] > antall_moduler)
      return kTilleggUgyldig;

  // The extremes are kept apart from magvol because writing state k destroys scenario k, which may
  // itself hold an extreme that later states need. The extent is at least 1 even when b is 0.
  PArray<double, 2> vmin, vmax;
  vmin.allocate_extents({std::max(b, 1), W});
  vmax.allocate_extents({std::max(b, 1), W});
  for (std::int32_t t = 1; t <= W; ++t) {
    // 1. The scenarios of the smallest and the largest total.
    double minst = static_cast<double>(1.0e20f), storst = static_cast<double>(-1.0e20f);
    std::int32_t jmin = 1, jmax = 1;
    for (std::int32_t j = 1; j <= N; ++j) {
      double sum = 0.0;
      for (std::int32_t i = 1; i <= b; ++i) sum += magvol(i, j, 1, t);
      // Strict comparison makes the first scenario win a tie: totals 30, 50, 30 give jmin = 1 and
      // jmax = 2.
      if (sum < minst) {
        minst = sum;
        jmin = j;
      }
      if (sum > storst) {
        storst = sum;
        jmax = j;
      }
    }
    // 2. The inflow history of each extra state.
    for (std::int32_t k = 1; k <= n; ++k) Tilleggsscenario(k, t) = faktor[static_cast<std::size_t>(k - 1)] >= 0.0f ? jmax : jmin;
    // 3. The range of the simulated volumes.
    for (std::int32_t i = 1; i <= b; ++i) {
      // Taken entry by entry, so the extremes can stem from different scenarios: volumes (1, 9)
      // and (4, 2) give the maxima 4 and 9, though the first scenario has the largest total.
      double lav = magvol(i, 1, 1, t), hoy = lav;
      for (std::int32_t j = 2; j <= N; ++j) {
        lav = std::min(lav, magvol(i, j, 1, t));
        hoy = std::max(hoy, magvol(i, j, 1, t));
      }
      vmin(i, t) = lav;
      vmax(i, t) = hoy;
    }
  }
  // The limit vectors are refilled for every stage and hold the last stage's limits on return.
  for (std::int32_t t = 1; t <= W; ++t) {
    // 4. The week's limits.
    grenser(totalperiode.forste - 1 + t, ovre, nedre);
    // 5. The extra states.
    for (std::int32_t k = 1; k <= n; ++k) {
      const double f = static_cast<double>(faktor[static_cast<std::size_t>(k - 1)]);
      for (std::int32_t i = 1; i <= b; ++i) {
        const auto q = static_cast<std::size_t>(modulindeks[static_cast<std::size_t>(i - 1)] - 1);
        // With vmax 80 and upper limit 100, f = 0.2 gives 84 and f = 1 the limit itself. With vmin
        // 30 and lower limit 10, f = -0.2 gives 26 and f = -1 gives 10.
        magvol(i, k, 1, t) = f >= 0.0 ? vmax(i, t) + (static_cast<double>(ovre[q]) - vmax(i, t)) * f
                                      : vmin(i, t) + (vmin(i, t) - static_cast<double>(nedre[q])) * f;
      }
    }
  }
  return 0;
}

}  // namespace vardolin
