// Builders of the standard load-period definitions of the series layer.
#include "series/periods/prisavsnitt.hpp"

#include <algorithm>
#include <vector>

namespace vardolin {

// Sets only NPENM, NTIMEN and TIMUKE; the names, the sequential view and TIMDOGN keep their empty
// defaults.
Prisavsnitt make_period_definition(std::int32_t periods, std::span<const std::int32_t> hours,
                                   std::span<const std::int32_t> map) {
  Prisavsnitt def;
  def.NPENM = periods;
  // A negative count gives an array of extent 0, while NPENM keeps the count as passed.
  def.NTIMEN.allocate_extents({std::max(periods, 0)});
  for (std::int32_t p = 1; p <= periods && static_cast<std::size_t>(p) <= hours.size(); ++p)
    def.NTIMEN(p) = hours[static_cast<std::size_t>(p - 1)];
  // The shorter length wins: a 24-entry map leaves TIMUKE[24] to TIMUKE[167] at 0, and entries
  // beyond 168 are dropped.
  const std::size_t n = std::min(map.size(), def.TIMUKE.size());
  std::copy_n(map.begin(), n, def.TIMUKE.begin());
  return def;
}

namespace {

Prisavsnitt one_hour_periods(int count) {
  std::vector<std::int32_t> hours(static_cast<std::size_t>(count), 1);
  std::vector<std::int32_t> map(static_cast<std::size_t>(count));
  for (int h = 1; h <= count; ++h) map[static_cast<std::size_t>(h - 1)] = h;
  return make_period_definition(count, hours, map);
}

Prisavsnitt one_period(int hours_in_period) {
  const std::int32_t hours[1] = {hours_in_period};
  // The map covers all 168 hours whatever hours_in_period is, so the 24-hour definition also
  // answers period 1 for hour 100.
  std::vector<std::int32_t> map(kHoursPerWeek, 1);
  return make_period_definition(1, hours, map);
}

}  // namespace

Prisavsnitt make_hour_week_definition() { return one_hour_periods(kHoursPerWeek); }
Prisavsnitt make_whole_week_definition() { return one_period(kHoursPerWeek); }
Prisavsnitt make_hour_day_definition() { return one_hour_periods(24); }
Prisavsnitt make_whole_day_definition() { return one_period(24); }

}  // namespace vardolin
