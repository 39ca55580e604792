// Collecting and interpolating the cuts for the short-term model.
#include "assembly/tavo/tavo_cuts.hpp"

namespace vardolin {
namespace {

// Index i lies inside dimension `dim` of the table.
template <class T, int R>
bool inside(const PArray<T, R>& a, int dim, std::int64_t i) {
  return a.has_storage() && i >= a.lower(dim) && i <= a.upper(dim);
}

// Indices 1..count of dimension `dim` lie inside the table.
template <class T, int R>
bool covers(const PArray<T, R>& a, int dim, std::int32_t count) {
  // Testing the two ends is enough because a dimension is one unbroken range. A count below 1
  // passes even when the table has no storage.
  return count < 1 || (inside(a, dim, 1) && inside(a, dim, count));
}

// Entry k + 1 (k = 1..n) of a 1-based index list.
std::int32_t entry(std::span<const std::int32_t> indeks, std::int32_t k) { return indeks[static_cast<std::size_t>(k)]; }

// The index list holds entries 2..n + 1, each within 1..limit.
bool index_list_fits(std::span<const std::int32_t> indeks, std::int32_t n, std::int64_t limit) {
  // Entry k + 1 sits at zero-based place k, so n coefficients need n + 1 entries: three
  // coefficients read places 1 to 3 of a list of at least four.
  if (n >= 1 && indeks.size() < static_cast<std::size_t>(n) + 1) return false;
  for (std::int32_t k = 1; k <= n; ++k)
    if (entry(indeks, k) < 1 || entry(indeks, k) > limit) return false;
  return true;
}

bool interpolation_fits(const TavoValgpost& valg, const Prismodell& modell, std::int32_t n, std::int32_t kutt,
                        std::int32_t M, const PArray<float, 3>& koeffisienter, std::span<const float> ut,
                        const PArray<float, 2>& konstanter) {
  if (n < 0 || kutt < 0 || M < 0) return false;
  const PArray<double, 2>& p = modell.Punktpris;
  const std::int32_t W = valg.JST_Sesong;
  if (!inside(p, 2, W) || !inside(p, 1, valg.PrisnivaaLav) || !inside(p, 1, valg.PrisnivaaHoy)) return false;
  // The price table may have room for more points than the model uses, so the points are also held
  // against NPUNKT.
  if (valg.PrisnivaaLav > modell.NPUNKT || valg.PrisnivaaHoy > modell.NPUNKT) return false;
  // Without cuts nothing is read from or written to the tables, so their sizes do not matter. The
  // week and the price points have still been checked.
  if (kutt < 1) return true;
  if (!covers(koeffisienter, 1, n) || !covers(koeffisienter, 2, kutt) || !covers(koeffisienter, 3, 2)) return false;
  if (!covers(konstanter, 1, kutt) || !covers(konstanter, 2, 2)) return false;
  // The last cut starts at M n kutt and takes n more places. With M = 5, n = 3 and two cuts, cut 1
  // fills places 15 to 17 and cut 2 fills 30 to 32, so 33 values are needed.
  const std::int64_t needed = std::int64_t{M} * n * kutt + n;
  return static_cast<std::int64_t>(ut.size()) >= needed;
}

// Nothing is checked here, so interpolation_fits must have accepted the same arguments first.
// Column 1 of the constants is overwritten in place while the coefficients are only read. A second
// call on the same tables would therefore start from constants that are already interpolated.
void interpolate(const TavoValgpost& valg, const Prismodell& modell, std::int32_t n, std::int32_t kutt, std::int32_t M,
                 const PArray<float, 3>& c, std::span<float> ut, PArray<float, 2>& konst) {
  const std::int32_t W = valg.JST_Sesong;
  const auto R = static_cast<double>(valg.Referansepris);
  const double pl = modell.Punktpris(valg.PrisnivaaLav, W);
  const double ph = modell.Punktpris(valg.PrisnivaaHoy, W);
  for (std::int32_t j = 1; j <= kutt; ++j) {
    const std::size_t start = static_cast<std::size_t>(std::int64_t{M} * n * j);
    for (std::int32_t k = 1; k <= n; ++k) {
      float& out = ut[start + static_cast<std::size_t>(k - 1)];
      if (R <= pl) {
        out = c(k, j, 1);
      } else if (R >= ph) {
        out = c(k, j, 2);
      } else {
        // This branch is reached only with R strictly between pl and ph, so the divisor is above
        // zero. Equal prices end in one of the two branches before it. With pl = 20, ph = 40 and R
        // = 25, t is 0.25, and coefficients 8 and 12 give 9.
        const double t = (R - pl) / (ph - pl);
        const float difference = c(k, j, 2) - c(k, j, 1);
        out = static_cast<float>(static_cast<double>(c(k, j, 1)) + static_cast<double>(difference) * t);
      }
    }
    if (R <= pl) continue;
    if (R >= ph) {
      konst(j, 1) = konst(j, 2);
    } else {
      const double t = (R - pl) / (ph - pl);
      const float difference = konst(j, 2) - konst(j, 1);
      konst(j, 1) = static_cast<float>(static_cast<double>(konst(j, 1)) + static_cast<double>(difference) * t);
    }
  }
}

}  // namespace

int SamleTavoKutt(std::int32_t n, std::int32_t prispunkt, std::int32_t d, std::int32_t uke, const TavoValgpost& valg,
                  double kuttkonstant, double faktor, std::span<const double> losning,
                  std::span<const std::int32_t> indeks, PArray<float, 3>& koeffisienter,
                  PArray<float, 2>& konstanter) {
  // Calls for other weeks or price points return 0 before any index is checked, so the status says
  // nothing about their arguments.
  if (uke != valg.JST_Sesong) return 0;
  int table = 0;
  if (prispunkt == valg.PrisnivaaLav) {
    table = 1;
  } else if (prispunkt == valg.PrisnivaaHoy) {
    table = 2;
  } else {
    return 0;
  }
  if (n < 0 || !covers(koeffisienter, 1, n) || !inside(koeffisienter, 2, d) || !inside(koeffisienter, 3, table) ||
      !inside(konstanter, 1, d) || !inside(konstanter, 2, table) ||
      !index_list_fits(indeks, n, static_cast<std::int64_t>(losning.size())))
    return kTavoKuttAvvist;
  for (std::int32_t k = 1; k <= n; ++k) {
    const double x = losning[static_cast<std::size_t>(entry(indeks, k) - 1)];
    // The cut is added to what the slot already holds, so repeated calls with the same d
    // accumulate and the caller must clear the tables before a new collection. A solution value of
    // 2.5 with factor 0.5 lowers the coefficient by 1.25. The constant below is instead summed in
    // double precision and rounded once.
    koeffisienter(k, d, table) -= static_cast<float>(x * faktor);
  }
  konstanter(d, table) = static_cast<float>(static_cast<double>(konstanter(d, table)) + kuttkonstant * faktor);
  return 0;
}

int InterpolerTavoKutt(const TavoValgpost& valg, const Prismodell& modell, std::int32_t n, std::int32_t kutt,
                       std::int32_t M, const PArray<float, 3>& koeffisienter, std::span<float> ut,
                       PArray<float, 2>& konstanter) {
  if (!interpolation_fits(valg, modell, n, kutt, M, koeffisienter, ut, konstanter)) return kTavoKuttAvvist;
  interpolate(valg, modell, n, kutt, M, koeffisienter, ut, konstanter);
  return 0;
}

int InterpolerTavoKuttOgTilstand(const TavoValgpost& valg, const Prismodell& modell, std::int32_t n,
                                 std::int32_t kutt, std::int32_t M, std::int32_t m, std::int32_t uke,
                                 std::int32_t antall, std::int32_t b, std::int32_t c,
                                 const PArray<float, 3>& koeffisienter, std::span<float> ut,
                                 PArray<float, 2>& konstanter, std::span<const std::int32_t> indeks,
                                 const PArray<double, 4>& tilstand, std::span<float> tilstand_ut) {
  if (uke != valg.JST_Sesong || antall < 1) return 0;
  if (!interpolation_fits(valg, modell, n, kutt, M, koeffisienter, ut, konstanter)) return kTavoKuttAvvist;
  if (m >= 1 && n >= 1) {
    // The list check bounds each index from 1 to the upper end of the first dimension. Index 1
    // must therefore lie inside it too, or a valid-looking index could fall below its lower bound.
    if (!tilstand.has_storage() || !inside(tilstand, 1, 1) || !covers(tilstand, 2, m) || !inside(tilstand, 3, c) ||
        !inside(tilstand, 4, b) || !index_list_fits(indeks, n, tilstand.upper(1)))
      return kTavoKuttAvvist;
    if (static_cast<std::int64_t>(tilstand_ut.size()) < std::int64_t{n} * (m + 1)) return kTavoKuttAvvist;
  }
  // The interpolation changes the constants, so it has to wait until the state arguments have
  // passed as well. Otherwise a refused call would leave the tables altered.
  interpolate(valg, modell, n, kutt, M, koeffisienter, ut, konstanter);
  // Column j + 1 starts at zero-based place j n. With n = 3 and m = 2, state 1 fills places 3 to 5
  // and state 2 places 6 to 8, so nine values are needed.
  for (std::int32_t k = 1; k <= n && m >= 1; ++k)
    for (std::int32_t j = 1; j <= m; ++j)
      tilstand_ut[static_cast<std::size_t>(std::int64_t{j} * n + k - 1)] =
          static_cast<float>(tilstand(entry(indeks, k), j, c, b));
  return 0;
}

}  // namespace vardolin
