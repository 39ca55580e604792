// Period and week aggregation of read-back result series.
#include "results/readback/period_aggregation.hpp"

#include <algorithm>

namespace vardolin {

// Combines values stored per load period, or per step of a flexible series, into values for one
// period, a set of coarser periods or a whole week. The functions work on the spans they are given
// and keep no state between calls. For an hour-weighted mean over a set of periods,
// add_into_periods first gathers value times hours in the target and divide_by_hours then turns
// those totals into means, so that order matters. flexible_week_value goes hour by hour instead
// and finds the step and the period of each hour.
float combine_stored_periods(std::span<const float> week, std::span<const std::int32_t> groups,
                             std::span<const std::int32_t> hours, std::int32_t period, std::int32_t collection) {
  if (collection != 1 && collection != 2) return 0.0F;
  const std::size_t d = std::min(week.size(), groups.size());
  float sum = 0.0F;
  float weight = 0.0F;
  for (std::size_t i = 0; i < d; ++i) {
    if (groups[i] != period) continue;
    if (collection == 1) {
      sum += week[i];
    } else {
      // The mean ends where the hour list ends and covers what was gathered up to there. Values 10
      // and 20 with hours 1 and 3 give sum 70, weight 4 and the result 17.5.
      if (i >= hours.size()) break;
      const auto h = static_cast<float>(hours[i]);
      sum += h * week[i];
      weight += h;
    }
  }
  if (collection == 1) return sum;
  return weight == 0.0F ? 0.0F : sum / weight;
}

void add_into_periods(std::span<const float> source, std::span<const std::int32_t> cross,
                      std::span<const std::int32_t> weights, std::span<float> target) {
  const std::size_t n = std::min(source.size(), cross.size());
  for (std::size_t j = 0; j < n; ++j) {
    const std::int32_t l = cross[j];
    // Cross entries count from 1. Testing l < 1 first keeps a negative number out of the unsigned
    // cast, where it would turn into a huge index.
    if (l < 1 || static_cast<std::size_t>(l) > target.size()) continue;
    float w = 1.0F;
    // No weight list means weight 1 for each value; a list that is only too short gives the values
    // beyond it weight 0.
    if (!weights.empty()) w = j < weights.size() ? static_cast<float>(weights[j]) : 0.0F;
    target[static_cast<std::size_t>(l - 1)] += w * source[j];
  }
}

void divide_by_hours(std::span<float> target, std::span<const std::int32_t> hours) {
  for (std::size_t l = 0; l < target.size(); ++l) {
    const std::int32_t h = l < hours.size() ? hours[l] : 0;
    target[l] = h == 0 ? 0.0F : target[l] / static_cast<float>(h);
  }
}

float weighted_week_sum(std::span<const float> source, std::span<const std::int32_t> weights) {
  float sum = 0.0F;
  for (std::size_t j = 0; j < source.size(); ++j) {
    float w = 1.0F;
    if (!weights.empty()) w = j < weights.size() ? static_cast<float>(weights[j]) : 0.0F;
    sum += w * source[j];
  }
  return sum;
}

float flexible_week_value(std::span<const float> values, std::span<const std::int32_t> starts, std::int32_t n,
                          std::span<const std::int32_t> map, std::int32_t period, std::int32_t week,
                          std::int32_t collection) {
  if (n < 1 || values.size() < static_cast<std::size_t>(n) || starts.size() < static_cast<std::size_t>(n) ||
      map.size() < static_cast<std::size_t>(kWeekHours))
    return 0.0F;
  const auto start = [&](std::int32_t s) { return starts[static_cast<std::size_t>(s - 1)]; };
  // Hours count from 1 through all weeks, so week 2 starts at hour 169.
  const std::int64_t h0 = static_cast<std::int64_t>(kWeekHours) * (week - 1) + 1;
  // The step holding the week's first hour; the last step when none does.
  std::int32_t s = n;
  for (std::int32_t t = 1; t <= n - 1; ++t) {
    if (start(t) <= h0 && h0 < start(t + 1)) {
      s = t;
      break;
    }
  }
  float sum = 0.0F;
  std::int32_t count = 0;
  std::int64_t h = h0;
  for (int day = 1; day <= 7; ++day) {
    // h runs on across the days and s only moves forward, so the starts must ascend. The inner
    // loop can pass several steps within one hour: with starts 1, 5, 5 hour 5 belongs to step 3.
    for (int hour = 1; hour <= 24; ++hour, ++h) {
      while (s < n && start(s + 1) <= h) ++s;
      if (map[static_cast<std::size_t>((day - 1) * 24 + hour - 1)] == period) {
        sum += values[static_cast<std::size_t>(s - 1)];
        ++count;
      }
    }
  }
  if (collection == 2) return count == 0 ? 0.0F : sum / static_cast<float>(count);
  return sum;
}

}  // namespace vardolin
