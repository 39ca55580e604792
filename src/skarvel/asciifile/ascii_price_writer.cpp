// Writer of the ASCII price file of the price-series tool (see
// ascii_price_writer.hpp).
#include "skarvel/asciifile/ascii_price_writer.hpp"

#include "skarvel/store/written_files.hpp"
#include "util/trace/message_record.hpp"
#include "skarvel/asciifile/number_format.hpp"
#include "skarvel/sources/price_sources.hpp"
#include "util/console/console_mode.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"
#include "util/trace/trace.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>

namespace vardolin {

namespace {

// The limit covers the whole line, so the count field and its separator use up part of it before
// any text does.
constexpr std::size_t kHeadLineLimit = 999;      // characters of head lines 2-4 (before line 2's blank)
constexpr std::size_t kTextLength = 40;          // general and explanation texts
// Compared after each value has been appended with its separator, so a part of exactly 50000
// characters still passes.
constexpr std::size_t kOldValuePartLimit = 50000;  // value part of the combined writer
constexpr int kDigits = 10;                      // significant digits of every real

std::string cut_name(std::string_view file_name, std::size_t n) {
  return std::string(file_name.substr(0, std::min(n, file_name.size())));
}

// Text lines get one leading blank; an empty text gives a completely empty line, not a line
// holding a blank.
void line(std::string_view text) { console_write_line(text.empty() ? std::string() : " " + std::string(text)); }

// Opening of every console block of the writers.
void block_start(std::string_view file_name, bool first_head_line) {
  line("");
  line(first_head_line ? "KJ|RE FEIL, feil med fil}pning." : "KJ|RE FEIL, feil med skriving til fil.");
  line("-------------------------------------");
  line(std::string(first_head_line ? "Feil med skriving av fil : " : "Feil med skriving til fil : ") +
       std::string(file_name));
}

// Message 4015 of a head line: its number, the file name and the text.
void head_message(std::string_view file_name, int head_line, std::string_view message_text) {
  Meldingspost r;
  r.code = 4015;
  r.values[0] = head_line;
  r.texts[0] = cut_name(file_name, 40);
  r.long_texts[0] = std::string(message_text);
  send_message(r);
}

// A head line that could not be written (console block, message 4015).
void head_write_failure(std::string_view file_name, int head_line, std::string_view console_text,
                        std::string_view message_text) {
  block_start(file_name, head_line == 1);
  line(console_text);
  if (head_line != 1) line("Skriving til produksjon- /prisfil avsluttes.");
  line("");
  line("");
  head_message(file_name, head_line, message_text);
}

// A head line written without all its pieces (console block, message 4015,
// the pause of PAUSE_LINES(1)).
void head_incomplete(std::string_view file_name, int head_line, std::initializer_list<std::string_view> console_lines,
                     std::string_view message_text) {
  block_start(file_name, false);
  for (std::string_view l : console_lines) line(l);
  line("");
  line("Gi CR og programmet fortsetter");
  line("");
  head_message(file_name, head_line, message_text);
  PAUSE_LINES(1);
}

// A counter, column-header or data line that could not be written (console
// block, message 4012 with the text and the beginning of the line).
void body_write_failure(std::string_view file_name, std::string_view console_text, std::string_view message_text,
                        std::string_view text) {
  block_start(file_name, false);
  line(console_text);
  line("Tekst :" + std::string(text));
  line("Skriving til produksjon- /prisfil avsluttes.");
  line("");
  line("");
  Meldingspost r;
  r.code = 4012;
  r.texts[0] = cut_name(file_name, 40);
  // The explanation and the line share the 80 characters, so a long explanation leaves less of the
  // line: "Line with column header:" takes 24 and leaves 56. The console block above shows the
  // line in full.
  std::string long_text = std::string(message_text) + std::string(text);
  r.long_texts[0] = long_text.substr(0, std::min<std::size_t>(80, long_text.size()));
  send_message(r);
}

// A text of the head, cut to its 40 characters and after its last
// non-blank character.
std::string_view head_text(std::string_view text) {
  // The cut comes before the trim, so a text whose first 40 characters are blank gives an empty
  // result even if something follows them. The result is a view, which the caller copies into its
  // own piece.
  return trimmed(text.substr(0, std::min(kTextLength, text.size())));
}

// Appends an integer field and sep; false when the number was refused.
bool put_int(std::string& out, std::int32_t value, char sep) {
  // The format is chosen first and the number is appended only when that succeeds, so a refusal
  // leaves `out` as it was. A refused number has already been reported, which is why callers
  // return at once without a report of their own.
  Talformat f;
  if (HeltallFormat(value, f) != 0) return false;
  append_number(out, value, f);
  out.push_back(sep);
  return true;
}

// Appends a real field and sep; false when the number was refused.
bool put_real(std::string& out, float value, char sep) {
  // Works like put_int, with the field written with "." as its decimal sign. Callers swap in the
  // file's decimal sign later, over the finished text, so a new caller must do that step too.
  Talformat f;
  if (FlyttallFormat(value, kDigits, f) != 0) return false;
  append_number(out, value, f);
  out.push_back(sep);
  return true;
}

// NaN, infinity and magnitudes above 2.0e9 give 0, which keeps the conversion within 32 bits.
// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int32_t nearest(float v) {
  if (!std::isfinite(v) || std::fabs(v) > 2.0e9F) return 0;
  return static_cast<std::int32_t>(std::lround(v));
}

// Storage is tested first, so the bounds are only asked of an array that has been allocated.
bool in_bounds(const PArray<float, 2>& a, std::int32_t row, std::int32_t column) {
  return a.has_storage() && row >= a.lower(1) && row <= a.upper(1) && column >= a.lower(2) && column <= a.upper(2);
}

// The writer's closing report after a failed line (console block, 4011).
void file_failure(std::string_view file_name, std::string_view long_text) {
  line("");
  line("KJ|RE FEIL, feil med skriving til fil.");
  line("-------------------------------------");
  line("Feil med skriving til fil : " + std::string(file_name));
  line("");
  Meldingspost r;
  r.code = 4011;
  r.texts[0] = cut_name(file_name, 40);
  r.long_texts[0] = std::string(long_text);
  send_message(r);
}

}  // namespace

void SettDesimaltegn(char decimal, std::string& text) {
  const std::size_t used = static_cast<std::size_t>(TRIMLEN(text));
  // Written as i + 1 < used because `used` is unsigned: used - 1 would wrap to a huge number for
  // an empty text. The same test keeps the look at the next character inside the text, so a "." in
  // last place is left alone.
  for (std::size_t i = 0; i + 1 < used; ++i)
    if (text[i] == '.' && text[i + 1] >= '0' && text[i + 1] <= '9') text[i] = decimal;
}

// Only the blank character goes; tabs and other white space stay.
void FjernBlanke(std::string& text) { std::erase(text, ' '); }

// One buffer is refilled and written for each line in turn. A failed write returns at once, so no
// later head line is tried, while a shortened line is still written and reported and the work goes
// on.
int SkrivPrisfilHode(int unit, std::string_view file_name, SeparatorPair pair, std::int32_t NGENINFO,
                     std::span<const std::string> GenInfo, std::int32_t NYRKVAR, std::span<const std::string> YrkTekst,
                     std::span<const std::int32_t> YrkVerdi) {
  const char sep = pair.column;
  std::string buffer;
  buffer.reserve(kHeadLineLimit + 1);
  // With separator ";" and decimal sign "," the line reads ';,' including both quotes. It is
  // written whatever the counts are.
  buffer = {'\'', sep, pair.decimal, '\''};
  if (write_line(unit, buffer) != 0) {
    head_write_failure(file_name, 1, "F|rste linje informasjon om skille- og desimal-tegn",
                       "Separator and decimal character");
    return 1;
  }

  // Adds pieces while the line stays within its limit; false from the first
  // piece that does not fit (it and all after it are left out).
  auto add = [&buffer](std::string_view piece) {
    // The size is tested before appending, so a piece goes in whole or not at all. With 990
    // characters in the buffer a piece of 9 fits and gives 999, while one of 10 is refused.
    if (buffer.size() + piece.size() > kHeadLineLimit) return false;
    buffer += piece;
    return true;
  };
  // Fills `buffer` with the count and the first `n` texts, each quoted and
  // followed by the separator, `between` after every text but the last;
  // false when a text did not fit.
  auto texts_line = [&](std::int32_t n, std::span<const std::string> texts, std::string_view between) {
    // Both callers pass n of 1 or more, which the cast to an unsigned type relies on.
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(n), texts.size());
    buffer.clear();
    // The count field shows n as given, even when fewer texts follow because the span is shorter
    // or the line is full.
    append_i(buffer, n, 6);
    buffer += {sep, '\''};
    bool complete = true;
    std::string piece;
    // The loop ends at the first text that does not fit, so a shorter text further on is not moved
    // up into the space left.
    for (std::size_t i = 0; i < count && complete; ++i) {
      piece.assign(head_text(texts[i]));
      piece += {'\'', sep};
      if (i + 1 < count) piece += between;
      complete = add(piece);
    }
    return complete;
  };

  if (NGENINFO >= 1) {
    const char between[] = {sep, '\''};
    const bool complete = texts_line(NGENINFO, GenInfo, std::string_view(between, 2));
    // Added directly and not through `add`, so it is present even when the line is full; the
    // buffer was reserved one character larger for it.
    buffer.push_back(' ');
    if (write_line(unit, buffer) != 0) {
      head_write_failure(file_name, 2, "Andre linje informasjon for bruk i regneark",
                         "Information for spreadsheet. Output to prod./price file ends");
      return 2;
    }
    // The warning comes after the write, when the shortened line is already in the file. It does
    // not change the return value, so a caller cannot see the shortening from the status.
    if (!complete)
      head_incomplete(file_name, 2,
                      {"Andre linje. All informasjonen til regneark blir ikke",
                       "skrevet til fil, fordi utskriftstrengen blir for kort."},
                      "Not all information to spreadsheet will be written to file");
  }

  if (NYRKVAR >= 1) {
    bool complete = texts_line(NYRKVAR, YrkTekst, "'");
    if (write_line(unit, buffer) != 0) {
      head_write_failure(file_name, 3, "Tredje linje forklaring til YRK-program variable",
                         "Explanation for YRK-variables. Output to prod./price file ends");
      return 3;
    }
    if (!complete)
      head_incomplete(file_name, 3,
                      {"Tredje linje. Alle forklaringstekster til YRK-Variable",
                       "blir ikke skrevet ut, fordi utskriftstrengen blir", "for kort."},
                      "Explanation texts for YRK-variables");

    const std::size_t values = std::min<std::size_t>(static_cast<std::size_t>(NYRKVAR), YrkVerdi.size());
    buffer.clear();
    append_i(buffer, NYRKVAR, 6);
    buffer.push_back(sep);
    complete = true;
    std::string piece;
    for (std::size_t i = 0; i < values && complete; ++i) {
      piece.clear();
      append_i(piece, YrkVerdi[i], 6);
      piece.push_back(sep);
      complete = add(piece);
    }
    if (write_line(unit, buffer) != 0) {
      head_write_failure(file_name, 4, "Fjerde linje variable til YRK-program",
                         "YRK-variables. Output to prod./price file ends");
      return 4;
    }
    if (!complete)
      head_incomplete(file_name, 4,
                      {"Fjerde linje. Alle YRK-Variable", "blir ikke skrevet ut, fordi utskriftstrengen blir",
                       "for kort."},
                      "YRK-variables");
  }
  return 0;
}

int SkrivPrisfilTellerdel(int unit, std::string_view file_name, std::int32_t q, SeparatorPair pair,
                          std::span<const std::int32_t> sizes, const PArray<float, 2>& values) {
  const char sep = pair.column;
  std::string buffer;
  for (std::int32_t c = 1; c <= q; ++c) {
    buffer.clear();
    // The buffer is captured by reference, so the report shows whatever had been built when the
    // failure came: nothing for a missing size, only the size field for a row that is too short.
    const auto fail = [&]() {
      body_write_failure(file_name, "Linje med tellerst|rrelse og data til aktuell teller.",
                         "Line with counter size and data:", buffer);
      return c;
    };
    if (static_cast<std::size_t>(c) > sizes.size()) return fail();
    const std::int32_t size = sizes[static_cast<std::size_t>(c - 1)];
    if (!put_int(buffer, size, sep)) return c;
    // Row 1 holds the first and last week, not one value per week, so a size of 52 is still
    // followed by two values. For the other rows a size of 0 or less gives a line with the size
    // field alone.
    const std::int32_t count = c == 1 ? 2 : std::max(size, 0);
    // Testing the highest column before the loop means a short row is refused before any of its
    // values is read.
    if (count > 0 && !in_bounds(values, c, count)) return fail();
    for (std::int32_t k = 1; k <= count; ++k)
      if (!put_real(buffer, values(c, k), sep)) return c;
    // Done once over the finished line. Integer fields pass through unchanged, since only a "."
    // followed by a digit is replaced.
    if (pair.decimal != '.') SettDesimaltegn(pair.decimal, buffer);
    if (write_line(unit, buffer) != 0) return fail();
  }
  return 0;
}

int SkrivPrisfilKolonneoverskrift(int unit, std::string_view file_name, std::int32_t q, SeparatorPair pair,
                                  std::span<const std::int32_t> sizes, std::int32_t first_column) {
  const char sep = pair.column;
  std::string buffer;
  // One empty field for each counter that starts a data line, so the week numbers stand above
  // their values. With q = 4, ";", first_column 40 and three columns the line is ;;;40;41;42; in
  // full. The test on q keeps q - 1 from turning into a huge unsigned length.
  if (q > 1) buffer.assign(static_cast<std::size_t>(q - 1), sep);
  const std::int32_t columns = sizes.empty() ? 0 : sizes[0];
  for (std::int32_t k = 0; k < columns; ++k)
    if (!put_int(buffer, first_column + k, sep)) return 1;
  if (write_line(unit, buffer) != 0) {
    body_write_failure(file_name, "Linje med kolonneoverskrift.", "Line with column header:", buffer);
    return 1;
  }
  return 0;
}

// The line is built in two parts so that the last separator and the decimal sign are handled in
// the values alone; the counters keep the separator that divides them from the first value.
int SkrivPrisfilDatalinje(int unit, std::string_view file_name, std::int32_t q, SeparatorPair pair,
                          std::span<const std::int32_t> sizes, std::span<const std::int32_t> counters,
                          std::span<const float> values) {
  const char sep = pair.column;
  std::string counter_part;
  std::string value_part;
  const auto fail = [&]() {
    body_write_failure(file_name, "Linje med linjetellere og data.", "Line with line counter and data:",
                       counter_part + value_part);
    return 1;
  };
  const std::int32_t columns = sizes.empty() ? 0 : std::max(sizes[0], 0);
  // All sizes are tested before any element is read. q < 1 comes first because a negative q cast
  // to an unsigned type would be meaningless in the next test.
  if (q < 1 || static_cast<std::size_t>(q) > counters.size() || static_cast<std::size_t>(columns) > values.size())
    return fail();
  for (std::int32_t c = 2; c <= q; ++c)
    if (!put_int(counter_part, counters[static_cast<std::size_t>(c - 1)], sep)) return 1;
  // Only a size hint to spare reallocations; longer fields still fit.
  value_part.reserve(static_cast<std::size_t>(columns) * 14);
  for (std::int32_t k = 0; k < columns; ++k)
    if (!put_real(value_part, values[static_cast<std::size_t>(k)], sep)) return 1;
  // With no columns there is nothing to remove, and the line ends with the separator of the last
  // counter.
  if (!value_part.empty()) value_part.pop_back();  // no separator after the last value
  if (pair.decimal != '.') SettDesimaltegn(pair.decimal, value_part);
  FjernBlanke(counter_part);
  FjernBlanke(value_part);
  if (write_line(unit, counter_part + value_part) != 0) return fail();
  return 0;
}

int SkrivPrisfilOverskriftOgData(int unit, std::string_view file_name, std::int32_t q, SeparatorPair pair,
                                 std::span<const std::int32_t> sizes, std::int32_t first_column,
                                 std::span<const float> year_values, const PArray<float, 2>& table) {
  const char sep = pair.column;
  std::string buffer;
  if (q > 1) buffer.assign(static_cast<std::size_t>(q - 1), sep);
  const std::int32_t columns = sizes.empty() ? 0 : std::max(sizes[0], 0);
  for (std::int32_t k = 0; k < columns; ++k)
    if (!put_int(buffer, first_column + k, sep)) return 1;
  if (write_line(unit, buffer) != 0) {
    body_write_failure(file_name, "Linje med kolonneoverskrift.", "Column heading line:", buffer);
    return 1;
  }
  // Without a second size there are no data lines, and only the column header is written.
  const std::int32_t lines = sizes.size() >= 2 ? sizes[1] : 0;
  // Counters 3..q, counter 3 fastest.
  std::vector<std::int32_t> counter(static_cast<std::size_t>(std::max(q, 2)) + 1, 1);
  // Moves on by one for each data line and is never reset, so the columns of `table` must be
  // stored in the order the lines are written: counter 3 fastest, the year line slowest.
  std::int32_t column = table.has_storage() ? table.lower(2) : 0;
  std::string counter_part;
  std::string value_part;
  for (std::int32_t L = 1; L <= lines; ++L) {
    std::fill(counter.begin(), counter.end(), 1);
    // The body runs before the counters are tested, so each L gives at least one line. With q
    // below 3 there is nothing to step and it gives exactly one.
    while (true) {
      counter_part.clear();
      value_part.clear();
      const float year = static_cast<std::size_t>(L) <= year_values.size()
                             ? year_values[static_cast<std::size_t>(L - 1)]
                             : 0.0F;
      // Cuts toward zero, where `nearest` would round: 2024.9 gives 2024. NaN, infinity and values
      // too large for the cast give 0, as does a year missing from year_values.
      const std::int32_t label = std::isfinite(year) && std::fabs(year) < 2.0e9F
                                     ? static_cast<std::int32_t>(std::trunc(year))
                                     : 0;
      if (!put_int(counter_part, label, sep)) return 1;
      for (std::int32_t c = 3; c <= q; ++c)
        if (!put_int(counter_part, counter[static_cast<std::size_t>(c)], sep)) return 1;
      // Testing the last row of the current column covers the whole line, so the values below can
      // be read without further tests. The column changes from line to line, so the test is
      // repeated for each.
      if (columns > 0 && !in_bounds(table, columns, column)) {
        body_write_failure(file_name, "Linje med linjetellere og data.",
                           "Data line. Unable to write all weeks. Output to prod./price file ends", counter_part);
        return 3;
      }
      for (std::int32_t k = 1; k <= columns; ++k) {
        if (!put_real(value_part, table(k, column), sep)) return 1;
        if (value_part.size() > kOldValuePartLimit) {
          body_write_failure(file_name, "Linje med linjetellere og data.",
                             "Data line. Unable to write all weeks. Output to prod./price file ends", counter_part);
          return 3;
        }
      }
      ++column;
      if (!value_part.empty()) value_part.pop_back();
      if (pair.decimal != '.') SettDesimaltegn(pair.decimal, value_part);
      if (write_line(unit, counter_part + " " + value_part) != 0) {
        body_write_failure(file_name, "Linje med linjetellere og data.", "Line counter and data line:",
                           counter_part + value_part);
        return 1;
      }
      // Next combination of counters 3..q.
      std::int32_t c = 3;
      // Steps like an odometer: the first counter below its size goes up by one and ends the step,
      // and each full counter before it goes back to 1. With sizes 2 and 3 for counters 3 and 4
      // the order is (1,1), (2,1), (1,2), (2,2), (1,3), (2,3), six lines for each L.
      for (; c <= q; ++c) {
        // A counter without a size counts as having one value, so it stays at 1.
        const std::int32_t size = static_cast<std::size_t>(c) <= sizes.size() ? sizes[static_cast<std::size_t>(c - 1)] : 1;
        if (counter[static_cast<std::size_t>(c)] < size) {
          ++counter[static_cast<std::size_t>(c)];
          break;
        }
        counter[static_cast<std::size_t>(c)] = 1;
      }
      // Every counter was full and has been set back to 1, so all combinations for this L are
      // written.
      if (c > q) break;
    }
  }
  return 0;
}

int SkrivAsciiPrisfil(int unit, std::string_view file_name, SeparatorPair pair, const Serieoverskrift& head,
                      const PArray<float, 3>& Priser) {
  const std::int32_t q = head.NTELLER;
  const auto& tv = head.Tellerverdier;
  const auto& size = head.Tellerstorrelse;
  // The head must describe the table: weeks, load periods and
  // scenario-years inside Priser, and one week column per week.
  const bool counters_ok = q >= 3 && q <= static_cast<std::int32_t>(size.size()) && in_bounds(tv, 1, 2) &&
                           (size[1] < 1 || in_bounds(tv, 2, size[1])) && (size[2] < 1 || in_bounds(tv, 3, size[2])) &&
                           (q < 4 || size[3] < 1 || in_bounds(tv, 4, size[3]));
  // Tellerverdier is read only after its bounds have been confirmed. The fallbacks 0 and -1 form
  // an empty week range, which the test below also refuses.
  const std::int32_t w1 = counters_ok ? nearest(tv(1, 1)) : 0;
  const std::int32_t w2 = counters_ok ? nearest(tv(1, 2)) : -1;
  const std::int32_t n = q >= 4 ? std::max(1, size[3]) : 1;
  // The number of weeks must match exactly: weeks 40 to 52 need a first size of 13. Without a
  // fourth counter, more than one scenario is refused, as the lines could not tell them apart. The
  // table's bounds matter only when there are data lines, and years times scenarios is formed in
  // 64 bits so the product cannot overflow.
  const bool fits = counters_ok && (q >= 4 || size[3] <= 1) && w2 >= w1 && size[0] == w2 - w1 + 1 &&
                    size[1] >= 0 && size[2] >= 0 && Priser.has_storage() &&
                    (size[1] == 0 || size[2] == 0 ||
                     (Priser.lower(1) <= 1 && Priser.upper(1) >= size[2] && Priser.lower(2) <= w1 &&
                      Priser.upper(2) >= w2 && Priser.lower(3) <= 1 &&
                      static_cast<std::int64_t>(Priser.upper(3)) >= static_cast<std::int64_t>(size[1]) * n));
  // Tested before the first write, so a head that does not fit leaves the unit without a single
  // line.
  if (!fits) {
    line("");
    line("Serieoverskriften passer ikke til pristabellen.");
    file_failure(file_name, "Series head does not fit the price table");
    return 1;
  }
  int status = SkrivPrisfilHode(unit, file_name, pair, head.NGENINFO, head.GenInfo, head.NYRKVAR, head.YrkTekst,
                                head.YrkVerdi);
  if (status == 0) status = SkrivPrisfilTellerdel(unit, file_name, q, pair, size, tv);
  if (status == 0) status = SkrivPrisfilKolonneoverskrift(unit, file_name, q, pair, size, head.Tellerstart[0]);
  if (status == 0) {
    // Slot c - 1 holds counter c: the year label in 1, the load period in 2, the scenario in 3.
    // Slot 0 is never written to the file.
    std::array<std::int32_t, 5> counters{};
    // Reused for every line. Its length equals the first size, as tested above, which
    // SkrivPrisfilDatalinje needs.
    std::vector<float> values(static_cast<std::size_t>(w2 - w1 + 1), 0.0F);
    for (std::int32_t i = 1; i <= size[1] && status == 0; ++i) {
      counters[1] = nearest(tv(2, i));
      for (std::int32_t j = 1; j <= n && status == 0; ++j) {
        if (q >= 4) counters[3] = j;
        for (std::int32_t k = 1; k <= size[2] && status == 0; ++k) {
          counters[2] = k;
          // The third index runs through all scenarios of one year before the next year: with n =
          // 3, year 2 and scenario 1 give index 4. Weeks are shifted so that w1 lands in element
          // 0.
          for (std::int32_t w = w1; w <= w2; ++w) values[static_cast<std::size_t>(w - w1)] = Priser(k, w, (i - 1) * n + j);
          status = SkrivPrisfilDatalinje(unit, file_name, q, pair, size, counters, values);
        }
      }
    }
  }
  // The text is empty because the failing writer has already reported the details; this block adds
  // the closing report for the file as a whole.
  if (status != 0) file_failure(file_name, "");
  return status;
}

int write_ascii_price_file(std::string_view file_name, SeparatorPair pair, const Serieoverskrift& head,
                           const PArray<float, 3>& Priser) {
  namespace fs = std::filesystem;
  const std::string name(trimmed(file_name));
  // The process number keeps two runs writing the same price file from sharing a temporary name.
  const std::string suffix = ".tmp" + std::to_string(static_cast<long>(::getpid()));
  const int unit = FREE_UNIT();
  // Unit 0 means that no unit was free; it is treated as a failed open and nothing is opened.
  const int open_status = unit == 0 ? 1 : opeseq_rw(unit, name + suffix, "NEW");
  if (open_status != 0) {
    line("Feil ved }pning av " + name);
    ERMSG(open_status);
    Meldingspost r;
    r.code = 4011;
    r.texts[0] = cut_name(name, 40);
    r.long_texts[0] = "Temporary file of the price file";
    send_message(r);
    return kAsciiFilIkkeAapnet;
  }
  // The operating-system names: the temporary one as it was opened, the
  // target the same without the suffix.
  const std::string temporary = unit_name(unit);
  // Taking the suffix off the opened path gives the target in the same folder, so the rename stays
  // within one file system. std::min keeps the subtraction from wrapping if the path were shorter
  // than the suffix.
  const std::string target = temporary.substr(0, temporary.size() - std::min(temporary.size(), suffix.size()));
  const int status = SkrivAsciiPrisfil(unit, name, pair, head, Priser);
  // Closed even after a failed write, and before the rename, so that a failure that only shows at
  // closing still stops the old file from being replaced.
  const int close_status = CLOSE_UNIT(unit);
  std::error_code ec;
  if (status == 0 && close_status == 0) {
    // The error-code form reports failure in `ec` instead of throwing, so the temporary file can
    // still be removed below.
    fs::rename(temporary, target, ec);
    if (!ec) {
      // Noted only once the file is in place under its final name.
      skarvel_note_written(name);
      return kAsciiFilSkrevet;
    }
  }
  // Reached after a failed write, close or rename; the target has not been touched in any of these
  // cases. This call overwrites `ec`, so the report below does not use it.
  fs::remove(temporary, ec);
  // A failed write was reported inside SkrivAsciiPrisfil. With status 0 the cause is the close if
  // its status is non-zero, and otherwise the rename.
  if (status == 0) file_failure(name, close_status != 0 ? "Closing the price file" : "Renaming the price file");
  return kAsciiFilSkrivefeil;
}

}  // namespace vardolin
