// The watercourse records of the watercourse description file (DETD) path:
// the watercourse (`Vassdrag`) with its hydro modules (`Vannkraftmodul`), its
// pumps (`Pumpe`) and the curves hanging from them (`Ukekurve`, also known by
// its end-week-table name `Sluttuketabell`; `DetdPQKurve`, also known as
// `ModulPQKurve`; `Punktkurve`), the table of the six restriction groups of a
// module, and the elementary operations on the records: resetting a module,
// finding modules by number, releasing and copying curves, and converting
// the internal-number links of old files into module-number links.
//
// Indexing: every list of points and every record list is 1-based in the
// model's terms; the std::vector lists hold entry i at i - 1 and offer
// 1-based accessors. Point lists are PArray (1-based, storage or none).
// Texts are held without padding; the fixed widths apply at the file only.
// Logicals are 32-bit integers, true -1, false 0, tested on the lowest bit.
//
// Owner: the caller (the area data reader, the tests) holds the one
// `Vassdrag`; its default-constructed state is the initial state.
#pragma once

#include "util/arrays/parray.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// Logical values of the records.
inline constexpr std::int32_t kSann = -1;  // true
inline constexpr std::int32_t kUsann = 0;  // false
inline bool er_sann(std::int32_t logical) { return (logical & 1) != 0; }

// Widths of the texts at the file boundary.
inline constexpr std::size_t kDetdNavnBredde = 20;      // module, station, pump, system names
inline constexpr std::size_t kDetdVannmerkeBredde = 40;  // gauge names

// End-week table of a module or pump (Norwegian: week curve). Each point holds
// an end week and a value. The as-read copy (`...Innlest`) is written once
// after the file is read (KlargjorVassdrag); the working table (`AntPkt`,
// `Uker`, `Verdier`) is what the file gives and what the run prepares. How
// the points are evaluated is up to the caller: the weekly curve routines
// interpolate between them, the module-table preparation takes each value as
// valid up to its end week.
struct Ukekurve {
  std::int32_t AntPktInnlest = 0;          // as-read count
  PArray<std::int32_t, 1> UkerInnlest;     // as-read end weeks (1..AntPktInnlest)
  PArray<float, 1> VerdierInnlest;         // as-read values (1..AntPktInnlest)
  std::int32_t AntPkt = 0;                 // number of points of the working table
  PArray<std::int32_t, 1> Uker;            // end week of each point (1..AntPkt)
  PArray<float, 1> Verdier;                // value of each point (1..AntPkt)
};
using Sluttuketabell = Ukekurve;  // the same record under the module-table name

// Two-column curve (Norwegian: point curve): level/volume of a reservoir,
// discharge capacity/head of a station, or lift height/capacity of a pump.
struct Punktkurve {
  std::int32_t AntPkt = 0;
  PArray<float, 1> Kolonne1;  // first column (1..AntPkt)
  PArray<float, 1> Kolonne2;  // second column (1..AntPkt)
};

// Production/discharge curve of a module as the file gives it (Norwegian:
// DETD PQ curve), valid up to its last week of the data cycle.
struct DetdPQKurve {
  std::int32_t AntPkt = 0;           // number of points (a count below 1 ends a file's list)
  std::int32_t SisteUke = 0;         // last week of the data cycle in which it is valid
  float Energiekvivalent = 0.0f;     // mean energy equivalent of the curve
  PArray<float, 1> Vannforing;       // discharge of each point, m3/s (1..AntPkt)
  PArray<float, 1> Produksjon;       // production of each point, MW (1..AntPkt)
};
using ModulPQKurve = DetdPQKurve;  // the same record under the module-table name

// A list of PQ curves: curve i at i - 1. `tildelt` tells an allocated list
// (possibly of length 0) from an unallocated one.
struct PQKurveliste {
  std::vector<DetdPQKurve> kurver;
  bool tildelt = false;
  std::int32_t size() const { return static_cast<std::int32_t>(kurver.size()); }
  DetdPQKurve& operator()(int i) { return kurver[static_cast<std::size_t>(i - 1)]; }
  const DetdPQKurve& operator()(int i) const { return kurver[static_cast<std::size_t>(i - 1)]; }
  // Allocates n default curves (an allocated, possibly empty, list).
  void tildel(std::int32_t n) {
    kurver.clear();
    kurver.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    tildelt = true;
  }
  void frigi() {
    kurver.clear();
    kurver.shrink_to_fit();
    tildelt = false;
  }
};

// Hydraulic coupling codes (`KoblingKode`) a file may hold.
inline constexpr std::array<std::int32_t, 6> kKoblingKoder{0, 100, 120, 130, 200, 300};

// Hydro module (Norwegian: hydropower module), the defaults as NullstillModul
// sets them.
struct Vannkraftmodul {
  std::string Navn;                 // module (reservoir) name, at most 20 characters
  std::string Stasjonsnavn;         // station name; empty: the station carries Navn
  std::int32_t Modulnr = 0;         // module number; only > 0 is stored in a file
  std::int32_t Internnr = 0;        // internal (serial) number in its file
  std::int32_t Modultype = 0;       // 0 water, 1 wind
  std::int32_t PumpeTilkoblet = kUsann;  // logical: a pump is connected to the station
  float Eierandel = 100.0f;         // ownership share, per cent
  float MaksVolum = 0.0f;           // maximum reservoir volume, Mm3
  float Energiekvivalent = 0.0f;    // energy equivalent of the station
  float Reell1 = 0.0f;              // not used by the file
  float MaksVannforing = 0.0f;      // maximum discharge through the station, m3/s
  float MaksForbitapping = 10000.0f;  // single maximum bypass, m3/s
  float Reell2 = 0.0f;              // not used by the file
  float Reell3 = 0.0f;              // not used by the file
  std::int32_t Magasintype = 0;     // 0 buffer reservoir, 500 regulation reservoir
  char Reguleringskode = 'R';       // 'B' when a buffer-reservoir block marks it
  std::int32_t Heltall1 = 1;        // not used by the file
  float Reguleringsgrad = 0.0f;     // regulation degree, per unit
  float Reell4 = 0.0f;              // not used by the file
  float Bunnmagasin = 0.0f;         // bottom reservoir
  float NominellFallhoyde = 0.0f;   // nominal gross head, m
  float Utlopskote = 0.0f;          // outlet level of the station, m above sea level
  std::int32_t StartAar = 0;        // first year of the mean-inflow period
  std::int32_t SluttAar = 0;        // last year of the mean-inflow period
  float MiddelRegTilsig = 0.0f;     // mean regulated yearly inflow
  float MiddelUregTilsig = 0.0f;    // mean unregulated yearly inflow
  std::string VannmerkeReg;         // gauge series of the regulated inflow (<= 40)
  std::string VannmerkeUreg;        // gauge series of the unregulated inflow (<= 40)
  std::int32_t StasjonTil = 0;      // internal number receiving the station discharge (0 none)
  std::int32_t ForbiTil = 0;        // internal number receiving the bypass
  std::int32_t FlomTil = 0;         // internal number receiving the spill
  std::int32_t StasjonTilModul = 0;  // module numbers of the same three receivers
  std::int32_t ForbiTilModul = 0;
  std::int32_t FlomTilModul = 0;
  std::int32_t KoblingKode = 0;     // hydraulic coupling code (kKoblingKoder)
  std::int32_t KoblingVerdi2 = 0;   // second value of the coupling (third item of its line)
  std::int32_t KoblingVerdi1 = 0;   // first value of the coupling (second item of its line)
  std::int32_t HarReferansekurve = kUsann;  // logical: Referansekurve has points
  std::unique_ptr<Ukekurve> Referansekurve;  // reservoir filling in per cent by week
  std::int32_t AntPQKurverInnlest = 0;  // as-read curve count (KlargjorVassdrag)
  std::int32_t AntPQKurver = 0;     // number of PQ curves
  PQKurveliste PQKurverInnlest;     // as-read copy of PQKurver (not filled by the file)
  PQKurveliste PQKurver;            // the PQ curves, 1..AntPQKurver

  // Restriction groups (see kRestriksjonsgrupper for the table). Flag (kind
  // code): 0 not given, 1 a week curve, 2 a gauge series with its mean,
  // other values as read.
  std::int32_t MaksMagasinFlagg = 0;
  std::unique_ptr<Ukekurve> MaksMagasin;              // maximum reservoir, per cent
  std::int32_t MinMagasinFlagg = 0;
  std::unique_ptr<Ukekurve> MinMagasin;               // minimum reservoir, per cent
  std::int32_t MaksVannforingFlagg = 0;
  std::unique_ptr<Ukekurve> MaksVannforingKurve;      // maximum station discharge, m3/s
  std::string MaksVannforingVannmerke;
  float MaksVannforingMiddel = 0.0f;
  std::int32_t MinVannforingFlagg = 0;
  std::unique_ptr<Ukekurve> MinVannforingKurve;       // minimum station discharge, m3/s
  std::string MinVannforingVannmerke;
  float MinVannforingMiddel = 0.0f;
  std::int32_t MaksForbitappingFlagg = 0;
  std::unique_ptr<Ukekurve> MaksForbitappingKurve;    // maximum bypass, m3/s
  std::string MaksForbitappingVannmerke;
  std::int32_t MinForbitappingFlagg = 0;
  std::unique_ptr<Ukekurve> MinForbitappingKurve;     // minimum bypass, m3/s
  std::string MinForbitappingVannmerke;
  float ForbitappingMiddel = 0.0f;  // mean of a gauge-based bypass (both bypass types)

  std::int32_t AntBufferverdier = 0;  // values of a several-point buffer-reservoir block
  PArray<float, 1> Bufferverdier;     // those values (1..AntBufferverdier)
  std::int32_t HarMagasinkurve = kUsann;  // logical
  std::unique_ptr<Punktkurve> Magasinkurve;  // level (column 1), volume (column 2)
  std::int32_t HarTappekurve = kUsann;    // logical
  std::unique_ptr<Punktkurve> Tappekurve;    // discharge capacity (1), head (2)
  std::array<std::int32_t, 11> Redigeringsord{};  // kept by the watercourse data editor
};

// Pump (Norwegian: pump); a new pump has an empty name, share 100, the rest 0.
struct Pumpe {
  std::int32_t Modulnr = 0;          // module number of the pump
  std::string Navn;                  // pump name, at most 20 characters
  float Eierandel = 100.0f;          // ownership share, per cent (0..100)
  std::int32_t TilkobletIntern = 0;  // internal number of the module it is connected to
  std::int32_t TilkobletModul = 0;   // module number of that module
  float MiddelEffekt = 0.0f;         // mean pump power
  std::unique_ptr<Punktkurve> Pumpekurve;  // lift height (1), capacity (2); two points
  std::int32_t TilIntern = 0;        // internal number of the reservoir pumped to
  std::int32_t TilModul = 0;         // module number of the reservoir pumped to
  std::unique_ptr<Ukekurve> OvreKurve;   // upper filling of the reservoir pumped to
  std::int32_t FraIntern = 0;        // internal number of the reservoir pumped from
  std::int32_t FraModul = 0;         // module number of the reservoir pumped from
  std::unique_ptr<Ukekurve> NedreKurve;  // lower filling of the reservoir pumped from
  std::int64_t Ord = 0;              // not used by the file
};

// Watercourse (Norwegian: watercourse); default-constructed = initial state.
struct Vassdrag {
  std::int32_t AntModuler = 0;        // modules held (Moduler 1..AntModuler)
  std::int32_t AntPumper = 0;         // pumps held
  std::int32_t AntUkerDatasyklus = 0;  // weeks in the data cycle of the last file read
  std::int32_t Versjon = 0;           // version of the last file read
  std::string Systemnavn;             // system name, at most 20 characters
  std::int32_t Systemtype = 0;        // 0 whole system ("TOTAL"), -1 own system ("EGET")
  std::int32_t MaksPktPQ = 0;         // maximum points of the PQ curves, as stated
  std::int32_t MaksPktMagasin = 0;    // maximum points of the reservoir descriptions
  std::int32_t Topologimodus = 0;     // set from Konstanter[0] at each read; read by the topology routine
  std::int32_t Heltall18 = 18;        // equal to Konstanter[1]; not read here
  std::int32_t Heltall40 = 40;        // equal to Konstanter[2]; not read here
  std::int32_t Heltall0 = 0;          // not used here
  std::vector<Vannkraftmodul> Moduler;  // module i at i - 1; size() is the room
  std::vector<Pumpe> Pumper;            // pump i at i - 1; size() is the room
  std::array<std::int32_t, 5> Konstanter{1, 18, 40, 3000, 100};
  std::int32_t Konverteringsversjon = 100;  // version given to a converted old file
  std::int32_t Heltall200 = 200;      // constant, not used here
  float StdMaksForbitapping = 10000.0f;  // maximum bypass of modules of files older than 100
  std::array<float, 3> Summer{};      // sums the topology routine computes over the modules

  Vannkraftmodul& modul(int i) { return Moduler[static_cast<std::size_t>(i - 1)]; }
  const Vannkraftmodul& modul(int i) const { return Moduler[static_cast<std::size_t>(i - 1)]; }
  Pumpe& pumpe(int i) { return Pumper[static_cast<std::size_t>(i - 1)]; }
  const Pumpe& pumpe(int i) const { return Pumper[static_cast<std::size_t>(i - 1)]; }
};

// ------------------------------------------------ the six restriction groups
// One entry per restriction group of a module, in the order the groups stand
// in the record: the restriction type of the file, its keyword (code page 865
// bytes, as the file carries it), the flag, the curve, and where they exist
// the gauge name and the mean. The DETD reader, the writer and the
// module-table preparation all walk this table.
struct Restriksjonsgruppe {
  std::int32_t type;           // restriction type in the file
  std::string_view nokkelord;  // keyword (code page 865)
  std::int32_t Vannkraftmodul::*flagg;
  std::unique_ptr<Ukekurve> Vannkraftmodul::*kurve;
  std::string Vannkraftmodul::*vannmerke;  // nullptr: no gauge form
  float Vannkraftmodul::*middel;           // nullptr: no gauge form
};

inline const std::array<Restriksjonsgruppe, 6> kRestriksjonsgrupper{{
    {1, "MAKS MAGASIN", &Vannkraftmodul::MaksMagasinFlagg, &Vannkraftmodul::MaksMagasin, nullptr, nullptr},
    {2, "MIN MAGASIN", &Vannkraftmodul::MinMagasinFlagg, &Vannkraftmodul::MinMagasin, nullptr, nullptr},
    {3, "MAKS VANNF\x9DRING", &Vannkraftmodul::MaksVannforingFlagg, &Vannkraftmodul::MaksVannforingKurve,
     &Vannkraftmodul::MaksVannforingVannmerke, &Vannkraftmodul::MaksVannforingMiddel},
    {4, "MIN VANNF\x9DRING", &Vannkraftmodul::MinVannforingFlagg, &Vannkraftmodul::MinVannforingKurve,
     &Vannkraftmodul::MinVannforingVannmerke, &Vannkraftmodul::MinVannforingMiddel},
    {10, "MAKS FORBITAPPING", &Vannkraftmodul::MaksForbitappingFlagg, &Vannkraftmodul::MaksForbitappingKurve,
     &Vannkraftmodul::MaksForbitappingVannmerke, &Vannkraftmodul::ForbitappingMiddel},
    {5, "MIN FORBITAPPING", &Vannkraftmodul::MinForbitappingFlagg, &Vannkraftmodul::MinForbitappingKurve,
     &Vannkraftmodul::MinForbitappingVannmerke, &Vannkraftmodul::ForbitappingMiddel},
}};

// The group of restriction type `type` (1-5 or 10); nullptr for any other.
const Restriksjonsgruppe* finn_restriksjonsgruppe(std::int32_t type);

// --------------------------------------------------------------- operations

// Sets the module to its defaults (the member initialisers above) and
// releases every curve and list it owns. Cannot fail.
void NullstillModul(Vannkraftmodul& modul);
// The same under the name the watercourse records use: the DETD reader
// resets every module slot with it before it fills the slot.
void InitModul(Vannkraftmodul& modul);

// A pump with the defaults of a new pump (empty name, share 100, the rest 0).
void InitPumpe(Pumpe& pumpe);

// Index (1..AntModuler) of the first module with that module number; 0 when
// none or the watercourse holds no module.
std::int32_t FinnModulIndeks(const Vassdrag& vassdrag, std::int32_t modulnr);
// The same by internal number.
std::int32_t FinnModulIndeksIntnr(const Vassdrag& vassdrag, std::int32_t internnr);
// The same under the name the watercourse records use (the DETD reader's
// pump connections of old files and the conversion of internal numbers).
std::int32_t FinnInternIndeks(const Vassdrag& vassdrag, std::int32_t internnr);

// Releases the end-week table's lists, sets its counts to 0 and empties
// the reference (the record itself is released); an empty reference is only
// left empty. The release cannot fail here, so a status, when asked for, is
// set to 0.
void FrigiModulPost(std::unique_ptr<Sluttuketabell>& tabell, std::int32_t* status = nullptr);
// The same without a status.
void FrigiSluttuketabell(std::unique_ptr<Sluttuketabell>& tabell);
// The release of a week curve under the name the watercourse records use:
// as FrigiModulPost (lists released, counts 0, reference emptied; `status`,
// when given, set to 0, the release itself cannot fail).
void FrigiUkekurve(std::unique_ptr<Ukekurve>& kurve, std::int32_t* status = nullptr);

// Sets every curve's count, last week and energy equivalent to 0, releases
// its point lists, then releases the list; a list of length 0 is left as it
// is.
void FrigiModulPQKurver(PQKurveliste& liste);

// When `fra` holds at least n curves, copies the first n into `til` (resized
// to at least n): count, last week, energy equivalent and new copies of both
// point lists. Otherwise (also for n below 0) nothing is done.
void KopierPQKurver(std::int32_t n, PQKurveliste& til, const PQKurveliste& fra);

// Deep copy of a week curve (both tables).
std::unique_ptr<Ukekurve> kopier_ukekurve(const Ukekurve& kurve);

// The curve behind the reference, created with no points when empty.
Ukekurve& sikre_ukekurve(std::unique_ptr<Ukekurve>& kurve);
Punktkurve& sikre_punktkurve(std::unique_ptr<Punktkurve>& kurve);

// Gives the curve n points from the two lists (n >= 0), replacing its
// working lists.
void sett_ukepunkter(Ukekurve& kurve, std::span<const std::int32_t> uker, std::span<const float> verdier);

// Converts the internal-number links of a file older than version 100 into
// module-number links and raises Versjon to Konverteringsversjon (nothing is
// done from version 100 on; versions 97 to 99 already give module numbers in
// their topology and pump lines, so only the version is raised). Status 0; 1 when a positive internal number
// (of a link or a pump) belongs to no module: the message names the module or
// pump and the number, the field is set to 0 (no receiver, no connection) and
// the conversion of the rest goes on.
[[nodiscard]] int KonverterInternnr(Vassdrag& vassdrag);

}  // namespace vardolin
