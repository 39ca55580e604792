// The writer of the market part of model.h5: the group /market_data (the
// power and load category catalogues, the market objects of every area, the
// exogenous price series they name, the loads with their temperature and
// repurchase lists, the wind parks and the inflow and firm-power series of
// the areas with their shared period lists) and the table /area_names.
//
// The writer takes its own input records, filled by the caller from the
// area data set; they live in namespace modelh5, beside the model's area
// and market records of the same Norwegian names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin::modelh5 {

// Period list (Norwegian): periods 1..Antall, each with its last week and
// weight. A negative count counts as 0.
struct Periodeliste {
  std::int32_t Antall = 0;
  std::vector<std::int32_t> Sluttuker;
  std::vector<float> Vekter;
};

// A named series of an area (wind park, inflow or firm power): blank name =
// not in use.
struct Omraadeserie {
  std::string Navn;  // 60 characters
  Periodeliste Perioder;
  float Eierandel = 0.0F;  // owner share (wind parks)
};

// The series set of an area.
struct Omraadeserier {
  Omraadeserie Regulert;         // regulated inflow ("REG")
  Omraadeserie Uregulert;        // unregulated inflow ("UREG")
  Omraadeserie Tilsigsavhengig;  // inflow-dependent firm power ("TFAST")
  std::vector<Omraadeserie> Vindparker;
};

// A market object of an area, the fields model.h5 stores.
struct Markedsobjekt {
  std::int32_t Nummer = 0;
  std::string Navn;           // 20
  std::int32_t Kategori = 0;  // power-category code
  bool EgetSystem = false;    // own-system flag
  std::string Brenselsarkiv;  // 40
  std::string Lastprofil;     // 40 (categories 8 and 9)
  std::int32_t Lastlenke = 0; // id of a load of the same area, 0 = none
  std::string Effektprofil;   // 40
  float Virkningsgrad = 0.0F;
  float Tilgjengelighet = 0.0F;  // per cent
  float Utfall = 0.0F;           // outage share
  float CO2 = 0.0F;
  float PrisA = 0.0F;
  float PrisB = 0.0F;
  float PrisC = 0.0F;
  std::string Prisrekke;      // 60: the exogenous price series
  float MinProduksjon = 0.0F; // per cent
  float Startkostnad = 0.0F;
  float Lokalkostnad = 0.0F;
  bool Reservekrav = false;
  bool SkalerMedEffektfaktorer = false;
  std::string Kapasitetskode = "TAPP";  // 4: "VANN" or "TAPP"
};

// A temperature series of a load.
struct Temperaturserie {
  std::string Navn;  // 40
  float Vekt = 0.0F;
};

// A load of an area.
struct Omraadelast {
  std::int32_t Id = 0;
  std::string Navn;  // 20
  std::int32_t Lasttype = 0;
  bool EgetSystem = false;
  std::string Ukeprofil;             // 40
  std::string Aarsprofil;            // 40
  std::string Temperaturkorreksjon;  // 40
  std::vector<Temperaturserie> Temperaturserier;
};

// An area.
struct Omraade {
  std::int32_t Nummer = 0;
  std::string Navn;       // 20
  std::string Prisrekke;  // 60: principal price series, blank = none
  std::vector<Markedsobjekt> Objekter;
  std::vector<Omraadelast> Laster;
  Omraadeserier Serier;
};

// The area table: areas in table order.
struct Omraadetabell {
  std::vector<Omraade> Omraader;
};

// One entry of the CHP list.
struct CHPPost {
  std::int32_t Omraade = 0;  // area number
  std::int32_t Objekt = 0;   // market-object number in that area
  std::string Temperaturserie;  // 40
  std::string Profil;           // 10
};
struct CHPListe {
  std::vector<CHPPost> Poster;
};

// The distinct period lists of the named series, in order of first
// appearance (list j at index j - 1).
using Periodelister = std::vector<Periodeliste>;

// Periods of a series: its count when it is named (a negative count gives
// 0), 0 when it is not.
std::int32_t AntallPerioder(const Omraadeserie& serie);

// For a named series: adds its period list to `lister` unless an equal
// list (same count, the same last weeks and, compared exactly, the same
// weights) is there. Nothing for an unnamed series.
void RegistrerPeriodeliste(const Omraadeserie& serie, Periodelister& lister);

// For a named series: adds 1 to `teller` and stores at that position of
// `periode` the number (1-based) of the first equal list. When none is equal
// the entry keeps its value and " Noe er feil" is printed. Nothing for an
// unnamed series.
void FinnPeriodeliste(const Omraadeserie& serie, const Periodelister& lister, std::int32_t& teller,
                      std::vector<std::int32_t>& periode);

// Writes the table of one series kind ("REG" reg_inflow, "UREG"
// unreg_inflow, "TFAST" inflow_dependent_firmpower; the code compared
// without trailing blanks): one row per area whose series of that kind is
// named (area_id, name, periode from `periode`, row k taking entry k).
// Nothing is written for another code or when no area names one. Writes to
// model.h5, or to `file` when given. Returns true when a write step failed.
bool SkrivOmraadeserieTabellH5(const Omraadetabell& tabell, std::string_view kode,
                               const std::vector<std::int32_t>& periode,
                               std::optional<std::string_view> file = std::nullopt);

// Replaces /market_data of model.h5 (Standardfilnavn) and writes
// /area_names; everything else of an existing file stays, a missing file is
// created. Every write step is polled and the first failure kept; after the
// close it is reported by the line " error writing market data to : <file>"
// and the return value 1; model.h5 is then left as it was (the writer works
// on a copy that replaces the file only after a good write). A series whose period lists are shorter than its
// count is refused with a line and 1 before anything is written. 0 on
// success.
[[nodiscard]] int SkrivMarkedsdataH5(const Omraadetabell& tabell, const CHPListe& chp);

}  // namespace vardolin::modelh5
