// Discretisation of one noise sample: the two- and three-point moment
// rules, equal groups, the fallback and refusals, and the Shell sort.
#include "inflow/discretise/discretise.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vardolin {
namespace {

using ::testing::HasSubstr;

// sum p v^r
double moment(const std::vector<double>& p, const std::vector<double>& v, int r) {
  // Moments are taken about 0, not about the mean. They equal the central moments here because the
  // rules give points with mean 0.
  double s = 0.0;
  for (std::size_t i = 0; i < p.size(); ++i) s += p[i] * std::pow(v[i], r);
  return s;
}

// Two values and two probabilities are fixed by four conditions: sum 1, mean 0, variance V and
// skewness g. For V = 4, g = 1 the points are 1 - sqrt(5) = -1.236 and 1 + sqrt(5) = 3.236, with
// probabilities 0.724 and 0.276; the third moment is 1 * 4^1.5 = 8.
TEST(InflowDiscretise, TwoPointsMatchMeanVarianceAndSkewness) {
  struct Case {
    double V, g;
  };
  for (const Case c : {Case{1.0, 0.0}, Case{4.0, 1.0}, Case{0.25, -2.5}}) {
    std::vector<double> v(2), p(2);
    // The first argument is far from 0, yet the points must still have mean 0: it does not shift
    // them.
    DISK2PKT(123.0, c.V, c.g, v, p);
    EXPECT_NEAR(p[0] + p[1], 1.0, 1e-14);
    EXPECT_NEAR(moment(p, v, 1), 0.0, 1e-14);
    EXPECT_NEAR(moment(p, v, 2), c.V, 1e-13);
    EXPECT_NEAR(moment(p, v, 3), c.g * std::pow(c.V, 1.5), 1e-12);
    EXPECT_LT(v[0], 0.0);
  }
  std::vector<double> v(2), p(2);
  DISK2PKT(0.0, 9.0, 0.0, v, p);
  EXPECT_DOUBLE_EQ(v[0], -3.0);
  EXPECT_DOUBLE_EQ(v[1], 3.0);
  EXPECT_DOUBLE_EQ(p[0], 0.5);
  EXPECT_DOUBLE_EQ(p[1], 0.5);
}

TEST(InflowDiscretise, ThreePointsMatchFourMoments) {
  std::vector<double> v(3), p(3);
  testing::internal::CaptureStdout();
  // Skewness and excess kurtosis 0, as for a normal distribution, give -sqrt(3), 0 and sqrt(3)
  // with weights 1/6, 2/3 and 1/6.
  DISK3PKT(0.0, 1.0, 0.0, 0.0, v, p, 0);
  EXPECT_NEAR(v[0], -std::sqrt(3.0), 1e-14);
  EXPECT_EQ(v[1], 0.0);
  EXPECT_NEAR(v[2], std::sqrt(3.0), 1e-14);
  EXPECT_NEAR(p[0], 1.0 / 6.0, 1e-14);
  EXPECT_NEAR(p[1], 2.0 / 3.0, 1e-14);
  EXPECT_NEAR(p[2], 1.0 / 6.0, 1e-14);
  struct Case {
    double V, g, k;
  };
  for (const Case c : {Case{2.0, 0.5, 1.0}, Case{0.5, -1.0, 2.0}, Case{3.0, 0.2, -1.0}}) {
    DISK3PKT(0.0, c.V, c.g, c.k, v, p, 0);
    EXPECT_NEAR(p[0] + p[1] + p[2], 1.0, 1e-13);
    EXPECT_NEAR(moment(p, v, 1), 0.0, 1e-13);
    EXPECT_NEAR(moment(p, v, 2), c.V, 1e-12);
    EXPECT_NEAR(moment(p, v, 3), c.g * std::pow(c.V, 1.5), 1e-12);
    // k is the excess over the normal value 3, hence k + 3. The case V = 2, k = 1 has fourth
    // moment 4 * 4 = 16.
    EXPECT_NEAR(moment(p, v, 4), (c.k + 3.0) * c.V * c.V, 1e-11);
  }
  // The capture spans all the calls above, so one control warning from any of them fails the test.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "control norm small";
}

TEST(InflowDiscretise, ThreePointsImpossibleAndTheControlWarning) {
  std::vector<double> v(3, -7.0), p(3, -7.0);
  // sqrt(k + 3) <= |g|: the failure mark, nothing else set.
  DISK3PKT(0.0, 1.0, 2.0, -0.5, v, p, 0);
  // sqrt(2.5) = 1.58 is below 2, so no solution exists. A caller has to look at p[0] for the mark
  // 10000, which no probability can equal; the -7 shows that the values were left alone.
  EXPECT_EQ(p[0], 10000.0);
  EXPECT_EQ(v[0], -7.0);
  // The boundary case: sqrt(-2 + 3) = 1 equals |g| = 1, and equality also counts as impossible.
  DISK3PKT(0.0, 1.0, -1.0, -2.0, v, p, 0);
  EXPECT_EQ(p[0], 10000.0);
  // A sample mean far from 0 makes the control norm large: a warning only.
  testing::internal::CaptureStdout();
  DISK3PKT(0.5, 1.0, 0.0, 0.0, v, p, 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr(" KONTROLL: ENDELiG 2-NORM ER "));
  EXPECT_THAT(out, HasSubstr(" ENDELIG TILN[RMA L\xD8SNING\n"));
  // The printed solution lists the three probabilities first and then the three values, four
  // numbers to a line.
  EXPECT_THAT(out, HasSubstr("\n           0.1667      0.6667      0.1667     -1.7321\n"
                             "           0.0000      1.7321\n"));
  EXPECT_NEAR(p[1], 2.0 / 3.0, 1e-14);
}

TEST(InflowDiscretise, EqualGroupsOfTheSortedSample) {
  // 1..10 in descending order into 4 groups of 4, 2, 2, 2 values; with
  // V = 0.1 the factor sqrt(n V) is 1, so the values are the group means.
  std::vector<double> x = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  std::vector<double> v(4), p(4);
  // Mind the argument order: DISKGRUPPER takes the probabilities before the values, while
  // DISK2PKT, DISK3PKT and PRCDISK take the values first. Both are vectors of double, so the
  // compiler would not notice a swap.
  ASSERT_EQ(DISKGRUPPER(10, x, 4, 0.1, p, v), 0);
  EXPECT_EQ(x, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  const std::vector<double> means = {2.5, 5.5, 7.5, 9.5};
  const std::vector<double> probabilities = {0.4, 0.2, 0.2, 0.2};
  for (int g = 0; g < 4; ++g) {
    EXPECT_NEAR(v[g], means[g], 1e-14);
    EXPECT_DOUBLE_EQ(p[g], probabilities[g]);
  }
  // Fewer values than groups: refused, the sample untouched.
  std::vector<double> few = {3, 1, 2};
  EXPECT_EQ(DISKGRUPPER(3, few, 4, 1.0, p, v), 1);
  EXPECT_EQ(few, (std::vector<double>{3, 1, 2}));
}

TEST(InflowDiscretise, PrcdiskChoosesItsRule) {
  // Four or more values: groups, and the sample comes back sorted.
  std::vector<double> x = {0.3, -0.1, 0.5, -0.6, 0.2, -0.3};
  std::vector<double> v(5), p(5);
  testing::internal::CaptureStdout();
  // The sample has 6 values for 4 groups: 1 each, and the remainder of 2 makes the first group 3.
  // The outputs hold 5, so they may be longer than the number of groups.
  ASSERT_EQ(PRCDISK(6, x, v, p, 4, 1.0, 0), 0);
  EXPECT_EQ(x, (std::vector<double>{-0.6, -0.3, -0.1, 0.2, 0.3, 0.5}));
  // Group 1 takes the remainder: 3 values of mean -1/3, then 1 value each.
  EXPECT_NEAR(v[0], -1.0 / 3.0 * std::sqrt(6.0), 1e-14);
  EXPECT_NEAR(v[3], 0.5 * std::sqrt(6.0), 1e-14);
  EXPECT_NEAR(p[0], 3.0 / 6.0, 1e-15);
  EXPECT_NEAR(p[1], 1.0 / 6.0, 1e-15);
  // Two and three values by the moment rules (sample mean near 0).
  x = {0.3, -0.1, 0.5, -0.6, 0.2, -0.3};
  // The group rule sorted x in place, so it was refilled first. The variance 2.0 is an argument
  // and need not agree with the spread of the sample, which supplies only the shape.
  ASSERT_EQ(PRCDISK(6, x, v, p, 3, 2.0, 0), 0);
  EXPECT_NEAR(p[0] + p[1] + p[2], 1.0, 1e-14);
  EXPECT_EQ(v[1], 0.0);
  // The middle point is 0, so the outer two carry the whole variance.
  EXPECT_NEAR(p[0] * v[0] * v[0] + p[2] * v[2] * v[2], 2.0, 1e-12);
  ASSERT_EQ(PRCDISK(6, x, v, p, 2, 2.0, 0), 0);
  EXPECT_NEAR(p[0] * v[0] * v[0] + p[1] * v[1] * v[1], 2.0, 1e-12);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(InflowDiscretise, PrcdiskSampleWithoutSpreadIsSymmetric) {
  std::vector<double> x(5, 0.25);
  std::vector<double> v(3), p(3);
  testing::internal::CaptureStdout();
  // A constant sample has no spread, so skewness and kurtosis cannot be formed and DSTAT4 reports
  // status 2. PRCDISK carries on with a symmetric shape and the variance given: V = 4 yields -2
  // and 2 with equal weights.
  ASSERT_EQ(PRCDISK(5, x, v, p, 2, 4.0, 0), 0);
  EXPECT_DOUBLE_EQ(v[0], -2.0);
  EXPECT_DOUBLE_EQ(v[1], 2.0);
  EXPECT_DOUBLE_EQ(p[0], 0.5);
  ASSERT_EQ(PRCDISK(5, x, v, p, 3, 1.0, 0), 0);
  EXPECT_NEAR(v[0], -std::sqrt(3.0), 1e-14);
  EXPECT_NEAR(p[1], 2.0 / 3.0, 1e-14);
  const std::string out = testing::internal::GetCapturedStdout();
  // The text is searched rather than compared whole, since the capture covers both calls.
  EXPECT_THAT(out, HasSubstr(" PRCDISK, KALL TIL DSTAT4 GAV ISTATUS  2\n"));
}

TEST(InflowDiscretise, PrcdiskRefusals) {
  struct Case {
    std::int32_t n;
    std::int32_t nralt;
    const char* message;
  };
  const std::vector<Case> cases = {
      {6, 1, " FOR FAA DISKRETE ALTERNATIV I PRCDISK\n"},
      {6, -2, " FOR FAA DISKRETE ALTERNATIV I PRCDISK\n"},
      {3, 4, "FAERRE VERDIER I UTVALGET ENN GRUPPER"},
      {8, 4, "UTVALG ELLER TABELLER FOR KORTE"},  // 8 values asked of a sample of 6
      {6, 6, "UTVALG ELLER TABELLER FOR KORTE"},  // 6 groups into outputs of 5
  };
  for (const auto& c : cases) {
    std::vector<double> x = {0.3, -0.1, 0.5, -0.6, 0.2, -0.3};
    std::vector<double> v(5, -7.0), p(5, -7.0);
    testing::internal::CaptureStdout();
    // Each refusal returns -1, and the -7 placed in the outputs beforehand must survive it. The
    // requested n is separate from the length of x, which is how 8 values can be asked of 6.
    EXPECT_EQ(PRCDISK(c.n, x, v, p, c.nralt, 1.0, 0), -1);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr(c.message));
    EXPECT_EQ(v[0], -7.0);
    EXPECT_EQ(p[0], -7.0);
  }
}

TEST(InflowDiscretise, ShellSortBothDirections) {
  // The samples cover nothing to sort, one value, a single swap, duplicates with negative numbers,
  // and an ordered run of 17, which the descending sort has to turn round completely.
  const std::vector<std::vector<double>> samples = {
      {}, {1}, {2, 1}, {5, -1, 3, 3, 0, 9, -4, 2}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}};
  for (const auto& s : samples) {
    std::vector<double> up = s, down = s;
    SORTDBL(up, static_cast<std::int32_t>(up.size()), 1);
    SORTDBL(down, static_cast<std::int32_t>(down.size()), -1);
    std::vector<double> expected = s;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(up, expected);
    // Reversing is a valid expectation even with duplicates, since equal numbers cannot be told
    // apart.
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(down, expected);
  }
}

}  // namespace
}  // namespace vardolin
