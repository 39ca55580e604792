// Free-format token reader: lines of fields separated by the column
// separator, numbers with the configured decimal sign.
//
// A caller reads a line with TOKEN_READ_LINE and then takes its fields one
// by one. The reader keeps one cursor (module state, one per process) into
// the line last prepared. A field is the text from the cursor up to the next
// column separator; every prepared line ends with a separator.
//
// The separators come from a source function: the environment settings
// register theirs when they are read (KWO_DESIMALTEGN / KWO_KOLONNETEGN);
// before that, and with no source, they are "." and ";".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

using TokenSeparatorSource = void (*)(char& decimal, char& column);

// Sets where the reader fetches its separators (nullptr: "." and ";").
void set_token_separator_source(TokenSeparatorSource source);
// The separators the reader would use now.
void token_separators(char& decimal, char& column);

// Reads lines from `unit` until one is neither blank, nor begins with "#",
// nor with one of `skip`. End of file or a read error: eof = 1 and the line
// is left as it was. Otherwise eof = 0, and the line is prepared: a final
// carriage return becomes the separator, else a separator is appended
// unless the line already ends with one; leading blanks are removed. The
// cursor goes to the first field. length (when given) gets the prepared
// line's length.
void TOKEN_READ_LINE(int unit, std::string& line, int& eof, std::string_view skip = {}, int* length = nullptr);

// Prepares a line as TOKEN_READ_LINE does and puts the cursor on it (for
// lines that come from elsewhere).
void TOKEN_PREPARE_LINE(std::string& line);

// Next field as a real. Empty or missing field: with `status`, status 1 and
// 0 with the cursor unchanged; without, an empty field is skipped and 0
// returned. A decimal sign "," is read as a point. Unreadable (or longer than
// 99 characters): status 1, 0, cursor unchanged. Success: status 0.
float TOKEN_NEXT_REAL(std::string_view line, int* status = nullptr);

// Next field as an integer; the cursor always moves past the field's
// separator. Empty or missing: -2 with status 2; unreadable: -1 with a
// non-zero status; else the value with status 0.
int TOKEN_NEXT_INT(std::string_view line, int* status = nullptr);

// Next field as text, cut to text_length. length = field length, 0 for an
// empty field, -1 when no separator is left; an empty or missing field
// blanks `text` and leaves the cursor.
void TOKEN_NEXT_TEXT(std::string_view line, std::string& text, int& length, int text_length = 1000);

// Next field (up to 1000 characters) upper-cased: 1 when it equals keyword1,
// else 0 when it equals keyword2, else -1. Callers pass upper-case keywords.
int TOKEN_NEXT_TEXT1000(std::string_view line, std::string_view keyword1, std::string_view keyword2);

// Replaces every occurrence of `from` by `to` over the whole text.
void TOKEN_REPLACE_CHAR(std::span<char> text, char from, char to);

// Checks a header line of a module file: the next field is read as an
// integer of at most 9 characters and the one after it as a name (cut to 12
// characters, upper-cased), and both are compared with the expected number
// and name (trailing blanks ignored; the name is compared as given, so
// callers pass it in upper case). Returns 0 when both agree, 1 when a field
// is missing, empty, longer than its width or no integer, 2 when they
// differ. On 1 and 2 standard output gets " Feil i filen: " with the file
// name in 24 columns, ": modul nr :" with the expected number and
// ": modul :" with the expected name.
[[nodiscard]] int TOKEN_CHECK_HEADER(std::string_view line, std::int32_t number, std::string_view name,
                                     std::string_view file_name);

// Tests: cursor back to the start, no line.
void reset_token_reader();

}  // namespace vardolin
