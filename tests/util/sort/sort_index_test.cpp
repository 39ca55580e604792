// Tests of the index sorts: the order of ties, both directions, the in-place
// sort.
#include "util/sort/sort_index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace vardolin {
namespace {

using Index = std::vector<std::int32_t>;

// Checks sorts that fill an index with 1-based key positions instead of moving the keys; the sign
// of n gives the direction and its size the number of keys. The in-place variant also reorders the
// keys and takes its direction from a real, which it overwrites with the middle key. The order of
// ties is part of the expected results.
TEST(SortIndex, TiesEndWhereTheGapSequencePutsThem) {
  struct Case {
    const char* what;
    std::vector<double> keys;
    std::int32_t n;
    Index want;
  };
  // For 3, 1, 4, 1 the gap-3 pass swaps places 1 and 4, giving 4 2 3 1, and the gap-1 pass swaps
  // the last two, giving 4 2 1 3. A stable sort would give 2 4 1 3 and fail.
  const Case cases[] = {
      {"empty", {}, 0, {}},
      {"one key", {4.0}, 1, {1}},
      {"descending, equal keys keep their order", {2, 5, 5}, -3, {2, 3, 1}},
      {"gap 3 moves the second 1 ahead of the first", {3, 1, 4, 1}, 4, {4, 2, 1, 3}},
      {"all equal: nothing moves", {7, 7, 7, 7, 7}, 5, {1, 2, 3, 4, 5}},
      {"all equal descending", {7, 7, 7}, -3, {1, 2, 3}},
      // c = 10: gaps 7, 3, 1; the 7-gap pass swaps (1,8) and (3,10).
      {"ten keys with ties", {2, 1, 2, 1, 2, 1, 2, 1, 2, 1}, 10, {8, 2, 10, 4, 6, 5, 7, 1, 9, 3}},
  };
  for (const Case& c : cases) {
    Index index(c.keys.size(), -1);
    SORT_INDEX_DBL(c.keys, index, c.n);
    EXPECT_EQ(index, c.want) << c.what;
    // The keys are small whole numbers, exact in all three types, so one expected index serves all
    // three sorts.
    std::vector<float> fkeys(c.keys.begin(), c.keys.end());
    Index findex(c.keys.size(), -1);
    SORT_INDEX_REAL(fkeys, findex, c.n);
    EXPECT_EQ(findex, c.want) << c.what << " (4-byte reals)";
    std::vector<std::int32_t> ikeys(c.keys.begin(), c.keys.end());
    Index iindex(c.keys.size(), -1);
    SORT_INDEX_INT(ikeys, iindex, c.n);
    EXPECT_EQ(iindex, c.want) << c.what << " (integers)";
  }
}

TEST(SortIndex, OrdersRandomKeysBothWays) {
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> pick(0, 20);
  for (int c : {2, 3, 17, 64, 65, 200}) {
    std::vector<std::int32_t> keys(c);
    for (auto& k : keys) k = pick(gen);
    Index up(c), down(c);
    SORT_INDEX_INT(keys, up, c);
    SORT_INDEX_INT(keys, down, -c);
    // The order checks below would accept an index that repeats one position, so each position
    // must first be shown to occur once.
    Index sorted = up;
    std::sort(sorted.begin(), sorted.end());
    Index all(c);
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(sorted, all) << "a permutation, c=" << c;
    for (int i = 1; i < c; ++i) {
      EXPECT_LE(keys[up[i - 1] - 1], keys[up[i] - 1]) << c;
      EXPECT_GE(keys[down[i - 1] - 1], keys[down[i] - 1]) << c;
    }
  }
}

TEST(SortIndex, InPlaceSortReturnsTheMiddleKey) {
  struct Case {
    std::vector<float> keys;
    float direction;
    std::vector<float> sorted;
    Index index;
    float middle;
  };
  const Case cases[] = {
      {{3, 9, 1, 7, 5}, -1.0F, {9, 7, 5, 3, 1}, {2, 4, 5, 1, 3}, 5.0F},
      {{3, 9, 1, 7, 5}, 1.0F, {1, 3, 5, 7, 9}, {3, 1, 5, 4, 2}, 5.0F},
      // Even count: the first of the two middle positions (position 2 of 4).
      {{4, 1, 3, 2}, 1.0F, {1, 2, 3, 4}, {2, 4, 3, 1}, 2.0F},
      {{8}, 0.0F, {8}, {1}, 8.0F},
  };
  for (const Case& c : cases) {
    std::vector<float> keys = c.keys;
    Index index(keys.size(), 0);
    // A copy, because the call replaces the direction with the key at place (n + 1) / 2: place 3
    // of 5, 2 of 4.
    float direction = c.direction;
    SORT_INDEX_REAL_B(keys, static_cast<std::int32_t>(keys.size()), direction, index);
    EXPECT_EQ(keys, c.sorted);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(direction, c.middle);
  }
}

}  // namespace
}  // namespace vardolin
