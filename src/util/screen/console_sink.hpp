// The console sink: every byte the terminal input and console output send to
// standard output, and every answer line they read from standard input.
//
// Texts inside the program hold the Norwegian letters as single bytes (code
// page 865 or ISO 8859-1). When standard output is a terminal the sink writes
// them as UTF-8; otherwise (files, pipes, tests) the bytes pass unchanged.
// Lines typed at a terminal are read back from UTF-8 into single ISO 8859-1
// bytes. Reading takes one byte at a time, so nothing beyond the line is
// taken from standard input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vardolin {

// Writes the bytes without line end (pending C and C++ stream output first).
void console_write(std::string_view bytes);
// Writes the bytes and a line end.
void console_write_line(std::string_view bytes);

// Result of reading one line from standard input.
enum class ConsoleRead { kLine, kEnd, kError };

// Reads one line from standard input (without its line end and a carriage
// return before it), keeping at most `max_length` bytes; the rest of a longer
// line is read and dropped. kEnd when input is exhausted before any byte of a
// line; a last line without line end is a line. On kError `error_code` holds
// the system error number. With `hide_echo` a terminal does not show the
// typed characters.
ConsoleRead console_read_line(std::string& line, std::size_t max_length, int& error_code,
                              bool hide_echo = false);

// The number of lines console_read_line has read from standard input so far
// (the line number of the last line read).
std::size_t console_lines_read();

// True when standard input is an interactive terminal.
bool console_input_is_terminal();
// True when standard output is an interactive terminal.
bool console_output_is_terminal();

// The conversions the sink applies at a terminal (exposed for tests).
std::string console_bytes_to_utf8(std::string_view bytes);
std::string console_utf8_to_bytes(std::string_view utf8);

}  // namespace vardolin
