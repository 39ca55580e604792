// Bridges from the in-memory texts of the console and terminal input to the
// fixed-field routines of util/text, the console decision of util/console and
// the date of util/clock (see shared_adapters.hpp).
#include "util/screen/shared_adapters.hpp"

#include <span>

#include "util/clock/today.hpp"
#include "util/console/console_mode.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin::console_adapters {

int trimlen(std::string_view text) { return TRIMLEN(text); }

std::string_view trimmed(std::string_view text) { return text.substr(0, static_cast<std::size_t>(TRIMLEN(text))); }

unsigned char upcase_char(unsigned char c) {
  char one = static_cast<char>(c);
  UPCASE(std::span<char>(&one, 1));
  return static_cast<unsigned char>(one);
}

void upcase(std::string& text) { UPCASE(std::span<char>(text.data(), text.size())); }

void codepage_letters(std::string& text, int mode) {
  int length = 0;
  CODEPAGE_LETTERS(std::span<char>(text.data(), text.size()), mode, length);
}

bool read_number_prefix(int kind, std::string_view text, int& ivalue, float& rvalue, int& used) {
  std::string field(text);  // READ_NUMBER_PREFIX left-adjusts its field in place
  int ok = 0;
  int length = 0;
  std::int32_t iv = 0;
  READ_NUMBER_PREFIX(kind, ok, std::span<char>(field.data(), field.size()), length, iv, rvalue, used);
  ivalue = iv;
  return ok == 1;
}

ConsoleDecision console_mode() {
  const vardolin::ConsoleDecision& d = console_decision();
  return {d.line_read_mode, d.batch};
}

std::array<int, 7> today() {
  DateTimeRecord r{};
  TODAY(r);
  return {r[0], r[1], r[2], r[3], r[4], r[5], r[6]};
}

}  // namespace vardolin::console_adapters
