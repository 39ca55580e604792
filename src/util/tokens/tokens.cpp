// Token reader: module state (cursor) and the field readers.
#include "util/tokens/tokens.hpp"

#include <algorithm>

#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {
namespace {

struct TokenState {
  TokenSeparatorSource source = nullptr;
  std::size_t cursor = 0;  // 0-based position where the next field starts
};

TokenState& state() {
  static TokenState s;
  return s;
}

// Where the next field ends: the position of its separator, or npos when no
// separator is left from the cursor on.
std::size_t field_end(std::string_view line, char column) {
  const std::size_t used = static_cast<std::size_t>(TRIMLEN(line));
  if (state().cursor >= used) return std::string_view::npos;
  const std::size_t end = line.substr(0, used).find(column, state().cursor);
  return end;
}

std::string_view field_text(std::string_view line, std::size_t end) {
  return line.substr(state().cursor, end - state().cursor);
}

}  // namespace

void set_token_separator_source(TokenSeparatorSource source) { state().source = source; }

void token_separators(char& decimal, char& column) {
  decimal = '.';
  column = ';';
  if (state().source != nullptr) state().source(decimal, column);
}

void TOKEN_PREPARE_LINE(std::string& line) {
  char decimal = '.';
  char column = ';';
  token_separators(decimal, column);
  const std::size_t used = static_cast<std::size_t>(TRIMLEN(line));
  line.resize(used);
  if (used > 0 && line[used - 1] == '\r') {
    line[used - 1] = column;
  } else if (used == 0 || line[used - 1] != column) {
    line.push_back(column);
  }
  std::size_t first = 0;
  while (first < line.size() && static_cast<unsigned char>(line[first]) <= 32) ++first;
  line.erase(0, first);
  state().cursor = 0;
}

void TOKEN_READ_LINE(int unit, std::string& line, int& eof, std::string_view skip, int* length) {
  eof = 0;
  std::string candidate;
  while (true) {
    if (read_line(unit, candidate) != 0) {
      eof = 1;
      return;
    }
    if (TRIMLEN(candidate) == 0) continue;
    const char first = candidate.front();
    if (first == '#' || skip.find(first) != std::string_view::npos) continue;
    break;
  }
  line = std::move(candidate);
  TOKEN_PREPARE_LINE(line);
  if (length != nullptr) *length = TRIMLEN(line);
}

float TOKEN_NEXT_REAL(std::string_view line, int* status) {
  char decimal = '.';
  char column = ';';
  token_separators(decimal, column);
  if (status != nullptr) *status = 0;
  const std::size_t end = field_end(line, column);
  if (end == std::string_view::npos || end == state().cursor) {
    if (status != nullptr) {
      *status = 1;
    } else if (end != std::string_view::npos) {
      state().cursor = end + 1;
    }
    return 0.0F;
  }
  std::string field(field_text(line, end));
  if (decimal == ',') COMMA_TO_DOT(field);
  float value = 0.0F;
  if (field.size() > 99 || read_real_field(field, value, 0) != 0) {
    if (status != nullptr) *status = 1;
    return 0.0F;
  }
  state().cursor = end + 1;
  return value;
}

int TOKEN_NEXT_INT(std::string_view line, int* status) {
  char decimal = '.';
  char column = ';';
  token_separators(decimal, column);
  const std::size_t end = field_end(line, column);
  if (end == std::string_view::npos) {
    if (status != nullptr) *status = 2;
    return -2;
  }
  const std::string_view field = field_text(line, end);
  state().cursor = end + 1;
  if (field.empty()) {
    if (status != nullptr) *status = 2;
    return -2;
  }
  std::int32_t value = 0;
  const int read_status = field.size() > 99 ? kIoErrRead : read_int_field(field, value);
  if (read_status != 0) {
    if (status != nullptr) *status = read_status;
    return -1;
  }
  if (status != nullptr) *status = 0;
  return value;
}

void TOKEN_NEXT_TEXT(std::string_view line, std::string& text, int& length, int text_length) {
  char decimal = '.';
  char column = ';';
  token_separators(decimal, column);
  const std::size_t end = field_end(line, column);
  if (end == std::string_view::npos) {
    length = -1;
    text.clear();
    return;
  }
  const std::string_view field = field_text(line, end);
  length = static_cast<int>(field.size());
  if (field.empty()) {
    text.clear();
    return;
  }
  text = std::string(field.substr(0, static_cast<std::size_t>(std::max(text_length, 0))));
  state().cursor = end + 1;
}

int TOKEN_NEXT_TEXT1000(std::string_view line, std::string_view keyword1, std::string_view keyword2) {
  char decimal = '.';
  char column = ';';
  token_separators(decimal, column);
  std::string work;
  const std::size_t end = field_end(line, column);
  if (end != std::string_view::npos && end != state().cursor) {
    work = std::string(field_text(line, end).substr(0, 1000));
    state().cursor = end + 1;
  }
  UPCASE(work);
  const std::string_view used(work.data(), static_cast<std::size_t>(TRIMLEN(work)));
  if (used.size() == keyword1.size() && used == keyword1) return 1;
  if (used.size() == keyword2.size() && used == keyword2) return 0;
  return -1;
}

void TOKEN_REPLACE_CHAR(std::span<char> text, char from, char to) { std::replace(text.begin(), text.end(), from, to); }

int TOKEN_CHECK_HEADER(std::string_view line, std::int32_t number, std::string_view name,
                       std::string_view file_name) {
  constexpr std::size_t kNumberWidth = 9;  // the read format holds a one-digit width
  constexpr int kNameWidth = 12;
  char decimal = '.';
  char column = ';';
  token_separators(decimal, column);
  int status = 0;
  std::int32_t read_number = 0;
  const std::size_t end = field_end(line, column);
  if (end == std::string_view::npos) {
    status = 1;
  } else {
    const std::string_view field = field_text(line, end);
    state().cursor = end + 1;
    if (field.empty() || field.size() > kNumberWidth || read_int_field(field, read_number) != 0) status = 1;
  }
  std::string read_name;
  if (status == 0) {
    int length = 0;
    TOKEN_NEXT_TEXT(line, read_name, length, kNameWidth);
    if (length <= 0) status = 1;
  }
  if (status == 0) {
    UPCASE(read_name);
    const std::string_view expected = name.substr(0, std::min<std::size_t>(name.size(), kNameWidth));
    if (read_number != number || trimmed(read_name) != trimmed(expected)) status = 2;
  }
  if (status != 0) {
    (void)write_line(6, " Feil i filen: " + fixed_width(file_name, 24) + ": modul nr :" + std::to_string(number) +
                            ": modul :" + std::string(trimmed(name)));
  }
  return status;
}

void reset_token_reader() { state().cursor = 0; }

}  // namespace vardolin
