// Series construction and compaction: the storage forms LagTidsserie builds
// from tables of weekly values, the change-point rules for amounts and
// levels, and the requests that are refused.
#include "series/build/series_build.hpp"
#include "series/compact/series_compact.hpp"
#include "writers_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vardolin {
namespace {

using test::equal_forms_definition;
using test::split_peak_definition;

// Only codes 123, 124 and 125 have a fixed time per value. 121 stores change points and 122 one
// value per load period, so they give 0, as unknown codes do.
TEST(TidsstegSekunder, SecondsPerStoredValue) {
  const struct {
    std::int32_t type;
    std::int32_t seconds;
  } cases[] = {{123, 7 * 24 * 3600}, {124, 24 * 3600}, {125, 3600}, {121, 0}, {122, 0}, {0, 0}, {126, 0}};
  for (const auto& c : cases) EXPECT_EQ(TidsstegSekunder(c.type), c.seconds) << c.type;
}

// A table of d weeks with the values given week by week.
std::vector<double> weeks(std::initializer_list<double> v) { return std::vector<double>(v); }

TEST(LagTidsserie, FormsByTypeCodeAndValuesPerWeek) {
  Prisavsnitt week = make_whole_week_definition();
  // The whole-week definition has no sequential periods of its own. This adds one of 168 hours
  // that points at table period 1; the arrays must be allocated before their 1-based elements are
  // set.
  week.NPENM_U = 1;
  week.NTIMEN_U.allocate_extents({1});
  week.NTIMEN_U(1) = 168;
  week.KryssTilLAkkAvsn.allocate_extents({1});
  week.KryssTilLAkkAvsn(1) = 1;
  // Two periods of 100 and 68 hours, together one week, each forming a single run of hours.
  Prisavsnitt equal = equal_forms_definition({100, 68});
  // Two table periods again, but the first is split into two runs of 50 hours around the 68 of the
  // second, so a week has three sequential periods for two table values.
  Prisavsnitt split = split_peak_definition();

  std::vector<double> hourly(2 * 168);
  for (std::size_t i = 0; i < hourly.size(); ++i) hourly[i] = static_cast<double>(i) * 0.5;
  std::vector<double> daily(14);
  for (std::size_t i = 0; i < daily.size(); ++i) daily[i] = static_cast<double>(i + 1);

  const struct Case {
    const char* what;
    // c is the number of values per week and d the number of weeks; the table holds c * d values,
    // week after week.
    std::int32_t c, d;
    std::vector<double> table;
    std::int32_t akk;
    Prisavsnitt* def;
    // A type of 123 or 124 is kept only when c fits it, 1 or 7; with c = 2 the result is change
    // points, 121. Without a type the choice follows c: 1, 7 and 168 give 123, 124 and 125, and
    // other counts give 122 if the definition has equal forms and 121 if not.
    std::optional<std::int32_t> type;
    // For 121 NSteg counts changes, not table values: 5, 5, 7, 7 over two weeks changes once,
    // giving 2 points, while 5, 7 on the split definition runs 5, 7, 5 and gives 3.
    std::int32_t TypeFunk, TimeStep, NSteg;
  } cases[] = {
      {"hourly table stored", 168, 2, hourly, 2, &week, 125, 125, 1, 336},
      {"weekly table stored", 1, 3, weeks({1, 2, 3}), 1, &week, 123, 123, 168, 3},
      {"daily table stored", 7, 2, daily, 2, &week, 124, 124, 24, 14},
      {"weekly asked with periods: change points", 2, 2, weeks({5, 5, 7, 7}), 2, &equal, 123, 121, 1, 2},
      {"daily asked with periods: change points", 2, 1, weeks({5, 7}), 2, &equal, 124, 121, 1, 2},
      {"122 with equal forms stored", 2, 2, weeks({1, 2, 3, 4}), 2, &equal, 122, 122, 1, 4},
      {"122 with other sequential periods: change points", 2, 1, weeks({5, 7}), 2, &split, 122, 121, 1, 3},
      {"125 from periods expanded", 2, 1, weeks({5, 7}), 2, &equal, 125, 125, 1, 168},
      {"no type, one a week", 1, 2, weeks({1, 2}), 1, &week, std::nullopt, 123, 168, 2},
      {"no type, seven a week", 7, 2, daily, 1, &week, std::nullopt, 124, 24, 14},
      {"no type, hourly with equal counts", 168, 2, hourly, 2, &week, std::nullopt, 125, 1, 336},
      {"no type, periods with equal forms", 2, 2, weeks({1, 2, 3, 4}), 2, &equal, std::nullopt, 122, 1, 4},
      {"no type, periods with other sequential periods", 2, 1, weeks({5, 7}), 2, &split, std::nullopt, 121, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tidsserie s;
    ASSERT_EQ(LagTidsserie(c.c, c.d, c.table, c.akk, *c.def, s, c.type), 0);
    EXPECT_EQ(s.TypeFunk, c.TypeFunk);
    EXPECT_EQ(s.TimeStep, c.TimeStep);
    EXPECT_EQ(s.NSteg, c.NSteg);
    EXPECT_EQ(static_cast<std::int32_t>(s.Val.size()), c.NSteg);
    EXPECT_EQ(s.AkkType, c.akk);
    // The series keeps the address of the caller's definition, which must therefore outlive it.
    EXPECT_EQ(s.Prisavsn, c.def);
    // 121 drops repeated values and 125 may be expanded from periods, so only the other forms must
    // equal the table.
    if (c.TypeFunk != 121 && c.TypeFunk != 125) {
      EXPECT_EQ(s.Val, c.table);
    }
    // Start hours exist only for change points, one for each value; the other forms must leave
    // Steg empty.
    if (c.TypeFunk == 121) {
      EXPECT_EQ(static_cast<std::int32_t>(s.Steg.size()), c.NSteg);
    } else {
      EXPECT_TRUE(s.Steg.empty());
    }
  }
}

TEST(LagTidsserie, HourlyExpansionSharesAmountsAndRepeatsLevels) {
  Prisavsnitt equal = equal_forms_definition({100, 68});
  {
    Tidsserie s;
    ASSERT_EQ(LagTidsserie(2, 1, weeks({200, 136}), 1, equal, s, 125), 0);
    for (int h = 1; h <= 168; ++h) EXPECT_DOUBLE_EQ(s.val(h), 2.0) << h;  // 200/100 and 136/68
  }
  {
    Tidsserie s;
    // Levels are repeated, not divided. The second week starts at hour 169 and its second period
    // at 169 + 100 = 269.
    ASSERT_EQ(LagTidsserie(2, 2, weeks({5, 7, 9, 11}), 2, equal, s, 125), 0);
    EXPECT_EQ(s.val(1), 5);
    EXPECT_EQ(s.val(100), 5);
    EXPECT_EQ(s.val(101), 7);
    EXPECT_EQ(s.val(168), 7);
    EXPECT_EQ(s.val(169), 9);
    EXPECT_EQ(s.val(269), 11);
  }
  {
    // Expansion to hours works on this definition although it has no sequential periods; change
    // points of amounts on it are refused.
    Prisavsnitt week = make_whole_week_definition();
    Tidsserie s;
    ASSERT_EQ(LagTidsserie(1, 1, weeks({168}), 1, week, s, 125), 0);
    ASSERT_EQ(s.NSteg, 168);
    for (double v : s.Val) EXPECT_EQ(v, 1.0);
  }
}

TEST(LagTidsserie, ChangePointsOfLevels) {
  Prisavsnitt week = make_whole_week_definition();
  Prisavsnitt equal = equal_forms_definition({100, 68});
  const struct {
    const char* what;
    Prisavsnitt* def;
    std::int32_t c;
    std::vector<double> table;
    // Start hours are 1-based and count on through the weeks: week 3 starts at 2 * 168 + 1 = 337
    // and week 5 at 673. A point is added only where the level differs from the hour before, also
    // across a week boundary, so 5, 7, 7, 7 stops at hour 101.
    std::vector<std::int32_t> steg;
    std::vector<double> val;
  } cases[] = {
      {"never changes", &week, 1, weeks({4, 4, 4}), {1}, {4}},
      {"changes between weeks", &week, 1, weeks({5, 5, 7, 7, 3}), {1, 337, 673}, {5, 7, 3}},
      {"changes within the week", &equal, 2, weeks({5, 7, 5, 7}), {1, 101, 169, 269}, {5, 7, 5, 7}},
      {"first period repeats last of the week before", &equal, 2, weeks({5, 7, 7, 7}), {1, 101}, {5, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tidsserie s;
    // The number of weeks follows from the table, whose length must be a multiple of c.
    const auto d = static_cast<std::int32_t>(c.table.size()) / c.c;
    ASSERT_EQ(LagTidsserie(c.c, d, c.table, 2, *c.def, s, 121), 0);
    EXPECT_EQ(s.TypeFunk, 121);
    EXPECT_EQ(s.TimeStep, 1);
    EXPECT_EQ(s.Steg, c.steg);
    EXPECT_EQ(s.Val, c.val);
    EXPECT_EQ(s.NSteg, static_cast<std::int32_t>(c.steg.size()));
  }
}

TEST(LagTidsserie, ChangePointsOfAmountsPerHourOfSequentialPeriods) {
  // Built through equal_forms_definition because amounts need sequential periods, which the plain
  // whole-week definition lacks.
  Prisavsnitt week = equal_forms_definition({168});
  Prisavsnitt split = split_peak_definition();
  const struct {
    const char* what;
    Prisavsnitt* def;
    std::int32_t c;
    std::vector<double> table;
    // The points are placed by amount per hour, not by table value. In the split week the runs
    // start at 1, 1 + 50 = 51 and 51 + 68 = 119. With 100 and 68 every run is 1 per hour, so a
    // single point covers both weeks.
    std::vector<std::int32_t> steg;
    std::vector<double> val;
  } cases[] = {
      // One period of 168 hours: the weekly amount / 168, at most one point a week.
      {"whole week", &week, 1, weeks({168, 336, 336, 84}), {1, 169, 505}, {1, 2, 0.5}},
      // Shares 50/100, 68/68, 50/100: per hour 200*0.5/50, 68/68, 200*0.5/50.
      {"peak split in two", &split, 2, weeks({200, 68}), {1, 51, 119}, {2, 1, 2}},
      {"peak equals off-peak per hour", &split, 2, weeks({100, 68, 100, 68}), {1}, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tidsserie s;
    const auto d = static_cast<std::int32_t>(c.table.size()) / c.c;
    ASSERT_EQ(LagTidsserie(c.c, d, c.table, 1, *c.def, s, 121), 0);
    EXPECT_EQ(s.Steg, c.steg);
    ASSERT_EQ(s.Val.size(), c.val.size());
    for (std::size_t i = 0; i < c.val.size(); ++i) EXPECT_DOUBLE_EQ(s.Val[i], c.val[i]) << i;
  }
}

TEST(KomprimerSkalertSerie, ThresholdIsOneBillionthHeldAsFourByteReal) {
  // 1 + 9.99999990e-10 differs from 1 by more than 1e-9 as a 4-byte real
  // (9.9999997e-10) though by less than 1e-9 in 8 bytes; 1 + 5e-10 does not.
  const std::int32_t H[] = {168};
  const std::int32_t K[] = {1};
  const float share[] = {1.0F};
  const double table[] = {1.0, 1.0 + 9.9999999e-10, 1.0 + 9.9999999e-10 + 5e-10};
  std::int32_t count = 0;
  std::vector<std::int32_t> hours(3);
  std::vector<double> values(3);
  ASSERT_EQ(KomprimerSkalertSerie(1, H, K, share, 1, 3, table, count, hours, values, 2), 0);
  // The second week starts a new point at hour 169; the third differs from it by only 5e-10 and is
  // merged into it.
  ASSERT_EQ(count, 2);
  EXPECT_EQ(hours[1], 169);
  EXPECT_EQ(values[1], table[1]);
}

TEST(KomprimerTimeserie, NaNAlwaysStartsANewPoint) {
  std::vector<std::int32_t> map(168, 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN compares unequal even to itself, so two equal-looking weeks give a point for every hour.
  // The output arrays therefore need room for 2 * 168 = 336 points.
  const double table[] = {nan, nan};
  std::int32_t count = 0;
  std::vector<std::int32_t> hours(336);
  std::vector<double> values(336);
  ASSERT_EQ(KomprimerTimeserie(map, 1, 2, table, count, hours, values), 0);
  EXPECT_EQ(count, 336);  // every hour after the first is a change
  EXPECT_EQ(hours[335], 336);
}

TEST(KomprimerRules, RefuseArraysTooShortOrPeriodsBeyondTable) {
  std::vector<std::int32_t> map(168, 2);
  const double table[] = {1.0};
  // The 7 is a leftover value: a refused call must set the count to 0, not leave it.
  std::int32_t count = 7;
  std::vector<std::int32_t> hours(168);
  std::vector<double> values(168);
  EXPECT_EQ(KomprimerTimeserie(map, 1, 1, table, count, hours, values), 1);  // period 2 of a 1-value table
  EXPECT_EQ(count, 0);
  const std::int32_t H[] = {168};
  const std::int32_t K[] = {1};
  const float share[] = {1.0F};
  std::vector<std::int32_t> small_hours(1);
  std::vector<double> small_values(1);
  EXPECT_EQ(KomprimerSkalertSerie(1, H, K, share, 1, 2, table, count, small_hours, small_values, 1), 1);
  // Hours of the periods that would carry the hour counter past the largest
  // 4-byte hour.
  const std::int32_t huge[] = {1 << 30, 1 << 30};
  const std::int32_t K2[] = {1, 1};
  const float share2[] = {1.0F, 1.0F};
  const double rising[] = {1.0, 2.0};
  std::vector<std::int32_t> hours4(4);
  std::vector<double> values4(4);
  count = 7;
  EXPECT_EQ(KomprimerSkalertSerie(2, huge, K2, share2, 1, 2, rising, count, hours4, values4, 2), 1);
  EXPECT_EQ(count, 0);
}

TEST(LagTidsserie, UnknownTypeCodeSetsOnlyDefinitionAndAccumulation) {
  Prisavsnitt week = make_whole_week_definition();
  Tidsserie s;
  // The preset form differs from anything the one-value table would give, so storing by mistake
  // would show.
  s.TypeFunk = 123;
  s.TimeStep = 168;
  s.NSteg = 2;
  s.Val = {3, 4};
  s.Steg = {1, 2};
  s.AkkType = 1;
  // An unknown type code is no error: the status is 0 and the new definition and accumulation type
  // are taken over, while the stored values keep their old form.
  EXPECT_EQ(LagTidsserie(1, 1, weeks({9}), 2, week, s, 126), 0);
  EXPECT_EQ(s.TypeFunk, 123);
  EXPECT_EQ(s.TimeStep, 168);
  EXPECT_EQ(s.NSteg, 2);
  EXPECT_EQ(s.Val, (std::vector<double>{3, 4}));
  EXPECT_EQ(s.Steg, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(s.AkkType, 2);
  EXPECT_EQ(s.Prisavsn, &week);
}

TEST(LagTidsserie, UndefinedRequestsAreRefusedAndChangeNothing) {
  Prisavsnitt week = make_whole_week_definition();  // no sequential periods
  Prisavsnitt equal = equal_forms_definition({100, 68});
  Prisavsnitt split = split_peak_definition();
  std::vector<double> hourly(168, 1.0);
  const struct {
    const char* what;
    std::int32_t c, d;
    // Two rows ask for periods beyond the table: with c = 1 the two-period definition needs a
    // second value per week that is not there. In the first row 168 values a week meet a
    // definition of two periods and no type says how to store them.
    std::vector<double> table;
    std::int32_t akk;
    Prisavsnitt* def;
    std::optional<std::int32_t> type;
  } cases[] = {
      {"hourly values without type and unequal counts", 168, 1, hourly, 2, &split, std::nullopt},
      {"change points of accumulation type 3", 2, 1, weeks({1, 2}), 3, &equal, 121},
      {"change points of no week", 2, 0, {}, 2, &equal, 121},
      {"amounts without sequential periods", 1, 1, weeks({1}), 1, &week, 121},
      {"table shorter than c times d", 1, 3, weeks({1, 2}), 1, &week, 123},
      {"expansion with periods beyond the table", 1, 1, weeks({1}), 2, &equal, 125},
      {"change points with periods beyond the table", 1, 2, weeks({1, 2}), 2, &equal, 121},
      {"negative number of weeks", 1, -1, weeks({1}), 2, &week, 123},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tidsserie s;
    // The series starts with contents of its own, so that any partial write before the refusal
    // would show.
    s.TypeFunk = 124;
    s.AkkType = 1;
    s.Val = {7};
    s.NSteg = 1;
    EXPECT_EQ(LagTidsserie(c.c, c.d, c.table, c.akk, *c.def, s, c.type), 1);
    EXPECT_EQ(s.TypeFunk, 124);
    EXPECT_EQ(s.AkkType, 1);
    EXPECT_EQ(s.Val, std::vector<double>{7});
    // In contrast to an unknown type code, a refusal does not set the definition either.
    EXPECT_EQ(s.Prisavsn, nullptr);
  }
}

TEST(LagreSerieverdier, StoresTheTableAndZeroesWhatATooShortTableLacks) {
  Tidsserie s;
  const std::vector<double> table{1, 2, 3, 4};
  LagreSerieverdier(s, 2, 2, table, 122, 1);
  EXPECT_EQ(s.Val, table);
  EXPECT_EQ(s.NSteg, 4);
  EXPECT_EQ(s.TypeFunk, 122);
  EXPECT_EQ(s.TimeStep, 1);
  // Three values for two weeks of two: the fourth place stays 0.
  LagreSerieverdier(s, 2, 2, std::span<const double>(table).first(3), 123, 168);
  // The fourth place held 4 after the first call, so the 0 shows that old values are cleared.
  // NSteg remains c * d = 4, not the number of values supplied.
  EXPECT_EQ(s.Val, (std::vector<double>{1, 2, 3, 0}));
  EXPECT_EQ(s.NSteg, 4);
  EXPECT_EQ(s.TimeStep, 168);
}

}  // namespace
}  // namespace vardolin
