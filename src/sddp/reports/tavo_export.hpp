// The cut and water-value exports for the short-term model TAVO: keeping
// the chosen week's cuts interpolated to the chosen price during the
// backward sweeps (TAVO_lagrekutt, mode store), their mean trial volume at
// the end of the pass (TAVO_lagrekutt, mode reference), and the per-week cut
// files and the module-coupling file of the "-tavokutt" weeks
// (SkrivTavoKuttfiler).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "assembly/tavo/tavo_selection.hpp"
#include "price/model/price_model.hpp"
#include "sddp/cutfile/cut_store.hpp"
#include "util/arrays/parray.hpp"

namespace vardolin {

// The kept cuts of the chosen week (Norwegian: TAVO cut set): the arrays of
// the SDDP state record and the two counts that go with them.
struct TavoKuttsett {
  PArray<double, 2>* Kuttkoeff = nullptr;        // (coefficients >= c, cut slots) interpolated coefficients
  PArray<double, 1>* Kuttkonst = nullptr;        // (cut slots) interpolated constants
  PArray<double, 2>* Kuttvolum = nullptr;        // (state rows, cut slots) trial volumes of each kept cut
  PArray<double, 1>* Referansevolum = nullptr;   // (state rows) mean trial volume of the ordinary cuts
  std::int32_t AntKutt = 0;                      // kept cuts
  std::int32_t AntOrdinaereKutt = 0;             // kept cuts of the ordinary iterations
};

// Status of a store call that does not fit the arrays it is given.
inline constexpr int kTavoUtenforTabell = 1;

// The interpolation weight of the chosen price P between the prices P_lo
// and P_hi of the selection's lower and upper price level in its week: 0
// when P <= P_lo, 1 when P >= P_hi, else (P - P_lo) / (P_hi - P_lo). A week
// or level outside the price model's table gives 0 (the lower level).
double tavo_vekt(const TavoValgpost& valg, const Prismodell& prismodell);

// TAVO_lagrekutt, mode store: after the new cuts of the chosen week are in
// the store (week index `ukeindeks` of the store, slots `nye_slots`, one per
// new cut), keeps each cut's c reservoir coefficients and its constant
// interpolated between the selection's two price levels, and the trial
// volume of its trial state: column i of `provevolum` (V values per trial
// state, V = the row count of the kept volumes, column after column). An
// ordinary sweep (`stoppet` false) starts the kept set again and sets
// AntOrdinaereKutt; the sweep over the extra trial states adds after the
// kept cuts. Returns 0, or kTavoUtenforTabell with nothing changed when a
// slot, week, price level or the kept room does not fit the arrays, or
// `provevolum` is too short.
[[nodiscard]] int TAVO_lagrekutt(const TavoValgpost& valg, const Prismodell& prismodell, const KuttLager& lager,
                                 std::int32_t ukeindeks, std::span<const std::int32_t> nye_slots,
                                 std::span<const double> provevolum, bool stoppet, TavoKuttsett& sett);

// TAVO_lagrekutt, mode reference: the reference volume of every state row
// becomes the mean of the trial volumes of the first AntOrdinaereKutt kept
// cuts; without ordinary cuts the console gets the internal-error line and
// every reference volume is 0. Never fails.
void TAVO_lagrekutt(TavoKuttsett& sett);

// The inputs of SkrivTavoKuttfiler. Per-module spans hold the M modules in
// model order at positions 0..M-1.
struct TavoKuttfilInndata {
  const KuttLager* Lager = nullptr;                 // the cut store
  std::span<const std::int32_t> TavokuttUker;       // the "-tavokutt" list (values below 1 count as 1)
  const PArray<double, 4>* TavoKuttdata = nullptr;  // (c, cut slots, price levels, export weeks) trial volumes
  std::span<const float> Maksvolum;                 // (M) maximum reservoir volume
  const Prismodell* Priser = nullptr;               // price of each level in each week (Punktpris)
  std::span<const std::int32_t> Modulnummer;        // (M)
  std::span<const std::int32_t> Kuttmoduler;        // (c) module index (1..M) of each cut module
  std::span<const std::int32_t> RegulertSerie;      // (M) inflow series of the regulated inflow
  std::span<const std::int32_t> UregulertSerie;     // (M) inflow series of the unregulated inflow
  const PArray<double, 2>* Tilsigstabell1 = nullptr;  // (52, d) first weekly table of the inflow model
  const PArray<double, 2>* Tilsigstabell2 = nullptr;  // (52, d) second weekly table
  std::span<const float> Modulverdi;                // (M) module value of the inflow model
  std::string Omraadefil;                           // the area file name (its bare name names the files)
};

// The bare name of an area file (no folder, no extension, no trailing
// blanks) and the export file names built from it.
std::string tavo_grunnnavn(std::string_view omraadefil);
std::string tavo_kuttfilnavn(std::string_view omraadefil, std::int32_t uke);
std::string tavo_modulfilnavn(std::string_view omraadefil);

// SkrivTavoKuttfiler: for each "-tavokutt" week value v below the store's
// week count, the cut file "tavo-<area>-kuttuke<v>.dat" (every price level
// and cut in use, prices and coefficients in sub-units per kWh), then the
// module-coupling file "tavo-<area>-modulserie.dat"; each file is written
// under a temporary name and renamed. Returns 0, or the status of the first
// file that could not be written: a cut file ends the export (no later cut
// file, no module file), the module file gets its report and ERMSG; the
// run goes on. Missing inputs (store, trial volumes, price model, tables,
// spans shorter than their counts) write nothing and return 1 after one
// console line naming what is missing.
[[nodiscard]] int SkrivTavoKuttfiler(const TavoKuttfilInndata& inn);

}  // namespace vardolin
