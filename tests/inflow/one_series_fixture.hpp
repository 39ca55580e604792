// A one-series inflow model held in the global inflow-model record, for the
// tests that run real stages or whole SDDP steps over a small watercourse.
#pragma once

#include <cstdint>

#include "inflow/model/inflow_model.hpp"

namespace vardolin::test {

// Resets the inflow model and sets it up as one series over 52 weekly
// intervals of one season for `nmod` modules: standard deviation 2 and
// mean `middel` in every week, `stoynivaa` noise levels, inflow states of
// `aar` years over weeks 0..52, one noise vector and the series weight 1.
// The lag coefficients, the noise probabilities and alternatives and the
// states are allocated with zeros for the caller to fill. Returns the model.
inline Tilsigsmodelldata& en_serie_tilsigsmodell(std::int32_t stoynivaa, double middel, std::int32_t aar,
                                                 std::int32_t nmod) {
  reset_tilsigsmodell();
  Tilsigsmodelldata& m = Tilsigsmodell();
  m.NSER = 1;
  m.NSERALLE = 1;
  m.NINTV = 52;
  m.NSESONG = 1;
  m.NSTOY = stoynivaa;
  m.NTILS = 1;
  m.NMOD = nmod;
  m.Sesongslutt.allocate_bounds({0}, {1});
  m.Sesongslutt(1) = 52;
  m.UkeStavv.allocate_extents({52, 1});
  m.UkeMiddel.allocate_extents({52, 1});
  for (int w = 1; w <= 52; ++w) {
    m.UkeStavv(w, 1) = 2.0;
    m.UkeMiddel(w, 1) = middel;
  }
  m.Laggkoeffisienter.allocate_extents({11, 1});
  m.StoySannsynlighet.allocate_extents({stoynivaa, 1});
  m.StoyAlternativ.allocate_extents({stoynivaa, 1, 1});
  m.Tilsigstilstand.allocate_bounds({1, 1, 0}, {1, aar, 52});
  m.Stoyvektor.allocate_extents({1});
  m.Ukestoy.allocate_extents({stoynivaa, 1});
  m.Tilsigsvekt.allocate_extents({1, 1});
  m.Tilsigsvekt(1, 1) = 1.0;
  return m;
}

}  // namespace vardolin::test
