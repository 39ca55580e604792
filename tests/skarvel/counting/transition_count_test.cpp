// Tests of the transition counting: rows from hand-counted moves, an empty
// first point (zero row) and an empty later point (copy of the row before),
// the report of failed corrections ("1 av 52"), a point-model failure in the
// target week, and the untouched extreme rows and last week. The point model
// and the correction are stand-ins that assign fixed points and leave or
// fail the correction, so each count can be checked by hand.
#include "skarvel/counting/transition_count.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// Fixed points per week (points[w][s], s = 0..S-1); the point value of
// point i is 100 w + i. The correction fails in the weeks listed.
struct StandIn {
  std::map<std::int32_t, std::vector<std::int32_t>> points;
  std::vector<std::int32_t> failing_weeks;
  std::int32_t failing_point_week = -1;
  std::vector<std::int32_t> corrected;  // weeks the correction saw, in order
  std::int32_t week = 0;

  TelleSteg steps() {
    TelleSteg s;
    s.punktmodell = [this](std::int32_t n, std::int32_t, std::int32_t S, std::span<const double> prices,
                           std::span<double> values, std::span<std::int32_t> point_of, bool flag) {
      EXPECT_TRUE(flag);
      const std::int32_t w = static_cast<std::int32_t>(prices[0]);  // price of scenario 1 = week
      if (w == failing_point_week) return 3;
      for (std::int32_t i = 1; i <= n; ++i) values[static_cast<std::size_t>(i)] = 100.0 * w + i;
      for (std::int32_t s2 = 0; s2 < S; ++s2) point_of[static_cast<std::size_t>(s2)] = points[w][static_cast<std::size_t>(s2)];
      return 0;
    };
    s.korriger = [this](std::int32_t, std::int32_t, std::span<const double> next_prices, std::span<const std::int32_t>,
                        std::span<const std::int32_t>, PArray<double, 2>&, std::span<const double>) {
      const std::int32_t w = static_cast<std::int32_t>(next_prices[0]) - 1;
      corrected.push_back(w);
      for (std::int32_t f : failing_weeks)
        if (f == w) return -22;
      return 0;
    };
    return s;
  }
};

struct Arrays {
  PArray<double, 2> prices;
  PArray<double, 2> values;
  PArray<double, 3> matrices;
  Arrays(std::int32_t S, std::int32_t n, std::int32_t js, std::int32_t jl) {
    prices.allocate_bounds({1, js}, {S, jl + 1});
    for (std::int32_t w = js; w <= jl + 1; ++w)
      for (std::int32_t s = 1; s <= S; ++s) prices(s, w) = w;
    values.allocate_bounds({0, js}, {n + 1, jl + 1});
    matrices.allocate_bounds({0, 0, js}, {n + 1, n + 1, jl + 1});
  }
};

TEST(TransitionCount, RowsFromCountedMovesAndEmptyPoints) {
  // Week 1: scenarios in points 2, 2, 3, 3, 3, 4 (point 1 empty).
  // Week 2: scenarios in points 1, 3, 1, 1, 4, 4 (points 2 empty).
  // Week 3: 1, 2, 3, 4, 4, 4.
  StandIn st;
  st.points[1] = {2, 2, 3, 3, 3, 4};
  st.points[2] = {1, 3, 1, 1, 4, 4};
  st.points[3] = {1, 2, 3, 4, 4, 4};
  Arrays a(6, 4, 1, 2);
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(TellOverganger(a.prices, 1, 2, 6, 4, 1, a.values, a.matrices, st.steps()), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  // Week 1 expected, rows 1..4 over columns 1..4 (hand-counted).
  const double w1[4][4] = {{0, 0, 0, 0},                 // empty first point: zero row
                           {0.5, 0, 0.5, 0},             // 2 -> 1, 2 -> 3
                           {2.0 / 3, 0, 0, 1.0 / 3},     // 3 -> 1, 1, 4
                           {0, 0, 0, 1}};                // 4 -> 4
  const double w2[4][4] = {{1.0 / 3, 0, 1.0 / 3, 1.0 / 3},  // 1 -> 1, 3, 4
                           {1.0 / 3, 0, 1.0 / 3, 1.0 / 3},  // empty: copy of row 1
                           {0, 1, 0, 0},                    // 3 -> 2
                           {0, 0, 0, 1}};                   // 4 -> 4, 4
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(a.matrices(i + 1, k + 1, 1), w1[i][k]) << i << k;
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(a.matrices(i + 1, k + 1, 2), w2[i][k]) << i << k;
  // Point values of every week, the target week included; extremes untouched.
  for (std::int32_t w = 1; w <= 3; ++w) {
    for (std::int32_t i = 1; i <= 4; ++i) EXPECT_DOUBLE_EQ(a.values(i, w), 100.0 * w + i);
    EXPECT_DOUBLE_EQ(a.values(0, w), 0.0);
    EXPECT_DOUBLE_EQ(a.values(5, w), 0.0);
  }
  for (std::int32_t w = 1; w <= 3; ++w)
    for (std::int32_t k = 0; k <= 5; ++k) {
      EXPECT_EQ(a.matrices(0, k, w), 0.0);
      EXPECT_EQ(a.matrices(5, k, w), 0.0);
      EXPECT_EQ(a.matrices(k, 0, w), 0.0);
      EXPECT_EQ(a.matrices(k, 5, w), 0.0);
      for (std::int32_t i = 0; i <= 5; ++i) EXPECT_EQ(a.matrices(i, k, 3), 0.0);  // last week untouched
    }
  EXPECT_EQ(st.corrected, (std::vector<std::int32_t>{1, 2}));
}

TEST(TransitionCount, OnePointGivesProbabilityOne) {
  StandIn st;
  for (std::int32_t w = 1; w <= 4; ++w) st.points[w] = {1, 1, 1};
  Arrays a(3, 1, 1, 3);
  ASSERT_EQ(TellOverganger(a.prices, 1, 3, 3, 1, 3, a.values, a.matrices, st.steps()), 0);
  for (std::int32_t w = 1; w <= 3; ++w) EXPECT_DOUBLE_EQ(a.matrices(1, 1, w), 1.0);
}

TEST(TransitionCount, FailedCorrectionsReportedOnce) {
  struct Case {
    std::vector<std::int32_t> failing;
    const char* line;
  };
  for (const Case& c : {Case{{}, nullptr}, Case{{17}, " i skarvel har returnert med feil for   1 av  52 uker."},
                        Case{{1, 2, 52}, " i skarvel har returnert med feil for   3 av  52 uker."}}) {
    StandIn st;
    for (std::int32_t w = 1; w <= 53; ++w) st.points[w] = {1, 2};
    st.failing_weeks = c.failing;
    Arrays a(2, 2, 1, 52);
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(TellOverganger(a.prices, 1, 52, 2, 2, 1, a.values, a.matrices, st.steps()), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    if (c.line == nullptr) {
      EXPECT_EQ(out, "");
      continue;
    }
    const std::string block = std::string("\n\n INFORMASJON:\n") +
                              " Optimeringsalgoritmen for korrigering av overgangssannsynligheter\n" + c.line +
                              "\n For disse ukene benyttes en approksimativ l|sning eller \n" +
                              " ukorrigerte sannsynligheter.\n\n\n";
    EXPECT_EQ(out, block);
  }
}

TEST(TransitionCount, PointModelFailureInTargetWeekCountsNothing) {
  StandIn st;
  for (std::int32_t w = 1; w <= 3; ++w) st.points[w] = {1, 2};
  st.failing_point_week = 3;
  Arrays a(2, 2, 1, 2);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(TellOverganger(a.prices, 1, 2, 2, 2, 1, a.values, a.matrices, st.steps()), 3);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(st.corrected.empty());
  EXPECT_DOUBLE_EQ(a.values(1, 2), 201.0);  // earlier weeks keep their point values
  for (double v : a.matrices) EXPECT_EQ(v, 0.0);
}

TEST(TransitionCount, EmptyPeriodRunsThePointModelOnly) {
  StandIn st;
  st.points[5] = {1, 2};
  Arrays a(2, 2, 5, 4);
  ASSERT_EQ(TellOverganger(a.prices, 5, 4, 2, 2, 1, a.values, a.matrices, st.steps()), 0);
  EXPECT_DOUBLE_EQ(a.values(2, 5), 502.0);
  EXPECT_TRUE(st.corrected.empty());
}

TEST(TransitionCount, RefusesArraysOfOtherBoundsAndBadPoints) {
  StandIn st;
  for (std::int32_t w = 1; w <= 3; ++w) st.points[w] = {1, 2};
  Arrays small(2, 1, 1, 2);  // room for one point only
  EXPECT_EQ(TellOverganger(small.prices, 1, 2, 2, 2, 1, small.values, small.matrices, st.steps()), 1);
  Arrays a(2, 2, 1, 2);
  st.points[2] = {1, 3};  // a point outside 1..n
  EXPECT_EQ(TellOverganger(a.prices, 1, 2, 2, 2, 1, a.values, a.matrices, st.steps()), 1);
  EXPECT_EQ(TellOverganger(a.prices, 1, 2, 2, 0, 1, a.values, a.matrices, st.steps()), 1);
}

}  // namespace
}  // namespace vardolin::test
