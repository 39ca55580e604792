// Tests of the stage input of a week on a three-module watercourse with a
// pump (values worked out by hand in the comments), the start-volume terms
// and the scenario means.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/stage_fixture.hpp"
#include "stage/week/week_input.hpp"

namespace vardolin::test {
namespace {

// Modules 1 and 2 discharge into 3. Reservoirs (volume range, levels,
// nominal head, outlet): 1: 0..200, 300..400, 100, 250; 2: 0..400,
// 300..340, 50, 260; 3: 0..600, 200..260, 40, 150. Every station has the
// curve (10, 9), (20, 20), (40, 36) with best point 2, so its week hull is
// (20, 20), (40, 36) and its energy equivalent 20 / 20 / 3.6. Week 5:
// upper volume 100 m, lower 10 m, control curve 50 %, discharge 5..40,
// bypass 2..30; week 4: upper 90 m, lower 8 m. Pump 1 sits at module 1,
// pumps from 1 up to 2 with (a0, a1, a2) = (20, -0.1, 5).
struct Watercourse {
  Vassdragsmodell m;
  Hydroinndata hydro;
  std::vector<float> capacity{200, 400, 600};
  std::vector<float> power_limit{1.0e30F, 30.0F, 1.0e30F};
  std::vector<std::int32_t> order{3, 1, 2};
  std::vector<float> head_volumes{200, 0, 600};
  Ukeinndata u;
  Ukearbeid w;
  UkedataValg valg;

  Watercourse() {
    model(m, 3, 1,
          {curve({{10, 9}, {20, 20}, {40, 36}}, 2), curve({{10, 9}, {20, 20}, {40, 36}}, 2),
           curve({{10, 9}, {20, 20}, {40, 36}}, 2)});
    m.Avlopsmodul(1, 1) = 3;
    m.Avlopsmodul(2, 1) = 3;
    reservoir(m, 1, 200, 300, 400, 100, 250);
    reservoir(m, 2, 400, 300, 340, 50, 260);
    reservoir(m, 3, 600, 200, 260, 40, 150);
    m.Grenseverdi.allocate_extents({3});
    m.Grenseverdi(1) = 35;
    m.Grenseverdi(2) = 50;
    m.Grenseverdi(3) = 50;
    for (std::int32_t k = 1; k <= 3; ++k) {
      DynRestriksjon& t = m.DynRestriksjon;
      slot(t, 5, k, 1) = 100.0F * static_cast<float>(k);
      slot(t, 5, k, 2) = 10.0F * static_cast<float>(k);
      slot(t, 5, k, 3) = 50;
      slot(t, 5, k, 5) = 40;
      slot(t, 5, k, 6) = 5;
      slot(t, 5, k, 7) = 30;
      slot(t, 5, k, 8) = 2;
      slot(t, 4, k, 1) = 90.0F * static_cast<float>(k);
      slot(t, 4, k, 2) = 8.0F * static_cast<float>(k);
    }
    pump_value(m.DynRestriksjon, 3, 5, 1, 1) = 1000;  // upper stop level
    pump_value(m.DynRestriksjon, 3, 5, 1, 2) = 0;     // lower stop level
    m.Pumpedata.PumpeModuler(1, 1) = 1;
    m.Pumpedata.PumpeModuler(2, 1) = 2;
    m.Pumpedata.PumpeModuler(3, 1) = 1;
    m.Pumpedata.PumpeKapasitet(1, 1) = 20;
    m.Pumpedata.PumpeKapasitet(2, 1) = -0.1F;
    m.Pumpedata.PumpeKapasitet(3, 1) = 5;
    m.Kapasitetsgrense = -1;
    no_links(hydro, 3);
    AllokerUkeinndata(3, 1, u);
    AllokerUkearbeid(3, 1, w);
    valg.uke = 5;
    valg.KonveksModell = false;
    valg.MinVolumavstand = 0.5;
    valg.R = 1;
    valg.X = 1;
  }
  int run() {
    UkedataKilder k{m, hydro, nullptr, Effektgrenser{power_limit, 1.0e20F}, capacity, order, head_volumes};
    return HentUkedata(valg, k, u, w);
  }
};

TEST(StageWeekInput, ThreeModulesAgainstHandValues) {
  Watercourse c;
  ASSERT_EQ(c.run(), 0);
  const Ukeinndata& u = c.u;
  // Reference volumes 50 % of capacity (100, 200, 300) give levels 350, 320,
  // 230; module 3's level lies below both outlets, so the heads are
  // (350 - 250) / 100, (320 - 260) / 50 and (230 - 150) / 40.
  EXPECT_EQ(u.Fallfaktor, (std::vector<float>{1.0F, 1.2F, 2.0F}));
  // Discharge: min(40, QMax 40, static 35/50/50); module 2's 30 MW limit at
  // head 1.2 allows 25 MW of the curve: 20 + 5 x 20 / 16 = 26.25 m3/s.
  EXPECT_EQ(u.UkeQMaks[0], 35.0F);
  EXPECT_NEAR(u.UkeQMaks[1], 26.25F, 1e-5);
  EXPECT_EQ(u.UkeQMaks[2], 40.0F);
  EXPECT_EQ(u.UkeQMin, (std::vector<float>{5, 5, 5}));
  EXPECT_EQ(u.UkeForbiMaks, (std::vector<float>{30, 30, 30}));
  EXPECT_EQ(u.UkeForbiMin, (std::vector<float>{2, 2, 2}));
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(u.UkePQ[k].nPkt, 2);
    EXPECT_EQ(u.UkePQ[k].M3s(1), 20.0F);
    EXPECT_EQ(u.UkePQRedusert[k], -1);
  }
  // Pump lift at dh = 320 - 350: 20 - 0.1 x -30 = 23; energy factor 5 / 23.
  EXPECT_FLOAT_EQ(u.Pumpekapasitet[0], 23.0F);
  // State order 3, 1, 2: end limits from week 5, start limits from week 4.
  EXPECT_EQ(u.VolMinSlutt, (std::vector<double>{30, 10, 20}));
  EXPECT_EQ(u.VolMaksSlutt, (std::vector<double>{300, 100, 200}));
  EXPECT_EQ(u.VolMinStart, (std::vector<double>{24, 8, 16}));
  EXPECT_EQ(u.VolMaksStart, (std::vector<double>{270, 90, 180}));
  EXPECT_EQ(u.MagMaks, (std::vector<float>{90, 180, 270}));
  EXPECT_EQ(u.MagMin, (std::vector<float>{8, 16, 24}));
  // Positions 2 and 3 get reference volumes, position 1 (a state reservoir) not.
  EXPECT_EQ(u.Referansevolum, (std::vector<double>{0, 100, 200}));
  // Energy: module 3: 2 x 20/72; module 2: 1.2 x 20/72 plus module 3; module
  // 1 is the pump's lower module, -5/23, and now drains through module 2.
  const double e = 20.0 / 20.0 / 3.6;
  EXPECT_NEAR(u.AkkEnergiekvivalent[2], 2.0 * e, 1e-6);
  EXPECT_NEAR(u.AkkEnergiekvivalent[1], 3.2 * e, 1e-6);
  EXPECT_NEAR(u.AkkEnergiekvivalent[0], 3.2 * e - 5.0 / 23.0, 1e-6);
}

TEST(StageWeekInput, ConvexModelAndHeadVolumes) {
  Watercourse c;
  c.valg.KonveksModell = true;
  c.valg.BrukReferansevolum = false;
  ASSERT_EQ(c.run(), 0);
  // No station limits in the convex model.
  EXPECT_EQ(c.u.UkeQMaks[1], 40.0F);
  // Heads at the given volumes: module 1 at 400 over module 3 at 260.
  EXPECT_FLOAT_EQ(c.u.Fallfaktor[0], (400.0F - 260.0F) / 100.0F);
  EXPECT_FLOAT_EQ(c.u.Fallfaktor[2], (260.0F - 150.0F) / 40.0F);
  // Reference volumes still from the control curve.
  EXPECT_EQ(c.u.Referansevolum[1], 100.0);
  EXPECT_EQ(c.u.Referansevolum[2], 200.0);
  // Pump from module 1 (at 200, level 400) up to module 2 (empty, level
  // 300), both inside their stop levels: lift at dh = -100 is 20 + 10.
  EXPECT_FLOAT_EQ(c.u.Pumpekapasitet[0], 20.0F + 0.1F * 100.0F);
}

// The pump's lift at the evaluation volumes (reference volumes 100 and 200
// of modules 1 and 2, levels 350 and 320): 0 when the upper module's volume
// is at or above the upper stop level or the lower stop level at or above
// the lower module's volume; else a0 + a1 x (level(upper) - level(lower)).
struct PumpCase {
  const char* what;
  float upper_stop;
  float lower_stop;
  std::int32_t upper;  // the pump's upper and lower module
  std::int32_t lower;
  float lift;
};

TEST(StageWeekInput, PumpCapacityAtTheStopLevels) {
  const PumpCase cases[] = {
      {"inside both stop levels", 1000, 0, 2, 1, 20.0F - 0.1F * (320.0F - 350.0F)},
      {"upper volume at the upper stop", 200, 0, 2, 1, 0.0F},
      {"upper volume just below the upper stop", 200.5F, 0, 2, 1, 23.0F},
      {"lower stop at the lower volume", 1000, 100, 2, 1, 0.0F},
      {"lower stop just below the lower volume", 1000, 99.5F, 2, 1, 23.0F},
      {"pumping the other way", 1000, 0, 1, 2, 20.0F - 0.1F * (350.0F - 320.0F)},
  };
  for (const PumpCase& p : cases) {
    SCOPED_TRACE(p.what);
    Watercourse c;
    pump_value(c.m.DynRestriksjon, 3, 5, 1, 1) = p.upper_stop;
    pump_value(c.m.DynRestriksjon, 3, 5, 1, 2) = p.lower_stop;
    c.m.Pumpedata.PumpeModuler(2, 1) = p.upper;
    c.m.Pumpedata.PumpeModuler(3, 1) = p.lower;
    c.u.Pumpekapasitet[0] = -1.0F;  // what an earlier week left
    ASSERT_EQ(c.run(), 0);
    EXPECT_FLOAT_EQ(c.u.Pumpekapasitet[0], p.lift);
  }
}

TEST(StageWeekInput, FirstWeekAndSmallUpperLimit) {
  for (std::int32_t X : {1, 3}) {
    Watercourse c;
    c.valg.uke = 1;
    c.valg.MinVolumavstand = 0.0;
    c.valg.X = X;
    for (std::int32_t k = 1; k <= 3; ++k) {
      slot(c.m.DynRestriksjon, 1, k, 1) = k == 2 ? 0.005F : 100.0F;
      slot(c.m.DynRestriksjon, 1, k, 3) = 50;
    }
    ASSERT_EQ(c.run(), 0);
    EXPECT_EQ(c.u.VolMaksStart, c.u.VolMaksSlutt);
    EXPECT_EQ(c.u.VolMinStart, c.u.VolMinSlutt);
    // Module 2 at position 3: its upper limit 0.005 is at most 0.01, so its
    // reference volume (0.005 after the clamp) becomes 0 unless the position
    // lies within the first X.
    EXPECT_EQ(c.u.Referansevolum[2], X == 3 ? static_cast<double>(0.005F) : 0.0) << X;
  }
}

TEST(StageWeekInput, LowerLimitPlusGapAboveUpper) {
  Watercourse c;
  slot(c.m.DynRestriksjon, 5, 1, 2) = 150;  // lower 150 above upper 100
  ASSERT_EQ(c.run(), 0);
  EXPECT_EQ(c.u.VolMinSlutt[1], 150.0);
  EXPECT_EQ(c.u.VolMaksSlutt[1], 150.5);
}

// A week past the unit week list (here 52 weeks) has no curve map of its
// own: the stage would otherwise keep the previous week's curves, or none.
TEST(StageWeekInput, WeekBeyondTheUnitWeekListIsRefused) {
  Watercourse c;
  c.valg.uke = 52;
  ASSERT_EQ(c.run(), 0);
  EXPECT_EQ(c.m.PQKurvesett.Ukekart, &c.m.PQKurvesett.kurvekart(52));
  c.valg.uke = 53;
  EXPECT_EQ(c.run(), 1);
}

TEST(StageWeekInput, CycleThroughAPumpIsRefused) {
  // Pump at module 3 from 3 up to 1, while 1 drains into 3.
  Watercourse c;
  c.m.Pumpedata.PumpeModuler(1, 1) = 3;
  c.m.Pumpedata.PumpeModuler(2, 1) = 1;
  c.m.Pumpedata.PumpeModuler(3, 1) = 3;
  ::testing::internal::CaptureStdout();
  const int status = c.run();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, " Discharge links form a cycle at module: 1\n");
}

TEST(StageWeekInput, ScenarioCallsReuseTheirStorage) {
  // Once per scenario with its own head volumes: after the first call no
  // array or curve gets new storage.
  Watercourse c;
  c.valg.BrukReferansevolum = false;
  ASSERT_EQ(c.run(), 0);
  const float* curve_points = c.u.UkePQ[0].MW.data();
  const float* levels = c.w.Nivaa.data();
  const double* limits = c.u.VolMaksSlutt.data();
  const float head_before = c.u.Fallfaktor[0];
  c.head_volumes = {100, 200, 300};
  ASSERT_EQ(c.run(), 0);
  EXPECT_NE(c.u.Fallfaktor[0], head_before);
  EXPECT_EQ(c.u.UkePQ[0].MW.data(), curve_points);
  EXPECT_EQ(c.w.Nivaa.data(), levels);
  EXPECT_EQ(c.u.VolMaksSlutt.data(), limits);
}

TEST(StageWeekInput, UnsizedRecordsAreRefused) {
  Watercourse c;
  AllokerUkearbeid(2, 1, c.w);
  EXPECT_EQ(c.run(), 1);
}

TEST(StageStartVolume, AveragesTwoWeeksExceptInTheLast) {
  // Two reservoirs, weeks 10..12: V(k, w) column by week.
  const std::vector<double> V{1, 2, 3, 4, 5, 6};
  const std::vector<std::int32_t> map{2, 1};
  std::vector<double> target(2, -1);
  SettStartvolum(2, target, 10, 12, V, map, 10);
  EXPECT_EQ(target, (std::vector<double>{3, 2}));
  SettStartvolum(2, target, 10, 12, V, map, 12);
  EXPECT_EQ(target, (std::vector<double>{6, 5}));
}

TEST(StageScenarioMean, RowsAveragedOverScenarios) {
  const std::vector<double> A{1, 2, 3, 3, 4, 8};
  std::vector<double> B(3);
  SummerScenarier(2, 3, A, B);
  EXPECT_EQ(B, (std::vector<double>{2, 3, 5.5}));
  SummerScenarier(1, 3, A, B);
  EXPECT_EQ(B, (std::vector<double>{1, 2, 3}));
}

}  // namespace
}  // namespace vardolin::test
