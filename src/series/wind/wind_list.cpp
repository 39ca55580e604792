// Reading the wind-series list file into the areas' wind-park sets.
#include "series/wind/wind_list.hpp"

#include "series/wind/wind_file.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace vardolin {

namespace {

// Turns the wind-series list into park sets, one per area, and on request copies those sets into
// park lists. LesVindserieliste clears the sets, opens the file and passes a single ListReader
// along: it reads the area record itself, then the block reader takes the parks. A block reader
// must therefore stop right after the end record, or the next area record is read from the wrong
// place. The block reader is process-wide state, and les_vindparkblokk steps in when none is
// installed.
constexpr std::string_view kEndRecord = "#Slutt";
constexpr float kEndShare = 999.9F;

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

void block_failure(std::string_view file_name) {
  console_write_line("");
  console_write_line(" Feil ved lesing av ENMD-fil");
  console_write_line(" Datagruppe Energiserier, vind");
  console_write_line(" Filnavn : " + std::string(trimmed(file_name)));
}

void list_failure(std::string_view file_name, std::string_view what) {
  console_write_line("");
  console_write_line(" Feil i vindserielisten " + std::string(trimmed(file_name)) + ": " + std::string(what));
}

// Reads the factor pairs of one park, ending with the first pair whose
// week is at least `weeks`. False when a pair cannot be read or the table
// does not end within max(weeks, 1) pairs.
bool read_factors(ListReader& reader, std::int32_t weeks, VindFaktorer& table) {
  table = VindFaktorer{};
  // With weeks 52, the pairs (20, 1.1) and (52, 0.9) give Antall 2 and stop at the second. With
  // weeks 0 or less one pair may still be read, and any week not below weeks ends the table.
  const std::int32_t most = std::max(weeks, 1);
  for (std::int32_t k = 1; k <= most; ++k) {
    std::int32_t week = 0;
    float factor = 1.0F;
    if (reader.read(week, factor) != 0) return false;
    table.Sluttuke.push_back(week);
    table.Faktor.push_back(factor);
    table.Antall = k;
    if (week >= weeks) return true;
  }
  return false;
}

// The park-block reader installed by set_vindparkblokk_leser (empty: the
// plain reader of this file).
Vindparkblokkleser& installert_blokkleser() {
  // Built empty on the first call, so a reader can be installed at any point of the start-up.
  static Vindparkblokkleser leser;
  return leser;
}

void reset_parks(Omraadeserier& set) {
  set.HarParker = false;
  set.AntParker = 0;
  set.Parkliste.clear();
  set.Parkliste.shrink_to_fit();
}

}  // namespace

std::string vindserieliste_navn() {
  std::string name = "VINDSERIER";
  BUILD_FILENAME(name, "", "ZQM");
  return name;
}

int les_vindparkblokk(ListReader& reader, std::int32_t weeks, std::int32_t capacity, Omraadeserier& set,
                      std::string_view file_name) {
  // The array is sized only when empty; a set that already has records is overwritten from the
  // first one.
  if (set.Parkliste.empty()) set.Parkliste.resize(at(std::max(capacity, 0)));
  set.HarParker = true;
  for (std::int32_t park = 1;; ++park) {
    std::string name;
    float share = 0.0F;
    const int status = reader.read(name, share);
    // The name is compared before the status is looked at, because a lone "#Slutt" has no share to
    // read. The share counts only after a good read.
    const bool end_record = trimmed(name) == kEndRecord;
    // AntParker is settled here alone, so after a failed block it keeps the value it had on entry.
    if (end_record || (status == 0 && share == kEndShare)) {
      // The end record may stand alone on the file's last line.
      set.AntParker = park - 1;
      return 0;
    }
    if (status != 0) {
      block_failure(file_name);
      return 1;
    }
    if (at(park) > set.Parkliste.size()) set.Parkliste.resize(at(park));
    // The reference is taken after the resize, which may move the records.
    Seriekilde& source = set.Parkliste[at(park - 1)];
    // The name is cut to the field width first and trimmed afterwards, so blanks left at the cut
    // go too.
    source.Filnavn = std::string(trimmed(name.substr(0, std::min(name.size(), kAreaSeriesNameWidth))));
    source.Andel = share;
    if (!read_factors(reader, weeks, source.Faktortabell)) {
      block_failure(file_name);
      return 1;
    }
  }
}

void set_vindparkblokk_leser(Vindparkblokkleser leser) { installert_blokkleser() = std::move(leser); }

void reset_vindparkblokk_leser() { installert_blokkleser() = nullptr; }

int LesVindserieliste(std::int32_t nOmr, std::int32_t nUker, std::span<Omraadeserier> sets) {
  return LesVindserieliste(nOmr, nUker, sets, vindserieliste_navn());
}

int LesVindserieliste(std::int32_t nOmr, std::int32_t nUker, std::span<Omraadeserier> sets,
                      std::string_view file_name) {
  if (nOmr < 0 || sets.size() < at(nOmr)) return 1;
  // The sets are cleared before the file is opened, so a failed open leaves no parks from an
  // earlier read.
  for (std::int32_t i = 0; i < nOmr; ++i) reset_parks(sets[at(i)]);

  const std::string name(trimmed(file_name));
  const int unit = FREE_UNIT();
  if (opeseq(unit, name, "OLD", "READ") != 0) {
    (void)CLOSE_UNIT(unit);
    console_write_line("");
    console_write_line(" Feil ved }pning av filen " + wind_file_field(name));
    return 1;
  }
  ListReader reader(unit_lines(unit), name);
  // An empty text means that the block reader has already written its message; the unit is closed
  // either way.
  auto fail = [&](std::string_view what) {
    if (!what.empty()) list_failure(name, what);
    (void)CLOSE_UNIT(unit);
    return 1;
  };

  std::int32_t n = 0;
  if (reader.read(n) != 0) return fail("antall omr}der kan ikke leses.");
  // A count of 0 or less reads no areas and still ends with status 0.
  for (std::int32_t i = 1; i <= n; ++i) {
    std::int32_t area = 0;
    std::int32_t parks = 0;
    if (reader.read(area, parks) != 0) return fail("omr}de nr. " + std::to_string(i) + " kan ikke leses.");
    // This check also guards the index into sets, which is the area number less 1.
    if (area < 1 || area > nOmr) return fail("omr}de " + std::to_string(area) + " finnes ikke.");
    Omraadeserier& set = sets[at(area - 1)];
    set.AntParker = parks;
    // Three listed parks give room for 4 records, and a negative count gives 0. The listed count
    // only sizes the array, since les_vindparkblokk counts the parks itself.
    const std::int32_t capacity = parks < 0 ? 0 : parks + 1;
    const Vindparkblokkleser& blokkleser = installert_blokkleser();
    const int status = blokkleser ? blokkleser(reader, nUker, capacity, set, name)
                                  : les_vindparkblokk(reader, nUker, capacity, set, name);
    if (status != 0) return fail({});
  }
  // A failing close gives status 1 without a message, although the sets are already filled.
  if (CLOSE_UNIT(unit) != 0) return 1;
  return 0;
}

int les_vindserieliste_som_parklister(std::int32_t areas, std::int32_t factor_limit,
                                      std::span<Vindparkliste> lists) {
  // Lists beyond the clamped count are left untouched.
  const std::int32_t count = std::clamp<std::int32_t>(areas, 0, static_cast<std::int32_t>(lists.size()));
  std::vector<Omraadeserier> sets(at(count));
  // The status is kept while the copying goes on, so areas read before a failure still reach their
  // lists.
  const int status = LesVindserieliste(count, factor_limit, sets);
  for (std::int32_t i = 0; i < count; ++i) {
    const Omraadeserier& set = sets[at(i)];
    Vindparkliste& list = lists[at(i)];
    list = Vindparkliste{};
    if (!set.HarParker) continue;
    list.Lest = true;
    // The array can hold more records than parks: 3 parks read into 4 records copy 3.
    list.AntParker = std::min<std::int32_t>(set.AntParker, static_cast<std::int32_t>(set.Parkliste.size()));
    for (std::int32_t k = 0; k < list.AntParker; ++k) {
      const Seriekilde& source = set.Parkliste[at(k)];
      Vindpark park;
      park.Navn = source.Filnavn;
      park.Andel = source.Andel;
      // A park without factor periods keeps a null table, the form Vindpark uses for none.
      if (source.Faktortabell.Antall > 0) park.Faktorer = std::make_unique<VindFaktorer>(source.Faktortabell);
      list.Parker.push_back(std::move(park));
    }
  }
  return status;
}

}  // namespace vardolin
