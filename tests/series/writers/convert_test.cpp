// Spreading series over hours and days and the values of a week in the
// series' own load periods, against hand-computed values.
#include "series/convert/series_convert.hpp"
#include "writers_support.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vardolin {
namespace {

// Prisavsn is not set here; a case that needs load periods must assign it afterwards.
Tidsserie series(std::int32_t type, std::int32_t akk, std::int32_t step, std::vector<double> val,
                 std::vector<std::int32_t> steg = {}) {
  Tidsserie s;
  s.TypeFunk = type;
  s.AkkType = akk;
  s.TimeStep = step;
  s.Val = std::move(val);
  // Counted from s.Val because val has already been moved from.
  s.NSteg = static_cast<std::int32_t>(s.Val.size());
  s.Steg = std::move(steg);
  return s;
}

// Runs of equal values: (value, count) pairs.
std::vector<std::pair<double, int>> runs(const std::vector<double>& v) {
  std::vector<std::pair<double, int>> r;
  for (double x : v) {
    // Values are compared exactly: 5, 5, 7 becomes (5, 2), (7, 1). An empty input gives no runs.
    if (!r.empty() && r.back().first == x) {
      ++r.back().second;
    } else {
      r.emplace_back(x, 1);
    }
  }
  return r;
}

TEST(SerieTilTimer, HourlyValuesByStorageForm) {
  Prisavsnitt equal = test::equal_forms_definition({100, 68});
  using Runs = std::vector<std::pair<double, int>>;
  struct Case {
    const char* what;
    Tidsserie s;
    int n;
    Runs expect;
  };
  std::vector<Case> cases;
  // Amounts are divided by the hours of their step, 168 / 168 = 1 and 336 / 168 = 2; levels are
  // repeated as they are.
  cases.push_back({"weekly amounts shared over the hours", series(123, 1, 168, {168, 336}), 336, {{1, 168}, {2, 168}}});
  cases.push_back({"weekly levels kept", series(123, 2, 168, {168, 336}), 336, {{168, 168}, {336, 168}}});
  // A point holds until the next one starts: 5 for hours 1 to 9, then 7 for hours 10 to 20.
  cases.push_back({"change points over 20 hours", series(121, 2, 1, {5, 7}, {1, 10}), 20, {{5, 9}, {7, 11}}});
  cases.push_back({"change points over 5 hours", series(121, 1, 1, {5, 7}, {1, 10}), 5, {{5, 5}}});
  // Hours before the first change point have no value and become 0.
  cases.push_back({"change points starting late", series(121, 2, 1, {5, 7}, {3, 10}), 12, {{0, 2}, {5, 7}, {7, 3}}});
  cases.push_back({"daily past its values", series(124, 2, 24, {3, 4}), 72, {{3, 24}, {4, 24}, {0, 24}}});
  cases.push_back({"hourly short of n", series(125, 2, 1, {1, 2, 3}), 5, {{1, 1}, {2, 1}, {3, 1}, {0, 2}}});
  cases.push_back({"unknown type", series(126, 2, 1, {1, 2, 3}), 3, {{0, 3}}});
  Tidsserie per_period_amounts = series(122, 1, 1, {200, 136});
  per_period_amounts.Prisavsn = &equal;
  // 200 / 100 and 136 / 68 are both 2, so the two periods merge into one run of 168 hours.
  cases.push_back({"period amounts per hour of their period", per_period_amounts, 168, {{2, 168}}});
  Tidsserie per_period_levels = series(122, 2, 1, {5, 7});
  per_period_levels.Prisavsn = &equal;
  // One week of values is on hand, so hours 169 and 170 are 0.
  cases.push_back({"period levels over their hours", per_period_levels, 170, {{5, 100}, {7, 68}, {0, 2}}});
  cases.push_back({"period series without definition", series(122, 2, 1, {5, 7}), 4, {{0, 4}}});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The -9 fill tells an hour set to 0 from one that was never written.
    std::vector<double> out(static_cast<std::size_t>(c.n), -9.0);
    SerieTilTimer(c.s, c.n, out);
    EXPECT_EQ(runs(out), c.expect);
  }
}

TEST(SerieTilDogn, DailyCopiedOthersSummedOrAveraged) {
  std::vector<double> hours(48);
  // Day one holds 1 to 24, with sum 300 and mean 12.5; day two is 2 throughout, with sum 48.
  for (int h = 0; h < 48; ++h) hours[static_cast<std::size_t>(h)] = h < 24 ? 1.0 + h : 2.0;
  const struct {
    const char* what;
    Tidsserie s;
    std::vector<double> days;
  } cases[] = {
      {"daily unchanged", series(124, 1, 24, {5, 6, 7}), {5, 6}},
      {"hourly averaging: mean of the day", series(125, 2, 1, hours), {12.5, 2}},
      {"hourly accumulating: sum of the day", series(125, 1, 1, hours), {300, 48}},
      {"weekly accumulating: a seventh a day", series(123, 1, 168, {70}), {10, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> out8(2, -1);
    std::vector<float> out4(2, -1);
    // One call fills both the 8-byte and the 4-byte output; only two days are asked for, so the
    // third daily value is left out.
    SerieTilDogn(c.s, 2, out8, out4);
    for (std::size_t d = 0; d < 2; ++d) {
      EXPECT_DOUBLE_EQ(out8[d], c.days[d]) << d;
      EXPECT_FLOAT_EQ(out4[d], static_cast<float>(c.days[d])) << d;
    }
  }
}

TEST(UkeIEgneAvsnitt, WeekInTheSeriesOwnPeriods) {
  Prisavsnitt equal = test::equal_forms_definition({100, 68});
  Prisavsnitt split = test::split_peak_definition();
  std::vector<double> two_weeks_hourly(336);
  // Week 1 is all 0, so reading the wrong week would show at once. Week 2 gives 100 * 3 = 300 and
  // 68 * 5 = 340 as amounts.
  for (int h = 0; h < 336; ++h) two_weeks_hourly[static_cast<std::size_t>(h)] = h < 168 ? 0.0 : (h - 168 < 100 ? 3.0 : 5.0);
  const struct {
    const char* what;
    Tidsserie s;
    Prisavsnitt* def;
    std::int32_t w;
    // For change points at hours 1 and 51, period 1 holds 50 * 2 + 50 * 4 = 300 and period 2 68 *
    // 4 = 272; as levels the first is 300 / 100 = 3. In week 3 the last point still holds, giving
    // 4 in both.
    std::vector<double> expect;
  } cases[] = {
      {"weekly amount shared by hours", series(123, 1, 168, {0, 336}), &equal, 2, {200, 136}},
      {"weekly level in every period", series(123, 2, 168, {0, 7}), &equal, 2, {7, 7}},
      {"weekly other accumulation", series(123, 3, 168, {7}), &equal, 1, {0, 0}},
      {"change points, amounts", series(121, 1, 1, {2, 4}, {1, 51}), &equal, 1, {300, 272}},
      {"change points, hour-weighted levels", series(121, 2, 1, {2, 4}, {1, 51}), &equal, 1, {3, 4}},
      {"change points from an earlier week", series(121, 2, 1, {2, 4}, {1, 51}), &equal, 3, {4, 4}},
      {"daily amounts a 24th per hour", series(124, 1, 24, std::vector<double>(7, 24)), &equal, 1, {100, 68}},
      {"daily levels", series(124, 2, 24, std::vector<double>(7, 6)), &equal, 1, {6, 6}},
      {"hourly levels, week 2", series(125, 2, 1, two_weeks_hourly), &equal, 2, {3, 5}},
      {"hourly amounts, week 2", series(125, 1, 1, two_weeks_hourly), &equal, 2, {300, 340}},
      {"period values copied", series(122, 2, 1, {1, 2, 3, 4}), &equal, 2, {3, 4}},
      {"period values with other sequential periods", series(122, 2, 1, {1, 2, 3, 4}), &split, 2, {0, 0}},
      {"week beyond the values", series(123, 2, 168, {7}), &equal, 2, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases are const, so the definition is set on a copy.
    Tidsserie s = c.s;
    s.Prisavsn = c.def;
    // Cases without a defined result must write 0 over the -1, not skip the output.
    std::vector<double> out(2, -1.0);
    UkeIEgneAvsnitt(out, s, c.w);
    EXPECT_EQ(out, c.expect);
  }
}

TEST(UkeIEgneAvsnitt, CallerMapRegroupsTheHoursWhateverTheType) {
  Prisavsnitt equal = test::equal_forms_definition({100, 68});
  std::vector<double> val(168);
  for (int h = 0; h < 168; ++h) val[static_cast<std::size_t>(h)] = h + 1.0;
  // Map: the first 100 hours to period 2, the rest to period 1.
  std::vector<std::int32_t> map(168);
  // The map overrides the definition's own grouping, which would put the first 100 hours in period
  // 1.
  for (int h = 0; h < 168; ++h) map[static_cast<std::size_t>(h)] = h < 100 ? 2 : 1;
  Tidsserie s = series(121, 1, 1, val);  // read as hourly values under a map
  s.Prisavsn = &equal;
  std::vector<double> out(2);
  UkeIEgneAvsnitt(out, s, 1, map);
  EXPECT_EQ(out[1], 5050.0);            // 1 + ... + 100
  EXPECT_EQ(out[0], 14196.0 - 5050.0);  // 101 + ... + 168
  // The sums per period stay the same; as levels they are now divided by hours. Period 1 gets 68
  // hours from the map, but the divisor is the 100 hours of the definition, giving 9146 / 100 =
  // 91.46.
  s.AkkType = 2;
  UkeIEgneAvsnitt(out, s, 1, map);
  EXPECT_DOUBLE_EQ(out[0], (14196.0 - 5050.0) / 100.0);  // divided by the definition's hours of period 1
  EXPECT_DOUBLE_EQ(out[1], 5050.0 / 68.0);
}

}  // namespace
}  // namespace vardolin
