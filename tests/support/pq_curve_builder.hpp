// A station PQ curve built from its points, for the tests of the curve
// routines (restrictions and hydro).
#pragma once

#include <cstdint>
#include <vector>

#include "restrictions/curves/pq_curves.hpp"

namespace vardolin::test {

// A station curve of the given points (production, discharge), best point
// and maximum production.
inline PQKurve pq_curve(const std::vector<float>& mw, const std::vector<float>& m3s, std::int32_t best = 1,
                        float pmax = 0.0f) {
  PQKurve k;
  k.nPkt = static_cast<std::int32_t>(mw.size());
  AllokerPQPunkter(k, k.nPkt);
  for (std::int32_t i = 1; i <= k.nPkt; ++i) {
    k.MW(i) = mw[static_cast<std::size_t>(i - 1)];
    k.M3s(i) = m3s[static_cast<std::size_t>(i - 1)];
  }
  k.iBest = best;
  k.PMax = pmax;
  return k;
}

}  // namespace vardolin::test
