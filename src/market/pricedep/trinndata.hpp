// The run's price-dependent market record `Trinndata` (per market object and
// per load period x interval cell: the price, the quantity and the owner of
// a step, and the parameters of the preference objects), the reader's work
// tables, and the sign rule every object's quantities pass through so that
// no quantity cell is exactly 0.
#pragma once

#include "market/objects/market_objects.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>

namespace vardolin {

// Width of an object name in the record.
inline constexpr std::int32_t kTrinnNavnLengde = 70;
// Smallest quantity a cell may hold; cells nearer 0 are set to +/- this.
inline constexpr float kMinsteMengde = 1e-7F;

// Trinndata: the price-dependent market of the current area. Tables of steps
// are (object or position, load period, interval), all 1-based. Until the
// price order is made the first index is the object's index in the area's
// list; afterwards the step's position in its column, highest price first.
struct Trinndata {
  std::int32_t AntObjekter = 0;  // market objects of the area
  std::int32_t NPRE = 0;         // number of intervals
  std::int32_t AntAvsnitt = 0;   // load periods of the week
  std::int32_t AntPref = 0;      // preference objects met so far
  const Kategoritabell* Kategorier = nullptr;  // the data set's category codes
  PArray<std::int32_t, 1> ObjektNr;            // object number of object i
  PArray<FixedText, 1> ObjektNavn;             // name, blank-padded to 70
  PArray<std::int32_t, 1> KATNR;               // category of object i
  PArray<std::int32_t, 1> Avtalenr;            // contract number (0 when none)
  PArray<std::int32_t, 1> PrefNr;              // running number among preference objects
  PArray<float, 3> MengdeVV;                   // (pref, load period, interval) water-value quantities
  PArray<float, 1> Komplement;                 // the object's complement
  PArray<std::int32_t, 1> INTNR;               // last week of every interval, increasing
  PArray<std::int32_t, 3> Eier;                // owner of each step (0: none)
  PArray<float, 3> Pris;                       // price of each step
  PArray<float, 3> Mengde;                     // quantity of each step (> 0 buys, < 0 sells)
  PArray<float, 1> PrefFaktorA;                // parameter 1 of the preference object
  PArray<float, 1> PrefFaktorB;                // parameter 2
  PArray<float, 1> PrefKonstant;               // parameter 3
  PArray<float, 1> PrefRang;                   // running number x 0.2 + 11.1191
  PArray<std::int32_t, 3> Plass;               // (pref, load period, interval) position in the sorted column
  PArray<std::int32_t, 1> PrefObjektNr;        // object number of the preference object
  std::int32_t OmrPrisrekke = 0;               // the area's own price series in the data set's list
  PArray<std::int32_t, 1> PrefPrisrekke;       // the preference object's own price series
};

// Trinnarbeid: the reader's work tables, kept between objects: the profile
// factors (load periods x parts), the parts' last weeks, and the interval
// table (load periods x intervals) handed to the quantity spreading.
struct Trinnarbeid {
  PArray<float, 2> Faktortabell;
  PArray<std::int32_t, 1> Delgrenser;
  PArray<float, 2> Periodetabell;
};

// Sign rule over the cells Q(i, k, j), k = 1..nAvsnitt, j = 1..NPRE, of one
// object i of a quantity table Q(1..nObj, 1..nAvsnitt, 1..NPRE) whose first
// extent is `forste_dim`. A cell counts as negative below -1e-7, positive
// above 1e-7, zero otherwise. Negative and positive cells together: a
// warning naming `nummer` (console lines, message 4100, a pause), then every
// cell of 0 or less becomes +1e-7. Positive and zero cells only: the cells
// of 0 or less become +1e-7. Negative and zero cells only: the cells of 0 or
// more become -1e-7. Last, every cell still nearer 0 than 1e-7 becomes
// +1e-7 when it is above 0 or `Z` is true, else -1e-7. No cell is 0
// afterwards. Cannot fail; an `i` outside the table changes nothing.
void RettFortegnPreferansekurve(std::int32_t nObj, std::int32_t forste_dim, std::int32_t nAvsnitt,
                                std::int32_t NPRE, std::int32_t nummer, std::int32_t i, bool Z,
                                PArray<float, 3>& Q);

// The sign rule for object i of `data.Mengde`, with the object's number as
// the number shown, and Z true when KATNR(i) is the category table's entry
// 1, 3, 4, 8, 10 or 14. Needs the category table reference; without it
// nothing changes.
void RettFortegnObjekt(Trinndata& data, std::int32_t i);

// Releases ObjektNavn, KATNR and Avtalenr when AntObjekter is above 0, and
// PrefNr and MengdeVV when AntPref is above 0. Counts are kept. Cannot fail.
void FrigiTrinndata(Trinndata& data);

// The interval of the price-dependent market that holds week `uke` of the
// data period: the first j with INTNR(j) >= uke. 0 when the week lies
// before week 1, after the last interval, or when there are no intervals.
[[nodiscard]] std::int32_t Markedsintervall(const Trinndata& data, std::int32_t uke);

}  // namespace vardolin
