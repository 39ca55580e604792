// Correction of one week's counted transition frequencies by a bounded
// least-squares fit (see transition_correction.hpp).
#include "skarvel/pricemodel/transition_correction.hpp"

#include <cmath>
#include <vector>

#include "skarvel/pricemodel/bounded_lsq.hpp"

namespace vardolin {

// Adds up three squared misfits: next-week counts per column, conditional means per row, and
// distance to T per element. With c = (4, 6) and every x at 0.5 the expected counts are 5 and 5;
// against c_next = (4, 6) that gives rc = 2, which weighs 128 * 128 * 2 = 32768.
double korrigering_residual(std::int32_t p, std::span<const double> x, std::span<const double> c,
                            std::span<const double> c_next, std::span<const double> m, std::span<const double> v,
                            std::span<const double> T) {
  const auto at = [p](std::int32_t i, std::int32_t j) { return static_cast<std::size_t>((j - 1) * p + i - 1); };
  double rc = 0.0;
  double rm = 0.0;
  double rd = 0.0;
  for (std::int32_t j = 1; j <= p; ++j) {
    double s = c_next[j - 1];
    for (std::int32_t i = 1; i <= p; ++i) s -= c[i - 1] * x[at(i, j)];
    rc += s * s;
  }
  for (std::int32_t i = 1; i <= p; ++i) {
    double s = m[i - 1];
    for (std::int32_t j = 1; j <= p; ++j) s -= x[at(i, j)] * v[j - 1];
    rm += s * s;
  }
  for (std::size_t k = 0; k < static_cast<std::size_t>(p) * p; ++k) rd += (x[k] - T[k]) * (x[k] - T[k]);
  // The factor 0.01 is the square of kKorrigeringAvstandVekt. It has to follow that constant, or
  // r0 would be measured on another scale than the system solved below.
  return std::sqrt(rm + 0.01 * rd + kKorrigeringTelleVekt * kKorrigeringTelleVekt * rc);
}

// Counts the series per point, measures the counted matrix with korrigering_residual, sets up the
// bounded system and lets the solver look for something better. The matrix is written at the very
// end, so an early return leaves it as it was.
int KorrigerOvergangssannsynligheter(std::int32_t NPPKT, std::int32_t n, std::span<const double> next_prices,
                                     std::span<const std::int32_t> points_now,
                                     std::span<const std::int32_t> points_next, PArray<double, 2>& matrix,
                                     std::span<const double> next_values) {
  const std::int32_t p = NPPKT;
  // Sizes are checked before anything is indexed. next_values needs p + 2 elements because it
  // carries the extreme slots, whereas the matrix bounds merely have to cover 1..p.
  if (p < 1 || n < 0 || next_prices.size() < static_cast<std::size_t>(n) ||
      points_now.size() < static_cast<std::size_t>(n) || points_next.size() < static_cast<std::size_t>(n) ||
      next_values.size() < static_cast<std::size_t>(p + 2) || !matrix.has_storage() || matrix.lower(1) > 1 ||
      matrix.upper(1) < p || matrix.lower(2) > 1 || matrix.upper(2) < p)
    return kBlsBadArguments;
  // A point outside 1..p would match no i in the counting loop, and its series would silently drop
  // out of the counts.
  for (std::int32_t s = 0; s < n; ++s)
    if (points_now[s] < 1 || points_now[s] > p || points_next[s] < 1 || points_next[s] > p) return kBlsBadArguments;

  // Counts and conditional means; a point without series takes the mean of
  // the point below (0 below point 1).
  std::vector<double> c(static_cast<std::size_t>(p), 0.0), cn(static_cast<std::size_t>(p), 0.0),
      m(static_cast<std::size_t>(p), 0.0), v(static_cast<std::size_t>(p), 0.0);
  for (std::int32_t i = 1; i <= p; ++i) {
    std::int32_t count = 0;
    std::int32_t count_next = 0;
    double sum = 0.0;
    for (std::int32_t s = 0; s < n; ++s) {
      if (points_now[s] == i) {
        ++count;
        sum += next_prices[s];
      }
      if (points_next[s] == i) ++count_next;
    }
    c[i - 1] = count;
    cn[i - 1] = count_next;
    // With prices 10 and 14 at point 1 and no series at point 2, both means become 12. Going
    // upwards in i matters, as m[i - 2] must already be set.
    m[i - 1] = count > 0 ? sum / count : (i > 1 ? m[i - 2] : 0.0);
    v[i - 1] = next_values[static_cast<std::size_t>(i)];
  }
  const std::size_t nc = static_cast<std::size_t>(p) * p;
  std::vector<double> T(nc);
  for (std::int32_t j = 1; j <= p; ++j)
    for (std::int32_t i = 1; i <= p; ++i) T[static_cast<std::size_t>((j - 1) * p + i - 1)] = matrix(i, j);
  // The candidate is T itself, so the distance part is zero and r0 holds just the count and mean
  // misfits.
  const double r0 = korrigering_residual(p, T, c, cn, m, v, T);

  // The system: least-squares rows (counts, means, closeness), equality
  // rows (row sums 1), lower bounds 0.
  BoundedLsqProblem prob;
  prob.n = static_cast<std::int32_t>(nc);
  // There are p count rows, p mean rows and one closeness row per element: for p = 3 that is 9
  // unknowns and 15 rows.
  prob.m = static_cast<std::int32_t>(nc) + 2 * p;
  prob.meq = p;
  prob.E.assign(static_cast<std::size_t>(prob.m) * nc, 0.0);
  prob.f.assign(static_cast<std::size_t>(prob.m), 0.0);
  prob.A.assign(static_cast<std::size_t>(p) * nc, 0.0);
  prob.b.assign(static_cast<std::size_t>(p), 1.0);
  prob.lower.assign(nc, 0.0);
  prob.upper.assign(nc, kBlsNoBound);
  const auto col = [p](std::int32_t i, std::int32_t j) { return static_cast<std::size_t>((j - 1) * p + i - 1); };
  const std::size_t M = static_cast<std::size_t>(prob.m);
  for (std::int32_t i = 1; i <= p; ++i)
    for (std::int32_t j = 1; j <= p; ++j) {
      const std::size_t k = col(i, j);
      // E and A are stored column by column, with M and p rows. Unknown k enters row-sum equation
      // i, count row j, mean row i and a closeness row of its own.
      prob.A[static_cast<std::size_t>(i - 1) + k * p] = 1.0;
      // Over all i, row j adds up to 128 times the expected number of series at point j next week,
      // to match 128 * cn[j - 1] in f.
      prob.E[static_cast<std::size_t>(j - 1) + k * M] = kKorrigeringTelleVekt * c[i - 1];
      prob.E[static_cast<std::size_t>(p + i - 1) + k * M] = v[j - 1];
      prob.E[static_cast<std::size_t>(2 * p) + k + k * M] = kKorrigeringAvstandVekt;
    }
  for (std::int32_t j = 1; j <= p; ++j) prob.f[static_cast<std::size_t>(j - 1)] = kKorrigeringTelleVekt * cn[j - 1];
  for (std::int32_t i = 1; i <= p; ++i) prob.f[static_cast<std::size_t>(p + i - 1)] = m[i - 1];
  for (std::size_t k = 0; k < nc; ++k) prob.f[2 * static_cast<std::size_t>(p) + k] = kKorrigeringAvstandVekt * T[k];

  // Start from the uniform rows, which meet every constraint.
  std::vector<double> start(nc, 1.0 / p);
  BoundedLsqResult res;
  const int status = bounded_lsq(prob, res, start);
  // The comparison is strict, so the counted matrix stays on a tie, and also if rnorm is not a
  // number. An iterate from a stopped solver has to pass the same test.
  if ((status == kBlsOk || status == kBlsIterationLimit) && res.rnorm < r0) {
    for (std::int32_t j = 1; j <= p; ++j)
      for (std::int32_t i = 1; i <= p; ++i) matrix(i, j) = res.x[col(i, j)];
  }
  return status;
}

}  // namespace vardolin
