// The intervals of an area's price-dependent market: the fewest runs of
// weeks within which none of the area's market data change (`NPRE` runs,
// `INTNR` the last week of each), found from the objects' step series, fuel
// prices, weekly profiles and contracts, with the check that every object
// has a power-type category the model knows.
#pragma once

#include "market/contracts/volume_distribution.hpp"
#include "market/fuel/fuel_archive.hpp"
#include "market/objects/market_objects.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <span>

namespace vardolin {

// Intervallomraade: the fields of an area that the interval search reads:
// its number of weeks U and years Y, its current market objects and its
// contracts (the caller hands in the valid ones only).
struct Intervallomraade {
  std::int32_t U = 0;
  std::int32_t Y = 0;
  std::span<const Markedsobjekt> objekter;
  std::span<const Avtale> avtaler;
};

// How the interval search treats an object of a category table entry.
enum class Intervallregel {
  EgneSerier,    // only the object's own step series and fuel price mark weeks
  Tilbakekjop,   // repurchase: the object's contract marks weeks
  Avvist,        // no longer supported
  HverUke,       // every week ends an interval
  Ukeprofil,     // the object's weekly profile marks the weeks where it changes
  Ukjent,        // not a category of the table
};

// The rule of category table entry 1..17; Ukjent outside that range.
Intervallregel intervallregel_for_entry(int entry);

// The table entry (1..17) whose code is `katnr`, or 0 when none has it.
int kategori_entry(const Kategoritabell& kategorier, std::int32_t katnr);

// Week marks: M[w-1] != 0 means week w ends an interval.

// all = every mark of weeks 1..U is set; count = the number of leading set
// marks.
void AlleUkerMerket(std::int32_t U, std::span<const char> M, std::int32_t& antall, bool& alle);

// Marks every week w < U with |P(w) - P(w+1)| >= 0.001.
void MerkProfilskift(std::int32_t U, std::span<const float> P, std::span<char> M);

// Spreads each contract period's volume evenly over its weeks (a period
// whose start lies after its end covers weeks 1..end; a later period
// overwrites an earlier one on shared weeks; weeks are cut to U), weights the
// weekly volumes by the weekly profile P (V(w) x P(w) x U / sum P, 0 when the
// sum is 0) and marks every week w < U whose volume differs from the next
// week's by 0.001 or more. A period that covers no week is skipped.
void MerkAvtaleskift(std::int32_t U, std::span<const float> P, const Avtale& avtale, std::span<char> M);

// The number of set marks of weeks 1..U.
void TellMerkedeUker(std::int32_t U, std::span<const char> M, std::int32_t& antall);

// Marks the end weeks (cut to U; end weeks below 1 mark nothing) of the
// object's weekly table and quantity steps, and of its price steps when its
// fuel name is blank, else of the periods of its fuel's price series.
// Status 0; the fuel-price status (1, after its message) when the fuel
// cannot be found in the archive.
[[nodiscard]] int MerkObjektuker(std::int32_t U, const Brenselarkiv& brensel, const Markedsobjekt& objekt,
                                 std::span<char> M);

// Finds NPRE and INTNR for the area: week U always ends an interval; the
// objects, in list order, mark weeks by their series, fuel and category
// rule, and after them the contracts (types 6 and 7 mark every week, a
// price-dependent contract marks the changes of its weekly volume). The scan
// stops once every week is marked. An object made from a flexible contract
// (the weekly-pattern category, listed among a type-3 contract's derived
// objects) is treated by its own series; any other object of that category
// is refused. Weekly profiles are looked up in `lastarkiv` with 52 columns
// and Y years (one more with the ISO-week calendar).
// Status 0 with NPRE and INTNR (reallocated, increasing weeks) set.
// Otherwise, after a message on standard output, NPRE and INTNR are left as
// they were and the status is: 1 for a refused or unknown category, a
// repurchase object without a compatible contract, an unknown fuel, a
// profile of other counts than asked, or U below 1; the lookup's own status
// when it fails for an object's or a repurchase contract's profile (1 for a
// price-dependent contract's).
[[nodiscard]] int BeregnINTNR(const Intervallomraade& omraade, const Kategoritabell& kategorier,
                              const Profilfinner& lastarkiv, const Brenselarkiv& brensel, std::int32_t& NPRE,
                              PArray<std::int32_t, 1>& INTNR);

}  // namespace vardolin
