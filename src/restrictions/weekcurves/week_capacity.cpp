// Week-dependent station curves under revisions and outages.
#include "restrictions/weekcurves/week_capacity.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "util/sort/interp.hpp"

namespace vardolin {

namespace {

// Gives stations new or reduced production curves for the weeks of a revision or outage.
// BeregnUkekapasitet first cleans the efficiency curves, then takes the entries in order: a module
// that owns an efficiency curve gets a new table entry through take_points, while other modules
// get copies of their weekly curves, cut by ReduserPQKurve. Results are recorded in the week maps
// and AntKurver of the curve set, so a later entry works on what an earlier one left.
// OppdaterPQKurve makes the same choice for one curve, in place.
std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i - 1); }

// First efficiency curve 1..K owned by module m, 0 when none.
std::int32_t owned_curve(std::int32_t m, std::int32_t K, std::span<const std::int32_t> eier) {
  const std::int32_t n = std::min<std::int32_t>(K, static_cast<std::int32_t>(eier.size()));
  for (std::int32_t c = 1; c <= n; ++c)
    if (eier[at(c)] == m) return c;
  return 0;
}

// Fills the curve's points from the first n points of efficiency curve c and
// sets number, Repeat, iBest, PMax and QMax.
void take_points(PQKurve& k, std::int32_t n, std::int32_t m, std::span<const float> kurver, std::int32_t S,
                 std::int32_t c) {
  AllokerPQPunkter(k, n);
  k.nPkt = n;
  // Each curve takes 2 * S floats: with S = 4 and c = 2 the production starts at offset 8 and the
  // discharge at 12. The stride stays S even when n is smaller.
  const std::size_t base = static_cast<std::size_t>(c - 1) * 2 * static_cast<std::size_t>(S);
  float pmax = -std::numeric_limits<float>::max();
  for (std::int32_t i = 1; i <= n; ++i) {
    k.MW(i) = kurver[base + at(i)];
    k.M3s(i) = kurver[base + static_cast<std::size_t>(S) + at(i)];
    pmax = std::max(pmax, k.MW(i));
  }
  k.number = m;
  k.Repeat = 0;
  FinnBestPunkt(k);
  k.PMax = pmax;
  // QMax is the discharge of the last point, while PMax is the largest production at any point,
  // which need not be the last one.
  k.QMax = n >= 1 ? k.M3s(n) : 0.0f;
}

bool in_map(const PQKurvesett& sett, std::int32_t w, std::int32_t m) {
  // The week is checked before its map is looked up, and storage before the bounds are read.
  if (w < 1 || w > sett.AntUker || w > static_cast<std::int32_t>(sett.Uker.size())) return false;
  const auto& map = sett.kurvekart(w);
  return map.has_storage() && m >= map.lower(1) && m <= map.upper(1);
}

// Next free curve index, growing the table by `grow` entries when needed.
std::int32_t next_index(PQKurvesett& sett, std::int32_t grow) {
  // AntKurver is not raised here, so a second call returns the same index until the caller stores
  // it. Take references into the table only after this call, since it may grow the table.
  const std::int32_t k = sett.AntKurver + 1;
  if (sett.MaksIndeks < k) UtvidPQKurver(sett.Kurver, sett.MaksIndeks, std::max(grow, k - sett.MaksIndeks));
  return k;
}

}  // namespace

void ReduserPQKurve(std::int32_t n, std::span<float> p, std::span<float> q, float r, float& QMax, float& PMax) {
  if (r < kMinProduksjon) return;
  n = std::min<std::int32_t>(std::max(n, 0), static_cast<std::int32_t>(std::min(p.size(), q.size())));
  std::int32_t j = 1;
  bool rising = true;
  for (std::int32_t i = 2; i <= n; ++i) {
    // The strict comparison leaves j at the first of several equal peaks.
    if (p[at(i)] > p[at(j)]) j = i;
    // Dips of up to 0.001 between neighbours still count as rising: 20 followed by 19.9995 does,
    // 20 followed by 19.99 does not.
    if (p[at(i)] < p[at(i - 1)] - 0.001f) rising = false;
  }
  const float P0 = PMax;
  float P = 0.0f;
  float Q = 0.0f;
  if (P0 >= kMinProduksjon) {
    P = P0 - r;
    if (P < kMinProduksjon) {
      P = kMinProduksjon;
      Q = 0.0f;
    } else if (n >= 1 && P <= p[0]) {
      // P is at least 0.01 here, so p[0] is too and the division cannot be by zero. With first
      // point (10, 5) and P = 4, Q is 2.
      Q = q[0] / p[0] * P;
    } else {
      float slope = 0.0f;
      Q = INTERP_CURVE(n, p.first(static_cast<std::size_t>(n)), q.first(static_cast<std::size_t>(n)), P, slope);
    }
  }
  PMax = P;
  if (rising) {
    // Points (10, 5), (20, 12), (30, 20) with PMax 30 and r = 5 give P = 25 and, taken linearly, Q
    // = 16; only the two maximums change.
    QMax = std::min(QMax, Q);
    return;
  }
  const float D = std::max(P0, 1e-30f);
  bool searching = true;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (searching) {
      if (P <= p[at(i)]) {
        p[at(i)] = P;
        q[at(i)] = Q;
        searching = false;
      }
      continue;
    }
    // Points between the cut and the old peak j are flattened to P, and those past the peak keep
    // their share of it. Productions 10, 26, 30, 20 with P0 = 30 and P = 25 become 10, 25, 25,
    // 16.7.
    p[at(i)] = i > j ? P * p[at(i)] / D : P;
  }
}

void ReduserPQKurve(PQKurve& kurve, float r) {
  ReduserPQKurve(kurve.nPkt, kurve.MW.span(), kurve.M3s.span(), r, kurve.QMax, kurve.PMax);
}

void BeregnUkekapasitet(PQKurvesett& sett, std::int32_t E, std::span<const std::int32_t> modul,
                        std::span<const std::int32_t> forste_uke, std::span<const std::int32_t> siste_uke,
                        std::span<const float> mw_ute, std::int32_t K, std::span<const std::int32_t> eier,
                        std::span<float> kurver, std::int32_t S) {
  E = std::min<std::int32_t>(
      E, static_cast<std::int32_t>(std::min({modul.size(), forste_uke.size(), siste_uke.size(), mw_ute.size()})));
  S = std::max(S, 0);
  if (S == 0) K = 0;
  // Only curves that fit whole are used: 50 floats with S = 4 hold 6. The inner max avoids
  // dividing by zero when S is 0.
  K = std::min<std::int32_t>(K, static_cast<std::int32_t>(kurver.size() / (2 * static_cast<std::size_t>(std::max(S, 1)))));

  // 1. Clean the efficiency curves; the work list holds their point counts.
  std::vector<std::int32_t> antall(static_cast<std::size_t>(std::max(K, 0)), 0);
  for (std::int32_t c = 1; c <= K; ++c) {
    const std::size_t base = static_cast<std::size_t>(c - 1) * 2 * static_cast<std::size_t>(S);
    std::int32_t n = S;
    FjernIkkeStigendePunkter(n, kurver.subspan(base, static_cast<std::size_t>(S)),
                             kurver.subspan(base + static_cast<std::size_t>(S), static_cast<std::size_t>(S)));
    antall[at(c)] = n;
  }

  for (std::int32_t e = 1; e <= E; ++e) {
    const std::int32_t m = modul[at(e)];
    const std::int32_t a = forste_uke[at(e)];
    const std::int32_t b = siste_uke[at(e)];
    const float r = mw_ute[at(e)];
    const std::int32_t c = owned_curve(m, K, eier);
    if (c > 0) {
      // A new efficiency curve for the entry's weeks; the MW out is not applied.
      const std::int32_t k = next_index(sett, E - e + 10);
      PQKurve& nk = sett.kurve(k);
      take_points(nk, antall[at(c)], m, kurver, S, c);
      nk.first_week = a;
      nk.last_week = b;
      nk.local_conv_ = 0.0f;
      // The local conversion is inherited from the curve valid in week a. It has to be read before
      // the loop below overwrites that map entry.
      if (in_map(sett, a, m)) {
        const std::int32_t old = sett.kurvekart(a)(m);
        if (old >= 0 && old <= sett.MaksIndeks) nk.local_conv_ = sett.kurve(old).local_conv_;
      }
      sett.AntKurver = k;
      for (std::int32_t w = a; w <= b; ++w)
        if (in_map(sett, w, m)) sett.kurvekart(w)(m) = k;
      continue;
    }
    // Reduction of the curve of each week; runs of one curve share one copy.
    std::int32_t s = 0;
    // s is the source curve of the current run and d its copy. Both start at 0, so leading weeks
    // whose map entry is 0 keep 0 and no curve is made.
    std::int32_t d = 0;
    for (std::int32_t w = a; w <= b; ++w) {
      if (!in_map(sett, w, m)) continue;
      const std::int32_t x = sett.kurvekart(w)(m);
      // If weeks 3 to 6 use curves 4, 4, 7, 7 and AntKurver is 9, weeks 3 and 4 get copy 10 and
      // weeks 5 and 6 copy 11. Were two weeks to share one map, the second would read back d and
      // be reduced twice.
      if (x == s) {
        sett.kurvekart(w)(m) = d;
        if (d > 0) sett.kurve(d).last_week = w;
        continue;
      }
      d = next_index(sett, E - e + 10);
      s = x;
      if (x >= 0 && x <= sett.MaksIndeks) {
        const PQKurve source = sett.kurve(x);  // a copy: the table may not move, but x may equal d's storage neighbour
        KopierPQKurve(source, sett.kurve(d));
      } else {
        sett.kurve(d) = PQKurve{};
      }
      PQKurve& dk = sett.kurve(d);
      // The copy holds for its own run of weeks only, so a repeating source must not pass its
      // repetition on.
      dk.Repeat = 0;
      dk.first_week = w;
      dk.last_week = w;
      if (r >= kMinProduksjon) ReduserPQKurve(dk, r);
      FinnBestPunkt(dk);
      sett.kurvekart(w)(m) = d;
      // Raised once the copy is complete, so that the next run gets d + 1.
      sett.AntKurver = d;
    }
  }
}

void OppdaterPQKurve(PQKurve& kurve, std::int32_t m, float r, std::span<const std::int32_t> antall,
                     std::int32_t K, std::span<const std::int32_t> eier, std::span<const float> kurver,
                     std::int32_t S) {
  // Keeps the upper bound of the clamp below from falling under its lower bound 0.
  S = std::max(S, 0);
  const std::int32_t c = owned_curve(m, K, eier);
  // Curve c ends at c * 2 * S, so curve 3 with S = 4 needs 24 values. An owned curve that does not
  // fit is treated as not owned, and r is applied instead.
  const bool fits = c > 0 && static_cast<std::size_t>(c) <= antall.size() &&
                    static_cast<std::size_t>(c) * 2 * static_cast<std::size_t>(S) <= kurver.size();
  if (fits) {
    const std::int32_t n = std::clamp(antall[at(c)], 0, S);
    // Saved and written back after either refill, so new points never alter the weeks of validity.
    const std::int32_t first = kurve.first_week;
    const std::int32_t last = kurve.last_week;
    if (kurve.nPkt < n || !kurve.MW.has_storage() || kurve.MW.size() < n) {
      take_points(kurve, n, m, kurver, S, c);
    } else {
      // Enough room: reuse the lists.
      const std::size_t base = static_cast<std::size_t>(c - 1) * 2 * static_cast<std::size_t>(S);
      float pmax = -std::numeric_limits<float>::max();
      for (std::int32_t i = 1; i <= n; ++i) {
        kurve.MW(i) = kurver[base + at(i)];
        kurve.M3s(i) = kurver[base + static_cast<std::size_t>(S) + at(i)];
        pmax = std::max(pmax, kurve.MW(i));
      }
      kurve.nPkt = n;
      kurve.number = m;
      kurve.Repeat = 0;
      FinnBestPunkt(kurve);
      kurve.PMax = pmax;
      kurve.QMax = n >= 1 ? kurve.M3s(n) : 0.0f;
    }
    kurve.first_week = first;
    kurve.last_week = last;
    return;
  }
  // The reduction works on the curve itself, so calling this twice takes r out twice.
  ReduserPQKurve(kurve, r);
  FinnBestPunkt(kurve);
}

}  // namespace vardolin
