// The water-value file for the short-term model, "tavo-<area>.dat": the
// kept cuts of the chosen week rewritten as a constant plus one coefficient
// per exported module, modules of the exclusion list "mod_ikke_i_tavo.txt"
// held at their reference volume and left out.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "util/arrays/parray.hpp"

namespace vardolin {

// The inputs of SkrivVannverdirapport. Per-module spans hold the M modules
// in model order at positions 0..M-1; the kept-cut arrays are those of the
// SDDP state record (see sddp/reports/tavo_export.hpp).
struct TavoVannverdiInndata {
  std::int32_t Uke = 0;                             // W, the chosen week of the selection
  std::int32_t Forsteuke = 0;                       // first week of the pass period
  std::int32_t AntKutt = 0;                         // N, kept cuts
  const PArray<double, 2>* Kuttkoeff = nullptr;     // (>= c, >= N) a(l, k)
  PArray<double, 1>* Kuttkonst = nullptr;           // (>= N) b(k), adjusted in place
  const PArray<double, 2>* Kuttvolum = nullptr;     // (state rows, >= N) x(r, k)
  const PArray<double, 1>* Referansevolum = nullptr;  // (state rows) xref(r)
  std::int32_t AntKuttmagasin = 0;                  // c: cut modules are state rows 1..c
  std::span<const std::int32_t> Modulnummer;        // (M)
  std::span<const std::int32_t> Kuttmoduler;        // (c) module index (1..M) of cut module l
  std::span<const std::int32_t> Modulrad;           // (M) state row of each module
  std::span<const float> Kapasitet;                 // (M) maximum reservoir volume
  std::span<const float> Energiekvivalent;          // (M) kWh/m3 down to the sea
  std::string Omraadefil;                           // the area file name
  std::string Eksklusjonsfil;                       // the exclusion list; empty = "mod_ikke_i_tavo.txt"
};

// The file name: "tavo-" and the area file's bare name, extension "dat".
std::string tavo_vannverdifilnavn(std::string_view omraadefil);

// SkrivVannverdirapport: reads the exclusion list (a missing or unreadable
// list leaves every module exported), adjusts every kept constant in place,
// b := b - sum_l a(l) x(l), then b := b - sum over left-out cut modules of
// a(l) (xref(l) - x(l)) (on every call), and, when W is later than the
// pass's first week and N >= 2, writes the file through a temporary file:
// "TAVO_WATER_VALUES"; N and n; per cut its number and -10 b' / s, the
// exported modules' coefficients a / s (0 without a cut) and volumes in per
// cent 100 x / max(capacity, 0.001); the energy equivalents; the module
// numbers; -1 (s the price scale of the run's currency). Returns 0 (also
// when no file is due), 1 with nothing changed when an input does not fit
// its counts, or the I/O status of a file that cannot be written: then the
// console gets the report, ERMSG and the pause, the old file is left whole
// and the run goes on with the adjusted constants.
[[nodiscard]] int SkrivVannverdirapport(const TavoVannverdiInndata& inn);

}  // namespace vardolin
