// The interval search of the price-dependent market: week marks from the
// objects' series, fuels and weekly profiles and from the contracts, and the
// category check, dispatched through the category table's entries.
#include "market/pricedep/intervals.hpp"

#include "market/fuel/fuel_price.hpp"
#include "util/calendar/calendar.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

namespace {

// Finds the weeks at which an area's market data change and returns them as interval ends.
// BeregnINTNR keeps one char per week in a vector M, marks week U first, and lets the objects and
// then the contracts add marks through the helpers. Marks are set but not cleared, so the order of
// the sources decides when the scan stops, not what a complete scan marks. A category code goes
// through kategori_entry to a table entry and from there to the rule that the switch carries out.
// NPRE and INTNR are written last, so an early return leaves them untouched.
constexpr float kProfilskift = 0.001F;

// Rules of the 17 entries of the category table, in entry order.
constexpr std::array<Intervallregel, 17> kRegler{
    Intervallregel::EgneSerier,   // 1
    Intervallregel::EgneSerier,   // 2
    Intervallregel::EgneSerier,   // 3
    Intervallregel::Tilbakekjop,  // 4
    Intervallregel::Avvist,       // 5
    Intervallregel::HverUke,      // 6
    Intervallregel::HverUke,      // 7
    Intervallregel::Ukeprofil,    // 8
    Intervallregel::Ukeprofil,    // 9
    Intervallregel::HverUke,      // 10
    Intervallregel::HverUke,      // 11
    Intervallregel::HverUke,      // 12
    Intervallregel::HverUke,      // 13
    Intervallregel::HverUke,      // 14
    Intervallregel::EgneSerier,   // 15: flood power
    Intervallregel::EgneSerier,   // 16: price steps of partial loads
    Intervallregel::EgneSerier,   // 17: rationing
};

// An end week past the horizon is moved to U and one below 1 is dropped: with U = 52, e = 60 sets
// M[51] and e = 0 sets nothing. M must hold at least U elements.
void mark(std::int32_t U, std::int32_t e, std::span<char> M) {
  const std::int32_t w = std::min(e, U);
  if (w >= 1) M[static_cast<std::size_t>(w - 1)] = 1;
}

void mark_series(std::int32_t U, const std::unique_ptr<Trinnserie>& s, std::span<char> M) {
  if (!s) return;
  // The count is the smaller of Antall and the stored weeks. A negative Antall is raised to 0
  // before the cast, since as an unsigned size it would become huge.
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(s->Antall, 0)), s->Sluttuker.size());
  for (std::size_t i = 0; i < n; ++i) mark(U, s->Sluttuker[i], M);
}

bool all_marked(std::int32_t U, std::span<const char> M) {
  std::int32_t n = 0;
  bool all = false;
  AlleUkerMerket(U, M, n, all);
  return all;
}

void mark_all(std::span<char> M) { std::fill(M.begin(), M.end(), char{1}); }

void blank_line() { console_write_line(""); }

void critical(std::string_view message) {
  console_write_line(list_line("CRITICAL ERROR:"));
  blank_line();
  console_write_line(list_line(message));
  blank_line();
}

void object_table(const Markedsobjekt& o) {
  console_write_line(list_line("  Power type - (PREF-trinn):"));
  console_write_line(list_line("  --------------------------"));
  console_write_line(list_line("  ID  | Category | Name"));
  console_write_line(list_line(o.Nummer, "|", o.KATNR, "| ", std::string(trimmed(o.Navn))));
}

void contract_table(const Avtale& a) {
  console_write_line(list_line("  Load - (FAST/dellast):"));
  console_write_line(list_line("  ----------------------"));
  console_write_line(list_line("  ID  | Category | Name"));
  console_write_line(list_line(a.Nummer, "|", a.Type, "| ", std::string(trimmed(a.Navn))));
}

void object_failure(std::string_view message, const Markedsobjekt& o) {
  critical(message);
  object_table(o);
  blank_line();
}

void profile_failure(std::string_view name) {
  console_write_line(list_line("CRITICAL ERROR:"));
  blank_line();
  console_write_line(list_line("  Failed to read, or wrongly formatted, profile file:"));
  console_write_line(list_line("    " + std::string(trimmed(name))));
  blank_line();
}

// The weekly profile `name` as P(1..U): 52 values a year, Yp years. Status
// 0; the lookup's status, or 1 for other counts, after the profile message.
int weekly_profile(const Profilfinner& finner, std::string_view name, std::int32_t U, std::int32_t Yp,
                   std::vector<float>& P) {
  std::int32_t kolonner = 52;
  std::int32_t deler = Yp;
  PArray<float, 2> verdier;
  PArray<std::int32_t, 1> etiketter;
  int status = finner ? finner(name, kolonner, deler, verdier, etiketter) : 1;
  if (status == 0 && (kolonner != 52 || deler != Yp || !verdier.has_storage() ||
                      verdier.extent(1) < 52 || verdier.extent(2) < Yp))
    status = 1;
  if (status != 0) {
    profile_failure(name);
    return status;
  }
  P.assign(static_cast<std::size_t>(U), 0.0F);
  // Week w becomes a column and a year: w = 53 reads (1, 2). Weeks past 52 x Yp keep the 0 from
  // the assign.
  for (std::int32_t w = 1; w <= U && w <= 52 * Yp; ++w)
    P[static_cast<std::size_t>(w - 1)] = verdier((w - 1) % 52 + 1, (w - 1) / 52 + 1);
  return 0;
}

// True when some type-3 contract lists the object among its derived objects.
bool made_from_flexible_contract(const Markedsobjekt& o, std::span<const Avtale> avtaler) {
  for (const Avtale& a : avtaler) {
    if (a.Type != 3) continue;
    const auto n =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(a.AntallAvledede, 0)), a.AvlededeObjekter.size());
    for (std::size_t i = 0; i < n; ++i)
      if (a.AvlededeObjekter[i] == o.Nummer) return true;
  }
  return false;
}

}  // namespace

Intervallregel intervallregel_for_entry(int entry) {
  // Entry 0, which kategori_entry gives for an unlisted code, ends here as Ukjent, so no separate
  // not-found test is needed before the switch.
  if (entry < 1 || entry > 17) return Intervallregel::Ukjent;
  return kRegler[static_cast<std::size_t>(entry - 1)];
}

int kategori_entry(const Kategoritabell& kategorier, std::int32_t katnr) {
  for (int e = 1; e <= 17; ++e)
    if (kategorier.kode(e) == katnr) return e;
  return 0;
}

// Counting stops at the first unmarked week: marks 1, 1, 0, 1 with U = 4 give antall = 2 and alle
// = false. For the total number of marks use TellMerkedeUker.
void AlleUkerMerket(std::int32_t U, std::span<const char> M, std::int32_t& antall, bool& alle) {
  antall = 0;
  const std::int32_t n = std::min<std::int32_t>(U, static_cast<std::int32_t>(M.size()));
  while (antall < n && M[static_cast<std::size_t>(antall)] != 0) ++antall;
  alle = antall == n;
}

void MerkProfilskift(std::int32_t U, std::span<const float> P, std::span<char> M) {
  // Stops at U - 1 since week U has no following week. A profile 1.0, 1.0, 1.2 marks week 2, the
  // last week before the change.
  for (std::int32_t w = 1; w < U; ++w)
    if (std::fabs(P[static_cast<std::size_t>(w - 1)] - P[static_cast<std::size_t>(w)]) >= kProfilskift)
      M[static_cast<std::size_t>(w - 1)] = 1;
}

void MerkAvtaleskift(std::int32_t U, std::span<const float> P, const Avtale& avtale, std::span<char> M) {
  if (U < 1) return;
  std::vector<float> V(static_cast<std::size_t>(U), 0.0F);
  const auto np =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(avtale.AntallPerioder, 0)), avtale.Perioder.size());
  for (std::size_t p = 0; p < np; ++p) {
    const Avtaleperiode& per = avtale.Perioder[p];
    // A period from week 50 to 10 is taken as weeks 1 to 10, and one from 50 to 60 with U = 52 as
    // 50 to 52, so a Volum of 90 then gives 30 a week.
    const std::int32_t fra = per.Startuke > per.Sluttuke ? 1 : std::min(per.Startuke, U);
    const std::int32_t til = std::min(per.Sluttuke, U);
    const std::int32_t uker = til - fra + 1;
    if (uker < 1) continue;  // no week to spread over
    const float v = per.Volum / static_cast<float>(uker);
    for (std::int32_t w = std::max(fra, 1); w <= til; ++w) V[static_cast<std::size_t>(w - 1)] = v;
  }
  float S = 0.0F;
  for (std::int32_t w = 1; w <= U; ++w) S += P[static_cast<std::size_t>(w - 1)];
  for (std::int32_t w = 1; w <= U; ++w) {
    float& v = V[static_cast<std::size_t>(w - 1)];
    // P x U / S has a mean of 1 over the U weeks, so an even volume keeps its total while the
    // profile shapes it. With P = 1, 1, 2, 0 and 10 in each week the result is 10, 10, 20, 0,
    // which marks weeks 2 and 3. A sum of 0 sets the weeks to 0 and avoids the division.
    v = (S != 0.0F) ? v * P[static_cast<std::size_t>(w - 1)] * static_cast<float>(U) / S : 0.0F;
  }
  for (std::int32_t w = 1; w < U; ++w)
    if (std::fabs(V[static_cast<std::size_t>(w - 1)] - V[static_cast<std::size_t>(w)]) >= kProfilskift)
      M[static_cast<std::size_t>(w - 1)] = 1;
}

void TellMerkedeUker(std::int32_t U, std::span<const char> M, std::int32_t& antall) {
  antall = 0;
  for (std::int32_t w = 1; w <= U && w <= static_cast<std::int32_t>(M.size()); ++w)
    if (M[static_cast<std::size_t>(w - 1)] != 0) ++antall;
}

int MerkObjektuker(std::int32_t U, const Brenselarkiv& brensel, const Markedsobjekt& objekt, std::span<char> M) {
  mark_series(U, objekt.Uketabell, M);
  mark_series(U, objekt.Mengde, M);
  // The fuel name decides the price source: with a name present, the object's own Pris steps are
  // not consulted.
  if (trimmed(objekt.Brenselnavn).empty()) {
    mark_series(U, objekt.Pris, M);
    return 0;
  }
  const auto plass = static_cast<std::size_t>(std::max(U, 0));
  std::vector<std::int32_t> E(plass, 0);
  std::vector<float> B(plass, 0.0F);
  std::vector<float> C(plass, 0.0F);
  std::int32_t n = 0;
  float K = 0.0F;
  const int status = BrenselprisSerie(U, brensel, objekt.Brenselnavn, n, E, B, C, K);
  if (status != 0) return status;
  for (std::int32_t i = 0; i < n; ++i) mark(U, E[static_cast<std::size_t>(i)], M);
  return 0;
}

int BeregnINTNR(const Intervallomraade& omraade, const Kategoritabell& kategorier, const Profilfinner& lastarkiv,
                const Brenselarkiv& brensel, std::int32_t& NPRE, PArray<std::int32_t, 1>& INTNR) {
  const std::int32_t U = omraade.U;
  if (U < 1) {
    console_write_line(list_line(" The area has no weeks for the price-dependent market: U =", U));
    return 1;
  }
  // The extra year lets weeks past 52 x Y find a profile value: with Y = 2, week 105 reads column
  // 1 of year 3.
  const std::int32_t Yp = omraade.Y + (iso_calendar() ? 1 : 0);
  std::vector<char> M(static_cast<std::size_t>(U), 0);
  // The shift functions compare a week with the next and so cannot mark week U. Setting it here
  // also makes NPRE at least 1.
  M[static_cast<std::size_t>(U - 1)] = 1;
  std::vector<float> P;

  bool done = false;
  for (const Markedsobjekt& o : omraade.objekter) {
    if (const int s = MerkObjektuker(U, brensel, o, M); s != 0) return s;
    // Tested before the category is looked up, so the object that completes the marks, and those
    // after it, do not reach the category switch.
    if (all_marked(U, M)) {
      done = true;
      break;
    }
    const int entry = kategori_entry(kategorier, o.KATNR);
    Intervallregel regel = intervallregel_for_entry(entry);
    // The exception turns a refused rule into EgneSerier before the switch. The object's series
    // are already marked above, so that case has nothing left to do.
    if (regel == Intervallregel::Avvist && o.KATNR == kategorier.ukemonster() &&
        made_from_flexible_contract(o, omraade.avtaler))
      regel = Intervallregel::EgneSerier;
    switch (regel) {
      case Intervallregel::EgneSerier:
        break;
      case Intervallregel::HverUke:
        mark_all(M);
        // The break below leaves only the switch; done carries the stop to the test after it,
        // which ends the object loop.
        done = true;
        break;
      case Intervallregel::Ukeprofil: {
        if (const int s = weekly_profile(lastarkiv, o.Ukeprofilnavn, U, Yp, P); s != 0) return s;
        MerkProfilskift(U, P, M);
        done = all_marked(U, M);
        break;
      }
      case Intervallregel::Tilbakekjop: {
        const Avtale* funnet = nullptr;
        for (const Avtale& a : omraade.avtaler)
          if (a.Nummer == o.Avtalenummer) {
            funnet = &a;
            break;
          }
        if (funnet == nullptr) {
          object_failure("  Repurchase power type not associated to any existing load.", o);
          return 1;
        }
        if (funnet->Type == 1) {
          if (const int s = weekly_profile(lastarkiv, funnet->Ukeprofilnavn, U, Yp, P); s != 0) return s;
          MerkAvtaleskift(U, P, *funnet, M);
          done = all_marked(U, M);
        } else if (funnet->Type == 6) {
          mark_all(M);
          done = true;
        } else {
          critical("  Repurchase power type associated to non-compatible load category.");
          object_table(o);
          blank_line();
          contract_table(*funnet);
          blank_line();
          return 1;
        }
        break;
      }
      case Intervallregel::Avvist:
        object_failure("  This power type category is no longer supported.", o);
        return 1;
      case Intervallregel::Ukjent:
        object_failure("  Unknow power type category.", o);
        return 1;
    }
    if (done) break;
  }

  // Contracts are scanned only while some week is still unmarked. With no objects in the area they
  // are the only source of marks besides week U.
  if (!done && !all_marked(U, M)) {
    for (const Avtale& a : omraade.avtaler) {
      if (a.Type == 6 || a.Type == 7) {
        mark_all(M);
        break;
      }
      if (a.Prisavhengig) {
        if (weekly_profile(lastarkiv, a.Ukeprofilnavn, U, Yp, P) != 0) return 1;
        MerkAvtaleskift(U, P, a, M);
        if (all_marked(U, M)) break;
      }
    }
  }

  std::int32_t antall = 0;
  TellMerkedeUker(U, M, antall);
  NPRE = antall;
  // Sized from the full count, which equals the number of writes below: marks at weeks 3, 7 and 10
  // with U = 10 give NPRE = 3 and INTNR = 3, 7, 10.
  INTNR.allocate_extents({NPRE});
  std::int32_t j = 0;
  for (std::int32_t w = 1; w <= U; ++w)
    if (M[static_cast<std::size_t>(w - 1)] != 0) INTNR(++j) = w;
  return 0;
}

}  // namespace vardolin
