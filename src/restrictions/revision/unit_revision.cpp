// Reader of the unit revision file "REVISJON.STAS": week intervals, unit
// entries and efficiency curves, maximum-reservoir curves per week.
#include <algorithm>
#include <system_error>
#include <vector>

#include "config/message/message.hpp"
#include "restrictions/revision/revision_lines.hpp"
#include "restrictions/revision/revision_plans.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {

namespace {

constexpr const char* kFil = "REVISJON.STAS";

// The read failure: messages, then the record keeps no entries and no
// maximum-reservoir curves.
int read_failure(Revisjonsdata& data, bool liste, int io_status) {
  // The messages come first and the counts are cleared last. Clearing the counts is enough to drop
  // the entries, since the lists themselves are not emptied. The fixed result 1 lets callers
  // return this call directly.
  if (liste) console_write_line("");
  console_write_line(" Feil ved lesing av revisjonsplaner; sjekk filen.");
  console_write_line(std::string("  Filnavn: ") + kFil);
  console_write_line("");
  Meldingspost record;
  record.code = 4000;
  record.texts[0] = "Error when reading revision";
  record.texts[1] = kFil;
  SkrivMelding(record);
  ERMSG(io_status);
  data.nRev = 0;
  data.nMaksmag = 0;
  return 1;
}

void no_entries_box() {
  console_write_line("");
  console_write_line("");
  console_write_line(" :----------------------------------------------");
  console_write_line(" : Filen REVISJON.STAS er lest uten feil.      :");
  console_write_line(" : Ingen GYLDIGE revisjoner er funnet p} filen.:");
  console_write_line(" : Dette kan skyldes:                          :");
  console_write_line(" : 1) Revisjonsperiodene ligger utenfor        :");
  console_write_line(" :    simuleringsperioden.                     :");
  console_write_line(" : 2) Revisjoner p} 0 MW er innlest.  (feil ?) :");
  console_write_line(" :----------------------------------------------");
  console_write_line("");
  console_write_line("");
}

int status_or_read(int st) { return st == kIoOk ? kIoErrRead : st; }

}  // namespace

// Reads the sections in file order through one RevisjonsLinjer: head and week intervals, unit
// blocks, maximum-reservoir curves. Each section starts where the previous one stopped, so a
// section without data must still consume its records. Failures leave through read_failure, except
// that the last section may be absent.
int LesAggregatdata(std::int32_t antall_moduler, std::span<const std::int32_t> modulnummer,
                    std::int32_t forste_uke, std::int32_t siste_uke, std::int32_t startkapasitet,
                    std::int32_t okning, std::span<const std::string> /*modulnavn*/, Revisjonsdata& data,
                    bool liste, std::int32_t Modus, const std::filesystem::path& katalog) {
  const bool unit_mode = Modus == kRevisjonEnhetsmodus;
  allocate_revision_lists(data, startkapasitet);
  const std::int32_t cap = std::max(startkapasitet, 0);
  const std::int32_t weeks = std::max(siste_uke, 0);
  // The maximum-reservoir table has one row per curve and one column per week. A negative capacity
  // or last week gives an empty table instead of a huge size after the cast.
  data.MaksmagEier.assign(static_cast<std::size_t>(cap), 0);
  data.MaksmagRader = cap;
  data.Maksmag.assign(static_cast<std::size_t>(cap) * static_cast<std::size_t>(weeks), 0.0f);
  data.nMaksmag = 0;

  const std::filesystem::path path = katalog.empty() ? std::filesystem::path(kFil) : katalog / kFil;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return 0;
  RevisjonsLinjer lines(path.string());
  if (!lines.is_open()) return 0;
  if (liste) {
    console_write_line("");
    console_write_line(" Revisjonsplaner leses; gyldige revisjonsplaner funnet for:");
    console_write_line("     Stasjon             MW ute             Uker");
  }
  ListReader& in = lines.fri();

  // Head: a number not used, the interval count, the intervals.
  std::int32_t unused = 0, n = 0;
  int st = in.read(unused);
  if (st == kIoOk) st = in.read(n);
  if (st != kIoOk) return read_failure(data, liste, st);
  std::int32_t interval_start = 0;
  if (n <= 0) {
    // With no intervals, a read without targets passes over the record in their place, so that the
    // next read finds the number of unit blocks.
    st = in.read();
    if (st != kIoOk) return read_failure(data, liste, st);
  } else {
    std::vector<std::int32_t> bounds(static_cast<std::size_t>(2 * n), 0);
    st = in.read(std::span<std::int32_t>(bounds));
    // An end of file inside the list leaves the intervals undefined: a read failure.
    if (st != kIoOk) return read_failure(data, liste, st);
    std::vector<std::int32_t> listed;
    for (std::int32_t i = 0; i < n; ++i) {
      const std::int32_t a = bounds[static_cast<std::size_t>(2 * i)];
      const std::int32_t b = bounds[static_cast<std::size_t>(2 * i + 1)];
      // A reversed interval is refused. Every accepted interval therefore adds at least one week,
      // so `listed` cannot be empty below.
      if (b < a) {
        console_write_line("");
        console_write_line(" Feil ved lesing av intervall. Startuke st|rre enn sluttuke.");
        console_write_line(std::string(" ") + kFil);
        Meldingspost record;
        record.code = 4110;
        record.values[0] = a;
        record.values[1] = b;
        record.names[0] = "Initial week";
        record.names[1] = "Final week";
        record.texts[0] = kFil;
        SkrivMelding(record);
        return read_failure(data, liste, 0);
      }
      for (std::int32_t w = a; w <= b; ++w) listed.push_back(w);
    }
    // The offsets count from the first listed week, which is left out itself because its offset
    // would be 0. Intervals 10-12 and 20-21 list the weeks 10, 11, 12, 20, 21 and give count = 4
    // with the offsets 1, 2, 10, 11.
    interval_start = bounds[0];
    const std::int32_t count = static_cast<std::int32_t>(listed.size()) - 1;
    // The list is only enlarged, so its size may exceed the number of offsets; nForskyvninger
    // tells how many are valid.
    if (count > static_cast<std::int32_t>(data.Ukeforskyvning.size()))
      data.Ukeforskyvning.assign(static_cast<std::size_t>(count), 0);
    for (std::int32_t j = 1; j <= count; ++j)
      data.Ukeforskyvning[static_cast<std::size_t>(j - 1)] = listed[static_cast<std::size_t>(j)] - interval_start;
    data.nForskyvninger = std::max(count, 0);
  }

  // Unit blocks.
  std::int32_t m = 0;
  st = in.read(m);
  if (st != kIoOk) return read_failure(data, liste, st);
  std::int32_t curves = 0;
  for (std::int32_t u = 1; u <= m; ++u) {
    std::int32_t r = 0, k = 0;
    st = in.read(r);
    if (st == kIoOk) st = in.read(k);
    if (st != kIoOk) return read_failure(data, liste, st);
    // Room is made before reading because the raw entries go directly into the positions after
    // nRev. They do not count as entries until validate_entries has run at the end of the block.
    if (k > 0) make_entry_room(data, data.nRev, k, okning);
    for (std::int32_t j = 1; j <= k; ++j) {
      const std::size_t pos = static_cast<std::size_t>(data.nRev + j - 1);
      std::string entry;
      st = lines.head_line(entry);
      if (st == kIoOk) st = parse_entry(entry, data.StartUke[pos], data.SluttUke[pos], data.MWUte[pos], data.Verdi2[pos]);
      if (st != kIoOk) return read_failure(data, liste, st);
      // With intervals given, the first entry of the file must start in the first interval week:
      // for intervals from week 10, an entry 12-14 is refused. The test has to use the raw week,
      // since validate_entries may later raise it to forste_uke.
      if (u == 1 && j == 1 && pos == 0 && data.nForskyvninger > 0 && data.StartUke[0] != interval_start) {
        console_write_line("");
        console_write_line(" Startuke for f|rste revisjon m} v|re lik f|rste uke i f|rste intervall: " +
                           format_i(interval_start, 4));
        Meldingspost record;
        record.code = 5000;
        record.texts[0] = "Initial week for first revision must equal first ";
        record.texts[1] = "week in first interval" + format_i(interval_start, 4);
        SkrivMelding(record);
        return read_failure(data, liste, 0);
      }
    }
    std::int32_t nb = 0;
    st = in.read(nb);
    if (st != kIoOk) return read_failure(data, liste, st);
    if (nb >= 1) {
      // Curves are numbered by themselves, not by unit block: if units 1 and 3 of three have a
      // curve, these become curves 1 and 2.
      ++curves;
      make_curve_room(data, curves, okning);
      st = read_curve_points(lines, data, curves, nb, r, kFil);
      if (st != kIoOk) return read_failure(data, liste, status_or_read(st));
      std::int32_t owner = r;
      if (!unit_mode) {
        owner = module_position(antall_moduler, modulnummer, r);
        // A unit that is not in the module list gets the position after the last module, so its
        // curve is stored without belonging to any module.
        if (owner == 0) owner = antall_moduler + 1;
      }
      data.KurveEier[static_cast<std::size_t>(curves - 1)] = owner;
      // Raised after the points and the owner are in place, so a later failure leaves the count at
      // the last complete curve.
      data.nKurver = curves;
    }
    if (k > 0) {
      if (unit_mode) {
        validate_entries(data, k, forste_uke, siste_uke, true, r, 0, [](std::int32_t) {});
      } else {
        const std::int32_t mpos = module_position(antall_moduler, modulnummer, r);
        // Entries of an unknown module are dropped simply by not validating them: nRev stays, and
        // the next block reads over them.
        if (mpos > 0) validate_entries(data, k, forste_uke, siste_uke, false, r, mpos, [](std::int32_t) {});
      }
    }
  }

  // Maximum-reservoir curves.
  std::int32_t kk = 0;
  // This section is optional. An end of file or an unreadable count means no curves and is not a
  // failure.
  if (in.read(kk) != kIoOk) kk = 0;
  std::fill(data.Maksmag.begin(), data.Maksmag.end(), 100.0f);
  // Rows are added when the file has more curves than the initial capacity. MaksmagRader must
  // change together with the table size, and the new table starts at 100 like the old one.
  if (kk > cap) {
    data.MaksmagEier.assign(static_cast<std::size_t>(kk), 0);
    data.MaksmagRader = kk;
    data.Maksmag.assign(static_cast<std::size_t>(kk) * static_cast<std::size_t>(weeks), 100.0f);
  }
  for (std::int32_t c = 1; c <= kk; ++c) {
    std::int32_t r = 0, p = 0;
    st = in.read(r);
    std::int32_t owner = 0;
    if (st == kIoOk) {
      owner = unit_mode ? r : module_position(antall_moduler, modulnummer, r);
      data.MaksmagEier[static_cast<std::size_t>(c - 1)] = owner;
      // An unknown unit gives a warning, not a failure. Its points are still read, to keep the
      // reader in step with the file, and its row stays in the table with owner 0.
      if (owner == 0) {
        Meldingspost record;
        record.code = 3000;
        record.long_texts[0] = "Max reservoir specified for unit:" + format_i(r, 12);
        record.long_texts[1] = std::string("This unit is not found in the data set. File: ") + kFil;
        SkrivMelding(record);
        console_write_line("");
        console_write_line("");
        console_write_line(" Advarsel:");
        console_write_line(std::string(" Maksimalmagasin er angitt p} filen: ") + kFil);
        console_write_line(" for ikke-eksisterende modul nummer: " + format_i(r, 12));
        console_write_line("");
        console_write_line("");
      }
      st = in.read(p);
    }
    std::vector<std::int32_t> wk(static_cast<std::size_t>(std::max(p, 0)), 0);
    std::vector<float> val(wk.size(), 0.0f);
    for (std::size_t i = 0; st == kIoOk && i < wk.size(); ++i) st = in.read(wk[i], val[i]);
    // Covers a failure in the unit number, the point count or a point. If the unit number failed,
    // p is still 0 and no points were tried.
    if (st != kIoOk) {
      console_write_line("");
      console_write_line(" Feil ved lesing av maksimalmagasin-restriksjon");
      console_write_line(" for modul nummer: " + format_i(r, 7));
      Meldingspost record;
      record.code = 3000;
      record.texts[0] = "Error reading maximum reservoir curve";
      record.texts[1] = "for unit number" + format_i(r, 7);
      SkrivMelding(record);
      return read_failure(data, liste, st);
    }
    // A single point spans no interval, so it sets its own week and the others stay at 100.
    if (p == 1) {
      if (wk[0] >= 1 && wk[0] <= weeks) data.maksmag(c, wk[0]) = val[0];
    }
    // Linear interpolation between neighbouring points. Points (10, 80) and (14, 60) give week 12
    // the value 80 + (60 - 80) / 4 * 2 = 70. Weeks before the first point and after the last keep
    // 100, and a pair in falling week order is skipped.
    for (std::size_t i = 0; i + 1 < wk.size(); ++i) {
      const std::int32_t s = wk[i], t = wk[i + 1];
      const float a = val[i], b = val[i + 1];
      if (s > t) continue;
      // The weeks are clamped to the table, but the formula keeps the unclamped s, so a segment
      // that starts before week 1 still has the right slope and level.
      for (std::int32_t w = std::max(s, 1); w <= std::min(t, weeks); ++w) {
        // Two points in one week: that week takes the later value.
        data.maksmag(c, w) = s == t ? b : a + (b - a) / static_cast<float>(t - s) * static_cast<float>(w - s);
      }
    }
  }
  data.nMaksmag = kk > 0 ? kk : 0;

  // Printed even without `liste`, since a file read without errors but with no kept entry would
  // otherwise go unnoticed.
  if (data.nRev == 0) no_entries_box();
  if (liste) console_write_line("");
  return 0;
}

}  // namespace vardolin
