// Market objects and contracts of an area: the category code table, the
// weekly step series, the market-object record and its list (which keeps a
// visible capacity beside its vector and grows by 50), the contract record,
// the flood-power object, the price lookup of the SDDP, the search for a
// free object number and the weekly pattern of one flexible contract written
// into the caller's arrays.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vardolin {

// Places added to an area's market-object list each time it grows.
inline constexpr std::int32_t kMarkedsobjektVekst = 50;
// Object number and name of the flood-power object.
inline constexpr std::int32_t kFlomkraftNummer = 998;
inline constexpr const char* kFlomkraftNavn = "Flomkraft";
// Price of a category that no object read from the area data carries.
inline constexpr float kIngenObjektpris = 1000000.0F;

// Kategoritabell: the data set's 17 category codes (entries 1..14 hold
// 1..14, entry 15 holds 20, 16 holds 30, 17 holds 40). Routines compare an
// object's KATNR with table entries, never with literal codes.
struct Kategoritabell {
  std::array<std::int32_t, 17> Koder{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20, 30, 40};

  // Code of entry 1..17.
  std::int32_t kode(int entry) const { return Koder[static_cast<std::size_t>(entry - 1)]; }
  std::int32_t ukemonster() const { return kode(5); }   // objects of type-3 contracts
  std::int32_t flomkraft() const { return kode(15); }   // flood power
  std::int32_t dellastpris() const { return kode(16); } // price steps of partial loads
  std::int32_t rasjonering() const { return kode(17); } // rationing
};

// Trinnserie: a value that changes by steps over the weeks. Step k holds
// from the week after end week k-1 (week 1 for the first) up to and
// including Sluttuker[k-1].
struct Trinnserie {
  std::int32_t Antall = 0;              // number of steps
  std::vector<std::int32_t> Sluttuker;  // end week of each step, increasing
  std::vector<float> Verdier;           // value of each step
  std::vector<float> Reserve;           // kept with the record; nothing fills it
  std::int32_t AntallLest = 0;          // pairs as read from the area file
  std::vector<std::int32_t> SluttukerLest;
  std::vector<float> VerdierLest;
};

// Markedsobjekt: one market object of an area (a possibility to buy or
// sell power, a thermal or preference step, flood power, a price step of a
// partial load). Texts are held without padding; the file readers cut them
// to their widths (20, 40, 60 and 4 characters).
struct Markedsobjekt {
  std::int32_t Nummer = 0;
  std::string Navn;                  // 20 characters
  std::int32_t KATNR = 0;            // category code
  bool Markert = false;              // the area marker
  std::string Brenselnavn;           // 40: fuel of the fuel archive giving the price
  std::string Ukeprofilnavn;         // 40
  std::int32_t Avtalenummer = 0;     // contract referred to / source contract
  std::int32_t Avtaleindeks = 0;     // its position in the area's contract list
  std::string Profilnavn;            // 40: power profile in the power archive
  float Prosent1 = 100.0F;           // also the efficiency of a fuel price
  float Prosent2 = 100.0F;
  float Komplement = 0.0F;           // (100 - Prosent2) x 0.01
  float Utslipp = 0.0F;              // set by the fuel-price computation
  std::unique_ptr<Trinnserie> Uketabell;  // categories 6 and 7
  std::unique_ptr<Trinnserie> Mengde;     // quantity steps (<= 0 sells, > 0 buys)
  std::unique_ptr<Trinnserie> Pris;       // price steps
  std::array<float, 3> Parametre{0.0F, 0.0F, 0.0F};
  std::string Prisrekkenavn;         // 60: the object's own price series
  std::int32_t Prisrekkeindeks = 0;  // its position in the data set's list
  float Reell1 = 0.0F;
  float Reell2 = 0.0F;
  float Tilleggskostnad = 0.0F;
  bool Bryter1 = false;
  bool Bryter2 = false;
  std::string Vannkode = "TAPP";     // "TAPP" or "VANN"
};

// The market-object list of an area. Objekter.size() == Kapasitet always;
// objects 1..Antall are valid, the places beyond hold defaults.
struct Markedsobjekter {
  std::int32_t Kapasitet = 0;
  std::int32_t AntallLest = 0;  // objects read from the area data
  std::int32_t Antall = 0;      // current number of objects
  std::vector<Markedsobjekt> Objekter;

  // Object i, 1-based (1..Kapasitet).
  Markedsobjekt& objekt(std::int32_t i) { return Objekter[static_cast<std::size_t>(i - 1)]; }
  const Markedsobjekt& objekt(std::int32_t i) const { return Objekter[static_cast<std::size_t>(i - 1)]; }
};

// Avtaleperiode: one period of a contract (weeks, volume GWh, price, power
// MW, percent, undelivered volume).
struct Avtaleperiode {
  std::int32_t Startuke = 0;
  std::int32_t Omslagsuke = 0;       // start week less 52 when the period wraps
  std::int32_t Sluttuke = 0;
  std::int32_t Leveringsslutt = 0;   // types 3 and 5
  float Volum = 0.0F;
  float Pris = 0.0F;
  float Effekt = 0.0F;               // types 3 and 5
  float Prosent = 0.0F;              // types 3, 4 and 5
  float Ulevert = 0.0F;              // (100 - percent) x volume / 100
};

// Prisavhengighetskurve: how a contract's volume depends on the price,
// as a table of points or in the parametric form.
struct Prisavhengighetskurve {
  std::int32_t Antall = 0;
  std::vector<float> Priser;
  std::vector<float> Prosenter;
  float Eksponent = 0.0F;
  float Lavpris = 0.0F;
  float Hoypris = 0.0F;
};

// A pair of the contract's third list: a text of 40 and a real.
struct Avtaletillegg {
  std::string Tekst;
  float Verdi = 0.0F;
};

// Avtale: one contract (firm load, contract or partial load) of an area.
struct Avtale {
  std::int32_t Nummer = 0;           // 99 ends the list in the area file
  std::string Navn;                  // 20
  std::int32_t Type = 0;             // 1..7
  bool Markert = false;
  std::string Effektprofilnavn;      // 40: types 1 and 2
  std::int32_t AntallPerioder = 0;
  std::vector<Avtaleperiode> Perioder;
  std::string Ukeprofilnavn;         // 40: types 1, 2 and 4
  std::int32_t AntallAvledede = 0;   // market objects derived from the contract
  std::vector<std::int32_t> AvlededeObjekter;
  std::vector<std::int32_t> Andreliste;
  std::int32_t AntallTillegg = 0;    // types 1 and 6
  std::vector<Avtaletillegg> Tillegg;
  std::string Tekst;                 // 40: types 1 and 6
  bool Prisavhengig = false;
  std::unique_ptr<Prisavhengighetskurve> Kurve;
  std::int32_t GjeldendePeriode = 0; // period holding the run's first week (0: none)
  float Restvolum = 0.0F;            // GWh left of that period at the first week
  std::string Modus = "aut";         // "aut" or "man"
  std::vector<float> Avtalematrise;  // load periods x weeks, first index fastest
  bool Scenarioavhengig = false;
  std::vector<float> Scenarioavvik;  // load periods x weeks x scenarios
};

// Enlarges the list by 50 places. Objects 1..Antall keep every field; of
// their step series, one with at least one step is copied whole, quantity
// steps without steps are carried over empty, and a weekly table or price
// series without steps is dropped. The new places hold defaults. Cannot
// fail.
void UtvidMarkedsobjekter(Markedsobjekter& liste);

// Releases, for every place of the list, the three step series, and then
// the places themselves (capacity and counts 0). Nothing happens to a list
// that was never made. Cannot fail.
void FrigiMarkedsobjekter(Markedsobjekter& liste);

// Gives the list its flood-power object (number 998, "Flomkraft", the
// flood-power category, one price step of 0.0 up to `kalenderuker`) unless
// an object 1..Antall already has the flood-power category. Grows the list
// when it is full. Always status 0.
[[nodiscard]] int LeggTilFlomkraft(Markedsobjekter& liste, const Kategoritabell& kategorier,
                                   std::int32_t kalenderuker);
// The same with the weeks of the run's calendar table (CAL_WEEKS).
[[nodiscard]] int LeggTilFlomkraft(Markedsobjekter& liste, const Kategoritabell& kategorier);

// Price of the first of the objects read from the area data (1..AntallLest;
// appended objects are not searched) whose KATNR equals `kode`: the value of
// its first price step. 1,000,000.0 when there is no such object, and also
// when the object found has no price step.
float HentObjektPris(const Markedsobjekter& liste, std::int32_t kode);

// The smallest object number from 1 upward that none of the first `antall`
// objects carries.
std::int32_t FinnLedigObjektnummer(std::int32_t antall, std::span<const Markedsobjekt> objekter);

// The weekly pattern of one flexible (type-3) contract in the caller's
// arrays: per period j its end week, price, volume, power and percent; N is
// the last week. Out: `punkter` (number of points), the reduced end week of
// each period, and per point its end week, price, weekly quantity and
// volume. A period above 99.99 per cent, or whose unused share rounds to
// no whole week (k = 0), gives one point (min(e, N), price, 0) and leaves
// that point's volume as the caller's array holds it. Status 1 (outputs
// then undefined) when a period that must be placed has a power of 0 or
// less, or when the pattern needs more points than the point arrays hold;
// otherwise 0.
struct Ukemonsterinn {
  std::span<const std::int32_t> sluttuker;
  std::span<const float> priser;
  std::span<const float> volumer;
  std::span<const float> effekter;
  std::span<const float> prosenter;
};
struct Ukemonsterut {
  std::span<std::int32_t> redusert;   // one per period
  std::span<std::int32_t> sluttuker;  // one per point
  std::span<float> priser;
  std::span<float> mengder;
  std::span<float> volumer;
};
[[nodiscard]] int LagUkemonstertabell(std::int32_t perioder, const Ukemonsterinn& inn, std::int32_t N,
                                      std::int32_t& punkter, const Ukemonsterut& ut);

}  // namespace vardolin
