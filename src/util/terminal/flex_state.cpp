// Terminal-input state, question-format parser and the short number form.
#include "util/terminal/flex_state.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "util/files/units.hpp"
#include "util/terminal/file_answers.hpp"
#include "util/text/fixed_text.hpp"
#include "util/terminal/answer_reader.hpp"
#include "util/terminal/flex.hpp"

namespace vardolin {
namespace {

// Fortran-style Ew.d with d = 4: "0.dddd" then "E+xx"; an infinite value
// reads "Infinity", as formatted output writes it.
std::string exponent_form(float v) {
  if (std::isinf(v)) return v < 0.0F ? "-Infinity" : "Infinity";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3e", static_cast<double>(std::fabs(v)));
  // buf: d.ddde+xx
  const std::string s(buf);
  const std::size_t e = s.find('e');
  // For 12345678 the buffer holds "1.235e+07". The digits come out as "1235", and since the point
  // moves one place to the left the exponent rises from 7 to 8, which gives "0.1235E+08".
  std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
  int exponent = std::atoi(s.c_str() + e + 1) + 1;
  if (v == 0.0F) exponent = 0;
  char out[64];
  std::snprintf(out, sizeof out, "%s0.%sE%c%02d", v < 0 ? "-" : "", digits.c_str(), exponent < 0 ? '-' : '+',
                std::abs(exponent));
  return out;
}

}  // namespace

FlexState& flex_state() {
  static FlexState state;  // made on first use, lives until the program ends
  return state;
}

void reset_flex_state() {
  (void)close_unit(kFlexJournalUnit);
  // Assigns into the one static object, so references already taken from flex_state() stay valid
  // and see the default values.
  flex_state() = FlexState();
  reset_answer_reader();
  reset_file_answers();
}

void flex_keyword_format(std::string_view format) {
  FlexState& s = flex_state();
  s.count_given = false;
  s.format_count = 0;
  s.items = 1;
  s.keyword_start = 1;
  s.range_marker.clear();
  s.format_length = TRIMLEN(format);
}

void FLEX_PARSE_SPEC(std::string_view format, int capacity) {
  FlexState& s = flex_state();
  if (capacity < 0) capacity = 1;
  flex_keyword_format(format);
  std::size_t p = 0;
  while (p < 2 && p < format.size() && format[p] == ' ') ++p;
  const std::size_t digits_start = p;
  while (p < format.size() && format[p] >= '0' && format[p] <= '9') ++p;
  const bool digits = p > digits_start;
  if (p >= format.size() || format[p] != ',') return;  // all keywords
  const std::size_t comma = p;                     // 0-based
  const bool marker = format.substr(comma + 1, 2) == "<>";
  if (!digits && !marker) return;  // a leading "," is the keyword ","
  if (digits) {
    s.count_given = true;
    s.format_count = std::atoi(std::string(format.substr(digits_start, p - digits_start)).c_str());
    // A count of 0 still asks for one item, while format_count keeps the 0. A count above the
    // caller's array is cut to it: "5,JA" with capacity 3 gives 3 items.
    int wanted = s.format_count == 0 ? 1 : s.format_count;
    s.items = wanted < capacity ? wanted : capacity;
    s.keyword_start = static_cast<int>(comma) + 2;
  }
  if (marker) {
    s.range_marker = "<>";
    // keyword_start is 1-based and comma 0-based. In "12,<>X" the comma is at 2, so the keyword
    // part starts at 6, the X; without the marker it would start at 4.
    s.keyword_start = static_cast<int>(comma) + 4;
  }
}

std::string NUMBER_TEXT(float v, int length) {
  // The small factor lifts exact powers of ten just above their whole logarithm, so float rounding
  // in log10 cannot drop them into the decade below.
  const float m = std::fabs(v) * 1.00001F;
  float l = 0.0F;
  // Zero and magnitudes under about 1e-15 keep l at 0. They take no decimals and print as a plain
  // zero instead of in exponent form.
  if (v != 0.0F && m >= 1e-15F) l = std::log10(m);
  std::string text;
  if (l > 7.0F || l < -4.0F) {
    text = exponent_form(v);
  } else {
    // Decimals shrink as the number grows, which leaves about five significant digits. 2.5 has l
    // near 0.4, so d is 4 and w is 6: "2.5000", later stripped to "2.5".
    int d = static_cast<int>(5.0F - l);
    if (d < 0) d = 0;
    if (l == 0.0F) d = 0;
    int w = static_cast<int>(static_cast<float>(d) + 2.0F + (l > 0.0F ? l : 0.0F));
    if (v < 0.0F) w += 1;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.*f", w, d, static_cast<double>(v));
    text = buf;
    // Fortran F output drops the leading zero when the field has no room.
    if (static_cast<int>(text.size()) == w + 1) {
      if (text.rfind("0.", 0) == 0) text.erase(0, 1);
      else if (text.rfind("-0.", 0) == 0) text.erase(1, 1);
    }
    if (static_cast<int>(text.size()) > w) text.assign(static_cast<std::size_t>(w), '*');
    // A field without decimals still ends in a point, as formatted output has it.
    if (text.find('.') == std::string::npos && text.find('*') == std::string::npos) text += '.';
    // The point added above protects the zeros of whole numbers: 12340 is "12340." here, so the
    // stripping stops at once and only the point is removed.
    if (text.find('*') == std::string::npos) {
      if (v != 0.0F) {
        while (!text.empty() && text.back() == '0') text.pop_back();
      }
      if (!text.empty() && text.back() == '.') text.pop_back();  // "0." shows as "0" too
    }
  }
  std::size_t k = 0;
  while (k < text.size() && text[k] == ' ') ++k;
  text.erase(0, k);
  if (length >= 0 && static_cast<int>(text.size()) > length) text.resize(static_cast<std::size_t>(length));
  return text;
}

std::string flex_trimmed(std::string_view text) {
  std::size_t k = 0;
  while (k < text.size() && text[k] == ' ') ++k;
  return std::string(trimmed(text.substr(k)));
}

void FLEX_HOOK() {}
void FLEX_FORCE_HOOK() {}

// The previous explanation is kept in saved_ and put back by the destructor, so these objects can
// nest but must end in the reverse order of their making.
FlexMenuHelp::FlexMenuHelp(std::function<void()> explain) : saved_(std::move(flex_state().menu_help)) {
  flex_state().menu_help = std::move(explain);
}

FlexMenuHelp::~FlexMenuHelp() { flex_state().menu_help = std::move(saved_); }

}  // namespace vardolin
