// The residual volume of a contract's current period at the run's first week
// (by weekly profile for types 1 and 2, by weeks for type 3, by delivery in
// the dearest load periods for type 5) with the bounds a given value must
// keep, and the pass over all contracts of an area that applies it.
#pragma once

#include "market/objects/market_objects.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace vardolin {

// Last week a type-5 delivery window may reach.
inline constexpr std::int32_t kRestvolumSisteUke = 1309;
// Energy in GWh of one MW over one week.
inline constexpr float kGWhPerMWUke = 0.168F;

// The weekly profile lookup handed in by the area side (the profile
// archives live above this library). Asked for the profile `navn` with 52
// values per year over `aar` years, it fills `verdier` (52 per year, year
// after year) and reports the resolution and years the archive holds.
// Returns 0, or the archive's failure status.
using Ukeprofiloppslag = std::function<int(std::string_view navn, std::int32_t aar, std::int32_t& opplosning,
                                           std::int32_t& aar_funnet, std::vector<float>& verdier)>;

// What the computation needs besides the contract: load periods of the week
// (nL and the hours of each), the area's weeks U, the run's first week F,
// the weekly profile lookup, and the area's price series: first week J,
// last week L and its prices by (load period, week), weeks from 1.
struct Restvolumgrunnlag {
  std::int32_t lastperioder = 0;
  std::span<const std::int32_t> timer;
  std::int32_t uker = 0;
  std::int32_t forste_uke = 0;
  Ukeprofiloppslag ukeprofil;
  std::int32_t prisstart = 0;
  std::int32_t prisslutt = 0;
  const PArray<float, 2>* priser = nullptr;
};

// Residual volume R of period `periode` of `avtale` at the first week, with
// its lower and upper bound. R keeps its incoming value for the types 4, 6
// and 7, for types 1 and 2 whose period has no profile weight, and when the
// weekly profile has another resolution or length; a contract of mode "aut"
// then takes R as its residual volume. Types 1 and 2 without a profile name
// weigh every week alike. Returns 0; the lookup's status when it fails; 1
// with a message when the period is empty of weeks for type 3 or 5, or
// when the load-period hours add up to nothing for type 5 (no value is then
// set).
[[nodiscard]] int BeregnRestvolum(std::int32_t periode, const Restvolumgrunnlag& grunnlag, Avtale& avtale, float& R,
                                  float& Rmin, float& Rmax);

// The residual-volume pass of the market reader over the contracts of an
// area: for every contract with a number above 0 whose current period p is
// one of its periods, the residual volume V and its bounds B (lower) and A
// (upper) are computed (V carried from one contract to the next, 0.0 at the
// start). Mode "man" holds the given value within the bounds (for V > 0:
// A when above A, else the larger of B and it; for V <= 0: A when below A,
// else the smaller of B and it); any other mode takes V. Period p then
// starts at the first week and holds the residual volume. Stops at the
// first failing computation and returns its status; 0 otherwise.
[[nodiscard]] int BeregnRestvolumer(const Restvolumgrunnlag& grunnlag, std::span<Avtale> avtaler);

}  // namespace vardolin
