// Fills an area's series set for the hydro layer from its energy series.
#include "area/records/area_series_fill.hpp"

#include <algorithm>

namespace vardolin {

namespace {

// The factor table is replaced by a fresh one before the week table is looked at, so a series
// without a week table cannot keep pairs from an earlier fill.
void fyll_kilde(const Seriepost& post, Seriekilde& kilde) {
  kilde.Filnavn = post.Navn.substr(0, std::min(post.Navn.size(), kAreaSeriesNameWidth));
  kilde.Andel = post.Verdi;
  kilde.Faktortabell = VindFaktorer{};
  if (!post.Uketabell) return;
  const Ukeverditabell& t = *post.Uketabell;
  // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
  // size. With a count of 5, 4 weeks and 6 values, 4 pairs are copied.
  const auto n = std::min({static_cast<std::size_t>(std::max(t.Antall, 0)), t.Sluttuker.size(), t.Verdier.size()});
  kilde.Faktortabell.Antall = static_cast<std::int32_t>(n);
  kilde.Faktortabell.Sluttuke.assign(t.Sluttuker.begin(), t.Sluttuker.begin() + static_cast<std::ptrdiff_t>(n));
  kilde.Faktortabell.Faktor.assign(t.Verdier.begin(), t.Verdier.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace

void FyllOmraadeserier(const Energiserier& serier, std::int32_t uker, std::int32_t simulerte_aar,
                       Omraadeserier& sett) {
  NullstillOmraadeserier(sett);
  const std::array<std::pair<bool, const Seriepost*>, 3> tilsig{{{serier.RegulertGitt, serier.Regulert.get()},
                                                                 {serier.UregulertGitt, serier.Uregulert.get()},
                                                                 {serier.FastkraftGitt, serier.Fastkraft.get()}}};
  for (int s = 1; s <= 3; ++s) {
    const auto& [gitt, post] = tilsig[static_cast<std::size_t>(s - 1)];
    // A series is present only with both flag and record. The source below is filled from the
    // record alone, so its contents do not show presence.
    sett.HarTilsigsserie[static_cast<std::size_t>(s - 1)] = gitt && post != nullptr;
    if (post != nullptr) fyll_kilde(*post, sett.tilsig(s));
  }
  if (serier.VindGitt) {
    // The list may hold free records past the count: 3 parks in a list of 10 give a Parkliste of
    // 3.
    const auto n = std::min(static_cast<std::size_t>(std::max(serier.AntallVindparker, 0)), serier.Vindparker.size());
    sett.Parkliste.resize(n);
    for (std::size_t p = 0; p < n; ++p) fyll_kilde(serier.Vindparker[p], sett.Parkliste[p]);
    sett.HarParker = n > 0;
    sett.AntParker = static_cast<std::int32_t>(n);
  }
  sett.AntUkerSerie = uker;
  sett.AntAarSerie = simulerte_aar + 1;
  sett.GyldigFraUke = 0;
  sett.GyldigTilUke = uker;
}

}  // namespace vardolin
