// The stage solve's view of a built stage and the build's extra rows.
#include "stage/solve/stage_input.hpp"

#include "stage/lpbuild/ramping_rows.hpp"
#include "stage/lpbuild/startup.hpp"

namespace vardolin {

namespace {

std::size_t z(std::int64_t i) { return static_cast<std::size_t>(i); }

}  // namespace

// The S == P test matches the one in LPSol, which counts 3 U P start-up rows only when S, P and
// the start-up period count agree. Loosening it here alone would make LPSol's row offsets miss
// rows that legg_til adds.
bool StegLPTilleggsrader::har_startrader() const {
  return in_.startdata != nullptr && in_.startdata->AntEnheter > 0 && ctx_.rader.oppstart >= 1 && in_.S == in_.P;
}

int StegLPTilleggsrader::legg_til(LPModell& lp, std::vector<int>& rowmap, bool mip) {
  const std::int32_t T = lp_.T;
  // T rows need T + 1 row starts. The sizes are tested before the views below are made, and a
  // nonzero return ends LPSol before it solves, with a rebuild due at the next call.
  if (lp_.radstart.size() < z(T) + 1 || lp_.kolnr.size() < z(lp_.antall_nz) || lp_.lpverdi.size() < z(lp_.antall_nz))
    return 1;
  const std::span<const std::int32_t> starts(lp_.radstart.data(), z(T) + 1);
  const std::span<const std::int32_t> kol(lp_.kolnr.data(), z(lp_.antall_nz));
  const std::span<const double> verdi(lp_.lpverdi.data(), z(lp_.antall_nz));
  // Start-up rows must come first, because hoyresider addresses them directly after the P
  // load-period and S M balance rows.
  if (har_startrader() && LeggTilStartrader(ctx_, *in_.startdata, in_.P, starts, kol, verdi, rowmap, lp) != 0)
    return 1;
  if (rampe_ != nullptr && rampe_->BrukMagasinRamping && ctx_.rader.rampe >= 1 &&
      LeggTilRamperader(ctx_, *rampe_, in_.S, in_.P, starts, kol, verdi, rowmap, lp) != 0)
    return 1;
  if (mip && in_.oppstart && lp_.segmentrader > 0 && LeggTilSegmentrader(ctx_, in_.P, starts, kol, verdi, rowmap, lp) != 0)
    return 1;
  return 0;
}

void StegLPTilleggsrader::hoyresider(std::span<double> rhs) {
  // The first start-up row is 1-based: with P = S = 3 and M = 4 it is 3 + 12 + 1 = 16.
  if (har_startrader())
    SettStartHoyresider(*in_.startdata, in_.P, nivaa, scenario, uke > 0 ? uke : in_.uke, forrige_nivaa,
                        in_.P + in_.S * in_.M + 1, rhs);
  if (rampe_ != nullptr && rampe_->BrukMagasinRamping && ctx_.rader.rampe >= 1)
    RampeHoyreside(ctx_, *rampe_, in_.S, in_.P, startvolum, rhs);
}

// The condition repeats the one in legg_til, so a gradient part is added only when ramping rows
// were requested.
void StegLPTilleggsrader::volumgradient(std::span<const double> dual, std::span<double> gradient) {
  if (rampe_ != nullptr && rampe_->BrukMagasinRamping && ctx_.rader.rampe >= 1)
    RampeGradient(*rampe_, dual, in_.S, gradient);
}

int fyll_lpsol_inn(const Stegkontekst& ctx, const Kolonneinfo& info, const Steginndata& in, const StegLP& lp,
                   const StegLPTilleggsrader& rader, std::vector<std::int32_t>& enhetskolonner, LPSolInn& d) {
  const std::int32_t SM = in.S * in.M;
  // A failure here leaves `d` and `enhetskolonner` untouched.
  if (lp.radstart.size() < z(SM) + 1 || lp.last_start.size() < z(in.P) + 1 || lp.vol_start.size() < z(SM) + 1 ||
      ctx.bygg.objektiv.size() < z(lp.antkol) || ctx.bygg.ovre.size() < z(lp.antkol) ||
      ctx.bygg.nedre.size() < z(lp.antkol) || lp.referanse.size() < z(lp.antkol))
    return 1;
  d.M = in.M;
  d.R = in.R;
  d.S = in.S;
  d.P = in.P;
  d.ncol = lp.antkol;
  d.lastmatrise = Radmatrise{in.P, lp.last_start, lp.last_kol, lp.last_verdi};
  // With S = 2 and M = 3 the first 7 row starts bound the 6 balance rows; legg_til reads the
  // longer table.
  d.vannbalanse = Radmatrise{SM, std::span<const std::int32_t>(lp.radstart).first(z(SM) + 1), lp.kolnr, lp.lpverdi};
  d.voldef = Radmatrise{SM, lp.vol_start, lp.vol_kol, lp.vol_verdi};
  d.voldef_slutt = lp.slutt_verdi;
  // These are views, so the arrays in `ctx` and `lp` must outlive `d` and not be resized
  // meanwhile.
  d.objektiv = std::span<const float>(ctx.bygg.objektiv).first(z(lp.antkol));
  d.ovre = std::span<const float>(ctx.bygg.ovre).first(z(lp.antkol));
  d.nedre = std::span<const double>(ctx.bygg.nedre).first(z(lp.antkol));
  d.referanse = std::span<const double>(lp.referanse).first(z(lp.antkol));
  d.info = &info;
  // Reset so that a reused `d` keeps no units from an earlier stage.
  d.U = 0;
  d.startperioder = 0;
  enhetskolonner.clear();
  if (rader.har_startrader()) {
    d.U = in.startdata->AntEnheter;
    d.startperioder = in.P;
    for (std::int32_t u = 1; u <= d.U; ++u) enhetskolonner.push_back(enhetskolonne(ctx, u, in.P));
  }
  // Taken after the loop, since push_back may move the storage.
  d.enhetskolonne = enhetskolonner;
  return 0;
}

}  // namespace vardolin
