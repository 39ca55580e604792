// Run period and stored-cut window.
#include "assembly/period/run_period.hpp"

#include <algorithm>
#include <memory>

namespace vardolin {

// Merges the simulation and cut periods into the whole-run span, then chooses the stored-cut
// window from it. The weeks stored by SettStandardUker are read here, so that call comes first.
void SettKjoreperiode(std::int32_t run_code, KjorekontrollRecord& k) {
  if (!k.Simuleringsperiode || !k.Kuttperiode || !k.Totalperiode) return;
  Ukeperiode& s = *k.Simuleringsperiode;
  Ukeperiode& c = *k.Kuttperiode;
  Ukeperiode& w = *k.Totalperiode;

  w.forste = std::min(s.forste, c.forste);
  w.siste = std::max(s.siste, c.siste);
  w.antall = w.siste - w.forste + 1;
  // Counted from the run's first week, not the period's own: simulation 10..60 with cuts 5..40
  // gives 56 here and 36 for the cuts.
  s.antall = s.siste - w.forste + 1;
  c.antall = c.siste - w.forste + 1;

  const auto window = [&k](std::int32_t first, std::int32_t last, std::int32_t count) {
    k.KuttForsteUke = first;
    k.KuttSisteUke = last;
    k.KuttAntallUker = count;
  };
  const auto sim_end = [&k](std::int32_t week) {
    k.ForsteVannverdiuke = week;
    k.SisteVannverdiuke = week;
  };

  if (run_code == 1 || run_code == 10) {
    k.NyeKutt = -1;
    window(w.forste, w.siste, w.siste - w.forste + 1);
    // Without start-cut mode both end weeks keep their earlier values.
    if (k.Startkuttmodus == 1) sim_end(s.siste);
  } else if ((k.SerieSimulering & 1) != 0 || c.siste >= s.siste) {
    if (k.Startkuttmodus == 1) {
      k.NyeKutt = -1;
      window(c.siste, c.siste, c.siste - w.forste + 1);
      sim_end(s.siste);
    } else {
      k.NyeKutt = 0;
      // Relies on the KuttSisteUke already in the record.
      k.KuttAntallUker = k.KuttSisteUke - w.forste + 1;
    }
  } else {
    k.NyeKutt = -1;
    // The mode stays set in the record, so a later call with it reads 1.
    k.Startkuttmodus = 1;
    // Cuts ending at 40 and simulation at 60 give window 40..60.
    window(c.siste, s.siste, s.siste - w.forste + 1);
    sim_end(s.siste);
  }
}

void SettStandardUker(std::int32_t start_week, std::int32_t end_of_simulation, std::int32_t end_of_new_cuts,
                      std::int32_t serie, KjorekontrollRecord& k) {
  if (!k.Totalperiode) {
    k.Simuleringsperiode = std::make_shared<Ukeperiode>();
    k.Kuttperiode = std::make_shared<Ukeperiode>();
    k.Totalperiode = std::make_shared<Ukeperiode>();
  }
  if (!k.Simuleringsperiode) k.Simuleringsperiode = std::make_shared<Ukeperiode>();
  if (!k.Kuttperiode) k.Kuttperiode = std::make_shared<Ukeperiode>();
  // Reused records are changed in place, visible to every holder of the shared pointer.
  k.Simuleringsperiode->forste = start_week;
  k.Simuleringsperiode->siste = end_of_simulation;
  k.Kuttperiode->forste = start_week;
  k.Kuttperiode->siste = end_of_new_cuts;
  k.SerieSimulering = serie;
}

}  // namespace vardolin
