// Restriction breaches of the forward passes and the final simulation: the
// week's breaches of the minimum reservoir, the minimum bypass and the
// minimum station discharge summed into the run's thirteen breach sums, the
// move of the sums between a worker's result pack and the collector, their
// reset, and the report printed after the final simulation.
//
// Bruddsummer, 1-based positions (index p - 1 here):
//   1 energy (GWh), 2 value, 3 volume (Mm3) of minimum-reservoir breaches;
//   4, 5, 6 the same of bypass-requirement breaches;
//   7, 8, 9 the same of minimum-station-discharge breaches;
//  10 uses of the negative safety in the cut computation, 11 their sum
//  (Mm3), 12 their largest amount (Mm3), 13 the last iteration of a use.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "stage/pass/pass_data.hpp"

namespace vardolin {

// Bruddsummer: the thirteen breach sums of the SDDP state ("breach sums").
using Bruddsummer = std::array<double, 13>;

// What SummerBrudd reads of the week besides the solution: plain views the
// caller fills from the week's stage input and the state record. Modules,
// positions and periods are 1-based (entry i at index i - 1).
struct Bruddvisning {
  std::int32_t nmod = 0;                         // modules
  std::int32_t nper = 0;                         // load periods P
  std::int32_t S = 1;                            // balance steps of the week
  std::span<const float> andel;                  // share of each load period (P)
  std::span<const float> pris;                   // price of each load period (P)
  std::span<const double> losningspris;          // price of each period from the solve (P)
  std::span<const float> energiekvivalent;       // energy equivalent of each module
  std::span<const std::int32_t> tilstandsrekkefolge;  // module of each state position
  std::span<const std::int32_t> forbi_mottaker;  // module receiving each module's bypass (0 none)
  std::span<const std::int32_t> tapp_mottaker;   // module receiving each module's discharge (0 none)
  std::span<const std::int32_t> nodeliste;       // node of each state position
};

// Breach codes summed here.
inline constexpr std::int32_t kBruddMinStasjon = 103;  // minimum station discharge
inline constexpr std::int32_t kBruddMinForbi = 104;    // minimum bypass

// Adds the breaches of one solved week (weight w) to the sums. For each
// column i < ncol: codes 101 and 102 count x(i) (as a 4-byte real) when above
// 1e-6, charged to the module of state position Modul(i); codes 103 and 104
// count the 4-byte difference upper(i) - x(i) when above 1e-6, charged to
// module Modul(i) (or, above nmod, to the first position whose node is
// Modul(i)) with the energy equivalent down to the receiver of its discharge
// (103) or bypass (104). Other codes are skipped, and so is a column whose
// module, position or period lies outside the views. Nothing happens when
// ncol is 0. Never fails.
void SummerBrudd(const Bruddvisning& v, Bruddsummer& sum, std::span<const double> x, double w, std::int32_t ncol,
                 std::span<const double> upper, const Kolonneinfo& info);

// The breach report after the final simulation of n scenarios, as the lines
// written to standard output (each ending in '\n'): the headline (with the
// byte 0xE5 for the Norwegian letter), per kind with a breach volume above
// 1e-6 three lines of a 39-position text and an F20.2 value, an empty line
// and, with `skriv_alt`, the negative-safety statistics. Averages are taken
// over n scenarios; n below 1 counts as 1. The sums are not changed.
std::string RapporterBruddTekst(std::int32_t n, const Bruddsummer& sum, bool skriv_alt, std::string_view valuta);

// Writes RapporterBruddTekst to standard output.
void RapporterBrudd(std::int32_t n, const Bruddsummer& sum, bool skriv_alt, std::string_view valuta);

// ut = true: moves the sums out into buf (volumes 3, 6, 9; energies 1, 4, 7;
// values 2, 5, 8; then 10 to 13) and sets all thirteen sums to 0.
// ut = false: adds buf into the sums in the same order (positions 12 and
// 13, the largest draw-down and the last iteration, take the larger of the
// two) and sets buf to 0.
void RullUkeverdier(Bruddsummer& sum, std::span<double, 13> buf, bool ut);

// Sets positions 1 to 9 to 0; 10 to 13 stay.
void NullstillBruddsummer(Bruddsummer& sum);

}  // namespace vardolin
