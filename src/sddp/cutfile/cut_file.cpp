// Writer and readers of the cut file, and the start-up header question.
#include "sddp/cutfile/cut_file.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "util/console/console_mode.hpp"
#include "util/files/files.hpp"
#include "util/files/record_file.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"

namespace vardolin {
namespace {

// Fifteen 4-byte integers fill the first 60 bytes of the header record, which is why the module
// numbers start at byte 60.
constexpr int kHodeHeltall = 15;
constexpr std::int32_t kIngenUke = 10000000;

// A message between two empty lines, each line from column 1.
void melding(std::initializer_list<std::string_view> lines) {
  (void)write_line(6, "");
  for (std::string_view s : lines) (void)write_line(6, s);
  (void)write_line(6, "");
}

void apningsfeil() { melding({"Feil ved }pning av filen KUTT.SDDP"}); }
void lesefeil() { melding({"Feil ved lesing fra filen KUTT.SDDP"}); }
// The write error with the system's reason on a line of its own when the
// system gave one ("No space left on device").
void skrivefeil() {
  const std::string reason = last_write_reason();
  if (reason.empty()) {
    melding({"Feil ved skriving til filen KUTT.SDDP"});
  } else {
    melding({"Feil ved skriving til filen KUTT.SDDP", " " + reason});
  }
}
// The refusal of a cut file of another model, with what does not fit.
void ugyldig(std::string_view grunn) {
  melding({"Kutt-filen er ikke gyldig", " KUTT.SDDP does not fit this data set: " + std::string(grunn),
           "Bruker ikke gamle kutt"});
}

// Bytes of a cut record used by k coefficients per slot and f slots.
std::int64_t kuttpost_bytes(std::int64_t k, std::int64_t f) { return (8 * k + 12) * f + 12; }

// The module number of cut module j (1-based), or -1 when the lists do
// not reach.
std::int64_t kuttmodulnr(std::span<const std::int32_t> modulnr, std::span<const std::int32_t> kuttmoduler,
                         std::int32_t j) {
  if (j < 1 || static_cast<std::size_t>(j) > kuttmoduler.size()) return -1;
  // The lookup has two steps: kuttmoduler holds 1-based positions in modulnr. With modulnr = {11,
  // 12, 13} and kuttmoduler = {3, 1}, cut module 1 has number 13 and cut module 2 has number 11.
  const std::int32_t index = kuttmoduler[static_cast<std::size_t>(j - 1)];
  if (index < 1 || static_cast<std::size_t>(index) > modulnr.size()) return -1;
  return modulnr[static_cast<std::size_t>(index - 1)];
}

bool has_shape(const KuttLager& l) {
  const std::int32_t k = l.AntKuttmagasin + l.AntTilsigsledd + l.AntStartledd;
  const std::int32_t f = l.Kuttkapasitet;
  const std::int32_t u = l.AntPrisnivaa;
  const std::int32_t t = l.AntKuttuker;
  if (l.AntKuttmagasin < 0 || l.AntTilsigsledd < 0 || l.AntStartledd < 0 || f < 0 || u < 0) return false;
  if (t < 1) return true;  // only the header is written
  const auto fits = [](const auto& a, std::initializer_list<std::int32_t> ext) {
    if (!a.has_storage()) return false;
    int d = 1;
    for (const std::int32_t e : ext) {
      // Arrays larger than the counts pass, as long as the indices 1..e exist in each dimension.
      if (a.lower(d) > 1 || a.upper(d) < e) return false;
      ++d;
    }
    return true;
  };
  // An array that would have no elements to index need not be allocated. AntKutt is required even
  // with no slots, because the tail of each cut record takes its value from it.
  return (k == 0 || f == 0 || u == 0 || fits(l.Kuttkoeff, {k, f, u, t})) &&
         (f == 0 || u == 0 || (fits(l.Kuttkonst, {f, u, t}) && fits(l.Kuttaktivitet, {f, u, t}))) &&
         fits(l.AntKutt, {t});
}

}  // namespace

std::int64_t kuttfil_postlengde(std::int64_t c, std::int64_t d, std::int64_t e, std::int64_t f) {
  // Header and cut records share one record length, so the longer of the two decides. With c = 2,
  // d = 1, e = 0 and f = 10, the header needs 68 bytes and a cut record (8 * 3 + 12) * 10 + 12 =
  // 372, so the length is 372.
  return std::max<std::int64_t>(60 + 4 * c, kuttpost_bytes(c + d + e, f));
}

// ------------------------------------------------------------------ writer

int SkrivKuttfil(const KuttLager& l, std::span<const std::int32_t> modulnr, std::span<const std::int32_t> kuttmoduler,
                 std::int32_t Hkorrkode) {
  const std::int32_t c = l.AntKuttmagasin;
  const std::int32_t d = l.AntTilsigsledd;
  const std::int32_t e = l.AntStartledd;
  const std::int32_t f = l.Kuttkapasitet;
  const std::int32_t u = l.AntPrisnivaa;
  const std::int32_t t = l.AntKuttuker;
  const std::int32_t k = c + d + e;
  bool lists_ok = has_shape(l);
  // The shape and every module number are checked before the file is begun, so a refusal here
  // touches no file. The lookup's -1 for an unreachable entry fails this test.
  for (std::int32_t j = 1; j <= c && lists_ok; ++j) lists_ok = kuttmodulnr(modulnr, kuttmoduler, j) >= 0;
  if (!lists_ok) {
    skrivefeil();
    return kKuttfilSkrivefeil;
  }

  const std::int64_t length = kuttfil_postlengde(c, d, e, f);
  // The length goes on as an int, both to the file writer and into the header, so it has to be
  // bounded before the casts.
  if (length > std::numeric_limits<int>::max() - 3) {
    apningsfeil();
    return kKuttfilUgyldig;
  }
  DirectFileWriter out;
  if (out.begin(kKuttfilNavn, static_cast<int>(length)) != 0) {
    apningsfeil();
    return kKuttfilUgyldig;
  }
  // Once the file is begun, each failing exit goes through this helper, which abandons the output
  // before it reports the error.
  const auto failed = [&out] {
    out.abandon();
    skrivefeil();
    return kKuttfilSkrivefeil;
  };

  RecordImage head(static_cast<std::size_t>(60 + 4 * static_cast<std::int64_t>(c)));
  // The readers pick these values by position: 1 and 2 are the week range, 3 to 7 the counts c, d,
  // f, u and t, 10 the record length, 11 Hkorrkode and 12 the start-up terms. Moving an entry
  // means changing LesKutthode's callers and LesKuttdimensjoner as well.
  const std::array<std::int32_t, kHodeHeltall> ints{
      1, l.Forsteuke, l.Sisteuke, c, d, f, u, t, 8, 4, static_cast<std::int32_t>(length), Hkorrkode, e, 0, 0};
  for (int i = 0; i < kHodeHeltall; ++i) head.put_i32(static_cast<std::size_t>(4 * i), ints[static_cast<std::size_t>(i)]);
  for (std::int32_t j = 1; j <= c; ++j)
    head.put_i32(static_cast<std::size_t>(60 + 4 * (j - 1)),
                 static_cast<std::int32_t>(kuttmodulnr(modulnr, kuttmoduler, j)));
  if (out.write(1, head) != 0) return failed();

  // One image serves all cut records. This works because each pass fills every byte of it, so
  // nothing from the previous level or week remains.
  RecordImage rec(static_cast<std::size_t>(kuttpost_bytes(k, f)));
  // A record holds all coefficients, then all constants, all scores and three closing integers.
  // With k = 3 and f = 10 these parts start at bytes 0, 240, 320 and 360. LesKuttfil computes the
  // same offsets from the file's own slot count.
  const std::size_t konst_at = static_cast<std::size_t>(8) * k * f;
  const std::size_t score_at = konst_at + static_cast<std::size_t>(8) * f;
  const std::size_t tail_at = score_at + static_cast<std::size_t>(4) * f;
  for (std::int32_t w = 1; w <= t; ++w) {
    for (std::int32_t p = 1; p <= u; ++p) {
      std::size_t at = 0;
      for (std::int32_t n = 1; n <= f; ++n)
        for (std::int32_t i = 1; i <= k; ++i, at += 8) rec.put_f64(at, l.Kuttkoeff(i, n, p, w));
      for (std::int32_t n = 1; n <= f; ++n) {
        rec.put_f64(konst_at + static_cast<std::size_t>(8) * (n - 1), l.Kuttkonst(n, p, w));
        rec.put_i32(score_at + static_cast<std::size_t>(4) * (n - 1), l.Kuttaktivitet(n, p, w));
      }
      // The cut count belongs to the week and is therefore repeated in the record of each price
      // level.
      rec.put_i32(tail_at, l.AntKutt(w));
      // The absolute week and the level below let the reader confirm that it has hit the intended
      // record.
      rec.put_i32(tail_at + 4, l.Forsteuke + w - 1);
      rec.put_i32(tail_at + 8, p);
      // Record 1 is the header, and price levels run fastest after it: with u = 3, week 2 at level
      // 1 is record 1 + 3 + 1 = 5.
      const std::int64_t record = 1 + static_cast<std::int64_t>(w - 1) * u + p;
      if (record > std::numeric_limits<int>::max() || out.write(static_cast<int>(record), rec) != 0) return failed();
    }
  }
  if (out.commit() != 0) return failed();
  return kKuttfilOk;
}

// ----------------------------------------------------------------- readers

int LesKutthode(std::int32_t m, std::array<std::int32_t, 15>& hode, std::vector<std::int32_t>& moduler) {
  // The outputs are reset first, so a missing or unreadable file leaves zeros rather than values
  // from an earlier call.
  hode.fill(0);
  moduler.assign(static_cast<std::size_t>(std::max(m, 0)), 0);
  // A missing file gives its own code and no message, which leaves it to the caller whether that
  // matters.
  if (!FILE_EXISTS(kKuttfilNavn)) return kKuttfilMangler;
  // The file's true record length is not known yet. Record 1 starts at the beginning of the file
  // whatever the length, so opening with just the header bytes is enough to read it.
  const std::int64_t length = 60 + 4 * static_cast<std::int64_t>(std::max(m, 0));
  DirectFileReader in;
  if (length > std::numeric_limits<int>::max() - 3 || in.open(kKuttfilNavn, static_cast<int>(length)) != 0) {
    apningsfeil();
    return kKuttfilUgyldig;
  }
  RecordImage head(static_cast<std::size_t>(length));
  if (in.read(1, head) != 0) {
    lesefeil();
    return kKuttfilLesefeil;
  }
  for (int i = 0; i < kHodeHeltall; ++i) hode[static_cast<std::size_t>(i)] = head.i32(static_cast<std::size_t>(4 * i));
  for (std::size_t j = 0; j < moduler.size(); ++j) moduler[j] = head.i32(60 + 4 * j);
  return kKuttfilOk;
}

int LesKuttdimensjoner(std::array<std::int32_t, 7>& dimensjoner) {
  dimensjoner.fill(0);
  if (!FILE_EXISTS(kKuttfilNavn)) return kKuttfilMangler;
  DirectFileReader in;
  if (in.open(kKuttfilNavn, 60) != 0) {
    apningsfeil();
    return kKuttfilUgyldig;
  }
  // Only the first seven integers are fetched, ending with the number of price levels; the image
  // is 28 bytes of a 60-byte record.
  RecordImage head(static_cast<std::size_t>(4 * dimensjoner.size()));
  if (in.read(1, head) != 0) {
    lesefeil();
    return kKuttfilLesefeil;
  }
  for (std::size_t i = 0; i < dimensjoner.size(); ++i) dimensjoner[i] = head.i32(4 * i);
  return kKuttfilOk;
}

int LesKuttfil(KuttLager& l, std::int32_t forste_uke, std::int32_t siste_uke, std::span<const std::int32_t> modulnr,
               std::span<const std::int32_t> kuttmoduler, std::int32_t forste_slot, std::int32_t slotgrense,
               std::int32_t& Hkorrkode, bool& lastet) {
  // The status alone does not tell whether cuts were read: a missing file and a file that does not
  // cover the weeks both return kKuttfilOk with `lastet` false. Callers have to look at both.
  lastet = false;
  if (!FILE_EXISTS(kKuttfilNavn)) return kKuttfilOk;
  const std::int32_t c = l.AntKuttmagasin;
  const std::int32_t d = l.AntTilsigsledd;
  const std::int32_t f = l.Kuttkapasitet;
  const std::int32_t u = l.AntPrisnivaa;

  // Header with the model's c module numbers.
  std::array<std::int32_t, kHodeHeltall> hode{};
  std::vector<std::int32_t> filmoduler;
  // The module list is read with this model's count c, before the file's own count is known; the
  // list is used only after the two counts are found equal.
  const int st = LesKutthode(std::max(c, 0), hode, filmoduler);
  if (st == kKuttfilMangler) return kKuttfilOk;
  if (st != 0) return st;
  const std::int32_t file_first = hode[1];
  const std::int32_t file_last = hode[2];
  const std::int32_t fc = hode[3];
  const std::int32_t fd = hode[4];
  const std::int32_t ff = hode[5];
  const std::int32_t fu = hode[6];
  const std::int32_t ft = hode[7];
  const std::int32_t fe = hode[12];
  // Set before the checks below, so the caller's value changes even when the file is then refused.
  Hkorrkode = hode[11];

  // Numbers no cut file can hold.
  if (hode[0] != 1 || fc < 0 || fd < 0 || fe < 0 || ff < 1 || fu < 1 || ft < 0 ||
      hode[10] != kuttfil_postlengde(fc, fd, fe, ff) || (ft > 0 && file_last - file_first + 1 != ft)) {
    // A header that contradicts itself counts as a read error, whereas a consistent header of
    // another model is refused further down as invalid.
    lesefeil();
    return kKuttfilLesefeil;
  }

  // A file of this model: the same counts, no start-up terms on either side
  // and every model cut module among the file's.
  std::vector<std::size_t> position(static_cast<std::size_t>(std::max(c, 0)), 0);
  std::string grunn;
  const auto antall = [](std::int32_t fil, std::int32_t her, std::string_view hva) {
    return "its cuts have " + std::to_string(fil) + " " + std::string(hva) + ", this data set's " +
           std::to_string(her);
  };
  // Only the first mismatch is reported, because each later test requires an empty `grunn`. The
  // price level count has to match exactly, since the record numbers are computed from it.
  if (fc != c) grunn = antall(fc, c, "reservoir modules");
  else if (fd != d) grunn = antall(fd, d, "inflow terms");
  else if (fu != u) grunn = antall(fu, u, "price levels");
  else if (fe != 0) grunn = "its cuts have start-up terms, which stored cuts cannot carry";
  else if (l.AntStartledd != 0) grunn = "this data set has start-up terms, which stored cuts cannot carry";
  for (std::int32_t j = 1; j <= c && grunn.empty(); ++j) {
    const std::int64_t number = kuttmodulnr(modulnr, kuttmoduler, j);
    // The file may list the same modules in another order. `position` keeps the 0-based place of
    // each model module in the file: with file modules {11, 12, 13} and 13 as the model's first,
    // position[0] is 2.
    const auto it = std::find(filmoduler.begin(), filmoduler.end(), number);
    if (number < 0 || it == filmoduler.end()) {
      grunn = "module " + std::to_string(number) + " of this data set is not among the file's modules";
    } else {
      position[static_cast<std::size_t>(j - 1)] = static_cast<std::size_t>(it - filmoduler.begin());
    }
  }
  if (!grunn.empty()) {
    ugyldig(grunn);
    return kKuttfilUgyldig;
  }

  // Coverage of the wanted weeks.
  if (file_first > forste_uke || file_last < siste_uke) {
    melding({"Har ikke kutt for hele simuleringsperioden.", "Bruker ikke gamle kutt"});
    return kKuttfilOk;
  }
  // The wanted weeks must lie in the store.
  if (siste_uke >= forste_uke &&
      (forste_uke < l.Forsteuke || siste_uke - l.Forsteuke + 1 > l.AntKuttuker || !has_shape(l))) {
    ugyldig("the weeks " + std::to_string(forste_uke) + "-" + std::to_string(siste_uke) +
            " wanted lie outside the run's cut store");
    return kKuttfilUgyldig;
  }

  DirectFileReader in;
  // Opened again, now with the record length from the header, because records after the first can
  // only be located with the true length.
  if (in.open(kKuttfilNavn, hode[10]) != 0) {
    apningsfeil();
    return kKuttfilUgyldig;
  }
  // Start-up terms are left out of k because both the file and the store were found to have none.
  const std::int32_t k = c + d;
  // File slots from forste_slot on move to store slots from 1 on. With f = 50, slotgrense = 40, ff
  // = 30 and forste_slot = 11, file slots 11..30 fill store slots 1..20; a forste_slot past the
  // limit gives 0 slots.
  const std::int32_t slots = std::max(0, std::min(f, std::min(slotgrense, ff) - forste_slot + 1));
  // The image and its offsets use the file's slot count ff, which may differ from the store's
  // capacity f.
  RecordImage rec(static_cast<std::size_t>(kuttpost_bytes(k, ff)));
  const std::size_t konst_at = static_cast<std::size_t>(8) * k * ff;
  const std::size_t score_at = konst_at + static_cast<std::size_t>(8) * ff;
  const std::size_t tail_at = score_at + static_cast<std::size_t>(4) * ff;
  for (std::int32_t a = forste_uke; a <= siste_uke; ++a) {
    // Store and file may start at different weeks, so the store index counts from l.Forsteuke and
    // the record number from file_first.
    const std::int32_t wr = a - l.Forsteuke + 1;
    for (std::int32_t p = 1; p <= u; ++p) {
      // Mirrors the writer's numbering: with file_first = 5 and u = 3, week 7 at level 2 is record
      // 2 * 3 + 2 + 1 = 9.
      const std::int64_t record = static_cast<std::int64_t>(a - file_first) * u + p + 1;
      if (record > std::numeric_limits<int>::max() || in.read(static_cast<int>(record), rec) != 0) {
        lesefeil();
        return kKuttfilLesefeil;
      }
      const std::int32_t count = rec.i32(tail_at);
      // Stopping here or at a later record leaves the weeks already copied in the store, while
      // `lastet` stays false.
      if (rec.i32(tail_at + 4) != a || rec.i32(tail_at + 8) != p) {
        (void)write_line(6, list_line(" Feil i indeks ved lesing av kutt "));
        return kKuttfilIndeks;
      }
      if (count < 0 || count > ff) {
        lesefeil();
        return kKuttfilLesefeil;
      }
      for (std::int32_t n = 1; n <= slots; ++n) {
        const std::int32_t s = forste_slot + n - 1;
        const std::size_t slot_at = static_cast<std::size_t>(8) * k * (s - 1);
        // Copies all terms in the file's order first; the loop below then rewrites the reservoir
        // terms in the model's order. The inflow terms keep their places after the first c, which
        // holds because c and d agree on both sides.
        for (std::int32_t i = 1; i <= k; ++i) l.Kuttkoeff(i, n, p, wr) = rec.f64(slot_at + 8 * static_cast<std::size_t>(i - 1));
        for (std::int32_t j = 1; j <= c; ++j)
          l.Kuttkoeff(j, n, p, wr) = rec.f64(slot_at + 8 * position[static_cast<std::size_t>(j - 1)]);
        l.Kuttkonst(n, p, wr) = rec.f64(konst_at + static_cast<std::size_t>(8) * (s - 1));
        l.Kuttaktivitet(n, p, wr) = rec.i32(score_at + static_cast<std::size_t>(4) * (s - 1));
      }
      // Store slots that received no cut get score 0; their coefficients and constants are left as
      // they were.
      for (std::int32_t n = slots + 1; n <= f; ++n) l.Kuttaktivitet(n, p, wr) = 0;
      l.AntKutt(wr) = count;
    }
  }
  // Set only after every wanted record has been read and checked.
  lastet = true;
  return kKuttfilOk;
}

// ------------------------------------------------------------ start-up use

int LesGamleKutt(std::int32_t& kjorekode, std::int32_t& kapasitet, std::int32_t& forste_uke, std::int32_t& siste_uke) {
  std::array<std::int32_t, kHodeHeltall> hode{};
  std::vector<std::int32_t> moduler;
  // Asks for a single module number because only the header integers are used here.
  int st = LesKutthode(1, hode, moduler);
  // A header that reads but is no cut-file header (the leading 1, a week
  // range of weeks from 1 on, a capacity of 0 or more) is a file of another
  // kind: its numbers would become the run's old-cut window. It counts as a
  // header that could not be read.
  if (st == kKuttfilOk && (hode[0] != 1 || hode[1] < 1 || hode[2] < hode[1] || hode[5] < 0)) {
    lesefeil();
    st = kKuttfilLesefeil;
  }
  if (st == kKuttfilOk) {
    kapasitet = hode[5];
    forste_uke = hode[1];
    siste_uke = hode[2];
    return kKuttfilOk;
  }
  // With this code the cuts are required, so the failure status is returned and the capacity and
  // week range keep the caller's values.
  if (kjorekode == 10) {
    (void)write_line(6, "");
    (void)write_line(6, list_line(" Feilstatus ved lesing av kuttfil = ", st));
    (void)write_line(6, list_line(" Avslutter beregning."));
    (void)write_line(6, std::string(st == kKuttfilMangler ? " KUTT.SDDP is missing" : " KUTT.SDDP cannot be read") +
                            ": -sim simulates with the cuts an earlier run of this data set wrote to KUTT.SDDP in"
                            " this folder; make such a run first (without -sim and -nocutsave).");
    (void)write_line(6, "");
    return st;
  }
  // An empty window: no capacity, and a first week far above the last, so no week a satisfies
  // forste_uke <= a <= siste_uke.
  kapasitet = 0;
  forste_uke = kIngenUke;
  siste_uke = 0;
  // Code 1 is set back to 0 after the message, so the run continues without old cuts. Other codes
  // get the empty window with no change of code.
  if (kjorekode == 1) {
    (void)write_line(6, "");
    (void)write_line(6, list_line(" Feil ved lesing av kuttfil.  "));
    (void)write_line(6, list_line(" Fortsetter uten gamle kutt "));
    (void)write_line(6, "");
    PAUSE_LINES(1);
    kjorekode = 0;
  }
  // The read failure has been turned into an empty window by now, so the caller sees success.
  return kKuttfilOk;
}

}  // namespace vardolin
