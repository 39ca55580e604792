// SDDP control parameters: standard values, the reader of "vardolin.CPAR"
// and the writer of "Std_vardolin.CPAR".
#include "config/parameters/sddp_parameters.hpp"

#include <cmath>
#include <stdexcept>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <system_error>

#include "util/console/console_mode.hpp"
#include "util/files/files.hpp"
#include "util/files/staged_files.hpp"
#include "util/files/temporary_files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {

// Reads "vardolin.CPAR" as lines of key and number, checks the values and publishes them in two
// process-wide records and three reference parameters. LesStyredata starts from the standard
// values, pulls lines through a replayable source and passes every pair except TOLINN to
// Reading::apply. One rejected value, read error or missing file discards all values read, and the
// master then writes the standard set to "Std_vardolin.CPAR". The writer takes most values from
// the records, so they must be filled before sddp_parameter_lines or SkrivStyredata is called.
SDDPParametreRecord SDDPParametre;
SDDPTilleggsparametreRecord SDDPTilleggsparametre;

namespace {

// Bounds the read loop, where a TOLINN line with its second read counts once. Entries after the
// 10000th are ignored without an error.
constexpr int kMaxLines = 10000;
// One more than the longest key that apply knows (16 characters, such as PRISSCENSTRATEGI), so
// cutting an overlong word to this width does not make it match a known key.
constexpr std::size_t kKeyWidth = 17;
constexpr const char* kParameterFile = "vardolin.CPAR";

void say(std::string_view line) { (void)write_line(6, line); }

// A message line between blank lines.
void say_apart(std::string_view line) {
  say("");
  say(line);
  say("");
}

// A warning after a blank line, then the pause of the master.
void warn(std::string_view line) {
  say("");
  say(line);
  PAUSE_LINES(2);
}

// Truncation toward zero that saturates instead of overflowing.
std::int32_t truncate_int(float v) {
  // NaN needs its own test because it fails both comparisons below, and casting it to an integer
  // is undefined.
  if (std::isnan(v)) return 0;
  // As a float, 2147483647 is rounded to 2147483648, so >= catches the first value that does not
  // fit; the largest float below it is 2147483520. Within the limits the cast drops the fraction:
  // 2.9 gives 2 and -2.9 gives -2.
  if (v >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// Nearest integer, halves away from zero, saturating.
std::int32_t nearest_int(float v) { return truncate_int(std::round(v)); }

// The records hold flags as -1 for true and 0 for false, while the parameter file uses 1 and 0;
// sddp_parameter_lines converts them back.
std::int32_t logical(bool flag) { return flag ? -1 : 0; }

// A line source that can hand the lines of the current read out once more
// (the TOLINN line is read again from its start with eight numbers).
struct ReplaySource {
  std::function<int(std::string&)> file;
  // Lines waiting to be handed out again; next empties this queue before it asks the file for
  // more.
  std::deque<std::string> replay;
  std::vector<std::string> taken;  // lines handed out since the last mark
  int line_number = 0;             // lines taken from the file so far

  // Hands out one line and returns 0, or passes on the file's non-zero status with nothing
  // recorded. Replayed lines are recorded in taken as well, but they leave line_number alone, so
  // error messages keep naming the right line of the file.
  int next(std::string& line) {
    if (!replay.empty()) {
      line = std::move(replay.front());
      replay.pop_front();
    } else {
      const int st = file(line);
      if (st != 0) return st;
      ++line_number;
    }
    taken.push_back(line);
    return 0;
  }
  // Must be called before each new entry is read; otherwise again would also bring back the lines
  // of earlier entries.
  void mark() { taken.clear(); }
  void again() {
    // Walking backwards while pushing to the front keeps the original order: taken lines A, B are
    // queued as A, B ahead of anything already waiting.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) replay.push_front(*it);
    taken.clear();
  }
};

// The messages of the reader (master only unless said otherwise).
void rejection_message(std::string_view key) {
  say("");
  say(" Den innleste verdien for variabelen " + std::string(trimmed(key)) + " er ugyldig.");
}

void limit_message(std::string_view key, int limit) {
  say("");
  say(" Den innleste verdien for variabelen " + std::string(trimmed(key)) + " ligger utenfor ");
  say(" gyldighetsomr}det og er derfor byttet ut med grenseverdien(" + format_i(limit, 5) + ").");
  say("");
  PAUSE_LINES(2);
}

// Normal is the one outcome that keeps the values of the file. Missing means the unit was never
// opened, so there is nothing to close and no key to name in a message.
enum class Outcome { Normal, Rejected, Missing, ReadError };

// The smallest magnitude of a cost that the stage LPs cannot take.
constexpr double kStorsteKostnad = 1e20;

// The largest cut capacity the parameter file's five-digit field holds.
constexpr std::int32_t kHaldkutMaks = 99999;

// State of one reading of the file.
struct Reading {
  float max_cost = 0.0f;
  bool master = false;
  SDDPParametreRecord p;
  SDDPTilleggsparametreRecord t;
  // These three values are not part of the records; they are carried here and handed back through
  // the reference parameters of LesStyredata.
  float str_magbr = kStandardSTR_MAGBR;
  std::int32_t jsekv_start = kStandardJSEKV_STARTUKE;
  std::int32_t jsekv_slutt = kStandardJSEKV_SLUTTUKE;
  // Tell whether the file named RESSTOY and JUKE_AGGR_PRAVSN, so that LesStyredata can report that
  // the standard choice applies.
  bool have_resstoy = false;
  bool have_juke = false;

  // Puts back every value that apply can change, which makes it fit both for the start and for
  // dropping a half-read file. The have_ flags stay as they are.
  void standard() {
    (void)StandardStyredata(max_cost, p, t, str_magbr, jsekv_start, jsekv_slutt);
  }

  // Counting parameter with a lower bound and an optional cap.
  bool counted(std::int32_t& field, std::string_view key, float v, std::int32_t low, std::int32_t cap) {
    // The fraction is dropped before the tests. With low 1 and cap 10000, 0.9 becomes 0 and is
    // rejected, while 12000 is stored as 10000 with a message. A value below low thus costs the
    // whole file, one above cap does not. A cap of 0 means no upper limit.
    const std::int32_t n = truncate_int(v);
    if (n < low) return false;
    if (cap > 0 && n > cap) {
      field = cap;
      if (master) limit_message(key, cap);
    } else {
      field = n;
    }
    return true;
  }

  // Applies one key; false when the value is rejected. A cost beyond what
  // the LP takes (not finite, or 1e20 or more in magnitude) ends the run.
  bool apply(std::string_view key, double value) {
    // Most keys work on the float; the cost limit, SLETTE_TOL and the PQVALG threshold use the
    // double. The caller has already refused finite values beyond the float range, which this
    // conversion relies on.
    const float v = static_cast<float>(value);
    // Tested before the keys' own rules and on every process, not just the master. The exception
    // leaves LesStyredata before the records are assigned, so there is no fall back to standard
    // values for such a cost.
    if ((key == "CTANK" || key == "CFLOM_STYR" || key == "CFORB_STYR") &&
        (!std::isfinite(value) || std::fabs(value) >= kStorsteKostnad)) {
      throw std::runtime_error("vardolin.CPAR: the cost " + std::string(key) + " is " + format_e(value, 10, 2) +
                               "; a cost must be finite and below 1e20 in magnitude");
    }
    if (key == "STAITER") return counted(p.STAITER, key, v, 1, 10000);
    if (key == "MINITER") return counted(p.MINITER, key, v, 1, 100);
    if (key == "STAITER1") return counted(p.STAITER1, key, v, 1, 10000);
    if (key == "MINITER1") return counted(p.MINITER1, key, v, 1, 100);
    if (key == "FKONV") {
      // Written as a negated comparison so that NaN is rejected too; v < 0 would let it through.
      // The same form is used for the other limits below.
      if (!(v >= 0.0f)) return false;
      p.FKONV = v;
      return true;
    }
    if (key == "STOR") {
      if (!(v > 0.0f)) return false;
      p.STOR = v;
      return true;
    }
    if (key == "ALFASTOR") {
      if (!(v > 0.0f)) return false;
      p.ALFASTOR = v;
      return true;
    }
    if (key == "CTANK") {
      if (!(v >= 0.0f)) return false;
      p.CTANK = v;
      // A CTANK below the highest cost is reported but still used as given.
      if (v < max_cost && master) {
        warn(" Den innleste verdien for variabelen CTANK er uheldig; den b|r minst settes til " +
             format_f(max_cost, 12, 1));
      }
      return true;
    }
    if (key == "TOMMAX") return counted(p.TOMMAX, key, v, 1, 10000);
    if (key == "HALDKUT") {
      // The cut capacity sizes the cut store of every week and price level;
      // the file holds it in a five-digit field, so a larger value is damage
      // (it would be allocated before anything else could refuse it).
      if (truncate_int(v) > kHaldkutMaks) return false;
      return counted(p.HALDKUT, key, v, 0, 0);
    }
    if (key == "STR_MAGBR") {
      if (!(v >= 0.0f)) return false;
      // The cap follows the CTANK in force when this line is read, so a CTANK meant to count has
      // to stand earlier in the file, as it does in the lines the writer produces. With CTANK 1000
      // the cap is 900, and 950 is stored as 900.
      const float cap = 0.9f * p.CTANK;
      if (v > cap) {
        str_magbr = cap;
        if (master) {
          warn(" Den innleste verdien for variabelen STR_MAGBR er for h|y; den settes til " +
               format_f(cap, 12, 1));
        }
      } else {
        str_magbr = v;
      }
      return true;
    }
    if (key == "ANTBRU1") return counted(p.ANTBRU1, key, v, 1, 0);
    if (key == "SLETTE_FREKV") return counted(p.SLETTE_FREKV, key, v, 1, 0);
    if (key == "SLETTE_TOL") {
      // Kept in double precision, since the field is stored as given and not through the float v.
      const double d = value;
      if (!(d >= 1e-15)) return false;
      p.SLETTE_TOL = d;
      return true;
    }
    if (key == "RESSTOY") {
      // Truncated before the test, so 1.7 counts as 1 while 2 is rejected.
      const std::int32_t n = truncate_int(v);
      if (n != 0 && n != 1) return false;
      t.RESSTOY = n;
      have_resstoy = true;
      if (master) {
        say_apart(n == 0 ? "  Bruker standardmodell for tilsig"
                         : "  Bruker residualmodell for tilsig (ikke standard)");
      }
      return true;
    }
    if (key == "JUKE_AGGR_PRAVSN") {
      t.JUKE_AGGR_PRAVSN = truncate_int(v);
      have_juke = true;
      return true;
    }
    if (key == "JSEKV_SLUTTUKE") {
      // The two JSEKV weeks are rounded, unlike the other whole numbers: 12.6 gives 13 here, but
      // JUKE_AGGR_PRAVSN would take 12.
      jsekv_slutt = nearest_int(v);
      return true;
    }
    if (key == "JSEKV_STARTUKE") {
      jsekv_start = nearest_int(v);
      return true;
    }
    if (key == "PQVALG") {
      // One number drives two flags: 1 sets PQVALG alone, and 2 passes the 1.1 threshold and sets
      // PQVALG2 as well.
      if (v > 0.0f) {
        p.PQVALG = logical(true);
        if (value >= 1.1) p.PQVALG2 = logical(true);
      } else {
        p.PQVALG = logical(false);
      }
      return true;
    }
    if (key == "MAGBAL") {
      p.MAGBAL = logical(v > 0.0f);
      return true;
    }
    if (key == "FRAMSOMSLUTTSIM") {
      p.FRAMSOMSLUTTSIM = logical(v > 0.0f);
      return true;
    }
    if (key == "CFORB_STYR") {
      p.CFORB_STYR = v;
      return true;
    }
    if (key == "CFLOM_STYR") {
      p.CFLOM_STYR = v;
      return true;
    }
    if (key == "PRISSCENSTRATEGI") {
      p.PRISSCENSTRATEGI = logical(v > 0.0f);
      return true;
    }
    if (key == "NODEPRISPROFIL") {
      p.NODEPRISPROFIL = logical(v > 0.0f);
      if (v > 0.0f && master) {
        say_apart("  Bruker intraweek prisprofil tilpasset prispunktene");
      }
      return true;
    }
    if (key == "SUPRESS_SEQ_RES") {
      p.SUPRESS_SEQ_RES = logical(v > 0.0f);
      if (!(v > 0.0f) && master) {
        say_apart("  Use new routines for writing result file.");
      }
      return true;
    }
    // An unknown key is reported and then counted as accepted, so a misspelt or foreign line does
    // not discard the rest of the file.
    if (master) {
      say_apart("  Filen vardolin.CPAR: ukjent data " + fixed_width(key, kKeyWidth));
    }
    return true;
  }
};

// Writes the lines to the unit; false at the first failed write.
bool write_lines(int unit, float STR_MAGBR, std::int32_t JSEKV_STARTUKE,
                 std::int32_t JSEKV_SLUTTUKE) {
  // The lines are built from the global records, not from a Reading, so the records must already
  // hold the values to be written.
  for (const std::string& line : sddp_parameter_lines(STR_MAGBR, JSEKV_STARTUKE, JSEKV_SLUTTUKE)) {
    if (write_line(unit, line) != 0) return false;
  }
  return true;
}

void write_error_message() {
  say("");
  say(" En feil har oppst}tt ved skriving til fila std_vardolin.CPAR.");
  say(" Skriveprosessen er derfor avsluttet.");
  say("");
}

// Writes "Std_vardolin.CPAR" under a temporary name and puts it in place.
void write_standard_file(float STR_MAGBR, std::int32_t JSEKV_STARTUKE, std::int32_t JSEKV_SLUTTUKE) {
  std::string name = "Std_vardolin";
  BUILD_FILENAME(name, "", "CPAR");
  // Writing to a second name keeps an existing "Std_vardolin.CPAR" intact until the new one is
  // complete.
  const std::string temp_name = name + ".tmp";
  const int unit = FREE_UNIT();
  if (opeseq_rw(unit, temp_name, "REPLACE") != 0) return;
  bool ok = write_lines(unit, STR_MAGBR, JSEKV_STARTUKE, JSEKV_SLUTTUKE);
  // The close comes before the file is put in place, and its failure counts like a failed write,
  // as output may still be pending until then.
  if (CLOSE_UNIT(unit) != 0) ok = false;
  std::error_code ec;
  // Put in place only while the temporary file is the one written here.
  if (ok && place_finished_file(temp_name, name) != 0) ec = std::make_error_code(std::errc::io_error);
  // Any failure removes the temporary file, so no partial copy is left behind, and the user gets
  // one message.
  if (!ok || ec) {
    remove_own_file(os_path(temp_name));
    write_error_message();
  }
}

}  // namespace

float standard_ctank(float max_cost) {
  // Goes up to the next hundred, and a full hundred moves on as well: 1234.5 gives 12 * 100 + 100
  // = 1300, and 1200 also gives 1300. The result therefore lies above an ordinary non-negative
  // max_cost. The 64-bit product is needed because truncate_int may return 2147483647, which times
  // 100 overflows 32 bits.
  return static_cast<float>(static_cast<std::int64_t>(truncate_int(max_cost / 100.0f)) * 100 + 100);
}

// CTANK is the one standard value that depends on max_cost; it must be set after the record is
// reset, or the reset would overwrite it. The result is true in every case.
bool StandardStyredata(float max_cost, SDDPParametreRecord& parameters, SDDPTilleggsparametreRecord& further,
                       float& STR_MAGBR, std::int32_t& JSEKV_STARTUKE, std::int32_t& JSEKV_SLUTTUKE) {
  parameters = SDDPParametreRecord{};
  parameters.CTANK = standard_ctank(max_cost);
  further = SDDPTilleggsparametreRecord{};
  STR_MAGBR = kStandardSTR_MAGBR;
  JSEKV_STARTUKE = kStandardJSEKV_STARTUKE;
  JSEKV_SLUTTUKE = kStandardJSEKV_SLUTTUKE;
  return true;
}

// Every process reads and decides alike; master governs most messages, the pauses and the writing
// of the standard file. The caller's three references are assigned near the end, once it is
// settled whether the file's values or the standard ones apply.
void LesStyredata(float max_cost, float& STR_MAGBR, std::int32_t& JSEKV_STARTUKE,
                  std::int32_t& JSEKV_SLUTTUKE, bool master) {
  Reading r;
  r.max_cost = max_cost;
  r.master = master;
  r.standard();

  std::string name = "vardolin";
  BUILD_FILENAME(name, "", "CPAR");
  const int unit = FREE_UNIT();
  Outcome outcome = Outcome::Normal;
  std::string key;
  std::string error_text;

  if (opeseq(unit, name, "OLD", "READ") != 0) {
    outcome = Outcome::Missing;
  } else {
    // Shared between this function and the reader's callback, so that mark, again and line_number
    // act on the very lines the reader consumes.
    auto source = std::make_shared<ReplaySource>();
    source->file = unit_lines(unit);
    ListReader reader([source](std::string& line) { return source->next(line); });
    double v = 0.0;
    for (int n = 1; n <= kMaxLines; ++n) {
      source->mark();
      // Clearing the key keeps a failed read from being reported under the name of the previous
      // entry.
      key.clear();
      int st = reader.read(key, v);
      if (st == kIoEnd) break;
      // A finite number too large for a float is turned into a read error here, because apply
      // narrows it. Infinities and NaN go on to the tests of the single keys.
      if (st == 0 && std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) {
        st = kIoErrRead;
        error_text = "value out of range";
      } else if (st != 0) {
        error_text = reader.message();
      }
      if (st != 0) {
        outcome = Outcome::ReadError;
        break;
      }
      if (key.size() > kKeyWidth) key.resize(kKeyWidth);
      // Keys match without regard to case, which the writer relies on: it writes "PQValg" and
      // "supress_seq_res", and apply compares with capitals. The view k points into key, so key
      // must stay unchanged while k is in use.
      UPCASE(key);
      const std::string_view k = trimmed(key);
      if (k == "TOLINN") {
        // The line again from its start: the key and eight numbers.
        source->again();
        // Filled from the current tolerances, so an element that the read leaves untouched keeps
        // its value.
        std::array<float, 8> tolinn = r.p.TOLINN;
        std::string again_key;
        st = reader.read(again_key, std::span<float>(tolinn));
        r.p.TOLINN = tolinn;
        if (st == kIoEnd) break;
        if (st != 0) {
          outcome = Outcome::ReadError;
          error_text = reader.message();
          break;
        }
        continue;
      }
      if (!r.apply(k, v)) {
        outcome = Outcome::Rejected;
        break;
      }
    }
    if (outcome == Outcome::ReadError) {
      // The reader counts the lines of one read; name the line of the file.
      const std::size_t colon = error_text.rfind(": ");
      say("");
      say(" Feil ved lesing av fila vardolin.CPAR.");
      say(" (vardolin.CPAR, linje " + std::to_string(source->line_number) + ": " +
          (colon == std::string::npos ? error_text : error_text.substr(colon + 2)) + ")");
    }
  }

  if (outcome == Outcome::Normal) {
    if (!r.have_resstoy) {
      // The standard inflow model is set explicitly, whatever the record's initial value is.
      r.t.RESSTOY = 0;
      if (master) {
        say_apart("  Resstoy ikke angitt, bruker standard tilsigsmodell");
      }
    }
    if (!r.have_juke && master) {
      say_apart("  Startuke aggregering prisavsnitt ikke angitt,  ingen aggregering foretas ");
    }
    (void)CLOSE_UNIT(unit);
  } else {
    if (outcome != Outcome::Missing && master) {
      rejection_message(key);
      PAUSE_LINES(2);
    }
    if (master) {
      say("");
      say("");
      say(" Benytter standardverdier for alle styredata,");
      say(" se fil Std_vardolin.CPAR");
      say("");
      say("");
    }
    if (outcome != Outcome::Missing) (void)CLOSE_UNIT(unit);
    // Also drops the valid values read before the failure, so a run never mixes part of a file
    // with standard values.
    r.standard();
  }

  // The records must be assigned before the standard file is written, since its lines are built
  // from them.
  SDDPParametre = r.p;
  SDDPTilleggsparametre = r.t;
  STR_MAGBR = r.str_magbr;
  JSEKV_STARTUKE = r.jsekv_start;
  JSEKV_SLUTTUKE = r.jsekv_slutt;
  if (outcome != Outcome::Normal && master) write_standard_file(STR_MAGBR, JSEKV_STARTUKE, JSEKV_SLUTTUKE);
}

// Gives 27 lines that LesStyredata can read back: key, number, a comma, then an explanation after
// "<". The blanks are counted so that the explanations line up; for STAITER 7 + 9 + 5 + 1 + 10 =
// 32 characters stand before the "<", and CTANK reaches the same with 5 + 11 + 10 + 1 + 5. A
// changed field width needs its blanks adjusted.
std::vector<std::string> sddp_parameter_lines(float STR_MAGBR, std::int32_t JSEKV_STARTUKE,
                                              std::int32_t JSEKV_SLUTTUKE) {
  const SDDPParametreRecord& p = SDDPParametre;
  const SDDPTilleggsparametreRecord& t = SDDPTilleggsparametre;
  const auto b = [](int n) { return std::string(static_cast<std::size_t>(n), ' '); };
  // Turns the stored -1 into the 1 that the file uses; on reading, any value above 0 becomes -1
  // again.
  const auto flag = [](std::int32_t f) { return from_logical(f) ? 1 : 0; };
  std::vector<std::string> l;
  l.reserve(27);
  l.push_back("STAITER" + b(9) + format_i(p.STAITER, 5) + "," + b(10) + "< Maksimalt iterasjonstall");
  l.push_back("MINITER" + b(9) + format_i(p.MINITER, 5) + "," + b(10) + "< Minste iterasjonstall ");
  l.push_back("STAITER1" + b(8) + format_i(p.STAITER1, 5) + "," + b(10) +
              "< Maksimalt iterasjonstall foerste kjoering ");
  l.push_back("MINITER1" + b(8) + format_i(p.MINITER1, 5) + "," + b(10) +
              "< Minste iterasjonstall foerste kjoering ");
  l.push_back("FKONV" + b(11) + format_f(p.FKONV, 9, 6) + "," + b(6) + "< Konvergenskriterium ");
  l.push_back("STOR" + b(12) + " " + format_e(p.STOR, 8, 2) + "," + b(6) + "< Ubegrenset ");
  l.push_back("ALFASTOR" + b(8) + " " + format_e(p.ALFASTOR, 8, 2) + "," + b(6) +
              "< \\vre grense for ALFA (kostfunksjonen)");
  l.push_back("CTANK" + b(11) + format_f(p.CTANK, 10, 1) + "," + b(5) + "< Kostnad for rasjering av vann ");
  l.push_back("CFORB_STYR" + b(6) + format_e(p.CFORB_STYR, 10, 2) + "," + b(5) + "< Kostnad for forbitapping");
  l.push_back("CFLOM_STYR" + b(6) + format_e(p.CFLOM_STYR, 10, 2) + "," + b(5) + "< Kostnad for for flom");
  l.push_back("TOMMAX" + b(10) + format_i(p.TOMMAX, 5) + "," + b(10) +
              "< Maks. iterasjoner i relaksasjonsprosess ");
  l.push_back("HALDKUT" + b(9) + format_i(p.HALDKUT, 5) + "," + b(10) + "< Maks antall kutt som lagres ");
  // The eight tolerances share one line, separated by commas, matching the second read of TOLINN
  // in LesStyredata.
  std::string tol = "TOLINN" + b(10);
  for (std::size_t i = 0; i < p.TOLINN.size(); ++i) {
    if (i > 0) tol += ",";
    append_f(tol, p.TOLINN[i], 5, 2);
  }
  l.push_back(tol + ",< Toleranser i LPSOL ");
  l.push_back("STR_MAGBR" + b(7) + format_f(STR_MAGBR, 10, 1) + "," + b(5) +
              "< Kostnad for } bryte maksimalmagasin av type 1 ");
  l.push_back("ANTBRU1" + b(9) + format_i(p.ANTBRU1, 5) + "," + b(10) + "< Parameter relaksasjonsprosessen ");
  l.push_back("SLETTE_FREKV" + b(4) + format_i(p.SLETTE_FREKV, 5) + "," + b(10) +
              "< Parameter i relaksasjonsprosessen ");
  l.push_back("SLETTE_TOL" + b(11) + format_f(p.SLETTE_TOL, 9, 6) + "," +
              " < Toleranse i relaksasjonsprosessen ");
  l.push_back("RESSTOY" + b(9) + format_i(t.RESSTOY, 5) + "," + b(10) +
              "< 1 angir residualmodell for tilsig, 0 standard");
  l.push_back("JUKE_AGGR_PRAVSN" + format_i(t.JUKE_AGGR_PRAVSN, 5) + "," + b(10) +
              "< F\xf8rste uke med aggregering av prisavsnitt ");
  l.push_back("JSEKV_STARTUKE" + format_i(JSEKV_STARTUKE, 7) + "," + b(10) +
              "< Foerste uke med sekvensielle prisavsnitt ");
  l.push_back("JSEKV_SLUTTUKE" + format_i(JSEKV_SLUTTUKE, 7) + "," + b(10) +
              "< Siste uke med sekvensielle prisavsnitt ");
  l.push_back("PQValg" + format_i(flag(p.PQVALG), 15) + "," + b(10) +
              "< 2 - Avregne og Sluttsim med innlest PQ-kurve, 1 - Avregne med innlest PQ-kurve"
              ", 0 - Fjern ikke-konvekse punkt");
  l.push_back("MagBal" + format_i(flag(p.MAGBAL), 15) + "," + b(10) +
              "< 1 - Magasinbalanse mellom prisavsnittene, 0 - Magasinbalanse kun for uken");
  l.push_back("FramSomSluttsim" + format_i(flag(p.FRAMSOMSLUTTSIM), 6) + "," + b(10) +
              "< 1 - Framoversimulering som sluttsimulering, 0 - Konveks framovermodell");
  l.push_back("PrisScenStrategi" + format_i(flag(p.PRISSCENSTRATEGI), 5) + "," + b(10) +
              "< 1 - Mag.vol. for alle prisscenarier ved strategietab."
              ", 0 - Mag.vol. for prisscen. no. 1 ved strategietab.");
  l.push_back("NodePrisProfil" + format_i(flag(p.NODEPRISPROFIL), 6) + "," + b(10) +
              "< 1 - bruk prisprofiler fordel p\xe5 prisnodene., 0 - bruk tradisjonell uniform prisprofil.");
  l.push_back("supress_seq_res" + format_i(flag(p.SUPRESS_SEQ_RES), 6) + "," + b(10) +
              "< 1 - supress the new result writing from v10.2.0., 0 - Use the new result writing from v10.2.0.");
  return l;
}

// Expects an opened unit and closes it whether or not the writing succeeds, so the caller must not
// use it afterwards. The parameters come from the global records, the three arguments from the
// caller.
void SkrivStyredata(int unit, float STR_MAGBR, std::int32_t JSEKV_STARTUKE,
                    std::int32_t JSEKV_SLUTTUKE) {
  if (!write_lines(unit, STR_MAGBR, JSEKV_STARTUKE, JSEKV_SLUTTUKE)) write_error_message();
  (void)CLOSE_UNIT(unit);
}

// Unlike StandardStyredata this derives no CTANK from a highest cost; the field goes back to the
// record's own initial value.
void reset_sddp_parameters() {
  SDDPParametre = SDDPParametreRecord{};
  SDDPTilleggsparametre = SDDPTilleggsparametreRecord{};
}

}  // namespace vardolin
