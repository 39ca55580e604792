// Principal components and noise alternatives of a season: the order of the
// combinations, the probabilities, the moments of each component, the
// covariance that the alternatives reproduce, the group rule against the
// sorted scores, one series, no components and the refused sizes. Signs of
// the singular vectors are not checked.
#include "inflow/components/components.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "inflow/statistics/statistics.hpp"
#include "support/temp_dir.hpp"
#include "synthetic.hpp"
#include "util/files/files.hpp"
#include "util/format/format.hpp"

namespace vardolin {
namespace {

using ::testing::HasSubstr;

// m residual vectors of nser correlated series, vector after vector.
std::vector<double> residuals(std::int32_t m, std::int32_t nser, std::uint64_t seed) {
  // Each vector takes 1 + 2 * nser draws in a fixed order: the common factor, then for each series
  // its own noise and a step of that factor. A changed order or number of draws gives other
  // samples for the same seed.
  test::Normals normals(seed);
  std::vector<double> r(static_cast<std::size_t>(m) * nser);
  for (std::int32_t t = 0; t < m; ++t) {
    double common = normals.next();
    for (std::int32_t s = 0; s < nser; ++s) {
      // The common factor links the series with weights 0.5, 1.0, 1.5, while their own noise has
      // factors 1.0, 1.3, 1.6, so variances differ and the components are not all alike. Series s
      // of vector t lies at t * nser + s, the layout the analysis is given.
      r[static_cast<std::size_t>(t) * nser + s] = (s + 1) * 0.5 * common + normals.next() * (1.0 + 0.3 * s);
      // The factor drifts a little from one series to the next, so that the series are not tied to
      // exactly the same common value.
      common += 0.2 * normals.next();
    }
  }
  return r;
}

// Outcome of one run. The start values -99 and -1 are no valid results, so a test can tell an
// output that was never set from one that was; the test of refused sizes relies on this for nstoy.
struct Analysis {
  int status = -99;
  std::int32_t nstoy = -1;
  PArray<double, 2> values;        // (30, NSER)
  PArray<double, 2> alternatives;  // (1500, NSER)
  PArray<std::int32_t, 2> index;   // (1500, NSER)
  PArray<double, 1> probability;   // (1500)
  PkArbeid work;
  std::string out;
};

// Runs the analysis with unit 0 and gathers outputs, work arrays and printed text. The length of
// `counts` is the number of components, and counts[j] the number of discrete values of component j
// + 1.
Analysis analyse(const std::vector<double>& r, std::int32_t ny, std::int32_t weeks, std::int32_t nser,
                 const std::vector<std::int32_t>& counts) {
  PArray<std::int32_t, 1> nrstkom;
  // At least 3 elements, so that three counts can be stored even for two series; the case with
  // more components than series needs this to reach the refusal instead of writing past the array.
  nrstkom.allocate_extents({std::max<std::int32_t>(nser, 3)});
  for (std::size_t j = 0; j < counts.size(); ++j) nrstkom(static_cast<std::int32_t>(j + 1)) = counts[j];
  Analysis a;
  // Room for 30 values per component and 1500 alternatives. The refused sizes, 31 values and 10 *
  // 10 * 10 * 10 = 10000 alternatives, are chosen to exceed these extents.
  a.values.allocate_extents({30, nser});
  a.alternatives.allocate_extents({1500, nser});
  a.index.allocate_extents({1500, nser});
  a.probability.allocate_extents({1500});
  // Nothing between start and end of the capture may return early: GoogleTest allows only one
  // stdout capture at a time, and one left open would break the next.
  testing::internal::CaptureStdout();
  a.status = pk_analyse_arbeid(0, r, ny, weeks, nser, nrstkom, static_cast<std::int32_t>(counts.size()), a.values,
                               a.alternatives, a.nstoy, a.index, a.probability, a.work);
  a.out = testing::internal::GetCapturedStdout();
  return a;
}

TEST(InflowComponents, CombinationOrderProbabilitiesAndMoments) {
  const std::int32_t nser = 3, ny = 10, weeks = 6, m = ny * weeks;
  const std::vector<double> r = residuals(m, nser, 5);
  const Analysis a = analyse(r, ny, weeks, nser, {3, 2, 2});
  ASSERT_EQ(a.status, 0) << a.out;
  // One alternative for each combination of values: 3 * 2 * 2 = 12.
  ASSERT_EQ(a.nstoy, 12);
  // Component 1 varies fastest, then 2, then 3.
  const std::vector<std::array<std::int32_t, 3>> order = {{1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {1, 2, 1},
                                                          {2, 2, 1}, {3, 2, 1}, {1, 1, 2}, {2, 1, 2},
                                                          {3, 1, 2}, {1, 2, 2}, {2, 2, 2}, {3, 2, 2}};
  for (std::int32_t alt = 1; alt <= 12; ++alt) {
    // The number of an alternative is 1 + (i1 - 1) + 3 (i2 - 1) + 6 (i3 - 1). Values (2, 1, 2)
    // give 1 + 1 + 0 + 6 = 8, the eighth row of the table. The table counts from 0 and the PArray
    // from 1, hence the subtractions.
    for (std::int32_t j = 1; j <= 3; ++j) EXPECT_EQ(a.index(alt, j), order[alt - 1][j - 1]) << alt << "," << j;
  }
  // The marginal probabilities of every component add up to 1; each
  // component's values have mean 0 and variance lambda_j; an alternative's
  // probability is the product of its components' probabilities.
  double total = 0.0;
  for (std::int32_t alt = 1; alt <= 12; ++alt) total += a.probability(alt);
  EXPECT_NEAR(total, 1.0, 1e-13);
  const std::vector<std::int32_t> counts = {3, 2, 2};
  std::vector<std::vector<double>> marginal(3);
  for (std::int32_t j = 1; j <= 3; ++j) {
    marginal[j - 1].assign(static_cast<std::size_t>(counts[j - 1]), 0.0);
    // The marginal probability of a value is the sum over the alternatives that use it. Value 1 of
    // component 1, for instance, collects alternatives 1, 4, 7 and 10.
    for (std::int32_t alt = 1; alt <= 12; ++alt) marginal[j - 1][a.index(alt, j) - 1] += a.probability(alt);
    double sum = 0.0, mean = 0.0, var = 0.0;
    for (std::int32_t i = 1; i <= counts[j - 1]; ++i) {
      const double pi = marginal[j - 1][i - 1];
      sum += pi;
      mean += pi * a.values(i, j);
      // The plain second moment serves as the variance because the mean is checked to be 0 just
      // below.
      var += pi * a.values(i, j) * a.values(i, j);
    }
    EXPECT_NEAR(sum, 1.0, 1e-13);
    EXPECT_NEAR(mean, 0.0, 1e-12);
    EXPECT_NEAR(var, a.work.egenverdier(j, 1), 1e-12);
  }
  for (std::int32_t alt = 1; alt <= 12; ++alt) {
    double product = 1.0;
    // Rebuilds the joint probability from the marginals, which holds only if the components are
    // combined as independent.
    for (std::int32_t j = 1; j <= 3; ++j) product *= marginal[j - 1][a.index(alt, j) - 1];
    EXPECT_NEAR(a.probability(alt), product, 1e-14);
  }
}

TEST(InflowComponents, AlternativesReproduceTheResidualCovariance) {
  // With every component discretised by a moment rule (mean 0, variance
  // lambda_j, independent components), the probability-weighted second
  // moment of the series-space alternatives is R^T R / (m - 1).
  const std::int32_t nser = 3, ny = 8, weeks = 5, m = ny * weeks;
  const std::vector<double> r = residuals(m, nser, 9);
  // Counts stay at 2 or 3 on purpose. From 4 values on the group rule applies, and group means
  // lose the spread inside each group, so the covariance would no longer be matched exactly.
  const Analysis a = analyse(r, ny, weeks, nser, {3, 2, 3});
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(a.nstoy, 18);
  for (std::int32_t i = 1; i <= nser; ++i) {
    for (std::int32_t j = 1; j <= nser; ++j) {
      double expected = 0.0;
      // The products are summed without subtracting a mean: the residuals are taken as deviations
      // from 0, although the divisor is m - 1. Subtracting the sample mean here would make the
      // expected values differ from the analysis.
      for (std::int32_t t = 0; t < m; ++t) expected += r[t * nser + i - 1] * r[t * nser + j - 1];
      expected /= m - 1;
      double got = 0.0;
      for (std::int32_t alt = 1; alt <= a.nstoy; ++alt) {
        got += a.probability(alt) * a.alternatives(alt, i) * a.alternatives(alt, j);
      }
      EXPECT_NEAR(got, expected, 1e-11) << i << "," << j;
    }
  }
  // The eigenvalues add up to the trace; the fractions add up to 1.
  double trace = 0.0, lambda = 0.0, fractions = 0.0;
  for (std::int32_t i = 1; i <= nser; ++i) {
    for (std::int32_t t = 0; t < m; ++t) trace += r[t * nser + i - 1] * r[t * nser + i - 1] / (m - 1);
    // Column 1 of egenverdier holds the eigenvalues, column 2 their fractions of the total and
    // column 3 the running sum of the fractions, which therefore ends at 1 in the last row.
    lambda += a.work.egenverdier(i, 1);
    fractions += a.work.egenverdier(i, 2);
    EXPECT_GE(a.work.egenverdier(i, 1), 0.0);
  }
  EXPECT_NEAR(lambda, trace, 1e-11);
  EXPECT_NEAR(fractions, 1.0, 1e-14);
  EXPECT_NEAR(a.work.egenverdier(nser, 3), 1.0, 1e-14);
  // A tolerance of 0 asks for exact equality: the first cumulative fraction is the first fraction
  // itself, with nothing added to round.
  EXPECT_NEAR(a.work.egenverdier(1, 3), a.work.egenverdier(1, 2), 0.0);
}

TEST(InflowComponents, OneSeriesGroupRuleFollowsTheSortedScores) {
  // One series: P is +1 or -1 and the scores are P r / |r|. Four values by
  // groups: the group means of the sorted scores times sqrt(m lambda).
  const std::int32_t ny = 5, weeks = 2, m = 10;
  const std::vector<double> r = residuals(m, 1, 21);
  const Analysis a = analyse(r, ny, weeks, 1, {4});
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(a.nstoy, 4);
  // The sign of a singular vector is arbitrary, so it is read from the result and carried into the
  // expected scores. A fixed sign would tie the test to one SVD implementation.
  const double sign = a.work.P(1, 1);
  ASSERT_EQ(std::fabs(sign), 1.0);
  double norm2 = 0.0;
  for (const double v : r) norm2 += v * v;
  // With one series the covariance matrix is a single number, and that number is the eigenvalue.
  const double lambda = norm2 / (m - 1);
  EXPECT_NEAR(a.work.egenverdier(1, 1), lambda, 1e-12);
  std::vector<double> scores;
  // Dividing by |r| gives the scores a sum of squares of 1, thus a mean square of 1/m. This is why
  // the group means are scaled by sqrt(m lambda) further down: it brings the mean square to
  // lambda.
  for (const double v : r) scores.push_back(sign * v / std::sqrt(norm2));
  std::sort(scores.begin(), scores.end());
  // Half-open ranges in the sorted scores. 10 / 4 gives 2 values per group, and the remainder of 2
  // goes to the first group, which gets 4 values and probability 0.4.
  const std::vector<std::pair<int, int>> groups = {{0, 4}, {4, 6}, {6, 8}, {8, 10}};
  for (std::int32_t g = 1; g <= 4; ++g) {
    const auto [first, last] = groups[g - 1];
    double mean = 0.0;
    for (int i = first; i < last; ++i) mean += scores[i] / (last - first);
    EXPECT_NEAR(a.values(g, 1), mean * std::sqrt(m * lambda), 1e-12) << g;
    EXPECT_DOUBLE_EQ(a.probability(g), (last - first) / 10.0);
    // Back to series space means multiplying by P, here just the sign.
    EXPECT_NEAR(a.alternatives(g, 1), sign * a.values(g, 1), 1e-14) << "series space";
  }
}

// With zero components there is exactly one combination, the empty one: probability 1 and zero
// noise in both series.
TEST(InflowComponents, NoComponentGivesOneAlternativeWithoutNoise) {
  const std::vector<double> r = residuals(12, 2, 4);
  const Analysis a = analyse(r, 4, 3, 2, {});
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(a.nstoy, 1);
  EXPECT_EQ(a.probability(1), 1.0);
  EXPECT_EQ(a.alternatives(1, 1), 0.0);
  EXPECT_EQ(a.alternatives(1, 2), 0.0);
}

// Each case breaks one limit and keeps within the others as far as it can. The 31 values, for
// example, come with 10 * 4 = 40 vectors, so the sample is large enough and only the array size
// stands in the way.
TEST(InflowComponents, SizesBeyondTheArraysAreRefused) {
  struct Case {
    const char* name;
    std::int32_t nser, ny, weeks;
    std::vector<std::int32_t> counts;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"10 000 alternatives", 4, 10, 2, {10, 10, 10, 10}, "For mange diskrete stoyalternativ"},
      {"31 values", 1, 10, 4, {31}, "For mange diskrete verdier for komponent"},
      {"fewer vectors than series", 3, 2, 1, {2, 2, 2}, "For faa residualvektorer"},
      {"more components than series", 2, 10, 2, {2, 2, 2}, "Ugyldig antall prinsipalkomponenter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> r = residuals(c.ny * c.weeks, c.nser, 2);
    const Analysis a = analyse(r, c.ny, c.weeks, c.nser, c.counts);
    // Status 1 is a refusal of the sizes before any result is set, unlike the -1 further down,
    // which comes from a failed discretisation.
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.nstoy, -1) << "nothing set";
    EXPECT_THAT(a.out, HasSubstr(c.message));
  }
  // A component that cannot be discretised ends the analysis.
  const std::vector<double> r = residuals(20, 2, 2);
  // Component 1 is fine with 2 values, but a single value for component 2 is too few for PRCDISK,
  // whose message shows up in the output.
  const Analysis a = analyse(r, 10, 2, 2, {2, 1});
  EXPECT_EQ(a.status, -1);
  EXPECT_THAT(a.out, HasSubstr(" FOR FAA DISKRETE ALTERNATIV I PRCDISK"));
}

TEST(InflowComponents, SeasonAnalysisWithItsOwnWorkArrays) {
  const std::int32_t nser = 2;
  const std::vector<double> r = residuals(30, nser, 13);
  PArray<std::int32_t, 1> nrstkom;
  nrstkom.allocate_extents({3});
  nrstkom(1) = 3;
  nrstkom(2) = 2;
  PArray<double, 2> values, alternatives;
  PArray<std::int32_t, 2> index;
  PArray<double, 1> probability;
  values.allocate_extents({30, nser});
  alternatives.allocate_extents({1500, nser});
  index.allocate_extents({1500, nser});
  probability.allocate_extents({1500});
  std::int32_t nstoy = 0;
  // The variant without a PkArbeid argument. Only 2 of the 3 counts are in use, as the argument
  // after nrstkom says, so 3 * 2 = 6 alternatives are expected.
  ASSERT_EQ(pk_analyse(0, r, 10, 3, nser, nrstkom, 2, values, alternatives, nstoy, index, probability), 0);
  EXPECT_EQ(nstoy, 6);
  double total = 0.0;
  for (std::int32_t alt = 1; alt <= nstoy; ++alt) total += probability(alt);
  EXPECT_NEAR(total, 1.0, 1e-13);
}

TEST(InflowComponents, ReportOfTheAnalysis) {
  test::TempDir dir(true);
  reset_files();
  int unit = 0;
  ASSERT_EQ(AapneTilsigsrapport(true, unit), 0);
  const std::vector<double> r = residuals(20, 2, 17);
  PArray<std::int32_t, 1> nrstkom;
  nrstkom.allocate_extents({3});
  nrstkom(1) = 2;
  nrstkom(2) = 2;
  PArray<double, 2> values, alternatives;
  PArray<std::int32_t, 2> index;
  PArray<double, 1> probability;
  values.allocate_extents({30, 2});
  alternatives.allocate_extents({1500, 2});
  index.allocate_extents({1500, 2});
  probability.allocate_extents({1500});
  std::int32_t nstoy = 0;
  // The unit of the opened report is passed where the other tests pass 0. Two values for each of
  // two components give 4 alternatives, the last being (2, 2).
  ASSERT_EQ(pk_analyse(unit, r, 10, 2, 2, nrstkom, 2, values, alternatives, nstoy, index, probability), 0);
  // Close the report before reading it back, so that all its text has reached the file.
  ASSERT_EQ(LukkTilsigsrapport(), 0);
  const std::string report = test::read_file("tils.ut");
  EXPECT_THAT(report, HasSubstr("Resultat PK-analyse\n\nEigenvalues  Percentage  Cumulative     \n"));
  EXPECT_THAT(report, HasSubstr(" Eigenvectors of cov. matrix (Loadings)\n"));
  EXPECT_THAT(report, HasSubstr(" LISTE OVER KOMBINASJONAR, MED SANNS. \n"));
  // Alternative 4 combines the second values of both components.
  EXPECT_THAT(report, HasSubstr("\n     4" + format_f(probability(4), 12, 6) + "     2     2\n"));
  EXPECT_THAT(report, HasSubstr(" DISKRETE ALTERNATIV REFERERT SERIAR \n"));
  EXPECT_THAT(report, HasSubstr("----------- Ferdig diskretisering av stoy  -------\n"));
}

}  // namespace
}  // namespace vardolin
