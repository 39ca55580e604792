// Tests of the distinct masked values: equal prices joined with their
// weights summed, unmarked entries left out, an empty mask, and tables or
// outputs too small for the call.
#include "util/sort/masked_values.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vardolin::test {
namespace {

TEST(SorterMaskerteVerdier, EqualValuesJoinedWithWeightsSummed) {
  // One row of four: values 3, 1, 3, 2.
  const std::vector<float> a{3, 1, 3, 2};
  const std::vector<float> b{0.5f, 0.25f, 0.125f, 0.125f};
  const std::vector<std::int32_t> mask{-1, -1, -1, -1};
  std::vector<float> x(4, -1), w(4, -1);
  std::int32_t count = -1;
  ASSERT_EQ(SorterMaskerteVerdier(1, 4, a, b, mask, count, x, w), 0);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(x[0], 1.0f);
  EXPECT_EQ(x[1], 2.0f);
  EXPECT_EQ(x[2], 3.0f);
  EXPECT_EQ(w[0], 0.25f);
  EXPECT_EQ(w[1], 0.125f);
  EXPECT_EQ(w[2], 0.625f);
  EXPECT_EQ(x[3], -1.0f);  // past the count nothing is written
}

TEST(SorterMaskerteVerdier, UnmarkedEntriesLeftOut) {
  // 3 rows x 2 columns, first index fastest: column 1 = (10,5) (20,1)
  // (30,4); column 2 = (10,3) (35,6) (99,9). Rows 3 of column 1 and 2..3 of
  // column 2 are unmarked.
  const std::vector<float> a{10, 20, 30, 10, 35, 99};
  const std::vector<float> b{5, 1, 4, 3, 6, 9};
  const std::vector<std::int32_t> mask{-1, -1, 0, -1, 0, 0};
  std::vector<float> x(6), w(6);
  std::int32_t count = 0;
  ASSERT_EQ(SorterMaskerteVerdier(3, 2, a, b, mask, count, x, w), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(x[0], 10.0f);
  EXPECT_EQ(w[0], 8.0f);
  EXPECT_EQ(x[1], 20.0f);
  EXPECT_EQ(w[1], 1.0f);
}

TEST(SorterMaskerteVerdier, NothingMarkedGivesCountZero) {
  const std::vector<float> a{1, 2}, b{1, 1};
  const std::vector<std::int32_t> mask{0, 0};
  std::vector<float> x(2, -1), w(2, -1);
  std::int32_t count = 7;
  ASSERT_EQ(SorterMaskerteVerdier(2, 1, a, b, mask, count, x, w), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(x[0], -1.0f);
}

TEST(SorterMaskerteVerdier, TooSmallArraysRefused) {
  const std::vector<float> a{1, 2, 3}, b{1, 1, 1};
  const std::vector<std::int32_t> mask{-1, -1, -1};
  std::vector<float> x(2, -1), w(2, -1);
  std::int32_t count = 0;
  // The table holds 3 entries, the call claims 4.
  EXPECT_NE(SorterMaskerteVerdier(2, 2, a, b, mask, count, x, w), 0);
  EXPECT_EQ(count, 0);
  // Three distinct values do not fit outputs of two.
  EXPECT_NE(SorterMaskerteVerdier(3, 1, a, b, mask, count, x, w), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(x[0], -1.0f);
}

}  // namespace
}  // namespace vardolin::test
