// Thin bridges from the in-memory texts (std::string) of the console and
// terminal-input code to the routines that own the rules: TRIMLEN, UPCASE,
// CODEPAGE_LETTERS and READ_NUMBER_PREFIX (util/text), the console decision
// (util/console) and TODAY (util/clock). No rule is repeated here.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vardolin::console_adapters {

// Used length: position of the last byte above code 32 (0 when none).
int trimlen(std::string_view text);
// Text without its trailing blanks (every code <= 32 is blank).
std::string_view trimmed(std::string_view text);
// Upper case of the letters a-z, the 7-bit letters {|}, the code page 865 and
// ISO 8859-1 small Norwegian letters; everything else stays.
void upcase(std::string& text);
unsigned char upcase_char(unsigned char c);
// Converts the Norwegian letters in place: mode 1 (or less) to code page 865,
// 2 (or more) to ISO 8859-1, 3 only the 8-bit codes to ISO 8859-1.
void codepage_letters(std::string& text, int mode);
// Leading number of a text (blanks/comma end it). kind 1 integer, 3 real.
// Returns true when a number was read; `used` counts its characters.
bool read_number_prefix(int kind, std::string_view text, int& ivalue, float& rvalue, int& used);

// The console decision: line-read mode and batch flag.
struct ConsoleDecision {
  int line_read_mode = 0;
  int batch = 0;
};
ConsoleDecision console_mode();

// Date-time record: 0, seconds, minutes, hours, day, month, year; the fixed
// test date 1 January 2020 00:00:00 when KWO_TEST is 1 or more.
std::array<int, 7> today();

}  // namespace vardolin::console_adapters
