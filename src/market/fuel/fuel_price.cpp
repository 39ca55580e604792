// The price series of one fuel of the fuel archive.
#include "market/fuel/fuel_price.hpp"

#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <cstddef>
#include <string>

namespace vardolin {

namespace {

// Price of a period of a fuel without energy coefficient.
constexpr float kPrisUtenKoeffisient = 9999.99F;

void report(std::string_view what, std::string_view name) {
  console_write_line("");
  console_write_line(" Feil ved beregning av brenselpris.");
  console_write_line(" " + std::string(what));
  console_write_line(" Brenselnavn: " + std::string(trimmed(name)));
  console_write_line("");
}

}  // namespace

// All outputs are cleared first and filled only after every check has passed, so a return of 1
// leaves n and K at 0 and the first U entries of the arrays zeroed.
int BrenselprisSerie(std::int32_t U, const Brenselarkiv& arkiv, std::string_view brenselnavn, std::int32_t& n,
                     std::span<std::int32_t> E, std::span<float> B, std::span<float> C, float& K) {
  n = 0;
  K = 0.0F;
  // A negative U counts as 0 room; each fill is also limited by its own span.
  const auto cleared = static_cast<std::size_t>(std::max(U, 0));
  std::fill_n(E.begin(), std::min(cleared, E.size()), 0);
  std::fill_n(B.begin(), std::min(cleared, B.size()), 0.0F);
  std::fill_n(C.begin(), std::min(cleared, C.size()), 0.0F);
  if (std::min(arkiv.AntallBrensel, arkiv.Kapasitet) <= 0) {
    report("Brenselarkivet (BRENSEL.ARCH) inneholder ingen brenseltyper.", brenselnavn);
    return 1;
  }
  const std::int32_t index = FinnBrensel(arkiv, brenselnavn);
  if (index < 1) {
    report("Brenselet finnes ikke i brenselarkivet (BRENSEL.ARCH).", brenselnavn);
    return 1;
  }
  const BrenselPost& fuel = arkiv.brensel(index);
  const auto periods =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(fuel.AntallPerioder, 0)), fuel.Perioder.size());
  // Checked before the first write, so a series is delivered whole or not at all. U limits it even
  // when the spans are longer.
  if (periods > cleared || periods > E.size() || periods > B.size() || periods > C.size()) {
    report("Brenselet har flere perioder (" + std::to_string(periods) + ") enn det er plass til (" +
               std::to_string(std::min({cleared, E.size(), B.size(), C.size()})) + ").",
           brenselnavn);
    return 1;
  }
  const float c = fuel.Energikoeffisient;
  // CO2 equivalents per MWh; 0 without a coefficient, which avoids the division.
  const float factor = (c != 0.0F) ? fuel.Utslipp / c : 0.0F;
  for (std::size_t i = 0; i < periods; ++i) {
    const BrenselPeriode& p = fuel.Perioder[i];
    E[i] = p.Sluttuke;
    C[i] = p.CO2avgift;
    // Price per MWh with the CO2 tax included. Price 10, tax 2, CO2 tax 3, emission 0.5 and
    // coefficient 4 give 12 / 4 + 3 * 0.125 = 3.375.
    B[i] = (c != 0.0F) ? (p.Pris + p.Avgift) / c + p.CO2avgift * factor : kPrisUtenKoeffisient;
  }
  K = factor;
  n = static_cast<std::int32_t>(periods);
  return 0;
}

}  // namespace vardolin
