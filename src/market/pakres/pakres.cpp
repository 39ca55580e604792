// Reading of the Pakres file: header line with the week numbers and the
// column separator, volume line with its decimal sign, error boxes and
// messages (see pakres.hpp).
#include "market/pakres/pakres.hpp"

#include "config/message/message.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace vardolin {
namespace {

// Loads one contract's weekly volumes from a text file into a flat week table. LesNettoAvtalevolum
// zeroes the table, opens the file and runs two readers on the same unit. LesPakresHode must come
// first, since it moves the unit past the leading lines and yields the weeks and separator that
// LesPakresVolum needs. Both treat their line as fixed columns through Line and turn single fields
// into numbers with read_value. Failures are reported where they are found and return as -1, which
// the outer routine turns into 1.
constexpr std::size_t kHeaderLength = 4000;
constexpr std::size_t kVolumeLength = 6000;
constexpr std::size_t kFileNameLength = 20;
constexpr std::int32_t kSeparatorColumn = 43;   // column of the separator in a volume line
constexpr std::int32_t kFirstValueColumn = 44;  // first column of the values
constexpr std::int32_t kLastDecimalColumn = 143;
constexpr std::int32_t kErrorCode = 4011;
constexpr std::string_view kFeil = "  ******************FEIL************FEIL********************";
constexpr std::string_view kHeadFileText = "Pakres.sdv / Pakres.csv";
constexpr std::string_view kVolumeFileText = "pakres.sdv / pakres.csv";
constexpr std::string_view kQuotedName = "\"pakres.sdv\"";

// A line of fixed width: the text cut to `width`, addressed 1-based, blank
// beyond its end.
class Line {
 public:
  // A longer text is cut but a shorter one is not padded, so reading beyond the end relies on at()
  // answering with a blank.
  Line(std::string text, std::size_t width) : text_(std::move(text)) {
    if (text_.size() > width) text_.resize(width);
  }
  char at(std::int32_t column) const {
    // Any column outside the text reads as a blank, so a short or empty line simply fails the
    // separator tests instead of needing its own check.
    if (column < 1 || static_cast<std::size_t>(column) > text_.size()) return ' ';
    return text_[static_cast<std::size_t>(column - 1)];
  }
  // There is no range check here: the column must lie within 1..length(), as it does in the
  // decimal-sign loop.
  void set(std::int32_t column, char c) { text_[static_cast<std::size_t>(column - 1)] = c; }
  // Length without trailing blanks (codes up to 32).
  std::int32_t length() const {
    // Trailing control characters count as blanks too, so a carriage return or tab at the line end
    // is dropped. The unsigned cast keeps bytes above 127 from comparing as negative and being
    // trimmed.
    std::size_t n = text_.size();
    while (n > 0 && static_cast<unsigned char>(text_[n - 1]) <= 32) --n;
    return static_cast<std::int32_t>(n);
  }
  // Columns first..last (empty when last < first).
  std::string_view part(std::int32_t first, std::int32_t last) const {
    if (last < first) return {};
    // The view points into text_, so it is valid only while the Line lives, and set() must be
    // finished before fields are cut out.
    return std::string_view(text_).substr(static_cast<std::size_t>(first - 1),
                                          static_cast<std::size_t>(last - first + 1));
  }

 private:
  std::string text_;
};

// The error box: two empty lines, the FEIL line, the text lines, the FEIL
// line. Lines are written as given (callers add the two leading blanks).
void box(std::initializer_list<std::string> lines) {
  console_write_line("");
  console_write_line("");
  console_write_line(kFeil);
  for (const std::string& line : lines) console_write_line(line);
  console_write_line(kFeil);
}

void message(std::int32_t code, std::string_view text, std::string_view long_text) {
  Meldingspost rec;
  rec.code = code;
  rec.texts[0] = std::string(text);
  rec.long_texts[0] = std::string(long_text);
  SkrivMelding(rec);
}

std::string reading_head() {
  return "  Feil med lesing av fila " + std::string(kQuotedName) + " med netto Kontraktvolum";
}
std::string file_head() { return "  Feil med fila " + std::string(kQuotedName) + " med netto Kontraktvolum"; }

// One list-directed value from a field alone. False for an empty field, a
// "/" (which would leave the value unset) or a value that is not a number.
template <class T>
bool read_value(std::string_view field, T& value) {
  if (field.find('/') != std::string_view::npos) return false;
  ListReader reader(lines_of(field));
  // Reading goes into a local, so a failed read leaves the caller's variable as it was.
  T v{};
  if (reader.read(v) != 0) return false;
  value = v;
  return true;
}

int week_number_failure() {
  box({reading_head(), "  fra Pakto. (ukenr)"});
  message(kErrorCode, kHeadFileText, "Net contract volume from Pakto, week number");
  return -1;
}

int separator_failure() {
  box({file_head(), "  fra Pakto.", "  (Mengde salg/ kj|p p} faste kontrakter)"});
  message(kErrorCode, kVolumeFileText, "Net contract volume from Pakto");
  return -1;
}

// Stores the value of week w into load period 1 when the week is stored.
void store(std::span<float> arbeid, std::int32_t nLP, std::int32_t maxuke, std::int32_t w, float v) {
  // A week outside 1..maxuke is dropped without an error; the caller still counts its field.
  if (w < 1 || w > maxuke) return;
  // With nLP = 1, week 5 lands at index 4; with nLP = 3 it would land at 12. The lower limit of 1
  // keeps a zero or negative nLP from spoiling the unsigned product.
  const std::size_t index = static_cast<std::size_t>(std::max(nLP, 1)) * static_cast<std::size_t>(w - 1);
  if (index < arbeid.size()) arbeid[index] = v;
}

}  // namespace

int LesPakresHode(int unit, std::int32_t maxuke, std::int32_t& startuke, std::int32_t& sluttuke, char& skilletegn) {
  std::string text;
  // These lines are read only to move the unit forward; each read overwrites the text of the one
  // before.
  for (int line = 1; line <= 16; ++line) {
    if (read_line(unit, text) != 0) {
      box({reading_head(), "fra Pakto. (linje 1-11"});
      message(kErrorCode, kHeadFileText, "Net contract volume from Pakto, line 1-11");
      return -1;
    }
  }
  if (read_line(unit, text) != 0) text.clear();
  const Line head(std::move(text), kHeaderLength);
  const std::int32_t L = head.length();
  if (L <= 5) return week_number_failure();

  // The separator and the end of the last field: the last ";" or "," of the
  // line, a "," in the last column taken at once.
  char sep = ' ';
  std::int32_t end = 0;
  if (head.at(L) == ',') {
    sep = ',';
    end = L - 1;
  } else {
    std::int32_t p = L;
    // Each pass tests column p for ";" and then the column to its left for ",", so the rightmost
    // separator of either kind wins. For "Ukenr:;1;52;" the length is 12, sep becomes ";" and end
    // becomes 11.
    while (true) {
      if (head.at(p) == ';') {
        sep = ';';
        end = p - 1;
        break;
      }
      if (p <= 5) return week_number_failure();
      --p;
      if (head.at(p) == ',') {
        sep = ',';
        end = p - 1;
        break;
      }
    }
  }

  // Start of the last field: after the separator before it.
  std::int32_t start = 0;
  // Walking left from end finds the separator in front of the last field. In "Ukenr:;1;52;" it is
  // at column 9, so start is 10 and the field is "52".
  for (std::int32_t j = end; j > 5; --j) {
    if (head.at(j) == sep) {
      start = j + 1;
      break;
    }
  }
  if (start == 0) return week_number_failure();
  std::int32_t last = 0;
  if (!read_value(head.part(start, end), last)) return week_number_failure();

  // The first week field is taken from column 8, which holds only if the separator stands in
  // column 7.
  if (head.at(7) != sep) return week_number_failure();
  std::string_view first_field;
  // With a single week field, start is 8 and both weeks come from the same text; the last <= first
  // test then rejects the line.
  if (start <= 8) {
    first_field = head.part(8, end);
  } else {
    std::int32_t q = 0;
    // The search begins at column 9 because the first field needs at least one character. If
    // column 8 is itself the separator and the last field starts at 9, q stays 0 and the line
    // fails.
    for (std::int32_t c = 9; c < start; ++c) {
      if (head.at(c) == sep) {
        q = c;
        break;
      }
    }
    if (q == 0) return week_number_failure();
    first_field = head.part(8, q - 1);
  }
  std::int32_t first = 0;
  if (!read_value(first_field, first)) return week_number_failure();

  // Equal weeks are refused as well, so an accepted file spans at least two weeks.
  if (last <= first) {
    box({file_head(), "  fra Pakto.", "  Startuke= " + format_i(first, 5) + "  Sluttuke= " + format_i(last, 5)});
    message(kErrorCode, kHeadFileText, "Net contract volume from Pakto");
    return -1;
  }
  // Only the initial week is held against maxuke. With maxuke 52 a file for weeks 40 to 60 passes,
  // and weeks 53 to 60 are skipped later by store().
  if (first > maxuke) {
    const std::string quoted(kQuotedName);
    box({"  Startuke i fila " + quoted + " fra prog. Pakto er :" + format_i(first, 5),
         "  Sluttuke i fila " + quoted + " fra prog. Pakto er :" + format_i(last, 5),
         "  St|rste sluttuke som kan brukes i TOLVAGRIP er     :" + format_i(maxuke, 5),
         "  Det er ikke mulig ] kj|re TOLVAGRIP med utlagte data fraprogrammet Pakto."});
    Meldingspost rec;
    rec.code = 4110;
    rec.values[0] = first;
    rec.values[1] = maxuke;
    rec.names[0] = "Initial week";
    rec.names[1] = "Max. final week";
    rec.long_texts[0] = "(final week:" + format_i(last, 5) + ") Not possible to run KIRO";
    SkrivMelding(rec);
    return -1;
  }
  // The outputs are assigned only after every test has passed, so a failed call leaves the
  // caller's values alone.
  startuke = first;
  sluttuke = last;
  skilletegn = sep;
  return 0;
}

int LesPakresVolum(std::int32_t /*timer*/, std::int32_t maxuke, int unit, std::int32_t startuke,
                   std::int32_t sluttuke, char skilletegn, std::int32_t type, std::int32_t nLP,
                   std::int32_t /*ignorert*/, std::span<float> arbeid) {
  std::string text;
  // The extra read takes place for type 1 only, because of the short circuit; the unit must stand
  // directly after the header line.
  if (type == 1 && read_line(unit, text) != 0) text.clear();
  if (read_line(unit, text) != 0) text.clear();
  Line line(std::move(text), kVolumeLength);
  // A line that could not be read is empty, so column 43 gives a blank, which matches neither
  // separator the header can yield.
  if (line.at(kSeparatorColumn) != skilletegn) return separator_failure();

  // The decimal sign: the first "." or "," from column 44, before the first
  // separator and no later than column 143.
  char decimal = ' ';
  if (line.at(kFirstValueColumn) == ',') {
    decimal = ',';
  } else {
    // The comma is looked for one column ahead, so it is taken as decimal sign before the next
    // pass could see it as separator. For "12,5;" the pass at column 45 finds it in column 46.
    for (std::int32_t c = kFirstValueColumn;; ++c) {
      if (line.at(c) == '.') {
        decimal = '.';
        break;
      }
      // In "12;13,5;" the separator in column 46 comes before any decimal sign, so the line fails:
      // the first value must carry the sign, while later ones may be whole numbers.
      if (line.at(c) == skilletegn) {
        box({file_head(), "  fra Pakto.", "  (Mengde salg/ kj|p p} faste kontrakter)",
             "  Finner ikke desimalskilletegn"});
        message(kErrorCode, kVolumeFileText, "Net contract volume from Pakto, decimal sepearator");
        return -1;
      }
      // This limit also ends the loop on a short line, where at() would return blanks forever.
      if (c == kLastDecimalColumn) return separator_failure();
      if (line.at(c + 1) == ',') {
        decimal = ',';
        break;
      }
    }
  }

  const std::int32_t L = line.length();
  // Every decimal sign becomes "." before any field is cut out, so read_value meets one notation
  // only.
  for (std::int32_t c = kFirstValueColumn; c <= L; ++c) {
    if (line.at(c) == decimal) line.set(c, '.');
  }
  auto count_failure = [] {
    box({file_head(), "  fra Pakto.", "  (Mengde salg p} faste kontrakter.)",
         "  Antall uker stemmer ikke med start- og sluttuke"});
    message(kErrorCode, kVolumeFileText, "Net contract volume from Paktoinitial and final week");
    return -1;
  };
  // k is both the number of fields closed so far and the offset of the next value from startuke.
  std::int32_t k = 0;
  std::int32_t field_start = kFirstValueColumn;
  for (std::int32_t c = kFirstValueColumn; c <= L; ++c) {
    // Only a separator closes a field, so text after the last one is neither read nor counted.
    // With weeks 5 to 6, "12.5;13.0;" stores 12.5 for week 5 and 13.0 for week 6, and k ends at 2
    // = 6 - 5 + 1.
    if (line.at(c) != skilletegn) continue;
    float v = 0.0F;
    if (!read_value(line.part(field_start, c - 1), v)) return count_failure();
    store(arbeid, nLP, maxuke, startuke + k, v);
    ++k;
    field_start = c + 1;
  }
  if (k != sluttuke - startuke + 1) return count_failure();
  return 0;
}

int LesNettoAvtalevolum(std::int32_t timer, std::int32_t maxuke, std::int32_t forste_simuke,
                        std::int32_t siste_simuke, std::int32_t nLP, std::int32_t /*antall_uker*/,
                        std::int32_t type, std::int32_t& forste, std::int32_t& siste, std::string_view filnavn,
                        std::span<float> arbeid) {
  // Clearing comes before all tests, so a call that fails early still leaves zeros rather than old
  // volumes.
  std::fill(arbeid.begin(), arbeid.end(), 0.0F);
  if (nLP != 1) {
    box({"  Antall prisavsnitt er " + format_i(nLP, 2) + " i TOLVAGRIP",
         "  Data fra kontrakt er kun tilpasset 1 prisavsnitt"});
    Meldingspost rec;
    rec.code = 4100;
    rec.long_texts[0] = "Number of load periods is" + format_i(nLP, 2) + " in KIRO";
    rec.long_texts[1] = "Data from contract only adjusted for 1 load period";
    SkrivMelding(rec);
    return 1;
  }

  std::string name(filnavn.substr(0, std::min(filnavn.size(), kFileNameLength)));
  name.resize(kFileNameLength, ' ');
  LEFT_ADJUST(std::span<char>(name.data(), name.size()));
  const std::string padded = name;  // the 20 characters shown in the box
  const std::size_t used = name.find_last_not_of(' ');
  // For a name of blanks only, nothing is found and the whole string is erased.
  name.erase(used == std::string::npos ? 0 : used + 1);
  BUILD_FILENAME(name, "", "sdv");
  const int unit = FREE_UNIT();
  // The file is only read, so it is opened for reading (a write-protected
  // file is still found).
  if (name.empty() || opeseq(unit, name, "OLD", "READ") != 0) {
    box({"  Finner ikke fila \"" + padded + "\" med netto Kontraktvolum", "  fra Pakto p] katalogen."});
    message(kErrorCode, "lesfil", "with net contract volume from Pakto in the folder");
    return 1;
  }

  int status = 0;
  std::int32_t startuke = 0;
  std::int32_t sluttuke = 0;
  char sep = ' ';
  // From here the unit is open, so each branch sets status instead of returning, and all of them
  // reach the one CLOSE_UNIT below. The order matters: the week test needs the header, and volumes
  // are stored only once the simulation weeks are known to lie inside the file's weeks.
  if (LesPakresHode(unit, maxuke, startuke, sluttuke, sep) != 0) {
    status = 1;
  } else if (forste_simuke < startuke || forste_simuke > sluttuke || siste_simuke < startuke ||
             siste_simuke > sluttuke) {
    box({"  Startuke for simuleringer i TOLVAGRIP er" + format_i(forste_simuke, 4),
         "  Sluttuke for simuleringer i TOLVAGRIP er" + format_i(siste_simuke, 4),
         "  Startuke fra Pakto er" + format_i(startuke, 4), "  Sluttuke fra Pakto er" + format_i(sluttuke, 4), "",
         "  Det er ikke mulig ] legge inn data fra Pakto med valgte", "   start- og sluttuke for simuleringer."});
    Meldingspost rec;
    rec.code = 4113;
    rec.values = {forste_simuke, siste_simuke, startuke, sluttuke, 0, 0};
    rec.texts = {"Inital week for sim. i KIRO", "Final week for sim. in KIRO", "Inital week ffrom Pakto",
                 "Final week for sim. in KIRO"};
    rec.long_texts[0] = "Not possible to insert data from Pakto! incons. inti/fin. week";
    SkrivMelding(rec);
    status = 1;
  } else if (LesPakresVolum(timer, maxuke, unit, startuke, sluttuke, sep, type, nLP, 0, arbeid) != 0) {
    status = 1;
  } else {
    // Reached only when header, week test and volumes all succeeded; on failure forste and siste
    // keep their old values.
    forste = startuke;
    // Weeks above maxuke were not stored, so a file for weeks 40 to 60 with maxuke 52 reports 52
    // as its last week.
    siste = std::min(sluttuke, maxuke);
  }
  (void)CLOSE_UNIT(unit);
  return status;
}

}  // namespace vardolin
