// Currency unit of the run (Valutaenhet, from the file currency.txt) and the
// weekly discount factors.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// Currency unit of the run. Texts are kept without trailing blanks; leading
// blanks belong to the text (the right-adjusted forms).
struct ValutaenhetRecord {
  float value = 70.0F;                // number on the file's fourth line
  std::int32_t price_scale = 1;       // 1: sub-unit per kWh; 10: currency per MWh
  std::string currency = "kr";        // 3 characters
  std::string sub_unit = "|re";       // 3 characters (7-bit form of the letter)
  std::string price_unit = "|re/kWh"; // 7 characters
  std::string energy_unit = "kWh";    // 3 characters
  std::string currency_right = " kr"; // the currency right-adjusted in 3
};

// The record of the process. Owner: read_currency fills it once at start;
// everything else only reads it.
extern ValutaenhetRecord Valutaenhet;

// Fills Valutaenhet from "currency.txt" in the directory `currency_path`
// (the KWO_CURRENCY_PATH setting; blank or "locale" = the working directory).
// Lines that are blank or begin with "#" are skipped; of the others, line 1
// gives the currency, 2 the sub-unit, 3 the energy unit (positions 1-3, ";"
// read as blank) and 4 the value (first field). An energy unit of kWh (any
// case) gives price scale 1 and the price unit sub-unit/kWh; anything else
// scale 10 and currency/MWh. A missing file keeps the defaults silently, and
// so does a file that ends before line 4 for what it lacks. A line 4 that is
// no number keeps the default value and adds warning 100 naming the file.
void read_currency(std::string_view currency_path);

// Weekly discount factors: entries 0..N of `table` (size at least N+1) are
// 1; from the start week on, entry k = d^(k - start + 1), with
// d = 1 / (1 + rate/100)^(1/52) (0.01 and 1/52 formed in single precision).
// weekly = d. Status 0, or 1 (nothing written) when the table is too short
// or N is negative.
[[nodiscard]] int weekly_discount_factors(int N, int start_week, float rate, std::span<double> table,
                                          double& weekly);
// The same, computed in double precision and delivered in single precision.
[[nodiscard]] int weekly_discount_factors_r4(int N, int start_week, float rate, std::span<float> table,
                                             float& weekly);

// Tests: back to the defaults.
void reset_currency();

}  // namespace vardolin
