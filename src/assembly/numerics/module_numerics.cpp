// Module-array numerics: sums and transfers along the module topology,
// topology numbering, week weights, relative fillings, curve stretching and
// the segment table.
#include "assembly/numerics/module_numerics.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "util/sort/interp.hpp"

namespace vardolin {
namespace {

// True when index i (1-based) addresses an element of a list of n.
template <class T>
bool inn(std::span<T> s, std::int32_t i) {
  // The test against 1 comes first, so the cast never turns a zero or negative index into a huge
  // unsigned number.
  return i >= 1 && static_cast<std::size_t>(i) <= s.size();
}

// Does no bounds test of its own: callers test the index with inn, or clamp the loop end to the
// shortest list, before they come here.
template <class T>
T& el(std::span<T> s, std::int32_t i) {
  return s[static_cast<std::size_t>(i - 1)];
}

// The topology target of module i in column c (0 when none or outside).
std::int32_t mal(const PArray<std::int32_t, 2>& topo, std::int32_t i, std::int32_t c) {
  // The storage test must stand first, so that the bounds are not asked of an array without
  // storage. The 0 returned here fails the callers' own index tests, so a missing link needs no
  // special case there.
  if (!topo.has_storage() || i < topo.lower(1) || i > topo.upper(1) || c < topo.lower(2) || c > topo.upper(2))
    return 0;
  return topo(i, c);
}

// An array without storage counts as 0 modules, which makes the numbering loops below do nothing.
std::int32_t moduler_i(const PArray<std::int32_t, 2>& topo) { return topo.has_storage() ? topo.upper(1) : 0; }

}  // namespace

namespace {

// Interpolates module m's reservoir curve from volume to level (or back when
// `fra_kote`); 0 for a module outside the set or a curve without points.
float reservoarkurve(const Magasinkurvesett& kurver, std::int32_t m, float x, bool fra_kote) {
  if (m < 1 || static_cast<std::size_t>(m) > kurver.Magasinkurver.size()) return 0.0f;
  const Magasinkurve& k = kurver.kurve(m);
  // The stored point count is capped by the length of both columns, so the spans below stay inside
  // the arrays even when nPkt is larger.
  const std::int32_t n = std::min({k.nPkt, k.Vol.has_storage() ? k.Vol.extent(1) : 0,
                                   k.Kote.has_storage() ? k.Kote.extent(1) : 0});
  if (n < 1) return 0.0f;
  const std::span<const float> vol{k.Vol.data(), static_cast<std::size_t>(n)};
  const std::span<const float> kote{k.Kote.data(), static_cast<std::size_t>(n)};
  float slope = 0.0f;
  // The inverse lookup is the same interpolation with the two axes swapped; the slope it delivers
  // is not used.
  return fra_kote ? INTERP_CURVE(n, kote, vol, x, slope) : INTERP_CURVE(n, vol, kote, x, slope);
}

}  // namespace

float kote_ved_volum(const Magasinkurvesett& kurver, std::int32_t m, float v) {
  return reservoarkurve(kurver, m, v, false);
}

float volum_ved_kote(const Magasinkurvesett& kurver, std::int32_t m, float h) {
  return reservoarkurve(kurver, m, h, true);
}

// Weighted sum of differences to a reference element. A reference outside verdi, such as 0, makes
// the element count with its own value. With verdi 5, 3, references 2, 0 and weights 1, 2 the sum
// is 1 x (5 - 3) + 2 x 3 = 8.
float SummerRelativ(std::int32_t N, std::span<const std::int32_t> referanse, std::span<const float> vekt,
                    std::span<const float> verdi) {
  const auto n = static_cast<std::int32_t>(std::min({referanse.size(), vekt.size(), verdi.size()}));
  N = std::min(N, n);
  float sum = 0.0f;
  for (std::int32_t i = 1; i <= N; ++i) {
    const float w = el(vekt, i);
    if (w == 0.0f) continue;
    const std::int32_t r = el(referanse, i);
    sum += inn(verdi, r) ? w * (el(verdi, i) - el(verdi, r)) : w * el(verdi, i);
  }
  return sum;
}

// For each column j of poster in the range, the second and third rows name two modules a and b,
// and the result is a straight line in their level difference. With levels 105 and 100, c1 = 2, c0
// = 1 and faktor 0.5 it is (5 x 2 + 1) x 0.5 = 5.5. Where an index fails its test, resultat(j)
// keeps its old value.
void UkeKurveverdier(std::span<const float> A, std::span<const float> B, float faktor, std::int32_t forste,
                     std::int32_t siste, const PArray<std::int32_t, 2>& poster,
                     std::span<const std::int32_t> koeffindeks, const PArray<float, 2>& koeff,
                     const Magasinkurvesett& kurver, std::span<const float> volum, std::span<const float> nedre,
                     std::span<const float> ovre, std::span<float> resultat) {
  if (!poster.has_storage() || poster.extent(1) < 3) return;
  for (std::int32_t j = std::max(forste, poster.lower(2)); j <= std::min(siste, poster.upper(2)); ++j) {
    if (!inn(resultat, j) || !inn(nedre, j) || !inn(ovre, j)) continue;
    const std::int32_t a = poster(poster.lower(1) + 1, j);
    const std::int32_t b = poster(poster.lower(1) + 2, j);
    if (!inn(A, a) || !inn(B, b)) continue;
    // Tested before the coefficients are looked up, so a closed column gets its 0 even when it has
    // no usable coefficient index.
    if (el(A, a) >= el(nedre, j) || el(ovre, j) >= el(B, b)) {
      el(resultat, j) = 0.0f;
      continue;
    }
    if (!inn(koeffindeks, j) || !inn(volum, a) || !inn(volum, b)) continue;
    const std::int32_t k = el(koeffindeks, j);
    if (!koeff.has_storage() || koeff.extent(1) < 2 || k < koeff.lower(2) || k > koeff.upper(2)) continue;
    const float c0 = koeff(koeff.lower(1), k);
    const float c1 = koeff(koeff.lower(1) + 1, k);
    const float ha = kote_ved_volum(kurver, a, el(volum, a));
    const float hb = kote_ved_volum(kurver, b, el(volum, b));
    el(resultat, j) = ((ha - hb) * c1 + c0) * faktor;
  }
}

// Empties the surplus above nedre in two stages: first into lager2, as far as kap2 allows, then
// the rest into lager3. With V = 10, nedre = 4, lager2 = 1 and kap2 = 3, 2 units take the first
// way and 4 the second, leaving V = 4. Modules run in rising order, so water sent to a higher
// number is routed on in the same call, while water sent to a lower number stays there until the
// next.
void RuteOverskudd(std::int32_t forste, std::int32_t siste, float toleranse, const PArray<std::int32_t, 2>& topologi,
                   std::span<float> V, std::span<const float> nedre, std::span<float> lager2,
                   std::span<const float> kap2, std::span<float> lager3, std::span<const std::int32_t> krokbryter,
                   const std::function<void(std::int32_t)>& krok) {
  for (std::int32_t i = std::max(forste, 1); i <= siste; ++i) {
    if (!inn(V, i) || !inn(nedre, i) || !inn(lager2, i) || !inn(kap2, i) || !inn(lager3, i)) break;
    float overskudd = el(V, i) - el(nedre, i);
    if (overskudd <= toleranse) continue;
    if (krok && inn(krokbryter, i) && el(krokbryter, i) != 0) krok(i);
    // Computed again because the hook may have changed the volume.
    overskudd = el(V, i) - el(nedre, i);
    // The floor at 0 covers a lager2 already above its capacity and a volume that no longer
    // exceeds nedre after the hook; a negative amount would draw water back.
    const float m = std::max(0.0f, std::min(overskudd, el(kap2, i) - el(lager2, i)));
    if (m > 0.0f) {
      el(lager2, i) += m;
      el(V, i) -= m;
      // The amount is booked in lager2 and taken from V whether or not there is a target; without
      // one the water leaves the volume list.
      const std::int32_t t1 = mal(topologi, i, 1);
      if (inn(V, t1)) el(V, t1) += m;
    }
    overskudd = el(V, i) - el(nedre, i);
    // A remainder within the tolerance stays in the module.
    if (overskudd > toleranse) {
      el(lager3, i) += overskudd;
      el(V, i) -= overskudd;
      const std::int32_t t3 = mal(topologi, i, 3);
      if (inn(V, t3)) el(V, t3) += overskudd;
    }
  }
}

// Raises lager towards mal_ with water from the module's own volume, never drawing V below Vmin.
// With lager 2, target 5, V 10 and Vmin 8, the need is 3 but only 2 can be given, so lager ends at
// 4 and V at 8. Rising order lets a higher-numbered receiver use the water in the same call.
void FlyttVann(std::int32_t forste, std::int32_t siste, std::int32_t kolonne, const PArray<std::int32_t, 2>& topologi,
               std::span<float> lager, std::span<const float> mal_, std::span<float> V, std::span<const float> Vmin) {
  for (std::int32_t i = std::max(forste, 1); i <= siste; ++i) {
    if (!inn(lager, i) || !inn(mal_, i) || !inn(V, i) || !inn(Vmin, i)) break;
    if (el(lager, i) >= el(mal_, i)) continue;
    const float m = std::min(el(mal_, i) - el(lager, i), el(V, i) - el(Vmin, i));
    // A module already below Vmin gives a negative amount here; without this test water would flow
    // from lager back into V.
    if (m <= 0.0f) continue;
    el(lager, i) += m;
    el(V, i) -= m;
    const std::int32_t t = mal(topologi, i, kolonne);
    if (inn(V, t)) el(V, t) += m;
  }
}

void Middelverdi(std::int32_t N, std::span<const float> a, std::span<const float> b, std::span<float> ut) {
  N = std::min(N, static_cast<std::int32_t>(std::min({a.size(), b.size(), ut.size()})));
  for (std::int32_t i = 1; i <= N; ++i) el(ut, i) = (el(a, i) + el(b, i)) * 0.5f;
}

// Running sum of a x b along the reference chain. The loop runs downwards, so a reference to a
// higher number finds its sum finished; a reference to the same or a lower number reads what ut
// held before. Products 2, 3, 4 with references 2, 3, 0 give 9, 7, 4.
void AkkumulerNedstroms(std::int32_t N, std::span<const std::int32_t> referanse, std::span<const float> a,
                        std::span<const float> b, std::span<float> ut) {
  N = std::min(N, static_cast<std::int32_t>(std::min({referanse.size(), a.size(), b.size(), ut.size()})));
  for (std::int32_t i = N; i >= 1; --i) {
    float v = el(a, i) * el(b, i);
    const std::int32_t r = el(referanse, i);
    if (inn(ut, r) && r <= N) v += el(ut, r);
    el(ut, i) = v;
  }
}

// Each module ends with the lowest number among itself and the modules whose links lead to it,
// directly or through others. Links 1 to 3, 2 to 3 and 3 to 4 give 1, 2, 1, 1.
void Toppnummerering(std::int32_t N, const PArray<std::int32_t, 2>& topologi, std::span<std::int32_t> nummer) {
  N = std::min({N, static_cast<std::int32_t>(nummer.size()), moduler_i(topologi)});
  for (std::int32_t i = 1; i <= N; ++i) el(nummer, i) = i;
  // Pass the lowest number along every link until no number falls; each
  // pass lowers at least one number, so this ends.
  bool endret = true;
  // Numbers only fall and stay at 1 or above, so this also ends when links form a ring. The
  // visiting order affects the number of passes, not the result.
  while (endret) {
    endret = false;
    for (std::int32_t i = N; i >= 1; --i) {
      for (std::int32_t c = 1; c <= 3; ++c) {
        const std::int32_t t = mal(topologi, i, c);
        if (t >= 1 && t <= N && el(nummer, t) > el(nummer, i)) {
          el(nummer, t) = el(nummer, i);
          endret = true;
        }
      }
    }
  }
}

// A module takes the highest rank among its link targets, so a chain carries the number of its
// last module: links 1 to 3, 2 to 3 and 3 to 4 give rank 4 to all four. The downward loop finishes
// higher-numbered targets first; a lower-numbered target still counts with its own starting
// number.
void TopologiRang(std::int32_t N, const PArray<std::int32_t, 2>& topologi, std::span<std::int32_t> rang) {
  N = std::min({N, static_cast<std::int32_t>(rang.size()), moduler_i(topologi)});
  for (std::int32_t i = 1; i <= N; ++i) el(rang, i) = i;
  for (std::int32_t i = N; i >= 1; --i) {
    std::int32_t best = 0;
    bool har_lenke = false;
    for (std::int32_t c = 1; c <= 3; ++c) {
      const std::int32_t t = mal(topologi, i, c);
      if (t >= 1 && t <= N) {
        har_lenke = true;
        best = std::max(best, el(rang, t));
      }
    }
    // Without a valid link the module keeps its own number rather than the 0 that best starts
    // from.
    if (har_lenke) el(rang, i) = best;
  }
}

// Weight that rises linearly from week s to week e - 1 and falls over the rest of the 52-week
// year, for s below e. With s = 20 and e = 40 it is 0 in week 19, 11/20 in week 30, 1 in week 39,
// 31/32 in week 40, 19/32 in week 52 and 18/32 in week 1, so the fall carries on across the turn
// of the year.
float ukevekt(std::int32_t uke, std::int32_t s, std::int32_t e) {
  // Folds a running week number from 1 upwards into 1..52: week 52 stays 52 and week 53 becomes 1.
  // Subtracting 1 before the division is what keeps week 52 from becoming 0.
  const std::int32_t w = uke - 52 * ((uke - 1) / 52);
  float teller = 0.0f;
  float nevner = 0.0f;
  if (w < s) {
    teller = static_cast<float>(s - w - 1);
    nevner = static_cast<float>(s - e + 52);
  } else if (w < e) {
    teller = static_cast<float>(1 - s + w);
    nevner = static_cast<float>(e - s);
  } else {
    teller = static_cast<float>(s - w + 51);
    nevner = static_cast<float>(s - e + 52);
  }
  // The denominator is 0 when e lies exactly 52 weeks after s.
  return nevner == 0.0f ? 0.0f : teller / nevner;
}

// Weight 0 gives P and weight 1 gives Q: with P = 10, Q = 30 and weight 0.55 the value is 21.
void InterpolerUkeverdi(std::int32_t uke, std::int32_t s, std::int32_t e, std::int32_t forste, std::int32_t siste,
                        std::span<const float> P, std::span<const float> Q, std::span<float> ut) {
  const float f = ukevekt(uke, s, e);
  for (std::int32_t i = std::max(forste, 1); i <= siste; ++i) {
    if (!inn(P, i) || !inn(Q, i) || !inn(ut, i)) break;
    el(ut, i) = el(P, i) + (el(Q, i) - el(P, i)) * f;
  }
}

// Accumulates factor and sum from the highest module down, along the links in topology column 1.
// In limit mode a module at or beyond a volume limit gets factor 0, so modules linked to it start
// their factor afresh, while the sum still passes through it.
void AkkumulerFaktor(std::int32_t N, const PArray<std::int32_t, 2>& topologi, std::span<const float> a,
                     std::span<const float> b, std::span<const float> c, bool grensemodus, std::span<const float> V,
                     std::span<const float> Vlo, std::span<const float> Vmax, std::span<const float> korreksjon,
                     std::span<float> faktor, std::span<float> sum, std::span<std::int32_t> tilstand) {
  N = std::min(N, static_cast<std::int32_t>(std::min({a.size(), b.size(), c.size(), korreksjon.size(),
                                                      faktor.size(), sum.size()})));
  // The volume and state lists are read and written in limit mode alone, so their lengths must not
  // shorten the range otherwise.
  if (grensemodus)
    N = std::min(N, static_cast<std::int32_t>(std::min({V.size(), Vlo.size(), Vmax.size(), tilstand.size()})));
  for (std::int32_t i = N; i >= 1; --i) {
    // The tiny floor keeps the factor above 0, so that a factor of exactly 0 marks a module held
    // at a limit in the correction loop below.
    float f = std::max(el(a, i) * el(b, i), 1.0e-20f);
    float s = el(c, i);
    const std::int32_t t = mal(topologi, i, 1);
    // Only a higher-numbered target has been computed already; other links add nothing.
    if (t > i && t <= N) {
      f += el(faktor, t);
      s += el(sum, t);
    }
    el(faktor, i) = f;
    el(sum, i) = s;
    if (grensemodus) {
      const bool ved_grense = el(V, i) <= el(Vlo, i) || el(V, i) >= el(Vmax, i);
      el(tilstand, i) = ved_grense ? 2 : 1;
      if (ved_grense) el(faktor, i) = 0.0f;
    }
  }
  // The correction waits for its own loop so that the accumulation above works on uncorrected
  // factors. Modules set to 0 are left out.
  for (std::int32_t i = 1; i <= N; ++i)
    if (el(faktor, i) > 0.0f) el(faktor, i) -= el(korreksjon, i);
}

// energi is started anew in each call, and rest turns negative when the production exceeds total.
// Without a production function the production is 0 and rest equals total.
void SummerProduksjon(std::int32_t forste, std::int32_t siste, std::span<const float> q,
                      const Produksjonsfunksjon& prod, float timer, float total, std::span<float> produksjon,
                      float& energi, float& rest) {
  energi = 0.0f;
  for (std::int32_t i = std::max(forste, 1); i <= siste; ++i) {
    if (!inn(q, i) || !inn(produksjon, i)) break;
    el(produksjon, i) = prod ? prod(i, el(q, i)) : 0.0f;
    energi += el(produksjon, i) * timer;
  }
  rest = total - energi;
}

// Stretches a curve by a factor that grows linearly with the distance from the first point: 1
// there and a / b at the last. Points 10, 20, 30 with a / b = 1.5 become 10, 25, 45. The first
// point never moves.
void JusterKurve(std::int32_t n, std::span<float> x, float a, float b, float minstesteg) {
  n = std::min(n, static_cast<std::int32_t>(x.size()));
  if (n < 2) return;
  float spenn = el(x, n) - el(x, 1);
  // Keeps the division below defined for a curve whose ends nearly coincide.
  if (std::fabs(spenn) < 0.0001f) spenn = 0.0001f;
  const float skala = b == 0.0f ? 1.0f : a / b;
  const float r = (skala - 1.0f) / spenn;
  const float x1 = el(x, 1);
  for (std::int32_t i = 2; i <= n; ++i) el(x, i) = el(x, i) * ((el(x, i) - x1) * r + 1.0f);
  // Runs upwards because each point must clear its already adjusted predecessor by at least
  // minstesteg.
  for (std::int32_t i = 2; i <= n; ++i) el(x, i) = std::max(el(x, i), el(x, i - 1) + minstesteg);
}

// Picks kilde(indeks(i)) into ut(i); an index outside kilde leaves the old value. The lists must
// not share storage, since an early write could be read again as a later source.
void Samle(std::int32_t n, std::span<const float> kilde, std::span<const std::int32_t> indeks, std::span<float> ut) {
  n = std::min(n, static_cast<std::int32_t>(std::min(indeks.size(), ut.size())));
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t k = el(indeks, i);
    if (inn(kilde, k)) el(ut, i) = el(kilde, k);
  }
}

// Raises gjeldende to the new value for modules with kode above 1. maks follows only when
// gjeldende actually rose and kode2 is below 2.
void OppdaterMaksverdier(std::int32_t forste, std::int32_t siste, std::span<const std::int32_t> kode,
                         std::span<const std::int32_t> kode2, std::span<const float> ny, std::span<float> gjeldende,
                         std::span<float> maks, bool gruppebryter, std::span<const std::int32_t> gruppefra,
                         std::span<const std::int32_t> gruppetil, std::span<const std::int32_t> medlemmer) {
  for (std::int32_t i = std::max(forste, 1); i <= siste; ++i) {
    if (!inn(kode, i) || !inn(kode2, i) || !inn(ny, i) || !inn(gjeldende, i) || !inn(maks, i)) break;
    if (el(kode, i) <= 1) continue;
    const float v = el(ny, i);
    if (v > el(gjeldende, i)) {
      el(gjeldende, i) = v;
      if (el(kode2, i) < 2) el(maks, i) = std::max(el(maks, i), v);
    }
    // The group members are lifted to v even if the module's own value did not rise. Their maks is
    // not touched.
    if (gruppebryter && inn(gruppefra, i) && inn(gruppetil, i)) {
      for (std::int32_t k = el(gruppefra, i); k <= el(gruppetil, i); ++k) {
        if (!inn(medlemmer, k)) continue;
        const std::int32_t m = el(medlemmer, k);
        if (inn(gjeldende, m)) el(gjeldende, m) = std::max(el(gjeldende, m), v);
      }
    }
  }
}

// Difference to the referenced element, or the element itself without a valid reference. Values 9,
// 7, 4 with references 2, 3, 0 give 2, 3, 4, which undoes the running sum of AkkumulerNedstroms.
void NettoNedstroms(std::int32_t N, std::span<const std::int32_t> referanse, std::span<const float> v,
                    std::span<float> ut) {
  N = std::min(N, static_cast<std::int32_t>(std::min({referanse.size(), v.size(), ut.size()})));
  for (std::int32_t i = 1; i <= N; ++i) {
    const std::int32_t r = el(referanse, i);
    el(ut, i) = inn(v, r) ? el(v, i) - el(v, r) : el(v, i);
  }
}

void storste_av_to(bool bryter, std::int32_t N, std::span<const float> a, std::span<const float> b,
                   std::span<float> ut) {
  if (!bryter) return;
  N = std::min(N, static_cast<std::int32_t>(std::min({a.size(), b.size(), ut.size()})));
  for (std::int32_t i = 1; i <= N; ++i) el(ut, i) = std::max(el(a, i), el(b, i));
}

// Status 2 means at the upper bound, within the tolerance or beyond it: with ovre 100 and
// tolerance 0.5, a value of 99.6 gives 2 and 99 gives 1.
void SettStatusOver(bool hopp_over, std::int32_t forste, std::int32_t siste, std::span<const float> ovre,
                    std::span<const float> verdi, float toleranse, std::span<std::int32_t> status) {
  if (hopp_over) return;
  for (std::int32_t i = std::max(forste, 1); i <= siste; ++i) {
    if (!inn(ovre, i) || !inn(verdi, i) || !inn(status, i)) break;
    el(status, i) = el(ovre, i) - el(verdi, i) <= toleranse ? 2 : 1;
  }
}

// The codes are the other way round from SettStatusOver: here 1 marks a value at the bound and 2
// one clear of it.
void SettStatusUnder(std::int32_t forste, std::int32_t siste, std::span<const float> nedre,
                     std::span<const float> verdi, float toleranse, std::span<std::int32_t> status) {
  for (std::int32_t i = std::max(forste, 1); i <= siste; ++i) {
    if (!inn(nedre, i) || !inn(verdi, i) || !inn(status, i)) break;
    el(status, i) = el(verdi, i) - el(nedre, i) <= toleranse ? 1 : 2;
  }
}

// Relative emptiness: 1 when x equals y, 0 when x reaches V x kFyllingsfaktor, and 0.5 halfway. It
// is cut off at 0 but may exceed 1 when x lies below y.
void RelativFylling(std::int32_t forste, std::int32_t siste, std::span<const float> x, std::span<const float> y,
                    std::span<const float> V, std::span<const float> d, std::span<float> ut) {
  for (std::int32_t i = std::max(forste, 1); i <= siste; ++i) {
    if (!inn(x, i) || !inn(y, i) || !inn(V, i) || !inn(d, i) || !inn(ut, i)) break;
    const float ref = el(V, i) * kFyllingsfaktor - el(y, i);
    // A module with practically no volume counts as empty, which also avoids dividing by 0.
    if (el(V, i) <= 1.0e-6f || ref == 0.0f) {
      el(ut, i) = 1.0f;
      continue;
    }
    const float f = 1.0f - (el(x, i) - el(y, i)) / ref;
    const float di = el(d, i);
    // A divisor of 0 is treated like 1 and means no scaling; 0.5 would double the value.
    el(ut, i) = f < 0.0f ? 0.0f : (di == 1.0f || di == 0.0f) ? f : f / di;
  }
}

// As RelativFylling, but weighted by c / (p x q) and without the cut-off at 0. With f = 0.5, c =
// 6, p = 2 and q = 1 the result is 1.5.
void RelativFyllingVektet(std::int32_t forste, std::int32_t siste, std::span<const float> x,
                          std::span<const float> y, std::span<const float> V, std::span<const float> c,
                          std::span<const float> p, std::span<const float> q, std::span<float> ut) {
  for (std::int32_t i = std::max(forste, 1); i <= siste; ++i) {
    if (!inn(x, i) || !inn(y, i) || !inn(V, i) || !inn(c, i) || !inn(p, i) || !inn(q, i) || !inn(ut, i)) break;
    const float ref = el(V, i) * kFyllingsfaktor - el(y, i);
    if (el(V, i) <= 0.0f || ref == 0.0f) {
      el(ut, i) = 1.0f;
      continue;
    }
    const float f = 1.0f - (el(x, i) - el(y, i)) / ref;
    // The small terms keep the quotient finite when p x q is 0, and make it 1 when c is 0 as well.
    el(ut, i) = f * (el(c, i) + 1.0e-30f) / (el(p, i) * el(q, i) + 1.0e-30f);
  }
}

// Keeps a table of segments, each with an end X and coefficients A and B that give the value r / A
// + B. A new point at x replaces a segment, splits one or is rejected; segments behind the place
// found are dropped in all three cases.
void OppdaterKurvesegment(Kurvesegmenter& tabell, float p, float q, float r, float x, float t) {
  PArray<float, 2>& s = tabell.segmenter;
  if (!s.has_storage() || s.extent(1) < 3 || s.extent(2) < 1) return;
  const std::int32_t r0 = s.lower(1);
  const std::int32_t c0 = s.lower(2) - 1;  // column of segment k is c0 + k
  const std::int32_t maks = s.extent(2);
  auto X = [&](std::int32_t k) -> float& { return s(r0, c0 + k); };
  auto A = [&](std::int32_t k) -> float& { return s(r0 + 1, c0 + k); };
  auto B = [&](std::int32_t k) -> float& { return s(r0 + 2, c0 + k); };
  // Writes segment w as the new last one. B is chosen so that r / A + B equals q x r / p: p = 2, q
  // = 3 and r = 10 give B = 10 and 5 + 10 = 15. The branch for small p keeps that equality with A
  // held at 0.0001.
  auto skriv = [&](std::int32_t w) {
    if (p >= 0.0001f) {
      A(w) = p;
      B(w) = (q - 1.0f) * r / p;
    } else {
      A(w) = 0.0001f;
      B(w) = r * (q / std::max(p, 1.0e-10f) - 10000.0f);
    }
    // The last segment has no real end yet, so its end is put far beyond x; a later split sets it.
    X(w) = x + 1.0e6f;
    tabell.antall = w;
  };
  const std::int32_t n = std::min(tabell.antall, maks);
  if (n < 1) {
    skriv(1);
    return;
  }
  std::int32_t k = 1;
  // Searches backwards for the last segment that starts no later than x + t. The first segment has
  // no predecessor, so a start just below -t stands in for it.
  for (std::int32_t j = n; j >= 1; --j) {
    const float forrige = j > 1 ? X(j - 1) : -(t + 1.0f);
    if (forrige <= x + t) {
      k = j;
      break;
    }
  }
  // A segment at the floor value of A gives way: its predecessor is stretched to x. The start must
  // therefore be read again below, and an accepted point then replaces segment k instead of
  // splitting it.
  if (k > 1 && A(k) <= 0.0001f && X(k - 1) < x) X(k - 1) = x;
  const float forrige = k > 1 ? X(k - 1) : -(t + 1.0f);
  const float pp = std::fabs(p) < 1.0e-10f ? 1.0e-10f : p;
  // The new point must lie strictly above the value segment k already gives at r. The negated form
  // also rejects a comparison with NaN.
  if (!(q * r / pp > r / std::max(A(k), 1.0e-10f) + B(k))) {
    tabell.antall = k;
    return;
  }
  // A start that coincides with that of segment k would leave a segment of almost no length, so k
  // is overwritten. The first segment is exempt.
  if (k >= 2 && std::fabs(x - forrige) <= t) {
    skriv(k);
  } else if (k < maks) {
    X(k) = x;
    skriv(k + 1);
  } else {
    // The table is full, so segment 2 is given up and the later ones move down, while segment 1
    // stays. With room for 4, segments 3 and 4 become 2 and 3, the latter ends at x, and the new
    // one takes place 4.
    for (std::int32_t j = 2; j < maks; ++j) {
      X(j) = X(j + 1);
      A(j) = A(j + 1);
      B(j) = B(j + 1);
    }
    // With room for a single segment there is no predecessor to close, and the new one simply
    // replaces it.
    if (maks >= 2) X(maks - 1) = x;
    skriv(maks);
  }
}

void SamleModultabeller(std::int32_t n, std::span<const std::int32_t> indeks, Modultabellsett& tabeller) {
  std::vector<float> kopi;
  for (std::span<float>& tab : tabeller.tabell) {
    // Samle needs a source apart from its target: with indices 2, 1 in place, the second step
    // would read the element the first had just overwritten.
    kopi.assign(tab.begin(), tab.end());
    Samle(n, kopi, indeks, tab);
  }
}

}  // namespace vardolin
