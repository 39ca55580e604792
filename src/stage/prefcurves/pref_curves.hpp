// The preference-curve set of the market data and its compaction
// (`FinnModulkobling`): steps without quantity dropped, neighbouring steps
// of one price and direction merged, and every curve of every group padded
// to the same number of positive and negative steps.
#pragma once

#include <cstdint>
#include <vector>

#include "util/arrays/real_kinds.hpp"

namespace vardolin {

// Preference-curve set (Norwegian: preference-curve set): per step s, curve
// c and group g two price keys and two quantities, and per curve and group
// K key-step indices. `Plasser` is the room per curve and group (at least
// S); the compaction widens it when the padded length needs more.
struct Preferansekurvesett {
  std::int32_t S = 0;  // step capacity per curve and group
  std::int32_t G = 0;  // groups
  std::int32_t C = 0;  // curves
  std::int32_t K = 0;  // key steps per curve and group
  std::int32_t Plasser = 0;
  std::vector<real4> P1, P2, Q1, Q2;       // Plasser x C x G (step fastest)
  std::vector<std::int32_t> Nokkelsteg;   // K x C x G

  // Gives the set room for S steps (P and Q zero, key indices 0).
  void alloker(std::int32_t s, std::int32_t c, std::int32_t g, std::int32_t k);
  std::size_t pos(std::int32_t s, std::int32_t c, std::int32_t g) const {
    return static_cast<std::size_t>(s - 1) +
           static_cast<std::size_t>(Plasser) * (static_cast<std::size_t>(c - 1) + static_cast<std::size_t>(C) * static_cast<std::size_t>(g - 1));
  }
  std::int32_t& nokkel(std::int32_t k, std::int32_t c, std::int32_t g) {
    return Nokkelsteg[static_cast<std::size_t>(k - 1) +
                      static_cast<std::size_t>(K) * (static_cast<std::size_t>(c - 1) + static_cast<std::size_t>(C) * static_cast<std::size_t>(g - 1))];
  }
};

// Compacts and pads the set in place. `antall` receives the compacted step
// count of each curve and group (curve c, group g at (g - 1) x C + c - 1)
// and T the padded length of every curve and group. The step arrays are
// widened (keeping every step in place) when T exceeds their room, so the
// padding never writes past them. Never fails.
void FinnModulkobling(Preferansekurvesett& sett, std::vector<std::int32_t>& antall, std::int32_t& T);

}  // namespace vardolin
