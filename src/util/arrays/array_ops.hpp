// Whole-array operations on the first n elements of an array: copy, convert
// between 4-byte and 8-byte reals, clear, fill, add, scale, sum, dot product
// and search. Every routine does nothing when n <= 0 (sums then give 0).
// Arrays come as spans (a PArray, std::vector or std::array converts); an
// array shorter than n is the caller's fault and is caught in debug builds.
//
// Precision is part of the result: SUM_REAL and DOT_REAL accumulate in
// 4-byte reals, DOT_DBL accumulates in 8-byte reals and returns a 4-byte real.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace vardolin {

namespace array_ops_detail {
// Debug builds: stops when an array holds fewer than n elements.
void check_length(std::int32_t n, std::size_t size);
inline void need(std::int32_t n, std::size_t size) {
#ifndef NDEBUG
  if (n > 0 && static_cast<std::size_t>(n) > size) check_length(n, size);
#else
  (void)n;
  (void)size;
#endif
}
}  // namespace array_ops_detail

// b(i) = a(i), with conversion to B (rounding to nearest or widening).
template <class A, class B>
void copy_n1(std::int32_t n, std::span<const A> a, std::span<B> b) {
  array_ops_detail::need(n, a.size());
  array_ops_detail::need(n, b.size());
  for (std::int32_t i = 0; i < n; ++i) b[i] = static_cast<B>(a[i]);
}

// a(i) = v.
template <class T>
void fill_n1(std::int32_t n, std::span<T> a, T v) {
  array_ops_detail::need(n, a.size());
  for (std::int32_t i = 0; i < n; ++i) a[i] = v;
}

// c(i) = a(i) + b(i).
template <class T>
void add_n1(std::int32_t n, std::span<const T> a, std::span<const T> b, std::span<T> c) {
  array_ops_detail::need(n, a.size());
  array_ops_detail::need(n, b.size());
  array_ops_detail::need(n, c.size());
  for (std::int32_t i = 0; i < n; ++i) c[i] = a[i] + b[i];
}

// c(i) = a(i) - b(i).
template <class T>
void sub_n1(std::int32_t n, std::span<const T> a, std::span<const T> b, std::span<T> c) {
  array_ops_detail::need(n, a.size());
  array_ops_detail::need(n, b.size());
  array_ops_detail::need(n, c.size());
  for (std::int32_t i = 0; i < n; ++i) c[i] = a[i] - b[i];
}

// b(i) = a(i) * x (b may be a itself).
template <class T>
void scale_n1(std::int32_t n, std::span<const T> a, T x, std::span<T> b) {
  array_ops_detail::need(n, a.size());
  array_ops_detail::need(n, b.size());
  for (std::int32_t i = 0; i < n; ++i) b[i] = a[i] * x;
}

// a(i) = x where x > a(i): x is a floor.
template <class T>
void floor_n1(std::int32_t n, std::span<T> a, T x) {
  array_ops_detail::need(n, a.size());
  for (std::int32_t i = 0; i < n; ++i)
    if (x > a[i]) a[i] = x;
}

// Sum of a(1..n) accumulated in Acc, returned as R.
template <class Acc, class R = Acc, class T>
R sum_n1(std::int32_t n, std::span<const T> a) {
  array_ops_detail::need(n, a.size());
  Acc s = 0;
  for (std::int32_t i = 0; i < n; ++i) s += static_cast<Acc>(a[i]);
  return static_cast<R>(s);
}

// Sum of a(i) * b(i) accumulated in Acc (each product formed in Acc), returned as R.
template <class Acc, class R = Acc, class T>
R dot_n1(std::int32_t n, std::span<const T> a, std::span<const T> b) {
  array_ops_detail::need(n, a.size());
  array_ops_detail::need(n, b.size());
  Acc s = 0;
  for (std::int32_t i = 0; i < n; ++i) s += static_cast<Acc>(a[i]) * static_cast<Acc>(b[i]);
  return static_cast<R>(s);
}

// --- the model's named members ---------------------------------------------

inline void COPY_INT(std::int32_t n, std::span<const std::int32_t> a, std::span<std::int32_t> b) { copy_n1(n, a, b); }
inline void COPY_INT_B(std::int32_t n, std::span<const std::int32_t> a, std::span<std::int32_t> b) { copy_n1(n, a, b); }
inline void COPY_REAL(std::int32_t n, std::span<const float> a, std::span<float> b) { copy_n1(n, a, b); }
inline void COPY_DBL(std::int32_t n, std::span<const double> a, std::span<double> b) { copy_n1(n, a, b); }
// 8-byte items copied bit for bit.
inline void COPY_8BYTE(std::int32_t n, std::span<const std::int64_t> a, std::span<std::int64_t> b) { copy_n1(n, a, b); }
inline void DBL_TO_REAL(std::int32_t n, std::span<const double> a, std::span<float> b) { copy_n1(n, a, b); }
inline void REAL_TO_DBL(std::int32_t n, std::span<const float> a, std::span<double> b) { copy_n1(n, a, b); }

inline void ZERO_INT(std::int32_t n, std::span<std::int32_t> a) { fill_n1<std::int32_t>(n, a, 0); }
inline void ZERO_REAL(std::int32_t n, std::span<float> a) { fill_n1<float>(n, a, 0.0F); }
inline void ZERO_DBL(std::int32_t n, std::span<double> a) { fill_n1<double>(n, a, 0.0); }
inline void ZERO_INT1(std::int32_t& k) { k = 0; }
inline void ZERO_INT1_B(std::int32_t& k) { k = 0; }
inline void ZERO_8BYTE1(std::int64_t& k) { k = 0; }

inline void FILL_INT(std::int32_t n, std::span<std::int32_t> a, std::int32_t v) { fill_n1(n, a, v); }
inline void FILL_INT_B(std::int32_t n, std::span<std::int32_t> a, std::int32_t v) { fill_n1(n, a, v); }
inline void FILL_INT_C(std::int32_t n, std::span<std::int32_t> a, std::int32_t v) { fill_n1(n, a, v); }
inline void FILL_REAL(std::int32_t n, std::span<float> a, float v) { fill_n1(n, a, v); }
inline void FILL_REAL_B(std::int32_t n, std::span<float> a, float v) { fill_n1(n, a, v); }
inline void FILL_REAL_C(std::int32_t n, std::span<float> a, float v) { fill_n1(n, a, v); }
inline void FILL_8BYTE(std::int32_t n, std::span<std::int64_t> a, std::int64_t v) { fill_n1(n, a, v); }
inline void FILL_8BYTE_B(std::int32_t n, std::span<std::int64_t> a, std::int64_t v) { fill_n1(n, a, v); }
inline void FILL_DBL_FROM_REAL(std::int32_t n, std::span<double> a, float v) { fill_n1(n, a, static_cast<double>(v)); }
inline void FILL_REAL_FROM_DBL(std::int32_t n, std::span<float> a, double v) { fill_n1(n, a, static_cast<float>(v)); }

inline void ADD_REAL(std::int32_t n, std::span<const float> a, std::span<const float> b, std::span<float> c) {
  add_n1(n, a, b, c);
}
inline void SUB_REAL(std::int32_t n, std::span<const float> a, std::span<const float> b, std::span<float> c) {
  sub_n1(n, a, b, c);
}
inline void ADD_SCALAR_REAL(std::int32_t n, std::span<float> a, float x) {
  array_ops_detail::need(n, a.size());
  for (std::int32_t i = 0; i < n; ++i) a[i] += x;
}
inline void SCALE_REAL(std::int32_t n, std::span<float> a, float x) { scale_n1<float>(n, a, x, a); }
inline void SCALE_REAL_TO(std::int32_t n, std::span<const float> a, float x, std::span<float> b) { scale_n1(n, a, x, b); }
inline void SCALE_DBL(std::int32_t n, std::span<double> a, double x) { scale_n1<double>(n, a, x, a); }
inline void MAX_REAL(std::int32_t n, std::span<float> a, float x) { floor_n1(n, a, x); }
inline void MAX_DBL(std::int32_t n, std::span<double> a, double x) { floor_n1(n, a, x); }

// b(i) = a(i) where a(i) != v; b(i) untouched where a(i) == v.
inline void COPY_DBL_EXCEPT(std::int32_t n, std::span<const double> a, std::span<double> b, double v) {
  array_ops_detail::need(n, a.size());
  array_ops_detail::need(n, b.size());
  for (std::int32_t i = 0; i < n; ++i)
    if (a[i] != v) b[i] = a[i];
}
inline void COPY_DBL_EXCEPT_B(std::int32_t n, std::span<const double> a, std::span<double> b, double v) {
  COPY_DBL_EXCEPT(n, a, b, v);
}
// a(i) = natural logarithm of a(i).
inline void LOG_DBL(std::int32_t n, std::span<double> a) {
  array_ops_detail::need(n, a.size());
  for (std::int32_t i = 0; i < n; ++i) a[i] = std::log(a[i]);
}

// s = sum of a(1..n) in 4-byte reals.
inline void SUM_REAL(std::int32_t n, std::span<const float> a, float& s) { s = sum_n1<float>(n, a); }
// Sum of a(i) b(i) in 4-byte reals.
inline float DOT_REAL(std::int32_t n, std::span<const float> a, std::span<const float> b) { return dot_n1<float>(n, a, b); }
// Sum of a(i) b(i) in 8-byte reals, returned rounded to a 4-byte real.
inline float DOT_DBL(std::int32_t n, std::span<const double> a, std::span<const double> b) {
  return dot_n1<double, float>(n, a, b);
}
// First 1-based i with a(i) == v; -1 when there is none or n <= 0.
inline std::int32_t FIND_INT(std::int32_t n, std::span<const std::int32_t> a, std::int32_t v) {
  array_ops_detail::need(n, a.size());
  for (std::int32_t i = 0; i < n; ++i)
    if (a[i] == v) return i + 1;
  return -1;
}
// a = a * b; returns the product.
inline float MUL_REAL(float& a, float b) {
  a = a * b;
  return a;
}

}  // namespace vardolin
