// A water-value function of one area with hand-worked values, shared by the
// end-value cut tests and the run hooks' end-value tests.
#pragma once

#include "stage/watervalue/water_value.hpp"

#include <cstdint>
#include <utility>

namespace vardolin::test {

// One area whose level is x1 + 0.5 x2 on 0..100, with marginal values 10,
// 8, 6, 5, 1 at 0, 25, .., 100 in column 1; its integrals there are 0,
// 225, 400, 537.5 and 612.5 (at level 50 the water is worth 400). Column j
// of `kolonner` holds j times column 1's values (a price level j times the
// first).
inline stage::Vannverdifunksjon en_omraade_vannverdier(std::int32_t kolonner) {
  stage::Vannverdifunksjon f;
  stage::Vannverditabell tab;
  tab.kolonner = kolonner;
  tab.punkter = 5;
  tab.A.allocate_extents({5, kolonner});
  tab.B.allocate_extents({5, kolonner});
  const double A[5] = {10, 8, 6, 5, 1}, I[5] = {0, 225, 400, 537.5, 612.5};
  for (std::int32_t i = 1; i <= 5; ++i) {
    for (std::int32_t j = 1; j <= kolonner; ++j) {
      tab.A(i, j) = j * A[i - 1];
      tab.B(i, j) = j * I[i - 1] / 100.0;
    }
  }
  f.tabeller.push_back(std::move(tab));
  stage::Vannverdiomraade a;
  a.tabell = 1;
  a.tabell2 = 1;
  a.nk = 2;
  a.indeks = {1, 2};
  a.koef = {1.0, 0.5};
  a.lo = 0.0;
  a.hi = 100.0;
  a.iLo = 1;
  a.iHi = 5;
  f.omraader.push_back(a);
  return f;
}

}  // namespace vardolin::test
