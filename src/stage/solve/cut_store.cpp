// The cut store's blocks, the slots of new cuts, the season of a week and
// the gradient-to-cut sign flip.
#include "stage/solve/cut_store.hpp"

#include <algorithm>

#include "util/sort/sort_index.hpp"

namespace vardolin {

// Rebuilds the whole store: every block gets zeroed arrays of one common size, so cuts held
// earlier are lost and pointers from kuttblokk no longer hold.
void lag_kuttlager(Stegkuttlager& lager, std::int32_t uker, std::int32_t nivaaer, std::int32_t kapasitet,
                   std::int32_t L) {
  // Negative sizes become 0 here, before the casts below would turn them into huge unsigned
  // counts.
  uker = std::max(uker, 0);
  nivaaer = std::max(nivaaer, 0);
  kapasitet = std::max(kapasitet, 0);
  L = std::max(L, 0);
  lager.uker = uker;
  lager.nivaaer = nivaaer;
  lager.blokker.assign(static_cast<std::size_t>(uker) * static_cast<std::size_t>(nivaaer), Kuttblokk{});
  for (Kuttblokk& b : lager.blokker) {
    b.kapasitet = kapasitet;
    b.L = L;
    b.koef.assign(static_cast<std::size_t>(kapasitet) * static_cast<std::size_t>(L), 0.0);
    b.konstant.assign(static_cast<std::size_t>(kapasitet), 0.0);
    b.aktivitet.assign(static_cast<std::size_t>(kapasitet), 0);
  }
  lager.kuttliste.assign(static_cast<std::size_t>(kapasitet), 0);
  lager.antliste = 0;
}

Kuttblokk* kuttblokk(Stegkuttlager& lager, std::int32_t uke, std::int32_t nivaa) {
  if (uke < 1 || uke > lager.uker || nivaa < 1 || nivaa > lager.nivaaer) return nullptr;
  // Weeks run fastest: with 52 weeks, week 3 of level 2 is at index 1 * 52 + 3 - 1 = 54.
  return &lager.blokker[static_cast<std::size_t>((nivaa - 1) * lager.uker + uke - 1)];
}

// Slots i+1..a count as unused. A length of 0 also reports negative counts or spans that are too
// short.
void NyeKuttIndekser(std::int32_t i, std::int32_t a, std::int32_t n, std::span<std::int32_t> aktivitet,
                     std::span<std::int32_t> liste, std::int32_t& lengde) {
  lengde = 0;
  if (n < 0 || i < 0 || a < 0) return;
  if (i + n <= a) {
    if (liste.size() < static_cast<std::size_t>(n)) return;
    for (std::int32_t m = 1; m <= n; ++m) liste[static_cast<std::size_t>(m - 1)] = i + m;
    lengde = n;
    return;
  }
  const auto sa = static_cast<std::size_t>(a);
  if (aktivitet.size() < sa || liste.size() < sa) return;
  // Never-used slots sort before every used one, the lowest-numbered first.
  for (std::int32_t s = i + 1; s <= a; ++s) aktivitet[static_cast<std::size_t>(s - 1)] = i - a + (s - i - 1);
  SORT_INDEX_INT(std::span<const std::int32_t>(aktivitet.data(), sa), liste.first(sa), a);
  // The list ranks all a slots, so its length can differ from n.
  lengde = a;
}

void FinnKuttblokk(std::int32_t S, std::span<const std::int32_t> T, std::int32_t W0, std::int32_t t,
                   std::int32_t& uke, std::int32_t& forrige_uke, const Spesialsesong& spesial, std::int32_t& q) {
  const std::int32_t a = W0 + t - 1;
  uke = a;
  // Week 1 has no predecessor and names itself.
  forrige_uke = a >= 2 ? a - 1 : a;
  if (S < 1 || T.size() < static_cast<std::size_t>(S) + 1) return;
  auto Tk = [&](std::int32_t k) { return T[static_cast<std::size_t>(k)]; };
  std::int32_t c = S;
  if (spesial.aktiv) {
    c = S - 1;
    // The special week takes season S directly; other weeks search from S - 1 down.
    if (a == spesial.uke) {
      q = S;
      return;
    }
  }
  if (q < 1 || q > S) q = 1;
  // Season k covers weeks T[k-1]+1..T[k]. With limits 0, 10, 20, 30, week 15 and q = 1, q jumps to
  // 3 and the scan below settles on 2.
  if (Tk(q) < a && c >= 1) q = c;
  if (Tk(q - 1) < a && a <= Tk(q)) return;
  for (std::int32_t j = q - 1; j >= 1; --j) {
    if (Tk(j - 1) < a) {
      q = j;
      return;
    }
  }
}

void KuttSorteringsnokkel(std::int32_t na, std::int32_t nb, std::span<double> v, std::span<const double> a,
                          std::span<const double> b) {
  na = std::max(na, 0);
  nb = std::max(nb, 0);
  for (std::int32_t i = 0; i < na && static_cast<std::size_t>(i) < v.size() && static_cast<std::size_t>(i) < a.size();
       ++i)
    v[static_cast<std::size_t>(i)] = -a[static_cast<std::size_t>(i)];
  // The second part starts at na even when `a` is shorter, leaving the gap in `v` untouched.
  for (std::int32_t i = 0; i < nb && static_cast<std::size_t>(na + i) < v.size() && static_cast<std::size_t>(i) < b.size();
       ++i)
    v[static_cast<std::size_t>(na + i)] = -b[static_cast<std::size_t>(i)];
}

}  // namespace vardolin
