// Fuel-based price series of a market object: one fuel of the fuel archive
// turned into end weeks, prices per MWh and CO2 taxes, with its CO2 factor.
#pragma once

#include "market/fuel/fuel_archive.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace vardolin {

// Clears E, B and C (their first U entries) and n, then takes the first
// fuel named `brenselnavn` (trailing blanks not counted): K = emission /
// coefficient (0 when the coefficient is 0), n = its number of periods and
// per period i: E(i) its end week, C(i) its CO2 tax and B(i) = (fuel price +
// fuel tax) / coefficient + C(i) x K, or 9999.99 when the coefficient is 0.
// Periods are taken as they are (neither sorted nor clamped).
// Status 0 on success. Status 1 after a message block, with n = 0, K = 0 and
// the arrays cleared, when the archive holds no fuel, when no fuel has that
// name, or when the fuel has more periods than U or than an array holds.
[[nodiscard]] int BrenselprisSerie(std::int32_t U, const Brenselarkiv& arkiv, std::string_view brenselnavn,
                                   std::int32_t& n, std::span<std::int32_t> E, std::span<float> B,
                                   std::span<float> C, float& K);

}  // namespace vardolin
