// Period quantities of a solved stage (BeregnPeriodeverdier): per module and
// time step the station discharge, the production through the module's PQ
// curve, the bypass and the spill; per pump the energy it uses and stores;
// per time step the production energy, the net market quantity and the
// energy balance; the coupled groups' totals; and the reservoirs' head terms
// (BeregnHogdeledd).
//
// Column values: the caller passes the solution as the week-result step
// transforms it. A column with a reference amount (minimum discharge,
// minimum bypass) is given as that amount minus its solution value, so a
// minimum-flow column holds the delivered flow and is summed with the other
// discharge or bypass columns. Index tables hold 1-based column numbers; an
// entry below 1, or one beyond the solution, means no column.
//
// Indices: module m, pump p, time step k, balance step s and load period j
// are 1-based. Two-dimensional tables are column-major: entry (i, k) of a
// table with `rader` rows sits at (k - 1) x rader + i - 1 of its list.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "assembly/coupling/hydraulic_groups.hpp"
#include "restrictions/curves/model_curves.hpp"
#include "restrictions/curves/pq_curves.hpp"
#include "util/arrays/parray.hpp"
#include "util/arrays/real_kinds.hpp"

namespace vardolin {

// A read-only view of an integer table (i, k), `rader` rows, column-major,
// such as one of the stage build's column index tables. Entries outside the
// list read 0 (no column).
struct Indeksvisning {
  std::span<const std::int32_t> data;
  std::int32_t rader = 0;
  std::int32_t operator()(std::int32_t i, std::int32_t k) const {
    if (i < 1 || k < 1 || i > rader) return 0;
    const std::size_t at = static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(rader) + static_cast<std::size_t>(i - 1);
    return at < data.size() ? data[at] : 0;
  }
};

// A writable real table (i, k) with `rader` rows whose column k lies at
// column kol0 + k - 1 of the list (kol0 >= 1): the results of a sequential
// week land in the week's columns of the per-module result arrays.
template <class T>
struct Resultattabell {
  std::span<T> data;
  std::int32_t rader = 0;
  std::int32_t kol0 = 1;
  T& operator()(std::int32_t i, std::int32_t k) const {
    return data[static_cast<std::size_t>(kol0 + k - 2) * static_cast<std::size_t>(rader) + static_cast<std::size_t>(i - 1)];
  }
  // True when rows 1..n and columns 1..columns lie inside the list.
  bool holds(std::int32_t n, std::int32_t columns) const {
    if (n <= 0 || columns <= 0) return true;
    return rader >= n && kol0 >= 1 &&
           static_cast<std::size_t>(kol0 + columns - 2) * static_cast<std::size_t>(rader) + static_cast<std::size_t>(n) <=
               data.size();
  }
};

// The index tables of the stage build that the results read.
struct Resultatkolonner {
  Indeksvisning KolTapp;      // (module, period): first discharge column
  Indeksvisning KolForbi;     // (module, period): bypass column above the minimum
  Indeksvisning KolForbiMin;  // (module, period): minimum-bypass column
  Indeksvisning KolFlom;      // (module, balance step): spill column
  Indeksvisning KolKanal;     // (module, balance step): forward channel column (backward = next)
  Indeksvisning KolPumpe;     // (pump, period): pumping column
  std::span<const std::int32_t> KolMarked;   // per time step: first market column
  std::span<const std::int32_t> AntSegment;  // per module: number of discharge columns
};

// Module data of the week.
struct Resultatmoduler {
  std::span<const PQKurve> UkePQ;            // per module: the week's curve (PQVALG off)
  std::span<const PQKurve> Kurvesett;        // the PQ-curve set's table, index 0..
  std::span<const std::int32_t> Kurveindeks;  // per module: its curve of the week in Kurvesett (PQVALG on)
  std::span<const real4> Fallfaktor;         // per module: relative head
  std::span<const real4> Energiekvivalent;   // per module: energy equivalent of the state record
  std::span<const real4> QMaksStatisk;       // per module: static maximum discharge (threshold t1)
  std::span<const real4> UkeForbiMaks;       // per module: the week's maximum bypass (threshold t2)
  std::span<const std::int32_t> Tilstandsindeks;  // module m at element m (element 0 unused): its state index
  std::span<const std::int32_t> Koblingskode;     // per module: hydraulic coupling code
  std::span<const std::int32_t> Kanalpartner;     // per module: channel partner, 0 none
  const PArray<std::int32_t, 2>* Topologi = nullptr;  // (modules, 3): discharge, bypass, spill receiver
  const Magasinkurvesett* Magasin = nullptr;          // reservoir curves, nominal heads, outlet levels
  const HydrauliskKobling* Kobling = nullptr;         // coupled groups (null: none)
};

// Pump data of the week.
struct Resultatpumper {
  const PArray<std::int32_t, 2>* Pumpekobling = nullptr;  // (3, pumps): own, upper, lower module
  std::span<const real4> Pumpekapasitet;  // per pump
  std::span<const real4> Hodekoeffisient;  // per pump: a1 of the week's pump curve (k)
  std::span<const real4> Pumpeeffekt;      // per pump: a2, the pump's power (g)
};

// The time steps of the call (load periods, or sequential periods).
struct Resultatsteg {
  std::span<const real4> timer;         // h(k): hours
  std::span<const real4> energifaktor;  // e(k): energy per unit power
  std::span<const real4> andel;         // w(k): share of the week
  std::span<const real4> mengdeskala;   // a(k): market quantity scale
  std::span<const std::int32_t> lastperiode;  // load period of each time step (market steps)
  std::span<const std::int32_t> balansekolonne;  // per balance step: its time step (S >= 2); empty: s itself
};

// Market steps per load period: count, price and signed quantity (a
// positive quantity adds to the supply). Step i of period j at (j - 1) x
// maks_trinn + i - 1.
struct Resultatmarked {
  std::span<const std::int32_t> antall;  // per load period
  std::span<const real8> pris;
  std::span<const real4> mengde;
  std::int32_t maks_trinn = 0;
  // A step is marginal when its coefficient in the stage objective equals
  // the period's price (the discounted dual of its load row): the
  // objective of each column of the solve (column c at c - 1), whose
  // magnitude is the step's price as the solve priced it (a price-dependent
  // step at the price level's price) times the week's discount factor;
  // without it, the step's listed price times `diskonto`.
  std::span<const real8> kostnad;
  real4 diskonto = 1.0F;
};

// The inputs of one call.
struct Periodeinndata {
  std::int32_t nmod = 0;
  std::int32_t npump = 0;
  std::int32_t np = 0;          // time steps
  std::int32_t S = 1;           // balance steps of the stage problem
  std::int32_t flomantall = 1;  // the caller's spill count: 1, or the sequential periods
  bool PQVALG = true;           // the PQVALG flag (curve choice and market cover)
  bool kanalflagg = false;      // flag of the per-module result record: channel flows into discharge
  std::int32_t hodemodus = 2;   // head terms when 1 or less
  Resultatkolonner kol;
  std::span<const real8> x;            // column values (transformed, see above)
  std::span<const real8> sluttvolum;   // end volumes of the state vector
  std::span<const real8> vannverdi;    // water value of each state
  std::span<const real8> pris;         // price of each time step
  Resultatmoduler mod;
  Resultatpumper pumpe;
  Resultatsteg steg;
  Resultatmarked marked;
};

// Where the results go.
struct Perioderesultat {
  Resultattabell<real4> P;   // (module, step) production, MW
  Resultattabell<real4> Q;   // (module, step) discharge
  Resultattabell<real4> B;   // (module, step) bypass
  Resultattabell<real4> Sp;  // (module, 1..flomantall) spill
  std::span<real4> Eprod;    // per step: production energy
  std::span<real4> U;        // per step: net market quantity
  std::span<real4> Ep;       // per step: energy used for pumping
  std::span<real4> Es;       // per step: pumped (stored) energy
  std::span<real4> E;        // per step: energy balance (in: minus the load)
  std::span<real8> hd;       // per module: head term (written when the head mode is 1 or less)
};

// The work lists of the results, kept between calls so that a warmed-up
// call allocates nothing (they grow, never shrink). The stage context of
// the process holds one.
struct Periodearbeid {
  std::vector<real4> trinnmengde;          // market step amounts of a period
  std::vector<std::int32_t> marginale;     // marginal steps of a period
  std::vector<real4> pumpeflyt;            // (pump, step): pumped flow
  std::vector<real4> pumpekraft;           // (pump, step): pump power
  std::vector<std::int32_t> produsent;     // per pump: its producing module, 0 none
  std::vector<real8> areal;                // per module: reservoir area (1 / slope)
  std::vector<real8> kote;                 // per module: level at the end volume
  std::vector<real4> balanse;              // the week results' energy balance
  std::vector<real8> lastsum;              // the week results' carried loads
};

// Statuses.
inline constexpr int kPeriodeOk = 0;
inline constexpr int kPeriodeForKort = 1;  // a list or table is shorter than the counts need; nothing written

// BeregnPeriodeverdier ("compute period values"), in this order: clears Q
// and the spill; discharge as the sum of the module's AntSegment columns
// from KolTapp and production = PQProduksjon(curve, Q, 1 / h(k)) x
// Fallfaktor (0 for a negative discharge; the curve is the week's own with
// PQVALG off, the set's curve of the week with it on); bypass; spill (summed
// into one week value when the spill count is below S); channel flows when
// the result record's flag is set; production energy into E; pumps (level
// values through VelgNivaaverdi at 0.02 x the week's hours, pumped energy
// |f| x H, pump power g f / (h cap), taken from the producing module's
// production and discharge); head terms (BeregnHogdeledd) when the head mode
// is 1 or less; the coupled groups' production moved to the group's module
// (at most 10 members, a member that is the group's module itself is left
// alone); the net market quantity, and with PQVALG a deficit below -0.0001
// covered from the marginal steps, last listed first. Returns kPeriodeOk or
// kPeriodeForKort (nothing written).
[[nodiscard]] int BeregnPeriodeverdier(const Periodeinndata& inn, Periodearbeid& arbeid, Perioderesultat& ut);

// BeregnHogdeledd ("compute head terms"), called by BeregnPeriodeverdier
// after the pumps (which fill arbeid.pumpeflyt, pumpekraft and produsent).
// hd(m) = 0, then each pump with a pumping column in step 1 moves k F d /
// cap over the reservoir areas of its upper (+) and lower (-) module (F its
// summed flow, d the difference of their water values); the pump powers are
// added back to their producing modules (none for a pump without one); each
// module with a reservoir curve and a = Fallfaktor x nominal head > 0 gets
// -168 R / (area 1000 a) when its level range exceeds z = max(0.1, 0.0001
// nominal head), and passes +168 R / (a 1000 area) to its discharge receiver
// (one step further when that one's coupling code is 1..199) when that has a
// curve, a level above the module's outlet and a range above z; R is the
// share- and price-weighted production. The pump powers are taken off again
// at the end. A module without curve points has area 1e20; a flat curve
// segment too. Sums in 8-byte reals. Expects the sizes BeregnPeriodeverdier
// has checked.
void BeregnHogdeledd(const Periodeinndata& inn, Periodearbeid& arbeid, Perioderesultat& ut);

}  // namespace vardolin
