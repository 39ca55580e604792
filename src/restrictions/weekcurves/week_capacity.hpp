// Station curves under revisions and outages: week-dependent PQ curves from
// the revision entries (a new efficiency curve for the entry's weeks, or a
// reduced copy of each week's curve), and the reduction rule on its own.
#pragma once

#include <cstdint>
#include <span>

#include "restrictions/curves/pq_curves.hpp"

namespace vardolin {

// Smallest production a reduced station keeps, MW; entries below it change nothing.
inline constexpr float kMinProduksjon = 0.01f;

// Takes r MW out of a curve of n points (production p, discharge q) whose
// maximum production is PMax. With r < 0.01 nothing changes. The new
// maximum P is PMax - r (0 with discharge 0 when PMax < 0.01; 0.01 with
// discharge 0 when P falls below 0.01), its discharge Q proportional on the
// first point's line when P <= p(1), else interpolated over the points.
// A rising curve keeps its points and gets QMax = min(QMax, Q); a curve whose
// production falls after its peak is cut at the first point reaching P
// (that point becomes (P, Q)) and the points after it are scaled down (QMax
// kept). PMax becomes P. Never fails; n is cut to the lists' sizes.
void ReduserPQKurve(std::int32_t n, std::span<float> p, std::span<float> q, float r, float& QMax, float& PMax);

// The same on a curve's own point lists and maximums.
void ReduserPQKurve(PQKurve& kurve, float r);

// Week-dependent curves of the revision entries (module, weeks a..b, MW out)
// over the curve set's week list. The efficiency curves (S points x 2 x K,
// column-major: production row then discharge row of each curve) are first
// cleaned in place of points whose discharge does not rise. An entry whose
// module owns an efficiency curve gets one new curve with those points for
// weeks a..b; otherwise each run of weeks sharing one curve gets a reduced
// copy of it, so overlapping entries add up. The week maps must be one per
// week (every week a change week). Weeks outside the week list and modules
// outside the maps are left alone. No errors.
void BeregnUkekapasitet(PQKurvesett& sett, std::int32_t E, std::span<const std::int32_t> modul,
                        std::span<const std::int32_t> forste_uke, std::span<const std::int32_t> siste_uke,
                        std::span<const float> mw_ute, std::int32_t K, std::span<const std::int32_t> eier,
                        std::span<float> kurver, std::int32_t S);

// One existing curve: when module m owns an efficiency curve, the curve takes
// its first antall(c) points (weeks kept, Repeat off, iBest, PMax and QMax
// from the points); otherwise it is reduced in place by r. No errors.
void OppdaterPQKurve(PQKurve& kurve, std::int32_t m, float r, std::span<const std::int32_t> antall,
                     std::int32_t K, std::span<const std::int32_t> eier, std::span<const float> kurver,
                     std::int32_t S);

}  // namespace vardolin
