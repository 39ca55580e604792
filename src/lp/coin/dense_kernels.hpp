// The inner products of the dense dual simplex (lp/coin/dense_dual): a . b,
// and rk . rr followed by rk -= g rr, over whole rows of its inverse. Each
// comes in two builds that give the same numbers to the bit: the base one
// on pairs of doubles (the base instruction set) and a wide one on four
// doubles at a time for processors with 256-bit vector registers. Both keep
// four partial sums, s_k over the entries i with i mod 4 = k, each lane
// multiplying and adding as the scalar code would (no fused multiply-add:
// the wide build asks for the vector registers only), and end with
// (s0 + tail + s1) + (s2 + s3); so a result never depends on the build the
// processor runs. The wide build halves the vector instructions of a
// pivot's row updates, most of the solver's work on rows of a few dozen.
#pragma once

#include <cstring>

namespace vardolin::coin::kernels {

// Two doubles side by side (s0, s1 in one pair, s2, s3 in the other).
// Loads and stores go through memcpy (no alignment asked).
using Pair = double __attribute__((vector_size(16)));

inline Pair load_pair(const double* p) {
  Pair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void store_pair(double* p, Pair v) { std::memcpy(p, &v, sizeof v); }

inline double dot_base(const double* a, const double* b, int n) {
  Pair s01 = {0.0, 0.0};
  Pair s23 = {0.0, 0.0};
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    s01 += load_pair(a + i) * load_pair(b + i);
    s23 += load_pair(a + i + 2) * load_pair(b + i + 2);
  }
  double s0 = s01[0];
  for (; i < n; ++i) s0 += a[i] * b[i];
  return (s0 + s01[1]) + (s23[0] + s23[1]);
}

// rk . rr before rk -= g rr over n places; a zero of rr leaves rk's entry
// as it was. rk and rr are different rows.
inline double dot_then_axpy_base(double* rk, const double* rr, double g, int n) {
  Pair s01 = {0.0, 0.0};
  Pair s23 = {0.0, 0.0};
  const Pair gg = {g, g};
  int c = 0;
  for (; c + 4 <= n; c += 4) {
    Pair k01 = load_pair(rk + c);
    Pair k23 = load_pair(rk + c + 2);
    const Pair r01 = load_pair(rr + c);
    const Pair r23 = load_pair(rr + c + 2);
    s01 += k01 * r01;
    s23 += k23 * r23;
    k01 -= gg * r01;
    k23 -= gg * r23;
    store_pair(rk + c, k01);
    store_pair(rk + c + 2, k23);
  }
  double s0 = s01[0];
  for (; c < n; ++c) {
    s0 += rk[c] * rr[c];
    rk[c] -= g * rr[c];
  }
  return (s0 + s01[1]) + (s23[0] + s23[1]);
}

// The same on four doubles at a time (s0..s3 in the lanes of one vector).
// Only for a processor that wide_available() says has them.
using Quad = double __attribute__((vector_size(32)));

__attribute__((target("avx"))) inline double dot_wide(const double* a, const double* b, int n) {
  Quad s = {0.0, 0.0, 0.0, 0.0};
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    Quad x;
    Quad y;
    std::memcpy(&x, a + i, sizeof x);
    std::memcpy(&y, b + i, sizeof y);
    s += x * y;
  }
  double s0 = s[0];
  for (; i < n; ++i) s0 += a[i] * b[i];
  return (s0 + s[1]) + (s[2] + s[3]);
}

__attribute__((target("avx"))) inline double dot_then_axpy_wide(double* rk, const double* rr, double g, int n) {
  Quad s = {0.0, 0.0, 0.0, 0.0};
  const Quad gg = {g, g, g, g};
  int c = 0;
  for (; c + 4 <= n; c += 4) {
    Quad k;
    Quad r;
    std::memcpy(&k, rk + c, sizeof k);
    std::memcpy(&r, rr + c, sizeof r);
    s += k * r;
    k -= gg * r;
    std::memcpy(rk + c, &k, sizeof k);
  }
  double s0 = s[0];
  for (; c < n; ++c) {
    s0 += rk[c] * rr[c];
    rk[c] -= g * rr[c];
  }
  return (s0 + s[1]) + (s[2] + s[3]);
}

// A pivot's update of the inverse's rows over whole rows: each row k but
// the pivot row r (rows `stride` apart from inv) less ac[k] times rr (the
// pivot row already divided by the pivot, wr its squared norm), and its
// squared norm in weight[k] carried over, |rk - g rr|^2 = |rk|^2 - 2 g rk.rr
// + g^2 wr, or taken from the row itself where that update cancels most of
// its terms (its rounding would be most of the result).
inline void update_rows_base(double* inv, std::size_t stride, int m, int r, const double* ac, const double* rr,
                             double wr, double* weight) {
  for (int k = 0; k < m; ++k) {
    if (k == r || ac[k] == 0.0) continue;
    const double g = ac[k];
    double* rk = inv + static_cast<std::size_t>(k) * stride;
    const double s = dot_then_axpy_base(rk, rr, g, m);
    const double before = weight[k];
    const double after = before - 2.0 * g * s + g * g * wr;
    weight[k] = after > 1e-6 * (before + g * g * wr) ? after : dot_base(rk, rk, m);
  }
}

__attribute__((target("avx"))) inline void update_rows_wide(double* inv, std::size_t stride, int m, int r,
                                                             const double* ac, const double* rr, double wr,
                                                             double* weight) {
  for (int k = 0; k < m; ++k) {
    if (k == r || ac[k] == 0.0) continue;
    const double g = ac[k];
    double* rk = inv + static_cast<std::size_t>(k) * stride;
    const double s = dot_then_axpy_wide(rk, rr, g, m);
    const double before = weight[k];
    const double after = before - 2.0 * g * s + g * g * wr;
    weight[k] = after > 1e-6 * (before + g * g * wr) ? after : dot_wide(rk, rk, m);
  }
}

// Whether this processor (and its system) runs the wide build; fixed for
// the process.
bool wide_available();
// Whether the solver uses the wide build: where available, unless
// switched off by set_wide(false) (for tests and benchmarks that compare
// the two on one machine); set_wide(true) turns it back on where available.
namespace detail {
extern bool wide_on;
}
inline bool wide_in_use() { return detail::wide_on; }
void set_wide(bool on);

inline double dot(const double* a, const double* b, int n) {
  return wide_in_use() ? dot_wide(a, b, n) : dot_base(a, b, n);
}

inline void update_rows(double* inv, std::size_t stride, int m, int r, const double* ac, const double* rr, double wr,
                        double* weight) {
  if (wide_in_use()) {
    update_rows_wide(inv, stride, m, r, ac, rr, wr, weight);
  } else {
    update_rows_base(inv, stride, m, r, ac, rr, wr, weight);
  }
}

}  // namespace vardolin::coin::kernels
