// Resets of the area series records.
#include "series/area/area_series.hpp"

namespace vardolin {

void NullstillSeriekilde(Seriekilde& source) { source = Seriekilde{}; }

void NullstillVindparker(Omraadeserier& set) {
  for (Seriekilde& park : set.Parkliste) NullstillSeriekilde(park);
  set.Parkliste.clear();
  set.Parkliste.shrink_to_fit();
}

void NullstillOmraadeserier(Omraadeserier& set) { set = Omraadeserier{}; }

}  // namespace vardolin
