// End values of the last week: units, water-value tables, the energy grid
// spread over the modules, and the integrated end values.
#include "assembly/endvalues/end_values.hpp"

#include <algorithm>
#include <string>

#include "assembly/couplingfiles/coupling_files.hpp"
#include "assembly/startres/dialog_tables.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"

namespace vardolin {

namespace {

using sluttverdi::Vannverditabell;

constexpr std::int32_t kAar = 52;  // weeks of the season cycle

// Weeks and modules count from 1 here, so module m sits at index m - 1. There is no range check: a
// caller must pass m in 1..N, which Vannverdikobling secures by testing the whole module order
// before it uses an entry.
float at(const std::vector<float>& list, std::int32_t m) { return list[static_cast<std::size_t>(m - 1)]; }

// Week w of a list that holds weeks 1..last, folded back by whole years
// when it lies behind; 0 for a week the list cannot give.
float week_value(std::span<const float> X, std::int32_t last, std::int32_t w) {
  while (w > last && w > kAar) w -= kAar;
  // With last = 52, week 60 folds to 8. With last = 30, week 45 cannot fold, since it is not above
  // 52, and gives 0. The size test covers a list shorter than `last` claims.
  if (w < 1 || w > last || static_cast<std::size_t>(w) > X.size()) return 0.0f;
  return X[static_cast<std::size_t>(w - 1)];
}

// The season of week L: the drawdown season runs from HOEST to VAAR - 1 of
// the next year, the filling season from VAAR to HOEST - 1.
struct Sesong {
  bool tapping = false;  // drawdown season
  std::int32_t r = 0;    // weeks left of the drawdown season (V - L)
  // Both r and d stay 0 in the filling season, so a division by d must stay behind a test of
  // `tapping`.
  std::int32_t d = 0;    // length of the drawdown season
  std::int32_t V = 0;    // the next VAAR
};

// Moves the earlier of the two season starts forward by a year until at least one lies after L.
// With VAAR 18 and HOEST 40, L = 45 moves V to 70 and gives r = 25, while L = 25 moves nothing and
// is in the filling season.
Sesong finn_sesong(std::int32_t L, std::int32_t VAAR, std::int32_t HOEST) {
  std::int32_t V = VAAR;
  std::int32_t H = HOEST;
  while (L >= V && L >= H) {
    if (V < H)
      V += kAar;
    else
      H += kAar;
  }
  Sesong s;
  s.V = V;
  if (L < V) {
    s.tapping = true;
    s.r = V - L;
    // The drawdown start must lie before V, so a start after V is taken back a year. L = 10 with V
    // = 18 and H = 40 uses -12 and gives d = 30, the same length as L = 45 gets from 70 - 40.
    s.d = V - (H > V ? H - kAar : H);
  }
  return s;
}

// Integrates over the filling from 0 to 1, so each interval is 1/(n - 1) wide. Values 10, 8, 4
// give 0, 4.5 and 7.5.
void trapezoid(const Vannverditabell& t, std::int32_t s, PArray<double, 2>& acc) {
  const std::int32_t n = t.AntPunkter;
  acc(1, s) = 0.0;
  for (std::int32_t i = 1; i < n; ++i)
    acc(i + 1, s) = acc(i, s) + (t.Vannverdier(i, s) + t.Vannverdier(i + 1, s)) * 0.5 / (n - 1);
}

// The energy points of one unit made strictly rising, its segment range
// found and its end values integrated.
void integrer_enhet(Sluttverdienhet& u, const Vannverditabell& t, std::int32_t S) {
  const std::int32_t n = t.AntPunkter;
  auto& E = u.Energipunkter;
  // The spread over the modules may stop a little inside the unit's limits, so the two end points
  // are widened to reach Emin and Emax.
  E(1) = std::min(E(1), u.Emin);
  E(n) = std::max(E(n), u.Emax);
  u.ForsteSegment = 1;
  u.SisteSegment = n;
  for (std::int32_t j = n - 1; j >= 1; --j) {
    // Working from the top leaves E(n) in place: three equal points of 5.00 become 4.98, 4.99 and
    // 5.00. The integration below needs rising points, and the two range tests must see the
    // adjusted value.
    if (E(j) >= E(j + 1)) E(j) = E(j + 1) - 0.01;
    if (E(j) >= u.Emin) u.ForsteSegment = j;
    // The walk goes downwards, so the last hit stands: SisteSegment ends as the lowest point at or
    // above Emax, and ForsteSegment likewise for Emin.
    if (E(j) >= u.Emax) u.SisteSegment = j;
  }
  // A pooled unit without a second class covers its whole table; its end
  // values are integrated over that range so that the table holds every
  // segment the SDDP reads.
  if (u.Enhetstype == 0) {
    u.ForsteSegment = 1;
    u.SisteSegment = n;
  }
  const std::int32_t F = u.ForsteSegment;
  const std::int32_t ext = u.SisteSegment - F + 1;
  // The lower bound is F, not 1, so that j names the same grid point here as in Energipunkter and
  // Vannverdier.
  u.Sluttverdier.allocate({F, 1}, {ext, S});
  u.Segmentverdier.allocate({F}, {ext});
  for (std::int32_t s = 1; s <= S; ++s) {
    // The integral starts at the unit's first segment, so end values are relative to the energy at
    // point F.
    u.Sluttverdier(F, s) = 0.0;
    for (std::int32_t j = F + 1; j <= u.SisteSegment; ++j)
      u.Sluttverdier(j, s) = u.Sluttverdier(j - 1, s) +
                             (t.Vannverdier(j - 1, s) + t.Vannverdier(j, s)) * 0.5 * (E(j) - E(j - 1));
  }
}

void feil(std::string_view text) {
  console_write_line("");
  console_write_line(text);
}

}  // namespace

void LagSluttverdienheter(std::int32_t N, std::int32_t Klasse1, std::int32_t Klasse12, Sluttverdidata& data) {
  N = std::max(N, 0);
  // Klasse1 has to be held to 0..N first, since it is the lower bound for Klasse12 on the next
  // line.
  Klasse1 = std::clamp(Klasse1, 0, N);
  Klasse12 = std::clamp(Klasse12, Klasse1, N);
  // N = 5 and Klasse1 = 2 give three units: positions 1 and 2 alone and 3..5 pooled. With Klasse1
  // = N there is no pooled unit.
  const std::int32_t U = Klasse1 < N ? Klasse1 + 1 : Klasse1;
  // Clearing before the resize drops the arrays and sums of earlier units, which a resize alone
  // would keep.
  data.Enheter.clear();
  data.Enheter.resize(static_cast<std::size_t>(U));
  data.AntEnheter = U;
  for (std::int32_t i = 1; i <= U; ++i) {
    Sluttverdienhet& u = data.enhet(i);
    const bool pooled = i > Klasse1;
    u.AntEnhetsmoduler = pooled ? N - Klasse1 : 1;
    u.Enhetstype = pooled && Klasse12 == Klasse1 ? 0 : -1;
    u.Modulposisjoner.allocate_extents({u.AntEnhetsmoduler});
    u.Energifaktorer.allocate_extents({u.AntEnhetsmoduler});
    // These are positions in the module order, not module indices. They must go through
    // Modulrekkefolge before they index a per-module list.
    for (std::int32_t k = 1; k <= u.AntEnhetsmoduler; ++k) u.Modulposisjoner(k) = pooled ? Klasse1 + k : i;
  }
}

// Runs in a fixed order: the units need the limits of week L, the tables need the sub-areas, the
// energy points need the table sizes, and the integration needs both points and tables. Each unit
// is tied to one table by Delomraadeindeks, and every later step looks it up by that index.
int Vannverdikobling(const KjorekontrollRecord& kjorekontroll, const VannverdikoblingValg& v,
                     const DynRestriksjon& tabell, Sluttverdidata& data, FordelKontekst& kontekst) {
  const std::int32_t N = v.N;
  const auto short_list = [N](std::size_t size) { return size < static_cast<std::size_t>(N); };
  // N < 1 is tested before the list sizes because short_list converts N to an unsigned size, where
  // a negative N would become huge.
  if (!kjorekontroll.Totalperiode || N < 1 || short_list(v.Modulnummer.size()) ||
      short_list(v.Modulrekkefolge.size()) || short_list(v.MaksVolum.size()) ||
      short_list(v.Reguleringsgrad.size()))
    return 1;
  for (std::int32_t i = 1; i <= N; ++i) {
    const std::int32_t m = v.Modulrekkefolge[static_cast<std::size_t>(i - 1)];
    // One entry outside 1..N stops the run here, before `data` is touched, because the order is
    // later used as an index without further checks.
    if (m < 1 || m > N) return 1;
  }
  const std::int32_t L = kjorekontroll.Totalperiode->siste;
  const auto modul = [&](std::int32_t pos) { return v.Modulrekkefolge[static_cast<std::size_t>(pos - 1)]; };

  // 1-2. The week's limits and energy equivalents, and the units.
  std::vector<float> e(static_cast<std::size_t>(N));
  std::vector<float> vmax(static_cast<std::size_t>(N));
  std::vector<float> vmin(static_cast<std::size_t>(N));
  Tolk_iDynType(N, L, 1, N, 7, e, tabell);
  Tolk_iDynType(N, L, 1, N, 1, vmax, tabell);
  Tolk_iDynType(N, L, 1, N, 2, vmin, tabell);
  LagSluttverdienheter(N, v.Klasse1, v.Klasse12, data);
  for (Sluttverdienhet& u : data.Enheter) {
    u.Emin = 0.0;
    u.Emax = 0.0;
    for (std::int32_t k = 1; k <= u.AntEnhetsmoduler; ++k) {
      const std::int32_t m = modul(u.Modulposisjoner(k));
      u.Energifaktorer(k) = at(e, m);
      // Volume times energy equivalent: a module with limits 10 and 110 Mm3 and 0.5 GWh/Mm3 adds 5
      // to Emin and 55 to Emax.
      u.Emin += at(vmin, m) * at(e, m);
      u.Emax += at(vmax, m) * at(e, m);
    }
  }

  // 3. The sources of the water values: the sub-areas in use, in the order
  // the modules first meet them, with their point counts.
  std::vector<std::int32_t> omraader;  // sub-area numbers in use
  std::vector<std::int32_t> punkter;   // their point counts
  // The default of 1 puts every module in the one area when the coupling is off, so the lookups
  // below work the same way in both cases.
  std::vector<std::int32_t> modul_omraade(static_cast<std::size_t>(N), 1);
  std::int32_t antall_omraader = 1;
  std::int32_t S = v.S0;
  if (kjorekontroll.BruvKobling == 0) {
    omraader = {1};
    punkter = {v.P};
  } else {
    std::vector<std::int32_t> fil_punkter;
    int st = LesDataOmraade(v.tegnfaktor, v.bytes_per_enhet, antall_omraader, fil_punkter);
    if (st != 0) return st;
    st = LesKoblingsfil(N, antall_omraader, v.Modulnummer, modul_omraade);
    if (st != 0) return st;
    if (v.prosess == v.master) {
      console_write_line("");
      console_write_line("Vannverdier fra Bruvamodellen benyttes");
      console_write_line("");
    }
    for (const std::int32_t a : modul_omraade) {
      // Keeps each sub-area once, in the order met: modules in 3, 1, 3 give the list 3, 1, so
      // sub-area 3 gets table 1.
      if (std::find(omraader.begin(), omraader.end(), a) != omraader.end()) continue;
      // A sub-area the sub-area file does not describe has no computed values.
      const std::int32_t n = a >= 1 && static_cast<std::size_t>(a) <= fil_punkter.size()
                                 ? fil_punkter[static_cast<std::size_t>(a - 1)]
                                 : 0;
      if (n <= 0) {
        console_write_line("");
        std::string text = "FEIL: Vannverdier er ikke beregnet for delomr}de:";
        append_i(text, a, 4);
        feil(text);
        console_write_line("");
        return 1;
      }
      omraader.push_back(a);
      punkter.push_back(n);
    }
    // The coupled tables have one state each, so S0 no longer applies from here on.
    S = 1;
  }
  // Gives the position counted from 1. The search finds a match for every unit, since `omraader`
  // was built from the same module list or holds the 1 that all modules have.
  const auto indeks_av = [&](std::int32_t a) {
    return static_cast<std::int32_t>(std::find(omraader.begin(), omraader.end(), a) - omraader.begin()) + 1;
  };
  for (Sluttverdienhet& u : data.Enheter) {
    // The unit's first module decides its table, also for a pooled unit with several modules.
    u.Delomraadenr = modul_omraade[static_cast<std::size_t>(modul(u.Modulposisjoner(1)) - 1)];
    u.Delomraadeindeks = indeks_av(u.Delomraadenr);
  }
  const std::int32_t K_omr = static_cast<std::int32_t>(omraader.size());
  const std::int32_t filomraader = kjorekontroll.BruvKobling == 0 ? 1 : antall_omraader;

  // 4-5. The water-value tables of week L, stored from empty to full.
  data.AntTilstander = S;
  data.AntDelomraader = K_omr;
  data.Delomraader.clear();
  data.Delomraader.resize(static_cast<std::size_t>(K_omr));
  PArray<float, 2> arbeid;
  // One work table serves every read, so its content must be copied out before the next file is
  // read.
  arbeid.allocate_extents({kMaksVannverdipunkter, std::max(S, 1)});
  for (std::int32_t k = 1; k <= K_omr; ++k) {
    std::int32_t n = punkter[static_cast<std::size_t>(k - 1)];
    const int st = LesVannverdifil(kMaksVannverdipunkter, S, L, omraader[static_cast<std::size_t>(k - 1)],
                                   filomraader, n, v.diskontering, arbeid,
                                   kjorekontroll.BruvKobling == 0 ? std::string_view(v.Prismodellfil) : "");
    if (st != 0) return st;
    // With fewer than two points there is no interval, and the grid step further down would divide
    // by n - 1 = 0.
    if (n < 2) {
      std::string text = " Vannverditabellen har for f} punkter:";
      append_i(text, n, 4);
      feil(text);
      return 1;
    }
    // The count after the read is the one that sizes the table, the unit's energy points and the
    // grid.
    punkter[static_cast<std::size_t>(k - 1)] = n;
    Vannverditabell& t = data.tabell(k);
    t.AntTilstander = S;
    t.AntPunkter = n;
    t.Vannverdier.allocate_extents({n, S});
    t.Akkumulert.allocate_extents({n, S});
    for (std::int32_t s = 1; s <= S; ++s) {
      // The rows are turned around: with n = 3, point 1 takes row 3. `arbeid` itself keeps the
      // order of the file.
      for (std::int32_t i = 1; i <= n; ++i) t.Vannverdier(i, s) = arbeid(n + 1 - i, s);
      trapezoid(t, s, t.Akkumulert);
    }
  }
  // Has to wait until all tables are read, since the reading settles the point counts.
  for (Sluttverdienhet& u : data.Enheter)
    u.Energipunkter.allocate_extents({data.tabell(u.Delomraadeindeks).AntPunkter});

  // 6. The first- and second-class modules play the regulated reservoirs.
  std::vector<std::int32_t> merke(static_cast<std::size_t>(N), 0);
  for (std::int32_t i = 1; i <= std::clamp(v.Klasse12, 0, N); ++i) merke[static_cast<std::size_t>(modul(i) - 1)] = 1;
  std::vector<std::int32_t> sortert(static_cast<std::size_t>(N), 0);
  std::int32_t K = 0;
  SorterReguleringsgrad(N, merke, v.Reguleringsgrad.first(static_cast<std::size_t>(N)), sortert, K);
  const std::span<const std::int32_t> sorterte(sortert.data(), static_cast<std::size_t>(K));

  // 7. Buffer levels of week L for the other modules.
  std::vector<float> b(static_cast<std::size_t>(N));
  Tolk_iDynType(N, L, 1, N, 6, b, tabell);
  ProsentTilVolumValgte(1, N, merke, b, v.MaksVolum, vmax, vmin);

  // 8-10. Season, targets and the energy grid.
  const Sesong sesong = finn_sesong(L, v.VAAR, v.HOEST);
  // A copy, because the drawdown branch sets it to 1 while the distribution at the season's end
  // still needs the real degrees.
  std::vector<float> faktor(v.Reguleringsgrad.begin(), v.Reguleringsgrad.begin() + N);
  std::vector<float> mal(b);  // full and fixed volume at week L
  double Emin_s = 0.0;
  double Emax_s = 0.0;
  for (std::int32_t m = 1; m <= N; ++m) {
    Emin_s += at(vmin, m) * at(e, m);
    Emax_s += at(vmax, m) * at(e, m);
  }
  std::int32_t W = 0;
  double sumX = 0.0;
  std::vector<float> vmaxW, vminW, slutt_mal;
  if (sesong.tapping) {
    std::fill(faktor.begin(), faktor.end(), 1.0f);
    W = sesong.V - 1;
    // Brings the last drawdown week back into the area data: V = 70 gives 69, which becomes 17
    // with 52 weeks of data. The next line lifts week 0, from V = 1, to 52.
    if (W > v.data_sisteuke) W -= kAar;
    if (W <= 0) W += kAar;
    // Sums the weeks between L and the end of the season. When L is already V - 1 the loop is
    // empty and the sum is 0.
    for (std::int32_t w = L + 1; w <= sesong.V - 1; ++w) sumX += week_value(v.X, v.X_sisteuke, w);
    vmaxW.resize(static_cast<std::size_t>(N));
    vminW.resize(static_cast<std::size_t>(N));
    slutt_mal.resize(static_cast<std::size_t>(N));
    Tolk_iDynType(N, W, 1, N, 1, vmaxW, tabell);
    Tolk_iDynType(N, W, 1, N, 2, vminW, tabell);
    Tolk_iDynType(N, W, 1, N, 6, slutt_mal, tabell);
    ProsentTilVolumValgte(1, N, merke, slutt_mal, v.MaksVolum, vmaxW, vminW);
    for (const std::int32_t m : sorterte) slutt_mal[static_cast<std::size_t>(m - 1)] = at(vmax, m);
  } else {
    for (const std::int32_t m : sorterte) mal[static_cast<std::size_t>(m - 1)] = at(vmax, m);
  }

  // 11. Each sub-area's grid spread over the modules.
  std::vector<float> fyll(static_cast<std::size_t>(N), 0.0f);
  std::vector<float> a(static_cast<std::size_t>(N), 0.0f);
  Fordelingsdata paa_uke;
  paa_uke.N = N;
  paa_uke.ekv = e;
  paa_uke.fullvolum = mal;
  paa_uke.Reguleringsgrad = faktor;
  paa_uke.regvolum = v.MaksVolum.first(static_cast<std::size_t>(N));
  paa_uke.fastvolum = mal;
  paa_uke.fast_del = true;
  paa_uke.K = K;
  paa_uke.sortert = sorterte;
  paa_uke.Reguleringsflagg = merke;
  paa_uke.ovre = vmax;
  paa_uke.nedre = vmin;
  paa_uke.toleranse = 0.1f;
  // Starts as a copy so that both distributions share modules, energy equivalents, sorting and
  // flags. The season-end version differs in volumes, limits, degrees and tolerance, and is used
  // in the drawdown season alone.
  Fordelingsdata ved_slutt = paa_uke;
  if (sesong.tapping) {
    ved_slutt.fullvolum = slutt_mal;
    ved_slutt.fastvolum = slutt_mal;
    ved_slutt.Reguleringsgrad = v.Reguleringsgrad.first(static_cast<std::size_t>(N));
    ved_slutt.ovre = vmaxW;
    ved_slutt.nedre = vminW;
    ved_slutt.toleranse = 1.0f;
  }
  // 1 for one state, 4 for seven, and the upper of the two middle ones for an even count.
  const std::int32_t c = S / 2 + 1;  // the middle state
  for (std::int32_t k = 1; k <= K_omr; ++k) {
    Vannverditabell& t = data.tabell(k);
    const std::int32_t n = t.AntPunkter;
    if (sesong.tapping) {
      std::int32_t nW = n;
      const int st = LesVannverdifil(kMaksVannverdipunkter, S, W, omraader[static_cast<std::size_t>(k - 1)],
                                     filomraader, nW, v.diskontering, arbeid,
                                     kjorekontroll.BruvKobling == 0 ? std::string_view(v.Prismodellfil) : "");
      if (st != 0) return st;
    }
    std::vector<float> kolonne(static_cast<std::size_t>(n));
    // Read in file order from the work table, which in the drawdown season now holds week W. The
    // filling season does not use it.
    for (std::int32_t i = 1; i <= n; ++i) kolonne[static_cast<std::size_t>(i - 1)] = arbeid(i, c);
    // n points make n - 1 steps, so 20 to 120 GWh over 51 points gives 2 GWh. Every sub-area's
    // grid spans the whole system's range.
    const double step = (Emax_s - Emin_s) / (n - 1);
    double E = Emin_s;
    double E_slutt = Emin_s;
    for (std::int32_t p = 1; p <= n; ++p) {
      if (sesong.tapping) {
        const float x = static_cast<float>(t.Vannverdier(p, c));
        const double E_ny = InterpolerVannverdi(x, kolonne, v.SKAL, static_cast<float>(Emax_s),
                                                static_cast<float>(Emin_s), sesong.d, sesong.r, n);
        // The season-end energy may rise by at most one step per point, but is never below what
        // remains when sumX is taken from E; that floor wins. With a previous value of 30, step 2,
        // E_ny 40, E 50 and sumX 15, the cap gives 32 and the floor 35. It carries over between
        // points, so they must be run from 1 upwards.
        E_slutt = std::max(E - sumX, std::min(E_ny, E_slutt + step));
        ved_slutt.total = static_cast<float>(E_slutt);
        FordelMagasinenergi(ved_slutt, a, kontekst);
        for (const std::int32_t m : sorterte) {
          const std::size_t i = static_cast<std::size_t>(m - 1);
          // Moves from the season-end volume towards the regulated volume in proportion to the
          // weeks left: 20 and 100 Mm3 with r = 8 and d = 30 give about 41.3. Modules outside
          // `sorterte` keep their buffer volume.
          float target = a[i] + (v.MaksVolum[i] - a[i]) * static_cast<float>(sesong.r) / static_cast<float>(sesong.d);
          target = std::min(target, vmax[i]);
          // The lower limit is applied last and so wins if the two limits cross.
          mal[i] = std::max(target, vmin[i]);
        }
      }
      paa_uke.total = static_cast<float>(E);
      FordelMagasinenergi(paa_uke, fyll, kontekst);
      for (Sluttverdienhet& u : data.Enheter) {
        // The spread covers all modules of the system, but a unit takes its energies from the grid
        // of its own table, so the other units are passed over.
        if (u.Delomraadeindeks != k) continue;
        for (std::int32_t j = 1; j <= u.AntEnhetsmoduler; ++j) {
          const std::int32_t m = modul(u.Modulposisjoner(j));
          u.Energipunkter(p) += at(fyll, m) * at(e, m);
        }
      }
      E += step;
    }
  }

  // 12-14. Rising points, segment ranges and end values of every unit.
  for (Sluttverdienhet& u : data.Enheter) integrer_enhet(u, data.tabell(u.Delomraadeindeks), S);
  return 0;
}

}  // namespace vardolin
