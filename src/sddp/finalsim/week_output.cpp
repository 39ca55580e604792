// The detailed week output of the final simulation (see week_output.hpp).
#include "sddp/finalsim/week_output.hpp"

#include "util/screen/console_sink.hpp"

#include <cstdio>
#include <string>

#include "h5/write/h5_error_report.hpp"
#include "results/enmres/enmres_state.hpp"
#include "sddp/state/sddp_state.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {

namespace {
float at(std::span<const float> v, std::int32_t k) {
  const auto i = static_cast<std::size_t>(k - 1);
  return i < v.size() ? v[i] : 0.0f;
}
}  // namespace

std::array<float, 12> tolv_verdier(const Ukemengder& u, std::int32_t k, float fw) {
  const float hk = at(u.h, k);
  const float brutto = at(u.brutto, k);
  const float pumpe = at(u.pumpeforbruk, k);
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

std::int32_t lagerindeks(std::int32_t s, std::int32_t p, std::int32_t S) { return S > 1 ? (s - 1) * S + p : s; }

int SkrivDetsimUke(SDDPTilstand& t, const Ukemengder& u, const Ukeutdata& ut) {
  const std::int32_t S = t.PassPrisscenarier > 0 ? t.PassPrisscenarier : t.AntPrisscenarier;
  const std::int32_t indeks = lagerindeks(t.Scenario, t.Prisscenario, S);
  const std::int32_t antall = t.AntScenarier * (S > 1 ? S : 1);
  const std::int32_t ukesteg = t.Uke - ut.forste_uke + 1;
  int status = 0;
  auto feil = [&](int s) {
    if (status == 0) status = s;
    if (t.modell && t.modell->Feilstatus) *t.modell->Feilstatus = s;
  };
  for (std::int32_t k = 1; k <= u.nper; ++k) {
    const std::array<float, 12> v = tolv_verdier(u, k, ut.fw);
    const int s = enmres_store_period(u.nper, ut.siste_uke, antall, k, t.Uke, indeks, v);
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
