// The lag-1 regression per season: exact fits, recovery of a synthetic
// process against the normal equations, zeroed seasons, rank deficiency,
// fewer steps than coefficients, disparate series and seasons without
// spread.
#include "inflow/regression/regression.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "inflow/random/uniform.hpp"
#include "inflow/statistics/statistics.hpp"
#include "support/temp_dir.hpp"
#include "synthetic.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// One fitted season through tilpass.
struct Fit {
  std::int32_t M = -1;
  PArray<double, 2> lagg;        // (NSER^2 + 10, NSESONG)
  PArray<double, 3> kov;         // (NSER, NSER, NSESONG)
  PArray<double, 2> residualer;  // (T, NSER)
  std::string out;
};

// z(t, s) as a (nuke, ny, nser) array; marks as given; season k fitted.
Fit fit(const std::vector<std::vector<double>>& z, std::int32_t nuke, std::int32_t ny,
        const std::vector<std::int32_t>& marks, std::int32_t k, std::int32_t nullsesong = 0, std::int32_t nsesong = 2,
        int report_unit = 0) {
  const auto nser = static_cast<std::int32_t>(z.size());
  const std::int32_t T = nuke * ny;
  PArray<double, 3> data;
  data.allocate_extents({nuke, ny, nser});
  for (std::int32_t s = 1; s <= nser; ++s) {
    for (std::int32_t t = 1; t <= T; ++t) data.data()[(t - 1) + (s - 1) * T] = z[s - 1][t - 1];
  }
  PArray<std::int32_t, 1> merke;
  merke.allocate_extents({T});
  for (std::int32_t t = 1; t <= T; ++t) merke(t) = marks[t - 1];
  Fit f;
  f.lagg.allocate_extents({nser * nser + 10, nsesong});
  f.kov.allocate_extents({nser, nser, nsesong});
  f.residualer.allocate_extents({T, nser});
  testing::internal::CaptureStdout();
  f.M = tilpass(nser, data, 1, nuke, ny, f.kov, f.residualer, f.lagg, nullsesong, merke, k, report_unit);
  f.out = testing::internal::GetCapturedStdout();
  return f;
}

// Marks of one 52-week season over ny years: step 1 has no lag history.
std::vector<std::int32_t> one_season(std::int32_t ny) {
  std::vector<std::int32_t> m(static_cast<std::size_t>(52 * ny), 1);
  m[0] = -1;
  return m;
}

TEST(InflowRegression, ExactHalfLagGivesHalfAndTheTinyUniformNoise) {
  // Series 1 halves every week, series 2 halves and changes sign: the fit is
  // exact, Phi = diag(0.5, -0.5), and the residuals have no spread.
  std::vector<std::vector<double>> z(2, std::vector<double>(52));
  for (int t = 0; t < 52; ++t) {
    z[0][t] = std::ldexp(1.0, -t);
    z[1][t] = (t % 2 == 0 ? 1.0 : -1.0) * std::ldexp(1.0, -t);
  }
  reset_uniform();
  const Fit f = fit(z, 52, 1, one_season(1), 1, 0, 1);
  EXPECT_EQ(f.M, 51);
  EXPECT_NEAR(f.lagg(1, 1), 0.5, 1e-12);
  EXPECT_NEAR(f.lagg(2, 1), 0.0, 1e-12);
  EXPECT_NEAR(f.lagg(3, 1), 0.0, 1e-12);
  EXPECT_NEAR(f.lagg(4, 1), -0.5, 1e-12);
  EXPECT_THAT(f.out, HasSubstr(" tilpass, addert stoy, qqmax= "));
  // Every element of the residual array, series by series and step by step,
  // is (u - 0.5) * 1e-6 of the next draw.
  reset_uniform();
  for (std::int32_t s = 1; s <= 2; ++s) {
    for (std::int32_t t = 1; t <= 52; ++t) {
      const double u = uniform_draw();
      ASSERT_EQ(f.residualer(t, s), (u - 0.5) * 1e-6) << t << "," << s;
      ASSERT_LE(std::fabs(f.residualer(t, s)), 0.5e-6);
    }
  }
  reset_uniform();
}

TEST(InflowRegression, SyntheticTwoSeriesProcessMatchesTheNormalEquations) {
  // Z(t) = Phi Z(t-1) + e(t) over 30 years of 52 weeks as one season.
  const double phi[2][2] = {{0.6, 0.2}, {-0.1, 0.4}};
  const std::int32_t ny = 30, T = 52 * ny;
  test::Normals normals(7);
  std::vector<std::vector<double>> z(2, std::vector<double>(T));
  z[0][0] = normals.next();
  z[1][0] = normals.next();
  for (std::int32_t t = 1; t < T; ++t) {
    const double e0 = normals.next(), e1 = normals.next();
    z[0][t] = phi[0][0] * z[0][t - 1] + phi[0][1] * z[1][t - 1] + e0;
    z[1][t] = phi[1][0] * z[0][t - 1] + phi[1][1] * z[1][t - 1] + 0.5 * e0 + e1;
  }
  const Fit f = fit(z, 52, ny, one_season(ny), 1, 0, 1);
  EXPECT_EQ(f.M, T - 1);
  EXPECT_EQ(f.out, "");

  // Ordinary least squares by the normal equations: Phi^T = Sxx^-1 Sxy.
  double sxx[2][2] = {{0, 0}, {0, 0}}, sxy[2][2] = {{0, 0}, {0, 0}};
  for (std::int32_t t = 1; t < T; ++t) {
    for (int a = 0; a < 2; ++a) {
      for (int b = 0; b < 2; ++b) {
        sxx[a][b] += z[a][t - 1] * z[b][t - 1];
        sxy[a][b] += z[a][t - 1] * z[b][t];
      }
    }
  }
  const double det = sxx[0][0] * sxx[1][1] - sxx[0][1] * sxx[1][0];
  const double inv[2][2] = {{sxx[1][1] / det, -sxx[0][1] / det}, {-sxx[1][0] / det, sxx[0][0] / det}};
  double ols[2][2];
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) ols[i][j] = inv[j][0] * sxy[0][i] + inv[j][1] * sxy[1][i];
  }
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      const double stored = f.lagg(i * 2 + j + 1, 1);  // row by row
      EXPECT_NEAR(stored, ols[i][j], 1e-10) << i << j;
      EXPECT_NEAR(stored, phi[i][j], 0.06) << "recovered " << i << j;
    }
  }
  // Residuals in time order and their covariance (divisor M - 1); the
  // generating noise has covariance [[1, 0.5], [0.5, 1.25]].
  double cov[2][2] = {{0, 0}, {0, 0}};
  for (std::int32_t t = 1; t < T; ++t) {
    double e[2];
    for (int i = 0; i < 2; ++i) e[i] = z[i][t] - ols[i][0] * z[0][t - 1] - ols[i][1] * z[1][t - 1];
    for (int i = 0; i < 2; ++i) {
      ASSERT_NEAR(f.residualer(t, i + 1), e[i], 1e-10);
      for (int j = 0; j < 2; ++j) cov[i][j] += e[i] * e[j] / (T - 2);
    }
  }
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(f.kov(i + 1, j + 1, 1), cov[i][j], 1e-10);
  }
  EXPECT_NEAR(f.kov(1, 2, 1), 0.5, 0.1);
  EXPECT_NEAR(f.kov(2, 2, 1), 1.25, 0.15);
}

TEST(InflowRegression, ZeroedSeasonKeepsItsStandardisedInflowsAsResiduals) {
  // Three weeks, two years, two seasons; season 1 (weeks 1 and 2) zeroed.
  const std::vector<std::int32_t> marks = {-1, 1, 2, -1, 1, 2};
  const std::vector<std::vector<double>> z = {{0.3, -1.0, 2.0, 0.7, 0.5, -0.4}, {1.0, 2.0, -0.5, 0.1, -3.0, 0.9}};
  const Fit f = fit(z, 3, 2, marks, 1, -1);
  EXPECT_EQ(f.M, 2);
  for (int j = 1; j <= 4; ++j) {
    EXPECT_EQ(f.lagg(j, 1), 0.0);
    EXPECT_FALSE(std::signbit(f.lagg(j, 1))) << "no negative zero";
  }
  // Residuals: steps 2 and 5; covariance Z^T Z / (M - 1).
  EXPECT_EQ(f.residualer(1, 1), -1.0);
  EXPECT_EQ(f.residualer(2, 1), 0.5);
  EXPECT_EQ(f.residualer(1, 2), 2.0);
  EXPECT_EQ(f.residualer(2, 2), -3.0);
  EXPECT_DOUBLE_EQ(f.kov(1, 1, 1), 1.25);
  EXPECT_DOUBLE_EQ(f.kov(1, 2, 1), -3.5);
  EXPECT_DOUBLE_EQ(f.kov(2, 1, 1), -3.5);
  EXPECT_DOUBLE_EQ(f.kov(2, 2, 1), 13.0);
  EXPECT_EQ(f.out, "");
}

TEST(InflowRegression, IdenticalSeriesShareTheirWeightEqually) {
  const std::int32_t ny = 4, T = 52 * ny;
  test::Normals normals(11);
  std::vector<double> x(T);
  x[0] = normals.next();
  for (std::int32_t t = 1; t < T; ++t) x[t] = 0.5 * x[t - 1] + normals.next();
  const Fit f = fit({x, x}, 52, ny, one_season(ny), 1, 0, 1);
  EXPECT_THAT(f.out, HasSubstr(" Coefficient matrix rank deficient\n"));
  EXPECT_THAT(f.out, HasSubstr("  Dimension 2  Estimated rank  1\n"));
  EXPECT_THAT(f.out, HasSubstr(" Linear dependence between inflow\n series data  detected\n"));
  EXPECT_THAT(f.out, HasSubstr(" Dependent series are probably:\n"));
  // The one-series least-squares coefficient, split in two equal halves.
  double sxx = 0, sxy = 0;
  for (std::int32_t t = 1; t < T; ++t) {
    sxx += x[t - 1] * x[t - 1];
    sxy += x[t - 1] * x[t];
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(f.lagg(i * 2 + 1, 1), f.lagg(i * 2 + 2, 1), 1e-12);
    EXPECT_NEAR(f.lagg(i * 2 + 1, 1) + f.lagg(i * 2 + 2, 1), sxy / sxx, 1e-10);
  }
}

TEST(InflowRegression, FewerStepsThanSeriesTakeTheShortestCoefficients) {
  // Three series, season 1 has two used steps (t = 2, 3).
  const std::vector<std::int32_t> marks = {-1, 1, 1, 2, 2};
  const std::vector<std::vector<double>> z = {
      {1.0, 2.0, -1.0, 0.5, 0.2}, {0.0, 1.0, 1.0, -0.3, 0.4}, {2.0, 0.5, 3.0, 1.1, -0.7}};
  const Fit f = fit(z, 5, 1, marks, 1);
  EXPECT_EQ(f.M, 2);
  EXPECT_THAT(f.out, HasSubstr(" Fewer measurements than number of parameters\n"
                               " Takes parameter vector of least length\n"));
  // The minimum-norm solution of X phi_i = y_i with X the two lag rows:
  // phi_i = X^T (X X^T)^-1 y_i.
  const double X[2][3] = {{1.0, 0.0, 2.0}, {2.0, 1.0, 0.5}};
  double g[2][2];
  for (int a = 0; a < 2; ++a) {
    for (int b = 0; b < 2; ++b) g[a][b] = X[a][0] * X[b][0] + X[a][1] * X[b][1] + X[a][2] * X[b][2];
  }
  const double det = g[0][0] * g[1][1] - g[0][1] * g[1][0];
  for (int i = 0; i < 3; ++i) {
    const double y[2] = {z[i][1], z[i][2]};
    const double w0 = (g[1][1] * y[0] - g[0][1] * y[1]) / det;
    const double w1 = (-g[1][0] * y[0] + g[0][0] * y[1]) / det;
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(f.lagg(i * 3 + j + 1, 1), X[0][j] * w0 + X[1][j] * w1, 1e-10);
  }
  // An exact fit: the residuals vanish and the tiny noise replaces them.
  EXPECT_THAT(f.out, HasSubstr(" tilpass, addert stoy, qqmax= "));
}

TEST(InflowRegression, SeasonsWithOneOrNoUsedStep) {
  const std::vector<std::vector<double>> z = {{0.4, -1.2, 0.9, 2.0, -0.3, 0.8}};
  // Season 1 has one used step: no spread can be measured; covariance 0 and
  // the tiny uniform noise.
  Fit f = fit(z, 6, 1, {-1, 1, 2, 2, 2, 2}, 1);
  EXPECT_EQ(f.M, 1);
  EXPECT_EQ(f.kov(1, 1, 1), 0.0);
  EXPECT_THAT(f.out, HasSubstr(" tilpass, addert stoy, qqmax=  0.0000000000000000\n"));
  for (std::int32_t t = 1; t <= 6; ++t) EXPECT_LE(std::fabs(f.residualer(t, 1)), 0.5e-6);
  // Season 2 of marks without it: zero lag matrix, the two lines, noise.
  f = fit(z, 6, 1, {-1, 1, 1, 1, 1, 1}, 2);
  EXPECT_EQ(f.M, 0);
  EXPECT_EQ(f.lagg(1, 2), 0.0);
  EXPECT_EQ(f.kov(1, 1, 2), 0.0);
  EXPECT_THAT(f.out, HasSubstr(" Fewer measurements than number of parameters\n"));
  EXPECT_THAT(f.out, HasSubstr(" tilpass, addert stoy, qqmax= "));
}

TEST(InflowRegression, SeriesOfZerosIsReportedAsDisparity) {
  const std::int32_t ny = 2, T = 52 * ny;
  test::Normals normals(3);
  std::vector<double> x(T);
  for (auto& v : x) v = normals.next();
  Fit f = fit({x, std::vector<double>(T, 0.0)}, 52, ny, one_season(ny), 1, 0, 1);
  EXPECT_THAT(f.out, HasSubstr(" Measurement disparity. Check measurement norms\n"));
  f = fit({x, x}, 52, ny, one_season(ny), 1, 0, 1);
  EXPECT_THAT(f.out, Not(HasSubstr("disparity")));
}

TEST(InflowRegression, ReportOfTheCoefficientsAndTheCovariance) {
  test::TempDir dir(true);
  reset_files();
  int unit = 0;
  ASSERT_EQ(AapneTilsigsrapport(true, unit), 0);
  // Zeroed season of one series: coefficient 0, standard deviation 0 and the
  // covariance of the inflows (-1)^2 + 0.5^2 over one degree of freedom.
  const Fit f = fit({{0.3, -1.0, 2.0, 0.7, 0.5, -0.4}}, 3, 2, {-1, 1, 2, -1, 1, 2}, 1, -1, 2, unit);
  ASSERT_EQ(LukkTilsigsrapport(), 0);
  EXPECT_EQ(test::read_file("tils.ut").substr(41),
            "   PARAMETERMATRISE \n"
            "       0.0000\n"
            "  (   0.000 )\n"
            "\n"
            "   KOVARIANSMATRISE FOR RESIDUAL \n"
            "       1.2500\n");
}

}  // namespace
}  // namespace vardolin
