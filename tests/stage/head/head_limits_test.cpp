// Tests of relative heads (tailwater, coupling codes 1..199, clamped
// volumes, negative head) and of the week's station limits (head-dependent
// discharge curve, negative head, power limit), and the deficit cover.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "stage/head/head_limits.hpp"
#include "stage/stage_fixture.hpp"

namespace vardolin::test {
namespace {

// Module 1 (level 100 + volume, 0..100 Mm3, nominal head 100, outlet 80)
// discharges to module 2 (level 90 + volume, 0..30), which discharges to
// module 3 (no reservoir curve).
Vassdragsmodell heads_model() {
  Vassdragsmodell m;
  model(m, 3, 0, {});
  reservoir(m, 1, 100.0F, 100.0F, 200.0F, 100.0F, 80.0F);
  reservoir(m, 2, 30.0F, 90.0F, 120.0F, 10.0F, 50.0F);
  m.Avlopsmodul(1, 1) = 2;
  m.Avlopsmodul(2, 1) = 3;
  return m;
}

TEST(StageHead, TailwaterCodesAndClamping) {
  struct Case {
    const char* name;
    float v1, v2;
    std::int32_t code2;
    float head1, level1;
  };
  for (const Case& c : std::vector<Case>{
           {"receiver above outlet", 50, 5, 0, (150.0F - 95.0F) / 100.0F, 150},
           {"code 150 passes on to module 3", 50, 5, 150, (150.0F - 80.0F) / 100.0F, 150},
           {"code 1 passes on", 50, 5, 1, (150.0F - 80.0F) / 100.0F, 150},
           {"code 199 passes on", 50, 5, 199, (150.0F - 80.0F) / 100.0F, 150},
           {"code 200 keeps the receiver", 50, 5, 200, (150.0F - 95.0F) / 100.0F, 150},
           {"negative receiver volume counts as 0", 50, -3, 0, (150.0F - 90.0F) / 100.0F, 150},
           {"receiver at outlet level", 50, -10, 0, (150.0F - 80.0F) / 100.0F, 150},
           {"volume above the curve", 150, 5, 0, (200.0F - 95.0F) / 100.0F, 200},
           {"negative head", 0, 25, 0, (100.0F - 115.0F) / 100.0F, 100}}) {
    SCOPED_TRACE(c.name);
    Vassdragsmodell m = heads_model();
    m.Koblingskoder(2, 1) = c.code2;
    // Receiver at outlet level: module 2's curve shifted so its level is 80.
    if (c.v2 == -10) reservoir(m, 2, 30.0F, 80.0F, 110.0F, 10.0F, 50.0F);
    const std::vector<float> v{c.v1, std::max(c.v2, 0.0F), 7.0F};
    std::vector<float> head(3, -9), level(3, -9), slope(3, -9);
    BeregnFallhoyde(1, 3, m.Avlopsmodul, v, m.Magasinkurvesett, head, level, slope, true, m.Koblingskoder);
    EXPECT_FLOAT_EQ(head[0], c.head1);
    EXPECT_EQ(level[0], c.level1);
    EXPECT_EQ(slope[0], 1.0F);          // 1 Mm3 per metre
    EXPECT_EQ(level[2], 0.0F);          // no curve: level 0, head 1, slope untouched
    EXPECT_EQ(head[2], 1.0F);
    EXPECT_EQ(slope[2], -9.0F);
  }
}

TEST(StageHead, ZeroNominalHeadAndFlatCurve) {
  Vassdragsmodell m = heads_model();
  reservoir(m, 1, 100.0F, 150.0F, 150.0F, 0.0F, 80.0F);  // flat curve, no nominal head
  const std::vector<float> v{50, 5, 0};
  std::vector<float> head(3), level(3), slope(3);
  BeregnFallhoyde(1, 3, m.Avlopsmodul, v, m.Magasinkurvesett, head, level, slope, true, m.Koblingskoder);
  EXPECT_EQ(head[0], 1.0F);
  EXPECT_EQ(slope[0], 1.0E15F);
}

// One module with a PQ curve (discharge, MW): (10, 8), (20, 18), (40, 30),
// best point 2, made current through the week map.
struct StationFixture {
  Vassdragsmodell m;
  std::vector<float> limit{1.0e30F};
  StationFixture() {
    model(m, 1, 0, {curve({{10, 8}, {20, 18}, {40, 30}}, 2)});
    m.PQKurvesett.Ukekart = &m.PQKurvesett.kurvekart(1);
  }
  void run(float head, float& qmin, float& qmax, bool uphill = false, float marker = 1.0e20F) {
    std::vector<float> h{head}, lo{qmin}, hi{qmax};
    BeregnStasjonsgrenser(m, Effektgrenser{limit, marker}, 1.0F, 1, h, lo, hi, uphill);
    qmin = lo[0];
    qmax = hi[0];
  }
};

TEST(StageStationLimits, HeadDependentCurve) {
  StationFixture f;
  f.m.AntFallkurver = 1;
  AllokerFallkurver(1, f.m.Fallkurver);
  Fallkurve& c = f.m.Fallkurver[0];
  c.AntPkt = 2;
  c.Modulindeks = 1;
  c.Fallhoyde(1) = 0.5F;
  c.Fallhoyde(2) = 1.0F;
  c.Vannforing(1) = 10.0F;
  c.Vannforing(2) = 20.0F;
  struct Case {
    float head, qmin, qmax, exp_min, exp_max;
  };
  for (const Case& k : std::vector<Case>{{0.75F, 18, 30, 15, 15},   // cut to 15, minimum follows
                                         {0.75F, 5, 12, 5, 12},     // never raised
                                         {0.1F, 0, 30, 0, 2}}) {    // extrapolated below the curve
    float lo = k.qmin, hi = k.qmax;
    f.run(k.head, lo, hi);
    EXPECT_FLOAT_EQ(hi, k.exp_max) << k.head << " " << k.qmax;
    EXPECT_FLOAT_EQ(lo, k.exp_min) << k.head << " " << k.qmax;
  }
  // A curve falling below zero never gives a negative maximum.
  c.Vannforing(1) = -40.0F;
  float lo = 3, hi = 30;
  f.run(0.2F, lo, hi);
  EXPECT_EQ(hi, 0.0F);
  EXPECT_EQ(lo, 0.0F);
}

TEST(StageStationLimits, NegativeHead) {
  StationFixture f;
  float lo = 5, hi = 30;
  f.run(-0.1F, lo, hi);
  EXPECT_EQ(hi, 0.0F);
  EXPECT_EQ(lo, 0.0F);
  lo = -2;
  hi = 30;
  f.run(-0.1F, lo, hi);
  EXPECT_EQ(lo, -2.0F);
  // With the uphill switch the limits stay.
  lo = 5;
  hi = 30;
  f.run(-0.1F, lo, hi, true);
  EXPECT_EQ(hi, 30.0F);
  EXPECT_EQ(lo, 5.0F);
}

TEST(StageStationLimits, PowerLimit) {
  struct Case {
    const char* name;
    std::int32_t capacity_switch;
    float limit, head, expected;
  };
  // At 40 m3/s the curve gives 30 MW. The discharge at P MW on the last
  // segment is 20 + (P - 18) x 20 / 12.
  for (const Case& c : std::vector<Case>{
           {"limit 24 at head 1", -1, 24, 1.0F, 30.0F},
           {"limit 24 at head 1.2", -1, 24, 1.2F, 20.0F + (20.0F - 18.0F) * 20.0F / 12.0F},
           {"limit equal to production", -1, 30, 1.0F, 40.0F},
           {"limit at the marker", -1, 1.0e20F, 1.0F, 40.0F},
           {"switch off", 0, 24, 1.0F, 40.0F}}) {
    SCOPED_TRACE(c.name);
    StationFixture f;
    f.m.Kapasitetsgrense = c.capacity_switch;
    f.limit[0] = c.limit;
    float lo = 35, hi = 40;
    f.run(c.head, lo, hi);
    EXPECT_NEAR(hi, c.expected, 1e-4);
    EXPECT_EQ(lo, 35.0F);  // the power limit leaves the minimum alone
  }
}

TEST(StageDeficit, CoversFromTheLastModuleBackwards) {
  // Rooms: module 3: 2 x 1 - 1 = 1; module 2: -(-0.5) = 0.5; module 1: 1.
  const std::vector<float> A{1, 0, 2}, B{0, -0.5F, 1};
  const std::vector<std::int32_t> list{1, 2, 3};
  float total = 10, deficit = -1.2F;
  DekkUnderskudd(A, 1.0F, B, total, 3, list, deficit);
  // 3 gives 1 (-0.2 left), 2 covers the rest.
  EXPECT_FLOAT_EQ(deficit, 0.0F);
  EXPECT_FLOAT_EQ(total, 10.0F + 1.0F + 0.2F);
  total = 0;
  deficit = -10;
  DekkUnderskudd(A, 1.0F, B, total, 3, list, deficit);
  EXPECT_FLOAT_EQ(deficit, -10.0F + 1.0F + 0.5F + 1.0F);
  EXPECT_FLOAT_EQ(total, 2.5F);
}

}  // namespace
}  // namespace vardolin::test
