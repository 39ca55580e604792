// Reading, enlarging and writing the load and power profile archives, and
// the reader of the column-wise table layout.
#include "area/profiles/profile_archive.hpp"

#include "util/files/files.hpp"
#include "util/files/staged_files.hpp"
#include "util/files/temporary_files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vardolin {

namespace {

// Sanity limits of the counts read from a file: far beyond any real archive,
// they keep a corrupt count from asking for unbounded memory.
constexpr std::int32_t kMostProfiles = 1'000'000;
// Checked by counts_sane before a parts table or value vector is sized, so a header that names
// 20,000,000 columns ends in header_failure and not in an allocation.
constexpr std::int32_t kMostColumns = 10'000'000;
constexpr std::int32_t kMostParts = 100'000;

// Trims here, so the line looks the same whether a caller passes a padded or an already trimmed
// name.
std::string shown(std::string_view filnavn) { return "Filnavn : " + std::string(trimmed(filnavn)); }

std::string year_line(std::int32_t part) { return "Aarnr: " + format_i(part, 4); }

// `last` is the closing line of the block, because the readers and the writer share it: one ends
// with "Lesingen avsluttes.", the other with "Skriving avsluttes.".
void open_failure(std::string_view filnavn, std::string_view last) {
  profile_message({" Feil ved }pning av profilfil.", shown(filnavn), last});
}

void count_failure(std::string_view filnavn) {
  profile_message({" Feil ved lesing av profilfil.", "Antall profiler.", shown(filnavn), "Lesingen avsluttes."});
}

void header_failure(std::string_view filnavn) {
  profile_message({" Feil ved lesing av profilfil.", "Profilnavn, tidsoppl/sning og antall }r.", shown(filnavn),
                   "Lesingen avsluttes."});
}

void part_failure(std::string_view filnavn, const Profil& p, std::int32_t part) {
  profile_message({" Feil ved lesing av profilfil.", "Data for profil.", shown(filnavn), "Profilnavn : " + p.Navn,
                   year_line(part), "Lesingen avsluttes."});
}

// Status 1 with the negative-value block when the part holds a value below 0.
int check_part(std::string_view filnavn, const Profil& p, std::int32_t part) {
  const std::vector<float>& v = p.Deler[static_cast<std::size_t>(part - 1)].Verdier;
  // A part without columns has no smallest value: min_element would return end(), which must not
  // be dereferenced.
  if (v.empty()) return 0;
  const float smallest = *std::min_element(v.begin(), v.end());
  // Zero is allowed. Only the smallest value is tested and reported, so a part with several
  // negative values gives one block.
  if (!(smallest < 0.0F)) return 0;
  profile_message({"En profil kan ikke ha negative verdier.", shown(filnavn),
                   "Profilnavn : " + std::string(trimmed(p.Navn)), year_line(part),
                   "Verdi: " + format_f(smallest, 15, 4), "Lesing avsluttes."});
  return 1;
}

// Makes or fits the table so that it holds at least `wanted` places: a new
// table gets `fresh` places, an existing one grows by 10 until it is large
// enough.
void fit_table(Profilarkiv& arkiv, std::int32_t wanted, std::int32_t fresh) {
  // A new table takes `fresh` without comparing it with `wanted`, so callers must pass a `fresh`
  // that is at least `wanted`: count + 10 and count in the two readers, 10 against 0 in
  // empty_archive. For an existing table of 10 places with 25 wanted, the loop below goes through
  // 20 to 30.
  if (!arkiv.HarProfiltabell) {
    arkiv.HarProfiltabell = true;
    arkiv.Kapasitet = fresh;
    arkiv.Profiler.assign(static_cast<std::size_t>(fresh), Profil{});
    return;
  }
  while (arkiv.Kapasitet < wanted) UtvidProfilarkiv(arkiv);
}

// The parts table of a profile made for its counts, every part's values
// zero.
void make_parts(Profil& p) {
  // The place may hold parts of an earlier read. The resize keeps those, so the loop resets each
  // label and replaces each value vector.
  p.Deler.resize(static_cast<std::size_t>(p.AntallDeler));
  for (Profildel& d : p.Deler) {
    d.Etikett = 0;
    d.Verdier.assign(static_cast<std::size_t>(p.AntallKolonner), 0.0F);
  }
}

// Zero is a valid count for both: a header may announce a profile without parts, and the read
// loops then simply do nothing for it.
bool counts_sane(std::int32_t columns, std::int32_t parts) {
  return columns >= 0 && columns <= kMostColumns && parts >= 0 && parts <= kMostParts;
}

// The missing-file case shared by both readers: the empty archive.
void empty_archive(Profilarkiv& arkiv) {
  // Must come before the table is enlarged: UtvidProfilarkiv keeps places 1..AntallProfiler, so
  // with the count at 0 it clears every old profile while adding its 10 places.
  arkiv.AntallProfiler = 0;
  if (arkiv.HarProfiltabell)
    UtvidProfilarkiv(arkiv);
  else
    fit_table(arkiv, 0, kProfileTableGrowth);
}

// ---------------------------------------------------------------- writing

std::string header_line(const Profil& p) {
  std::string line = " '";
  line += fixed_width(p.Navn, kProfileNameLength);
  line += "','";
  line += fixed_width(p.Opplosning, kResolutionLength);
  line += "',";
  append_i(line, p.AntallKolonner, 4);
  line += ",";
  append_i(line, p.AntallDeler, 4);
  // The closing text is for people reading the file; LesProfilarkiv asks only for the four items
  // before it.
  line += ",'Profilnavn, tidsoppl/sning, Antall kolonner, Antall deler'";
  return line;
}

// Writes one part: the label and the first 200 values, then lines of 200
// values without leading blank or label.
int write_part(int unit, const Profildel& del, std::int32_t columns) {
  std::string line = " ";
  append_i(line, del.Etikett, 4);
  line += ",";
  int on_line = 0;
  // The full line is written only when another value follows, so a multiple of 200 leaves no empty
  // line behind: 400 columns give two lines, 201 give one of 200 values and one of a single value.
  // With 0 columns only the label line is written.
  for (std::int32_t k = 0; k < columns; ++k) {
    // A part holding fewer values than the profile has columns is filled up with zeros, because
    // the reader expects exactly the number of values that the header states.
    const float v = static_cast<std::size_t>(k) < del.Verdier.size() ? del.Verdier[static_cast<std::size_t>(k)] : 0.0F;
    if (on_line == kValuesPerLine) {
      if (write_line(unit, line) != 0) return 1;
      line.clear();
      on_line = 0;
    }
    append_f(line, v, 15, 5);
    line += ",";
    ++on_line;
  }
  // The last line, full or not, is still pending here, since the loop writes a line only on the
  // way to the next value.
  return write_line(unit, line) != 0 ? 1 : 0;
}

// Process 0's write: the whole archive into a temporary file of the same
// folder, renamed over the target at the end.
int write_archive(const std::string& filnavn, const Profilarkiv& arkiv) {
  const std::string name(trimmed(filnavn));
  const std::string temporary = name + ".tmp";
  const int unit = FREE_UNIT();
  if (opeseq(unit, temporary, "REPLACE", "WRITE") != 0) {
    open_failure(name, "Skriving avsluttes.");
    return 1;
  }
  // The way out for failures while the unit is open: the temporary file is closed with "DELETE",
  // and the target has not been touched, since it is replaced only after the last profile is
  // written.
  auto give_up = [&] {
    (void)CLOSE_UNIT(unit, "DELETE");
    return 1;
  };
  std::string first = " ";
  // The 2 is what LesProfilarkiv reads as the version; it tells the reader that headers carry a
  // column count and that each part starts with its label.
  append_i(first, 2, 4);
  first += ",";
  append_i(first, arkiv.AntallProfiler, 4);
  first += ",'Versjonsnr p} fil, Antall profiler p} fila'";
  if (write_line(unit, first) != 0) {
    profile_message({" Feil ved skriving til profilfil.", "Antall profiler.", shown(name)});
    return give_up();
  }
  // The second bound keeps profil(i) inside the table should the count exceed the places.
  for (std::int32_t i = 1; i <= arkiv.AntallProfiler && i <= arkiv.Kapasitet; ++i) {
    const Profil& p = arkiv.profil(i);
    if (write_line(unit, header_line(p)) != 0) {
      profile_message({" Feil ved }skriving til profilfil.", "Profilnavn, tidsoppl/sning og antall }r.", shown(name),
                       "Skriving avsluttes."});
      return give_up();
    }
    for (std::int32_t j = 1; j <= p.AntallDeler; ++j) {
      // Tested inside the part loop, as in LesProfilarkiv, so a profile without parts is accepted
      // whatever its resolution.
      if (!resolution_accepted(p.Opplosning)) {
        report_resolution(p.Opplosning);
        return give_up();
      }
      // A part that is counted but not stored is written from `none`: with AntallDeler 3 and two
      // stored parts, the third gets label 0 and write_part supplies its zeros.
      const bool have = static_cast<std::size_t>(j) <= p.Deler.size();
      const Profildel none{};
      if (write_part(unit, have ? p.Deler[static_cast<std::size_t>(j - 1)] : none, p.AntallKolonner) != 0) {
        profile_message({" Feil ved }skriving til profilfil.", "Data for profil.", shown(name),
                         "Profilnavn : " + p.Navn, year_line(j), "Skriving avsluttes."});
        return give_up();
      }
    }
  }
  // Put in place only while the temporary file is the one written here.
  if (CLOSE_UNIT(unit) != 0 || place_finished_file(temporary, name) != 0) {
    // The unit has already been through CLOSE_UNIT, so give_up, which closes it with "DELETE", no
    // longer fits; the temporary file is removed by name instead.
    remove_own_file(os_path(temporary));
    open_failure(name, "Skriving avsluttes.");
    return 1;
  }
  return 0;
}

}  // namespace

std::string profile_name(std::string_view name) { return fixed_width(name, kProfileNameLength); }

void profile_message(std::initializer_list<std::string_view> lines) {
  console_write_line("");
  for (std::string_view line : lines) console_write_line(" " + std::string(line));
  console_write_line("");
}

bool resolution_accepted(std::string_view opplosning) {
  // Needed before front(), which is undefined for an empty view. Beyond that only the first
  // character counts, and in upper case: "HOUR" passes, "hour" does not.
  if (opplosning.empty()) return false;
  const char c = opplosning.front();
  return c == 'H' || c == 'P' || c == 'W';
}

void report_resolution(std::string_view opplosning) {
  // An empty resolution is handled as a blank and so gets the general text below, where it is
  // shown as four blanks.
  const char c = opplosning.empty() ? ' ' : opplosning.front();
  if (c == 'D') {
    profile_message({" Funksjon ikke implementert", "Beklager rutina genererprofiler er ikke tilpasset",
                     "data med d/gn oppl/sning.", "Behandlingen avsluttes."});
  } else if (c == 'M') {
    profile_message({" Funksjon ikke implementert", "Beklager rutina genererprofiler er ikke tilpasset",
                     "data med maaneds oppl/sning.", "Behandlingen avsluttes."});
  } else {
    profile_message({" Funksjon ikke implementert", "Beklager rutina genererprofiler er ikke tilpasset",
                     "data med " + fixed_width(opplosning, kResolutionLength) + " oppl/sning.",
                     "behandlingen avsluttes."});
  }
}

void UtvidProfilarkiv(Profilarkiv& arkiv) {
  // The readers set AntallProfiler to the new count before they enlarge the table, so it can
  // exceed Kapasitet; the clamp then keeps all old places. With 10 places and 7 profiles, places
  // 1..7 are kept and 8..20 become free.
  const std::int32_t kept = std::clamp(arkiv.AntallProfiler, 0, arkiv.Kapasitet);
  arkiv.Kapasitet += kProfileTableGrowth;
  arkiv.Profiler.resize(static_cast<std::size_t>(arkiv.Kapasitet));
  // resize makes only the added places new; the loop also clears old places beyond the profiles in
  // use.
  for (std::size_t i = static_cast<std::size_t>(kept); i < arkiv.Profiler.size(); ++i) arkiv.Profiler[i] = Profil{};
  arkiv.HarProfiltabell = true;
}

int LesProfilarkiv(std::string_view filnavn, Profilarkiv& arkiv) {
  // Stored as given and before anything can fail, so the archive carries the name even when the
  // file is missing; the trimmed copy is used for file access and messages.
  arkiv.Filnavn = std::string(filnavn);
  const std::string name(trimmed(filnavn));
  std::error_code ec;
  // This overload reports through `ec` instead of throwing, and it returns false when the query
  // itself fails, so that case also gives the empty archive.
  if (!std::filesystem::exists(os_path(name), ec)) {
    empty_archive(arkiv);
    return 0;
  }
  const int unit = FREE_UNIT();
  if (opeseq(unit, name, "OLD", "READ") != 0) {
    open_failure(name, "Lesingen avsluttes.");
    return 1;
  }
  ListReader reader(unit_lines(unit), name);
  auto fail = [&] {
    (void)CLOSE_UNIT(unit);
    return 1;
  };

  std::int32_t version = 0;
  std::int32_t count = 0;
  if (reader.read(version, count) != 0) {
    // Version 1: a title line, then the count on the next line.
    version = 1;
    // Both numbers are set afresh, so nothing that the failed read may have stored is carried into
    // the version 1 path.
    count = 0;
    if (reader.read(count) != 0) {
      count_failure(name);
      return fail();
    }
  }
  if (count < 0 || count > kMostProfiles) {
    count_failure(name);
    return fail();
  }
  // Set before fit_table, because UtvidProfilarkiv takes the number of places to keep from it. It
  // is the announced count: when a later profile fails to read, the count stays, so the status
  // must be checked before the archive is used.
  arkiv.AntallProfiler = count;
  // A new table gets 10 places more than the file needs, so profiles can be added before it has to
  // grow; an existing table is only made large enough.
  fit_table(arkiv, count, count + kProfileTableGrowth);

  for (std::int32_t i = 1; i <= count; ++i) {
    Profil& p = arkiv.profil(i);
    std::string navn;
    std::string opplosning;
    // Version 1 headers have no column count, so this 52 stands for them. It is declared inside
    // the loop so that each profile starts from it again.
    std::int32_t columns = 52;
    std::int32_t parts = 0;
    // A first line giving version 1 as a number leads to the same layout as a title line; any
    // other number is read in the version 2 layout.
    const int st = version == 1 ? reader.read(navn, opplosning, parts) : reader.read(navn, opplosning, columns, parts);
    if (st != 0 || !counts_sane(columns, parts)) {
      header_failure(name);
      return fail();
    }
    p.Navn = profile_name(navn);
    p.Opplosning = fixed_width(opplosning, kResolutionLength);
    // Has to precede the resolution test below, which would refuse a leading "T". It also gives
    // hourly profiles one spelling, which FinnLikProfil needs because it compares the text.
    if (p.Opplosning == "TIME") p.Opplosning = "HOUR";
    p.AntallKolonner = columns;
    p.AntallDeler = parts;
    p.Deler.resize(static_cast<std::size_t>(parts));
    for (std::int32_t j = 1; j <= parts; ++j) {
      if (!resolution_accepted(p.Opplosning)) {
        report_resolution(p.Opplosning);
        return fail();
      }
      Profildel& del = p.Deler[static_cast<std::size_t>(j - 1)];
      del.Etikett = 0;
      del.Verdier.assign(static_cast<std::size_t>(columns), 0.0F);
      // Label and values form one list that runs over several lines, since the writer breaks after
      // 200 values: a part of 8736 columns stands on 44 lines.
      reader.begin();
      // Version 1 parts have no label in the file and keep the 0 set above.
      if (version != 1) reader.item(del.Etikett);
      reader.item(std::span<float>(del.Verdier));
      if (reader.finish() != 0) {
        part_failure(name, p, j);
        return fail();
      }
      if (check_part(name, p, j) != 0) return fail();
    }
  }
  (void)CLOSE_UNIT(unit);
  return 0;
}

int SkrivProfilarkiv(std::string_view filnavn, Profilarkiv& arkiv) {
  arkiv.Filnavn = std::string(filnavn);
  const std::string name(trimmed(filnavn));
  int rank = 0;
  (void)mpi_world_rank(rank);
  int status = 0;
  if (rank == 0) status = write_archive(name, arkiv);
  // The barrier stands first in the condition so that it is reached even after a failed write;
  // with the status tested first, process 0 would skip it and leave the others waiting.
  if (mpi_barrier() != 0 && status == 0) status = 1;
  std::error_code ec;
  // Process 0's status is not sent to the others, so they judge by the file. The test must follow
  // the barrier, because before it the file may not be in place yet.
  if (rank != 0 && !std::filesystem::exists(os_path(name), ec)) status = 1;
  return status;
}

void LesTempforArkiv(std::string_view /*filnavn*/, Profilarkiver& /*arkiver*/, int& /*status*/) {}

void LesTemperaturprognoser(std::string_view filnavn, Profilarkiver& arkiver, int& status) {
  LesTempforArkiv(filnavn, arkiver, status);
}

int LesProfilarkivTabell(std::string_view filnavn, Profilarkiv& arkiv) {
  arkiv.Filnavn = std::string(filnavn);
  const std::string name(trimmed(filnavn));
  std::error_code ec;
  if (!std::filesystem::exists(os_path(name), ec)) {
    empty_archive(arkiv);
    return 0;
  }
  const int unit = FREE_UNIT();
  if (opeseq(unit, name, "OLD", "READ") != 0) {
    open_failure(name, "Lesingen avsluttes.");
    return 1;
  }
  ListReader reader(unit_lines(unit), name);
  auto fail = [&] {
    (void)CLOSE_UNIT(unit);
    return 1;
  };
  std::int32_t version = 0;
  std::int32_t count = 0;
  if (reader.read(version, count) != 0 || count < 0 || count > kMostProfiles) {
    count_failure(name);
    return fail();
  }
  if (version != 1) {
    // The table layout is defined for version 1 only.
    profile_message({" Feil ved lesing av profilfil.", "Versjonsnr " + std::to_string(version) + " er ukjent.",
                     shown(name), "Lesingen avsluttes."});
    return fail();
  }
  arkiv.AntallProfiler = count;
  // Unlike LesProfilarkiv, a new table gets exactly `count` places here, so adding a profile later
  // requires UtvidProfilarkiv first.
  fit_table(arkiv, count, count);

  std::string label;
  std::vector<std::string> names(static_cast<std::size_t>(count));
  // Each row starts with a caption, read into `label` and not used further; the names follow as
  // items of the same list.
  reader.begin();
  reader.item(label);
  for (std::string& n : names) reader.item(n);
  if (reader.finish() != 0) {
    header_failure(name);
    return fail();
  }
  std::vector<std::int32_t> parts(static_cast<std::size_t>(count), 0);
  if (reader.read(label, std::span<std::int32_t>(parts)) != 0) {
    header_failure(name);
    return fail();
  }
  for (std::int32_t i = 1; i <= count; ++i) {
    Profil& p = arkiv.profil(i);
    const std::int32_t d = parts[static_cast<std::size_t>(i - 1)];
    if (!counts_sane(kTableColumns, d)) {
      header_failure(name);
      return fail();
    }
    p.Navn = profile_name(names[static_cast<std::size_t>(i - 1)]);
    p.Opplosning = "HOUR";
    p.AntallKolonner = kTableColumns;
    p.AntallDeler = d;
    // The parts must exist before the label and value rows are read: the loops below run over
    // Deler, whose size decides how many items a row is expected to have.
    make_parts(p);
  }
  // The first profile with parts names a failed label or value line.
  auto data_failure = [&] {
    for (std::int32_t i = 1; i <= count; ++i)
      if (arkiv.profil(i).AntallDeler > 0) {
        part_failure(name, arkiv.profil(i), 1);
        return fail();
      }
    header_failure(name);
    return fail();
  };
  // Rows run through all parts of profile 1, then those of profile 2, and so on. With part counts
  // 2 and 1, a row is the caption followed by three labels: profile 1 part 1, profile 1 part 2,
  // profile 2 part 1.
  reader.begin();
  reader.item(label);
  for (std::int32_t i = 1; i <= count; ++i)
    for (Profildel& del : arkiv.profil(i).Deler) reader.item(del.Etikett);
  if (reader.finish() != 0) return data_failure();
  // Each row gives one column of every part, so a part is complete only after the last row. The
  // leading number is read but not compared with k; the order of the rows alone decides the
  // column.
  for (std::int32_t k = 0; k < kTableColumns; ++k) {
    std::int32_t row = 0;
    reader.begin();
    reader.item(row);
    for (std::int32_t i = 1; i <= count; ++i)
      for (Profildel& del : arkiv.profil(i).Deler) reader.item(del.Verdier[static_cast<std::size_t>(k)]);
    if (reader.finish() != 0) return data_failure();
  }
  // Negative values are looked for only now, because check_part needs whole parts and names the
  // smallest value of each.
  for (std::int32_t i = 1; i <= count; ++i)
    for (std::int32_t j = 1; j <= arkiv.profil(i).AntallDeler; ++j)
      if (check_part(name, arkiv.profil(i), j) != 0) return fail();
  (void)CLOSE_UNIT(unit);
  return 0;
}

}  // namespace vardolin
