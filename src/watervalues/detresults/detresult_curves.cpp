// The reservoir-curve reader of the detailed-result reading module.
#include "watervalues/detresults/detresults.hpp"

#include "results/detsim/detsim_curve_readers.hpp"

namespace vardolin {

void LESDETKURVER(std::span<Magasinkurve> curves, std::string_view kind_text, int& status) {
  status = 0;
  for (Magasinkurve& c : curves) c = Magasinkurve{};
  if (detsimres_read_curves(curves, kind_text) != 0) status = 1;
}

}  // namespace vardolin
