// Contract volume adding and load-period merging (see volume_merge.hpp).
#include "market/volumes/volume_merge.hpp"

#include <algorithm>
#include <array>

namespace vardolin {
namespace {

std::size_t sz(std::int64_t n) { return static_cast<std::size_t>(std::max<std::int64_t>(n, 0)); }

// The table `a` with dimension `dim` cut to its first index: the values of
// that index (sum false) or the sums over the dimension (sum true).
template <class T, int R>
PArray<T, R> merged(const PArray<T, R>& a, int dim, bool sum) {
  typename PArray<T, R>::Bounds lo = a.lowers();
  typename PArray<T, R>::Bounds ext = a.extents();
  ext[static_cast<std::size_t>(dim - 1)] = 1;
  PArray<T, R> out;
  out.allocate(lo, ext);
  std::fill(out.data(), out.data() + out.size(), T{});
  const typename PArray<T, R>::Bounds src_ext = a.extents();
  // Walk the source in storage order (first index fastest), keeping the
  // index of every dimension.
  std::array<std::int32_t, R> idx{};
  const std::int64_t n = a.size();
  for (std::int64_t e = 0; e < n; ++e) {
    std::int64_t target = 0;
    std::int64_t stride = 1;
    for (int d = 0; d < R; ++d) {
      // The merged dimension contributes 0 and the strides come from the reduced extents. With
      // source extents (2, 3), index (1, 2) goes to target 1 when dimension 2 is merged and to
      // target 2 when dimension 1 is merged.
      const std::int32_t i = d == dim - 1 ? 0 : idx[static_cast<std::size_t>(d)];
      target += i * stride;
      stride *= ext[static_cast<std::size_t>(d)];
    }
    const T v = a.data()[e];
    if (sum) {
      out.data()[target] += v;
    } else if (idx[static_cast<std::size_t>(dim - 1)] == 0) {
      out.data()[target] = v;
    }
    // Advances the index like an odometer: the first position that stays inside its source extent
    // ends the carry, and the positions before it restart at 0. It has to run for elements that
    // were not copied too, or idx would drift away from e.
    for (int d = 0; d < R; ++d) {
      if (++idx[static_cast<std::size_t>(d)] < src_ext[static_cast<std::size_t>(d)]) break;
      idx[static_cast<std::size_t>(d)] = 0;
    }
  }
  return out;
}

template <class T, int R>
void merge_in_place(PArray<T, R>& a, int dim, bool sum) {
  // A dimension that already has one index is left as it is, so merging a second time changes
  // nothing.
  if (!a.has_storage() || a.extent(dim) <= 1) return;
  a = merged(a, dim, sum);
}

}  // namespace

int LeggTilAvtalevolum(std::int32_t type, bool flagg, std::int32_t f, std::int32_t nL, std::int32_t a,
                       std::int32_t c, std::int32_t b, std::span<const float> X, std::span<float> T,
                       std::span<float> S, std::span<float> S2) {
  const std::int32_t last = std::min(a, b);
  if (last < c) return 0;
  const bool area = type != 3 && type != 4;
  const bool second = flagg && area;
  // Weeks before c are counted as well, because the arrays start at week 1 and are indexed by the
  // absolute week.
  const std::size_t cells = sz(static_cast<std::int64_t>(nL) * last);
  if (nL < 1 || c < 1 || X.size() < cells || (area && S.size() < cells) || (second && S2.size() < cells) ||
      (f >= 1 && T.size() < sz(static_cast<std::int64_t>(nL) * a * f))) {
    return 1;
  }
  // With nL = 2, a = 52 and f = 3 the slot starts at 208, and T must hold 312 values. For f below
  // 1 the product is negative, sz turns it into 0, and the slot is not used.
  const std::size_t slot = sz(static_cast<std::int64_t>(nL) * a * (f - 1));
  for (std::int32_t w = c; w <= last; ++w) {
    for (std::int32_t k = 1; k <= nL; ++k) {
      const std::size_t i = sz(k - 1 + static_cast<std::int64_t>(nL) * (w - 1));
      const float x = X[i];
      if (f >= 1) T[slot + i] += x;
      if (area) S[i] += x;
      if (second) S2[i] += x;
    }
  }
  return 0;
}

void SlaaSammenLastperioder(std::span<PArray<float, 2>* const> omraadetabeller, Trinndata& data) {
  if (data.AntAvsnitt > 1) {
    merge_in_place(data.Eier, 2, false);
    merge_in_place(data.Pris, 2, false);
    merge_in_place(data.Mengde, 2, true);
    merge_in_place(data.MengdeVV, 2, true);
    data.AntAvsnitt = 1;
  }
  // This stands outside the AntAvsnitt test: a table is judged by its own extent, so it is merged
  // even when the record already has one load period.
  for (PArray<float, 2>* table : omraadetabeller) {
    if (table != nullptr) merge_in_place(*table, 1, true);
  }
}

}  // namespace vardolin
