// Piecewise-linear interpolation in a curve of point pairs.
#include "util/sort/interp.hpp"

namespace vardolin {

namespace {
float segment_slope(float dx, float dy) {
  if (dx != 0.0F) return dy / dx;
  if (dy != 0.0F) return kVerticalSlope;
  return 0.0F;
}
}  // namespace

float INTERP_CURVE(std::int32_t n, std::span<const float> x, std::span<const float> y, float xv, float& slope) {
  if (n <= 0) {
    slope = 0.0F;
    return 0.0F;
  }
  if (n == 1) {
    slope = segment_slope(x[0], y[0]);
    return slope * xv;
  }
  std::int32_t i = n;
  for (std::int32_t k = 2; k <= n - 1; ++k) {
    if (x[k - 1] >= xv) {
      i = k;
      break;
    }
  }
  const float x0 = x[i - 2];
  const float y0 = y[i - 2];
  slope = segment_slope(x[i - 1] - x0, y[i - 1] - y0);
  return y0 + (xv - x0) * slope;
}

}  // namespace vardolin
