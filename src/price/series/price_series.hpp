// The exogenous price series of an area (`PrisRekke`): prices per load
// period, week, scenario and simulated year, read from the price archive
// "exogenous_prices.h5" (one group per series, named by the series name in
// upper case) or, when the archive or the group is missing, from the ASCII
// price file of that name; then the weekly means and load-period factors.
#pragma once

#include "util/arrays/parray.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// Name of the price archive in the working folder.
inline constexpr std::string_view kPriceArchive = "exogenous_prices.h5";

// One exogenous price series (Norwegian: price series). Arrays are 1-based,
// first index fastest. Not copyable (UkeM may view Prisavsn); movable.
struct PrisRekke {
  std::int32_t NSIM = 0;      // simulated (historical) years
  std::int32_t NPENM = 0;     // load periods per week
  std::int32_t NSCEN = 0;     // price scenarios per year
  std::int32_t JSTART = 0;    // first week with prices
  std::int32_t JSLUTT = 0;    // last week with prices
  std::int32_t STARTAAR = 0;  // start year (four digits after reading)
  bool SERIE = false;         // years simulated in series
  PArray<std::int32_t, 1> hist;    // historical year of each simulated year
  PArray<std::int32_t, 1> Ntimen;  // hours of each load period
  PArray<float, 1> Psann;          // scenario probabilities (only while reading)
  std::string Serienavn;           // the series name as the caller gave it
  PArray<float, 4> Val;            // (k, w, s, y) price
  PArray<float, 3> UkeV;           // (w, s, y) hour-weighted weekly mean
  PArray<float, 2> Prisavsn;       // (k, w) mean over all series
  PArray<float, 2> PUkeFakt;       // (k, w) load-period factor
  // Weekly mean over all series, weeks 1..JSLUTT: its own storage when
  // NPENM >= 2, a view of Prisavsn's single row when NPENM is 1.
  std::span<float> UkeM;
  PArray<float, 1> UkeM_storage;

  PrisRekke() = default;
  PrisRekke(const PrisRekke&) = delete;
  PrisRekke& operator=(const PrisRekke&) = delete;
  PrisRekke(PrisRekke&&) = default;
  PrisRekke& operator=(PrisRekke&&) = default;

  // UkeM(w), w = 1..JSLUTT.
  float ukem(std::int32_t w) const { return UkeM[static_cast<std::size_t>(w - 1)]; }
};

// Fills the record from the archive or the ASCII price file named
// `series_name`, adjusts the weeks of an archive series to `last_week`
// (each new week w repeats week w - 52) and derives the means and factors.
// `years` is the run's number of simulated years (0 from the market data).
// Returns 0, or the status of the step that failed; 1 also when the series
// holds no series (NSIM x NSCEN = 0), when its weeks do not lie in 1..JSLUTT
// (for an ASCII file also JSLUTT above 1309),
// or when the week adjustment would reach before the series' first week.
// Serienavn is set and STARTAAR made four-digit in every case.
[[nodiscard]] int LesPrisdata(std::int32_t last_week, std::int32_t years, std::string_view series_name,
                              PrisRekke& series);

// Reads the series' group of the archive (attributes, misc/HIST, misc/PSANN,
// the load periods of PRISAVSNITT.DATA and one member per year and
// scenario). 0 when the whole group was read; the reading layer's status for
// HIST, LesPrisavsnitt's status, or 1 for a member that cannot be read.
[[nodiscard]] int LesPrisdataH5(std::string_view series_name, PrisRekke& series);

// PUkeFakt, Prisavsn, UkeV and UkeM from NSIM, NPENM, NSCEN, JSTART, JSLUTT,
// Ntimen and Val, in single precision in a fixed order of summation; a week
// whose summed hour-weighted mean is below 0.01 gets factor 1.0.
void BeregnPrisfaktorer(PrisRekke& series);

}  // namespace vardolin
