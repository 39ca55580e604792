// Per-module routines of the stage input and the weekly data assembly: the
// minimum-reservoir cap with margin, the weekly water routing, flag copies
// and masks, the energy values of the accumulation and the accumulation
// along the discharge chains, and the week's restriction values and
// production-curve hulls taken out of the restriction table.
//
// Module arrays are spans indexed by module number: module m is element
// m - 1. A range first..last is handled in increasing module number; an
// empty range (last < first) does nothing. Link values of 0 or below mean
// "none"; a link beyond the module count is treated as none as well.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "restrictions/curves/pq_curves.hpp"
#include "restrictions/table/dyn_table.hpp"
#include "util/arrays/real_kinds.hpp"

namespace vardolin {

// The 4-byte constants of the routines.
inline constexpr real4 kKurveTerskel = 1.0e-5F;  // 9.99999975e-06: "no discharge" / "no power"
inline constexpr real4 kMargin = 0.001F;          // margin of the minimum-reservoir cap
inline constexpr real4 kSmaaVerdi = 0.01F;        // 0.009999999776: small flows and volumes

// For k = first..last with kind(k) < 2: a value above its limit and above
// limit - 0.001 + margin is set to limit - 0.001 + margin when margin is
// 0.001 or more, else to the limit. 4-byte arithmetic throughout.
void BegrensMedMargin(std::int32_t first, std::int32_t last, std::span<const real4> margin,
                      std::span<const real4> limit, std::span<real4> value, std::span<const std::int32_t> kind);

// Work lists of the water routing (copies of the inflows, minimum bypass and
// minimum discharge, and the deficits), kept by the caller so that repeated
// calls reuse their storage.
struct Rutingsarbeid {
  std::vector<real4> RA, UA, FA, QA, D;
};

// One week's water routing over modules first..last (see the module's
// source for the seven steps). `links` holds 2 x NMOD entries: the discharge
// receiver of module k at k - 1 and its bypass receiver at NMOD + k - 1.
// Unregulated inflow above the maximum discharge is moved into the caller's
// regulated inflow and minimum bypass (the only changes to those arrays);
// `surplus` receives, per module, the water it can store, at most
// upper - volume. All arithmetic in 4-byte reals. No status.
void NullstillArbeidstabell(std::int32_t first, std::int32_t last, std::span<real4> regulated,
                            std::span<real4> unregulated, std::span<const real4> max_discharge,
                            std::span<const real4> min_discharge, std::span<real4> min_bypass, std::int32_t NMOD,
                            std::span<const std::int32_t> links, std::span<real4> surplus,
                            std::span<const real4> upper, std::span<const real4> volume,
                            std::span<const real4> volume2, std::span<const real4> lower, Rutingsarbeid& work);

// Copies source flags first..last to target; then, unless `flexible` (the
// run-mode switch KWO_FLEKSI_VANNRESTRIKSJON) is on, clears the target flag
// of every module whose two links are equal (d = both): when d < 1 and
// value(k) < 0.01, or d >= 1 and value(k) - value(d) < 0.01. Source and
// target may be the same array.
void KopierModulomraade(std::int32_t first, std::int32_t last, std::int32_t NMOD, std::span<const std::int32_t> source,
                        std::span<const real4> value, std::span<const std::int32_t> links,
                        std::span<std::int32_t> target, bool flexible);

// Per module k = first..last: energy(k) = the week curve's local_conv_,
// times scale(k) when `scaled` (0 for a negative scale); link(k) =
// topology(k). Then per pump j (connection own, upper, lower at rows 1..3
// of column j, element (j - 1) x 3 + row - 1) whose own module is its lower
// module: energy(own) = -pump factor(j), link(own) = upper.
void SkalerModulverdier(std::int32_t first, std::int32_t last, std::int32_t NPUMP, std::span<const PQKurve> curves,
                        std::span<const std::int32_t> topology, std::span<const std::int32_t> pumps,
                        std::span<const real4> pump_factor, std::span<real4> energy, std::span<std::int32_t> link,
                        bool scaled, std::span<const real4> scale);

// sum(i) = value(i) + value(link(i)) + value(link(link(i))) + ... for
// i = first..last, stopping at a link below 1 (or beyond the value list).
// A chain that comes back to a module it has passed (a cycle in the links)
// gives status 1 and the line " Discharge links form a cycle at module: "
// with the module where the walk started; sums are then not complete.
[[nodiscard]] int SummerOppstroms(std::int32_t first, std::int32_t last, std::span<const std::int32_t> link,
                                  std::span<const real4> value, std::span<real4> sum);

// mask n(k) = -1 where array n holds 1 or more at k, else 0, k = first..last.
void LagModulmaske(std::int32_t first, std::int32_t last, std::span<const std::int32_t> a1,
                   std::span<const std::int32_t> a2, std::span<const std::int32_t> a3, std::span<std::int32_t> mask1,
                   std::span<std::int32_t> mask2, std::span<std::int32_t> mask3);

// mask(k) = -1 where values(k) >= 1, else 0.
void LagMaske(std::int32_t first, std::int32_t last, std::span<const std::int32_t> values,
              std::span<std::int32_t> mask);

// The seven per-module restriction lists of one week (types 1, 2, 6, 3, 4,
// 8 and 5 in this order) and the two pump lists.
struct UkeRestriksjonslister {
  std::span<real4> MagMaks;     // type 1
  std::span<real4> MagMin;      // type 2
  std::span<real4> Styrekurve;  // type 6, per cent of capacity
  std::span<real4> QMaks;       // type 3
  std::span<real4> QMin;        // type 4
  std::span<real4> ForbiMaks;   // type 8
  std::span<real4> ForbiMin;    // type 5
  std::span<real4> Pumpe1;      // first value of each pump
  std::span<real4> Pumpe2;      // second value of each pump
};

// The week curve of module k from its source curve (the production-curve
// step of the week input): one point at the best point when QMax <= 1e-5;
// one point (0, last discharge) when PMax <= 1e-5; the first point for
// fewer than 2 points; otherwise the concave hull from the best point up
// (from the last point taken, the later point of largest slope, the lower
// number on ties, until the last point). A source curve that is missing
// (null) or has no points gives a curve of 0 points and 0 maximums. The
// point lists are given new storage only when their size changes.
void LagUkekurve(const PQKurve* source, PQKurve& week_curve);

// The week's restriction values of modules first..last and pumps
// 1..NPUMP (week folded into the loaded window), and the week curves of
// modules first..last from the curve set's current curve map (curve index 0,
// out of range or no current map: no curve). `week_curves` holds module k
// at k - 1.
void FyllUkeRestriksjoner(const PQKurvesett& sett, const DynRestriksjon& table, std::int32_t week,
                          std::int32_t first, std::int32_t last, const UkeRestriksjonslister& lists,
                          std::int32_t NMOD, std::int32_t NPUMP, std::span<PQKurve> week_curves);

// The curve step alone with a given per-module curve index (module k at
// k - 1) into the curve set.
void LagUkePQ(std::int32_t first, std::int32_t last, const PQKurvesett& sett,
              std::span<const std::int32_t> curve_index, std::span<PQKurve> week_curves);

}  // namespace vardolin
