// Spreading a series object over hours or days, and the values of one week
// in the periods of the series' own load-period definition. Hours are
// counted from 1 at the first hour of the series object; week w is hours
// 168(w - 1) + 1 .. 168w, day d hours 24(d - 1) + 1 .. 24d.
//
// None of these reads beyond the stored values: hours, days or weeks the
// series does not hold give 0.
#pragma once

#include "series/catalog/tidsserie.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace vardolin {

// out[0..n-1] = the values of hours 1..n of the series (n is limited to
// out's size); by TypeFunk:
//   121  value i holds for the hours Steg(i) .. Steg(i+1) - 1 and the last
//        from Steg(NSteg) on; hours before the first change point are 0;
//        values copied as they are for both accumulation types;
//   123, 124  each value is repeated TimeStep times, divided by TimeStep for
//        an accumulating series (an amount shared over its hours);
//   122  value k of week w holds for the hours of sequential period k of
//        the series' definition, divided by those hours for an accumulating
//        series; 0 without a definition or sequential periods;
//   125  the values themselves;
//   other codes give 0.
void SerieTilTimer(const Tidsserie& series, std::int32_t n, std::span<double> out);

// The values of days 1..n into each given output (each limited to its size):
// a daily series (124) gives its values unchanged; any other is spread over
// 24 n hours as SerieTilTimer does, and a day is the sum of its 24 hours, or
// their mean for an averaging series (AkkType 2).
void SerieTilDogn(const Tidsserie& series, std::int32_t n, std::span<double> out8 = {},
                  std::span<float> out4 = {});

// out[0..P-1] = the values of week w in the P periods of the series' own
// definition (Prisavsn; out zeroed, nothing more without a definition or
// when out holds fewer than P values). With `map` (168 period numbers):
// every stored hour h of the week adds Val(168(w-1)+h) to its period, means
// over the period's hours for AkkType 2. Without: by TypeFunk, amounts
// summed and levels hour-weighted for 121, 124 and 125; 122 copies the
// week's P values when the definition has the same periods in both forms;
// 123 gives the week's level in every period (AkkType 2) or the share H(p) /
// 168 of its amount (AkkType 1). Other type or accumulation codes give 0.
// Returns out.
std::span<double> UkeIEgneAvsnitt(std::span<double> out, const Tidsserie& series, std::int32_t w,
                                  std::span<const std::int32_t> map = {});

}  // namespace vardolin
