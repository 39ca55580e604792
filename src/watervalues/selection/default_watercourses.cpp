// Default watercourses, the "Oppr_" copies of the selection file and of the
// end-week file, the end weeks of the watercourses and the upkeep of the
// selection records.
#include "watervalues/selection/watercourses.hpp"

#include "market/separators/separators.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"
#include "util/tokens/tokens.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

namespace vardolin {

namespace {

// Makes one watercourse for each group with an owned module in the selected sub-areas, sets end
// weeks from a file, writes both as "Oppr_" files and maintains the flags and counts of the
// records. The shared state is the Delomraadesystem: sys.omr(s).valg holds the watercourses of
// sub-area s with positions local to that sub-area, and sys.global(s, p) leads to the system-wide
// module arrays. The records must exist before end weeks, counts or marks are set, because those
// functions walk the lists as they stand. Output goes through write_copy, which replaces a file
// after its last line is written.
constexpr std::string_view kEndWeekFile = "indvv_var_sluttuke.csv";
constexpr std::string_view kEndWeekCopy = "Oppr_indvv_var_sluttuke.csv";

void say(std::string_view line) { (void)write_line(6, line); }

// The operating-system name of a file name as the open routines make it.
std::string os_name(std::string_view name) {
  // write_copy hands names to std::filesystem directly, past the unit routines, so they need the
  // same conversion here; otherwise the rename would look for a name the open routine did not
  // create.
  std::string converted(name);
  int len = 0;
  CODEPAGE_LETTERS(converted, 3, len);
  return os_path(converted);
}

// Upper-cased text without trailing blanks.
std::string upper_trimmed(std::string_view text) {
  std::string s(trimmed(text));
  UPCASE(s);
  return std::string(trimmed(s));
}

bool selected_valid(const Delomraadesystem& sys) {
  for (std::int32_t i = 1; i <= sys.antall_valgte; ++i) {
    const std::int32_t s = sys.valgte(i);
    if (s < 1 || s > sys.antall_delomr || static_cast<std::size_t>(s) > sys.delomr.size()) {
      say(" Valgt delomr}de utenfor systemet: " + format_i(s, 6));
      return false;
    }
  }
  return true;
}

// Every watercourse of the selected sub-areas in sub-area and selection order.
template <class Sys, class Visit>
void each_selected(Sys& sys, Visit&& visit) {
  for (std::int32_t i = 1; i <= sys.antall_valgte; ++i) {
    const std::int32_t s = sys.valgte(i);
    // LesVassdragssluttuker walks the selection without calling selected_valid, so an index that
    // has no record is passed over here instead of being used.
    if (s < 1 || static_cast<std::size_t>(s) > sys.delomr.size()) continue;
    for (auto& v : sys.omr(s).valg) {
      // A visitor returning false ends the sub-area loop too. find_by_last_module uses this to
      // keep the first hit, the writers to stop at a failed write.
      if (!visit(s, v)) return;
    }
  }
}

// Number and name of the module at the watercourse's last position (0 and
// blanks for an empty range).
void last_module(const Delomraadesystem& sys, std::int32_t s, const Vassdragsvalg& v, std::int32_t& nummer,
                 std::string& navn) {
  // siste_pos counts from 1 within sub-area s and must be in range before sys.global turns it into
  // a system-wide index.
  if (v.siste_pos < 1 || v.siste_pos > sys.moduler(s)) {
    nummer = 0;
    navn = std::string(20, ' ');
    return;
  }
  const std::int32_t g = sys.global(s, v.siste_pos);
  nummer = sys.modulnr(g);
  navn = fixed_width(sys.modulnavn(g), 20);
}

// The first watercourse whose last module has this number and (upper-cased,
// trimmed) name.
Vassdragsvalg* find_by_last_module(Delomraadesystem& sys, std::int32_t nummer, std::string_view navn) {
  const std::string wanted = upper_trimmed(navn);
  Vassdragsvalg* found = nullptr;
  each_selected(sys, [&](std::int32_t s, Vassdragsvalg& v) {
    std::int32_t nr = 0;
    std::string name;
    last_module(sys, s, v, nr, name);
    // The test on siste_pos keeps an empty range, reported as number 0 with a blank name, from
    // matching a line that holds just that. Both names are trimmed, so the padded 20 characters
    // can equal the shorter text of a file.
    if (v.siste_pos >= 1 && nr == nummer && upper_trimmed(name) == wanted) {
      // The pointer leads into the valg vector and goes stale when that vector grows, is replaced
      // by LagStandardVassdrag or is cleared by FrigiVassdragsvalg.
      found = &v;
      return false;
    }
    return true;
  });
  return found;
}

// Writes the lines made by `write` to `name` under a temporary name on
// `unit`, closes it and renames it over the old file. Returns 0, or 1 after
// " Feil ved }pning av filen " with the first 23 characters of the name
// (nothing left behind).
int write_copy(int unit, const std::string& name, const std::function<int(int)>& write) {
  const std::string temp = name + ".tmp";
  int status = opeseq(unit, temp, "REPLACE", "WRITE");
  if (status == 0) status = write(unit);
  if (status == 0) flush_unit(unit);
  // The close also runs after a failed open or write, then with DELETE. The remove further down
  // covers a temporary file that was kept but could not be closed or renamed.
  const int closed = close_unit(unit, status == 0 ? std::string_view("KEEP") : std::string_view("DELETE"));
  if (status == 0 && closed == 0) {
    std::error_code ec;
    // The error_code form reports a failed rename instead of throwing, so control falls through to
    // the clean-up and the message.
    std::filesystem::rename(os_name(temp), os_name(name), ec);
    if (!ec) return 0;
  }
  std::error_code ignored;
  std::filesystem::remove(os_name(temp), ignored);
  say("");
  say("");
  say(" Feil ved }pning av filen " + fixed_width(name, 23));
  return 1;
}

// The share x 100 in F7.3 with the configured decimal sign.
std::string share_field(float share, char decimal) {
  // A share of 0.25 becomes " 25.000", or " 25,000" with a decimal comma; a full share, "100.000",
  // fills the seven positions exactly.
  std::string f = format_f(static_cast<double>(share) * 100.0, 7, 3);
  if (decimal != '.') std::replace(f.begin(), f.end(), '.', decimal);
  return f;
}

}  // namespace

// Replaces the watercourse list of each selected sub-area by one built from its groups. Groups
// follow each other without gaps in both modules and plants: group sizes 3 and 2 give positions
// 1..3 and 4..5. A group without an owned module gets no watercourse, so v.gruppe can skip
// numbers.
int LagStandardVassdrag(Delomraadesystem& sys) {
  if (!selected_valid(sys)) return 1;
  std::int32_t groups = 0;
  for (std::int32_t i = 1; i <= sys.antall_valgte; ++i) groups += std::max(sys.antall_grupper(sys.valgte(i)), 0);
  // The group tables are indexed by one running number over the selected sub-areas, so the total
  // has to fit before g is used. Sub-areas with 2 and 3 groups need 5 entries, the second starting
  // at g = 3.
  if (groups > 0 && (!sys.gruppe_moduler.has_storage() || !sys.gruppe_verk.has_storage() ||
                     groups > sys.gruppe_moduler.upper(1) || groups > sys.gruppe_verk.upper(1))) {
    say(" For korte gruppetabeller for delomr}dene");
    return 1;
  }
  std::int32_t g = 0;
  for (std::int32_t i = 1; i <= sys.antall_valgte; ++i) {
    const std::int32_t s = sys.valgte(i);
    const std::int32_t P = sys.verk(s);
    std::vector<Vassdragsvalg> made;
    std::int32_t last_pos = 0;
    std::int32_t last_plant = 0;
    for (std::int32_t k = 1; k <= sys.antall_grupper(s); ++k) {
      // g and the running ends also advance for a group that is skipped below; without that, the
      // positions of the groups after it would shift.
      ++g;
      const std::int32_t first = last_pos + 1;
      last_pos += sys.gruppe_moduler(g);
      const std::int32_t first_plant = last_plant + 1;
      last_plant += sys.gruppe_verk(g);
      std::int32_t L = 0;
      // Searches backwards for the last owned module, leaving out unowned ones at the end of the
      // group: positions 4..8 with 4 and 6 owned give L = 6. The min keeps p inside the sub-area.
      for (std::int32_t p = std::min(last_pos, sys.moduler(s)); p >= first; --p) {
        if (sys.eid(s, p)) {
          L = p;
          break;
        }
      }
      if (L == 0) continue;
      std::int32_t fv = P + 1;
      std::int32_t sv = 0;
      // The call can raise L, so siste_pos and likt_start are set after it. A group without plants
      // comes back with the empty range P + 1..0 and L unchanged.
      UtvidVerksomraade(sys, s, first_plant, last_plant, L, fv, sv);
      Vassdragsvalg& v = made.emplace_back();
      v.gruppe = k;
      v.forste_pos = first;
      v.siste_pos = L;
      v.forste_verk = fv;
      v.siste_verk = sv;
      v.kutt_korttid = to_logical(true);
      v.indvv = to_logical(true);
      v.kutt = to_logical(true);
      // The array is indexed by module position, not from 1: first = 4 and L = 6 give the bounds
      // 4..6.
      v.likt_start.allocate({first}, {std::max(L - first + 1, 0)});
    }
    sys.omr(s).valg = std::move(made);
  }
  return 0;
}

// Writes the columns in the order in which LesVassdragslinje and LesVassdragsmoduler take them.
// The line with the watercourse name carries fixed defaults, not the settings of the record; the
// module lines carry the system's current values.
int SkrivOpprVassdragsfil(int unit, std::string_view navn, const Delomraadesystem& sys) {
  char decimal = '.';
  char c = ';';
  DesimalOgKolonnetegn(decimal, c);
  const std::string sep(1, c);
  const std::string name = "Oppr_" + std::string(trimmed(navn));
  if (!selected_valid(sys)) {
    say("");
    say("");
    say(" Feil ved }pning av filen " + fixed_width(name, 23));
    return 1;
  }
  return write_copy(unit, name, [&](int u) {
    int status = 0;
    // After the first failed write the remaining calls do nothing, so write_copy receives that
    // status and discards the temporary file.
    auto put = [&](const std::string& line) {
      if (status == 0) status = write_line(u, line);
    };
    each_selected(sys, [&](std::int32_t s, const Vassdragsvalg& v) {
      std::int32_t nr = 0;
      std::string last_name;
      last_module(sys, s, v, nr, last_name);
      // A hex escape swallows every hex digit after it. \xF8 can stand directly before y, but
      // before a letter from a to f the literal would have to be split.
      put("# Navn vassdrag" + sep + "beregning av indvv" + sep + "beregning av kutt" + sep +
          "type beregning (TAVO)" + sep + "ekstra min/max kutt" + sep + "ekstra min/max kutt fra indvv-beregn" +
          sep + "# kutt utover default" + sep + "# iterasjoner fallh\xF8ydekorr" + sep +
          "konvergenskriterium for fallh\xF8ydekorr" + sep + "toleranse kuttinkonsistens" + sep);
      put(last_name + sep + "1" + sep + "1" + sep + "KUTT" + sep + "INGEN" + sep + "INGEN" + sep + "0" + sep + "0" +
          sep + "1e-2" + sep + "1e-6");
      put("# Modulnummer" + sep + "navn p\xE5 modul" + sep + "eierandel" + sep +
          "1 dersom likt startmagasin 0 ellers" + sep + "bruk modul (1/0)" + sep +
          "inkluder i fallh\xF8ydekorr (1/0)" + sep);
      for (std::int32_t p = v.forste_pos; p <= v.siste_pos; ++p) {
        const std::int32_t g = sys.global(s, p);
        const bool same = v.likt_start.has_storage() && p >= v.likt_start.lower(1) &&
                          p <= v.likt_start.upper(1) && from_logical(v.likt_start(p));
        // The line ends without factor lists, which LesVassdragsmoduler accepts as a module with
        // no pairs.
        put(format_i(sys.modulnr(g), 5) + sep + fixed_width(sys.modulnavn(g), 12) + sep +
            share_field(sys.eierandel(g), decimal) + sep + (same ? "1" : "0") + sep + format_i(sys.bruk(g), 1) +
            sep + format_i(sys.fallkorr(g), 1) + sep);
      }
      // This 0 ends the module lines of one watercourse; the one written after the walk ends the
      // file.
      put("0" + sep);
      return status == 0;
    });
    put("0" + sep);
    return status;
  });
}

// Every selected watercourse gets the standard week first, so one the file does not list keeps it.
// storste starts at standard and never falls below it. With standard 15 and limits 10..20, week 17
// gives storste 17 and endret true, while week 25 is replaced by 15.
int LesVassdragssluttuker(std::int32_t& storste, std::int32_t laveste, std::int32_t standard,
                          std::int32_t hoyeste, bool& endret, bool les_fil, Delomraadesystem& sys,
                          std::int32_t egen, std::int32_t master) {
  storste = standard;
  endret = false;
  each_selected(sys, [&](std::int32_t, Vassdragsvalg& v) {
    v.sluttuke = standard;
    return true;
  });
  if (!les_fil) return 0;
  const bool is_master = egen == master;
  const int unit = FREE_UNIT();
  if (opeseq(unit, kEndWeekFile, "OLD", "READ") != 0) {
    // A missing file is not a failure. A caller whose egen differs from master goes on silently
    // with the standard weeks; the one where they are equal reports it and writes the copy.
    if (!is_master) return 0;
    say("");
    say("");
    say(" Filen: " + fixed_width(kEndWeekFile, 22) + " finnes ikke.");
    say(" Sluttuke leses fra ID-KVILD.ADM og skrives til: " + std::string(kEndWeekCopy));
    char decimal = '.';
    char c = ';';
    DesimalOgKolonnetegn(decimal, c);
    const std::string sep(1, c);
    return write_copy(unit, std::string(kEndWeekCopy), [&](int u) {
      int status = 0;
      each_selected(sys, [&](std::int32_t s, Vassdragsvalg& v) {
        std::int32_t nr = 0;
        std::string name;
        last_module(sys, s, v, nr, name);
        status = write_line(u, format_i(nr, 8) + sep + name + sep + format_i(v.sluttuke, 6) + sep);
        return status == 0;
      });
      return status;
    });
  }
  std::string line;
  for (;;) {
    int eof = 0;
    TOKEN_READ_LINE(unit, line, eof);
    if (eof != 0) break;
    int flag = 0;
    const std::int32_t h = TOKEN_NEXT_INT(line, &flag);
    std::string n;
    int len = 0;
    TOKEN_NEXT_TEXT(line, n, len);
    const std::int32_t w = TOKEN_NEXT_INT(line, &flag);
    Vassdragsvalg* v = find_by_last_module(sys, h, n);
    if (v == nullptr) {
      say(" Finner ikke vassdraget: " + format_i(h, 6) + " " + fixed_width(n, 20));
      // A line that matches no watercourse is reported, whether master or not, and the reading
      // goes on with the next.
      continue;
    }
    if (w >= laveste && w <= hoyeste) {
      v->sluttuke = w;
    } else {
      if (is_master) {
        say(" Sluttuke for beregning i sesongmodell for vassdrag " + fixed_width(n, 20) + " for h|y, settes til:" +
            format_i(standard, 5));
        say("");
        say("");
      }
      v->sluttuke = standard;
    }
    storste = std::max(storste, v->sluttuke);
    if (v->sluttuke != standard) endret = true;
  }
  (void)close_unit(unit);
  if (is_master) {
    say("");
    say("");
    say(" Filen " + fixed_width(kEndWeekFile, 22) + " er innlest og brukt");
  }
  return 0;
}

// Stores uke as given, without the limits LesVassdragssluttuker applies and without touching its
// storste and endret. Returns null, with funnet false, when nothing matches.
Vassdragsvalg* SettSluttukeForVassdrag(Delomraadesystem& sys, std::int32_t nummer, std::string_view navn,
                                       std::int32_t uke, bool& funnet) {
  Vassdragsvalg* v = find_by_last_module(sys, nummer, navn);
  funnet = v != nullptr;
  if (v != nullptr) v->sluttuke = uke;
  return v;
}

// The counts are derived from inclusive ranges and must be renewed when a range changes. The max
// turns the empty plant range P + 1..0 into 0; with P = 4 the difference alone would be 0 - 5 + 1
// = -4.
void TellVassdragsmoduler(Delomraadesystem& sys) {
  for (Delomraade& d : sys.delomr) {
    for (Vassdragsvalg& v : d.valg) {
      v.antall_moduler = std::max(v.siste_pos - v.forste_pos + 1, 0);
      v.antall_verk = std::max(v.siste_verk - v.forste_verk + 1, 0);
    }
  }
}

// An unowned module inside a range gets likt_start set whatever the selection file said, and owned
// ones keep their value. The records and their likt_start arrays must therefore exist first.
void MerkUeideModuler(Delomraadesystem& sys) {
  for (std::int32_t s = 1; s <= static_cast<std::int32_t>(sys.delomr.size()); ++s) {
    for (Vassdragsvalg& v : sys.omr(s).valg) {
      for (std::int32_t p = v.forste_pos; p <= v.siste_pos; ++p) {
        if (!sys.eid(s, p) && v.likt_start.has_storage() && p >= v.likt_start.lower(1) &&
            p <= v.likt_start.upper(1)) {
          v.likt_start(p) = to_logical(true);
        }
      }
    }
  }
}

// Can switch beregn off for a sub-area but never on. A sub-area without watercourses is switched
// off as well, since any_of over an empty list is false.
void OppdaterIndvvFlagg(Delomraadesystem& sys) {
  for (std::int32_t s = 1; s <= static_cast<std::int32_t>(sys.delomr.size()); ++s) {
    if (!sys.beregn.has_storage() || s > sys.beregn.upper(1) || !from_logical(sys.beregn(s))) continue;
    const auto& valg = sys.omr(s).valg;
    const bool any = std::any_of(valg.begin(), valg.end(), [](const Vassdragsvalg& v) { return from_logical(v.indvv); });
    sys.beregn(s) = to_logical(any);
  }
}

void FrigiVassdragsvalg(Delomraadesystem& sys) {
  for (Delomraade& d : sys.delomr) {
    // clear destroys the records but keeps the capacity, which shrink_to_fit then asks the library
    // to release.
    d.valg.clear();
    d.valg.shrink_to_fit();
  }
}

}  // namespace vardolin
