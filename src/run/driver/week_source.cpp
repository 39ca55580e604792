// The model assembly's hand-over to the SDDP step: the water-value
// coupling's arguments from the driver's records, step 35 and the SDDP
// step's record with sizes and end values.
#include "run/driver/week_source.hpp"

#include <algorithm>
#include <memory>

#include "area/records/area_dataset.hpp"
#include "assembly/startres/start_reservoir.hpp"
#include "price/model/price_model.hpp"
#include "price/series/price_series.hpp"
#include "restrictions/model/dyn_model.hpp"
#include "run/driver/run_driver.hpp"
#include "run/driver/sddp_step.hpp"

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
  // V and c stay 0: the model record then takes NMOD state rows and the
  // first-class modules as cut reservoirs.
  s.V = 0;
  s.c = 0;
  s.d = 0;
  s.e = 0;
  s.C = d.Kuttkapasitet;
  if (d.Sluttverdier) s.Sluttverdi = sluttverdi_fra_enheter(*d.Sluttverdier);
}

}  // namespace vardolin
