// Services of the watercourse description reading: the list of distinct
// gauge (inflow-series) names a watercourse refers to, and the input checks
// that compare two values that must stand in a given order, accept a small
// tolerance and otherwise write the input-error report (console, message
// 4130 and its follow-up lines) and mark the caller's status as failed.
//
// The report waits for RETURN only on an interactive console; in batch, and
// at the end of standard input, the run goes on at once.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// Width of a gauge name and the list maximum of the description reading.
inline constexpr std::size_t kSerienavnBredde = 40;
inline constexpr std::int32_t kMaksSerienavn = 280;

// A list of gauge names (Norwegian: series-name list): entries 1..antall at
// 0..antall - 1, stored without leading zeros and blanks.
struct Serienavnliste {
  std::vector<std::string> navn;
  std::int32_t antall = 0;
  // Empties the list (the description reading does this at every call).
  void tom() {
    navn.clear();
    antall = 0;
  }
};

// Normalises `navn` in place (cut to 40 characters, leading blanks removed,
// then every leading digit 0 with the blanks after it, so "007" becomes "7"
// and "000" blank) and looks it up in the list, names matching regardless of
// leading and trailing blanks. `indeks` is the entry's position; a new name
// is appended. Returns 0, or -1 when the list already holds `maks` names:
// the count is left at maks + 1, the name is not stored, the full-list
// report is written to standard output and message 4112 sent.
[[nodiscard]] int FinnEllerLeggTilSerienavn(std::int32_t& indeks, Serienavnliste& liste, std::int32_t maks,
                                            std::string& navn);

// The order one check requires and what it does within its tolerance.
enum class Sjekkregel {
  IkkeUnder,   // x >= y; within 0.001 y is lowered by 0.001 (not below 0); no label line
  IkkeOver,    // y <= x; within 0.001 x is raised by 0.001 (not below 0); no label line
  IkkeMindre,  // y >= x - 1e-6; label line
  IkkeStorre,  // x >= y - 1e-6; label line
};

// The one comparison behind the four named checks: passes, adjusts within
// the tolerance, or writes the input-error report (the value read and the
// labelled value as the rule gives them) and sets `status` to -1. Returns
// true when the check passed.
bool SjekkRekkefolge(Sjekkregel regel, float& x, float& y, std::int32_t& status, std::string_view etikett1,
                     std::string_view etikett2, std::string_view modulnavn);

// The four checks of the model's interface (see Sjekkregel).
void SjekkIkkeUnder(float x, float& y, std::int32_t uke, std::int32_t punkt, std::int32_t& status,
                    std::string_view etikett1, std::string_view etikett2, std::string_view modulnavn);
void SjekkIkkeOver(float& x, float y, std::int32_t uke, std::int32_t punkt, std::int32_t& status,
                   std::string_view etikett1, std::string_view etikett2, std::string_view modulnavn);
void SjekkIkkeMindre(float x, float y, std::int32_t& status, std::string_view etikett1, std::string_view etikett2,
                     std::string_view modulnavn);
void SjekkIkkeStorre(float x, float y, std::int32_t& status, std::string_view etikett1, std::string_view etikett2,
                     std::string_view modulnavn);

// Writes the input-error report for x and y whatever they are: report code
// 702 adds the label line, 711 the week-and-point line (with the
// three-letter text). Afterwards the code is 704 when the values were
// written in exponent form (either below 0.01) and 703 otherwise, and the
// status is -1.
void RapporterInndatafeil(std::int32_t& kode, std::string_view modulnavn, std::string_view tekst3,
                          std::int32_t uke, std::int32_t punkt, std::string_view etikett1, std::string_view etikett2,
                          float x, float y, std::int32_t& status);

// For each module with more than one point in both curves, checks week by
// week (1..uker, also the cycle length) that curve A is not below curve B,
// with a tolerance of 0.001 that lowers B's weekly value (then, when that
// passed, that raises A's). A failing week is reported and the status set
// to -1; once the status is -1 every later module is checked at its first
// week only. Curves: `kapasitet` points per module, module m's points at
// (m - 1) * kapasitet. The curves are not changed.
void SjekkKurveOverKurve(std::int32_t kapasitet, std::int32_t antall_moduler, std::span<const std::int32_t> uker_a,
                         std::span<const float> verdier_a, std::span<const std::int32_t> antall_a,
                         std::span<const std::int32_t> uker_b, std::span<const float> verdier_b,
                         std::span<const std::int32_t> antall_b, std::int32_t& status,
                         std::span<const std::string> modulnavn, std::int32_t uker, std::string_view etikett1,
                         std::string_view etikett2);

// Looks up `nummer` among the first n of `sok`; the match i must have
// `magasin`[i] at 0 or above. A negative value (the module lacks its
// reservoir curve) or a number not found is reported (console and message
// 4131) and sets the status to -1.
void SjekkPumpemodulKurve(std::int32_t n, std::span<const std::int32_t> sok,
                          std::span<const std::int32_t> modulnummer, std::span<const std::string> modulnavn,
                          std::span<const float> magasin, std::int32_t nummer, std::int32_t& status);

}  // namespace vardolin
