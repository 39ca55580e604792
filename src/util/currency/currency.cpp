// read_currency and the weekly discount factors.
#include "util/currency/currency.hpp"

#include <cmath>
#include <vector>

#include "util/files/files.hpp"
#include "util/text/fixed_text.hpp"
#include "util/tokens/tokens.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {

// Keeps the run's currency unit in one process-wide record and computes weekly discount factors,
// which do not use that record. Loading resets the record, reads up to three text lines into local
// copies that start as defaults, derives the price scale and price unit from them, and stores the
// results before trying the fourth line. Readers of the record see plain defaults until loading
// has run. Both discount functions share one double-precision calculation, and the
// single-precision one converts its results only at the end.
ValutaenhetRecord Valutaenhet;

namespace {

// Positions 1-3 of a prepared line, ";" read as blank, padded to 3.
std::string first_three(const std::string& line) {
  // Cut to three positions before the semicolons are replaced, so "kr;x" becomes "kr ".
  std::string name = fixed_width(line, 3);
  semicolons_to_blanks(name, 3);
  return name;
}

std::string without_trailing_blanks(const std::string& text) { return std::string(trimmed(text)); }

// The 3-character text right-adjusted in its 3 positions.
std::string right_adjusted(std::string text3) {
  text3.resize(3, ' ');
  RIGHT_ADJUST(text3);
  return text3;
}

}  // namespace

void reset_currency() { Valutaenhet = ValutaenhetRecord{}; }

void read_currency(std::string_view currency_path) {
  // Reset first, so a second call whose file cannot be opened leaves the defaults and not the
  // previous currency.
  Valutaenhet = ValutaenhetRecord{};
  std::string directory(currency_path.substr(0, static_cast<std::size_t>(TRIMLEN(currency_path))));
  // The comparison is case-sensitive: "Locale" would be used as a directory name.
  if (directory == "locale") directory.clear();
  const int unit = FREE_UNIT();
  std::string name = "currency";
  BUILD_FILENAME(name, directory, "txt");
  if (opeseq(unit, name, "OLD", "READ") != 0) return;

  // Start from the defaults in their 3-character forms.
  std::string currency = "kr ";
  std::string sub_unit = "|re";
  std::string energy_unit = "kWh";
  std::string line;
  int eof = 0;
  int lines_read = 0;
  // The targets are in file order; at the end of the file the loop stops and the remaining texts
  // keep their defaults.
  for (std::string* target : {&currency, &sub_unit, &energy_unit}) {
    TOKEN_READ_LINE(unit, line, eof);
    if (eof != 0) break;
    *target = first_three(line);
    ++lines_read;
  }
  // Only a copy is upper-cased, so the stored energy unit keeps the spelling of the file.
  std::string upper = energy_unit;
  UPCASE(upper);
  std::string price_unit;
  if (upper == "KWH") {
    Valutaenhet.price_scale = 1;
    price_unit = right_adjusted(sub_unit) + "/kWh";
  } else {
    Valutaenhet.price_scale = 10;
    price_unit = right_adjusted(currency) + "/MWh";
  }
  Valutaenhet.currency = without_trailing_blanks(currency);
  Valutaenhet.sub_unit = without_trailing_blanks(sub_unit);
  Valutaenhet.energy_unit = without_trailing_blanks(energy_unit);
  // Only trailing blanks go: "kr " with an energy unit of MWh gives " kr/MWh", leading blank
  // included.
  Valutaenhet.price_unit = without_trailing_blanks(price_unit);
  Valutaenhet.currency_right = without_trailing_blanks(right_adjusted(currency));

  // A file that ends early keeps the defaults of what it lacks without a
  // word; a line 4 that is there but holds no number is worth a warning.
  bool bad_value = false;
  if (lines_read == 3) {
    TOKEN_READ_LINE(unit, line, eof);
    if (eof == 0) {
      int status = 0;
      const float value = TOKEN_NEXT_REAL(line, &status);
      if (status == 0) Valutaenhet.value = value;
      else bad_value = true;
    }
  }
  (void)CLOSE_UNIT(unit);
  if (bad_value) {
    trace_add_warning(100, "currency file " + name + " has no number in the first field of line 4; default kept");
  }
}

namespace {

double weekly_factor(float rate) {
  // Single precision here is part of the result; forming these two in double would shift the last
  // digits of the factors. The rate must be above -100, or the base of the power is no longer
  // positive and finite.
  const float x = rate * 0.01F;
  const float e = 1.0F / 52.0F;
  return std::pow(1.0 / (1.0 + static_cast<double>(x)), static_cast<double>(e));
}

template <class T>
void fill_factors(int N, int start_week, double d, std::span<T> table) {
  for (int k = 0; k <= N; ++k) table[static_cast<std::size_t>(k)] = T(1);
  double factor = 1.0;
  // With N = 4 and a start week of 3 the table is 1, 1, 1, d, d^2. A negative start still
  // multiplies for the weeks before entry 0, so a start of -1 puts d^2 in entry 0. A start beyond
  // N leaves only ones.
  for (int k = start_week; k <= N; ++k) {
    factor *= d;
    if (k >= 0) table[static_cast<std::size_t>(k)] = static_cast<T>(factor);
  }
}

}  // namespace

int weekly_discount_factors(int N, int start_week, float rate, std::span<double> table, double& weekly) {
  // The sign test comes first because a negative N cast to size_t would turn into a huge size.
  if (N < 0 || table.size() < static_cast<std::size_t>(N) + 1) return 1;
  const double d = weekly_factor(rate);
  fill_factors(N, start_week, d, table);
  weekly = d;
  return 0;
}

int weekly_discount_factors_r4(int N, int start_week, float rate, std::span<float> table, float& weekly) {
  if (N < 0 || table.size() < static_cast<std::size_t>(N) + 1) return 1;
  // Sized N + 1 after the same check as in the double version, so that call cannot return 1 and
  // its status can be dropped.
  std::vector<double> work(static_cast<std::size_t>(N) + 1);
  double d = 0.0;
  (void)weekly_discount_factors(N, start_week, rate, work, d);
  for (int k = 0; k <= N; ++k) table[static_cast<std::size_t>(k)] = static_cast<float>(work[static_cast<std::size_t>(k)]);
  weekly = static_cast<float>(d);
  return 0;
}

}  // namespace vardolin
