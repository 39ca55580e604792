// Weekly breakpoint curves and production/discharge curves evaluated against
// values worked out by hand.
#include "hydro/curves/week_curves.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/pq_curve_builder.hpp"

namespace vardolin {
namespace {

struct WeekCase {
  const char* what;
  std::vector<std::int32_t> W;
  std::vector<float> Y;
  std::int32_t n;
  std::int32_t cycle;
  std::int32_t week;
  float expected;
};

TEST(HydroWeekCurves, BreakpointCurveValuesAgainstHandValues) {
  // Curve A: weeks 1 and 27 with 100 and 48 over 52 weeks; the line from
  // week 27 back to week 1 + 52 runs over 26 weeks too.
  const std::vector<std::int32_t> a_w{1, 27};
  const std::vector<float> a_y{100.0f, 48.0f};
  // Curve B: weeks 10, 20, 40 with 10, 30, 20.
  const std::vector<std::int32_t> b_w{10, 20, 40};
  const std::vector<float> b_y{10.0f, 30.0f, 20.0f};
  const std::vector<WeekCase> cases{
      {"one point is constant", {5}, {7.5f}, 1, 52, 40, 7.5f},
      {"no points keeps Y(1)", {5}, {3.0f}, 0, 52, 1, 3.0f},
      {"halfway on the interior segment", a_w, a_y, 2, 52, 14, 74.0f},
      {"halfway from week 27 to week 53", a_w, a_y, 2, 52, 40, 74.0f},
      {"first breakpoint", a_w, a_y, 2, 52, 1, 100.0f},
      {"last breakpoint", a_w, a_y, 2, 52, 27, 48.0f},
      {"interior breakpoint", b_w, b_y, 3, 52, 20, 30.0f},
      // 10 + (30 - 10) * 5 / 10
      {"interior linear", b_w, b_y, 3, 52, 15, 20.0f},
      // After: line from (40, 20) to (62, 10); week 51: 10 + 10 * 11 / 22.
      {"after the last breakpoint", b_w, b_y, 3, 52, 51, 15.0f},
      // Before: week 4 read at 56: 10 + 10 * 6 / 22.
      {"before the first breakpoint", b_w, b_y, 3, 52, 4, 10.0f + 10.0f * 6.0f / 22.0f},
      // A 52-week curve in a 104-week run: week 60 is week 8.
      // (week 8 lies before week 10 and is read at 8 + 52: 10 + 10 * 2 / 22).
      {"folded into the first year", b_w, b_y, 3, 104, 60, 10.0f + 10.0f * 2.0f / 22.0f},
      // A 104-week curve is not folded: week 95 lies after week 90, on the
      // line from (90, 20) to (104 + 10, 10): 10 + 10 * 19 / 24.
      {"long curve not folded", {10, 20, 40, 90}, {10, 30, 20, 20}, 4, 104, 95,
       10.0f + 10.0f * 19.0f / 24.0f},
      // A cycle shorter than the last breakpoint is raised by whole years:
      // C = 52 -> 104; week 5 is read at 5 + 104 on the line from (90, 20)
      // to (114, 10): 10 + 10 * 5 / 24.
      {"cycle raised to cover the curve", {10, 90}, {10, 20}, 2, 52, 5, 10.0f + 10.0f * 5.0f / 24.0f},
  };
  for (const WeekCase& c : cases) {
    EXPECT_FLOAT_EQ(UkekurveVerdi(c.week, c.W, c.Y, c.n, c.cycle), c.expected) << c.what;
  }
  const float week8 = UkekurveVerdi(8, b_w, b_y, 3, 104);
  EXPECT_EQ(UkekurveVerdi(60, b_w, b_y, 3, 104), week8);
}

TEST(HydroWeekCurves, ZeroWidthSegmentTakesItsEndValue) {
  // First breakpoint at week 0 and last at week 52 of a 52-week cycle: the
  // line from (52, 20) to (0 + 52, 10) has no width.
  const std::vector<std::int32_t> w{0, 52};
  const std::vector<float> y{10.0f, 20.0f};
  for (std::int32_t week : {0, 53}) {
    const float v = UkekurveVerdi(week, w, y, 2, 52);
    EXPECT_TRUE(std::isfinite(v)) << week;
    EXPECT_EQ(v, 10.0f) << week;
  }
  // A count beyond the lists is cut to them.
  EXPECT_EQ(UkekurveVerdi(26, w, y, 9, 52), 15.0f);
}

PQKurve pq(const std::vector<float>& mw, const std::vector<float>& m3s, std::int32_t best, float pmax) {
  return test::pq_curve(mw, m3s, best, pmax);
}

TEST(HydroWeekCurves, ProductionAndFactorAgainstHandValues) {
  // Points (10 MW, 10 m3/s), (25, 20), (45, 30), (50, 40); best point 3
  // (45/30 = 1.5). Slopes: 1.0 (origin), 1.5, 2.0, 0.5.
  const PQKurve k = pq({10, 25, 45, 50}, {10, 20, 30, 40}, 3, 50);
  struct Case {
    const char* what;
    float q, s;
    float production, factor;
  } cases[] = {
      {"first segment from the origin: best ratio beats slope 1", 5, 1, 5, 1.5f},
      {"at a point: its production, slope of the segment ending there", 20, 1, 25, 1.5f},
      {"second segment: slope 1.5 equals the best ratio", 15, 1, 17.5f, 1.5f},
      {"third segment ends at the best point: its slope 2", 25, 1, 35, 2.0f},
      {"fourth segment: slope 0.5 even though smaller", 35, 1, 47.5f, 0.5f},
      {"beyond the last point the last segment extends", 50, 1, 55, 0.5f},
      {"discharge 0: production 0, best ratio", 0, 1, 0, 1.5f},
      {"scale applied: 70 * 0.5 = 35", 70, 0.5f, 47.5f, 0.5f},
  };
  for (const Case& c : cases) {
    float p = -1, f = -1;
    PQProduksjon(k, c.q, c.s, p, f);
    EXPECT_FLOAT_EQ(p, c.production) << c.what;
    EXPECT_FLOAT_EQ(f, c.factor) << c.what;
  }
}

TEST(HydroWeekCurves, BestRatioLiftsOnlySegmentsBeforeTheBestPoint) {
  // Slopes: 1 (to 10), 3 (to 20), 1 (to 30), 0.5 (to 40); best point 3 with
  // ratio 50/30. Segment 2 has slope 3 > 5/3: slope; segment 1: ratio.
  const PQKurve k = pq({10, 40, 50, 55}, {10, 20, 30, 40}, 3, 55);
  float p = 0, f = 0;
  PQProduksjon(k, 15, 1, p, f);
  EXPECT_FLOAT_EQ(f, 3.0f);
  PQProduksjon(k, 5, 1, p, f);
  EXPECT_FLOAT_EQ(f, 50.0f / 30.0f);
  PQProduksjon(k, 25, 1, p, f);
  EXPECT_FLOAT_EQ(f, 1.0f);
  PQProduksjon(k, 35, 1, p, f);
  EXPECT_FLOAT_EQ(p, 52.5f);
  EXPECT_FLOAT_EQ(f, 0.5f);
}

TEST(HydroWeekCurves, StationsWithoutProductionAndOnePointCurves) {
  float p = -1, f = -1;
  PQProduksjon(pq({10, 25}, {10, 20}, 2, 0), 15, 1, p, f);
  EXPECT_EQ(p, 0.0f);
  EXPECT_EQ(f, 0.0f);
  PQProduksjon(pq({12}, {4}, 1, 12), 10, 1, p, f);
  EXPECT_FLOAT_EQ(p, 30.0f);
  EXPECT_FLOAT_EQ(f, 3.0f);
  PQProduksjon(pq({12}, {0}, 1, 12), 10, 1, p, f);
  EXPECT_EQ(p, 0.0f);
  EXPECT_EQ(f, 0.0f);
}

TEST(HydroWeekCurves, EqualDischargesGiveTheEndProductionNotADivisionByZero) {
  // The last two points share a discharge: beyond them the extended last
  // segment has no width.
  const PQKurve k = pq({10, 20, 30}, {10, 20, 20}, 2, 30);
  float p = 0, f = 0;
  PQProduksjon(k, 25, 1, p, f);
  EXPECT_EQ(p, 30.0f);
  EXPECT_EQ(f, 0.0f);
  // A best point at zero discharge gives ratio 0 at discharge 0.
  const PQKurve z = pq({0, 0}, {0, 0}, 2, 1);
  PQProduksjon(z, 0, 1, p, f);
  EXPECT_EQ(f, 0.0f);
}

}  // namespace
}  // namespace vardolin
