// Price-step objects of the price-dependent partial loads of an area: each
// partial load's price-dependence curve (a table of points or the
// parametric form 100 x (P / P1)^e) is cut into market objects of one price
// and one quantity each, appended after the objects read from the area
// data, with the whole area held near 300 market objects.
#pragma once

#include "market/objects/market_objects.hpp"

#include <cstdint>
#include <span>

namespace vardolin {

// Market objects an area is held to when price steps are made.
inline constexpr std::int32_t kMaksMarkedsobjekter = 300;
// Most steps of one segment of a parametric curve.
inline constexpr std::int32_t kMaksParametriskeTrinn = 1000;
// A first point carrying at most this percentage makes no object.
inline constexpr float kMinsteForstepunkt = 0.1F;

// Number of steps of a segment from percentage a to b and price c to d:
// |b - a| in steps of 2 x s1 or |c - d| in steps of s2, whichever gives
// fewer (each rounded up; 0 for no change). Computed in 4-byte reals.
// Resolutions must be positive; a change too large to count gives a very
// large count rather than overflowing.
std::int32_t AntallPristrinn(float a, float b, float s1, float c, float d, float s2);

// Appends one price-step object numbered `nummer` to the list (grown by 50
// when full): name "Pa. Salg DELLAST" (quantity 0 or less) or "Pa. Kjop
// DELLAST" followed by the contract number in 3 columns ("***" when it does
// not fit) and a blank; the price-step category of the table; no marker; no
// profile; one price step and one quantity step, both ending at `uker`.
// Other fields keep what the list place holds. Always returns 0.
[[nodiscard]] int LeggTilDellastTrinn(Markedsobjekter& objekter, std::int32_t nummer, std::int32_t avtalenummer,
                                      std::int32_t uker, float pris, float mengde, const Kategoritabell& kategorier);

// The counting pass over the price-dependent partial loads: the steps they
// need in all (`antall`) and the factor that keeps the area within 300
// objects counting the `lest` objects read from the area data (1 when they
// fit; (300 - lest) / antall otherwise, negative when `lest` is above 300).
// `prisopplosning` is the price resolution, `prosentopplosning` the
// percentage resolution. Returns 0, or 1 with a message for a curve that
// cannot be cut (a parametric curve with exponent 0, a reference price 0 or
// powers without a finite value; a table shorter than its point count).
[[nodiscard]] int TellDellastPristrinn(std::span<const Avtale> avtaler, std::int32_t lest, float prisopplosning,
                                       float prosentopplosning, std::int32_t& antall, float& faktor);

// Makes the price-step objects of every price-dependent partial load of an
// area: empties every contract's list of derived objects, then appends, per
// flagged contract in list order, a first-point object (when the curve's
// first percentage is above 0.1) and the scaled steps of each segment,
// each numbered by raising `teller` by one and recorded in the contract's
// list of derived objects. `lest` objects of the list were read from the
// area data; `uker` is the number of weeks of the calendar. Returns 0, or
// the counting pass's status 1 (nothing made, lists untouched).
[[nodiscard]] int LagDellastPristrinn(Markedsobjekter& objekter, std::span<Avtale> avtaler, std::int32_t& teller,
                                      const Kategoritabell& kategorier, float prosentopplosning,
                                      float prisopplosning, std::int32_t uker);

// Appends one object number to a contract's list of derived objects.
void LeggTilAvledet(Avtale& avtale, std::int32_t nummer);

}  // namespace vardolin
