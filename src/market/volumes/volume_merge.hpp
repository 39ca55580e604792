// Tables of one value per load period and week: `LeggTilAvtalevolum` adds a
// contract's weekly volumes into the contract table and the area's tables,
// `SlaaSammenLastperioder` merges all load periods of the price-dependent
// market record and of the area's volume tables into one.
#pragma once

#include "market/pricedep/trinndata.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <span>

namespace vardolin {

// For weeks w = c..min(a, b) and load periods k = 1..nL, with x = X(k, w):
// T(k, w, f) += x when f >= 1; S(k, w) += x unless the type is 3 or 4;
// S2(k, w) += x when `flagg` is set and the type is neither 3 nor 4. X, S
// and S2 are (nL, weeks), T is (nL, a, contracts); all load period fastest.
// Nothing happens when min(a, b) < c. Returns 0, or 1 (nothing changed) when
// nL < 1, c < 1, or an array that would be reached is too short for its
// weeks (T also for slot f).
[[nodiscard]] int LeggTilAvtalevolum(std::int32_t type, bool flagg, std::int32_t f, std::int32_t nL,
                                     std::int32_t a, std::int32_t c, std::int32_t b, std::span<const float> X,
                                     std::span<float> T, std::span<float> S, std::span<float> S2);

// Merges the load periods. When data.AntAvsnitt is above 1: Eier and Pris
// keep their first load period, Mengde and MengdeVV the sums over all load
// periods (second index; summed in single precision in load-period order),
// each now with one load period, and AntAvsnitt becomes 1. Then every area
// volume table (first index the load period) holding more than one load
// period is replaced by one of a single load period holding the sums. The
// area's own count of load periods is the caller's and is not touched.
// Tables without storage are left alone. Cannot fail.
void SlaaSammenLastperioder(std::span<PArray<float, 2>* const> omraadetabeller, Trinndata& data);

}  // namespace vardolin
