// Start-up cost data of plants and pumps: the units read from the
// constraints file, their check against the watercourse, the running states
// that the stage problem keeps per week, load period, scenario and price
// level, and the end-of-run listing UC_verdi.dat with the average cost.
//
// `StartkostData` is a context object: the run driver owns one instance and
// hands it to the constraints reader, the stage problem and the end-of-run
// report. Nothing here is process-wide state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/arrays/parray.hpp"
#include "util/xml/xml_file.hpp"

namespace vardolin {

// One plant or pump with start-up costs (Norwegian: start-cost unit).
struct Startkostenhet {
  std::int32_t ModulNr = 0;        // module number from the file
  std::string ModulName;           // module name from the file, at most 20 characters
  std::int32_t Modulindeks = 0;    // plant: module index, pump: pump index; 0 = no match
  std::int32_t ModulPosisjon = 0;  // plant: the module's position in the module order; 0 for a pump
  bool ErPumpe = false;            // from a StartCostHPump section
  float StartCost = 0.0F;          // cost of one start, thousands of the currency
  float QMinProd = 0.0F;           // per cent of the maximum discharge; a fraction 0..1 after the check
  float PMinProd = 0.0F;           // minimum production, MW
  float InitialStart = 0.0F;       // state before the first week, 0..1 after the check
  PArray<double, 1> Periodeverdier;         // per load period, kept by the stage problem
  PArray<float, 4> Driftstilstand;          // (week 0..W, period 1..P, scenario (simulated year) 1..S, price level 1..L)
  PArray<std::int32_t, 1> Radnummer;        // per load period, the first row in the stage problem
  std::int32_t LPIndeks = 0;                // set by the stage problem
};

// The start-up cost data of a run (Norwegian: start-cost data).
struct StartkostData {
  bool BrukStartkost = false;            // start-up costs in use (USEStartCost)
  std::int32_t AntEnheter = 0;           // valid units; the counted sections before the check
  PArray<std::int32_t, 1> Anleggsenhet;  // per module index: its plant's unit, 0 for none
  PArray<std::int32_t, 1> Pumpeenhet;    // per pump index: its unit, 0 for none
  std::vector<Startkostenhet> Enheter;   // unit i at i - 1 (the counted number; valid up to AntEnheter)
  double SumStartkost = 0.0;             // start-up costs added during the final simulation

  // Reading state: the entry the filling pass of the constraints file last
  // started (1-based), 0 while a section without a unit is read.
  std::int32_t Gjeldende = 0;

  Startkostenhet& enhet(std::int32_t i) { return Enheter[static_cast<std::size_t>(i - 1)]; }
  const Startkostenhet& enhet(std::int32_t i) const { return Enheter[static_cast<std::size_t>(i - 1)]; }
};

// Sizes the unit table after the counting pass of the constraints file.
// When the file exists and AntEnheter (the counted sections with a module)
// is at least 1: AntEnheter entries with their defaults, SumStartkost 0,
// and per entry Driftstilstand (weeks 0..siste_uke, periods 1..perioder,
// scenarios 1..scenarier, price levels 1..prisnivaaer) cleared to 0,
// Periodeverdier and Radnummer with one element per load period.
// Otherwise BrukStartkost false and AntEnheter 0. Never fails.
void AllokerStartkostenheter(StartkostData& data, std::int32_t siste_uke, std::int32_t scenarier,
                             std::int32_t prisnivaaer, std::int32_t perioder, bool fil_finnes);

// The variable handler of the start-up cost sections. "USEStartCost" reads
// a logical into BrukStartkost; "StartCost", "QMinProd", "PMinProd" and
// "InitialStart" a real into the current entry (nothing when there is none);
// other names are ignored. Values are read list-directed from the value
// text. Does nothing when `status` is not 0 on entry; a value that cannot
// be read sets `status` to the read status (kIoEnd for an empty text,
// kIoErrRead for a bad value).
void LesStartkostVariabel(StartkostData& data, std::string_view name, std::string_view value, int& status);

// Checks the units against the watercourse.
//   NMOD, Modulnummer: module numbers by module index (index i at i - 1);
//   NPUMP, Pumpemodul: the module index of each pump;
//   Modulposisjon: the position in the module order of module index
//     0..NMOD (index i at i).
// With BrukStartkost false: AntEnheter 0. Without sequential load periods:
// status 1, the master prints "Start-up costs will only work with
// sequential time resolution", BrukStartkost false, AntEnheter 0.
// Otherwise each entry is matched (a pump entry to the first pump whose
// module has the number, a plant entry to the first module index with it),
// QMinProd becomes a fraction capped at 1, InitialStart is clamped to 0..1
// and copied into week 0 of Driftstilstand; entries without a match or
// with a zero cost, or with neither QMinProd above 0 nor PMinProd, are
// removed with a line on the master; the rest move up, with the index
// tables following. When every entry was removed, start-up costs are off.
// A non-zero `status` on entry is kept (an earlier failure of the reading
// must reach the caller); the check itself sets 1 only for the missing
// sequential load periods.
void KontrollerStartkost(StartkostData& data, std::int32_t NMOD, std::span<const std::int32_t> Modulnummer,
                         std::int32_t NPUMP, std::span<const std::int32_t> Pumpemodul,
                         std::span<const std::int32_t> Modulposisjon, bool sekvensiell, bool master, int& status);

// Writes UC_verdi.dat in the current directory: per unit in table order,
// price level, scenario and week label w from forste_uke to siste_uke (the
// sequential window) one line (4I4, then the running state of every load
// period of run week w as F6.3, at most 168 to a line). Run week w is week
// index w - kjoreuke1 + 1 of the run that starts in week kjoreuke1; a label
// before the run or past its uker weeks gets no line. The file is written
// under a temporary name and renamed; a file unit holding UC_verdi.dat is
// closed first. Returns 0, or the status of the failed open, write or
// rename (no file is then left behind).
[[nodiscard]] int SkrivDriftstilstandFil(const StartkostData& data, std::int32_t scenarier, std::int32_t uker,
                                         std::int32_t prisnivaaer, std::int32_t forste_uke, std::int32_t siste_uke,
                                         std::int32_t kjoreuke1);

// End of the run, only when BrukStartkost is true: the master writes
// UC_verdi.dat of the window forste_uke..siste_uke of the run that starts
// in week kjoreuke1 (SkrivDriftstilstandFil; skipped when it cannot be
// written) and prints
// "  Average start-up costs: " with SumStartkost x 0.01 / (scenarios x
// price levels x price scale) (F18.2), " M" and the currency code; every
// process then releases the units' tables.
void SkrivStartkostnader(StartkostData& data, bool master, std::int32_t forste_uke, std::int32_t siste_uke,
                         std::int32_t scenarier, std::int32_t uker, std::int32_t prisnivaaer, std::int32_t prisskala,
                         std::string_view valuta, std::int32_t kjoreuke1);

// Writes the start-up cost section of the control copy: when the switch is
// on and units exist (or `eksempel` is set), a StartCostHPP element with
// USEStartCost, then per unit a StartCostHPP or StartCostHPump element with
// StartCost, InitialStart and QMinProd (when above 0) or PMinProd. Stops at
// the first failed write with the line ' Error writing data: "StartCostHPP"
// to xml-file' (StartCostHPump for a pump's element); `status` is then the
// failed write's status, else 0.
void SkrivStartkostXml(const StartkostData& data, bool eksempel, XML_FILE& xml, int& status);

}  // namespace vardolin
