// Writer and readers of the inflow-model file.
#include "inflow/modelfile/model_file.hpp"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "util/console/console_mode.hpp"
#include "util/files/files.hpp"
#include "util/files/staged_files.hpp"
#include "util/files/temporary_files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

// Turns a fitted model into lines of comma-separated values and reads them back into arrays. The
// writer checks all shapes, builds the whole text in memory and puts it in place through a
// temporary file. Both readers share read_head, which fills a TilsigsmodellHode:
// LesTilsigsmodellDim stops there, so its caller can learn the sizes, and LesTilsigsmodell opens
// the file again and goes on to the arrays. Writer and reader must agree on the order of records,
// as values are known only by their place.
constexpr std::int32_t kVerdierPerLinje = 120;   // values of a record on one line
constexpr std::int32_t kSesongerPerLinje = 150;  // values of the season list on one line
constexpr std::int32_t kMaksStoy = 1500;
// Bounds the allocation of the season list, whose size comes straight from the file.
constexpr std::int32_t kMaksSesongliste = 1000000;  // a larger season count is not a season list

// The write status is dropped on purpose: a message that cannot be shown must not change the
// result of the caller.
void say(std::string_view line) { (void)write_line(6, line); }

// True when the rank-R array has storage of at least the given extents.
template <class T, int R>
bool holds(const PArray<T, R>& a, const std::array<std::int64_t, R>& need) {
  // Only minimum extents are asked for, so larger arrays pass; lower bounds play no part, as at()
  // adds them itself.
  if (!a.has_storage()) return false;
  for (int d = 1; d <= R; ++d) {
    if (need[static_cast<std::size_t>(d - 1)] > a.extent(d)) return false;
  }
  return true;
}

// Element at 1-based positions counted from the array's lower bounds.
template <class T>
const T& at(const PArray<T, 2>& a, std::int64_t i, std::int64_t j) {
  // With lower bounds (0, 1), at(a, 1, 1) is a(0, 1), so callers need not know how an array was
  // allocated.
  return a(static_cast<std::int32_t>(a.lower(1) + i - 1), static_cast<std::int32_t>(a.lower(2) + j - 1));
}
template <class T>
T& at(PArray<T, 2>& a, std::int64_t i, std::int64_t j) {
  return a(static_cast<std::int32_t>(a.lower(1) + i - 1), static_cast<std::int32_t>(a.lower(2) + j - 1));
}
template <class T>
const T& at(const PArray<T, 3>& a, std::int64_t i, std::int64_t j, std::int64_t k) {
  return a(static_cast<std::int32_t>(a.lower(1) + i - 1), static_cast<std::int32_t>(a.lower(2) + j - 1),
           static_cast<std::int32_t>(a.lower(3) + k - 1));
}
template <class T>
T& at(PArray<T, 3>& a, std::int64_t i, std::int64_t j, std::int64_t k) {
  return a(static_cast<std::int32_t>(a.lower(1) + i - 1), static_cast<std::int32_t>(a.lower(2) + j - 1),
           static_cast<std::int32_t>(a.lower(3) + k - 1));
}

// Appends one record of F12.4 values, each followed by ",", to the lines:
// 2X and up to 120 values on the first line, 120 on each further line.
void records_of(std::vector<std::string>& lines, std::span<const double> values) {
  std::string line = "  ";
  std::int32_t on_line = 0;
  for (const double v : values) {
    // The break comes before the next value, not after the 120th: 120 values give one line, 121
    // give two, and no empty line follows a full one.
    if (on_line == kVerdierPerLinje) {
      lines.push_back(line);
      line.clear();
      on_line = 0;
    }
    // Four decimals are all that survive the file: a probability of 1/3 is read back as 0.3333.
    append_f(line, v, 12, 4);
    line += ',';
    ++on_line;
  }
  lines.push_back(line);
}

// Every line of the file, in order.
std::vector<std::string> model_lines(std::int32_t NSER, std::int32_t STAAR, std::int32_t ISLAAR,
                                     std::span<const std::int32_t> delomraade, std::span<const std::string> navn,
                                     const PArray<double, 2>& UkeStavv, const PArray<double, 2>& UkeMiddel,
                                     const PArray<double, 2>& Lagg, const PArray<double, 2>& Sanns,
                                     const PArray<double, 3>& Stoy, std::int32_t NINTV, std::int32_t NPRBRUK,
                                     std::int32_t IP, std::int32_t NSTOY, const PArray<std::int32_t, 1>& Sesongslutt,
                                     std::int32_t NSESONG) {
  std::vector<std::string> lines;
  std::string line = "  ";
  append_i(line, kTilsigsfilversjon, 5);
  line += "," + std::string(22, ' ') + ">>Filversjon";
  lines.push_back(line);

  line = "  ";
  // read_head takes these four in the same order; the text after the last comma is for human
  // readers.
  for (const std::int32_t v : {NSER, NINTV, STAAR, ISLAAR}) {
    append_i(line, v, 5);
    line += ',';
  }
  line += "    >>NSER,NINTV,STAAR,ISLAAR";
  lines.push_back(line);

  line = "  ";
  append_i(line, NSESONG, 5);
  line += "," + std::string(22, ' ') + "Antall sesonger. Start og Sesongslutter nestelinje";
  lines.push_back(line);

  line = "  ";
  // NSESONG + 1 values, since element 0 holds the start. Sesongslutt is indexed by its own bounds
  // here, which is why SkrivTilsigsmodell checks that they cover 0..NSESONG.
  for (std::int32_t k = 0; k <= NSESONG; ++k) {
    if (k > 0 && k % kSesongerPerLinje == 0) {
      lines.push_back(line);
      line.clear();
    }
    append_i(line, Sesongslutt(k), 5);
    line += ',';
  }
  lines.push_back(line);

  for (std::int32_t i = 1; i <= NSER; ++i) {
    line = "  ";
    append_i(line, delomraade[static_cast<std::size_t>(i - 1)], 4);
    // The quotes let the reader take a name with blanks or commas as one value, and the padding to
    // 40 matches what read_head restores.
    line += ",'" + fixed_width(navn[static_cast<std::size_t>(i - 1)], 40) + "',     >>Delomraade, Seriekode";
    lines.push_back(line);
  }

  line = "  ";
  for (const std::int32_t v : {IP, NPRBRUK, NSTOY}) {
    append_i(line, v, 5);
    line += ',';
  }
  line += std::string(10, ' ') + ">>IP, NPRBRUK, NSTOY";
  lines.push_back(line);

  for (std::int32_t i = 1; i <= NSER; ++i) {
    line = " ";
    // This 0 is a real value in the file: LesTilsigsmodell reads it into `unused` to step over the
    // heading line.
    append_i(line, 0, 1);
    line += ",'>>Serie',";
    append_i(line, i, 3);
    line += ",Uke, Mid, Stavv for ";
    append_i(line, delomraade[static_cast<std::size_t>(i - 1)], 5);
    line += "  " + fixed_width(navn[static_cast<std::size_t>(i - 1)], 40);
    lines.push_back(line);
    for (std::int32_t k = 1; k <= NINTV; ++k) {
      line = "  ";
      append_i(line, k, 5);
      line += ',';
      // Mean first, then standard deviation, the reverse of the parameter order; the reader
      // expects the same.
      append_f(line, at(UkeMiddel, k, i), 18, 10);
      line += ',';
      append_f(line, at(UkeStavv, k, i), 18, 10);
      line += ',';
      lines.push_back(line);
    }
  }

  // One element more than the series count, as a noise record carries its probability in front of
  // the NSER values.
  std::vector<double> record(static_cast<std::size_t>(NSER) + 1);
  const std::int64_t side = NSER;
  for (std::int32_t j = 1; j <= NSESONG; ++j) {
    for (std::int32_t g = 1; g <= IP; ++g) {
      for (std::int32_t r = 1; r <= NSER; ++r) {
        for (std::int32_t c = 1; c <= NSER; ++c) {
          // The matrix is packed with stride NSER here: for NSER = 3 and g = 1, row 2, column 1 is
          // element 4. LesTilsigsmodell unpacks with stride NSERALLE instead, so the two positions
          // differ when some series are not in use.
          record[static_cast<std::size_t>(c - 1)] = at(Lagg, (g - 1) * side * side + (r - 1) * side + c, j);
        }
        records_of(lines, std::span<const double>(record.data(), static_cast<std::size_t>(NSER)));
      }
    }
    // The noise lines of a season follow its lag matrix directly, before the next season starts,
    // and the reader loops in the same nesting.
    for (std::int32_t k = 1; k <= NSTOY; ++k) {
      record[0] = at(Sanns, k, j);
      for (std::int32_t s = 1; s <= NSER; ++s) record[static_cast<std::size_t>(s)] = at(Stoy, k, s, j);
      records_of(lines, record);
    }
  }
  return lines;
}

// One reading of the file: the unit, its list-directed reader and the
// messages of its failures.
class Leser {
 public:
  // Members are initialised in the order of their declaration, so name_ must stay declared before
  // reader_, which is built from it.
  Leser(int unit, std::string name) : unit_(unit), name_(std::move(name)), reader_(unit_lines(unit), name_) {}
  ListReader& reader() { return reader_; }
  const std::string& name() const { return name_; }

  // The read failure: the lines, ERMSG with the status and the pause.
  int read_failure(int status) {
    say("");
    say(" Feil ved lesing av tilsigsmodellen fra");
    say(" " + fixed_width(name_, 60));
    say("");
    // A status of 0 would give ERMSG no error to report, so it is turned into a read error.
    ERMSG(status == 0 ? kIoErrRead : status);
    PAUSE_LINES(2);
    return 1;
  }

  // A value refused: the lines of the wrong value and the pause.
  // `what` holds the line up to and including "; verdien".
  static int wrong_value(const std::string& what, std::int32_t read) {
    // Static, as it needs neither unit nor reader; the returned 1 is passed on by callers as their
    // own status.
    say("");
    say(" Feil verdi lest fra tilsigsmodellen:");
    say(what + format_i(read, 4) + " er lest inn.");
    say("");
    PAUSE_LINES(2);
    return 1;
  }

 private:
  int unit_;
  std::string name_;
  ListReader reader_;
};

// Opens the file for reading; the open failure's lines and status 1.
int open_for_reading(std::int32_t IPROGN, bool KVARNSEL, int& unit, std::string& name) {
  bool known = true;
  name = Tilsigsfilnavn(IPROGN, KVARNSEL, known);
  // An unknown IPROGN is only reported here. The open below is still tried with the name built
  // from an empty stem, and its status decides the outcome.
  if (!known) say(list_line("Ukjent IPROGN = ", IPROGN));
  unit = FREE_UNIT();
  const int status = opeseq(unit, name, "OLD", "READ");
  if (status == 0) return 0;
  say("");
  say(" Feil ved }pning av tilsigsfilen:");
  say(" " + fixed_width(name, 60));
  say("");
  ERMSG(status);
  PAUSE_LINES(2);
  return 1;
}

// Lines 1 to 6 into `hode` (shared by both passes).
int read_head(Leser& in, std::int32_t NSERALLE, std::int32_t uker, TilsigsmodellHode& hode) {
  ListReader& r = in.reader();
  int st = r.read(hode.versjon);
  if (st != 0) return in.read_failure(st);
  st = r.read(hode.NSER, hode.NINTV, hode.STAAR, hode.ISLAAR);
  if (st != 0) return in.read_failure(st);
  // Tested before anything is sized by NSER, since the caller's arrays are laid out for NSERALLE
  // series.
  if (hode.NSER > NSERALLE) {
    return Leser::wrong_value(" Antall serier kan ikke overstige " + format_i(NSERALLE, 4) + "; verdien", hode.NSER);
  }
  if (hode.NSER < 0) return in.read_failure(kIoErrRead);

  // Version 1 has no season lines at all, so nothing is read: the year is one season, with uker =
  // 52 giving the list {1, 52}.
  if (hode.versjon == 1) {
    hode.NSESONG = 1;
    hode.Sesongliste = {1, uker};
  } else {
    st = r.read(hode.NSESONG);
    if (st != 0) {
      if (hode.versjon == 2) hode.Sesongliste.assign(1, 1);
      return in.read_failure(st);
    }
    if (hode.NSESONG < 1 || hode.NSESONG > kMaksSesongliste) return in.read_failure(kIoErrRead);
    // Element 0 is the start and elements 1..NSESONG are the season ends, whatever the version
    // stores.
    hode.Sesongliste.assign(static_cast<std::size_t>(hode.NSESONG) + 1, 0);
    if (hode.versjon == 2) {
      // Version 2 stores the ends only. Two seasons ending in weeks 20 and 52 are read as two
      // values and give {1, 20, 52}; other versions have the start in the file and read three
      // values.
      hode.Sesongliste[0] = 1;
      st = r.read(std::span<std::int32_t>(hode.Sesongliste).subspan(1));
    } else {
      st = r.read(std::span<std::int32_t>(hode.Sesongliste));
    }
    // Gives a message but no failure: the status returned depends on the read alone.
    if (hode.NSESONG > uker) {
      say("");
      say("For stort antall sesonger:" + format_i(hode.NSESONG, 5));
      say("Maksimalt antall sesonger:" + format_i(uker, 5));
      say("");
    }
    if (st != 0) return in.read_failure(st);
  }

  hode.delomraade.assign(static_cast<std::size_t>(hode.NSER), 0);
  hode.navn.assign(static_cast<std::size_t>(hode.NSER), std::string());
  for (std::int32_t i = 1; i <= hode.NSER; ++i) {
    std::string name;
    st = r.read(hode.delomraade[static_cast<std::size_t>(i - 1)], name);
    if (st != 0) return in.read_failure(st);
    hode.navn[static_cast<std::size_t>(i - 1)] = fixed_width(name, 40);
  }

  st = r.read(hode.IP, hode.NPRBRUK, hode.NSTOY);
  if (st != 0) return in.read_failure(st);
  // LesTilsigsmodell reads exactly one lag matrix per season; with a higher order the extra rows
  // would be taken for noise records.
  if (hode.IP != 1) return Leser::wrong_value(" Modellorden IP m} v{re lik 1; verdien", hode.IP);
  if (hode.NSTOY < 1 || hode.NSTOY > kMaksStoy) return in.read_failure(kIoErrRead);
  return 0;
}

}  // namespace

std::string Tilsigsfilnavn(std::int32_t IPROGN, bool KVARNSEL, bool& known) {
  known = true;
  std::string name;
  std::string extension = "SDDP";
  // KVARNSEL wins over IPROGN, which is then not looked at, and `known` stays true even for an odd
  // number.
  if (KVARNSEL) {
    name = "KVARNSEL";
    extension = "BRUV";
  } else {
    switch (IPROGN) {
      case 1: name = "TILSIG"; break;
      case 2: name = "TILPRO"; break;
      case 3: name = "DGN-TILSIG"; break;
      case 4: name = "DGN-TILPRO"; break;
      case -1: name = "TILSIG-TAVO"; break;
      case -2: name = "TILPRO-TAVO"; break;
      default: known = false; break;
    }
  }
  BUILD_FILENAME(name, "", extension);
  return name;
}

std::string Tilsigsfilnavn(bool KVARNSEL, bool TILPRO, bool TAVO) {
  bool known = true;
  // The sign carries TAVO and the size TILPRO: both set give 2 * -1 = -2, thus TILPRO-TAVO. The
  // DGN names (3 and 4) cannot come from this overload.
  const std::int32_t type = (TILPRO ? 2 : 1) * (TAVO ? -1 : 1);
  return Tilsigsfilnavn(type, KVARNSEL, known);
}

int SkrivTilsigsmodell(std::int32_t NSER, std::int32_t STAAR, std::int32_t ISLAAR, std::int32_t /*NAAR*/,
                       std::span<const std::int32_t> delomraade, std::span<const std::string> navn,
                       const PArray<double, 2>& UkeStavv, const PArray<double, 2>& UkeMiddel,
                       const PArray<double, 2>& Laggkoeffisienter, const PArray<double, 2>& StoySannsynlighet,
                       const PArray<double, 3>& StoyAlternativ, std::int32_t NINTV, std::int32_t NPRBRUK,
                       std::int32_t IP, std::int32_t NSTOY, const PArray<std::int32_t, 1>& Sesongslutt,
                       std::int32_t NSESONG, bool KVARNSEL, bool TILPRO, bool TAVO) {
  const std::string name = Tilsigsfilnavn(KVARNSEL, TILPRO, TAVO);
  // One message and -1 serve all failures, from wrong shapes to a failed write, although the text
  // speaks of opening.
  auto refuse = [&name]() {
    say(" Feil ved aapning av fil for lagring av modell:" + name.substr(0, std::min<std::size_t>(name.size(), 20)));
    return -1;
  };
  // Clipped at 0 so that the casts to size_t below cannot wrap for a negative NSER, which
  // counts_ok refuses.
  const std::int64_t n = std::max<std::int32_t>(NSER, 0);
  const bool counts_ok = NSER >= 0 && NINTV >= 0 && NSESONG >= 1 && NSTOY >= 0 && IP >= 1 &&
                         delomraade.size() >= static_cast<std::size_t>(n) && navn.size() >= static_cast<std::size_t>(n);
  // Without series or weeks nothing is read from these arrays, so they may lack storage.
  const bool weeks_ok = n == 0 || NINTV == 0 || (holds(UkeStavv, {NINTV, n}) && holds(UkeMiddel, {NINTV, n}));
  const bool seasons_ok =
      (n == 0 || holds(Laggkoeffisienter, {IP * n * n, NSESONG})) &&
      (NSTOY == 0 ||
       (holds(StoySannsynlighet, {NSTOY, NSESONG}) && (n == 0 || holds(StoyAlternativ, {NSTOY, n, NSESONG})))) &&
      Sesongslutt.has_storage() && Sesongslutt.lower(1) <= 0 && Sesongslutt.upper(1) >= NSESONG;
  const bool shapes_ok = counts_ok && weeks_ok && seasons_ok;
  if (!shapes_ok) return refuse();

  // Built only after the shape checks, because model_lines indexes the arrays without testing, and
  // before the file is opened.
  const std::vector<std::string> lines =
      model_lines(NSER, STAAR, ISLAAR, delomraade, navn, UkeStavv, UkeMiddel, Laggkoeffisienter, StoySannsynlighet,
                  StoyAlternativ, NINTV, NPRBRUK, IP, NSTOY, Sesongslutt, NSESONG);
  // Writing goes to a name of its own, so a run that breaks off halfway leaves no partial model
  // under the real name.
  const std::string temp_name = name + ".tmp";
  const int unit = FREE_UNIT();
  if (opeseq_rw(unit, temp_name, "REPLACE") != 0) return refuse();
  bool ok = true;
  for (const std::string& line : lines) {
    if (write_line(unit, line) != 0) {
      ok = false;
      break;
    }
  }
  // The close counts as part of the write, since buffered data may fail only then; a failure here
  // keeps the file from being put in place.
  if (CLOSE_UNIT(unit) != 0) ok = false;
  // Put in place only while the temporary file is the one written here.
  if (ok && place_finished_file(temp_name, name) != 0) ok = false;
  if (!ok) {
    remove_own_file(os_path(temp_name));
    return refuse();
  }
  return 0;
}

int LesTilsigsmodellDim(std::int32_t NSERALLE, std::int32_t uker, bool KVARNSEL, std::int32_t IPROGN,
                        TilsigsmodellHode& hode) {
  // Cleared first, so that a failure leaves no values of an earlier file in hode.
  hode = TilsigsmodellHode{};
  if (open_for_reading(IPROGN, KVARNSEL, hode.unit, hode.filnavn) != 0) return 1;
  Leser in(hode.unit, hode.filnavn);
  // The unit is not closed here, on success or on failure; its number goes back to the caller in
  // hode.unit.
  return read_head(in, NSERALLE, uker, hode);
}

int LesTilsigsmodell(std::int32_t& NSER, std::int32_t NSERALLE, std::int32_t NSTOY, std::int32_t& NSESONG,
                     std::int32_t& STAAR, std::int32_t& ISLAAR, std::vector<std::string>& navn, std::int32_t NINTV,
                     PArray<double, 2>& UkeStavv, PArray<double, 2>& UkeMiddel, PArray<double, 2>& Laggkoeffisienter,
                     PArray<double, 2>& StoySannsynlighet, PArray<double, 3>& StoyAlternativ, std::int32_t& NPRBRUK,
                     bool KVARNSEL, std::int32_t IPROGN, std::vector<std::int32_t>& delomraade) {
  TilsigsmodellHode hode;
  if (open_for_reading(IPROGN, KVARNSEL, hode.unit, hode.filnavn) != 0) return 1;
  const int unit = hode.unit;
  Leser in(unit, hode.filnavn);
  // Every return after the open goes through this, so the unit is closed on failures too.
  auto done = [unit](int status) {
    (void)CLOSE_UNIT(unit);
    return status;
  };
  // The outputs below are set only once the whole head has been accepted. The season list is not
  // among them; it is available through LesTilsigsmodellDim.
  if (read_head(in, NSERALLE, NINTV, hode) != 0) return done(1);
  NSER = hode.NSER;
  NSESONG = hode.NSESONG;
  STAAR = hode.STAAR;
  ISLAAR = hode.ISLAAR;
  NPRBRUK = hode.NPRBRUK;
  navn = hode.navn;
  delomraade = hode.delomraade;

  // The arrays were sized by the caller beforehand, so the file must match the expected weeks
  // exactly, not merely fit.
  if (hode.NINTV != NINTV) {
    return done(Leser::wrong_value(" Antall uker skal vaere " + format_i(NINTV, 4) + "; verdien", hode.NINTV));
  }
  if (hode.NSTOY != NSTOY) {
    say("");
    say(" Feil ved lesing av tilsigsmodellen fra");
    say(" " + fixed_width(hode.filnavn, 60));
    say("");
    return done(Leser::wrong_value(" Antall stoyalt. skal vaere " + format_i(NSTOY, 4) + "; verdien", hode.NSTOY));
  }

  // The lag matrix keeps room for NSERALLE series per row, so its column must hold NSERALLE
  // squared values even when NSER is smaller.
  const std::int64_t side = NSERALLE;
  const bool shapes_ok = (NSER == 0 || NINTV == 0 ||
                          (holds(UkeStavv, {NINTV, NSER}) && holds(UkeMiddel, {NINTV, NSER}))) &&
                         (NSER == 0 || holds(Laggkoeffisienter, {side * side, NSESONG})) &&
                         holds(StoySannsynlighet, {NSTOY, NSESONG}) &&
                         (NSER == 0 || holds(StoyAlternativ, {NSTOY, NSERALLE, NSESONG}));
  if (!shapes_ok) return done(in.read_failure(kIoErrRead));

  // Series positions beyond the model's carry no spread and no noise.
  for (std::int32_t i = NSER + 1; i <= UkeStavv.extent(2); ++i) {
    for (std::int32_t k = 1; k <= UkeStavv.extent(1); ++k) at(UkeStavv, k, i) = 0.0;
  }
  for (std::int32_t j = 1; j <= StoyAlternativ.extent(3); ++j) {
    for (std::int32_t s = NSER + 1; s <= StoyAlternativ.extent(2); ++s) {
      for (std::int32_t k = 1; k <= StoyAlternativ.extent(1); ++k) at(StoyAlternativ, k, s, j) = 0.0;
    }
  }

  ListReader& r = in.reader();
  for (std::int32_t i = 1; i <= NSER; ++i) {
    std::int32_t unused = 0;
    (void)r.read(unused);
    for (std::int32_t k = 1; k <= NINTV; ++k) {
      // The week number is read to get past it and not compared: rows go in by their order in the
      // file.
      std::int32_t week = 0;
      double mean = 0.0;
      double sd = 0.0;
      const int st = r.read(week, mean, sd);
      if (st != 0) return done(in.read_failure(st));
      at(UkeMiddel, k, i) = mean;
      at(UkeStavv, k, i) = sd;
    }
  }

  std::vector<double> record(static_cast<std::size_t>(NSER) + 1);
  for (std::int32_t j = 1; j <= NSESONG; ++j) {
    for (std::int32_t r_row = 1; r_row <= NSER; ++r_row) {
      const int st = r.read(std::span<double>(record.data(), static_cast<std::size_t>(NSER)));
      if (st != 0) return done(in.read_failure(st));
      for (std::int32_t c = 1; c <= NSER; ++c) {
        // With NSERALLE = 5, row 2, column 1 lands in element 6, where the file was written from
        // element 4 of a model with NSER = 3. Columns above NSER are not written here.
        at(Laggkoeffisienter, (r_row - 1) * side + c, j) = record[static_cast<std::size_t>(c - 1)];
      }
    }
    for (std::int32_t k = 1; k <= NSTOY; ++k) {
      // Takes NSER + 1 values: the probability, then one noise value per series. The positions
      // above NSER keep the zeros set earlier.
      const int st = r.read(std::span<double>(record));
      if (st != 0) return done(in.read_failure(st));
      at(StoySannsynlighet, k, j) = record[0];
      for (std::int32_t s = 1; s <= NSER; ++s) at(StoyAlternativ, k, s, j) = record[static_cast<std::size_t>(s)];
    }
  }
  return done(0);
}

}  // namespace vardolin
