// The weekly residual noise of the fit: for every week of the data year,
// NSTOY residual vectors of the lag-1 regression drawn from randomly chosen
// historical years (a new shuffle of the years for every week), optionally
// raised so that no historical year would get an inflow below zero or below
// the week's historical minimum, and centred to mean zero. The result goes
// to "residualstoy.dat".
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "util/arrays/parray.hpp"

namespace vardolin {

// The index j = int(u i) + 1 of a shuffle step, kept within 1..i (a draw
// at the top of the range never leaves the list).
std::int32_t permutasjonsindeks(float u, std::int32_t i);

// Shuffles L(1..n) from the top: for i = n down to 1 one uniform draw u,
// j = permutasjonsindeks(u, i), L(i) and L(j) exchanged. `teller` gets the
// loop counter after the loop (0).
void PERMUTER(std::span<std::int32_t> L, std::int32_t n, std::int32_t& teller);

// Corrects the noise vector e (NSER values) of week w (2..NUKE) so that
// every historical year y, in order, predicts an inflow of at least b(j) =
// min(0, smallest Tilsigsdata(w, y, j) over the years): with zp(j) the
// standardised inflow of week w - 1 of year y (0 when |UkeStavv(w - 1, j)|
// <= 1e-6) and v = Phi zp, x(j) = UkeStavv(w, j) (v(j) + e(j)) +
// UkeMiddel(w, j); where x(j) < b(j), e(j) grows by (b(j) - x(j)) / sd, sd =
// UkeStavv(w, j) or 1 when |sd| < 1e-10. The corrected e serves the
// following years. `lagg` is the season's lag record (side NSER);
// `alternativ` is not used. antall_klipp counts the corrections and
// antall_aar the years with one.
void klipp_negative(const PArray<double, 3>& Tilsigsdata, std::int32_t w, std::int32_t NY, std::int32_t NSER,
                    std::int32_t alternativ, std::int32_t NUKE, const PArray<double, 2>& UkeMiddel,
                    const PArray<double, 2>& UkeStavv, std::span<const double> lagg, std::span<double> e,
                    std::int32_t& antall_klipp, std::int32_t& antall_aar);

// Builds Residualstoy (allocated by the caller, >= NSTOY, >= NSER, >= NUKE)
// from the season-ordered residual vectors `residualer` (NSER, columns in
// season order as the fit keeps them) and writes the file `filnavn`:
//  - the step t = (y - 1) NUKE + w of season k = |ses_merke(t)| uses the
//    residual column counted over the seasons in time order, a step without
//    lag history (negative mark) the next used step of its season;
//  - for every week w whose first-year mark is not 0: the steps of week w in
//    all years are shuffled (PERMUTER) and alternative a takes the residual
//    of the a-th; with IKLIPP non-zero and w > 1 it is corrected by
//    klipp_negative with the lag record of the week's season (side NSER);
//    each series is then centred to mean 0 over the alternatives;
//  - SkrivResidualfil writes the weeks with a mark.
// Sesongstart and Residualkovarians are not used. Returns 0; 1 after the
// line "  Antall aar i dataperioden " NY " kan ikke  vaere mindre enn NSTOY "
// NSTOY when NY < NSTOY (no file), 1 when no step has a residual or the
// arrays are smaller than the counts (the old file is deleted first in
// every case). A file SkrivResidualfil cannot write is reported with its
// lines and leaves no file; the status stays 0 and the fit goes on.
// Arrays have lower bounds 1.
[[nodiscard]] int res_lagstoy(const PArray<double, 2>& residualer, std::int32_t NSER, std::int32_t NUKE,
                              std::int32_t NY, const PArray<std::int32_t, 1>& ses_merke, std::int32_t NSESONG,
                              const PArray<std::int32_t, 1>& Sesongstart, const PArray<double, 3>& Tilsigsdata,
                              const PArray<double, 2>& UkeMiddel, const PArray<double, 2>& UkeStavv,
                              const PArray<double, 2>& Laggkoeffisienter, const PArray<double, 3>& Residualkovarians,
                              std::int32_t IKLIPP, PArray<double, 3>& Residualstoy, std::int32_t NSTOY,
                              std::string_view filnavn);

}  // namespace vardolin
