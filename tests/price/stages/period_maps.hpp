// Load-period definitions built from an hour-and-weekday rule, shared by the
// stage load-period and week-choice tests.
#pragma once

#include "price/periods/load_periods.hpp"

namespace vardolin::test {

// A load-period definition whose hour h (1..24) of weekday d (1 Monday ..
// 7 Sunday) lies in period(h, d), with its accumulated and sequential
// period tables counted.
inline Prisavsnitt map_of(int (*period)(int h, int d)) {
  Prisavsnitt def;
  def.TIMDOGN.allocate_extents({24, 7});
  for (int d = 1; d <= 7; ++d)
    for (int h = 1; h <= 24; ++h) def.TIMDOGN(h, d) = period(h, d);
  TellAkkPrisavsnitt(def);
  TellSekvPrisavsnitt(def);
  return def;
}

// Three periods: night 23-06 every day (56 h), weekday daytime (80 h),
// weekend daytime (32 h).
inline int three(int h, int d) {
  if (h <= 6 || h >= 23) return 1;
  return d <= 5 ? 2 : 3;
}

// Two periods by whole days: Monday..Friday and the weekend.
inline int weekend(int, int d) { return d >= 6 ? 2 : 1; }

}  // namespace vardolin::test
