// The price series loaded in the price-series tool and its reading from an
// ASCII price file through the price-file readers the model also uses.
#pragma once

#include "price/pricefile/price_file.hpp"
#include "price/pricefile/separators.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// Work limits of the tool.
inline constexpr std::int32_t kSkarvelMaxWeeks = 1309;
inline constexpr std::int32_t kSkarvelMaxPeriods = 168;
inline constexpr std::int32_t kSkarvelMaxYears = 650;
inline constexpr std::int32_t kSkarvelMaxScenarios = 16;

// The loaded series.
struct SkarvelPrisrekke {
  std::int32_t forste_verdi = 0;  // first value of the head's variable line (counter lines)
  bool SERIE = false;             // serial simulation
  std::int32_t NUKE = 0;          // weeks in the data period
  std::int32_t NSIM = 0;          // years
  std::int32_t NPENM = 0;         // load periods of the week
  std::int32_t NSCEN = 1;         // scenarios per year
  std::int32_t JSTART = 0;        // first week
  std::int32_t JSLUTT = 0;        // last week
  std::int32_t STARTAAR = 0;      // first inflow year
  std::vector<std::int32_t> HIST;    // NSIM years
  std::vector<std::int32_t> NTIMEN;  // NPENM hours
  std::vector<float> PSANN;          // NSCEN probabilities (kept when the file has none)
  // P(load period, week, scenario-year): 1..NPENM, JSTART..JSLUTT,
  // 1..NSCEN*NSIM; scenario-year (j-1)*NSCEN + i holds scenario i of year j.
  PArray<float, 3> Priser;
};

// Reads an open ASCII price file (unit) into `prices`: head lines, counter
// part, the column-header line (discarded), then per year, scenario and load
// period one data line. first_value receives the head's first variable
// value, head and counters what was read, first_week and first_year the
// rounded values (1,1) and (2,1). Returns 0, or non-zero after a report:
// a reader's failure, an unreadable column-header line (message 4011), or
// counts the tool cannot hold (weeks outside 1..1309 or last < first, more
// week columns than first..last weeks, 1..168 load periods, 1..650 years,
// 16 scenarios), or a data line whose year or load period is not the one
// expected at its place (message 4011).
[[nodiscard]] int LesPrisrekkefil(int unit, std::string_view file_name, std::int32_t& first_value, PrisfilHode& head,
                                  PrisfilTellere& counters, PArray<float, 3>& prices, std::int32_t& first_week,
                                  std::int32_t& first_year);

// Copies the head and counter values into the series fields (the counts
// were checked by LesPrisrekkefil).
void SettPrisrekkehode(const PrisfilHode& head, const PrisfilTellere& counters, SkarvelPrisrekke& series);

// Operation codes of the series routines.
inline constexpr int kSerieLest = 490;
inline constexpr int kSerieIkkeLest = 300;

// Reads the ASCII series `name` (the extension "pri" added to a name
// without one, unless `name_as_given`: the run without dialog opens the
// name of its start file unchanged) into `series`; the file is opened
// read-only and closed on every return. With `summary` the counts of the
// series read are printed. A data line with fewer week values than the
// file's weeks keeps the previous line's values for the rest, one with more
// is read up to its weeks, each with a warning naming the file and the
// line. Returns 490 on success, 300 when the file cannot be opened or read
// (reported).
[[nodiscard]] int LesAsciiPrisrekke(std::string_view name, SkarvelPrisrekke& series, bool summary = true,
                                    bool name_as_given = false);

// The name completed with the default extension "pri" when it has none.
std::string MedPrisEndelse(std::string_view name);

}  // namespace vardolin
