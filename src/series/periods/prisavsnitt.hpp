// The load-period definition of a week (`Prisavsnitt`): the record itself and
// the few builders the series layer needs. The price model builds its own
// operations (reading, sequential view, copies) on this record.
#pragma once

#include "util/arrays/parray.hpp"

#include <array>
#include <cstdint>
#include <span>

namespace vardolin {

// Hours of the week.
inline constexpr int kHoursPerWeek = 168;

// Load-period definition of the week (Norwegian: price sections). Arrays are
// 1-based; an empty definition has both counts 0, no arrays and TIMUKE all 0.
struct Prisavsnitt {
  std::int32_t NPENM = 0;                   // load periods P of the week
  std::int32_t NPENM_U = 0;                 // sequential periods of the week
  PArray<FixedText, 1> NAVN;                // name of each load period (20)
  PArray<FixedText, 1> NAVN_U;              // name of each sequential period (24)
  PArray<std::int32_t, 1> NTIMEN;           // hours of each load period
  PArray<std::int32_t, 1> NTIMEN_U;         // hours of each sequential period
  PArray<std::int32_t, 2> TIMDOGN;          // (hour 1..24, weekday 1..7) -> load period
  PArray<std::int32_t, 2> TIMDOGN_U;        // (hour, weekday) -> sequential period
  PArray<std::int32_t, 1> KryssTilLAkkAvsn;  // load period of each sequential period
  // Hour map: load period of every hour of the week, element 24(k-1)+h for
  // hour h of weekday k (stored 0-based: TIMUKE[i-1] is hour i).
  std::array<std::int32_t, kHoursPerWeek> TIMUKE{};

  // Hour map of hour h (1..168).
  std::int32_t hour_period(int h) const { return TIMUKE[static_cast<std::size_t>(h - 1)]; }
  // Hours of period p (1..NPENM); 0 when the definition holds no hours array.
  std::int32_t period_hours(int p) const {
    return (NTIMEN.has_storage() && p >= 1 && p <= NTIMEN.extent(1)) ? NTIMEN(p) : 0;
  }
};

// A definition with only the count P, the hours of each period and the hour
// map set (the standard definitions of the series layer). `hours` holds P
// values and `map` up to 168 (missing hours map to period 0).
Prisavsnitt make_period_definition(std::int32_t periods, std::span<const std::int32_t> hours,
                                   std::span<const std::int32_t> map);

// 168 periods of one hour; hour h lies in period h.
Prisavsnitt make_hour_week_definition();
// One period of 168 hours.
Prisavsnitt make_whole_week_definition();
// 24 periods of one hour; hour h of the day lies in period h.
Prisavsnitt make_hour_day_definition();
// One period of 24 hours.
Prisavsnitt make_whole_day_definition();

}  // namespace vardolin
