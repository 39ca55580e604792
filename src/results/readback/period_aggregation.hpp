// Period and week aggregation of read-back result series: the one set of
// rules by which values stored per load period (or per step of a flexible
// series) of a week become values of coarser periods or of the whole week.
// The series handle's evaluation, the range readers and the resolution
// conversions all use them.
//
// Rules:
// - sum: the values of the source periods that belong to a target period
//   are added;
// - hour-weighted mean: each source value is weighted by its hours, the sum
//   divided by the hours of the target period; a target period of 0 hours
//   gives 0 (no division).
// Indexes outside the given lists (a cross-table entry outside 1..targets, a
// period beyond the hours list) are skipped, never read or written past.
#pragma once

#include <cstdint>
#include <span>

namespace vardolin {

// Hours of a week.
inline constexpr std::int32_t kWeekHours = 168;

// One week's stored values v[0..d-1] combined into the requested `period`:
// the stored periods i with groups[i] == period, summed (collection 1) or
// averaged by their hours (collection 2; 0 when their hours add up to 0);
// any other collection gives 0. d is the length of `week`; a group or hour
// list shorter than d ends the combination at its end.
float combine_stored_periods(std::span<const float> week, std::span<const std::int32_t> groups,
                             std::span<const std::int32_t> hours, std::int32_t period, std::int32_t collection);

// Adds source value j (weighted by weights[j] when weights is not empty) to
// target[cross[j] - 1], for j over the source.
void add_into_periods(std::span<const float> source, std::span<const std::int32_t> cross,
                      std::span<const std::int32_t> weights, std::span<float> target);

// target[l] /= hours[l] for every l; a target whose hours are 0 (or missing
// from the list) becomes 0.
void divide_by_hours(std::span<float> target, std::span<const std::int32_t> hours);

// Sum of the source values, each weighted by weights[j] when weights is not
// empty (a missing weight counts as 0).
float weighted_week_sum(std::span<const float> source, std::span<const std::int32_t> weights);

// The value of week `week` (1 = the first week of the steps' hour count) of a
// flexible series for one period: n steps with first hours starts[0..n-1]
// (hours counted from 1) and values values[0..n-1]; the hour map gives the
// period of hour h (1..24) of day d (1..7) at map[(d - 1) * 24 + h - 1].
// Every hour of the week whose period is the requested one adds the value of
// the step it falls in. Collection 2 gives the mean over those hours (0 when
// there is none), any other collection the sum. n < 1, or lists shorter than
// n or a map shorter than 168, give 0.
float flexible_week_value(std::span<const float> values, std::span<const std::int32_t> starts, std::int32_t n,
                          std::span<const std::int32_t> map, std::int32_t period, std::int32_t week,
                          std::int32_t collection);

}  // namespace vardolin
