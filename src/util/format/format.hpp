// Formatted I/O: edit-descriptor output, list-directed ("free format")
// output, formatted numeric input and a list-directed reader.
//
// EDIT-DESCRIPTOR OUTPUT. Each append_* adds exactly one field to `out`
// (no allocation once `out` has capacity); the format_* forms return it.
//   Iw    integer right-aligned in w positions, "-" before negatives.
//   Iw.m  at least m digits (leading zeros); I w.0 of 0 gives w blanks.
// Values are rounded to nearest; an exact tie (a binary value exactly half
// way) goes to the even digit, as the C library and gfortran print.
//   Fw.d  fixed point with d decimals; the
//         leading "0" before the point is dropped when w has no room for it
//         (F4.3 of 0.5 gives ".500"); a negative value rounding to zero
//         keeps its "-" ("-0.00"), and so does -0.0 (also in Ew.d).
//   Ew.d  0.ddddE+ee: mantissa in [0.1, 1) with d digits, exponent with sign
//         and two digits (three digits without the letter, "+ddd", when the
//         exponent exceeds 99). A positive value gets the blank in the sign
//         position, so E12.4 of 1 gives "  0.1000E+01"; the leading "0" is
//         dropped when there is no room for it.
//   Dw.d  as Ew.d with the letter D (D15.8 of 3 gives " 0.30000000D+01").
//   A     the text as it is; Aw: the text cut or blank-padded on the left to
//         w positions (Fortran rule: a longer text keeps its first w bytes,
//         a shorter one is right-aligned).
//   nX    n blanks.
// A value that does not fit its width fills all w positions with "*". A
// width of 0 or less writes nothing. NaN and infinities are written "NaN",
// "Infinity"/"-Infinity" (or "Inf"/"-Inf" when narrower), right-aligned.
//
// LIST-DIRECTED OUTPUT (ListWriter). A record starts with one blank. Items
// follow in order (no padding, unlike the fixed-width list layout of some
// compilers); a blank is written before every item except the first
// and except a text item that directly follows another text item. Items:
//   integers  the digits with "-" for negatives, no padding ("120");
//   float     9 significant digits; double 17 significant digits. Fixed
//             notation when 0.1 <= |x| < 10^digits after rounding: the digits with the point
//             placed by the magnitude (1.0f -> "1.00000000", 1500.0f ->
//             "1500.00000", 0.5 -> "0.500000000"); 0 -> "0.00000000"
//             ("0.0000000000000000" for double); else exponent notation with
//             one digit before the point, E, sign and at least two exponent
//             digits (1e10f -> "1.00000000E+10", 1e-300 ->
//             "1.0000000000000000E-300"). Values are rounded to the digits.
//   logicals  "T" or "F";
//   texts     as they are, without quotes.
// Example: ListWriter w; w.text("File number:").i(120); w.str() ==
// " File number: 120".
//
// FORMATTED NUMERIC INPUT (read_int_field, read_real_field): the field of w
// characters; blanks anywhere are ignored (not read as zeros), an all-blank
// field reads 0; an optional sign; for reals digits with an optional point
// and an optional exponent after E, e, D or d (or a signed exponent without
// letter, "1.5+3"); no implied decimals unless d > 0 and the field has no
// point (Fortran Fw.d: "125" read with F5.2 gives 1.25).
//
// LIST-DIRECTED INPUT (ListReader) follows the Fortran rules:
//   - every read starts on a new line and continues onto following lines
//     until its items are filled; the rest of its last line is dropped;
//   - values are separated by a comma (with optional blanks around it) or
//     by blanks; a line end counts as a blank;
//   - texts may be quoted with ' or " (a doubled quote inside stands for
//     one); an unquoted text ends at a blank, comma or "/";
//   - "/" ends the read: the remaining items keep their values;
//   - r*value repeats the value r times; r* gives r null values;
//   - a null value (nothing between two commas, or a comma first in the
//     read) leaves its item unchanged;
//   - integers: optional sign and digits; reals as in formatted input (no
//     implied decimals); logicals: T, F, .TRUE., .FALSE. (any case, only the
//     first letter after an optional "." counts).
// Status: 0 ok, kIoEnd (-1) at the end of the input before the items are
// filled, kIoErrRead for a value that does not fit its item; message() then
// names the line number (and the source name when given).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vardolin {

// I/O statuses shared by the formatted-I/O and file layers (the numbering of
// the Fortran run-time the model was built with).
inline constexpr int kIoOk = 0;
inline constexpr int kIoEnd = -1;           // end of file
inline constexpr int kIoErrRead = 39;       // error during read (bad value)
inline constexpr int kIoErrWrite = 38;      // error during write

// ------------------------------------------------------- edit descriptors
void append_i(std::string& out, std::int64_t value, int w, int m = -1);
void append_f(std::string& out, double value, int w, int d);
void append_e(std::string& out, double value, int w, int d, char letter = 'E');
void append_d(std::string& out, double value, int w, int d);
void append_a(std::string& out, std::string_view text, int w = -1);
void append_x(std::string& out, int n);

std::string format_i(std::int64_t value, int w, int m = -1);
std::string format_f(double value, int w, int d);
std::string format_e(double value, int w, int d, char letter = 'E');
std::string format_d(double value, int w, int d);
std::string format_a(std::string_view text, int w = -1);

// Writes the field into `field` (its whole width); "*" on overflow.
void put_i(std::span<char> field, std::int64_t value, int m = -1);
void put_f(std::span<char> field, double value, int d);

// ---------------------------------------------------- list-directed output
// The number alone in list-directed notation (see above), no leading blank.
std::string list_real(float value);
std::string list_real(double value);
void append_list_real(std::string& out, float value);
void append_list_real(std::string& out, double value);

// Builds one list-directed record. Reusable: clear() keeps the capacity.
class ListWriter {
 public:
  ListWriter() { clear(); }
  ListWriter& i(std::int64_t value);
  ListWriter& r(float value);
  ListWriter& d(double value);
  ListWriter& l(bool value);
  ListWriter& text(std::string_view value);
  // Generic item: integral types, float, double, bool, texts.
  template <class T>
  ListWriter& operator<<(const T& value) {
    if constexpr (std::is_same_v<T, bool>) return l(value);
    else if constexpr (std::is_same_v<T, float>) return r(value);
    else if constexpr (std::is_same_v<T, double>) return d(value);
    else if constexpr (std::is_integral_v<T>) return i(static_cast<std::int64_t>(value));
    else return text(std::string_view(value));
  }
  const std::string& str() const { return line_; }
  void clear();

 private:
  void sep(bool is_text);
  std::string line_;
  bool empty_ = true;
  bool last_text_ = false;
};

// One list-directed record of the given items, e.g. list_line("a", 1, 2.5).
template <class... T>
std::string list_line(const T&... items) {
  ListWriter w;
  (w << ... << items);
  return w.str();
}

// ------------------------------------------------ formatted numeric input
// Reads the whole text as one Iw / Fw.d field. Status 0, or kIoErrRead for
// a character that does not belong; the value is changed only on success.
[[nodiscard]] int read_int_field(std::string_view field, std::int64_t& value);
[[nodiscard]] int read_int_field(std::string_view field, std::int32_t& value);
[[nodiscard]] int read_real_field(std::string_view field, double& value, int d = 0);
[[nodiscard]] int read_real_field(std::string_view field, float& value, int d = 0);

// ----------------------------------------------------- list-directed input
// A line source gives the next line (without its line end) and returns 0,
// kIoEnd at the end, or another status on a read error.
using LineSource = std::function<int(std::string& line)>;

// A line source over a text already in memory ('\n' separates lines, a
// '\r' before it is dropped). The text must outlive the source.
LineSource lines_of(std::string_view text);

class ListReader {
 public:
  // `name` (a file name, say) appears in error messages.
  explicit ListReader(LineSource source, std::string name = {});

  // One read statement: fills the items in order. Item types: int32_t,
  // int64_t, float, double, std::string (a text; the whole value), bool
  // (logical), and std::span<T> of those (each element one item).
  template <class... T>
  [[nodiscard]] int read(T&&... items) {
    begin();
    (item(std::forward<T>(items)), ...);
    return finish();
  }

  // The same in steps, for item lists built at run time: begin(), any
  // number of item() calls, finish() returns the status. After a "/", the end
  // of input or an error, further items are skipped.
  void begin();
  void item(std::int32_t& v);
  void item(std::int64_t& v);
  void item(float& v);
  void item(double& v);
  void item(bool& v);
  void item(std::string& v);
  template <class T>
  void item(std::span<T> values) {
    for (auto& v : values) item(v);
  }
  [[nodiscard]] int finish();

  // Status of the last read, its error text (with line number) and the
  // number of the line the reader stands on (1-based; 0 before any line).
  int status() const { return status_; }
  const std::string& message() const { return message_; }
  int line_number() const { return line_no_; }

 private:
  enum class Kind { Int, Real, Logical, Text };
  // Finds the next value for an item; false when the item keeps its value
  // (null, after "/", at end or error). On true, token_ holds the value
  // text and token_quoted_ tells whether it was quoted.
  bool next_value();
  bool fill_line();
  void fail(int status, std::string_view what);
  // One integer or real item (the four numeric item() overloads).
  template <class T>
  void number_item(T& v);

  LineSource source_;
  std::string name_;
  std::string line_;
  std::size_t pos_ = 0;
  bool have_line_ = false;
  int line_no_ = 0;
  int status_ = 0;
  std::string message_;
  bool done_ = false;       // "/" seen, end or error: skip further items
  bool after_value_ = false;  // the last thing read was a value (not a comma)
  int repeat_left_ = 0;     // pending repeats of token_ (or of a null)
  bool repeat_null_ = false;
  std::string token_;
  bool token_quoted_ = false;
  int item_count_ = 0;
};

}  // namespace vardolin
