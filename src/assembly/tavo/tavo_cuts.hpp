// Cuts for the short-term model TAVO: collecting the cuts of the two price
// points around the reference price of the selection, and interpolating
// them at the reference price (alone, or for one week followed by a copy of
// state values). No step of a run calls these yet.
//
// Tables: the coefficient table is (n, cut slots, 2) and the constant table
// (cut slots, 2), the last index 1 for the lower price point (PrisnivaaLav)
// and 2 for the upper one (PrisnivaaHoy). Index lists are 1-based lists
// whose entry 1 is not used: entry k + 1 gives the position (1-based) of
// coefficient k's state in the solution vector or the state table.
//
// Every routine checks its indices against the tables it is given before it
// changes anything; a refused call returns kTavoKuttAvvist with every table
// as it was.
#pragma once

#include "assembly/tavo/tavo_selection.hpp"
#include "price/model/price_model.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <span>

namespace vardolin {

inline constexpr int kTavoKuttAvvist = 1;

// SamleTavoKutt: adds one cut to the lower or upper table. Nothing happens
// (status 0) unless `uke` equals JST_Sesong and `prispunkt` equals
// PrisnivaaLav (table 1) or else PrisnivaaHoy (table 2). Then, for k =
// 1..n, coefficient (k, d, table) -= the product solution(index(k + 1)) x
// `faktor` formed in double precision and rounded to a 4-byte real first,
// and constant (d, table) += `kuttkonstant` x `faktor`. Returns 0, or
// kTavoKuttAvvist when d, n, the index list or an index lies outside the
// tables.
[[nodiscard]] int SamleTavoKutt(std::int32_t n, std::int32_t prispunkt, std::int32_t d, std::int32_t uke,
                                const TavoValgpost& valg, double kuttkonstant, double faktor,
                                std::span<const double> losning, std::span<const std::int32_t> indeks,
                                PArray<float, 3>& koeffisienter, PArray<float, 2>& konstanter);

// InterpolerTavoKutt: the collected cuts j = 1..`kutt` at the reference
// price R, with pl and ph the prices of the points PrisnivaaLav and
// PrisnivaaHoy in week W = JST_Sesong: R not above pl gives table 1's
// coefficients and leaves the constants; R not below ph gives table 2's
// coefficients and constant (j, 1) = constant (j, 2); otherwise, with t = (R
// - pl) / (ph - pl), every coefficient and constant (j, 1) become x1 + (x2 -
// x1) t, the difference formed in 4-byte reals, the rest in double
// precision, rounded to a 4-byte real. Cut j's n values are written at
// `ut`[M n j ..], so the first M n values are not written and `ut` must hold
// M n kutt + n values. Returns 0, or kTavoKuttAvvist (nothing written) when
// week W or a point lies outside the price model, a table is smaller than
// n x kutt x 2, `ut` is too short or a count is negative.
[[nodiscard]] int InterpolerTavoKutt(const TavoValgpost& valg, const Prismodell& modell, std::int32_t n,
                                     std::int32_t kutt, std::int32_t M, const PArray<float, 3>& koeffisienter,
                                     std::span<float> ut, PArray<float, 2>& konstanter);

// InterpolerTavoKuttOgTilstand: nothing (status 0) unless `uke` equals
// JST_Sesong and `antall` is at least 1; then InterpolerTavoKutt, and
// afterwards, for k = 1..n and j = 1..m, the state value (index(k + 1), j,
// c, b) of `tilstand` as a 4-byte real into `tilstand_ut` at (k, j + 1),
// n values per column (so column 1 is not written). Returns 0, or
// kTavoKuttAvvist with nothing written when the interpolation is refused or
// the index list, an index, j, c or b lies outside the state table or
// `tilstand_ut` holds fewer than n (m + 1) values.
[[nodiscard]] int InterpolerTavoKuttOgTilstand(const TavoValgpost& valg, const Prismodell& modell, std::int32_t n,
                                               std::int32_t kutt, std::int32_t M, std::int32_t m, std::int32_t uke,
                                               std::int32_t antall, std::int32_t b, std::int32_t c,
                                               const PArray<float, 3>& koeffisienter, std::span<float> ut,
                                               PArray<float, 2>& konstanter, std::span<const std::int32_t> indeks,
                                               const PArray<double, 4>& tilstand, std::span<float> tilstand_ut);

}  // namespace vardolin
