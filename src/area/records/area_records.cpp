// Defaults and views of the area records: the week lists of a table set and
// the creation of a table set and of an energy-series set.
#include "area/records/area_records.hpp"

namespace vardolin {

std::span<const std::int32_t> Uketabellsett::uker(int k) const {
  const auto& t = (DeltUkeliste && k > 1) ? tabell(1) : tabell(k);
  if (!t) return {};
  return {t->Sluttuker.data(), t->Sluttuker.size()};
}

std::unique_ptr<Uketabellsett> lag_uketabellsett() {
  auto sett = std::make_unique<Uketabellsett>();
  for (auto& t : sett->Tabeller) t = std::make_unique<Ukeverditabell>();
  return sett;
}

std::unique_ptr<Energiserier> lag_energiserier() {
  auto serier = std::make_unique<Energiserier>();
  serier->Regulert = std::make_unique<Seriepost>();
  serier->Uregulert = std::make_unique<Seriepost>();
  serier->Fastkraft = std::make_unique<Seriepost>();
  serier->Vindparker.resize(static_cast<std::size_t>(kVindparkVekst));
  return serier;
}

}  // namespace vardolin
