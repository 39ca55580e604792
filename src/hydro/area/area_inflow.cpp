// Reading an area's inflow series from binary inflow-series files, its wind
// parks from the wind archives, and the mean year.
#include "hydro/area/area_inflow.hpp"

#include "config/environment/environment.hpp"
#include "config/message/message.hpp"
#include "series/inflowfile/inflow_series_file.hpp"
#include "series/wind/series_wind.hpp"
#include "util/files/files.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"
#include "util/trace/trace.hpp"

#include <algorithm>
#include <string>

namespace vardolin {

namespace {

// Fills an area's series tables from files and appends a mean year to them. LesTilsigsserier
// passes each present inflow series to LesTilsigsfil, which checks the file head against the data
// period, reads the years and scales them, and then reads the wind parks. LeggTilMiddel runs after
// that, since it relies on the tables and on the VerdierPerDag and DagerPerUke left in the set by
// the park loop. Failures travel upwards as a non-zero status, and the first one stops the work.
constexpr std::int32_t kMessageIo = 4000;
constexpr std::int32_t kMessageRead = 4011;
constexpr std::int32_t kMessageMissing = 4017;
constexpr std::int32_t kMessageAbove = 4110;
constexpr std::int32_t kMessageBelow = 4112;
constexpr std::int32_t kMessagePeriod = 4214;

void say(std::string_view line) { console_write_line(line); }

std::string first_chars(std::string_view text, std::size_t n) {
  return std::string(text.substr(0, std::min(n, text.size())));
}

void send(Meldingspost& record) { SkrivMelding(record); }

// The opening lines of a failed check.
void check_head(std::string_view name) {
  say("");
  say(" Filnavn: " + std::string(name));
}

void terminated() { say(std::string(20, ' ') + " Programmet termineres "); }

// A file head that does not cover the input data: message `code` with the
// input's value as value 1 and the file's as value 2, named by `input_name`
// and `file_name`, and `long_text` (may be empty).
void send_head_mismatch(std::int32_t code, const char* input_name, std::int32_t input_value, const char* file_name,
                        std::int32_t file_value, const char* long_text) {
  Meldingspost record;
  record.code = code;
  record.names[0] = input_name;
  record.values[0] = input_value;
  record.names[1] = file_name;
  record.values[1] = file_value;
  record.long_texts[0] = long_text;
  send(record);
}

// A table larger than asked also passes, so its first extent may exceed the number of weeks in
// use.
bool has_room(const PArray<float, 2>& table, std::int32_t weeks, std::int32_t rows) {
  return table.has_storage() && table.extent(1) >= weeks && table.extent(2) >= rows;
}

}  // namespace

int LesTilsigsfil(std::int32_t /*series*/, std::int32_t calendar_weeks, std::int32_t years, std::int32_t first_year,
                  std::int32_t first_week, std::int32_t last_week, std::string_view file_name,
                  const VindFaktorer& factors, Gyldighet& validity, std::int32_t row_length, std::span<float> table) {
  const std::string name(trimmed(file_name));
  int unit = 0;
  int error = 0;
  AapneSeriefil(name, calendar_weeks, "R", unit, error);
  if (error != 0) return 1;
  // Created only once the open has succeeded; from here on every return, early or not, closes the
  // unit.
  UnitCloser closer(unit);

  SeriefilHode header;
  int status = LesSeriefilHode(unit, header);
  if (status != 0) {
    // Mapped status 46 is reported with the file name alone, while other statuses also put their
    // number on the console and in the message.
    if (MAP_IOSTAT(status) == 46) {
      say("");
      say(" Feil ved lesing av filhodet for energitilsigsfil.");
      say(" Filnavn " + name);
      say(" Programmet termineres.");
      say("");
      Meldingspost record;
      record.code = kMessageMissing;
      record.texts[0] = first_chars(name, kMessageTextLength);
      send(record);
    } else {
      say(list_line(name));
      say("");
      say(" Errcode:" + format_i(status, 4));
      ERMSG(status);
      Meldingspost record;
      record.code = kMessageIo;
      record.long_texts[0] = "Error code: " + std::to_string(status);
      send(record);
    }
    return 1;
  }
  const std::int32_t W = header.W;
  std::int32_t Y = header.first_year;
  // A short year is completed here, before the comparisons below: 31 becomes 1931, while 1931
  // stays as it is.
  if (Y < 1900) Y += 1900;
  const std::int32_t N = header.N;
  // Handed back before the checks, so the caller's record is filled even when a check below
  // returns 1.
  validity.code = header.validity_code;
  validity.from = header.first_valid_week;
  validity.to = header.last_valid_week;

  if (W < last_week) {
    check_head(name);
    say(" Antall uker i tilsigsserien: " + format_i(W, 4));
    say(" Antall uker i inngangsdata: " + format_i(last_week, 4));
    terminated();
    say("");
    send_head_mismatch(kMessageAbove, "JSLUTT", last_week, "NNUKE", W, "");
    return 1;
  }
  // This must come before the offset is formed, because a file that starts too late has no rows
  // for the first years.
  if (first_year < Y) {
    check_head(name);
    say(" Tilsigsserien starter i: " + format_i(Y, 6));
    say(" Den skal starte i: " + format_i(first_year, 6));
    terminated();
    send_head_mismatch(kMessageBelow, "STAAR", first_year, "NSTAAR", Y, "First year in inflow series erronous");
    return 1;
  }
  // Years on file to skip before the first one wanted. With a file from 1931, first_year 1941 and
  // N = 60, the offset is 10 and 50 years remain, so a request for 50 passes and one for 51 is
  // refused.
  const std::int32_t offset = first_year > Y ? first_year - Y : 0;
  if (N - offset < years) {
    check_head(name);
    say(" Antall }r i tilsigsserien: " + format_i(N, 3));
    say(" Antall }r i inngangsdata: " + format_i(years, 3));
    terminated();
    send_head_mismatch(kMessageBelow, "NAAR", years, "NNAAR", N, "Years in inflow series < years in input data");
    return 1;
  }
  // Only code 2 restricts the weeks. A file valid for weeks 10 to 40 serves a request for 12 to 40
  // but refuses 1 to 52.
  if (validity.code == 2 && (first_week < validity.from || validity.to < last_week)) {
    say("");
    say("");
    say(" Tilsigsdata p} fil " + name);
    say("");
    say(" Gjelder bare i perioden uke nr " + format_i(validity.from, 4) + " - " + format_i(validity.to, 4));
    Meldingspost record;
    record.code = kMessagePeriod;
    record.texts[0] = "Inflow data on file";
    record.values[0] = validity.from;
    record.values[1] = validity.to;
    record.long_texts[0] = "Only valid for this period";
    send(record);
    return 1;
  }

  // A row never takes more weeks than it has room for, nor more than the file holds: row length
  // 156 and W = 52 give 52 weeks a row, with rows still 156 elements apart.
  const std::int32_t per_year = std::min(row_length, W);
  status = LesSeriefilAar(unit, per_year, years, offset, row_length, table);
  if (status != 0) {
    say("");
    say(" Feil ved lesing av filen " + name);
    ERMSG(status);
    Meldingspost record;
    record.code = kMessageRead;
    record.texts[0] = first_chars(name, kMessageTextLength);
    send(record);
    return 1;
  }

  // The count is cut to the shorter of the two lists, so neither is read past its end.
  const std::int32_t entries = std::min<std::int32_t>(
      factors.Antall, static_cast<std::int32_t>(std::min(factors.Sluttuke.size(), factors.Faktor.size())));
  bool scale = false;
  // One factor other than 1.0 is enough to start the scaling; otherwise the values stay exactly as
  // read.
  for (std::int32_t e = 0; e < entries; ++e) scale = scale || factors.Faktor[static_cast<std::size_t>(e)] != 1.0F;
  if (scale) {
    for (std::int32_t y = 1; y <= years; ++y) {
      float* row = table.data() + static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(row_length);
      // Week numbers in 64 bits: an end at the largest 32-bit week must not
      // overflow the start of the next entry.
      std::int64_t from = 1;
      for (std::int32_t e = 0; e < entries; ++e) {
        const std::int64_t to = std::min(factors.Sluttuke[static_cast<std::size_t>(e)], row_length);
        const float factor = factors.Faktor[static_cast<std::size_t>(e)];
        // End weeks 10 and 20 with factors 1.0 and 0.5 leave weeks 1 to 10 as they are and halve
        // weeks 11 to 20; weeks after the last end keep their values. The lower bound of 1 keeps
        // the index from going negative when an end week is below 0.
        for (std::int64_t w = std::max<std::int64_t>(from, 1); w <= to; ++w) row[w - 1] = row[w - 1] * factor;
        // Uses the uncut end week, so after an entry that reaches beyond the row an ascending list
        // finds no weeks left to scale.
        from = static_cast<std::int64_t>(factors.Sluttuke[static_cast<std::size_t>(e)]) + 1;
      }
    }
  }
  return 0;
}

int LesTilsigsserier(Omraadeserier& set, std::int32_t calendar_weeks, std::int32_t years, std::int32_t first_year,
                     std::int32_t first_week, std::int32_t last_week, std::optional<std::int32_t> resolution) {
  const std::int32_t weeks = set.AntUkerSerie;
  const std::int32_t rows = set.AntAarSerie;
  for (int s = 1; s <= 3; ++s) {
    Seriekilde& source = set.tilsig(s);
    if (!set.har_tilsig(s)) {
      if (source.Ukedata.has_storage()) std::fill_n(source.Ukedata.data(), source.Ukedata.size(), 0.0F);
      continue;
    }
    // Tested before the allocation, which therefore never gets a negative extent.
    if (years < 0 || rows < years || weeks < 1) {
      say(" Error: the inflow table of " + std::string(trimmed(source.Filnavn)) + " has room for " +
          std::to_string(rows) + " years, " + std::to_string(years) + " asked");
      return 1;
    }
    // A table that is large enough is reused with its own extents; only a missing or smaller one
    // is allocated anew.
    if (!has_room(source.Ukedata, weeks, rows)) source.Ukedata.allocate_extents({weeks, rows});
    Gyldighet validity;
    // The row length passed is the table's own first extent, not the set's week count. A reused
    // table with 156 weeks a row has year 2 at element 156, even when only 52 weeks are in use.
    const int status =
        LesTilsigsfil(s, calendar_weeks, years, first_year, first_week, last_week, source.Filnavn,
                      source.Faktortabell, validity, source.Ukedata.extent(1),
                      std::span<float>(source.Ukedata.data(), static_cast<std::size_t>(source.Ukedata.size())));
    if (status != 0) return 1;
    source.Gyldighetskode = validity.code;
    source.GyldigFraUke = validity.from;
    source.GyldigTilUke = validity.to;
    // Each series can only tighten the set's range, so the result is the overlap of them all: 1 to
    // 52 and then 5 to 40 give 5 to 40. Nothing here resets the limits, so they must hold the
    // widest range wanted on entry.
    if (validity.code < 2) {
      set.GyldigTilUke = std::min(set.GyldigTilUke, calendar_weeks);
    } else {
      set.GyldigFraUke = std::max(set.GyldigFraUke, validity.from);
      set.GyldigTilUke = std::min(set.GyldigTilUke, validity.to);
    }
  }

  // Leaving here keeps the park tables as they were, which is why LeggTilMiddel tests for storage
  // before it uses them.
  if (!from_logical(Miljobrytere.Vindseriebryter) || !set.HarParker) return 0;
  const std::int32_t parks = std::min<std::int32_t>(set.AntParker, static_cast<std::int32_t>(set.Parkliste.size()));
  for (std::int32_t p = 0; p < parks; ++p) {
    Seriekilde& park = set.Parkliste[static_cast<std::size_t>(p)];
    park.Opplosningskode = resolution.value_or(1);
    // V values a day and D days a week follow from the resolution: 1 gives a single value a week,
    // 2 gives 1 x 7, and anything higher gives 24 x 7 = 168.
    std::int32_t V = 1;
    std::int32_t D = 1;
    if (park.Opplosningskode == 2) {
      D = 7;
    } else if (park.Opplosningskode > 2) {
      V = 24;
      D = 7;
    }
    // Stored once for the whole set, which works because every park in a call gets the same
    // resolution.
    set.VerdierPerDag = V;
    set.DagerPerUke = D;
    park.Detaljdata.allocate_extents({V, D, weeks, rows});
    std::int32_t stored_resolution = 0;
    const int status = LesVindkraft(
        park.Filnavn, &park.Faktortabell, park.Opplosningskode, V, D, weeks, first_year, first_week, last_week,
        years, std::span<float>(park.Detaljdata.data(), static_cast<std::size_t>(park.Detaljdata.size())),
        stored_resolution);
    // The status is passed on unchanged, unlike the inflow series, where every failure becomes 1.
    // Parks read before this one keep their tables.
    if (status != 0) return status;
    // With V = D = 1 the detailed table has exactly weeks x rows elements in the same order as
    // Ukedata, so a flat copy is enough. LeggTilMiddel looks for weekly parks in Ukedata.
    if (park.Opplosningskode < 2) {
      park.Ukedata.allocate_extents({weeks, rows});
      std::copy_n(park.Detaljdata.data(), park.Detaljdata.size(), park.Ukedata.data());
      park.Detaljdata.release();
    }
  }
  return 0;
}

int LeggTilMiddelaar(std::int32_t weeks, std::int32_t years, PArray<float, 2>& table) {
  // Room for years + 1 rows is needed, and the test comes before the first store, so a refusal
  // leaves the table untouched.
  if (years < 1 || weeks < 0 || !has_room(table, weeks, years + 1)) return 1;
  for (std::int32_t w = 1; w <= weeks; ++w) {
    float sum = 0.0F;
    // Only rows 1 to years are summed, so a repeated call gives the same mean. Values 1, 2 and 6
    // over three years put 9 / 3 = 3 in row 4.
    for (std::int32_t y = 1; y <= years; ++y) sum += table(w, y);
    table(w, years + 1) = sum / static_cast<float>(years);
  }
  return 0;
}

int LeggTilMiddel(Omraadeserier& set, std::int32_t Y) {
  // Y = 30 needs at least 31 rows in the set; the test comes before any table is changed.
  if (set.AntAarSerie <= Y || Y < 1) {
    say("");
    say(" Error in LeggTilMiddel");
    say("");
    return 1;
  }
  const std::int32_t weeks = set.AntUkerSerie;
  for (int s = 1; s <= 3; ++s) {
    if (!set.har_tilsig(s)) continue;
    // A failure here stops the work, but series handled earlier keep their new mean row.
    if (LeggTilMiddelaar(weeks, Y, set.tilsig(s).Ukedata) != 0) return 1;
  }
  if (!set.HarParker) return 0;
  const std::int32_t parks = std::min<std::int32_t>(set.AntParker, static_cast<std::int32_t>(set.Parkliste.size()));
  for (std::int32_t p = 0; p < parks; ++p) {
    Seriekilde& park = set.Parkliste[static_cast<std::size_t>(p)];
    // A park whose series were not read (wind series switched off) has no
    // table to extend.
    if (park.Opplosningskode < 2) {
      if (!park.Ukedata.has_storage()) continue;
      if (LeggTilMiddelaar(weeks, Y, park.Ukedata) != 0) return 1;
      continue;
    }
    const std::int32_t V = set.VerdierPerDag;
    const std::int32_t D = set.DagerPerUke;
    PArray<float, 4>& t = park.Detaljdata;
    if (!t.has_storage()) continue;
    // Every extent is compared with what the loops below index, including row Y + 1, because the
    // table's shape and the set's V and D are stored separately.
    if (t.extent(1) < V || t.extent(2) < D || t.extent(3) < weeks || t.extent(4) < Y + 1)
      return 1;
    // The mean is taken separately for each value of the day, day and week, so the pattern within
    // a week survives: value 5 of day 2 in week 10 is averaged only with the same position in
    // other years.
    for (std::int32_t w = 1; w <= weeks; ++w)
      for (std::int32_t d = 1; d <= D; ++d)
        for (std::int32_t v = 1; v <= V; ++v) {
          float sum = 0.0F;
          for (std::int32_t y = 1; y <= Y; ++y) sum += t(v, d, w, y);
          t(v, d, w, Y + 1) = sum / static_cast<float>(Y);
        }
  }
  return 0;
}

// Starts at 0 and takes the week stored from each file head, whatever its validity code; without a
// present series the result is 0.
std::int32_t ForsteGyldigeUke(const Omraadeserier& set) {
  std::int32_t week = 0;
  for (int s = 1; s <= 3; ++s)
    if (set.har_tilsig(s)) week = std::max(week, set.Tilsigsserier[static_cast<std::size_t>(s - 1)].GyldigFraUke);
  return week;
}

// The caller's week is the upper limit: 45 with series ending in weeks 40 and 52 gives 40, and
// without a present series 45 comes back unchanged.
std::int32_t SisteGyldigeUke(const Omraadeserier& set, std::int32_t week) {
  for (int s = 1; s <= 3; ++s)
    if (set.har_tilsig(s)) week = std::min(week, set.Tilsigsserier[static_cast<std::size_t>(s - 1)].GyldigTilUke);
  return week;
}

}  // namespace vardolin
