// A run driver's record over its own arguments, for tests that fill the
// driver's records by hand: the flags, statuses, watercourse name, control
// file, hand-over record, rate and start time the record refers to.
#pragma once

#include <cstdint>
#include <string>

#include "run/driver/run_driver.hpp"

namespace vardolin::test {

// Flags and statuses 0, the watercourse "DEMO", an empty control-file
// record and hand-over record, the rate 4 (or the one given) and the start
// time 0; `d` refers to them.
struct Driverpost {
  std::int32_t flagg = 0, kjorestatus = 0, stoppstatus = 0;
  std::string navn = "DEMO";
  Styrefilpost styrefil{};
  TranVerdierRecord overlevering{};
  float rente = 4.0F;
  double starttid = 0.0;
  KjorModellArgumenter a{flagg, navn, styrefil, overlevering, rente, starttid, kjorestatus, stoppstatus};
  Driverdata d{a};

  Driverpost() = default;
  explicit Driverpost(float r) : rente(r) {}
  Driverpost(const Driverpost&) = delete;
  Driverpost& operator=(const Driverpost&) = delete;
};

}  // namespace vardolin::test
