// Heads, station limits and the deficit cover.
#include "stage/head/head_limits.hpp"

#include <algorithm>

#include "hydro/curves/week_curves.hpp"
#include "util/sort/interp.hpp"

namespace vardolin {
namespace {

// Converts reservoir volumes to water levels and relative heads, lowers discharge limits from
// those heads, and covers a deficit from a list of modules. BeregnStasjonsgrenser takes relative
// heads as input, so a week's heads must be ready before its limits are lowered. Results are
// written through the caller's spans and references, and the limits are changed in place. Module
// numbers are 1-based and are turned into span positions here without a bounds test, so the spans
// must cover the modules used.
std::size_t at(std::int32_t k) { return static_cast<std::size_t>(k - 1); }

// Clamping n to 0..size gives an empty view for a negative count and stops a large one at the end
// of the array. The view owns nothing.
std::span<const float> pts(const PArray<float, 1>& a, std::int32_t n) {
  return {a.data(), static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, a.size()))};
}

// The module's current source curve, or null.
const PQKurve* current_curve(const PQKurvesett& s, std::int32_t k) {
  const PArray<std::int32_t, 1>* map = s.Ukekart;
  if (map == nullptr || !map->has_storage() || k < map->lower(1) || k > map->upper(1)) return nullptr;
  const std::int32_t c = (*map)(k);
  // A number below 1, above MaksIndeks or beyond the stored curves gives null, so callers need to
  // test only the pointer.
  if (c < 1 || c > s.MaksIndeks || static_cast<std::size_t>(c) >= s.Kurver.size()) return nullptr;
  return &s.kurve(c);
}

}  // namespace

void BeregnFallhoyde(std::int32_t first, std::int32_t last, const PArray<std::int32_t, 2>& topology,
                     std::span<const real4> volume, const Magasinkurvesett& curves, std::span<real4> head,
                     std::span<real4> level, std::span<real4> inverse_slope, bool use_codes,
                     const PArray<std::int32_t, 2>& codes) {
  const std::int32_t rows = topology.has_storage() ? topology.upper(1) : 0;
  // The order matters for the tailwater: a receiver numbered between i and `last` already has its
  // new level, while any other still holds what the caller left in `level`.
  for (std::int32_t i = last; i >= first; --i) {
    const bool has_curve = static_cast<std::size_t>(i) <= curves.Magasinkurver.size() && curves.kurve(i).nPkt >= 1;
    if (!has_curve) {
      level[at(i)] = 0.0F;
      head[at(i)] = 1.0F;
      continue;
    }
    const Magasinkurve& c = curves.kurve(i);
    const std::int32_t n = std::min<std::int64_t>({c.nPkt, c.Vol.size(), c.Kote.size()});
    const real4 x = std::min(std::max(volume[at(i)], 0.0F), c.Vol(n));
    real4 slope = 0.0F;
    level[at(i)] = INTERP_CURVE(n, pts(c.Vol, n), pts(c.Kote, n), x, slope);
    inverse_slope[at(i)] = slope > 0.0F ? 1.0F / slope : kVerticalSlope;
    std::int32_t d = i <= rows ? topology(i, 1) : 0;
    // The redirect is a single `if`, so a chain of coded receivers is followed one step only. It
    // may yield 0, which is then handled as having no receiver.
    if (use_codes && d >= 1 && d <= rows && codes.has_storage() && d <= codes.upper(1)) {
      const std::int32_t code = codes(d, 1);
      if (code >= 1 && code <= 199) d = topology(d, 1);
    }
    const real4 hnom = curves.Nominellfallhoyde(i);
    const real4 hout = curves.Utlopskote(i);
    if (hnom == 0.0F) {
      head[at(i)] = 1.0F;
    } else if (d <= 0 || d > static_cast<std::int32_t>(level.size())) {
      head[at(i)] = (level[at(i)] - hout) / hnom;
    } else {
      // With level 120, outlet 40, receiver level 50 and nominal head 80, the relative head is
      // (120 - 50) / 80 = 0.875; a receiver at 30 would leave the outlet in force and give 1.0.
      const real4 tail = level[at(d)] > hout ? level[at(d)] : hout;
      head[at(i)] = (level[at(i)] - tail) / hnom;
    }
  }
}

void BeregnStasjonsgrenser(const Vassdragsmodell& m, const Effektgrenser& limits, real4 e, std::int32_t NMOD,
                           std::span<const real4> head, std::span<real4> qmin, std::span<real4> qmax, bool uphill) {
  // 1. Head-dependent discharge curves.
  const std::int32_t ncurves = std::min<std::int32_t>(m.AntFallkurver, static_cast<std::int32_t>(m.Fallkurver.size()));
  for (std::int32_t c = 0; c < ncurves; ++c) {
    const Fallkurve& k = m.Fallkurver[static_cast<std::size_t>(c)];
    const std::int32_t mod = k.Modulindeks;
    if (mod < 1 || mod > NMOD) continue;
    const std::int32_t n = std::min<std::int64_t>({k.AntPkt, k.Fallhoyde.size(), k.Vannforing.size()});
    real4 slope = 0.0F;
    const real4 y = INTERP_CURVE(n, pts(k.Fallhoyde, n), pts(k.Vannforing, n), head[at(mod)], slope) * e;
    // The current maximum takes part in the minimum, so several curves for one module can only
    // tighten it further.
    qmax[at(mod)] = std::max(0.0F, std::min(qmax[at(mod)], y));
    qmin[at(mod)] = std::min(qmin[at(mod)], qmax[at(mod)]);
  }
  // 2. Negative head.
  if (!uphill) {
    for (std::int32_t k = 1; k <= NMOD; ++k) {
      if (head[at(k)] < 0.0F) {
        qmax[at(k)] = 0.0F;
        // A positive minimum drops to 0 with the maximum, but a negative one is kept.
        qmin[at(k)] = std::min(qmin[at(k)], 0.0F);
      }
    }
  }
  // 3. Power limit.
  if ((m.Kapasitetsgrense & 1) == 0) return;
  const auto nlim = static_cast<std::int32_t>(limits.Effektgrense.size());
  for (std::int32_t k = 1; k <= std::min(NMOD, nlim); ++k) {
    const real4 limit = limits.Effektgrense[at(k)];
    if (limit >= limits.IngenGrense) continue;
    const PQKurve* c = current_curve(m.PQKurvesett, k);
    if (c == nullptr || c->nPkt < 1) continue;
    real4 P = 0.0F;
    real4 u = 0.0F;
    // The limits are scaled by e, so the curve is entered with the inverse factor and the
    // discharge found below is multiplied by e again.
    PQProduksjon(*c, qmax[at(k)], 1.0F / e, P, u);
    if (P * head[at(k)] > limit) {
      real4 slope = 0.0F;
      // The curve is read backwards, from power to discharge. A limit of 100 at relative head 0.8
      // is looked up at 125 MW. With a limit of 0 or more, the test above fails at zero head, so
      // the division is not reached.
      const real4 q = INTERP_CURVE(c->nPkt, pts(c->MW, c->nPkt), pts(c->M3s, c->nPkt), limit / head[at(k)], slope);
      qmax[at(k)] = q * e;
    }
  }
}

void DekkUnderskudd(std::span<const real4> A, real4 a, std::span<const real4> B, real4& total, std::int32_t n,
                    std::span<const std::int32_t> modules, real4& deficit) {
  for (std::int32_t i = n; i >= 1; --i) {
    const std::int32_t k = modules[at(i)];
    real4 room = 0.0F;
    if (A[at(k)] > 0.0F) {
      const real4 r = A[at(k)] * a - B[at(k)];
      room = r > 0.0F ? r : 0.0F;
    } else {
      room = B[at(k)] < 0.0F ? -B[at(k)] : 0.0F;
    }
    // For deficit -30 and rooms 10 then 50, the first module leaves -20 and adds 10 to total; the
    // second covers the rest and adds 20. B is not updated, so a module listed twice would offer
    // its room twice.
    if (room >= -deficit) {
      total = total - deficit;
      deficit = 0.0F;
      return;
    }
    deficit += room;
    total += room;
  }
}

}  // namespace vardolin
