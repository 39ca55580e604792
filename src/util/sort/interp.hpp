// Piecewise-linear interpolation in a curve of point pairs.
#pragma once

#include <cstdint>
#include <span>

namespace vardolin {

// Slope used for a vertical step (and for a single point on the y axis):
// the 4-byte real nearest to 10^15.
inline constexpr float kVerticalSlope = 1.0E15F;

// Value at xv of the curve (x(i), y(i)), i = 1..n, x ascending (equal
// neighbours make a vertical step); the slope of the segment used goes to
// `slope`. The segment is the one ending at the first x(i) >= xv for i = 2..n-1,
// else the last one, so values outside the curve are extrapolated from the
// end segments. One point: the line through the origin. n <= 0: 0 and slope
// 0. All arithmetic in 4-byte reals.
float INTERP_CURVE(std::int32_t n, std::span<const float> x, std::span<const float> y, float xv, float& slope);

}  // namespace vardolin
