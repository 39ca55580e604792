// The 1-based growable array of the LP problem record.
//
// The record's rows, columns and coefficients are numbered from 1, as the
// model code and the stage build number them. This thin face over the
// project's array template (rank 1, lower bound 1) keeps the record's own
// rules in one place: a(i) is element i for 1 <= i <= size(), data() points
// at element 1 (the address the solver layers receive; nullptr while the
// array holds no element), and span() views the elements 1..size() as a
// 0-based std::span for library boundaries.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <span>

#include "util/arrays/parray.hpp"

namespace vardolin {

template <class T>
class LpArray {
 public:
  // Element i, 1-based.
  T& operator()(int i) {
    assert(i >= 1 && i <= size());
    return p_(i);
  }
  const T& operator()(int i) const {
    assert(i >= 1 && i <= size());
    return p_(i);
  }

  // Address of element 1 (nullptr when nothing is allocated).
  T* data() { return size() > 0 ? p_.data() : nullptr; }
  const T* data() const { return size() > 0 ? p_.data() : nullptr; }

  // Elements 1..size() as a 0-based view.
  std::span<T> span() { return {data(), static_cast<std::size_t>(size())}; }
  std::span<const T> span() const { return {data(), static_cast<std::size_t>(size())}; }

  int size() const { return p_.has_storage() ? static_cast<int>(p_.size()) : 0; }
  bool allocated() const { return size() > 0; }

  // Allocates n elements (n < 0 counts as 0) set to T{}, dropping the old
  // contents.
  void allocate(int n) { p_.allocate_extents({static_cast<std::int32_t>(std::max(n, 0))}); }
  // Grows or shrinks to n elements, keeping the first min(old, n); new
  // elements are T{}.
  void resize_keep(int n) { p_.resize({static_cast<std::int32_t>(std::max(n, 0))}); }
  // Sets every element to `value`.
  void fill(const T& value) {
    const std::span<T> all = span();
    std::fill(all.begin(), all.end(), value);
  }
  void release() { p_.release(); }

 private:
  PArray<T, 1> p_;
};

}  // namespace vardolin
