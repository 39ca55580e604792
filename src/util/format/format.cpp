// Edit-descriptor output, list-directed output and formatted numeric input.
#include "util/format/format.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vardolin {
namespace {

void stars(std::string& out, int w) { out.append(static_cast<std::size_t>(w), '*'); }

// Right-aligns `s` in w positions, or stars when it does not fit.
void right(std::string& out, std::string_view s, int w) {
  if (static_cast<int>(s.size()) > w) {
    stars(out, w);
    return;
  }
  out.append(static_cast<std::size_t>(w) - s.size(), ' ');
  out.append(s);
}

bool special(std::string& out, double v, int w) {
  if (std::isfinite(v)) return false;
  std::string_view s;
  if (std::isnan(v)) s = "NaN";
  else if (v > 0) s = (w >= 8) ? "Infinity" : "Inf";
  else s = (w >= 9) ? "-Infinity" : "-Inf";
  right(out, s, w);
  return true;
}

// Decimal digits of |v| with d fractional digits, correctly rounded (an
// exact tie goes to the even digit, as the C library and gfortran print):
// integer part without leading zeros ("0" when none) and fractional part.
void fixed_digits(double a, int d, std::string& ipart, std::string& fpart) {
  char buf[400];
  int n = std::snprintf(buf, sizeof buf, "%.*f", d, a);
  std::string s;
  if (n < 0 || n >= static_cast<int>(sizeof buf)) {
    s.resize(static_cast<std::size_t>(std::max(n, 0)) + 1);
    n = std::snprintf(s.data(), s.size(), "%.*f", d, a);
    s.resize(static_cast<std::size_t>(std::max(n, 0)));
  } else {
    s.assign(buf, static_cast<std::size_t>(n));
  }
  const auto dot = s.find('.');
  ipart = s.substr(0, dot);
  fpart = (dot == std::string::npos) ? std::string() : s.substr(dot + 1);
}

// `count` significant digits of |v| (a > 0), correctly rounded, and the
// decimal exponent x with |v| ~ 0.d1d2... * 10^x.
void sig_digits(double a, int count, std::string& digits, int& x) {
  const int precision = std::max(count, 1) - 1;
  char buf[128];
  int n = std::snprintf(buf, sizeof buf, "%.*e", precision, a);
  // Many digits (Ew.d with a large d) do not fit the work buffer: print
  // them into storage of their own instead of reading past the buffer.
  std::string long_text;
  if (n >= static_cast<int>(sizeof buf)) {
    long_text.resize(static_cast<std::size_t>(n) + 1);
    n = std::snprintf(long_text.data(), long_text.size(), "%.*e", precision, a);
  }
  const char* text = long_text.empty() ? buf : long_text.data();
  const std::string_view s(text, static_cast<std::size_t>(std::max(n, 0)));
  const auto epos = s.find('e');
  digits.clear();
  if (epos == std::string_view::npos || epos + 1 >= s.size()) {
    // The C library refused (a digit count it cannot print): no digits.
    digits.push_back('0');
    x = 0;
    return;
  }
  for (std::size_t i = 0; i < epos; ++i)
    if (s[i] >= '0' && s[i] <= '9') digits.push_back(s[i]);
  int e10 = 0;
  std::from_chars(s.data() + epos + 1 + (s[epos + 1] == '+' ? 1 : 0), s.data() + s.size(), e10);
  x = e10 + 1;
}

template <class T>
std::string list_real_impl(T value, int digits_wanted) {
  const double v = static_cast<double>(value);
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  std::string out;
  if (std::signbit(v) && v != 0.0) out.push_back('-');
  const double a = std::fabs(v);
  const auto p = static_cast<std::size_t>(digits_wanted);
  if (a == 0.0) {
    out += "0.";
    out.append(p - 1, '0');
    return out;
  }
  // Rounded to the type's own precision first so that a float prints its
  // own 9 digits.
  std::string digits;
  int x = 0;
  sig_digits(a, digits_wanted, digits, x);
  if (x >= 0 && x <= digits_wanted) {
    if (x == 0) {
      out += "0.";
      out += digits;
    } else {
      out.append(digits, 0, static_cast<std::size_t>(x));
      out.push_back('.');
      out.append(digits, static_cast<std::size_t>(x), std::string::npos);
    }
    return out;
  }
  out.push_back(digits[0]);
  out.push_back('.');
  out.append(digits, 1, std::string::npos);
  const int e = x - 1;
  out.push_back('E');
  out.push_back(e < 0 ? '-' : '+');
  const int ae = std::abs(e);
  if (ae < 10) out.push_back('0');
  out += std::to_string(ae);
  return out;
}

// The decimal magnitude of the value mant x 10^expo (mant digits with an
// optional point): x with the value in [10^(x-1), 10^x); 0 when every digit
// is zero.
long long decimal_magnitude(std::string_view mant, long long expo) {
  const auto point = mant.find('.');
  const long long int_digits = static_cast<long long>(point == std::string_view::npos ? mant.size() : point);
  long long pos = 0;  // digits seen before the first non-zero one
  for (const char c : mant) {
    if (c == '.') continue;
    if (c != '0') return int_digits - pos + expo;
    ++pos;
  }
  return 0;
}

// Parses a real written as sign, digits with an optional point, optional
// exponent (letter E/D/Q in either case, or a sign alone); blanks already
// removed. Builds a normalised text for from_chars.
template <class T>
int parse_real(std::string_view s, T& value, int d) {
  std::size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    neg = (s[i] == '-');
    ++i;
  }
  std::string mant;
  bool dot = false;
  int digits = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      mant.push_back(c);
      ++digits;
    } else if (c == '.' && !dot) {
      dot = true;
      mant.push_back('.');
    } else {
      break;
    }
  }
  if (digits == 0) {
    // A lone sign or nothing reads as zero only when the field was empty.
    if (i == s.size() && mant.empty() && s.size() <= 1) {
      value = neg ? -T(0) : T(0);
      return 0;
    }
    return kIoErrRead;
  }
  long long expo = 0;
  if (i < s.size()) {
    const char c = s[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q') ++i;
    else if (c != '+' && c != '-') return kIoErrRead;
    bool eneg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      eneg = (s[i] == '-');
      ++i;
    }
    if (i >= s.size()) return kIoErrRead;
    for (; i < s.size(); ++i) {
      if (s[i] < '0' || s[i] > '9') return kIoErrRead;
      if (expo < 100000) expo = expo * 10 + (s[i] - '0');
    }
    if (eneg) expo = -expo;
  }
  if (!dot && d > 0) expo -= d;
  std::string norm = mant;
  if (norm.front() == '.') norm.insert(norm.begin(), '0');
  norm += 'e';
  norm += std::to_string(expo);
  T v{};
  const auto r = std::from_chars(norm.data(), norm.data() + norm.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow is an error; underflow reads as zero. Which of the two it is
    // follows from the value's decimal magnitude (the place of its first
    // non-zero digit plus the exponent), not from the written exponent:
    // 400 digits without an exponent overflow, 0.000...1E+5 may underflow.
    if (decimal_magnitude(mant, expo) > 0) return kIoErrRead;
    v = T(0);
  } else if (r.ec != std::errc()) {
    return kIoErrRead;
  }
  value = neg ? -v : v;
  return 0;
}

std::string without_blanks(std::string_view field) {
  std::string s;
  s.reserve(field.size());
  for (const char c : field)
    if (c != ' ' && c != '\t') s.push_back(c);
  return s;
}

}  // namespace

// ------------------------------------------------------- edit descriptors

void append_i(std::string& out, std::int64_t value, int w, int m) {
  if (w <= 0) return;
  const bool neg = value < 0;
  const std::uint64_t mag = neg ? (~static_cast<std::uint64_t>(value) + 1U) : static_cast<std::uint64_t>(value);
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, mag);
  std::string_view digits(buf, static_cast<std::size_t>(r.ptr - buf));
  std::string s;
  if (neg) s.push_back('-');
  if (m == 0 && mag == 0) digits = {};
  if (m > static_cast<int>(digits.size())) s.append(static_cast<std::size_t>(m) - digits.size(), '0');
  s.append(digits);
  right(out, s, w);
}

void append_f(std::string& out, double value, int w, int d) {
  if (w <= 0) return;
  if (d < 0) d = 0;
  if (special(out, value, w)) return;
  std::string ip, fp;
  fixed_digits(std::fabs(value), d, ip, fp);
  std::string s;
  if (std::signbit(value)) s.push_back('-');
  s += ip;
  s.push_back('.');
  s += fp;
  if (static_cast<int>(s.size()) > w && ip == "0" && d > 0) {
    s.erase(s.find('0'), 1);  // the optional leading zero
  }
  right(out, s, w);
}

void append_e(std::string& out, double value, int w, int d, char letter) {
  if (w <= 0) return;
  if (d < 0) d = 0;
  if (special(out, value, w)) return;
  const double a = std::fabs(value);
  std::string digits;
  int x = 0;
  if (a == 0.0) {
    digits.assign(static_cast<std::size_t>(d), '0');
  } else if (d == 0) {
    // No digits after the point: the value rounds to 0.E+x or to 0.E+(x+1).
    sig_digits(a, 1, digits, x);
    if (digits[0] >= '5') ++x;
    digits.clear();
  } else {
    sig_digits(a, d, digits, x);
  }
  std::string expo;
  const int ax = std::abs(x);
  if (ax <= 99) {
    expo.push_back(letter);
    expo.push_back(x < 0 ? '-' : '+');
    if (ax < 10) expo.push_back('0');
    expo += std::to_string(ax);
  } else if (ax <= 999) {
    expo.push_back(x < 0 ? '-' : '+');
    expo += std::to_string(ax);
  } else {
    stars(out, w);
    return;
  }
  std::string s;
  if (std::signbit(value)) s.push_back('-');
  s += "0.";
  s += digits;
  s += expo;
  if (static_cast<int>(s.size()) > w) s.erase(s.find('0'), 1);
  right(out, s, w);
}

void append_d(std::string& out, double value, int w, int d) { append_e(out, value, w, d, 'D'); }

void append_a(std::string& out, std::string_view text, int w) {
  if (w < 0) {
    out.append(text);
    return;
  }
  if (static_cast<int>(text.size()) >= w) {
    out.append(text.substr(0, static_cast<std::size_t>(w)));
    return;
  }
  out.append(static_cast<std::size_t>(w) - text.size(), ' ');
  out.append(text);
}

void append_x(std::string& out, int n) {
  if (n > 0) out.append(static_cast<std::size_t>(n), ' ');
}

std::string format_i(std::int64_t value, int w, int m) {
  std::string s;
  append_i(s, value, w, m);
  return s;
}
std::string format_f(double value, int w, int d) {
  std::string s;
  append_f(s, value, w, d);
  return s;
}
std::string format_e(double value, int w, int d, char letter) {
  std::string s;
  append_e(s, value, w, d, letter);
  return s;
}
std::string format_d(double value, int w, int d) { return format_e(value, w, d, 'D'); }
std::string format_a(std::string_view text, int w) {
  std::string s;
  append_a(s, text, w);
  return s;
}

void put_i(std::span<char> field, std::int64_t value, int m) {
  std::string s;
  append_i(s, value, static_cast<int>(field.size()), m);
  std::copy(s.begin(), s.end(), field.begin());
}

void put_f(std::span<char> field, double value, int d) {
  std::string s;
  append_f(s, value, static_cast<int>(field.size()), d);
  std::copy(s.begin(), s.end(), field.begin());
}

// ---------------------------------------------------- list-directed output

std::string list_real(float value) { return list_real_impl(value, 9); }
std::string list_real(double value) { return list_real_impl(value, 17); }
void append_list_real(std::string& out, float value) { out += list_real(value); }
void append_list_real(std::string& out, double value) { out += list_real(value); }

void ListWriter::clear() {
  line_.assign(1, ' ');
  empty_ = true;
  last_text_ = false;
}

void ListWriter::sep(bool is_text) {
  if (!empty_ && !(is_text && last_text_)) line_.push_back(' ');
  empty_ = false;
  last_text_ = is_text;
}

ListWriter& ListWriter::i(std::int64_t value) {
  sep(false);
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  line_.append(buf, r.ptr);
  return *this;
}
ListWriter& ListWriter::r(float value) {
  sep(false);
  append_list_real(line_, value);
  return *this;
}
ListWriter& ListWriter::d(double value) {
  sep(false);
  append_list_real(line_, value);
  return *this;
}
ListWriter& ListWriter::l(bool value) {
  sep(false);
  line_.push_back(value ? 'T' : 'F');
  return *this;
}
ListWriter& ListWriter::text(std::string_view value) {
  sep(true);
  line_.append(value);
  return *this;
}

// ------------------------------------------------ formatted numeric input

int read_int_field(std::string_view field, std::int64_t& value) {
  const std::string s = without_blanks(field);
  if (s.empty()) {
    value = 0;
    return 0;
  }
  std::size_t i = 0;
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = (s[0] == '-');
    i = 1;
  }
  if (i == s.size()) {
    value = 0;
    return 0;
  }
  std::uint64_t mag = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c < '0' || c > '9') return kIoErrRead;
    const auto dgt = static_cast<std::uint64_t>(c - '0');
    if (mag > (std::numeric_limits<std::uint64_t>::max() - dgt) / 10U) return kIoErrRead;
    mag = mag * 10U + dgt;
  }
  const std::uint64_t limit = neg ? (static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1U)
                                  : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (mag > limit) return kIoErrRead;
  value = neg ? static_cast<std::int64_t>(~mag + 1U) : static_cast<std::int64_t>(mag);
  return 0;
}

int read_int_field(std::string_view field, std::int32_t& value) {
  std::int64_t v = 0;
  const int st = read_int_field(field, v);
  if (st != 0) return st;
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    return kIoErrRead;
  value = static_cast<std::int32_t>(v);
  return 0;
}

int read_real_field(std::string_view field, double& value, int d) {
  return parse_real(without_blanks(field), value, d);
}

int read_real_field(std::string_view field, float& value, int d) {
  return parse_real(without_blanks(field), value, d);
}

}  // namespace vardolin
