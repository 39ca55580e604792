// Tests of the sparse row-wise matrices: transpose, products and row copies.
#include "util/sort/sparse.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vardolin {
namespace {

using Dense = std::vector<std::vector<double>>;  // [row][column], 0-based

struct Csr {
  std::vector<std::int32_t> ia, ja;
  std::vector<double> a;
};

Csr to_csr(const Dense& d) {
  Csr m;
  m.ia.push_back(1);
  for (const auto& row : d) {
    for (std::size_t j = 0; j < row.size(); ++j) {
      if (row[j] != 0.0) {
        m.ja.push_back(static_cast<std::int32_t>(j) + 1);
        m.a.push_back(row[j]);
      }
    }
    m.ia.push_back(static_cast<std::int32_t>(m.a.size()) + 1);
  }
  return m;
}

// 4 x 5 with an empty row (3) and an empty column (2); columns are not
// sorted within a row, so the transpose must still give ascending rows.
const Dense kDense = {
    {1, 0, 0, 2, 0},
    {0, 0, 3, 0, 4},
    {0, 0, 0, 0, 0},
    {5, 0, 6, 0, 7},
};

TEST(SparseRows, TransposeMatchesTheDenseTranspose) {
  Csr m = to_csr(kDense);
  // Shuffle row 4's entries: (5,7) then (1,5) then (3,6).
  m.ja = {1, 4, 3, 5, 5, 1, 3};
  m.a = {1, 2, 3, 4, 7, 5, 6};
  std::vector<std::int32_t> cs(6, -1), ri(7, -1);
  std::vector<double> v(7, -1.0);
  DSPARTRANS(m.ia, m.ja, m.a, 4, 5, cs, ri, v);
  Dense t(5, std::vector<double>(4, 0.0));
  for (int j = 1; j <= 5; ++j) {
    for (int p = cs[j - 1]; p < cs[j]; ++p) {
      t[j - 1][ri[p - 1] - 1] = v[p - 1];
      if (p > cs[j - 1]) {
        EXPECT_LT(ri[p - 2], ri[p - 1]) << "rows ascend in column " << j;
      }
    }
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 5; ++j) EXPECT_EQ(t[j][i], kDense[i][j]) << i << "," << j;
  EXPECT_EQ(cs, (std::vector<std::int32_t>{1, 3, 3, 5, 6, 8}));  // empty column 2: equal starts
  for (int r : ri) EXPECT_NE(r, 3);  // empty row 3 is absent
}

TEST(SparseRows, ProductsMatchTheDenseProducts) {
  const Csr m = to_csr(kDense);
  const std::vector<double> v{1, 2, 3, 4, 5};
  std::vector<double> y{10, 20, 30, 40};
  DSPARMULT(4, m.ia, m.ja, m.a, v, y);
  for (int i = 0; i < 4; ++i) {
    double want = 10.0 * (i + 1);
    for (int j = 0; j < 5; ++j) want += kDense[i][j] * v[j];
    EXPECT_EQ(y[i], want) << "row " << i + 1 << " (added into y)";
  }
  const std::vector<double> x{1, -1, 2, 0.5};
  std::vector<double> z(5, 99.0);
  DSPARMULTT(4, 5, m.ia, m.ja, m.a, x, z);
  for (int j = 0; j < 5; ++j) {
    double want = 0.0;
    for (int i = 0; i < 4; ++i) want += kDense[i][j] * x[i];
    EXPECT_EQ(z[j], want) << "column " << j + 1;
  }
  EXPECT_EQ(z[1], 0.0);  // empty column cleared
}

TEST(SparseRows, CopyAppendsRowsAfterExistingOnes) {
  const Csr a = to_csr(kDense);
  // B already has one row with two entries.
  std::vector<std::int32_t> ib{1, 3, 0, 0, 0}, jb{9, 8, 0, 0, 0, 0, 0};
  std::vector<double> b{0.5, 0.25, 0, 0, 0, 0, 0};
  std::int32_t k_out = -1;
  DSPARKOPI(a.ia, a.ja, a.a, ib, jb, b, 1, 2, 3, k_out);  // rows 2..4
  EXPECT_EQ(k_out, 4);
  EXPECT_EQ(ib, (std::vector<std::int32_t>{1, 3, 5, 5, 8}));
  EXPECT_EQ(jb, (std::vector<std::int32_t>{9, 8, 3, 5, 1, 3, 5}));
  EXPECT_EQ(b, (std::vector<double>{0.5, 0.25, 3, 4, 5, 6, 7}));
  // r = 0: only IB(k+1) is rewritten (to itself), k is returned.
  std::int32_t k0 = -1;
  DSPARKOPI(a.ia, a.ja, a.a, ib, jb, b, 4, 1, 0, k0);
  EXPECT_EQ(k0, 4);
  EXPECT_EQ(ib[4], 8);
}

TEST(SparseRows, CopyWithDecreasingRowStartsReportsAndCopiesNothing) {
  const std::vector<std::int32_t> ia{3, 4, 1};
  const std::vector<std::int32_t> ja{1, 2, 3};
  const std::vector<double> a{1, 2, 3};
  std::vector<std::int32_t> ib{1, 0, 0}, jb(3, 0);
  std::vector<double> b(3, 0.0);
  std::int32_t k_out = 77;
  testing::internal::CaptureStdout();
  DSPARKOPI(ia, ja, a, ib, jb, b, 0, 1, 2, k_out);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, " DSPARKOPI NELM:   -2\n");
  EXPECT_EQ(k_out, 77);
  EXPECT_EQ(ib, (std::vector<std::int32_t>{1, 0, 0}));
}

}  // namespace
}  // namespace vardolin
