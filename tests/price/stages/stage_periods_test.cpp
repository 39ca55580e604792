// Tests of the stage load-period set: the rules that pick the window, the
// balances and the types over the edge cases of the parameters, the part
// week from a later start weekday, the per-weekday hours and the refusals of
// a type that cannot be built.
#include "price/stages/stage_periods.hpp"
#include "support/stdout_capture.hpp"
#include "period_maps.hpp"

#include "config/parameters/sddp_parameters.hpp"
#include "price/periods/load_periods.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vardolin::test {
namespace {

// The rules of period_maps.hpp: three() gives three sequential periods a
// day, 21 in all; weekend() seven sequential periods of 24 hours.
int one(int, int) { return 1; }
// Seven periods, one per weekday: the accumulated and sequential views agree.
int by_day(int, int d) { return d; }

struct Rule {
  const char* name;
  int (*map)(int, int);
  bool sekv;
  int magbal, js, je, aggr, first, last, start_day;
  // expected
  int ant_sekv, sekv_start, sekv_slutt, balanse, akk_m;
  bool sekv_type;
  int start_ukedag;
  bool deluke_is_sekv;
};

class BuildRules : public ::testing::TestWithParam<Rule> {
 protected:
  void TearDown() override { reset_sddp_parameters(); }
};

TEST_P(BuildRules, WindowBalancesAndTypes) {
  const Rule& r = GetParam();
  SDDPParametre.MAGBAL = r.magbal ? -1 : 0;
  SDDPTilleggsparametre.JUKE_AGGR_PRAVSN = r.aggr;
  Prisavsnitt def = map_of(r.map);
  StegPrisavsnitt set;
  // The window as the parameter step leaves it.
  if (r.je >= r.js) {
    set.SekvStartuke = std::max(r.js, r.first);
    set.SekvSluttuke = std::min(r.je, r.last);
  } else {
    set.SekvStartuke = 0;
    set.SekvSluttuke = 0;
  }
  set.StartUkedag = r.start_day;
  KjorekontrollRecord kk;
  kk.Sekvensiell = r.sekv ? -1 : 0;
  ASSERT_EQ(ByggPrisavsnittTyper(def, r.first, set, kk), 0);
  EXPECT_EQ(set.AntSekv, r.ant_sekv);
  EXPECT_EQ(set.SekvStartuke, r.sekv_start);
  EXPECT_EQ(set.SekvSluttuke, r.sekv_slutt);
  EXPECT_EQ(set.BalansePerAvsn != 0, r.balanse != 0);
  EXPECT_EQ(set.AggrStartuke, r.aggr);
  ASSERT_NE(set.AkkType, nullptr);
  EXPECT_EQ(set.AktivType, set.AkkType);
  EXPECT_EQ(set.AkkType->AntBalanse, r.akk_m);
  if (r.akk_m == 1) {
    EXPECT_EQ(set.AkkType->BalanseAndel(1), 1.0);
  } else {
    for (int p = 1; p <= def.NPENM; ++p) EXPECT_EQ(set.AkkType->BalanseAndel(p), def.NTIMEN(p) / 168.0);
  }
  EXPECT_EQ(set.SekvType != nullptr, r.sekv_type);
  EXPECT_EQ(set.StartUkedag, r.start_ukedag);
  if (r.sekv_type) {
    EXPECT_EQ(set.DelukeType == set.SekvType, r.deluke_is_sekv);
  }
  ASSERT_NE(set.UkeType, nullptr);
  EXPECT_EQ(set.UkeType->AntAvsn, 1);
  EXPECT_EQ(set.UkeType->AvsnTimer(1), 168);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuildRules,
    ::testing::Values(
        // name, map, -sekv, MAGBAL, JSEKV start/end, aggr, first, last, start day;
        // AntSekv, window, balance, M of AkkType, SekvType?, StartUkedag, deluke == sekv
        Rule{"Defaults", three, false, 1, 1, 9999, 9999, 1, 52, 1, 3, 1, 0, 1, 3, false, 1, true},
        Rule{"Magbal0", three, false, 0, 1, 9999, 9999, 1, 52, 1, 0, 1, 0, 0, 1, false, 1, true},
        Rule{"Window10to14", three, true, 1, 10, 20, 15, 1, 52, 1, 21, 10, 14, 1, 3, true, 1, true},
        Rule{"MergeBeforeWindow", three, true, 1, 10, 9999, 8, 1, 52, 1, 21, 10, 7, 1, 3, true, 1, true},
        Rule{"ReversedWindow", three, true, 1, 20, 10, 9999, 1, 52, 1, 3, 0, 0, 1, 3, false, 1, true},
        Rule{"OnePeriodSekv", one, true, 1, 1, 9999, 9999, 1, 52, 1, 7, 1, 52, 1, 1, true, 1, true},
        Rule{"WednesdayStart", three, true, 1, 1, 9999, 9999, 1, 52, 3, 21, 1, 52, 1, 3, true, 3, false},
        Rule{"SundayStart", weekend, true, 1, 1, 9999, 9999, 1, 52, 7, 7, 1, 52, 1, 2, true, 7, false},
        Rule{"WindowAfterFirstWeek", three, true, 1, 5, 9999, 9999, 1, 52, 3, 21, 5, 52, 1, 3, true, 1, true},
        // MAGBAL 1, no -sekv, every load period one stretch of one day: the
        // sequential type is built from the same periods.
        Rule{"SameViewsNoSekv", by_day, false, 1, 1, 9999, 9999, 1, 52, 1, 7, 1, 52, 1, 7, true, 1, true},
        Rule{"TwoPeriodsNoSekv", weekend, false, 1, 1, 9999, 9999, 1, 52, 1, 2, 1, 0, 1, 2, false, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

class BuildShapes : public ::testing::Test {
 protected:
  void TearDown() override { reset_sddp_parameters(); }
  StegPrisavsnitt build(int (*map)(int, int), int start_day) {
    def = map_of(map);
    StegPrisavsnitt set;
    set.StartUkedag = start_day;
    set.SekvSluttuke = 52;
    KjorekontrollRecord kk;
    kk.Sekvensiell = -1;
    EXPECT_EQ(ByggPrisavsnittTyper(def, 1, set, kk), 0);
    return set;
  }
  Prisavsnitt def;
};

TEST_F(BuildShapes, OnePeriodWithSekvHasSevenDays) {
  StegPrisavsnitt set = build(one, 1);
  EXPECT_EQ(set.AkkType->AntAvsn, 1);
  EXPECT_EQ(set.AkkType->AvsnTimer(1), 168);
  EXPECT_EQ(set.AkkType->AkkAvsn(1), 1);
  const PrisavsnType& s = *set.SekvType;
  ASSERT_EQ(s.AntAvsn, 7);
  for (int p = 1; p <= 7; ++p) {
    EXPECT_EQ(s.AvsnTimer(p), 24);
    EXPECT_EQ(s.AkkAvsn(p), 1);
    EXPECT_FLOAT_EQ(s.AkkAndel(p), 24.0f / 168.0f);
    for (int d = 1; d <= 7; ++d) EXPECT_EQ(s.DognTimer(d, p), d == p ? 24 : 0) << d << "," << p;
  }
}

TEST_F(BuildShapes, WednesdayStartCoversWednesdayToSunday) {
  StegPrisavsnitt set = build(three, 3);
  const PrisavsnType& w = *set.DelukeType;
  ASSERT_NE(&w, set.SekvType);
  EXPECT_EQ(w.ForsteDag, 3);
  EXPECT_EQ(w.ForsteSekv, 7);  // Monday and Tuesday hold three each
  ASSERT_EQ(w.AntAvsn, 15);
  EXPECT_EQ(w.AntBalanse, 15);
  float share = 0;
  int hours = 0;
  for (int p = 1; p <= w.AntAvsn; ++p) {
    share += w.UkeAndel(p);
    hours += w.AvsnTimer(p);
  }
  EXPECT_EQ(hours, 120);
  EXPECT_NEAR(share, 120.0f / 168.0f, 1e-6f);
  // Wednesday: 00-06 night, 07-22 day, 23-24 night.
  EXPECT_EQ(w.AvsnTimer(1), 6);
  EXPECT_EQ(w.AkkAvsn(1), 1);
  EXPECT_EQ(w.AvsnTimer(2), 16);
  EXPECT_EQ(w.AkkAvsn(2), 2);
  EXPECT_FLOAT_EQ(w.AkkAndel(2), 16.0f / 80.0f);
  EXPECT_EQ(w.DognTimer(3, 1), 6);
  EXPECT_EQ(w.DognTimer(4, 4), 6);
  EXPECT_EQ(w.DognTimer(7, 14), 16);
  EXPECT_EQ(w.DognTimer(7, 15), 2);
}

TEST_F(BuildShapes, SundayStartIsOneDay) {
  StegPrisavsnitt set = build(weekend, 7);
  const PrisavsnType& w = *set.DelukeType;
  ASSERT_EQ(w.AntAvsn, 1);
  EXPECT_EQ(w.ForsteDag, 7);
  EXPECT_EQ(w.ForsteSekv, 7);
  EXPECT_EQ(w.AvsnTimer(1), 24);
  EXPECT_EQ(w.AkkAvsn(1), 2);
  EXPECT_EQ(w.DognTimer(7, 1), 24);
  EXPECT_EQ(w.BalanseAndel(1), 24.0 / 168.0);
}

TEST_F(BuildShapes, WholeWeekFactors) {
  StegPrisavsnitt set = build(three, 1);
  EXPECT_FLOAT_EQ(set.UkeType->EnergiFaktor(1), 0.168f);
  EXPECT_FLOAT_EQ(set.UkeType->VolumFaktor(1), 0.6048f);
  EXPECT_EQ(set.UkeType->UkeAndel(1), 1.0f);
  EXPECT_EQ(set.UkeType->BalanseAndel(1), 1.0);
}

TEST(PrisavsnittRegellinjer, WindowAndMergeLines) {
  SDDPTilleggsparametre.JUKE_AGGR_PRAVSN = 15;
  StegPrisavsnitt set;
  set.SekvStartuke = 10;
  set.SekvSluttuke = 14;
  KjorekontrollRecord kk;
  kk.Sekvensiell = -1;
  auto lines = prisavsnitt_regellinjer(set, kk, 52, 3);
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0], "  Sekvensielle prisavsnitt fra uke  10 til uke   14");
  EXPECT_EQ(lines[1], "  Aggregering av prisavsnitt fra og med uke   15");
  // Without -sekv, with one load period, or merging after the last week: none.
  kk.Sekvensiell = 0;
  EXPECT_TRUE(prisavsnitt_regellinjer(set, kk, 52, 1).empty());
  EXPECT_TRUE(prisavsnitt_regellinjer(set, kk, 14, 3).empty());
  reset_sddp_parameters();
}

TEST(FordelAvsnittPaaDogn, PeriodsRunOverMidnight) {
  const std::int32_t hours[] = {24, 30, 18};
  PArray<std::int32_t, 2> t;
  FordelAvsnittPaaDogn(3, 5, 7, hours, t);
  const int expected[3][3] = {{24, 0, 0}, {0, 24, 6}, {0, 0, 18}};  // [period][day 5..7]
  for (int p = 1; p <= 3; ++p)
    for (int d = 5; d <= 7; ++d) EXPECT_EQ(t(d, p), expected[p - 1][d - 5]) << d << "," << p;
}

TEST(InitPrisavsnType, MisuseGivesStatus2) {
  const std::int32_t hours[] = {100, 68};
  const std::int32_t akk[] = {1, 2};
  PrisavsnType t;
  int st = 0;
  std::string out = stdout_of([&] { st = InitPrisavsnType(t, 2, 2, 0, 1, 168); });
  EXPECT_EQ(st, 2);
  EXPECT_EQ(out, "\n Erronous use of InitPrisavsnType\n\n");
  stdout_of([&] { st = InitPrisavsnType(t, 2, 3, 0, 1, 168, hours, hours, akk); });
  EXPECT_EQ(st, 2);
  // An accumulated period outside the accumulated hours is refused, not read.
  const std::int32_t bad[] = {1, 5};
  stdout_of([&] { st = InitPrisavsnType(t, 2, 2, 7, 1, 168, hours, hours, bad); });
  EXPECT_EQ(st, 2);
  // Hours beyond the days covered.
  const std::int32_t long_hours[] = {100, 100};
  stdout_of([&] { st = InitPrisavsnType(t, 2, 2, 7, 5, 168, long_hours, long_hours, akk); });
  EXPECT_EQ(st, 2);
}

}  // namespace
}  // namespace vardolin::test
