#include "util/sort/interp.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vardolin {
namespace {

TEST(InterpCurve, StepsEndsAndExtrapolation) {
  struct Case {
    const char* what;
    std::vector<float> x, y;
    float xv;
    float value, slope;
  };
  const std::vector<float> sx{0, 1, 1, 2};
  const std::vector<float> sy{0, 1, 3, 4};
  const Case cases[] = {
      {"no points", {}, {}, 3.0F, 0.0F, 0.0F},
      {"one point at the origin", {0}, {0}, 3.0F, 0.0F, 0.0F},
      {"one point on the y axis", {0}, {2}, 0.0F, 0.0F, 1.0E15F},
      {"one point: line through origin", {2}, {3}, 4.0F, 6.0F, 1.5F},
      {"search stops before the vertical step", sx, sy, 1.0F, 1.0F, 1.0F},
      {"above the step: last segment", sx, sy, 1.5F, 3.5F, 1.0F},
      {"extrapolated past the end", sx, sy, 5.0F, 7.0F, 1.0F},
      {"extrapolated before the start", sx, sy, -2.0F, -2.0F, 1.0F},
      {"last segment a vertical step", {0, 1, 1}, {0, 1, 3}, 2.0F, 1.0F + 1.0E15F, 1.0E15F},
      {"flat step of equal points", {0, 1, 1}, {0, 1, 1}, 2.0F, 1.0F, 0.0F},
      {"two points interpolated", {10, 20}, {100, 50}, 12.0F, 90.0F, -5.0F},
  };
  for (const Case& c : cases) {
    float slope = -99.0F;
    const float v = INTERP_CURVE(static_cast<std::int32_t>(c.x.size()), c.x, c.y, c.xv, slope);
    EXPECT_EQ(v, c.value) << c.what;
    EXPECT_EQ(slope, c.slope) << c.what;
  }
}

TEST(InterpCurve, ArithmeticIsInFourByteReals) {
  // 0.1 in 4-byte reals differs from 0.1 in 8-byte reals.
  const std::vector<float> x{0.0F, 3.0F};
  const std::vector<float> y{0.0F, 0.3F};
  float slope = 0.0F;
  const float v = INTERP_CURVE(2, x, y, 1.0F, slope);
  EXPECT_EQ(slope, 0.3F / 3.0F);
  EXPECT_EQ(v, 0.0F + 1.0F * (0.3F / 3.0F));
}

}  // namespace
}  // namespace vardolin
