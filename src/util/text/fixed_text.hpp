// Fixed-width texts: measuring, adjusting, upper-casing, the three encodings
// of the Norwegian letters, numbers written into and read from text fields.
//
// A "field" is a run of bytes with a fixed width and no terminator, padded
// with blanks. In memory the program keeps texts as std::string without
// padding; these routines work on a field where the width matters:
//   - read-only routines take std::string_view (pass a std::string, or
//     std::string_view(ptr, width) for a char array: never a bare pointer,
//     which would stop at the first NUL; TRIMLEN also takes a char array
//     and measures its whole width);
//   - in-place routines take std::span<char> (a std::string or a char array
//     converts implicitly); the width is the span's size.
// Positions in the comments are 1-based, as the callers count them.
//
// Blank rule: every byte with a code from 0 to 32 counts as blank when the
// used length is taken (TRIMLEN); bytes 128..255 are ordinary characters.
// Where a routine writes a field it writes all positions: shorter content is
// padded with blanks (32), longer content is cut.
//
// Norwegian letters: the 7-bit forms "[\]{|}" (the program's own texts), code
// page 865 (console) and ISO 8859-1 (files, names). CODEPAGE_LETTERS converts
// between them; UPCASE knows all three.
//
// None of these routines allocates, except those returning std::string.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// ---------------------------------------------------------------- helpers
// Field helpers used at record and file boundaries.

// `text` padded with blanks or cut to exactly `width` bytes.
std::string fixed_width(std::string_view text, std::size_t width);
// Writes `text` into `field`, padded with blanks or cut to the field's width.
void put_text(std::span<char> field, std::string_view text);
// The used part of a text: its first TRIMLEN bytes.
std::string_view trimmed(std::string_view text);
// The text without its leading blanks, and without both leading and
// trailing blanks (the blank rule of TRIMLEN: every code <= 32).
std::string_view without_leading_blanks(std::string_view text);
std::string_view trimmed_both(std::string_view text);
// Fills the whole field with blanks.
void blank_fill(std::span<char> field);

// ---------------------------------------------------- measuring and moving

// Used length: position of the last byte whose code is above 32 (0 when the
// whole text is blank).
int TRIMLEN(std::string_view text);
// A char array is measured over its whole width (not up to a NUL).
template <std::size_t N>
int TRIMLEN(const char (&text)[N]) {
  return TRIMLEN(std::string_view(text, N));
}

// last = position of the last byte above 32 (0 when none); first = position
// of the first byte above 32 (width + 1 when none). A text of width 0 gives
// last = 0, first = 1.
void TEXT_BOUNDS(std::string_view text, int& first, int& last);

// In place: removes leading blanks (only code 32; a leading tab stays).
void LEFT_ADJUST(std::span<char> text);

// In place: moves positions 1..TRIMLEN (leading blanks included) to the right
// end of the field; the front becomes blanks.
void RIGHT_ADJUST(std::span<char> text);

// In place, up to the used length: a-z and the 7-bit small letters {|} become
// capitals; the code page 865 and ISO 8859-1 small Norwegian letters become
// their capitals; every other byte stays ("~" included).
void UPCASE(std::span<char> text);

// In place, up to the used length, converts the Norwegian letters:
//   mode <= 1: to code page 865 (7-bit forms and 8-bit codes; capital A with
//              diaeresis 142/196 is left alone);
//   mode >= 4 or 2: to ISO 8859-1 (the same letters as mode 1);
//   mode 3: only the 8-bit codes of all ten letters to ISO 8859-1; the 7-bit
//           forms stay, so a backslash in a path stays a separator.
// length = TRIMLEN(text).
void CODEPAGE_LETTERS(std::span<char> text, int mode, int& length);

// ------------------------------------------------------- number to text
// Number fields: digits right-aligned, "-" before negative values; a value
// that does not fit fills the whole field with "*".

// Writes `value` into text(position .. position+width-1) as an integer field
// of that width (1..99; any other width leaves the text alone). Positions
// beyond the text's end are not written.
void PUT_INT(std::span<char> text, int position, int width, std::int32_t value);
// The same with leading zeros up to the full width; a negative value never
// fits (the field fills with "*").
void PUT_INT_ZERO(std::span<char> text, int position, int width, std::int32_t value);

// The value with 3 decimals (Fortran Fw.3) in a field whose width follows
// the magnitude (13 above 1e6, 12 above 1e5, ... 7 for 10 or less); the field
// starts at position 1, the rest of the text is blank.
void REAL_TO_TEXT_F3(float value, std::span<char> text);

// The integer with exactly as many characters as it needs, from position 1,
// the rest blank. A text narrower than the number is filled with "*".
void int_to_text(std::int32_t value, std::span<char> text);
// The same for an 8-byte integer of at most 14 digits; a value of larger
// magnitude leaves the text unchanged.
void int8_to_text(std::int64_t value, std::span<char> text);
// The integer left-adjusted in a text of 20 characters.
std::string int_to_text20(std::int32_t value);

// The real in the free-format (list-directed) notation of
// util/format/format.hpp, without the leading blank of a list-directed
// record, from position 1, the rest blank (cut when the text is narrower):
// 9 significant digits for float, 17 for double.
void real4_to_text(float value, std::span<char> text);
void real8_to_text(double value, std::span<char> text);
// "TRUE" when the lowest bit of the flag is set, else "FALSE"; rest blank.
void logical_to_text(std::int32_t flag, std::span<char> text);

// ------------------------------------------------------- text to number

// Reads a number from the start of the text after left-adjusting the text in
// place. kind 1: integer into `int_out`; kind 2: checks an integer only;
// kind 3: real into `real_out` (digits, optional ".", optional exponent after
// a capital "E"). A blank or comma ends the number. ok = 1 when a number was
// read, else 0; used = characters of the number (0 when a character not
// allowed for the kind was met); length = used length after adjusting.
void READ_NUMBER_PREFIX(int kind, int& ok, std::span<char> text, int& length, std::int32_t& int_out,
                        float& real_out, int& used);
void READ_INT_PREFIX(int& ok, std::span<char> text, int& length, std::int32_t& value, int& used);
void READ_REAL_PREFIX(int& ok, std::span<char> text, int& length, float& value, int& used);

// Reads an integer in free format: leading blanks skipped; the number ends at
// a blank, comma, "/" or the end. status 0 on success, else a read error
// status (kIoErrRead of util/format/format.hpp, -1 for an empty text); the
// value is changed only on success.
void text_to_int(std::string_view text, int& status, std::int32_t& value);

// ------------------------------------------------------------ small edits

// Every "." of the whole width becomes ",".
void DOT_TO_COMMA(std::span<char> text);
// Every "," of the whole width becomes ".".
void COMMA_TO_DOT(std::span<char> text);
// Every ";" in positions 1..n becomes a blank.
void semicolons_to_blanks(std::span<char> text, int n);
// Drops every byte with a code up to 32 except the tab, which becomes ";";
// the kept bytes close up from position 1, the rest is blank. `work` (at
// least as wide as text) receives the result first.
void SQUEEZE_BLANKS(std::span<char> text, std::span<char> work);
// For each occurrence of `pattern`, deletes its first character and closes
// up, padding the end with blanks; the next search starts at the character
// that followed the deleted one.
void DROP_CHAR(std::span<char> text, std::string_view pattern);

// Two on/off switches kept beside the number routines: mode 1 turns the
// first on and the second off, mode 2 the reverse, any other mode both off.
void set_module_switches(int mode);
bool module_switch_first();
bool module_switch_second();
// Tests: both switches off.
void reset_module_switches();

}  // namespace vardolin
