// Calendar folding of series elements and the day removal.
#include "config/environment/environment.hpp"
#include "series/fold/calendar_fold.hpp"
#include "series_fixture.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace vardolin {
namespace {

class FoldTest : public test::SeriesTest {};

using test::one_to;

Tidsserie element(int type, int values, int year) {
  Tidsserie e = test::make_series(type, kAkkSum, one_to(values));
  e.StartAar = year;
  e.StartMnd = 1;
  e.StartDag = 1;
  return e;
}

TEST_F(FoldTest, CodeZeroAndChangePointOrPeriodSeriesStayUnchanged) {
  const struct {
    int type, code;
  } cases[] = {{kTypeDaily, 0}, {kTypeWeekly, 0}, {kTypeFlexible, 13}, {kTypePeriods, 13}, {kTypePeriods, 1},
               {0, 13}};
  for (const auto& c : cases) {
    Tidsserie e = element(c.type, 800, 2004);
    JusterKalender(e, c.code, 52, 2004, 2005);
    EXPECT_EQ(e.Val, one_to(800)) << "type " << c.type << " code " << c.code;
    EXPECT_EQ(e.NSteg, 800);
  }
}

TEST_F(FoldTest, SingleCutMergesTheDayAfterTheFoldWeek) {
  // Code 1, daily, 2001 (no leap year): day 365 (31 December) is added to day
  // 364, the seven days 358..364 are reduced by 0.875, the rest closes up.
  Tidsserie e = element(kTypeDaily, 370, 2001);
  JusterKalender(e, 1, 52, 2001, 2001);
  std::vector<double> want = one_to(370);
  want[363] += want[364];
  for (int d = 358; d <= 364; ++d) want[static_cast<std::size_t>(d - 1)] *= 0.875;
  want.erase(want.begin() + 364);
  want.push_back(0.0);
  EXPECT_EQ(e.Val, want);
  EXPECT_EQ(e.NSteg, 370);

  // Codes above 14 fold as code 1.
  Tidsserie f = element(kTypeDaily, 370, 2001);
  JusterKalender(f, 15, 52, 2001, 2001);
  EXPECT_EQ(f.Val, want);
  Tidsserie g = element(kTypeDaily, 370, 2001);
  JusterKalender(g, 99, 52, 2001, 2001);
  EXPECT_EQ(g.Val, want);

  // A fold week below 52 or a series too short: nothing.
  Tidsserie h = element(kTypeDaily, 364, 2001);
  JusterKalender(h, 1, 52, 2001, 2001);
  EXPECT_EQ(h.Val, one_to(364));
}

TEST_F(FoldTest, Week53IsSplitBetweenTheTwoYears) {
  // 2015 has an ISO week 53: weeks 1..52 of 2015, half of week 53 to model
  // week 52 and half to model week 1 of 2016, which continues at week 54.
  Tidsserie e = element(kTypeWeekly, 105, 2015);
  JusterKalender(e, 13, 52, 2015, 2016);
  std::vector<double> want(105, 0.0);
  for (int w = 1; w <= 52; ++w) want[static_cast<std::size_t>(w - 1)] = w;
  want[51] += 53 / 2.0;
  for (int w = 1; w <= 52; ++w) want[static_cast<std::size_t>(52 + w - 1)] = 53 + w;
  want[52] += 53 / 2.0;
  EXPECT_EQ(e.Val, want);
  EXPECT_EQ(e.NSteg, 105);

  // 2001 has none: the values stay.
  Tidsserie f = element(kTypeWeekly, 104, 2001);
  JusterKalender(f, 2, 52, 2001, 2002);
  EXPECT_EQ(f.Val, one_to(104));
}

TEST_F(FoldTest, DayRemovalMergesDiscardsOrBlends) {
  struct Case {
    const char* what;
    int spread;
    bool scale, discard, iso, blend;
    std::vector<double> want;
  };
  // Ten daily values 1..10, day 9 removed (position 8).
  const double r = 9.0;
  auto base = [] { return one_to(10); };
  std::vector<Case> cases;
  {
    std::vector<double> w = base();
    w[7] += r;
    for (int d = 2; d <= 8; ++d) w[static_cast<std::size_t>(d - 1)] *= 0.875;
    w.erase(w.begin() + 8);
    w.push_back(0);
    cases.push_back({"merge", 0, false, false, false, false, w});
  }
  {
    std::vector<double> w = base();
    w[7] += r;
    w.erase(w.begin() + 8);
    w.push_back(0);
    cases.push_back({"merge, ISO switch on", 0, false, false, true, false, w});
  }
  {
    std::vector<double> w = base();
    w[7] += r;
    for (int d = 2; d <= 8; ++d) w[static_cast<std::size_t>(d - 1)] *= 0.875;
    w[7] *= 0.5;  // scaling of the one-day window: 1 / (1/1 + 1)
    w.erase(w.begin() + 8);
    w.push_back(0);
    cases.push_back({"merge, scaled", 0, true, false, false, false, w});
  }
  {
    std::vector<double> w = base();
    w.erase(w.begin() + 8);
    w.push_back(0);
    cases.push_back({"discard", 0, false, true, false, false, w});
  }
  {
    std::vector<double> w = base();
    for (int d = 2; d <= 8; ++d) w[static_cast<std::size_t>(d - 1)] = (7 * w[static_cast<std::size_t>(d - 1)] + r) / 8;
    w.erase(w.begin() + 8);
    w.push_back(0);
    cases.push_back({"blend", 0, false, false, false, true, w});
  }
  {
    std::vector<double> w = base();
    for (int d = 2; d <= 8; ++d) w[static_cast<std::size_t>(d - 1)] += r / 7;
    w.erase(w.begin() + 8);
    w.push_back(0);
    cases.push_back({"spread over a week", 1, false, false, false, false, w});
  }
  for (const Case& c : cases) {
    std::vector<double> v = base();
    FjernDag(10, v, 8, 1, 1, c.spread, c.scale, false, c.discard, c.iso, c.blend);
    ASSERT_EQ(v.size(), c.want.size());
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_DOUBLE_EQ(v[i], c.want[i]) << c.what << " day " << i + 1;
  }

  // Hourly: the 24 steps of the removed day move onto the day before.
  std::vector<double> hours(24 * 9, 1.0);
  FjernDag(24 * 9, hours, 8, 1, 24, 0, false, false, false, false, false);
  EXPECT_DOUBLE_EQ(hours[24 * 7], 2.0 * 0.875);
  EXPECT_DOUBLE_EQ(hours[24 * 1], 0.875);
  EXPECT_DOUBLE_EQ(hours[24 * 8], 0.0);

  // An array that ends before the removed day is left alone.
  std::vector<double> short_one = one_to(8);
  FjernDag(8, short_one, 8, 1, 1, 0, false, false, false, false, false);
  EXPECT_EQ(short_one, one_to(8));
}

TEST_F(FoldTest, YearEndRemovalByCode) {
  // Daily values of 2001 and five days more (which continue at 1 January
  // 2001, the first data year): only 31 December 2001 (day 365) goes.
  auto removed = [](std::vector<double> w) {
    w.erase(w.begin() + 364);
    w.push_back(0.0);
    return w;
  };
  std::vector<double> merged = one_to(370);
  merged[363] += 365.0;
  for (int d = 358; d <= 364; ++d) merged[static_cast<std::size_t>(d - 1)] *= 0.875;
  std::vector<double> scaled = merged;
  scaled[363] *= 0.5;  // the one-day window scaled by 1 / (1/1 + 1)
  std::vector<double> blended = one_to(370);
  for (int d = 358; d <= 364; ++d) blended[static_cast<std::size_t>(d - 1)] = (7.0 * d + 365.0) / 8.0;
  std::vector<double> spread = one_to(370);
  for (int d = 1; d <= 364; ++d)
    spread[static_cast<std::size_t>(d - 1)] = (d + 365.0 / 364.0) / (1.0 / 364.0 + 1.0);
  const struct {
    int code;
    const std::vector<double>* want;
  } cases[] = {{13, &merged}, {2, &merged}, {7, &scaled}, {12, &blended}, {11, &spread}};
  for (const auto& c : cases) {
    Tidsserie e = element(kTypeDaily, 370, 2001);
    JusterKalender(e, c.code, 52, 2001, 2001);
    const std::vector<double> want = removed(*c.want);
    ASSERT_EQ(e.Val.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
      ASSERT_DOUBLE_EQ(e.Val[i], want[i]) << "code " << c.code << " day " << i + 1;
  }
}

TEST_F(FoldTest, Code13OnDailyDataAcrossALeapYear) {
  // Daily values of 2003 and 2004 (a leap year) and five days more, which
  // continue at 1 January 2003 (the first data year). Folded backwards:
  // 31 December 2004 merges into 30 December, 29 February 2004 is
  // discarded, 31 December 2003 merges into 30 December; the length stays
  // and the tail is zero.
  Tidsserie e = element(kTypeDaily, 736, 2003);
  JusterKalender(e, 13, 52, 2003, 2004);
  std::vector<double> want = one_to(736);
  auto merge_year_end = [&](int position_of_dec31) {
    const std::size_t q = static_cast<std::size_t>(position_of_dec31 - 2);
    want[q] += want[q + 1];
    for (std::size_t d = q - 6; d <= q; ++d) want[d] *= 0.875;
    want.erase(want.begin() + static_cast<std::ptrdiff_t>(q + 1));
  };
  merge_year_end(731);
  want.erase(want.begin() + (365 + 60 - 1));  // 29 February 2004
  merge_year_end(365);
  want.resize(736, 0.0);
  ASSERT_EQ(e.Val.size(), 736U);
  EXPECT_EQ(e.NSteg, 736);
  for (std::size_t i = 0; i < want.size(); ++i) ASSERT_DOUBLE_EQ(e.Val[i], want[i]) << "day " << i + 1;
  EXPECT_DOUBLE_EQ(e.Val[363], 0.875 * (364 + 365));
  EXPECT_DOUBLE_EQ(e.Val[364], 366.0);               // 1 January 2004 moved up
  EXPECT_DOUBLE_EQ(e.Val[364 + 59], 365 + 61 + 0.0);  // 1 March 2004 follows 28 February
  for (int i = 734; i <= 736; ++i) EXPECT_EQ(e.Val[static_cast<std::size_t>(i - 1)], 0.0);
}

}  // namespace
}  // namespace vardolin
