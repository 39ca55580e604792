// Tests of the per-module routines: the concave week hull of a PQ curve,
// the weekly water routing on a three-module chain, the minimum cap with
// margin, the accumulation along discharge chains (and its cycle check),
// flag copies and masks, and the week's restriction values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/modules/module_routines.hpp"
#include "stage/stage_fixture.hpp"

namespace vardolin::test {
namespace {

struct HullCase {
  const char* name;
  PQKurve source;
  std::vector<std::pair<float, float>> expected;  // (discharge, production)
  float local_conv;
  float pmax;
};

TEST(StageHull, ConcaveHullFromTheBestPoint) {
  std::vector<HullCase> cases;
  // Rising with falling slopes from the best point (2): all points from it on.
  cases.push_back({"rising", curve({{10, 5}, {20, 12}, {30, 17}, {40, 20}}, 2), {{20, 12}, {30, 17}, {40, 20}},
                   12.0F / 20.0F / 3.6F, 20.0F});
  // Point 3 lies under the chord from 2 to 4 and is dropped.
  cases.push_back({"non-concave", curve({{10, 5}, {20, 12}, {30, 14}, {40, 22}}, 2), {{20, 12}, {40, 22}},
                   12.0F / 20.0F / 3.6F, 22.0F});
  // Flat after the best point: equal slopes take the lower point first.
  cases.push_back({"flat", curve({{10, 5}, {20, 10}, {30, 10}, {40, 10}}, 2), {{20, 10}, {30, 10}, {40, 10}},
                   10.0F / 20.0F / 3.6F, 10.0F});
  // Equal slopes to 2 and 3 from 1: 2 is taken, then 3 from there.
  cases.push_back({"tie", curve({{10, 5}, {20, 10}, {30, 15}, {40, 18}}, 1),
                   {{10, 5}, {20, 10}, {30, 15}, {40, 18}}, 5.0F / 10.0F / 3.6F, 18.0F});
  // No discharge: one point at the best point.
  cases.push_back({"no discharge", curve({{10, 5}, {20, 12}, {30, 17}}, 2, 17.0F, 0.0F), {{20, 12}},
                   12.0F / 20.0F / 3.6F, 17.0F});
  // No power (discharge above the threshold): zero power at the last discharge.
  cases.push_back({"no power", curve({{10, 5}, {20, 12}, {30, 17}}, 2, 0.0F, 30.0F), {{30, 0}}, 0.5F, 0.0F});
  // One point.
  cases.push_back({"one point", curve({{8, 6}}, 1), {{8, 6}}, 6.0F / 8.0F / 3.6F, 6.0F});
  for (HullCase& c : cases) {
    SCOPED_TRACE(c.name);
    PQKurve w;
    LagUkekurve(&c.source, w);
    ASSERT_EQ(w.nPkt, static_cast<std::int32_t>(c.expected.size()));
    for (std::int32_t i = 1; i <= w.nPkt; ++i) {
      EXPECT_EQ(w.M3s(i), c.expected[static_cast<std::size_t>(i - 1)].first) << i;
      EXPECT_EQ(w.MW(i), c.expected[static_cast<std::size_t>(i - 1)].second) << i;
    }
    EXPECT_FLOAT_EQ(w.local_conv_, c.local_conv);
    EXPECT_EQ(w.PMax, c.pmax);
    EXPECT_EQ(w.QMax, c.source.QMax);
  }
}

TEST(StageHull, MissingCurveGivesNoPoints) {
  PQKurve w = curve({{10, 5}}, 1);
  LagUkekurve(nullptr, w);
  EXPECT_EQ(w.nPkt, 0);
  EXPECT_EQ(w.QMax, 0.0F);
  EXPECT_EQ(w.PMax, 0.0F);
}

// The chain 1 -> 2 -> 3 (discharge and bypass), module 2 with a minimum
// discharge of 12 that the week's water cannot meet.
struct Chain {
  std::vector<float> reg{10, 2, 1}, unreg{0, 0, 0}, qmax{20, 20, 20}, qmin{0, 12, 0}, fmin{0, 0, 3};
  std::vector<std::int32_t> links{2, 3, 0, 2, 3, 0};
  std::vector<float> upper{100, 50, 30}, volume{95, 10, 29}, lower{0, 0, 25}, surplus{-1, -1, -1};
  Rutingsarbeid work;
  void run() {
    NullstillArbeidstabell(1, 3, reg, unreg, qmax, qmin, fmin, 3, links, surplus, upper, volume, volume, lower, work);
  }
};

TEST(StageRouting, MinimumThatCannotBeMetOnAChain) {
  // Module 1 stores 5 (room 5) and sends 5 on; module 2 holds 2 + 5 = 7 of the
  // 12 it must release, releases all 7 and stores nothing; module 3 gets 1 + 7,
  // serves its bypass of 3 and can store only 1 of the remaining 5.
  Chain c;
  c.run();
  EXPECT_EQ(c.surplus, (std::vector<float>{5, 0, 1}));
  // The caller's arrays are untouched when no unregulated inflow is too large.
  EXPECT_EQ(c.reg, (std::vector<float>{10, 2, 1}));
  EXPECT_EQ(c.fmin, (std::vector<float>{0, 0, 3}));
}

TEST(StageRouting, UnregulatedInflowAboveTheCapacity) {
  // 25 unregulated into module 1 with capacity 20: 5 moves into regulated
  // inflow and minimum bypass of the caller; 20 is released to module 2 and
  // 5 bypassed to it; module 1's room (5) takes 5 of its 10.
  Chain c;
  c.unreg[0] = 25;
  c.run();
  EXPECT_EQ(c.reg[0], 15.0F);
  EXPECT_EQ(c.fmin[0], 5.0F);
  EXPECT_EQ(c.unreg[0], 20.0F);
  EXPECT_EQ(c.surplus, (std::vector<float>{5, 15, 1}));
  for (std::size_t k = 0; k < 3; ++k) EXPECT_LE(c.surplus[k], c.upper[k] - c.volume[k]);
}

TEST(StageMargin, CapsWithAndWithoutMargin) {
  struct Case {
    float margin, limit, value;
    std::int32_t kind;
    float expected;
  };
  const float top = 10.0F - 0.001F + 1.0F;
  for (const Case& c : std::vector<Case>{{0.0005F, 10, 12, 0, 10},  // small margin: on the limit
                                         {1.0F, 10, 12, 1, top},    // margin: limit - 0.001 + margin
                                         {1.0F, 10, 10.5F, 0, 10.5F},  // between limit and limit + margin
                                         {0.001F, 10, 12, 0, 10.0F - 0.001F + 0.001F},
                                         {1.0F, 10, 12, 2, 12},     // kind 2: never changed
                                         {1.0F, 10, 9, 0, 9}}) {    // below the limit
    std::vector<float> margin{c.margin}, limit{c.limit}, value{c.value};
    std::vector<std::int32_t> kind{c.kind};
    BegrensMedMargin(1, 1, margin, limit, value, kind);
    EXPECT_EQ(value[0], c.expected) << c.margin << " " << c.value << " " << c.kind;
  }
}

TEST(StageAccumulation, SumsAlongTheChainAndRefusesCycles) {
  const std::vector<float> v{1, 2, 4, 8};
  std::vector<float> sum(4, -1);
  ASSERT_EQ(SummerOppstroms(1, 4, std::vector<std::int32_t>{0, 0, 0, 0}, v, sum), 0);
  EXPECT_EQ(sum, v);
  ASSERT_EQ(SummerOppstroms(1, 4, std::vector<std::int32_t>{3, 3, 4, 0}, v, sum), 0);
  EXPECT_EQ(sum, (std::vector<float>{13, 14, 12, 8}));
  ::testing::internal::CaptureStdout();
  const int status = SummerOppstroms(1, 4, std::vector<std::int32_t>{2, 3, 1, 0}, v, sum);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, " Discharge links form a cycle at module: 1\n");
}

TEST(StageEnergyValues, PumpAtItsLowerModuleRedirectsTheChain) {
  std::vector<PQKurve> curves(3);
  for (std::size_t k = 0; k < 3; ++k) curves[k].local_conv_ = 1.0F + static_cast<float>(k);
  const std::vector<std::int32_t> topology{3, 3, 0};
  // Pump 1: own 1, upper 2, lower 1 (redirects); pump 2: own 3, upper 2, lower 1 (does not).
  const std::vector<std::int32_t> pumps{1, 2, 1, 3, 2, 1};
  const std::vector<float> factor{0.25F, 9.0F}, scale{2.0F, -1.0F, 0.5F};
  std::vector<float> energy(3);
  std::vector<std::int32_t> link(3);
  SkalerModulverdier(1, 3, 2, curves, topology, pumps, factor, energy, link, true, scale);
  EXPECT_EQ(energy, (std::vector<float>{-0.25F, 0.0F, 1.5F}));
  EXPECT_EQ(link, (std::vector<std::int32_t>{2, 3, 0}));
}

TEST(StageFlags, CopyClearsSmallEqualLinksAndMasks) {
  // Modules 1 and 2 have equal links: 1 ends the chain with a small value, 2
  // lies within 0.01 of its receiver 3; module 3's links differ.
  const std::vector<std::int32_t> source{1, 1, 1}, links{0, 3, 0, 0, 3, 2};
  const std::vector<float> value{0.005F, 5.005F, 5.0F};
  std::vector<std::int32_t> target(3, 7);
  KopierModulomraade(1, 3, 3, source, value, links, target, false);
  EXPECT_EQ(target, (std::vector<std::int32_t>{0, 0, 1}));
  KopierModulomraade(1, 3, 3, source, value, links, target, true);
  EXPECT_EQ(target, (std::vector<std::int32_t>{1, 1, 1}));
  std::vector<std::int32_t> m1(3), m2(3), m3(3);
  LagModulmaske(1, 3, std::vector<std::int32_t>{0, 1, 2}, std::vector<std::int32_t>{-1, 0, 5},
                std::vector<std::int32_t>{1, 1, 0}, m1, m2, m3);
  EXPECT_EQ(m1, (std::vector<std::int32_t>{0, -1, -1}));
  EXPECT_EQ(m2, (std::vector<std::int32_t>{0, 0, -1}));
  EXPECT_EQ(m3, (std::vector<std::int32_t>{-1, -1, 0}));
}

TEST(StageWeekRestrictions, SlotsInTypeOrderFoldedWeekAndCurves) {
  Vassdragsmodell m;
  model(m, 2, 1, {curve({{10, 5}, {20, 12}, {30, 14}, {40, 22}}, 2)});  // module 2 has no curve
  for (std::int32_t k = 1; k <= 2; ++k)
    for (std::int32_t s = 1; s <= 8; ++s) slot(m.DynRestriksjon, 3, k, s) = static_cast<float>(10 * k + s);
  pump_value(m.DynRestriksjon, 2, 3, 1, 1) = 71.0F;
  pump_value(m.DynRestriksjon, 2, 3, 1, 2) = 72.0F;
  m.PQKurvesett.Ukekart = &m.PQKurvesett.kurvekart(3);
  std::vector<std::vector<float>> l(9, std::vector<float>(2, -1.0F));
  l[7].resize(1);
  l[8].resize(1);
  UkeRestriksjonslister lists{l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8]};
  std::vector<PQKurve> week(2);
  // Week 55 lies behind the window and folds back to week 3.
  FyllUkeRestriksjoner(m.PQKurvesett, m.DynRestriksjon, 55, 1, 2, lists, 2, 1, week);
  const std::vector<std::int32_t> slot_of_list{1, 2, 3, 5, 6, 7, 8};
  for (std::size_t i = 0; i < 7; ++i)
    for (std::int32_t k = 1; k <= 2; ++k)
      EXPECT_EQ(l[i][static_cast<std::size_t>(k - 1)], static_cast<float>(10 * k + slot_of_list[i])) << i << " " << k;
  EXPECT_EQ(l[7][0], 71.0F);
  EXPECT_EQ(l[8][0], 72.0F);
  EXPECT_EQ(week[0].nPkt, 2);
  EXPECT_EQ(week[0].M3s(2), 40.0F);
  EXPECT_EQ(week[1].nPkt, 0);
  // The same step with an explicit curve index.
  std::vector<PQKurve> again(2);
  LagUkePQ(1, 2, m.PQKurvesett, std::vector<std::int32_t>{0, 1}, again);
  EXPECT_EQ(again[0].nPkt, 0);
  EXPECT_EQ(again[1].nPkt, 2);
}

}  // namespace
}  // namespace vardolin::test
