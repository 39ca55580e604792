// The values of one week or one day of a series object in the periods of a
// load-period definition, or one value for the week, by the series' type
// code (121 change points, 122 per load period, 123 weekly, 124 daily, 125
// hourly) and accumulation type (1 amounts, 2 levels); the same from a
// series reference through the catalogue; and small conversions between
// period values and hours.
//
// Week w of a series is its hours 168(w-1)+1 .. 168w counted from its first
// stored value; day d its hours 24(d-1)+1 .. 24d. Nothing wraps around: a
// request beyond the stored values is refused with a message naming the
// series and the week.
#pragma once

#include "series/catalog/tidsserie.hpp"
#include "series/periods/prisavsnitt.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace vardolin {

// Status of a request outside the stored values (or an output too short).
inline constexpr int kWeekOutsideData = 1;

// Sets out(1..P) to the values of week `index` (or with `day` true of day
// `index` = 7(w-1)+k) of the series in the P periods of `definition`, or with
// `single` true out(1) to the week's sum (AkkType 1) or mean (AkkType 2).
// Other type codes give zeros. Returns 0, or kWeekOutsideData with a console
// line " Series <name>: week <w> ... lies outside its stored values" (out
// then holds zeros) when the week or day is not stored, a change-point
// series starts after the first hour asked, a load-period series has no
// definition, or `out` holds fewer than P values.
[[nodiscard]] int TrekkUtUke(std::span<double> out, const Tidsserie& series, std::int32_t index,
                             const Prisavsnitt& definition, bool day = false, bool single = false);

// Values of the entry (ref.Rad, column) of the catalogue appended to out
// (which is zeroed first), P values per step: with `definition` week
// requests for its periods; else with `hourly` the 24 hours of day `day`
// (1..7) or the 168 hours of the week; else the day's value or the week's
// single value. mode 0: columns 1..column and weeks 1..week; 1: weeks
// 1..week; 2: columns 1..column; other or absent: the one step. A reference
// without row gives zeros (status 0). Returns kWeekOutsideData (with the
// message naming series, column and week) for a row, column or week outside
// the catalogue or a too short `out`.
[[nodiscard]] int HentUkeverdi(const SerieRef& ref, std::int32_t week, std::int32_t column, std::int32_t day,
                               std::span<double> out, std::optional<bool> hourly = std::nullopt,
                               const Prisavsnitt* definition = nullptr, std::optional<std::int32_t> mode = std::nullopt);

// Adds the values of the n hours from hour `first` of a change-point series
// into out(1..P) of the definition (out zeroed by the caller): amounts for
// AkkType 1, hour-weighted means for AkkType 2. Only the values held are
// read: past the last of them its value carries on.
void FleksibelTilAvsnitt(const Tidsserie& series, std::int32_t first, std::int32_t n, const Prisavsnitt& definition,
                         std::span<double> out);

// Repeats each of values(1..n) r times into out, stopping at `limit` values;
// with divide = 1 the limit values are divided by r.
void SpreVerdier(std::int32_t n, std::span<const double> values, std::int32_t r, std::int32_t limit,
                 std::span<double> out, std::int32_t divide);

// Makes the series hourly (125) from a table (periods of its own definition x
// weeks): hour h of week w takes table(M(h), w), divided by the period's
// hours with divide = 1.
void AvsnittTilTimer(Tidsserie& series, std::int32_t weeks, const PArray<double, 2>& table, std::int32_t divide);

// True when the series' own definition has as many sequential periods as
// periods, each of the same hours (also when both counts are 0 or less).
bool SjekkLikeAvsnitt(const Tidsserie& series);

}  // namespace vardolin
