// Distinct masked values with summed weights.
#include "util/sort/masked_values.hpp"

#include "util/sort/sort_index.hpp"

#include <vector>

namespace vardolin {

int SorterMaskerteVerdier(std::int32_t nrow, std::int32_t ncol, std::span<const float> a, std::span<const float> b,
                          std::span<const std::int32_t> mask, std::int32_t& count, std::span<float> x,
                          std::span<float> w) {
  count = 0;
  if (nrow < 1 || ncol < 1) return 0;
  const std::size_t n = static_cast<std::size_t>(nrow) * static_cast<std::size_t>(ncol);
  if (a.size() < n || b.size() < n || mask.size() < n) return 1;

  // Scratch storage: grows once to the largest table, then reused.
  thread_local std::vector<float> values;
  thread_local std::vector<float> weights;
  thread_local std::vector<std::int32_t> index;
  values.clear();
  weights.clear();
  for (std::size_t i = 0; i < n; ++i) {
    if (mask[i] != 0) {
      values.push_back(a[i]);
      weights.push_back(b[i]);
    }
  }
  const auto c0 = static_cast<std::int32_t>(values.size());
  if (c0 == 0) return 0;
  if (index.size() < values.size()) index.resize(values.size());
  SORT_INDEX_REAL(values, index, c0);

  // First pass: the number of distinct values.
  std::int32_t c = 1;
  for (std::int32_t i = 1; i < c0; ++i)
    if (values[static_cast<std::size_t>(index[i] - 1)] != values[static_cast<std::size_t>(index[i - 1] - 1)]) ++c;
  count = c;
  if (x.size() < static_cast<std::size_t>(c) || w.size() < static_cast<std::size_t>(c)) return 1;

  std::int32_t k = 0;
  x[0] = values[static_cast<std::size_t>(index[0] - 1)];
  w[0] = weights[static_cast<std::size_t>(index[0] - 1)];
  for (std::int32_t i = 1; i < c0; ++i) {
    const auto j = static_cast<std::size_t>(index[i] - 1);
    if (values[j] == x[static_cast<std::size_t>(k)]) {
      w[static_cast<std::size_t>(k)] += weights[j];
    } else {
      ++k;
      x[static_cast<std::size_t>(k)] = values[j];
      w[static_cast<std::size_t>(k)] = weights[j];
    }
  }
  return 0;
}

}  // namespace vardolin
