// Rationing check and price order of the price-dependent market's steps.
#include "market/pricedep/market_order.hpp"

#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/sort/sort_index.hpp"
#include "util/text/fixed_text.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace vardolin {

namespace {

// Checks that the rationing price tops the market, then puts each load period and interval column
// in falling price order. FullforPrisavhengigMarked runs the two in that order and stops when the
// check fails. The sort changes the shared Trinndata record in place, in passes that build on each
// other: sort, equal-price swap by quantity sign, owner fill, equal-price swap by complement, and
// last the positions in Plass. Both swap passes use equal_price_rule with their own predicates.
void report_rationing(const Trinndata& data, std::string_view omraadenavn, const Rasjoneringsresultat& r) {
  std::string navn;
  std::int32_t nummer = 0;
  if (r.Objekt >= 1 && r.Objekt <= data.AntObjekter) {
    nummer = data.ObjektNr(r.Objekt);
    navn = std::string(data.ObjektNavn(r.Objekt)).substr(0, 20);
  }
  console_write_line("");
  console_write_line("");
  console_write_line(" Rasjoneringspris er ikke h/yeste pris i systemet");
  console_write_line(" System: " + fixed_width(omraadenavn, 20));
  console_write_line(" H/yeste pris p} trinn: " + format_f(r.HoyestePris, 15, 3));
  console_write_line(" Navn: " + format_i(nummer, 4) + ", " + fixed_width(navn, 20));
  console_write_line(" Rasjoneringspris:      " + format_f(r.Rasjoneringspris, 15, 3));
  console_write_line("");
  console_write_line(" Rasjoneringsprisen maa v]re h/yeste pris i systemet dersom");
  console_write_line(" alle trinnene skal fungere som forutsatt.");
  console_write_line(" Rasjoneringsprisen b/r ogs} v]re lik i alle delomr}der for");
  console_write_line(" } ung} at den medf/rer utveksling mellom delomr}der.");
  console_write_line("");
  console_write_line(" Datasettet " + std::string(trimmed(omraadenavn)) + ".ENMD m} korrigeres slik at ");
  console_write_line(" rasjoneringsprisen blir h/yest.");
  console_write_line(" Beregningene avsluttes.");
  console_write_line("");
}

// One equal-price rule over column (k, j): where position i-1 is "low" and
// i "high" at equal prices, the first of the low run above i and the last
// "target" position of the price run from i on exchange quantities and
// owners.
template <class Low, class High, class Target>
void equal_price_rule(Trinndata& d, std::int32_t k, std::int32_t j, Low low, High high, Target target) {
  const std::int32_t N = d.AntObjekter;
  for (std::int32_t i = 2; i <= N; ++i) {
    const float p = d.Pris(i, k, j);
    // Needs a column already sorted by falling price, so that equal prices are neighbours.
    // Quantities -5, -2, 10 at one price act at i = 3: m moves up to 1, l stays 3, and the swap
    // gives 10, -2, -5.
    if (!(p == d.Pris(i - 1, k, j) && low(i - 1) && high(i))) continue;
    std::int32_t m = i - 1;
    while (m >= 2 && d.Pris(m - 1, k, j) == p && low(m - 1)) --m;
    std::int32_t l = i;
    // The last target position in the run is chosen, not the nearest: -5, 10, 4 at one price
    // becomes 4, 10, -5.
    for (std::int32_t n = i + 1; n <= N; ++n) {
      if (d.Pris(n, k, j) < d.Pris(m, k, j)) break;
      if (target(n)) l = n;
    }
    std::swap(d.Mengde(m, k, j), d.Mengde(l, k, j));
    std::swap(d.Eier(m, k, j), d.Eier(l, k, j));
  }
}

}  // namespace

int KontrollerRasjonering(const Trinndata& data, std::string_view omraadenavn, Rasjoneringsresultat& resultat) {
  resultat = Rasjoneringsresultat{};
  if (data.Kategorier == nullptr) return 1;
  const std::int32_t rasjonering = data.Kategorier->rasjonering();
  for (std::int32_t j = 1; j <= data.NPRE; ++j)
    for (std::int32_t k = 1; k <= data.AntAvsnitt; ++k)
      for (std::int32_t i = 1; i <= data.AntObjekter; ++i) {
        const float p = data.Pris(i, k, j);
        const float q = data.Mengde(i, k, j);
        // Rationing steps count only with a positive quantity, other steps with either sign. The
        // strict comparison on price keeps the first object met.
        if (data.KATNR(i) == rasjonering) {
          if (p > resultat.Rasjoneringspris && q > kMinsteMengde) resultat.Rasjoneringspris = p;
        } else if (p > resultat.HoyestePris && std::fabs(q) > kMinsteMengde) {
          resultat.HoyestePris = p;
          resultat.Objekt = i;
        }
      }
  // Without a rationing step the price is still -1e10 and the check passes. A rationing price of
  // 500 passes against 500 and fails against 520.
  if (resultat.Rasjoneringspris <= 0.0F || resultat.HoyestePris <= resultat.Rasjoneringspris) return 0;
  report_rationing(data, omraadenavn, resultat);
  return 1;
}

void SorterTrinndata(Trinndata& d) {
  const std::int32_t N = d.AntObjekter;
  if (N < 1) return;
  const auto n = static_cast<std::size_t>(N);
  std::vector<float> keys(n);
  std::vector<float> quantities(n);
  std::vector<std::int32_t> owners(n);
  std::vector<std::int32_t> index(n);
  for (std::int32_t j = 1; j <= d.NPRE; ++j)
    for (std::int32_t k = 1; k <= d.AntAvsnitt; ++k) {
      for (std::int32_t i = 1; i <= N; ++i) {
        keys[static_cast<std::size_t>(i - 1)] = d.Pris(i, k, j);
        quantities[static_cast<std::size_t>(i - 1)] = d.Mengde(i, k, j);
        owners[static_cast<std::size_t>(i - 1)] = d.Eier(i, k, j);
      }
      float retning = -1.0F;
      // keys comes back in sorted order while index holds 1-based source positions: 20, 50, 30
      // gives keys 50, 30, 20 and index 2, 3, 1.
      SORT_INDEX_REAL_B(keys, N, retning, index);
      for (std::int32_t m = 1; m <= N; ++m) {
        const auto from = static_cast<std::size_t>(index[static_cast<std::size_t>(m - 1)] - 1);
        d.Pris(m, k, j) = keys[static_cast<std::size_t>(m - 1)];
        d.Mengde(m, k, j) = quantities[from];
        d.Eier(m, k, j) = owners[from];
      }
    }

  for (std::int32_t j = 1; j <= d.NPRE; ++j)
    for (std::int32_t k = 1; k <= d.AntAvsnitt; ++k)
      equal_price_rule(
          d, k, j, [&](std::int32_t i) { return d.Mengde(i, k, j) < 0.0F; },
          [&](std::int32_t i) { return d.Mengde(i, k, j) > 0.0F; },
          [&](std::int32_t i) { return d.Mengde(i, k, j) >= 0.0F; });

  // Works downwards so that an owner passes through a run of zeros: 4, 0, 0, 7 becomes 4, 4, 4, 7.
  // It must precede the complement pass, which uses the owner as an index.
  for (std::int32_t j = 1; j <= d.NPRE; ++j)
    for (std::int32_t k = 1; k <= d.AntAvsnitt; ++k)
      for (std::int32_t i = 2; i <= N; ++i)
        if (d.Eier(i, k, j) == 0) d.Eier(i, k, j) = d.Eier(i - 1, k, j);

  // Owners are object indices; a column led by unowned positions is left
  // as sorted, since those positions have no complement to compare.
  const bool complements = d.Komplement.has_storage();
  for (std::int32_t j = 1; complements && j <= d.NPRE; ++j)
    for (std::int32_t k = 1; k <= d.AntAvsnitt; ++k) {
      // An owner at position 1 means the fill has left no zero below it, so c(i) has an object to
      // index throughout the column.
      if (d.Eier(1, k, j) < 1) continue;
      auto c = [&](std::int32_t i) { return d.Komplement(d.Eier(i, k, j)); };
      equal_price_rule(
          d, k, j, [&](std::int32_t i) { return c(i) <= 0.0F; }, [&](std::int32_t i) { return c(i) > 0.0F; },
          [&](std::int32_t i) { return c(i) > 0.0F; });
    }

  if (!d.Plass.has_storage() || !d.PrefNr.has_storage()) return;
  for (std::int32_t j = 1; j <= d.NPRE; ++j)
    for (std::int32_t k = 1; k <= d.AntAvsnitt; ++k)
      for (std::int32_t i = 1; i <= N; ++i) {
        // Positions rise with i, so a later one replaces an earlier one. This comes after both
        // swap passes, as they still move owners.
        const std::int32_t eier = d.Eier(i, k, j);
        if (eier < 1) continue;
        const std::int32_t p = d.PrefNr(eier);
        if (p > 0) d.Plass(p, k, j) = i;
      }
}

int FullforPrisavhengigMarked(Trinndata& data, std::string_view omraadenavn) {
  Rasjoneringsresultat r;
  // The check must see the unsorted record: it reads row i as object i through KATNR(i), which no
  // longer holds once the rows are sorted.
  if (const int status = KontrollerRasjonering(data, omraadenavn, r); status != 0) return status;
  SorterTrinndata(data);
  return 0;
}

}  // namespace vardolin
