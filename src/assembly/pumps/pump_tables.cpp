// Building the pump tables of the model.
#include "assembly/pumps/pump_tables.hpp"

#include <algorithm>

namespace vardolin {

namespace {
// Turns the model's pump data into lookup tables: pumps grouped by module, station pumps, source
// reservoirs, level values and a week table that points each pump to a capacity entry.
// ByggPumpetabeller drives the helpers in a fixed order: station pumps are found before coupled
// groups share them, and the plain capacities fill entries 1..P before ReduserPumpekapasitet reads
// them and appends reduced copies behind. Modules, pumps and entries are numbered from 1, and 0
// means none.
std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i - 1); }
template <class T>
bool has(std::span<T> list, std::int32_t m) {
  return m >= 1 && static_cast<std::size_t>(m) <= list.size();
}
// Row 1 is the pump's station, row 2 the module pumped to and row 3 the module pumped from. A
// missing column reads as 0, which matches no module since the callers count modules from 1.
std::int32_t rad(const Pumpedata& d, std::int32_t r, std::int32_t p) {
  return d.PumpeModuler.has_storage() && p <= d.PumpeModuler.extent(2) ? d.PumpeModuler(r, p) : 0;
}
}  // namespace

// With first run week 60, last simulated week 104 and last calendar week 120 the window is 8..120,
// the end being cut from 156.
void pumpevindu(std::int32_t forste_kjoreuke, std::int32_t siste_simuleringsuke, std::int32_t siste_kalenderuke,
                std::int32_t& w1, std::int32_t& w2) {
  w1 = std::max(1, forste_kjoreuke - 52);
  w2 = std::min(siste_simuleringsuke + 52, siste_kalenderuke);
}

float VelgNivaaverdi(std::int32_t m, float x, const PArray<std::int32_t, 2>& T, std::span<const float> V,
                     std::span<const float> Q, std::span<const float> L2) {
  if (!has(Q, m) || !has(L2, m)) return 0.0f;
  // V may be shorter than Q and L2; a module or receiver beyond its end counts as level 0.
  auto value = [&](std::int32_t r) { return has(V, r) ? V[at(r)] : 0.0f; };
  if (Q[at(m)] >= x) return value(m);
  // Without a topology row for m both receiver branches give 0; T must not be read then.
  const bool topo = T.has_storage() && m <= T.extent(1);
  if (L2[at(m)] >= x) return topo && T(m, 2) > 0 ? value(T(m, 2)) : 0.0f;
  return topo && T(m, 3) > 0 ? value(T(m, 3)) : 0.0f;
}

std::vector<std::int32_t> HentGruppemedlemmer(std::int32_t first, std::int32_t limit, const HydrauliskKobling& kobl) {
  std::vector<std::int32_t> members;
  // E becomes 0 without a table, so the test below returns before KoblMag is read.
  const std::int32_t E = kobl.KoblMag.has_storage() ? std::min(kobl.AntKoblMag, kobl.KoblMag.extent(2)) : 0;
  if (first < 1 || first > E) return members;
  const std::int32_t g = kobl.KoblMag(2, first);
  // Stops at the first entry with another group number, so the members of a group must stand next
  // to each other in KoblMag. The test k <= E comes first because it guards the read after it.
  for (std::int32_t k = first; k <= E && kobl.KoblMag(2, k) == g && static_cast<std::int32_t>(members.size()) < limit; ++k)
    members.push_back(kobl.KoblMag(1, k));
  return members;
}

std::vector<std::array<std::int32_t, 2>> SamlePumperevisjoner(const Revisjonsdata& rev, std::int32_t N,
                                                                std::int32_t w1, std::int32_t w2,
                                                                const Pumpedata& pumper, std::int32_t P) {
  std::vector<std::array<std::int32_t, 2>> pairs;
  // An entry is read across all four lists, so the shortest of them limits the count.
  const std::int32_t n = std::min<std::int32_t>(
      rev.nRev, static_cast<std::int32_t>(std::min({rev.Modulindeks.size(), rev.StartUke.size(), rev.SluttUke.size(),
                                                      rev.Verdi2.size()})));
  for (std::int32_t e = 1; e <= n; ++e) {
    const std::int32_t j = rev.Modulindeks[at(e)];
    // The weeks overlap when the later start is not after the earlier end: revision 10..14 against
    // window 12..60 gives 12 <= 14 and is kept.
    if (j < 1 || j > N || std::max(rev.StartUke[at(e)], w1) > std::min(rev.SluttUke[at(e)], w2)) continue;
    for (std::int32_t p = 1; p <= P; ++p) {
      if (rad(pumper, 1, p) == j) {
        pairs.push_back({e, p});
        // Stop at the first pump, or one revision would reduce several pumps at the same station.
        break;
      }
    }
  }
  return pairs;
}

void ReduserPumpekapasitet(std::span<const std::array<std::int32_t, 2>> par, const Revisjonsdata& rev,
                           Pumpeuketabell& t) {
  const std::int32_t n = static_cast<std::int32_t>(par.size());
  auto append = [&](float a, float b, float c, std::int32_t i) {
    // Grow by at least 10 entries, or by the number of pairs still to come when that is larger.
    // The resize keeps the entries already stored.
    if (t.AntPoster >= t.Kapasitet) {
      t.Kapasitet += std::max(10, n - i);
      t.Poster.resize(static_cast<std::size_t>(t.Kapasitet) * 3, 0.0f);
    }
    const std::int32_t k = ++t.AntPoster;
    t.post(1, k) = a;
    t.post(2, k) = b;
    t.post(3, k) = c;
    return k;
  };
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t e = par[at(i)][0];
    const std::int32_t p = par[at(i)][1];
    const float I = rev.Verdi2[at(e)];
    const std::int32_t a = std::max(rev.StartUke[at(e)], t.Forsteuke);
    const std::int32_t b = std::min(rev.SluttUke[at(e)], t.Sisteuke);
    // o is the entry last replaced and u its replacement. Entry numbers start at 1, so 0 makes the
    // first week compute a replacement.
    std::int32_t o = 0, u = 0;
    for (std::int32_t w = a; w <= b; ++w) {
      const std::int32_t c = t.ukepost(w, p);
      if (c == o) {
        t.ukepost(w, p) = u;
        continue;
      }
      o = c;
      // Copied by value, since append may move Poster to new memory.
      const float k1 = t.post(1, c), k2 = t.post(2, c), n3 = t.post(3, c);
      if (I >= n3) {
        if (t.NullPost <= 0) t.NullPost = append(0.0f, 0.0f, 0.0f, i);
        u = t.NullPost;
      } else if (I > 0.0f) {
        // With I = 30 and a third value of 120, f is 0.75 and the copy's third value 90. A later
        // revision of 30 in the same week starts from 90 and leaves 60.
        const float f = 1.0f - I / n3;
        u = append(k1 * f, k2 * f, n3 * f, i);
      } else {
        u = c;
      }
      t.ukepost(w, p) = u;
    }
  }
}

void ByggPumpetabeller(std::int32_t N, std::int32_t P, float x, std::int32_t w1, std::int32_t w2,
                       const Vassdragsmodell& modell, std::span<const float> L2, std::span<const float> V,
                       const HydrauliskKobling& kobl, std::int32_t medlemmer, const Revisjonsdata& rev1,
                       const Revisjonsdata& rev2, Pumpetabeller& tab) {
  N = std::max(N, 0);
  P = std::max(P, 0);
  const Pumpedata& pd = modell.Pumpedata;
  tab.FraPumpeOmraade.allocate_extents({2, N});
  tab.TilPumpeOmraade.allocate_extents({2, N});
  tab.PumpeHjelpeliste.allocate_extents({std::max(1, P)});
  tab.ModulPumpe.allocate_extents({N});
  for (std::int32_t m = 1; m <= N; ++m) {
    // A last position of -1 gives a module without pumps an empty range.
    tab.FraPumpeOmraade(2, m) = -1;
    tab.TilPumpeOmraade(2, m) = -1;
  }
  Pumpeuketabell& t = tab.Uketabell;
  // Start from an empty table: UkeListe is filled with push_back, so weeks of an earlier build
  // would otherwise stay in front.
  t = Pumpeuketabell{};
  t.AntPoster = P;
  t.Forsteuke = w1;
  t.Sisteuke = w2;
  const std::int32_t weeks = std::max(w2 - w1 + 1, 0);

  if (P < 1) {
    tab.FraPumpeListe.allocate_extents({1});
    tab.TilPumpeListe.allocate_extents({1});
    tab.Kildemagasin.allocate_extents({1});
    t.Poster.assign(1, 0.0f);
    t.Lister.assign(static_cast<std::size_t>(weeks), std::vector<std::int32_t>(1, 0));
    for (std::int32_t w = 0; w < weeks; ++w) t.UkeListe.push_back(w);
    return;
  }

  tab.FraPumpeListe.allocate_extents({P});
  tab.TilPumpeListe.allocate_extents({P});
  tab.Kildemagasin.allocate_extents({P});
  tab.Pumpeverdi.allocate({2, 1}, {2, P});
  // Scans all pumps once per module, so pumps of one module get consecutive positions and a first
  // and last position describe them. Row values 4, 2, 4 for pumps 1..3 give the list 2, 1, 3, with
  // range (1, 1) for module 2 and (2, 3) for module 4.
  auto group_pumps = [&](std::int32_t row, PArray<std::int32_t, 1>& list, PArray<std::int32_t, 2>& range) {
    std::int32_t k = 0;
    for (std::int32_t m = 1; m <= N; ++m)
      for (std::int32_t p = 1; p <= P; ++p) {
        if (rad(pd, row, p) != m) continue;
        list(++k) = p;
        if (range(1, m) < 1) range(1, m) = k;
        range(2, m) = k;
      }
  };
  group_pumps(2, tab.TilPumpeListe, tab.TilPumpeOmraade);
  group_pumps(3, tab.FraPumpeListe, tab.FraPumpeOmraade);

  const PArray<std::int32_t, 2>& T = modell.Avlopsmodul;
  auto regulated = [&](std::int32_t c) {
    return modell.Reguleringsflagg.has_storage() && c <= modell.Reguleringsflagg.upper(1) &&
           modell.Reguleringsflagg(c) >= 1;
  };
  for (std::int32_t p = 1; p <= P; ++p) {
    const std::int32_t st = rad(pd, 1, p);
    // Only a pump delivering into its own station's module is the station pump and gets a source
    // reservoir here. If a module has several, the last one stays in ModulPumpe.
    if (st != rad(pd, 2, p)) continue;
    if (st >= 1 && st <= N) tab.ModulPumpe(st) = p;
    std::int32_t c = rad(pd, 3, p);
    // Follow the discharge path down to a regulated module; a path that
    // runs in a circle ends with 0 after N steps.
    for (std::int32_t steps = 0; c > 0 && !regulated(c); ++steps) {
      if (steps >= N || c > N || !T.has_storage() || c > T.extent(1)) {
        c = 0;
        break;
      }
      c = T(c, 1);
    }
    tab.Kildemagasin(p) = std::max(c, 0);
  }

  // Coupled groups of codes 100..199 share the station pump of a member.
  const std::int32_t G = kobl.GruppeKode.has_storage() ? std::min(kobl.AntGrupper, kobl.GruppeKode.extent(1)) : 0;
  // Runs after the station pumps are set, since it reads them. The last member with a pump
  // decides, and its pump replaces those of the other members too.
  for (std::int32_t g = 1; g <= G; ++g) {
    if (kobl.GruppeKode(g) < 100 || kobl.GruppeKode(g) > 199) continue;
    const std::vector<std::int32_t> members = HentGruppemedlemmer(kobl.Gruppetabell(2, g), medlemmer, kobl);
    std::int32_t v = 0;
    for (std::int32_t m : members)
      if (m >= 1 && m <= N && tab.ModulPumpe(m) > 0) v = tab.ModulPumpe(m);
    if (v > 0)
      for (std::int32_t m : members)
        if (m >= 1 && m <= N) tab.ModulPumpe(m) = v;
  }

  std::span<const float> Q = modell.Grenseverdi.has_storage() ? modell.Grenseverdi.span() : std::span<const float>{};
  for (std::int32_t p = 1; p <= P; ++p) {
    tab.Pumpeverdi(2, p) = VelgNivaaverdi(rad(pd, 2, p), x, T, V, Q, L2);
    tab.Pumpeverdi(3, p) = VelgNivaaverdi(rad(pd, 3, p), x, T, V, Q, L2);
  }

  const auto pairs1 = SamlePumperevisjoner(rev1, N, w1, w2, pd, P);
  const auto pairs2 = SamlePumperevisjoner(rev2, N, w1, w2, pd, P);
  // Room for one reduced copy per pair. A revision that meets several different entries needs
  // more, and append then grows the table.
  t.Kapasitet = P + static_cast<std::int32_t>(pairs1.size() + pairs2.size());
  t.Poster.assign(static_cast<std::size_t>(t.Kapasitet) * 3, 0.0f);
  // Entry p holds the unreduced capacity of pump p, which is why the identity list below is the
  // right starting point for a week.
  for (std::int32_t p = 1; p <= P; ++p)
    for (std::int32_t i = 1; i <= 3; ++i)
      t.post(i, p) = pd.PumpeKapasitet.has_storage() && p <= pd.PumpeKapasitet.extent(2) ? pd.PumpeKapasitet(i, p) : 0.0f;
  std::vector<std::int32_t> identity(static_cast<std::size_t>(P));
  for (std::int32_t p = 1; p <= P; ++p) identity[at(p)] = p;
  if (pairs1.empty() && pairs2.empty()) {
    if (weeks > 0) t.Lister.push_back(identity);
    t.UkeListe.assign(static_cast<std::size_t>(weeks), 0);  // one list shared by every week
    return;
  }
  // Each week needs its own list here: the reductions write single weeks, and a shared list would
  // spread them over the whole window.
  t.Lister.assign(static_cast<std::size_t>(weeks), identity);
  for (std::int32_t w = 0; w < weeks; ++w) t.UkeListe.push_back(w);
  ReduserPumpekapasitet(pairs1, rev1, t);
  // The second set works on the result of the first, so overlapping revisions add up: 100 less 20
  // and then 20 leaves 60.
  ReduserPumpekapasitet(pairs2, rev2, t);
}

}  // namespace vardolin
