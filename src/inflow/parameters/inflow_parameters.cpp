// Reader of "orvandel.CPAR" and writer of "Std_orvandel.CPAR".
#include "inflow/parameters/inflow_parameters.hpp"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "util/console/console_mode.hpp"
#include "util/files/files.hpp"
#include "util/files/staged_files.hpp"
#include "util/files/temporary_files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"

namespace vardolin {
namespace {

// Reads the five parameter lines through one ListReader, replaces out-of-range counts as they
// arrive and reports each replacement on unit 6. LesTilsigsparametre drives the work: a readable
// file ends in check_limits, while a failed open or an unreadable line ends in
// SkrivStdTilsigsparametre, which sets the standard values and writes them to a file. The arrays
// belong to the caller and are reached through put and get, which check the bounds. A positive
// result stops the caller, whereas the fallback to standard values counts as success.
void say(std::string_view line) { (void)write_line(6, line); }

// The value in element i of a rank-1 array, when the array has it.
void put(PArray<std::int32_t, 1>& a, std::int32_t i, std::int32_t value) {
  // An index outside the bounds, or an array without storage, makes this a no-op, so callers loop
  // without testing the size themselves.
  if (a.has_storage() && i >= a.lower(1) && i <= a.upper(1)) a(i) = value;
}
std::int32_t get(const PArray<std::int32_t, 1>& a, std::int32_t i) {
  // Reading outside the array gives 0 instead of touching memory, which also gives the readers
  // below a defined start value for elements not yet set.
  return (a.has_storage() && i >= a.lower(1) && i <= a.upper(1)) ? a(i) : 0;
}

// Magnitude of a 32-bit value, saturating at the largest one.
std::int32_t magnitude(std::int32_t v) {
  // The sign is changed in 64 bits because the smallest 32-bit value, -2147483648, has no positive
  // counterpart in 32 bits; the next line caps 2147483648 at 2147483647.
  const std::int64_t m = v < 0 ? -static_cast<std::int64_t>(v) : v;
  return static_cast<std::int32_t>(std::min<std::int64_t>(m, std::numeric_limits<std::int32_t>::max()));
}

// The correction message of an out-of-range count.
void correction(std::string_view what, std::string_view label, std::int32_t value) {
  say("");
  say(std::string(" ") + std::string(what));
  say(std::string(" ") + std::string(label) + format_i(value, 4));
  say("");
  say("");
}

void help_text() {
  say(" KJ\\RE  FEIL, Feil i parameterfil");
  say(" Standardverdi settes");
  say(" Fila skal ha f|lgende format:");
  say(" Antall prinsipalkomponenter");
  say(" Antall diskrete verdier for hver prinsipalkomp.");
  say(" Antall sesonger");
  say(" Sesongdefinisjoner");
  say(" parametre simulering: # aar, tilfeldig initialisering");
  say("");
  say(std::string(13, ' ') + " klippe enkelte negative, sluttsignal(-1)");
}

// The counts of the file must fit the arrays of the fit: at most
// kMaksKomponentverdier values per component and kMaksStoyalternativ
// alternatives in all. Returns 0, or 1 after the message.
int check_limits(std::int32_t NPRBRUK, const PArray<std::int32_t, 1>& NRSTKOM) {
  // Starts at 1, so NPRBRUK 0 skips the loop and passes as a single alternative.
  std::int64_t product = 1;
  for (std::int32_t j = 1; j <= NPRBRUK; ++j) {
    const std::int32_t n = magnitude(get(NRSTKOM, j));
    if (n > kMaksKomponentverdier) {
      say("");
      say(" Feil parameterverdi, antall diskrete verdier" + format_i(n, 6) + " for komponent" + format_i(j, 4));
      say(" Max er" + format_i(kMaksKomponentverdier, 6));
      return 1;
    }
    // Neither factor can exceed its limit here, so the product stays at or below 1500 * 30 = 45000
    // and cannot overflow. Counts 30, 30, 2 give 30, 900 and then 1800, which is refused at the
    // third component.
    product *= n;
    if (product > kMaksStoyalternativ) {
      say("");
      say(" Feil parameterverdi, produktet av antall diskrete verdier er over" + format_i(kMaksStoyalternativ, 6));
      return 1;
    }
  }
  return 0;
}

// The lines of the standard file.
std::vector<std::string> standard_lines(std::int32_t NPRBRUK, std::span<const std::int32_t> counts,
                                        std::span<const std::int32_t> bounds, std::int32_t NSESONG,
                                        const Simuleringslinje& sim) {
  std::vector<std::string> lines;
  std::string line = " " + format_i(NPRBRUK, 4) + ", Antall prinsipalkomponenter ( 1<=NPRBRUK<=NSER )";
  lines.push_back(line);
  line = " ";
  for (const std::int32_t c : counts) line += format_i(c, 4) + ",";
  line += " Antall diskrete verdier ( NRSTKOM(1:NPRBRUK) 2<=NRSTKOM(I) )";
  lines.push_back(line);
  line = " " + format_i(NSESONG, 4) + ",";
  line += " Antall sesonger. (1<=NSESONG<=NUKE) ";
  line += "Foerste sesongstart og alle ";
  line += "sesongslutter neste linje.";
  line += " Viss NSESONG = 1, kan neste linje ha verdiene 0,0. ";
  line += "Negativ sesongslutt indikerer at parametermatrisa for ";
  line += "den sesongen skal nullstillest.";
  lines.push_back(line);
  line.clear();
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    line += format_i(bounds[i], 4);
    // Bounds go out in pairs, and an odd last one gets its own line. The two standard bounds make
    // one line; three would make two.
    if (i % 2 == 1 || i + 1 == bounds.size()) {
      lines.push_back(line);
      line.clear();
    }
  }
  line = " ";
  for (const std::int32_t v : sim) line += format_i(v, 10);
  line += " Aar som skal simuleres med funnet modell     , TILFELDIG START, Klipping negative tilsig?  AVSL MED -1";
  lines.push_back(line);
  return lines;
}

}  // namespace

// The last element must stay -1: the reader takes a simulation line as valid only with that end
// mark.
void StdSimuleringsparametre(Simuleringslinje& Simuleringsparametre) { Simuleringsparametre = {0, 0, 1, -1}; }

int SkrivStdTilsigsparametre(std::string_view std_filnavn, std::int32_t& NPRBRUK, PArray<std::int32_t, 1>& NRSTKOM,
                             PArray<std::int32_t, 1>& Sesongslutt, std::int32_t& NSESONG,
                             Simuleringslinje& Simuleringsparametre) {
  // The parameters are set before any file work, so the caller has a complete standard set even
  // when the open or the write fails.
  NPRBRUK = 3;
  const std::array<std::int32_t, 3> counts{3, 2, 2};
  for (std::int32_t j = 1; j <= 3; ++j) put(NRSTKOM, j, counts[static_cast<std::size_t>(j - 1)]);
  NSESONG = 1;
  put(Sesongslutt, 0, 0);
  put(Sesongslutt, 1, 0);
  StdSimuleringsparametre(Simuleringsparametre);
  const std::array<std::int32_t, 2> bounds{0, 0};

  // The cut comes before ".tmp" is added, so the temporary name can reach 34 characters and
  // differs from the final one even for a long name.
  const std::string name(std_filnavn.substr(0, std::min<std::size_t>(std_filnavn.size(), 30)));
  const std::string temp_name = name + ".tmp";
  const int unit = FREE_UNIT();
  const int status = opeseq(unit, temp_name, "REPLACE", "WRITE");
  if (status != 0) return status;
  bool ok = true;
  for (const std::string& line : standard_lines(NPRBRUK, counts, bounds, NSESONG, Simuleringsparametre)) {
    if (write_line(unit, line) != 0) {
      ok = false;
      break;
    }
  }
  // The unit is closed after a failed write too, and a failed close counts as a failed write,
  // since lines may still have been waiting to reach the disk.
  if (CLOSE_UNIT(unit) != 0) ok = false;
  std::error_code ec;
  // Put in place only while the temporary file is the one written here.
  if (ok && place_finished_file(temp_name, name) != 0) ec = std::make_error_code(std::errc::io_error);
  // Renaming is attempted only after a complete write, so a failure while writing leaves an
  // earlier standard file as it was; just the temporary file is removed.
  if (!ok || ec) {
    remove_own_file(os_path(temp_name));
    return kIoErrWrite;
  }
  return 0;
}

int LesTilsigsparametre(std::string_view filnavn, std::string_view std_filnavn, std::int32_t NSER,
                        std::int32_t& NPRBRUK, PArray<std::int32_t, 1>& NRSTKOM, PArray<std::int32_t, 1>& Sesongslutt,
                        std::int32_t& NSESONG, PArray<std::int32_t, 1>& Nullsesong,
                        Simuleringslinje& Simuleringsparametre, int& open_status) {
  const std::string name(filnavn);
  const int unit = FREE_UNIT();
  open_status = opeseq(unit, name, "OLD", "READ");
  bool faulty = false;
  std::string problem;  // what the reader found wrong, with file and line
  if (open_status != 0) {
    say("");
    say(" Ingen parameterfil");
    say(" Standardverdi settes");
  } else {
    ListReader reader(unit_lines(unit), name);
    // Each read below ends the normal path at its first failure.
    auto read_file = [&]() -> int {
      // The lambda returns -1 for a line that cannot be read, which leads to the standard values,
      // 1 for too many seasons, which ends the call without them, and 0 when all lines are taken.
      if (reader.read(NPRBRUK) != 0) return -1;
      if (NPRBRUK < 0 || NPRBRUK > NSER) {
        // With NSER 5, a value of 7 becomes 3; with NSER 2 it becomes 2.
        NPRBRUK = std::min<std::int32_t>(NSER, 3);
        correction("Feil parameterverdi, antall prinsipalkomponenter", "settes lik (NPRBRUK) ", NPRBRUK);
      }
      const std::int32_t ncomp = std::max<std::int32_t>(NPRBRUK, 0);
      std::vector<std::int32_t> counts(static_cast<std::size_t>(ncomp));
      // The counts are read into a local copy that starts from the caller's values, so NRSTKOM is
      // unchanged if this line cannot be read.
      for (std::int32_t j = 1; j <= ncomp; ++j) counts[static_cast<std::size_t>(j - 1)] = get(NRSTKOM, j);
      if (reader.read(std::span<std::int32_t>(counts)) != 0) return -1;
      for (std::int32_t j = 1; j <= ncomp; ++j) {
        auto& c = counts[static_cast<std::size_t>(j - 1)];
        // Zero, one and negative counts all become 2 here. The upper limits wait for check_limits,
        // after the whole file is read.
        if (c < 2) {
          c = 2;
          correction("Feil parameterverdi, antall diskrete verdier", "settes lik (NRSTKOM(I)) ", 2);
        }
        put(NRSTKOM, j, c);
      }
      if (reader.read(NSESONG) != 0) return -1;
      if (NSESONG < 1) {
        NSESONG = 1;
        say("");
        say(" Feil antall sesonger, 1 sesong brukt");
      }
      const std::int32_t room = Sesongslutt.has_storage() ? Sesongslutt.upper(1) : 0;
      // Both season arrays must hold NSESONG elements, as the loop below fills them side by side;
      // put would otherwise drop the surplus without a message.
      if (NSESONG > room || NSESONG > (Nullsesong.has_storage() ? Nullsesong.upper(1) : 0)) {
        // More seasons than the season arrays of the fit hold.
        say("");
        say(" Antall sesonger litt i overkant : " + format_i(NSESONG, 5));
        say(" Max er : " + format_i(room, 5));
        return 1;
      }
      // One element more than the seasons, because index 0 holds the start of the first season.
      std::vector<std::int32_t> bounds(static_cast<std::size_t>(NSESONG) + 1);
      for (std::int32_t k = 0; k <= NSESONG; ++k) bounds[static_cast<std::size_t>(k)] = get(Sesongslutt, k);
      if (reader.read(std::span<std::int32_t>(bounds)) != 0) return -1;
      put(Sesongslutt, 0, bounds[0]);
      for (std::int32_t k = 1; k <= NSESONG; ++k) {
        const std::int32_t b = bounds[static_cast<std::size_t>(k)];
        put(Sesongslutt, k, magnitude(b));
        // The sign is split off into Nullsesong: a bound of -20 is stored as week 20 with
        // Nullsesong -1, while 20 gives Nullsesong 0.
        put(Nullsesong, k, b < 0 ? -1 : 0);
      }
      Simuleringslinje sim = Simuleringsparametre;
      const int st = reader.read(std::span<std::int32_t>(sim));
      // End of file is tolerated on this line alone. Another read error here discards the values
      // of the earlier lines as well, since the standard set replaces them.
      if (st != 0 && st != kIoEnd) return -1;
      if (st == kIoEnd || sim[3] != -1) {
        StdSimuleringsparametre(Simuleringsparametre);
        say(" MANGLER LINJE 5 I FIL ORVANDEL.CPAR. (NY VERSJON)");
        ListWriter w;
        w.text("SATT STANDARDPARAMETRE ");
        for (const std::int32_t v : Simuleringsparametre) w.i(v);
        say(w.str());
      } else {
        Simuleringsparametre = {sim[0], sim[1], sim[2], -1};
      }
      return 0;
    };
    const int outcome = read_file();
    // A file that was read never reaches the standard-file code below, even when its values are
    // refused.
    if (outcome >= 0) {
      (void)CLOSE_UNIT(unit);
      if (outcome != 0) return outcome;
      return check_limits(NPRBRUK, NRSTKOM);
    }
    faulty = true;
    problem = reader.message();
  }
  if (faulty) {
    help_text();
    if (!problem.empty()) say(" " + problem);
    PAUSE_LINES(0);
  }
  // A failed write is reported but does not fail the call, because the standard values are already
  // in the caller's variables.
  if (SkrivStdTilsigsparametre(std_filnavn, NPRBRUK, NRSTKOM, Sesongslutt, NSESONG, Simuleringsparametre) != 0) {
    say(" Feil ved skriving til Std_data-rimvold.CPAR");
  }
  // The standard set has 3 components, so a fit with NSER 2 uses the first two counts, 3 and 2;
  // the standard file still says 3.
  NPRBRUK = std::min(NPRBRUK, NSER);
  (void)CLOSE_UNIT(unit);
  return 0;
}

}  // namespace vardolin
