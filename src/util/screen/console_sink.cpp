// Console sink: standard output and input with the terminal's UTF-8.
#include "util/screen/console_sink.hpp"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

namespace vardolin {
namespace {

// Unicode code point of a code page 865 letter code, 0 when the byte is not
// one of the ten letters.
unsigned cp865_letter(unsigned char c) {
  switch (c) {
    case 146: return 0xC6;
    case 157: return 0xD8;
    case 143: return 0xC5;
    case 145: return 0xE6;
    case 155: return 0xF8;
    case 134: return 0xE5;
    case 142: return 0xC4;
    case 153: return 0xD6;
    case 132: return 0xE4;
    case 148: return 0xF6;
    default: return 0;
  }
}

void append_utf8(std::string& out, unsigned cp) {
  out += static_cast<char>(0xC0 | (cp >> 6));
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // console output that cannot be written is dropped
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::size_t& lines_read() {
  static std::size_t n = 0;
  return n;
}

void flush_streams() {
  std::cout.flush();
  std::fflush(stdout);
}

}  // namespace

std::string console_bytes_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 128) {
      out += ch;
    } else if (const unsigned cp = cp865_letter(c); cp != 0) {
      append_utf8(out, cp);
    } else if (c >= 160) {
      append_utf8(out, c);
    } else {
      out += '?';
    }
  }
  return out;
}

std::string console_utf8_to_bytes(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 128) {
      out += static_cast<char>(c);
      continue;
    }
    int extra = 0;
    unsigned cp = 0;
    if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
    else { out += static_cast<char>(c); continue; }  // not UTF-8: keep the byte
    bool ok = i + static_cast<std::size_t>(extra) < utf8.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(utf8[i + k]);
      if ((d & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (d & 0x3F);
    }
    if (!ok) { out += static_cast<char>(c); continue; }
    i += static_cast<std::size_t>(extra);
    out += (cp >= 160 && cp <= 255) ? static_cast<char>(cp) : '?';
  }
  return out;
}

std::size_t console_lines_read() { return lines_read(); }

bool console_input_is_terminal() { return ::isatty(0) == 1; }
bool console_output_is_terminal() { return ::isatty(1) == 1; }

void console_write(std::string_view bytes) {
  flush_streams();
  if (console_output_is_terminal()) {
    write_all(1, console_bytes_to_utf8(bytes));
  } else {
    write_all(1, bytes);
  }
}

void console_write_line(std::string_view bytes) {
  std::string line(bytes);
  line += '\n';
  console_write(line);
}

ConsoleRead console_read_line(std::string& line, std::size_t max_length, int& error_code, bool hide_echo) {
  line.clear();
  error_code = 0;
  flush_streams();
  const bool tty = console_input_is_terminal();
  termios saved{};
  bool restore = false;
  if (tty && hide_echo && ::tcgetattr(0, &saved) == 0) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    restore = ::tcsetattr(0, TCSANOW, &quiet) == 0;
  }
  std::string raw;
  bool any = false;
  ConsoleRead result = ConsoleRead::kLine;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(0, &c, 1);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_code = errno;
      result = ConsoleRead::kError;
      break;
    }
    if (n == 0) {
      if (!any) result = ConsoleRead::kEnd;
      break;
    }
    any = true;
    if (c == '\n') break;
    if (raw.size() < 4 * max_length) raw += c;
  }
  if (restore) {
    ::tcsetattr(0, TCSANOW, &saved);
    write_all(1, "\n");
  }
  if (result == ConsoleRead::kLine) ++lines_read();
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  line = tty ? console_utf8_to_bytes(raw) : raw;
  if (line.size() > max_length) line.resize(max_length);
  return result;
}

}  // namespace vardolin
