// Series objects into tables of period values by week.
#include "series/tables/series_tables.hpp"

#include "series/build/series_build.hpp"
#include "series/fetch/series_fetch.hpp"
#include "series/reader/series_reader.hpp"
#include "series/week/week_values.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vardolin {

namespace {

// Reads one series object into a static work series and turns it into a table with one column of
// period values per week. LesSerieTilTabell checks the table's size, reads the object, lets
// week_values fill a buffer of P values for each week, and copies the first rows of that buffer
// into the week's column. The work series is shared by all callers, so two calls must not overlap.
constexpr int kWeekHours = 168;

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

// The index counts from 1, and anything outside gives 0.0. With 200 hourly values, week 2 takes
// hours 169..200 and sees zeros for 201..336.
double stored(const Tidsserie& s, std::int64_t i) {
  return (i >= 1 && i <= static_cast<std::int64_t>(s.Val.size())) ? s.Val[at(i - 1)] : 0.0;
}

// The period values of week J of the work series into tmp(1..P).
void week_values(const Tidsserie& s, std::int32_t J, const Prisavsnitt& def, std::vector<double>& tmp) {
  const std::int32_t P = def.NPENM;
  std::fill(tmp.begin(), tmp.end(), 0.0);
  auto add = [&](std::int32_t p, double v) {
    if (p >= 1 && p <= P) tmp[at(p - 1)] += v;
  };
  auto to_means = [&] {
    // Divides by the hours the definition gives the period, not by the hours stored, so missing
    // hours pull a mean down. Periods without hours are skipped to avoid dividing by zero.
    for (std::int32_t p = 1; p <= P; ++p) {
      const std::int32_t h = def.period_hours(p);
      if (h > 0) tmp[at(p - 1)] /= static_cast<double>(h);
    }
  };
  if (J < 1) return;  // before the first stored value
  const std::int64_t week_start = static_cast<std::int64_t>(kWeekHours) * (J - 1);
  switch (s.TypeFunk) {
    case 125:
      for (int h = 1; h <= kWeekHours; ++h) add(def.hour_period(h), stored(s, week_start + h));
      if (s.AkkType == 2) to_means();
      break;
    case 124:
      if (s.AkkType != 1 && s.AkkType != 2) break;
      for (int k = 1; k <= 7; ++k) {
        double v = stored(s, static_cast<std::int64_t>(7) * (J - 1) + k);
        // A day's amount of 48 becomes 2 per hour, so a period holding 10 of its hours gets 20.
        if (s.AkkType == 1) v /= 24.0;
        for (int h = 1; h <= 24; ++h) add(def.hour_period(24 * (k - 1) + h), v);
      }
      if (s.AkkType == 2) to_means();
      break;
    case 123:
      for (std::int32_t p = 1; p <= P; ++p) {
        if (s.AkkType == 2) {
          tmp[at(p - 1)] = stored(s, J);
        } else if (s.AkkType == 1) {
          // A weekly amount of 336 gives a period of 42 hours 42 * 336 / 168 = 84.
          tmp[at(p - 1)] = def.period_hours(p) * stored(s, J) / 168.0;
        }
      }
      break;
    case 122:
      if (!same_period_forms(def)) break;
      for (std::int32_t p = 1; p <= P; ++p) tmp[at(p - 1)] = stored(s, static_cast<std::int64_t>(P) * (J - 1) + p);
      break;
    case 121:
      if (s.Val.empty() || s.Steg.empty()) break;
      // The call adds into tmp, so it depends on the zero fill at the top.
      FleksibelTilAvsnitt(s, static_cast<std::int32_t>(week_start + 1), kWeekHours, def, tmp);
      break;
    default:
      break;
  }
}

}  // namespace

Tidsserie& table_work_series() {
  static Tidsserie work;
  return work;
}

int LesSerieTilTabell(std::string_view file, std::string_view group, std::string_view member, std::int32_t rows,
                      std::int32_t first, std::int32_t last, std::span<double> table, Prisavsnitt& definition) {
  const std::int32_t P = definition.NPENM;
  if (rows < 0 || rows > P) return 1;
  // Counted in 64 bits so that neither the column count nor its product with rows overflows.
  const std::int64_t columns = last >= first ? static_cast<std::int64_t>(last) - first + 1 : 0;
  if (static_cast<std::int64_t>(table.size()) < columns * rows) return 1;

  Tidsserie& work = table_work_series();
  work.Prisavsn = &definition;
  const int status = LesSerieObjekt(file, trimmed(group), member, work);

  std::vector<double> tmp(at(std::max<std::int32_t>(P, 0)), 0.0);
  // Runs whatever the status of the read, so the columns are written after a failed read too.
  for (std::int32_t J = first; J <= last; ++J) {
    week_values(work, J, definition, tmp);
    const std::int64_t column = static_cast<std::int64_t>(J) - first;
    std::copy_n(tmp.begin(), rows, table.begin() + static_cast<std::ptrdiff_t>(column * rows));
  }
  NullstillTidsserie(work);
  return status;
}

std::string HeltallsFormat(std::int32_t value) {
  if (value < 10) return "I1";
  // 64 bits are needed: the step after nine digits takes the limit to 10^10 before the loop ends.
  // A value of 345 fails against 100, passes against 1000 and gives "I3".
  std::int64_t limit = 100;
  for (int digits = 2; digits <= 9; ++digits, limit *= 10) {
    if (value < limit) return "I" + std::to_string(digits);
  }
  return "  ";
}

}  // namespace vardolin
