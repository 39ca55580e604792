// The detailed week output of the final simulation (see week_output.hpp).
#include "sddp/finalsim/week_output.hpp"

#include "util/screen/console_sink.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "h5/write/h5_error_report.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "sddp/state/sddp_state.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {

namespace {
// Turns one solved week into rows of the aggregate store and, when switched on, passes it to the
// detailed-results hook. SkrivDetsimUke takes the week as given or has samle_lastperioder regroup
// it, then builds each period's row with tolv_verdier and stores it under the index from
// lagerindeks. The hook gets the week in its own layout, not the regrouped one. Period values are
// read with 1-based numbers, and an entry the span does not hold, k = 0 included, reads as 0.
float at(std::span<const float> v, std::int32_t k) {
  const auto i = static_cast<std::size_t>(k - 1);
  return i < v.size() ? v[i] : 0.0f;
}
}  // namespace

std::array<float, 12> tolv_verdier(const Ukemengder& u, std::int32_t k, float fw) {
  const float hk = at(u.h, k);
  const float brutto = at(u.brutto, k);
  const float pumpe = at(u.pumpeforbruk, k);
  // fw must not be 0. Week spillage 10 with h = 0.25 and own spillage 1 gives 3.5; gross 50 with
  // pumping 8 gives 42, the 8 also being stored in its own column.
  return {at(u.pris, k) / fw,
          u.vannverdi / fw,
          u.magasin,
          u.flom * hk + at(u.periodeflom, k),
          u.tapping * hk,
          u.regulerbart * hk,
          u.uregulerbart * hk,
          at(u.fastkraft, k),
          brutto - pumpe,
          at(u.priselastisk, k),
          pumpe,
          at(u.pumpet, k)};
}

// With S = 3, scenario 2 and price scenario 1 give 4. For S of 1 or less p has no effect.
std::int32_t lagerindeks(std::int32_t s, std::int32_t p, std::int32_t S) { return S > 1 ? (s - 1) * S + p : s; }

bool samle_lastperioder(const Ukemengder& u, std::int32_t K, Lastperiodemengder& w) {
  const auto n = static_cast<std::size_t>(std::max(K, 0));
  // The checks come before any write to w, because the gathering loop uses these numbers as
  // indices without testing them again.
  if (K < 1 || u.nper < 1 || u.dataperiode.size() < static_cast<std::size_t>(u.nper)) return false;
  for (std::int32_t k = 1; k <= u.nper; ++k)
    if (u.dataperiode[static_cast<std::size_t>(k - 1)] < 1 || u.dataperiode[static_cast<std::size_t>(k - 1)] > K)
      return false;
  for (std::vector<float>* a : {&w.h, &w.pris, &w.periodeflom, &w.fastkraft, &w.brutto, &w.pumpeforbruk,
                                &w.priselastisk, &w.pumpet})
    a->assign(n, 0.0f);
  w.vekt.assign(n, 0.0);
  w.prissum.assign(n, 0.0);
  double sum = 0.0;
  for (std::int32_t k = 1; k <= u.nper; ++k) {
    const auto j = static_cast<std::size_t>(u.dataperiode[static_cast<std::size_t>(k - 1)] - 1);
    const double h = at(u.h, k);
    sum += h;
    w.vekt[j] += h;
    w.prissum[j] += h * static_cast<double>(at(u.pris, k));
    w.periodeflom[j] += at(u.periodeflom, k);
    w.fastkraft[j] += at(u.fastkraft, k);
    w.brutto[j] += at(u.brutto, k);
    w.pumpeforbruk[j] += at(u.pumpeforbruk, k);
    w.priselastisk[j] += at(u.priselastisk, k);
    w.pumpet[j] += at(u.pumpet, k);
  }
  // Factors 0.2 and 0.3 at prices 10 and 20 in one load period give 8 / 0.5 = 16. A load period
  // that receives no hours gets price 0 and factor 0.
  for (std::size_t j = 0; j < n; ++j) {
    // The price of a load period is the hour-weighted mean of its periods'
    // prices; its share the part of the week's own hours it holds.
    w.pris[j] = w.vekt[j] > 0.0 ? static_cast<float>(w.prissum[j] / w.vekt[j]) : 0.0f;
    w.h[j] = sum > 0.0 ? static_cast<float>(w.vekt[j] / sum) : 0.0f;
  }
  // The copy brings the week scalars along, but its spans still view the caller's lists, so each
  // is then pointed at the lists in w. The view holds until w is gathered again or destroyed.
  w.u = u;
  w.u.nper = K;
  w.u.h = w.h;
  w.u.pris = w.pris;
  w.u.periodeflom = w.periodeflom;
  w.u.fastkraft = w.fastkraft;
  w.u.brutto = w.brutto;
  w.u.pumpeforbruk = w.pumpeforbruk;
  w.u.priselastisk = w.priselastisk;
  w.u.pumpet = w.pumpet;
  w.u.dataperiode = {};
  return true;
}

int SkrivDetsimUke(SDDPTilstand& t, const Ukemengder& u, const Ukeutdata& ut) {
  const std::int32_t S = t.PassPrisscenarier > 0 ? t.PassPrisscenarier : t.AntPrisscenarier;
  const std::int32_t indeks = lagerindeks(t.Scenario, t.Prisscenario, S);
  // Equals the highest index lagerindeks can give: 4 scenarios with S = 3 make 12, the index of s
  // = 4, p = 3.
  const std::int32_t antall = t.AntScenarier * (S > 1 ? S : 1);
  const std::int32_t ukesteg = t.Uke - ut.forste_uke + 1;
  int status = 0;
  // The first failure is what the function returns, while Feilstatus is overwritten by each later
  // one.
  auto feil = [&](int s) {
    if (status == 0) status = s;
    if (t.modell && t.modell->Feilstatus) *t.modell->Feilstatus = s;
  };
  // The aggregate store holds the data set's load periods: a week laid out
  // in more periods (sequential stretches, a part week) is gathered onto
  // them first.
  const Ukemengder* lager = &u;
  if (!u.dataperiode.empty()) {
    std::int32_t K = result_period_tables().definition.NPENM;
    // Without a defined count, the highest load period named in the layout serves as K.
    if (K < 1)
      for (std::int32_t k = 1; k <= u.nper && static_cast<std::size_t>(k) <= u.dataperiode.size(); ++k)
        K = std::max(K, u.dataperiode[static_cast<std::size_t>(k - 1)]);
    // Only the layout 1, 2, .., K is stored directly; the same count in another order, such as 2,
    // 1, is still gathered.
    bool egne = u.nper == K;
    for (std::int32_t k = 1; egne && k <= u.nper; ++k) egne = u.dataperiode[static_cast<std::size_t>(k - 1)] == k;
    if (!egne) {
      // Static so that the lists keep their capacity between weeks. lager points into it, so calls
      // must not overlap.
      static Lastperiodemengder samlet;
      if (!samle_lastperioder(u, K, samlet)) {
        trace_add_error(206, "week " + std::to_string(t.Uke) + ": a period of the layout lies outside the data set's " +
                                 std::to_string(K) + " load periods");
        feil(1);
        return status;
      }
      lager = &samlet.u;
    }
  }
  for (std::int32_t k = 1; k <= lager->nper; ++k) {
    const std::array<float, 12> v = tolv_verdier(*lager, k, ut.fw);
    // A failed period does not end the loop; the remaining periods are still stored.
    const int s = enmres_store_period(lager->nper, ut.siste_uke, antall, k, t.Uke, indeks, v);
    if (s != 0) feil(s);
  }
  if (ut.detaljert && ut.Detaljer) {
    if (ut.Detaljer(u, indeks, ukesteg) != 0) {
      // A write the system refused has had its line naming the file and
      // the reason; any other failure is reported here.
      if (h5_system_failures_reported() == 0) {
        std::string fil = "Detaljerte resultat paa DETSIMRES.SIMT";
        fil.resize(60, ' ');
        console_write("\n Feil ved fors|k p} }pning av eller skriving til fil:\n " + fil + "\n\n");
      }
      feil(1);
      trace_add_error(206, "detsimres-error");
    }
  }
  return status;
}

}  // namespace vardolin
