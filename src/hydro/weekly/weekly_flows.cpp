// Weekly inflows, flow limits and percentile years of the module links.
#include "hydro/weekly/weekly_flows.hpp"

#include "series/week/week_values.hpp"
#include "util/sort/sort_index.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

namespace vardolin {

namespace {

// The week's value of the linked series (0 without a catalogue row).
double week_value(const SerieRef& ref, std::int32_t week, std::int32_t year, std::int32_t day) {
  // The returned status is dropped, so an entry the fetch leaves untouched reads as 0.
  std::array<double, 1> out{};
  (void)HentUkeverdi(ref, week, year, day, out);
  return out[0];
}

// The year the link reads for the week.
std::int32_t year_of(const SerieRef& ref, std::int32_t week, std::int32_t year, bool year_index) {
  if (!year_index || !ref.Kolonner.has_storage()) return year;
  // Kolonner is checked against its own bounds, so a week it does not cover falls back to the
  // caller's year.
  if (week < ref.Kolonner.lower(1) || week > ref.Kolonner.upper(1)) return year;
  return ref.Kolonner(week);
}

// The day passed on: the given day only with set-up element 11 on.
std::int32_t day_of(const Hydroinndata& set, const UkeValg& choice) {
  // Day 0 also selects the whole-week constant in omregningskonstant, so the fetched value and its
  // conversion always refer to the same period.
  if (choice.day && set.oppsett(kOppsettDagverdier) != 0) return *choice.day;
  return 0;
}

// Module offset of the positions and the check that they fit.
bool positions(const Hydroinndata& set, std::int32_t n, std::int32_t first, std::int32_t last,
               const UkeValg& choice, std::int32_t& offset) {
  offset = 0;
  if (choice.watercourse) {
    const std::int32_t w = *choice.watercourse;
    if (!set.Vassdragsstart.has_storage() || w < 1 || w > set.Vassdragsstart.size()) return false;
    // The start value is the number added to a position: with a start of 7, position 2 addresses
    // module 9 of the set.
    offset = set.Vassdragsstart(w);
  }
  // An empty range is accepted whatever its bounds, because the loops over positions then do
  // nothing.
  if (first > last) return true;
  return first >= 1 && last <= n && offset + last <= set.AntModulerTotalt;
}

// Comparing in signed 64 bits keeps a negative n from turning into a huge unsigned size. A span
// longer than n is accepted.
bool room(std::span<const float> a, std::int32_t n) { return static_cast<std::int64_t>(a.size()) >= n; }
bool room(std::span<float> a, std::int32_t n) { return static_cast<std::int64_t>(a.size()) >= n; }

}  // namespace

int HentUkeTilsig(const Hydroinndata& set, std::int32_t n, std::int32_t first, std::int32_t last,
                  std::int32_t week, std::int32_t year, std::span<float> regulated, std::span<float> unregulated,
                  const UkeValg& choice, std::optional<float> unit_factor) {
  std::int32_t offset = 0;
  // Every check stands before the first write, which keeps both outputs untouched when 1 is
  // returned.
  if (n < 0 || !room(regulated, n) || !room(unregulated, n) || !positions(set, n, first, last, choice, offset))
    return 1;
  const std::int32_t day = day_of(set, choice);
  const bool by_index = choice.year_index.value_or(false);
  // All n entries are cleared, not just first..last, so positions outside the range come out as 0.
  // Entries beyond n keep their values.
  std::fill_n(regulated.begin(), n, 0.0F);
  std::fill_n(unregulated.begin(), n, 0.0F);
  for (std::int32_t i = first; i <= last; ++i) {
    const ModulSerieKobling& links = set.kobling(offset + i);
    const SerieRef& r = links.slot(kSlotRegulert);
    regulated[static_cast<std::size_t>(i - 1)] =
        static_cast<float>(r.Skala * week_value(r, week, year_of(r, week, year, by_index), day));
    const SerieRef& u = links.slot(kSlotUregulert);
    if (u.Referanse > 0.0)
      unregulated[static_cast<std::size_t>(i - 1)] =
          static_cast<float>(u.Skala * week_value(u, week, year_of(u, week, year, by_index), day));
  }
  // Without a unit factor the inflows stay in the unit of the series, and c is not applied either.
  if (unit_factor) {
    const auto c = static_cast<float>(omregningskonstant(day));
    for (std::int32_t i = 0; i < n; ++i) {
      // With a factor of 1 and a whole week, 6.048 Mm3 becomes 6.048 x 10^6 / 604800 = 10 m3/s.
      regulated[static_cast<std::size_t>(i)] = regulated[static_cast<std::size_t>(i)] * *unit_factor * c;
      unregulated[static_cast<std::size_t>(i)] = unregulated[static_cast<std::size_t>(i)] * *unit_factor * c;
    }
  }
  return 0;
}

int HentUkeVannforingsgrenser(const Hydroinndata& set, std::int32_t n, std::int32_t first, std::int32_t last,
                              std::int32_t week, std::int32_t year, float f, std::span<const float> capacity1,
                              std::span<const float> capacity2, std::span<float> max_discharge,
                              std::span<float> min_discharge, std::span<float> max_bypass,
                              std::span<float> min_bypass, const UkeValg& choice) {
  std::int32_t offset = 0;
  if (n < 0 || !room(capacity1, n) || !room(capacity2, n) || !room(max_discharge, n) || !room(min_discharge, n) ||
      !room(max_bypass, n) || !room(min_bypass, n) || !positions(set, n, first, last, choice, offset))
    return 1;
  const std::int32_t day = day_of(set, choice);
  const double c = omregningskonstant(day);
  const bool by_index = choice.year_index.value_or(false);
  for (std::int32_t i = first; i <= last; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    const ModulSerieKobling& links = set.kobling(offset + i);
    // The week's limit of a slot, or the static value times f.
    auto limit = [&](int s, float static_value) -> float {
      const SerieRef& ref = links.slot(s);
      // The static value takes f but not c; only series values go through the volume-to-flow
      // conversion.
      if (ref.Rad == 0) return static_value * f;
      const double v = week_value(ref, week, year_of(ref, week, year, by_index), day);
      // Rounding to 4 bytes before c is applied is part of the result; merging the two steps could
      // change the last digits.
      const auto product = static_cast<float>(ref.Skala * static_cast<double>(f) * v);
      return static_cast<float>(static_cast<double>(product) * c);
    };
    const float cap = std::min(capacity1[k], capacity2[k]);
    // The entry value serves both as the static limit and as the ceiling, so it is kept before the
    // slot is overwritten. Since the limit arrays are input and output, they must be refilled
    // before each call: an unlinked bypass of 100 with f 0.5 gives 50, and 25 if passed in again.
    const float bypass_on_entry = max_bypass[k];
    max_discharge[k] = std::min(limit(kSlotMaksTapping, max_discharge[k]), cap * f);
    // The maximum must be final before this line: a minimum of 60 against a new maximum of 50
    // becomes 50. The bypass pair below depends on the same order.
    min_discharge[k] = std::min(limit(kSlotMinTapping, min_discharge[k]), max_discharge[k]);
    max_bypass[k] = std::min(limit(kSlotMaksForbi, max_bypass[k]), bypass_on_entry * f);
    min_bypass[k] = std::min(limit(kSlotMinForbi, min_bypass[k]), max_bypass[k]);
  }
  return 0;
}

void HentUkegrense(const SerieRef& link, std::int32_t week, std::int32_t year, std::int32_t day, float upper,
                   float limit_factor, float unit_factor, float& limit) {
  float q = 0.0F;
  if (link.Rad != 0) {
    const auto product =
        static_cast<float>(static_cast<double>(unit_factor) * week_value(link, week, year, day) * link.Skala);
    q = static_cast<float>(static_cast<double>(product) * omregningskonstant(day));
  } else {
    // As in HentUkeVannforingsgrenser, a static limit is scaled without c.
    q = limit * unit_factor;
  }
  // The ceiling binds linked and static limits alike, and unit_factor does not enter it.
  limit = std::min(q, upper * limit_factor);
}

int VelgPersentilaar(Hydroinndata& set, std::int32_t weeks, std::int32_t years,
                     std::span<const std::int32_t> modules_per_watercourse, std::span<const float> percentiles) {
  if (weeks < 0 || years < 1) return 1;
  std::int64_t modules = 0;
  for (std::size_t w = 0; w < modules_per_watercourse.size(); ++w) {
    const std::int32_t count = modules_per_watercourse[w];
    if (count < 0) return 1;
    const auto watercourse = static_cast<std::int32_t>(w + 1);
    if (count > 0 && (!set.Vassdragsstart.has_storage() || watercourse > set.Vassdragsstart.size() ||
                      set.Vassdragsstart(watercourse) + count > set.AntModulerTotalt))
      return 1;
    modules += count;
  }
  // This is the last check before the set is modified. Surplus percentiles are accepted and
  // ignored.
  if (static_cast<std::int64_t>(percentiles.size()) < modules) return 1;

  // The years of the series last fetched, sorted per week.
  std::vector<std::int32_t> order(static_cast<std::size_t>(years) * static_cast<std::size_t>(weeks));
  std::vector<double> keys(static_cast<std::size_t>(years));
  std::int32_t last_row = -1;
  // j runs on across watercourses, matching the global module order of the percentiles.
  std::size_t j = 0;
  for (std::size_t w = 0; w < modules_per_watercourse.size(); ++w) {
    const std::int32_t start = set.Vassdragsstart(static_cast<std::int32_t>(w + 1));
    for (std::int32_t i = 1; i <= modules_per_watercourse[w]; ++i, ++j) {
      const float p = percentiles[j];
      // With 31 years, p = 50 gives 30 x 0.5 = 15 and rank 16, the median; p = 0 gives rank 1 and
      // p = 100 rank 31.
      const float scaled = static_cast<float>(years - 1) * 0.01F * p;
      std::int32_t rank = static_cast<std::int32_t>(std::lround(scaled)) + 1;
      // Percentiles below 0 or above 100 end at the lowest or highest year.
      rank = std::clamp(rank, 1, years);
      for (SerieRef& ref : set.kobling(start + i).Serie) {
        // Allocation comes before the row test, so unlinked slots also lose any earlier year
        // selection.
        ref.Kolonner.allocate_extents({weeks});
        if (ref.Rad == 0) continue;
        // The sorted years are reused while successive slots share a row. Ranking uses unscaled
        // values and does not depend on the percentile, so slots with other scales or ranks can
        // share it.
        if (ref.Rad != last_row) {
          last_row = ref.Rad;
          for (std::int32_t week = 1; week <= weeks; ++week) {
            for (std::int32_t y = 1; y <= years; ++y)
              keys[static_cast<std::size_t>(y - 1)] = week_value(ref, week, y, 0);
            // Each week owns a block of `years` entries: with 30 years, week 3 starts at offset
            // 60, and rank 16 is read at offset 75.
            const std::size_t at = static_cast<std::size_t>(week - 1) * static_cast<std::size_t>(years);
            SORT_INDEX_DBL(keys, std::span<std::int32_t>(order).subspan(at, static_cast<std::size_t>(years)), years);
          }
        }
        for (std::int32_t week = 1; week <= weeks; ++week)
          ref.Kolonner(week) =
              order[static_cast<std::size_t>(week - 1) * static_cast<std::size_t>(years) +
                    static_cast<std::size_t>(rank - 1)];
      }
    }
  }
  return 0;
}

}  // namespace vardolin
