// Console output of the programs: the start banner, screen clearing, the
// console size and prepared text lines.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/clock/today.hpp"

namespace vardolin {

// Writes one line to a unit: 0 is standard output, every other unit goes
// through the unit table (6 is standard output there); returns false when the
// unit is not open. Tests may install their own writer.
using UnitLineWriter = std::function<bool(int unit, std::string_view line)>;
void set_unit_line_writer(UnitLineWriter writer);
void reset_unit_line_writer();
bool write_unit_line(int unit, std::string_view line);

// The 34-character date text of the banner for a date-time record (0, s, m,
// h, day, month, year), e.g. "16. desember 2021, kl  9:05:03" (trimmed).
std::string banner_date_text(const DateTimeRecord& now);

// The banner lines as written (after the screen clearing of mode 1).
// `to_unit` selects the underline rule of unit output.
std::vector<std::string> banner_lines(std::string_view program, std::string_view build_date,
                                      std::string_view version, std::string_view user_guide,
                                      std::string_view date_text, std::string_view release, bool to_unit);

// Start banner. Output mode 1 clears the screen and writes to standard
// output; any other value is the unit written to. The responsible person is
// accepted but not shown. The date is today's (the test date under KWO_TEST).
void START_BANNER(std::string_view program, std::string_view build_date, std::string_view version,
                  std::string_view user_guide, std::string_view responsible, int output_mode);

// Clears the screen when KWO_CLEAR_SCREEN reads "TRUE" and standard output is
// a terminal (a batch log never receives clearing sequences).
void CLEAR_SCREEN();

// The console's width cannot be changed from here on this platform: status 0
// when standard output is a terminal whose size can be read (nothing else is
// done), 1 otherwise. `columns` is the wanted width.
void CONSOLE_SIZE(int columns, int ignored, int& status);
// Reads the terminal window size of standard output; false when not a tty.
bool console_window_size(int& columns, int& rows);

// Writes lines 1..count (stopping at the first line whose first byte is NUL)
// with their letters converted to `letter_mode`, trimmed but at least one
// character, to standard output (unit 0) or the unit; then resets every one of
// the `count` lines to a NUL followed by blanks (`line_length` bytes).
void WRITE_TEXT_LINES(int unit, int letter_mode, std::span<std::string> lines, int count, int line_length);

}  // namespace vardolin
