// The temperature profile archive and the start-up of the three archives.
#include "area/profiles/temperature_archive.hpp"

#include "util/arrays/parray.hpp"
#include "util/control/control_file.hpp"
#include "util/files/files.hpp"
#include "util/files/staged_files.hpp"
#include "util/files/temporary_files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vardolin {

namespace {

// Largest count of values a profile file may declare (a corrupt count must
// not ask for unbounded memory).
constexpr std::int32_t kMostValues = 10'000'000;
// Header entries are cut to this length both in listed and in LesTemperaturarkiv, so the two see
// the same name for one entry.
constexpr std::size_t kNameLineLength = 100;

const std::string kHeader(kTemperatureHeader);

void say(std::string_view line) { console_write_line(line); }

// The messages of LesTemperaturarkiv: texts of 100 characters.
void say100(std::string_view text) { say(" " + fixed_width(text.substr(0, std::min<std::size_t>(text.size(), 100)), 100)); }

// The error_code overload does not throw; a query that fails gives false, so the callers treat
// such a file as absent.
bool exists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::exists(os_path(name), ec);
}

// UPCASE works in place, so the text is copied first and the archive's own name stays as it was.
// FinnTemperaturprofil passes both sides of its comparison through here.
std::string upper(std::string_view text) {
  std::string s(trimmed(text));
  UPCASE(std::span<char>(s));
  return s;
}

// Header state of a file name: listed or not (with the messages of the
// lookup).
bool listed(const std::string& f) {
  // A missing header is answered without a message here; check_profile_file adds its own line,
  // while TemperaturprofilRegistrert stays silent.
  if (!exists(kHeader)) return false;
  const int unit = FREE_UNIT();
  if (opeseq(unit, kHeader, "OLD", "READ") != 0) {
    say(" error opening: " + kHeader);
    return false;
  }
  ListReader reader(unit_lines(unit), kHeader);
  std::int32_t version = 0;
  (void)reader.read(version);  // line 1 is skipped
  bool found = false;
  while (!found) {
    std::string line;
    const int st = reader.read(line);
    if (st == kIoEnd) break;
    if (st != 0) {
      say(" error reading " + kHeader);
      continue;
    }
    line = line.substr(0, std::min(line.size(), kNameLineLength));
    // The comparison is by prefix: an entry that goes on after the file name still counts as
    // listed. An empty name is excluded because it would be a prefix of every entry.
    // RegistrerTemperaturprofil applies the same rule, and the two must stay alike, or a name
    // could be registered and then not found.
    found = !f.empty() && line.size() >= f.size() && line.compare(0, f.size(), f) == 0;
  }
  (void)CLOSE_UNIT(unit);
  return found;
}

// Steps shared by the two profile readers: listed and present; 0 or 1.
int check_profile_file(const std::string& f) {
  // The header is opened and read anew for each profile file. LesTemperaturarkiv therefore
  // finishes with its own header unit before it starts on the profiles.
  if (!listed(f)) {
    say(" profile does not exist in: " + kHeader);
    return 1;
  }
  if (!exists(f)) {
    say(" file for profile does not exist: " + f);
    return 1;
  }
  return 0;
}

// Writes the lines to `name` through a temporary file renamed into place.
// Returns 0, the open status, or the write status.
int write_lines(const std::string& name, const std::vector<std::string>& lines, bool& open_failed) {
  open_failed = false;
  const std::string temporary = name + ".tmp";
  const int unit = FREE_UNIT();
  const int st = opeseq(unit, temporary, "REPLACE", "WRITE");
  if (st != 0) {
    open_failed = true;
    return st;
  }
  for (const std::string& line : lines) {
    // On the first failed line the temporary file is deleted with its unit, and the file called
    // `name` has not been touched.
    const int w = write_line(unit, line);
    if (w != 0) {
      (void)CLOSE_UNIT(unit, "DELETE");
      return w;
    }
  }
  // The close status counts as part of the writing: a failed close leaves the existing file in
  // place and takes the removal branch below, where its status goes before the one from placing
  // the file.
  const int c = CLOSE_UNIT(unit);
  // Put in place only while the temporary file is the one written here.
  const int placed = c == 0 ? place_finished_file(temporary, name) : 0;
  if (c != 0 || placed != 0) {
    remove_own_file(os_path(temporary));
    return c != 0 ? c : placed;
  }
  return 0;
}

// Reads the text fields of a fixed-column line of the older layout: name
// (columns 2-41), resolution (columns 43 on, `res_width` wide) and the count
// after the comma of column 53 up to a comment. False when the line is too short or the
// count unreadable.
bool old_layout_line(const std::string& line, std::string& name, std::string& res, std::int32_t& count,
                     std::size_t res_width) {
  // The count field begins at index 53, so a line needs at least 54 characters to hold any of it.
  // The check also keeps the substr calls below from starting beyond the end.
  if (line.size() < 54) return false;
  name = line.substr(1, 40);
  res = line.substr(42, res_width);
  std::string rest = line.substr(53);
  const std::size_t star = rest.find('*');
  // Drops the comment before the number is parsed: " 52 * weeks" becomes " 52 " and gives 52.
  if (star != std::string::npos) rest.resize(star);
  std::int64_t value = 0;
  // The value is read as 64 bits and checked against 0..kMostValues before it is narrowed, so the
  // cast below cannot change it. A blank field is refused instead of being taken as 0.
  if (TRIMLEN(rest) == 0 || read_int_field(rest, value) != 0 || value < 0 || value > kMostValues) return false;
  count = static_cast<std::int32_t>(value);
  return true;
}

}  // namespace

int InitProfilarkiver(std::string_view lastfil, std::string_view /*temperaturfil*/, std::string_view effektfil,
                      Profilarkiver& arkiver, std::int32_t uker) {
  // The load archive stands for all three, which are created together. A caller that supplies
  // Lastarkiv itself must supply Effektarkiv too, because it is dereferenced below without a test.
  if (!arkiver.Lastarkiv) {
    arkiver.Lastarkiv = std::make_unique<Profilarkiv>();
    arkiver.Lastarkiv->Type = Arkivtype::Last;
    arkiver.Temperaturarkiv = std::make_unique<Profilarkiv>();
    arkiver.Temperaturarkiv->Type = Arkivtype::Temperatur;
    arkiver.Effektarkiv = std::make_unique<Profilarkiv>();
    arkiver.Effektarkiv->Type = Arkivtype::Effekt;
  }
  if (LesProfilarkiv(lastfil, *arkiver.Lastarkiv) != 0) return 1;
  // Takes the owning pointer, not the archive, because a successful read puts a new object in its
  // place. References to the earlier temperature archive do not survive this call, whereas the
  // load and power archives are filled in place.
  if (LesTemperaturarkiv(arkiver.Temperaturarkiv, uker) != 0) return 1;
  return LesProfilarkiv(effektfil, *arkiver.Effektarkiv);
}

int LesTemperaturarkiv(std::unique_ptr<Profilarkiv>& arkiv, std::int32_t uker) {
  if (!arkiv) {
    arkiv = std::make_unique<Profilarkiv>();
    arkiv->Type = Arkivtype::Temperatur;
  }
  if (!exists(kHeader)) {
    // Only the count is reset. That is enough for FinnTemperaturprofil, which never searches
    // beyond AntallProfiler even if the table still has entries.
    arkiv->AntallProfiler = 0;
    return 0;
  }
  const int unit = FREE_UNIT();
  if (opeseq(unit, kHeader, "OLD", "READ") != 0) {
    say100("Feil ved \xe5pning av profilfil");
    return 1;
  }
  ListReader reader(unit_lines(unit), kHeader);
  std::int32_t version = 0;
  // RegistrerTemperaturprofil starts a new header with this same number, so the two must be
  // changed together. A refusal up to this point leaves the caller's archive as it was.
  if (reader.read(version) != 0 || version != 3) {
    (void)CLOSE_UNIT(unit);
    say100("Feil filformat p\xe5 temperaturprofilene");
    return 1;
  }
  // Every value after line 1; the first n of them are the names, n being the
  // number of values that are not blank.
  std::vector<std::string> values;
  for (;;) {
    std::string v;
    if (reader.read(v) != 0) break;
    values.push_back(v);
  }
  (void)CLOSE_UNIT(unit);
  const std::size_t n = static_cast<std::size_t>(
      std::count_if(values.begin(), values.end(), [](const std::string& v) { return TRIMLEN(v) > 0; }));
  values.resize(n);
  for (std::string& v : values) v = v.substr(0, std::min(v.size(), kNameLineLength));

  // From here on the old archive is gone: a failure further down returns 1 with the new archive
  // partly filled.
  arkiv = std::make_unique<Profilarkiv>();
  arkiv->Type = Arkivtype::Temperatur;
  arkiv->Filnavn = kHeader;
  // Holds pointers into `values`, which must therefore not grow, shrink or be reordered while the
  // profiles are read.
  std::vector<const std::string*> names;
  for (const std::string& v : values)
    if (v.compare(0, 4, "CHP_") != 0) names.push_back(&v);
  arkiv->HarTemperaturtabell = true;
  arkiv->Temperaturprofiler.assign(names.size(), Temperaturprofil{});

  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string file(trimmed(*names[i]));
    const std::size_t L = file.size();
    // The length test must come first, since L is unsigned and L - 5 would wrap round for a
    // shorter name.
    if (L < 5 || file.compare(L - 5, 5, ".ARCH") != 0) {
      say100("Feil ved lesing av profilnavn");
      return 1;
    }
    Temperaturprofil& t = arkiv->Temperaturprofiler[i];
    // A provisional name taken from the file name. LesTemperaturprofil overwrites it with the name
    // inside the file once the first line has been read, so it remains only when reading fails
    // before that.
    t.Navn = profile_name(file.substr(0, std::min<std::size_t>(L - 5, kProfileNameLength)));
    t.Opplosning = std::string(10, ' ');
    const int st = LesTemperaturprofil(file, t.AntallVerdier, t.Verdier, t.Opplosning, t.Navn);
    if (t.AntallVerdier < uker) {
      int per_week = 0;
      int per_year = 0;
      // A year of values is needed to repeat; a shorter profile stays short
      // and is refused below.
      if (resolution_of(t.Opplosning, per_week, per_year) && t.AntallVerdier >= per_year) {
        PArray<float, 1> table;
        int periods = 0;
        int rs = 0;
        RESOLUTION_PERIODS<float>(uker, t.AntallVerdier, std::span<const float>(t.Verdier), periods, table,
                                  t.Opplosning, rs);
        // On a failed extension the count and values stay as read, so the profile is still too
        // short and the next test refuses it.
        if (rs == 0) {
          t.AntallVerdier = periods;
          t.Verdier.assign(table.begin(), table.end());
        }
      }
    }
    if (t.AntallVerdier < uker) {
      say100("Feil, ikke nok uker i profil: " + file);
      return 1;
    }
    // The read status is tested only after the length. A file whose first line was good but whose
    // values broke off can get this far, because LesTemperaturprofil stores the count before it
    // reads the values.
    if (st != 0) {
      say100("Feil ved lesing av profilnavn");
      return 1;
    }
    // Counts the profiles accepted so far: if the third one fails, the count is 2 although the
    // table already has an entry for every name.
    arkiv->AntallProfiler = static_cast<std::int32_t>(i + 1);
  }
  // Needed when the header lists no profiles, as the loop then never sets the count.
  arkiv->AntallProfiler = static_cast<std::int32_t>(names.size());
  return 0;
}

int LesTemperaturprofil(std::string_view filnavn, std::int32_t& antall, std::vector<float>& verdier,
                        std::string& opplosning, std::string& navn) {
  // The values are emptied even when the call fails at once; count, name and resolution are left
  // alone until the first line has been read.
  verdier.clear();
  const std::string f(trimmed(filnavn));
  if (check_profile_file(f) != 0) return 1;
  const int unit = FREE_UNIT();
  if (opeseq(unit, f, "OLD", "READ") != 0) {
    say(" error reading profile-values for: " + f);
    return 3;
  }
  ListReader reader(unit_lines(unit), f);
  std::int32_t version = 0;
  std::int32_t count = 0;
  std::string name;
  std::string res;
  // The count is bounded before it sizes the vector below. The version is read only to reach the
  // fields after it and is not compared with anything.
  if (reader.read(version, count, name, res) != 0 || count < 0 || count > kMostValues) {
    (void)CLOSE_UNIT(unit);
    say(" error reading profile-values for: " + f);
    return 3;
  }
  antall = count;
  navn = profile_name(name);
  opplosning = fixed_width(res, 10);
  // Sized in advance, so after a value that cannot be read the vector keeps its full length, with
  // 0 from the first value never reached.
  verdier.assign(static_cast<std::size_t>(count), 0.0F);
  for (float& v : verdier) {
    if (reader.read(v) != 0) {
      (void)CLOSE_UNIT(unit);
      say(" error reading profile-values for: " + f);
      return 3;
    }
  }
  (void)CLOSE_UNIT(unit);
  return 0;
}

int LesTemperaturverdier(std::string_view filnavn, std::span<float> verdier) {
  const std::string f(trimmed(filnavn));
  if (check_profile_file(f) != 0) return 1;
  const int unit = FREE_UNIT();
  if (opeseq(unit, f, "OLD", "READ") != 0) {
    say(" error reading profile-values for: " + f);
    return 3;
  }
  ListReader reader(unit_lines(unit), f);
  std::int32_t version = 0;
  std::int32_t count = 0;
  // The size check comes before any value is stored, so a file too large for the caller's buffer
  // leaves it untouched.
  if (reader.read(version, count) != 0 || count < 0 || static_cast<std::size_t>(count) > verdier.size()) {
    (void)CLOSE_UNIT(unit);
    say(" error reading profile-values for: " + f);
    return 3;
  }
  // Elements beyond the file's count keep what the caller had there: with room for 200 and a count
  // of 156, the last 44 are unchanged. The count itself is not returned.
  for (std::int32_t k = 0; k < count; ++k) {
    if (reader.read(verdier[static_cast<std::size_t>(k)]) != 0) {
      (void)CLOSE_UNIT(unit);
      say(" error reading profile-values for: " + f);
      return 3;
    }
  }
  (void)CLOSE_UNIT(unit);
  return 0;
}

bool TemperaturprofilRegistrert(std::string_view filnavn) { return listed(std::string(trimmed(filnavn))); }

int RegistrerTemperaturprofil(std::string_view filnavn) {
  const std::string f(trimmed(filnavn));
  int status = 0;
  std::vector<std::string> lines;
  if (exists(kHeader)) {
    const int unit = FREE_UNIT();
    const int st = opeseq(unit, kHeader, "OLD", "READ");
    if (st != 0) {
      say(" error opening: " + kHeader);
      return st;
    }
    std::string raw;
    while (read_line(unit, raw) == 0) lines.push_back(raw);
    (void)CLOSE_UNIT(unit);
    // Line 1 is the version; every further line is one quoted name.
    bool found = false;
    for (std::size_t i = 1; i < lines.size() && !found; ++i) {
      std::string name;
      // Each line gets a reader of its own, so an unreadable one cannot disturb the next. The raw
      // lines are kept and written back unchanged, including those that gave an error.
      ListReader one(lines_of(lines[i]), kHeader);
      const int r = one.read(name);
      if (r == kIoEnd) continue;
      if (r != 0) {
        say(" error reading " + kHeader);
        status = 1;
        continue;
      }
      found = !f.empty() && name.size() >= f.size() && name.compare(0, f.size(), f) == 0;
    }
    // The name is already there, so the header is not rewritten; the status is still 1 if an
    // earlier line was unreadable.
    if (found) return status;
  }
  if (lines.empty()) {
    // A new (or empty) header starts with its version line.
    ListWriter first;
    first.i(3).text(" filversjon");
    lines.push_back(first.str());
  }
  lines.push_back(" '" + f + "'");
  bool open_failed = false;
  const int w = write_lines(kHeader, lines, open_failed);
  if (w != 0) {
    say(open_failed ? " error opening: " + kHeader : std::string(" error writing to TEMPPROFIL_HODE_ARCH"));
    return open_failed ? w : 2;
  }
  return status;
}

int SkrivTemperaturprofil(std::string_view profilnavn, std::string_view filnavn, std::string_view opplosning,
                          std::span<const float> verdier) {
  const std::string f(trimmed(filnavn));
  std::vector<std::string> lines;
  std::string first;
  append_i(first, 1, 3);
  first += ",";
  append_i(first, static_cast<std::int64_t>(verdier.size()), 5);
  first += ",";
  append_a(first, "'" + std::string(trimmed(profilnavn)) + "'", 40);
  first += ",";
  // Resolution and name are quoted because LesTemperaturprofil reads them back as list items, and
  // blanks within them must not split them.
  append_a(first, "'" + std::string(trimmed(opplosning)) + "'", 10);
  first += ",";
  append_a(first, " Versjonsnr paa fil, antall, profilnavn, opplosning", 60);
  lines.push_back(first);
  for (float v : verdier) lines.push_back(list_line(v));
  bool open_failed = false;
  const int w = write_lines(f, lines, open_failed);
  if (w != 0) {
    say(open_failed ? " feil v/ aapning av : " + f : " Error writing to : " + f);
    return w;
  }
  // Registered only once the file is in place, so a failed write never adds a name to the header.
  // If the registration fails, the new file stays on disk.
  return RegistrerTemperaturprofil(f);
}

int FinnTemperaturprofil(const Profilarkiv& arkiv, std::string_view navn, std::vector<float>& verdier) {
  const std::string key = upper(navn);
  // Limited by both the count and the table size, as the two can differ after a failed or empty
  // read. A negative count, or an archive without a temperature table, gives 0 and leads to the
  // message below.
  const std::size_t n = arkiv.HarTemperaturtabell
                            ? std::min(static_cast<std::size_t>(std::max(arkiv.AntallProfiler, 0)),
                                       arkiv.Temperaturprofiler.size())
                            : 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Temperaturprofil& t = arkiv.Temperaturprofiler[i];
    // The first match wins, so a later profile whose name differs only in case cannot be reached.
    if (upper(t.Navn) == key) {
      const std::size_t count = std::min(static_cast<std::size_t>(std::max(t.AntallVerdier, 0)), t.Verdier.size());
      verdier.assign(t.Verdier.begin(), t.Verdier.begin() + static_cast<std::ptrdiff_t>(count));
      return 0;
    }
  }
  say("");
  say(" Error: Cannot find profile:" + profile_name(navn));
  say("");
  return 1;
}

int LesEldreTemperaturarkiv(std::unique_ptr<Profilarkiv>& arkiv) {
  std::string header = "TEMPPROFIL_HODE";
  BUILD_FILENAME(header, "", "ARCH");
  const int unit = FREE_UNIT();
  // The existence test comes first, so a missing header is never passed to opeseq. Both cases give
  // the same message and leave the caller's archive as it was.
  if (!exists(header) || opeseq(unit, header, "OLD", "READ") != 0) {
    profile_message({" Feil ved }pning av profilfil.", "Filnavn : " + header, "Lesingen avsluttes."});
    return 1;
  }
  // Closes the header as well as reporting, so it may be called only while that unit is open.
  auto unreadable = [&] {
    (void)CLOSE_UNIT(unit);
    profile_message({" Feil ved lesing av profilfil.", "Filnavn : " + header, "Lesingen avsluttes."});
    return 1;
  };
  arkiv = std::make_unique<Profilarkiv>();
  arkiv->Type = Arkivtype::Temperatur;
  arkiv->Filnavn = header;
  std::string line;
  if (read_line(unit, line) != 0) return unreadable();
  std::int32_t count = 0;
  if (ListReader(lines_of(line), header).read(count) != 0 || count < 0 || count > kMostValues) return unreadable();
  arkiv->AntallProfiler = count;
  arkiv->HarTemperaturtabell = true;
  arkiv->Temperaturprofiler.assign(static_cast<std::size_t>(count), Temperaturprofil{});
  for (Temperaturprofil& t : arkiv->Temperaturprofiler) {
    std::string name;
    std::string res;
    // The count goes straight into the profile and is already limited to kMostValues, which bounds
    // the allocation in the second loop.
    if (read_line(unit, line) != 0 || !old_layout_line(line, name, res, t.AntallVerdier, 10)) return unreadable();
    t.Navn = profile_name(name);
    t.Opplosning = fixed_width(res, 10);
  }
  (void)CLOSE_UNIT(unit);

  for (Temperaturprofil& t : arkiv->Temperaturprofiler) {
    // The header's count decides the size, not the one in the profile file. A file that is missing
    // or cannot be opened leaves the profile with that many zeros, and the status is still 0.
    t.Verdier.assign(static_cast<std::size_t>(t.AntallVerdier), 0.0F);
    const std::string file = std::string(trimmed(t.Navn)) + ".ARCH";
    const int u = FREE_UNIT();
    if (!exists(file) || opeseq(u, file, "OLD", "READ") != 0) continue;  // not reported
    std::string first;
    std::string name;
    std::string res;
    std::int32_t n = -1;
    // Only the first four characters of the resolution are taken from the profile file, and so
    // only four are compared with the header's ten.
    const bool ok = read_line(u, first) == 0 && old_layout_line(first, name, res, n, 4);
    if (!ok || profile_name(name) != t.Navn || res != t.Opplosning.substr(0, 4) || n != t.AntallVerdier)
      say("Advarsel: sjekk at varablene   stemmer overens i TEMPPROFIL_HODE.ARCH  og " + t.Navn + ".ARCH");
    ListReader reader(unit_lines(u), file);
    for (float& v : t.Verdier)
      if (reader.read(v) != 0) break;
    (void)CLOSE_UNIT(u);
  }
  return 0;
}

}  // namespace vardolin
