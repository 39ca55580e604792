// Which PQ curve is valid in which running week: the change weeks of the
// week list, its per-week curve maps, and two plain forms (one station's week
// list, a week-by-module table).
//
// A curve covers weeks first_week..last_week (cut at the limit n); with
// Repeat it covers the same span again after every year of the calendar (52
// or 53 weeks, taken from the year of the span's first week) up to n.
//
// Weeks without a change share the map of the last change week: the sharing
// week's `Eier` holds the number of the owning week and only the owner holds
// storage, so releasing the week list releases every map once.
#pragma once

#include <cstdint>
#include <span>

#include "restrictions/curves/pq_curves.hpp"
#include "util/calendar/calendar.hpp"

namespace vardolin {

// Number of weeks of the year that running week w falls in, from the
// calendar tables; 52 where the tables do not reach.
std::int32_t weeks_of_year_at(const CalTables& cal, std::int32_t w);

// Calls f(w) for every week w in 1..n the curve covers (see above).
template <class F>
void for_each_valid_week(const PQKurve& kurve, std::int32_t n, const CalTables& cal, F&& f) {
  const std::int32_t a0 = kurve.first_week;
  const std::int32_t b0 = kurve.last_week;
  std::int32_t s = 0;
  std::int32_t a = a0;
  for (;;) {
    const std::int32_t y = weeks_of_year_at(cal, a);
    const std::int32_t b = b0 + s < n ? b0 + s : n;
    for (std::int32_t w = a < 1 ? 1 : a; w <= b; ++w) f(w);
    if (!kurve.repeats() || y <= 0) return;
    s += y;
    a = a0 + s;
    if (a > n) return;
  }
}

// Sets Endring of the weeks where curve validity changes: each curve's first
// week and the week after its last week (first period only), and the weeks
// fra..til and til + 1; weeks outside 1..AntUker are not marked, all others
// are cleared first.
void MerkEndringsuker(PQKurvesett& sett, std::int32_t fra, std::int32_t til);

// Gives every change week its own zeroed map of M modules and lets the other
// weeks share the map of the last change week before them (week 1 always
// gets its own map), then fills the maps as FyllUkekart. Expects a week list
// whose maps are not yet allocated.
void AllokerUkekart(PQKurvesett& sett, std::int32_t M, const CalTables& cal = CAL_TABLES());

// Enters every curve k = 1..AntKurver into the map of each change week it
// covers (entry `number` = k; a later curve overwrites an earlier one).
// Curves whose module lies outside a map are left out.
void FyllUkekart(PQKurvesett& sett, const CalTables& cal = CAL_TABLES());

// Entry w of `liste` (weeks 1..n at w - 1) = index of the last curve of
// i1..i2 that covers week w; entries not covered are left as they were.
void PQKurvePrUke(const PQKurvesett& sett, std::span<const PQKurve> kurver, std::int32_t i1,
                  std::int32_t i2, std::int32_t n, std::span<std::int32_t> liste,
                  const CalTables& cal = CAL_TABLES());

// Table of n weeks x M modules (entry (w, m) at (m - 1) * n + w - 1): 0
// everywhere, then for each curve i = 1..antall the weeks it covers get i in
// the column of its module. Curves of modules outside 1..M are left out;
// a table smaller than n x M is left untouched.
void PQKurveUketabell(std::int32_t antall, std::span<const PQKurve> kurver, std::int32_t M, std::int32_t n,
                      std::span<std::int32_t> tabell, const CalTables& cal = CAL_TABLES());

}  // namespace vardolin
