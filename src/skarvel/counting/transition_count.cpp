// Transition counting of the price-model build (see transition_count.hpp).
#include "skarvel/counting/transition_count.hpp"

#include "skarvel/pricemodel/point_model.hpp"
#include "skarvel/pricemodel/transition_correction.hpp"
#include "util/screen/console_sink.hpp"

#include <string>
#include <vector>

namespace vardolin {

namespace {

// I3: right-aligned in three characters, three asterisks when wider.
std::string i3(std::int32_t v) {
  std::string s = std::to_string(v);
  if (s.size() > 3) return "***";
  return std::string(3 - s.size(), ' ') + s;
}

}  // namespace

// Each lambda hands its arguments on in the order of the TelleSteg signatures and returns the
// step's status unchanged; TellOverganger stops on a non-zero point-model status but only tallies
// a non-zero correction status.
TelleSteg StandardTelleSteg() {
  TelleSteg steps;
  steps.punktmodell = [](std::int32_t n, std::int32_t mingrp, std::int32_t S, std::span<const double> prices,
                         std::span<double> values, std::span<std::int32_t> point_of, bool flag) {
    return Punktmodell(n, mingrp, S, prices, values, point_of, flag);
  };
  steps.korriger = [](std::int32_t n, std::int32_t S, std::span<const double> next_prices,
                      std::span<const std::int32_t> point_of, std::span<const std::int32_t> next_point_of,
                      PArray<double, 2>& matrix, std::span<const double> next_values) {
    return KorrigerOvergangssannsynligheter(n, S, next_prices, point_of, next_point_of, matrix, next_values);
  };
  return steps;
}

// The point model has to finish for every week before counting starts, because the matrix of week
// w pairs the points of week w with those of week w+1. Correction comes last, since it takes
// finished probabilities and the point values of week w+1.
int TellOverganger(const PArray<double, 2>& prices, std::int32_t JSTART, std::int32_t JSLUTT, std::int32_t S,
                   std::int32_t NPPKT, std::int32_t MINGRP, PArray<double, 2>& values, PArray<double, 3>& matrices,
                   const TelleSteg& steps) {
  const std::int32_t n = NPPKT;
  // JSLUTT = JSTART - 1 is accepted as an empty range: the point model then runs for the single
  // week JSTART and nothing is counted. Both steps are tested because calling an empty
  // std::function throws.
  if (n < 1 || S < 1 || JSLUTT < JSTART - 1 || !steps.punktmodell || !steps.korriger) return 1;
  if (!prices.has_storage() || prices.lower(1) > 1 || prices.upper(1) < S || prices.lower(2) > JSTART ||
      prices.upper(2) < JSLUTT + 1)
    return 1;
  if (!values.has_storage() || values.lower(1) > 0 || values.upper(1) < n + 1 || values.lower(2) > JSTART ||
      values.upper(2) < JSLUTT + 1)
    return 1;
  // Rows and columns 0 and n+1 are required although counting fills only 1..n: row 0 is read as
  // the predecessor of point 1, and the correction copies the whole square 0..n+1.
  if (!matrices.has_storage() || matrices.lower(1) > 0 || matrices.upper(1) < n + 1 || matrices.lower(2) > 0 ||
      matrices.upper(2) < n + 1 || matrices.lower(3) > JSTART || matrices.upper(3) < JSLUTT + 1)
    return 1;

  // One more than the counted weeks, for the target week: JSTART 1 and JSLUTT 52 give 53.
  const std::int32_t weeks = JSLUTT - JSTART + 2;
  const std::size_t s_count = static_cast<std::size_t>(S);
  const std::size_t n2 = static_cast<std::size_t>(n + 2);
  // Work data of this call: the point of each scenario per week.
  std::vector<std::int32_t> point(s_count * static_cast<std::size_t>(weeks), 0);
  std::vector<double> week_prices(s_count);
  std::vector<double> week_values(static_cast<std::size_t>(n) + 1);
  // Week w owns S consecutive elements of the shared vector; with S = 100, week JSTART+2 has
  // elements 200..299. The views stay valid because the vector is not resized after this.
  auto point_of = [&](std::int32_t w) {
    return std::span<std::int32_t>(point.data() + s_count * static_cast<std::size_t>(w - JSTART), s_count);
  };
  // Fills the one shared price buffer, so its content holds only until the next call.
  auto prices_of = [&](std::int32_t w) {
    for (std::int32_t s = 1; s <= S; ++s) week_prices[static_cast<std::size_t>(s - 1)] = prices(s, w);
  };

  // 1. Point model of every week, target week JSLUTT+1 included.
  for (std::int32_t w = JSTART; w <= JSLUTT + 1; ++w) {
    prices_of(w);
    // Without this, slot 0 or a slot the step leaves unwritten would carry a value over from the
    // week before.
    std::fill(week_values.begin(), week_values.end(), 0.0);
    const int status = steps.punktmodell(n, MINGRP, S, week_prices, week_values, point_of(w), true);
    if (status != 0) return status;
    for (std::int32_t i = 1; i <= n; ++i) values(i, w) = week_values[static_cast<std::size_t>(i)];
    for (std::int32_t p : point_of(w))
      if (p < 1 || p > n) return 1;  // a point model answer outside 1..n cannot be counted
  }

  // 2. Counting and normalising, week by week.
  std::vector<std::int32_t> counts(static_cast<std::size_t>(n) + 1);
  // Stops at JSLUTT because week w+1 is read; the target week JSLUTT+1 is only a destination and
  // gets no matrix.
  for (std::int32_t w = JSTART; w <= JSLUTT; ++w) {
    std::fill(counts.begin(), counts.end(), 0);
    const auto now = point_of(w);
    const auto next = point_of(w + 1);
    for (std::size_t s = 0; s < s_count; ++s) ++counts[static_cast<std::size_t>(now[s])];
    // Adds to what the table holds, so counts are right only when the caller has zeroed it.
    for (std::size_t s = 0; s < s_count; ++s) matrices(now[s], next[s], w) += 1.0;
    // Ascending order matters: an empty point copies a row that is already normalised, and several
    // empty points in a row all inherit the last filled one. With n = 3, moves 1-1, 1-2, 1-2 and
    // 3-3 give row 1 = (1/3, 2/3, 0), row 2 the same copy, and row 3 = (0, 0, 1).
    for (std::int32_t i = 1; i <= n; ++i) {
      const std::int32_t c = counts[static_cast<std::size_t>(i)];
      for (std::int32_t k = 1; k <= n; ++k) {
        if (c > 0)
          matrices(i, k, w) /= static_cast<double>(c);
        else
          matrices(i, k, w) = matrices(i - 1, k, w);
      }
    }
  }

  // 3. Correction of every counted week.
  std::int32_t failed = 0;
  PArray<double, 2> matrix;
  matrix.allocate_bounds({0, 0}, {n + 1, n + 1});
  std::vector<double> next_values(n2);
  for (std::int32_t w = JSTART; w <= JSLUTT; ++w) {
    for (std::size_t k = 0; k < n2; ++k)
      for (std::size_t i = 0; i < n2; ++i)
        matrix(static_cast<std::int32_t>(i), static_cast<std::int32_t>(k)) =
            matrices(static_cast<std::int32_t>(i), static_cast<std::int32_t>(k), w);
    // Takes all slots 0..n+1; the two outer ones still hold what the caller put there, as only
    // 1..n were written above.
    for (std::size_t i = 0; i < n2; ++i) next_values[i] = values(static_cast<std::int32_t>(i), w + 1);
    // The buffer still holds another week's prices here, and the correction works on the week the
    // transitions lead to.
    prices_of(w + 1);
    const int status = steps.korriger(n, S, week_prices, point_of(w), point_of(w + 1), matrix, next_values);
    // A failed week is still copied back below, so its final matrix is whatever the step left in
    // the work matrix.
    if (status != 0) ++failed;
    for (std::size_t k = 0; k < n2; ++k)
      for (std::size_t i = 0; i < n2; ++i)
        matrices(static_cast<std::int32_t>(i), static_cast<std::int32_t>(k), w) =
            matrix(static_cast<std::int32_t>(i), static_cast<std::int32_t>(k));
  }

  // 4. One information block for all failed corrections.
  if (failed > 0) {
    console_write_line("");
    console_write_line("");
    console_write_line(" INFORMASJON:");
    console_write_line(" Optimeringsalgoritmen for korrigering av overgangssannsynligheter");
    console_write_line(" i skarvel har returnert med feil for " + i3(failed) + " av " + i3(JSLUTT - JSTART + 1) +
                       " uker.");
    console_write_line(" For disse ukene benyttes en approksimativ l|sning eller ");
    console_write_line(" ukorrigerte sannsynligheter.");
    console_write_line("");
    console_write_line("");
  }
  return 0;
}

}  // namespace vardolin
