// Filling an area's series set from its energy-series records.
#include "area/enmd/area_series_fill.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace vardolin {

namespace {

// The week table of a series record as a factor table (pairs in file order).
VindFaktorer factors_of(const Seriepost& series) {
  VindFaktorer f;
  if (!series.Uketabell) return f;
  const Ukeverditabell& t = *series.Uketabell;
  // A negative Antall counts as 0 before the cast, which would otherwise turn it into a huge size.
  // Taking the smallest length keeps both copies in range: Antall 5 with 4 end weeks and 5 values
  // gives 4 pairs.
  const std::size_t n = std::min({static_cast<std::size_t>(std::max(t.Antall, 0)), t.Sluttuker.size(),
                                  t.Verdier.size()});
  f.Antall = static_cast<std::int32_t>(n);
  f.Sluttuke.assign(t.Sluttuker.begin(), t.Sluttuker.begin() + static_cast<std::ptrdiff_t>(n));
  f.Faktor.assign(t.Verdier.begin(), t.Verdier.begin() + static_cast<std::ptrdiff_t>(n));
  return f;
}

void fill_source(const Seriepost& series, Seriekilde& source) {
  source.Filnavn = series.Navn;
  source.Faktortabell = factors_of(series);
}

}  // namespace

void FyllOmraadeserier(const Omraade& area, std::int32_t simulerte_aar, Omraadeserier& set) {
  NullstillOmraadeserier(set);
  set.AntUkerSerie = area.Uker;
  // A negative year count is taken as 0, so 30 gives 31 and -2 gives 1.
  set.AntAarSerie = std::max(simulerte_aar, 0) + 1;
  set.GyldigFraUke = 0;
  set.GyldigTilUke = area.Uker;
  if (!area.Serier) return;
  const Energiserier& e = *area.Serier;
  // The order here fixes the series number: entry s - 1 goes to tilsig(s), so moving a row would
  // send its data to another inflow.
  const std::array<std::pair<bool, const Seriepost*>, 3> inflows{{{e.RegulertGitt, e.Regulert.get()},
                                                                  {e.UregulertGitt, e.Uregulert.get()},
                                                                  {e.FastkraftGitt, e.Fastkraft.get()}}};
  for (int s = 1; s <= 3; ++s) {
    const auto& [given, series] = inflows[static_cast<std::size_t>(s - 1)];
    // The flag and the record are separate, so a flag without a record is skipped too.
    if (!given || series == nullptr) continue;
    set.HarTilsigsserie[static_cast<std::size_t>(s - 1)] = true;
    fill_source(*series, set.tilsig(s));
  }
  if (!e.VindGitt) return;
  // The park list grows in steps and can be longer than the count, so 3 parks in a list of 10 fill
  // 3 sources.
  const std::int32_t parks =
      std::min<std::int32_t>(e.AntallVindparker, static_cast<std::int32_t>(e.Vindparker.size()));
  set.HarParker = true;
  set.AntParker = std::max(parks, 0);
  set.Parkliste.resize(static_cast<std::size_t>(set.AntParker));
  for (std::int32_t p = 0; p < set.AntParker; ++p) {
    const Seriepost& park = e.Vindparker[static_cast<std::size_t>(p)];
    Seriekilde& source = set.Parkliste[static_cast<std::size_t>(p)];
    fill_source(park, source);
    // Only parks get Andel here; the inflow sources above don't.
    source.Andel = park.Verdi;
  }
}

}  // namespace vardolin
