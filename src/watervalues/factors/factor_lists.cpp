// Stepped factor lists: reading the pending pairs, linking them to the
// modules, moving the cursors and applying the current factors.
#include "watervalues/factors/factor_lists.hpp"

#include "util/tokens/tokens.hpp"

#include <algorithm>

namespace vardolin {

namespace {

// The list of global module g, or nullptr outside 1..n.
Faktorliste* list_at(std::vector<Faktorliste>& lists, std::int32_t g) {
  if (g < 1 || g > static_cast<std::int32_t>(lists.size())) return nullptr;
  return &lists[static_cast<std::size_t>(g - 1)];
}

void rewind(Faktorliste& liste) { liste.peker = liste.trinn.empty() ? Faktorliste::kIngen : 0; }

// Moves the first-list cursors of the range to step s (empty lists passed over).
void move_first_cursors(std::int32_t s, std::int32_t forste, std::int32_t antall, std::int32_t offset,
                        Modulfaktorlister& lister) {
  for (std::int32_t j = forste; j <= antall; ++j) {
    Faktorliste* l = list_at(lister.forste, offset + j - 1);
    if (l != nullptr && !l->tom()) FlyttFaktorpeker(s, *l);
  }
}

// The step of the first-list cursor of global module g (nullptr for none or
// a module outside the lists).
const Faktortrinn* first_step(Modulfaktorlister& lister, std::int32_t g) {
  Faktorliste* l = list_at(lister.forste, g);
  return l == nullptr ? nullptr : l->gjeldende();
}

}  // namespace

void Faktorpartabell::alloker(std::int32_t e, std::int32_t maksimum) {
  e = std::max(e, 0);
  maksimum = std::max(maksimum, 0);
  trinn.allocate_bounds({1, 1}, {e, maksimum});
  faktor.allocate_bounds({1, 1}, {e, maksimum});
}

void AllokerModulfaktorlister(std::int32_t n, Modulfaktorlister& lister) {
  const auto count = static_cast<std::size_t>(std::max(n, 0));
  lister.forste.assign(count, Faktorliste{});
  lister.andre.assign(count, Faktorliste{});
}

int LesFaktorpar(std::int32_t antall, std::int32_t k, Faktorpartabell& tabell, std::string_view line) {
  if (antall < 0 || antall > tabell.maksimum() || k < 1 || k > tabell.moduler()) return 1;
  for (std::int32_t p = 1; p <= antall; ++p) {
    int flag = 0;
    const int step = TOKEN_NEXT_INT(line, &flag);
    if (flag != 0) return 1;
    const float factor = TOKEN_NEXT_REAL(line, &flag);
    if (flag != 0) return 1;
    tabell.trinn(k, p) = step;
    tabell.faktor(k, p) = factor;
  }
  return 0;
}

void LeggTilFaktortrinn(Faktorliste& liste, std::int32_t k, Faktorpartabell& tabell) {
  if (k < 1 || k > tabell.moduler()) return;
  for (std::int32_t p = 1; p <= tabell.maksimum(); ++p) {
    const std::int32_t step = tabell.trinn(k, p);
    if (step <= 0) break;
    liste.trinn.push_back(Faktortrinn{step, tabell.faktor(k, p)});
    tabell.trinn(k, p) = 0;
    tabell.faktor(k, p) = 0.0f;
  }
}

void KobleFaktorlister(Modulfaktorlister& lister, std::int32_t antall, std::int32_t forste_globale,
                       std::span<const std::int32_t> posisjoner, Faktorpartabell& forste_par,
                       Faktorpartabell& andre_par) {
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(antall, 0)), posisjoner.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t g = forste_globale + posisjoner[i] - 1;
    const auto k = static_cast<std::int32_t>(i + 1);
    if (Faktorliste* l = list_at(lister.forste, g)) LeggTilFaktortrinn(*l, k, forste_par);
    if (Faktorliste* l = list_at(lister.andre, g)) LeggTilFaktortrinn(*l, k, andre_par);
  }
}

void NullstillFaktorpekere(std::int32_t fra, std::int32_t til, Modulfaktorlister& lister) {
  for (std::int32_t g = std::max(fra, 1); g <= std::min(til, lister.antall()); ++g) {
    rewind(lister.liste1(g));
    rewind(lister.liste2(g));
  }
}

void FlyttFaktorpeker(std::int32_t s, Faktorliste& liste) {
  if (liste.gjeldende() == nullptr) {
    liste.peker = Faktorliste::kIngen;
    return;
  }
  while (liste.peker < liste.trinn.size() && liste.trinn[liste.peker].trinn < s) ++liste.peker;
  if (liste.peker >= liste.trinn.size()) liste.peker = Faktorliste::kIngen;
}

void FlyttFaktorpekere(std::int32_t s, std::int32_t forste, std::int32_t antall, std::int32_t offset,
                       Modulfaktorlister& lister) {
  for (std::int32_t j = forste; j <= antall; ++j) {
    Faktorliste* l = list_at(lister.andre, offset + j - 1);
    if (l != nullptr && !l->tom()) FlyttFaktorpeker(s, *l);
  }
}

void BegrensMedLenketFaktor(float& v, const Faktortrinn* trinn, float b, float r) {
  if (b > 0.0f) {
    if (trinn != nullptr) v = std::min(v, r * trinn->faktor);
  } else {
    v = 0.0f;
  }
}

void BegrensMedFaktortrinn(std::int32_t s, std::int32_t forste, std::int32_t antall, std::int32_t offset,
                           std::span<float> v, std::span<const float> b, Modulfaktorlister& lister) {
  const auto last = std::min<std::int32_t>(antall, static_cast<std::int32_t>(std::min(v.size(), b.size())));
  move_first_cursors(s, forste, last, offset, lister);
  for (std::int32_t j = std::max(forste, 1); j <= last; ++j) {
    const auto i = static_cast<std::size_t>(j - 1);
    if (list_at(lister.forste, offset + j - 1) == nullptr) continue;
    if (b[i] > 0.0f) {
      if (const Faktortrinn* t = first_step(lister, offset + j - 1)) v[i] = std::min(v[i], t->faktor);
    } else {
      v[i] = 0.0f;
    }
  }
}

void SkalerMedFaktortrinn(std::int32_t s, std::int32_t forste, std::int32_t antall, std::int32_t offset,
                          std::int32_t stride, std::int32_t m, std::span<const float> b,
                          Modulfaktorlister& lister, std::span<const float> skala, std::span<float> ut) {
  const auto last = std::min<std::int32_t>(antall, static_cast<std::int32_t>(b.size()));
  move_first_cursors(s, forste, last, offset, lister);
  const std::int32_t rows = std::min<std::int32_t>({m, stride, static_cast<std::int32_t>(skala.size())});
  for (std::int32_t j = std::max(forste, 1); j <= last; ++j) {
    if (list_at(lister.forste, offset + j - 1) == nullptr) continue;
    const float base = b[static_cast<std::size_t>(j - 1)];
    const Faktortrinn* t = first_step(lister, offset + j - 1);
    const float f = t == nullptr ? base : (base > 0.0f ? t->faktor : 0.0f);
    for (std::int32_t i = 1; i <= rows; ++i) {
      const auto at = static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(stride) +
                      static_cast<std::size_t>(i - 1);
      if (at < ut.size()) ut[at] = f * skala[static_cast<std::size_t>(i - 1)];
    }
  }
}

void FrigiFaktortrinn(Faktorliste& liste) {
  liste.trinn.clear();
  liste.trinn.shrink_to_fit();
  liste.peker = Faktorliste::kIngen;
}

void FrigiModulfaktorlister(std::int32_t n, Modulfaktorlister& lister) {
  for (std::int32_t g = 1; g <= std::min(n, lister.antall()); ++g) {
    FrigiFaktortrinn(lister.liste1(g));
    FrigiFaktortrinn(lister.liste2(g));
  }
  lister.forste.clear();
  lister.forste.shrink_to_fit();
  lister.andre.clear();
  lister.andre.shrink_to_fit();
}

}  // namespace vardolin
