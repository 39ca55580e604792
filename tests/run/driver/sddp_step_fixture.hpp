// The SDDP step tests' run: one reservoir (module 101, capacity 60, start
// 30, release at most 25 a week) over six weeks of known prices 10, 30, 15,
// 40, 20, 35 and inflows 20, 5, 10, 0, 15, 5 with no end value, bound
// through KjorSDDPKoblet with the reports' module data. By hand: the 85
// units sell 25 in the weeks of 40, 35 and 30 and the last 10 at 20 (the
// reservoir never holds more than 55), so the optimum is -(25 x 40 + 25 x
// 35 + 25 x 30 + 10 x 20) = -2825, which the cost summary prints in
// hundreds as both bounds: -28.25. Shared by the one-process and the
// multi-process tests.
#pragma once

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../../sddp/loop/e2e_fixture.hpp"
#include "run/driver/sddp_step.hpp"

namespace vardolin::test {

inline constexpr double kSeksUkerOptimum = -28.25;

inline OneReservoirData seks_uker() {
  OneReservoirData d;
  d.uker = 6;
  d.forste_uke = 10;
  d.vmax = 60.0;
  d.qmax = 25.0;
  d.nivaapris = {10.0, 30.0, 15.0, 40.0, 20.0, 35.0};
  d.pris = d.nivaapris;
  d.tilsig = {20.0, 5.0, 10.0, 0.0, 15.0, 5.0};
  d.stoytilsig = d.tilsig;
  d.stoyvekt = {1.0};
  return d;
}

// The fixture's model and limits in the step's record, with the reports'
// module data (capacities per module number).
struct SeksUkersKjoring {
  EndeTilEnde e;
  SDDPKjoring k;
  std::vector<float> kapasitet = std::vector<float>(101, 0.0f);
  std::vector<std::string> navn{"Lake"};
  std::vector<float> energi{1.0f};
  PArray<std::int32_t, 2> ned;

  SeksUkersKjoring() : e(seks_uker(), 30.0, 40) {
    SDDPParametre.STAITER = 8;
    SDDPParametre.MINITER = 2;
    SDDPParametre.FKONV = 0.0f;
    k.Modell = e.m;
    k.Modell.Feilstatus = nullptr;  // the step's own status
    kapasitet[100] = 60.0f;
    k.Modell.Modulkapasitet = kapasitet;
    k.Laasesteg.Grenser = e.ld.Grenser;
    k.Laasesteg.Modulindeks = e.ld.Modulindeks;
    ned.allocate_extents({1, 3});
    k.Koblinger.Modulnavn = navn;
    k.Koblinger.Energiekvivalent = energi;
    k.Koblinger.Nedstrom = &ned;
    k.Koblinger.Omraadefil = "Elv";
  }
};

// The number after `merke` in `tekst` (NaN when absent).
inline double tall_etter(const std::string& tekst, const std::string& merke) {
  const std::size_t i = tekst.find(merke);
  if (i == std::string::npos) return std::nan("");
  std::istringstream in(tekst.substr(i + merke.size()));
  double x = std::nan("");
  in >> x;
  return x;
}

}  // namespace vardolin::test
