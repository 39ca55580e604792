// Tests of the whole-array operations: counts, searches, copies, sums and
// conversions.
#include "util/arrays/array_ops.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "util/arrays/parray.hpp"

namespace vardolin {
namespace {

// Checks the array operations on small arrays whose results can be worked out by hand, first with
// vectors and in the last test with PArray. The array calls take the element count first, and it
// may be zero, negative or smaller than the array.
TEST(ArrayOps, NonPositiveCountsTouchNothing) {
  for (std::int32_t n : {0, -2}) {
    std::vector<std::int32_t> a{1, 2};
    std::vector<std::int32_t> b{5, 6};
    COPY_INT(n, a, b);
    ZERO_INT(n, a);
    FILL_INT(n, b, 9);
    EXPECT_EQ(a, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(b, (std::vector<std::int32_t>{5, 6}));
    std::vector<float> f{1.0F, 2.0F};
    // Starts away from zero to show that SUM_REAL sets its result even when there is nothing to
    // add.
    float s = 99.0F;
    SUM_REAL(n, f, s);
    EXPECT_EQ(s, 0.0F);
    EXPECT_EQ(DOT_REAL(n, f, f), 0.0F);
    std::vector<double> d{1.0, 2.0};
    EXPECT_EQ(DOT_DBL(n, d, d), 0.0F);
    EXPECT_EQ(FIND_INT(n, a, 1), -1);
  }
}

TEST(ArrayOps, FindIntGivesTheFirstPosition) {
  const std::vector<std::int32_t> a{0, 1, 4, 2, 4};
  // Positions count from 1: the first 4 is the third element. With a count of 2 it lies outside
  // the searched part, giving -1.
  EXPECT_EQ(FIND_INT(5, a, 4), 3);
  EXPECT_EQ(FIND_INT(2, a, 4), -1);
  EXPECT_EQ(FIND_INT(5, a, 7), -1);
}

TEST(ArrayOps, CopyExceptLeavesMarkedPositions) {
  const std::vector<double> a{1.0, -999.0, 3.0};
  std::vector<double> b{7.0, 8.0, 9.0};
  COPY_DBL_EXCEPT(3, a, b, -999.0);
  EXPECT_EQ(b, (std::vector<double>{1.0, 8.0, 3.0}));
}

TEST(ArrayOps, MaxIsAFloor) {
  std::vector<float> a{-1.5F, 0.0F, 2.0F, -0.0F};
  MAX_REAL(4, a, 0.0F);
  EXPECT_EQ(a, (std::vector<float>{0.0F, 0.0F, 2.0F, 0.0F}));
}

TEST(ArrayOps, SumsFollowTheirPrecision) {
  // 1e8 + 1 + 1 + ... : in 4-byte reals each 1 is lost; in 8-byte reals kept.
  std::vector<float> f(11, 1.0F);
  // Floats near 1e8 lie 8 apart, so 1e8 + 1 rounds back to 1e8 at each step.
  f[0] = 1.0e8F;
  float s = 0.0F;
  SUM_REAL(11, f, s);
  EXPECT_EQ(s, 1.0e8F);
  const std::vector<float> ones(11, 1.0F);
  EXPECT_EQ(DOT_REAL(11, f, ones), 1.0e8F);
  // The double sum reaches 100000010; the result and the literal it is compared with both round to
  // the float 100000008.
  std::vector<double> d(11, 1.0);
  d[0] = 1.0e8;
  const std::vector<double> dones(11, 1.0);
  // Accumulated exactly in double, then rounded once: 100000010 is a float.
  EXPECT_EQ(DOT_DBL(11, d, dones), 100000010.0F);
  // Products in 8-byte reals: 0.1 * 0.1 rounded once at the end.
  const std::vector<double> t{0.1};
  EXPECT_EQ(DOT_DBL(1, t, t), static_cast<float>(0.1 * 0.1));
}

TEST(ArrayOps, ConversionsRoundAndWiden) {
  const std::vector<double> d{0.1, 1.0e300, -2.5};
  std::vector<float> f(3);
  DBL_TO_REAL(3, d, f);
  EXPECT_EQ(f[0], 0.1F);
  // 1e300 is far above the largest float, about 3.4e38, and must become infinity.
  EXPECT_TRUE(std::isinf(f[1]));
  std::vector<double> back(3);
  REAL_TO_DBL(3, f, back);
  EXPECT_EQ(back[0], static_cast<double>(0.1F));
  EXPECT_EQ(back[2], -2.5);
}

TEST(ArrayOps, WorkOnPArraysAndPartialCounts) {
  PArray<float, 1> a;
  alloc_real1_zero(1, 4, a);
  // Traced: the fill gives 2, 2, 2, 0, scaling the first two gives 6, 6, 2, 0, and adding the
  // array to itself gives 12, 12, 4, 0.
  FILL_REAL(3, a, 2.0F);
  SCALE_REAL(2, a, 3.0F);
  PArray<float, 1> c;
  alloc_real1_zero(1, 4, c);
  ADD_REAL(4, a, a, c);
  EXPECT_EQ(std::vector<float>(c.begin(), c.end()), (std::vector<float>{12.0F, 12.0F, 4.0F, 0.0F}));
  float x = 3.0F;
  // The product is both returned and stored back in x.
  EXPECT_EQ(MUL_REAL(x, 2.0F), 6.0F);
  EXPECT_EQ(x, 6.0F);
}

}  // namespace
}  // namespace vardolin
