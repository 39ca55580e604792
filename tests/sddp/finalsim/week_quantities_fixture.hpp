// The week quantities of one week with two load periods (h = 0.25, 0.75),
// shared by the final-simulation and the end-of-pass detail tests; every
// product and quotient of these values is exact in single precision.
#pragma once

#include <vector>

#include "sddp/finalsim/week_output.hpp"

namespace vardolin::test {

struct Uke2 {
  std::vector<float> h{0.25f, 0.75f}, pris{30.0f, 20.0f}, periodeflom{1.0f, 3.0f}, fast{5.0f, 6.0f},
      brutto{50.0f, 70.0f}, pumpe{2.0f, 4.0f}, pe{7.0f, 9.0f}, pumpet{1.5f, 3.5f};

  // The week's quantities viewing the lists above (water value 12,
  // reservoir 500, flood 8, release 40, regulated 100, unregulated 20).
  Ukemengder u() const {
    Ukemengder m;
    m.nper = 2;
    m.h = h;
    m.pris = pris;
    m.vannverdi = 12.0f;
    m.magasin = 500.0f;
    m.flom = 8.0f;
    m.tapping = 40.0f;
    m.regulerbart = 100.0f;
    m.uregulerbart = 20.0f;
    m.periodeflom = periodeflom;
    m.fastkraft = fast;
    m.brutto = brutto;
    m.pumpeforbruk = pumpe;
    m.priselastisk = pe;
    m.pumpet = pumpet;
    return m;
  }
};

}  // namespace vardolin::test
