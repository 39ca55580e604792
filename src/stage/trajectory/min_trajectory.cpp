// The weekly minimum-reservoir trajectory.
#include "stage/trajectory/min_trajectory.hpp"

#include <algorithm>
#include <vector>

#include "hydro/weekly/weekly_flows.hpp"
#include "stage/modules/module_routines.hpp"

namespace vardolin {

// The weeks form a chain: the minimums cut in one week are the start volumes of the next, so they
// must run in ascending order. The model is left alone until the entry tests pass. Each week then
// loads restrictions and curves, turns series into limits, revises them for head where that is in
// force, routes the water to find what can be stored, cuts the minimums and writes them back as
// type 2. A status from a reader ends the loop before that week's minimums are stored.
int ByggUkedata(std::int32_t c, std::int32_t NMOD, std::int32_t NPUMP, std::int32_t first_module,
                std::int32_t last_module, std::int32_t /*first_pump*/, std::int32_t /*last_pump*/,
                std::int32_t first_week, std::int32_t last_week, std::span<const real4> start_volumes,
                Vassdragsmodell& m, const UkedataByggKilder& k) {
  // 2. Entry test.
  const MagRestrKode* codes = m.MagRestrKode.get();
  if (NMOD < 1 || codes == nullptr || !codes->Kode1.has_storage()) return 0;
  // A code list shorter than NMOD is an error only when the trajectory is wanted. With NMOD = 5
  // and three codes, 0, 0, 0 returns 0 here, while 0, 1, 0 goes on to the size tests and returns
  // 1.
  const std::int32_t ncode = std::min<std::int32_t>(NMOD, static_cast<std::int32_t>(codes->Kode1.size()));
  bool any = false;
  for (std::int32_t i = 1; i <= ncode; ++i) any = any || codes->Kode1(i) == 1;
  if (!any) return 0;
  if (static_cast<std::int32_t>(start_volumes.size()) < NMOD || codes->Kode1.size() < NMOD ||
      !m.Avlopsmodul.has_storage() || m.Avlopsmodul.upper(1) < NMOD ||
      static_cast<std::int32_t>(m.Magasinkurvesett.Magasinkurver.size()) < NMOD || NPUMP < 0)
    return 1;
  // Only the routing and the cut use this range; reading, limits, heads and the write-back cover
  // modules 1..NMOD.
  first_module = std::max(first_module, 1);
  last_module = std::min(last_module, NMOD);

  // 1, 3. Work lists and the step's own curve table (entry i for module i).
  const auto n = static_cast<std::size_t>(NMOD);
  std::vector<real4> start(n), mag_max(n), mag_min(n), buffer(n), qmax(n), qmin(n), fmax(n), fmin(n), reg(n),
      unreg(n), storable(n, 0.0F), cap2(n), qcap(n);
  std::vector<real4> pump1(static_cast<std::size_t>(NPUMP)), pump2(static_cast<std::size_t>(NPUMP));
  // Bit 0 of the switch decides: 1 or 3 asks for heads, 2 alone does not. The head lists stay
  // empty otherwise, and they are read under the same test.
  const bool heads = m.AntFallkurver > 0 || (m.Kapasitetsgrense & 1) != 0;
  std::vector<real4> head, level, slope;
  if (heads) {
    head.assign(n, 1.0F);
    level.assign(n, 0.0F);
    slope.assign(n, 1.0e10F);
  }
  std::vector<PQKurve> curves;
  std::int32_t top = -1;
  // One entry more than NMOD, because entry 0 is unused and module i has entry i. week_curves
  // views this storage, so the table must not grow during the week loop.
  UtvidPQKurver(curves, top, NMOD + 1);
  std::copy_n(start_volumes.begin(), NMOD, start.begin());
  // The source writes into the copy, so the caller's start volumes stay as they were.
  if (k.HentMagasinMinType) k.HentMagasinMinType(start);
  const std::int32_t year = c + 1;
  // The two columns are laid end to end with NMOD entries each: for NMOD = 3, module 2 has its
  // links at 1 and 4. Avlopsmodul may have more rows than NMOD, so its own storage need not have
  // this layout.
  std::vector<std::int32_t> links(2 * n);
  for (std::int32_t i = 1; i <= NMOD; ++i) {
    links[static_cast<std::size_t>(i - 1)] = m.Avlopsmodul(i, 1);
    links[n + static_cast<std::size_t>(i - 1)] = m.Avlopsmodul(i, 2);
  }
  for (std::int32_t i = 1; i <= NMOD; ++i)
    cap2[static_cast<std::size_t>(i - 1)] =
        m.Grenseverdi.has_storage() && i <= m.Grenseverdi.upper(1) ? m.Grenseverdi(i) : 1.0e20F;
  Rutingsarbeid work;
  const std::span<const std::int32_t> kind(codes->Kode1.data(), n);
  std::span<PQKurve> week_curves(curves.data() + 1, n);
  PQKurvesett& sett = m.PQKurvesett;

  int status = 0;
  for (std::int32_t w = first_week; w <= last_week && status == 0; ++w) {
    // 4.1 - 4.2 The week's map, restrictions and curves.
    if (w >= 1 && w <= sett.AntUker && static_cast<std::size_t>(w) <= sett.Uker.size())
      sett.Ukekart = &sett.kurvekart(w);
    UkeRestriksjonslister lists{mag_max, mag_min, buffer, qmax, qmin, fmax, fmin, pump1, pump2};
    FyllUkeRestriksjoner(sett, m.DynRestriksjon, w, 1, NMOD, lists, NMOD, NPUMP, week_curves);
    // 4.3 - 4.4 Inflows and limits in Mm3 a week.
    status = HentUkeTilsig(k.hydro, NMOD, 1, NMOD, w, year, reg, unreg);
    // Leaving the loop instead of the function lets the curves be released on this path too.
    if (status != 0) break;
    for (std::int32_t i = 1; i <= NMOD; ++i) qcap[static_cast<std::size_t>(i - 1)] = week_curves[static_cast<std::size_t>(i - 1)].QMax;
    status = HentUkeVannforingsgrenser(k.hydro, NMOD, 1, NMOD, w, year, m.Ukefaktor, qcap, cap2, qmax, qmin, fmax,
                                       fmin);
    if (status != 0) break;
    // 4.5 Head and station limits at the start volumes.
    if (heads) {
      BeregnFallhoyde(1, NMOD, m.Avlopsmodul, start, m.Magasinkurvesett, head, level, slope, true, m.Koblingskoder);
      BeregnStasjonsgrenser(m, k.effektgrenser, m.Ukefaktor, NMOD, head, qmin, qmax, k.tapp_mot_bakke);
    }
    // 4.6 Routing: the water each module can store this week.
    NullstillArbeidstabell(first_module, last_module, reg, unreg, qmax, qmin, fmin, NMOD, links, storable, mag_max,
                           start, start, mag_min, work);
    // 4.7 - 4.9 Reachable minimums, carried on and stored.
    BegrensMedMargin(first_module, last_module, storable, start, mag_min, kind);
    // Start 10, minimum 20 and storable water 3 give 12.999 by the rule in the header, and the
    // next week starts there. A minimum below the start is carried as well, so the start can also
    // fall.
    start = mag_min;
    Sett_iDynType(NMOD, w, 1, NMOD, 2, mag_min, m.DynRestriksjon);
  }
  // 5. The step's own curves.
  FrigiPQKurver(curves, top);
  return status;
}

}  // namespace vardolin
