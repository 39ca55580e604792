// The inflow model's uniform generator: range, single-precision grid, the
// fixed start state and reseeding.
#include "inflow/random/uniform.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vardolin {
namespace {

std::vector<float> draws(int n) {
  std::vector<float> v;
  for (int i = 0; i < n; ++i) v.push_back(uniform_draw());
  return v;
}

TEST(InflowUniform, DrawsLieInUnitIntervalOnA24BitGrid) {
  reset_uniform();
  double sum = 0.0;
  const int n = 20000;
  for (const float u : draws(n)) {
    ASSERT_GE(u, 0.0F);
    ASSERT_LT(u, 1.0F);
    const double scaled = static_cast<double>(u) * 16777216.0;
    ASSERT_EQ(scaled, std::floor(scaled));
    sum += u;
  }
  // The mean of n uniform draws lies within a few standard errors of 1/2.
  EXPECT_NEAR(sum / n, 0.5, 4.0 * std::sqrt(1.0 / 12.0 / n));
}

TEST(InflowUniform, StartStateAndSeedsRepeat) {
  reset_uniform();
  const auto first = draws(50);
  reset_uniform();
  EXPECT_EQ(draws(50), first);
  seed_uniform(1234);
  const auto seeded = draws(50);
  seed_uniform(1234);
  EXPECT_EQ(draws(50), seeded);
  seed_uniform(1235);
  EXPECT_NE(draws(50), seeded);
  reset_uniform();
}

}  // namespace
}  // namespace vardolin
