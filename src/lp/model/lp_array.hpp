// The 1-based growable array of the LP problem record.
//
// The record's rows, columns and coefficients are numbered from 1, as the
// model code and the stage build number them. This wrapper keeps that rule in
// one place: a(i) is element i for 1 <= i <= size(), data() points at
// element 1 (the address the solver layers receive), and span() views the
// elements 1..size() as a 0-based std::span for library boundaries.
// It stands in for the project's array template until that one is used here.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <span>
#include <vector>

namespace vardolin {

template <class T>
class LpArray {
 public:
  // Element i, 1-based.
  T& operator()(int i) {
    assert(i >= 1 && static_cast<std::size_t>(i) <= v_.size());
    return v_[static_cast<std::size_t>(i - 1)];
  }
  const T& operator()(int i) const {
    assert(i >= 1 && static_cast<std::size_t>(i) <= v_.size());
    return v_[static_cast<std::size_t>(i - 1)];
  }

  // Address of element 1 (nullptr when nothing is allocated).
  T* data() { return v_.empty() ? nullptr : v_.data(); }
  const T* data() const { return v_.empty() ? nullptr : v_.data(); }

  // Elements 1..size() as a 0-based view.
  std::span<T> span() { return {v_.data(), v_.size()}; }
  std::span<const T> span() const { return {v_.data(), v_.size()}; }

  int size() const { return static_cast<int>(v_.size()); }
  bool allocated() const { return !v_.empty(); }

  // Allocates n elements (n < 0 counts as 0) set to T{}, dropping the old
  // contents.
  void allocate(int n) {
    v_.assign(static_cast<std::size_t>(std::max(n, 0)), T{});
  }
  // Grows or shrinks to n elements, keeping the first min(old, n); new
  // elements are T{}.
  void resize_keep(int n) { v_.resize(static_cast<std::size_t>(std::max(n, 0)), T{}); }
  // Sets every element to `value`.
  void fill(const T& value) { std::fill(v_.begin(), v_.end(), value); }
  void release() {
    v_.clear();
    v_.shrink_to_fit();
  }

 private:
  std::vector<T> v_;
};

}  // namespace vardolin
