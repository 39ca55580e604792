// Week and day values of series objects and catalogue entries.
#include "series/week/week_values.hpp"

#include "series/lookup/series_lookup.hpp"
#include "util/screen/console_sink.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vardolin {

namespace {

// Turns the stored values of a series into values per load period for one week or day, choosing
// the method by type code. TrekkUtUke zeroes its output, checks the request against what is
// stored, and adds hour by hour into the periods, handing change-point series to
// FleksibelTilAvsnitt. HentUkeverdi chooses a definition and walks catalogue columns and weeks,
// calling TrekkUtUke for each step and stopping at the first refusal. TrekkUtUke's refusals pass
// through this helper, which zeroes up to `periods` values without passing the end of out.
// AvsnittTilTimer goes the other way, from period values to hours.
int outside(const Tidsserie& series, std::int32_t index, bool day, std::span<double> out, std::int32_t periods) {
  std::fill(out.begin(), out.begin() + std::min<std::ptrdiff_t>(std::max(periods, 0), std::ssize(out)), 0.0);
  std::string line = " Series " + series.Navn + ": week " + std::to_string(day ? (index - 1) / 7 + 1 : index);
  if (day) line += ", day " + std::to_string(index);
  line += " lies outside its stored values";
  console_write_line(line);
  return kWeekOutsideData;
}

// The standard definitions, also before the archive lookup made them.
const Prisavsnitt& hour_week() {
  // Made on the first call and kept for the process, so the reference returned stays valid
  // whichever definition is chosen.
  static const Prisavsnitt local = make_hour_week_definition();
  const StandardAvsnitt& s = standard_avsnitt();
  // The flag is read on each call, so callers move to the shared definition once it has been made.
  return s.to_be_made ? local : s.TimeUkeAvsnitt;
}
const Prisavsnitt& whole_week() {
  static const Prisavsnitt local = make_whole_week_definition();
  const StandardAvsnitt& s = standard_avsnitt();
  return s.to_be_made ? local : s.HelUkeAvsnitt;
}

}  // namespace

void FleksibelTilAvsnitt(const Tidsserie& series, std::int32_t first, std::int32_t n, const Prisavsnitt& definition,
                         std::span<double> out) {
  // The smallest of the three counts bounds k below, so neither Steg nor Val is read past its end
  // when NSteg is larger.
  const std::int32_t count = std::min<std::int32_t>(
      series.NSteg, static_cast<std::int32_t>(std::min(series.Steg.size(), series.Val.size())));
  const std::int32_t periods = std::min<std::int32_t>(definition.NPENM, static_cast<std::int32_t>(out.size()));
  // These early returns leave out exactly as the caller passed it.
  if (count < 1 || periods < 1) return;
  if (series.AkkType != kAkkSum && series.AkkType != kAkkMean) return;
  std::int32_t segment = 1;
  std::int32_t next = 2;
  // A single change point needs no search: segment stays 1 and its value holds for the whole
  // request.
  if (count > 1) FinnSteg(series, first, segment, next);
  // Per period: the sum of closed runs, and the open run (count, value).
  // The buffers are kept between calls, so a warm caller allocates nothing.
  thread_local std::vector<double> closed;
  thread_local std::vector<std::int64_t> run_count;
  thread_local std::vector<double> run_value;
  const bool mean = series.AkkType == kAkkMean;
  if (mean) {
    closed.assign(static_cast<std::size_t>(periods), 0.0);
    run_count.assign(static_cast<std::size_t>(periods), 0);
    run_value.assign(static_cast<std::size_t>(periods), 0.0);
  }
  // The segment search looks at the change points only; a series holding
  // fewer values than change points goes on with its last value held.
  std::int32_t k = std::min(segment, count);
  for (std::int32_t l = 1; l <= n; ++l) {
    // The series is searched by absolute hour, but the definition further down by l, the hour
    // within the request. So `first` has to be the first hour of a week, or of a day for a day
    // definition, for the periods to match.
    const std::int64_t hour = static_cast<std::int64_t>(first) + l - 1;
    while (k < count && hour >= series.steg(k + 1)) ++k;
    // k only moves forward, as the hours rise. With change points at hours 1, 50 and 100 and k
    // starting at 1, hour 49 takes the first value and hour 50 the second.
    const double v = series.val(k);
    const std::int32_t p = definition.hour_period(l);
    if (p < 1 || p > periods) continue;
    const std::size_t i = static_cast<std::size_t>(p - 1);
    if (!mean) {
      out[i] += v;
      continue;
    }
    // Equal values in a period are counted and multiplied once, not added one by one, which limits
    // rounding: 0.1 held for 40 hours enters as 40 * 0.1. The run belongs to the period, so hours
    // of other periods in between do not break it. A NaN starts a new run each time and carries
    // into the sum.
    if (run_count[i] > 0 && (v == run_value[i]) && !std::isnan(v)) {
      run_count[i] += 1;
    } else {
      if (run_count[i] > 0) closed[i] += static_cast<double>(run_count[i]) * run_value[i];
      run_count[i] = 1;
      run_value[i] = v;
    }
  }
  if (mean) {
    for (std::int32_t p = 1; p <= periods; ++p) {
      const std::size_t i = static_cast<std::size_t>(p - 1);
      double sum = closed[i];
      // The last run of each period is still open after the loop and has to be added here.
      if (run_count[i] > 0) sum += static_cast<double>(run_count[i]) * run_value[i];
      // The division below covers all of out[i], so a value left there by the caller would be
      // divided as well.
      out[i] += sum;
      const std::int32_t h = definition.period_hours(p);
      if (h > 0) out[i] /= h;
    }
  }
}

int TrekkUtUke(std::span<double> out, const Tidsserie& series, std::int32_t index, const Prisavsnitt& definition,
               bool day, bool single) {
  const std::int32_t periods = definition.NPENM;
  // An output that is too short is refused with 0 periods, so nothing is written to it.
  if (static_cast<std::int64_t>(out.size()) < periods) return outside(series, index, day, out, 0);
  std::fill(out.begin(), out.begin() + std::max(periods, 0), 0.0);
  const std::int32_t type = series.TypeFunk;
  // A type code outside the known range is not a refusal: the zeros stand and the status is 0.
  if (type < kTypeFlexible || type > kTypeHourly) return 0;
  const std::int32_t n = day ? 24 : 168;
  // Day 10 gives week w = 2, day of the week k = 3, offset o = 48 hours into the week, and first
  // hour f = 9 * 24 + 1 = 217.
  const std::int32_t w = day ? (index - 1) / 7 + 1 : index;
  const std::int32_t k = day ? (index - 1) % 7 + 1 : 1;
  const std::int32_t o = day ? 24 * (k - 1) : 0;
  const std::int64_t f = static_cast<std::int64_t>(index - 1) * n + 1;
  const std::int64_t stored = std::min<std::int64_t>(series.NSteg, static_cast<std::int64_t>(series.Val.size()));
  // The week, day and hour numbers above make sense only from index 1 on, so lower ones are
  // refused before any value is read.
  if (index < 1) return outside(series, index, day, out, periods);
  const bool mean = series.AkkType == kAkkMean;
  auto V = [&](std::int64_t i) { return series.Val[static_cast<std::size_t>(i - 1)]; };
  auto M = [&](std::int32_t h) { return definition.hour_period(h); };
  auto add = [&](std::int32_t p, double x) {
    if (p >= 1 && p <= periods) out[static_cast<std::size_t>(p - 1)] += x;
  };

  switch (type) {
    case kTypeHourly: {
      if (single) {
        if (f + 167 > stored) return outside(series, index, day, out, periods);
        double s = 0.0;
        for (std::int64_t i = f; i <= f + 167; ++i) s += V(i);
        if (mean) s /= 168.0;
        if (periods >= 1) out[0] = s;
        return 0;
      }
      // f - 1 + n is the last hour needed. A week stored only in part is refused as a whole, not
      // filled up with zeros.
      if (f - 1 + n > stored) return outside(series, index, day, out, periods);
      for (std::int32_t h = 1; h <= n; ++h) add(M(h), V(f - 1 + h));
      break;
    }
    case kTypeDaily: {
      if (single) {
        if (7LL * w > stored) return outside(series, index, day, out, periods);
        double s = 0.0;
        for (std::int64_t i = 7LL * (w - 1) + 1; i <= 7LL * w; ++i) s += V(i);
        if (mean) s /= 7.0;
        if (periods >= 1) out[0] = s;
        return 0;
      }
      if (day) {
        if (index > stored) return outside(series, index, day, out, periods);
        for (std::int32_t h = 1; h <= 24; ++h) add(M(h), V(index));
      } else {
        if (7LL * w > stored) return outside(series, index, day, out, periods);
        for (std::int32_t dd = 1; dd <= 7; ++dd)
          for (std::int32_t h = 1; h <= 24; ++h) add(M(24 * (dd - 1) + h), V(7LL * (w - 1) + dd));
      }
      // Each day's amount was added once per hour, 24 times too much over a day. A day of 48 with
      // 10 hours in a period gave 480, and the division makes it 20.
      if (series.AkkType == kAkkSum)
        for (std::int32_t p = 0; p < periods; ++p) out[static_cast<std::size_t>(p)] /= 24.0;
      break;
    }
    case kTypeWeekly: {
      if (w > stored) return outside(series, index, day, out, periods);
      if (single) {
        if (periods >= 1) out[0] = V(w);
        return 0;
      }
      for (std::int32_t p = 1; p <= periods; ++p) {
        double x = V(w);
        // The share follows the hours of the requested definition, so a period of 24 hours gets a
        // seventh of the week's amount: 336 * 24 / 168 = 48.
        if (series.AkkType == kAkkSum) x = x * definition.period_hours(p) / 168.0;
        out[static_cast<std::size_t>(p - 1)] = x;
      }
      // Returns past the division at the end, because weekly levels are already means and must not
      // be divided by hours.
      return 0;
    }
    case kTypePeriods: {
      const Prisavsnitt* own = series.Prisavsn;
      if (own == nullptr || own->NPENM < 1) return outside(series, index, day, out, periods);
      const std::int64_t np = own->NPENM;
      // The values lie week after week with np to a week, where np comes from the series' own
      // definition and not the requested one. With np = 5, week 3 starts after b = 10 and takes
      // values 11..15.
      const std::int64_t b = np * (w - 1);
      if (b + np > stored) return outside(series, index, day, out, periods);
      if (single) {
        double s = 0.0;
        for (std::int64_t i = b + 1; i <= b + np; ++i) s += V(i);
        if (mean) s /= static_cast<double>(np);
        if (periods >= 1) out[0] = s;
        return 0;
      }
      for (std::int32_t h = 1; h <= n; ++h) {
        // Two definitions meet here: the series' own is asked by hour of the week, the requested
        // one by hour of the request. For day 3, h = 1 looks up hour 49 in the first and hour 1 in
        // the second.
        const std::int32_t sp = own->hour_period(o + h);
        if (sp < 1 || sp > np) continue;
        add(M(h), V(b + sp));
      }
      break;
    }
    case kTypeFlexible: {
      const std::int64_t count = std::min<std::int64_t>(stored, static_cast<std::int64_t>(series.Steg.size()));
      // Hours before the first change point have no value. The end is not tested, as the last
      // value carries on.
      if (count < 1 || f < series.steg(1)) return outside(series, index, day, out, periods);
      FleksibelTilAvsnitt(series, static_cast<std::int32_t>(f), n, definition, out);
      // FleksibelTilAvsnitt has already divided levels by the hours, so falling through to the
      // shared division would do it twice.
      return 0;
    }
    default: return 0;
  }
  if (mean && !single) {
    for (std::int32_t p = 1; p <= periods; ++p) {
      const std::int32_t h = definition.period_hours(p);
      if (h > 0) out[static_cast<std::size_t>(p - 1)] /= h;
    }
  }
  return 0;
}

int HentUkeverdi(const SerieRef& ref, std::int32_t week, std::int32_t column, std::int32_t day,
                 std::span<double> out, std::optional<bool> hourly, const Prisavsnitt* definition,
                 std::optional<std::int32_t> mode) {
  // Everything is zeroed first. If a later step is refused, the steps already copied stay and the
  // rest holds zeros.
  std::fill(out.begin(), out.end(), 0.0);
  const std::int32_t row = ref.Rad;
  if (row <= 0) return 0;
  Seriekatalog& catalog = Tidsserietabell();
  // The day definitions never change; they are made once, not per call.
  static const Prisavsnitt day_hours = make_hour_day_definition();
  static const Prisavsnitt whole_day = make_whole_day_definition();
  const Prisavsnitt* def = nullptr;
  bool day_request = false;
  bool single = false;
  // A definition from the caller takes precedence: `hourly` and `day` are then ignored and each
  // step is a whole week.
  if (definition != nullptr) {
    def = definition;
  } else if (hourly.value_or(false)) {
    day_request = day >= 1;
    def = day_request ? &day_hours : &hour_week();
  } else {
    day_request = day >= 1;
    def = day_request ? &whole_day : &whole_week();
    // Without a day, the week is asked as one sum or mean, which TrekkUtUke puts in its first
    // value.
    single = !day_request;
  }
  const std::int32_t m = mode.value_or(-1);
  // With column 3 and week 5, mode 2 gives columns 1..3 at week 5, and mode 1 weeks 1..5 of column
  // 3. An absent mode becomes -1 and opens neither range.
  const std::int32_t first_column = (m == 0 || m == 2) ? 1 : column;
  const std::int32_t first_week = (m == 0 || m == 1) ? 1 : week;
  const std::int32_t periods = std::max(def->NPENM, 0);
  thread_local std::vector<double> tmp;  // kept between calls: no allocation once warm
  tmp.assign(static_cast<std::size_t>(periods), 0.0);
  std::size_t g = 0;
  for (std::int32_t c = first_column; c <= column; ++c) {
    for (std::int32_t j = first_week; j <= week; ++j) {
      // The room left in out is tested at each step, before the copy. Weeks run inside columns, so
      // in mode 0 all weeks of column 1 come before those of column 2.
      if (row > catalog.rows_in_use || c < 1 || c > catalog.columns || !catalog.holds(row, c) ||
          g + tmp.size() > out.size()) {
        std::string name = row <= catalog.rows_in_use && catalog.holds(row, 1) ? catalog(row, 1).Navn : ref.Navn;
        console_write_line(" Series " + name + ": column " + std::to_string(c) + ", week " + std::to_string(j) +
                           " lies outside the stored values");
        return kWeekOutsideData;
      }
      const Tidsserie& entry = catalog(row, c);
      // Days are numbered through the whole series: day 3 of week 2 is 3 + 7 = 10.
      const int status = day_request ? TrekkUtUke(tmp, entry, day + 7 * (j - 1), *def, true, false)
                                     : TrekkUtUke(tmp, entry, j, *def, false, single);
      if (status != 0) return status;
      std::copy(tmp.begin(), tmp.end(), out.begin() + static_cast<std::ptrdiff_t>(g));
      g += tmp.size();
    }
  }
  return 0;
}

void SpreVerdier(std::int32_t n, std::span<const double> values, std::int32_t r, std::int32_t limit,
                 std::span<double> out, std::int32_t divide) {
  // Values 5 and 8 with r = 3 and limit 5 give 5 5 5 8 8. A limit of 0 or less writes nothing.
  const std::int64_t room = std::min<std::int64_t>(limit, static_cast<std::int64_t>(out.size()));
  std::int64_t i = 0;
  for (std::int32_t k = 1; k <= n && k <= static_cast<std::int32_t>(values.size()) && i < room; ++k) {
    for (std::int32_t t = 1; t <= r && i < room; ++t) {
      out[static_cast<std::size_t>(i)] = values[static_cast<std::size_t>(k - 1)];
      ++i;
    }
  }
  if (divide == 1 && limit >= 1 && r != 0) {
    // Runs over the whole room, so places past the n * r values written are divided too.
    for (std::int64_t j = 0; j < room; ++j) out[static_cast<std::size_t>(j)] /= r;
  }
}

void AvsnittTilTimer(Tidsserie& series, std::int32_t weeks, const PArray<double, 2>& table, std::int32_t divide) {
  series.NSteg = 168 * std::max(weeks, 0);
  // Zeros remain for weeks beyond the table, for hours without a period, and throughout when the
  // series has no definition; it still becomes hourly.
  series.Val.assign(static_cast<std::size_t>(series.NSteg), 0.0);
  const Prisavsnitt* own = series.Prisavsn;
  if (own != nullptr) {
    for (std::int32_t w = 1; w <= weeks && w <= table.extent(2); ++w) {
      for (std::int32_t h = 1; h <= 168; ++h) {
        const std::int32_t p = own->hour_period(h);
        if (p < 1 || p > table.extent(1)) continue;
        double x = table(p, w);
        // An amount of 84 in a period of 42 hours becomes 2 in each of them. A period of 0 hours
        // keeps its value undivided.
        if (divide == 1 && own->period_hours(p) != 0) x /= own->period_hours(p);
        series.val(168 * (w - 1) + h) = x;
      }
    }
  }
  // AkkType is left as it was, so later readers still treat the hours as amounts or levels as
  // before.
  series.TypeFunk = kTypeHourly;
  series.TimeStep = 1;
}

bool SjekkLikeAvsnitt(const Tidsserie& series) {
  const Prisavsnitt* own = series.Prisavsn;
  if (own == nullptr) return false;
  if (own->NPENM != own->NPENM_U) return false;
  if (own->NPENM <= 0) return true;
  for (std::int32_t p = 1; p <= own->NPENM; ++p) {
    // A period without a sequential entry counts as 0 hours, so it matches only a period that has
    // none either.
    const std::int32_t u = (own->NTIMEN_U.has_storage() && p <= own->NTIMEN_U.extent(1)) ? own->NTIMEN_U(p) : 0;
    if (own->period_hours(p) != u) return false;
  }
  return true;
}

}  // namespace vardolin
