// Tests of the single steps of the point model on small hand-worked work
// records: the sort, the split around the mean, the limits (one to five
// points), the middle-group adjustments, the upper and lower fills, the
// donor test, the span and mark searches, one move series up and down, the
// redistribution and the point values.
#include "skarvel/pricemodel/point_model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin {
namespace {

// A work record over `prices` (kept alive by the caller), sorted, with the
// given limits 1..NPPKT+1 (empty: all zero).
Prisgruppering record(const std::vector<double>& prices, std::int32_t NPPKT, std::int32_t MINGRP,
                      const std::vector<std::int32_t>& limits = {}) {
  Prisgruppering r;
  r.N = static_cast<std::int32_t>(prices.size());
  r.prices = prices;
  r.NPPKT = NPPKT;
  r.MINGRP = MINGRP;
  r.sort_index.assign(std::max<std::size_t>(prices.size(), 1), 0);
  r.limits.assign(static_cast<std::size_t>(NPPKT + 2), 0);
  for (std::size_t g = 0; g < limits.size(); ++g) r.limits[g + 1] = limits[g];
  EXPECT_EQ(SorterPunktpriser(r), 0);
  return r;
}

std::vector<std::int32_t> limits_of(const Prisgruppering& r) { return {r.limits.begin() + 1, r.limits.end()}; }

std::vector<double> one_to(int n) {
  std::vector<double> p;
  for (int k = 1; k <= n; ++k) p.push_back(k);
  return p;
}

TEST(PointSteps, SortOrdersTheIndexAscending) {
  const std::vector<double> prices{5, 1, 3};
  const Prisgruppering r = record(prices, 1, 1);
  EXPECT_EQ(r.sort_index, (std::vector<std::int32_t>{2, 3, 1}));
  EXPECT_EQ(r.P(1), 1);
  EXPECT_EQ(r.P(3), 5);
}

TEST(PointSteps, SplitAroundTheMean) {
  const std::vector<double> skewed{1, 1, 1, 1, 1, 1, 1, 1, 1, 100};
  const struct {
    const char* name;
    std::vector<double> prices;
    std::int32_t NPPKT, MINGRP;
    bool extremes;
    double Pmean;
    std::int32_t below, above, M, U, L;
  } cases[] = {
      // Mean 5.5 sits at position 6: five prices on each side.
      {"ten_five_points", one_to(10), 5, 2, true, 5.5, 5, 5, 1, 1, 1},
      // Even point count: two middle groups and, with extremes, none else.
      {"eight_four_points", one_to(8), 4, 2, true, 4.5, 4, 4, 2, 0, 0},
      // Mean 10.9 above nine equal prices: the position search stops at 9,
      // so two prices count as at or above the mean and the three upper
      // groups become two (the lower side takes four).
      {"skewed", skewed, 7, 1, false, 10.9, 8, 2, 1, 2, 4},
  };
  for (const auto& c : cases) {
    Prisgruppering r = record(c.prices, c.NPPKT, c.MINGRP);
    EXPECT_EQ(DelOverUnderMiddel(r, c.extremes), 0) << c.name;
    EXPECT_DOUBLE_EQ(r.Pmean, c.Pmean) << c.name;
    EXPECT_EQ(r.count_below, c.below) << c.name;
    EXPECT_EQ(r.count_at_or_above, c.above) << c.name;
    EXPECT_EQ(r.middle_groups, c.M) << c.name;
    EXPECT_EQ(r.upper_groups, c.U) << c.name;
    EXPECT_EQ(r.lower_groups, c.L) << c.name;
  }
}

TEST(PointSteps, GroupLimits) {
  const struct {
    const char* name;
    std::vector<double> prices;
    std::int32_t NPPKT, MINGRP;
    bool extremes;
    int status;
    std::vector<std::int32_t> limits;
  } cases[] = {
      {"one_point", {3, 1, 2}, 1, 1, true, 0, {1, 4}},
      // Limit 2 at the position of the mean 3.
      {"two_points", {5, 1, 4, 2, 3}, 2, 1, true, 0, {1, 3, 6}},
      {"two_prices", {7, 3}, 2, 1, true, 0, {1, 2, 3}},
      {"one_price", {7}, 2, 1, true, kPunktInndatafeil, {1, 0, 2}},
      // The two extreme groups of MINGRP prices, the rest in the middle; the
      // one considered group leaves the redistribution nothing to move.
      {"three_extremes", one_to(10), 3, 2, true, 0, {1, 3, 9, 11}},
      // Middle group: range 2..8 over three groups, width 2, half 1 around
      // 5.5 gives positions 5 and 7; one lower and one upper group of two.
      {"five_extremes", one_to(10), 5, 2, true, 0, {1, 3, 5, 7, 9, 11}},
  };
  for (const auto& c : cases) {
    Prisgruppering r = record(c.prices, c.NPPKT, c.MINGRP);
    ASSERT_EQ(DelOverUnderMiddel(r, c.extremes), 0) << c.name;
    testing::internal::CaptureStdout();
    EXPECT_EQ(BeregnGruppegrenser(r, c.extremes), c.status) << c.name;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(limits_of(r), c.limits) << c.name;
    EXPECT_EQ(out.find("Feil i inndata") != std::string::npos, c.status == kPunktInndatafeil) << c.name;
  }
}

TEST(PointSteps, MiddleAndFillsWithoutExtremes) {
  // Five points over 1..10, MINGRP 1: range 1..10 over five groups, width
  // 1.8, half 0.9 around 5.5 places the middle group at positions 5..6.
  const std::vector<double> prices = one_to(10);
  Prisgruppering r = record(prices, 5, 1, {1, 0, 0, 0, 0, 11});
  ASSERT_EQ(DelOverUnderMiddel(r, false), 0);
  ASSERT_EQ(r.upper_groups, 2);
  ASSERT_EQ(r.lower_groups, 2);
  MidtGrupper(r, false);
  EXPECT_EQ(limits_of(r), (std::vector<std::int32_t>{1, 0, 5, 7, 0, 11}));
  // Upper fill: from 6 to 10 in steps of 2; 8 sits at position 8 and closes
  // the group below it, so the next group starts at 9.
  OvreGrupper(r, false);
  EXPECT_EQ(limits_of(r), (std::vector<std::int32_t>{1, 0, 5, 7, 9, 11}));
  // Lower fill: from 5 down to 1 in steps of 2; 3 at position 3 opens the
  // group above it.
  NedreGrupper(r, false);
  EXPECT_EQ(limits_of(r), (std::vector<std::int32_t>{1, 3, 5, 7, 9, 11}));
}

TEST(PointSteps, LowerFillWidensAShortGroup) {
  // Four points without extremes over 1..8 and 100, MINGRP 2, the middle
  // groups given at 5, 7 and 9 (lower group count 2 for the test): the
  // threshold 1 + (5-1)/2 = 3 would open a group at position 3 and leave
  // two prices; with next = 5 that is enough, so the limit stays 3.
  const std::vector<double> prices{1, 2, 3, 4, 5, 6, 7, 8, 100};
  Prisgruppering r = record(prices, 4, 2, {1, 0, 5, 7, 10});
  r.lower_groups = 2;
  r.middle_groups = 2;
  NedreGrupper(r, false);
  EXPECT_EQ(r.limits[2], 3);
  // With MINGRP 3 the group 3..4 is too short: the limit moves to 5 - 3 = 2.
  Prisgruppering s = record(prices, 4, 3, {1, 0, 5, 7, 10});
  s.lower_groups = 2;
  s.middle_groups = 2;
  NedreGrupper(s, false);
  EXPECT_EQ(s.limits[2], 2);
}

TEST(PointSteps, MiddleAdjustments) {
  const std::vector<double> prices = one_to(10);
  Prisgruppering r = record(prices, 5, 2);
  // Upper reserve: fewer than Rhi prices from jhi up pushes it down.
  std::int32_t jhi = 9;
  EXPECT_TRUE(HoldOvreGrense(r, 3, jhi));
  EXPECT_EQ(jhi, 8);
  EXPECT_FALSE(HoldOvreGrense(r, 3, jhi));
  EXPECT_EQ(jhi, 8);
  // Lower reserve.
  std::int32_t jlo = 2;
  EXPECT_TRUE(HoldNedreGrense(3, jlo));
  EXPECT_EQ(jlo, 4);
  jlo = 3;
  EXPECT_FALSE(HoldNedreGrense(3, jlo));
  EXPECT_EQ(jlo, 3);

  const struct {
    std::int32_t M;
    bool pushed;
    std::int32_t Rhi;             // prices the groups above the middle need
    std::int32_t jlo, jmid, jhi;  // in
    std::int32_t lo, mid, hi;     // out
  } cases[] = {
      {1, true, 0, 5, 0, 6, 4, 0, 6},   // pushed: the lower end moves down
      {1, false, 0, 5, 0, 6, 5, 0, 7},  // otherwise the upper end moves up
      {1, false, 0, 5, 0, 7, 5, 0, 7},  // two prices already: unchanged
      {2, false, 0, 3, 4, 5, 3, 5, 6},  // upper group first, then the lower one
      {2, true, 0, 3, 4, 5, 1, 3, 5},
      {1, false, 3, 7, 0, 8, 6, 0, 8},  // the top cannot rise past 8: the lower end moves down
      {2, false, 2, 6, 7, 8, 5, 7, 9},  // jhi rises to its cap 9, jmid is held at 7
  };
  for (const auto& c : cases) {
    r.middle_groups = c.M;
    std::int32_t lo = c.jlo, mid = c.jmid, hi = c.jhi;
    HoldMidtStorrelse(r, c.pushed, c.Rhi, lo, mid, hi);
    EXPECT_EQ(lo, c.lo) << c.M << c.pushed << c.jlo << c.jhi;
    EXPECT_EQ(mid, c.mid) << c.M << c.pushed << c.jlo << c.jhi;
    EXPECT_EQ(hi, c.hi) << c.M << c.pushed << c.jlo << c.jhi;
  }
}

TEST(PointSteps, DonorSpansAndMarks) {
  const std::vector<double> prices{20, 1, 10, 3, 2, 4};  // sorted 1 2 3 4 10 20
  // Three groups of two: spans 1, 1 and 10, every group a donor.
  Prisgruppering r = record(prices, 3, 1, {1, 3, 5, 7});
  EXPECT_TRUE(HarGiverGruppe(r));
  std::vector<double> spans;
  std::int32_t kmax = -1, kmin = -1;
  double S = -1;
  GruppeBredder(r, false, true, spans, kmax, S, kmin);
  EXPECT_EQ(spans, (std::vector<double>{0, 1, 1, 10, 0}));
  EXPECT_EQ(kmax, 3);
  EXPECT_EQ(S, 10);
  EXPECT_EQ(kmin, 0);  // nothing above the top group
  GruppeBredder(r, false, false, spans, kmax, S, kmin);
  EXPECT_EQ(kmin, 1);  // first of the two equal narrowest below
  EXPECT_TRUE(MerkMottakere(r, false, true, spans, S));
  // With MINGRP 2 no group is a donor: no widest donor either.
  Prisgruppering none = record(prices, 3, 2, {1, 3, 5, 7});
  EXPECT_FALSE(HarGiverGruppe(none));
  GruppeBredder(none, false, true, spans, kmax, S, kmin);
  EXPECT_EQ(kmax, 0);
  EXPECT_EQ(kmin, 0);

  // Only the top group (positions 3..6, span 17) is a donor: scanning up,
  // the receivers come before it; scanning down, after it.
  Prisgruppering top = record(prices, 3, 1, {1, 2, 3, 7});
  GruppeBredder(top, false, true, spans, kmax, S, kmin);
  EXPECT_EQ(spans, (std::vector<double>{0, 0, 0, 17, 0}));
  EXPECT_EQ(kmax, 3);
  EXPECT_FALSE(MerkMottakere(top, false, true, spans, S));
  EXPECT_TRUE(MerkMottakere(top, false, false, spans, S));

  // With extremes the outer groups are not considered: groups 2 and 3 of
  // four over the positions 2..3 and 4..5.
  Prisgruppering ext = record(prices, 4, 1, {1, 2, 4, 6, 7});
  GruppeBredder(ext, true, false, spans, kmax, S, kmin);
  EXPECT_EQ(spans, (std::vector<double>{0, 0, 1, 6, 0, 0}));
  EXPECT_EQ(kmax, 3);
  EXPECT_EQ(kmin, 2);
}

TEST(PointSteps, MoveSeries) {
  // Two groups over 1..6, MINGRP 1.
  const std::vector<double> prices = one_to(6);
  const struct {
    bool up;
    std::vector<std::int32_t> from, to;
  } cases[] = {
      // Spans 3 and 1: the top price of group 1 moves up; spans 2 and 2
      // end the series.
      {true, {1, 5, 7}, {1, 4, 7}},
      // Spans 1 and 3: the lowest price of group 2 moves down.
      {false, {1, 3, 7}, {1, 4, 7}},
      // The widest donor is the bottom group: nothing below it.
      {false, {1, 5, 7}, {1, 5, 7}},
      // Even spans: one move is made, the series ends at once and the
      // moved limits stay (no better state was kept).
      {true, {1, 4, 7}, {1, 3, 7}},
  };
  for (const auto& c : cases) {
    Prisgruppering r = record(prices, 2, 1, c.from);
    FlyttGrenser(r, false, c.up);
    EXPECT_EQ(limits_of(r), c.to) << c.up << " " << c.from[1];
  }
}

TEST(PointSteps, Redistribution) {
  // From spans 3 and 1 (measure 2): the upward series evens them (measure
  // 0) and is kept; the downward series finds nothing; in cycle 2 the
  // upward move makes the measure 2 again, is undone, and the
  // redistribution ends.
  const std::vector<double> prices = one_to(6);
  Prisgruppering r = record(prices, 2, 1, {1, 5, 7});
  EXPECT_EQ(OmfordelGrupper(r, false), 0);
  EXPECT_EQ(limits_of(r), (std::vector<std::int32_t>{1, 4, 7}));
  // A single price: cycle 2 passes N = 1 and gives status 4.
  const std::vector<double> one{5};
  Prisgruppering s = record(one, 1, 0, {1, 2});
  EXPECT_EQ(OmfordelGrupper(s, false), 4);
}

TEST(PointSteps, PointValues) {
  const std::vector<double> prices{4, 1, 3, 2};
  const struct {
    std::vector<std::int32_t> limits;
    std::vector<double> values;  // slots 0..3
    std::vector<std::int32_t> points;
  } cases[] = {
      // Group 2 empty: it takes the value of group 1.
      {{1, 3, 3, 5}, {-7, 1.5, 1.5, 3.5}, {3, 1, 3, 1}},
      // Group 1 empty: it takes the caller's slot below.
      {{1, 1, 3, 5}, {-7, -7, 1.5, 3.5}, {3, 2, 3, 2}},
      {{1, 2, 4, 5}, {-7, 1, 2.5, 4}, {3, 1, 2, 2}},
      // Group 2's limits cross (3 to 2): it takes the value of group 1,
      // and group 3 takes positions 2 to 4, the second again.
      {{1, 3, 2, 5}, {-7, 1.5, 1.5, 3}, {3, 1, 3, 3}},
      // Group 1's limits cross: it takes the caller's slot below.
      {{2, 1, 3, 5}, {-7, -7, 1.5, 3.5}, {3, 2, 3, 2}},
  };
  for (const auto& c : cases) {
    const Prisgruppering r = record(prices, 3, 1, c.limits);
    std::vector<double> values{-7, 0, 0, 0};
    std::vector<std::int32_t> points(4, 0);
    SettPunktverdier(r, values, points);
    EXPECT_EQ(values, c.values) << c.limits[1];
    EXPECT_EQ(points, c.points) << c.limits[1];
  }
}

}  // namespace
}  // namespace vardolin
