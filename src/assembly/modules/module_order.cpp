// Level range, module order and the rewiring of coupled groups.
#include "assembly/modules/module_order.hpp"

#include <algorithm>
#include <vector>

#include "util/sort/sort_index.hpp"

namespace vardolin {

void KoteGrenser(const Magasinkurvesett& sett, std::int32_t N, PArray<float, 2>& level) {
  if (N <= 0 || !level.has_storage()) return;
  for (float& v : level.span()) v = 0.0f;
  const std::int32_t last = std::min({N, static_cast<std::int32_t>(sett.Magasinkurver.size()), level.upper(1)});
  // Tested after the clearing, so a table without columns 1 and 2 is still zeroed before the
  // return.
  if (level.upper(2) < 2 || level.lower(2) > 1) return;
  for (std::int32_t m = std::max(1, level.lower(1)); m <= last; ++m) {
    const Magasinkurve& k = sett.kurve(m);
    // A curve that claims more points than it stores is skipped too, and its module keeps 0 in
    // both columns.
    if (k.nPkt <= 0 || k.Kote.size() < k.nPkt) continue;
    level(m, 1) = k.Kote(1);
    level(m, 2) = k.Kote(k.nPkt);
  }
}

void SorterModuler(std::int32_t N, std::span<const float> key, float upper, float lower,
                   std::span<const std::int32_t> marker, std::span<std::int32_t> Modulrekkefolge,
                   PArray<std::int32_t, 1>& Modulplass, std::int32_t& Klasse1, std::int32_t& Klasse12) {
  // Cuts n to the shortest list, and a negative N to 0, so the loops below can index all of them
  // without checks.
  const std::int32_t n = std::max<std::int32_t>(
      0, static_cast<std::int32_t>(std::min<std::size_t>(
             {static_cast<std::size_t>(std::max(N, 0)), key.size(), marker.size(), Modulrekkefolge.size()})));
  std::vector<std::int32_t> code(static_cast<std::size_t>(n));
  std::int32_t first = 0;
  std::int32_t second = 0;
  for (std::int32_t m = 1; m <= n; ++m) {
    const float v = key[static_cast<std::size_t>(m - 1)];
    // The marker decides a key equal to `lower`: with lower = 0, a regulated module of volume 0
    // goes to the second class and an unregulated one to the third.
    const bool regulated = marker[static_cast<std::size_t>(m - 1)] > 0;
    std::int32_t& c = code[static_cast<std::size_t>(m - 1)];
    if (regulated && v >= upper) {
      // Class and place are packed into one sort key: 1..n, then n + 1..2n, then above 2n. For n =
      // 4 and classes 2, 1, 3, 1 the codes are 5, 1, 11, 2 and the order becomes 2, 4, 1, 3. The
      // codes are all different, so the sort has no ties.
      c = ++first;
    } else if (regulated ? v >= lower : v > lower) {
      c = n + ++second;
    } else {
      c = 2 * n + m;
    }
  }
  Klasse1 = first;
  Klasse12 = first + second;
  SORT_INDEX_INT(code, Modulrekkefolge.first(static_cast<std::size_t>(n)), n);
  Modulplass.allocate_bounds({0}, {n});
  Modulplass(0) = 0;
  // Builds the inverse of the order, and place 0 for index 0 lets a lookup of 0 give 0.
  for (std::int32_t k = 1; k <= n; ++k) Modulplass(Modulrekkefolge[static_cast<std::size_t>(k - 1)]) = k;
}

void OmkobleGrupper(std::int32_t N, PArray<std::int32_t, 2>& Avlopsmodul, std::int32_t AntKoblMag,
                    const PArray<std::int32_t, 2>& KoblMag, std::span<const std::int32_t> GruppeKode,
                    const PArray<std::int32_t, 2>& Gruppetabell) {
  if (!Avlopsmodul.has_storage() || !KoblMag.has_storage() || !Gruppetabell.has_storage()) return;
  const std::int32_t modules = std::min(N, Avlopsmodul.upper(1));
  if (Avlopsmodul.upper(2) < 3) return;
  const std::int32_t entries = std::min(AntKoblMag, KoblMag.upper(2));
  const auto inside = [modules](std::int32_t m) { return m >= 1 && m <= modules; };
  for (std::int32_t k = 1; k <= entries; ++k) {
    const std::int32_t a = KoblMag(1, k);
    const std::int32_t g = KoblMag(2, k);
    if (!inside(a) || g < 1 || g > Gruppetabell.upper(2) || static_cast<std::size_t>(g) > GruppeKode.size()) continue;
    const std::int32_t code = GruppeKode[static_cast<std::size_t>(g - 1)];
    if (code < 100 || code > 199) continue;
    const std::int32_t h = Gruppetabell(1, g);
    if (!inside(h)) continue;  // no common module: nothing to wire to
    Avlopsmodul(a, 1) = h;
    // Without this the bypass would still end in h. If a's bypass goes to 5 and module 5 passes
    // its own on to 8, a gets 8. The row of h is read as earlier entries left it.
    if (Avlopsmodul(a, 2) == h) Avlopsmodul(a, 2) = Avlopsmodul(h, 2);
    if (Avlopsmodul(a, 3) == h) Avlopsmodul(a, 3) = Avlopsmodul(h, 3);
  }
}

}  // namespace vardolin
