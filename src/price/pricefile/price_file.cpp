// The ASCII price-file reader: one field scanner driven by two character
// class tables (head and counter lines, data lines), the head, counter and
// data-line readers, opening with the dimension checks, and the year search.
#include "price/pricefile/price_file.hpp"

#include "config/message/message.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <cmath>
#include <functional>
#include <initializer_list>

namespace vardolin {

namespace {

// ------------------------------------------------------------ the scanner

enum class CharClass : std::uint8_t { Digit, Neutral, Point, End, Text };
using ClassTable = std::array<CharClass, 256>;

// Head and counter lines: "+" is neutral, letters (the exponent letter too),
// quotes and "!".."*", "/" and control characters are text.
constexpr ClassTable make_head_table() {
  ClassTable t{};
  // Digit is the zero enumerator, so a value-initialised table would class each byte as a digit.
  // The whole table is therefore set to Text first and the exceptions are written over it; bytes
  // above 127 stay text.
  for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = CharClass::Text;
  for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = CharClass::Digit;
  t[' '] = CharClass::Neutral;
  t['+'] = CharClass::Neutral;
  t['-'] = CharClass::Neutral;
  t['.'] = CharClass::Point;
  t[','] = CharClass::End;
  return t;
}

// Data lines: only blank and "-" are neutral; "+" and "E" are text.
constexpr ClassTable make_data_table() {
  // Same order as in the head table: the fill with Text has to come before the exceptions. A "+"
  // or an exponent letter then sets `text_char`, and LesPrisfilData refuses such a field.
  ClassTable t{};
  for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = CharClass::Text;
  for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = CharClass::Digit;
  t[' '] = CharClass::Neutral;
  t['-'] = CharClass::Neutral;
  t['.'] = CharClass::Point;
  t[','] = CharClass::End;
  return t;
}

// Both tables know only "," as separator and "." as decimal point. A line must have its own
// separators swapped for these two before it is scanned, or it comes out as one long field.
constexpr ClassTable kHeadClasses = make_head_table();
constexpr ClassTable kDataClasses = make_data_table();

// One piece of a scanned line. `text` is a view into that line, so the line must stay alive and
// unchanged for as long as the field is used. The flags tell which classes of character were seen,
// not in what order.
struct Field {
  std::string_view text;
  bool digits = false;
  bool text_char = false;
  bool real = false;
  // Needs at least one digit, so a blank field or a lone "-" is not numeric. Order is not looked
  // at: "1-2" also passes, which is why callers still test the result of field_value.
  bool numeric() const { return digits && !text_char; }
};

// Splits the line (cut at its trailing blanks) at every "," into classified
// fields; the last field runs to the end of the line.
std::vector<Field> scan(std::string_view line, const ClassTable& classes) {
  line = line.substr(0, static_cast<std::size_t>(TRIMLEN(line)));
  std::vector<Field> fields;
  Field current;
  std::size_t start = 0;
  // Runs one step past the last character, and that step counts as a separator. This closes the
  // last field without a copy of the code after the loop.
  for (std::size_t i = 0; i <= line.size(); ++i) {
    const CharClass c = i < line.size() ? classes[static_cast<unsigned char>(line[i])] : CharClass::End;
    if (c == CharClass::End) {
      // A closing comma does not open another field: "1,2," gives two fields, while "1,,2" gives
      // three with an empty one in the middle. An empty line still gives one empty field, because
      // `fields` is empty then; that test also keeps back() away from an empty line.
      if (i == line.size() && i == start && !fields.empty() && line.back() == ',') break;
      current.text = line.substr(start, i - start);
      fields.push_back(current);
      current = Field{};
      start = i + 1;
      continue;
    }
    // The flags add up over the field, and a neutral character changes none of them. " 12.5" ends
    // with `digits` and `real` set.
    if (c == CharClass::Digit) current.digits = true;
    else if (c == CharClass::Point) current.real = true;
    else if (c == CharClass::Text) current.text_char = true;
  }
  return fields;
}

// The nearest integer, halves away from zero.
std::int32_t nearest(double v) { return static_cast<std::int32_t>(std::lround(v)); }

// A numeric field as a real (its integer value when it has no point);
// false when it cannot be read.
bool field_value(const Field& f, double& value) {
  // A field with a point passes through a float and has only float precision: "16777217." cannot
  // come out exactly, while "16777217" goes through a 64-bit integer and does. `value` is left
  // alone when the reader refuses the field.
  if (f.real) {
    float r = 0;
    if (read_real_field(f.text, r) != 0) return false;
    value = r;
    return true;
  }
  std::int64_t i = 0;
  if (read_int_field(f.text, i) != 0) return false;
  value = static_cast<double>(i);
  return true;
}

// ------------------------------------------------------------- messages

void say(std::string_view line) { console_write_line(line); }

// A console block: an empty line, each line with one leading blank, an
// empty line.
void block(const std::vector<std::string>& lines) {
  say("");
  for (const std::string& line : lines) say(" " + line);
  say("");
}

// `fill` runs after the code and the first 40 characters of the file name are set, and before this
// function returns, so the lambdas may capture the caller's locals by reference. With `hold_end`
// the caller has to close the message with SkrivMeldingSlutt.
void message(std::int32_t code, std::string_view file, const std::function<void(Meldingspost&)>& fill,
             bool hold_end = false) {
  Meldingspost r;
  r.code = code;
  r.texts[0] = std::string(file.substr(0, std::min<std::size_t>(file.size(), 40)));
  fill(r);
  if (hold_end) SkrivMelding(r, 1);
  else SkrivMelding(r);
}

// Code 4011 for `file` with `long_text`, held open so that `tail` lines go
// to the message unit (when one is open) before the message is closed.
void wrong_format_message(std::string_view file, const std::string& long_text,
                          const std::vector<std::string>& tail) {
  message(4011, file, [&](Meldingspost& r) { r.long_texts[0] = long_text; }, true);
  // The unit is asked for after the message is sent. The tail lines and the closing call belong
  // together, so both are left out when no message unit is open.
  const std::int32_t unit = message_unit();
  if (unit > 0 && unit_is_open(unit)) {
    for (const std::string& l : tail) (void)write_line(unit, l);
    SkrivMeldingSlutt(unit);
  }
}

std::string file_line(std::string_view file) { return "Filnavn .: " + std::string(file); }

// Reads one line cut to `length`; false at the end or on a read error.
bool read_cut(int unit, std::size_t length, std::string& line) {
  // End of file and read error are not told apart here; LesPrisfilData calls read_line itself
  // because it needs that difference.
  if (read_line(unit, line) != 0) return false;
  if (line.size() > length) line.resize(length);
  return true;
}

// ------------------------------------------------------------------ head

int head_message(std::string_view file, int line, std::string_view label, int status) {
  // Gives `status` back unchanged, so that a caller can report and return in one statement.
  message(4013, file, [&](Meldingspost& r) {
    r.values[0] = line;
    r.texts[1] = "File head";
    r.long_texts[0] = std::string(label);
  });
  return status;
}

// For a head line that could not be read at all. A line that was read but has the wrong content
// goes to head_interpretation_failure instead; both end in the same 4013 message.
int head_read_failure(std::string_view file, int line, const std::string& read_text, std::string_view label,
                      int status) {
  block({"Feil med lesing av hodet p} fila.", file_line(file), read_text,
         "Dette kan ikke v{re en fil i YRK-ascii format.", "Lesing avsluttes."});
  return head_message(file, line, label, status);
}

int head_interpretation_failure(std::string_view file, int line, std::vector<std::string> lines,
                                std::string_view label, int status) {
  say("");
  say(" Feil med tolking av hodet p} fila.");
  say(" " + file_line(file));
  for (const std::string& l : lines) say(" " + l);
  say(" Lesing avsluttes.");
  say("");
  return head_message(file, line, label, status);
}

// A numeric field that the number reader refuses: the line's text with the
// field and its column, no message.
int unreadable_field(const std::vector<std::string>& text, const Field& f, std::size_t column) {
  // The column counts from 1, as in the failure texts. The result is 1 whichever head or counter
  // line the field stood on.
  say("");
  for (const std::string& l : text) say(" " + l);
  say(" Felt: " + std::string(f.text) + " Kolonne: " + std::to_string(column));
  say("");
  return 1;
}

const std::vector<std::string> kLine2Text{"Andre linje i hodet informasjonsstreng til regneark.",
                                          "F|rste kolonne skal v}re lik antall strenger. ",
                                          "Andre kolonne b|r v{re en tekstreng. ",
                                          "Tredje kolonne b|r v{re en tekstreng. ", "Osv."};
const std::vector<std::string> kLine3Text{"Tredje linje i hodet informasjon om YRK-variable.",
                                          "F|rste kolonne skal v}re lik antall strenger. ",
                                          "Andre kolonne b|r v{re en tekstreng. ",
                                          "Tredje kolonne b|r v{re en tekstreng. ", "Osv."};

// Head lines 2 and 3: a count and that many texts.
int read_text_line(int unit, std::string_view file, SeparatorPair pair, int number, std::int32_t& count,
                   std::array<std::string, kPriceFileMaxHeadItems>& texts) {
  const bool second = number == 2;
  std::string line;
  if (!read_cut(unit, kPriceFileHeadLength, line))
    return head_read_failure(file, number,
                             second ? "Andre linje i hodet generell informasjon."
                                    : "Tredje linje i hodet informasjon om YRK-variable.",
                             second ? "General informatiom" : "Information about YRK-variables", 2);
  // Must come before the scan, which splits at "," only. With the pair ";" and ",", a line "2;a;b"
  // can be split into a count and two texts only after the swap.
  ByttSkilletegn(line, pair, {',', '.'}, kPriceFileHeadLength);
  FjernDobbeltKomma(line);
  const std::vector<Field> fields = scan(line, kHeadClasses);
  const std::vector<std::string>& text = second ? kLine2Text : kLine3Text;
  const char* label = second ? "Information string for spreadsheet" : "Information about YRK-variables";
  double v = 0;
  // The count must be a plain number. "+3" and " 3" pass, since "+" and blank are neutral in the
  // head table; "3a" and an empty field are refused.
  if (fields.empty() || !fields[0].numeric()) return head_interpretation_failure(file, number, text, label, 1);
  if (!field_value(fields[0], v)) return unreadable_field(text, fields[0], 1);
  // A count written with a point is taken when it is whole: "3.0" gives 3, while 3.5 rounds to 4,
  // differs from itself and is refused.
  if (fields[0].real && v != nearest(v)) return head_interpretation_failure(file, number, text, label, 1);
  const std::int32_t n = nearest(v);
  // More texts than the work area holds, or a negative count, cannot be taken.
  if (n < 0 || n > kPriceFileMaxHeadItems) {
    std::vector<std::string> lines = text;
    lines.push_back("Antall strenger " + std::to_string(n) + " er utenfor 0 - " +
                    std::to_string(kPriceFileMaxHeadItems) + ".");
    return head_interpretation_failure(file, number, lines, label, 1);
  }
  // Stored only after the range check, since the loop below and LesPrisfilHode index by it. It is
  // the count the line claims: "5,a,b" gives 5, with two texts filled and the other three left as
  // they were.
  count = n;
  for (std::int32_t k = 1; k <= n && static_cast<std::size_t>(k) < fields.size(); ++k) {
    const Field& f = fields[static_cast<std::size_t>(k)];
    // A text that looks like a number must also be readable as one, or the reading stops. The
    // value is not used; the field is still stored as text.
    if (f.numeric() && !field_value(f, v)) return unreadable_field(text, f, static_cast<std::size_t>(k + 1));
    // Copied into a string because the field only points into the local `line`. Texts longer than
    // 40 characters are cut.
    texts[static_cast<std::size_t>(k - 1)] = std::string(f.text.substr(0, std::min<std::size_t>(f.text.size(), 40)));
  }
  return 0;
}

// ----------------------------------------------------------- data lines

void data_read_failure(std::string_view file) {
  block({"Feil med lesing av dataomr}de p} fila.", file_line(file),
         "Linja skal best} av tellere og data avskilt med skilletegn.",
         "Med tellerer menes }rstall, prisavsnitt og ev. scenario ", "data gjelder for.",
         "Dette kan ikke v{re en fil i YRK-ascii format.", "Lesing avsluttes."});
  message(4011, file, [](Meldingspost& r) { r.long_texts[0] = "Wrong format on file"; });
}

// A field with text characters (or a counter given as a non-whole real).
void data_field_failure(std::string_view file, const std::string& line, std::size_t field, bool real_counter) {
  // `field` counts from 1. `real_counter` chooses between the two faults: a counter with a
  // fraction, or characters that do not belong in a number.
  const std::string field_line = "Felt nr .: " + std::to_string(field) +
                                 (real_counter ? " innholder flytall. Dette feltet skal"
                                               : " innholder karakterer eller kontrolltegn.");
  std::vector<std::string> lines{"Feil med tolking av data omr}det p} fila.", file_line(file), "Linje   .: " + line,
                                 field_line};
  if (real_counter) lines.push_back("kun innholde heltall, fordi det er en teller/peker.");
  for (const char* l : {"Linja skal best} av tellere og data avskilt med skilletegn.",
                        "Med tellerer menes }rstall, prisavsnitt og ev. scenario ",
                        "data gjelder for. Data er heltall eller fjytall.",
                        "Dette kan ikke v{re en fil i YRK-ascii format.", "Lesing avsluttes."})
    lines.emplace_back(l);
  block(lines);
  wrong_format_message(file, "Wrong format on file",
                       {list_line("Line:", line, " Field:", static_cast<std::int32_t>(field)) +
                        (real_counter ? ". Wrong format!" : "")});
}

}  // namespace

// Reads one data line. Fields 1 to `width` - 1 go to `counters` and the following ones to
// `values`, so `width` is the position of the first value. With width 4 the line
// "1990,1,2,55.5,60" gives the counters 1990, 1 and 2 and the values 55.5 and 60. Returns 0 when
// the line is taken, 1 for a read error or a bad field, and 2 at the end of the file.
int LesPrisfilData(int unit, std::string_view file, int width, SeparatorPair pair, int wanted,
                   std::span<std::int32_t> counters, std::span<float> values) {
  std::string line;
  const int read_status = read_line(unit, line);
  if (read_status != 0 && read_status != kIoEnd) {
    data_read_failure(file);
    return 1;
  }
  // The end of the file has its own status because LesPrisfilAar answers it with a rewind, while
  // status 1 ends its search at once.
  if (read_status == kIoEnd) {
    message(4011, file, [](Meldingspost& r) { r.long_texts[0] = "Wrong format on file, different head/data area"; });
    return 2;
  }
  if (line.size() > kPriceFileDataLength) line.resize(kPriceFileDataLength);
  // Trailing blanks go first, so that the test for a closing comma below sees the last real
  // character.
  line.resize(static_cast<std::size_t>(TRIMLEN(line)));
  ByttSkilletegnData(line, pair, {',', '.'});
  // Adds no field, since the scanner drops the empty piece after a closing comma: "1990,1" and
  // "1990,1," both give two.
  if (line.empty() || line.back() != ',') line.push_back(',');
  const std::vector<Field> fields = scan(line, kDataClasses);
  int stored = 0;
  // Stops as soon as `wanted` values are counted, so fields further out are not checked and may
  // hold text. With `wanted` 0 the line is read but no field is looked at.
  for (std::size_t i = 0; i < fields.size() && stored < wanted; ++i) {
    const Field& f = fields[i];
    const std::size_t number = i + 1;
    if (f.text_char) {
      data_field_failure(file, line, number, false);
      return 1;
    }
    // A field without digits, empty or just "-", counts as 0 and overwrites its target. This
    // differs from a line that ends early: the targets of its absent fields are not touched.
    double v = 0;
    if (f.digits) {
      // `digits` only says that a digit was seen, so the reader can still refuse the field. This
      // case is written to the console without a message record.
      if (!field_value(f, v)) {
        say("");
        say(" Feil med tolking av data omr}det p} fila.");
        say(" " + file_line(file));
        say(" Linje   .: " + std::string(f.text));
        say(" Felt nr .: " + std::to_string(number) + " innholder karakterer eller kontrolltegn.");
        say("");
        return 1;
      }
    }
    if (number < static_cast<std::size_t>(width)) {
      // Only counters must be whole: 3.0 is taken as 3, and 3.5 stops the reading. Fields from
      // `width` onwards may have decimals.
      if (f.real && v != nearest(v)) {
        data_field_failure(file, line, number, true);
        return 1;
      }
      // Fields count from 1 and the span from 0. Counters beyond the end of the span are checked
      // but dropped.
      if (number - 1 < counters.size()) counters[number - 1] = nearest(v);
    } else {
      const std::size_t k = number - static_cast<std::size_t>(width);
      if (k < values.size()) values[k] = static_cast<float>(v);
      // Counted even when `values` has no room for the field, so the loop ends by the number of
      // fields passed and not by the size of the span.
      ++stored;
    }
  }
  return 0;
}

int LesPrisfilHode(int unit, std::string_view file, PrisfilHode& head) {
  std::string line;
  if (!read_cut(unit, kPriceFileHeadLength, line))
    return head_read_failure(file, 1, "F|rste linje i hodet desimaltegn og kolonneskilletegn.",
                             "Decimal and comma separator", 1);
  // Leading apostrophes are skipped, so "';." gives the column separator ";" and the decimal sign
  // ".".
  std::size_t first = 0;
  while (first < line.size() && line[first] == '\'') ++first;
  // Characters that are not there become blanks. An empty line therefore gets a blank decimal sign
  // and fails the test below.
  head.pair.column = first < line.size() ? line[first] : ' ';
  head.pair.decimal = first + 1 < line.size() ? line[first + 1] : ' ';
  if (head.pair.decimal != ',' && head.pair.decimal != '.')
    return head_interpretation_failure(file, 1,
                                       {"F|rste linje i hodet desimaltegn og kolonneskilletegn.",
                                        "F|rste kolonne skal v}re lik kolonneskilletegn, eks \";\".",
                                        "Andre kolonne skal v}re lik desimaltegn, eks \".\".",
                                        "Dette kan ikke v{re en fil i YRK-ascii format."},
                                       "Decimal and column separator", 1);
  if (int s = read_text_line(unit, file, head.pair, 2, head.general_count, head.general); s != 0) return s;
  if (int s = read_text_line(unit, file, head.pair, 3, head.variable_count, head.variables); s != 0) return s;

  const char* label4 = "Data for YRK-variables";
  if (!read_cut(unit, kPriceFileHeadLength, line))
    return head_read_failure(file, 4, "Fjerde linje i hodet data til YRK-variable.", label4, 4);
  ByttSkilletegn(line, head.pair, {',', '.'}, kPriceFileHeadLength);
  const std::vector<Field> fields = scan(line, kHeadClasses);
  const std::vector<std::string> text4{"Fjerde linje i hodet data til YRK-variable.",
                                       "F|rste kolonne skal v}re lik antall strenger. ",
                                       "Andre kolonne b|r v{re en variabel. ", "Tredje kolonne b|r v{re en variabel. ",
                                       "Osv."};
  const std::vector<std::string> count4{"Fjerde linje i hodet data til YRK-variable.",
                                        "F|rste kolonne skal v}re lik antall strenger. ",
                                        "Denne m} v{re lik den i linje 3. "};
  const std::int32_t m = head.variable_count;
  // Runs from 0 to m inclusive: the count and m values. All are checked before the first is
  // converted, so the indexing below stays inside `fields`. read_text_line has already held m
  // between 0 and kPriceFileMaxHeadItems.
  for (std::int32_t k = 0; k <= m; ++k) {
    if (static_cast<std::size_t>(k) >= fields.size() || !fields[static_cast<std::size_t>(k)].numeric())
      return head_interpretation_failure(file, 4, text4, label4, 1);
  }
  double v = 0;
  if (!field_value(fields[0], v)) return unreadable_field(text4, fields[0], 1);
  if (fields[0].real && v != nearest(v)) return head_interpretation_failure(file, 4, count4, label4, 1);
  if (nearest(v) != m) return head_interpretation_failure(file, 4, count4, label4, 4);
  for (std::int32_t k = 1; k <= m; ++k) {
    const Field& f = fields[static_cast<std::size_t>(k)];
    if (!field_value(f, v)) return unreadable_field(text4, f, static_cast<std::size_t>(k + 1));
    // Cut towards zero, not rounded as the counts are: 2.9 is stored as 2 and -2.9 as -2.
    head.values[static_cast<std::size_t>(k - 1)] = static_cast<std::int32_t>(std::trunc(v));
  }
  return 0;
}

// Each counter line holds a count and then its values, stored at index j - 1 for line j. The
// caller must keep `lines` within kPriceFileMaxCounterLines, as AapnePrisfil does before it calls.
// Any failure gives 1.
int LesPrisfilTellerdel(int unit, std::string_view file, SeparatorPair pair, int lines, PrisfilTellere& counters) {
  static const char* const kReadTexts[5] = {"F|rste linje i teller delen UKE/kolonneinformasjon.",
                                            "Andre linje i teller delen antall }r og }rstall.",
                                            "Tredje linje i teller delen prisavsnitt og antall timer.",
                                            "Fjerde linje i teller delen Scenariorn og sannsynlighet.", nullptr};
  static const char* const kLabels[5] = {"Week/column information", "Number of years and current year",
                                         "Load period and number of hours", "Scenario and probability",
                                         "The file is not in ASCII format"};
  auto counter_message = [&](int j, const std::string& label) {
    message(4013, file, [&](Meldingspost& r) {
      r.values[0] = j;
      r.texts[1] = "counter-section on the file";
      r.long_texts[0] = label;
    });
    return 1;
  };
  auto column_failure = [&](int j, std::size_t column, bool count_line1) {
    say("");
    say(" Feil med tolking av tellerdelen p} fila.");
    say(" " + file_line(file));
    say(std::string(" ") + (j == 1 ? (count_line1 ? "Antall F|rste linje i teller delen." : "F|rste linje i teller delen.")
                                   : "Linje " + std::to_string(j) + " i teller delen."));
    say(" Kolonne" + std::to_string(column) + " innholder tekst eller kontrolltegn.");
    for (const char* l : {"F|rste kolonne skal v{re lik antall. ",
                          "Andre kolonne  skal v{re lik verdi for f|rste st|relse .",
                          "Tredje kolonne  skal v{re lik verdi for andre st|relse", "Osv.", "Lesing avsluttes."})
      say(std::string(" ") + l);
    say("");
    return counter_message(j, list_line("column number ", static_cast<std::int32_t>(column),
                                        " contains text or control characters")
                                  .substr(1));
  };
  // All value arrays are zeroed at full length, also for lines that are not read. Short lines
  // therefore end in zeros, and AapnePrisfil can read the first elements even when a count is 0.
  for (auto& v : counters.values) v.assign(static_cast<std::size_t>(kPriceFileMaxCounterValues), 0.0F);
  for (int j = 1; j <= lines; ++j) {
    std::string line;
    if (!read_cut(unit, kPriceFileCounterLength, line)) {
      const std::string text = j <= 4 ? kReadTexts[j - 1]
                                      : "Linje " + std::to_string(j) + ", i Teller delen (er det mulig?).";
      block({"Feil med lesing av tellerdelen p} fila.", file_line(file), text,
             "Dette kan ikke v{re en fil i YRK-ascii format.", "Lesing avsluttes."});
      return counter_message(j, kLabels[std::min(j, 5) - 1]);
    }
    ByttSkilletegn(line, pair, {',', '.'}, kPriceFileCounterLength);
    const std::vector<Field> fields = scan(line, kHeadClasses);
    auto& values = counters.values[static_cast<std::size_t>(j - 1)];
    double v = 0;
    if (fields.empty() || !fields[0].numeric()) return column_failure(j, 1, false);
    if (!field_value(fields[0], v)) return unreadable_field({kReadTexts[0]}, fields[0], 1);
    if (fields[0].real && v != nearest(v)) return column_failure(j, 1, true);
    const std::int32_t count = nearest(v);
    const std::int32_t wanted = j == 1 ? 2 : count;
    // A count the work area cannot hold (or a negative one) is refused
    // before anything is stored.
    if (count < 0 || wanted > kPriceFileMaxCounterValues) {
      say("");
      say(" Feil med tolking av tellerdelen p} fila.");
      say(" " + file_line(file));
      say(" Linje " + std::to_string(j) + " i teller delen: antall " + std::to_string(count) + " er utenfor 0 - " +
          std::to_string(kPriceFileMaxCounterValues) + ".");
      say(" Lesing avsluttes.");
      say("");
      return counter_message(j, "Count outside the limits of the reader");
    }
    for (std::int32_t k = 1; k <= wanted; ++k) {
      if (static_cast<std::size_t>(k) >= fields.size()) {
        if (j == 1) return column_failure(j, static_cast<std::size_t>(k + 1), false);
        break;  // the line ends early: the rest keep their values
      }
      const Field& f = fields[static_cast<std::size_t>(k)];
      if (!f.numeric()) return column_failure(j, static_cast<std::size_t>(k + 1), false);
      if (!field_value(f, v)) return unreadable_field({kReadTexts[0]}, f, static_cast<std::size_t>(k + 1));
      values[static_cast<std::size_t>(k - 1)] = static_cast<float>(v);
    }
    // The count the line claims, not the number of values found, and set only when the whole line
    // was accepted.
    counters.counts[static_cast<std::size_t>(j - 1)] = count;
  }
  return 0;
}

// Opens the file and reads it down to the first data line. With 0 the unit stays open in
// `info.unit`, where LesPrisfilAar can read on, and the caller has to close it. On failure
// `info.unit` is 0, but other parts of `info` may already be filled. MSIM, MUKE, MSCEN and MPENM
// are the upper limits for what the file claims.
int AapnePrisfil(std::int32_t MSIM, std::int32_t MUKE, std::int32_t MSCEN, std::int32_t MPENM,
                 std::string_view file, PrisfilInfo& info) {
  info.unit = FREE_UNIT();
  if (opeseq(info.unit, file, "OLD", "READ") != 0) {
    // Returns directly and not through `fail`, as there is no open unit to close yet.
    block({"Feil med }pning av prisfil.", "Filnavn : " + std::string(file)});
    message(4011, file, [](Meldingspost& r) { r.long_texts[0] = "Price file"; });
    info.unit = 0;
    return 1;
  }
  // Every failure after the open must leave through here, or the unit stays open.
  auto fail = [&](int status) {
    (void)CLOSE_UNIT(info.unit);
    info.unit = 0;
    return status;
  };
  PrisfilHode head;
  if (int s = LesPrisfilHode(info.unit, file, head); s != 0) return fail(s);
  info.pair = head.pair;
  info.SERIE = head.values[1] == 1;
  info.third_value = head.values[2];
  const std::int32_t lines = head.values[0];
  // Three counter lines at least (weeks, years, load periods), five at most.
  if (lines < 3 || lines > kPriceFileMaxCounterLines) {
    say("");
    say(" Feil med tolking av hodet p} fila.");
    say(" " + file_line(file));
    say(" Antall tellerlinjer " + std::to_string(lines) + " er utenfor 3 - 5.");
    say(" Lesing avsluttes.");
    say("");
    (void)head_message(file, 4, "Data for YRK-variables", 1);
    return fail(1);
  }
  PrisfilTellere counters;
  if (int s = LesPrisfilTellerdel(info.unit, file, info.pair, lines, counters); s != 0) return fail(s);
  const auto& c = counters.values;
  info.JSTART = nearest(c[0][0]);
  info.JSLUTT = nearest(c[0][1]);
  info.NSIM = counters.counts[1];
  info.NPENM = counters.counts[2];
  info.STARTAAR = nearest(c[1][0]);
  // A scenario count of 0 is taken as one scenario, so `Psann` always gets at least one element.
  info.NSCEN = counters.counts[3] == 0 ? 1 : counters.counts[3];
  const std::int32_t columns = counters.counts[0];
  if (MSIM < info.NSIM) {
    say("");
    say(" Feil dimensjonering i subrutine for }pning av prisfil");
    say(" Parameterverdi for MSIM er .: " + std::to_string(MSIM) + " Aktuell verdi .: " + std::to_string(info.NSIM));
    say("");
    message(4132, file, [&](Meldingspost& r) {
      r.names[0] = "MSIM";
      r.values[0] = MSIM;
      r.values[1] = info.NSIM;
    });
    return fail(1);
  }
  if (MSCEN < info.NSCEN) {
    say("");
    say(" Prisfila innholder flere diskrete sannsynligheter enn programmet er kompliert for.");
    say(" Fila innholder " + std::to_string(info.NSCEN) + " Maks (MSCEN) er " + std::to_string(MSCEN));
    say(" Ta kontakt med YRK");
    say("");
    message(4110, file, [&](Meldingspost& r) {
      r.names[0] = "NSCEN";
      r.names[1] = "MMSCEN";
      r.values[0] = info.NSCEN;
      r.values[1] = MSCEN;
      r.long_texts[0] = "Price file contains too many discrete probabilities";
    });
    return fail(1);
  }
  // Load periods and week columns are checked before anything is taken
  // over: the hours array and the column heading line are sized by them.
  const bool periods_bad = info.NPENM < 1 || info.NPENM > MPENM;
  // A file with no columns is accepted, while one with no load periods is refused above.
  const bool columns_bad = columns < 0 || columns > MUKE;
  if (periods_bad || columns_bad) {
    say("");
    say(" Feil dimensjonering i subrutine for }pning av prisfil");
    if (periods_bad)
      say(" Parameterverdi for MPENM er .: " + std::to_string(MPENM) + " Aktuell verdi.: " + std::to_string(info.NPENM));
    if (columns_bad)
      say(" Parameterverdi for MUKE er  .: " + std::to_string(MUKE) + " Aktuell verdi.: " + std::to_string(columns));
    say("");
    message(4132, file, [&](Meldingspost& r) {
      // The console lists both faults, but the message record has room for one pair of numbers
      // here, and MPENM goes first when both are wrong.
      r.names[0] = periods_bad ? "MPENM" : "MUKE";
      r.values[0] = periods_bad ? MPENM : MUKE;
      r.values[1] = periods_bad ? info.NPENM : columns;
      r.long_texts[0] = "Wrong dimensioning in subroutine for data input";
    });
    return fail(1);
  }
  // The copies from here on stay inside the counter arrays, because LesPrisfilTellerdel refused
  // counts above kPriceFileMaxCounterValues, the length it gave each array.
  info.hist.assign(static_cast<std::size_t>(std::max(info.NSIM, 0)), 0);
  for (std::size_t y = 0; y < info.hist.size(); ++y) info.hist[y] = nearest(c[1][y]);
  info.Ntimen.assign(static_cast<std::size_t>(info.NPENM), 0);
  for (std::size_t k = 0; k < info.Ntimen.size(); ++k) info.Ntimen[k] = nearest(c[2][k]);
  // Without a fourth counter line the elements keep this 0.
  info.Psann.assign(static_cast<std::size_t>(info.NSCEN), 0.0F);
  if (lines >= 4)
    for (std::size_t s = 0; s < info.Psann.size(); ++s) info.Psann[s] = c[3][s];

  // The column heading line is read to get past it and to check its form; what it holds is thrown
  // away. With 3 counter lines and 52 columns, fields 1 and 2 go to the counters and fields 3 to
  // 54 to the values. Text in any of these fields makes the opening fail.
  std::vector<std::int32_t> heading_counters(static_cast<std::size_t>(lines), 0);
  std::vector<float> heading_values(static_cast<std::size_t>(columns), 0.0F);
  if (int s = LesPrisfilData(info.unit, file, lines, info.pair, columns, heading_counters, heading_values); s != 0)
    return fail(s);
  return 0;
}

// Finds the lines for `year`, and for `scenario` when the file has scenarios, and copies one line
// for each load period into `slice`. The search starts where the unit stands and goes back to the
// first data line at most once. Returns 0 when all periods are taken, 2 when the end is reached
// without them, and 1 for the other failures.
int LesPrisfilAar(int unit, std::string_view file, std::int32_t MUKE, std::int32_t MPENM, SeparatorPair pair,
                  std::int32_t NPENM, std::int32_t scenario_count, std::int32_t scenario, std::int32_t first,
                  std::int32_t weeks, std::int32_t year, std::span<float> slice) {
  const std::int32_t weeks_read = std::min(weeks, MUKE);
  if (MPENM < NPENM) {
    say("");
    say(" Feil dimensjonering i subrutine for lesing av ppfil");
    say(" Parameterverdi for MPENM er .: " + std::to_string(MPENM) + " Aktuell verdi.: " + std::to_string(NPENM));
    say(" Parameterverdi for MUKE er  .: " + std::to_string(MUKE) + " Aktuell verdi.: " + std::to_string(weeks_read));
    say("");
    for (int i = 0; i < 2; ++i)
      message(4132, file, [&](Meldingspost& r) {
        r.names[0] = i == 0 ? "MPENM" : "MUKE";
        r.values[0] = i == 0 ? MPENM : MUKE;
        r.values[1] = i == 0 ? NPENM : weeks_read;
        r.long_texts[0] = "Wrong dimensioning in subroutine for data input";
      });
    return 1;
  }
  // With no load periods there is nothing to fetch; the slice and the position in the file are
  // left alone.
  if (NPENM < 1) return 0;
  // The counters are year and load period, with the scenario as a third when the file has them.
  // The width is one more than their number.
  const int width = scenario_count > 0 ? 4 : 3;
  // Weeks `first` to `weeks_read`, both included: 40 to 52 gives 13 values. The first value on a
  // data line belongs to week `first`.
  const int wanted = std::max(weeks_read - first + 1, 0);
  std::vector<std::int32_t> counters(static_cast<std::size_t>(width), 0);
  std::vector<float> values(static_cast<std::size_t>(wanted), 0.0F);
  bool rewound = false;
  auto rewind = [&]() {
    // Set before the attempt, so a rewind that fails is not tried again. The flag is also what
    // makes the search end when the year is not on the file.
    rewound = true;
    if (rewind_unit(unit) != 0) return false;
    std::string skipped;
    // Steps over 4 head lines, 3 counter lines and the column heading line, 8 in all; the scenario
    // counter line makes it 9. The next line read is then the first data line.
    for (int i = 0; i < (scenario_count > 0 ? 9 : 8); ++i)
      if (read_line(unit, skipped) != 0) return false;
    return true;
  };
  const std::string year_line = "Tilsigs}r   .: " + std::to_string(year);
  std::int32_t p = 1;
  while (true) {
    // Values not on a short line keep what the slice held.
    for (int i = 0; i < wanted; ++i) {
      // The load period runs fastest in the slice. With NPENM 3, first 1, p 2 and i 4 the index is
      // 1 + 4 * 3 = 13. The refill before each read also clears out values left by a line for
      // another year or scenario.
      const std::size_t at = static_cast<std::size_t>(p - 1) + static_cast<std::size_t>(first + i - 1) *
                                                                   static_cast<std::size_t>(NPENM);
      values[static_cast<std::size_t>(i)] = at < slice.size() ? slice[at] : 0.0F;
    }
    const int status = LesPrisfilData(unit, file, width, pair, wanted, counters, values);
    if (status == 1) return 1;
    if (status == 2) {
      // Reaching the end may only mean that the wanted year stands earlier in the file than the
      // place where the last call stopped, so the search gets one more pass from the top.
      if (!rewound && rewind()) continue;
      say("");
      say(" Feil med lesing av ppfil. Historisk tilsigs}r gitt i beregningene finnes ikke p} ppfila.");
      say(" Filnavn     .: " + std::string(file));
      say(" " + year_line);
      say("");
      message(4011, file, [&](Meldingspost& r) {
        r.long_texts[0] = list_line("Historical inflow year not found: ", year).substr(1);
      });
      return 2;
    }
    if (counters[0] != year) continue;
    if (scenario_count > 0) {
      // Scenarios must rise within a year, with all load periods of one scenario standing
      // together. Lower ones are passed over until the wanted one comes.
      if (counters[2] < scenario) continue;
      if (counters[2] > scenario) {
        // Before the first period is taken, a higher scenario can mean that the unit already stood
        // past the wanted lines, for example when scenario 1 is asked for after scenario 2. One
        // rewind settles that. Once a period is taken, a higher scenario means that the block
        // ended too early.
        if (!rewound && p == 1) {
          if (rewind()) continue;
        }
        // The scenario is not on the file for this year: another scenario's
        // prices are never taken in its place.
        say("");
        say(" Feil med lesing av ppfil. ");
        say(" Feil oppbygging med hensyn til prisavsnitt og sannsynligh.");
        say(" Gitt scenario for gitt }r finnes ikke p} fila.");
        say(" Filnavn     .: " + std::string(file));
        say(" " + year_line);
        say(" Prisavsnitt .: " + std::to_string(p));
        say(" Scenario    .: " + std::to_string(scenario));
        say("");
        message(4011, file, [&](Meldingspost& r) { r.long_texts[0] = "Scenario for year not found on file"; });
        return 1;
      }
    }
    // Year and scenario fit at this point, so the load periods must come as 1, 2, 3 and so on
    // without gaps. Prices are placed by `p`, and a line out of order would land in the wrong
    // period.
    if (counters[1] != p) {
      const std::vector<std::string> lines{"Feil med lesing av ppfil. ", "Feil oppbygging med hensyn til prisavsnitt.",
                                           "Filnavn     .: " + std::string(file), year_line,
                                           "Prisavsnitt .: " + std::to_string(p)};
      block(lines);
      std::vector<std::string> tail;
      // block() puts the leading blank on its lines itself; the lines for the message unit need it
      // added here.
      for (const std::string& l : lines) tail.push_back(" " + l);
      wrong_format_message(file, "Wrong file content regarding load period", tail);
      return 1;
    }
    // The slice is written only after the line has passed all the checks. Periods taken before a
    // later failure stay in it, so a caller must not use the slice unless the result is 0.
    for (int i = 0; i < wanted; ++i) {
      const std::size_t at = static_cast<std::size_t>(p - 1) + static_cast<std::size_t>(first + i - 1) *
                                                                   static_cast<std::size_t>(NPENM);
      if (at < slice.size()) slice[at] = values[static_cast<std::size_t>(i)];
    }
    ++p;
    // Returns right after the last period without reading on. The unit then stands at the next
    // line, and a call for a later year in the file needs no rewind.
    if (p > NPENM) return 0;
  }
}

}  // namespace vardolin
