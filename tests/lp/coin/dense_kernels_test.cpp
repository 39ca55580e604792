// The inner products of the dense dual simplex: the base and the wide build
// give the same numbers to the bit, and both add in the order they promise
// (four partial sums by place mod 4, the tail into the first, then
// (s0 + s1) + (s2 + s3)), for every length of tail and for terms of every
// size and sign; the switch between the builds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lp/coin/dense_kernels.hpp"

namespace vardolin::coin::kernels {
namespace {

// The promised order of additions, written out in scalars.
double kernel_reference_dot(const double* a, const double* b, int n) {
  double s[4] = {0.0, 0.0, 0.0, 0.0};
  int i = 0;
  for (; i + 4 <= n; i += 4)
    for (int k = 0; k < 4; ++k) s[k] += a[i + k] * b[i + k];
  for (; i < n; ++i) s[0] += a[i] * b[i];
  return (s[0] + s[1]) + (s[2] + s[3]);
}

bool same_bits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

// Rows of n entries: spread over many magnitudes with both signs, nearly
// cancelling pairs, or with zeros among them.
std::vector<double> kernel_row(std::mt19937& rng, int n, int kind) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::uniform_int_distribution<int> e(-12, 12);
  std::vector<double> r(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    double v = u(rng);
    if (kind == 0) v = std::ldexp(v, 4 * e(rng));
    if (kind == 1) v = i % 2 == 0 ? 1e8 * v : -1e8 * r[static_cast<std::size_t>(i - 1)] / 1e8 + 1e-9 * v;
    if (kind == 2 && u(rng) < 0.5) v = 0.0;
    r[static_cast<std::size_t>(i)] = v;
  }
  return r;
}

TEST(DenseKernelsTest, BaseAndWideBuildsAddInThePromisedOrder) {
  std::mt19937 rng(20261230);
  const bool wide = wide_available();
  struct Mix {
    const char* name;
    int kind;
  };
  const Mix mixes[] = {{"magnitudes", 0}, {"cancelling", 1}, {"zeros", 2}};
  for (const Mix& mix : mixes) {
    for (int n = 0; n <= 41; ++n) {
      SCOPED_TRACE(std::string(mix.name) + ", length " + std::to_string(n));
      for (int trial = 0; trial < 4; ++trial) {
        const std::vector<double> a = kernel_row(rng, n, mix.kind);
        const std::vector<double> b = kernel_row(rng, n, mix.kind);
        const double g = std::ldexp(std::uniform_real_distribution<double>(-1.0, 1.0)(rng), trial - 2);
        const double want = kernel_reference_dot(a.data(), b.data(), n);
        EXPECT_TRUE(same_bits(dot_base(a.data(), b.data(), n), want));
        // The row update: the product of the row before it, then the row
        // less g times the other, entry by entry.
        std::vector<double> updated = a;
        for (int i = 0; i < n; ++i) updated[static_cast<std::size_t>(i)] -= g * b[static_cast<std::size_t>(i)];
        std::vector<double> rk = a;
        EXPECT_TRUE(same_bits(dot_then_axpy_base(rk.data(), b.data(), g, n), want));
        EXPECT_EQ(std::memcmp(rk.data(), updated.data(), rk.size() * sizeof(double)), 0);
        if (!wide) continue;
        EXPECT_TRUE(same_bits(dot_wide(a.data(), b.data(), n), want));
        rk = a;
        EXPECT_TRUE(same_bits(dot_then_axpy_wide(rk.data(), b.data(), g, n), want));
        EXPECT_EQ(std::memcmp(rk.data(), updated.data(), rk.size() * sizeof(double)), 0);
      }
    }
  }
}

// A pivot's update of the inverse rows: every row but the pivot row and
// those whose multiple is zero less its multiple of the pivot row, each
// norm carried over or, where the update cancels, taken from the row; the
// same bits in both builds as the row-by-row products give them.
TEST(DenseKernelsTest, RowUpdatesOfBothBuildsAgreeToTheBit) {
  std::mt19937 rng(20261231);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (const int m : {1, 3, 4, 7, 34, 61}) {
    SCOPED_TRACE("rows " + std::to_string(m));
    const std::size_t stride = static_cast<std::size_t>(m) + 3;
    std::vector<double> inv(stride * static_cast<std::size_t>(m));
    for (double& v : inv) v = u(rng);
    const int r = m / 2;
    std::vector<double> ac(static_cast<std::size_t>(m));
    for (int k = 0; k < m; ++k) ac[static_cast<std::size_t>(k)] = k % 3 == 1 ? 0.0 : u(rng);
    // One row close to a multiple of the pivot row: its update cancels
    // most of its terms.
    const double* rr = inv.data() + static_cast<std::size_t>(r) * stride;
    if (m > 2) {
      for (int c = 0; c < m; ++c) inv[static_cast<std::size_t>(c)] = 0.5 * rr[c] + 1e-5 * u(rng);
      ac[0] = 0.5;
    }
    std::vector<double> weight(static_cast<std::size_t>(m));
    for (int k = 0; k < m; ++k) {
      const double* rk = inv.data() + static_cast<std::size_t>(k) * stride;
      weight[static_cast<std::size_t>(k)] = kernel_reference_dot(rk, rk, m);
    }
    const double wr = weight[static_cast<std::size_t>(r)];
    // The expected rows and norms, row by row.
    std::vector<double> want_inv = inv;
    std::vector<double> want_weight = weight;
    for (int k = 0; k < m; ++k) {
      const double g = ac[static_cast<std::size_t>(k)];
      if (k == r || g == 0.0) continue;
      double* rk = want_inv.data() + static_cast<std::size_t>(k) * stride;
      const double s = kernel_reference_dot(rk, rr, m);
      for (int c = 0; c < m; ++c) rk[c] -= g * rr[c];
      const double before = want_weight[static_cast<std::size_t>(k)];
      const double after = before - 2.0 * g * s + g * g * wr;
      want_weight[static_cast<std::size_t>(k)] = after > 1e-6 * (before + g * g * wr) ? after : kernel_reference_dot(rk, rk, m);
    }
    auto same = [](const std::vector<double>& a, const std::vector<double>& b) {
      return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
    };
    for (const bool wide : {false, true}) {
      if (wide && !wide_available()) continue;
      SCOPED_TRACE(wide ? "wide" : "base");
      std::vector<double> got_inv = inv;
      std::vector<double> got_weight = weight;
      const double* pivot_row = got_inv.data() + static_cast<std::size_t>(r) * stride;
      if (wide) {
        update_rows_wide(got_inv.data(), stride, m, r, ac.data(), pivot_row, wr, got_weight.data());
      } else {
        update_rows_base(got_inv.data(), stride, m, r, ac.data(), pivot_row, wr, got_weight.data());
      }
      EXPECT_TRUE(same(got_inv, want_inv));
      EXPECT_TRUE(same(got_weight, want_weight));
    }
  }
}

// The switch: off, the base build; on, the wide one wherever the processor
// has it (the default).
TEST(DenseKernelsTest, TheWideBuildIsUsedWhereAvailableUnlessSwitchedOff) {
  EXPECT_EQ(wide_in_use(), wide_available());
  set_wide(false);
  EXPECT_FALSE(wide_in_use());
  set_wide(true);
  EXPECT_EQ(wide_in_use(), wide_available());
}

}  // namespace
}  // namespace vardolin::coin::kernels
