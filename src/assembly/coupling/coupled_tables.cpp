// Writing the coupled reservoir groups into the model tables.
#include "assembly/coupling/coupled_tables.hpp"

#include <algorithm>
#include <vector>

#include "restrictions/table/dyn_table.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"

namespace vardolin {

namespace {

template <class T>
bool has(std::span<T> list, std::int32_t m) {
  return m >= 1 && static_cast<std::size_t>(m) <= list.size();
}
// Turns a 1-based module number into a list index. Module 0 would wrap to a huge index, so callers
// test with has() first or stay within F..L.
std::size_t at(std::int32_t m) { return static_cast<std::size_t>(m - 1); }

bool in_map(const PQKurvesett& s, std::int32_t w, std::int32_t m) {
  if (w < 1 || w > s.AntUker || w > static_cast<std::int32_t>(s.Uker.size())) return false;
  const auto& map = s.kurvekart(w);
  return map.has_storage() && m >= map.lower(1) && m <= map.upper(1);
}

}  // namespace

// Works in a fixed order: the lists are reset, members are rewired to their common module, its
// weekly capacity is derived, groups are numbered and inclusion is compared. The capacity step
// finds members through the first outlet, so it depends on the rewiring. Status 1 comes only from
// the inclusion check, after the tables have been changed.
int ForberedKobledeMagasin(std::int32_t F, std::int32_t L, float fyll, std::int32_t N, std::int32_t w1,
                           std::int32_t w2, float c, const HydrauliskKobling& kobl, KobledeMagasinLister& li,
                           std::int32_t& antall_nummerert, Vassdragsmodell& modell) {
  int status = 0;
  antall_nummerert = 0;
  PArray<std::int32_t, 2>& avlop = modell.Avlopsmodul;
  const std::int32_t modules = avlop.has_storage() ? std::min(N, avlop.extent(1)) : 0;
  F = std::max(F, 1);
  L = std::min(L, modules);
  // Done before the early returns, so the range gets its default limit and group number 0 even
  // when nothing is coupled.
  for (std::int32_t m = F; m <= L; ++m) {
    if (has(li.Modulgrense, m)) li.Modulgrense[at(m)] = fyll;
    if (has(li.Gruppenummer, m)) li.Gruppenummer[at(m)] = 0;
  }
  const std::int32_t E = kobl.KoblMag.has_storage() ? std::min(kobl.AntKoblMag, kobl.KoblMag.extent(2)) : 0;
  const std::int32_t G = kobl.GruppeKode.has_storage() ? std::min(kobl.AntGrupper, kobl.GruppeKode.extent(1)) : 0;
  if (E < 1 || L < F) return 0;

  std::vector<std::int32_t> group(static_cast<std::size_t>(L - F + 1), 0);  // module m at m - F
  auto grp = [&](std::int32_t m) -> std::int32_t& { return group[static_cast<std::size_t>(m - F)]; };
  auto code_of = [&](std::int32_t g) { return g >= 1 && g <= G ? kobl.GruppeKode(g) : 0; };
  std::vector<std::int32_t> entries;
  for (std::int32_t e = 1; e <= E; ++e) {
    const std::int32_t a = kobl.KoblMag(1, e);
    if (a < F || a > L) continue;
    entries.push_back(e);
    // A module listed twice keeps the group of its last entry here, though both entries stay in
    // the list.
    grp(a) = kobl.KoblMag(2, e);
  }
  if (entries.empty()) return 0;

  // Rewiring of the members of common-module groups.
  for (const std::int32_t e : entries) {
    const std::int32_t a = kobl.KoblMag(1, e);
    const std::int32_t g = kobl.KoblMag(2, e);
    const std::int32_t code = code_of(g);
    if (code < 100 || code > 199) continue;
    const std::int32_t h = kobl.Gruppetabell(1, g);
    if (h < 1 || h > modules) continue;  // a code group has no common module: members untouched
    avlop(a, 1) = h;
    if (has(li.Hovedmodul, h)) li.Hovedmodul[at(h)] = 1;
    // Gives the common module its members' group. The capacity loop skips a common module without
    // a group, and the inclusion check then compares it with the members.
    if (h >= F && h <= L) grp(h) = g;
    // A further outlet that also led to h takes h's own outlet instead. If outlet 2 of module 5 is
    // h = 9 and outlet 2 of module 9 is 12, module 5 gets 12.
    if (avlop(a, 2) == h) avlop(a, 2) = avlop(h, 2);
    if (avlop(a, 3) == h) avlop(a, 3) = avlop(h, 3);
  }

  // Weekly capacity of the common modules.
  PQKurvesett& sett = modell.PQKurvesett;
  std::vector<float> type3(static_cast<std::size_t>(modules), 0.0f);
  const bool grense = modell.Grenseverdi.has_storage();
  for (std::int32_t l = 1; l <= G; ++l) {
    const std::int32_t h = kobl.Gruppetabell(1, l);
    const std::int32_t code = kobl.GruppeKode(l);
    if (h < F || h > L || code < 100 || code > 199 || grp(h) <= 0) continue;
    if (has(li.Modulgrense, h)) li.Modulgrense[at(h)] = 0.0f;
    if (has(li.Forbitappingsgrense, h)) li.Forbitappingsgrense[at(h)] = 0.0f;
    // p and last hold the latest capacity and its curve, so equal weeks in a row share one curve.
    // Capacities 40, 40, 55 from week 1 give a curve for weeks 1 to 2 and another for week 3.
    float p = -1e10f;
    std::int32_t last = 0;
    for (std::int32_t w = w1; w <= w2; ++w) {
      Tolk_iDynType(modules, w, F, L, 3, type3, modell.DynRestriksjon);
      float C = 0.0f;
      for (std::int32_t s = F; s <= L; ++s) {
        // Members are found by first outlet alone, so a module in F..L that already led to h
        // counts too. Each offers the smaller of its type 3 value and its curve's QMax, and the
        // largest offer wins: (30, 50) and (80, 45) give 45.
        if (avlop(s, 1) != h) continue;
        const std::int32_t x = in_map(sett, w, s) ? sett.kurvekart(w)(s) : 0;
        const float qmax = x >= 0 && x <= sett.MaksIndeks ? sett.kurve(x).QMax : 0.0f;
        C = std::max(C, std::min(type3[at(s)], qmax));
      }
      if (C != p || last == 0) {
        const std::int32_t k = sett.AntKurver + 1;
        // Grows by a reserve that shrinks as l advances, but at least far enough for index k to
        // exist before the record is fetched.
        if (sett.MaksIndeks < k) UtvidPQKurver(sett.Kurver, sett.MaksIndeks, std::max(E + G - l + 1, k - sett.MaksIndeks));
        PQKurve& nk = sett.kurve(k);
        nk.number = h;
        nk.nPkt = 1;
        nk.Repeat = 0;
        nk.first_week = w;
        nk.last_week = w;
        nk.PMax = 0.0f;
        nk.QMax = C;
        AllokerPQPunkter(nk, 1);
        nk.MW(1) = 0.0f;
        nk.M3s(1) = C;
        FinnBestPunkt(nk);
        sett.AntKurver = k;
        last = k;
        p = C;
      } else {
        sett.kurve(last).last_week = w;
      }
      if (in_map(sett, w, h)) sett.kurvekart(w)(h) = last;
      type3[at(h)] = C;
      Sett_iDynType(modules, w, h, h, 3, type3, modell.DynRestriksjon);
      // Only ever raised, so it ends no lower than the largest weekly capacity.
      if (grense && h <= modell.Grenseverdi.upper(1) && C > modell.Grenseverdi(h)) modell.Grenseverdi(h) = C;
    }
  }

  // Group sequence numbers and transfer flows (codes above 100).
  std::int32_t counter = 0;
  std::int32_t last_group = 0;
  for (const std::int32_t e : entries) {
    const std::int32_t g = kobl.KoblMag(2, e);
    if (code_of(g) <= 100) continue;
    // A new number starts whenever the group differs from that of the previous numbered entry.
    // Groups 4, 4, 7, 4 get 1, 1, 2, 3, so a group's entries must stand together to share a
    // number.
    if (counter == 0 || g != last_group) {
      ++counter;
      last_group = g;
    }
    const std::int32_t a = kobl.KoblMag(1, e);
    if (has(li.Gruppenummer, a)) li.Gruppenummer[at(a)] = counter;
    // With c zero the flow already in the list stays.
    if (has(li.Koblingsflyt, a) && c != 0.0f) li.Koblingsflyt[at(a)] = kobl.KoblVolum(e) / c;
  }
  antall_nummerert = counter;

  // All members of a group included, or none.
  for (std::int32_t s = F; s <= L; ++s) {
    if (grp(s) <= 0 || !has(li.Inkludert, s)) continue;
    for (std::int32_t t = s + 1; t <= L; ++t) {
      if (grp(t) != grp(s) || !has(li.Inkludert, t) || li.Inkludert[at(t)] == li.Inkludert[at(s)]) continue;
      const auto nr = [&](std::int32_t m) { return has(li.Modulnummer, m) ? li.Modulnummer[at(m)] : 0; };
      console_write_line("");
      console_write_line(" Feil med hydraulisk koblede magasin.");
      console_write_line(" Enten maa alle eller ingen hydrauliske koblede");
      console_write_line(" magasiner i en gruppe fjernes.");
      console_write_line(" Gruppe:  " + format_i(grp(s), 5));
      console_write_line(" Magasin: " + format_i(nr(s), 5) + " og " + format_i(nr(t), 5));
      console_write_line("");
      // Taking t out of its group keeps it from being compared again, and the break limits each s
      // to one message.
      grp(t) = 0;
      status = 1;
      break;
    }
  }
  return status;
}

}  // namespace vardolin
