// Tests of the load-period result packing: the position of every array in
// the pack, the round trip back into an empty record, the untouched tail and
// the refusal of a pack that is too small.
#include "price/stages/result_pack.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vardolin::test {
namespace {

// A record whose every value tells where it came from: array a, unit k,
// load period p gives a*100 + k*10 + p (+0.25 so that the float part is
// seen), units counted from 0 for one-index arrays.
struct Record {
  PArray<float, 2> a1, a4, a5, a6, a7;
  PArray<float, 1> a2, a3, a8, a9;
  PArray<double, 2> a10, a11;
  PrisResultatVisning view() {
    return {&a1, &a2, &a3, &a4, &a5, &a6, &a7, &a8, &a9, &a10, &a11};
  }
  void size(int n1, int n2, int m) {
    for (auto* a : {&a1, &a4, &a5, &a6, &a7}) a->allocate_extents({n1, m});
    for (auto* a : {&a2, &a3, &a8, &a9}) a->allocate_extents({m});
    for (auto* a : {&a10, &a11}) a->allocate_extents({n2, m});
  }
};

double code(int a, int k, int p) { return a * 100 + k * 10 + p + 0.25; }

void fill(Record& r, int n1, int n2, int m) {
  r.size(n1, n2, m);
  for (int p = 1; p <= m; ++p) {
    r.a2(p) = static_cast<float>(code(2, 0, p));
    r.a3(p) = static_cast<float>(code(3, 0, p));
    r.a8(p) = static_cast<float>(code(8, 0, p));
    r.a9(p) = static_cast<float>(code(9, 0, p));
    for (int k = 1; k <= n1; ++k) {
      r.a1(k, p) = static_cast<float>(code(1, k, p));
      r.a4(k, p) = static_cast<float>(code(4, k, p));
      r.a5(k, p) = static_cast<float>(code(5, k, p));
      r.a6(k, p) = static_cast<float>(code(6, k, p));
      r.a7(k, p) = static_cast<float>(code(7, k, p));
    }
    for (int j = 1; j <= n2; ++j) {
      r.a10(j, p) = code(10, j, p) + 1e-9;  // a value no float holds
      r.a11(j, p) = code(11, j, p) + 1e-9;
    }
  }
}

struct Case {
  int m, n1, n2;
  std::vector<std::pair<int, int>> order;  // (array, unit) block by block, written out by hand
};

class PackOrder : public ::testing::TestWithParam<Case> {};

TEST_P(PackOrder, BlocksInFixedOrderAndRoundTrip) {
  const Case& c = GetParam();
  Record r;
  fill(r, c.n1, c.n2, c.m);
  const int used = (5 * c.n1 + 2 * c.n2 + 4) * c.m;
  ASSERT_EQ(static_cast<int>(c.order.size()) * c.m, used);
  std::vector<double> pack(static_cast<std::size_t>(used + 3), -7.0);
  ASSERT_EQ(PakkPrisResultat(r.view(), c.n1, c.n2, c.m, pack, true), 0);
  int at = 0;
  for (auto [a, k] : c.order) {
    for (int p = 1; p <= c.m; ++p, ++at) {
      const double expected = a >= 10 ? code(a, k, p) + 1e-9 : static_cast<float>(code(a, k, p));
      EXPECT_EQ(pack[static_cast<std::size_t>(at)], expected) << "array " << a << " unit " << k << " p " << p;
    }
  }
  for (int t = used; t < used + 3; ++t) EXPECT_EQ(pack[static_cast<std::size_t>(t)], -7.0);

  Record back;
  back.size(c.n1, c.n2, c.m);
  ASSERT_EQ(PakkPrisResultat(back.view(), c.n1, c.n2, c.m, pack, false), 0);
  for (int p = 1; p <= c.m; ++p) {
    EXPECT_EQ(back.a2(p), r.a2(p));
    EXPECT_EQ(back.a3(p), r.a3(p));
    EXPECT_EQ(back.a8(p), r.a8(p));
    EXPECT_EQ(back.a9(p), r.a9(p));
    for (int k = 1; k <= c.n1; ++k) {
      EXPECT_EQ(back.a1(k, p), r.a1(k, p));
      EXPECT_EQ(back.a4(k, p), r.a4(k, p));
      EXPECT_EQ(back.a5(k, p), r.a5(k, p));
      EXPECT_EQ(back.a6(k, p), r.a6(k, p));
      EXPECT_EQ(back.a7(k, p), r.a7(k, p));
    }
    for (int j = 1; j <= c.n2; ++j) {
      EXPECT_EQ(back.a10(j, p), r.a10(j, p));
      EXPECT_EQ(back.a11(j, p), r.a11(j, p));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PackOrder,
    ::testing::Values(
        Case{2, 1, 1, {{2, 0}, {3, 0}, {8, 0}, {9, 0}, {4, 1}, {5, 1}, {6, 1}, {1, 1}, {7, 1}, {10, 1}, {11, 1}}},
        // No 32-bit units: the 64-bit blocks follow the 9th array directly.
        Case{3, 0, 2, {{2, 0}, {3, 0}, {8, 0}, {9, 0}, {10, 1}, {11, 1}, {10, 2}, {11, 2}}}));

TEST(PakkPrisResultat, PackTooSmallIsRefusedUntouched) {
  Record r;
  fill(r, 1, 1, 2);
  std::vector<double> pack(21, -7.0);  // needs 22
  EXPECT_NE(PakkPrisResultat(r.view(), 1, 1, 2, pack, true), 0);
  for (double v : pack) EXPECT_EQ(v, -7.0);
  EXPECT_NE(PakkPrisResultat(r.view(), 1, 1, 2, pack, false), 0);
  EXPECT_EQ(r.a2(1), static_cast<float>(code(2, 0, 1)));
}

TEST(PakkPrisResultat, RecordSmallerThanShapeIsRefused) {
  Record r;
  fill(r, 1, 1, 2);
  std::vector<double> pack(40, -7.0);
  EXPECT_NE(PakkPrisResultat(r.view(), 2, 1, 2, pack, true), 0);
  for (double v : pack) EXPECT_EQ(v, -7.0);
}

TEST(PakkPrisResultat, NoLoadPeriodsCopiesNothing) {
  Record r;
  std::vector<double> pack(4, -7.0);
  EXPECT_EQ(PakkPrisResultat(r.view(), 1, 1, 0, pack, true), 0);
  for (double v : pack) EXPECT_EQ(v, -7.0);
}

}  // namespace
}  // namespace vardolin::test
