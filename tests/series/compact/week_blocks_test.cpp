// Week blocks and keyed values of result series: appending weeks to a
// change-point series, placing and collecting values through row maps or
// keys, and the hourly value list, each against hand-worked cases and the
// refusals that keep a short array from being read or written past.
#include "series/compact/week_blocks.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vardolin {
namespace {

TEST(WeekBlocks, WeeksAppendedToADailySeriesJoinAtEqualValues) {
  // Daily values (a = 24, n = 7): week 1 starts the series, week 2 begins at
  // the value week 1 ended with (its first point is dropped), week 3 not.
  std::vector<std::int32_t> s(8, -1);
  std::vector<float> v(8, -1.0F);
  std::int32_t m = 0;
  ASSERT_EQ(LeggTilUkeblokk(24, 7, std::vector<float>{1, 1, 2, 2, 2, 3, 3}, m, s, v, 1), 0);
  ASSERT_EQ(m, 3);
  ASSERT_EQ(LeggTilUkeblokk(24, 7, std::vector<float>{3, 3, 4, 4, 4, 4, 4}, m, s, v, 2), 0);
  ASSERT_EQ(m, 4);
  ASSERT_EQ(LeggTilUkeblokk(24, 7, std::vector<float>{5, 5, 5, 5, 5, 5, 5}, m, s, v, 3), 0);
  ASSERT_EQ(m, 5);
  EXPECT_EQ(std::vector<std::int32_t>(s.begin(), s.begin() + 5), (std::vector<std::int32_t>{1, 49, 121, 217, 337}));
  EXPECT_EQ(std::vector<float>(v.begin(), v.begin() + 5), (std::vector<float>{1, 2, 3, 4, 5}));

  // No room for week 4's two points: refused, series as it was.
  std::vector<float> next{6, 6, 6, 7, 7, 7, 7};
  std::vector<std::int32_t> s5(s.begin(), s.begin() + 6);
  std::vector<float> v5(v.begin(), v.begin() + 6);
  EXPECT_EQ(LeggTilUkeblokk(24, 7, next, m, s5, v5, 4), 1);
  EXPECT_EQ(m, 5);
  EXPECT_EQ(s5[5], -1);
}

TEST(WeekBlocks, BadBlocksAreRefused) {
  std::vector<std::int32_t> s(200);
  std::vector<float> v(200);
  std::vector<float> x(169, 1.0F);
  struct Case {
    const char* what;
    std::int32_t a, n, week;
  } cases[] = {{"no steps per value", 0, 7, 1}, {"empty block", 1, 0, 1}, {"more than a week", 1, 169, 1},
               {"week 0", 1, 7, 0}, {"block longer than x", 1, 170, 1}};
  for (const auto& c : cases) {
    std::int32_t m = 0;
    EXPECT_EQ(LeggTilUkeblokk(c.a, c.n, x, m, s, v, c.week), 1) << c.what;
    EXPECT_EQ(m, 0) << c.what;
  }
}

TEST(WeekBlocks, PlacesAWeekByStepsPerValue) {
  struct Case {
    std::int32_t a, n, week, start;
  } cases[] = {{24, 7, 2, 7}, {1, 3, 2, 168}, {168, 1, 3, 2}, {5, 2, 2, 33}};
  for (const auto& c : cases) {
    std::vector<float> dst(400, 0.0F);
    std::vector<float> src(static_cast<std::size_t>(c.n), 9.0F);
    ASSERT_EQ(PlasserUkeverdier(c.a, c.n, src, dst, c.week), 0) << c.a;
    EXPECT_EQ(dst[static_cast<std::size_t>(c.start)], 9.0F) << c.a;
    if (c.start > 0) {
      EXPECT_EQ(dst[static_cast<std::size_t>(c.start - 1)], 0.0F) << c.a;
    }
  }
  std::vector<float> small(8, 0.0F);
  EXPECT_EQ(PlasserUkeverdier(24, 7, std::vector<float>(7, 1.0F), small, 2), 1);
  EXPECT_EQ(small, std::vector<float>(8, 0.0F));
}

TEST(WeekBlocks, CollectsThroughARowMapOrCopiesAnEqualLayout) {
  const std::vector<std::int32_t> r{2, 1, 2};
  const std::vector<float> f{0.5F, 1.0F, 2.0F};
  const std::vector<float> x{10.0F, 20.0F, 30.0F};
  std::vector<float> y{1, 1, 1};
  ASSERT_EQ(AkkumulerEtterIndeks(3, r, f, x, y), 0);
  EXPECT_EQ(y, (std::vector<float>{11, 11, 41}));
  ASSERT_EQ(AkkumulerEtterIndeks(3, r, f, x, y, true), 0);
  EXPECT_EQ(y, (std::vector<float>{10, 20, 30}));
  ASSERT_EQ(HentEtterIndeks(3, r, x, y), 0);
  EXPECT_EQ(y, (std::vector<float>{20, 10, 20}));

  // A row outside x is refused before anything is touched.
  const std::vector<std::int32_t> bad{1, 4, 2};
  y = {1, 1, 1};
  EXPECT_EQ(AkkumulerEtterIndeks(3, bad, f, x, y), 1);
  EXPECT_EQ(HentEtterIndeks(3, bad, x, y), 1);
  EXPECT_EQ(HentEtterIndeks(4, r, x, y), 1);
  EXPECT_EQ(y, (std::vector<float>{1, 1, 1}));
}

TEST(WeekBlocks, HourlyValueListWithoutSteps) {
  // Hours 1-100 read row 1, hours 101-168 row 2.
  std::vector<std::int32_t> M(168, 1);
  for (int h = 100; h < 168; ++h) M[static_cast<std::size_t>(h)] = 2;
  std::vector<double> v(336, -1.0);
  std::int32_t m = -1;
  ASSERT_EQ(KomprimerTimeverdier(2, 2, M, std::vector<float>{5, 7, 5, 9}, m, v), 0);
  EXPECT_EQ(std::vector<double>(v.begin(), v.begin() + m), (std::vector<double>{5, 7, 5, 9}));
  ASSERT_EQ(KomprimerTimeverdier(2, 2, M, std::vector<float>{4, 4, 4, 4}, m, v), 0);
  EXPECT_EQ(m, 1);
  M[3] = 3;  // a row the week does not hold
  EXPECT_EQ(KomprimerTimeverdier(2, 2, M, std::vector<float>{4, 4, 4, 4}, m, v), 1);
  EXPECT_EQ(m, 0);
}

TEST(WeekBlocks, KeyedPointsAppendOnChange) {
  const std::vector<std::int32_t> keys{4, 7, 9};
  const std::vector<float> t{4.0F, 2.0F};
  std::vector<double> v(3, 0.0);
  std::vector<std::int32_t> s(3, 0);
  std::int32_t m = 0, q = 0;
  ASSERT_EQ(LeggTilNokkelpunkt(3, keys, 7, 1, std::vector<float>{1, 2, 3}, false, t, 1, m, v, s, q), 0);
  ASSERT_EQ(LeggTilNokkelpunkt(3, keys, 7, 1, std::vector<float>{1, 2, 3}, false, t, 5, m, v, s, q), 0);
  ASSERT_EQ(LeggTilNokkelpunkt(3, keys, 5, 1, std::vector<float>{1, 8, 3}, false, t, 6, m, v, s, q), 0);
  EXPECT_EQ(m, 1);  // same value, then an absent key: one point
  ASSERT_EQ(LeggTilNokkelpunkt(3, keys, 9, 2, std::vector<float>{1, 2, 3}, false, t, 7, m, v, s, q), 0);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(s[1], 7);
  EXPECT_EQ(v[1], 3.0);

  // Dividing: the value over t(p), and the previous last value over m - q.
  q = 0;
  ASSERT_EQ(LeggTilNokkelpunkt(3, keys, 4, 2, std::vector<float>{5, 0, 0}, true, t, 9, m, v, s, q), 0);
  EXPECT_EQ(m, 3);
  EXPECT_EQ(v[1], 1.5);  // 3 / (2 - 0)
  EXPECT_EQ(v[2], 2.5);  // 5 / t(2)
  EXPECT_EQ(q, 2);
  // Full output and a zero-hour divisor are refused.
  EXPECT_EQ(LeggTilNokkelpunkt(3, keys, 4, 2, std::vector<float>{1, 0, 0}, false, t, 10, m, v, s, q), 1);
  EXPECT_EQ(LeggTilNokkelpunkt(3, keys, 4, 1, std::vector<float>{1, 0, 0}, true, std::vector<float>{0.0F}, 10,
                               m, v, s, q),
            1);
  EXPECT_EQ(m, 3);
}

TEST(WeekBlocks, KeyedValuesOverTimeAndBlocks) {
  // R = 2 rows, C = 2 columns, 2 blocks; block 1 covers i = 1, block 2 the rest.
  const std::vector<std::int32_t> e{1, 3};
  const std::vector<std::int32_t> K{5, 6, 6, 5, /* block 2 */ 6, 5, 7, 7};
  const std::vector<float> X{1, 2, 3, 4, /* block 2 */ 10, 20, 30, 40};
  const std::vector<float> t{2.0F, 4.0F};
  std::vector<double> y(8, 0.0);
  std::int32_t length = -1;
  ASSERT_EQ(HentNokkelverdier(3, 2, t, 5, 2, e, K, X, std::vector<std::int32_t>{1, 2}, false, y, length), 0);
  // i = 1: block 1 column 1 row 1 (1), column 2 row 2 (4); i = 2, 3: block 2
  // column 1 row 2 (20), column 2 has no key 5.
  EXPECT_EQ(std::vector<double>(y.begin(), y.begin() + length), (std::vector<double>{1, 4, 20, 20}));
  ASSERT_EQ(HentNokkelverdier(0, 2, t, 6, 2, e, K, X, std::vector<std::int32_t>{2}, true, y, length), 0);
  EXPECT_EQ(std::vector<double>(y.begin(), y.begin() + length), (std::vector<double>{0.75}));  // 3 / t(2)

  struct Case {
    const char* what;
    std::vector<std::int32_t> columns;
    std::vector<float> t;
    std::size_t room;
  } cases[] = {{"column outside", {3}, t, 8}, {"zero hours", {1}, {0.0F, 4.0F}, 8}, {"no room", {1, 2}, t, 3}};
  for (const auto& c : cases) {
    std::vector<double> out(c.room, 0.0);
    EXPECT_EQ(HentNokkelverdier(3, 2, c.t, 5, 2, e, K, X, c.columns, true, out, length), 1) << c.what;
    EXPECT_EQ(length, 0) << c.what;
  }
  // Keys of only one block while the ends reach two: refused.
  EXPECT_EQ(HentNokkelverdier(3, 2, t, 5, 2, e, std::vector<std::int32_t>(K.begin(), K.begin() + 4), X,
                              std::vector<std::int32_t>{1}, false, y, length),
            1);
}

}  // namespace
}  // namespace vardolin
