// Start banner, screen clearing, console size and prepared lines.
#include "util/screen/console_output.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "util/clock/today.hpp"
#include "util/files/units.hpp"
#include "util/screen/console_settings.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {
namespace {

constexpr std::array<const char*, 12> kMonths = {"januar", "februar", "mars",     "april",   "mai",      "juni",
                                                 "juli",   "august",  "september", "oktober", "november", "desember"};

// The maker's logo and support contact (product texts).
constexpr std::array<const char*, 5> kLogo = {
    "  ::::::::   ::::    ::      :::      :::  ::::::::  ::    ::",
    "     ::     ::  ::   ::       ::     ::   ::          ::  ::",
    "     ::    ::::::::  ::        ::   ::    :::::::      ::::",
    "     ::    ::    ::  ::         :: ::     ::          ::  ::",
    "     ::    ::    ::  :::::::     :::      ::::::::  ::    ::   AS"};
constexpr const char* kSupportContact = "Talvex kundesenter, telefon og e-post i brukerveiledningen";

// Unit 0 is standard output; every other unit goes through the unit table
// (unit 6 is standard output there too; a unit that is not open drops it).
UnitLineWriter default_writer() {
  return [](int unit, std::string_view line) {
    if (unit == 0) {
      console_write_line(line);
      return true;
    }
    if (!unit_is_open(unit)) return false;
    return write_line(unit, line) == 0;
  };
}

UnitLineWriter& writer() {
  static UnitLineWriter w = default_writer();
  return w;
}

std::string left_adjusted(std::string_view text) {
  std::size_t k = 0;
  while (k < text.size() && text[k] == ' ') ++k;
  return std::string(trimmed(text.substr(k)));
}

}  // namespace

void set_unit_line_writer(UnitLineWriter w) { writer() = w ? std::move(w) : default_writer(); }
void reset_unit_line_writer() { writer() = default_writer(); }
bool write_unit_line(int unit, std::string_view line) { return writer()(unit, line); }

std::string banner_date_text(const DateTimeRecord& now) {
  const int month = (now[5] >= 1 && now[5] <= 12) ? now[5] : 1;
  char buf[80];
  std::snprintf(buf, sizeof buf, "%2d. %s %4d, kl %2d:%02d:%02d", now[4], kMonths[month - 1], now[6], now[3],
                now[2], now[1]);
  std::string s(buf);
  if (s.size() > 34) s.resize(34);
  return s;
}

std::vector<std::string> banner_lines(std::string_view program, std::string_view build_date,
                                      std::string_view version, std::string_view user_guide,
                                      std::string_view date_text, std::string_view release, bool to_unit) {
  const std::string name = left_adjusted(program);
  const std::string date = left_adjusted(build_date);
  const std::string ver = left_adjusted(version);
  const std::string guide = left_adjusted(user_guide);
  const std::string rel(trimmed(release));
  std::vector<std::string> out = {"", ""};
  for (const char* l : kLogo) out.emplace_back(l);
  std::string title = "  " + name + " - " + ver;
  if (!rel.empty()) title += "/" + rel;
  title += " - " + date;
  out.push_back(title);
  std::size_t dashes = 0;
  if (to_unit) {
    dashes = name.size() + ver.size() + date.size() + rel.size() + 6;
  } else {
    dashes = name.size() + ver.size() + 20 + (rel.empty() ? date.size() : rel.size());
  }
  out.push_back("  " + std::string(dashes, '-'));
  out.push_back("  Brukerveiledning..: " + guide);
  out.push_back(std::string("  Talvex Support....: ") + kSupportContact);
  out.push_back(std::string("  Kj") + static_cast<char>(155) + "retidspunkt....: " + std::string(date_text));
  out.emplace_back("");
  return out;
}

void START_BANNER(std::string_view program, std::string_view build_date, std::string_view version,
                  std::string_view user_guide, std::string_view /*responsible*/, int output_mode) {
  DateTimeRecord now{};
  TODAY(now);
  const std::string date_text = banner_date_text(now);
  const std::string release = console_settings().release();
  const bool to_unit = output_mode != 1;
  if (!to_unit) CLEAR_SCREEN();
  for (const std::string& line :
       banner_lines(program, build_date, version, user_guide, date_text, release, to_unit)) {
    if (to_unit) {
      write_unit_line(output_mode, line);
    } else {
      console_write_line(line);
    }
  }
}

void CLEAR_SCREEN() {
  const std::string setting = console_settings().clear_screen();
  if (trimmed(setting) != "TRUE") return;
  if (!console_output_is_terminal()) return;
  console_write("\x1b[H\x1b[2J");
}

bool console_window_size(int& columns, int& rows) {
  winsize ws{};
  if (::ioctl(1, TIOCGWINSZ, &ws) != 0) return false;
  columns = ws.ws_col;
  rows = ws.ws_row;
  return true;
}

void CONSOLE_SIZE(int /*columns*/, int /*ignored*/, int& status) {
  int cols = 0;
  int rows = 0;
  status = console_window_size(cols, rows) ? 0 : 1;
}

void WRITE_TEXT_LINES(int unit, int letter_mode, std::span<std::string> lines, int count, int line_length) {
  const int n = std::min<int>(count, static_cast<int>(lines.size()));
  for (int i = 0; i < n; ++i) {
    std::string& line = lines[static_cast<std::size_t>(i)];
    if (!line.empty() && line[0] == '\0') break;
    std::string text = line;
    int letters_length = 0;
    CODEPAGE_LETTERS(text, letter_mode, letters_length);
    std::string shown(trimmed(text));
    if (shown.empty()) shown = text.empty() ? std::string(" ") : text.substr(0, 1);
    if (unit == 0) {
      console_write_line(shown);
    } else {
      write_unit_line(unit, shown);
    }
  }
  const int width = line_length > 0 ? line_length : 1;
  for (int i = 0; i < n; ++i) {
    std::string& line = lines[static_cast<std::size_t>(i)];
    line.assign(static_cast<std::size_t>(width), ' ');
    line[0] = '\0';
  }
}

}  // namespace vardolin
