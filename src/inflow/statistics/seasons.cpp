// Season of every time step, the seasons' start positions and the season
// split at a start week.
#include <vector>

#include "inflow/statistics/statistics.hpp"

namespace vardolin {

std::int32_t SesongForUke(const PArray<std::int32_t, 1>& Sesongslutt, std::int32_t NSESONG, std::int32_t uke) {
  for (std::int32_t k = 0; k <= NSESONG; ++k) {
    // In 64 bits: a first week read as the smallest 32-bit value has no
    // week before it.
    const std::int64_t bound = k == 0 ? static_cast<std::int64_t>(Sesongslutt(0)) - 1 : Sesongslutt(k);
    if (uke <= bound) return k;
  }
  return 0;
}

void SesongStartposisjoner(std::int32_t NSESONG, const PArray<std::int32_t, 1>& ses_merke, std::int32_t NY,
                           std::int32_t NUKE, PArray<std::int32_t, 1>& Sesongstart) {
  std::vector<std::int64_t> count(static_cast<std::size_t>(NSESONG) + 1, 0);
  const std::int64_t steps = static_cast<std::int64_t>(NUKE) * NY;
  std::int64_t total = 0;
  for (std::int64_t t = 1; t <= steps; ++t) {
    const std::int32_t k = ses_merke(t);
    if (k >= 1 && k <= NSESONG) {
      ++count[static_cast<std::size_t>(k)];
      ++total;
    }
  }
  Sesongstart(NSESONG + 1) = static_cast<std::int32_t>(total + 1);
  for (std::int32_t k = NSESONG; k >= 1; --k) {
    Sesongstart(k) = static_cast<std::int32_t>(Sesongstart(k + 1) - count[static_cast<std::size_t>(k)]);
  }
}

void Sesongadresser(const PArray<std::int32_t, 1>& Sesongslutt, std::int32_t NSESONG,
                    PArray<std::int32_t, 1>& ses_merke, std::int32_t IP, std::int32_t NUKE, std::int32_t n52,
                    std::int32_t NY, PArray<std::int32_t, 1>& Sesongstart) {
  const std::int64_t steps = static_cast<std::int64_t>(NUKE) * NY;
  if (NSESONG == 1 && NUKE == n52) {
    // One season over the whole year: the data run on as one series.
    for (std::int64_t t = 1; t <= steps; ++t) ses_merke(t) = t <= IP ? -1 : 1;
  } else {
    for (std::int64_t t = 1; t <= steps; ++t) {
      const auto w = static_cast<std::int32_t>((t - 1) % NUKE + 1);
      const std::int32_t k = SesongForUke(Sesongslutt, NSESONG, w);
      ses_merke(t) = w <= IP ? -k : k;
    }
  }
  SesongStartposisjoner(NSESONG, ses_merke, NY, NUKE, Sesongstart);
}

void SesongerFraStartuke(std::int32_t /*NUKE*/, std::int32_t& NSESONG, PArray<std::int32_t, 1>& Sesongslutt,
                         std::int32_t startuke, std::int32_t& startsesong) {
  std::int32_t a = (startuke - 1) % 52;
  if (a < 0) a += 52;
  if (a <= 1) {
    Sesongslutt(1) = 2;
    Sesongslutt(2) = 52;
    NSESONG = 2;
    startsesong = 1;
    return;
  }
  Sesongslutt(1) = a;
  Sesongslutt(2) = a + 1;
  if (a + 1 == 52) {
    NSESONG = 2;
  } else {
    Sesongslutt(3) = 52;
    NSESONG = 3;
  }
  startsesong = 2;
}

}  // namespace vardolin
