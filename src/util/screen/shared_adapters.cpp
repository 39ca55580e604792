// TEMPORARY ADAPTERS: see shared_adapters.hpp.
#include "util/screen/shared_adapters.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace vardolin::console_adapters {
namespace {

// Column order: AE, O-stroke, A-ring, ae, o-stroke, a-ring, A-uml, O-uml,
// a-uml, o-uml.
constexpr std::array<unsigned char, 10> kCp865 = {146, 157, 143, 145, 155, 134, 142, 153, 132, 148};
constexpr std::array<unsigned char, 10> kIso = {198, 216, 197, 230, 248, 229, 196, 214, 228, 246};
constexpr std::array<unsigned char, 6> kSeven = {'[', '\\', ']', '{', '|', '}'};

int file_kind(int fd) {
  struct stat st{};
  if (fstat(fd, &st) != 0) return 0;
  if (S_ISCHR(st.st_mode)) return 2;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return 3;
  if (S_ISREG(st.st_mode)) return 1;
  return 0;
}

}  // namespace

int trimlen(std::string_view text) {
  int n = static_cast<int>(text.size());
  while (n > 0 && static_cast<unsigned char>(text[n - 1]) <= 32) --n;
  return n;
}

std::string_view trimmed(std::string_view text) { return text.substr(0, trimlen(text)); }

unsigned char upcase_char(unsigned char c) {
  if (c >= 97 && c <= 125) return static_cast<unsigned char>(c - 32);
  switch (c) {
    case 132: return 142;
    case 134: return 143;
    case 145: return 146;
    case 148: return 153;
    case 155: return 157;
    case 228: case 229: case 230: case 246: case 248: return static_cast<unsigned char>(c - 32);
    default: return c;
  }
}

void upcase(std::string& text) {
  const int n = trimlen(text);
  for (int i = 0; i < n; ++i) text[i] = static_cast<char>(upcase_char(static_cast<unsigned char>(text[i])));
}

void codepage_letters(std::string& text, int mode) {
  if (mode <= 0) mode = 1;
  if (mode >= 4) mode = 2;
  const auto& row = (mode == 1) ? kCp865 : kIso;
  const int n = trimlen(text);
  for (int i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    for (int k = 0; k < 10; ++k) {
      const bool seven = (k < 6 && c == kSeven[k]);
      const bool eight = (c == kCp865[k] || c == kIso[k]);
      if (mode == 3) {
        if (eight) text[i] = static_cast<char>(kIso[k]);
      } else if (k != 6 && (seven || eight)) {
        text[i] = static_cast<char>(row[k]);
      }
      if (seven || eight) break;
    }
  }
}

bool read_number_prefix(int kind, std::string_view text, int& ivalue, float& rvalue, int& used) {
  ivalue = 0;
  rvalue = 0.0F;
  used = 0;
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  text = trimmed(text.substr(start));
  if (text.empty()) return false;
  bool dot = false;
  bool exp = false;
  std::size_t n = 0;
  for (; n < text.size(); ++n) {
    const char c = text[n];
    if (c == ' ' || c == ',') break;
    if (c >= '0' && c <= '9') continue;
    if (c == '.' && kind == 3 && !dot && !exp) { dot = true; continue; }
    if (c == 'E' && kind == 3 && !exp) { exp = true; continue; }
    if ((c == '+' || c == '-') && (n == 0 || text[n - 1] == 'E')) continue;
    return false;
  }
  if (n == 0 || n > 99) return false;
  used = static_cast<int>(n);
  const std::string field(text.substr(0, n));
  errno = 0;
  char* end = nullptr;
  if (kind == 3) {
    bool digit = false;
    for (char c : field) {
      if (c == 'E') break;
      if (c >= '0' && c <= '9') digit = true;
    }
    if (!digit) return false;
    std::string c_field = field;
    if (c_field.back() == 'E') c_field += '0';
    if (c_field.back() == '+' || c_field.back() == '-') c_field += '0';
    const double v = std::strtod(c_field.c_str(), &end);
    if (end != c_field.c_str() + c_field.size()) return false;
    rvalue = static_cast<float>(v);
    return true;
  }
  const long long v = std::strtoll(field.c_str(), &end, 10);
  if (end != field.c_str() + field.size() || errno == ERANGE || v > 2147483647LL || v < -2147483648LL) return false;
  ivalue = static_cast<int>(v);
  return true;
}

ConsoleDecision console_mode() {
  static const ConsoleDecision decided = [] {
    const int in = file_kind(0);
    const int out = file_kind(1);
    ConsoleDecision d;
    if (in == 3) {
      d = {0, 0};
    } else if (in == 0) {
      d = {0, out == 2 ? 0 : 1};
    } else if (out == 0) {
      d = {0, 1};
    } else if (in == 2 && out == 2) {
      d = {0, 0};
    } else if (out == 1 || out == 3) {
      d = {1, 1};
    } else {
      d = {1, 0};  // disk input, character-device output
    }
    return d;
  }();
  return decided;
}

std::array<int, 7> today() {
  const char* level = std::getenv("KWO_TEST");
  if (level != nullptr && std::atoi(level) >= 1) return {0, 0, 0, 0, 1, 1, 2020};
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return {0, t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon + 1, t.tm_year + 1900};
}

}  // namespace vardolin::console_adapters
