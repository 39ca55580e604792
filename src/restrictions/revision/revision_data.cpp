// Release of the revision record.
#include "restrictions/revision/revision_data.hpp"

namespace vardolin {

namespace {
template <class T>
void release(std::vector<T>& v) {
  // clear() would keep the capacity; swapping with an empty temporary gives the storage back.
  std::vector<T>().swap(v);
}
}  // namespace

void FrigiRevisjonsdata(Revisjonsdata& data) {
  release(data.StartUke);
  release(data.SluttUke);
  release(data.Modulindeks);
  release(data.Enhetsnr);
  release(data.KurveEier);
  release(data.Ukeforskyvning);
  release(data.MWUte);
  release(data.Verdi2);
  release(data.Virkningsgradskurve);
  release(data.MaksmagEier);
  release(data.Maksmag);
  data.MaksmagRader = 0;
}

void FrigiIndekssett(Indeksrecord& record) {
  Indekssett& sett = record.Sett;
  if (!sett.Bygget) return;
  // ByggIndekssett leaves Tredje empty when TredjeErForste is set, so the flag has to be read
  // before it is reset below.
  if (!sett.TredjeErForste) std::vector<std::int32_t>().swap(sett.Tredje);
  std::vector<std::int32_t>().swap(sett.Forste);
  std::vector<std::int32_t>().swap(sett.Andre);
  sett.Visninger = {};
  sett.TredjeErForste = false;
  sett.Bygget = false;
}

void ByggIndekssett(Indeksrecord& record) {
  FrigiIndekssett(record);
  Indekssett& sett = record.Sett;
  const std::size_t n = record.Antall > 0 ? static_cast<std::size_t>(record.Antall) : 0;
  sett.Forste.assign(n, 0);
  sett.Andre.assign(n, 0);
  sett.TredjeErForste = !record.Bryter;
  if (record.Bryter) sett.Tredje.assign(n, 0);
  std::vector<std::int32_t>& tredje = sett.TredjeErForste ? sett.Forste : sett.Tredje;
  // The views point into the vectors' storage, so they are taken after the assigns; a later
  // reallocation of Forste, Tredje or Heltall would leave them dangling. With Bryter false the
  // first two views cover the same elements.
  sett.Visninger = {std::span<std::int32_t>(tredje), std::span<std::int32_t>(sett.Forste),
                    std::span<std::int32_t>(record.Heltall)};
  sett.Bygget = true;
}

}  // namespace vardolin
