// Watercourse reservoirs from detsimres.h5, accumulated watercourse values,
// and the upstream and discharge-in lists.
#include "watervalues/coursevalues/course_values.hpp"

#include "results/detsim/detsim_layout.hpp"
#include "results/detsim/detsim_readers.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "watervalues/reservoirs/reservoir_readers.hpp"

#include <algorithm>
#include <string>

namespace vardolin {
namespace {

// An entry of exactly 0.01 passes, since the tests below use kLevel <= entry.
constexpr float kLevel = 0.01F;
constexpr float kOwnedShare = 0.001F;

void say(std::string_view text) { (void)write_line(6, text); }

// A check message between two empty lines before and two after.
void message(std::string_view text) {
  say("");
  say("");
  say(text);
  say("");
  say("");
}

// Shared by three checks: the two week checks return before the year check is reached, so they
// print this line as well when the years differ too.
void message_years() {
  message("Det er ikke overenstemmelse mellom antall simulerings}r for beregning og p} DETSIMRES.SIMT");
}

// The range test must come first, because sys.omr(s) is looked up with s. Listed numbers outside
// the system, and sub-areas without selected watercourses, are thereby skipped and do not fail the
// call.
bool has_courses(const Delomraadesystem& sys, std::int32_t s) {
  return s >= 1 && s <= static_cast<std::int32_t>(sys.delomr.size()) && !sys.omr(s).valg.empty();
}

}  // namespace

int LesVassdragsmagasiner(const Magasinlesing& in, const Delomraadesystem& sys, PArray<float, 2>& start,
                          PArray<float, 2>& end, PArray<float, 4>& weekly) {
  const PArray<std::int32_t, 1>* first = in.first_file_module;
  if (first == nullptr || !first->has_storage()) return 1;
  // Tested for all listed sub-areas before the first read, so that the later lookups (*first)(s)
  // stay inside the table and a return here leaves the outputs as they were.
  for (std::int32_t s : in.subareas)
    if (has_courses(sys, s) && (s < first->lower(1) || s > first->upper(1))) return 1;

  // 1. The description of detsimres.h5.
  detsimres_reader_state().kind = kDetsimSlotSimt;
  DetsimresDescriptionRead d;
  const int read = detsimres_read_description("SIMT", d);
  if (read != 0) return read;
  // The caller's year count, not the file's NSIM. The two are compared in step 5, after start and
  // end have been read with Y, so a failed check can return 1 with those two arrays already
  // filled.
  const std::int32_t Y = in.years;

  // 2. Start reservoirs when the file starts before the season.
  if (d.JSTART < in.season_start) {
    // The week before the season: with a file from week 1 and a season from week 14, week 13 is
    // read. When the file starts in the season's first week there is no such week, and start keeps
    // the caller's values.
    const int st = detsimres_reservoir_week(1, in.file_modules, 1, Y, start, in.season_start - 1);
    if (st != 0) return st;
  }

  // 3. End reservoirs of every watercourse at its end week.
  for (std::int32_t s : in.subareas) {
    if (!has_courses(sys, s)) continue;
    const std::int32_t base = (*first)(s);
    for (const Vassdragsvalg& v : sys.omr(s).valg) {
      if (v.siste_pos < v.forste_pos) continue;
      // Position p lies at file module base + p - 1: base 11 and positions 3..5 give modules
      // 13..15.
      const int st = detsimres_reservoir_week(base + v.forste_pos - 1, base + v.siste_pos - 1, 1, Y, end, v.sluttuke);
      if (st != 0) return st;
    }
  }

  // 4-5. The checks against the season.
  std::vector<std::int32_t> areas;
  for (std::int32_t a = 1; a <= d.IVERK.size(); ++a) areas.push_back(d.IVERK(a));
  if (d.SERIE) {
    message("Resultater p} DETSIMRES.SIMT beregnet for serie-simulering. Beregning avsluttes");
    return 1;
  }
  // Equal weeks pass. The checks run in a fixed order and the first failing one returns, so later
  // faults stay unreported, apart from the year line.
  if (in.season_start < d.JSTART) {
    message("Startuke p} resultatfil er h|yere enn startuke for sesong");
    if (Y != d.NSIM) message_years();
    return 1;
  }
  if (d.JSLUTT < in.season_start) {
    message("Sluttuke p} resultatfil er lavere enn startuke for sesong");
    if (Y != d.NSIM) message_years();
    return 1;
  }
  if (Y != d.NSIM) {
    message_years();
    return 1;
  }
  // A search_count above the list length is cut to that length, and a negative one counts as 0.
  // With 0 nothing is searched, and the first sub-area with watercourses fails the check.
  const std::size_t searched = std::min(areas.size(), static_cast<std::size_t>(std::max<std::int32_t>(in.search_count, 0)));
  for (std::int32_t s : in.subareas) {
    if (!has_courses(sys, s)) continue;
    if (std::find(areas.begin(), areas.begin() + static_cast<std::ptrdiff_t>(searched), s) ==
        areas.begin() + static_cast<std::ptrdiff_t>(searched)) {
      // The literal is split after \xE5 because a hex escape takes all hex digits that follow; "d"
      // and "e" would otherwise become part of it.
      message("Ikke lagret detaljresultater for delomr\xE5" "de" + format_i(s, 4));
      return 1;
    }
  }

  // 6. The distinct end weeks; I is the last one collected.
  std::vector<std::int32_t> weeks;
  for (std::int32_t s : in.subareas)
    if (has_courses(sys, s))
      for (const Vassdragsvalg& v : sys.omr(s).valg)
        if (std::find(weeks.begin(), weeks.end(), v.sluttuke) == weeks.end()) weeks.push_back(v.sluttuke);
  if (weeks.empty()) return 0;
  const std::int32_t I = weeks.back();
  if (d.JSLUTT < I) {
    message("Sluttuke p} resultatfil er lavere enn sluttuke for sesong");
    return 1;
  }

  // 7. The weekly contents of the weeks t..I.
  const std::int32_t t = in.first_week;
  // With no week in t..I this is a success that leaves weekly unchanged; it also keeps the
  // allocation below from getting an upper week under its lower one.
  if (I < t) return 0;
  PArray<float, 3> work;
  // The week dimension is indexed by the week number itself, from t. The max calls keep at least
  // one element for modules and years when a count is 0.
  work.allocate_bounds({1, t, 1}, {std::max<std::int32_t>(in.file_modules, 1), I, std::max<std::int32_t>(Y, 1)});
  const int st = detsimres_reservoir_weeks(1, in.file_modules, t, I, 1, Y, work);
  if (st != 0) return st;
  for (std::int32_t s : in.subareas) {
    if (!has_courses(sys, s)) continue;
    const std::int32_t base = (*first)(s);
    for (const Vassdragsvalg& v : sys.omr(s).valg)
      for (std::int32_t y = 1; y <= Y; ++y)
        for (std::int32_t w = t; w <= I; ++w)
          for (std::int32_t p = v.forste_pos; p <= v.siste_pos; ++p) {
            // m indexes the file's modules, while weekly is indexed by the position p within the
            // sub-area.
            const std::int32_t m = base + p - 1;
            if (m < 1 || m > in.file_modules) continue;
            // Elements that the caller's weekly has no room for are skipped without a message, so
            // its bounds decide which weeks and positions are kept.
            if (p < weekly.lower(1) || p > weekly.upper(1) || w < weekly.lower(2) || w > weekly.upper(2) ||
                y > weekly.upper(3) || s < weekly.lower(4) || s > weekly.upper(4))
              continue;
            weekly(p, w, y, s) = work(m, w, y);
          }
  }
  return 0;
}

void BeregnVassdragsverdier(Delomraadesystem& sys, bool share, std::span<const PArray<float, 1>> first,
                            const PArray<float, 1>& second) {
  PArray<float, 1>& V = sys.akk_verdi;
  // Indices outside V count as 0, so a link to such a module subtracts and adds nothing.
  auto value = [&](std::int32_t g) { return g >= V.lower(1) && g <= V.upper(1) ? V(g) : 0.0F; };
  for (std::int32_t s = 1; s <= static_cast<std::int32_t>(sys.delomr.size()); ++s) {
    Delomraade& omr = sys.omr(s);
    // Global index = off + position: a first module of 41 gives off 40, and position 3 is module
    // 43.
    const std::int32_t off = sys.forste_modul(s) - 1;
    const std::int32_t n = omr.nedstrom.has_storage() ? omr.nedstrom.extent(1) : 0;
    std::vector<float> w(static_cast<std::size_t>(n) + 1, 0.0F);  // own values by position
    for (const Vassdragsvalg& v : omr.valg) {
      const std::int32_t a = std::max<std::int32_t>(v.forste_pos, 1), b = std::min(v.siste_pos, n);
      if (b < a) continue;
      for (std::int32_t p = b; p >= a; --p) {
        // Uses the links before they are cut below. With b = 5, link 5 -> 7, V(5) = 9 and V(7) =
        // 4, w(5) is 5; after the cut the chain ends at 5 and V(5) becomes 5, free of what lies
        // outside. Cutting first would leave 9.
        const std::int32_t d = omr.nedstrom(p, 1);
        w[static_cast<std::size_t>(p)] = d >= 2 ? value(off + p) - value(off + d) : value(off + p);
      }
      // All three link kinds are cut, and the change stays in sys: lists built from the link table
      // afterwards lack these links.
      for (std::int32_t c = 1; c <= 3; ++c)
        for (std::int32_t p = a; p <= b; ++p)
          if (omr.nedstrom(p, c) > b) omr.nedstrom(p, c) = 0;
      if (share)
        for (std::int32_t p = a; p <= b; ++p) {
          const float e = sys.eierandel(off + p);
          if (e <= kOwnedShare) w[static_cast<std::size_t>(p)] *= e;
        }
      // Sums down the discharge chain; a chain is never longer than the
      // sub-area, so a cycle ends there.
      for (std::int32_t p = a; p <= b; ++p) {
        float sum = w[static_cast<std::size_t>(p)];
        std::int32_t q = omr.nedstrom(p, 1);
        for (std::int32_t steps = 0; q >= 1 && q <= n && steps < n; ++steps) {
          if (q == p) break;
          sum += w[static_cast<std::size_t>(q)];
          q = omr.nedstrom(q, 1);
        }
        // The sums read w, not V, so overwriting V here does not disturb the positions still to
        // come.
        if (off + p >= V.lower(1) && off + p <= V.upper(1)) V(off + p) = sum;
      }
    }
    // Level values of the plants' rows 2 and 3.
    const std::int32_t plants = omr.verk.has_storage() ? omr.verk.extent(2) : 0;
    // A sub-area beyond the end of first has no list; its plants then go on to the bypass or spill
    // choice.
    const PArray<float, 1>* q1 = static_cast<std::size_t>(s) <= first.size() ? &first[static_cast<std::size_t>(s - 1)] : nullptr;
    for (std::int32_t k = 1; k <= plants; ++k)
      for (std::int32_t r = 2; r <= 3; ++r) {
        const std::int32_t q = omr.verk(r, k);
        float level = 0.0F;
        if (q >= 1 && q <= n) {
          // Reads the link table after the cut, so a receiver beyond the watercourse's end is 0 by
          // now and gives level 0.
          auto target = [&](std::int32_t c) {
            const std::int32_t to = omr.nedstrom(q, c);
            return to > 0 ? value(off + to) : 0.0F;
          };
          const bool own = q1 != nullptr && q1->has_storage() && q >= q1->lower(1) && q <= q1->upper(1) && kLevel <= (*q1)(q);
          const std::int32_t g = off + q;
          const bool bypass = second.has_storage() && g >= second.lower(1) && g <= second.upper(1) && kLevel <= second(g);
          // first is indexed by position, second by global index. With first(q) = 0 and second(g)
          // = 0.5 the level is V of the receiver in link column 2; with both below 0.01 it is that
          // of column 3.
          level = own ? value(g) : bypass ? target(2) : target(3);
        }
        if (omr.verk_niva.has_storage() && r <= omr.verk_niva.upper(1) && k <= omr.verk_niva.upper(2))
          omr.verk_niva(r, k) = level;
      }
  }
  // Points at a member of sys itself, so it holds while sys stays where it is.
  sys.akk_verdi_ref = &sys.akk_verdi;
}

// count, not the list's size, decides where the value goes: count 2 with list {5} gives {5, 0,
// value} and count 3, and a longer list loses its entries past count.
void LeggTilIndeks(std::int32_t value, std::int32_t& count, std::vector<std::int32_t>& list) {
  list.resize(static_cast<std::size_t>(std::max<std::int32_t>(count, 0)), 0);
  list.push_back(value);
  count = static_cast<std::int32_t>(list.size());
}

void ByggOppstromslister(Delomraadesystem& sys) {
  for (Delomraade& omr : sys.delomr) {
    const std::int32_t n = omr.nedstrom.has_storage() ? omr.nedstrom.extent(1) : 0;
    // Starts from empty lists, so a repeated call does not record positions twice.
    omr.oppstrom.assign(static_cast<std::size_t>(n), Oppstromsliste{});
    for (std::int32_t d = 1; d <= n; ++d) {
      const std::int32_t g = omr.nedstrom(d, 1);
      std::int32_t f = omr.nedstrom(d, 2);
      std::int32_t h = omr.nedstrom(d, 3);
      // The order matters: the bypass is cleared before the spill is compared with it. Links 4, 6,
      // 6 become 4, 6, 0, and 4, 4, 4 become 4, 0, 0, so a position appears once among its
      // receiver's three lists.
      if (f == g) f = 0;
      if (h == g) h = 0;
      if (h == f) h = 0;
      const std::array<std::int32_t, 3> links = {g, f, h};
      for (std::size_t kind = 0; kind < 3; ++kind) {
        const std::int32_t l = links[kind];
        if (l < 1 || l > n) continue;
        std::vector<std::int32_t>& list = omr.oppstrom[static_cast<std::size_t>(l - 1)].lister[kind];
        // Passing the list's own size makes LeggTilIndeks a plain append.
        auto count = static_cast<std::int32_t>(list.size());
        LeggTilIndeks(d, count, list);
      }
    }
  }
}

void ByggTilforselslister(std::int32_t lo, std::int32_t hi, std::vector<std::vector<std::int32_t>>& lists,
                          const Delomraadesystem& sys, std::int32_t s) {
  // Sized before sub-area s is checked, so the caller gets hi - lo + 1 lists even for an unknown
  // s; hi below lo gives none.
  lists.assign(static_cast<std::size_t>(std::max<std::int32_t>(hi - lo + 1, 0)), {});
  if (s < 1 || s > static_cast<std::int32_t>(sys.delomr.size())) return;
  const Delomraade& omr = sys.omr(s);
  const std::int32_t n = omr.nedstrom.has_storage() ? omr.nedstrom.extent(1) : 0;
  for (std::int32_t i = std::max<std::int32_t>(lo, 1); i <= std::min(hi, n); ++i) {
    const std::int32_t d = omr.nedstrom(i, 1);
    if (d < lo || d > hi || d <= 0) continue;
    // Shifted by lo: with lo = 3, a discharge from 4 to 5 puts 4 into lists[2].
    std::vector<std::int32_t>& list = lists[static_cast<std::size_t>(d - lo)];
    auto count = static_cast<std::int32_t>(list.size());
    LeggTilIndeks(i, count, list);
  }
}

}  // namespace vardolin
