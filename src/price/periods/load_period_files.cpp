// Reading and writing of the load-period file and reading of the day-coupling
// files.
#include "price/periods/load_period_files.hpp"

#include "config/environment/separators.hpp"
#include "price/periods/load_periods.hpp"
#include "price/pricefile/separators.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"
#include "util/tokens/tokens.hpp"

#include <filesystem>
#include <initializer_list>
#include <span>
#include <system_error>
#include <vector>

namespace vardolin {

namespace {

// Three letters per weekday with no separators, so day d starts at offset 3 * (d - 1): day 6
// starts at 15 and gives "Sat". An entry of another length would shift the days after it.
constexpr std::string_view kWeekdayNames = "MonTueWedThuFriSatSun";
// One period for each of the week's 24 * 7 hours is the upper limit, for the file's period count
// as well as for the period numbers in a day-coupling file.
constexpr std::int32_t kMostPeriods = 168;
constexpr std::size_t kDayLineLength = 1000;

std::string file_name_of(std::string_view stem, std::string_view extension) {
  std::string name(stem);
  BUILD_FILENAME(name, "", extension);
  return name;
}

void say(std::string_view line) { console_write_line(line); }

// Prints `before` empty lines, then the given lines indented by one space, then two empty lines.
// The views are used only during the call, so callers may pass temporary strings.
void say_block(std::initializer_list<std::string_view> lines, int before = 1) {
  for (int i = 0; i < before; ++i) say("");
  for (std::string_view line : lines) say(std::string(" ") + std::string(line));
  say("");
  say("");
}

// The read-failure block of the load-period file: the heading, what could
// not be read, an optional value line, the file name.
void read_failure(std::string_view what, std::string_view file, std::string_view detail = {}) {
  say("");
  say(" Feil ved lesing av prisavsnittfil. ");
  say(std::string(" ") + std::string(what));
  if (!detail.empty()) say(std::string(" ") + std::string(detail));
  say(" Filnavn : " + std::string(file));
  say(" Beregningen avsluttes.");
  say("");
  say("");
}

void write_failure(std::string_view what, std::string_view file) {
  // The joined file name is a temporary that lives until this full expression ends, which is long
  // enough for the views held in the list.
  say_block({"Feil ved skriving til prisavsnittfil. ", what, "Filnavn : " + std::string(file),
             "Beregningen avsluttes."});
}

std::string period_text(std::string_view label, std::int32_t value) {
  return std::string(label) + std::to_string(value);
}

// The lines of PRISAVSNITT.DATA for the definition, in file order.
std::vector<std::string> file_lines(const Prisavsnitt& def) {
  std::vector<std::string> lines;
  std::string line;
  // Each line starts with a blank, then the number in a field of 4. The text after the comma in
  // the two header lines is for the human reader: LesPrisavsnitt asks for just one integer from
  // each.
  line = " ";
  append_i(line, 1, 4);
  line += ",   * Versjonsnummer p} fil";
  lines.push_back(line);
  line = " ";
  append_i(line, def.NPENM, 4);
  line += ",   * Antall prisavsnitt";
  lines.push_back(line);
  for (std::int32_t p = 1; p <= def.NPENM; ++p) {
    line = " ";
    append_i(line, p, 4);
    line += ",'";
    // A definition whose names are not allocated, or are fewer than NPENM, still gets one line per
    // period, with a blank name. LesPrisavsnitt expects exactly NPENM name lines.
    const std::string_view name = def.NAVN.has_storage() && p <= def.NAVN.extent(1)
                                      ? static_cast<const PArray<FixedText, 1>&>(def.NAVN)(p)
                                      : std::string_view{};
    line += fixed_width(name, kPeriodNameLength);
    line += "'";
    if (p == 1) line += ",* Avsnitt nr, Navn ";
    lines.push_back(line);
  }
  // Seven lines of 24 period numbers, hour 1 first. The weekday after the last comma is a label
  // that the reader does not ask for. The lines are written for a one-period definition too,
  // although LesPrisavsnitt then leaves them unread.
  for (int d = 1; d <= 7; ++d) {
    line = " ";
    for (int h = 1; h <= 24; ++h) {
      append_i(line, def.TIMDOGN(h, d), 4);
      line += ",";
    }
    line += kWeekdayNames.substr(static_cast<std::size_t>(3 * (d - 1)), 3);
    lines.push_back(line);
  }
  return lines;
}

// Process 0's write: a temporary file renamed over the target.
int write_file(const Prisavsnitt& def, const std::string& name) {
  // The temporary name only adds a suffix, so the file lies in the same folder as the target and
  // the rename does not have to move data between file systems.
  const std::string temporary = name + ".tmp";
  const int unit = FREE_UNIT();
  if (opeseq(unit, temporary, "REPLACE", "WRITE") != 0) {
    say_block({"Feil ved }pning av prisavsnittfil. ", "Filnavn : " + name, "Beregningen avsluttes."});
    return 1;
  }
  // The text is built in full before the first write, so the loop below can tell from the line
  // index alone which part of the file failed.
  const std::vector<std::string> lines = file_lines(def);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (write_line(unit, lines[i]) != 0) {
      (void)CLOSE_UNIT(unit, "DELETE");
      const std::int32_t npenm = def.NPENM;
      write_failure(i < 2 ? "Antall prisavsnitt."
                          : (i < 2 + static_cast<std::size_t>(npenm) ? "Navn p} prisavsnitt."
                                                                      : "Fordeling av prisavsnitt p\xe5 timer i uka."),
                    name);
      return 1;
    }
  }
  // Buffered text may reach the disk only at the close, so a failed close counts as a failed
  // write. The close must also come before the rename, so that a complete file takes the target's
  // name.
  if (CLOSE_UNIT(unit) != 0) {
    std::error_code ignored;
    std::filesystem::remove(os_path(temporary), ignored);
    write_failure("Fordeling av prisavsnitt p\xe5 timer i uka.", name);
    return 1;
  }
  std::error_code error;
  // Until this succeeds, an existing file under the target name is untouched. On failure the
  // temporary file is removed and the status is 1 whatever the removal gives, since `error` has
  // already been tested.
  std::filesystem::rename(os_path(temporary), os_path(name), error);
  if (error) {
    std::filesystem::remove(os_path(temporary), error);
    say_block({"Feil ved }pning av prisavsnittfil. ", "Filnavn : " + name, "Beregningen avsluttes."});
    return 1;
  }
  return 0;
}

// Reads `values.size()` integers of one read statement; false on failure.
bool read_ints(ListReader& reader, std::span<std::int32_t> values) { return reader.read(values) == 0; }

// The header of a day-coupling file: separators and comment mode.
struct DayHeader {
  char column = ';';
  char decimal = '.';
  bool comment = false;
};

}  // namespace

// Each value is checked before it is used as a size or an index. The derived fields are filled
// only after the whole file has been accepted, so a failure part way leaves NPENM, the names or
// the map partly set.
int LesPrisavsnitt(Prisavsnitt& def, std::optional<std::string_view> file_name) {
  const std::string name = file_name ? std::string(*file_name) : file_name_of("PRISAVSNITT", "DATA");
  const int unit = FREE_UNIT();
  if (opeseq(unit, name, "OLD", "READ") != 0) {
    say_block({"Feil ved }pning av prisavsnittfil. ", "Filnavn : " + name, "Beregningen avsluttes."});
    return 1;
  }
  ListReader reader(unit_lines(unit), name);
  // Every failure after the open leaves through here, so the unit is closed before the message is
  // printed.
  auto fail = [&](std::string_view what, std::string_view detail = {}) {
    (void)CLOSE_UNIT(unit);
    read_failure(what, name, detail);
    return 1;
  };
  // The version number must be readable but is not compared with anything.
  std::int32_t version = 0;
  if (reader.read(version) != 0) return fail("Versjonsnummer p\xe5 fil.");
  std::int32_t npenm = 0;
  if (reader.read(npenm) != 0) return fail("Antall prisavsnitt.");
  // NPENM is stored and used as an array size only after this test, so a count of 0 or 169 ends
  // here with nothing allocated.
  if (npenm < 1 || npenm > kMostPeriods)
    return fail("Antall prisavsnitt.", period_text("Antall utenfor 1 - 168: ", npenm));
  def.NPENM = npenm;

  // An existing map is reused and therefore has to be cleared, while the period arrays are
  // allocated anew because their size follows the count in the file.
  if (!def.TIMDOGN.has_storage()) def.TIMDOGN.allocate_extents({24, 7});
  for (std::int32_t& v : def.TIMDOGN) v = 0;
  def.NTIMEN.allocate_extents({npenm});
  def.NAVN.allocate_extents({npenm}, kPeriodNameLength);

  // The number on the line, not its position, selects the slot, so the names may come in any
  // order. A number given twice keeps the later name and leaves another period blank.
  for (std::int32_t i = 1; i <= npenm; ++i) {
    std::int32_t p = 0;
    std::string text;
    if (reader.read(p, text) != 0) return fail("Navn p} prisavsnitt.");
    if (p < 1 || p > npenm) return fail("Navn p} prisavsnitt.", period_text("Prisavsnitt nr utenfor omr}det: ", p));
    def.NAVN.set_text(text, p);
  }

  // With one period there is just one possible map, so it is filled here and the file need not
  // hold any map lines.
  if (npenm == 1) {
    for (std::int32_t& v : def.TIMDOGN) v = 1;
  } else {
    for (int d = 1; d <= 7; ++d) {
      // The hour is the first index and a day's 24 hours lie next to each other in storage, so one
      // read can fill the whole day directly.
      std::span<std::int32_t> day(&def.TIMDOGN(1, d), 24);
      if (!read_ints(reader, day)) return fail("Fordeling av prisavsnitt p\xe5 timer i uka.");
      for (int h = 1; h <= 24; ++h) {
        // The entry is used below as an index into NTIMEN, so it must lie in 1..NPENM. The message
        // gives day, hour and value, as in "Dag 2 time 5: prisavsnitt 4" when NPENM is 3.
        const std::int32_t p = def.TIMDOGN(h, d);
        if (p < 1 || p > npenm)
          return fail("Fordeling av prisavsnitt p\xe5 timer i uka.",
                      "Dag " + std::to_string(d) + " time " + std::to_string(h) + period_text(": prisavsnitt ", p));
      }
    }
  }
  (void)CLOSE_UNIT(unit);

  // Each of the 168 hours adds 1 to its period, so the entries of NTIMEN sum to 168.
  for (int d = 1; d <= 7; ++d)
    for (int h = 1; h <= 24; ++h) def.NTIMEN(def.TIMDOGN(h, d)) += 1;
  // The order matters: UketimerPrisavsnitt reads the sequential arrays that TellSekvPrisavsnitt
  // builds. Called without a switch, it fills TIMUKE according to the value last stored there.
  TellSekvPrisavsnitt(def);
  def.TIMUKE = UketimerPrisavsnitt(def);
  return 0;
}

int SkrivPrisavsnitt(const Prisavsnitt& def) {
  const std::string name = file_name_of("PRISAVSNITT", "DATA");
  int rank = 0;
  (void)mpi_world_rank(rank);
  int status = 0;
  if (rank == 0) status = write_file(def, name);
  // The barrier stands first in the condition so that it is reached even when the write failed.
  // With the operands swapped, process 0 would skip it after a failure and the other processes
  // would wait for it.
  if (mpi_barrier() != 0 && status == 0) status = 1;
  // The other processes do not receive process 0's status. They look for the file, and only after
  // the barrier, when the rename has been done or given up.
  if (rank != 0 && !std::filesystem::exists(os_path(name))) status = 1;
  return status;
}

void NavngiPrisavsnitt(Prisavsnitt& def) {
  // The width follows NPENM, not p, so that all names are equally long: 9 periods give P1..P9, 12
  // give P01..P12 and 168 give P001..P168.
  const int digits = def.NPENM < 10 ? 1 : (def.NPENM < 100 ? 2 : 3);
  // An array that is already large enough is kept and its names are overwritten.
  if (!def.NAVN.has_storage() || def.NAVN.extent(1) < def.NPENM)
    def.NAVN.resize({def.NPENM}, kPeriodNameLength);
  for (std::int32_t p = 1; p <= def.NPENM; ++p) def.NAVN.set_text("P" + format_i(p, digits, digits), p);
}

int LesDognkoblingLinje(int unit, std::size_t length, char file_column, char file_decimal, std::string& line,
                        bool /*comment_mode*/) {
  // Reading goes into a separate string, so the caller's line is unchanged when the end of the
  // file or an error is met.
  std::string candidate;
  while (true) {
    if (read_line(unit, candidate) != 0) return 1;
    // The cut comes before the blank test, so a line with text only beyond `length` counts as
    // blank and is skipped.
    if (candidate.size() > length) candidate.resize(length);
    // The blank test stands first, so the first character is looked at only when the line has some
    // text.
    if (TRIMLEN(candidate) == 0 || candidate[0] == '#') continue;
    break;
  }
  // These values are replaced by the configured ones. Mind the order of the arguments: the decimal
  // sign comes first here, the column separator first in the pairs below.
  char decimal = '.';
  char column = ';';
  environment_separators(decimal, column);
  ByttSkilletegn(candidate, {file_column, file_decimal}, {column, decimal}, length);
  line.swap(candidate);
  return 0;
}

// The file has a header line, then for each day a line with day number and section count, followed
// by that many lines with period and hours. TIMDOGN is filled section by section, and 0 marks an
// hour not yet covered, which is why the caller has to clear the map first.
int LesDognkobling(Prisavsnitt& def, int kind) {
  const std::string name = kind == 2 ? file_name_of("dognmodel", "dat") : file_name_of("dognkobling", "dat");
  const int unit = FREE_UNIT();
  if (opeseq(unit, name, "OLD", "READ") != 0) {
    say("  Feil ved }pning av d/gnkoblingsfil. ");
    say(" Filnavn : " + name);
    say(" Beregningen avsluttes.");
    say("");
    say("");
    return 1;
  }
  // Closes the unit on the way out and passes the status through, so that each return below is a
  // single statement.
  auto close_with = [&](int status) {
    (void)CLOSE_UNIT(unit);
    return status;
  };
  auto read_failure_line = [&]() {
    say("");
    say(" Feil ved lesing av filen: " + fixed_width(name, 60) + " Lesing avsluttes.");
    say("");
    say("");
    return close_with(1);
  };
  std::string line;
  if (read_line(unit, line) != 0) return read_failure_line();
  DayHeader header;
  {
    // Leading quotes are skipped, so ;. and ';.' give the same pair. The comment mark is looked
    // for in the third character of the raw line: ;.# switches comment mode on. A line that is too
    // short gives blanks, which fail the decimal test below.
    std::size_t first = 0;
    while (first < line.size() && line[first] == '\'') ++first;
    header.column = first < line.size() ? line[first] : ' ';
    header.decimal = first + 1 < line.size() ? line[first + 1] : ' ';
    header.comment = line.size() >= 3 && line[2] == '#';
  }
  if (header.decimal != ',' && header.decimal != '.') {
    say_block({"Feil med tolking av hodet p} fila.", "Filnavn : " + name,
               "F|rste linje i hodet desimaltegn og kolonneskilletegn.",
               "F|rste kolonne skal v}re lik kolonneskilletegn, eks \";\". ",
               "Andre kolonne skal v}re lik desimaltegn, eks \".\". ", "Lesing avsluttes."});
    return close_with(1);
  }
  // Kind 2 has two more lines between the header and the first day. They are read only to move
  // past them.
  if (kind == 2) {
    for (int i = 0; i < 2; ++i)
      if (read_line(unit, line) != 0) return read_failure_line();
  }
  // The file's separators are replaced by the configured ones before the line is prepared for the
  // token calls.
  auto data_line = [&](std::string& out) {
    if (LesDognkoblingLinje(unit, kDayLineLength, header.column, header.decimal, out, header.comment) != 0)
      return false;
    TOKEN_PREPARE_LINE(out);
    return true;
  };
  for (int d = 1; d <= 7; ++d) {
    // Without comment mode a caption line stands before the day line and another before the
    // sections, and each is dropped by count. In comment mode nothing is dropped here, and
    // LesDognkoblingLinje passes over lines starting with "#".
    if (!header.comment && read_line(unit, line) != 0) return read_failure_line();
    if (!data_line(line)) return read_failure_line();
    int status = 0;
    const int day = TOKEN_NEXT_INT(line, &status);
    // The days must come as 1 to 7 in order. A wrong number that could be read has status 0, so it
    // is turned into 1 on return.
    if (status != 0 || day < 0 || day != d) {
      say_block({"Feil med tolking dognnummer" + format_i(d, 4) + " p} fila.", "Filnavn : " + name,
                 "Gi inn et heltall, og legg dogndefinisjonene", "sekvensielt p} fila. ", "Lesing avsluttes."});
      return close_with(status != 0 ? status : 1);
    }
    // Taken from the same line as the day number, and therefore before the caption read below
    // overwrites `line`.
    const int sections = TOKEN_NEXT_INT(line, &status);
    if (status != 0) {
      say_block({"Feil med tolking antall avsnitt i dogn" + format_i(d, 4) + " p} fila.", "Filnavn .: " + name,
                 "Gi inn et heltall lik det antall avsnitt (linjer)", "som skal leses fra dognbeskrivelsen. ",
                 "Lesing avsluttes."});
      return close_with(status);
    }
    if (!header.comment && read_line(unit, line) != 0) return read_failure_line();
    // Hours of this day already placed. Sections of 6, 16 and 2 hours fill 1..6, 7..22 and 23..24;
    // one more section of 1 hour would make 25 and be refused.
    int covered = 0;
    // A section count of 0 or less reads no lines. The day then stays at 0 and is reported by the
    // check of the whole week.
    for (int k = 1; k <= sections; ++k) {
      if (!data_line(line)) return read_failure_line();
      const int period = TOKEN_NEXT_INT(line, &status);
      if (status != 0) {
        say_block({"Feil med lesing av avsnitt " + format_i(k, 4) + " dogn " + format_i(d, 4) + " p} fila.",
                   "Filnavn : " + name, "Feil p} referanse til prisrekken (verdi 1). Gi heltall for",
                   "nummer p} prisrekketrinn avsnittet refereres til.", "Lesing avsluttes."});
        return close_with(status);
      }
      const int hours = TOKEN_NEXT_INT(line, &status);
      if (status != 0) {
        say_block({"Feil med lesing av avsnitt " + format_i(k, 4) + " dogn " + format_i(d, 4) + " p} fila.",
                   "Filnavn : " + name, "Feil p} antall timer i avsnittet (verdi 2). Gi heltall",
                   "for antall timer i avsnittet.", "Lesing avsluttes."});
        return close_with(status);
      }
      // A section without hours takes up a line but places nothing, so its period number is not
      // checked.
      if (hours < 1) continue;
      // A period outside 1..168, or a section running past the day's 24
      // hours, cannot be placed in the map.
      if (period < 1 || period > kMostPeriods || covered + hours > 24) {
        say_block({"Feil med lesing av avsnitt " + format_i(k, 4) + " dogn " + format_i(d, 4) + " p} fila.",
                   "Filnavn : " + name,
                   period < 1 || period > kMostPeriods ? "Prisavsnitt utenfor 1 - 168: " + std::to_string(period)
                                                       : "Mer enn 24 timer i d/gnet.",
                   "Lesing avsluttes."});
        return close_with(1);
      }
      for (int h = covered + 1; h <= covered + hours; ++h) def.TIMDOGN(h, d) = period;
      covered += hours;
    }
  }
  // The whole week is gone through before giving up, so each uncovered hour gets its own message
  // and the file can be completed in one go.
  bool missing = false;
  for (int d = 1; d <= 7; ++d)
    for (int h = 1; h <= 24; ++h) {
      if (def.TIMDOGN(h, d) != 0) continue;
      missing = true;
      say_block({"Alle timer innenfor uka er ikke knyttet til et ", "prisavsnitt/Uke p} d/gnkoblingsfila.",
                 "Filnavn : " + name, "D/gnnr i uke:  " + format_i(d, 4), "Timenr i d/gn: " + format_i(h, 4),
                 "Mangler verdi."});
    }
  if (missing) {
    say_block({"Alle timer innenfor uka er ikke knyttet til et ", "prisavsnitt/Uke p} d/gnkoblingsfila.",
               "Filnavn : " + name, "Fila m} oppdateres, beregningen avsluttes."});
    return close_with(1);
  }
  return close_with(0);
}

int HentPrisavsnitt(Prisavsnitt& def, Prisavsnittkilde* kilde) {
  const std::string file = file_name_of("PRISAVSNITT", "DATA");
  const bool have_file = std::filesystem::exists(os_path(file));
  int kind = 0;
  // dognkobling.dat is preferred when both day-coupling files are present.
  if (std::filesystem::exists(os_path(file_name_of("dognkobling", "dat")))) kind = 1;
  else if (std::filesystem::exists(os_path(file_name_of("dognmodel", "dat")))) kind = 2;
  if (kilde != nullptr) {
    *kilde = have_file ? Prisavsnittkilde::Fil
             : kind == 1 ? Prisavsnittkilde::Dognkobling
             : kind == 2 ? Prisavsnittkilde::Dognmodel
                         : Prisavsnittkilde::Standard;
  }
  // Every process looks before process 0 may write the file, so all of them
  // take the same branch and meet again at the write's barrier.
  (void)mpi_barrier();
  // All processes read an existing file themselves; only the branches below write.
  if (have_file) {
    const int status = LesPrisavsnitt(def);
    if (status == 0) TellSekvPrisavsnitt(def);
    return status;
  }
  if (kind != 0) {
    if (!def.TIMDOGN.has_storage()) def.TIMDOGN.allocate_extents({24, 7});
    // LesDognkobling recognises uncovered hours by the value 0, so entries left from earlier use
    // must go.
    for (std::int32_t& v : def.TIMDOGN) v = 0;
    const int status = LesDognkobling(def, kind);
    if (status != 0) return status;
    // The order is fixed: TellAkkPrisavsnitt sets NPENM and blank names, NavngiPrisavsnitt needs
    // that count, and TellSekvPrisavsnitt copies the finished names into the sequential ones.
    TellAkkPrisavsnitt(def);
    NavngiPrisavsnitt(def);
    TellSekvPrisavsnitt(def);
    return SkrivPrisavsnitt(def);
  }
  StandardPrisavsnitt(def);
  if (SkrivPrisavsnitt(def) != 0) {
    say_block({"Det er ikke mulig } konvertere datasettet over til", "versjon 9.x av Varghornene. ",
               "Dette skyldes at filen PRISAVSNITT.DATA mangler.",
               "Denne nye filen beskriver Prisavsnittene og fordeling", "av prisavsnitt p} timer i uka.",
               "Ved konvertering av versjon 8 datasett, s} m} denne fila", "settes opp manuelt.",
               "Unntaket er hvis fila dognkobling.dat finnes p} katalogen",
               "Da genereres PRISAVSNITT.DATA automatisk.", "", "]rsaken til denne omleggingen er mulighet for bruk av",
               "mange prisavsnitt og at effektfaktorer innen uka gis som", "timesverdier p} en egen profilfil.",
               "Beregningen avsluttes."});
    return 1;
  }
  return 0;
}

// The file must be readable even for count 1, where its content is then replaced by the default.
int LesPrisavsnittForAntall(std::int32_t count, Prisavsnitt& def) {
  FrigiPrisavsnitt(def);
  const int status = LesPrisavsnitt(def);
  if (status != 0) return status;
  TellSekvPrisavsnitt(def);
  if (count == 1) {
    StandardPrisavsnitt(def);
    return 0;
  }
  // Tested before NPENM, so the sequential view wins when both counts are equal. With 2 load
  // periods and 3 runs in each day NPENM_U is 21, and count 21 turns each run into a load period
  // of its own.
  if (count == def.NPENM_U) {
    def.NPENM = count;
    def.NTIMEN = def.NTIMEN_U;
    def.TIMDOGN = def.TIMDOGN_U;
    return 0;
  }
  if (count == def.NPENM) return 0;
  // The run copy's mismatch block: no count of 0 or below is ever valid.
  Prisavsnitt scratch;
  (void)KopierPrisavsnitt(0, def, scratch);
  return 1;
}

}  // namespace vardolin
