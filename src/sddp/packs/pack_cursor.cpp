// The pack cursor's encodings.
#include "sddp/packs/pack_cursor.hpp"

#include <algorithm>

namespace vardolin {

double* PackCursor::next() {
  const std::int64_t p = position_++;
  if (!ok_ || p < 1 || p > static_cast<std::int64_t>(pack_.size())) {
    ok_ = false;
    return nullptr;
  }
  return &pack_[static_cast<std::size_t>(p - 1)];
}

void PackCursor::io(bool& v) {
  double* s = next();
  if (s == nullptr) return;
  if (packing_)
    *s = v ? 1.0 : 0.0;
  else
    v = *s > 0.2;
}

void PackCursor::io(std::int32_t& v) {
  double* s = next();
  if (s == nullptr) return;
  if (packing_) {
    *s = static_cast<double>(v);
  } else {
    // Truncation toward zero, held to the 32-bit range (NaN reads as 0).
    const double x = *s;
    v = x != x ? 0 : static_cast<std::int32_t>(std::clamp(x, -2147483648.0, 2147483647.0));
  }
}

void PackCursor::io(float& v) {
  double* s = next();
  if (s == nullptr) return;
  if (packing_)
    *s = static_cast<double>(v);
  else
    v = static_cast<float>(*s);
}

void PackCursor::io(double& v) {
  double* s = next();
  if (s == nullptr) return;
  if (packing_)
    *s = v;
  else
    v = *s;
}

void PackCursor::io(std::span<bool> v) {
  for (bool& x : v) io(x);
}
void PackCursor::io(std::span<std::int32_t> v) {
  for (std::int32_t& x : v) io(x);
}
void PackCursor::io(std::span<float> v) {
  for (float& x : v) io(x);
}
void PackCursor::io(std::span<double> v) {
  for (double& x : v) io(x);
}

}  // namespace vardolin
