// Transition counting of the price-model build: groups each week's scenario
// prices into price points, counts how the scenarios move between the points
// of consecutive weeks, turns the counts into probabilities per starting
// point and has each week's matrix corrected.
#pragma once

#include "util/arrays/parray.hpp"

#include <cstdint>
#include <functional>
#include <span>

namespace vardolin {

// The two per-week steps the counting runs. The price-model build hands in
// its point model and its probability correction (StandardTelleSteg); tests
// hand in stand-ins.
struct TelleSteg {
  // Point model of one week: n points, least group size, the S prices of the
  // week (elements 0..S-1); values[0..n] is the week's slot column (element
  // 0 is slot 0, zero here; elements 1..n receive the point values);
  // point_of[0..S-1] receives the point (1..n) of each price. The flag is
  // always true here. Returns 0 on success, non-zero on failure.
  std::function<int(std::int32_t n, std::int32_t mingrp, std::int32_t S, std::span<const double> prices,
                    std::span<double> values, std::span<std::int32_t> point_of, bool flag)>
      punktmodell;
  // Correction of one week's matrix: n points, S prices of the next week,
  // point of each scenario in the week and in the next week, the week's
  // matrix with bounds (0..n+1, 0..n+1), changed in place, and the n+2
  // point values of the next week (slots 0..n+1). Returns 0 when the fit
  // completed normally, negative when it failed.
  std::function<int(std::int32_t n, std::int32_t S, std::span<const double> next_prices,
                    std::span<const std::int32_t> point_of, std::span<const std::int32_t> next_point_of,
                    PArray<double, 2>& matrix, std::span<const double> next_values)>
      korriger;
};

// The build's own steps: Punktmodell and KorrigerOvergangssannsynligheter.
TelleSteg StandardTelleSteg();

// Counts the transitions of weeks JSTART..JSLUTT.
//   prices   (s, w): s = 1..S, w = JSTART..JSLUTT+1 (read)
//   values   (i, w): i = 0..n+1, w = JSTART..JSLUTT+1; slots 1..n written
//   matrices (i, k, w): i, k = 0..n+1, w = JSTART..JSLUTT+1; rows and
//            columns 1..n of weeks JSTART..JSLUTT written
// n = NPPKT. The caller zeroes values and matrices. The point model runs for
// every week JSTART..JSLUTT+1; its first non-zero status is returned at once
// (nothing counted). Then each week is counted (a point without scenarios
// copies the finished row of the point before it; the first point's
// predecessor is row 0, all zero) and corrected. Failed corrections are
// counted and reported on standard output in one information block; they do
// not fail the call. Returns 0 on success, 1 when the arrays do not have the
// bounds above or NPPKT < 1.
[[nodiscard]] int TellOverganger(const PArray<double, 2>& prices, std::int32_t JSTART, std::int32_t JSLUTT,
                                 std::int32_t S, std::int32_t NPPKT, std::int32_t MINGRP,
                                 PArray<double, 2>& values, PArray<double, 3>& matrices, const TelleSteg& steps);

}  // namespace vardolin
