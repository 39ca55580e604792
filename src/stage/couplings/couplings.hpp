// The couplings of the stage market to the price-dependent market record
// (`ByggKoblinger`): the record's step columns (one per load period and
// interval) go through the preference-curve compaction, with the
// preference objects' steps as the protected key steps, and every coupled
// preference step then carries one marker price, which the stage problem
// recognises as a price to be set from the water values.
#pragma once

#include "market/pricedep/trinndata.hpp"
#include "stage/prefcurves/pref_curves.hpp"
#include "util/arrays/parray.hpp"
#include "util/arrays/real_kinds.hpp"

#include <cstdint>

namespace vardolin {

// The record's step tables as a preference-curve set: step s of curve b
// (load period) and group a (interval) takes the price (the merge key P2),
// the quantity (Q2 and, carried, Q1) and the owner (carried in P1) of
// position s of column (b, a); the key steps of a curve and group are the
// positions `Plass` of the preference objects. S is the number of objects,
// C the load periods, G the intervals, K the preference objects.
Preferansekurvesett kurvesett_fra_trinndata(const Trinndata& data);

// Writes a compacted set back: the step tables get T positions per column
// (price P2, quantity Q2, owner P1; padding steps have owner 0) and `Plass`
// the key steps' new positions. When T is below the number of objects the
// tables keep that many rows, those after T holding price, quantity and
// owner 0. The set must have been made from `data`.
void trinndata_fra_kurvesett(const Preferansekurvesett& sett, std::int32_t T, Trinndata& data);

// Couples the market record's steps: the tables are compacted (steps of no
// quantity dropped, neighbours of one price and direction merged, every
// column padded to T positions; FinnModulkobling), `koblinger` (made B x A:
// load periods x intervals) receives each column's compacted step count
// and `T` the padded length. With no preference object `Markedsverdi` is
// -1.0 and no price changes; otherwise `Markedsverdi` is PrefRang(1) and
// every preference step's position Plass(c, b, a) gets it as its price.
// A preference step whose position lies outside 1..T is a missing coupling:
// it is reported (" Finner ikke kobling for modul: " with the object
// number, " for delomraade nummer: " with the load period), left unpriced,
// and `status` becomes 1; otherwise `status` is 0. Returns `status`.
[[nodiscard]] int ByggKoblinger(Trinndata& data, PArray<std::int32_t, 2>& koblinger, std::int32_t& T, int& status,
                                real4& Markedsverdi);

}  // namespace vardolin
