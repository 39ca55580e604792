// Weekly-pattern objects of the flexible (type-3) contracts of an area: the
// unused share of each period's volume placed at the contract's power in
// the period's last weeks, carried as one market object per contract.
#pragma once

#include "market/objects/market_objects.hpp"

#include <cstdint>
#include <span>

namespace vardolin {

// Appends, for every type-3 contract in list order whose pattern moves some
// period's end (its reduced end week differs from the end week), one market
// object numbered `basis` + 1, + 2, ... in the order made: the contract's
// name, power profile and number, the weekly-pattern category of the table,
// no marker, and price and quantity steps at the pattern's end weeks (the
// last at `uker`, the number of weeks of the calendar). Each object number
// is added to its contract's list of derived objects; the list grows by 50
// when full. A period above 99.99 per cent used, or whose unused share
// rounds to no whole week (at most half a per cent of a week at full
// power), places nothing: it only carries its price up to its end week.
// Returns 0; 1 with a message when a period that must be placed has a
// power of 0 or less, or when a pattern needs more than `uker` points (the
// objects of earlier contracts stay).
[[nodiscard]] int LagUkemonsterobjekter(Markedsobjekter& objekter, std::span<Avtale> avtaler, std::int32_t basis,
                                        const Kategoritabell& kategorier, std::int32_t uker);

}  // namespace vardolin
