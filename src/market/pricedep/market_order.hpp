// The finishing steps of the price-dependent market: the check that the
// rationing price is the market's highest price, and the price order of the
// steps of every (load period, interval) column with its rules for equal
// prices, the owners of unowned steps and the positions of the preference
// objects' steps (`Plass`).
#pragma once

#include "market/pricedep/trinndata.hpp"

#include <cstdint>
#include <string_view>

namespace vardolin {

// Outcome of the rationing check: the rationing price (highest price of a
// rationing step whose quantity is above 1e-7; -1e10 when there is none),
// the highest price of any other step whose quantity is not within 1e-7 of
// 0 (0.0 when none), and the object index of that step (0 when none; the
// first met keeps it on equal prices).
struct Rasjoneringsresultat {
  float Rasjoneringspris = -1e10F;
  float HoyestePris = 0.0F;
  std::int32_t Objekt = 0;
};

// Finds the rationing price and the highest other price over all cells
// (interval outer, load period, object inner). Status 0 when the rationing
// price is 0 or less or the highest other price is not above it; otherwise
// status 1 after the report on standard output naming the area, the other
// step's price, object number and name, and the rationing price. Status 1
// without a report when the record has no category table.
[[nodiscard]] int KontrollerRasjonering(const Trinndata& data, std::string_view omraadenavn,
                                        Rasjoneringsresultat& resultat);

// Orders every column (interval outer, load period inner) by falling price
// with the index Shell sort (its order of equal prices kept), moving
// quantities and owners with their prices; then, in equal-price runs, moves
// a buying step ahead of the selling steps directly above it; gives every
// unowned position the owner of the position above; moves, in equal-price
// runs, a step whose owner has a complement above 0 ahead of the steps
// above it whose owners have none; and records in Plass(p, k, j) the last
// position of preference object p in column (k, j). A column whose first
// position has no owner keeps the order of the sort for the complement
// rule, and positions without an owner record nothing. Cannot fail.
void SorterTrinndata(Trinndata& data);

// The rationing check, then (only when it passes) the price order. Status
// of the check.
[[nodiscard]] int FullforPrisavhengigMarked(Trinndata& data, std::string_view omraadenavn);

}  // namespace vardolin
