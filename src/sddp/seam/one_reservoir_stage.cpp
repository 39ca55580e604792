// The one-reservoir stage model behind the stage seam.
#include "sddp/seam/one_reservoir_stage.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "lp/bridge/bridge.hpp"

namespace vardolin {

namespace {

// Column numbers of the stage LP.
constexpr int kTh1 = 1, kTh2 = 2, kQ = 3, kS = 4, kR = 5, kV = 6, kKolonner = 6;
constexpr double kUendelig = 1.0e30;
// A cut binds when its dual exceeds this in magnitude.
constexpr double kBindende = 1.0e-5;

// Problem indices of the solver objects, one per stage object, away from
// the low indices that the real stage problems use.
int neste_problemindeks = 900;

// Converts signed index arithmetic for use as a vector index. A negative argument would wrap to a
// huge value, so callers check their ranges first.
std::size_t z(std::int64_t i) { return static_cast<std::size_t>(i); }

// With one future-cost column the weight w1 is not looked at and bracket 1 always takes part. With
// two columns a bracket of weight 0 drops out, which keeps its rows out of the LP.
bool bruker1(const Stegoppgave& o) { return !o.to_kolonner || o.w1 > 0.0; }
bool bruker2(const Stegoppgave& o) { return o.to_kolonner && o.w2 > 0.0; }

// Cut rows a bracket gives (0 when its weight leaves it out or its view is
// too short for its count).
std::int32_t kuttrader(const Kuttsett& k, bool brukt) {
  if (!brukt || k.antkut <= 0 || k.L < 1) return 0;
  // A view too short for its count gives -1, not 0, so that Los can refuse the task instead of
  // solving without the cuts.
  if (k.koef.size() < z(static_cast<std::int64_t>(k.antkut) * k.L) || k.hoyreside.size() < z(k.antkut)) return -1;
  return k.antkut;
}

}  // namespace

OneReservoirStage::OneReservoirStage(OneReservoirData data) : d_(std::move(data)) {
  lp_.problem_index = neste_problemindeks++;
}

bool OneReservoirStage::gyldig() const {
  // Widened to 64 bits so that the table-size products below are not formed in 32 bits.
  const auto W = static_cast<std::int64_t>(d_.uker);
  if (d_.uker < 1 || d_.scenarier < 1 || d_.prisscenarier < 1 || d_.prisnivaa < 1 || d_.stoynivaa < 1) return false;
  // The comparisons are negated so that a NaN bound, capacity or penalty fails the test too.
  if (!(d_.vmin <= d_.vmax) || !(d_.qmax >= 0.0) || !(d_.straff >= 0.0)) return false;
  // Sizes must match exactly. With 3 stages, 2 scenarios and 2 price scenarios, pris needs 12
  // entries.
  return d_.pris.size() == z(W * d_.scenarier * d_.prisscenarier) && d_.nivaapris.size() == z(W * d_.prisnivaa) &&
         d_.tilsig.size() == z(W * d_.scenarier) && d_.stoytilsig.size() == z(W * d_.stoynivaa) &&
         d_.stoyvekt.size() == z(d_.stoynivaa);
}

int OneReservoirStage::ByggSteg(std::int32_t steg, std::int32_t uke, std::span<const float> /*referansevolum*/,
                                bool /*ingen_referanse*/) {
  // Stage and week must agree: with forste_uke 10, stage 3 is accepted only for week 12. A refused
  // call returns before anything is set, so the stage prepared earlier stays in force.
  if (!gyldig() || steg < 1 || steg > d_.uker || uke != d_.forste_uke + steg - 1) return kEttMagasinUgyldig;
  steg_ = steg;
  // Price level 1 and zero inflow hold until SettPrisnivaa or SettScenariopris and Tilsig replace
  // them, so those calls belong between ByggSteg and Los.
  pris_ = d_.nivaapris[z(steg - 1)];
  tilsig_ = 0.0;
  // The level prices of the stage lie a stage count apart in the table.
  punkter_.resize(z(d_.prisnivaa));
  // With 3 stages and 2 levels, stage 2 reads entries 1 and 4.
  for (std::int32_t k = 1; k <= d_.prisnivaa; ++k)
    punkter_[z(k - 1)] = d_.nivaapris[z(static_cast<std::int64_t>(k - 1) * d_.uker + steg - 1)];
  return 0;
}

void OneReservoirStage::SettPrisnivaa(std::int32_t k) {
  // An index outside the data is ignored and the former price stays, since the interface has no
  // status to return here.
  if (steg_ < 1 || k < 1 || k > d_.prisnivaa) return;
  pris_ = d_.nivaapris[z(static_cast<std::int64_t>(k - 1) * d_.uker + steg_ - 1)];
}

void OneReservoirStage::SettScenariopris(std::int32_t scenario, std::int32_t prisscenario) {
  // Checked here as well as in Scenariopris, whose 0.0 for a bad index would otherwise become the
  // stage price.
  if (steg_ < 1 || scenario < 1 || scenario > d_.scenarier || prisscenario < 1 || prisscenario > d_.prisscenarier)
    return;
  pris_ = Scenariopris(scenario, prisscenario);
}

double OneReservoirStage::Scenariopris(std::int32_t scenario, std::int32_t prisscenario) const {
  if (steg_ < 1 || scenario < 1 || scenario > d_.scenarier || prisscenario < 1 || prisscenario > d_.prisscenarier)
    return 0.0;
  // Offset of the trajectory's first stage. With 3 stages and 2 scenarios, scenario 1 of price
  // scenario 2 starts at entry 6, so its stage 2 is entry 7.
  const std::int64_t i = (static_cast<std::int64_t>(prisscenario - 1) * d_.scenarier + scenario - 1) * d_.uker;
  return d_.pris[z(i + steg_ - 1)];
}

std::span<const double> OneReservoirStage::Prispunkter() const {
  if (steg_ < 1) return {};
  // The span looks into punkter_, which the next successful ByggSteg refills.
  return punkter_;
}

int OneReservoirStage::Tilsig(bool baklengs, std::int32_t h, std::int32_t n, double& vekt,
                              std::span<double> /*tilstand*/) {
  if (steg_ < 1) return kEttMagasinUgyldig;
  // The backward branch reads only n and the forward branch only h; the other index is not
  // checked.
  if (baklengs) {
    if (n < 1 || n > d_.stoynivaa) return kEttMagasinUgyldig;
    tilsig_ = d_.stoytilsig[z(static_cast<std::int64_t>(n - 1) * d_.uker + steg_ - 1)];
    vekt = d_.stoyvekt[z(n - 1)];
    return 0;
  }
  if (h < 1 || h > d_.scenarier) return kEttMagasinUgyldig;
  tilsig_ = d_.tilsig[z(static_cast<std::int64_t>(h - 1) * d_.uker + steg_ - 1)];
  vekt = 1.0;
  return 0;
}

void OneReservoirStage::Tilsigshistorie(std::int32_t /*h*/, std::span<double> historie) const {
  std::fill(historie.begin(), historie.end(), 0.0);
}

// Loads the whole problem anew when the cut rows differ from the loaded
// ones; returns whether it did.
bool OneReservoirStage::bygg_lp(const Stegoppgave& o) {
  // Los has already turned away negative counts, so n1 and n2 are at least 0 here.
  const std::int32_t n1 = kuttrader(o.kutt1, bruker1(o));
  const std::int32_t n2 = kuttrader(o.kutt2, bruker2(o));
  bool lik = n1 == rader1_ && n2 == rader2_ && o.to_kolonner == to_;
  if (lik) {
    std::size_t p = 0;
    // Only the first of a cut's L coefficients enters the LP, as there is one reservoir, so only
    // that one is compared. Changed right-hand sides, prices or bounds need no reload, because
    // sett_hoyresider writes them before each solve.
    for (std::int32_t i = 0; i < n1 && lik; ++i) lik = koef_[p++] == o.kutt1.koef[z(static_cast<std::int64_t>(i) * o.kutt1.L)];
    for (std::int32_t i = 0; i < n2 && lik; ++i) lik = koef_[p++] == o.kutt2.koef[z(static_cast<std::int64_t>(i) * o.kutt2.L)];
  }
  if (lik) return false;

  rader1_ = n1;
  rader2_ = n2;
  to_ = o.to_kolonner;
  const std::int32_t rader = n1 + n2;
  koef_.resize(z(rader));
  radslot_.resize(z(rader));
  // One balance row of four coefficients plus two per cut row: 3 cuts give 4 rows and 10
  // coefficients.
  INIT_LPMODELL(lp_, 1 + rader, kKolonner, 4 + 2 * rader, 0);
  for (int j = 1; j <= kKolonner; ++j) LEGG_TIL_KOLONNE(lp_, 0.0, 0.0, 0.0);
  const int balanse_kol[4] = {kV, kQ, kS, kR};
  const double balanse_verdi[4] = {1.0, 1.0, 1.0, -1.0};
  LEGG_TIL_RAD(lp_, balanse_kol, balanse_verdi, 0.0, 0.0, kRowEqual);
  std::size_t p = 0;
  for (int b = 1; b <= 2; ++b) {
    const Kuttsett& k = b == 1 ? o.kutt1 : o.kutt2;
    const std::int32_t n = b == 1 ? n1 : n2;
    const int kol[2] = {b == 1 ? kTh1 : kTh2, kV};
    for (std::int32_t i = 0; i < n; ++i) {
      const double a = k.koef[z(static_cast<std::int64_t>(i) * k.L)];
      const double verdi[2] = {1.0, a};
      LEGG_TIL_RAD(lp_, kol, verdi, 0.0, 0.0, kRowGreater);
      koef_[p] = a;
      // Slots count from 1, so the sign can always carry the bracket: slot 3 of bracket 2 is
      // stored as -3.
      radslot_[p] = b == 1 ? i + 1 : -(i + 1);
      ++p;
    }
  }
  lp_.rebuild = true;
  return true;
}

// Right-hand sides, objective and bounds of the prepared stage and task.
void OneReservoirStage::sett_hoyresider(const Stegoppgave& o) {
  // Row order must follow bygg_lp: balance, then bracket 1, then bracket 2.
  lp_.rhs(1) = o.startvolum[0] + tilsig_;
  std::int32_t r = 2;
  for (std::int32_t i = 0; i < rader1_; ++i) lp_.rhs(r++) = o.kutt1.hoyreside[z(i)];
  for (std::int32_t i = 0; i < rader2_; ++i) lp_.rhs(r++) = o.kutt2.hoyreside[z(i)];
  const double v1 = o.to_kolonner ? o.w1 : 1.0;
  const double v2 = o.to_kolonner ? o.w2 : 0.0;
  lp_.obj(kTh1) = v1;
  lp_.obj(kTh2) = v2;
  lp_.obj(kQ) = -pris_;
  lp_.obj(kS) = 0.0;
  lp_.obj(kR) = d_.straff;
  lp_.obj(kV) = 0.0;
  // A future-cost column with no cut below it would let the minimum run to minus infinity, so it
  // is fixed at 0.
  lp_.col_lower(kTh1) = rader1_ > 0 ? -kUendelig : 0.0;
  lp_.col_upper(kTh1) = rader1_ > 0 ? kUendelig : 0.0;
  lp_.col_lower(kTh2) = rader2_ > 0 ? -kUendelig : 0.0;
  lp_.col_upper(kTh2) = rader2_ > 0 ? kUendelig : 0.0;
  lp_.col_lower(kQ) = 0.0;
  lp_.col_upper(kQ) = d_.qmax;
  lp_.col_lower(kS) = 0.0;
  lp_.col_upper(kS) = kUendelig;
  lp_.col_lower(kR) = 0.0;
  lp_.col_upper(kR) = kUendelig;
  lp_.col_lower(kV) = d_.vmin;
  lp_.col_upper(kV) = d_.vmax;
  lp_.rows_changed = true;
  lp_.obj_changed = true;
  lp_.upper_changed = true;
  lp_.lower_changed = true;
}

void OneReservoirStage::Los(const Stegoppgave& o, Stegsvar& svar) {
  // Set first, so each early return below reports a refusal and leaves the other results
  // untouched.
  svar.status = kEttMagasinUgyldig;
  if (steg_ < 1 || o.startvolum.empty() || svar.sluttvolum.empty()) return;
  if (kuttrader(o.kutt1, bruker1(o)) < 0 || kuttrader(o.kutt2, bruker2(o)) < 0) return;
  if (bygg_lp(o)) ++lastinger_;
  sett_hoyresider(o);
  ++losninger_;
  const int status = LOS_LP(lp_);
  svar.status = status;
  // A count of -1 can match no later row count, which forces bygg_lp to reload.
  if (status != 0) {
    // The next solve loads the problem anew.
    rader1_ = rader2_ = -1;
    return;
  }
  const double th1 = lp_.x(kTh1), th2 = lp_.x(kTh2);
  svar.objektiv = lp_.obj_value;
  svar.fremtidig = o.to_kolonner ? o.w1 * th1 + o.w2 * th2 : th1;
  svar.umiddelbar = -pris_ * lp_.x(kQ) + d_.straff * lp_.x(kR);
  svar.sluttvolum[0] = lp_.x(kV);
  std::fill(svar.sluttvolum.begin() + 1, svar.sluttvolum.end(), 0.0);
  if (!svar.magasindual.empty()) {
    svar.magasindual[0] = lp_.row_dual(1);
    std::fill(svar.magasindual.begin() + 1, svar.magasindual.end(), 0.0);
  }
  std::fill(svar.tilsigsdual.begin(), svar.tilsigsdual.end(), 0.0);
  std::fill(svar.enhetsdual.begin(), svar.enhetsdual.end(), 0.0);
  svar.enhetsledd = 0.0;
  double storst = 0.0;
  std::int32_t bindende = 0;
  for (std::int32_t r = 0; r < rader1_ + rader2_; ++r) {
    // Row 1 is the balance row, so the zero-based cut r sits in row r + 2.
    const double y = std::fabs(lp_.row_dual(r + 2));
    if (!(y > kBindende)) continue;
    const int slot = std::abs(radslot_[z(r)]);
    if (z(slot) <= o.kuttbruk.size()) ++o.kuttbruk[z(slot - 1)];
    // Only bracket 1 competes for the start cut. On equal duals the first row wins, as the
    // comparison is strict.
    if (radslot_[z(r)] > 0 && y > storst) {
      storst = y;
      bindende = slot;
    }
  }
  // When no cut of bracket 1 binds, the caller's start cut is left as it was.
  if (o.iStartKutt != nullptr && bindende > 0) *o.iStartKutt = bindende;
}

}  // namespace vardolin
