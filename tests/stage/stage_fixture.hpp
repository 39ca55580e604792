// Small builders shared by the stage tests: PQ curves from point lists, a
// restriction table window held in memory, a reservoir-curve set, a curve
// set whose weeks all share one curve map, and a hydro input set without
// series links.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "hydro/input/hydro_input.hpp"
#include "restrictions/model/dyn_model.hpp"

namespace vardolin::test {

// A curve of points (discharge m3/s, production MW) with the given best
// point; PMax and QMax from the last point unless given.
inline PQKurve curve(std::initializer_list<std::pair<float, float>> pts, std::int32_t best, float pmax = -1.0F,
                     float qmax = -1.0F) {
  PQKurve c;
  c.nPkt = static_cast<std::int32_t>(pts.size());
  c.iBest = best;
  AllokerPQPunkter(c, c.nPkt);
  std::int32_t i = 0;
  for (const auto& [q, p] : pts) {
    ++i;
    c.M3s(i) = q;
    c.MW(i) = p;
  }
  c.PMax = pmax >= 0.0F ? pmax : (c.nPkt > 0 ? c.MW(c.nPkt) : 0.0F);
  c.QMax = qmax >= 0.0F ? qmax : (c.nPkt > 0 ? c.M3s(c.nPkt) : 0.0F);
  c.local_conv_ = 0.5F;
  return c;
}

// A restriction window of weeks 1..52 for n modules and np pumps, all 0.
inline DynRestriksjon dyn_table(std::int32_t n, std::int32_t np) {
  DynRestriksjon t;
  t.Forsteuke = 1;
  t.Sisteuke = 52;
  t.AntUker = 52;
  t.VerdierPrModul = kDynVerdierPrModul;
  t.VerdierPrPumpe = kDynVerdierPrPumpe;
  t.VerdierPrUke = kDynVerdierPrModul * n + kDynVerdierPrPumpe * np;
  t.AntVerdier = t.AntUker * t.VerdierPrUke;
  t.Verdier.assign(static_cast<std::size_t>(t.AntVerdier), 0.0F);
  return t;
}

// Slot s of module m in week w.
inline float& slot(DynRestriksjon& t, std::int32_t w, std::int32_t m, std::int32_t s) {
  return t.Verdier[static_cast<std::size_t>((w - t.Forsteuke) * t.VerdierPrUke + (m - 1) * t.VerdierPrModul + s - 1)];
}
// Value j of pump p (behind n modules) in week w.
inline float& pump_value(DynRestriksjon& t, std::int32_t n, std::int32_t w, std::int32_t p, std::int32_t j) {
  return t.Verdier[static_cast<std::size_t>((w - t.Forsteuke) * t.VerdierPrUke + n * t.VerdierPrModul +
                                            (p - 1) * t.VerdierPrPumpe + j - 1)];
}

// A linear reservoir curve from (0, level0) to (volume, level1).
inline void reservoir(Vassdragsmodell& m, std::int32_t k, float volume, float level0, float level1, float hnom,
                      float hout) {
  Magasinkurve& c = m.Magasinkurvesett.kurve(k);
  c.nPkt = 2;
  c.Vol.allocate_extents({2});
  c.Kote.allocate_extents({2});
  c.Vol(1) = 0.0F;
  c.Vol(2) = volume;
  c.Kote(1) = level0;
  c.Kote(2) = level1;
  m.Magasinkurvesett.Nominellfallhoyde(k) = hnom;
  m.Magasinkurvesett.Utlopskote(k) = hout;
}

// A model record of n modules and np pumps: topology and codes zero, no
// reservoir curves, the given curves (module k uses curve k) shared by all
// 52 weeks, restriction window of weeks 1..52.
inline void model(Vassdragsmodell& m, std::int32_t n, std::int32_t np, std::vector<PQKurve> curves) {
  m.AntModuler = n;
  m.AntPumper = np;
  m.Avlopsmodul.allocate_extents({n, 3});
  m.Koblingskoder.allocate_extents({n, 3});
  m.Magasinkurvesett.Nominellfallhoyde.allocate_extents({n});
  m.Magasinkurvesett.Utlopskote.allocate_extents({n});
  m.Magasinkurvesett.Magasinkurver.assign(static_cast<std::size_t>(n), Magasinkurve{});
  m.DynRestriksjon = dyn_table(n, np);
  PQKurvesett& s = m.PQKurvesett;
  s.Kurver.clear();
  s.Kurver.resize(1);
  for (PQKurve& c : curves) s.Kurver.push_back(std::move(c));
  s.MaksIndeks = static_cast<std::int32_t>(s.Kurver.size()) - 1;
  s.AntKurver = s.MaksIndeks;
  s.AntUker = 52;
  s.Uker.assign(52, Ukeoppslag{});
  s.uke(1).Endring = -1;
  s.uke(1).Kurveindeks.allocate_extents({n});
  for (std::int32_t k = 1; k <= n; ++k) s.uke(1).Kurveindeks(k) = k <= s.MaksIndeks ? k : 0;
  for (std::int32_t w = 2; w <= 52; ++w) s.uke(w).Eier = 1;
  if (np > 0) {
    m.Pumpedata.PumpeModuler.allocate_extents({3, np});
    m.Pumpedata.PumpeKapasitet.allocate_extents({3, np});
  }
}

// A hydro input set of n modules in one watercourse, no series links.
inline void no_links(Hydroinndata& set, std::int32_t n) {
  set.AntModulerTotalt = n;
  set.ModulTilsigskobling.assign(static_cast<std::size_t>(n), ModulSerieKobling{});
  set.Vassdragsstart.allocate_extents({1});
}

}  // namespace vardolin::test
