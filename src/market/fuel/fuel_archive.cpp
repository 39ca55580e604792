// Reading, writing, growth, lookup and display of the fuel archive.
#include "market/fuel/fuel_archive.hpp"

#include "util/currency/currency.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <utility>

namespace vardolin {

namespace {

// A fuel count above this is taken as a faulty head line, not as a list to
// allocate.
constexpr std::int32_t kFlestBrensel = 100000;

void say(std::string_view line) { console_write_line(line); }

// An empty line, every line after one blank, an empty line.
void block(std::initializer_list<std::string> lines) {
  say("");
  for (const std::string& line : lines) say(" " + line);
  say("");
}

std::string file_label(std::string_view name) { return "Filnavn: " + std::string(trimmed(name)); }

// A fuel name as held: at most 40 characters, trailing blanks dropped.
std::string fuel_name(std::string_view name) {
  // The cut comes before the trim, so blanks that end up last after the cut are dropped too: 39
  // letters, a blank and more text give a 39-character name. FinnBrensel relies on stored and
  // wanted names taking this same form.
  return std::string(trimmed(name.substr(0, std::min(name.size(), kBrenselnavnLengde))));
}

// Takes the name the caller asked for. SkrivBrenselarkiv passes the archive's own name even when
// it was the temporary file that could not be opened or renamed.
void open_failure(std::string_view name, std::string_view ending) {
  block({"Feil ved }pning av brenselfil.", file_label(name), std::string(ending)});
}

// The read or write failure block: the heading, the lines naming what
// failed, the file name and the ending.
void io_failure(bool writing, std::initializer_list<std::string_view> what, std::string_view name) {
  say("");
  say(writing ? " Feil ved skriving til brenselfil." : " Feil ved lesing av brenselfil.");
  for (std::string_view line : what) say(" " + std::string(line));
  say(" " + file_label(name));
  say(writing ? " Skriving avsluttes." : " Lesingen avsluttes.");
  say("");
}

// Shared by the read and write failures of a fuel line. At namespace scope the list's backing
// array lives for the whole run, so it can be passed on freely. The \xe6 is a single Latin-1 byte,
// not UTF-8.
const std::initializer_list<std::string_view> kFuelLineWords = {
    "Brenselnavn,", "Utslipp til atmosf\xe6ren regnet om til CO2 ekvivalenter.", "Energikoeffisient ( MWh/enehet)"};

// Gives the list `capacity` places, keeping fuels 1..AntallBrensel.
void resize_list(Brenselarkiv& arkiv, std::int32_t capacity) {
  std::vector<BrenselPost> list(static_cast<std::size_t>(capacity));
  // The smallest of the three bounds the copy: the count may not run past the old list, nor past a
  // new list that is shorter.
  const std::int32_t keep = std::min({arkiv.AntallBrensel, arkiv.Kapasitet, capacity});
  // Moving hands over each name and period table without copying. It has to happen before the old
  // vector is replaced below.
  for (std::int32_t i = 1; i <= keep; ++i) list[static_cast<std::size_t>(i - 1)] = std::move(arkiv.brensel(i));
  arkiv.Brensel = std::move(list);
  // Kapasitet must follow the vector's size at every change, because the index limits elsewhere
  // are taken from it and brensel() itself checks nothing.
  arkiv.Kapasitet = capacity;
}

// A list for `n` fuels: a missing list, or one with fewer places, gets
// n + 50 places.
void ensure_places(Brenselarkiv& arkiv, std::int32_t n) {
  // With 2 places and n = 3 the list becomes 53 places; with 10 places and n = 5 it is left alone.
  // The test for 0 matters when n is 0 as well, since a list never made then still gets 50 places.
  if (arkiv.Kapasitet == 0 || arkiv.Kapasitet < n) resize_list(arkiv, n + kBrenselVekst);
}

// The fuel name quoted in 40 columns (an apostrophe inside is doubled so
// that the reader gives it back).
std::string quoted_name(std::string_view name) {
  // Padding is done before the doubling, so each apostrophe makes the written field one character
  // wider than the usual 42 with quotes, while the name read back still has its 40 columns.
  std::string padded = fixed_width(name, kBrenselnavnLengde);
  std::string out = "'";
  for (char c : padded) {
    out += c;
    if (c == '\'') out += '\'';
  }
  out += "'";
  return out;
}

}  // namespace

int LesBrenselarkiv(std::string_view filnavn, Brenselarkiv& arkiv) {
  const std::string name(trimmed(filnavn));
  if (!FILE_EXISTS(name)) {
    // Only the count is reset. An existing list keeps its places and their old contents, which the
    // count now puts out of use.
    arkiv.AntallBrensel = 0;
    if (arkiv.Kapasitet == 0) {
      arkiv.Brensel.assign(static_cast<std::size_t>(kBrenselTomListe), BrenselPost{});
      arkiv.Kapasitet = kBrenselTomListe;
    }
    return 0;
  }
  const int unit = FREE_UNIT();
  if (opeseq(unit, name, "OLD", "READ") != 0) {
    open_failure(name, "Lesingen avsluttes.");
    return 1;
  }
  ListReader reader(unit_lines(unit), std::string(trimmed(name)));
  std::int32_t version = 0;
  std::int32_t n = 0;
  std::int32_t end_week = 0;
  // The count is tested before anything is allocated; 0 to 100000 is accepted, and 0 gives an
  // archive without fuels.
  if (reader.read(version, n, end_week) != 0 || n < 0 || n > kFlestBrensel) {
    (void)CLOSE_UNIT(unit);
    io_failure(false, {"Antall brenseltyper."}, name);
    return 1;
  }
  // Must come before the new count is stored: resize_list uses the old AntallBrensel to decide
  // which fuels to carry over.
  ensure_places(arkiv, n);
  arkiv.AntallBrensel = n;
  for (std::int32_t i = 1; i <= n; ++i) {
    BrenselPost& fuel = arkiv.brensel(i);
    // Read into locals first, so a fuel line that fails leaves this place in the list as it was.
    std::string read_name;
    float emission = 0.0F;
    float coefficient = 0.0F;
    if (reader.read(read_name, emission, coefficient) != 0) {
      (void)CLOSE_UNIT(unit);
      io_failure(false, kFuelLineWords, name);
      return 1;
    }
    fuel.Navn = fuel_name(read_name);
    fuel.Utslipp = emission;
    fuel.Energikoeffisient = coefficient;
    std::vector<BrenselPeriode> periods;
    // The week number doubles as the line limit, as each period covers at least one week. With E =
    // 52 and lines ending in weeks 10, 30 and 52, three periods are read. An E of 0 or less reads
    // no period lines.
    for (std::int32_t line = 1; line <= end_week; ++line) {
      BrenselPeriode p;
      if (reader.read(p.Sluttuke, p.Pris, p.Avgift, p.CO2avgift) != 0) {
        (void)CLOSE_UNIT(unit);
        io_failure(false, {"Sluttuke,", "Pris brensel,", "Avgift brensel,", "Avgift CO2 ekv."}, name);
        return 1;
      }
      periods.push_back(p);
      // The line for week E closes this fuel's table; reading on would take the next fuel's line
      // for a period.
      if (p.Sluttuke == end_week) break;
    }
    // The count is taken before the move, which empties the local vector. Both fields change only
    // after the whole table has been read.
    fuel.AntallPerioder = static_cast<std::int32_t>(periods.size());
    fuel.Perioder = std::move(periods);
  }
  (void)CLOSE_UNIT(unit);
  return 0;
}

int SkrivBrenselarkiv(std::string_view filnavn, const Brenselarkiv& arkiv, std::int32_t sluttuke) {
  const std::string name(trimmed(filnavn));
  // The temporary file lies beside the target, so the final rename stays within one folder.
  const std::string temporary = name + ".tmp";
  const int unit = FREE_UNIT();
  if (opeseq(unit, temporary, "REPLACE", "WRITE") != 0) {
    open_failure(name, "Skriving avsluttes.");
    return 1;
  }
  // Closing with DELETE removes the partly written temporary file. The lambda returns 1 so that a
  // failed write can report and leave in one statement.
  auto fail = [&](std::initializer_list<std::string_view> what) {
    (void)CLOSE_UNIT(unit, "DELETE");
    io_failure(true, what, name);
    return 1;
  };
  std::string line = " ";
  append_i(line, 1, 4);
  line += ",";
  append_i(line, arkiv.AntallBrensel, 4);
  line += ",";
  append_i(line, sluttuke, 4);
  line += ",# Versjonsnr fil, Antall brenselstyper, Sluttuke  ";
  if (write_line(unit, line) != 0) return fail({"Antall brenseltyper."});
  const std::int32_t fuels = std::min(arkiv.AntallBrensel, arkiv.Kapasitet);
  for (std::int32_t i = 1; i <= fuels; ++i) {
    const BrenselPost& fuel = arkiv.brensel(i);
    line = " " + quoted_name(fuel.Navn) + ",";
    append_f(line, fuel.Utslipp, 15, 4);
    line += ",";
    append_f(line, fuel.Energikoeffisient, 15, 4);
    line += ",# Brenselnavn, Utslipp i CO2 ekv., Energikoeffisient   ";
    if (write_line(unit, line) != 0) return fail(kFuelLineWords);
    // A negative count is raised to 0 before the cast, as it would otherwise turn into a huge
    // unsigned number. The smaller of count and vector size then keeps the loop inside Perioder.
    const auto periods = std::min<std::size_t>(static_cast<std::size_t>(std::max(fuel.AntallPerioder, 0)),
                                               fuel.Perioder.size());
    for (std::size_t j = 0; j < periods; ++j) {
      const BrenselPeriode& p = fuel.Perioder[j];
      line = " ";
      append_i(line, p.Sluttuke, 4);
      for (float v : {p.Pris, p.Avgift, p.CO2avgift}) {
        line += ",";
        append_f(line, v, 15, 4);
      }
      // The column legend goes on a fuel's first period line only.
      if (j == 0) line += ",# Sluttuke, Pris brensel, Avgift brensel, Avgift CO2 ekv.   ";
      if (write_line(unit, line) != 0) return fail({"Sluttuke,", "Brenselpris", "Avgift brensel", "Avgift El"});
    }
  }
  // Buffered output may fail as late as the close, so its status is checked before the old archive
  // is replaced. The unit is no longer used for the clean-up here; the file is removed by path,
  // and an error in that removal does not hide the first one.
  if (CLOSE_UNIT(unit) != 0) {
    std::error_code ignored;
    std::filesystem::remove(os_path(temporary), ignored);
    io_failure(true, {"Sluttuke,", "Brenselpris", "Avgift brensel", "Avgift El"}, name);
    return 1;
  }
  std::error_code error;
  // Replaces an existing archive of that name. Until this succeeds the old file has not been
  // touched.
  std::filesystem::rename(os_path(temporary), os_path(name), error);
  if (error) {
    std::filesystem::remove(os_path(temporary), error);
    open_failure(name, "Skriving avsluttes.");
    return 1;
  }
  return 0;
}

int LeggTilDummybrensel(std::string_view filnavn, Brenselarkiv& arkiv, std::int32_t sluttuke,
                        std::string_view brenselnavn) {
  // Room is made before the count goes up, since brensel() needs a valid place. A full list of 2
  // grows to 52 and the new fuel gets index 3; a list never made grows from 0 to 50.
  if (arkiv.AntallBrensel >= arkiv.Kapasitet) UtvidBrenselarkiv(arkiv);
  arkiv.AntallBrensel += 1;
  BrenselPost& fuel = arkiv.brensel(arkiv.AntallBrensel);
  // Leading blanks go first so that they do not use up any of the 40 characters.
  fuel.Navn = fuel_name(without_leading_blanks(brenselnavn));
  fuel.Utslipp = 1.0F;
  fuel.Energikoeffisient = 1.0F;
  fuel.AntallPerioder = 1;
  fuel.Perioder.assign(1, BrenselPeriode{sluttuke, 10.0F, 0.0F, 0.0F});
  (void)VisBrensel(arkiv, arkiv.AntallBrensel);
  say("");
  say("");
  // The file name serves only this message; saving the archive is left to the caller.
  for (const std::string& line :
       {std::string("Brenselarkivet er oppdatert med dummy verdier."), "Brenselnavn:" + fuel.Navn,
        std::string("Arkivet m} oppdateres med reele verdier f/r nye beregninger."),
        "Brenselarkiver er lagret p} fil med navn: " + std::string(trimmed(filnavn)),
        std::string("Filtype: ascii/tekst"), std::string("Desimaltegn: punktum"),
        std::string("Kolonneskilletegn: komma"),
        std::string("Fila oppdateres ved hjelp av en teksteditor eller regneark.")})
    say(" " + line);
  say("");
  say("");
  return 0;
}

void UtvidBrenselarkiv(Brenselarkiv& arkiv) { resize_list(arkiv, arkiv.Kapasitet + kBrenselVekst); }

void FrigiBrenselPost(BrenselPost& brensel) {
  brensel.Perioder.clear();
  // clear() alone keeps the vector's memory; this asks for it to be given back.
  brensel.Perioder.shrink_to_fit();
  brensel.AntallPerioder = 0;
}

std::int32_t FinnBrensel(const Brenselarkiv& arkiv, std::string_view brenselnavn) {
  // Both sides get the same cut and trim, so a longer name matches on its first 40 characters.
  // Upper and lower case count as different.
  const std::string wanted = fuel_name(brenselnavn);
  const std::int32_t fuels = std::min(arkiv.AntallBrensel, arkiv.Kapasitet);
  for (std::int32_t i = 1; i <= fuels; ++i)
    if (fuel_name(arkiv.brensel(i).Navn) == wanted) return i;
  return -1;
}

int VisBrensel(const Brenselarkiv& arkiv, std::int32_t indeks) {
  // An index out of range is not an error here, so the status is 0 as for a fuel that was shown.
  if (indeks < 1 || indeks > std::min(arkiv.AntallBrensel, arkiv.Kapasitet)) return 0;
  const BrenselPost& fuel = arkiv.brensel(indeks);
  const std::string unit = fixed_width(Valutaenhet.price_unit, 5);
  say("");
  say(" Oversikt brenseltype");
  say(" Navn:              " + fuel.Navn);
  say(" Utslipp:           " + format_f(fuel.Utslipp, 12, 4) + " (CO2 ekviekvivalenter)");
  say(" Energikoeffisient: " + format_f(fuel.Energikoeffisient, 12, 4) + " (MWh/enehet)");
  say("");
  say("");
  say(" Sluttuke Pris   Avgift brensel  Avgift CO2 ekv.");
  say(" " + std::string(8, ' ') + unit + std::string(3, ' ') + unit + std::string(15, ' ') + unit + "/CO2 ekv.");
  say("");
  const auto periods =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(fuel.AntallPerioder, 0)), fuel.Perioder.size());
  for (std::size_t j = 0; j < periods; ++j) {
    const BrenselPeriode& p = fuel.Perioder[j];
    std::string line = " ";
    append_i(line, p.Sluttuke, 4);
    line += " ";
    for (float v : {p.Pris, p.Avgift, p.CO2avgift}) {
      append_f(line, v, 12, 4);
      line += " ";
    }
    say(line);
  }
  return 0;
}

}  // namespace vardolin
