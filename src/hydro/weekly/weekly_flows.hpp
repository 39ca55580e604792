// Weekly inflows and flow limits of the modules from their series links:
// a linked slot gives the week's value of its catalogue series times the
// link's scale factor; an unlinked limit keeps the module's static value.
//
// Unit conversion: where a unit factor is applied to a series value, the
// constant c turns millions of cubic metres per week (or per day, for a
// day number of at least 1) into cubic metres per second: 10^6 / 604800
// or 10^6 / 86400.
//
// Outputs are 4-byte reals indexed by module position: entry i - 1 of a span
// belongs to position i. A call whose positions do not fit its arrays or the
// modules of the set returns 1 and writes nothing.
#pragma once

#include "hydro/input/hydro_input.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace vardolin {

inline constexpr double kUkeTilSekund = 1.0e6 / 604800.0;  // Mm3 a week -> m3/s
inline constexpr double kDagTilSekund = 1.0e6 / 86400.0;   // Mm3 a day -> m3/s

// The constant c for a day number (below 1: a whole week).
inline double omregningskonstant(std::int32_t day) { return day < 1 ? kUkeTilSekund : kDagTilSekund; }

// Which module, year and day a call addresses.
struct UkeValg {
  std::optional<std::int32_t> day;        // day of the week; used only with set-up element 11 on
  std::optional<bool> year_index;         // true: the year of each week from the link's Kolonner
  std::optional<std::int32_t> watercourse;  // positions count from this watercourse's first module
};

// Sets entries 1..n of both outputs to 0, then for positions first..last the
// regulated inflow (slot 1's scale x the week's value) and, when slot 2 has
// a reference value above 0, the unregulated inflow (slot 2 likewise); the
// products are formed in 8 bytes and stored as 4-byte reals. With a unit
// factor every entry is multiplied by it and by c (4-byte arithmetic).
// Returns 0, or 1 (nothing written) for positions outside 1..n or modules
// outside the set.
[[nodiscard]] int HentUkeTilsig(const Hydroinndata& set, std::int32_t n, std::int32_t first, std::int32_t last,
                                std::int32_t week, std::int32_t year, std::span<float> regulated,
                                std::span<float> unregulated, const UkeValg& choice = {},
                                std::optional<float> unit_factor = std::nullopt);

// For positions first..last, with f the unit factor and cap the smaller of
// the two capacities: maximum discharge := min(slot 3 series or static x f,
// cap x f); minimum discharge := min(slot 4 series or static x f, the new
// maximum discharge); maximum bypass := min(slot 5 series or static x f,
// the entry's maximum bypass x f); minimum bypass := min(slot 6 series or
// static x f, the new maximum bypass). A series value is scale x f x value
// (8 bytes, stored as a 4-byte real) times c (stored again as a 4-byte real).
// Returns 0, or 1 (nothing written) as HentUkeTilsig.
[[nodiscard]] int HentUkeVannforingsgrenser(const Hydroinndata& set, std::int32_t n, std::int32_t first,
                                            std::int32_t last, std::int32_t week, std::int32_t year, float f,
                                            std::span<const float> capacity1, std::span<const float> capacity2,
                                            std::span<float> max_discharge, std::span<float> min_discharge,
                                            std::span<float> max_bypass, std::span<float> min_bypass,
                                            const UkeValg& choice = {});

// One limit from one link: q := unit factor x value x scale (8 bytes, stored
// as a 4-byte real) x c when the link has a catalogue row, else limit x unit
// factor; limit := min(q, upper x limit factor).
void HentUkegrense(const SerieRef& link, std::int32_t week, std::int32_t year, std::int32_t day, float upper,
                   float limit_factor, float unit_factor, float& limit);

// For every module (watercourse by watercourse, modules in global order,
// percentile p in per cent from `percentiles` in the same order): rank P :=
// nearest integer of (years - 1) x 0.01 x p (4-byte arithmetic) + 1, kept in
// 1..years; every slot's Kolonner is made anew with one 0 per week, and for a
// slot with a catalogue row each week gets the year whose value ranks P-th
// from the lowest that week. Returns 0, or 1 (nothing changed) when the
// module counts or percentiles do not match the set.
[[nodiscard]] int VelgPersentilaar(Hydroinndata& set, std::int32_t weeks, std::int32_t years,
                                   std::span<const std::int32_t> modules_per_watercourse,
                                   std::span<const float> percentiles);

}  // namespace vardolin
