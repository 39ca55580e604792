// Reading of the restriction file DYNMODELL into the model record, and the
// loading of a window of week records.
#include "restrictions/model/dyn_model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "config/environment/environment.hpp"
#include "config/message/message.hpp"
#include "util/control/control_file.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

// The record lengths below count 20 bytes for each name and have to change together with this
// width.
constexpr int kNameWidth = 20;
constexpr int kTextWidth = 40;

// The write status is dropped, so a line that cannot be written does not alter the result of a
// load.
void say(std::string_view line) { (void)write_line(6, line); }

void send_4011(std::string_view text) {
  Meldingspost rec;
  rec.code = 4011;
  rec.texts[0] = std::string(text.substr(0, kMessageTextLength));
  SkrivMelding(rec);
}

void open_failure(const std::string& name, int io) {
  say(" Feil ved }pning av " + fixed_width(name, 60));
  send_4011(name);
  ERMSG(io);
}

// Serves both failed reads and counts that make no sense; the latter are passed in as
// kIoRecordOverflow.
void read_failure(int io) {
  say(" Feil ved lesing fra DYNMODELL");
  send_4011("DYNMODELL");
  ERMSG(io);
}

void too_large(std::string_view what, std::int32_t value) {
  say("");
  say("   For stor innlest parameter i " + format_a("OPDYN", 7) + " " + ": " + format_a(what, 6) + " =" +
      format_i(value, 8));
  say("");
}

// Bytes of one record read so far, taken item by item.
class Record {
 public:
  // Reads `count` bytes of record `rec`; false (status in io) when the
  // record cannot be read or is shorter than count.
  // A count beyond the record length (a damaged count in the file) is
  // refused before any storage is taken for it.
  bool read(int unit, int rec, std::int64_t count, int& io) {
    if (count < 0 || count > INT32_MAX || count > limit_) {
      io = kIoRecordOverflow;
      return false;
    }
    // Each read starts again at the first byte of the record and replaces what was held. A caller
    // that rereads a record with a larger count must therefore skip the items it has already
    // taken.
    bytes_.assign(static_cast<std::size_t>(count), std::byte{0});
    pos_ = 0;
    io = read_record_num(unit, rec, bytes_, static_cast<int>(count));
    return io == 0;
  }
  // The record length: no read of a record asks for more bytes.
  void limit(std::int64_t bytes) { limit_ = bytes; }
  // Neither this nor the item readers below check the position against the bytes held. The count
  // given to read() must cover everything that is skipped and taken afterwards.
  void skip(std::int64_t n) { pos_ += static_cast<std::size_t>(n); }
  std::int32_t i4() {
    std::int32_t v = 0;
    // Copying the bytes works at every position in the buffer, aligned or not, and takes them in
    // the machine's own byte order.
    std::memcpy(&v, bytes_.data() + pos_, 4);
    pos_ += 4;
    return v;
  }
  float r4() {
    float v = 0;
    std::memcpy(&v, bytes_.data() + pos_, 4);
    pos_ += 4;
    return v;
  }
  std::string text(int width) {
    std::string t(reinterpret_cast<const char*>(bytes_.data() + pos_), static_cast<std::size_t>(width));
    // The position moves by the full field width, not by the trimmed length, so the next item is
    // found however short the text is.
    pos_ += static_cast<std::size_t>(width);
    return std::string(trimmed(t));
  }
  template <class T>
  void ints(std::int32_t n, T&& put) {
    for (std::int32_t i = 1; i <= n; ++i) put(i, i4());
  }

 private:
  std::vector<std::byte> bytes_;
  std::size_t pos_ = 0;
  // Wide open at first, because the record length is itself read from the file; limit() narrows it
  // once that length is known.
  std::int64_t limit_ = INT32_MAX;
};

// Everything the description records and the curves give, held until the
// whole file has been read.
struct Staged {
  // The plain vectors are copied into the caller's lists at commit, while the PArray members, the
  // pumps and the head curves are moved into the model record.
  std::vector<std::int32_t> Modulnummer;
  std::vector<std::string> Modulnavn, Modulnavn2, Pumpenavn;
  std::vector<float> Modulreal1, MaksVolum, Modulreal3, Modulreal4, Energiekvivalent, Modulreal6;
  ::vardolin::DynIndekser indekser;
  PArray<float, 1> Utlopskote, Nominellfallhoyde, Grenseverdi, Modulreal7, Reguleringsgrad;
  PArray<std::int32_t, 1> Kode1, Kode2, Reguleringsflagg;
  PArray<std::int32_t, 2> Avlopsmodul, Koblingskoder;
  ::vardolin::Pumpedata pumper;
  std::vector<Fallkurve> fallkurver;
  std::vector<Magasinkurve> magasinkurver;
};

// n sizes the vector directly, so it must not be negative; LesDynModell refuses negative counts
// before any of these readers run.
std::vector<float> reals(Record& r, std::int32_t n) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (float& x : v) x = r.r4();
  return v;
}
void reals(Record& r, std::int32_t n, PArray<float, 1>& a) {
  a.allocate_extents({n});
  for (std::int32_t i = 1; i <= n; ++i) a(i) = r.r4();
}
void ints(Record& r, std::int32_t n, PArray<std::int32_t, 1>& a) {
  a.allocate_extents({n});
  for (std::int32_t i = 1; i <= n; ++i) a(i) = r.i4();
}
std::vector<std::string> texts(Record& r, std::int32_t n) {
  std::vector<std::string> v(static_cast<std::size_t>(n));
  for (std::string& t : v) t = r.text(kNameWidth);
  return v;
}

// Copies all of the source without comparing sizes. The target must be at least as long, which
// lists_hold has established before the commit.
template <class T, class U>
void copy_into(std::span<T> to, const std::vector<U>& from) {
  std::copy(from.begin(), from.end(), to.begin());
}

// Reads description records 1..9 (record 1 before the curves) into `s`.
// Returns 0 or the I/O status of the failing record; `curves` runs between
// record 1 and record 2 and may return its own status (returned as is, with
// *curve_failed set).
template <class Curves>
int read_descriptions(int unit, std::int32_t N, std::int32_t P, std::int32_t NUKER, std::int32_t record_length,
                      Staged& s, Curves&& curves, bool& curve_failed) {
  Record r;
  r.limit(record_length);
  int io = 0;
  // Record 1 is the header and week w lies in record w + 1, so the descriptions follow the last
  // week. With NUKER = 156 week 156 is record 157 and description record 1 is record 158.
  const auto rec = [NUKER](int k) { return NUKER + 1 + k; };
  // Lengths are computed in 64 bits, so a large count reaches the limit test in Record::read
  // instead of wrapping round.
  const std::int64_t n4 = 4LL * N;

  // 1: numbers, names, K and two unused lists.
  if (!r.read(unit, rec(1), n4 + 20LL * N + 4, io)) return io;
  // K stands after the numbers and names, 24 bytes per module. The record is read up to K first
  // and then again with the 8 * K bytes that K announces, which also shows that the record really
  // holds them.
  r.skip(24LL * N);
  const std::int32_t K = r.i4();
  if (K < 0) return kIoRecordOverflow;
  if (!r.read(unit, rec(1), n4 + 20LL * N + 4 + 8LL * K, io)) return io;
  s.Modulnummer.resize(static_cast<std::size_t>(N));
  for (auto& v : s.Modulnummer) v = r.i4();
  s.Modulnavn = texts(r, N);

  // The curves are read at this point because LesMagasinkurver finds its groups through the module
  // numbers just staged.
  const int cs = curves(s);
  if (cs != 0) {
    curve_failed = true;
    return cs;
  }

  // 2: second names, Modulreal1.
  if (!r.read(unit, rec(2), 24LL * N, io)) return io;
  s.Modulnavn2 = texts(r, N);
  s.Modulreal1 = reals(r, N);
  // 3: the six series-index lists.
  if (!r.read(unit, rec(3), 24LL * N, io)) return io;
  for (auto& list : s.indekser.Liste) ints(r, N, list);
  // 4: levels, heads, volumes, limits.
  if (!r.read(unit, rec(4), 24LL * N, io)) return io;
  reals(r, N, s.Utlopskote);
  reals(r, N, s.Nominellfallhoyde);
  s.MaksVolum = reals(r, N);
  s.Modulreal3 = reals(r, N);
  s.Modulreal4 = reals(r, N);
  reals(r, N, s.Grenseverdi);
  // 5: energy equivalents, restriction codes, Modulreal7.
  if (!r.read(unit, rec(5), 20LL * N, io)) return io;
  // The first of the five lists in this record is passed over without being kept.
  r.skip(n4);
  s.Energiekvivalent = reals(r, N);
  ints(r, N, s.Kode1);
  ints(r, N, s.Kode2);
  reals(r, N, s.Modulreal7);
  // 6: topology and coupling codes (column after column), Modulreal6.
  if (!r.read(unit, rec(6), 28LL * N, io)) return io;
  s.Avlopsmodul.allocate_extents({N, 3});
  s.Koblingskoder.allocate_extents({N, 3});
  // The module index runs fastest: for N = 2 the values arrive as (1,1), (2,1), (1,2), (2,2),
  // (1,3), (2,3). Swapping the loops would mix up modules and columns without any read failing.
  for (std::int32_t c = 1; c <= 3; ++c)
    for (std::int32_t m = 1; m <= N; ++m) s.Avlopsmodul(m, c) = r.i4();
  for (std::int32_t c = 1; c <= 3; ++c)
    for (std::int32_t m = 1; m <= N; ++m) s.Koblingskoder(m, c) = r.i4();
  s.Modulreal6 = reals(r, N);
  // 7: regulation degree and flag.
  if (!r.read(unit, rec(7), 8LL * N, io)) return io;
  reals(r, N, s.Reguleringsgrad);
  ints(r, N, s.Reguleringsflagg);
  // 8: pumps.
  if (P > 0) {
    // Of the 48 bytes per pump 44 are taken: three indices, three capacities and a 20-byte name.
    // Without pumps the record is not read and the pump arrays stay without storage.
    if (!r.read(unit, rec(8), 48LL * P, io)) return io;
    s.pumper.PumpeModuler.allocate_extents({3, P});
    s.pumper.PumpeKapasitet.allocate_extents({3, P});
    for (std::int32_t p = 1; p <= P; ++p)
      for (std::int32_t i = 1; i <= 3; ++i) s.pumper.PumpeModuler(i, p) = r.i4();
    for (std::int32_t p = 1; p <= P; ++p)
      for (std::int32_t i = 1; i <= 3; ++i) s.pumper.PumpeKapasitet(i, p) = r.r4();
    s.Pumpenavn = texts(r, P);
  }
  // 9: head-dependent discharge curves.
  if (!r.read(unit, rec(9), 4, io)) return io;
  // As with K, the count is read alone first and the record is then reread at its full length.
  const std::int32_t L = r.i4();
  if (L < 0) return kIoRecordOverflow;
  // 80 bytes per curve are room for two lists of ten four-byte reals, so kFallkurvePunkter must
  // not exceed 10, or the takes below would run past the bytes read.
  if (!r.read(unit, rec(9), 4 + 4LL * L + 80LL * L, io)) return io;
  r.skip(4);
  AllokerFallkurver(L, s.fallkurver);
  // The module indices of all curves come first, followed by the points curve by curve, heads
  // before discharges; hence the two separate loops.
  for (Fallkurve& k : s.fallkurver) k.Modulindeks = r.i4();
  for (Fallkurve& k : s.fallkurver) {
    for (std::int32_t i = 1; i <= kFallkurvePunkter; ++i) k.Fallhoyde(i) = r.r4();
    for (std::int32_t i = 1; i <= kFallkurvePunkter; ++i) k.Vannforing(i) = r.r4();
  }
  return 0;
}

// The first non-finite value of `v` (positions from 1) as "item (k)", or
// an empty text when all are finite.
template <class Range>
std::string first_non_finite(std::string_view item, const Range& v) {
  std::int64_t k = 0;
  for (const float x : v) {
    ++k;
    if (!std::isfinite(x)) return std::string(item) + " of module " + std::to_string(k);
  }
  return {};
}
std::string first_non_finite(std::string_view item, const PArray<float, 1>& a) {
  for (std::int32_t k = 1; k <= a.extent(1); ++k)
    if (!std::isfinite(a(k))) return std::string(item) + " of module " + std::to_string(k);
  return {};
}

// The first item of the description records whose value is not a finite
// number (the reals that the model uses as volumes, levels, heads,
// discharges and factors), or an empty text.
std::string non_finite_description(const Staged& s) {
  // Only pointers to the staged lists are collected. Their order decides which item is named when
  // several hold bad values.
  const std::pair<std::string_view, const std::vector<float>*> lists[] = {
      {"Modulreal1", &s.Modulreal1},           {"MaksVolum", &s.MaksVolum},   {"Modulreal3", &s.Modulreal3},
      {"Modulreal4", &s.Modulreal4},           {"Energiekvivalent", &s.Energiekvivalent},
      {"Modulreal6", &s.Modulreal6}};
  for (const auto& [item, v] : lists)
    if (auto t = first_non_finite(item, *v); !t.empty()) return t;
  const std::pair<std::string_view, const PArray<float, 1>*> arrays[] = {
      {"Utlopskote", &s.Utlopskote},   {"Nominellfallhoyde", &s.Nominellfallhoyde},
      {"Grenseverdi", &s.Grenseverdi}, {"Modulreal7", &s.Modulreal7},
      {"Reguleringsgrad", &s.Reguleringsgrad}};
  for (const auto& [item, a] : arrays)
    if (auto t = first_non_finite(item, *a); !t.empty()) return t;
  const PArray<float, 2>& kap = s.pumper.PumpeKapasitet;
  // The capacities have no storage when the file has no pumps, and extent() is asked only when
  // they do.
  if (kap.has_storage()) {
    for (std::int32_t p = 1; p <= kap.extent(2); ++p)
      for (std::int32_t i = 1; i <= kap.extent(1); ++i)
        if (!std::isfinite(kap(i, p)))
          return "PumpeKapasitet " + std::to_string(i) + " of pump " + std::to_string(p);
  }
  for (std::size_t c = 0; c < s.fallkurver.size(); ++c) {
    const Fallkurve& k = s.fallkurver[c];
    for (std::int32_t i = 1; i <= kFallkurvePunkter; ++i) {
      if (!std::isfinite(k.Fallhoyde(i)) || !std::isfinite(k.Vannforing(i)))
        return "point " + std::to_string(i) + " of head curve " + std::to_string(c + 1);
    }
  }
  return {};
}

// A value in its shortest form ("-500", "-0.25").
std::string shortest(float v) {
  char b[32];
  // %g drops trailing zeros and keeps six significant digits at most, so -1234567 is shown as
  // -1.23457e+06.
  std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
  return b;
}

// Longer lists are accepted, as only the first n or p entries get written.
bool lists_hold(const DynModellister& l, std::size_t n, std::size_t p) {
  return l.Modulnummer.size() >= n && l.Modulnavn.size() >= n && l.Modulnavn2.size() >= n &&
         l.Modulreal1.size() >= n && l.MaksVolum.size() >= n && l.Modulreal3.size() >= n &&
         l.Modulreal4.size() >= n && l.Energiekvivalent.size() >= n && l.Modulreal6.size() >= n &&
         l.Pumpenavn.size() >= p;
}

}  // namespace

void AllokerDynIndekser(std::int32_t n, DynIndekser& indekser) {
  for (auto& list : indekser.Liste) list.allocate_extents({std::max(n, 0)});
}

void AllokerFallkurver(std::int32_t n, std::vector<Fallkurve>& kurver) {
  // Clearing before resizing gives every entry fresh defaults; resize alone would keep the
  // contents of old entries.
  kurver.clear();
  kurver.resize(static_cast<std::size_t>(std::max(n, 0)));
  for (Fallkurve& k : kurver) {
    k.AntPkt = kFallkurvePunkter;
    k.Vannforing.allocate_extents({kFallkurvePunkter});
    k.Fallhoyde.allocate_extents({kFallkurvePunkter});
  }
}

// Loads header, descriptions and curves in stages: open, size the header, check the counts, stage
// everything, check the staged values, then commit. NMOD and NPUMP carry the expected counts in
// and the file's counts out. Returns 0, 1 for a failure reported here, or the status of the curve
// readers unchanged.
int LesDynModell(int antall_omrader, int omrade, std::string_view vassdrag, int unit, std::int32_t& NMOD,
                 std::int32_t& NPUMP, std::int32_t& NUKER, Vassdragsmodell& modell, const DynModellister& lister,
                 bool& EFlagg, std::string* feilfil) {
  const std::int32_t expected_modules = NMOD;
  const std::int32_t expected_pumps = NPUMP;
  std::string name = "DYNMODELL";
  SET_RESULT_EXTENSION(antall_omrader, omrade, name);
  std::string ignored;
  std::string& failed = feilfil != nullptr ? *feilfil : ignored;
  // Set at the start so that every early return already names the restriction file. A curve
  // failure replaces it with the model file, and success empties it.
  failed = name;

  // First open with a guessed length; reopen with the stored one.
  const std::int64_t guess64 = 4LL * (7LL * std::max(NMOD, 0) + 2LL * std::max(NPUMP, 0));
  // For 30 modules and 4 pumps the guess is 4 * (210 + 8) = 872 bytes. The lower bound of 8 leaves
  // room for the first read of the header even when both counts are 0.
  int guess = static_cast<int>(std::clamp<std::int64_t>(guess64, 8, INT32_MAX - 3));
  int io = opedir(unit, name, "OLD", "READ", guess);
  if (io != 0) {
    open_failure(name, io);
    return 1;
  }
  Record head;
  // Record 1 starts at the beginning of the file whatever length the unit was opened with, so the
  // stored length can be read even when the guess is wrong.
  if (!head.read(unit, 1, 8, io)) {
    read_failure(io);
    return 1;
  }
  int PostLengde = head.i4();
  if (PostLengde < 8) {
    read_failure(kIoRecordOverflow);
    return 1;
  }
  // The place of every later record depends on the record length, so a wrong guess would make all
  // reads after record 1 land in the wrong spot.
  if (PostLengde != guess) {
    (void)CLOSE_UNIT(unit);
    io = opedir(unit, name, "OLD", "READ", PostLengde);
    if (io != 0) {
      open_failure(name, io);
      return 1;
    }
  }

  // The header, item by item: its length depends on NTEKST and NLISTE.
  head.limit(PostLengde);
  // These 24 bytes are six integers: the record length, one value that is passed over, then NMOD,
  // NPUMP, NUKER and NTEKST.
  if (!head.read(unit, 1, 24, io)) {
    read_failure(io);
    return 1;
  }
  head.skip(8);
  const std::int32_t n_mod = head.i4();
  const std::int32_t n_pump = head.i4();
  const std::int32_t n_uker = head.i4();
  const std::int32_t n_tekst = head.i4();
  // The sign test comes first and stops a negative count before it enters the length. With NTEKST
  // = 3 this read takes 24 + 120 + 8 = 152 bytes, just enough to reach the flag and NLISTE behind
  // the texts.
  if (n_tekst < 0 || !head.read(unit, 1, 24 + 40LL * n_tekst + 8, io)) {
    read_failure(n_tekst < 0 ? kIoRecordOverflow : io);
    return 1;
  }
  head.skip(24 + 40LL * n_tekst);
  const bool e_flagg = from_logical(head.i4());
  const std::int32_t n_liste = head.i4();
  if (n_liste < 0 || !head.read(unit, 1, 68 + 40LL * n_tekst + 4LL * n_liste, io)) {
    read_failure(n_liste < 0 ? kIoRecordOverflow : io);
    return 1;
  }
  // The head's module list follows NLISTE.
  head.skip(24 + 40LL * n_tekst + 8);
  // Sized only after the read above has succeeded, so NLISTE is already known to fit within one
  // record.
  std::vector<std::int32_t> hodeliste(static_cast<std::size_t>(n_liste));
  for (std::int32_t& v : hodeliste) v = head.i4();
  // The caller's counts and flag are overwritten before the checks below, so they show what the
  // file holds even when the load is then refused.
  NMOD = n_mod;
  NPUMP = n_pump;
  NUKER = n_uker;
  EFlagg = e_flagg;

  if (n_mod > kDynMaksModuler) {
    too_large("NMOD", n_mod);
    return 1;
  }
  if (n_pump > kDynMaksPumper) {
    too_large("NPUMP", n_pump);
    Meldingspost rec;
    rec.code = 4110;
    rec.values[0] = n_pump;
    rec.values[1] = kDynMaksPumper;
    rec.names[0] = "NPUMP";
    rec.names[1] = "MPX";
    rec.long_texts[0] = "Too large parameter is input in OPDYN";
    SkrivMelding(rec);
    return 1;
  }
  // The highest record asked for is NUKER + 10, description record 9; the upper bound on NUKER
  // keeps that number within 32 bits.
  if (n_mod < 0 || n_pump < 0 || n_uker < 0 || n_uker > INT32_MAX - 10) {
    read_failure(kIoRecordOverflow);
    return 1;
  }
  // Compared with the copies saved on entry, since NMOD and NPUMP themselves now hold the file's
  // values.
  if (n_mod != expected_modules || n_pump != expected_pumps) {
    say(" " + name + ": NMOD =" + format_i(n_mod, 6) + " and NPUMP =" + format_i(n_pump, 4) +
        " in the file, expected NMOD =" + format_i(expected_modules, 6) + " and NPUMP =" +
        format_i(expected_pumps, 4));
    return 1;
  }
  if (!lists_hold(lister, static_cast<std::size_t>(n_mod), static_cast<std::size_t>(n_pump))) {
    say(" " + name + ": the module or pump lists are shorter than NMOD =" + format_i(n_mod, 6) +
        " / NPUMP =" + format_i(n_pump, 4));
    return 1;
  }

  // Description records and curves into a staging area; nothing of the
  // model record or the caller's lists changes unless all of it is read.
  Staged s;
  ::vardolin::PQKurvesett pq = modell.PQKurvesett;
  pq.Ukekart = nullptr;  // an alias into the old week list does not survive the copy
  ::vardolin::Magasinkurvesett res;
  // Tells the two kinds of nonzero status apart: one from the curve readers has already been
  // reported and is passed on, one from a record read is reported here and becomes 1.
  bool curve_failed = false;
  const int st = read_descriptions(
      unit, n_mod, n_pump, n_uker, PostLengde, s,
      [&](Staged& staged) {
        // LesMagasinkurver fills entries that exist and does not create them, so the list gets its
        // n_mod defaults first.
        res.Magasinkurver.assign(static_cast<std::size_t>(n_mod), Magasinkurve{});
        int cs = LesMagasinkurver(vassdrag, n_mod, staged.Modulnummer, res);
        // Works on pq, a copy of the model's present set, because LesPQKurver grows the table it
        // is given and, for a watercourse without curves, changes nothing but AntKurver.
        if (cs == 0) cs = LesPQKurver(vassdrag, kDynSyklus, pq);
        return cs;
      },
      curve_failed);
  if (st != 0) {
    if (curve_failed) {
      failed = std::string(trimmed(Standardfilnavn.model));
      return st;
    }
    read_failure(st);
    return 1;
  }
  // A pump's modules (station, pumped to, pumped from) index the module
  // lists: 0 or less means none, above NMOD lies outside the file.
  for (std::int32_t p = 1; p <= n_pump; ++p) {
    for (std::int32_t i = 1; i <= 3; ++i) {
      const std::int32_t m = s.pumper.PumpeModuler(i, p);
      if (m > n_mod) {
        say(" " + name + ": pump " + std::to_string(p) + " (" + s.Pumpenavn[static_cast<std::size_t>(p - 1)] +
            ") has module index " + std::to_string(m) + " in place " + std::to_string(i) +
            ", outside 1.." + std::to_string(n_mod));
        return 1;
      }
    }
  }
  // A module's receivers of discharge, bypass and spill (the columns of
  // the topology) index the module lists alike.
  static constexpr const char* kReceivers[] = {"discharge", "bypass", "spill"};
  for (std::int32_t c = 1; c <= 3; ++c) {
    for (std::int32_t m = 1; m <= n_mod; ++m) {
      const std::int32_t to = s.Avlopsmodul(m, c);
      if (to > n_mod) {
        say(" " + name + ": module " + std::to_string(m) + " (" + s.Modulnavn[static_cast<std::size_t>(m - 1)] +
            ") has " + kReceivers[c - 1] + " index " + std::to_string(to) + ", outside 1.." +
            std::to_string(n_mod));
        return 1;
      }
    }
  }
  // A pump lifts water from one module into another: the same module in
  // both places would make the pumped water flow back into itself.
  for (std::int32_t p = 1; p <= n_pump; ++p) {
    const std::int32_t to = s.pumper.PumpeModuler(2, p);
    // The test for at least 1 lets a pump through that has no module in either place, where both
    // indices may be 0.
    if (to >= 1 && to == s.pumper.PumpeModuler(3, p)) {
      say(" " + name + ": pump " + std::to_string(p) + " (" + s.Pumpenavn[static_cast<std::size_t>(p - 1)] +
          ") pumps from module " + std::to_string(to) + " into the same module");
      return 1;
    }
  }
  // Last check before the commit; after it nothing returns early, so the model record is replaced
  // as a whole or not at all.
  if (const std::string item = non_finite_description(s); !item.empty()) {
    say(" " + name + ": " + item + " is not a finite number");
    return 1;
  }

  // Commit.
  modell.AntModuler = n_mod;
  modell.AntPumper = n_pump;
  DynRestriksjon& table = modell.DynRestriksjon;
  table.VerdierPrModul = kDynVerdierPrModul;
  table.VerdierPrPumpe = kDynVerdierPrPumpe;
  // LastDynVindu works out the same sum from its own arguments and refuses to load when the two
  // differ.
  table.VerdierPrUke = kDynVerdierPrModul * n_mod + kDynVerdierPrPumpe * n_pump;

  copy_into(lister.Modulnummer, s.Modulnummer);
  copy_into(lister.Modulnavn, s.Modulnavn);
  copy_into(lister.Modulnavn2, s.Modulnavn2);
  copy_into(lister.Modulreal1, s.Modulreal1);
  copy_into(lister.MaksVolum, s.MaksVolum);
  copy_into(lister.Modulreal3, s.Modulreal3);
  copy_into(lister.Modulreal4, s.Modulreal4);
  copy_into(lister.Energiekvivalent, s.Energiekvivalent);
  copy_into(lister.Modulreal6, s.Modulreal6);
  copy_into(lister.Pumpenavn, s.Pumpenavn);
  // The spans refer to the caller's storage, not to a copy, so the lists in `lister` must live as
  // long as the model record uses them. They are cut to n_mod even if the lists are longer.
  modell.Modulnummer = std::span<const std::int32_t>(lister.Modulnummer.data(), static_cast<std::size_t>(n_mod));
  modell.MaksVolum = std::span<const float>(lister.MaksVolum.data(), static_cast<std::size_t>(n_mod));

  // Heads and outlet levels come from the description records and the curves from the model file;
  // they are joined here, before res is moved away.
  res.Nominellfallhoyde = std::move(s.Nominellfallhoyde);
  res.Utlopskote = std::move(s.Utlopskote);
  modell.Magasinkurvesett = std::move(res);
  modell.PQKurvesett = std::move(pq);
  modell.Grenseverdi = std::move(s.Grenseverdi);

  modell.DynIndekser = std::make_unique<DynIndekser>(std::move(s.indekser));
  // An existing object is kept and only its two lists are replaced, whereas the index lists above
  // get a new object each time.
  if (!modell.MagRestrKode) modell.MagRestrKode = std::make_unique<MagRestrKode>();
  modell.MagRestrKode->Kode1 = std::move(s.Kode1);
  modell.MagRestrKode->Kode2 = std::move(s.Kode2);
  modell.Modulreal7 = std::move(s.Modulreal7);
  for (std::int32_t m = 1; m <= n_mod; ++m) {
    if (modell.Modulreal7(m) > 0.0f) {
      modell.HarModulreal7 = -1;
      break;
    }
  }
  modell.Hodeliste = std::move(hodeliste);
  modell.Avlopsmodul = std::move(s.Avlopsmodul);
  modell.Koblingskoder = std::move(s.Koblingskoder);
  modell.Reguleringsgrad = std::move(s.Reguleringsgrad);
  modell.Reguleringsflagg = std::move(s.Reguleringsflagg);
  if (n_pump > 0) modell.Pumpedata = std::move(s.pumper);
  modell.AntFallkurver = static_cast<std::int32_t>(s.fallkurver.size());
  if (modell.AntFallkurver > 0) modell.Fallkurver = std::move(s.fallkurver);
  failed.clear();
  return 0;
}

// Fills table.Verdier with the week records f..l of the open unit. With `whole` the window is the
// requested one if it spans a full cycle, otherwise the last cycle of the file; without it the
// window runs from week 1 to one cycle past `last`. Returns 0, or 1 after reporting.
int LastDynVindu(int unit, std::int32_t NMOD, std::int32_t NPUMP, std::int32_t NUKER, std::int32_t first,
                 std::int32_t last, bool whole, DynRestriksjon& table) {
  std::int32_t f = 1;
  std::int32_t l = 1;
  if (whole) {
    // Both ends count, hence the - 1. With a cycle of 52 and NUKER = 156, weeks 53..104 differ by
    // 51 and are taken as asked, while 100..120 differ by only 20 and give 105..156.
    if (last <= NUKER && static_cast<std::int64_t>(last) - first >= kDynSyklus - 1) {
      f = first;
      l = last;
    } else {
      f = NUKER - (kDynSyklus - 1);
      l = NUKER;
    }
    // A whole window must match exactly to be reused; the other branch accepts any loaded window
    // that covers its weeks.
    if (f == table.Forsteuke && l == table.Sisteuke) return 0;
  } else {
    f = 1;
    // The sum is formed in 64 bits so that a large `last` cannot overflow before NUKER caps it.
    // With a cycle of 52, last = 30 gives week 82.
    l = static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(last) + kDynSyklus, NUKER));
    if (table.Forsteuke <= 1 && table.Sisteuke >= l) return 0;
  }
  const std::int64_t per_week = static_cast<std::int64_t>(NMOD) * table.VerdierPrModul +
                                static_cast<std::int64_t>(NPUMP) * table.VerdierPrPumpe;
  // f falls below 1 when the file has fewer weeks than a cycle: 40 weeks and a cycle of 52 give
  // -11. Refusing a differing week length keeps the slot positions below in step with the file.
  if (f < 1 || per_week != table.VerdierPrUke || per_week < 0) {
    read_failure(kIoNoRecord);
    return 1;
  }
  table.Forsteuke = f;
  table.Sisteuke = l;
  // An empty window, as with NUKER = 0, gives no weeks; the loop then does not run and the result
  // is 0.
  table.AntUker = std::max(l - f + 1, 0);
  const std::int64_t count = static_cast<std::int64_t>(table.AntUker) * per_week;
  table.AntVerdier = static_cast<std::int32_t>(count);
  table.Verdier.assign(static_cast<std::size_t>(count), 0.0f);
  const std::size_t per = static_cast<std::size_t>(per_week);
  for (std::int32_t w = f; w <= l; ++w) {
    // Weeks lie one after another from week f, each with its module values first and its pump
    // values behind them. The span lets the record be read straight into its place.
    std::span<float> week(table.Verdier.data() + static_cast<std::size_t>(w - f) * per, per);
    const int io = RDIR_NUM(unit, week, w + 1, static_cast<int>(4 * per));
    if (io != 0) {
      read_failure(io);
      return 1;
    }
    for (std::size_t k = 0; k < per; ++k) {
      if (std::isfinite(week[k])) continue;
      // Turns the position back into an owner: with 2 modules of 5 values each, k = 7 is value 3
      // of module 2, and k = 12 is the third value of the pump part.
      const auto modulverdier = static_cast<std::size_t>(NMOD) * static_cast<std::size_t>(table.VerdierPrModul);
      std::string item;
      if (k < modulverdier) {
        item = "value " + std::to_string(k % static_cast<std::size_t>(table.VerdierPrModul) + 1) + " of module " +
               std::to_string(k / static_cast<std::size_t>(table.VerdierPrModul) + 1);
      } else {
        const std::size_t j = k - modulverdier;
        item = "value " + std::to_string(j % static_cast<std::size_t>(table.VerdierPrPumpe) + 1) + " of pump " +
               std::to_string(j / static_cast<std::size_t>(table.VerdierPrPumpe) + 1);
      }
      std::string navn = unit_name(unit);
      if (navn.empty()) navn = "DYNMODELL";
      say(" " + navn + ": week " + std::to_string(w) + ", " + item + " is not a finite number");
      return 1;
    }
    // Reservoir volumes (slot 1 the maximum, slot 2 the minimum) are
    // amounts of water: a negative one is a damaged value, not a zero.
    for (std::int32_t m = 1; m <= NMOD; ++m) {
      for (std::int32_t slot = 1; slot <= 2; ++slot) {
        const float v = week[static_cast<std::size_t>(m - 1) * static_cast<std::size_t>(table.VerdierPrModul) +
                             static_cast<std::size_t>(slot - 1)];
        // Non-finite values were refused above, so only true negatives stop the load here; 0 and
        // -0 pass.
        if (!(v < 0.0F)) continue;
        std::string navn = unit_name(unit);
        if (navn.empty()) navn = "DYNMODELL";
        say(" " + navn + ": week " + std::to_string(w) + ", " + (slot == 1 ? "maximum" : "minimum") +
            " reservoir volume of module " + std::to_string(m) + " is negative: " + shortest(v));
        return 1;
      }
    }
  }
  return 0;
}

}  // namespace vardolin
