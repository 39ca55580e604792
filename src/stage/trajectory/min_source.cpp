// The reservoir-minimum source of the trajectory over the constraints data.
#include "stage/trajectory/min_source.hpp"

namespace vardolin {

MagasinMinKilde magasin_min_kilde(const MagasinRestriksjonsdata& data) {
  return [&data](std::span<real4> start_volumes) { HentMagasinMinType(data, start_volumes); };
}

}  // namespace vardolin
