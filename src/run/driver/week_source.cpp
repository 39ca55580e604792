// The model assembly's hand-over to the SDDP step: the water-value
// coupling's arguments from the driver's records, step 35, the real
// stage's week source over the driver's records and the SDDP step's record
// with sizes, end values and the week source.
#include "run/driver/week_source.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "area/records/area_dataset.hpp"
#include "assembly/period/week_penalties.hpp"
#include "assembly/pumps/pump_tables.hpp"
#include "config/parameters/sddp_parameters.hpp"
#include "config/penalty/penalty_file.hpp"
#include "inflow/model/inflow_model.hpp"
#include "market/pricedep/trinndata.hpp"
#include "assembly/startres/start_reservoir.hpp"
#include "price/model/price_model.hpp"
#include "price/stages/stage_periods.hpp"
#include "price/stages/week_choice.hpp"
#include "price/series/price_series.hpp"
#include "restrictions/curves/pq_curves.hpp"
#include "restrictions/model/dyn_model.hpp"
#include "run/driver/firm_power.hpp"
#include "run/driver/run_driver.hpp"
#include "run/driver/sddp_step.hpp"
#include "util/currency/currency.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {

VannverdikoblingValg vannverdivalg(const Driverdata& d) {
  VannverdikoblingValg v;
  const std::int32_t n = std::max(d.arg.Styrefil.NMOD, 0);
  v.N = n;
  v.Modulnummer = d.Modulnummer;
  v.Klasse1 = d.Klasse1;
  v.Klasse12 = d.Klasse12;
  v.Modulrekkefolge = d.Modulrekkefolge;
  v.MaksVolum = d.MaksVolum;
  if (d.Modell) v.Reguleringsgrad = d.Modell->Reguleringsgrad.span();
  // The file itself gives its point count; P is the table's room.
  v.P = 51;
  const bool priser = d.Prisrekke && d.Prisrekke->NSIM > 0 && d.Prismodell && d.Prismodell->NPUNKT > 0;
  v.S0 = priser ? d.Prismodell->NPUNKT : 1;
  if (priser) v.Prismodellfil = d.Prismodell->Filnavn;
  const std::int32_t L = d.Kjorekontroll.Totalperiode ? d.Kjorekontroll.Totalperiode->siste : 0;
  v.diskontering =
      L >= 0 && static_cast<std::size_t>(L) < d.Diskontering.size() ? d.Diskontering[static_cast<std::size_t>(L)] : 1.0F;
  v.VAAR = d.Parametre.VAAR;
  v.HOEST = d.Parametre.HOEST;
  v.SKAL = d.Parametre.SKAL;
  v.data_sisteuke = d.Omraade && d.Omraade->Uker > 0 ? d.Omraade->Uker : 52;
  v.prosess = d.Master ? 0 : 1;
  v.master = 0;
  return v;
}

namespace {

std::size_t z(std::int64_t i) { return static_cast<std::size_t>(i); }

// Whether step 33's per-module coupling lists cover the modules, and the
// group nodes the stage input then gets above the NMOD module nodes.
bool koblingslister(const Driverdata& d) {
  const std::int32_t N = std::max(d.arg.Styrefil.NMOD, 0);
  return d.Gruppenode.size() >= z(N) && d.Kanalpartner.size() >= z(N) && d.Kanalkapasitet.size() >= z(N);
}
std::int32_t gruppenoder(const Driverdata& d) { return koblingslister(d) ? std::max(d.AntGruppenoder, 0) : 0; }

// The constraints file's ramping records and start-up units when step 42
// read any, else null.
MagasinRestriksjonsdata* rampedata(const Driverdata& d) {
  return d.Magasin && d.Magasin->BrukMagasinRamping && d.Magasin->AntMagasinRamping > 0 ? d.Magasin.get() : nullptr;
}
StartkostData* startenheter(const Driverdata& d) {
  return d.Startkost && d.Startkost->BrukStartkost && d.Startkost->AntEnheter > 0 ? d.Startkost.get() : nullptr;
}

// The stage load-period set of step 40 when it was built for the data
// set's P load periods, else null.
StegPrisavsnitt* prisavsnittsett(const Driverdata& d, std::int32_t P) {
  StegPrisavsnitt* s = d.Prisavsnittsett.get();
  if (s == nullptr || s->AkkType == nullptr || s->UkeType == nullptr || s->AkkType->AntAvsn != P) return nullptr;
  return s;
}

// The most periods a week of the set can have (the largest type).
std::int32_t flest_perioder(const StegPrisavsnitt& s) {
  std::int32_t n = std::max(s.AkkType->AntAvsn, 1);
  for (const PrisavsnType* t : {s.SekvType, s.DelukeType})
    if (t != nullptr) n = std::max(n, t->AntAvsn);
  return n;
}

// The first n entries of a 1-based list.
template <class T>
std::span<const T> forste_n(const PArray<T, 1>& a, std::int32_t n) {
  if (n < 1 || !a.has_storage() || a.extent(1) < n) return {};
  return std::span<const T>(&a(a.lower(1)), z(n));
}

// The layout fields of the stage input from load-period type `t`: P and S,
// hours, shares, energy and volume factors, each period's market set (the
// data set's load period it belongs to, written into `sett`) and its
// quantity scale (its share of that load period's hours), no fixed term.
void legg_type(const PrisavsnType& t, std::span<std::int32_t> sett, std::span<const float> fastledd,
               Steginndata& in) {
  const std::int32_t P = t.AntAvsn;
  in.P = P;
  in.S = t.AntBalanse;
  in.timer = forste_n(t.AvsnTimer, P);
  in.andel = forste_n(t.UkeAndel, P);
  in.energifaktor = forste_n(t.EnergiFaktor, P);
  in.volumfaktor = forste_n(t.VolumFaktor, P);
  in.mengdeskala = forste_n(t.AkkAndel, P);
  for (std::int32_t p = 1; p <= P; ++p) sett[z(p - 1)] = t.AkkAvsn(p);
  in.trinnsett = sett.first(z(P));
  in.fast_ledd = fastledd.first(z(P));
}

// (Re)sizes a table to the given extents only when they differ.
template <class T, int R>
void dimensjoner(PArray<T, R>& a, const std::array<std::int32_t, R>& e) {
  bool lik = a.has_storage();
  for (int i = 0; lik && i < R; ++i) lik = a.extent(i + 1) == e[z(i)];
  if (!lik) a.allocate_extents(e);
}

// Whether some week of the run can have one balance step per load period
// (the only layout with start-up rows).
bool startrader_mulig(const Driverdata& d) {
  const StegPrisavsnitt* s = prisavsnittsett(d, d.Lastperioder);
  if (s == nullptr) return d.Lastperioder == 1;
  const std::int32_t siste = d.Kjorekontroll.Totalperiode ? d.Kjorekontroll.Totalperiode->siste : 0;
  return s->AkkType->AntBalanse == s->AkkType->AntAvsn || (s->SekvType != nullptr && s->SekvSluttuke > 0) ||
         s->AggrStartuke <= siste;
}

// The penalties of one kind in a week record into `ut` (module m at m - 1;
// 0 where the list holds no entry).
void kopier_straff(const Straffliste& l, std::vector<Straffpost>& ut) {
  const auto n = static_cast<std::int32_t>(ut.size());
  for (std::int32_t m = 1; m <= n; ++m) ut[z(m - 1)] = m <= l.size() ? l(m) : Straffpost{};
}

}  // namespace

Driveruke::Driveruke(Driverdata& d) : d_(d) {
  const std::int32_t N = d.arg.Styrefil.NMOD;
  const std::int32_t P = d.Lastperioder;
  StegPrisavsnitt* sett = P >= 1 ? prisavsnittsett(d, P) : nullptr;
  if (!d.Modell || !d.Hydro || N < 1 || d.Modell->AntModuler != N || d.Modulrekkefolge.size() < z(N) ||
      d.MaksVolum.size() < z(N) || sett == nullptr || !d.Modell->Avlopsmodul.has_storage() || d.Klasse1 < 0 ||
      d.Klasse1 > N) {
    status_ = kDriverukeMangler;
    return;
  }
  Vassdragsmodell& m = *d.Modell;
  const std::int32_t K = std::max(m.AntPumper, 0);
  const PArray<std::int32_t, 2>& a = m.Avlopsmodul;
  topo_.allocate_extents({N, 3});
  for (std::int32_t i = 1; i <= N; ++i)
    for (std::int32_t j = 1; j <= 3; ++j)
      topo_(i, j) = i >= a.lower(1) && i <= a.upper(1) && j >= a.lower(2) && j <= a.upper(2) ? a(i, j) : 0;
  const PArray<float, 2>& kote = d.Kotegrenser;
  if (kote.has_storage() && kote.lower(1) <= 1 && kote.upper(1) >= N && kote.lower(2) <= 1 && kote.upper(2) >= 2) {
    L1_.resize(z(N));
    L2_.resize(z(N));
    for (std::int32_t i = 1; i <= N; ++i) {
      L1_[z(i - 1)] = kote(i, 1);
      L2_[z(i - 1)] = kote(i, 2);
    }
  }
  flom_.assign(z(N), 1.0e20F);
  magasin_.assign(d.MaksVolum.begin(), d.MaksVolum.begin() + N);
  const PArray<std::int32_t, 2>& pm = m.Pumpedata.PumpeModuler;
  const PArray<float, 2>& pk = m.Pumpedata.PumpeKapasitet;
  if (K > 0 && (!pm.has_storage() || pm.upper(1) < 3 || pm.upper(2) < K || !pk.has_storage() || pk.upper(1) < 3 ||
                pk.upper(2) < K)) {
    status_ = kDriverukeMangler;
    return;
  }
  for (std::int32_t j = 1; j <= K; ++j) {
    pegen_.push_back(pm(1, j));
    povre_.push_back(pm(2, j));
    pnedre_.push_back(pm(3, j));
    peffekt_.push_back(pk(3, j));
  }
  // Room for the largest layout of the set; the firm load is read for the
  // data set's P load periods.
  const std::int32_t flest = flest_perioder(*sett);
  fastledd_.assign(z(flest), 0.0F);
  lastut_.assign(z(flest), 0.0F);
  prisfaktor_.assign(z(flest), 1.0F);
  trinnsett_.assign(z(flest), 0);
  tilsigsandel_.assign(z(flest), 0.0);
  last_.assign(z(P), 0.0F);
  for (auto* l : {&cqmin_, &cqfomin_, &cmamax_, &cmamin_, &cstyrbuf_, &cflom_, &cforbi_, &cflom_bak_, &cforbi_bak_})
    l->assign(z(N), Straffpost{});

  // Coupled groups: a pair shares a channel, a larger group a balance node
  // above the modules' nodes, with no storage of its own (its volume is
  // held at 0, so what its members release through it equals what they
  // transfer into it).
  const std::int32_t G = gruppenoder(d);
  const std::int32_t M = N + G;
  if (G > 0) {
    for (auto* v : {&volminslutt_, &volmaksslutt_, &volminstart_, &volmaksstart_, &referanse_})
      v->assign(z(M), 0.0);
  }

  Steginndata& in = fast_;
  in.N = N;
  in.M = M;
  if (koblingslister(d)) {
    in.gruppenode = std::span<const std::int32_t>(d.Gruppenode.data(), z(N));
    in.kanalpartner = std::span<const std::int32_t>(d.Kanalpartner.data(), z(N));
    in.kanalkapasitet = std::span<const float>(d.Kanalkapasitet.data(), z(N));
  }
  in.R = d.Klasse1;
  in.X = d.Klasse1;
  in.K = K;
  in.A = 1;
  // The accumulated type until a week chooses its own.
  legg_type(*sett->AkkType, trinnsett_, fastledd_, in);
  in.ukevolumfaktor = d.Ukevolumfaktor > 0.0F ? d.Ukevolumfaktor : m.Ukefaktor;
  in.Tilstandsrekkefolge = std::span<const std::int32_t>(d.Modulrekkefolge.data(), z(N));
  in.topologi = &topo_;
  in.kanal_L1 = L1_;
  in.kanal_L2 = L2_;
  in.flomkapasitet = flom_;
  in.magasinkapasitet = magasin_;
  in.pumpe_ovre = povre_;
  in.pumpe_nedre = pnedre_;
  in.pumpe_egen = pegen_;
  in.pumpeeffekt = peffekt_;
  in.straff.CQMIN = cqmin_;
  in.straff.CQFOMIN = cqfomin_;
  in.straff.CMAMAX = cmamax_;
  in.straff.CMAMIN = cmamin_;
  in.straff.CSTYRBUF = cstyrbuf_;
  in.straff.flom = cflom_;
  in.straff.forbi = cforbi_;
  in.straff.CTANK = SDDPParametre.CTANK;
  // The bound standing for unlimited and the bound of the future cost, as
  // the SDDP parameter file set them.
  in.STOR = SDDPParametre.STOR;
  in.ALFASTOR = SDDPParametre.ALFASTOR;
  // The constraints file's ramping records and start-up units when it gave
  // them (step 42); start costs are in the currency's price scale.
  // `oppstart` stays false here: the real stage sets it for the
  // mixed-integer solves of the final simulation (PQVALG2) and clears it
  // for every other build.
  in.rampe = rampedata(d);
  in.startdata = startenheter(d);
  in.prisskala = Valutaenhet.price_scale;
  marked_i_bruk_ = d.Marked && d.Marked->AntObjekter > 0;
  if (marked_i_bruk_) in.marked = &ukemarked_;

  UkedataValg valg;
  valg.KonveksModell = true;
  valg.R = d.Klasse1;
  valg.X = d.Klasse1;
  kilder_ = std::make_unique<UkedataKilder>(UkedataKilder{
      m, *d.Hydro, d.Pumpetabeller ? &d.Pumpetabeller->Uketabell : nullptr, Effektgrenser{{}, 1.0e20F},
      std::span<const real4>(d.MaksVolum.data(), z(N)), in.Tilstandsrekkefolge, {}});
  kilde_ = std::make_unique<UkedataKilde>(*kilder_, valg, fast_, last_);
  kilde_->layout = [this](std::int32_t, std::int32_t uke, WeekStageData& out) { return uke_del(uke, out); };
}

namespace {

// The module nodes' limits of the week data followed by the group nodes'
// zeros (the storage was sized for all nodes in the constructor).
void utvid_noder(std::span<const double> moduler, std::vector<double>& noder, std::span<const double>& ut) {
  const std::size_t n = std::min(moduler.size(), noder.size());
  std::copy_n(moduler.begin(), n, noder.begin());
  ut = noder;
}

}  // namespace

int Driveruke::uke_del(std::int32_t uke, WeekStageData& out) {
  Steginndata& in = out.in;
  if (uke < 0 || z(uke) >= d_.Diskontering.size()) return kDriverukeUtenfor;
  if (in.M > in.N) {
    utvid_noder(in.VolMinSlutt, volminslutt_, in.VolMinSlutt);
    utvid_noder(in.VolMaksSlutt, volmaksslutt_, in.VolMaksSlutt);
    utvid_noder(in.VolMinStart, volminstart_, in.VolMinStart);
    utvid_noder(in.VolMaksStart, volmaksstart_, in.VolMaksStart);
    utvid_noder(in.Referansevolum, referanse_, in.Referansevolum);
  }
  in.diskonto = d_.Diskontering[z(uke)];
  if (d_.Ukeposter) {
    const Ukeliste& l = *d_.Ukeposter;
    if (uke < l.forste || z(uke - l.forste) >= l.uker.size()) return kDriverukeUtenfor;
    const Ukestraff& u = l(uke);
    kopier_straff(u[Straffart::CQMIN], cqmin_);
    kopier_straff(u[Straffart::CQFOMIN], cqfomin_);
    kopier_straff(u[Straffart::CMAMAX], cmamax_);
    kopier_straff(u[Straffart::CMAMIN], cmamin_);
    kopier_straff(u[Straffart::CSTYRBUF], cstyrbuf_);
    kopier_straff(u[Straffart::CFLOMFRAM], cflom_);
    kopier_straff(u[Straffart::CFORBFRAM], cforbi_);
    kopier_straff(u[Straffart::CFLOMBAK], cflom_bak_);
    kopier_straff(u[Straffart::CFORBBAK], cforbi_bak_);
    out.bakstraff = true;
    out.flom_bak = cflom_bak_;
    out.forbi_bak = cforbi_bak_;
  }
  if (const int s = UkeFastkraft(d_, uke, last_); s != 0) return s;
  mip_kurver(in);
  if (marked_i_bruk_) {
    const Trinndata& t = *d_.Marked;
    // The intervals divide the whole data period: the week takes the first
    // interval whose last week is not before it.
    const std::int32_t intervall = Markedsintervall(t, std::max(uke, 1));
    if (intervall < 1) {
      trace_add_error(kDriverTrinnFeilkode,
                      "Week " + std::to_string(uke) + ": no interval of the price-dependent market holds it (" +
                          (t.INTNR.has_storage() && t.INTNR.size() > 0
                               ? "the last ends in week " + std::to_string(t.INTNR(t.INTNR.upper(1)))
                               : std::string("no intervals")) +
                          ")");
      return 1;
    }
    if (LesMarkedstrinn(t, intervall, d_.Markedsverdi, marked_) != 0) return 1;
  }
  return prisavsnitt(uke, out);
}

// The week's load-period layout (VelgUkePrisavsnitt over the run's set):
// the data set's firm load, market steps and price factors into the chosen
// type, and the stage input's and stage inflows' layout fields from it.
int Driveruke::prisavsnitt(std::int32_t uke, WeekStageData& out) {
  StegPrisavsnitt& sett = *d_.Prisavsnittsett;
  Steginndata& in = out.in;
  const std::int32_t N = d_.Lastperioder;
  const std::int32_t K = marked_i_bruk_ ? std::max(marked_.maks_trinn, 0) : 0;
  const std::int32_t L = marked_i_bruk_ ? std::max(marked_.L, 0) : 0;
  auto feil = [&](const std::string& hva) {
    trace_add_error(kDriverTrinnFeilkode, "Week " + std::to_string(uke) + ": load-period layout refused, " + hva);
    return kDriverukePrisavsnitt;
  };
  if (marked_i_bruk_ && marked_.antall_sett != N)
    return feil("the market has " + std::to_string(marked_.antall_sett) + " load periods, the data set " +
                std::to_string(N));

  // The data set's market steps as (row, period) tables, and room for the
  // merged steps of a merged week.
  dimensjoner<float, 2>(innpris_, {std::max(K, 1), N});
  dimensjoner<float, 2>(innmengde_, {std::max(K, 1), N});
  dimensjoner<std::int32_t, 2>(innrad_, {std::max(L, 1), N});
  dimensjoner<std::int32_t, 1>(innbruk_, {N});
  const std::int32_t rader = std::max(K * N + L, 1);
  dimensjoner<float, 2>(utpris_, {rader, N});
  dimensjoner<float, 2>(utmengde_, {rader, N});
  dimensjoner<std::int32_t, 2>(utrad_, {std::max(L, 1), N});
  dimensjoner<std::int32_t, 1>(utbruk_, {N});
  for (std::int32_t p = 1; p <= N; ++p) {
    innbruk_(p) = K > 0 && z(p) <= marked_.antall.size() ? std::clamp(marked_.antall[z(p - 1)], 0, K) : 0;
    for (std::int32_t r = 1; r <= K; ++r) {
      const std::size_t i = z(p - 1) * z(K) + z(r - 1);
      innpris_(r, p) = i < marked_.pris.size() ? marked_.pris[i] : 0.0F;
      innmengde_(r, p) = i < marked_.mengde.size() ? marked_.mengde[i] : 0.0F;
    }
    for (std::int32_t j = 1; j <= L; ++j) {
      const std::size_t i = z(p - 1) * z(L) + z(j - 1);
      innrad_(j, p) = i < marked_.prisavhengig.size() ? marked_.prisavhengig[i] : 0;
    }
  }
  const Markedstrinn inn{&innpris_, &innmengde_, &innrad_, &innbruk_};
  const Markedstrinn ut{&utpris_, &utmengde_, &utrad_, &utbruk_};
  const PArray<float, 2>& faktorer =
      d_.Prisrekke && d_.Prisrekke->PUkeFakt.has_storage() ? d_.Prisrekke->PUkeFakt : ingen_faktorer_;
  const std::int32_t forste = d_.Kjorekontroll.Totalperiode ? d_.Kjorekontroll.Totalperiode->forste : 1;
  UkePrisavsnittResultat r;
  if (VelgUkePrisavsnitt(N, L, K, uke, forste, hel_uke, sett, faktorer, last_, inn, r, prisfaktor_, lastut_, ut) != 0)
    return feil(L > 0 ? "a price-dependent object's step or the week's price factors are missing"
                      : "the market steps do not fit the week");
  const PrisavsnType& t = *sett.AktivType;
  const std::int32_t P = t.AntAvsn;

  // The stage input's layout, the load-period values and the market sets
  // of the week (one merged set in a merged week).
  legg_type(t, trinnsett_, fastledd_, in);
  out.lastperiode = std::span<const float>(lastut_).first(z(P));
  out.dataperiode = in.trinnsett;
  out.prisfaktor = L > 0 ? std::span<const float>(prisfaktor_).first(z(P)) : std::span<const float>{};
  out.samlet = sett.AntMarkedsavsn == 1 && N > 1;
  if (marked_i_bruk_) {
    const std::int32_t sett_n = sett.AntMarkedsavsn;
    const std::int32_t T = r.rader;
    Stegmarkedstrinn& m = ukemarked_;
    m.antall_sett = sett_n;
    m.maks_trinn = T;
    m.L = L;
    m.prismerke = marked_.prismerke;
    m.antall.resize(z(sett_n));
    m.pris.resize(z(sett_n) * z(T));
    m.mengde.resize(m.pris.size());
    m.prisavhengig.resize(z(sett_n) * z(L));
    for (std::int32_t e = 1; e <= sett_n; ++e) {
      m.antall[z(e - 1)] = utbruk_(e);
      for (std::int32_t i = 1; i <= T; ++i) {
        m.pris[z(e - 1) * z(T) + z(i - 1)] = utpris_(i, e);
        m.mengde[z(e - 1) * z(T) + z(i - 1)] = utmengde_(i, e);
      }
      for (std::int32_t j = 1; j <= L; ++j) m.prisavhengig[z(e - 1) * z(L) + z(j - 1)] = utrad_(j, e);
    }
  }

  // The stage inflows' load-period fields: the week's switch and the
  // type's periods, hours and shares (the balance shares in double
  // precision when the type keeps a balance per period).
  for (std::int32_t p = 1; p <= P; ++p)
    tilsigsandel_[z(p - 1)] = t.AntBalanse == P ? t.BalanseAndel(p) : static_cast<double>(t.UkeAndel(p));
  Lastperiodevisning& v = perioder_;
  v.maks_perioder = static_cast<std::int32_t>(lastut_.size());
  v.per_periode = sett.UkeBalansePerAvsn != 0;
  v.sekv_perioder = sett.SekvType != nullptr ? sett.SekvType->AntBalanse : 0;
  v.sekv_timer = sett.SekvType != nullptr ? forste_n(sett.SekvType->AvsnTimer, v.sekv_perioder)
                                          : std::span<const std::int32_t>{};
  v.uke_perioder = P;
  v.uke_type = &t == sett.SekvType || &t == sett.DelukeType ? 2 : (&t == sett.AkkType ? 1 : 0);
  v.forste_periode = t.ForsteSekv;
  v.uke_timer = in.timer;
  v.uke_andel = std::span<const double>(tilsigsandel_).first(z(P));
  out.perioder = &perioder_;
  return 0;
}

// Each module's curve of the week as the curve set holds it, not the convex
// hull the week data carry (a module without a curve of the week keeps the
// week data's): with PQ choice in the final simulation (PQVALG2) the curves
// a build for a mixed-integer solve reads, and with the PQ choice of the
// week results (PQVALG) the curves they value production on.
void Driveruke::mip_kurver(Steginndata& in) {
  in.mip_kurver = {};
  in.sett_kurver = {};
  if ((SDDPParametre.PQVALG2 == 0 && SDDPParametre.PQVALG == 0) || in.uke_data == nullptr || !d_.Modell ||
      in.N < 1 || in.uke_data->UkePQ.size() < z(in.N))
    return;
  const PQKurvesett& sett = d_.Modell->PQKurvesett;
  const PArray<std::int32_t, 1>* kart = sett.Ukekart;
  mipkurver_.resize(z(in.N));
  for (std::int32_t m = 1; m <= in.N; ++m) {
    const PQKurve* k = &in.uke_data->UkePQ[z(m - 1)];
    if (kart != nullptr && kart->has_storage() && m >= kart->lower(1) && m <= kart->upper(1)) {
      const std::int32_t ci = (*kart)(m);
      if (ci >= 1 && ci <= sett.MaksIndeks && z(ci) < sett.Kurver.size() && sett.kurve(ci).nPkt >= 1)
        k = &sett.kurve(ci);
    }
    KopierPQKurve(*k, mipkurver_[z(m - 1)]);
  }
  if (SDDPParametre.PQVALG2 != 0) in.mip_kurver = mipkurver_;
  if (SDDPParametre.PQVALG != 0) in.sett_kurver = mipkurver_;
}

int Driveruke::prepare(std::int32_t steg, std::int32_t uke, std::span<const float> referansevolum,
                       bool ingen_referanse, WeekStageData& out) {
  if (status_ != 0 || !kilde_) return status_ != 0 ? status_ : kDriverukeMangler;
  return kilde_->prepare(steg, uke, referansevolum, ingen_referanse, out);
}

std::unique_ptr<WeekSource> LagUkekilde(Driverdata& d) {
  auto u = std::make_unique<Driveruke>(d);
  if (u->status() != 0) return nullptr;
  return u;
}

int KobleVannverdier(Driverdata& d) {
  d.Sluttverdier.reset();
  if (!d.Modell) return 1;
  auto data = std::make_unique<Sluttverdidata>();
  FordelKontekst kontekst;
  const int status = Vannverdikobling(d.Kjorekontroll, vannverdivalg(d), d.Modell->DynRestriksjon, *data, kontekst);
  if (status != 0) return status;
  d.Sluttverdier = std::move(data);
  return 0;
}

void OverleverStegdata(Driverdata& d) {
  if (!d.SDDPSteg) d.SDDPSteg = std::make_unique<SDDPStegdata>();
  SDDPStegdata& s = *d.SDDPSteg;
  // c stays 0: the model record then takes the first-class modules as cut
  // reservoirs. V is 0 (NMOD state rows) unless coupled groups add balance
  // nodes of their own: then one state row per node.
  const std::int32_t G = gruppenoder(d);
  s.V = G > 0 ? std::max(d.arg.Styrefil.NMOD, 0) + G : 0;
  s.c = 0;
  // One cut term per series of the fitted inflow model (read back on every
  // process before this step): the inflow state at the end of the week
  // enters every cut beside the reservoir volumes.
  s.d = std::max(Tilsigsmodell().NSERALLE, 0);
  // The start-up terms: one per unit when a stage of the run can carry
  // start-up rows, which it does only with one balance step per load
  // period: the accumulated type with a balance per period (or one
  // period), a window of sequential weeks, or weeks merged into one period.
  const StartkostData* start = startenheter(d);
  s.e = start != nullptr && startrader_mulig(d) ? start->AntEnheter : 0;
  s.Rampe = rampedata(d);
  s.C = d.Kuttkapasitet;
  if (d.Sluttverdier) s.Sluttverdi = sluttverdi_fra_enheter(*d.Sluttverdier);
  if (!s.Uke) s.Uke = LagUkekilde(d);
}

}  // namespace vardolin
