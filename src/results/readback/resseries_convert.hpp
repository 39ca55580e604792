// Resolution conversions of read-back series values: values given per
// source period of each of K consecutive weeks (N per week, packed week
// after week) into target periods of each week (M per week) or into one
// value per week, by sum or by hour-weighted mean. K = last week - first
// week + 1; K < 1 leaves the target as it was. The conversions add into the
// target (normally zeros) and allocate nothing. They use the period and
// week aggregation of period_aggregation.hpp, so a target period of 0 hours
// gives 0 instead of a division. (The lookup of a catalogue entry without
// adding one, resseries_find, is in resseries_catalogue.hpp.)
#pragma once

#include <cstdint>
#include <span>

namespace vardolin {

// target((w - 1) M + cross(j)) += source((w - 1) N + j). Entries beyond the
// lists, and cross entries outside 1..M, are skipped.
void resseries_sum_to_periods(std::int32_t N, std::span<const std::int32_t> cross, std::int32_t M,
                              std::int32_t first_week, std::int32_t last_week, std::span<const float> source,
                              std::span<float> target);

// Per week: with M = 1, target(w) = source(w) (one source value per week, N
// not used); otherwise the weighted source values are added to their target
// periods and every target period of the week is divided by its divisor (0
// for a divisor of 0).
void resseries_mean_to_periods(std::int32_t N, std::span<const std::int32_t> cross,
                               std::span<const std::int32_t> weights, std::int32_t M, std::int32_t first_week,
                               std::int32_t last_week, std::span<const std::int32_t> divisors,
                               std::span<const float> source, std::span<float> target);

// target(w) += the sum of week w's N source values.
void resseries_sum_to_weeks(std::int32_t N, std::int32_t first_week, std::int32_t last_week,
                            std::span<const float> source, std::span<float> target);

// target(w) += the weighted sum of week w's N source values; then every
// target(w), w = 1..K, is divided by 168.
void resseries_mean_to_weeks(std::int32_t N, std::span<const std::int32_t> weights, std::int32_t first_week,
                             std::int32_t last_week, std::span<const float> source, std::span<float> target);

}  // namespace vardolin
