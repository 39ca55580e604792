// Data steps of the run driver after the market reading: market tables
// released, the hand-over contract check, the area's inflow series.
#include "run/driver/data_steps.hpp"

#include <algorithm>

#include "area/enmd/area_series_fill.hpp"
#include "area/records/area_records.hpp"
#include "assembly/startres/dialog_tables.hpp"
#include "hydro/area/area_inflow.hpp"
#include "market/objects/market_objects.hpp"
#include "market/pricedep/trinndata.hpp"
#include "series/area/area_series.hpp"

namespace vardolin {

// Small steps the driver runs on its records after the market reading, holding no state of their
// own between calls. The contract check works on a copy of the contracts and hands back only their
// modes. The inflow reading depends on its order: tables are filled, then read from file, then
// extended by the mean year, and a failed read ends it early.
void FrigiMarkedstabeller(Trinndata& marked) {
  marked.ObjektNr.release();
  marked.ObjektNavn.release();
  marked.KATNR.release();
  marked.Avtalenr.release();
  marked.MengdeVV.release();
  marked.Komplement.release();
}

int SjekkOmraadeavtaler(std::span<Avtale> avtaler, const Detaljkontrakter& tabell, std::int32_t O,
                        std::int32_t forste_uke, std::span<float> restvolum) {
  std::vector<Kontraktvisning> kopi(avtaler.size());
  for (std::size_t i = 0; i < avtaler.size(); ++i) {
    const Avtale& a = avtaler[i];
    Kontraktvisning& k = kopi[i];
    k.nummer = a.Nummer;
    k.kategori = a.Type;
    k.gjeldende = a.GjeldendePeriode;
    k.markering = a.Modus;
    // A negative period count becomes 0 and a count above the stored periods is cut: 5 with 3
    // stored gives 3.
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(a.AntallPerioder, 0)), a.Perioder.size());
    k.poster.resize(n);
    float sum = 0.0F;
    for (std::size_t p = 0; p < n; ++p) {
      sum += a.Perioder[p].Volum;
      // The volume is cumulative: periods of 10, 5 and 20 give 10, 15 and 35, and 35 becomes the
      // total.
      k.poster[p] = {a.Perioder[p].Startuke, sum};
    }
    k.volum = sum;
  }
  std::int32_t status = 0;
  SjekkAvtalenummer(kopi, tabell, O, forste_uke, restvolum, status);
  // The modes go back whatever the status, so a failed check can change them too.
  for (std::size_t i = 0; i < avtaler.size(); ++i) avtaler[i].Modus = kopi[i].markering;
  return status;
}

std::int32_t MerkListemoduler(std::span<const std::int32_t> lister, std::span<const std::int32_t> modulnummer,
                              std::span<float> verdi, std::span<std::int32_t> kode) {
  std::int32_t antall = 0;
  for (std::size_t m = 0; m < modulnummer.size(); ++m) {
    // A module numbered 0 would otherwise match the unused places. Looping over modules counts a
    // number listed twice once per module.
    if (modulnummer[m] == 0 || std::find(lister.begin(), lister.end(), modulnummer[m]) == lister.end()) continue;
    ++antall;
    if (m < verdi.size()) verdi[m] = 0.1F;
    if (m < kode.size() && kode[m] == 1) kode[m] = 2;
  }
  return antall;
}

bool tilsig_fra_seriefil(const Omraade& omraade) {
  if (!omraade.EnergiserierGitt || !omraade.Serier) return false;
  const Energiserier& e = *omraade.Serier;
  return e.RegulertGitt || e.UregulertGitt || e.FastkraftGitt;
}

int LesOmraadetilsig(const Omraade& omraade, const Tilsigslesing& les, Omraadeserier& sett) {
  FyllOmraadeserier(omraade, les.simulerte_aar, sett);
  const int st = LesTilsigsserier(sett, les.kalenderuker, les.simulerte_aar, les.forste_aar, les.forste_uke,
                                  les.siste_uke);
  // No mean year is formed from a failed read.
  if (st != 0) return st;
  return LeggTilMiddel(sett, les.simulerte_aar);
}

}  // namespace vardolin
