// In-place index sort of 4-byte real keys.
#include "util/sort/sort_index.hpp"

#include <utility>

namespace vardolin {

void SORT_INDEX_REAL_B(std::span<float> keys, std::int32_t n, float& direction, std::span<std::int32_t> index) {
  if (n < 1) {
    direction = 0.0F;
    return;
  }
  for (std::int32_t i = 1; i <= n; ++i) index[i - 1] = i;
  auto exchange = [&](std::int32_t a, std::int32_t b) {
    std::swap(keys[a - 1], keys[b - 1]);
    std::swap(index[a - 1], index[b - 1]);
  };
  if (direction > 0.0F) {
    shell_sort_passes(n, [&](std::int32_t a, std::int32_t b) { return keys[b - 1] >= keys[a - 1]; }, exchange);
  } else {
    shell_sort_passes(n, [&](std::int32_t a, std::int32_t b) { return keys[a - 1] >= keys[b - 1]; }, exchange);
  }
  const auto middle = static_cast<std::int32_t>(0.5F + static_cast<float>(n) * 0.5F);
  direction = keys[middle - 1];
}

}  // namespace vardolin
