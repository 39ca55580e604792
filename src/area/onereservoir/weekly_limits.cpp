// The weekly limits of an area in the one-reservoir model.
#include "area/onereservoir/weekly_limits.hpp"

#include "hydro/onereservoir/detd_limits.hpp"
#include "market/onereservoir/emar_file.hpp"
#include "market/weektable/week_table.hpp"
#include "util/calendar/calendar.hpp"
#include "util/files/files.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace vardolin {
namespace {

// The watercourse reader of the hydro library bound for the restriction
// file's writer: the named file read at once with revision plans and no
// unit data (mode 1), no limits offer, the regulated-inflow series handed
// on for the mean-inflow correction.
Enmaggrenseleser detd_leser(const std::string& serienavn) {
  return [serienavn](std::string& navn, std::int32_t uker, std::int32_t, std::span<float> maks_magasin,
                     std::span<float> min_magasin, std::span<float> maks_produksjon, std::span<float> min_produksjon,
                     float& total_magasin, float& total_produksjon) {
    Vassdrag vassdrag;
    DetdGrenser grenser;
    std::int32_t andre_uker = uker;
    const int status = LesDetdFil(navn, uker, andre_uker, maks_magasin, min_magasin, maks_produksjon, min_produksjon,
                                  1, false, serienavn, vassdrag, grenser);
    total_magasin = grenser.total_maks_magasin;
    total_produksjon = grenser.maks_kapasitet;
    return status;
  };
}

bool finnes(const std::string& navn) {
  std::error_code feil;
  return !navn.empty() && std::filesystem::exists(os_path(navn), feil);
}

}  // namespace

void BegrensMedUketabell(std::int32_t n, std::int32_t modus, std::span<const float> grunnverdier,
                         std::int32_t antall, std::span<const std::int32_t> tabelluker,
                         std::span<const float> tabellverdier, std::span<float> resultat) {
  const std::int32_t uker = std::min({n, static_cast<std::int32_t>(grunnverdier.size()),
                                      static_cast<std::int32_t>(resultat.size())});
  for (std::int32_t w = 1; w <= uker; ++w) {
    const auto i = static_cast<std::size_t>(w - 1);
    const float grunn = grunnverdier[i];
    if (antall <= 0) {
      resultat[i] = grunn;
      continue;
    }
    const float verdi = InterpolerUketabell(w, tabelluker, tabellverdier, antall, n);
    resultat[i] = (modus == 1 ? verdi < grunn : verdi > grunn) ? verdi : grunn;
  }
}

int HentEnmagRestriksjoner(std::int32_t uker, std::int32_t aar, Omraade& omraade) {
  const std::size_t n = static_cast<std::size_t>(std::max(uker, 0));
  // Highest reservoir, lowest reservoir, highest production, lowest production.
  std::array<std::vector<float>, 4> serier;
  for (auto& serie : serier) serie.assign(n, 0.0F);

  std::string serienavn;
  if (omraade.Serier && omraade.Serier->RegulertGitt && omraade.Serier->Regulert)
    serienavn = omraade.Serier->Regulert->Navn;

  if (!omraade.Magasin) omraade.Magasin = std::make_unique<Magasinpost>();
  Magasinpost& magasin = *omraade.Magasin;

  float kapasitet = 0.0F;
  float maks_produksjon = 0.0F;
  if (TRIMLEN(magasin.Beskrivelsesfil) == 0) {
    std::fill(serier[0].begin(), serier[0].end(), magasin.Magasinstorrelse);
    std::fill(serier[2].begin(), serier[2].end(), magasin.Stasjonsstorrelse);
    kapasitet = magasin.Magasinstorrelse;
    maks_produksjon = magasin.Stasjonsstorrelse;
  } else {
    // Every process looks before any may write (the collective step below
    // meets at a barrier first), so all agree on whether it is written.
    if (!finnes(EnmagFilnavn(magasin.Beskrivelsesfil))) CAL_SET_START(omraade.Startaar);
    const int status = HentEnmagRestriksjoner(uker, aar, magasin.Beskrivelsesfil, detd_leser(serienavn), kapasitet,
                                              maks_produksjon, serier[0], serier[1], serier[2], serier[3]);
    if (status != 0) return status;
  }

  for (float& verdi : serier[2]) verdi *= kMWTilGWhPerUke;
  for (float& verdi : serier[3]) verdi *= kMWTilGWhPerUke;

  if (magasin.Blokk10Gitt && magasin.Prosenttabeller) {
    const Uketabellsett& prosent = *magasin.Prosenttabeller;
    // Reservoir tables in per cent of the capacity, production tables in
    // per cent of a week at the maximum production. The stored tables keep
    // their percentages, so a second call narrows from the same figures.
    const std::array<float, 4> skala = {kapasitet / 100.0F, kapasitet / 100.0F,
                                        kMWTilGWhPerUke * maks_produksjon / 100.0F,
                                        kMWTilGWhPerUke * maks_produksjon / 100.0F};
    const std::array<std::int32_t, 4> modus = {1, 0, 1, 0};
    for (int k = 1; k <= 4; ++k) {
      const auto& tabell = prosent.tabell(k);
      if (!tabell) continue;
      const std::span<const std::int32_t> tabelluker = prosent.uker(k);
      const std::int32_t antall =
          std::min({tabell->Antall, static_cast<std::int32_t>(tabelluker.size()),
                    static_cast<std::int32_t>(tabell->Verdier.size())});
      std::vector<float> verdier(tabell->Verdier.begin(), tabell->Verdier.begin() + std::max(antall, 0));
      for (float& verdi : verdier) verdi *= skala[static_cast<std::size_t>(k - 1)];
      auto& serie = serier[static_cast<std::size_t>(k - 1)];
      BegrensMedUketabell(uker, modus[static_cast<std::size_t>(k - 1)], serie, antall, tabelluker, verdier, serie);
    }
  }

  if (!magasin.Ukegrenser) magasin.Ukegrenser = lag_uketabellsett();
  Uketabellsett& grenser = *magasin.Ukegrenser;
  std::vector<std::int32_t> ukeliste(n);
  for (std::size_t i = 0; i < n; ++i) ukeliste[i] = static_cast<std::int32_t>(i + 1);
  // Each table carries its own copy of the week list 1..uker, so a reader
  // that takes the list of table k directly sees it too.
  grenser.DeltUkeliste = false;
  for (int k = 1; k <= 4; ++k) {
    auto& tabell = grenser.tabell(k);
    if (!tabell) tabell = std::make_unique<Ukeverditabell>();
    tabell->Antall = uker;
    tabell->Sluttuker = ukeliste;
    tabell->Verdier = std::move(serier[static_cast<std::size_t>(k - 1)]);
  }
  return 0;
}

}  // namespace vardolin
