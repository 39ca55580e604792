// The SDDP step of the run driver: the price source of the real stage, the
// price-model data of the backward sweep and step 54 itself.
#include "run/driver/sddp_step.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <utility>
#include <cstdint>
#include <cmath>

#include "area/records/area_dataset.hpp"
#include "market/contracts/price_series_list.hpp"
#include "market/pricedep/trinndata.hpp"
#include "config/options/model_options.hpp"
#include "hydro/input/hydro_input.hpp"
#include "inflow/model/inflow_model.hpp"
#include "inflow/sddp/sddp_setup.hpp"
#include "sddp/finalsim/final_simulation.hpp"
#include "util/files/files.hpp"
#include "price/profile/price_profiles.hpp"
#include "price/series/price_series.hpp"
#include "price/stages/week_choice.hpp"
#include "config/parameters/sddp_parameters.hpp"
#include "market/objects/market_objects.hpp"
#include "sddp/forward/extra_states.hpp"
#include "sddp/forward/forward_pass.hpp"
#include "results/detsim/detsim_road2.hpp"
#include "assembly/tavo/tavo_selection.hpp"
#include "run/driver/run_driver.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/screen/console_sink.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

std::size_t z(std::int32_t i) { return static_cast<std::size_t>(i); }

// Whether (i..) lies inside the array's bounds in every dimension.
template <typename T, int N>
bool innenfor(const PArray<T, N>& a, const std::array<std::int32_t, N>& i) {
  if (!a.has_storage()) return false;
  for (int r = 0; r < N; ++r) {
    if (i[static_cast<std::size_t>(r)] < a.lower(r + 1) || i[static_cast<std::size_t>(r)] > a.upper(r + 1)) return false;
  }
  return true;
}

// Gives `a` the extents `e` (lower bounds 1) unless it has them already, so
// that the source allocates nothing once the stage's shape is known; the
// contents are cleared either way.
template <typename T, int N>
void form(PArray<T, N>& a, const std::array<std::int32_t, N>& e) {
  bool lik = a.has_storage();
  for (int r = 0; lik && r < N; ++r) lik = a.lower(r + 1) == 1 && a.extent(r + 1) == e[static_cast<std::size_t>(r)];
  if (!lik) {
    a.allocate_extents(e);
    return;
  }
  std::fill(a.begin(), a.begin() + a.size(), T{});
}

}  // namespace

Prisobjektdata prisobjekter_fra_marked(const Trinndata& m, const Prisrekkeliste* liste, float makspris) {
  Prisobjektdata o;
  o.liste = liste;
  o.MaksPris = makspris;
  o.prisserie = std::max(m.OmrPrisrekke, 1);
  const std::int32_t n = m.AntPref;
  for (std::int32_t f = 1; f <= n; ++f) {
    const bool holdt = innenfor<float, 1>(m.PrefFaktorA, {f}) && innenfor<float, 1>(m.PrefFaktorB, {f}) &&
                       innenfor<float, 1>(m.PrefKonstant, {f}) && innenfor<std::int32_t, 1>(m.PrefPrisrekke, {f});
    if (!holdt) break;
    o.a.push_back(m.PrefFaktorA(f));
    o.b.push_back(m.PrefKonstant(f));
    o.c.push_back(m.PrefFaktorB(f));
    o.serie.push_back(m.PrefPrisrekke(f));
  }
  return o;
}

Prisdatakilde::Prisdatakilde(StegLPBygg& bygg, const StegLP& lp, const PArray<double, 2>* punktpris,
                             const PrisRekke* rekke)
    : bygg_(bygg), lp_(lp), punktpris_(punktpris), rekke_(rekke) {}

namespace {

// The hour-weighted mean over the data set's load periods of a series'
// period means of week `uke` (the price of a merged week). 0, or 1 when the
// series holds no hours or no means for the week.
int timevektet_snitt(const PrisRekke& r, std::int32_t uke, float& verdi) {
  double sum = 0.0, timer = 0.0;
  for (std::int32_t q = r.Ntimen.lower(1); q <= r.Ntimen.upper(1); ++q) {
    if (!innenfor<std::int32_t, 1>(r.Ntimen, {q}) || !innenfor<float, 2>(r.Prisavsn, {q, uke})) return 1;
    sum += static_cast<double>(r.Prisavsn(q, uke)) * r.Ntimen(q);
    timer += r.Ntimen(q);
  }
  if (timer <= 0.0) return 1;
  verdi = static_cast<float>(sum / timer);
  return 0;
}

}  // namespace

std::int32_t Prisdatakilde::dataperiode(std::int32_t p) const {
  const WeekStageData* w = ukeoppsett ? ukeoppsett() : nullptr;
  if (w == nullptr) return p;
  if (w->samlet) return 0;
  return z(p) <= w->dataperiode.size() ? w->dataperiode[z(p - 1)] : p;
}

// The stage's shape into the price record: P load periods, n objects (the
// build's price slots), the column table (object, period), the value
// records of the data set's series, every object described. Returns 0 or
// kPrisdataMangler.
int Prisdatakilde::forbered(std::int32_t& P, std::int32_t& n) {
  const Indekstabell& t = lp_.Priskolonner;
  P = t.rader;
  n = t.kolonner;
  const Prisobjektdata& o = Objekter;
  if (P < 1 || z(n) > o.a.size() || z(n) > o.b.size() || z(n) > o.c.size() || z(n) > o.serie.size())
    return kPrisdataMangler;
  const std::int32_t F = std::max(o.liste != nullptr ? o.liste->Antall : 0, std::max(o.prisserie, 1));
  Markedsprisdata& d = data_;
  d.AntObjekt = n;
  d.AntAvsn = P;
  d.MaksPris = o.MaksPris;
  ukefaktor_[0] = diskonto ? diskonto() : 1.0F;
  d.Diskontering = std::span<const float>(ukefaktor_, 1);
  d.Uke = 0;
  form<std::int32_t, 2>(d.Kolonne, {std::max(n, 1), P});
  for (std::int32_t p = 1; p <= P; ++p)
    for (std::int32_t j = 1; j <= n; ++j) d.Kolonne(j, p) = t(p, j);
  form<float, 1>(d.Prisfaktor, {P});
  form<float, 2>(d.BakoverVerdi, {F, P});
  form<float, 2>(d.ScenarioVerdi, {F, P});
  form<std::int32_t, 1>(d.AkkAvsn, {P});
  for (std::int32_t p = 1; p <= P; ++p) d.AkkAvsn(p) = p;
  form<float, 2>(d.Objektpris, {std::max(n, 1), P});
  priser_.assign(z(P), 0.0F);  // keeps its capacity after the first call
  return 0;
}

int Prisdatakilde::level(std::int32_t uke, std::int32_t k) {
  if (punktpris_ == nullptr || lp_.Priskolonner.rader < 1) return kPrisdataMangler;
  const PArray<double, 2>& pp = *punktpris_;
  if (!innenfor<double, 2>(pp, {k, uke})) return kPrisdataUtenfor;
  std::int32_t P = 0, n = 0;
  if (const int st = forbered(P, n); st != 0) return st;
  Markedsprisdata& d = data_;
  d.Punktpris = static_cast<float>(pp(k, uke));
  const WeekStageData* w = ukeoppsett ? ukeoppsett() : nullptr;
  const bool egne = w != nullptr && w->prisfaktor.size() >= z(P);
  for (std::int32_t p = 1; p <= P; ++p) {
    float faktor = 1.0F;
    const std::int32_t q = dataperiode(p);
    if (egne) {
      faktor = w->prisfaktor[z(p - 1)];
    } else if (rekke_ != nullptr && q >= 1 && innenfor<float, 2>(rekke_->PUkeFakt, {q, uke})) {
      faktor = rekke_->PUkeFakt(q, uke);
    }
    d.Prisfaktor(p) = faktor;
  }
  if (Prisprofil) {
    if (const int st = Prisprofil(uke, k, std::span<float>(d.Prisfaktor.begin(), z(P))); st != 0) return st;
  }
  for (std::int32_t p = 1; p <= P; ++p) priser_[z(p - 1)] = d.Punktpris * d.Prisfaktor(p);
  // A second series counts with its mean price of the period and week.
  for (std::int32_t j = 1; j <= n; ++j) {
    const std::int32_t e = Objekter.serie[z(j - 1)];
    if (e < 1) continue;
    if (Objekter.liste == nullptr || e > Objekter.liste->Antall) return kPrisdataUtenfor;
    const PrisRekke& r = Objekter.liste->rekke(e);
    for (std::int32_t p = 1; p <= P; ++p) {
      const std::int32_t q = dataperiode(p);
      if (q >= 1) {
        if (!innenfor<float, 2>(r.Prisavsn, {q, uke})) return kPrisdataUtenfor;
        d.BakoverVerdi(e, p) = r.Prisavsn(q, uke);
      } else {
        float v = 0.0F;
        if (timevektet_snitt(r, uke, v) != 0) return kPrisdataUtenfor;
        d.BakoverVerdi(e, p) = v;
      }
    }
  }
  return skriv(false);
}

int Prisdatakilde::scenario(std::int32_t uke, std::int32_t scenario, std::int32_t prisscenario) {
  if (rekke_ == nullptr || lp_.Priskolonner.rader < 1) return kPrisdataMangler;
  if (scenario < 1) return kPrisdataUtenfor;
  const std::int32_t aar =
      Scenarioaar.empty() ? scenario
                          : (z(scenario) <= Scenarioaar.size() ? Scenarioaar[z(scenario - 1)] : std::int32_t{0});
  std::int32_t P = 0, n = 0;
  if (const int st = forbered(P, n); st != 0) return st;
  Markedsprisdata& d = data_;
  // The objects' second series, then the area's own series as the market
  // price (the run's copy of it, which the forward pass also reads).
  for (std::int32_t j = 1; j <= n; ++j) {
    const std::int32_t e = Objekter.serie[z(j - 1)];
    if (e < 1) continue;
    if (Objekter.liste == nullptr || e > Objekter.liste->Antall) return kPrisdataUtenfor;
    const PrisRekke& r = Objekter.liste->rekke(e);
    for (std::int32_t p = 1; p <= P; ++p) {
      const std::int32_t q = dataperiode(p);
      if (q >= 1 ? !innenfor<float, 4>(r.Val, {q, uke, prisscenario, aar})
                 : !innenfor<float, 3>(r.UkeV, {uke, prisscenario, aar}))
        return kPrisdataUtenfor;
      d.ScenarioVerdi(e, p) = q >= 1 ? r.Val(q, uke, prisscenario, aar) : r.UkeV(uke, prisscenario, aar);
    }
  }
  const std::int32_t u = std::max(Objekter.prisserie, 1);
  const PArray<float, 4>& v = rekke_->Val;
  const PArray<float, 3>& middel = rekke_->UkeV;
  for (std::int32_t p = 1; p <= P; ++p) {
    const std::int32_t q = dataperiode(p);
    if (q >= 1 ? !innenfor<float, 4>(v, {q, uke, prisscenario, aar})
               : !innenfor<float, 3>(middel, {uke, prisscenario, aar}))
      return kPrisdataUtenfor;
    const float pris = q >= 1 ? v(q, uke, prisscenario, aar) : middel(uke, prisscenario, aar);
    d.ScenarioVerdi(u, p) = pris;
    priser_[z(p - 1)] = pris;
  }
  return skriv(true);
}

// The objects' prices into the build's objective (BeregnMarkedspriser); a
// table that does not hold the stage writes nothing.
int Prisdatakilde::skriv(bool scenario_mode) {
  const Prisobjektdata& o = Objekter;
  const std::int32_t n = data_.AntObjekt;
  const Prisobjekter objekter{std::span<const float>(o.a).first(z(n)), std::span<const float>(o.b).first(z(n)),
                              std::span<const float>(o.c).first(z(n)),
                              std::span<const std::int32_t>(o.serie).first(z(n)), std::max(o.prisserie, 1),
                              data_.BakoverVerdi.extent(1)};
  if (BeregnMarkedspriser(data_, objekter, bygg_.objektiv, scenario_mode) != 0) return kPrisdataUtenfor;
  return 0;
}

void fyll_baklengs_prismodell(std::int32_t nivaaer, const PArray<double, 3>& overgang, std::int32_t startnivaa,
                              Baklengsdata& b) {
  const std::int32_t n = nivaaer;
  if (n < 1) {
    b.Prismodellnivaaer = 0;
    b.Overgang = nullptr;
    b.Startprisnivaa = 1;
    return;
  }
  b.Prismodellnivaaer = n;
  b.Startprisnivaa = std::clamp(startnivaa, 1, n);
  const PArray<double, 3>* tabell = &overgang;
  b.Overgang = [tabell](std::int32_t k, std::int32_t l, std::int32_t forrige_uke) -> double {
    const PArray<double, 3>& o = *tabell;
    // One price level without a transition table stays at its level.
    if (!o.has_storage()) return k == 1 && l == 1 ? 1.0 : 0.0;
    const std::int32_t w = std::clamp(forrige_uke, o.lower(3), o.upper(3));
    if (!innenfor<double, 3>(o, {k, l, w})) return 0.0;
    return o(k, l, w);
  };
}

namespace {

// The calibration copy: the pass's table (the step prices at the
// preference objects' positions as the pass set-up found them, kept as
// their 4-byte patterns) written back into the market record's price
// table through its position table.
void kalibreringskopi(SDDPTilstand& t, Trinndata& mk, std::vector<float>& S) {
  const PArray<std::int32_t, 3>& tab = t.Kalibreringstabell;
  if (!tab.has_storage()) return;
  if (!mk.Pris.has_storage() || !mk.Plass.has_storage() || tab.extent(1) != mk.AntPref ||
      tab.extent(2) != mk.AntAvsnitt || tab.extent(3) != mk.NPRE) {
    trace_add_error(kFeilPassoppsett, "-kalib: the calibration table does not fit the market step record");
    return;
  }
  S.resize(tab.size());
  std::size_t i = 0;
  for (const std::int32_t v : tab) S[i++] = std::bit_cast<float>(v);
  Markedstrinnvisning trinn;
  trinn.P = mk.NPRE;
  trinn.Q = mk.AntAvsnitt;
  trinn.R = mk.AntPref;
  trinn.verdi_rader = mk.Pris.extent(1);
  trinn.verdier = std::span<float>(mk.Pris.data(), mk.Pris.size());
  trinn.indeks = std::span<const std::int32_t>(mk.Plass.data(), mk.Plass.size());
  KalibreringsKopi(trinn, S);
}

}  // namespace

std::vector<std::string> ubundne_sddp_rutiner(const SDDPKjoring& k, bool parallell) {
  std::vector<std::string> ut;
  const auto krev = [&ut](bool bundet, const char* navn) {
    if (!bundet) ut.emplace_back(navn);
  };
  const SDDPRutiner& r = k.Rutiner;
  krev(static_cast<bool>(r.SDDPUtenMaster), "SDDPUtenMaster");
  krev(static_cast<bool>(r.SkrivKuttOgRapporter), "SkrivKuttOgRapporter");
  krev(static_cast<bool>(r.SjekkHogdekorreksjon), "SjekkHogdekorreksjon");
  if (parallell) {
    krev(static_cast<bool>(r.SDDPMaster), "SDDPMaster");
    krev(static_cast<bool>(r.SDDPArbeider), "SDDPArbeider");
  }
  const SDDPLoopRutiner& l = parallell ? k.MasterArbeider.Loop : k.Loop;
  krev(static_cast<bool>(l.BaklengsGjennomlop), "Loop.BaklengsGjennomlop");
  krev(static_cast<bool>(l.ForlengsGjennomlop), "Loop.ForlengsGjennomlop");
  krev(static_cast<bool>(l.LagTilleggstilstander), "Loop.LagTilleggstilstander");
  krev(static_cast<bool>(l.InitSluttsimulering), "Loop.InitSluttsimulering");
  krev(static_cast<bool>(l.ForberedForlengs), "Loop.ForberedForlengs");
  krev(static_cast<bool>(l.SkrivIterasjonsstatistikk), "Loop.SkrivIterasjonsstatistikk");
  krev(static_cast<bool>(Sluttsimdata.Ukedata), "Sluttsimdata.Ukedata");
  krev(static_cast<bool>(Sluttsimdata.SummerBrudd), "Sluttsimdata.SummerBrudd");
  krev(static_cast<bool>(Sluttsimdata.NullstillBruddsummer), "Sluttsimdata.NullstillBruddsummer");
  krev(static_cast<bool>(Sluttsimdata.Sluttverdi), "Sluttsimdata.Sluttverdi");
  krev(static_cast<bool>(Forlengsdata.UkeResultat), "Forlengsdata.UkeResultat");
  if (k.Modell.AntPrisnivaa > 1) krev(static_cast<bool>(Forlengsdata.Prispunkter), "Forlengsdata.Prispunkter");
  if (k.Modell.Kjorekontroll && from_logical(k.Modell.Kjorekontroll->Kalibrering) && k.Modell.Kal_prispunkter >= 1) {
    krev(static_cast<bool>(l.KopierTilsigsmodell), "Loop.KopierTilsigsmodell");
    krev(static_cast<bool>(k.Baklengs.KopierTilsigsmodell), "Baklengs.KopierTilsigsmodell");
    krev(static_cast<bool>(Sluttsimdata.KopierTilsigsmodell), "Sluttsimdata.KopierTilsigsmodell");
  }
  if (k.Modell.TavoUttak) krev(static_cast<bool>(k.Baklengs.TavoLagreKutt), "Baklengs.TavoLagreKutt");
  return ut;
}

std::int32_t KjorSDDPKoblet(SDDPKjoring& k, Stegmodell& steg, const std::function<void(SDDPKjoring&)>& etter_kobling,
                            Ukeoppsettrutine oppsett) {
  if (k.Modell.Feilstatus == nullptr) k.Modell.Feilstatus = &k.Status;
  const bool parallell = is_parallel();
  k.Baklengs.komm = parallell && k.Modell.Nomaster ? static_cast<Baklengskommunikator*>(&k.Mpi) : &k.En;
  k.Laasesteg.Baklengs = &k.Baklengs;
  k.Laasesteg.Stegseam = &steg;
  k.Rutiner = SDDPRutiner{};
  double* startkost = k.Startkostsum != nullptr ? k.Startkostsum : &k.SumStartkost;
  // "-kalib": the calibration copy before every pass, in the loop, the
  // backward sweep and the final simulation.
  if (k.Kalibreringsmarked != nullptr) {
    const auto kopi = [mk = k.Kalibreringsmarked, S = &k.Kalibreringskilde](SDDPTilstand& t) {
      kalibreringskopi(t, *mk, *S);
    };
    k.Laasesteg.KopierTilsigsmodell = kopi;
    k.Baklengs.KopierTilsigsmodell = [kopi, t = &k.Tilstand]() { kopi(*t); };
    Sluttsimdata.KopierTilsigsmodell = kopi;
    Sluttsimdata.Kalibrering = true;
    Sluttsimdata.HarPrisnivaaer = k.Modell.AntPrisnivaa >= 1;
  }
  // Several processes: the master/worker binding, which also carries the
  // week results and the detailed week blocks from the workers to the
  // master. The hooks it wraps read the run's bindings at each call, so
  // the caller's own bindings may follow it.
  if (parallell) {
    KobleMasterArbeiderkjoring(k.Koblinger, k.Rutiner, k.Laasesteg, k.MasterArbeider, std::move(oppsett),
                               startkost);
  } else {
    KobleLaasestegkjoring(k.Koblinger, k.Rutiner, k.Laasesteg, startkost, &k.Loop);
  }
  if (etter_kobling) etter_kobling(k);
  const std::vector<std::string> ubundne = ubundne_sddp_rutiner(k, parallell);
  if (!ubundne.empty()) {
    for (const std::string& navn : ubundne) {
      const std::string linje = "SDDP routine not bound: " + navn;
      trace_add_error(kFeilPassoppsett, linje);
      if (is_master()) console_write_line(" " + linje);
    }
    *k.Modell.Feilstatus = 1;
    return 1;
  }
  KjorSDDP(k.Modell, k.Rutiner, k.Tilstand);
  return *k.Modell.Feilstatus;
}

// The share of a segment point's size within which a stored energy counts
// as lying on the point.
constexpr double kSegmentPointShare = 1e-9;

Sluttverdivisning sluttverdi_fra_enheter(const Sluttverdidata& data) {
  Sluttverdivisning v;
  v.nivaaer = std::max(data.AntTilstander, 1);
  const Sluttverdidata* dp = &data;
  v.beregn = [dp](std::span<const double> x, std::span<double> verdi, std::span<double> G) {
    std::fill(verdi.begin(), verdi.end(), 0.0);
    std::fill(G.begin(), G.end(), 0.0);
    const std::size_t n = x.size();
    const auto nivaaer = static_cast<std::int32_t>(verdi.size());
    for (const Sluttverdienhet& e : dp->Enheter) {
      const std::int32_t f = e.ForsteSegment, l = e.SisteSegment;
      if (l - f < 1 || !innenfor<double, 1>(e.Energipunkter, {f}) || !innenfor<double, 1>(e.Energipunkter, {l}))
        continue;
      // The unit's stored energy.
      double E = 0.0;
      for (std::int32_t i = 1; i <= e.AntEnhetsmoduler; ++i) {
        const std::int32_t pos = innenfor<std::int32_t, 1>(e.Modulposisjoner, {i}) ? e.Modulposisjoner(i) : 0;
        const double a = innenfor<double, 1>(e.Energifaktorer, {i}) ? e.Energifaktorer(i) : 0.0;
        if (pos >= 1 && z(pos) <= n) E += a * x[z(pos - 1)];
      }
      // The segment holding E (the end segments beyond the grid). A
      // trajectory's end often lies on a segment point (the stage LP's
      // optimum sits where the end-value cuts made at that point meet), and
      // then only the last digits of its solve, which follow the order of
      // its rows, would pick the slope of the cut: within kSegmentPointShare
      // of a point E counts as on it and takes the segment below.
      std::int32_t j = f;
      while (j + 1 < l && E > e.Energipunkter(j + 1) + kSegmentPointShare * std::max(1.0, std::fabs(e.Energipunkter(j + 1))))
        ++j;
      const double e0 = e.Energipunkter(j), e1 = e.Energipunkter(j + 1);
      for (std::int32_t s = 1; s <= nivaaer; ++s) {
        if (!innenfor<double, 2>(e.Sluttverdier, {j, s}) || !innenfor<double, 2>(e.Sluttverdier, {j + 1, s})) continue;
        const double v0 = e.Sluttverdier(j, s), v1 = e.Sluttverdier(j + 1, s);
        const double helning = e1 > e0 ? (v1 - v0) / (e1 - e0) : 0.0;
        verdi[z(s - 1)] -= v0 + helning * (E - e0);
        for (std::int32_t i = 1; i <= e.AntEnhetsmoduler; ++i) {
          const std::int32_t pos = innenfor<std::int32_t, 1>(e.Modulposisjoner, {i}) ? e.Modulposisjoner(i) : 0;
          const double a = innenfor<double, 1>(e.Energifaktorer, {i}) ? e.Energifaktorer(i) : 0.0;
          const std::size_t g = z(s - 1) * n + z(pos - 1);
          if (pos >= 1 && z(pos) <= n && g < G.size()) G[g] -= helning * a;
        }
      }
    }
  };
  return v;
}

void tavo_modulkoblinger(const Hydroinndata* hydro, const Tilsigsmodelldata& tm, std::int32_t M,
                         std::vector<std::int32_t>& regulert, std::vector<std::int32_t>& uregulert,
                         std::vector<float>& verdi) {
  regulert.assign(z(std::max(M, 0)), 0);
  uregulert.assign(z(std::max(M, 0)), 0);
  verdi.assign(z(std::max(M, 0)), 0.0F);
  if (hydro == nullptr) return;
  auto posisjon = [&tm](const SerieRef& link) -> std::int32_t {
    const std::int32_t rad = link.Rad;
    if (rad < 1 || !tm.Serieposisjon.has_storage() || rad > tm.Serieposisjon.upper(1)) return 0;
    return std::max(tm.Serieposisjon(rad), 0);
  };
  const std::int32_t n = std::min<std::int32_t>(M, hydro->AntModulerTotalt);
  for (std::int32_t j = 1; j <= n && z(j) <= hydro->ModulTilsigskobling.size(); ++j) {
    const ModulSerieKobling& k = hydro->kobling(j);
    const SerieRef& r = k.slot(kSlotRegulert);
    const SerieRef& u = k.slot(kSlotUregulert);
    regulert[z(j - 1)] = posisjon(r);
    uregulert[z(j - 1)] = posisjon(u);
    double sum = 0.0;
    if (regulert[z(j - 1)] > 0) sum += r.Referanse;
    if (uregulert[z(j - 1)] > 0) sum += u.Referanse;
    verdi[z(j - 1)] = static_cast<float>(sum);
  }
}

int fyll_sddpmodell(Driverdata& d, std::int32_t V, std::int32_t c, SDDPKjoring& k, SDDPModellister& s) {
  const std::int32_t M = d.arg.Styrefil.NMOD;
  const auto T = static_cast<std::int32_t>(d.Parametre.Simuleringsaar.size());
  const Ukeperiode* total = d.Kjorekontroll.Totalperiode.get();
  if (M < 1 || T < 1 || total == nullptr || total->siste < total->forste ||
      d.Modulrekkefolge.size() < z(M) || d.Modulnummer.size() < z(M) || d.MaksVolum.size() < z(M)) {
    return 1;
  }
  if (V < 1) V = M;
  if (c < 1) c = d.Klasse1;
  c = std::clamp(c, 0, M);
  const std::int32_t S = std::max(d.Prisrekke ? d.Prisrekke->NSCEN : 1, 1);
  const std::int32_t W = total->siste - total->forste + 1;

  SDDPModell& m = k.Modell;
  m = SDDPModell{};
  m.Kjorekontroll = &d.Kjorekontroll;
  m.Kjorekode = Programvalg.kjorekode;
  m.IngenHogde = Programvalg.nohead != 0;
  m.NyHogde = Programvalg.newhead != 0;
  m.Nomaster = Programvalg.nomaster != 0;
  m.Sekvensfiler = d.Kjorekontroll.Sekvensiell != 0 && d.Parametre.DetaljerteResultater;
  m.Hogdebryter = !m.IngenHogde;
  m.AntTavoUker = Programvalg.AntTavokuttUker;
  // The dialog's selection for the short-term model (code TAVO).
  m.TavoUttak = d.Parametre.Tavo.Generer;
  m.AntModuler = M;
  m.AntTilstandsvar = V;
  m.AntScenarier = T;
  m.AntPrisscenarier = S;
  m.AntTilsigsutfall = std::max(d.PrisscenPerTilstand, 1);
  m.AntPrisnivaa = std::max(d.AntPrispunkter, 1);
  m.Kuttkapasitet = d.Kuttkapasitet;
  m.AntKuttmagasin = c;
  m.AntMaalmagasin = c;
  m.AntLastperioder = d.Omraade ? d.Omraade->AntallLastperioder : 0;
  m.AntStegperioder = m.AntLastperioder;
  if (const StegPrisavsnitt* sett = d.Prisavsnittsett.get())
    for (const PrisavsnType* type : {sett->AkkType, sett->SekvType, sett->DelukeType})
      if (type != nullptr) m.AntStegperioder = std::max(m.AntStegperioder, type->AntAvsn);
  m.Arbeidsvektorlengde = static_cast<std::int32_t>(std::min<std::int64_t>(d.Radgrense, INT32_MAX));

  std::int32_t storst = 0;
  for (std::int32_t i = 0; i < M; ++i) storst = std::max(storst, d.Modulnummer[z(i)]);
  s.Kapasitet.assign(z(std::max(storst, 0)), 0.0F);
  s.Vekt.assign(s.Kapasitet.size(), 0.0F);
  for (std::int32_t i = 0; i < M; ++i) {
    const std::int32_t nr = d.Modulnummer[z(i)];
    if (nr >= 1) s.Kapasitet[z(nr - 1)] = d.MaksVolum[z(i)];
  }
  s.Kuttmoduler.assign(d.Modulrekkefolge.begin(), d.Modulrekkefolge.begin() + c);
  s.Maalmagasin.clear();
  for (const std::int32_t mod : s.Kuttmoduler) {
    const std::int32_t nr = mod >= 1 && mod <= M ? d.Modulnummer[z(mod - 1)] : 0;
    s.Maalmagasin.push_back(nr);
    if (nr >= 1) s.Vekt[z(nr - 1)] = 1.0F;
  }
  s.Modulrad.assign(z(M), 0);
  for (std::int32_t q = 1; q <= M; ++q) {
    const std::int32_t mod = d.Modulrekkefolge[z(q - 1)];
    if (mod >= 1 && mod <= M) s.Modulrad[z(mod - 1)] = q;
  }
  s.Tillegg.assign(z(M), 0.0F);
  m.Modulnummer = std::span<const std::int32_t>(d.Modulnummer.data(), z(M));
  m.Kuttmoduler = s.Kuttmoduler;
  m.Maalmagasin = s.Maalmagasin;
  m.Modulkapasitet = s.Kapasitet;
  m.Modulvekt = s.Vekt;
  m.Modulrad = s.Modulrad;
  m.Modulrad_tillegg = s.Tillegg;
  m.Startvolum = d.Parametre.Startfylling;
  m.Scenarioaar = d.Parametre.Simuleringsaar;
  if (d.Starttilstander.has_storage()) {
    m.Starttilstander = &d.Starttilstander;
    m.Modulrekkefolge = d.Modulrekkefolge;
  }
  // "-kalib": the pass's calibration table holds the step prices at the
  // preference objects' positions (preference object, load period,
  // interval), each as its 4-byte pattern.
  if (from_logical(d.Kjorekontroll.Kalibrering) && d.Marked && d.Marked->AntPref >= 1) {
    const Trinndata* mk = d.Marked.get();
    m.Kal_prispunkter = mk->AntPref;
    m.Kal_segmenter = mk->NPRE;
    m.Kalibreringsverdi = [mk](std::int32_t i, std::int32_t j, std::int32_t k) -> std::int32_t {
      if (!innenfor<std::int32_t, 3>(mk->Plass, {i, j, k})) return 0;
      const std::int32_t pos = mk->Plass(i, j, k);
      return innenfor<float, 3>(mk->Pris, {pos, j, k}) ? std::bit_cast<std::int32_t>(mk->Pris(pos, j, k)) : 0;
    };
  }
  s.magvol.allocate_bounds({1, 1, 1, 0}, {V, T, S, W});
  m.magvol = &s.magvol;
  m.Feilstatus = nullptr;
  return 0;
}

void koble_forlengspriser(const PArray<double, 2>* punkter, std::int32_t U, const PrisRekke* rekke,
                          std::vector<std::int32_t> aar) {
  Forlengsdata.Prispunkter = nullptr;
  Forlengsdata.Ukepris = nullptr;
  if (punkter != nullptr && U > 1) {
    Forlengsdata.Prispunkter = [punkter, U](std::int32_t uke) -> std::span<const double> {
      if (!innenfor<double, 2>(*punkter, {1, uke}) || !innenfor<double, 2>(*punkter, {U, uke})) return {};
      return std::span<const double>(&(*punkter)(1, uke), z(U));
    };
  }
  if (rekke != nullptr) {
    Forlengsdata.Ukepris = [rekke, aar = std::move(aar)](std::int32_t sc, std::int32_t p, std::int32_t uke) -> float {
      const std::int32_t y = aar.empty() ? sc : (sc >= 1 && z(sc) <= aar.size() ? aar[z(sc - 1)] : 0);
      return innenfor<float, 3>(rekke->UkeV, {uke, p, y}) ? rekke->UkeV(uke, p, y) : 0.0F;
    };
  }
}

namespace {

// The first n entries of a per-module list of the inflow model (module 1
// first); empty when the list does not hold modules 1..n.
std::span<const std::int32_t> modulflagg(const PArray<std::int32_t, 1>& a, std::int32_t n) {
  if (n < 1 || !a.has_storage() || a.lower(1) > 1 || a.upper(1) < n) return {};
  return std::span<const std::int32_t>(&a(1), z(n));
}

}  // namespace

void koble_startenergi(Driverdata& d, std::int32_t M) {
  ForlengsdataRecord& F = Forlengsdata;
  F.Restriksjoner = &d.Modell->DynRestriksjon;
  F.Omregningsfaktor.assign(z(std::max(M, 0)), 0.0F);
  F.TotalStartenergi = static_cast<float>(d.Startenergi);
  F.Startvolum = d.Parametre.Startfylling;
}

int KjorSDDPSteg(Driverdata& d) {
  if (d.Parallell) (void)mpi_barrier();
  if (d.Master) d.arg.Starttid = mpi_wall_time();
  if (!d.SDDPSteg || !d.SDDPSteg->Uke) {
    const std::string tekst =
        "Step 54 (KjorSDDP) is not available in this build: the model assembly has not handed over the stage input";
    if (d.Master) console_write_line(" " + tekst);
    trace_add_error(kDriverTrinnFeilkode, tekst);
    return static_cast<int>(kDriverIkkeTilgjengelig);
  }
  SDDPStegdata& s = *d.SDDPSteg;
  SDDPKjoring& k = s.Kjoring;
  if (fyll_sddpmodell(d, s.V, s.c, k, s.Lister) != 0) {
    const std::string tekst = "Step 54 (KjorSDDP): the model records cannot hold the SDDP's counts";
    if (d.Master) console_write_line(" " + tekst);
    trace_add_error(kDriverTrinnFeilkode, tekst);
    return 1;
  }
  k.Kalibreringsmarked = k.Modell.Kal_prispunkter >= 1 ? d.Marked.get() : nullptr;
  if (s.Sluttverdi.nivaaer < 1 || !s.Sluttverdi.beregn) {
    const std::string tekst = "Step 54 (KjorSDDP): no end values were handed over with the stage input";
    if (d.Master) console_write_line(" " + tekst);
    trace_add_error(kDriverTrinnFeilkode, tekst);
    return 1;
  }
  k.Modell.AntSluttprisnivaa = s.Sluttverdi.nivaaer;
  // The short-term model's cuts of the weeks of -tavokutt belong to its
  // export, which the dialog's TAVO selection sets up; a run without one
  // writes none of them. Only a list the user gave is worth a word: the
  // default week 0 stands in every run.
  if (TavokuttOppgitt && Programvalg.AntTavokuttUker > 0 && !d.Parametre.Tavo.Generer) {
    const std::string tekst =
        "-tavokutt: no cuts written for the short-term model: this run sets up no export to it (TAVO selection)";
    if (d.Master) console_write_line(" " + tekst);
    trace_add_warning(kDriverValgVarselkode, tekst);
  }
  const std::int32_t M = k.Modell.AntModuler;
  const std::int32_t U = k.Modell.AntPrisnivaa;
  const PrisRekke* rekke = d.Prisrekke && d.Prisrekke->NSIM > 0 ? d.Prisrekke.get() : nullptr;
  const bool punkter = d.AntPrispunkter >= 1 && d.Prispunkter.has_storage();

  // The price source: the scenarios' years as positions in the series.
  s.Pris = std::make_unique<Prisdatakilde>(s.Kontekst.bygg, s.Bygg, punkter ? &d.Prispunkter : nullptr, rekke);
  if (rekke != nullptr) {
    const std::vector<std::int32_t> aar = prisrekkens_aar(*rekke);
    for (const std::int32_t y : d.Parametre.Simuleringsaar) {
      const auto it = std::find(aar.begin(), aar.end(), y);
      s.Pris->Scenarioaar.push_back(it == aar.end() ? 0 : static_cast<std::int32_t>(it - aar.begin()) + 1);
    }
  }
  // The price-dependent market objects (the area's preference objects),
  // their prices bounded by the price of the area's rationing object.
  if (d.Marked) {
    const Omraadedata* od = d.Omraade.get();
    const std::int32_t a = od != nullptr ? std::max(od->GjeldendeOmraade, 1) : 0;
    float makspris = 1.0e6F;
    if (od != nullptr && z(a) <= od->Omraader.size()) {
      const Kategoritabell koder = od->Objektkoder ? *od->Objektkoder : Kategoritabell{};
      makspris = HentObjektPris(od->omraade(a).Objekter, koder.rasjonering());
    }
    k.Modell.Objektpris = [makspris] { return makspris; };
    s.Pris->Objekter = prisobjekter_fra_marked(*d.Marked, od != nullptr ? &od->Prisrekker : nullptr, makspris);
  }
  // Price profiles per price point: the level's profile of the week replaces
  // the series' load-period factors.
  if (SDDPParametre.NODEPRISPROFIL != 0 && d.Prisavsnittsett) {
    const StegPrisavsnitt* sett = d.Prisavsnittsett.get();
    const std::int32_t forste = d.Kjorekontroll.Totalperiode ? d.Kjorekontroll.Totalperiode->forste : 1;
    const std::int32_t objekter = static_cast<std::int32_t>(s.Pris->Objekter.a.size());
    s.Pris->Prisprofil = [sett, forste, objekter](std::int32_t uke, std::int32_t nivaa, std::span<float> f) {
      return UkePrisavsnittIndeks(*sett, f, static_cast<std::int32_t>(f.size()), objekter, uke, forste, nivaa,
                                  PunktPrisprofil());
    };
  }
  RealStageSources kilder;
  kilder.uke = s.Uke.get();
  kilder.pris = punkter || rekke != nullptr ? s.Pris.get() : nullptr;
  kilder.hydro = d.Hydro.get();
  kilder.regulert = d.Regulert;
  kilder.uregulert = d.Uregulert;
  kilder.V = k.Modell.AntTilstandsvar;
  kilder.c = k.Modell.AntKuttmagasin;
  kilder.d = s.d;
  kilder.e = s.e;
  kilder.rampe = s.Rampe;
  // The cuts carry one start-up term per unit of the stage's start-up rows.
  k.Modell.AntStartledd = s.e;
  // ... and one term per series of the inflow model (the stage's lag matrix
  // and inflow weights are sized by it).
  k.Modell.AntTilsigsledd = s.d;
  // The final simulation's start-up costs go to the run's start-up data,
  // which the end-of-run report reads; a head-correction rerun clears them.
  k.Startkostsum = d.Startkost ? &d.Startkost->SumStartkost : nullptr;
  // Master/worker: the task and result packs carry the units' running
  // states, and the final simulation's answers the start-up costs the
  // workers added, whenever the stage has start-up rows (the packs are
  // sized for those units).
  StartkostData* enheter = s.e > 0 && d.Startkost ? d.Startkost.get() : nullptr;
  k.MasterArbeider.Oppgave.Startkost = enheter;
  k.MasterArbeider.Resultat.Startkost = enheter;
  kilder.C = s.C > 0 ? s.C : k.Modell.Kuttkapasitet;
  // The fitted inflow model's draw-down flags: a backward stage may draw
  // every module below its minimum at the tank penalty, a forward or
  // final-simulation stage only the modules whose inflow can be negative.
  const Tilsigsmodelldata& negativ = Tilsigsmodell();
  kilder.tappeflagg_bak = modulflagg(negativ.NegTilsigBaklengs, M);
  kilder.tappeflagg_fram = modulflagg(negativ.NegTilsigForlengs, M);
  // The cut solves' draw-down statistics go with the breach sums, which
  // the result packs carry to the master and -printall's report prints.
  kilder.kuttstatistikk = k.Koblinger.Brudd.data() + 9;
  kilder.iterasjon = &k.Tilstand.Iter;
  // The stage solve's cut iterations and slack-row deletion as the SDDP
  // parameter file set them, and the rebuild at every solve of -coldstart.
  kilder.par.TOMMAX = SDDPParametre.TOMMAX;
  kilder.par.ANTBRU1 = SDDPParametre.ANTBRU1;
  kilder.par.SLETTE_FREKV = SDDPParametre.SLETTE_FREKV;
  kilder.par.SLETTE_TOL = SDDPParametre.SLETTE_TOL;
  kilder.par.kaldstart = Programvalg.coldstart != 0;
  s.Steg = std::make_unique<RealStage>(RealStageRecords{s.Kontekst, s.Kolonner, s.Bygg, s.LP, s.Radkart}, kilder);
  RealStage* steg = s.Steg.get();
  s.Pris->diskonto = [steg] { return steg->steginndata().diskonto; };
  s.Pris->ukeoppsett = [steg] { return &steg->ukeforberedelse(); };

  // Backward price levels and transitions; the start level is the middle
  // level of the end levels.
  bool holdt = false;
  const bool nivaamodell = punkter && U >= 1 && (U == 1 || d.Prisovergang.has_storage());
  fyll_baklengs_prismodell(nivaamodell ? U : 0, d.Prisovergang,
                           midtnivaa(k.Modell.AntSluttprisnivaa, U, holdt), k.Baklengs);
  k.Baklengs.Sluttverdi = s.Sluttverdi;
  k.Laasesteg.Grenser = magasingrenser(d.Modell->DynRestriksjon, M);
  k.Laasesteg.Modulindeks = d.Modulrekkefolge;

  // The forward pass: the week's price points and the scenario's weekly
  // price of the series.
  koble_forlengspriser(punkter ? &d.Prispunkter : nullptr, U, rekke, s.Pris->Scenarioaar);
  // The final simulation's stored energies: the conversion factors of a
  // week from the restriction table, the run's total start energy (every
  // scenario's start outside a series simulation) and the start reservoirs
  // a series simulation writes back.
  koble_startenergi(d, M);

  // The reports' module data.
  Kjorekoblinger& kb = k.Koblinger;
  if (d.Prismodell && d.Prismodell->NPUNKT > 0) kb.Priser = d.Prismodell.get();
  kb.Modulnavn = d.Modulnavn;
  kb.Energiekvivalent = d.Energiekvivalent;
  kb.Nedstrom = &d.Modell->Avlopsmodul;
  kb.Omraadefil = d.arg.Styrefil.EnmagFil;
  if (TavokuttUker) kb.TavokuttUker = *TavokuttUker;
  // The short-term model's week, price levels and reference price as the
  // dialog chose them; the export runs when it is generated.
  const TavoUttak& tavo = d.Parametre.Tavo;
  kb.Tavovalg = TavoValgpost{tavo.Generer ? -1 : 0, tavo.Uke, tavo.PrisnivaaLav, tavo.PrisnivaaHoy, tavo.Pris};
  // The cut files' inflow coefficients are converted with the inflow
  // model's weekly means (summed over the year) and standard deviations
  // (at the export week) of each series and the mean inflows of the
  // modules the series feeds.
  const Tilsigsmodelldata& tm = Tilsigsmodell();
  kb.Tilsigstabell1 = &tm.UkeMiddel;
  kb.Tilsigstabell2 = &tm.UkeStavv;
  tavo_modulkoblinger(d.Hydro.get(), tm, M, s.Tavoregulert, s.Tavouregulert, s.Tavomodulverdi);
  kb.RegulertSerie = s.Tavoregulert;
  kb.UregulertSerie = s.Tavouregulert;
  kb.Modulverdi = s.Tavomodulverdi;
  s.Ukekobling.steg = steg;
  s.Ukekobling.detaljert = d.Parametre.DetaljerteResultater;
  // Sequential results not suppressed: the detailed weeks go to the run
  // record's module series, which step 55 writes.
  Sluttsimdata.Modulserier = d.Detaljoppsett && !d.Detaljoppsett->road ? d.Detaljoppsett.get() : nullptr;
  s.Ukekobling.Modulnummer = d.Modulnummer;
  s.Ukekobling.Modulnavn = d.Modulnavn;
  // The master's layout of a final-simulation week in the master/worker
  // scheme: on a worker the stage it has just built for the week; on the
  // master (which builds no final-simulation stage) the week source's
  // preparation of the week, which only the next stage build reads again.
  const Ukeperiode* total = d.Kjorekontroll.Totalperiode.get();
  const Ukeperiode* sim = d.Kjorekontroll.Simuleringsperiode.get();
  const bool detaljert = d.Parametre.DetaljerteResultater;
  Ukeoppsettrutine oppsett = [&s, steg, total, sim, detaljert, M](SDDPTilstand&, std::int32_t uke,
                                                                   Ukeoppsett& o) -> bool {
    const Steginndata* in = nullptr;
    WeekStageData w;
    bool sekvensiell = false;
    if (!is_master() && steg->steginndata().uke == uke) {
      in = &steg->steginndata();
      sekvensiell = steg->sekvensiell_uke();
    } else {
      const std::vector<float> ref(z(M), 0.0F);
      const std::int32_t nr = total ? uke - total->forste + 1 : uke;
      // A final-simulation week keeps its load periods.
      s.Uke->hel_uke = true;
      if (s.Uke->prepare(nr, uke, ref, true, w) != 0) return false;
      in = &w.in;
      sekvensiell = w.perioder != nullptr && w.perioder->uke_type >= 2 && in->S > 1 && in->S == in->P;
    }
    const std::int32_t P = in->P;
    if (P < 1 || in->andel.size() < z(P)) return false;
    s.Lastandeler.assign(in->andel.begin(), in->andel.begin() + P);
    o.Lastperioder = P;
    o.h = s.Lastandeler;
    if (in->trinnsett.size() >= z(P)) {
      s.Lastdataperioder.assign(in->trinnsett.begin(), in->trinnsett.begin() + P);
      o.dataperiode = s.Lastdataperioder;
    }
    o.sekvensiell = sekvensiell;
    if (in->timer.size() >= z(P)) {
      s.Lasttimer.assign(in->timer.begin(), in->timer.begin() + P);
      o.timer = s.Lasttimer;
    }
    o.utdata.fw = in->diskonto;
    if (sim) {
      o.utdata.forste_uke = sim->forste;
      o.utdata.siste_uke = sim->siste;
    }
    o.utdata.detaljert = detaljert;
    return true;
  };
  const int status = KjorSDDPKoblet(
      k, *steg, [&s](SDDPKjoring& kj) { koble_realstage_ukedata(kj.Koblinger, s.Ukekobling); }, std::move(oppsett));
  // The record stays the driver's; no later week may reach it.
  Sluttsimdata.Modulserier = nullptr;
  return status;
}

}  // namespace vardolin
