// Principal components of a season's residual noise and the season's
// discrete noise alternatives.
//
// The m residual vectors of a season (m = weeks of the season per year times
// NY) are scaled by 1 / sqrt(m - 1) and decomposed A = U S V^T; the
// eigenvalues of the residual covariance are lambda_i = s_i^2 and the
// loadings P = -V (the scores U negated too, so A = U S P^T). Each of the
// first NPRBRUK components is discretised on its own (PRCDISK) into
// NRSTKOM(j) values with variance lambda_j; every combination of those values
// is one alternative (component 1 varies fastest), with the product of the
// components' probabilities; the other components carry no noise. Finally
// each alternative c is turned into series space, P c.
//
// Limits: at most kMaksStoyalternativ (1500) alternatives per season and
// kMaksKomponentverdier (30) values per component, at least NSER residual
// vectors; the arrays passed in must hold what the counts ask for.
#pragma once

#include <cstdint>
#include <span>

#include "util/arrays/parray.hpp"

namespace vardolin {

// The decomposition of A (m x NSER, lower bounds 1; destroyed). egenverdier
// (NSER, 3): lambda_i, its fraction of the sum and the cumulative fraction;
// U (m, NSER) the negated left singular vectors; P (NSER, NSER) the negated
// right singular vectors as columns. Needs m >= NSER >= 1. Returns the
// solver's status (0 on success).
[[nodiscard]] int prinkomp(PArray<double, 2>& A, std::int32_t m, std::int32_t NSER, PArray<double, 2>& egenverdier,
                           PArray<double, 2>& U, PArray<double, 2>& P);

// The alternatives in component space from the scores U (m, NSER) (its
// columns 1..NPRBRUK are sorted in place by the group rule) and the
// eigenvalues (column 1 of egenverdier). Komponentverdier (30, NSER):
// column j the values of component j; StoyAlternativ (1500, NSER): row a
// the component values of alternative a (columns above NPRBRUK 0);
// Kombinasjonsindeks (1500, NSER): the value index of each component;
// StoySannsynlighet (1500): the probabilities. NSTOY = product of
// |NRSTKOM(j)|, 1 when NPRBRUK is 0. Returns 0, 1 when the counts exceed the
// arrays (nothing set), or -1 when a component cannot be discretised.
[[nodiscard]] int stoy_kombinasjoner(PArray<double, 2>& U, std::int32_t m, std::int32_t NSER,
                                     const PArray<std::int32_t, 1>& NRSTKOM, const PArray<double, 2>& egenverdier,
                                     std::int32_t NPRBRUK, PArray<double, 2>& Komponentverdier, std::int32_t& NSTOY,
                                     PArray<double, 2>& StoyAlternativ, PArray<std::int32_t, 2>& Kombinasjonsindeks,
                                     PArray<double, 1>& StoySannsynlighet, int report_unit);

// StoyAlternativ(1..NSTOY, 1..NSER) := StoyAlternativ P^T.
void stoy_til_serier(PArray<double, 2>& StoyAlternativ, const PArray<double, 2>& P, std::int32_t NSTOY,
                     std::int32_t NSER);

// The work arrays of one analysis.
struct PkArbeid {
  PArray<double, 2> A;            // (m, NSER) the scaled residuals
  PArray<double, 2> U;            // (m, NSER) scores
  PArray<double, 2> P;            // (NSER, NSER) loadings
  PArray<double, 2> egenverdier;  // (NSER, 3)
};

// The analysis of one season with the caller's work arrays (allocated here
// to their sizes). residualer holds the season's residual vectors one after
// another, NSER values each; m = uker_per_aar * NY of them are used. Outputs
// as for stoy_kombinasjoner, in series space. Returns 0; 1 (after a console
// message, nothing set) when m < NSER, when NPRBRUK is outside 0..NSER, when
// a count exceeds 30 values, when the product of the counts exceeds 1500 or
// the output arrays are smaller than the counts ask; -1 when a component
// cannot be discretised. A failed decomposition is reported on the console
// and the analysis goes on.
[[nodiscard]] int pk_analyse_arbeid(int report_unit, std::span<const double> residualer, std::int32_t NY,
                                    std::int32_t uker_per_aar, std::int32_t NSER,
                                    const PArray<std::int32_t, 1>& NRSTKOM, std::int32_t NPRBRUK,
                                    PArray<double, 2>& Komponentverdier, PArray<double, 2>& StoyAlternativ,
                                    std::int32_t& NSTOY, PArray<std::int32_t, 2>& Kombinasjonsindeks,
                                    PArray<double, 1>& StoySannsynlighet, PkArbeid& arbeid);

// pk_analyse_arbeid with work arrays of its own, and the closing report line.
[[nodiscard]] int pk_analyse(int report_unit, std::span<const double> residualer, std::int32_t NY,
                             std::int32_t uker_per_aar, std::int32_t NSER, const PArray<std::int32_t, 1>& NRSTKOM,
                             std::int32_t NPRBRUK, PArray<double, 2>& Komponentverdier,
                             PArray<double, 2>& StoyAlternativ, std::int32_t& NSTOY,
                             PArray<std::int32_t, 2>& Kombinasjonsindeks, PArray<double, 1>& StoySannsynlighet);

}  // namespace vardolin
