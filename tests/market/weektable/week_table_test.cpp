// Week-table interpolation: values between points, at and before the first
// point, and across the end of the cycle (hand-computed cases).
#include "market/weektable/week_table.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace vardolin {
namespace {

struct Case {
  const char* what;
  std::vector<std::int32_t> weeks;
  std::vector<float> values;
  std::int32_t w;
  std::int32_t L;
  float expected;
};

TEST(InterpolerUketabell, HandComputedTable) {
  const std::vector<Case> cases = {
      {"between the points", {10, 30}, {1.0F, 3.0F}, 20, 52, 2.0F},
      {"at a point", {10, 30}, {1.0F, 3.0F}, 30, 52, 3.0F},
      {"before the first point", {10, 30}, {1.0F, 3.0F}, 5, 52, 1.0F},
      // (62 - 41) / (62 - 30) of the way back from 3.0 to 1.0.
      {"wrap after the last point", {10, 30}, {1.0F, 3.0F}, 41, 52, 2.3125F},
      // L folds to 52, w to 8 (before the first point): taken as 60.
      {"folded cycle, wrap before the first point", {10, 30}, {1.0F, 3.0F}, 60, 104, 1.125F},
      {"one point", {17}, {4.5F}, 40, 52, 4.5F},
      {"one point, early week", {17}, {4.5F}, 1, 52, 4.5F},
      {"no points", {}, {}, 12, 52, 0.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(InterpolerUketabell(c.w, c.weeks, c.values, static_cast<std::int32_t>(c.weeks.size()), c.L),
                    c.expected);
  }
}

TEST(InterpolerUketabell, CycleShorterThanTheTableIsLengthenedByAYear) {
  // Points (10, 1.0) and (60, 6.0) with L = 52: L' = 104, the first point of
  // the next cycle lies at 114. w = 61 is beyond the last point: w' = 61 -
  // 52 + 104 = 113, one week before 114, so the value is 1 + 5 x 1/54.
  const std::array<std::int32_t, 2> weeks{10, 60};
  const std::array<float, 2> values{1.0F, 6.0F};
  EXPECT_FLOAT_EQ(InterpolerUketabell(61, weeks, values, 2, 52), 1.0F + 5.0F * 1.0F / 54.0F);
  // Between the points the cycle plays no part.
  EXPECT_FLOAT_EQ(InterpolerUketabell(35, weeks, values, 2, 52), 3.5F);
}

TEST(InterpolerUketabell, ReadsOnlyTheFirstNPoints) {
  const std::array<std::int32_t, 3> weeks{10, 30, 40};
  const std::array<float, 3> values{1.0F, 3.0F, 100.0F};
  EXPECT_FLOAT_EQ(InterpolerUketabell(41, weeks, values, 2, 52), 2.3125F);
}

}  // namespace
}  // namespace vardolin
