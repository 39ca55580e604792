// Release and growth of the nested containers of the area data set: week
// tables and their sets, the reservoir record, series records and wind
// parks, the energy-series set, partial loads, market objects, fuels,
// profiles and profile archives, price series. A release takes the parts
// away from the leaves upward and leaves the reference or list empty; an
// empty reference or an unallocated list is left alone. The two
// reallocations grow a list and keep its records. The test ErTappeobjekt
// tells a drawing market object from a water-valued one.
#pragma once

#include "area/profiles/profile_archive.hpp"
#include "area/records/area_records.hpp"
#include "market/fuel/fuel_archive.hpp"
#include "market/objects/market_objects.hpp"
#include "price/series/price_series.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace vardolin {

// Releases one week table: count and pairs read set to 0, its five arrays
// released, then the table itself. Cannot fail.
void FrigiUkeverditabell(std::unique_ptr<Ukeverditabell>& tabell);

// Releases a set of four week tables: the first table whole, the shared
// week list of the others detached (never released twice), then the other
// tables and the set. Cannot fail.
void FrigiUketabellsett(std::unique_ptr<Uketabellsett>& sett);

// Releases the reservoir record with its three table sets. Cannot fail.
void FrigiMagasinpost(std::unique_ptr<Magasinpost>& magasin);

// Releases one series record: its week table, its two arrays, the record.
void FrigiSeriepost(std::unique_ptr<Seriepost>& serie);

// Releases a list of series records held by value (the wind parks): per
// park its week table and two arrays, then the list. Cannot fail.
void FrigiVindparker(std::vector<Seriepost>& parker);
// The same behaviour under the module's second name.
void FrigiVindparkliste(std::vector<Seriepost>& parker);

// Releases the energy-series set: regulated inflow, unregulated inflow,
// firm power, the set's array, the wind parks, the set's week table, the
// set. Cannot fail.
void FrigiEnergiserier(std::unique_ptr<Energiserier>& serier);

// Releases the price-curve record of a partial load (two arrays, then the
// record). Cannot fail.
void FrigiDellasttabell(std::unique_ptr<Prisavhengighetskurve>& tabell);

// Releases an area's partial-load list: per partial load its arrays and
// its price-curve record, then the list. Cannot fail.
void FrigiDellaster(std::vector<Dellast>& dellaster);

// An area's market-object list is released by FrigiMarkedsobjekter
// (market/objects/market_objects.hpp).

// One fuel's table of rows is released by FrigiBrenselPost
// (market/fuel/fuel_archive.hpp).

// Releases a list of profiles: each profile's values, then the list.
// Cannot fail.
void FrigiProfiler(std::vector<Profil>& profiler);

// Releases a list of profile archives: per archive its profiles, then the
// list. Cannot fail.
void FrigiProfilarkiver(std::vector<Profilarkiv>& arkiver);

// Releases a list of price series, each series' arrays in the order hist,
// Ntimen, Psann, Val, UkeV, UkeM, Prisavsn, PUkeFakt (a UkeM that views
// Prisavsn is only cleared), then the list. Releasing cannot fail here, so
// none of the warning lines is ever written.
void FrigiPrisrekker(std::vector<PrisRekke>& rekker);

// Releases one array: unallocated afterwards. Cannot fail.
template <typename T>
void FrigiTabell(std::vector<T>& tabell) {
  std::vector<T>().swap(tabell);
}

// Grows an area's partial-load list to `ny` records. Status 0: the list
// holds max(ny, 0) records, the old ones moved in order (their owned parts
// handed over), the new ones from the defaults; an equal size also gives a
// fresh list. Status -1: `ny` is below the old size; the warning block is
// written to standard output and nothing changes. On a memory failure the
// memory-error block is written, the old list is kept and the status is 1.
[[nodiscard]] int reallok_dellaster(std::vector<Dellast>& dellaster, std::int32_t ny);

// The same for an area's market-object list: Kapasitet and the objects
// become max(ny, 0) places; Antall and AntallLest are kept.
[[nodiscard]] int reallok_trinn(Markedsobjekter& liste, std::int32_t ny);

// True when the market object draws on the reservoir (its code becomes
// "TAPP"), false when it is water-valued ("VANN"). Key 6 or 7: false
// without a second week table, true without a first, otherwise true exactly
// when both tables hold the same count and, pair by pair, the same week and
// value. Key 12 or 13: false when the code is "VANN". Any other key: true.
bool ErTappeobjekt(const Markedsobjekt& objekt);

}  // namespace vardolin
