// The end-of-run water-value table "indvan.vln" (individual water values of
// every module, a separator-delimited table for spreadsheets), the cost
// summary on the console, the separator settings of the ASCII exports
// (HentSkilletegn) and the character swap ByttTegn.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "util/arrays/parray.hpp"

namespace vardolin {

// The decimal sign and the column separator of the water-value table (the
// module's values; owner: HentSkilletegn, read by SkrivIndvan).
struct SkilletegnRecord {
  char desimal = '.';
  char kolonne = ';';
};
extern SkilletegnRecord Skilletegn;
// Tests: back to "." and ";".
void reset_skilletegn();

// HentSkilletegn: fills Skilletegn from the environment settings (decimal
// sign KWO_DESIMALTEGN, "." when blank; column separator KWO_KOLONNETEGN,
// ";" when blank). Called once by the run driver. Never fails.
void HentSkilletegn();

// ByttTegn: every `fra` in the first `lengde` characters of `tekst` (at most
// its size) becomes `til`, in place. Never fails.
void ByttTegn(std::string& tekst, std::int32_t lengde, char til, char fra);

// The inputs of SkrivIndvan. Per-module spans hold modules 1..n in order at
// positions 0..n-1; X is (n, K) and the downstream table (n, 3), 1-based.
struct IndvanInndata {
  std::span<const std::string> Modulnavn;      // names (blanks at both ends are dropped)
  std::int32_t Sisteuke = 0;                   // last week of the simulation period
  std::int32_t Forsteuke = 0;                  // first week of the pass period
  std::int32_t n = 0;                          // modules
  std::span<const std::int32_t> Modulnummer;   // module numbers
  std::int32_t K = 1;                          // value sets
  std::span<const float> Prissum;              // (K) price of each value set
  std::int32_t ForsteModul = 1;                // first and last module listed
  std::int32_t SisteModul = 0;
  bool Begrens = false;                        // restricting logical of the restriction file head
  std::span<const float> Begrensverdi;         // (n) the value it tests (a line only when above 0)
  std::span<const float> Maksvolum;            // (n) reservoir capacity, Mm3
  std::span<const float> Startvolum;           // (n) start reservoir, Mm3
  std::span<const float> Restvolum;            // (n) mean end reservoir, Mm3
  std::span<const float> Energiekvivalent;     // (n) kWh/m3 down to the sea
  float Markedsverdi = 0.0F;                   // expected market value as the cost summary left it
  bool Objektlinje = true;                     // the expected-objective line (a final simulation ran)
  std::int32_t m = 1;                          // price scenarios per scenario
  const PArray<float, 2>* X = nullptr;         // (n, K) first-week water values
  const PArray<std::int32_t, 2>* Nedstrom = nullptr;  // (n, 3) downstream links; column 1 used
};

// The file name of the table ("indvan" with the default extension "vln").
std::string indvan_filnavn();

// SkrivIndvan: writes the table of individual water values to indvan.vln in
// the working folder (see the file's layout in the implementation), through
// a temporary file renamed over the old one. Water value to the sea A = X/E
// (0 when E <= 0); local value B = (X - X(down)) / (E - E(down)) (0 when
// that difference is not above 0; to the sea when the link is below 1 or
// names no listed module). Returns 0, or the I/O status when the file
// cannot be written: then the console gets the report and the pause, the
// old file is left whole and the run goes on. A missing X or downstream
// table, or spans shorter than n, write nothing and return 1.
[[nodiscard]] int SkrivIndvan(const IndvanInndata& inn);

// The cost summary's sums, in-out: each is replaced by its scaled value.
struct Kostnadssummer {
  double Fkost = 0.0;          // forward cost -> forward cost per price scenario in M-currency
  double Kkost = 0.0;          // backward cost (unchanged)
  double Sluttverdi = 0.0;     // expected end value -> its part of the forward cost
  float Markedsverdi = 0.0F;   // expected market value (changed only without price levels)
  double Sluttenergi = 0.0;    // expected end stored energy -> mean end reservoir, GWh
  double Sluttverdi1 = 0.0;    // first expected end value -> value of the end reservoirs
  double Sluttverdi2 = 0.0;    // second expected end value -> value independent of the distribution
};

// SkrivKostnadssammendrag: scales the sums of the final simulation (m price
// scenarios per scenario, price scale c, the run's 3-character currency,
// the price model's number of price levels, 0 without a model) and prints
// the summary on standard output; run code 10 prints no backward cost.
// Never fails (m and c below 1 count as 1).
void SkrivKostnadssammendrag(std::int32_t kjorekode, std::int32_t m, std::int32_t c, std::string_view valuta,
                             std::int32_t antall_prisnivaa, Kostnadssummer& summer);

// The summary of a run whose iterations end without a final simulation:
// the backward cost alone (the other lines sum that simulation), then an
// empty line.
void SkrivBakkostsammendrag(double kkost);

}  // namespace vardolin
