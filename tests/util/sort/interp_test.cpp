// Tests of the piecewise-linear interpolation in a curve.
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

// Points (0.1, 0.1) and (0.2, 0.3), value at 0.3, in 4-byte reals
// (0.1F = 0x1.99999ap-4, 0.2F = 0x1.99999ap-3, 0.3F = 0x1.333334p-2):
//   dy = 0.3F - 0.1F = 0x1.99999bp-3 exactly, rounded to even 0x1.99999cp-3
//   dx = 0.2F - 0.1F = 0x1.99999ap-4 exactly
//   slope = dy / dx = 2.0000001490..., rounded to 0x1.000002p+1
//   xv - x0 = dy = 0x1.99999cp-3; times the slope 0x1.99999f33...p-2,
//   rounded to 0x1.9999a0p-2; plus 0.1F = 0x1.0000034p-1, rounded to
//   0x1.000004p-1.
// In 8-byte reals the slope is 0x1.0000009fffffep+1 (0x1p+1 as a 4-byte
// real) and the value rounds to 0x1.000002p-1, so both results tell the two
// apart.
TEST(InterpCurve, ArithmeticIsInFourByteReals) {
  const std::vector<float> x{0.1F, 0.2F};
  const std::vector<float> y{0.1F, 0.3F};
  float slope = 0.0F;
  const float v = INTERP_CURVE(2, x, y, 0.3F, slope);
  EXPECT_EQ(slope, 0x1.000002p+1F);
  EXPECT_EQ(v, 0x1.000004p-1F);
  EXPECT_NE(v, 0x1.000002p-1F);  // the value of 8-byte arithmetic
}

}  // namespace
}  // namespace vardolin
