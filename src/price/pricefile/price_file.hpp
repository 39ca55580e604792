// Reader of the ASCII price file (extension "pri" or "csv"): four head
// lines, three to five counter lines, a column heading line and data lines
// of counters (historical year, load period and, with scenarios, scenario)
// followed by one price per week column. The file names its own column
// separator and decimal sign in its first line; head and counter lines are
// translated to "," and "." outside quotes, data lines everywhere.
//
// AapnePrisfil opens the file, reads everything before the data and checks
// the dimensions; LesPrisfilAar then reads the prices of one historical year
// and scenario, continuing from where the file stands and rewinding at most
// once. The caller closes the unit.
//
// Statuses: 0 success; 1 failure; 2 end of file (data line) or year not
// found (LesPrisfilAar); 4 a head line 4 that cannot be read or whose count
// differs from head line 3. Every failure prints a block on standard output
// and, unless said otherwise, writes a numbered message (4011, 4013, 4110,
// 4132) naming the file.
#pragma once

#include "price/pricefile/separators.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// Limits the model passes to the reader.
inline constexpr std::int32_t kPriceFileMaxYears = 3250;      // MSIM
inline constexpr std::int32_t kPriceFileMaxWeeks = 1309;      // MUKE
inline constexpr std::int32_t kPriceFileMaxPeriods = 168;     // MPENM
inline constexpr std::int32_t kPriceFileMaxScenarios = 16;    // MSCEN
// Sizes of the reader's own work areas.
inline constexpr int kPriceFileMaxHeadItems = 10;      // texts of head lines 2-3, values of line 4
inline constexpr int kPriceFileMaxCounterLines = 5;
inline constexpr int kPriceFileMaxCounterValues = kPriceFileMaxYears;  // values of one counter line
inline constexpr std::size_t kPriceFileHeadLength = 1000;
inline constexpr std::size_t kPriceFileCounterLength = 50000;
inline constexpr std::size_t kPriceFileDataLength = 50000;

// The head of the file as read.
struct PrisfilHode {
  SeparatorPair pair;                  // the file's column separator and decimal sign
  std::int32_t general_count = 0;      // head line 2
  std::array<std::string, kPriceFileMaxHeadItems> general{};
  std::int32_t variable_count = 0;     // head line 3 (m)
  std::array<std::string, kPriceFileMaxHeadItems> variables{};
  std::array<std::int32_t, kPriceFileMaxHeadItems> values{};  // head line 4: values 1..m
};

// The counter part as read: the count of each line and its values.
struct PrisfilTellere {
  std::array<std::int32_t, kPriceFileMaxCounterLines> counts{};
  std::array<std::vector<float>, kPriceFileMaxCounterLines> values;  // kPriceFileMaxCounterValues each
};

// What AapnePrisfil gives the price-series reader.
struct PrisfilInfo {
  SeparatorPair pair;           // the file's separators
  std::int32_t third_value = 0;  // head line 4, value 3 (passed on)
  bool SERIE = false;
  std::int32_t NSIM = 0, NPENM = 0, NSCEN = 0, JSTART = 0, JSLUTT = 0, STARTAAR = 0;
  std::vector<std::int32_t> hist;    // NSIM years
  std::vector<std::int32_t> Ntimen;  // NPENM hours
  std::vector<float> Psann;          // NSCEN probabilities (0 without a scenario line)
  int unit = 0;                      // the open file
};

// Opens the file read-only and reads its head, counter part and column
// heading line. Checks every count before it is stored: head texts and
// values (10), counter lines (3 to 5), values per counter line (3250),
// week columns (MUKE), NSIM (MSIM), NSCEN (MSCEN) and NPENM (1 to MPENM).
// On failure the unit is closed and info.unit is 0.
[[nodiscard]] int AapnePrisfil(std::int32_t MSIM, std::int32_t MUKE, std::int32_t MSCEN, std::int32_t MPENM,
                               std::string_view file_name, PrisfilInfo& info);

// Reads the prices of historical year `year` and scenario `scenario` into
// slice(k, i) = slice[(k-1) + (i-1)*NPENM] for load period k and week index
// i = first..min(weeks, MUKE). `scenario_count` is the number of scenarios
// the data lines carry (0: no scenario counter). Load periods must come in
// order 1..NPENM. A year not on the file gives 2, a scenario of the year
// that is missing gives 1.
[[nodiscard]] int LesPrisfilAar(int unit, std::string_view file_name, std::int32_t MUKE, std::int32_t MPENM,
                                SeparatorPair pair, std::int32_t NPENM, std::int32_t scenario_count,
                                std::int32_t scenario, std::int32_t first, std::int32_t weeks, std::int32_t year,
                                std::span<float> slice);

// The four head lines.
[[nodiscard]] int LesPrisfilHode(int unit, std::string_view file_name, PrisfilHode& head);

// `lines` counter lines (at most 5).
[[nodiscard]] int LesPrisfilTellerdel(int unit, std::string_view file_name, SeparatorPair pair, int lines,
                                      PrisfilTellere& counters);

// One data line with `width - 1` counters and up to `wanted` week values
// (a shorter line leaves the rest as they were). 0 read, 1 failure, 2 end
// of file.
[[nodiscard]] int LesPrisfilData(int unit, std::string_view file_name, int width, SeparatorPair pair, int wanted,
                                 std::span<std::int32_t> counters, std::span<float> values);

}  // namespace vardolin
