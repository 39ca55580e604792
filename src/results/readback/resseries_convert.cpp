// Resolution conversions of read-back series values.
#include "results/readback/resseries_convert.hpp"

#include "results/readback/period_aggregation.hpp"

#include <algorithm>

namespace vardolin {

namespace {

// Elements [(w - 1) n, w n) of `list`, cut at its end (empty beyond it).
template <class T>
std::span<T> block(std::span<T> list, std::int32_t w, std::int32_t n) {
  // Returns before the casts, so a negative n never becomes a huge unsigned length. w counts from
  // 1: w = 3 and n = 4 give elements 8 to 11, or only 8 and 9 when the list has 10.
  if (n <= 0) return {};
  const std::size_t from = static_cast<std::size_t>(w - 1) * static_cast<std::size_t>(n);
  if (from >= list.size()) return {};
  return list.subspan(from, std::min(static_cast<std::size_t>(n), list.size() - from));
}

// Both ends count, so weeks 5 to 7 are 3. A last week before the first gives 0 or less, and the
// loops over the weeks do not run.
std::int32_t weeks(std::int32_t first_week, std::int32_t last_week) { return last_week - first_week + 1; }

}  // namespace

void resseries_sum_to_periods(std::int32_t N, std::span<const std::int32_t> cross, std::int32_t M,
                              std::int32_t first_week, std::int32_t last_week, std::span<const float> source,
                              std::span<float> target) {
  const std::int32_t K = weeks(first_week, last_week);
  for (std::int32_t w = 1; w <= K; ++w) {
    const std::span<float> t = block(target, w, M);
    // Only a whole target block is written, so no value lands in the next week.
    if (t.size() != static_cast<std::size_t>(std::max(M, 0))) break;
    // Adds to what the target already holds, with the same cross table for each week. The empty
    // weight list makes it a plain sum.
    add_into_periods(block(source, w, N), cross, {}, t);
  }
}

void resseries_mean_to_periods(std::int32_t N, std::span<const std::int32_t> cross,
                               std::span<const std::int32_t> weights, std::int32_t M, std::int32_t first_week,
                               std::int32_t last_week, std::span<const std::int32_t> divisors,
                               std::span<const float> source, std::span<float> target) {
  const std::int32_t K = weeks(first_week, last_week);
  for (std::int32_t w = 1; w <= K; ++w) {
    // With a single target period the source is read as one value per week and copied. This
    // replaces the target value, while the general case below adds to it.
    if (M == 1) {
      if (static_cast<std::size_t>(w) <= target.size() && static_cast<std::size_t>(w) <= source.size())
        target[static_cast<std::size_t>(w - 1)] = source[static_cast<std::size_t>(w - 1)];
      continue;
    }
    const std::span<float> t = block(target, w, M);
    if (t.size() != static_cast<std::size_t>(std::max(M, 0))) break;
    add_into_periods(block(source, w, N), cross, weights, t);
    // Must follow the adding, and once per block. The division covers the whole block, including
    // anything the target held on entry.
    divide_by_hours(t, divisors);
  }
}

void resseries_sum_to_weeks(std::int32_t N, std::int32_t first_week, std::int32_t last_week,
                            std::span<const float> source, std::span<float> target) {
  const std::int32_t K = weeks(first_week, last_week);
  // Adds each week's sum to the target value; weeks beyond the end of the target are left out.
  for (std::int32_t w = 1; w <= K && static_cast<std::size_t>(w) <= target.size(); ++w)
    target[static_cast<std::size_t>(w - 1)] += weighted_week_sum(block(source, w, N), {});
}

void resseries_mean_to_weeks(std::int32_t N, std::span<const std::int32_t> weights, std::int32_t first_week,
                             std::int32_t last_week, std::span<const float> source, std::span<float> target) {
  const std::int32_t K = weeks(first_week, last_week);
  const auto last = static_cast<std::int32_t>(std::min<std::int64_t>(K, static_cast<std::int64_t>(target.size())));
  for (std::int32_t w = 1; w <= last; ++w)
    target[static_cast<std::size_t>(w - 1)] += weighted_week_sum(block(source, w, N), weights);
  // Divides by the full 168 hours, not by the sum of the weights. Values 1 and 2 with weights 100
  // and 68 give 236 / 168, about 1.405, for a target that started at 0.
  for (std::int32_t w = 1; w <= last; ++w) target[static_cast<std::size_t>(w - 1)] /= static_cast<float>(kWeekHours);
}

}  // namespace vardolin
