// Calendar folding of fetched series elements.
#include "series/fold/calendar_fold.hpp"

#include "config/environment/environment.hpp"
#include "util/calendar/calendar.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace vardolin {

namespace {

// The conversion codes 0..14 as one table.
constexpr std::array<FoldRule, 15> kFoldRules = {{
    // folds, spread, scale, year-end only, week-53 fold, year loop, discard 29 Feb, blend
    {false, 0, false, false, false, false, false, false},  // 0
    {true,  0, false, false, false, false, false, false},  // 1
    {true,  0, false, false, true,  true,  false, false},  // 2
    {true,  3, false, false, false, false, false, false},  // 3
    {true,  2, false, false, false, false, false, false},  // 4
    {true,  1, false, false, false, false, false, false},  // 5
    {true,  0, true,  false, false, false, false, false},  // 6
    {true,  0, true,  false, true,  true,  false, false},  // 7
    {true,  1, true,  false, false, false, false, false},  // 8
    {true,  0, true,  false, false, false, false, false},  // 9
    {true,  3, true,  false, false, false, false, false},  // 10
    {true,  3, true,  true,  true,  true,  false, false},  // 11
    {true,  0, true,  false, true,  true,  true,  true},  // 12
    {true,  0, false, false, true,  true,  true,  false},  // 13
    {true,  1, true,  false, true,  true,  true,  false},  // 14
}};

// Window lengths in days, picked by spread code; FjernDag clamps the code to 0..3 before it
// indexes here.
constexpr std::array<std::int32_t, 4> kSpreadDays = {1, 7, 28, 364};

// Looks at the lowest bit alone, so the other bits of the setting change nothing here. fold_years
// passes the answer on for its 31 December removal.
bool iso_switch_on() { return (Miljobrytere.ISO_CALENDAR & 1) != 0; }

// The result is positive when the first date is the later one: 31 December against 1 January of a
// 365-day year gives 364, so a 1-based day position needs 1 added.
std::int64_t days_between(std::int32_t y1, std::int32_t m1, std::int32_t d1, std::int32_t y2, std::int32_t m2,
                          std::int32_t d2) {
  std::int64_t days = 0;
  DAY_DIFF8(y1, m1, d1, y2, m2, d2, days);
  return days;
}

// Week-53 fold of a weekly element.
void fold_week53(Tidsserie& e) {
  const std::int32_t n = std::min<std::int32_t>(e.NSteg, static_cast<std::int32_t>(e.Val.size()));
  // A second array is needed because the target falls one week behind the source for each week 53
  // folded. Given 105 weeks from a year with week 53, weeks 54..105 land on 53..104 and position
  // 105 keeps its 0.
  std::vector<double> out(e.Val.size(), 0.0);
  std::int32_t source = 1;
  std::int32_t target = 1;
  std::int32_t year = e.StartAar;
  double carry = 0.0;
  while (source <= n) {
    const std::int32_t take = std::min(52, n - source + 1);
    for (std::int32_t i = 0; i < take; ++i)
      out[static_cast<std::size_t>(target + i - 1)] = e.val(source + i);
    // Must follow the copy above, which assigns and would wipe out the half carried from the
    // previous year's week 53.
    out[static_cast<std::size_t>(target - 1)] += carry;
    carry = 0.0;
    // Week 53 is split only when a whole model year was copied and the week after it is still
    // within the data. A value of 10 gives 5 to week 52 and 5 to week 1 of the next model year, so
    // the sum is kept.
    if (take == 52 && HAS_WEEK53(year) && source + 52 <= n) {
      const double half = e.val(source + 52) / 2.0;
      out[static_cast<std::size_t>(target + 50)] += half;
      carry = half;
      source += 53;
    } else {
      source += take;
    }
    target += 52;
    ++year;
  }
  // Reached with a carry when the data end on a week 53. With 53 weeks the source stops at 54 and
  // the target at 53, so the second half goes to position 53 instead of being lost.
  if (carry != 0.0 && target <= n) out[static_cast<std::size_t>(target - 1)] += carry;
  e.Val = std::move(out);
}

// Year loop of a daily or hourly element over one stretch of days
// first..last (1-based) whose first day is the date (y0, m0, d0).
void fold_years(Tidsserie& e, const FoldRule& rule, std::int32_t d, std::int32_t first, std::int32_t last,
                std::int32_t y0, std::int32_t m0, std::int32_t d0) {
  const std::int32_t count = static_cast<std::int32_t>(e.Val.size());
  std::int32_t ly = 0, lm = 0, ld = 0;
  ADD_DAYS(y0, m0, d0, ly, lm, ld, last - first);
  // Turns a date into its array position within this stretch. The result may lie outside
  // first..last, so it is tested before use.
  auto position = [&](std::int32_t y, std::int32_t m, std::int32_t dd) {
    return first + static_cast<std::int32_t>(days_between(y, m, dd, y0, m0, d0));
  };
  // Runs from the last year back to the first because a removal moves all later days forward; the
  // positions of the earlier years then stay true.
  for (std::int32_t year = ly; year >= y0; --year) {
    const std::int32_t year_end = position(year, 12, 31);
    // FjernDag removes the day after the one it is given, hence year_end - 1. That day must be at
    // least 7, so that the seven-day window before the removed day exists in full.
    if (year_end >= first && year_end <= last && year_end - 1 > 6) {
      FjernDag(count, e.Val, year_end - 1, 1, d, rule.spread, rule.scale, false, false, iso_switch_on(),
               rule.blend_year_end);
    }
    if (LEAP_YEAR(year)) {
      const std::int32_t leap_day = position(year, 2, 29);
      if (leap_day >= first && leap_day <= last) {
        // Comes after 31 December of the same year because it lies earlier in the array. A leap
        // year starting at position 1 loses day 366, then day 60, and keeps 364 days. The spread
        // code is fixed at 0 here, whatever the rule says for the year end.
        FjernDag(count, e.Val, leap_day - 1, 1, d, 0, rule.scale && !rule.scale_year_end_only, false,
                 rule.discard_feb29, false, false);
      }
    }
  }
}

// The single cut after fold week F.
void fold_single_cut(Tidsserie& e, const FoldRule& rule, std::int32_t fold_week, std::int32_t first_data_year,
                     std::int32_t last_data_year, bool weekly, std::int32_t d) {
  const std::int32_t count = static_cast<std::int32_t>(e.Val.size());
  const std::int64_t days = weekly ? static_cast<std::int64_t>(e.NSteg) * 7 : e.NSteg / std::max(d, 1);
  if (fold_week < 52) return;
  const std::int64_t q = 7LL * fold_week;
  // The surplus must exist in full before anything is cut: one more week for weekly values, one
  // more day otherwise. Fold week 52 gives q = 364, so 371 or 365 days are needed.
  if (days < (weekly ? q + 7 : q + 1)) return;
  std::int32_t y = 0, m = 0, dd = 0;
  ADD_DAYS(e.StartAar, e.StartMnd, e.StartDag, y, m, dd, static_cast<std::int32_t>(q));
  // The removed day may fall after the data period, where the series has restarted at its first
  // year. With last year 2020, 5 January 2021 is 5 days beyond and becomes 5 January of the first
  // year. Only the year is used afterwards, to choose between one and two days.
  if (last_data_year > 0 && y > last_data_year) {
    const std::int64_t beyond = days_between(y, m, dd, last_data_year, 12, 31);
    ADD_DAYS(first_data_year, 1, 1, y, m, dd, static_cast<std::int32_t>(beyond - 1));
  }
  FjernDag(count, e.Val, static_cast<std::int32_t>(q), weekly ? 7 : 1, weekly ? 1 : d, rule.spread, rule.scale,
           LEAP_YEAR(y), false, false, false);
}

}  // namespace

// The pointer refers to the constant table, so callers neither free it nor copy it. Both limits
// are handled before the index is formed.
const FoldRule* fold_rule(std::int32_t code) {
  if (code < 0) return nullptr;
  if (code > 14) code = 1;
  return &kFoldRules[static_cast<std::size_t>(code)];
}

void JusterKalender(Tidsserie& element, std::int32_t code, std::int32_t fold_week, std::int32_t first_data_year,
                    std::int32_t last_data_year) {
  const FoldRule* rule = fold_rule(code);
  if (rule == nullptr || !rule->folds) return;
  const std::int32_t type = element.TypeFunk;
  if (type != kTypeWeekly && type != kTypeDaily && type != kTypeHourly) return;
  // Pads with zeros so that every step NSteg promises can be addressed; a longer array is left as
  // it is.
  if (element.Val.size() < static_cast<std::size_t>(std::max(element.NSteg, 0)))
    element.Val.resize(static_cast<std::size_t>(element.NSteg), 0.0);
  if (type == kTypeWeekly) {
    if (rule->week53_fold) {
      fold_week53(element);
    } else {
      fold_single_cut(element, *rule, fold_week, first_data_year, last_data_year, true, 1);
    }
    return;
  }
  const std::int32_t d = type == kTypeHourly ? 24 : 1;
  if (!rule->year_loop) {
    fold_single_cut(element, *rule, fold_week, first_data_year, last_data_year, false, d);
    return;
  }
  // Counts whole days only, so hours of an unfinished last day do not move the end date.
  const std::int32_t days = element.NSteg / d;
  if (days < 1) return;
  std::int32_t ey = 0, em = 0, ed = 0;
  ADD_DAYS(element.StartAar, element.StartMnd, element.StartDag, ey, em, ed, days - 1);
  std::int32_t split = days;
  // Finds how many days lie within the data period. Starting 1 January 2019 with 1096 days and
  // last year 2020, the split is 731 and days 732..1096 are dated from the first data year. A
  // start after the period clamps to 0, and the whole array is then dated that way.
  if (last_data_year > 0 && first_data_year > 0 && ey > last_data_year) {
    split = 1 + static_cast<std::int32_t>(days_between(last_data_year, 12, 31, element.StartAar, element.StartMnd,
                                                       element.StartDag));
    split = std::clamp(split, 0, days);
    // The part after the data period's last day continues at 1 January of
    // its first year; it lies later in the array and is folded first.
    if (split < days) fold_years(element, *rule, d, split + 1, days, first_data_year, 1, 1);
  }
  if (split >= 1) fold_years(element, *rule, d, 1, split, element.StartAar, element.StartMnd, element.StartDag);
}

void FjernDag(std::int32_t count, std::span<double> values, std::int32_t day, std::int32_t c, std::int32_t d,
              std::int32_t spread, bool scale, bool two_days, bool discard, bool iso_switch, bool blend) {
  count = std::min<std::int32_t>(count, static_cast<std::int32_t>(values.size()));
  if (day < 0 || d < 1) return;
  const std::int32_t b = kSpreadDays[static_cast<std::size_t>(std::clamp(spread, 0, 3))];
  auto v = [&](std::int64_t i) -> double& { return values[static_cast<std::size_t>(i - 1)]; };
  const std::int32_t q = day;

  // The weekly case changes the weeks before the surplus week but neither removes nor clears that
  // week, so the array keeps its length.
  if (c == 7) {
    const std::int32_t week = q / 7 + 1;
    if (week > count) return;
    if (discard) return;
    const double s = v(week);
    // Weeks touched by the window of b days that ends on day q. With q = 364 and b = 28 these are
    // weeks 49..52.
    const std::int32_t lo = std::max((q - b + 1) >= 0 ? (q - b + 1) / 7 + 1 : 1, 1);
    const std::int32_t hi = std::min(q / 7, count);
    // With b = 28 and a surplus week of 8, each week in the window gains 2, or 4 when two days are
    // asked for.
    const double add = s * c / (static_cast<double>(b) * d) * (two_days ? 2.0 : 1.0);
    for (std::int32_t w = lo; w <= hi; ++w) v(w) += add;
    if (scale) {
      const double factor = 1.0 / (1.0 / b + 1.0);
      for (std::int32_t w = lo; w <= hi; ++w) v(w) *= factor;
    }
    return;
  }

  const std::int32_t removed = two_days ? 2 : 1;
  const std::int64_t first_removed = static_cast<std::int64_t>(q) * d + 1;
  const std::int64_t last_removed = static_cast<std::int64_t>(q + removed) * d;
  // Tested before any merging, so an array that is too short is left wholly unchanged.
  if (last_removed > count) return;
  if (!discard) {
    const std::int32_t k = (two_days && c == 1) ? 2 : 1;
    auto scale_window = [&] {
      if (!scale) return;
      // Brings the window back to its former level after the merge. A constant daily series with b
      // = 7 and one removed day grows by 8/7 and is multiplied by 7/8; with two days the pair is
      // 9/7 and 7/9.
      const double factor = 1.0 / (static_cast<double>(k) / b + 1.0);
      for (std::int64_t i = static_cast<std::int64_t>(std::max(q - b + 1, 1) - 1) * d + 1;
           i <= static_cast<std::int64_t>(q) * d; ++i)
        v(i) *= factor;
    };
    // Each of the seven days takes one eighth from the removed day, step by step: 16 with a
    // removed 8 becomes 15. A constant series stays constant, so no scaling follows in this
    // branch.
    if (spread == 0 && blend && !iso_switch) {
      for (std::int32_t j = std::max(q - 6, 1); j <= q; ++j) {
        for (std::int32_t s = 1; s <= d; ++s) {
          double& x = v(static_cast<std::int64_t>(j - 1) * d + s);
          x = (7.0 * x + v(static_cast<std::int64_t>(q) * d + s)) / 8.0;
        }
      }
    } else if (spread == 0) {
      // Removed days are added to day q at the same step of the day, which keeps the daily
      // profile. Day 0 means there is no earlier day to receive them.
      if (q >= 1) {
        for (std::int32_t s = 1; s <= d; ++s) {
          double& x = v(static_cast<std::int64_t>(q - 1) * d + s);
          for (std::int32_t r = 0; r < removed; ++r) x += v(static_cast<std::int64_t>(q + r) * d + s);
        }
        if (!iso_switch) {
          // Makes eight days' worth of values fit seven: with one removed day and all values 10,
          // the week sums to 80 after the merge and to 70 here.
          for (std::int64_t i = static_cast<std::int64_t>(std::max(q - 6, 1) - 1) * d + 1;
               i <= static_cast<std::int64_t>(q) * d; ++i)
            v(i) *= 0.875;
        }
      }
      scale_window();
    } else {
      // All removed steps are pooled and shared evenly, so the profile within the day is not
      // carried over. A removed daily value of 14 with b = 7 adds 2 to each day.
      double sum = 0.0;
      for (std::int64_t i = first_removed; i <= last_removed; ++i) sum += v(i);
      const double add = sum * c / (static_cast<double>(b) * d);
      for (std::int64_t i = static_cast<std::int64_t>(std::max(q - b + 1, 1) - 1) * d + 1;
           i <= static_cast<std::int64_t>(q) * d; ++i)
        v(i) += add;
      scale_window();
    }
  }
  const std::int64_t shift = last_removed - first_removed + 1;
  // Runs upward so that each value is read before it is overwritten. The freed steps at the end
  // must then be cleared, or the last day would appear twice.
  for (std::int64_t i = first_removed; i + shift <= count; ++i) v(i) = v(i + shift);
  for (std::int64_t i = std::max<std::int64_t>(count - shift + 1, first_removed); i <= count; ++i) v(i) = 0.0;
}

}  // namespace vardolin
