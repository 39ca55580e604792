// Tests of the weekly load-period choice: weeks that keep their load periods
// (accumulated, part week), merged weeks with and without price-dependent
// objects, the final-simulation override, the price factors per price point
// and the refusal of arrays too small for the week.
#include "price/stages/week_choice.hpp"
#include "period_maps.hpp"

#include "config/parameters/sddp_parameters.hpp"
#include "price/periods/load_periods.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vardolin::test {
namespace {

// Market steps of a week as owned arrays, with a view.
struct Steps {
  // Indices are 1-based with the step row first and the load period second. Rows of a period
  // beyond its i_bruk count are allocated but not in use.
  PArray<float, 2> pris, mengde;
  PArray<std::int32_t, 2> objektrad;
  PArray<std::int32_t, 1> i_bruk;
  // At least one object row is allocated, so objektrad is not empty even when no objects are asked
  // for.
  Steps(int rows, int periods, int objects) {
    pris.allocate_extents({rows, periods});
    mengde.allocate_extents({rows, periods});
    objektrad.allocate_extents({std::max(objects, 1), periods});
    i_bruk.allocate_extents({periods});
  }
  // The view holds pointers to the members, so the Steps object must outlive each call that uses
  // it.
  Markedstrinn view() { return {&pris, &mengde, &objektrad, &i_bruk}; }
};

class WeekChoice : public ::testing::Test {
 protected:
  // build() writes to parameters that live outside the fixture. They are reset here so that one
  // test's MAGBAL and merging week do not carry over to the next.
  void TearDown() override { reset_sddp_parameters(); }
  // A set over 52 weeks with merging from week 10.
  void build(int (*map)(int, int), bool sekv, int start_day, int magbal = 1) {
    // Any non-zero magbal is stored as -1, so tests on it compare with zero and not with 1.
    SDDPParametre.MAGBAL = magbal ? -1 : 0;
    // This limit decides the layout the tests get: week 5 keeps its load periods, while weeks 10
    // and 12 are merged unless the override is given.
    SDDPTilleggsparametre.JUKE_AGGR_PRAVSN = 10;
    def = map_of(map);
    set.SekvStartuke = 1;
    set.SekvSluttuke = 52;
    set.StartUkedag = start_day;
    KjorekontrollRecord kk;
    kk.Sekvensiell = sekv ? -1 : 0;
    ASSERT_EQ(ByggPrisavsnittTyper(def, 1, set, kk), 0);
    // Each factor encodes its own position as period + 0.01 * week, so an expected value shows
    // which cell was read: 2.10 is load period 2 in week 10.
    factors.allocate_extents({def.NPENM, 52});
    for (int w = 1; w <= 52; ++w)
      for (int p = 1; p <= def.NPENM; ++p) factors(p, w) = static_cast<float>(p) + 0.01f * static_cast<float>(w);
  }
  Prisavsnitt def;
  StegPrisavsnitt set;
  PArray<float, 2> factors;
};

// N = 2, K = 3: load period 1 uses (10,5) (20,1) [(30,4)], load period 2
// uses (10,3) [(35,6)].
Steps merge_input(bool with_object) {
  Steps in(3, 2, 1);
  const float p1[3][2] = {{10, 5}, {20, 1}, {30, 4}};
  // The pair (77,7) lies beyond the rows in use in both variants. A merge that ignored i_bruk
  // would bring it into the result.
  const float p2[3][2] = {{10, 3}, {35, 6}, {77, 7}};
  for (int r = 1; r <= 3; ++r) {
    in.pris(r, 1) = p1[r - 1][0];
    in.mengde(r, 1) = p1[r - 1][1];
    in.pris(r, 2) = p2[r - 1][0];
    in.mengde(r, 2) = p2[r - 1][1];
  }
  // The object's step is the last row in use of each period, so leaving it out lowers both counts
  // by one.
  in.i_bruk(1) = with_object ? 3 : 2;
  in.i_bruk(2) = with_object ? 2 : 1;
  // The object sits in different rows: row 3 (30,4) in load period 1 and row 2 (35,6) in load
  // period 2. The merge must therefore look the row up per period.
  in.objektrad(1, 1) = 3;
  in.objektrad(1, 2) = 2;
  return in;
}

TEST_F(WeekChoice, MergedWeekWithoutObjects) {
  build(weekend, false, 1);
  Steps in = merge_input(false);
  Steps out(5, 2, 1);
  // The outputs start at -1, a value none of the calculations give, so an element that was not
  // written can be recognised.
  std::vector<float> q{4, 6}, qf(2, -1), pf(2, -1);
  UkePrisavsnittResultat res;
  ASSERT_EQ(VelgUkePrisavsnitt(2, 0, 3, 10, 1, false, set, factors, q, in.view(), res, pf, qf, out.view()), 0);
  EXPECT_EQ(set.AktivType, set.UkeType);
  EXPECT_EQ(set.AntMarkedsavsn, 1);
  EXPECT_EQ(set.UkeBalansePerAvsn, 0);
  EXPECT_EQ(res.antall, 1);
  // Three input steps become two rows, because both periods have a step at price 10 and their
  // quantities add up: 5 + 3 = 8. The step at 20 exists in load period 1 alone and keeps its
  // quantity.
  EXPECT_EQ(res.rader, 2);
  EXPECT_EQ(out.i_bruk(1), 2);
  EXPECT_EQ(out.pris(1, 1), 10.0f);
  EXPECT_EQ(out.mengde(1, 1), 8.0f);
  EXPECT_EQ(out.pris(2, 1), 20.0f);
  EXPECT_EQ(out.mengde(2, 1), 1.0f);
  EXPECT_EQ(pf[0], 1.0f);  // set even without objects
  // The week's quantity is the sum over the load periods, 4 + 6.
  EXPECT_EQ(qf[0], 10.0f);
  // The result points into the set rather than to a copy, so set must live as long as res is used.
  EXPECT_EQ(res.ukeandel, &set.UkeType->UkeAndel);
}

TEST_F(WeekChoice, MergedWeekAppendsObjectStep) {
  build(weekend, false, 1);
  Steps in = merge_input(true);
  Steps out(5, 2, 1);
  std::vector<float> q{4, 6}, qf(2, -1), pf(2, -1);
  UkePrisavsnittResultat res;
  ASSERT_EQ(VelgUkePrisavsnitt(2, 1, 3, 12, 1, false, set, factors, q, in.view(), res, pf, qf, out.view()), 0);
  // The object's step is kept out of the merging by price and placed after the two ordinary rows,
  // which gives 2 + 1 = 3.
  EXPECT_EQ(res.rader, 3);
  EXPECT_EQ(out.i_bruk(1), 3);
  EXPECT_EQ(out.pris(1, 1), 10.0f);
  EXPECT_EQ(out.mengde(1, 1), 8.0f);
  EXPECT_EQ(out.pris(2, 1), 20.0f);
  EXPECT_EQ(out.mengde(2, 1), 1.0f);
  EXPECT_EQ(out.pris(3, 1), 30.0f);    // the object's price in load period 1
  EXPECT_EQ(out.mengde(3, 1), 10.0f);  // 4 + 6
  EXPECT_EQ(out.objektrad(1, 1), 3);
  EXPECT_EQ(pf[0], 1.0f);
}

// Input and output are the same arrays, with just the three rows the merged week needs. Output
// rows 1 and 3 land on input steps that also go into the sums, so the sums must be formed before
// the input is overwritten.
TEST_F(WeekChoice, MergedWeekInPlace) {
  build(weekend, false, 1);
  Steps s = merge_input(true);
  std::vector<float> q{4, 6}, qf(2, -1), pf(2, -1);
  UkePrisavsnittResultat res;
  ASSERT_EQ(VelgUkePrisavsnitt(2, 1, 3, 12, 1, false, set, factors, q, s.view(), res, pf, qf, s.view()), 0);
  EXPECT_EQ(s.pris(3, 1), 30.0f);
  EXPECT_EQ(s.mengde(3, 1), 10.0f);
  EXPECT_EQ(s.mengde(1, 1), 8.0f);
}

TEST_F(WeekChoice, OverrideKeepsLoadPeriods) {
  build(weekend, false, 1);
  Steps in = merge_input(true);
  Steps out(3, 2, 1);
  std::vector<float> q{4, 6}, qf(2, -1), pf(2, -1);
  UkePrisavsnittResultat res;
  // Week 10 would be merged by its number; the true argument is what keeps the two load periods
  // here.
  ASSERT_EQ(VelgUkePrisavsnitt(2, 1, 3, 10, 1, true, set, factors, q, in.view(), res, pf, qf, out.view()), 0);
  EXPECT_EQ(set.AktivType, set.AkkType);
  EXPECT_EQ(set.AntMarkedsavsn, 2);
  EXPECT_EQ(res.antall, 2);
  EXPECT_EQ(res.rader, 3);
  EXPECT_EQ(out.pris(3, 1), 30.0f);
  EXPECT_EQ(out.mengde(2, 2), 6.0f);
  EXPECT_EQ(out.objektrad(1, 2), 2);
  EXPECT_EQ(out.i_bruk(1), 3);
  EXPECT_EQ(pf[1], 2.10f);  // factor (2, week 10)
}

struct KeptCase {
  const char* name;
  int magbal;
  int n_obj;
};
// The parameter interface is added beside the fixture, so the cases share build() and its reset.
class KeptWeek : public WeekChoice, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(KeptWeek, AccumulatedLayoutCopiesSteps) {
  const KeptCase& c = GetParam();
  build(weekend, false, 1, c.magbal);
  Steps in = merge_input(true);
  Steps out(3, 2, 1);
  std::vector<float> q{4, 6}, qf(2, -1), pf(2, -1);
  UkePrisavsnittResultat res;
  ASSERT_EQ(VelgUkePrisavsnitt(2, c.n_obj, 3, 5, 1, false, set, factors, q, in.view(), res, pf, qf, out.view()), 0);
  EXPECT_EQ(set.AktivType, set.AkkType);
  // The flag follows magbal as zero or non-zero; its exact value is not compared.
  EXPECT_EQ(set.UkeBalansePerAvsn != 0, c.magbal != 0);
  EXPECT_EQ(qf[0], 4.0f);
  EXPECT_EQ(qf[1], 6.0f);
  // Row 3 of load period 2 is compared too, although it is not in use: a kept week copies the full
  // row range, not just i_bruk rows.
  for (int p = 1; p <= 2; ++p)
    for (int r = 1; r <= 3; ++r) {
      EXPECT_EQ(out.pris(r, p), in.pris(r, p));
      EXPECT_EQ(out.mengde(r, p), in.mengde(r, p));
    }
  if (c.n_obj == 0) {
    // This differs from a merged week, where the factor is written even with no objects.
    EXPECT_EQ(pf[0], -1.0f);  // untouched without objects
    EXPECT_EQ(pf[1], -1.0f);
  } else {
    EXPECT_EQ(pf[0], 1.05f);
    EXPECT_EQ(pf[1], 2.05f);
  }
}

// The name becomes part of the test name, so it must be unique and hold letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, KeptWeek,
                         ::testing::Values(KeptCase{"Magbal1Objects", 1, 1}, KeptCase{"Magbal0NoObjects", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeekChoice, FirstWeekFromWednesdayTakesPartWeek) {
  build(three, true, 3);
  Steps in(1, 3, 1);
  for (int p = 1; p <= 3; ++p) in.i_bruk(p) = 1;
  in.objektrad(1, 1) = in.objektrad(1, 2) = in.objektrad(1, 3) = 1;
  Steps out(1, 3, 1);
  // The quantities are for night, weekday daytime and weekend daytime. The result arrays have room
  // for a full week, 7 days * 3 stretches = 21.
  std::vector<float> q{112, 40, 64}, qf(21, -1), pf(21, -1);
  UkePrisavsnittResultat res;
  ASSERT_EQ(VelgUkePrisavsnitt(3, 1, 1, 1, 1, false, set, factors, q, in.view(), res, pf, qf, out.view()), 0);
  EXPECT_EQ(set.AktivType, set.DelukeType);
  EXPECT_NE(set.DelukeType, set.SekvType);
  EXPECT_EQ(set.UkeBalansePerAvsn, -1);
  // The market steps stay on the three load periods although the week is divided into 15
  // stretches, so out needs three columns, not fifteen.
  EXPECT_EQ(set.AntMarkedsavsn, 3);
  EXPECT_EQ(res.antall, 15);  // five days of three stretches
  // Wednesday 00-06: 6 of the 56 night hours; 07-22: 16 of the 80 weekday hours.
  EXPECT_NEAR(qf[0], 112.0f * 6 / 56, 1e-4f);
  // A period's quantity is shared out by hours: 40 * 16 / 80 = 8 for one weekday's daytime.
  EXPECT_NEAR(qf[1], 40.0f * 16 / 80, 1e-4f);
  EXPECT_NEAR(qf[2], 112.0f * 2 / 56, 1e-4f);
  // Saturday daytime is the weekend period.
  EXPECT_NEAR(qf[10], 64.0f * 16 / 32, 1e-4f);
  // Index 10 is the middle stretch of the fourth day, 3 * 3 + 1, which is Saturday when the week
  // starts on Wednesday. Its factor comes from load period 3 in week 1.
  EXPECT_EQ(pf[10], 3.01f);
  EXPECT_EQ(pf[1], 2.01f);
  // The first element after the 15 stretches must stay untouched.
  EXPECT_EQ(qf[15], -1.0f);
  // The next week takes the whole sequential week.
  ASSERT_EQ(VelgUkePrisavsnitt(3, 1, 1, 2, 1, false, set, factors, q, in.view(), res, pf, qf, out.view()), 0);
  EXPECT_EQ(set.AktivType, set.SekvType);
  EXPECT_EQ(res.antall, 21);
}

TEST_F(WeekChoice, TooSmallArraysRefused) {
  build(three, true, 1);
  Steps in(1, 3, 1);
  for (int p = 1; p <= 3; ++p) in.i_bruk(p) = 1;
  Steps out(1, 3, 1);
  // pf has enough room, so qf alone causes the refusal.
  std::vector<float> q{1, 1, 1}, qf(3, -1), pf(21, -1);  // the week needs 21
  UkePrisavsnittResultat res;
  EXPECT_NE(VelgUkePrisavsnitt(3, 1, 1, 2, 1, false, set, factors, q, in.view(), res, pf, qf, out.view()), 0);
  // The sizes must be checked before anything is written; a refused call leaves qf as it was.
  EXPECT_EQ(qf[0], -1.0f);
  // An object row outside the steps.
  in.objektrad(1, 1) = 4;
  // With room for all 21 stretches, the object row is the remaining reason to refuse: row 4 where
  // the steps have one row.
  std::vector<float> big(21, -1);
  EXPECT_NE(VelgUkePrisavsnitt(3, 1, 1, 2, 1, false, set, factors, q, in.view(), res, pf, big, out.view()), 0);
  // A merged week whose output holds fewer rows than the merged count.
  build(weekend, false, 1);
  Steps m = merge_input(true);
  // Two rows are one short of the merged count, two ordinary steps plus the object's.
  Steps small(2, 1, 1);
  std::vector<float> q2{4, 6}, qf2(2, -1), pf2(2, -1);
  EXPECT_NE(VelgUkePrisavsnitt(2, 1, 3, 12, 1, false, set, factors, q2, m.view(), res, pf2, qf2, small.view()), 0);
  // A merge that had begun before the check would have left price 10 here.
  EXPECT_EQ(small.pris(1, 1), 0.0f);
}

TEST_F(WeekChoice, ProfilePerPricePoint) {
  build(three, true, 1);
  PArray<float, 3> profile;
  // The extents are load period, week and price point. The values are 10 * point + period, so 22
  // means point 2, load period 2.
  profile.allocate_extents({3, 52, 2});
  for (int k = 1; k <= 3; ++k)
    for (int w = 1; w <= 52; ++w)
      for (int l = 1; l <= 2; ++l) profile(k, w, l) = static_cast<float>(10 * l + k);
  std::vector<float> pf(21, -1);
  ASSERT_EQ(UkePrisavsnittIndeks(set, pf, 3, 1, 5, 1, 2, profile), 0);
  // Monday: night, weekday, night; Saturday daytime is period 3.
  EXPECT_EQ(pf[0], 21.0f);
  EXPECT_EQ(pf[1], 22.0f);
  EXPECT_EQ(pf[2], 21.0f);
  // The week starts on Monday here, so Saturday's daytime is index 5 * 3 + 1 = 16.
  EXPECT_EQ(pf[16], 23.0f);
  // Merged weeks keep their factor.
  std::vector<float> merged(21, -1);
  // A merged week is not an error: the call returns 0 and writes nothing.
  ASSERT_EQ(UkePrisavsnittIndeks(set, merged, 3, 1, 10, 1, 2, profile), 0);
  EXPECT_EQ(merged[0], -1.0f);
  // A point the table does not hold.
  EXPECT_NE(UkePrisavsnittIndeks(set, pf, 3, 1, 5, 1, 3, profile), 0);
}

TEST_F(WeekChoice, ProfileOutsideWindowUsesLoadPeriods) {
  // Without sequential periods there is one factor per load period, so three elements are enough
  // for pf.
  build(three, false, 1);
  PArray<float, 3> profile;
  profile.allocate_extents({3, 52, 2});
  // Week 5 at point 1 gets 0.5, 1.0 and 1.5, the cells the call below asks for.
  for (int k = 1; k <= 3; ++k) profile(k, 5, 1) = static_cast<float>(k) * 0.5f;
  std::vector<float> pf(3, -1);
  ASSERT_EQ(UkePrisavsnittIndeks(set, pf, 3, 1, 5, 1, 1, profile), 0);
  EXPECT_EQ(pf[0], 0.5f);
  EXPECT_EQ(pf[2], 1.5f);
}

}  // namespace
}  // namespace vardolin::test
