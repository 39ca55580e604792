// The category procedures of the price-dependent market: for one market
// object, chosen through its entry of the category table, the source of its
// prices (fuel, price steps, price series, the time-series file), of its
// quantities (quantity steps shaped by its profile and by a contract's
// volumes, a weekly profile or fixed capacities) and, for a preference
// object, its row of the preference arrays.
#pragma once

#include "market/contracts/volume_distribution.hpp"
#include "market/fuel/fuel_archive.hpp"
#include "market/objects/market_objects.hpp"
#include "market/pricedep/interval_tables.hpp"
#include "market/pricedep/trinndata.hpp"

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace vardolin {

// Reads an object's steps from the time-series file into its blocks of the
// price, quantity and owner tables (owner X in every cell); with a
// water-value table (not null) it fills that from the file instead of the
// prices. Returns 0 or a failure status (after its own report).
using Preferansetrinnleser =
    std::function<int(std::int32_t NPRE, std::int32_t NUKE, std::int32_t nAvsnitt, std::int32_t X,
                      Intervalltabell<float> pris, Intervalltabell<float> mengde, Intervalltabell<std::int32_t> eier,
                      const Markedsobjekt& objekt, std::string_view omraadenavn, Intervalltabell<float>* mengdeVV)>;

// Kategorimiljo: what the reader holds for every object: the category table,
// the weeks and load periods, the hours of each load period and of the
// week, the multi-area switch, the fuel archive, the load archive, the
// area's contracts (each with its load-period x week profile), the data
// set's price series, the area's name and the reader of the time-series
// file's preference steps.
struct Kategorimiljo {
  const Kategoritabell* kategorier = nullptr;
  std::int32_t NUKE = 0;
  std::int32_t nAvsnitt = 0;
  std::span<const std::int32_t> timer;
  float R = 168.0F;
  bool flereomraader = false;
  const Brenselarkiv* brensel = nullptr;
  Profilfinner lastarkiv;
  std::span<const Avtale> avtaler;
  std::span<const Ukeprisvisning> prisrekker;
  std::string_view omraadenavn;
  Preferansetrinnleser preferansetrinn;
};

// The procedure kinds, one per category table entry.
enum class Kategoriprosedyre {
  Trinn,        // fuel or price steps, a contract's volumes, quantity steps
  Ukeprofil,    // energy shaped by a weekly profile
  Fast,         // flood power and rationing: a fixed capacity
  Tidsserie,    // steps from the time-series file
  Preferanse,   // preference objects priced from price series
};

// The procedure of category table entry 1..17.
Kategoriprosedyre kategoriprosedyre_for_entry(int entry);

// Gives the record its tables for `antall_objekter` objects, the load
// periods and NPRE intervals (all 0, names blank; NPRE and INTNR are kept)
// and, when `antall_pref` is 1 or more, the preference arrays of that
// count; the reader's interval work table is made nAvsnitt x NPRE, 0.
// AntPref is set to 0.
void KlargjorTrinndata(Trinndata& data, Trinnarbeid& arbeid, std::int32_t antall_objekter, std::int32_t nAvsnitt,
                       std::int32_t antall_pref);

// Fills object i's blocks of Pris, Mengde and Eier (and a preference
// object's row of the preference arrays) by the procedure of its category,
// with the profile factors and part labels of `arbeid` and its interval
// work table. Sets Avtalenr(i) for the step categories and the object's
// contract index when its contract is found; flood power and rationing get
// their fixed quantity step (up to NUKE: -9999.99 and 10,000,000.0).
// Returns 0, or 1 after a report when a needed price or quantity series is
// missing, or the failure status of a table routine, the profile lookup or
// the time-series reader. A category outside the table's range (below its
// first code or above its last) gives a report, `utenfor` true and status
// 0: the reader goes on and fails at the end. Other codes inside the range
// that the table does not hold have no procedure.
[[nodiscard]] int KjorKategoriprosedyre(Markedsobjekt& objekt, std::int32_t i, Trinndata& data,
                                        Trinnarbeid& arbeid, const Kategorimiljo& miljo, bool& utenfor);

}  // namespace vardolin
