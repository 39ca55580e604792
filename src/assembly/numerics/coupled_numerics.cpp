// Coupled-reservoir numerics: the one equaliser over a level or filling
// metric, the group balancing, bound raising and result collection.
#include "assembly/numerics/coupled_numerics.hpp"

#include <algorithm>
#include <cmath>

#include "assembly/numerics/module_numerics.hpp"
#include "util/sort/sort_index.hpp"

namespace vardolin {
namespace {

// The index test that belongs with `el`, which does not check: positions count from 1, and 0 or a
// negative index is outside.
template <class T>
bool inn(std::span<T> s, std::int32_t i) {
  return i >= 1 && static_cast<std::size_t>(i) <= s.size();
}

template <class T>
T& el(std::span<T> s, std::int32_t i) {
  return s[static_cast<std::size_t>(i - 1)];
}

template <class T>
T& el(std::vector<T>& s, std::int32_t i) {
  return s[static_cast<std::size_t>(i - 1)];
}

// 1 / x, with a flat curve (x = 0) counted as an infinitely stiff one so
// that the step through it becomes 0 instead of a division by zero.
float inv(float x) { return x == 0.0f ? 1.0e30f : 1.0f / x; }

// Relative value of module m: 1 empty, falling as it fills; 1 without an
// upper volume (a zero reference span counts the same).
float relativ(const Magasinvolumer& v, std::int32_t m) {
  const float vmax = el(v.Vmax, m);
  const float vlo = el(v.Vlo, m);
  const float ref = kFyllingsfaktor * vmax - vlo;
  if (vmax <= 0.0f || ref == 0.0f) return 1.0f;
  return 1.0f - (el(v.V, m) - vlo) / ref;
}

// The volume of module m at relative value r.
float volum_ved_relativ(const Magasinvolumer& v, std::int32_t m, float r) {
  const float vlo = el(v.Vlo, m);
  // The inverse of relativ: r = 1 gives Vlo and r = 0 gives kFyllingsfaktor times Vmax.
  return vlo + (1.0f - r) * (kFyllingsfaktor * el(v.Vmax, m) - vlo);
}

// With `kote` the surface levels are evened out. With `fylling` the relative values are, but the
// levels still decide which members may give or receive.
enum class Metrikk { kote, fylling };

// The equaliser over the level or the filling metric.
template <Metrikk M>
void utjevn(std::int32_t n, Magasinvolumer vol, const Magasinkurvesett& kurver, std::span<std::int32_t> medl,
            std::span<const float> kap, std::span<float> ov) {
  if (n < 1 || medl.size() < static_cast<std::size_t>(n) || kap.size() < static_cast<std::size_t>(n) ||
      ov.size() < static_cast<std::size_t>(n))
    return;
  // All members are checked before anything is moved, because the rest of the function indexes
  // without checks. One module outside the lists leaves every volume as it was. A member of 0
  // counts as already dropped.
  for (std::int32_t k = 1; k <= n; ++k) {
    const std::int32_t m = el(medl, k);
    if (m == 0) continue;
    if (!inn(vol.V, m) || !inn(vol.Vmax, m) || (M == Metrikk::fylling && !inn(vol.Vlo, m))) return;
  }
  // The damping grows with the group: 0.03 for two members, 0.09 for four. Steps are shortened
  // more when many members take turns.
  const float a = 0.03f * static_cast<float>(n - 1);
  // The smallest transfer still worth making; a shorter step ends the loop.
  const float grense = M == Metrikk::kote ? 0.0001f : 0.05f;
  // These three lists are indexed by position in the member list, not by module.
  std::vector<float> L(static_cast<std::size_t>(n), 0.0f);
  std::vector<float> r(static_cast<std::size_t>(n), 0.0f);
  std::vector<std::int32_t> merke(static_cast<std::size_t>(n), 0);
  auto aktiv = [&](std::int32_t k) { return el(medl, k) >= 1; };
  auto oppdater = [&](std::int32_t k) {
    const std::int32_t m = el(medl, k);
    el(L, k) = kote_ved_volum(kurver, m, el(vol.V, m));
    if constexpr (M == Metrikk::fylling) el(r, k) = relativ(vol, m);
  };
  for (std::int32_t k = 1; k <= n; ++k)
    if (aktiv(k)) oppdater(k);
  // Marks member k for a limit of the given side; the second time the same
  // side is met the member leaves the list.
  auto merk = [&](std::int32_t k, std::int32_t side) {
    // Side 1 means stopped as giver, -1 as receiver. A mark of the other side replaces the first,
    // so the count starts again. The 0 is written into the caller's member list.
    if (el(merke, k) == side) el(medl, k) = 0;
    el(merke, k) = side;
  };

  // The cap on rounds, 30 for three members, ends a search that keeps moving water back and forth.
  for (std::int32_t iter = 1; iter <= 10 * n; ++iter) {
    std::int32_t gi = 0;  // giver (position in the member list)
    std::int32_t mo = 0;  // receiver
    float q = 0.0f;
    if constexpr (M == Metrikk::kote) {
      for (std::int32_t k = 1; k <= n; ++k) {
        if (!aktiv(k)) continue;
        // The highest level gives and the lowest receives. On a tie the earlier member is kept.
        if (gi == 0 || el(L, k) > el(L, gi)) gi = k;
        if (mo == 0 || el(L, k) < el(L, mo)) mo = k;
      }
      if (gi == 0 || mo == 0) break;
      const float lg = el(L, gi);
      const float lr = el(L, mo);
      // Levels within 0.1 of each other count as equal, and a giver at level 0 or below ends the
      // search.
      if (lg <= 0.0f || lg - lr <= 0.1f) break;
      const std::int32_t mg = el(medl, gi);
      const std::int32_t mr = el(medl, mo);
      // xg is the giver's volume at the receiver's level, and xr below is the receiver's volume at
      // the giver's level. The two differences say how much each would need to cross the gap
      // alone.
      const float xg = volum_ved_kote(kurver, mg, lr);
      const float xr = volum_ved_kote(kurver, mr, lg);
      // Nearly the full step for small gaps, damped for large ones. With three members a = 0.06,
      // so a gap of 2 gives 0.94 and a gap of 0.5 gives 0.97.
      const float u = lg - lr > 1.0f ? 1.0f - a : 1.0f - (lg - lr) * a;
      // The second term is subtracted because the receiver's difference is negative. If the giver
      // would lose 30 and the receiver gain 60 to cross the gap, the undamped step is 1 / (1/30 +
      // 1/60) = 20: two thirds of the gap from one side and one third from the other.
      q = u / (inv(el(vol.V, mg) - xg) - inv(el(vol.V, mr) - xr));
    } else {
      std::int32_t c = 0;
      float lmin = 0.0f;
      float lmax = 0.0f;
      for (std::int32_t k = 1; k <= n; ++k) {
        if (!aktiv(k)) continue;
        if (c == 0 || el(L, k) < lmin) lmin = el(L, k);
        if (c == 0 || el(L, k) > lmax) lmax = el(L, k);
        ++c;
      }
      for (std::int32_t k = 1; k <= n; ++k) {
        if (!aktiv(k)) continue;
        // The first search takes the fullest member at the top level as giver and the emptiest one
        // more than 0.1 below it as receiver. A low relative value means full, hence the opposite
        // comparisons.
        if (el(L, k) < lmax - 0.1f && (mo == 0 || el(r, k) > el(r, mo))) mo = k;
        if (el(L, k) >= lmax && (gi == 0 || el(r, k) < el(r, gi))) gi = k;
      }
      if (gi == 0 || mo == 0) {
        // With two active members the mirrored search could not find another pair, so it is left
        // out.
        if (c == 2) break;
        gi = 0;
        mo = 0;
        for (std::int32_t k = 1; k <= n; ++k) {
          if (!aktiv(k)) continue;
          // The mirrored search starts from the bottom: the emptiest member at the lowest level
          // receives, and the fullest one more than 0.1 above it gives.
          if (el(L, k) <= lmin && (mo == 0 || el(r, k) > el(r, mo))) mo = k;
          if (el(L, k) > lmin + 0.1f && (gi == 0 || el(r, k) < el(r, gi))) gi = k;
        }
        if (gi == 0 || mo == 0) break;
      }
      const float er = el(r, mo);
      const float fg = el(r, gi);
      const float d = er - fg;
      // Ends when the receiver is not clearly emptier than the giver, which includes a negative d.
      // For relative values 0.5 and 0.4 the limit is 0.0005.
      if (d <= (0.1f + er + fg) * 0.0005f) break;
      const std::int32_t mg = el(medl, gi);
      const std::int32_t mr = el(medl, mo);
      // Each side's volume at the other's relative value, so that w is the damped step towards
      // equal filling, built like the step in the level metric.
      const float vg = volum_ved_relativ(vol, mg, er);
      const float vr = volum_ved_relativ(vol, mr, fg);
      const float u = d > 0.1f ? 1.0f - a : 1.0f - 10.0f * a * d;
      const float w = u / (inv(el(vol.V, mg) - vg) - inv(el(vol.V, mr) - vr));
      const float xg = volum_ved_kote(kurver, mg, el(L, mo));
      const float xr = volum_ved_kote(kurver, mr, el(L, gi));
      const float s = 1.0f / (inv(el(vol.V, mg) - xg) - inv(el(vol.V, mr) - xr));
      // s is the undamped step to equal levels. Taking the smaller one keeps the filling step from
      // going past the point where the two levels meet.
      q = std::min(s, w);
    }
    const std::int32_t mg = el(medl, gi);
    const std::int32_t mr = el(medl, mo);
    float& vg = el(vol.V, mg);
    float& vr = el(vol.V, mr);
    const float vmax_r = el(vol.Vmax, mr);
    // Soft limits: a step past a limit is cut to just beyond it, so that the
    // hard limits below mark the member that meets it.
    if (q > el(kap, gi) - el(ov, gi)) q = el(kap, gi) - el(ov, gi) + 0.01f;
    if (q > el(kap, mo) + el(ov, mo)) q = el(kap, mo) + el(ov, mo) + 0.01f;
    if (vg - q < 0.0f) q = vg + 0.01f;
    if (vr + q > vmax_r) q = vmax_r - vr + 0.01f;
    // Written as a negated test so that a step that is not a number also ends the loop.
    if (!(q >= grense)) break;
    // `ov` is the net amount a member has given, held between -kap and +kap. With kap 10 and ov 4,
    // a giver can give 6 more and a receiver can take 14.
    if (q > el(kap, gi) - el(ov, gi)) {
      q = el(kap, gi) - el(ov, gi);
      merk(gi, 1);
    }
    if (q > el(kap, mo) + el(ov, mo)) {
      q = el(kap, mo) + el(ov, mo);
      merk(mo, -1);
    }
    // A giver cannot go below empty, and the test after it keeps the receiver at or below its
    // upper volume. Both cuts can shorten a step already cut by the capacities.
    if (vg - q < 0.0f) {
      q = vg;
      merk(gi, 1);
    }
    if (vr + q > vmax_r) {
      q = vmax_r - vr;
      merk(mo, -1);
    }
    // The same q is added on one side and taken on the other, so the group's total volume and the
    // sum of its transfers stay unchanged.
    el(ov, gi) += q;
    el(ov, mo) -= q;
    vg -= q;
    vr += q;
    // A dropped member keeps its last values; it is no longer looked at.
    for (const std::int32_t k : {gi, mo}) {
      // Uses the module numbers fetched before the limits were tested, since `merk` may have set
      // the member's list entry to 0 by now.
      const std::int32_t m = k == gi ? mg : mr;
      el(L, k) = kote_ved_volum(kurver, m, el(vol.V, m));
      if constexpr (M == Metrikk::fylling) el(r, k) = relativ(vol, m);
    }
  }
}

// The group starting at entry f (its first member module m0), balanced.
void balanser_gruppe(std::int32_t f, HydrauliskKobling& kobl, Balanseringslister& l,
                     std::span<const float> gruppeverdier, float R, Vassdragsmodell& modell, Arbeidsliste& arbeid) {
  const std::int32_t siste_post = std::min({kobl.AntKoblMag, kMaksKoblMag, kobl.KoblMag.has_storage()
                                                                              ? kobl.KoblMag.upper(2)
                                                                              : 0});
  if (f < 1 || f > siste_post) return;
  const float X = modell.Koblingstoleranse;
  const std::int32_t g = kobl.KoblMag(2, f);
  const std::int32_t m0 = kobl.KoblMag(1, f);
  auto gyldig = [&](std::int32_t x) {
    return inn(l.Z, x) && inn(l.S, x) && inn(l.D, x) && inn(l.P, x) && inn(l.vol.V, x) && inn(l.vol.Vmax, x) &&
           inn(l.vol.Vlo, x);
  };
  // 1. Member walk.
  const std::int32_t maks_medl = std::min(kMaksGruppemedlemmer, kobl.Medlemsliste.has_storage()
                                                                    ? kobl.Medlemsliste.extent(1)
                                                                    : 0);
  bool tvungen = false;
  float q = 1.0f;
  std::int32_t n = 0;
  // The members of a group must lie next to each other in KoblMag; the walk stops at the first
  // entry of another group.
  for (std::int32_t e = f; e <= siste_post && n < maks_medl && kobl.KoblMag(2, e) == g; ++e) {
    const std::int32_t x = kobl.KoblMag(1, e);
    // One module missing from any of the lists drops the whole group, before any volume or limit
    // has been changed.
    if (!gyldig(x)) return;
    if (inn(l.I, x) && el(l.I, x) > 0 && inn(l.F, el(l.I, x)) && el(l.F, el(l.I, x)) >= 2.0f) tvungen = true;
    // Subtracts each member's share of its capacity in use. With P = 50 and R = 0.8, two members
    // of |Z| = 10 take 0.25 each and leave q = 0.5. The tests for zero avoid a division by zero.
    if (el(l.Z, x) != 0.0f && el(l.P, x) != 0.0f && R != 0.0f) q -= std::fabs(el(l.Z, x)) / (el(l.P, x) * R);
    ++n;
    kobl.Medlemsliste(n) = x;
  }
  if (n < 2) return;
  // All three views have position p at entry f + p - 1, so changes made through them land directly
  // in `kobl`.
  std::span<std::int32_t> medl(&kobl.Medlemsliste(1), static_cast<std::size_t>(n));
  std::span<float> overfort(&kobl.KoblOverfort(f), static_cast<std::size_t>(n));
  std::span<const float> kapasitet(&kobl.KoblVolum(f), static_cast<std::size_t>(n));
  // 2.
  q = std::max(q, 0.0f);
  // A group number without a code gets 0, which passes the scaling below but no equaliser.
  const std::int32_t kode = g >= 1 && g <= kobl.GruppeKode.upper(1) ? kobl.GruppeKode(g) : 0;
  // 3. Equalised groups.
  if (kode >= 200) {
    if (kode == 200) UtjevnVannstand(n, l.vol, modell.Magasinkurvesett, medl, kapasitet, overfort);
    if (kode == 300) UtjevnFyllingsgrad(n, l.vol, modell.Magasinkurvesett, medl, kapasitet, overfort);
    // Groups from 200 upwards end here, so their limits and entry curves are not scaled.
    return;
  }
  // 4. Limits and entry curves scaled by the use factor.
  if (tvungen) q = 1.0f;
  if (q < 0.99999f) {
    bool endret = false;
    const float bruk = R != 0.0f ? el(l.Z, m0) / R : 0.0f;
    // The list holds, per first member, the use ratio last acted on. It grows on demand, and a new
    // place starts at 0.
    if (static_cast<std::size_t>(m0) > arbeid.verdier.size()) arbeid.verdier.resize(static_cast<std::size_t>(m0), 0.0f);
    float& sist = el(arbeid.verdier, m0);
    // Small changes in the ratio are ignored, so D is set again when the ratio has moved by more
    // than the tolerance and the first member is in use.
    if (std::fabs(bruk - sist) > X) {
      sist = bruk;
      if (el(l.Z, m0) > X) {
        endret = true;
        el(l.D, m0) = 1.0f;
      }
    }
    const float gverdi = inn(gruppeverdier, g) ? el(gruppeverdier, g) : 0.0f;
    for (std::int32_t p = 1; p <= n; ++p) {
      const std::int32_t x = el(medl, p);
      if (x <= 0) continue;
      if (inn(l.I, x) && el(l.I, x) > 0 && inn(l.F, el(l.I, x))) el(l.F, el(l.I, x)) = 0.0f;
      // The first member has its F value reset above, but keeps its own limit and curve.
      if (x == m0) continue;
      if (endret) el(l.D, x) = gverdi;
      const float gammel = el(l.S, x);
      if (gammel < X) continue;
      // The unused part of the capacity plus what the member itself uses, capped at full capacity
      // plus the tolerance. With q = 0.5, R = 1, P = 40 and Z = 10 this is 30.
      const float ny = std::min(q * R * el(l.P, x) + el(l.Z, x), R * el(l.P, x) + X);
      el(l.S, x) = ny;
      const std::size_t e = static_cast<std::size_t>(f + p - 1);
      if (e > modell.PQKurvesett.KoblKurver.size()) continue;
      PQKurve& c = modell.PQKurvesett.KoblKurver[e - 1];
      if (c.QMax <= 0.0f) continue;
      // The stronger of two reductions. A limit going from 50 to 30 gives 0.6, while P = 40 on a
      // curve with QMax = 100 and X = 0.01 gives 0.41, so 0.41 is used.
      const float gf = std::min(ny / gammel, X / (R != 0.0f ? R : 1.0f) + el(l.P, x) / c.QMax);
      const std::int32_t np = std::min({c.nPkt, c.MW.has_storage() ? c.MW.extent(1) : 0,
                                        c.M3s.has_storage() ? c.M3s.extent(1) : 0});
      for (std::int32_t k = 1; k <= np; ++k) {
        // The curve is scaled in place, so a second round multiplies on top of the first until
        // KopierKoblKurver copies the curve anew.
        c.MW(k) *= gf;
        c.M3s(k) *= gf;
      }
      c.PMax *= gf;
      c.QMax *= gf;
    }
  }
  // 5. Transfers redistributed against the targets, then equalised.
  if (kode >= 101 && kode <= 199) {
    std::vector<float> W(static_cast<std::size_t>(n), 0.0f);
    float underskudd = 0.0f;
    float overskudd = 0.0f;
    for (std::int32_t p = 1; p <= n; ++p) {
      const std::int32_t e = f + p - 1;
      const std::int32_t x = kobl.KoblMag(1, e);
      // The target is the entry's volume less its own Z and the sum from SummerGruppeverdier, held
      // at 0 or above.
      el(W, p) = std::max(0.0f, kobl.KoblVolum(e) - el(l.Z, x) - kobl.KoblSum(e));
      if (el(W, p) < kobl.KoblOverfort(e))
        underskudd += kobl.KoblOverfort(e) - el(W, p);
      else
        overskudd += std::min(el(W, p) - kobl.KoblOverfort(e), el(l.vol.V, x));
    }
    // What is given back must equal what is taken out, so the smaller sum sets the amount. With 30
    // above the targets and 20 available from the others, 20 is moved.
    const float m = std::min(underskudd, overskudd);
    if (m > X) {
      for (std::int32_t p = 1; p <= n; ++p) {
        const std::int32_t e = f + p - 1;
        const std::int32_t x = kobl.KoblMag(1, e);
        float& ov = kobl.KoblOverfort(e);
        if (el(W, p) < ov) {
          // Each member above its target gets back its proportional part: 15 of a total 30 with m
          // = 20 returns 10. The branch below takes out the same total, limited by what each
          // reservoir holds.
          const float t = (ov - el(W, p)) * m / underskudd;
          ov -= t;
          el(l.vol.V, x) += t;
        } else {
          const float t = std::min(el(W, p) - ov, el(l.vol.V, x)) * m / overskudd;
          el(l.vol.V, x) -= t;
          ov += t;
        }
      }
    }
    // Here the targets W, not KoblVolum, act as capacities. Other codes in 101..199 stop after the
    // redistribution.
    if (kode == 120) UtjevnVannstand(n, l.vol, modell.Magasinkurvesett, medl, W, overfort);
    if (kode == 130) UtjevnFyllingsgrad(n, l.vol, modell.Magasinkurvesett, medl, W, overfort);
  }
}

}  // namespace

// The list can grow but does not shrink, and all of it is cleared, also beyond n. A list used by
// balanser_gruppe thereby loses its remembered use ratios.
void KlargjorArbeidsliste(Arbeidsliste& liste, std::int32_t n) {
  const std::size_t ny = static_cast<std::size_t>(std::max(n, 0));
  if (liste.verdier.size() < ny) liste.verdier = std::vector<float>(ny, 0.0f);
  std::fill(liste.verdier.begin(), liste.verdier.end(), 0.0f);
}

void SummerGruppeverdier(std::int32_t antall_grupper, std::int32_t C, std::span<const std::int32_t> kolonner,
                         HydrauliskKobling& kobl, const PArray<float, 2>& T) {
  if (!kobl.Gruppetabell.has_storage() || !kobl.KoblMag.has_storage()) return;
  antall_grupper = std::min(antall_grupper, kobl.GruppeKode.upper(1));
  C = std::min(C, static_cast<std::int32_t>(kolonner.size()));
  const std::int32_t siste_post = std::min(kobl.AntKoblMag, kobl.KoblMag.upper(2));
  for (std::int32_t g = 1; g <= antall_grupper; ++g) {
    if (kobl.GruppeKode(g) != 120 && kobl.GruppeKode(g) != 130) continue;
    const std::int32_t f = kobl.Gruppetabell(2, g);
    if (f < 1) continue;
    std::int32_t l = 0;
    for (std::int32_t e = f; e <= siste_post && l < kMaksGruppemedlemmer && kobl.KoblMag(2, e) == kobl.KoblMag(2, f);
         ++e) {
      const std::int32_t x = kobl.KoblMag(1, e);
      ++l;
      // Medlemsliste is shared work space: each group overwrites it, so it does not describe all
      // groups afterwards.
      if (l <= kobl.Medlemsliste.upper(1)) kobl.Medlemsliste(l) = x;
      float sum = 0.0f;
      for (std::int32_t c = 1; c <= C; ++c) {
        const std::int32_t k = el(kolonner, c);
        // A module or column outside T adds nothing, so KoblSum may end as 0 but is still set for
        // the entry.
        if (T.has_storage() && x >= T.lower(1) && x <= T.upper(1) && k >= T.lower(2) && k <= T.upper(2)) sum += T(x, k);
      }
      kobl.KoblSum(e) = sum;
    }
  }
}

void KopierKoblKurver(std::int32_t E, const HydrauliskKobling& kobl, PQKurvesett& sett) {
  E = std::min(E, kobl.KoblMag.has_storage() ? kobl.KoblMag.upper(2) : 0);
  if (E < 1) return;
  if (sett.KoblKurver.size() < static_cast<std::size_t>(E)) sett.KoblKurver.resize(static_cast<std::size_t>(E));
  for (std::int32_t i = 1; i <= E; ++i) {
    const std::int32_t m = kobl.KoblMag(1, i);
    // -1 stands for no curve. It remains when the week map is missing or does not cover the
    // module, and the entry then gets an empty curve in place of an old one.
    std::int32_t k = -1;
    if (sett.Ukekart != nullptr && sett.Ukekart->has_storage() && m >= sett.Ukekart->lower(1) &&
        m <= sett.Ukekart->upper(1))
      k = (*sett.Ukekart)(m);
    PQKurve& mal = sett.KoblKurver[static_cast<std::size_t>(i - 1)];
    if (k >= 0 && k <= sett.MaksIndeks && static_cast<std::size_t>(k) < sett.Kurver.size())
      KopierPQKurve(sett.kurve(k), mal);
    else
      mal = PQKurve{};
  }
}

// Works on the caller's data: volumes and transfers are updated in place, and a member that meets
// the same limit twice running is set to 0 in `medlemmer`.
void UtjevnVannstand(std::int32_t n, Magasinvolumer vol, const Magasinkurvesett& kurver,
                     std::span<std::int32_t> medlemmer, std::span<const float> kapasitet,
                     std::span<float> overfort) {
  utjevn<Metrikk::kote>(n, vol, kurver, medlemmer, kapasitet, overfort);
}

void UtjevnFyllingsgrad(std::int32_t n, Magasinvolumer vol, const Magasinkurvesett& kurver,
                        std::span<std::int32_t> medlemmer, std::span<const float> kapasitet,
                        std::span<float> overfort) {
  utjevn<Metrikk::fylling>(n, vol, kurver, medlemmer, kapasitet, overfort);
}

void BalanserKoblGrupper(HydrauliskKobling& kobl, Balanseringslister lister, std::span<const float> gruppeverdier,
                         float R, Vassdragsmodell& modell, Arbeidsliste& arbeid) {
  if (!kobl.KoblMag.has_storage() || !kobl.ModulKoblIndeks.has_storage()) return;
  const std::int32_t siste = std::min(kobl.AntKoblMag, kobl.KoblMag.upper(2));
  for (std::int32_t u = 1; u <= siste; ++u) {
    // Takes a group once, at its first entry. This depends on the entries of a group lying
    // together.
    if (u > 1 && kobl.KoblMag(2, u) == kobl.KoblMag(2, u - 1)) continue;
    const std::int32_t m0 = kobl.KoblMag(1, u);
    if (m0 < 1 || m0 > kobl.ModulKoblIndeks.upper(1)) continue;
    const std::int32_t f = kobl.ModulKoblIndeks(m0);
    if (f > 0) balanser_gruppe(f, kobl, lister, gruppeverdier, R, modell, arbeid);
  }
}

void BalanserKoblGruppe(std::int32_t m0, HydrauliskKobling& kobl, Balanseringslister lister,
                        std::span<const float> gruppeverdier, float R, Vassdragsmodell& modell,
                        Arbeidsliste& arbeid) {
  if (!kobl.ModulKoblIndeks.has_storage() || m0 < 1 || m0 > kobl.ModulKoblIndeks.upper(1)) return;
  const std::int32_t f = kobl.ModulKoblIndeks(m0);
  // An index of 0 means the module has no entry in a group, and nothing happens.
  if (f > 0) balanser_gruppe(f, kobl, lister, gruppeverdier, R, modell, arbeid);
}

void VolumFraTomhet(std::int32_t siste, std::int32_t forste, std::span<const float> r, std::span<const float> Vlo,
                    std::span<const float> Vmax, std::span<float> volum) {
  for (std::int32_t k = std::max(forste, 1); k <= siste; ++k) {
    // Stops at the first k beyond any of the lists, since higher ones would lie outside as well.
    if (!inn(r, k) || !inn(Vlo, k) || !inn(Vmax, k) || !inn(volum, k)) break;
    // The same relation as volum_ved_relativ: 1 gives Vlo, and 0 gives kFyllingsfaktor times Vmax.
    el(volum, k) = el(Vlo, k) + (1.0f - el(r, k)) * (kFyllingsfaktor * el(Vmax, k) - el(Vlo, k));
  }
}

void HevGrenserIKoblGrupper(const HydrauliskKobling& kobl, std::span<const std::int32_t> flagg,
                            std::span<const float> V, std::span<const float> S, std::span<const float> divisor,
                            std::span<const float> Vmax, std::span<const float> kandidat, std::span<const float> Vlo,
                            std::int32_t maks_medlemmer, float e, Grenseheving& ut) {
  // Reset before the early return, so the caller reads 0 raised limits when there are no groups.
  ut.antall2 = 0;
  ut.antall3 = 0;
  if (!kobl.KoblMag.has_storage() || maks_medlemmer < 1) return;
  const std::int32_t siste = std::min(kobl.AntKoblMag, kobl.KoblMag.upper(2));
  std::vector<std::int32_t> medl;
  std::vector<float> verdi;
  std::vector<std::int32_t> orden;
  std::int32_t sist_gruppe = 0;
  for (std::int32_t i = 1; i <= siste; ++i) {
    const std::int32_t g = kobl.KoblMag(2, i);
    if (g < 1 || g > kobl.GruppeKode.upper(1) || g == sist_gruppe) continue;
    const std::int32_t kode = kobl.GruppeKode(g);
    if (kode < 100 || kode > 199) continue;
    // Set before the members are checked, so a group that fails is not tried again from its second
    // entry.
    sist_gruppe = g;
    medl.clear();
    verdi.clear();
    bool ok = true;
    for (std::int32_t p = i; p <= siste && kobl.KoblMag(2, p) == g &&
                             static_cast<std::int32_t>(medl.size()) < maks_medlemmer;
         ++p) {
      const std::int32_t x = kobl.KoblMag(1, p);
      if (!inn(V, x) || !inn(Vlo, x) || !inn(Vmax, x) || !inn(divisor, x) || !inn(S, x) || !inn(flagg, x) ||
          !inn(kandidat, x) || !inn(ut.grense2, x) || !inn(ut.grense3, x)) {
        ok = false;
        break;
      }
      float rv = 0.0f;
      RelativFylling(1, 1, V.subspan(static_cast<std::size_t>(x - 1), 1), Vlo.subspan(static_cast<std::size_t>(x - 1), 1),
                     Vmax.subspan(static_cast<std::size_t>(x - 1), 1),
                     divisor.subspan(static_cast<std::size_t>(x - 1), 1), std::span<float>(&rv, 1));
      // The large offset separates members with S above e from the rest in the sort, while the
      // order within each kind still follows the filling.
      if (el(S, x) > e) rv -= 100.0f;
      medl.push_back(x);
      verdi.push_back(rv);
    }
    if (!ok || medl.size() < 2) continue;
    const auto n = static_cast<std::int32_t>(medl.size());
    orden.assign(medl.size(), 0);
    SORT_INDEX_REAL(verdi, orden, n);
    // Starts at 2 because the first member in sorted order keeps its limits; the others are raised
    // to their candidates.
    for (std::int32_t k = 2; k <= n; ++k) {
      const std::int32_t x = el(medl, el(orden, k));
      const float m = el(kandidat, x);
      // Limits are raised, not lowered. A member with a flag below 1 whose candidate does not
      // exceed grense3 goes on to the test against grense2.
      if (el(flagg, x) < 1 && m > el(ut.grense3, x)) {
        el(ut.grense3, x) = m;
        ++ut.antall3;
      } else if (m > el(ut.grense2, x)) {
        el(ut.grense2, x) = m;
        // antall2 counts a raise only when it ends above Vlo, while antall3 counts every raise.
        if (m > el(Vlo, x)) ++ut.antall2;
      }
    }
  }
}

void SamleKoblResultater(const HydrauliskKobling& kobl, std::span<float> X, std::span<float> Y, float b, bool bryter) {
  if (!kobl.Gruppetabell.has_storage() || !kobl.KoblMag.has_storage()) return;
  const std::int32_t siste = std::min(kobl.AntKoblMag, kobl.KoblMag.upper(2));
  const std::int32_t grupper = std::min(kobl.AntGrupper, kobl.Gruppetabell.upper(2));
  for (std::int32_t g = 1; g <= grupper; ++g) {
    const std::int32_t c = kobl.Gruppetabell(1, g);
    // A group without a common module has nowhere to collect its results and is left as it is.
    if (c <= 0 || !inn(X, c) || !inn(Y, c)) continue;
    for (std::int32_t e = kobl.Gruppetabell(2, g); e >= 1 && e <= siste && kobl.KoblMag(2, e) == g; ++e) {
      const std::int32_t x = kobl.KoblMag(1, e);
      if (!inn(X, x) || !inn(Y, x) || x == c) continue;
      el(X, c) += el(X, x);
      // X is moved, Y is copied: 5 in the common module and 3 and 4 in the members give 12, 0 and
      // 0 for X, while the members keep their Y. A second call would therefore add Y again.
      el(X, x) = 0.0f;
      el(Y, c) += el(Y, x);
    }
  }
  if (!bryter) return;
  for (std::int32_t g = 1; g <= grupper; ++g) {
    if (kobl.GruppeKode(g) != 120 && kobl.GruppeKode(g) != 130) continue;
    const std::int32_t d = kobl.Gruppetabell(2, g);
    if (d < 1 || d > siste) continue;
    for (std::int32_t e = d; e <= siste && kobl.KoblMag(2, e) == kobl.KoblMag(2, d); ++e) {
      const std::int32_t x = kobl.KoblMag(1, e);
      // Done after the collection, so the sums already gathered in the common modules do not
      // include this addition.
      if (inn(Y, x)) el(Y, x) += kobl.KoblVolum(e) * b;
    }
  }
}

}  // namespace vardolin
