// Allocation and release of the cut store.
#include "sddp/cutfile/cut_store.hpp"

#include <algorithm>

namespace vardolin {
namespace {

template <class T, int R>
void shape(PArray<T, R>& a, const typename PArray<T, R>::Bounds& ext) {
  bool same = a.has_storage();
  // An array is kept only if every dimension starts at 1 and ends at the wanted size. Negative
  // sizes compare as 0, so a wanted -2 matches an empty dimension 1..0.
  for (int d = 1; d <= R && same; ++d)
    same = a.lower(d) == 1 && a.upper(d) == std::max(ext[static_cast<std::size_t>(d - 1)], 0);
  if (!same) {
    a.allocate_extents(ext);
    return;
  }
  std::fill(a.data(), a.data() + a.size(), T{});
}

}  // namespace

void AllokerKuttLager(KuttLager& l) {
  // Kuttlengde is the first extent of Kuttkoeff, so it is set before the shapes are made; c = 3, d
  // = 2, e = 0 gives 5.
  l.Kuttlengde = l.AntKuttmagasin + l.AntTilsigsledd + l.AntStartledd;
  shape(l.Kuttkoeff, {l.Kuttlengde, l.Kuttkapasitet, l.AntPrisnivaa, l.AntKuttuker});
  shape(l.Kuttkonst, {l.Kuttkapasitet, l.AntPrisnivaa, l.AntKuttuker});
  shape(l.Kuttaktivitet, {l.Kuttkapasitet, l.AntPrisnivaa, l.AntKuttuker});
  shape(l.AntKutt, {l.AntKuttuker});
}

void FrigiKuttLager(KuttLager& l) {
  l.Kuttkoeff.release();
  l.Kuttkonst.release();
  l.Kuttaktivitet.release();
}

}  // namespace vardolin
