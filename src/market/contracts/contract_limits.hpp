// Weekly limits of the flexible (type-3) contracts of an area: the area's
// weekly limit set (`Ukegrenser`), the contract-volume record and
// `BeregnAvtalegrenser`, which adds each period's unused volume to a working
// copy of the base set and records the volume of every start week.
#pragma once

#include "market/objects/market_objects.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vardolin {

// Ukegrenser: an area's weekly limit set over its N weeks. Ovre and Nedre
// hold weeks 0..N (element w is week w), Ukemaks weeks 1..N (element w - 1
// is week w). Fjerde is the fourth component, which a working set views in
// the base set instead of copying (owns nothing).
struct Ukegrenser {
  std::vector<float> Ovre;      // upper limit, GWh
  std::vector<float> Nedre;     // lower limit, GWh
  std::vector<float> Ukemaks;   // weekly maximum, GWh
  std::span<const float> Fjerde;
};

// Avtalevolum: the area's contract-volume record. When Gitt is true, Steg
// holds (count, start weeks in the order first met, volume of each).
struct Avtalevolum {
  bool Gitt = false;
  std::unique_ptr<Trinnserie> Steg;
};

// The references of an area to its limit sets: the base set built from the
// area data, the working set owned here, and the set the rest of the model
// uses (the base or the working set).
struct Avtalegrensesett {
  const Ukegrenser* Basis = nullptr;
  std::unique_ptr<Ukegrenser> Arbeid;
  const Ukegrenser* Gjeldende = nullptr;
};

// Makes the working set a copy of the base set (whose arrays must have the
// sizes N + 1, N + 1 and N), points the current set at it, and adds, for
// every period of every type-3 contract in list order, its lower limit,
// upper limit and weekly maximum; the volume each period can take up is
// summed per start week into `volum` (start weeks of 0 or less are not
// recorded). A period whose volume exceeds its capacity by at most one
// week's energy gets its power raised (in the contract) so that it can
// deliver the volume. `antall_omraader` does not change the result.
// Returns 1 after the box and message 4000 when a period's volume exceeds
// what its power can deliver by more than one week's energy, or after
// message 4110 when more than N distinct start weeks occur; limits added
// before stay in the working set and `volum` is untouched then. Returns 1
// without a message when the base set is missing or its arrays are short.
// Otherwise 0; `volum` is left alone when no start week was recorded.
[[nodiscard]] int BeregnAvtalegrenser(std::int32_t antall_omraader, std::int32_t N, std::span<Avtale> avtaler,
                                      Avtalegrensesett& sett, Avtalevolum& volum);

}  // namespace vardolin
