// The firm power of a week's load periods from the driver's records.
#include "run/driver/firm_power.hpp"

#include <algorithm>

#include "area/records/area_dataset.hpp"
#include "run/driver/run_driver.hpp"

namespace vardolin {

// Copies one week's column out of the current area's matrix, with every status check made before
// `last` is written.
int UkeFastkraft(const Driverdata& d, std::int32_t uke, std::span<float> last) {
  if (uke < 1) return kFastkraftUke;
  const Omraadedata* data = d.Omraade.get();
  // An area index below 1 is taken as area 1; 0 stands for no data set.
  const std::int32_t a = data != nullptr ? std::max(data->GjeldendeOmraade, 1) : 0;
  const bool har_omraade = data != nullptr && static_cast<std::size_t>(a) <= data->Omraader.size();
  const Omraade* omr = har_omraade ? &data->omraade(a) : nullptr;
  if (omr == nullptr || omr->Avtalematrise1.empty()) {
    std::fill(last.begin(), last.end(), 0.0F);
    return 0;
  }
  const std::int32_t nLP = data->AntallLastperioder;
  const std::int32_t uker = std::max(omr->Uker, 0);
  if (nLP < 1 || static_cast<std::size_t>(nLP) != last.size()) return kFastkraftPerioder;
  const std::size_t rad = static_cast<std::size_t>(nLP);
  if (omr->Avtalematrise1.size() < rad * static_cast<std::size_t>(uker)) return kFastkraftMatrise;
  // Tested after the size check, so a short matrix is reported even for a week past the data
  // period.
  if (uke > uker) {
    std::fill(last.begin(), last.end(), 0.0F);
    return 0;
  }
  // Each week's periods lie together: with 4 periods, week 3 starts at offset 8 and takes entries
  // 8 to 11.
  const auto kolonne = omr->Avtalematrise1.begin() + static_cast<std::ptrdiff_t>(rad * static_cast<std::size_t>(uke - 1));
  std::copy_n(kolonne, nLP, last.begin());
  return 0;
}

}  // namespace vardolin
