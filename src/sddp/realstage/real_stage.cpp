// The real stage problem behind the stage seam.
#include "sddp/realstage/real_stage.hpp"

#include <algorithm>

#include "config/parameters/sddp_parameters.hpp"
#include "inflow/model/inflow_model.hpp"
#include "restrictions/startcost/start_cost_data.hpp"
#include "sddp/forward/forward_pass.hpp"
#include "stage/lpbuild/startup.hpp"

namespace vardolin {

namespace {

std::size_t z(std::int64_t i) { return static_cast<std::size_t>(i); }

// Whether a cut set holds the slots and coefficients it claims.
bool fyller(const Kuttsett& k) {
  if (k.antkut < 0 || k.L < 0) return false;
  return k.koef.size() >= z(static_cast<std::int64_t>(k.antkut) * k.L) && k.hoyreside.size() >= z(k.antkut);
}

}  // namespace

UkedataKilde::UkedataKilde(UkedataKilder& kilder, const UkedataValg& valg, const Steginndata& fast,
                           std::span<const float> lastperiode)
    : k_(kilder), valg_(valg), fast_(fast), last_(lastperiode) {
  AllokerUkeinndata(kilder.modell.AntModuler, kilder.modell.AntPumper, u_);
  AllokerUkearbeid(kilder.modell.AntModuler, kilder.modell.AntPumper, w_);
  hogde_.assign(z(std::max(kilder.modell.AntModuler, 0)), 0.0F);
}

int UkedataKilde::prepare(std::int32_t steg, std::int32_t uke, std::span<const float> referansevolum,
                          bool ingen_referanse, WeekStageData& out) {
  const std::int32_t NMOD = u_.NMOD;
  valg_.uke = uke;
  valg_.BrukReferansevolum = ingen_referanse;
  if (!ingen_referanse) {
    if (referansevolum.size() < z(NMOD)) return 1;
    std::copy_n(referansevolum.begin(), NMOD, hogde_.begin());
    k_.Hogdevolum = hogde_;
  }
  if (const int st = HentUkedata(valg_, k_, u_, w_); st != 0) return st;
  out.in = fast_;
  out.in.uke = uke;
  out.in.uke_data = &u_;
  out.in.VolMinSlutt = u_.VolMinSlutt;
  out.in.VolMaksSlutt = u_.VolMaksSlutt;
  out.in.VolMinStart = u_.VolMinStart;
  out.in.VolMaksStart = u_.VolMaksStart;
  out.in.Referansevolum = u_.Referansevolum;
  out.lastperiode = last_;
  out.perioder = nullptr;
  out.dataperiode = {};
  out.prisfaktor = {};
  out.samlet = false;
  out.bakstraff = false;
  out.flom_bak = {};
  out.forbi_bak = {};
  // The week results' head terms: the model's reservoir curves, the
  // modules' coupling codes (the first column of the code table) and the
  // pumps' head coefficients of the week.
  const Vassdragsmodell& modell = k_.modell;
  out.magasin = &modell.Magasinkurvesett;
  // A model without a code table couples no modules (as for the heads).
  const PArray<std::int32_t, 2>& koder = modell.Koblingskoder;
  if (koder.has_storage() && koder.lower(1) == 1 && koder.extent(1) >= NMOD && koder.extent(2) >= 1) {
    out.koblingskode = std::span<const std::int32_t>(&koder(1, koder.lower(2)), z(NMOD));
  } else {
    ingen_kobling_.assign(z(std::max(NMOD, 0)), 0);
    out.koblingskode = ingen_kobling_;
  }
  const std::int32_t NPUMP = u_.NPUMP;
  a1_.resize(z(std::max(NPUMP, 0)));
  for (std::int32_t j = 1; j <= NPUMP; ++j) a1_[z(j - 1)] = w_.Pumpekurve(2, j);
  out.pumpe_hodekoeff = a1_;
  return layout ? layout(steg, uke, out) : 0;
}

RealStage::RealStage(const RealStageRecords& records, const RealStageSources& sources)
    : r_(records), k_(sources), rader_(records.ctx, uke_.in, records.bygg, sources.rampe) {}

int RealStage::ByggSteg(std::int32_t steg, std::int32_t uke, std::span<const float> referansevolum,
                        bool ingen_referanse) {
  bygget_ = false;
  lost_ = false;
  hookstatus_ = 0;
  pristype_ = 0;
  if (k_.uke == nullptr || k_.hydro == nullptr) return kRealStageNotBuilt;
  k_.uke->hel_uke = heluke_;
  if (const int st = k_.uke->prepare(steg, uke, referansevolum, ingen_referanse, uke_); st != 0) return st;
  flom_fram_ = uke_.in.straff.flom;
  forbi_fram_ = uke_.in.straff.forbi;
  // The future-cost columns and the PQ-choice flag of the task that solved
  // last, so that a forward or final-simulation stage is built once with its
  // own shape.
  if (fremtidskolonner_ != 0) uke_.in.A = fremtidskolonner_;
  uke_.in.oppstart = pq_valg_;
  uke_.in.hogdeledd = hogdeledd_;
  const Steginndata& in = uke_.in;
  if (in.M < 1 || in.M > k_.V || in.R != k_.c || in.S < 1 || in.P < 0 || uke_.lastperiode.size() < z(in.P) ||
      (in.S > 1 && (in.volumfaktor.size() < z(in.S) ||
                    (in.balanseandel.size() < z(in.S) && in.andel.size() < z(in.S)))))
    return kRealStageSizes;
  if (const int st = bygg_lp(); st != 0) return st;
  const Tilsigsmodelldata& m = Tilsigsmodell();
  if (k_.d > 0 && m.NSERALLE != k_.d) return kRealStageSizes;

  // The week of the inflow year and its season.
  absuke_ = uke;
  // The unit-state table counts weeks as the pass's stages (0: the units'
  // initial states before the first).
  steg_ = steg;
  rader_.uke = steg;
  modelluke_ = m.NINTV > 0 && uke >= 1 ? ((uke - 1) % m.NINTV) + 1 : uke;
  sesong_ = 1;
  if (m.NSESONG >= 1 && m.Sesongslutt.has_storage() && m.Sesongslutt.lower(1) == 0 &&
      m.Sesongslutt.upper(1) >= m.NSESONG) {
    std::int32_t w = 0;
    std::int32_t forrige = 0;
    const std::span<const std::int32_t> T(&m.Sesongslutt(0), z(m.NSESONG) + 1);
    FinnKuttblokk(m.NSESONG, T, modelluke_, 1, w, forrige, k_.spesial, sesong_);
  }

  // The solve's view: week data, work arrays and the cut data's inflow part.
  const std::int32_t M = in.M;
  const std::int32_t S = in.S;
  tilsig_.assign(z(S * M), 0.0);
  startvolum_.assign(z(M), 0.0);
  // The share of the week each balance step holds: a week's inflow volume
  // is split over the steps by it, and the cut data weight each step's
  // water-balance duals by it (the inflow gradient is the stage cost's
  // derivative by the week's volume). One step holds the whole week.
  stegfaktor_.resize(z(S));
  for (std::int32_t s = 1; s <= S; ++s) {
    double f = 1.0;
    if (S > 1)
      f = in.balanseandel.size() >= z(S) ? in.balanseandel[z(s - 1)] : static_cast<double>(in.andel[z(s - 1)]);
    stegfaktor_[z(s - 1)] = f;
  }
  tilsigsmatrise_.assign(z(std::max<std::int64_t>(static_cast<std::int64_t>(M) * k_.d, 1)), 0.0);
  sluttvolum_.assign(z(M), 0.0);
  lastdual_.assign(z(std::max(in.P, 1)), 0.0);
  volumgrad_.assign(z(M), 0.0);
  tilsiggrad_.assign(z(std::max(k_.d, 1)), 0.0);
  enhetgrad_.assign(z(std::max(inn_.U, 1)), 0.0);
  enhetsverdi_.assign(z(inn_.U), 0.0F);
  fastkoef_.assign(z(std::max(in.P, 0)), 0.0F);
  fastlast_.assign(z(std::max(in.P, 0)), 0.0F);
  radkapasitet_ = radkapasitet();
  inn_.radkapasitet = radkapasitet_;
  inn_.lastperiode = uke_.lastperiode;
  inn_.tilsig = tilsig_;
  inn_.startvolum = startvolum_;
  inn_.H = k_.d;
  inn_.I = k_.d > 0 ? M : 0;
  inn_.stegfaktor = stegfaktor_;
  inn_.tilsigsmatrise = tilsigsmatrise_;
  inn_.enhetsverdi = enhetsverdi_;
  inn_.tillegg = &rader_;
  inn_.fortegn = -1.0;
  INIT_LPMODELL(r_.lp, radkapasitet_, r_.bygg.antkol, 10000, 0);
  flagg_ = LPSolFlagg{};
  flagg_.mip = pq_valg_;
  flagg_.nytt_problem = true;
  flagg_.hs_endret = true;
  forrige_koef_ = nullptr;
  forrige_antkut_ = -1;
  bygget_ = true;
  return 0;
}

int RealStage::bygg_lp() {
  // A backward task (one future-cost column) prices flood spill and bypass
  // with the backward sweep's penalties, a forward or final-simulation
  // task with the forward ones; each kind has its own draw-down flags.
  const bool baklengs = uke_.in.A == 1;
  uke_.in.tappeflagg = baklengs ? k_.tappeflagg_bak : k_.tappeflagg_fram;
  if (uke_.bakstraff) {
    uke_.in.straff.flom = baklengs ? uke_.flom_bak : flom_fram_;
    uke_.in.straff.forbi = baklengs ? uke_.forbi_bak : forbi_fram_;
  }
  const Steginndata& in = uke_.in;
  if (const int st = ByggStegLP(r_.ctx, r_.info, in, r_.bygg); st != kStegOk) return st;
  if (fyll_lpsol_inn(r_.ctx, r_.info, in, r_.bygg, rader_, enhetskol_, inn_) != 0) return kRealStageSizes;
  if (inn_.U != 0 && inn_.U != k_.e) return kRealStageSizes;
  return 0;
}

// The rows a solve of the built stage may hold: state rows, load periods,
// start-up rows, the cut room and, for a mixed-integer solve, the segment rows.
std::int32_t RealStage::radkapasitet() const {
  const std::int32_t P = uke_.in.P;
  return k_.V + P + 3 * P * k_.e + k_.C + (uke_.in.oppstart ? r_.bygg.segmentrader : 0);
}

int RealStage::bygg_om(std::int32_t A, bool pq) {
  bygget_ = false;
  lost_ = false;
  uke_.in.A = A;
  uke_.in.oppstart = pq;
  fremtidskolonner_ = A;
  pq_valg_ = pq;
  if (const int st = bygg_lp(); st != 0) return st;
  // The build wrote the week's default prices into the objective: the
  // price set for the stage before this task still holds.
  if (const int st = skriv_pris(); st != 0) return st;
  radkapasitet_ = radkapasitet();
  inn_.radkapasitet = radkapasitet_;
  INIT_LPMODELL(r_.lp, radkapasitet_, r_.bygg.antkol, 10000, 0);
  flagg_.mip = pq;
  flagg_.nytt_problem = true;
  flagg_.hs_endret = true;
  forrige_koef_ = nullptr;
  forrige_antkut_ = -1;
  bygget_ = true;
  return 0;
}

void RealStage::SettPrisnivaa(std::int32_t k) {
  if (k_.pris == nullptr || !bygget_) return;
  pristype_ = 1;
  prisarg1_ = k;
  prisarg2_ = 0;
  if (const int st = skriv_pris(); st != 0) hookstatus_ = st;
  flagg_.prisdata = true;
}

void RealStage::SettScenariopris(std::int32_t scenario, std::int32_t prisscenario) {
  if (k_.pris == nullptr || !bygget_) return;
  pristype_ = 2;
  prisarg1_ = scenario;
  prisarg2_ = prisscenario;
  if (const int st = skriv_pris(); st != 0) hookstatus_ = st;
  flagg_.prisdata = true;
}

// The remembered price setting into the built objective.
int RealStage::skriv_pris() {
  if (k_.pris == nullptr) return 0;
  if (pristype_ == 1) return k_.pris->level(absuke_, prisarg1_);
  if (pristype_ == 2) return k_.pris->scenario(absuke_, prisarg1_, prisarg2_);
  return 0;
}

int RealStage::Tilsig(bool baklengs, std::int32_t h, std::int32_t n, double& vekt, std::span<double> tilstand) {
  if (!bygget_) return kRealStageNotBuilt;
  Tilsigsmodelldata& m = Tilsigsmodell();
  const std::int32_t t = modelluke_;
  const std::int32_t d = k_.d;
  if (tilstand.size() < z(d) || t < 1 || (m.NINTV > 0 && t > m.NINTV)) return kRealStageInflow;
  const PArray<double, 3>& X = m.Tilsigstilstand;
  const bool har_tilstand = X.has_storage() && h >= X.lower(2) && h <= X.upper(2) && t - 1 >= X.lower(3) &&
                            t <= X.upper(3) && X.extent(1) >= m.NSERALLE;
  if (baklengs && (n < 1 || n > m.NSTOY || !har_tilstand)) return kRealStageInflow;
  if (!baklengs && d > 0 && !har_tilstand) return kRealStageInflow;
  // The load-period fields of the week's layout when the week source chose
  // one, else the stage's own.
  const Lastperiodevisning& perioder = uke_.perioder != nullptr ? *uke_.perioder : k_.perioder;
  double p = vekt;
  const int st = StegTilsig(t, sesong_, m.NINTV, h, h, baklengs ? n : 0, m.NTILS, *k_.hydro, k_.regulert,
                            k_.uregulert, perioder, p, baklengs);
  if (st != 0) return st;
  if (baklengs) vekt = p;
  for (std::int32_t q = 1; q <= d; ++q)
    tilstand[z(q - 1)] = baklengs ? m.Stoyvektor(q) : X(q, h, t);

  // Node inflows of every balance step: the module's regulated and
  // unregulated variables, as volumes of the step. The inflows are volumes
  // already (Mm3 over the week, or over the period when they are given per
  // load period) and enter the water balances as they are: a week's volume
  // goes to the steps by their shares of the week, per-period volumes go
  // to the step of their period (all of them to a single step).
  const Steginndata& in = uke_.in;
  const std::int32_t M = in.M;
  const std::int32_t S = in.S;
  const std::int32_t NTILS = m.NTILS;
  const std::int64_t np = m.Periodetilsig.has_storage() ? m.Periodetilsig.size() : 0;
  auto verdi = [&](std::int64_t i) { return i >= 1 && i <= np ? m.Periodetilsig(static_cast<std::int32_t>(i)) : 0.0; };
  auto variabler = [&](std::int32_t k, std::int32_t& r, std::int32_t& u) {
    r = 0;
    u = 0;
    if (k > in.N || z(k - 1) >= in.Tilstandsrekkefolge.size()) return;
    const std::int32_t mod = in.Tilstandsrekkefolge[z(k - 1)];
    if (mod >= 0 && z(mod) < k_.regulert.size()) r = k_.regulert[z(mod)];
    if (mod >= 1 && z(mod - 1) < k_.uregulert.size()) u = k_.uregulert[z(mod - 1)];
    if (r < 1 || r > NTILS) r = 0;
    if (u < 1 || u > NTILS) u = 0;
  };
  const bool per_periode = perioder.per_periode;
  for (std::int32_t k = 1; k <= M; ++k) {
    std::int32_t r = 0;
    std::int32_t u = 0;
    variabler(k, r, u);
    for (std::int32_t s = 1; s <= S; ++s) {
      double v = 0.0;
      if (r > 0 || u > 0) {
        if (!per_periode) {
          v = stegfaktor_[z(s - 1)] * ((r > 0 ? verdi(r) : 0.0) + (u > 0 ? verdi(u) : 0.0));
        } else {
          const std::int32_t p0 = S == 1 ? 1 : s;
          const std::int32_t p1 = S == 1 ? std::max(perioder.uke_perioder, 1) : s;
          for (std::int32_t p = p0; p <= p1; ++p) {
            const std::int64_t b = static_cast<std::int64_t>(p - 1) * NTILS;
            v += (r > 0 ? verdi(b + r) : 0.0) + (u > 0 ? verdi(b + u) : 0.0);
          }
        }
      }
      tilsig_[z((s - 1) * M + k - 1)] = v;
    }
    // The flow of node k per unit of each inflow-state term: the week's
    // weights of its variables (entry (k, q) of the M x d matrix).
    const PArray<double, 2>& TV = m.TilsigsvektUke;
    for (std::int32_t q = 1; q <= d; ++q) {
      double a = 0.0;
      if (TV.has_storage() && q <= TV.extent(2)) {
        if (r > 0 && r <= TV.extent(1)) a += TV(r, q);
        if (u > 0 && u <= TV.extent(1)) a += TV(u, q);
      }
      tilsigsmatrise_[z((q - 1) * M + k - 1)] = a;
    }
  }
  flagg_.hs_endret = true;
  return 0;
}

std::int32_t RealStage::AntStoynivaa() const { return Tilsigsmodell().NSTOY; }

std::span<const double> RealStage::Tilsigsmatrise() const {
  const Tilsigsmodelldata& m = Tilsigsmodell();
  const std::int32_t d = k_.d;
  if (!bygget_ || d <= 0 || !m.Laggkoeffisienter.has_storage() || m.Laggkoeffisienter.extent(1) < d * d ||
      sesong_ < m.Laggkoeffisienter.lower(2) || sesong_ > m.Laggkoeffisienter.upper(2))
    return {};
  return std::span<const double>(&m.Laggkoeffisienter(1, sesong_), z(d) * z(d));
}

void RealStage::Tilsigshistorie(std::int32_t h, std::span<double> historie) const {
  const PArray<double, 3>& X = Tilsigsmodell().Tilsigstilstand;
  const std::int32_t t = modelluke_ - 1;
  const std::int32_t n = std::min<std::int32_t>(k_.d, static_cast<std::int32_t>(historie.size()));
  for (std::int32_t q = 1; q <= n; ++q) {
    const bool inne = X.has_storage() && q <= X.upper(1) && h >= X.lower(2) && h <= X.upper(2) && t >= X.lower(3) &&
                      t <= X.upper(3);
    historie[z(q - 1)] = inne ? X(q, h, t) : 0.0;
  }
}

int RealStage::sett_kuttsett(const Stegoppgave& o) {
  const bool bruk1 = !o.to_kolonner || o.w1 > 0.0;
  const bool bruk2 = o.to_kolonner && o.w2 > 0.0;
  inn_.koef2 = {};
  if (bruk1 && bruk2) {
    // Two brackets: one slot numbering (the cut sets of one week), each
    // column with its own coefficient block.
    const Kuttsett& a = o.kutt1;
    const Kuttsett& b = o.kutt2;
    if (!fyller(a) || !fyller(b)) return kRealStageSizes;
    if (a.antkut != b.antkut || a.L != b.L) return kRealStageCutSets;
    inn_.antkut = a.antkut;
    inn_.L = a.L;
    inn_.koef = a.koef;
    inn_.konst1 = a.hoyreside;
    inn_.konst2 = b.hoyreside;
    if (b.koef.data() != a.koef.data()) inn_.koef2 = b.koef;
  } else {
    // One bracket (a backward task, or a forward price at or beyond the
    // outermost price point): its set serves both constants.
    const Kuttsett& en = bruk1 ? o.kutt1 : o.kutt2;
    if (!fyller(en)) return kRealStageSizes;
    inn_.antkut = en.antkut;
    inn_.L = en.L;
    inn_.koef = en.koef;
    inn_.konst1 = en.hoyreside;
    inn_.konst2 = en.hoyreside;
  }
  if (o.kuttbruk.size() >= z(inn_.antkut)) {
    inn_.aktivitet = o.kuttbruk;
  } else {
    aktivitet_.assign(z(inn_.antkut), 0);
    inn_.aktivitet = aktivitet_;
  }
  return 0;
}

bool RealStage::pq_valg(const Stegoppgave& o) { return o.sluttsimulering && SDDPParametre.PQVALG2 != 0; }

// firm power(k) = the week's value(k) - v x coefficient(k), v the source's
// value of the trajectory's inflow year plus, in the final simulation with
// PQ choice on, the trajectory's carry entry (price scenario, scenario).
int RealStage::fastkraft(const Stegoppgave& o) {
  const std::int32_t P = uke_.in.P;
  std::fill(fastkoef_.begin(), fastkoef_.end(), 0.0F);
  float v = 0.0F;
  if (const int st = k_.fastkraft->aarsledd(absuke_, o.scenario, v, std::span<float>(fastkoef_).first(z(P)));
      st != 0)
    return st;
  const PArray<float, 2>& baere = Forlengsdata.Sluttsimtabell;
  const std::int32_t p = o.prisscenario, sc = o.scenario;
  if (o.sluttsimulering && SDDPParametre.PQVALG != 0 && baere.has_storage() && p >= baere.lower(1) &&
      p <= baere.upper(1) && sc >= baere.lower(2) && sc <= baere.upper(2))
    v += baere(p, sc);
  for (std::int32_t k = 0; k < P; ++k) fastlast_[z(k)] = uke_.lastperiode[z(k)] - v * fastkoef_[z(k)];
  return 0;
}

void RealStage::enhetsverdier(std::int32_t nivaa, std::int32_t scenario) {
  const Steginndata& in = uke_.in;
  if (inn_.U < 1 || in.startdata == nullptr) return;
  for (std::int32_t u = 1; u <= inn_.U; ++u)
    enhetsverdi_[z(u - 1)] = enhet_tilstand(in.startdata->enhet(u), steg_ - 1, in.P, nivaa, scenario);
}

// The mapping of one task onto LPSol: the task's start state (nodes 1..M of
// the stage; rows beyond M pass through unchanged) and cut sets, the unit
// states of (trajectory scenario, price scenario) for the start-up rows;
// back the costs, the end state, and with cut data the first c entries of
// the start-volume gradient, the inflow-term gradient (d), the unit
// gradient (e; zeros when the stage has no start-up rows) and the start-up
// sum. The stage LP keeps its cut rows between tasks that read the same cut
// block; a task with another block (a new level, the other pass) rebuilds it.
void RealStage::Los(const Stegoppgave& o, Stegsvar& s) {
  s.status = 0;
  lost_ = false;
  if (!bygget_) {
    s.status = kRealStageNotBuilt;
    return;
  }
  if (hookstatus_ != 0) {
    s.status = hookstatus_;
    return;
  }
  const std::int32_t M = inn_.M;
  if (o.startvolum.size() < z(M) || s.sluttvolum.size() < z(M) ||
      (o.kuttdata && (s.magasindual.size() < z(k_.c) || s.tilsigsdual.size() < z(k_.d) ||
                      s.enhetsdual.size() < z(k_.e)))) {
    s.status = kRealStageSizes;
    return;
  }
  // The stage LP carries one future-cost column for the backward tasks and
  // two for the forward ones; a final-simulation task with PQ choice on
  // (PQVALG2) needs the stage built for a mixed-integer solve (segment
  // indicators, the curves of the final simulation), every other task the
  // plain LP. A task of another shape than the build builds it anew: the
  // LP and mixed-integer solver layers keep separate solver objects, so a
  // switch between them starts from a new problem.
  const std::int32_t A = o.to_kolonner ? 2 : 1;
  const bool pq = pq_valg(o);
  if (A != uke_.in.A || pq != uke_.in.oppstart) {
    if (const int st = bygg_om(A, pq); st != 0) {
      s.status = st;
      return;
    }
  }
  std::copy_n(o.startvolum.begin(), M, startvolum_.begin());
  flagg_.hs_endret = true;
  if (const int st = sett_kuttsett(o); st != 0) {
    s.status = st;
    return;
  }
  if (inn_.koef.data() != forrige_koef_ || inn_.antkut != forrige_antkut_ || o.to_kolonner != forrige_to_)
    flagg_.prisdata = true;
  rader_.nivaa = o.scenario;
  rader_.scenario = o.prisscenario;
  rader_.startvolum = startvolum_;
  enhetsverdier(o.scenario, o.prisscenario);
  // The load periods' firm power of the solve: the week's values, less the
  // year-dependent term of the trajectory in a forward or final-simulation
  // task.
  inn_.lastperiode = uke_.lastperiode;
  if (o.to_kolonner && k_.fastkraft != nullptr) {
    if (const int st = fastkraft(o); st != 0) {
      s.status = st;
      return;
    }
    inn_.lastperiode = fastlast_;
  }
  inn_.iterasjon = k_.iterasjon != nullptr ? static_cast<double>(*k_.iterasjon) : 0.0;
  inn_.w1 = o.to_kolonner ? o.w1 : 1.0;
  inn_.w2 = o.to_kolonner ? o.w2 : 0.0;
  flagg_.to_kolonner = o.to_kolonner;
  flagg_.kuttdata = o.kuttdata;

  // A load of this week's LP starts from the basis the last load of the
  // same kind of task (backward, or forward and final simulation) and price
  // level ended at. Where a week has several optima, the LP layer's tie
  // rule makes the optimum it reports independent of that start, so a
  // kept basis cannot steer the trajectories (and the cuts made along
  // them) to another optimum than a slack start would.
  r_.lp.basis_group = (absuke_ * 2 + (A - 1)) * 2 + (pq ? 1 : 0) + 1;
  r_.lp.basis_level = o.scenario;

  std::int32_t lokal = 0;
  std::int32_t& start = o.iStartKutt != nullptr ? *o.iStartKutt : lokal;
  LPSolUt ut;
  ut.sluttvolum = sluttvolum_;
  ut.lastdual = lastdual_;
  ut.volumgrad = volumgrad_;
  ut.tilsiggrad = tilsiggrad_;
  ut.enhetgrad = enhetgrad_;
  ut.ukebuffer = &stegvolum_;
  const int st = LPSol(r_.ctx.lpsol, r_.lp, r_.radkart, inn_, flagg_, k_.par, start, ut);
  ++kall_;
  if (st != 0) {
    s.status = st;
    forrige_koef_ = nullptr;
    return;
  }
  lost_ = true;
  if (k_.kuttstatistikk != nullptr && ut.statistikk[0] > 0.0) {
    double* s4 = k_.kuttstatistikk;
    s4[0] += ut.statistikk[0];
    s4[1] += ut.statistikk[1];
    s4[2] = std::max(s4[2], ut.statistikk[2]);
    s4[3] = std::max(s4[3], ut.statistikk[3]);
  }
  // A forward or final-simulation solve keeps the units' running states of
  // the week for the next week's start-up rows; the final simulation also
  // adds the solve's start-up costs to the run's sum.
  if (o.to_kolonner && inn_.U > 0 && uke_.in.startdata != nullptr && r_.lp.x.size() >= r_.bygg.antkol &&
      r_.ctx.bygg.objektiv.size() >= z(r_.bygg.antkol))
    LagreEnhetstilstand(r_.ctx, *uke_.in.startdata, r_.lp.x.span().first(z(r_.bygg.antkol)),
                        std::span<const float>(r_.ctx.bygg.objektiv).first(z(r_.bygg.antkol)), steg_,
                        o.scenario, o.prisscenario, o.sluttsimulering, uke_.in.S, uke_.in.P);
  forrige_koef_ = inn_.koef.data();
  forrige_antkut_ = inn_.antkut;
  forrige_to_ = o.to_kolonner;
  s.objektiv = ut.objektiv;
  s.umiddelbar = ut.umiddelbar;
  s.fremtidig = ut.fremtidig;
  std::copy_n(sluttvolum_.begin(), M, s.sluttvolum.begin());
  const std::size_t rest = std::min(o.startvolum.size(), s.sluttvolum.size());
  for (std::size_t i = z(M); i < rest; ++i) s.sluttvolum[i] = o.startvolum[i];
  if (o.kuttdata) {
    std::copy_n(volumgrad_.begin(), k_.c, s.magasindual.begin());
    std::copy_n(tilsiggrad_.begin(), k_.d, s.tilsigsdual.begin());
    for (std::int32_t u = 0; u < k_.e; ++u) s.enhetsdual[z(u)] = u < inn_.U ? enhetgrad_[z(u)] : 0.0;
    s.enhetsledd = ut.enhetsum;
  }
}

bool RealStage::sekvensiell_uke() const {
  const Lastperiodevisning& p = uke_.perioder != nullptr ? *uke_.perioder : k_.perioder;
  return bygget_ && p.uke_type >= 2 && uke_.in.S > 1 && uke_.in.S == uke_.in.P;
}

bool RealStage::stegverdier(std::vector<double>& volum, std::vector<double>& verdi) const {
  const std::int32_t M = inn_.M, S = uke_.in.S, P = uke_.in.P;
  if (!lost_ || S < 2 || M < 1 || stegvolum_.size() < z(S) * z(M) || startvolum_.size() < z(M) ||
      r_.lp.row_dual.size() < P + S * M)
    return false;
  volum.resize(z(S + 1) * z(M));
  verdi.resize(z(S) * z(M));
  std::copy_n(startvolum_.begin(), M, volum.begin());
  std::copy_n(stegvolum_.begin(), z(S) * z(M), volum.begin() + M);
  const double* dual = r_.lp.row_dual.data();
  for (std::int32_t i = 0; i < S * M; ++i) verdi[z(i)] = dual[P + i];
  return true;
}

std::span<const double> RealStage::kolonneverdier() const {
  if (!lost_ || r_.lp.x.size() < r_.bygg.antkol) return {};
  return r_.lp.x.span().first(z(r_.bygg.antkol));
}

std::span<const double> RealStage::ovregrenser() const {
  if (!lost_ || r_.lp.col_upper.size() < r_.bygg.antkol) return {};
  return r_.lp.col_upper.span().first(z(r_.bygg.antkol));
}

std::span<const double> RealStage::lastduale() const {
  const std::int32_t P = uke_.in.P;
  if (!lost_ || P < 1 || r_.lp.row_dual.size() < P) return {};
  return r_.lp.row_dual.span().first(z(P));
}

int RealStage::Ukeresultat(RealStageUkeresultat& r, real4& lagret, real4& ubalanse, std::int32_t hodemodus) {
  if (!bygget_ || !lost_) return kRealStageNotBuilt;
  const Steginndata& in = uke_.in;
  const Ukeinndata* u = in.uke_data;
  const std::int32_t N = in.N, P = in.P, S = in.S, M = in.M;
  const std::int32_t ncol = r_.bygg.antkol;
  const std::int32_t K = std::max(in.K, 0);
  // The production curves the solve was built with: a mixed-integer build
  // with curves of its own (PQ choice in the final simulation) reads those,
  // every other build the week's curves.
  std::span<const PQKurve> kurver = in.mip_kurver;
  if (!in.oppstart || kurver.empty()) kurver = u != nullptr ? std::span<const PQKurve>(u->UkePQ) : kurver;
  if (u == nullptr || in.topologi == nullptr || N < 0 || P < 1 || r_.lp.x.size() < ncol ||
      r_.lp.row_dual.size() < P + S * M || in.Tilstandsrekkefolge.size() < z(N) || kurver.size() < z(N) ||
      in.andel.size() < z(P) || in.trinnsett.size() < z(P) || in.marked == nullptr)
    return kRealStageSizes;
  if (K > 0 && (in.pumpe_ovre.size() < z(K) || in.pumpe_nedre.size() < z(K) || in.pumpe_egen.size() < z(K) ||
                in.pumpeeffekt.size() < z(K) || u->Pumpekapasitet.size() < z(K) || r_.bygg.KolPumpe.rader < K))
    return kRealStageSizes;
  // The head terms read the reservoir curves, the coupling codes and the
  // pumps' head coefficients of the week.
  const bool hogde = hodemodus <= 1;
  if (hogde && (uke_.magasin == nullptr || uke_.koblingskode.size() < z(N) || uke_.pumpe_hodekoeff.size() < z(K)))
    return kRealStageSizes;

  // Column values, those with a reference amount turned into the delivered amount.
  xverdi_.resize(z(ncol));
  for (std::int32_t c = 1; c <= ncol; ++c) {
    const double x = r_.lp.x(c);
    const double ref = z(c) <= r_.bygg.referanse.size() ? r_.bygg.referanse[z(c - 1)] : 0.0;
    xverdi_[z(c - 1)] = ref > 0.0 ? ref - x : x;
  }
  // Water values of the states (the last balance step's duals) and the
  // prices of the load periods (the load rows' duals).
  const double* dual = r_.lp.row_dual.data();
  vannverdi_.resize(z(M));
  for (std::int32_t k = 1; k <= M; ++k) vannverdi_[z(k - 1)] = dual[P + (S - 1) * M + k - 1];
  prisverdi_.resize(z(P));
  for (std::int32_t p = 1; p <= P; ++p) prisverdi_[z(p - 1)] = dual[p - 1];
  // Module m's state index (module m at element m).
  tilstandsindeks_.assign(z(N) + 1, 0);
  for (std::int32_t k = 1; k <= N; ++k) {
    const std::int32_t m = in.Tilstandsrekkefolge[z(k - 1)];
    if (m >= 1 && m <= N) tilstandsindeks_[z(m)] = k;
  }
  // Load periods as time steps: hours, the period itself, its market steps.
  mtimer_.resize(z(P));
  lastkart_.resize(z(P));
  const Stegmarkedstrinn& mk = *in.marked;
  const std::int32_t T = std::max(mk.maks_trinn, 0);
  mantall_.assign(z(P), 0);
  mpris_.assign(z(P) * z(T), 0.0);
  mmengde_.assign(z(P) * z(T), 0.0F);
  for (std::int32_t p = 1; p <= P; ++p) {
    // The results turn a discharge column into a flow by dividing by the
    // step's factor: the stage's volume factor of the period (the week's
    // factor times the period's share when the layout has none per period).
    mtimer_[z(p - 1)] = in.volumfaktor.size() >= z(P) ? in.volumfaktor[z(p - 1)]
                                                       : in.ukevolumfaktor * in.andel[z(p - 1)];
    lastkart_[z(p - 1)] = p;
    const std::int32_t sett = in.trinnsett[z(p - 1)];
    if (sett < 1 || z(sett) > mk.antall.size()) continue;
    const std::int32_t n = std::clamp(mk.antall[z(sett - 1)], 0, T);
    const std::size_t fra = z(sett - 1) * z(T);
    if (fra + z(n) > std::min(mk.pris.size(), mk.mengde.size())) continue;
    mantall_[z(p - 1)] = n;
    for (std::int32_t i = 0; i < n; ++i) {
      mpris_[z(p - 1) * z(T) + z(i)] = mk.pris[fra + z(i)];
      mmengde_[z(p - 1) * z(T) + z(i)] = mk.mengde[fra + z(i)];
    }
  }

  // Pumps: own, upper and lower module as the hydro data give them; the
  // results charge the pumping to the lower module when the upper one
  // takes its discharge, else to the pump's own station. The head
  // coefficient (a1 of the week's pump curve) enters only the head terms.
  if (K > 0) {
    if (!pumpekobling_.has_storage() || pumpekobling_.extent(1) != 3 || pumpekobling_.extent(2) != K)
      pumpekobling_.allocate_extents({3, K});
    for (std::int32_t j = 1; j <= K; ++j) {
      pumpekobling_(1, j) = in.pumpe_egen[z(j - 1)];
      pumpekobling_(2, j) = in.pumpe_ovre[z(j - 1)];
      pumpekobling_(3, j) = in.pumpe_nedre[z(j - 1)];
    }
    pumpekoeff_.assign(z(K), 0.0F);
  }

  Periodeinndata d;
  d.nmod = N;
  d.npump = K;
  d.pumpe.Pumpekobling = K > 0 ? &pumpekobling_ : nullptr;
  d.pumpe.Pumpekapasitet = u->Pumpekapasitet;
  d.pumpe.Hodekoeffisient = pumpekoeff_;
  d.pumpe.Pumpeeffekt = in.pumpeeffekt;
  d.np = P;
  d.S = S;
  d.flomantall = 1;
  // The PQ choice (on by default) values production on the curve set's
  // curves and lets the marginal market steps cover a deficit.
  d.PQVALG = SDDPParametre.PQVALG != 0 && in.sett_kurver.size() >= z(N);
  if (d.PQVALG) {
    kurveindeks_.resize(z(N));
    for (std::int32_t m = 0; m < N; ++m) kurveindeks_[z(m)] = m;
    d.mod.Kurvesett = in.sett_kurver;
    d.mod.Kurveindeks = kurveindeks_;
  }
  d.kanalflagg = false;
  d.hodemodus = hogde ? hodemodus : 2;
  if (hogde) {
    d.pumpe.Hodekoeffisient = uke_.pumpe_hodekoeff.first(z(K));
    d.mod.Magasin = uke_.magasin;
    d.mod.Koblingskode = uke_.koblingskode;
  }
  auto vis = [](const Indekstabell& t) { return Indeksvisning{t.v, t.rader}; };
  d.kol.KolTapp = vis(r_.bygg.KolTapp);
  d.kol.KolForbi = vis(r_.bygg.KolForbi);
  d.kol.KolForbiMin = vis(r_.bygg.KolForbiMin);
  d.kol.KolFlom = vis(r_.bygg.KolFlom);
  d.kol.KolKanal = vis(r_.bygg.KolKanal);
  d.kol.KolPumpe = vis(r_.bygg.KolPumpe);
  d.kol.KolMarked = r_.bygg.KolMarked;
  d.kol.AntSegment = r_.bygg.AntSegment;
  d.x = xverdi_;
  d.sluttvolum = sluttvolum_;
  d.vannverdi = vannverdi_;
  d.pris = prisverdi_;
  d.mod.UkePQ = kurver;
  d.mod.Fallfaktor = u->Fallfaktor;
  d.mod.Energiekvivalent = u->AkkEnergiekvivalent;
  d.mod.QMaksStatisk = u->UkeQMaks;
  d.mod.UkeForbiMaks = u->UkeForbiMaks;
  d.mod.Tilstandsindeks = tilstandsindeks_;
  d.mod.Kanalpartner = in.kanalpartner;
  d.mod.Topologi = in.topologi;
  d.steg.timer = mtimer_;
  d.steg.energifaktor = in.energifaktor;
  d.steg.andel = in.andel;
  d.steg.mengdeskala = in.mengdeskala;
  d.steg.lastperiode = lastkart_;
  d.marked.antall = mantall_;
  d.marked.pris = mpris_;
  d.marked.mengde = mmengde_;
  d.marked.maks_trinn = T;
  d.marked.diskonto = in.diskonto;
  if (r_.lp.obj.size() >= ncol) d.marked.kostnad = r_.lp.obj.span().first(z(ncol));

  // The result lists and the record's views of them.
  const std::size_t NP = z(N) * z(P);
  r.nmod = N;
  r.nper = P;
  for (std::vector<real4>* v : {&r.Q, &r.P, &r.B}) v->assign(NP, 0.0F);
  for (std::vector<real4>* v : {&r.Sp, &r.Vend}) v->assign(z(N), 0.0F);
  for (std::vector<real4>* v : {&r.pris, &r.Eprod, &r.U, &r.Ep, &r.Es, &r.Eb}) v->assign(z(P), 0.0F);
  r.hd.assign(z(N), 0.0);
  r.last.resize(z(P));
  for (std::int32_t p = 1; p <= P; ++p)
    r.last[z(p - 1)] = z(p) <= inn_.lastperiode.size() ? inn_.lastperiode[z(p - 1)] : 0.0F;
  ::vardolin::Ukeresultat& ut = r.ut;
  ut.Q = Resultattabell<real4>{r.Q, N, 1};
  ut.P = Resultattabell<real4>{r.P, N, 1};
  ut.B = Resultattabell<real4>{r.B, N, 1};
  ut.Sp = r.Sp;
  ut.Vend = r.Vend;
  ut.pris = r.pris;
  ut.Eprod = r.Eprod;
  ut.U = r.U;
  ut.Ep = r.Ep;
  ut.Es = r.Es;
  ut.Eb = r.Eb;
  ut.hd = r.hd;
  ut.ubalanse = ubalanse;
  ut.lagret_energi = lagret;
  Ukeresultatoppsett o;
  o.nper = P;
  const int st = BeregnUkeresultat(d, o, r.last, Detaljvisning{}, periodearbeid_, ut);
  if (st != kUkeOk) return st;
  lagret = ut.lagret_energi;
  ubalanse = ut.ubalanse;
  return 0;
}

}  // namespace vardolin
