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

std::size_t PackCursor::block(std::size_t n) {
  const std::int64_t p = position_;
  position_ += static_cast<std::int64_t>(n);
  if (n == 0) return 0;
  const std::int64_t size = static_cast<std::int64_t>(pack_.size());
  if (!ok_ || p < 1 || p > size) {
    ok_ = false;
    return 0;
  }
  const std::size_t room = static_cast<std::size_t>(size - p + 1);
  if (room < n) {
    ok_ = false;
    return room;
  }
  return n;
}

// The blocks move the part that lies inside the pack in one run (the same
// values, element for element, as one io() per element would move); a
// block that runs past the end moves its front part and fails the cursor.
void PackCursor::io(std::span<bool> v) {
  const std::int64_t p = position_;
  const std::size_t k = block(v.size());
  double* s = pack_.data() + (p - 1);
  for (std::size_t i = 0; i < k; ++i) {
    if (packing_)
      s[i] = v[i] ? 1.0 : 0.0;
    else
      v[i] = s[i] > 0.2;
  }
}
void PackCursor::io(std::span<std::int32_t> v) {
  const std::int64_t p = position_;
  const std::size_t k = block(v.size());
  double* s = pack_.data() + (p - 1);
  for (std::size_t i = 0; i < k; ++i) {
    if (packing_) {
      s[i] = static_cast<double>(v[i]);
    } else {
      const double x = s[i];
      v[i] = x != x ? 0 : static_cast<std::int32_t>(std::clamp(x, -2147483648.0, 2147483647.0));
    }
  }
}
void PackCursor::io(std::span<float> v) {
  const std::int64_t p = position_;
  const std::size_t k = block(v.size());
  double* s = pack_.data() + (p - 1);
  if (packing_) {
    for (std::size_t i = 0; i < k; ++i) s[i] = static_cast<double>(v[i]);
  } else {
    for (std::size_t i = 0; i < k; ++i) v[i] = static_cast<float>(s[i]);
  }
}
void PackCursor::io(std::span<double> v) {
  const std::int64_t p = position_;
  const std::size_t k = block(v.size());
  if (k == 0) return;
  double* s = pack_.data() + (p - 1);
  if (packing_)
    std::copy_n(v.data(), k, s);
  else
    std::copy_n(s, k, v.data());
}

}  // namespace vardolin
