// The fitted inflow model run forward: the two linear combinations of the
// lag model, the draw of one noise alternative, the control simulation of
// the fit (reports "resmodsim.ut" and "stmodsim.ut") and the new draw of the
// standardised inflow states of the forward scenarios.
//
// The lag record of a season holds row r of the lag matrix Phi in its
// elements (r - 1) n + 1 .. r n, so read column-major as an n x n matrix it
// is Phi^T; the combinations apply it transposed: z_new = e_a + Phi z.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "util/arrays/parray.hpp"

namespace vardolin {

// y = B(s, 1..n) + A^T x: the row s of B (column-major, leading dimension
// ldb) copied into y, then the product with the n x n matrix A (column-major)
// transposed added. A holds at least n^2 values, x and y n (they must not
// overlap), B the row's elements. Never fails.
void TilsigLinKomb(std::int32_t n, std::span<const double> A, std::span<const double> x, std::span<double> y,
                   std::span<const double> B, std::int32_t ldb, std::int32_t s);

// y = A1 M(k, 1..n) + A2 v: A1 and A2 are m x n (column-major, leading
// dimension m), M has leading dimension ldm, y gets m values (its old
// contents are not used). Never fails.
void TilsigLinKomb2(std::span<const double> v, std::int32_t n, std::int32_t m, std::span<const double> M,
                    std::int32_t ldm, std::span<const double> A1, std::span<const double> A2, std::int32_t k,
                    std::span<double> y);

// The first alternative a with p(1) + ... + p(a) >= u, or NSTOY when the
// whole sum stays below u (a draw of 0 gives 1).
std::int32_t alternativ_for_trekk(float u, std::int32_t NSTOY, std::span<const double> p);

// alternativ_for_trekk with one draw u of the uniform generator.
std::int32_t trekk_alternativ(std::int32_t NSTOY, std::span<const double> p);

// The control simulation: naarsim years of min(52, NUKE) weeks (a data year
// shorter than 52 weeks would otherwise be read beyond its end) from the
// state 0, which runs on over the turn of the year. Week w of the first data
// year gives the season k = |ses_merke(w)|; a = trekk_alternativ with
// P(:, w); z = E(a, :, w) + Phi_k z; the inflow of series j is UkeMiddel(w,
// j) + UkeStavv(w, j) z(j). Shapes: E (>= NSTOY, >= NSER, >= NUKE), P (>=
// NSTOY, >= NUKE), UkeMiddel and UkeStavv (>= NUKE, >= NSER), the lag
// records one column per season (>= NSER^2, >= NSESONG) of side NSER. The
// report on `unit` (already open) gets " Sim. tilsig fraa residual, serie",
// "  naarsim, nstoy, nsesong ", a line with naarsim, one with NSTOY and
// NSESONG, then per simulated week the NSER inflows as 2X, F13.4 (200 to a
// line); the unit is closed. NY is not used. Returns 0, or 1 when a week's
// season is 0 or above NSESONG (the console line " Ugyldig verdi ses_naa: "
// with k; nothing is written to the report) or the arrays are smaller than
// the counts ask.
[[nodiscard]] int simuler_tilsig(const PArray<double, 3>& E, std::int32_t NUKE, std::int32_t NY, std::int32_t NSER,
                                 std::int32_t NSTOY, const PArray<double, 2>& UkeMiddel,
                                 const PArray<double, 2>& UkeStavv, const PArray<double, 2>& Laggkoeffisienter,
                                 const PArray<double, 2>& P, std::int32_t NSESONG,
                                 const PArray<std::int32_t, 1>& ses_merke, std::int32_t naarsim, int unit);

// New standardised inflow states of the forward scenarios from the seasonal
// alternatives. The season of every week of the pass comes from
// Sesongadresser over NUKE weeks per year and `years` years (one season
// gives every week season 1); Sesongslutt is the run-time season list
// (element 0 is the week before the first season) and is handed on in the
// file form (element 0 plus 1). The generator is seeded with `seed`, or the
// clock in whole seconds when none is given, so that processes handed the
// same seed draw the same states. For every scenario from z = 0, every week
// t = first..last: a = trekk_alternativ with StoySannsynlighet(:, k), z =
// StoyAlternativ(a, :, k) + Phi_k z over the NSERALLE series, and
// Tilsigstilstand(:, scenario, t) = z. Shapes: StoyAlternativ (NSTOY, >=
// NSERALLE, >= NSESONG), Laggkoeffisienter (>= NSERALLE^2, >= NSESONG) of
// side NSERALLE, StoySannsynlighet (>= NSTOY, >= NSESONG), Tilsigstilstand
// (>= NSERALLE, >= scenarios, weeks first..last). Returns 0, or 1 after the
// console lines " Ugyldig verdi ses_naa: " with k and " Nytt trekk ikke
// utfort " when a week has no valid season (the states drawn before stay),
// or after the second line alone when the weeks or arrays do not fit.
[[nodiscard]] int nytt_trekk(std::int32_t NUKE, std::int32_t forste_uke, std::int32_t siste_uke,
                             std::int32_t scenarier, std::int32_t years, std::int32_t NSERALLE, std::int32_t NSTOY,
                             std::int32_t NSESONG, const PArray<std::int32_t, 1>& Sesongslutt,
                             const PArray<double, 3>& StoyAlternativ, const PArray<double, 2>& Laggkoeffisienter,
                             const PArray<double, 2>& StoySannsynlighet, PArray<double, 3>& Tilsigstilstand,
                             std::optional<std::uint64_t> seed = std::nullopt);

}  // namespace vardolin
