// Preference-curve step compaction.
#include "stage/prefcurves/pref_curves.hpp"

#include <algorithm>
#include <cmath>

namespace vardolin {
namespace {

constexpr real4 kIngenMengde = 1.0e-7F;   // a step exists when |Q2| is above this
// Twice the threshold, so a key step raised to this value passes the test for an existing step.
constexpr real4 kVernetMengde = 2.0e-7F;  // quantity given to an empty key step
constexpr real4 kTomKurve = 1.0e6F;       // price and quantity of a curve without steps

// Zero counts as positive, the same split as the counting in phase 2 uses.
bool positive(real4 q) { return q >= 0.0F; }

// Re-lays the step arrays with room n per curve and group.
void widen(Preferansekurvesett& s, std::int32_t n) {
  // The step index runs fastest, so more room moves the start of every block after the first.
  // Going from room 2 to 3, step 1 of the second curve moves from index 2 to index 3. The new room
  // must be at least the old one, since all old steps are copied.
  const std::int32_t old = s.Plasser;
  const std::size_t blocks = static_cast<std::size_t>(s.C) * static_cast<std::size_t>(s.G);
  for (auto* a : {&s.P1, &s.P2, &s.Q1, &s.Q2}) {
    std::vector<real4> b(static_cast<std::size_t>(n) * blocks, 0.0F);
    for (std::size_t k = 0; k < blocks; ++k)
      std::copy_n(a->begin() + static_cast<std::ptrdiff_t>(k * static_cast<std::size_t>(old)), old,
                  b.begin() + static_cast<std::ptrdiff_t>(k * static_cast<std::size_t>(n)));
    *a = std::move(b);
  }
  // pos() uses Plasser as its stride, so it has to change together with the arrays.
  s.Plasser = n;
}

}  // namespace

void Preferansekurvesett::alloker(std::int32_t s, std::int32_t c, std::int32_t g, std::int32_t k) {
  S = std::max(s, 0);
  C = std::max(c, 0);
  G = std::max(g, 0);
  K = std::max(k, 0);
  // A new allocation also takes back room that an earlier compaction added.
  Plasser = S;
  const std::size_t n = static_cast<std::size_t>(S) * static_cast<std::size_t>(C) * static_cast<std::size_t>(G);
  for (auto* a : {&P1, &P2, &Q1, &Q2}) a->assign(n, 0.0F);
  Nokkelsteg.assign(static_cast<std::size_t>(K) * static_cast<std::size_t>(C) * static_cast<std::size_t>(G), 0);
}

void FinnModulkobling(Preferansekurvesett& s, std::vector<std::int32_t>& antall, std::int32_t& T) {
  T = 0;
  antall.assign(static_cast<std::size_t>(std::max(s.C, 0)) * static_cast<std::size_t>(std::max(s.G, 0)), 0);
  if (s.C < 1 || s.G < 1) return;
  std::vector<std::int32_t> list;
  list.reserve(static_cast<std::size_t>(std::max(s.S, 1)));
  // Phase 1: compaction per curve and group.
  for (std::int32_t g = 1; g <= s.G; ++g) {
    for (std::int32_t c = 1; c <= s.C; ++c) {
      auto Q2 = [&](std::int32_t j) -> real4& { return s.Q2[s.pos(j, c, g)]; };
      auto P2 = [&](std::int32_t j) -> real4& { return s.P2[s.pos(j, c, g)]; };
      // Key steps are raised before the dropping starts; otherwise an empty key step would vanish
      // and its index would point at nothing. Index 0, as alloker leaves it, means no key step and
      // is passed over.
      for (std::int32_t k = 1; k <= s.K; ++k) {
        const std::int32_t j = s.nokkel(k, c, g);
        if (j < 1 || j > s.S) continue;
        if (std::fabs(Q2(j)) <= kIngenMengde) Q2(j) = Q2(j) >= 0.0F ? kVernetMengde : -kVernetMengde;
      }
      list.clear();
      std::int32_t j0 = 1;
      while (j0 <= s.S && std::fabs(Q2(j0)) <= kIngenMengde) ++j0;
      // A curve where no step has quantity still gets one step, so its count is at least 1
      // whenever S is.
      if (j0 > s.S) {
        if (s.S < 1) continue;
        list.push_back(1);
        P2(1) = kTomKurve;
        Q2(1) = kTomKurve;
      } else {
        list.push_back(j0);
        for (std::int32_t j = j0 + 1; j <= s.S; ++j) {
          if (std::fabs(Q2(j)) <= kIngenMengde) continue;
          // The comparison is with the last kept step, so an empty step in between does not stop a
          // merge. Price 30 with quantities 5, 0, 2, -1 becomes two steps, 7 and -1.
          const std::int32_t l = list.back();
          if (P2(j) == P2(l) && positive(Q2(j)) == positive(Q2(l)))
            Q2(l) += Q2(j);
          else
            list.push_back(j);
        }
      }
      const auto m = static_cast<std::int32_t>(list.size());
      antall[static_cast<std::size_t>((g - 1) * s.C + c - 1)] = m;
      if (m == s.S) continue;
      for (std::int32_t p = 1; p <= m; ++p) {
        const std::int32_t from = list[static_cast<std::size_t>(p - 1)];
        if (from == p) continue;
        // The kept positions rise, so from is never below p and no step is overwritten before it
        // has been moved. For the list 1, 3, 4, step 3 goes to 2 and then step 4 to 3.
        for (auto* a : {&s.P1, &s.P2, &s.Q1, &s.Q2}) (*a)[s.pos(p, c, g)] = (*a)[s.pos(from, c, g)];
      }
      for (std::int32_t k = 1; k <= s.K; ++k) {
        std::int32_t& idx = s.nokkel(k, c, g);
        const auto it = std::find(list.begin(), list.end(), idx);
        // The key index follows its step to the new place: with the list 1, 3, 4, key index 4
        // becomes 3.
        if (it != list.end()) idx = static_cast<std::int32_t>(it - list.begin()) + 1;
      }
    }
  }
  // Phase 2: the padded length.
  std::int32_t pmax = 0;
  std::int32_t nmax = 0;
  for (std::int32_t g = 1; g <= s.G; ++g)
    for (std::int32_t c = 1; c <= s.C; ++c) {
      std::int32_t pos = 0;
      std::int32_t neg = 0;
      const std::int32_t n = antall[static_cast<std::size_t>((g - 1) * s.C + c - 1)];
      for (std::int32_t j = 1; j <= n; ++j) (s.Q2[s.pos(j, c, g)] >= 0.0F ? pos : neg)++;
      pmax = std::max(pmax, pos);
      nmax = std::max(nmax, neg);
    }
  // The largest positive and largest negative counts may come from different curves. Curves with 3
  // + 1 and 1 + 2 steps give T = 3 + 2 = 5, longer than either of them, which is why T can exceed
  // the room.
  T = pmax + nmax;
  if (T > s.Plasser) widen(s, T);
  for (std::int32_t g = 1; g <= s.G; ++g)
    for (std::int32_t c = 1; c <= s.C; ++c) {
      const std::int32_t n = antall[static_cast<std::size_t>((g - 1) * s.C + c - 1)];
      std::int32_t pos = 0;
      for (std::int32_t j = 1; j <= n; ++j)
        if (s.Q2[s.pos(j, c, g)] >= 0.0F) ++pos;
      const std::int32_t neg = n - pos;
      std::int32_t at = n;
      // Padding goes after the real steps and fills each curve up to exactly T. Its quantity lies
      // on the threshold, so the phase 1 test sees no step there, while the sign still gives the
      // direction. The counts in antall stay without padding.
      auto pad = [&](real4 q) {
        ++at;
        const std::size_t i = s.pos(at, c, g);
        s.P1[i] = 0.0F;
        s.P2[i] = 0.0F;
        s.Q1[i] = q;
        s.Q2[i] = q;
      };
      for (std::int32_t k = pos; k < pmax; ++k) pad(kIngenMengde);
      for (std::int32_t k = neg; k < nmax; ++k) pad(-kIngenMengde);
    }
}

}  // namespace vardolin
