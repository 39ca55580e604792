// Tests of the station curves under revisions: the reduction rule on rising
// and falling curves, and week-dependent curves from revision entries
// (derived copies per run of weeks, overlapping entries, efficiency curves).
// Expected values are worked out by hand from the curve points.
#include "restrictions/weekcurves/week_capacity.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "restrictions/weekcurves/week_validity.hpp"

namespace vardolin {
namespace {

struct ReduceCase {
  const char* name;
  std::vector<float> p, q;
  float pmax, qmax, r;
  std::vector<float> p_after, q_after;
  float pmax_after, qmax_after;
};

class Reduce : public testing::TestWithParam<ReduceCase> {};

TEST_P(Reduce, MatchesHandWorkedCurve) {
  const ReduceCase& c = GetParam();
  std::vector<float> p = c.p, q = c.q;
  float pmax = c.pmax, qmax = c.qmax;
  ReduserPQKurve(static_cast<std::int32_t>(p.size()), p, q, c.r, qmax, pmax);
  EXPECT_FLOAT_EQ(pmax, c.pmax_after);
  EXPECT_FLOAT_EQ(qmax, c.qmax_after);
  for (std::size_t i = 0; i < p.size(); ++i) {
    EXPECT_FLOAT_EQ(p[i], c.p_after[i]) << i;
    EXPECT_FLOAT_EQ(q[i], c.q_after[i]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Curves, Reduce,
    testing::Values(
        // Rising: 70 MW lies on the segment 60..100 (slope 50/40): Q = 62.5.
        ReduceCase{"Rising", {20, 60, 100}, {20, 50, 100}, 100, 100, 30, {20, 60, 100}, {20, 50, 100}, 70, 62.5f},
        // QMax already lower than the interpolated discharge stays.
        ReduceCase{"RisingQMaxKept", {20, 60, 100}, {20, 50, 100}, 100, 40, 30, {20, 60, 100}, {20, 50, 100}, 70, 40},
        // Below the first point: on the line through the origin (20/20 x 10).
        ReduceCase{"BelowFirstPoint", {20, 60, 100}, {20, 50, 100}, 100, 100, 90, {20, 60, 100}, {20, 50, 100}, 10, 10},
        ReduceCase{"BelowMinimum", {20, 25}, {20, 30}, 25, 30, 30, {20, 25}, {20, 30}, 0.01f, 0},
        ReduceCase{"PMaxBelowMinimum", {0.005f}, {1}, 0.005f, 1, 0.5f, {0.005f}, {1}, 0, 0},
        ReduceCase{"TooSmallChangesNothing", {20, 60}, {20, 50}, 60, 50, 0.005f, {20, 60}, {20, 50}, 60, 50},
        // Falling after the peak 100: P = 70, Q on 50..100 = 60; the cut point
        // 3 becomes (70, 60) and point 4 (after the peak) is scaled 70/100.
        ReduceCase{"Falling", {10, 50, 100, 80}, {10, 40, 90, 120}, 100, 120, 30, {10, 50, 70, 56},
                   {10, 40, 60, 120}, 70, 120}),
    [](const testing::TestParamInfo<ReduceCase>& i) { return std::string(i.param.name); });

CalTables calendar52() {
  CalTables cal;
  cal.CAL_YEAR_INDEX.allocate({0}, {105});
  cal.CAL_YEAR_WEEKS.allocate_extents({2});
  for (int w = 0; w <= 104; ++w) cal.CAL_YEAR_INDEX(w) = w <= 52 ? 1 : 2;
  cal.CAL_YEAR_WEEKS(1) = 52;
  cal.CAL_YEAR_WEEKS(2) = 52;
  return cal;
}

PQKurve line_curve(std::int32_t module, std::int32_t a, std::int32_t b, float pmax) {
  PQKurve k;
  k.number = module;
  k.first_week = a;
  k.last_week = b;
  AllokerPQPunkter(k, 2);
  k.nPkt = 2;
  k.MW(1) = pmax / 2;
  k.M3s(1) = pmax / 2;
  k.MW(2) = pmax;
  k.M3s(2) = pmax;
  k.PMax = pmax;
  k.QMax = pmax;
  k.local_conv_ = 1.5f;
  FinnBestPunkt(k);
  return k;
}

// One module; curve 1 (PMax 100) weeks 1..30, curve 2 (PMax 80) from week 15;
// every week has its own map.
PQKurvesett station() {
  PQKurvesett s;
  UtvidPQKurver(s.Kurver, s.MaksIndeks, 3);
  s.Kurver[1] = line_curve(1, 1, 30, 100);
  s.Kurver[2] = line_curve(1, 15, 30, 80);
  s.AntKurver = 2;
  AllokerUkeliste(s.Uker, s.AntUker, 30);
  for (int w = 1; w <= 30; ++w) s.uke(w).Endring = -1;
  AllokerUkekart(s, 1, calendar52());
  return s;
}

TEST(BeregnUkekapasitet, ChangingCurveGivesOneDerivedCurvePerRun) {
  PQKurvesett s = station();
  std::vector<std::int32_t> mod = {1}, a = {10}, b = {20};
  std::vector<float> out = {30};
  BeregnUkekapasitet(s, 1, mod, a, b, out, 0, {}, {}, 9);
  ASSERT_EQ(s.AntKurver, 4);
  for (int w = 10; w <= 14; ++w) EXPECT_EQ(s.kurvekart(w)(1), 3);
  for (int w = 15; w <= 20; ++w) EXPECT_EQ(s.kurvekart(w)(1), 4);
  EXPECT_EQ(s.kurvekart(9)(1), 1);
  EXPECT_EQ(s.kurvekart(21)(1), 2);
  EXPECT_EQ(s.kurve(3).first_week, 10);
  EXPECT_EQ(s.kurve(3).last_week, 14);
  EXPECT_EQ(s.kurve(4).first_week, 15);
  EXPECT_EQ(s.kurve(4).last_week, 20);
  EXPECT_FLOAT_EQ(s.kurve(3).PMax, 70);
  EXPECT_FLOAT_EQ(s.kurve(4).PMax, 50);
  EXPECT_FLOAT_EQ(s.kurve(3).local_conv_, 1.5f);
  EXPECT_FLOAT_EQ(s.kurve(1).PMax, 100);  // the source is untouched
}

TEST(BeregnUkekapasitet, OverlappingEntriesAddUp) {
  PQKurvesett s = station();
  std::vector<std::int32_t> mod = {1, 1}, a = {5, 12}, b = {14, 16};
  std::vector<float> out = {10, 20};
  BeregnUkekapasitet(s, 2, mod, a, b, out, 0, {}, {}, 9);
  EXPECT_FLOAT_EQ(s.kurve(s.kurvekart(11)(1)).PMax, 90);
  EXPECT_FLOAT_EQ(s.kurve(s.kurvekart(12)(1)).PMax, 70);
  EXPECT_FLOAT_EQ(s.kurve(s.kurvekart(14)(1)).PMax, 70);
  EXPECT_FLOAT_EQ(s.kurve(s.kurvekart(15)(1)).PMax, 60);
  EXPECT_FLOAT_EQ(s.kurve(s.kurvekart(17)(1)).PMax, 80);
}

TEST(BeregnUkekapasitet, TinyEntryCopiesTheCurveUnchanged) {
  PQKurvesett s = station();
  std::vector<std::int32_t> mod = {1}, a = {3}, b = {4};
  std::vector<float> out = {0.005f};
  BeregnUkekapasitet(s, 1, mod, a, b, out, 0, {}, {}, 9);
  ASSERT_EQ(s.kurvekart(3)(1), 3);
  const PQKurve& k = s.kurve(3);
  EXPECT_FLOAT_EQ(k.PMax, 100);
  EXPECT_FLOAT_EQ(k.QMax, 100);
  EXPECT_EQ(k.nPkt, 2);
  EXPECT_FLOAT_EQ(k.MW(2), 100);
}

TEST(BeregnUkekapasitet, OwnEfficiencyCurveReplacesWholeEntryAndIsCleaned) {
  PQKurvesett s = station();
  // Curve slot of 9 points: 3 read points, the rest copies of point 3.
  std::vector<float> curves(18);
  const float p[] = {10, 30, 45}, q[] = {12, 30, 50};
  for (int i = 0; i < 9; ++i) {
    curves[static_cast<std::size_t>(i)] = p[std::min(i, 2)];
    curves[static_cast<std::size_t>(9 + i)] = q[std::min(i, 2)];
  }
  std::vector<std::int32_t> mod = {1}, a = {10}, b = {20}, owner = {1};
  std::vector<float> out = {30};
  BeregnUkekapasitet(s, 1, mod, a, b, out, 1, owner, curves, 9);
  ASSERT_EQ(s.AntKurver, 3);
  for (int w = 10; w <= 20; ++w) EXPECT_EQ(s.kurvekart(w)(1), 3);
  const PQKurve& k = s.kurve(3);
  EXPECT_EQ(k.nPkt, 3);
  EXPECT_FLOAT_EQ(k.PMax, 45);  // the MW out is not applied
  EXPECT_FLOAT_EQ(k.QMax, 50);
  EXPECT_EQ(k.iBest, 2);        // 30/30 beats 10/12 and 45/50
  EXPECT_EQ(k.first_week, 10);
  EXPECT_EQ(k.last_week, 20);
  EXPECT_FLOAT_EQ(k.local_conv_, 1.5f);
}

TEST(OppdaterPQKurve, EfficiencyCurveOrReductionInPlace) {
  std::vector<float> curves = {10, 30, 45, 12, 30, 50};
  std::vector<std::int32_t> count = {3}, owner = {2};
  PQKurve k = line_curve(2, 4, 9, 100);
  OppdaterPQKurve(k, 2, 30, count, 1, owner, curves, 3);
  EXPECT_EQ(k.nPkt, 3);
  EXPECT_FLOAT_EQ(k.PMax, 45);
  EXPECT_FLOAT_EQ(k.QMax, 50);
  EXPECT_EQ(k.first_week, 4);
  PQKurve other = line_curve(3, 4, 9, 100);
  OppdaterPQKurve(other, 3, 30, count, 1, owner, curves, 3);
  EXPECT_FLOAT_EQ(other.PMax, 70);
  EXPECT_FLOAT_EQ(other.QMax, 70);  // rising line: Q at 70 on the line 50..100
}

}  // namespace
}  // namespace vardolin
