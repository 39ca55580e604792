// Records of one area of the one-reservoir data set: the area record
// `Omraade` and everything that hangs below it (the reservoir record with its
// sets of week tables, the energy-series set and its series records, the
// weekly restriction arrays, the water-value settings and the partial
// loads). Every record starts from its documented defaults. Ownership: the
// records own their sub-records through std::unique_ptr and std::vector; the
// views named in the comments (the hours per load period, the second
// reference to the weekly restrictions, the shared week list of a table set)
// own nothing.
#pragma once

#include "market/contracts/contract_limits.hpp"
#include "market/objects/market_objects.hpp"
#include "util/arrays/parray.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vardolin {

// Widths of the texts of the area records (texts are held without padding;
// readers cut them to these widths).
inline constexpr std::size_t kOmraadenavnLengde = 20;   // area and short name
inline constexpr std::size_t kFilnavnLengde = 60;       // file and series names
inline constexpr std::size_t kProfilnavnLengde = 40;    // profile names

// Places of a new partial-load list and of a new wind-park list, and the
// growth of the wind-park list.
inline constexpr std::int32_t kAntallDellaster = 40;
inline constexpr std::int32_t kVindparkVekst = 10;

// Ukeverditabell: a (week, value) table of the area file. It is the same
// record as the step table of a market object: Antall is the count (on
// entry to the reader the end week of the list), Sluttuker the weeks fitted
// to the calendar, Verdier the values, Reserve the further array,
// AntallLest the pairs read, SluttukerLest / VerdierLest the work weeks and
// work values of the reader.
using Ukeverditabell = Trinnserie;

// Uketabellsett: a set of four week tables. When DeltUkeliste is true the
// second, third and fourth tables have no week list of their own: they view
// the first table's (uker(k) gives it), and only the first table owns it.
struct Uketabellsett {
  std::array<std::unique_ptr<Ukeverditabell>, 4> Tabeller;
  bool DeltUkeliste = false;

  // Table k = 1..4 (may be empty).
  std::unique_ptr<Ukeverditabell>& tabell(int k) { return Tabeller[static_cast<std::size_t>(k - 1)]; }
  const std::unique_ptr<Ukeverditabell>& tabell(int k) const { return Tabeller[static_cast<std::size_t>(k - 1)]; }
  // The week list of table k: the first table's when the list is shared and
  // k > 1, else table k's own; empty when the table (or the first) is absent.
  std::span<const std::int32_t> uker(int k) const;
};

// A set of four empty tables (own week lists, nothing shared).
std::unique_ptr<Uketabellsett> lag_uketabellsett();

// Magasinpost: the area's aggregate reservoir record.
struct Magasinpost {
  bool Flagg = true;                 // the logical of block 2's block line
  float Etha = 1.0F;                 // block 1's second line
  std::string Beskrivelsesfil;       // watercourse description file (60)
  bool BeskrivelseGitt = false;      // block 2 read
  std::unique_ptr<Uketabellsett> Ukegrenser;      // highest/lowest reservoir, highest/lowest production
  bool Blokk10Gitt = false;          // block 10 read
  std::unique_ptr<Uketabellsett> Prosenttabeller;  // block 10's four tables, per cent
  std::unique_ptr<Uketabellsett> TredjeSett;       // not filled by the area file
  float Magasinstorrelse = 0.0F;     // GWh, block 8
  float Stasjonsstorrelse = 0.0F;    // MW, block 8
};

// Seriepost: one energy series or one wind park of an area.
struct Seriepost {
  std::string Navn;                           // 60
  std::unique_ptr<Ukeverditabell> Uketabell;  // the series' week table
  float Verdi = 1.0F;                         // a wind park's value (block 18)
  std::vector<float> Tabell1;                 // not filled by the area file
  std::vector<float> Tabell2;                 // not filled by the area file
};

// Energiserier: the area's energy-series set.
struct Energiserier {
  bool RegulertGitt = false;     // block 5
  bool UregulertGitt = false;    // block 7
  bool VindGitt = false;         // block 18
  bool FastkraftGitt = false;    // block 6
  std::int32_t AntallVindparker = 0;
  std::unique_ptr<Seriepost> Regulert;    // regulated inflow
  std::unique_ptr<Seriepost> Uregulert;   // unregulated inflow
  std::unique_ptr<Seriepost> Fastkraft;   // inflow-dependent firm power
  std::vector<Seriepost> Vindparker;      // capacity 10 at creation, grown by 10
  std::vector<float> Tillegg;             // not filled by the area file
  std::unique_ptr<Ukeverditabell> Uketabell;  // not filled by the area file
};

// A new energy-series set: its three series records and a wind-park list of
// 10 records, each from the Seriepost defaults.
std::unique_ptr<Energiserier> lag_energiserier();

// Ukerestriksjoner: the reservoir's weekly limits expanded to weeks. Tables
// 1 and 2 (highest, lowest reservoir content) hold weeks 0..N, week 0 the
// value of week 1; tables 3 and 4 (highest, lowest production) weeks 1..N.
// Element w of MaksMagasin / MinMagasin is week w; element w - 1 of
// MaksProduksjon / MinProduksjon is week w.
struct Ukerestriksjoner {
  std::vector<float> MaksMagasin;
  std::vector<float> MinMagasin;
  std::vector<float> MaksProduksjon;
  std::vector<float> MinProduksjon;
};

// Vektallvalg: the water-value weights of block 3.
struct Vektallvalg {
  std::int32_t NA = 0;                  // weights per row
  std::int32_t NB = 0;                  // rows
  std::vector<std::int32_t> Uker;       // week of each row, past the weeks 53
  std::vector<std::int32_t> UkerLest;   // weeks as the file gives them
  std::vector<float> Vekter;            // NA x NB, row weights together (a + NA (b-1))
};

// Vannverdipost: the area's water-value settings (block 3).
struct Vannverdipost {
  bool IngenVekter = true;              // the block gives no weight rows
  std::unique_ptr<Vektallvalg> Vekter;
  std::int32_t Grense1 = 51;
  std::int32_t Heltall = 1;             // not read by the block
  std::int32_t Grense2 = 500;
  float Grense3 = 0.001F;
};

// Dellast: one partial load of the area. It is the contract record of the
// market-object code; block 16 fills Nummer, Navn (20), Type (the kind),
// Markert (the object flag), Effektprofilnavn (40), AntallPerioder with
// Perioder (first week, effective first week, last week, the integer of
// kinds 3 and 5, and the five reals r1..r5 as Volum, Pris, Effekt, Prosent,
// Ulevert), Ukeprofilnavn (the profile text, 40), AntallAvledede with
// AvlededeObjekter (the value count and values of price mode 1),
// AntallTillegg with Tillegg (the temperature entries), Tekst (the
// temperature text), Prisavhengig with Kurve (the price curve of price
// mode 2). The other arrays are not filled by the area file.
using Dellast = Avtale;

// Omraade: one area of the one-reservoir data set.
struct Omraade {
  bool Nummerert = false;                 // the header gave an area number >= 1
  std::int32_t Omraadenummer = 0;
  std::int32_t Formatkode = 0;            // compared as an integer: 9, >= 92, >= 93
  std::array<std::int32_t, 7> Hodeverdier{};  // the header's further values, as read
  std::string Navn;                       // 20, upper case, left-adjusted
  std::string Kortnavn;                   // 20
  std::int32_t Startaar = 0;              // first year of the data period (block 1)
  std::int32_t Aar = 0;                   // data period length in years (block 1)
  std::int32_t AntallObjekter = 0;        // market objects read (block 4)
  std::int32_t AntallObjekterLest = 0;    // the same, set by block 4 only
  std::int32_t Uker = 0;                  // weeks of the data period
  std::int32_t AntallLastperioder = 0;    // load periods of the week
  std::span<const std::int32_t> TimerPerLastperiode;  // view of the definition's hours (owns nothing)
  std::int32_t AntallPrisserieObjekter = 0;  // objects of keys 6, 7, 12, 13
  std::string Prisserienavn;              // 60 (block 17)
  std::unique_ptr<Magasinpost> Magasin;
  std::int32_t Heltall73 = 73;            // not used by the area file
  std::int32_t AntallDellaster = 0;       // block 16
  std::vector<Dellast> Dellaster;         // empty: not allocated; 40 when read
  std::array<std::vector<float>, 7> Tilleggstabeller;  // filled outside the area file
  std::int32_t Tilleggsheltall = 0;       // filled outside the area file
  float Tilleggsverdi = 0.0F;             // filled outside the area file
  std::unique_ptr<Ukerestriksjoner> Restriksjoner;   // weekly limits (LagUkerestriksjoner)
  Ukerestriksjoner* RestriksjonerVisning = nullptr;  // second reference to the same record (owns nothing)
  Markedsobjekter Objekter;               // market objects (block 4); capacity 0: not allocated
  std::int32_t Heltall100 = 100;          // not used by the area file
  std::int32_t Heltall900 = 900;
  std::int32_t Heltall400 = 400;
  bool EnergiserierGitt = false;          // one of the blocks 5, 6, 7 or 18 read
  std::unique_ptr<Energiserier> Serier;
  bool VannverdierGitt = false;           // block 3 read
  std::unique_ptr<Vannverdipost> Vannverdier;
  bool ObjektMarkert = false;             // a market object or partial load carried the object flag

  // Filled by the market reading (area/marketdata).
  std::int32_t Prisserieindeks = 0;       // position of the area's price series in the data set's list
  std::int32_t Restvolumuke = 0;          // week to which the contracts' residual volumes refer
  std::int32_t DellastAvsnitt = 0;        // load periods of the partial loads
  std::vector<float> Avtalematrise1;      // load periods x weeks (load period fastest), all contracts
  std::vector<float> Avtalematrise2;      // load periods x weeks, the marked contracts
  std::unique_ptr<Ukegrenser> Basisgrenser;  // the base weekly limit set
  Avtalegrensesett Grensesett;            // base, working and current weekly limit sets
  Avtalevolum Avtalevolumer;              // contract volumes per start week
  PArray<float, 3> Avtaleprofiler;        // load periods x weeks x contracts
};

}  // namespace vardolin
