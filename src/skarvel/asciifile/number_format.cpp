// Run-time edit descriptors of the numbers in an ASCII price file (see
// number_format.hpp).
#include "skarvel/asciifile/number_format.hpp"

#include "util/trace/message_record.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vardolin {

namespace {

// Console block and message 4100 of a refused number.
void refuse(std::initializer_list<std::string_view> console_lines, std::string_view text1, std::string_view text2) {
  console_write_line("");
  console_write_line(" KJ|RE FEIL, feil med formatberegning.");
  console_write_line(" -------------------------------------");
  for (std::string_view line : console_lines) console_write_line(line.empty() ? "" : " " + std::string(line));
  console_write_line("");
  Meldingspost r;
  r.code = 4100;
  r.long_texts[0] = std::string(text1);
  r.long_texts[1] = std::string(text2);
  send_message(r);
}

void set(Talformat& f, char letter, int w, int d, int width) {
  f.w = w;
  f.d = d;
  f.width = width;
  f.descriptor = "(";
  f.descriptor += letter;
  f.descriptor += std::to_string(w);
  if (letter == 'F') f.descriptor += "." + std::to_string(d);
  f.descriptor += ")";
}

}  // namespace

int HeltallFormat(std::int32_t value, Talformat& format) {
  if (value == 0) {
    set(format, 'I', 1, 0, 1);
    return 0;
  }
  // The digit count from the logarithm of the value as a 4-byte real.
  const float magnitude = std::fabs(static_cast<float>(value));
  const int digits = static_cast<int>(std::trunc(std::log10(magnitude))) + 1;
  if (digits >= 100) {
    refuse({"Heltall har flere enn 100 siffer, det er ikke mulig.", "", "Lesing/skriving til fil avsluttes."},
           "Error with format statement, integer has more than 100 digits", "read/write to file aborts");
    return -1;
  }
  // A 4-byte real may round 999999999 up to 1e9 and so count one digit
  // more than the value has; the field still holds the value.
  const int width = value < 0 ? digits + 1 : digits;
  set(format, 'I', width, 0, width);
  return 0;
}

int FlyttallFormat(float value, int digits, Talformat& format) {
  const int n = digits;
  if (value == 0.0F || !std::isfinite(value)) {
    set(format, 'F', 2, 1, 3);
    return 0;
  }
  const int s = value < 0.0F ? 1 : 0;
  const int L = static_cast<int>(std::trunc(std::log10(std::fabs(value))));
  if (L == 0) {
    set(format, 'F', n + s, n - 2, s == 0 ? n + 1 : n + 4);
  } else if (L >= 1 && L <= n - 2) {
    set(format, 'F', n + s, n - L - 2, s == 0 ? n + 1 : n + 3);
  } else if (L == n - 1) {
    set(format, 'F', n + 1 + s, 0, s == 0 ? n + 2 : n + 4);
  } else if (L >= n) {
    if (n + L >= 100) {
      refuse({"Flyttall har flere enn 100 siffer foran komma, det er ikke mulig.", "",
              "Lesing/skriving til fil avsluttes."},
             "Error with format statement, integer has more than 100 digits", "before comma. read/write to file aborts");
      return -1;
    }
    set(format, 'F', n + L, 0, s == 0 ? n + L + 1 : n + L + 2);
  } else {
    const int m = -L;
    if (s + m + 1 <= n) {
      set(format, 'F', n + s + 1, n, s == 0 ? n + 2 : n + 4);
    } else {
      if (m + 1 >= 100) {
        refuse({"Flyttall har flere enn 100 siffer f|r f|rste verdi ", "etter komma, det er ikke mulig.", "",
                "Lesing/skriving til fil avsluttes."},
               "Error with format statement, float number has more than 100 digits", "read/write to file aborts");
        return -1;
      }
      set(format, 'F', s + m + 2, m + 1, s == 0 ? m + 3 : m + 5);
    }
  }
  return 0;
}

void append_number(std::string& out, std::int32_t value, const Talformat& format) {
  append_i(out, value, format.w);
  if (format.width > format.w) out.append(static_cast<std::size_t>(format.width - format.w), ' ');
}

void append_number(std::string& out, float value, const Talformat& format) {
  // A negative zero is written as zero: its sign would not fit "(F2.1)".
  // Any other value goes through its shortest decimal form, the digits that
  // identify the 4-byte real, so that 0.0123 gives ".0123000000" and not
  // the binary expansion ".0122999996"; reading the text back gives the
  // same 4-byte real.
  double v = 0.0;
  if (value != 0.0F && std::isfinite(value)) {
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    if (std::from_chars(digits, written.ptr, v).ec != std::errc()) v = static_cast<double>(value);
  } else if (value != 0.0F) {
    v = static_cast<double>(value);
  }
  append_f(out, v, format.w, format.d);
  if (format.width > format.w) out.append(static_cast<std::size_t>(format.width - format.w), ' ');
}

}  // namespace vardolin
