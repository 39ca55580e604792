// Reader of the watercourse selection file: watercourse lines, module lines
// with their stepped factor pairs, matching the modules to a sub-area, the
// upstream extension, the plant range and the group of each watercourse.
#include "watervalues/selection/watercourses.hpp"

#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"
#include "util/tokens/tokens.hpp"

#include <algorithm>

namespace vardolin {

namespace {

// Turns a selection file into watercourse records and writes the shares and flags of its modules
// into the system's arrays. LesVassdragsfil handles one block at a time: watercourse line, module
// lines, match to a sub-area, plant range, group, new record and factor lists. The order matters,
// because FinnVassdragsmoduler sets the positions the later steps use and FinnVerksomraade may
// move the end of the range before the group is sought. Positions count from 1 within a sub-area.
// A failing step ends the reading with status 1, and records of earlier blocks stay in the system.
void say(std::string_view line) { (void)write_line(6, line); }

// Names are compared in this form on both sides, padded or cut to 20 characters and upper-cased,
// so trailing blanks and letter case do not matter.
std::string upper20(std::string_view text) {
  std::string s = fixed_width(text, 20);
  UPCASE(s);
  return s;
}

// For failures inside a block, where the watercourse name is already known; read_failure serves
// the line after a block, where it is not.
void error_path(std::string_view filnavn, std::string_view vassdrag) {
  say("");
  say("");
  say(" Feil ved lesing fra filen " + fixed_width(filnavn, 18));
  say(" Vassdrag: " + fixed_width(vassdrag, 20));
}

void read_failure(std::string_view filnavn) {
  say("");
  say("");
  say(" Feil ved lesing fra filen " + fixed_width(filnavn, 18));
}

// Looks at the first character alone, so a module number written as "012" would end the list,
// while a number with leading blanks does not.
bool first_is_zero(std::string_view line) { return !line.empty() && line.front() == '0'; }

// The position of the module with this number and (upper-cased, 20) name in
// sub-area s, 0 when none.
std::int32_t find_in(const Delomraadesystem& sys, std::int32_t s, std::int32_t nummer, const std::string& navn) {
  for (std::int32_t p = 1; p <= sys.moduler(s); ++p) {
    const std::int32_t g = sys.global(s, p);
    // navn must already be in upper20 form, as LesVassdragsmoduler stores it; only the system's
    // name is converted here.
    if (sys.modulnr(g) == nummer && upper20(sys.modulnavn(g)) == navn) return p;
  }
  return 0;
}

// Follows the upstream lists to their sources and returns the smallest source position. If 4 is
// fed by 2 and 3, 3 by 1, and 1 and 2 have no feeders, the result for 4 is min(2, 1) = 1. Modules
// passed on the way do not count themselves.
std::int32_t upstream(std::int32_t p, const Delomraadesystem& sys, std::int32_t s, std::int32_t depth) {
  const Delomraade& d = sys.omr(s);
  if (p < 1 || static_cast<std::size_t>(p) > d.oppstrom.size()) return p;
  const Oppstromsliste& u = d.oppstrom[static_cast<std::size_t>(p - 1)];
  if (u.tom()) return p;
  // One past the last position, so a branch that finds no source loses against any real position
  // in the min.
  std::int32_t best = sys.moduler(s) + 1;
  if (depth > sys.moduler(s)) return best;  // a cycle: no source found along it
  for (const auto& list : u.lister) {
    for (std::int32_t q : list) best = std::min(best, upstream(q, sys, s, depth + 1));
  }
  return best;
}

// Whether every selected sub-area is a sub-area of the system; the message
// names the first that is not.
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

}  // namespace

// Sets all module columns to the same length, so one index serves them all. bruk and fallkorr
// start at 1, the other numbers at 0.
void Vassdragsmoduler::alloker(std::int32_t e, std::int32_t maks_par) {
  const auto n = static_cast<std::size_t>(std::max(e, 0));
  nummer.assign(n, 0);
  navn.assign(n, std::string(20, ' '));
  likt_start.assign(n, 0);
  posisjon.assign(n, 0);
  andel.assign(n, 0.0f);
  bruk.assign(n, 1);
  fallkorr.assign(n, 1);
  par1.alloker(e, maks_par);
  par2.alloker(e, maks_par);
}

// Takes the columns strictly from left to right, so the order of the calls is the column order of
// the file. The name comes first, which gives LesVassdragsfil a name for its message when a later
// column is refused.
int LesVassdragslinje(std::string_view line, Vassdragslinje& vl) {
  vl = Vassdragslinje{};
  int len = 0;
  TOKEN_NEXT_TEXT(line, vl.navn, len);
  int flag = 0;
  vl.indvv = TOKEN_NEXT_INT(line, &flag);
  vl.kutt = TOKEN_NEXT_INT(line, &flag);
  const int type = TOKEN_NEXT_TEXT1000(line, "KUTT", "INDVV");
  const int ekstra = TOKEN_NEXT_TEXT1000(line, "EKSTRA", "INGEN");
  const int ses = TOKEN_NEXT_TEXT1000(line, "SES", "INGEN");
  int flag7 = 0;
  vl.ekstra_kutt = TOKEN_NEXT_INT(line, &flag7);
  int flag8 = 0;
  const int iter = TOKEN_NEXT_INT(line, &flag8);
  // A missing column (flag 2) gives 0 iterations; other values are limited, so 250 becomes 100 and
  // -3 becomes 0.
  vl.iterasjoner = flag8 == 2 ? 0 : std::clamp(iter, 0, 100);
  int flag9 = 0;
  const float konv = TOKEN_NEXT_REAL(line, &flag9);
  // The default applies when no number could be read. A negative number that was read becomes 0
  // instead, and the tolerance below follows the same rule.
  vl.konvergens = flag9 != 0 ? 0.0001f : std::max(konv, 0.0f);
  int flag10 = 0;
  const float tol = TOKEN_NEXT_REAL(line, &flag10);
  vl.toleranse = flag10 != 0 ? 0.000001 : std::max(static_cast<double>(tol), 0.0);
  vl.type_kutt = type == 1;
  vl.ekstra = ekstra == 1;
  vl.ekstra_ses = ses == 1;
  // The limited columns cannot fail here; the two switches must be exactly 0 or 1, and each
  // keyword column must hold one of its words.
  const bool ok = (vl.indvv == 0 || vl.indvv == 1) && (vl.kutt == 0 || vl.kutt == 1) && type >= 0 &&
                  ekstra >= 0 && ses >= 0 && vl.ekstra_kutt != -1;
  if (!ok) {
    say(" Feil ved angivelse av type beregning for vassdrag");
    return 1;
  }
  return 0;
}

// Success requires the closing 0 line; reaching the end of the file first is a failure. antall
// grows once a line has been read completely, so it never counts a half-filled slot.
int LesVassdragsmoduler(int unit, Vassdragsmoduler& mod, std::int32_t& antall) {
  antall = 0;
  std::string line;
  for (;;) {
    int eof = 0;
    TOKEN_READ_LINE(unit, line, eof);
    if (eof != 0) return 1;
    if (first_is_zero(line)) return 0;
    // Tested after the closing line, so a block that fills every slot is still accepted.
    if (antall >= mod.kapasitet()) return 1;  // more module lines than the sub-areas hold
    // k counts from 1 for the factor tables, i from 0 for the vectors; both mean the same module
    // line.
    const std::int32_t k = antall + 1;
    const auto i = static_cast<std::size_t>(k - 1);
    // A slot that held pairs of an earlier watercourse starts empty.
    for (std::int32_t p = 1; p <= mod.par1.maksimum(); ++p) {
      mod.par1.trinn(k, p) = 0;
      mod.par1.faktor(k, p) = 0.0f;
      mod.par2.trinn(k, p) = 0;
      mod.par2.faktor(k, p) = 0.0f;
    }
    int flag = 0;
    mod.nummer[i] = TOKEN_NEXT_INT(line, &flag);
    if (flag != 0) return 1;
    std::string name;
    int len = 0;
    TOKEN_NEXT_TEXT(line, name, len);
    mod.navn[i] = upper20(name);
    const float share = TOKEN_NEXT_REAL(line, &flag);
    if (flag != 0) return 1;
    // Percent becomes a fraction held within 0..1: 33.5 gives 0.335 and 120 gives 1.
    mod.andel[i] = std::clamp(share / 100.0f, 0.0f, 1.0f);
    const int same = TOKEN_NEXT_INT(line, &flag);
    if (flag != 0 || (same != 0 && same != 1)) return 1;
    mod.likt_start[i] = same;
    const int use = TOKEN_NEXT_INT(line, &flag);
    if (flag != 0 || (use != 0 && use != 1)) {
      say("");
      say("");
      say(" Feil ved lesing fra vassdragsfilen for modul nr. " + format_i(mod.nummer[i], 5));
      say(" Feil ved lesing av kolonne for angivelse om modul skal tas med eller ikke");
      return 1;
    }
    mod.bruk[i] = use;
    const int head = TOKEN_NEXT_INT(line, &flag);
    if (flag != 0) return 1;
    mod.fallkorr[i] = std::clamp(head, 0, 1);
    for (Faktorpartabell* table : {&mod.par1, &mod.par2}) {
      const int count = TOKEN_NEXT_INT(line, &flag);
      // Leaves the loop over the two tables but not the reading of the line, so the module is
      // still counted, with the pairs it has so far.
      if (flag == 2) break;  // no further list on the line
      if (flag != 0 || count < 0) return 1;
      if (LesFaktorpar(count, k, *table, line) != 0) return 1;
    }
    antall = k;
  }
}

std::int32_t OversteOppstroms(std::int32_t p, const Delomraadesystem& sys, std::int32_t s) {
  return upstream(p, sys, s, 0);
}

// The first module line decides the sub-area and the others must be found in that same one. antall
// must be at least 1, because slot 0 is read before any count is tested. On success the range
// covers every position between the outermost modules: 4, 7 and 5 give 4..7, including 6 although
// no line names it.
int FinnVassdragsmoduler(const Delomraadesystem& sys, std::int32_t antall, Vassdragsmoduler& mod, std::int32_t& s,
                         std::int32_t& forste, std::int32_t& siste) {
  std::int32_t found_s = 0;
  for (std::int32_t a = 1; a <= sys.antall_delomr && found_s == 0; ++a) {
    const std::int32_t p = find_in(sys, a, mod.nummer[0], mod.navn[0]);
    if (p > 0) {
      found_s = a;
      forste = p;
    }
  }
  if (found_s == 0) {
    say(" Feil i vassdragsbeskrivelsen p} filen");
    return 1;
  }
  s = found_s;
  siste = forste;
  for (std::int32_t k = 1; k <= antall; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    const std::int32_t p = find_in(sys, s, mod.nummer[i], mod.navn[i]);
    if (p == 0) {
      say(" Feil i vassdragsbeskrivelsen p} filen");
      return 1;
    }
    mod.posisjon[i] = p;
    forste = std::min(forste, p);
    siste = std::max(siste, p);
  }
  // One mark for each position of the range, indexed from forste: with 4..7 there are four marks
  // and position 5 uses index 1. A second hit means the same module was listed twice.
  std::vector<bool> seen(static_cast<std::size_t>(siste - forste + 1), false);
  for (std::int32_t k = 1; k <= antall; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    const auto at = static_cast<std::size_t>(mod.posisjon[i] - forste);
    if (seen[at]) {
      say(" Feil i vassdragsfilen, modul: " + format_i(mod.nummer[i], 6) + " " + fixed_width(mod.navn[i], 20) +
          " angitt flere ganger");
      return 1;
    }
    seen[at] = true;
  }
  std::int32_t top = forste;
  // Unlisted modules inside the range are followed upstream too, and the start moves to the
  // smallest source found. If 5 is fed from source 2, the range 4..7 becomes 2..7.
  for (std::int32_t p = forste; p <= siste; ++p) top = std::min(top, OversteOppstroms(p, sys, s));
  forste = top;
  return 0;
}

// Works on plants f..l and repeats until L stops growing, since a larger L can bring in a plant an
// earlier pass left out. Take L = 5, no ownership, plant 1 with r2 = 8 and r3 = 7, plant 2 with 4
// and 7. The first pass skips plant 1, and plant 2 raises L to 7; the second takes plant 1 and
// raises L to 8; the third changes nothing, leaving plants 1..2.
void UtvidVerksomraade(const Delomraadesystem& sys, std::int32_t s, std::int32_t f, std::int32_t l, std::int32_t& L,
                       std::int32_t& forste_verk, std::int32_t& siste_verk) {
  const std::int32_t P = sys.verk(s);
  if (f > l) {
    forste_verk = P + 1;
    siste_verk = 0;
    return;
  }
  const Delomraade& d = sys.omr(s);
  std::int32_t m = P + 1;
  std::int32_t M = 0;
  bool changed = true;
  while (changed) {
    changed = false;
    for (std::int32_t k = f; k <= l; ++k) {
      const std::int32_t r2 = d.verk(2, k);
      const std::int32_t r3 = d.verk(3, k);
      // An owned plant is always included and pulls L up to both its positions. The share is
      // looked up by system-wide plant number, hence the offset from the local k.
      if (sys.verk_eierandel(sys.forste_verk(s) + k - 1) > 0.001f) {
        m = std::min(m, k);
        M = std::max(M, k);
        if (r2 > L) {
          L = r2;
          changed = true;
        }
        if (r3 > L) {
          L = r3;
          changed = true;
        }
      }
      // A plant that is not owned counts when at least one of r2 and r3 lies within L, and L then
      // grows to cover the other. With both beyond L it waits for a later pass.
      if (r2 > L && r3 <= L) {
        m = std::min(m, k);
        M = std::max(M, k);
        L = r2;
        changed = true;
      } else if (r2 <= L) {
        m = std::min(m, k);
        M = std::max(M, k);
        if (r3 > L) {
          L = r3;
          changed = true;
        }
      }
    }
  }
  forste_verk = m;
  siste_verk = M;
}

// Starts from the plants whose r1 lies in the module range, then lets UtvidVerksomraade settle the
// plant range and perhaps raise siste. Without such a plant, as for an empty module range, the
// result is P + 1..0 and siste stays.
void FinnVerksomraade(const Delomraadesystem& sys, std::int32_t s, std::int32_t forste, std::int32_t& siste,
                      std::int32_t& forste_verk, std::int32_t& siste_verk) {
  const std::int32_t P = sys.verk(s);
  std::int32_t f = P + 1;
  std::int32_t l = 0;
  const Delomraade& d = sys.omr(s);
  for (std::int32_t k = 1; k <= P; ++k) {
    const std::int32_t r1 = d.verk(1, k);
    if (r1 >= forste && r1 <= siste) {
      f = std::min(f, k);
      l = std::max(l, k);
    }
  }
  forste_verk = f;
  siste_verk = l;
  if (f <= l) UtvidVerksomraade(sys, s, f, l, siste, forste_verk, siste_verk);
}

// Finds the group that starts no later than the watercourse and has an owned module at or after
// its last position. With groups of 4 and 3 modules, range 5..6 and module 7 owned, group 1 ends
// at 4 and fails, and group 2 (5..7) is returned.
std::int32_t FinnVassdragsgruppe(const Delomraadesystem& sys, std::int32_t s, std::int32_t forste,
                                 std::int32_t siste) {
  std::int32_t g = 0;
  std::int32_t k = 0;
  for (std::int32_t i = 1; i <= sys.antall_valgte; ++i) {
    const std::int32_t a = sys.valgte(i);
    std::int32_t last = 0;
    for (k = 1; k <= sys.antall_grupper(a); ++k) {
      // The group table runs over the selected sub-areas in order, so g must also count the groups
      // of sub-areas other than s.
      ++g;
      if (g > sys.gruppe_moduler.upper(1)) return k;  // group table shorter than the groups
      const std::int32_t first = last + 1;
      last = last + sys.gruppe_moduler(g);
      if (a != s || first > forste) continue;
      for (std::int32_t p = std::min(last, sys.moduler(a)); p >= std::max(first, siste); --p) {
        if (sys.eid(a, p)) return k;
      }
    }
  }
  return k == 0 ? 1 : k;
}

// Adds the record and copies the module columns into the system. Shares and flags are stored per
// module, not per watercourse, so a later block naming the same module overwrites them. The
// returned reference is valid until the sub-area's list next grows.
Vassdragsvalg& LeggTilVassdragsvalg(Delomraadesystem& sys, std::int32_t s, const Vassdragslinje& vl,
                                    std::int32_t gruppe, std::int32_t forste, std::int32_t siste,
                                    std::int32_t forste_verk, std::int32_t siste_verk, const Vassdragsmoduler& mod,
                                    std::int32_t antall) {
  Delomraade& d = sys.omr(s);
  Vassdragsvalg& v = d.valg.emplace_back();
  v.gruppe = gruppe;
  v.forste_pos = forste;
  v.siste_pos = siste;
  v.forste_verk = forste_verk;
  v.siste_verk = siste_verk;
  v.kutt_korttid = to_logical(vl.type_kutt);
  v.indvv = to_logical(vl.indvv == 1);
  v.kutt = to_logical(vl.kutt == 1);
  v.ekstra = to_logical(vl.ekstra);
  v.ekstra_ses = to_logical(vl.ekstra_ses);
  v.ekstra_kutt = vl.ekstra_kutt;
  v.iterasjoner = vl.iterasjoner;
  v.konvergens = vl.konvergens;
  v.toleranse = vl.toleranse;
  // Bounds are the module positions forste..siste, with no elements for an empty range.
  v.likt_start.allocate({forste}, {std::max(siste - forste + 1, 0)});
  for (std::int32_t k = 1; k <= antall; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    const std::int32_t p = mod.posisjon[i];
    if (p >= forste && p <= siste) v.likt_start(p) = to_logical(mod.likt_start[i] == 1);
    const std::int32_t g = sys.global(s, p);
    sys.eierandel(g) = mod.andel[i];
    sys.bruk(g) = mod.bruk[i];
    sys.fallkorr(g) = mod.fallkorr[i];
  }
  // An empty range has nothing to calculate, so both calculations are switched off whatever the
  // file asked for.
  if (siste < forste) {
    v.indvv = 0;
    v.kutt = 0;
  }
  return v;
}

// Reads blocks until a line starting with 0. The unit must already be open and is not closed here.
// An empty file returns 1 without a message, unlike a failure inside or after a block.
int LesVassdragsfil(int unit, std::string_view filnavn, Delomraadesystem& sys, std::int32_t maks_par,
                    Modulfaktorlister& lister) {
  if (!selected_valid(sys)) return 1;
  std::int32_t e = 0;
  // One set of slots, sized for the largest selected sub-area, is reused by every block; antall
  // tells how many slots belong to the current one.
  for (std::int32_t i = 1; i <= sys.antall_valgte; ++i) e = std::max(e, sys.moduler(sys.valgte(i)));
  Vassdragsmoduler mod;
  mod.alloker(e, maks_par);

  std::string line;
  int eof = 0;
  TOKEN_READ_LINE(unit, line, eof);
  if (eof != 0) return 1;
  // A block without module lines keeps the sub-area of the block before it
  // (the first selected sub-area for the first block) and an empty range.
  std::int32_t s = sys.antall_valgte >= 1 ? sys.valgte(1) : 0;
  while (!first_is_zero(line)) {
    Vassdragslinje vl;
    if (LesVassdragslinje(line, vl) != 0) {
      error_path(filnavn, vl.navn);
      return 1;
    }
    std::int32_t antall = 0;
    if (LesVassdragsmoduler(unit, mod, antall) != 0) {
      error_path(filnavn, vl.navn);
      return 1;
    }
    // 1..0 is the empty range that a block without module lines keeps through the steps below.
    std::int32_t forste = 1;
    std::int32_t siste = 0;
    if (antall >= 1) {
      if (FinnVassdragsmoduler(sys, antall, mod, s, forste, siste) != 0) {
        error_path(filnavn, vl.navn);
        return 1;
      }
    }
    if (s < 1) {  // an empty block and no sub-area to hold it
      error_path(filnavn, vl.navn);
      return 1;
    }
    std::int32_t forste_verk = 0;
    std::int32_t siste_verk = 0;
    // siste is passed by reference and may grow here, so the group search and the record must come
    // afterwards.
    FinnVerksomraade(sys, s, forste, siste, forste_verk, siste_verk);
    const std::int32_t gruppe = FinnVassdragsgruppe(sys, s, forste, siste);
    (void)LeggTilVassdragsvalg(sys, s, vl, gruppe, forste, siste, forste_verk, siste_verk, mod, antall);
    // Uses the positions of the current block, so it has to run before the next block overwrites
    // the slots.
    KobleFaktorlister(lister, antall, sys.forste_modul(s), mod.posisjon, mod.par1, mod.par2);
    TOKEN_READ_LINE(unit, line, eof);
    if (eof != 0) {
      read_failure(filnavn);
      return 1;
    }
  }
  return 0;
}

}  // namespace vardolin
