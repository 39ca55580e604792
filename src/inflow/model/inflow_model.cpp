// The process's inflow-model record, its release and the inflow weights.
#include "inflow/model/inflow_model.hpp"

#include <algorithm>

#include "hydro/input/hydro_input.hpp"

namespace vardolin {
namespace {

// Holds the process's model in one function-local static, built on first use, and has the other
// functions work on it by reference. ByggTilsigsvekt turns module links into a weight matrix, for
// which NTILS, NSERALLE and Serieposisjon must already be filled. SkalerTilsigsvekter then scales
// that matrix for one week and does nothing while it has no storage.
Tilsigsmodelldata& record() {
  static Tilsigsmodelldata data;
  return data;
}

}  // namespace

Tilsigsmodelldata& Tilsigsmodell() { return record(); }

// Assigns into the same object, so references from Tilsigsmodell() stay valid.
void reset_tilsigsmodell() { record() = Tilsigsmodelldata{}; }

void NullstillStegTilsig() { record().steg = StegTilsigTilstand{}; }

// The counts and `steg` keep their values, so a count above 0 does not prove that an array has
// storage.
void FrigiTilsigsmodell() {
  Tilsigsmodelldata& d = record();
  d.Posisjonserie.release();
  d.Serieposisjon.release();
  d.Sesongslutt.release();
  d.UkeStavv.release();
  d.UkeMiddel.release();
  d.Laggkoeffisienter.release();
  d.StoySannsynlighet.release();
  d.StoyAlternativ.release();
  d.Tilsigstilstand.release();
  d.Scenariovekt.release();
  d.Stoyvektor.release();
  d.Ukestoy.release();
  d.Tilsigsvekt.release();
  d.TilsigsvektUke.release();
  d.Periodetilsig.release();
  d.Modultilsig.release();
}

void ByggTilsigsvekt(std::int32_t NMOD, std::span<const std::int32_t> regulert,
                     std::span<const std::int32_t> uregulert, const Hydroinndata& set) {
  Tilsigsmodelldata& d = record();
  const std::int32_t ntils = d.NTILS;
  const std::int32_t nseralle = d.NSERALLE;
  if (!d.Tilsigsvekt.has_storage() || d.Tilsigsvekt.extent(1) != ntils || d.Tilsigsvekt.extent(2) != nseralle) {
    d.Tilsigsvekt.allocate_extents({ntils, nseralle});
  }
  // Storage of the right shape is reused, so weights of an earlier build must be cleared.
  for (auto& v : d.Tilsigsvekt) v = 0.0;
  auto position = [&d](std::int32_t row) -> std::int32_t {
    if (row < 1 || !d.Serieposisjon.has_storage() || row > d.Serieposisjon.upper(1)) return 0;
    return d.Serieposisjon(row);
  };
  auto place = [&](std::int32_t variable, const SerieRef& link) {
    const std::int32_t p = position(link.Rad);
    if (variable < 1 || variable > ntils || p < 1 || p > nseralle) return;
    // A later link to the same cell replaces the weight, it does not add to it.
    d.Tilsigsvekt(variable, p) = link.Skala;
  };
  const std::int32_t modules = std::min<std::int32_t>(NMOD, set.AntModulerTotalt);
  for (std::int32_t i = 1; i <= modules && static_cast<std::size_t>(i) < regulert.size(); ++i) {
    const std::int32_t r = regulert[static_cast<std::size_t>(i)];
    const ModulSerieKobling& links = set.kobling(i);
    if (links.slot(kSlotRegulert).Rad > 0) place(r, links.slot(kSlotRegulert));
    if (links.slot(kSlotUregulert).Rad > 0 && r >= 1 && static_cast<std::size_t>(r) <= uregulert.size()) {
      // uregulert counts from 0, unlike regulert: regulert = {0, 2} gives module 1 r = 2 and u =
      // uregulert[1].
      const std::int32_t u = uregulert[static_cast<std::size_t>(r - 1)];
      if (u > 0) place(u, links.slot(kSlotUregulert));
    }
  }
}

void SkalerTilsigsvekter(std::int32_t uke) {
  Tilsigsmodelldata& d = record();
  if (!d.Tilsigsvekt.has_storage()) return;
  if (!d.TilsigsvektUke.has_storage() || d.TilsigsvektUke.extents() != d.Tilsigsvekt.extents()) {
    d.TilsigsvektUke.allocate_extents(d.Tilsigsvekt.extents());
  }
  for (std::int32_t j = 1; j <= d.NSERALLE && j <= d.Tilsigsvekt.extent(2); ++j) {
    const double sd = d.UkeStavv(uke, j);
    for (std::int32_t v = 1; v <= d.Tilsigsvekt.extent(1); ++v) d.TilsigsvektUke(v, j) = d.Tilsigsvekt(v, j) * sd;
  }
}

}  // namespace vardolin
