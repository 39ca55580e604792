// Principal components of the residual noise (prinkomp), the combinations
// of the components' discrete values (stoy_kombinasjoner), their turn into
// series space (stoy_til_serier) and the season's analysis (pk_analyse).
#include "inflow/components/components.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "inflow/discretise/discretise.hpp"
#include "inflow/linalg/linalg.hpp"
#include "inflow/parameters/inflow_parameters.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"

namespace vardolin {
namespace {

// Reduces a season's residual vectors to principal components, gives the leading ones a few
// discrete values each, and lists every combination of those values as a noise alternative with a
// probability. pk_analyse lends its own work arrays to pk_analyse_arbeid, which checks sizes,
// copies the residuals and then runs prinkomp, stoy_kombinasjoner and stoy_til_serier in that
// order. The order is binding, because each step reads what the one before it left in the shared
// arrays and overwrites part of it. The table in component terms is therefore printed before the
// last step replaces it with series values.
void say(std::string_view line) { (void)write_line(6, line); }

// A unit of 0 or below switches the report off, so callers may call this without a test of their
// own.
void report(int unit, std::string_view line) {
  if (unit > 0) (void)write_line(unit, line);
}

// Takes the size of the count without its sign, so -4 gives 4. llabs widens to 64 bits first, so
// even INT32_MIN has an absolute value, which is then capped at INT32_MAX.
std::int32_t count_of(const PArray<std::int32_t, 1>& NRSTKOM, std::int32_t j) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(std::llabs(NRSTKOM(j)), INT32_MAX));
}

// The number of alternatives the counts ask for, or 0 (after a console
// message) when they do not fit the arrays.
std::int32_t checked_alternatives(std::int32_t NSER, const PArray<std::int32_t, 1>& NRSTKOM, std::int32_t NPRBRUK,
                                  const PArray<double, 2>& Komponentverdier, const PArray<double, 2>& StoyAlternativ,
                                  const PArray<std::int32_t, 2>& Kombinasjonsindeks,
                                  const PArray<double, 1>& StoySannsynlighet) {
  // Zero components is a valid request: the loop below does not run and the product stays 1, a
  // single alternative without noise.
  if (NPRBRUK < 0 || NPRBRUK > NSER) {
    ListWriter w;
    w.text(" Ugyldig antall prinsipalkomponenter:").i(NPRBRUK).text(" , antall serier:").i(NSER);
    say(w.str());
    return 0;
  }
  // The smallest of the three tables sets the row limit together with the constant, so a caller
  // with shorter arrays gets a lower limit rather than writes past their end.
  const std::int64_t rows = std::min<std::int64_t>(
      {StoyAlternativ.extent(1), Kombinasjonsindeks.extent(1), StoySannsynlighet.extent(1), kMaksStoyalternativ});
  const std::int64_t values = std::min<std::int64_t>(Komponentverdier.extent(1), kMaksKomponentverdier);
  // All NSER columns are needed even when NPRBRUK is smaller, because the unused components are
  // filled with zeros and the turn into series space writes every series column.
  if (StoyAlternativ.extent(2) < NSER || Kombinasjonsindeks.extent(2) < NSER || Komponentverdier.extent(2) < NSER) {
    say(" Stoyalternativ: tabellene har for faa kolonner for seriene");
    return 0;
  }
  // Counts 5, 4 and 3 run through 5, 20 and 60. Both limits are tested inside the loop, so the
  // product stays small before each multiplication and cannot overflow.
  std::int64_t product = 1;
  for (std::int32_t j = 1; j <= NPRBRUK; ++j) {
    const std::int64_t n = count_of(NRSTKOM, j);
    if (n > values) {
      ListWriter w;
      w.text(" For mange diskrete verdier for komponent").i(j).text(" :").i(n).text(" , max er").i(values);
      say(w.str());
      return 0;
    }
    // A count of 0 enters as 1, because a product of 0 would be read by the callers as "does not
    // fit". PRCDISK turns such a count down later.
    product *= std::max<std::int64_t>(n, 1);
    if (product > rows) {
      ListWriter w;
      w.text(" For mange diskrete stoyalternativ, max er").i(rows);
      say(w.str());
      return 0;
    }
  }
  return static_cast<std::int32_t>(product);
}

}  // namespace

// The squared singular values are covariance eigenvalues only if the columns of A already have
// mean zero, since no mean is subtracted here.
int prinkomp(PArray<double, 2>& A, std::int32_t m, std::int32_t NSER, PArray<double, 2>& egenverdier,
             PArray<double, 2>& U, PArray<double, 2>& P) {
  // With a single vector m - 1 would be 0 and the scale infinite, so it is left at 1. For m = 101
  // the scale is 0.1.
  const double scale = m < 2 ? 1.0 : 1.0 / std::sqrt(static_cast<double>(m - 1));
  for (std::int32_t j = 1; j <= NSER; ++j) {
    for (std::int32_t i = 1; i <= m; ++i) A(i, j) *= scale;
  }
  std::vector<double> S(static_cast<std::size_t>(NSER));
  std::vector<double> VT(static_cast<std::size_t>(NSER) * static_cast<std::size_t>(NSER));
  // The solver works on column-major storage, so each leading dimension is the allocated first
  // extent, which may be larger than the rows in use. VT is packed tightly with NSER rows.
  const int info = linalg::gesdd_s(m, NSER, A.data(), A.extent(1), S.data(), U.data(), U.extent(1), VT.data(), NSER);
  // The squared norm of S is the sum of all lambda. Singular values 2 and 1 give a total of 5,
  // fractions 0.8 and 0.2, and cumulative values 0.8 and 1.0.
  const double norm = linalg::nrm2(NSER, S.data());
  const double total = norm * norm;
  double cumulative = 0.0;
  for (std::int32_t i = 1; i <= NSER; ++i) {
    const double lambda = S[static_cast<std::size_t>(i - 1)] * S[static_cast<std::size_t>(i - 1)];
    // Residuals that are all zero have a total of 0; the fractions then become 0 instead of NaN.
    const double fraction = total > 0.0 ? lambda / total : 0.0;
    cumulative += fraction;
    egenverdier(i, 1) = lambda;
    egenverdier(i, 2) = fraction;
    egenverdier(i, 3) = cumulative;
  }
  for (std::int32_t j = 1; j <= NSER; ++j) {
    for (std::int32_t i = 1; i <= NSER; ++i) {
      // Reads row j, column i of VT, which transposes it: column j of P is the j-th right singular
      // vector. With NSER = 3, P(2, 1) comes from index 0 + 1 * 3 = 3.
      P(i, j) = -VT[static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(NSER)];
    }
    // U and P must change sign together, or their product would no longer give A back. The sign
    // also decides the direction of the skewness that PRCDISK sees, so negating only one would
    // mirror the noise.
    for (std::int32_t i = 1; i <= m; ++i) U(i, j) = -U(i, j);
  }
  return info;
}

// Numbers the combinations like a counter with a different base for each digit. With counts 2 and
// 3 the index pairs for alternatives 1 to 6 are (1,1), (2,1), (1,2), (2,2), (1,3), (2,3).
int stoy_kombinasjoner(PArray<double, 2>& U, std::int32_t m, std::int32_t NSER, const PArray<std::int32_t, 1>& NRSTKOM,
                       const PArray<double, 2>& egenverdier, std::int32_t NPRBRUK, PArray<double, 2>& Komponentverdier,
                       std::int32_t& NSTOY, PArray<double, 2>& StoyAlternativ,
                       PArray<std::int32_t, 2>& Kombinasjonsindeks, PArray<double, 1>& StoySannsynlighet,
                       int report_unit) {
  const std::int32_t alternatives = checked_alternatives(NSER, NRSTKOM, NPRBRUK, Komponentverdier, StoyAlternativ,
                                                         Kombinasjonsindeks, StoySannsynlighet);
  // Leaves before NSTOY or any table is touched, so the caller's earlier contents survive a
  // refusal.
  if (alternatives == 0) return 1;
  NSTOY = alternatives;
  // The loop below multiplies into these, so they must start at 1. With no components in use, 1 is
  // also the final probability.
  for (std::int32_t a = 1; a <= NSTOY; ++a) StoySannsynlighet(a) = 1.0;
  std::int32_t block = 1;  // R_j: alternatives per step of component j
  for (std::int32_t j = 1; j <= NPRBRUK; ++j) {
    const std::int32_t nj = count_of(NRSTKOM, j);
    std::vector<double> values(static_cast<std::size_t>(std::max(nj, 3)));
    std::vector<double> probabilities(values.size());
    // The span relies on a column of U lying contiguously in memory. PRCDISK may sort it in place,
    // after which the rows of U no longer belong to the same week across components.
    const std::span<double> column(&U(1, j), static_cast<std::size_t>(m));
    // The columns of U have unit length and give only the shape of the distribution; lambda_j
    // supplies the variance. A failure here leaves NSTOY and the columns of earlier components
    // set. The return also comes before nj is used as a divisor, which a count of 0 would not
    // survive.
    if (PRCDISK(m, column, values, probabilities, NRSTKOM(j), egenverdier(j, 1), report_unit) != 0) return -1;
    for (std::int32_t i = 1; i <= nj; ++i) Komponentverdier(i, j) = values[static_cast<std::size_t>(i - 1)];
    for (std::int32_t a = 1; a <= NSTOY; ++a) {
      const std::int32_t index = ((a - 1) / block) % nj + 1;
      StoyAlternativ(a, j) = values[static_cast<std::size_t>(index - 1)];
      // Multiplying treats the components as independent: probabilities 0.5 and 0.2 give the
      // combination 0.1.
      StoySannsynlighet(a) *= probabilities[static_cast<std::size_t>(index - 1)];
      Kombinasjonsindeks(a, j) = index;
    }
    // The next component changes value only after this one has run through all of its own. The
    // block ends at NSTOY at most, which the check above has already bounded.
    block *= nj;
  }
  // Index 0 marks a component without discretisation, and the value 0.0 makes it add nothing in
  // stoy_til_serier.
  for (std::int32_t j = NPRBRUK + 1; j <= NSER; ++j) {
    for (std::int32_t a = 1; a <= NSTOY; ++a) {
      StoyAlternativ(a, j) = 0.0;
      Kombinasjonsindeks(a, j) = 0;
    }
  }
  return 0;
}

// Each row holds one alternative c, so multiplying by P^T from the right gives P c laid out as a
// row.
void stoy_til_serier(PArray<double, 2>& StoyAlternativ, const PArray<double, 2>& P, std::int32_t NSTOY,
                     std::int32_t NSER) {
  if (NSTOY < 1 || NSER < 1) return;
  std::vector<double> product(static_cast<std::size_t>(NSTOY) * static_cast<std::size_t>(NSER));
  // gemm may not write over its own input, so the result goes to a separate buffer and is copied
  // back. With beta 0.0 the old contents of the buffer do not count.
  linalg::gemm('N', 'T', NSTOY, NSER, NSER, 1.0, StoyAlternativ.data(), StoyAlternativ.extent(1), P.data(), P.extent(1),
               0.0, product.data(), NSTOY);
  for (std::int32_t j = 1; j <= NSER; ++j) {
    for (std::int32_t a = 1; a <= NSTOY; ++a) {
      StoyAlternativ(a, j) =
          product[static_cast<std::size_t>(a - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(NSTOY)];
    }
  }
}

int pk_analyse_arbeid(int report_unit, std::span<const double> residualer, std::int32_t NY, std::int32_t uker_per_aar,
                      std::int32_t NSER, const PArray<std::int32_t, 1>& NRSTKOM, std::int32_t NPRBRUK,
                      PArray<double, 2>& Komponentverdier, PArray<double, 2>& StoyAlternativ, std::int32_t& NSTOY,
                      PArray<std::int32_t, 2>& Kombinasjonsindeks, PArray<double, 1>& StoySannsynlighet,
                      PkArbeid& arbeid) {
  // Both factors are widened, so 13 weeks over 30 years gives 390 and large input does not wrap
  // around.
  const std::int64_t m64 = static_cast<std::int64_t>(uker_per_aar) * NY;
  // The tests run from left to right: m64 is known to fit 32 bits before it is multiplied by NSER,
  // which keeps that product within 64 bits.
  if (NSER < 1 || m64 < NSER || m64 > INT32_MAX || static_cast<std::int64_t>(residualer.size()) < m64 * NSER) {
    ListWriter w;
    w.text(" For faa residualvektorer i sesongen:").i(m64).text(" , antall serier:").i(NSER);
    say(w.str());
    return 1;
  }
  const auto m = static_cast<std::int32_t>(m64);
  // Checked before anything is allocated or printed, so a refusal leaves no half-written report.
  // stoy_kombinasjoner repeats the check because it can also be called on its own.
  if (checked_alternatives(NSER, NRSTKOM, NPRBRUK, Komponentverdier, StoyAlternativ, Kombinasjonsindeks,
                           StoySannsynlighet) == 0) {
    return 1;
  }
  arbeid.A.allocate_extents({m, NSER});
  arbeid.U.allocate_extents({m, NSER});
  arbeid.P.allocate_extents({NSER, NSER});
  arbeid.egenverdier.allocate_extents({NSER, 3});
  for (std::int32_t t = 1; t <= m; ++t) {
    for (std::int32_t s = 1; s <= NSER; ++s) {
      // The residuals lie vector by vector while A is addressed by row and column. With NSER = 3,
      // the first value of vector 2 is at index 3.
      arbeid.A(t, s) = residualer[static_cast<std::size_t>(t - 1) * static_cast<std::size_t>(NSER) +
                                  static_cast<std::size_t>(s - 1)];
    }
  }
  report(report_unit, "Resultat PK-analyse");
  const int status = prinkomp(arbeid.A, m, NSER, arbeid.egenverdier, arbeid.U, arbeid.P);
  if (status != 0) {
    ListWriter w;
    w.text(" Feilutgang prinkomp, ifeil = ").i(status);
    say(w.str());
  }
  if (report_unit > 0) {
    report(report_unit, "");
    report(report_unit, "Eigenvalues  Percentage  Cumulative     ");
    report(report_unit, "              variation   variation");
    for (std::int32_t i = 1; i <= NSER; ++i) {
      report(report_unit, " " + format_f(arbeid.egenverdier(i, 1), 11, 4) + format_f(arbeid.egenverdier(i, 2), 12, 4) +
                              format_f(arbeid.egenverdier(i, 3), 12, 4));
    }
    report(report_unit, "");
    report(report_unit, " Eigenvectors of cov. matrix (Loadings)");
    for (std::int32_t i = 1; i <= NSER; ++i) {
      std::string line = " ";
      for (std::int32_t j = 1; j <= NSER; ++j) {
        line += format_f(arbeid.P(i, j), 9, 4);
        // Breaks after eight loadings; the second condition avoids an empty last line when NSER is
        // a multiple of 8. Ten series give lines of 8 and 2.
        if (j % 8 == 0 && j < NSER) {
          report(report_unit, line);
          line = " ";
        }
      }
      report(report_unit, line);
    }
    report(report_unit, "");
  }
  const int st = stoy_kombinasjoner(arbeid.U, m, NSER, NRSTKOM, arbeid.egenverdier, NPRBRUK, Komponentverdier, NSTOY,
                                    StoyAlternativ, Kombinasjonsindeks, StoySannsynlighet, report_unit);
  if (st != 0) return st;
  // One line (or more, nine values to a line) per alternative.
  auto table = [&](std::int32_t columns) {
    for (std::int32_t a = 1; a <= NSTOY; ++a) {
      std::string line = format_i(a, 4) + format_f(StoySannsynlighet(a), 12, 6);
      for (std::int32_t j = 1; j <= columns; ++j) {
        line += format_f(StoyAlternativ(a, j), 12, 6);
        // The probability takes the first of the nine places, so the first line breaks after
        // column 8 and the following ones after 17, 26 and so on.
        if ((j + 1) % 9 == 0 && j < columns) {
          report(report_unit, line);
          line = "    ";
        }
      }
      report(report_unit, line);
    }
  };
  if (report_unit > 0) {
    report(report_unit, " DISKRETE ALTERNATIV REFERERT PRINSIPALKOMPONENTAR");
    report(report_unit, "ALT. NR.   SANNS.      STOY");
    // Must come before stoy_til_serier, which overwrites these values. The columns above NPRBRUK
    // are all zero here and are left out.
    table(NPRBRUK);
    report(report_unit, " LISTE OVER KOMBINASJONAR, MED SANNS. ");
    for (std::int32_t a = 1; a <= NSTOY; ++a) {
      std::string line = format_i(a, 6) + format_f(StoySannsynlighet(a), 12, 6);
      for (std::int32_t j = 1; j <= NPRBRUK; ++j) line += format_i(Kombinasjonsindeks(a, j), 6);
      report(report_unit, line);
    }
  }
  // From here on a row can have noise in every series, even when only one component was used, so
  // the second table prints all NSER columns.
  stoy_til_serier(StoyAlternativ, arbeid.P, NSTOY, NSER);
  if (report_unit > 0) {
    report(report_unit, " DISKRETE ALTERNATIV REFERERT SERIAR ");
    report(report_unit, " (VDISK, TIL BRUK I RESIDUALMODELL) ");
    report(report_unit, "ALT. NR.   SANNS.       STOY");
    table(NSER);
  }
  return 0;
}

int pk_analyse(int report_unit, std::span<const double> residualer, std::int32_t NY, std::int32_t uker_per_aar,
               std::int32_t NSER, const PArray<std::int32_t, 1>& NRSTKOM, std::int32_t NPRBRUK,
               PArray<double, 2>& Komponentverdier, PArray<double, 2>& StoyAlternativ, std::int32_t& NSTOY,
               PArray<std::int32_t, 2>& Kombinasjonsindeks, PArray<double, 1>& StoySannsynlighet) {
  // The work arrays live only for this call; a caller that wants the loadings or eigenvalues
  // afterwards must use pk_analyse_arbeid.
  PkArbeid arbeid;
  const int status =
      pk_analyse_arbeid(report_unit, residualer, NY, uker_per_aar, NSER, NRSTKOM, NPRBRUK, Komponentverdier,
                        StoyAlternativ, NSTOY, Kombinasjonsindeks, StoySannsynlighet, arbeid);
  if (status == 0) report(report_unit, "----------- Ferdig diskretisering av stoy  -------");
  return status;
}

}  // namespace vardolin
