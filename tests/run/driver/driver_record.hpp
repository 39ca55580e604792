// A run driver's record over its own arguments, for tests that fill the
// driver's records by hand: the flags, statuses, watercourse name, control
// file, hand-over record, rate and start time the record refers to; and
// the run's stage load-period set built as step 40 builds it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "price/periods/load_periods.hpp"
#include "price/stages/stage_periods.hpp"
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

// Step 40 on a load-period definition whose every day lays its hours out
// as `dogn` (hour h of the day in load period dogn[h - 1]), with the SDDP
// parameters and the run control as they are and the run's first week
// from the total period (1 without one), starting on weekday `startdag`:
// a fresh stage load-period set in `d.Prisavsnittsett`, the data set's
// load periods in `d.Lastperioder`. Returns ByggPrisavsnittTyper's status.
inline int bygg_prisavsnitt(Driverdata& d, const std::vector<std::int32_t>& dogn, std::int32_t startdag = 1) {
  Prisavsnitt def;
  def.TIMDOGN.allocate_extents({24, 7});
  for (std::int32_t dag = 1; dag <= 7; ++dag)
    for (std::int32_t h = 1; h <= 24; ++h) def.TIMDOGN(h, dag) = dogn[static_cast<std::size_t>(h - 1)];
  TellAkkPrisavsnitt(def);
  d.Lastperioder = def.NPENM;
  *d.Prisavsnittsett = StegPrisavsnitt{};
  d.Prisavsnittsett->StartUkedag = startdag;
  const std::int32_t forste = d.Kjorekontroll.Totalperiode ? d.Kjorekontroll.Totalperiode->forste : 1;
  return ByggPrisavsnittTyper(def, forste, *d.Prisavsnittsett, d.Kjorekontroll);
}

// The hours of a day in one load period, or in two of 12 hours each.
inline std::vector<std::int32_t> en_periode() { return std::vector<std::int32_t>(24, 1); }
inline std::vector<std::int32_t> to_perioder() {
  std::vector<std::int32_t> v(24, 1);
  for (std::size_t h = 12; h < 24; ++h) v[h] = 2;
  return v;
}

}  // namespace vardolin::test
