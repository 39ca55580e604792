// Index sorts: order keys through a permutation vector with the model's Shell
// sort. The order in which equal keys end up is part of the results (it
// decides ties in the market, hydro and cut layers), so the exact gap
// sequence and the strict comparisons below must be kept; a library sort
// gives other orders for ties.
#pragma once

#include <cstdint>
#include <span>

namespace vardolin {

// The passes of the Shell sort over positions 1..c. The gaps are 2^k - 1 for
// k from floor(log2 c) down to 1. For each gap and i = 1..c-gap, j walks back
// from i in steps of gap while `in_order(j, j + gap)` is false, calling
// `exchange(j, j + gap)` each time. Positions are 1-based.
template <class InOrder, class Exchange>
void shell_sort_passes(std::int32_t c, InOrder&& in_order, Exchange&& exchange) {
  if (c < 2) return;
  std::int64_t g0 = 1;
  while (g0 <= c) g0 *= 2;
  for (std::int64_t gap = (g0 - 1) / 2; gap > 0; gap /= 2) {
    const auto g = static_cast<std::int32_t>(gap);
    for (std::int32_t i = 1; i <= c - g; ++i) {
      for (std::int32_t j = i; j >= 1; j -= g) {
        if (in_order(j, j + g)) break;
        exchange(j, j + g);
      }
    }
  }
}

// Fills index(1..|n|) with the permutation that orders keys(1..|n|):
// ascending when n > 0, descending when n <= 0. Keys are not moved. Only a
// strictly out-of-order pair is exchanged.
template <class K>
void sort_index(std::span<const K> keys, std::span<std::int32_t> index, std::int32_t n) {
  const std::int32_t c = n < 0 ? -n : n;
  for (std::int32_t i = 1; i <= c; ++i) index[i - 1] = i;
  auto key = [&](std::int32_t pos) -> const K& { return keys[index[pos - 1] - 1]; };
  auto exchange = [&](std::int32_t a, std::int32_t b) {
    const std::int32_t t = index[a - 1];
    index[a - 1] = index[b - 1];
    index[b - 1] = t;
  };
  if (n > 0) {
    shell_sort_passes(c, [&](std::int32_t a, std::int32_t b) { return key(b) >= key(a); }, exchange);
  } else {
    shell_sort_passes(c, [&](std::int32_t a, std::int32_t b) { return key(a) >= key(b); }, exchange);
  }
}

// SORT_INDEX_DBL / _REAL / _INT: see sort_index.
inline void SORT_INDEX_DBL(std::span<const double> keys, std::span<std::int32_t> index, std::int32_t n) {
  sort_index(keys, index, n);
}
inline void SORT_INDEX_REAL(std::span<const float> keys, std::span<std::int32_t> index, std::int32_t n) {
  sort_index(keys, index, n);
}
inline void SORT_INDEX_INT(std::span<const std::int32_t> keys, std::span<std::int32_t> index, std::int32_t n) {
  sort_index(keys, index, n);
}

// Sorts keys(1..n) in place together with index(1..n) (filled 1..n first):
// descending when direction <= 0, ascending when direction > 0. On return
// direction holds the middle key, the one at position int(0.5 + n * 0.5) of
// the sorted keys (for an even n the first of the two middle ones); 0 when
// n < 1.
void SORT_INDEX_REAL_B(std::span<float> keys, std::int32_t n, float& direction, std::span<std::int32_t> index);

}  // namespace vardolin
