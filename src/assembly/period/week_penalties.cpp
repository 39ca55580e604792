// Week penalty records: creation and standard penalties.
#include "assembly/period/week_penalties.hpp"

#include <algorithm>

namespace vardolin {

// Keeps one penalty record per week in a list addressed by week number: creates the records,
// writes the standard values and frees them. Creation stores the first week and sizes the lists,
// and the standard step writes only where creation made room, so it must run after it and does
// nothing on an empty list. Calling creation again discards the old records first.
void InitUkeposter(Ukeliste& list, int first_week, int last_week, int n) {
  list.forste = first_week;
  list.uker.clear();
  if (last_week < first_week) return;
  list.uker.resize(static_cast<std::size_t>(last_week - first_week + 1));
  for (Ukestraff& week : list.uker) {
    for (Straffliste& kind : week.straff) kind.allocate(n);
  }
}

void FyllUkestandard(Ukeliste& list, int first_week, int last_week, int n, float CFLOM_STYR,
                     float CFORB_STYR, std::span<const float> str_magbr, float CTANK) {
  const float magbr = str_magbr.empty() ? 0.0f : str_magbr.front();
  struct Standard {
    Straffart kind;
    float value;
    std::int32_t energy;
  };
  const Standard standards[] = {
      {Straffart::CFLOMFRAM, CFLOM_STYR, -1}, {Straffart::CFLOMBAK, 0.0f, -1},
      {Straffart::CFORBFRAM, CFORB_STYR, -1}, {Straffart::CFORBBAK, 0.0f, -1},
      {Straffart::CMAMAX, magbr, 0},          {Straffart::CMAMIN, CTANK, -1},
      {Straffart::CSTYRBUF, magbr, 0},        {Straffart::CQMIN, CTANK, -1},
      {Straffart::CQFOMIN, CTANK, -1},
  };
  // Clip to the weeks the list holds: with forste 5 and four records, a request for weeks 1..6
  // fills 5..6. An empty list puts `to` below `from`, so the loop does not run.
  const int from = std::max(first_week, list.forste);
  const int to = std::min(last_week, list.forste + static_cast<int>(list.uker.size()) - 1);
  for (int w = from; w <= to; ++w) {
    Ukestraff& week = list(w);
    for (const Standard& s : standards) {
      Straffliste& kind = week[s.kind];
      const int modules = std::min(n, kind.size());
      for (int m = 1; m <= modules; ++m) kind(m) = {s.value, s.energy};
    }
    week.makspris = 2.0f * CTANK;
  }
}

void FrigiUkeposter(Ukeliste& list) {
  for (Ukestraff& week : list.uker) {
    for (Straffliste& kind : week.straff) kind.release();
  }
  // clear() alone keeps the allocated memory; shrink_to_fit() asks for it to be given back.
  list.uker.clear();
  list.uker.shrink_to_fit();
}

}  // namespace vardolin
