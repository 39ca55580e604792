// Point model of a week: groupings worked out by hand for 1 to 4 points with
// and without the extreme groups (one skewed week where the redistribution
// moves a limit), the position search at both ends, an empty group taking
// the value below it, and a limit outside the prices failing with status 4.
#include "skarvel/pricemodel/point_model.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace vardolin {
namespace {

struct Grouping {
  const char* name;
  std::int32_t nppkt, mingrp;
  bool extremes;
  std::vector<double> prices;
  std::vector<double> values;         // expected point values 1..NPPKT
  std::vector<std::int32_t> points;   // expected point of every price
};

void PrintTo(const Grouping& g, std::ostream* os) { *os << g.name; }

class PointModelTable : public ::testing::TestWithParam<Grouping> {};

TEST_P(PointModelTable, GroupsAndValues) {
  const Grouping& g = GetParam();
  const auto N = static_cast<std::int32_t>(g.prices.size());
  std::vector<double> values(static_cast<std::size_t>(g.nppkt + 1), -99.0);
  std::vector<std::int32_t> points(g.prices.size(), 0);
  ASSERT_EQ(Punktmodell(g.nppkt, g.mingrp, N, g.prices, values, points, g.extremes), 0);
  for (std::int32_t k = 1; k <= g.nppkt; ++k) EXPECT_DOUBLE_EQ(values[static_cast<std::size_t>(k)], g.values[k - 1]) << k;
  EXPECT_EQ(values[0], -99.0);  // the slot below is not written
  EXPECT_EQ(points, g.points);
}

INSTANTIATE_TEST_SUITE_P(
    Weeks, PointModelTable,
    ::testing::Values(
        Grouping{"one_point", 1, 1, true, {3, 1, 2}, {2}, {1, 1, 1}},
        Grouping{"one_point_plain", 1, 1, false, {3, 1, 2}, {2}, {1, 1, 1}},
        // Two points: group 1 holds the positions below the mean's position.
        Grouping{"two_points", 2, 1, true, {5, 1, 4, 2, 3}, {1.5, 4}, {2, 1, 2, 1, 2}},
        Grouping{"two_points_plain", 2, 1, false, {5, 1, 4, 2, 3}, {1.5, 4}, {2, 1, 2, 1, 2}},
        Grouping{"two_prices", 2, 1, true, {7, 3}, {3, 7}, {2, 1}},
        // Three points: the MINGRP lowest and highest prices, the middle.
        Grouping{"three_extremes", 3, 2, true, {6, 1, 5, 2, 4, 3}, {1.5, 3.5, 5.5}, {3, 1, 3, 1, 2, 2}},
        Grouping{"three_plain", 3, 2, false, {6, 1, 5, 2, 4, 3}, {1.5, 3.5, 5.5}, {3, 1, 3, 1, 2, 2}},
        // Four points with extremes: two middle groups meeting at the mean.
        Grouping{"four_extremes", 4, 2, true, {8, 1, 7, 2, 6, 3, 5, 4}, {1.5, 3.5, 5.5, 7.5},
                 {4, 1, 4, 1, 3, 2, 3, 2}},
        // Four points without extremes on a skewed week: the middle groups
        // give limits 1, 2, 5, 6, 7 ({1}, {2,3,4}, {10}, {20}); the downward
        // move hands price 2 to group 1 and lowers the span measure from 2
        // to 1, the upward moves do not, so the limits end at 1, 3, 5, 6, 7.
        Grouping{"four_plain_skewed", 4, 1, false, {10, 1, 20, 3, 2, 4}, {1.5, 3.5, 10, 20}, {3, 1, 4, 2, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PointModel, PositionAtTheEnds) {
  std::vector<double> prices(10);
  std::iota(prices.begin(), prices.end(), 1.0);
  Prisgruppering g;
  g.N = 10;
  g.prices = prices;
  g.sort_index.resize(10);
  std::iota(g.sort_index.begin(), g.sort_index.end(), 1);
  EXPECT_EQ(SokPrisposisjon(g, 100.0), 9);  // above every price: N - 1 here
  EXPECT_EQ(SokPrisposisjon(g, -5.0), 1);
  EXPECT_EQ(SokPrisposisjon(g, 10.0), 9);  // hi is never tested once hi - lo <= 1
  EXPECT_EQ(SokPrisposisjon(g, 4.5), 5);
  g.N = 1;
  EXPECT_EQ(SokPrisposisjon(g, 100.0), 1);
}

TEST(PointModel, EmptyGroupTakesTheValueBelow) {
  // Three equal prices whose computed mean falls just below them: the mean's
  // position is 1, so group 1 is empty and takes slot 0 of the column.
  const std::vector<double> prices{0.7, 0.7, 0.7};
  ASSERT_LT((0.7 + 0.7 + 0.7) / 3.0, 0.7);
  std::vector<double> values{-3.0, 0.0, 0.0};
  std::vector<std::int32_t> points(3, 0);
  ASSERT_EQ(Punktmodell(2, 1, 3, prices, values, points, true), 0);
  EXPECT_EQ(values[1], -3.0);
  EXPECT_DOUBLE_EQ(values[2], 0.7);
  EXPECT_EQ(points, (std::vector<std::int32_t>{2, 2, 2}));
  EXPECT_EQ(punktmodell_last_limits(), (std::vector<std::int32_t>{1, 1, 4}));
}

TEST(PointModel, LimitOutsideThePricesGivesStatus4) {
  // Groups of at least 5 prices out of 4: the bottom extreme group would end
  // at position 6.
  const std::vector<double> prices{4, 3, 2, 1};
  std::vector<double> values{0.0, -1.0, -1.0, -1.0};
  std::vector<std::int32_t> points(4, 0);
  ::testing::internal::CaptureStdout();
  const int status = Punktmodell(3, 5, 4, prices, values, points, true);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 4);
  EXPECT_NE(out.find(" Feil i beregning av grupper i punktmodellen"), std::string::npos);
  EXPECT_EQ(values, (std::vector<double>{0.0, -1.0, -1.0, -1.0}));  // nothing written
  EXPECT_EQ(points, (std::vector<std::int32_t>(4, 0)));
}

TEST(PointModel, MostPricesBelowTheMean) {
  // 30 series, 4 points, groups of at least 7: 23 of the 30 prices lie below
  // the mean, so the upper middle group would reach past the top price
  // unless its lower end gives way.
  std::vector<double> prices;
  for (int k = 0; k < 23; ++k) prices.push_back(10.0 + k);
  for (int k = 0; k < 7; ++k) prices.push_back(100.0 + k);
  for (const bool extremes : {false, true}) {
    std::vector<double> values(5, 0.0);
    std::vector<std::int32_t> points(30, 0);
    ASSERT_EQ(Punktmodell(4, 7, 30, prices, values, points, extremes), 0) << extremes;
    std::vector<int> size(5, 0);
    for (std::int32_t p : points) {
      ASSERT_GE(p, 1);
      ASSERT_LE(p, 4);
      ++size[static_cast<std::size_t>(p)];
    }
    for (int g = 1; g <= 4; ++g) EXPECT_GE(size[static_cast<std::size_t>(g)], 7) << extremes << " group " << g;
    // The seven high prices make the top group.
    for (int k = 23; k < 30; ++k) EXPECT_EQ(points[static_cast<std::size_t>(k)], 4) << extremes;
  }
}

TEST(PointModel, EveryAcceptedPairBuildsAModel) {
  // Skewed weeks (a few prices far above or far below the rest) for every
  // number of points and least group size with points x group <= N.
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (const std::int32_t N : {7, 12, 20, 30, 31, 45}) {
    for (int week = 0; week < 6; ++week) {
      std::vector<double> prices;
      const int far = 1 + week % 4;
      for (int k = 0; k < N; ++k) prices.push_back(k < far ? (week % 2 ? 500.0 : -200.0) + u(gen) : 30.0 + 5.0 * u(gen));
      for (std::int32_t nppkt = 1; nppkt <= 7; ++nppkt)
        for (std::int32_t mingrp = 1; nppkt * mingrp <= N; ++mingrp)
          for (const bool extremes : {false, true}) {
            std::vector<double> values(static_cast<std::size_t>(nppkt + 1), 0.0);
            std::vector<std::int32_t> points(static_cast<std::size_t>(N), 0);
            EXPECT_EQ(Punktmodell(nppkt, mingrp, N, prices, values, points, extremes), 0)
                << "N " << N << " week " << week << " points " << nppkt << " group " << mingrp << " extremes "
                << extremes;
          }
    }
  }
}

}  // namespace
}  // namespace vardolin
