// Konvergensmaal: how much the reservoir trajectories of the latest forward
// pass moved against those of the pass before. Four single-precision
// measures, each with the place of its largest change:
//   M1 the largest weighted change of one week of one trajectory (the value
//      the stop rule tests), M2 the largest change of the mean of a single
//      reservoir, M3 the largest change of the weighted total reservoir of
//      one week of one trajectory, M4 the largest change of the mean weighted
//      total reservoir. All are fractions (not per cent).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "util/arrays/parray.hpp"

namespace vardolin {

// What the measure reads (Norwegian names kept for the model's fields).
struct Konvergensdata {
  std::int32_t Iter = 0;       // iteration number, for the print only
  std::int32_t W = 0;          // weeks of the cut period
  std::int32_t N = 0;          // reservoirs of the measure (the first N state rows)
  std::int32_t T = 0;          // scenarios
  std::int32_t S = 0;          // price scenarios per scenario
  std::int32_t ForsteUke = 1;  // absolute week of week index 1
  const PArray<double, 4>* magvol = nullptr;        // (V, T, S, 0..W): current trajectories
  const PArray<float, 4>* ForrigeMagvol = nullptr;  // (N, T, S, 1..W): previous trajectories
  std::span<const float> Magasinvekt;               // (N) weight v(i)
  std::span<const std::int32_t> Maalmagasin;        // (N) module number of reservoir i (print only)
  std::span<const float> Magasinkapasitet;          // (N) capacity c(i)
  float VektetKapasitet = 0.0f;                     // D = sum of c(i) v(i)
};

// Error code of trajectories or reservoir lists that do not hold what the
// counts of the measure ask for.
inline constexpr std::int32_t kFeilKonvergensdata = 100;

// The four maxima and their places (week, scenario, price scenario, module);
// status 0, or kFeilKonvergensdata when the measure could not be taken.
struct Konvergensresultat {
  std::array<float, 4> maal{};
  std::array<std::array<std::int32_t, 4>, 4> sted{};
  std::int32_t status = 0;
};

// Names of the four measures as printed (20 characters, cut or padded).
extern const std::array<const char*, 4> kKonvergensnavn;

// Computes the four measures in single precision, over weeks (outermost),
// price scenarios, then scenarios; on ties the first candidate keeps the
// place. Sets VektetMagEndring (M1) and EndringSummagasin (M3); both are 0
// when no candidate is formed (T, S or W of 0; with N of 0 every change is
// 0). A missing trajectory array, or arrays and reservoir lists that do not
// cover the counts (N rows from 1, T scenarios, S price scenarios, weeks
// 1..W), give status kFeilKonvergensdata with an error naming what is
// missing, and every measure 0. A weighted capacity D of 0 or below leaves
// every measure 0 and adds warning 100 (the stop rule then stops at its
// first test). A reservoir of capacity 0 or below adds nothing to the
// single-reservoir mean measure. Prints nothing.
Konvergensresultat BeregnKonvergensmaal(const Konvergensdata& d, float& VektetMagEndring, float& EndringSummagasin);

// The five print lines of one result: the heading over the place columns and
// one line per measure, M1 to M4.
std::vector<std::string> konvergens_linjer(std::int32_t iter, const Konvergensresultat& r);

// BeregnKonvergensmaal, then the master prints konvergens_linjer on
// standard output. Returns the result for callers that want the places.
Konvergensresultat Konvergensmaal(const Konvergensdata& d, float& VektetMagEndring, float& EndringSummagasin);

}  // namespace vardolin
