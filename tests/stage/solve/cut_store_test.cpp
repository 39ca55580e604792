// Cut store: slots for new cuts (room for all, a full block reusing its
// least-binding slots, never-used slots first), the season of a week and the
// sign flip of a gradient into a cut column.
#include <gtest/gtest.h>

#include <vector>

#include "stage/solve/cut_store.hpp"

namespace vardolin {
namespace {

// Inputs of one call and what it must leave behind. The counts after the call are part of the
// expectation because slots past i get their counts overwritten, so a case that only compared the
// list would miss it.
struct SlotCase {
  const char* name;
  std::int32_t i, a, n;
  std::vector<std::int32_t> counts;
  std::vector<std::int32_t> list;     // expected slot list
  std::vector<std::int32_t> counts_after;
};

// While i + n fits within a, the list is just the next numbers: 3 + 4 <= 10 gives 4..7, and the
// counts play no part. Once it does not fit, all a slots are listed by rising count: 7, 0, 12, 3
// gives 2, 4, 1, 3. With i = 3 and a = 5 the stale 99s in slots 4 and 5 become -2 and -1, below
// every real count, so these slots come first and in slot order.
TEST(NyeKuttIndekser, SlotListsOfTheBlockCases) {
  const std::vector<SlotCase> cases = {
      {"room for all", 3, 10, 4, {11, 12, 13, 0, 0, 0, 0, 0, 0, 0}, {4, 5, 6, 7}, {11, 12, 13, 0, 0, 0, 0, 0, 0, 0}},
      {"exactly full", 2, 4, 2, {5, 6, 0, 0}, {3, 4}, {5, 6, 0, 0}},
      {"full block reuses least binding", 4, 4, 2, {7, 0, 12, 3}, {2, 4, 1, 3}, {7, 0, 12, 3}},
      {"never-used slots first", 3, 5, 4, {8, 20, 15, 99, 99}, {4, 5, 1, 3, 2}, {8, 20, 15, -2, -1}},
      {"no new cuts", 4, 4, 0, {1, 2, 3, 4}, {}, {1, 2, 3, 4}},
  };
  for (const SlotCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::int32_t> counts = c.counts;
    // The fillers -7 and -1 cannot pass for a result, so the call itself has to write the length
    // and each listed slot.
    std::vector<std::int32_t> list(static_cast<std::size_t>(c.a), -7);
    std::int32_t len = -1;
    NyeKuttIndekser(c.i, c.a, c.n, counts, list, len);
    ASSERT_EQ(len, static_cast<std::int32_t>(c.list.size()));
    EXPECT_EQ(std::vector<std::int32_t>(list.begin(), list.begin() + len), c.list);
    EXPECT_EQ(counts, c.counts_after);
  }
}

// The caller stores new cut m in entry ((m-1) mod length)+1: two new cuts of
// the full block go to slots 2 and 4, the least often binding ones.
TEST(NyeKuttIndekser, NewCutsOfAFullBlockReplaceTheLeastBindingSlots) {
  std::vector<std::int32_t> counts = {7, 0, 12, 3};
  std::vector<std::int32_t> list(4);
  std::int32_t len = 0;
  NyeKuttIndekser(4, 4, 2, counts, list, len);
  ASSERT_EQ(len, 4);
  // The list covers the whole block although only two cuts arrive; a fifth cut would wrap round to
  // slot 2 again.
  EXPECT_EQ(list[(1 - 1) % len], 2);
  EXPECT_EQ(list[(2 - 1) % len], 4);
}

TEST(NyeKuttIndekser, ShortArraysGiveAnEmptyList) {
  std::vector<std::int32_t> counts = {1, 2};
  std::vector<std::int32_t> list(2);
  std::int32_t len = 9;
  NyeKuttIndekser(2, 4, 3, counts, list, len);  // a = 4 but only 2 entries
  EXPECT_EQ(len, 0);
  NyeKuttIndekser(0, 4, -1, counts, list, len);
  EXPECT_EQ(len, 0);
}

// Season q holds the weeks above T[q-1] up to and including T[q], so 13 is still season 1 and 14
// starts season 2. The incoming q must not affect the answer. Week 1 has itself as previous week,
// not 0.
TEST(FinnKuttblokk, SeasonOfAWeekFromAnyPreviousIndex) {
  const std::vector<std::int32_t> T = {0, 13, 26, 39, 52};
  struct Case {
    std::int32_t t, q0, week, prev, q;
  };
  const Case cases[] = {
      {14, 1, 14, 13, 2}, {14, 2, 14, 13, 2}, {14, 3, 14, 13, 2}, {14, 4, 14, 13, 2},
      {1, 3, 1, 1, 1},    {52, 1, 52, 51, 4}, {40, 2, 40, 39, 4}, {13, 4, 13, 12, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t=" << c.t << " q0=" << c.q0);
    std::int32_t week = 0, prev = 0, q = c.q0;
    FinnKuttblokk(4, T, 1, c.t, week, prev, Spesialsesong{}, q);
    EXPECT_EQ(week, c.week);
    EXPECT_EQ(prev, c.prev);
    EXPECT_EQ(q, c.q);
  }
}

TEST(FinnKuttblokk, SpecialSeasonTakesItsWeekAndLeavesTheRestToTheOthers) {
  // Seasons 1..4 as above, season 5 is week 1 alone.
  const std::vector<std::int32_t> T = {0, 13, 26, 39, 52, 52};
  const Spesialsesong sp{true, 1};
  std::int32_t week = 0, prev = 0, q = 2;
  FinnKuttblokk(5, T, 1, 1, week, prev, sp, q);
  EXPECT_EQ(q, 5);
  q = 5;
  FinnKuttblokk(5, T, 1, 30, week, prev, sp, q);  // index 5 holds no ordinary week
  EXPECT_EQ(q, 3);
  q = 1;
  FinnKuttblokk(5, T, 1, 52, week, prev, sp, q);
  EXPECT_EQ(q, 4);
}

// Step 3 of a run from week 20 is 20 + 3 - 1 = 22, and the season follows that week, not the step.
TEST(FinnKuttblokk, WeekCountsFromTheFirstWeekOfTheRun) {
  const std::vector<std::int32_t> T = {0, 13, 26, 39, 52};
  std::int32_t week = 0, prev = 0, q = 1;
  FinnKuttblokk(4, T, 20, 3, week, prev, Spesialsesong{}, q);
  EXPECT_EQ(week, 22);
  EXPECT_EQ(prev, 21);
  EXPECT_EQ(q, 2);
}

TEST(KuttSorteringsnokkel, NegatesBothPartsInto) {
  std::vector<double> v(5, 9.0);
  const std::vector<double> a = {1.5, -2.0};
  const std::vector<double> b = {0.0, 3.0, -4.25};
  KuttSorteringsnokkel(2, 3, v, a, b);
  EXPECT_EQ(v, (std::vector<double>{-1.5, 2.0, -0.0, -3.0, 4.25}));
  std::vector<double> w(2, 9.0);
  // With both counts zero the target stays untouched, even though a and b hold values.
  KuttSorteringsnokkel(0, 0, w, a, b);
  EXPECT_EQ(w, (std::vector<double>{9.0, 9.0}));
}

TEST(Stegkuttlager, BlocksByWeekAndLevel) {
  Stegkuttlager lager;
  lag_kuttlager(lager, 3, 2, 5, 4);
  ASSERT_NE(kuttblokk(lager, 3, 2), nullptr);
  EXPECT_EQ(kuttblokk(lager, 0, 1), nullptr);
  EXPECT_EQ(kuttblokk(lager, 4, 1), nullptr);
  EXPECT_EQ(kuttblokk(lager, 1, 3), nullptr);
  Kuttblokk& b = *kuttblokk(lager, 2, 2);
  EXPECT_EQ(b.kapasitet, 5);
  b.k(3, 5) = 7.0;
  EXPECT_EQ(b.kolonne(5)[2], 7.0);
  // Blocks lie level by level with the weeks running fastest: week 2 of level 2 is (2-1) x 3 +
  // (2-1) = 4.
  EXPECT_EQ(&b, &lager.blokker[static_cast<std::size_t>(1 * 3 + 1)]);
  EXPECT_EQ(lager.kuttliste.size(), 5u);
}

}  // namespace
}  // namespace vardolin
