// DSTAT4: mean, standard deviation, coefficient of variation, skewness and
// excess kurtosis of a sample.
#include <cmath>

#include "inflow/statistics/statistics.hpp"

namespace vardolin {

// Takes the mean in one pass and sums powers of the deviations from it in a second, dividing by n
// - 1 for the variance, skewness and kurtosis alike.
int DSTAT4(std::span<const double> x, std::int32_t n, double& mean, double& sd, double& cv, double& skewness,
           double& kurtosis) {
  if (n < 1 || static_cast<std::size_t>(n) > x.size()) return 1;
  const auto count = static_cast<std::size_t>(n);
  double sum = 0.0;
  for (std::size_t i = 0; i < count; ++i) sum += x[i];
  mean = sum / n;
  double s2 = 0.0;
  double s3 = 0.0;
  double s4 = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    const double d = x[i] - mean;
    const double d2 = d * d;
    s2 += d2;
    s3 += d2 * d;
    s4 += d2 * d2;
  }
  sd = n > 1 ? std::sqrt(s2 / (n - 1)) : 0.0;
  cv = mean == 0.0 ? 0.0 : sd / std::fabs(mean);
  // A single value gives sd = 0, so this returns before dividing by it and leaves skewness and
  // kurtosis as the caller had them.
  if (sd <= 0.0) return 2;
  const double sd2 = sd * sd;
  skewness = s3 / (sd2 * sd) / (n - 1);
  kurtosis = s4 / (sd2 * sd2) / (n - 1) - 3.0;
  return 0;
}

}  // namespace vardolin
