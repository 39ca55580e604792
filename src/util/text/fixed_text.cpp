// Fixed-width text routines: blank rule, adjusting, letters, number fields.
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "util/format/format.hpp"

namespace vardolin {
namespace {

// Used length of a field given as a span.
int used_length(std::span<const char> t) {
  std::size_t n = t.size();
  while (n > 0 && static_cast<unsigned char>(t[n - 1]) <= 32) --n;
  return static_cast<int>(n);
}

// Codes of the ten Norwegian letters, in the column order capital AE,
// capital O stroke, capital A ring, small ae, small o stroke, small a ring,
// capital A diaeresis, capital O diaeresis, small a diaeresis, small o
// diaeresis. The 7-bit form is 0 where the letter has none.
constexpr std::array<unsigned char, 10> kSevenBit = {91, 92, 93, 123, 124, 125, 0, 0, 0, 0};
constexpr std::array<unsigned char, 10> kCp865 = {146, 157, 143, 145, 155, 134, 142, 153, 132, 148};
constexpr std::array<unsigned char, 10> kIso = {198, 216, 197, 230, 248, 229, 196, 214, 228, 246};
constexpr int kCapitalADiaeresis = 6;

using ByteMap = std::array<unsigned char, 256>;

constexpr ByteMap identity_map() {
  ByteMap m{};
  for (int i = 0; i < 256; ++i) m[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
  return m;
}

// mode 1: to code page 865; mode 2: to ISO 8859-1; mode 3: 8-bit codes only.
constexpr ByteMap letter_map(int mode) {
  ByteMap m = identity_map();
  const auto& row = (mode == 1) ? kCp865 : kIso;
  for (int k = 0; k < 10; ++k) {
    const auto ku = static_cast<std::size_t>(k);
    if (mode == 3) {
      m[kCp865[ku]] = kIso[ku];
      m[kIso[ku]] = kIso[ku];
      continue;
    }
    if (k == kCapitalADiaeresis) continue;
    if (kSevenBit[ku] != 0) m[kSevenBit[ku]] = row[ku];
    m[kCp865[ku]] = row[ku];
    m[kIso[ku]] = row[ku];
  }
  return m;
}

constexpr ByteMap kToCp865 = letter_map(1);
constexpr ByteMap kToIso = letter_map(2);
constexpr ByteMap kToIso8Bit = letter_map(3);

constexpr ByteMap upcase_map() {
  ByteMap m = identity_map();
  for (int c = 97; c <= 125; ++c) m[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - 32);
  m[132] = 142;
  m[134] = 143;
  m[145] = 146;
  m[148] = 153;
  m[155] = 157;
  for (int c : {228, 229, 230, 246, 248}) m[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - 32);
  return m;
}
constexpr ByteMap kUpcase = upcase_map();

void apply_map(std::span<char> text, int n, const ByteMap& m) {
  for (int i = 0; i < n; ++i) {
    auto& c = text[static_cast<std::size_t>(i)];
    c = static_cast<char>(m[static_cast<unsigned char>(c)]);
  }
}

// Copies `field` into text starting at 1-based `position`, clipped to text.
void place(std::span<char> text, int position, std::string_view field) {
  if (position < 1) return;
  for (std::size_t k = 0; k < field.size(); ++k) {
    const std::size_t at = static_cast<std::size_t>(position - 1) + k;
    if (at >= text.size()) break;
    text[at] = field[k];
  }
}

// Writes `s` from position 1, rest blank; "*" over the whole text when it
// does not fit.
void place_from_start(std::span<char> text, std::string_view s) {
  if (s.size() > text.size()) {
    std::fill(text.begin(), text.end(), '*');
    return;
  }
  std::copy(s.begin(), s.end(), text.begin());
  std::fill(text.begin() + static_cast<std::ptrdiff_t>(s.size()), text.end(), ' ');
}

bool switch_first = false;
bool switch_second = false;

}  // namespace

// ---------------------------------------------------------------- helpers

std::string fixed_width(std::string_view text, std::size_t width) {
  std::string out(width, ' ');
  std::copy_n(text.begin(), std::min(width, text.size()), out.begin());
  return out;
}

void put_text(std::span<char> field, std::string_view text) {
  const std::size_t n = std::min(field.size(), text.size());
  std::copy_n(text.begin(), n, field.begin());
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(n), field.end(), ' ');
}

std::string_view trimmed(std::string_view text) { return text.substr(0, static_cast<std::size_t>(TRIMLEN(text))); }

std::string_view without_leading_blanks(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  return text;
}

std::string_view trimmed_both(std::string_view text) { return trimmed(without_leading_blanks(text)); }

void blank_fill(std::span<char> field) { std::fill(field.begin(), field.end(), ' '); }

// ---------------------------------------------------- measuring and moving

int TRIMLEN(std::string_view text) { return used_length(std::span<const char>(text.data(), text.size())); }

void TEXT_BOUNDS(std::string_view text, int& first, int& last) {
  const int width = static_cast<int>(text.size());
  last = TRIMLEN(text);
  if (width <= 0) {
    first = 1;
    return;
  }
  first = width + 1;
  for (int i = 0; i < width; ++i) {
    if (static_cast<unsigned char>(text[static_cast<std::size_t>(i)]) > 32) {
      first = i + 1;
      break;
    }
  }
}

void LEFT_ADJUST(std::span<char> text) {
  const int n = used_length(text);
  if (n < 2) return;
  int k = 0;
  while (k < n && text[static_cast<std::size_t>(k)] == ' ') ++k;
  if (k == 0) return;
  const auto b = text.begin();
  std::copy(b + k, b + n, b);
  std::fill(b + (n - k), b + n, ' ');
}

void RIGHT_ADJUST(std::span<char> text) {
  const int width = static_cast<int>(text.size());
  const int n = used_length(text);
  if (n == 0 || n == width) return;
  const auto b = text.begin();
  std::copy_backward(b, b + n, b + width);
  std::fill(b, b + (width - n), ' ');
}

void UPCASE(std::span<char> text) { apply_map(text, used_length(text), kUpcase); }

void CODEPAGE_LETTERS(std::span<char> text, int mode, int& length) {
  int m = mode;
  if (m <= 0) m = 1;
  else if (m >= 4) m = 2;
  const int n = used_length(text);
  apply_map(text, n, m == 1 ? kToCp865 : (m == 2 ? kToIso : kToIso8Bit));
  length = n;
}

// ------------------------------------------------------- number to text

void PUT_INT(std::span<char> text, int position, int width, std::int32_t value) {
  if (width < 1 || width > 99) return;
  std::string field;
  append_i(field, value, width);
  place(text, position, field);
}

void PUT_INT_ZERO(std::span<char> text, int position, int width, std::int32_t value) {
  if (width < 1 || width > 99) return;
  std::string field;
  append_i(field, value, width, width);
  place(text, position, field);
}

void REAL_TO_TEXT_F3(float value, std::span<char> text) {
  const double a = std::abs(static_cast<double>(value));
  int w = 7;
  if (a > 1'000'000.0) w = 13;
  else if (a > 100'000.0) w = 12;
  else if (a > 10'000.0) w = 11;
  else if (a > 1'000.0) w = 10;
  else if (a > 100.0) w = 9;
  else if (a > 10.0) w = 8;
  std::string field;
  append_f(field, static_cast<double>(value), w, 3);
  blank_fill(text);
  place(text, 1, field);
}

void int_to_text(std::int32_t value, std::span<char> text) {
  place_from_start(text, std::to_string(value));
}

void int8_to_text(std::int64_t value, std::span<char> text) {
  constexpr std::int64_t kMax = 99'999'999'999'999;
  if (value > kMax || value < -kMax) return;
  const std::string s = std::to_string(value);
  place_from_start(text, s);
}

std::string int_to_text20(std::int32_t value) { return fixed_width(std::to_string(value), 20); }

void real4_to_text(float value, std::span<char> text) {
  put_text(text, list_real(value));
}

void real8_to_text(double value, std::span<char> text) { put_text(text, list_real(value)); }

void logical_to_text(std::int32_t flag, std::span<char> text) { put_text(text, (flag & 1) ? "TRUE" : "FALSE"); }

// ------------------------------------------------------- text to number

void READ_NUMBER_PREFIX(int kind, int& ok, std::span<char> text, int& length, std::int32_t& int_out,
                        float& real_out, int& used) {
  ok = 0;
  int_out = 0;
  real_out = 0.0F;
  used = 0;
  LEFT_ADJUST(text);
  length = used_length(text);
  if (length == 0) return;
  const bool real = (kind == 3);
  bool seen_dot = false;
  bool seen_e = false;
  int count = 0;
  int number_start = 0;  // position of the first character of the mantissa or exponent
  for (int i = 0; i < length; ++i) {
    const char c = text[static_cast<std::size_t>(i)];
    if (c == ' ' || c == ',') break;
    if (c >= '0' && c <= '9') {
      // always accepted
    } else if (c == '.' && real && !seen_dot) {
      seen_dot = true;
    } else if (c == 'E' && real && !seen_e) {
      seen_e = true;
      number_start = i + 1;
    } else if ((c == '+' || c == '-') && i == number_start) {
      // sign first in the number or first after the E
    } else {
      used = 0;
      return;
    }
    ++count;
  }
  used = count;
  if (used == 0 || used > 99) return;
  const std::string_view field(text.data(), static_cast<std::size_t>(used));
  if (kind == 3) {
    float v = 0.0F;
    if (read_real_field(field, v) == 0) {
      real_out = v;
      ok = 1;
    }
  } else {
    std::int32_t v = 0;
    if (read_int_field(field, v) == 0) {
      if (kind == 1) int_out = v;
      ok = 1;
    }
  }
}

void READ_INT_PREFIX(int& ok, std::span<char> text, int& length, std::int32_t& value, int& used) {
  float scratch = 0.0F;
  READ_NUMBER_PREFIX(1, ok, text, length, value, scratch, used);
}

void READ_REAL_PREFIX(int& ok, std::span<char> text, int& length, float& value, int& used) {
  std::int32_t scratch = 0;
  READ_NUMBER_PREFIX(3, ok, text, length, scratch, value, used);
}

void text_to_int(std::string_view text, int& status, std::int32_t& value) {
  ListReader reader(lines_of(text));
  status = reader.read(value);
}

// ------------------------------------------------------------ small edits

void DOT_TO_COMMA(std::span<char> text) { std::replace(text.begin(), text.end(), '.', ','); }

void COMMA_TO_DOT(std::span<char> text) { std::replace(text.begin(), text.end(), ',', '.'); }

void semicolons_to_blanks(std::span<char> text, int n) {
  const auto end = static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(text.size())));
  for (std::size_t i = 0; i < end; ++i)
    if (text[i] == ';') text[i] = ' ';
}

void SQUEEZE_BLANKS(std::span<char> text, std::span<char> work) {
  blank_fill(work);
  std::size_t k = 0;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u > 32 || u == 9) {
      if (k < work.size()) work[k] = (u == 9) ? ';' : c;
      ++k;
    }
  }
  put_text(text, std::string_view(work.data(), std::min(work.size(), text.size())));
}

void DROP_CHAR(std::span<char> text, std::string_view pattern) {
  if (pattern.empty()) return;
  const std::size_t plen = pattern.size();
  std::size_t end = text.size();  // positions from `end` on are padding added here
  std::size_t i = 0;
  while (i + plen <= end) {
    if (std::string_view(text.data() + i, plen) == pattern) {
      std::copy(text.begin() + static_cast<std::ptrdiff_t>(i) + 1, text.end(),
                text.begin() + static_cast<std::ptrdiff_t>(i));
      text[text.size() - 1] = ' ';
      --end;
    } else {
      ++i;
    }
  }
}

void set_module_switches(int mode) {
  switch_first = (mode == 1);
  switch_second = (mode == 2);
}
bool module_switch_first() { return switch_first; }
bool module_switch_second() { return switch_second; }
void reset_module_switches() { switch_first = switch_second = false; }

}  // namespace vardolin
