// Reset of the wind-park lists.
#include "series/wind/wind_parks.hpp"

namespace vardolin {

// Empties a wind-park list park by park, then drops the array, leaving Lest and AntParker to the
// caller.
void NullstillVindparker(Vindparkliste& list) {
  for (Vindpark& park : list.Parker) {
    park.Navn.clear();
    park.Andel = 1.0F;
    if (park.Faktorer) {
      park.Faktorer->Antall = 1;
      park.Faktorer.reset();
    }
  }
  list.Parker.clear();
  list.Parker.shrink_to_fit();
}

}  // namespace vardolin
