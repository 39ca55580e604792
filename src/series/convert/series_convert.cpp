// Spreading series over hours and days, and a week in the series' own
// load-period definition.
#include "series/convert/series_convert.hpp"

#include "series/build/series_build.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vardolin {

namespace {

// Turns stored series values into plain arrays of hours, days or load periods, indexed from hour 1
// of the series. The hour spread zeroes its output and then picks a helper by TypeFunk, so
// whatever the helper does not reach stays 0. The day spread builds on the hour spread, except for
// daily series, which it reads directly. The weekly function stands apart: it adds the week's
// hours to periods and, for levels, divides by the hours of each period afterwards. Nothing is
// kept between calls.
constexpr int kWeekHours = 168;

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

// Value i (1-based) when stored, else 0.
double stored(const Tidsserie& s, std::int64_t i) {
  // The index is tested in 64 bits before the cast, so callers may pass computed positions, such
  // as segment 0 or a week past the data, and get 0.
  return (i >= 1 && i <= static_cast<std::int64_t>(s.Val.size())) ? s.Val[at(i - 1)] : 0.0;
}

// Repeats each value `repeat` times (divided by the repeat for amounts).
void spread_steps(const Tidsserie& s, std::int32_t repeat, std::span<double> out) {
  if (repeat < 1) return;
  std::size_t k = 0;
  for (std::size_t i = 0; i < s.Val.size() && k < out.size(); ++i) {
    for (std::int32_t r = 0; r < repeat && k < out.size(); ++r) out[k++] = s.Val[i];
  }
  // An amount of 48 with repeat 24 becomes 2 in each hour. Dividing the untouched tail as well
  // leaves its zeros unchanged.
  if (s.AkkType == 1) {
    for (double& v : out) v /= static_cast<double>(repeat);
  }
}

void spread_change_points(const Tidsserie& s, std::span<double> out) {
  const std::size_t n = std::min(s.Val.size(), s.Steg.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t from = std::max<std::int64_t>(s.Steg[i], 1);
    // Each value ends the hour before the next change point: steps 1 and 25 give hours 1..24 and
    // 25 to the end. Two equal steps leave the earlier value an empty range, so the later one
    // counts.
    const std::int64_t to = i + 1 < n ? static_cast<std::int64_t>(s.Steg[i + 1]) - 1
                                      : static_cast<std::int64_t>(out.size());
    for (std::int64_t h = from; h <= to && h <= static_cast<std::int64_t>(out.size()); ++h) out[at(h - 1)] = s.Val[i];
  }
}

void spread_periods(const Tidsserie& s, std::span<double> out) {
  const Prisavsnitt* p = s.Prisavsn;
  if (p == nullptr || p->NPENM_U < 1 || !p->NTIMEN_U.has_storage() || p->NTIMEN_U.extent(1) < p->NPENM_U) return;
  std::size_t k = 0;
  for (std::size_t i = 0; i < s.Val.size() && k < out.size(); ++i) {
    // Values run through the periods cyclically: with 3 periods, values 1, 4 and 7 all take the
    // hours of period 1.
    const std::int32_t hours = p->NTIMEN_U(static_cast<std::int32_t>(i % at(p->NPENM_U)) + 1);
    // A period without hours uses up its value but no output hour, which keeps the following
    // values matched to their own periods.
    if (hours < 1) continue;
    const double v = s.AkkType == 1 ? s.Val[i] / static_cast<double>(hours) : s.Val[i];
    for (std::int32_t r = 0; r < hours && k < out.size(); ++r) out[k++] = v;
  }
}

}  // namespace

void SerieTilTimer(const Tidsserie& series, std::int32_t n, std::span<double> out) {
  if (n < 1) return;
  // Only the first n places are cleared and filled; the caller's places after them keep their
  // contents.
  std::span<double> o = out.first(std::min(at(n), out.size()));
  std::fill(o.begin(), o.end(), 0.0);
  switch (series.TypeFunk) {
    case 121:
      spread_change_points(series, o);
      break;
    case 122:
      spread_periods(series, o);
      break;
    case 123:
    case 124:
      spread_steps(series, series.TimeStep, o);
      break;
    case 125:
      std::copy_n(series.Val.begin(), std::min(series.Val.size(), o.size()), o.begin());
      break;
    default:
      break;
  }
}

void SerieTilDogn(const Tidsserie& series, std::int32_t n, std::span<double> out8, std::span<float> out4) {
  if (n < 1) return;
  std::vector<double> days(at(n), 0.0);
  if (series.TypeFunk == 124) {
    for (std::int64_t d = 1; d <= n; ++d) days[at(d - 1)] = stored(series, d);
  } else {
    std::vector<double> hours(at(static_cast<std::int64_t>(24) * n), 0.0);
    SerieTilTimer(series, static_cast<std::int32_t>(hours.size()), hours);
    for (std::int64_t d = 0; d < n; ++d) {
      double sum = 0.0;
      for (int h = 0; h < 24; ++h) sum += hours[at(24 * d + h)];
      // A weekly amount of 168 is 1 an hour and so 24 a day, while a weekly level of 168 stays 168
      // through the mean.
      days[at(d)] = series.AkkType == 2 ? sum / 24.0 : sum;
    }
  }
  for (std::size_t d = 0; d < days.size() && d < out8.size(); ++d) out8[d] = days[d];
  for (std::size_t d = 0; d < days.size() && d < out4.size(); ++d) out4[d] = static_cast<float>(days[d]);
}

std::span<double> UkeIEgneAvsnitt(std::span<double> out, const Tidsserie& series, std::int32_t w,
                                  std::span<const std::int32_t> map) {
  const Prisavsnitt* def = series.Prisavsn;
  if (def == nullptr) {
    std::fill(out.begin(), out.end(), 0.0);
    return out;
  }
  const std::int32_t P = def->NPENM;
  if (P < 1 || out.size() < at(P)) {
    std::fill(out.begin(), out.end(), 0.0);
    return out;
  }
  std::span<double> o = out.first(at(P));
  std::fill(o.begin(), o.end(), 0.0);
  // Hours before week w: week 3 gives 336, so its hours are 337..504.
  const std::int64_t base = static_cast<std::int64_t>(kWeekHours) * (w - 1);
  // Hours whose period number lies outside 1..P are dropped, so a 0 in the map leaves that hour
  // out.
  auto add = [&](std::int32_t period, double v) {
    if (period >= 1 && period <= P) o[at(period - 1)] += v;
  };
  auto divide_by_hours = [&] {
    for (std::int32_t k = 1; k <= P; ++k) {
      const std::int32_t hours = def->period_hours(k);
      if (hours > 0) o[at(k - 1)] /= static_cast<double>(hours);
    }
  };
  if (w < 1) return out;

  // A full map takes precedence over TypeFunk and reads Val as hourly values; a shorter map is
  // ignored.
  if (map.size() >= at(kWeekHours)) {
    for (int h = 1; h <= kWeekHours; ++h) add(map[at(h - 1)], stored(series, base + h));
    if (series.AkkType == 2) divide_by_hours();
    return out;
  }

  switch (series.TypeFunk) {
    case 121: {
      if (series.AkkType != 1 && series.AkkType != 2) break;
      if (series.Steg.empty() || series.Val.empty()) break;
      for (int h = 1; h <= kWeekHours; ++h) {
        std::int32_t segment = 0;
        std::int32_t next = 0;
        FinnSteg(series, static_cast<std::int32_t>(base + h), segment, next);
        add(def->hour_period(h), stored(series, segment));
      }
      if (series.AkkType == 2) divide_by_hours();
      break;
    }
    case 122:
      if (!same_period_forms(*def)) break;
      // With 5 periods, week 3 takes values 11..15.
      for (std::int32_t k = 1; k <= P; ++k) o[at(k - 1)] = stored(series, static_cast<std::int64_t>(P) * (w - 1) + k);
      break;
    case 123:
      for (std::int32_t k = 1; k <= P; ++k) {
        if (series.AkkType == 2) {
          o[at(k - 1)] = stored(series, w);
        } else if (series.AkkType == 1) {
          // A weekly amount of 840 gives a period of 40 hours 40 * 840 / 168 = 200.
          o[at(k - 1)] = def->period_hours(k) * stored(series, w) / 168.0;
        }
      }
      break;
    case 124: {
      if (series.AkkType != 1 && series.AkkType != 2) break;
      for (int d = 1; d <= 7; ++d) {
        double v = stored(series, static_cast<std::int64_t>(7) * (w - 1) + d);
        // A daily amount of 240 adds 10 for each hour. A level is added whole 24 times and brought
        // back to a mean by the division below.
        if (series.AkkType == 1) v /= 24.0;
        for (int h = 1; h <= 24; ++h) add(def->hour_period(24 * (d - 1) + h), v);
      }
      if (series.AkkType == 2) divide_by_hours();
      break;
    }
    case 125:
      for (int h = 1; h <= kWeekHours; ++h) add(def->hour_period(h), stored(series, base + h));
      if (series.AkkType == 2) divide_by_hours();
      break;
    default:
      break;
  }
  return out;
}

}  // namespace vardolin
