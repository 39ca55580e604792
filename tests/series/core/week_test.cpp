// Week and day values of series objects in load-period definitions, and the
// catalogue reader HentUkeverdi.
#include "series/lookup/series_lookup.hpp"
#include "series/week/week_values.hpp"
#include "series_fixture.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace vardolin {
namespace {

using test::make_series;
using test::stdout_of;

// Adds nothing to SeriesTest. The tests build series and period definitions in memory, without an
// archive, and pass them to TrekkUtUke directly or, in CatalogueWeeks, through the series table
// and HentUkeverdi.
class WeekTest : public test::SeriesTest {};

using test::one_to;

// A type-122 series whose own definition has periods of 100 and 68 hours.
struct PeriodSeries {
  // The series points at this member, so a PeriodSeries must be used where it was built: a copy
  // would still point at the definition of the first object.
  Prisavsnitt own = test::two_period_definition(100);
  Tidsserie series;
  PeriodSeries(int akk, double a, double b) {
    // Two weeks of two periods, week by week: a and b in week 1, ten times as much in week 2.
    series = make_series(kTypePeriods, akk, {a, b, 10 * a, 10 * b});
    series.Prisavsn = &own;
  }
};

// One table drives all type codes. Amounts (kAkkSum) are shared out by hours or added up, levels
// (kAkkMean) are repeated or averaged: the weekly value 168 becomes 100 and 68 in periods of 100
// and 68 hours as an amount, but 168 in both as a level.
TEST_F(WeekTest, ExamplesOfEveryTypeCode) {
  const Prisavsnitt hour_week = make_hour_week_definition();
  const Prisavsnitt whole_week = make_whole_week_definition();
  const Prisavsnitt hour_day = make_hour_day_definition();
  const Prisavsnitt whole_day = make_whole_day_definition();
  const Prisavsnitt split = test::two_period_definition(100);
  const double a = 3.0;
  const double b = 5.0;
  PeriodSeries p1(kAkkSum, a, b);
  PeriodSeries p2(kAkkMean, a, b);
  const Tidsserie weekly1 = make_series(kTypeWeekly, kAkkSum, {7.0, 168.0});
  const Tidsserie weekly2 = make_series(kTypeWeekly, kAkkMean, {7.0, 168.0});
  const Tidsserie daily1 = make_series(kTypeDaily, kAkkSum, one_to(14));
  const Tidsserie daily2 = make_series(kTypeDaily, kAkkMean, one_to(14));
  // Hour h has the value h, so week 2 holds 169 to 336 and sums to (169 + 336) * 84 = 42420.
  const Tidsserie hourly = make_series(kTypeHourly, kAkkSum, one_to(336));
  // A single change point holds for all later hours, which is why week 3 of the matching level
  // series still gives 2.5.
  const Tidsserie flat1 = make_series(kTypeFlexible, kAkkSum, {2.5}, {1});
  const Tidsserie flat2 = make_series(kTypeFlexible, kAkkMean, {2.5}, {1});
  // The first value covers hours 1..99 and the second hour 100 onwards, so in week 1 they weigh 99
  // and 69 hours. In a (100, 68) split, hour 100 already has the second value: the level of period
  // 1 is (99 * 3 + 5) / 100 = 3.02.
  const Tidsserie step1 = make_series(kTypeFlexible, kAkkSum, {a, b}, {1, 100});
  const Tidsserie step2 = make_series(kTypeFlexible, kAkkMean, {a, b}, {1, 100});
  const Tidsserie unfilled;

  struct Case {
    // Also selects a check: the hourly "122 day 5" case is recognised by the start of this text,
    // so renaming it would send it to the plain comparison, where it fails.
    const char* what;
    const Tidsserie* series;
    // A week number, or with day set a day number counted from the start of the series: day 3 of
    // week 2 is 7 + 3 = 10.
    int index;
    const Prisavsnitt* def;
    // single asks for one value for the whole week. For type 122 this changes the result: the
    // stored period values are added or averaged without their hours, 3 + 5 = 8 as an amount,
    // while the same amount put into one period is weighted, 100 * 3 + 68 * 5 = 640.
    bool day, single;
    std::vector<double> want;  // out(1..P); for 168 periods only the first and last are listed
  };
  std::vector<double> hours9(24);
  // Day 9 begins after 8 * 24 = 192 hours, so its values run from 193 to 216.
  std::iota(hours9.begin(), hours9.end(), 193.0);
  const std::vector<Case> cases = {
      {"weekly 168 into hours", &weekly1, 2, &hour_week, false, false, {1.0, 1.0}},
      {"weekly 168 into (100, 68)", &weekly1, 2, &split, false, false, {100.0, 68.0}},
      {"weekly level into (100, 68)", &weekly2, 2, &split, false, false, {168.0, 168.0}},
      {"weekly single", &weekly1, 1, &whole_week, false, true, {7.0}},
      {"daily sum of week 1", &daily1, 1, &whole_week, false, true, {28.0}},
      {"daily mean of week 2", &daily2, 2, &whole_week, false, true, {(8 + 9 + 10 + 11 + 12 + 13 + 14) / 7.0}},
      {"daily amount into one week period", &daily1, 1, &whole_week, false, false, {28.0}},
      {"daily level into one week period", &daily2, 1, &whole_week, false, false, {4.0}},
      {"day 3 of week 2, amount", &daily1, 10, &whole_day, true, false, {10.0}},
      {"day 3 of week 2, level", &daily2, 10, &whole_day, true, false, {10.0}},
      {"hourly day 9", &hourly, 9, &hour_day, true, false, hours9},
      {"hourly week 2 single", &hourly, 2, &whole_week, false, true, {(169.0 + 336.0) * 84}},
      {"one change point, amount", &flat1, 1, &whole_week, false, true, {168 * 2.5}},
      {"one change point, level", &flat2, 3, &whole_week, false, true, {2.5}},
      {"change points (1, 100), level", &step2, 1, &whole_week, false, true, {(99 * a + 69 * b) / 168}},
      {"change points (1, 100), amount", &step1, 1, &whole_week, false, false, {99 * a + 69 * b}},
      {"change points (1, 100) into (100, 68)", &step2, 1, &split, false, false, {(99 * a + b) / 100, b}},
      {"122 single level", &p2.series, 1, &whole_week, false, true, {(a + b) / 2}},
      {"122 level into one period", &p2.series, 1, &whole_week, false, false, {(100 * a + 68 * b) / 168}},
      {"122 single amount", &p1.series, 1, &whole_week, false, true, {a + b}},
      {"122 amount into one period", &p1.series, 1, &whole_week, false, false, {100 * a + 68 * b}},
      {"122 week 2 into (100, 68)", &p1.series, 2, &split, false, false, {1000 * a, 680 * b}},
      {"122 day 2 (hours 25..48 of its map)", &p1.series, 2, &whole_day, true, false, {24 * a}},
      {"122 day 5 (hours 97..120)", &p2.series, 5, &hour_day, true, false, {a, b}},
      {"type 0 gives zeros", &unfilled, 1, &split, false, false, {0.0, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One element longer than the definition needs, filled with -1 so that a write past the last
    // period shows up.
    std::vector<double> out(static_cast<std::size_t>(c.def->NPENM) + 1, -1.0);
    ASSERT_EQ(TrekkUtUke(out, *c.series, c.index, *c.def, c.day, c.single), 0);
    const std::size_t p = static_cast<std::size_t>(c.def->NPENM);
    if (p == 168) {
      EXPECT_DOUBLE_EQ(out[0], c.want[0]);
      EXPECT_DOUBLE_EQ(out[167], c.want[1]);
      // Checks the hours between the first and last, which are not listed. It assumes equal values
      // in all 168 periods, as the one case with this definition has.
      EXPECT_DOUBLE_EQ(std::accumulate(out.begin(), out.begin() + 168, 0.0), 168 * c.want[0]);
    } else if (std::string(c.what).rfind("122 day 5", 0) == 0) {
      // Hours 97..100 of the day's 24 lie in period 1, the others in 2.
      for (int h = 1; h <= 24; ++h) EXPECT_DOUBLE_EQ(out[static_cast<std::size_t>(h - 1)], h <= 4 ? a : b) << h;
    } else {
      for (std::size_t i = 0; i < c.want.size(); ++i) EXPECT_DOUBLE_EQ(out[i], c.want[i]) << "period " << i + 1;
    }
    EXPECT_EQ(out[p], -1.0);  // nothing written beyond P
  }
}

// A change-point series holding fewer values than change points: the hours
// after the last value take the last value held, never one beyond it.
TEST_F(WeekTest, ChangePointsBeyondTheValuesHeldReadOnlyTheValuesHeld) {
  Tidsserie s = make_series(kTypeFlexible, kAkkSum, {2.0, 3.0, 4.0}, {1, 25, 49});
  s.Val.pop_back();  // three change points, two values
  const Prisavsnitt whole_week = make_whole_week_definition();
  std::vector<double> out(1, -1.0);
  ASSERT_EQ(TrekkUtUke(out, s, 1, whole_week), 0);
  // Hours 1..24 take 2 and the other 144 take 3, giving 48 + 432 = 480; the change point at hour
  // 49 has no value of its own and alters nothing.
  EXPECT_DOUBLE_EQ(out[0], 24 * 2.0 + 144 * 3.0);
  std::vector<double> day(24, 0.0);
  FleksibelTilAvsnitt(s, 100, 24, make_hour_day_definition(), day);
  EXPECT_EQ(day, std::vector<double>(24, 3.0));
}

TEST_F(WeekTest, RequestsBeyondTheStoredValuesAreRefusedWithAMessage) {
  const Prisavsnitt whole_week = make_whole_week_definition();
  const Prisavsnitt whole_day = make_whole_day_definition();
  const Tidsserie weekly = make_series(kTypeWeekly, kAkkSum, one_to(52));
  const Tidsserie daily = make_series(kTypeDaily, kAkkSum, one_to(10));
  // The first change point is at hour 5, so hours 1..4 of week 1 have no value and the whole week
  // is refused.
  Tidsserie late = make_series(kTypeFlexible, kAkkSum, {1.0}, {5});
  std::vector<double> out(1, 9.0);
  int status = 0;
  std::string text = stdout_of([&] { status = TrekkUtUke(out, weekly, 53, whole_week, false, true); });
  EXPECT_EQ(status, kWeekOutsideData);
  EXPECT_EQ(text, " Series inflow: week 53 lies outside its stored values\n");
  // The 9 put in beforehand is gone: a refused request leaves zeros, not old values.
  EXPECT_EQ(out[0], 0.0);
  // The message gives the week as well as the day: day 11 falls in week 2, and the day number is
  // still counted from the start of the series.
  text = stdout_of([&] { status = TrekkUtUke(out, daily, 11, whole_day, true); });
  EXPECT_EQ(status, kWeekOutsideData);
  EXPECT_EQ(text, " Series inflow: week 2, day 11 lies outside its stored values\n");
  // Week 2 needs days 8..14 but only 8..10 are stored. A partly covered week is refused, not
  // summed from what is there.
  text = stdout_of([&] { status = TrekkUtUke(out, daily, 2, whole_week, false, true); });
  EXPECT_EQ(status, kWeekOutsideData);
  text = stdout_of([&] { status = TrekkUtUke(out, late, 1, whole_week); });
  EXPECT_EQ(status, kWeekOutsideData);
  // Weeks count from 1, so 0 is refused like a week past the end.
  text = stdout_of([&] { status = TrekkUtUke(out, weekly, 0, whole_week); });
  EXPECT_EQ(status, kWeekOutsideData);
  std::vector<double> none;
  // An output with no room for the single period gets the same status as a missing week.
  text = stdout_of([&] { status = TrekkUtUke(none, weekly, 1, whole_week); });
  EXPECT_EQ(status, kWeekOutsideData);
}

class CatalogueWeeks : public WeekTest {
 protected:
  // Row 1: three columns of weekly series, value 10 c + w in week w; column
  // 3 daily (value = day number).
  CatalogueWeeks() {
    // The table must be dimensioned before its cells are assigned; the number of rows in use is
    // then set by hand.
    DimSeriekatalog(1, 4);
    Tidsserietabell().rows_in_use = 1;
    for (int c = 1; c <= 3; ++c) {
      std::vector<double> v;
      for (int w = 1; w <= 6; ++w) v.push_back(10.0 * c + w);
      Tidsserietabell()(1, c) = make_series(kTypeWeekly, kAkkSum, v);
    }
    // 42 days cover the same six weeks as the weekly columns. The value equals the day number.
    Tidsserietabell()(1, 4) = make_series(kTypeDaily, kAkkMean, one_to(42));
    ref.Navn = "inflow";
    ref.Rad = 1;
  }
  SerieRef ref;
};

TEST_F(CatalogueWeeks, ModesWalkColumnsAndWeeks) {
  std::vector<double> out(8, -1.0);
  // The last argument picks the walk. 0 takes weeks 1..2 of columns 1..3, column by column; 2
  // takes week 5 of columns 1..3; 1 takes weeks 1..3 of column 2. Unused places at the end of out
  // are set to zero.
  ASSERT_EQ(HentUkeverdi(ref, 2, 3, 0, out, std::nullopt, nullptr, 0), 0);
  EXPECT_EQ(out, (std::vector<double>{11, 12, 21, 22, 31, 32, 0, 0}));
  ASSERT_EQ(HentUkeverdi(ref, 5, 3, 0, out, std::nullopt, nullptr, 2), 0);
  EXPECT_EQ(out, (std::vector<double>{15, 25, 35, 0, 0, 0, 0, 0}));
  ASSERT_EQ(HentUkeverdi(ref, 3, 2, 0, out, std::nullopt, nullptr, 1), 0);
  EXPECT_EQ(out, (std::vector<double>{21, 22, 23, 0, 0, 0, 0, 0}));
  ASSERT_EQ(HentUkeverdi(ref, 4, 1, 0, out), 0);
  EXPECT_EQ(out[0], 14.0);
  // A day of a weekly amount is a seventh of the week.
  ASSERT_EQ(HentUkeverdi(ref, 4, 1, 3, out), 0);
  EXPECT_DOUBLE_EQ(out[0], 14.0 / 7);
  // Daily levels: day 3 of week 2 is day 10; hourly: 24 values.
  ASSERT_EQ(HentUkeverdi(ref, 2, 4, 3, out), 0);
  EXPECT_DOUBLE_EQ(out[0], 10.0);
  std::vector<double> hours(24, -1.0);
  ASSERT_EQ(HentUkeverdi(ref, 2, 4, 3, hours, true), 0);
  // A daily level is repeated for its 24 hours, not divided by them.
  EXPECT_EQ(hours, std::vector<double>(24, 10.0));
  const Prisavsnitt split = test::two_period_definition(100);
  // The weekly amount 12 is shared out by hours, about 7.14 and 4.86, and the two parts add up to
  // 12 again.
  ASSERT_EQ(HentUkeverdi(ref, 2, 1, 0, out, std::nullopt, &split), 0);
  EXPECT_DOUBLE_EQ(out[0], 12.0 * 100 / 168);
  EXPECT_DOUBLE_EQ(out[1], 12.0 * 68 / 168);
}

TEST_F(CatalogueWeeks, NoRowGivesZerosAndOutsideIsRefused) {
  std::vector<double> out(3, 7.0);
  SerieRef none;
  // A reference that was never given a row is no error: it yields zeros and status 0, unlike a
  // column or week outside the data.
  ASSERT_EQ(HentUkeverdi(none, 1, 1, 0, out), 0);
  EXPECT_EQ(out, std::vector<double>(3, 0.0));
  int status = 0;
  std::string text = stdout_of([&] { status = HentUkeverdi(ref, 1, 5, 0, out); });
  EXPECT_EQ(status, kWeekOutsideData);
  EXPECT_EQ(text, " Series inflow: column 5, week 1 lies outside the stored values\n");
  text = stdout_of([&] { status = HentUkeverdi(ref, 7, 1, 0, out); });
  EXPECT_EQ(status, kWeekOutsideData);
  EXPECT_EQ(text, " Series inflow: week 7 lies outside its stored values\n");
  text = stdout_of([&] { status = HentUkeverdi(ref, 2, 3, 0, out, std::nullopt, nullptr, 0); });
  EXPECT_EQ(status, kWeekOutsideData);  // six values do not fit in three
}

TEST_F(CatalogueWeeks, ReleasedCatalogueIsRefusedNotRead) {
  FrigiSeriekatalog();  // the counters still say one row of four columns
  std::vector<double> out(1, 7.0);
  int status = 0;
  // The request lies within the counters, so a check of these alone would let it through; the
  // released storage itself has to be noticed.
  const std::string text = stdout_of([&] { status = HentUkeverdi(ref, 1, 1, 0, out); });
  EXPECT_EQ(status, kWeekOutsideData);
  EXPECT_EQ(text, " Series inflow: column 1, week 1 lies outside the stored values\n");
  EXPECT_EQ(out[0], 0.0);
}

TEST_F(WeekTest, SpreadingAndPeriodTablesIntoHours) {
  const std::vector<double> values = {2, 4, 6};
  std::vector<double> out(7, -1.0);
  // Each value is split over two places, so 2, 4, 6 become 1, 1, 2, 2, 3, 3. The limit of 5 cuts
  // off the last 3 and leaves the rest of out untouched.
  SpreVerdier(3, values, 2, 5, out, 1);
  EXPECT_EQ(out, (std::vector<double>{1, 1, 2, 2, 3, -1, -1}));

  Prisavsnitt own = test::two_period_definition(100);
  Tidsserie s;
  s.Prisavsn = &own;
  PArray<double, 2> table;
  table.allocate_extents({2, 2});
  // The first index is the period, the second the week. Dividing by the hours of the period gives
  // 100 / 100 = 68 / 68 = 1 per hour in week 1, and 200 / 100 = 136 / 68 = 2 in week 2.
  table(1, 1) = 100;
  table(2, 1) = 68;
  table(1, 2) = 200;
  table(2, 2) = 136;
  AvsnittTilTimer(s, 2, table, 1);
  EXPECT_EQ(s.TypeFunk, kTypeHourly);
  EXPECT_EQ(s.TimeStep, 1);
  ASSERT_EQ(s.NSteg, 336);
  EXPECT_EQ(s.Val[0], 1.0);
  EXPECT_EQ(s.Val[167], 1.0);
  EXPECT_EQ(s.Val[168], 2.0);

  EXPECT_FALSE(SjekkLikeAvsnitt(s));  // 2 periods, 0 sequential periods
  own.NPENM_U = 2;
  own.NTIMEN_U.allocate_extents({2});
  own.NTIMEN_U(1) = 100;
  own.NTIMEN_U(2) = 68;
  EXPECT_TRUE(SjekkLikeAvsnitt(s));
  // The number of periods still agrees, so this shows that the hours of each period are compared
  // as well.
  own.NTIMEN_U(2) = 67;
  EXPECT_FALSE(SjekkLikeAvsnitt(s));
}

}  // namespace
}  // namespace vardolin
