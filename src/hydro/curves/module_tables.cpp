// Module tables prepared for the run: as-read copies, extension over the
// run period, calendar renumbering, look-ups and releases.
#include "hydro/curves/module_tables.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "util/calendar/calendar.hpp"

namespace vardolin {

namespace {

// One entry of an extended list: the old entry it copies (1-based) and the
// weeks added to its end week.
struct Copy {
  std::int32_t kilde;
  std::int32_t uker;
};

// The entries of a list of n entries with end weeks `slutt(i)` extended over
// P weeks, N being the cycle's last end week:
// - 1 <= N <= 52 (one 52-week cycle): Q = P / 52 copies of every entry,
//   copy j shifted by 52 j;
// - otherwise (a longer cycle) with O = max(N, 52), r = 1 when O is not a
//   multiple of 52, Q = r + (P - O + 1) / 52: all entries, then Q copies of
//   the trailing entries whose end week is at least O - 51 (the last year of
//   the cycle), copy k shifted by 52 k; with Q < 1, or with `behold_lang`
//   and N >= P, the list unchanged.
template <class EndWeek>
std::vector<Copy> extension_plan(std::int32_t n, EndWeek slutt, std::int32_t N, std::int32_t P, bool behold_lang) {
  std::vector<Copy> plan;
  if (N >= 1 && N <= 52) {
    const std::int32_t Q = P / 52;
    for (std::int32_t j = 0; j < Q; ++j)
      for (std::int32_t i = 1; i <= n; ++i) plan.push_back({i, 52 * j});
    return plan;
  }
  for (std::int32_t i = 1; i <= n; ++i) plan.push_back({i, 0});
  if (behold_lang && N >= P) return plan;
  const std::int32_t O = std::max(N, 52);
  const std::int32_t r = O % 52 != 0 ? 1 : 0;
  const std::int32_t Q = r + (P - O + 1) / 52;
  if (Q < 1) return plan;
  std::int32_t m = 0;
  for (std::int32_t i = n; i >= 1 && slutt(i) >= O - 51; --i) ++m;
  for (std::int32_t k = 1; k <= Q; ++k)
    for (std::int32_t i = n - m + 1; i <= n; ++i) plan.push_back({i, 52 * k});
  return plan;
}

// Renumbers the end weeks `slutt(1..n)` (cycle weeks, ascending) into
// calendar weeks: walking the years from the start of the data period, a
// year with an ISO week 53 puts its week 53 after cycle week 52, so an entry
// ending in cycle week 52 of that year ends in week 53 and all later weeks
// move on by one. Stops at week P or after the last entry.
template <class EndWeek>
void renumber_weeks(std::int32_t n, EndWeek slutt, std::int32_t P) {
  if (n < 1) return;
  const DateRecord& start = CAL_START();
  std::int32_t year = start[0] + (start[1] == 12 ? 1 : 0);
  std::int32_t l = 0;
  std::int32_t c = 0;
  std::int32_t k = 1;
  for (;; ++year) {
    const bool h = HAS_WEEK53(year);
    for (std::int32_t R = 1; R <= 52; ++R) {
      ++l;
      ++c;
      if (R == 52 && h) ++c;
      if (slutt(k) == l) {
        slutt(k) = c;
        ++k;
      }
      if (l >= P || k > n) return;
    }
  }
}

// The number of entries the table holds: its count cut to its lists.
std::int32_t entries_held(const Sluttuketabell& t) {
  const std::int64_t held = std::min(t.Uker.size(), t.Verdier.size());
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(t.AntPkt, 0, held));
}

// Whether the restriction table of a group is extended: reservoir tables for
// any kind code above 0, discharge and bypass tables only for week tables
// (kind 1; a gauge series has no table).
bool extended(const Restriksjonsgruppe& g, std::int32_t flagg) {
  return (g.type == 1 || g.type == 2) ? flagg > 0 : flagg == 1;
}

}  // namespace

void KlargjorVassdrag(Vassdrag& vassdrag, std::int32_t P, std::int32_t& antall_uker, std::int32_t& status) {
  LagreInnlesteTabeller(vassdrag, status);
  antall_uker = P;
  if (iso_calendar()) UtvidVassdragTabeller(vassdrag, P, status);
}

void UtvidVassdragTabeller(Vassdrag& vassdrag, std::int32_t P, std::int32_t& status) {
  const std::int32_t moduler = std::min<std::int32_t>(vassdrag.AntModuler, static_cast<std::int32_t>(vassdrag.Moduler.size()));
  for (std::int32_t i = 1; i <= moduler; ++i) {
    Vannkraftmodul& m = vassdrag.modul(i);
    if (er_sann(m.HarReferansekurve)) UtvidSluttuketabell(m.Referansekurve, P, status);
    for (const Restriksjonsgruppe& g : kRestriksjonsgrupper)
      if (extended(g, m.*g.flagg)) UtvidSluttuketabell(m.*g.kurve, P, status);
    UtvidModulPQKurver(m.AntPQKurver, m.PQKurver, P, status);
  }
  const std::int32_t pumper = std::min<std::int32_t>(vassdrag.AntPumper, static_cast<std::int32_t>(vassdrag.Pumper.size()));
  for (std::int32_t i = 1; i <= pumper; ++i) {
    Pumpe& p = vassdrag.pumpe(i);
    UtvidSluttuketabell(p.OvreKurve, P, status);
    UtvidSluttuketabell(p.NedreKurve, P, status);
  }
}

void LagreInnlesteTabeller(Vassdrag& vassdrag, std::int32_t& status) {
  const std::int32_t moduler = std::min<std::int32_t>(vassdrag.AntModuler, static_cast<std::int32_t>(vassdrag.Moduler.size()));
  for (std::int32_t i = 1; i <= moduler; ++i) {
    Vannkraftmodul& m = vassdrag.modul(i);
    if (er_sann(m.HarReferansekurve)) LagreInnlestUketabell(m.Referansekurve, status);
    for (const Restriksjonsgruppe& g : kRestriksjonsgrupper)
      if (m.*g.flagg > 0) LagreInnlestUketabell(m.*g.kurve, status);
    LagreInnlestePQKurver(m.PQKurver, m.PQKurverInnlest, m.AntPQKurver, m.AntPQKurverInnlest);
  }
  const std::int32_t pumper = std::min<std::int32_t>(vassdrag.AntPumper, static_cast<std::int32_t>(vassdrag.Pumper.size()));
  for (std::int32_t i = 1; i <= pumper; ++i) {
    Pumpe& p = vassdrag.pumpe(i);
    LagreInnlestUketabell(p.OvreKurve, status);
    LagreInnlestUketabell(p.NedreKurve, status);
  }
}

void LagreInnlestUketabell(std::unique_ptr<Sluttuketabell>& tabell, std::int32_t& /*status*/) {
  if (!tabell) return;
  tabell->AntPktInnlest = tabell->AntPkt;
  tabell->UkerInnlest = tabell->Uker;  // deep copies
  tabell->VerdierInnlest = tabell->Verdier;
}

void UtvidSluttuketabell(std::unique_ptr<Sluttuketabell>& tabell, std::int32_t P, std::int32_t& /*status*/) {
  if (!tabell) return;
  Sluttuketabell& t = *tabell;
  const std::int32_t n = entries_held(t);
  if (n < 1) return;
  if (n == 1) {
    t.Uker(1) = P;
    return;
  }
  const auto old_end = [&](std::int32_t i) { return t.Uker(i); };
  const std::vector<Copy> plan = extension_plan(n, old_end, t.Uker(n), P, false);
  const auto count = static_cast<std::int32_t>(plan.size());
  PArray<std::int32_t, 1> uker;
  PArray<float, 1> verdier;
  uker.allocate_extents({count});
  verdier.allocate_extents({count});
  for (std::int32_t j = 1; j <= count; ++j) {
    const Copy& c = plan[static_cast<std::size_t>(j - 1)];
    uker(j) = t.Uker(c.kilde) + c.uker;
    verdier(j) = t.Verdier(c.kilde);
  }
  t.Uker = std::move(uker);
  t.Verdier = std::move(verdier);
  t.AntPkt = count;
  renumber_weeks(count, [&](std::int32_t i) -> std::int32_t& { return t.Uker(i); }, P);
}

void LagreInnlestePQKurver(const PQKurveliste& kurver, PQKurveliste& innlest, std::int32_t& antall,
                           std::int32_t& antall_innlest) {
  if (!kurver.tildelt) return;
  innlest.tildel(kurver.size());
  for (std::int32_t i = 1; i <= kurver.size(); ++i) KopierModulPQKurve(kurver(i), innlest(i));
  antall_innlest = antall;
  antall = kurver.size();
}

void UtvidModulPQKurver(std::int32_t& antall, PQKurveliste& kurver, std::int32_t P, std::int32_t& /*status*/) {
  const std::int32_t n = std::min(antall, kurver.size());
  if (n < 1) return;
  if (n == 1) {
    kurver(1).SisteUke = P;
    return;
  }
  std::int32_t N = kurver(1).SisteUke;
  for (std::int32_t i = 2; i <= n; ++i) N = std::max(N, kurver(i).SisteUke);
  const auto old_end = [&](std::int32_t i) { return kurver(i).SisteUke; };
  const std::vector<Copy> plan = extension_plan(n, old_end, N, P, true);
  PQKurveliste ny;
  ny.tildel(static_cast<std::int32_t>(plan.size()));
  for (std::int32_t j = 1; j <= ny.size(); ++j) {
    const Copy& c = plan[static_cast<std::size_t>(j - 1)];
    KopierModulPQKurve(kurver(c.kilde), ny(j), c.uker);
  }
  FrigiModulPQKurver(kurver);
  kurver = std::move(ny);
  antall = kurver.size();
  renumber_weeks(antall, [&](std::int32_t i) -> std::int32_t& { return kurver(i).SisteUke; }, P);
}

void KopierModulPQKurve(const ModulPQKurve& kilde, ModulPQKurve& mal, std::optional<std::int32_t> forskyvning) {
  mal.AntPkt = kilde.AntPkt;
  mal.SisteUke = kilde.SisteUke + forskyvning.value_or(0);
  mal.Energiekvivalent = kilde.Energiekvivalent;
  mal.Vannforing = kilde.Vannforing;  // deep copies (none when the source has none)
  mal.Produksjon = kilde.Produksjon;
}

void FlyttModulPQKurver(std::int32_t n, PQKurveliste& kurver, PQKurveliste& buffer) {
  KopierPQKurver(n, kurver, buffer);
  FrigiModulPQKurver(buffer);
}

std::int32_t FinnPumpeIndeks(const Vassdrag& vassdrag, std::int32_t modulnr) {
  const std::int32_t n = std::min<std::int32_t>(vassdrag.AntPumper, static_cast<std::int32_t>(vassdrag.Pumper.size()));
  for (std::int32_t i = 1; i <= n; ++i)
    if (vassdrag.pumpe(i).Modulnr == modulnr) return i;
  return 0;
}

float MaksKurveverdi(std::int32_t n, const PQKurveliste& kurver) {
  float maks = 0.0f;
  const std::int32_t curves = std::min(n, kurver.size());
  for (std::int32_t i = 1; i <= curves; ++i) {
    const ModulPQKurve& k = kurver(i);
    const std::int64_t points = std::min<std::int64_t>(k.AntPkt, k.Produksjon.size());
    for (std::int32_t j = 1; j <= points; ++j) maks = std::max(maks, k.Produksjon(j));
  }
  return maks;
}

void FrigiKurvepar(std::unique_ptr<Punktkurve>& kurve) {
  if (kurve) kurve->AntPkt = 0;
  kurve.reset();
}

void TomModulPQKurver(PQKurveliste& kurver) {
  if (kurver.tildelt) FrigiModulPQKurver(kurver);
  kurver.frigi();
}

}  // namespace vardolin
