// A straight reservoir curve, shared by the module and coupled numerics
// tests.
#pragma once

#include "restrictions/curves/model_curves.hpp"

namespace vardolin::test {

// A linear reservoir curve of two points, from (0, h0) to (vol, h1).
inline Magasinkurve rett_kurve(float vol, float h0, float h1) {
  Magasinkurve k;
  k.nPkt = 2;
  k.Vol.allocate_extents({2});
  k.Kote.allocate_extents({2});
  k.Vol(1) = 0.0f;
  k.Vol(2) = vol;
  k.Kote(1) = h0;
  k.Kote(2) = h1;
  return k;
}

}  // namespace vardolin::test
