// Point model of one week: the n weekly mean prices are sorted, cut into
// NPPKT consecutive groups laid out around the week's mean (with the
// extremes flag the lowest and highest MINGRP prices form groups of their
// own), the limits are evened out by moving one price at a time, and every
// group gets its mean as point value; every series learns its group.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vardolin {

// Prisgruppering: the work record of one week's grouping (limits 1-based:
// limits[g] for g = 1..NPPKT+1; element 0 unused).
struct Prisgruppering {
  std::int32_t N = 0;
  std::span<const double> prices;   // 1-based through price()
  std::int32_t NPPKT = 0;
  std::int32_t MINGRP = 0;
  std::vector<std::int32_t> sort_index;  // position k (1-based, element k-1) -> price number
  double Pmean = 0.0;
  std::int32_t count_at_or_above = 0;
  std::int32_t count_below = 0;
  std::vector<std::int32_t> limits;  // 0..NPPKT+1, element 0 unused
  std::int32_t upper_groups = 0;
  std::int32_t lower_groups = 0;
  std::int32_t middle_groups = 0;
  // P(k): the price at sorted position k.
  double P(std::int32_t k) const { return prices[static_cast<std::size_t>(sort_index[static_cast<std::size_t>(k - 1)] - 1)]; }
};

// SokPrisposisjon: the bisection position of x among the sorted prices
// (always 1..N; 1 when N <= 1; N or N-1 for x above every price).
std::int32_t SokPrisposisjon(const Prisgruppering& g, double x);

// Punktmodell: groups the N prices (prices[0..N-1]) into NPPKT groups.
// point_values[0..NPPKT] is the caller's column: element 0 is the slot below
// the first point value (an empty group 1 takes it), elements 1..NPPKT
// receive the point values; points[0..N-1] receive the groups 1..NPPKT.
// Returns 0, or 1..5 after the console block and message 4100 (4: a limit
// outside 1..N, or the redistribution passing N cycles); on a status the
// point values and points are not written. NPPKT = 2 with fewer than two
// prices reports "Feil i inndata" and returns 0 with nothing written.
[[nodiscard]] int Punktmodell(std::int32_t NPPKT, std::int32_t MINGRP, std::int32_t N, std::span<const double> prices,
                              std::span<double> point_values, std::span<std::int32_t> points, bool extremes);

// The limits of the last successful or failed Punktmodell call (for tests):
// limits 1..NPPKT+1.
std::vector<std::int32_t> punktmodell_last_limits();

// GruppeSpredning: the largest |span g - span h| over considered groups
// g < h where g holds more than MINGRP prices; 0 without such a pair.
double GruppeSpredning(const Prisgruppering& g, std::span<const std::int32_t> limits, bool extremes);

}  // namespace vardolin
