// The weekly results of a solved stage (BeregnUkeresultat): per module and
// load period the discharge, production and bypass; per module the week's
// spill and end volume; per load period the price, production energy, net
// market quantity, pumping energies and bypass energy; and the week's energy
// figures (production, spill, stored and inflow energy, the mean water value
// of the stored energy). A week on load periods is computed directly; a
// sequential week is computed on its sequential periods into the per-module
// result record and then carried to the load periods with hour weights.
//
// The column values are passed as the week-result step transforms them (a
// column with a reference amount holds that amount minus its value, so a
// minimum-flow column gives the delivered flow); see period_values.hpp.
#pragma once

#include <cstdint>
#include <span>

#include "stage/results/period_values.hpp"
#include "util/arrays/real_kinds.hpp"

namespace vardolin {

// The week layout as the weekly results read it.
struct Ukeresultatoppsett {
  std::int32_t nper = 0;          // load periods of the week
  bool sekvensiell = false;       // the week has sequential time resolution
  std::int32_t nseq = 0;          // sequential periods of the week
  std::int32_t c = 1;             // column of the week's first sequential period in the per-module record
  std::span<const std::int32_t> timer;        // hours of each sequential period
  std::span<const std::int32_t> periodekart;  // load period of each sequential period
};

// The per-module result record's arrays over the sequential horizon, each
// `nmod` rows per column (column-major), and its per-period arrays.
struct Detaljvisning {
  std::span<real4> P, Q, B, Sp;   // receive production, discharge, bypass and spill
  std::span<real4> ekstra1;       // further per-module array cleared before the week's first column
  std::span<real4> ekstra2;       // further per-module array cleared up to and with that column
  std::span<real4> Eprod, U, Ep, Es;
};

// What BeregnUkeresultat writes (and, for the two per-scenario values, reads).
struct Ukeresultat {
  Resultattabell<real4> Q, P, B;  // (module, load period)
  std::span<real4> Sp;            // per module: spill of the week
  std::span<real4> Vend;          // per module: end volume
  std::span<real4> pris;          // per load period
  std::span<real4> Eprod, U, Ep, Es, Eb;  // per load period
  real4 ubalanse = 0.0F;          // in: the previous week's imbalance; out: this week's
  real4 lagret_energi = 0.0F;     // in: stored energy after the previous week; out: this week's
  real4 produksjonsenergi = 0.0F;
  real4 flomenergi = 0.0F;
  real4 tilsigsenergi = 0.0F;
  real4 midlere_vannverdi = 0.0F;
  real4 ekstra = 0.0F;            // the week scalar stored next to the inflow energy: set to 0
  std::span<real8> hd;            // per module: head terms (head mode 1 or less)
};

// Stored energy (GWh) below which the week's mean water value is 0.
inline constexpr real4 kMinsteLagretEnergi = 1e-6F;

// Statuses.
inline constexpr int kUkeOk = 0;
inline constexpr int kUkeForKort = 1;  // a list is too short for the counts; nothing written

// BeregnUkeresultat ("compute week result"). `inn` describes the solve: its
// time steps (steg, pris, last) are the load periods of a week on load
// periods and the sequential periods of a sequential week; np and the spill
// count are set here. `last` (the load of each time step, at least
// max(nseq, nper) entries) is raised by the previous imbalance times each
// step's share when PQVALG is on, and in a sequential week it is carried to
// the load periods (entries 1..nper). A week on load periods computes the
// period values straight into `ut`; a sequential week clears the record's
// columns before c (when c > 1), computes into its columns c..c + nseq - 1
// and carries them to the load periods: sums for energies, market, pumping,
// discharge and bypass; hour-weighted means for price and production (0 for
// a load period of less than one hour). Then the week figures: end volumes,
// production energy, bypass energy per period (energy lost to the bypass
// receiver), spill energy, stored energy, inflow energy = spill + production
// + bypass + new stored - previous stored - pumping energy, and the mean
// water value -(sum Vend x water value) / stored energy, 0 when the stored
// energy is 0. Returns kUkeOk, or kUkeForKort (nothing written) when a list
// is shorter than the counts need.
[[nodiscard]] int BeregnUkeresultat(const Periodeinndata& inn, const Ukeresultatoppsett& oppsett,
                                    std::span<real4> last, Detaljvisning detalj, Periodearbeid& arbeid,
                                    Ukeresultat& ut);

}  // namespace vardolin
