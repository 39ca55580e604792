// Cut formation of the backward sweep over plain arrays.
#include "sddp/backward/cut_formation.hpp"

#include <algorithm>

#include "stage/solve/cut_store.hpp"

namespace vardolin {
namespace {

// Negative counts and offsets become 0 here instead of wrapping to a huge unsigned value, and the
// size checks and loop bounds below rely on that.
std::size_t sz(std::int64_t n) { return static_cast<std::size_t>(std::max<std::int64_t>(n, 0)); }

// Offset of element (1, i, k, w) of Kuttkoeff and of (i, k, w) of Kuttkonst.
std::int64_t koeff_at(const KuttLager& s, std::int32_t i, std::int32_t k, std::int32_t w) {
  // Column-major offset from 1-based indices, computed in 64 bits. With L = 3, C = 4 and U = 2,
  // slot i = 2, level k = 1, week w = 2 gives ((1 * 2 + 0) * 4 + 1) * 3 = 27.
  const std::int64_t L = s.Kuttkoeff.extent(1), C = s.Kuttkoeff.extent(2), U = s.Kuttkoeff.extent(3);
  return (((static_cast<std::int64_t>(w) - 1) * U + (k - 1)) * C + (i - 1)) * L;
}
std::int64_t konst_at(const KuttLager& s, std::int32_t i, std::int32_t k, std::int32_t w) {
  const std::int64_t C = s.Kuttkonst.extent(1), U = s.Kuttkonst.extent(2);
  return ((static_cast<std::int64_t>(w) - 1) * U + (k - 1)) * C + (i - 1);
}

// True when the store's arrays have the shape (L, C, U, weeks) with `uke`
// among the weeks and the count array covering it.
bool store_fits(const KuttLager& s, std::int32_t L, std::int32_t uke) {
  if (!s.Kuttkoeff.has_storage() || !s.Kuttkonst.has_storage() || !s.Kuttaktivitet.has_storage()) return false;
  const std::int32_t C = s.Kuttkoeff.extent(2), U = s.Kuttkoeff.extent(3), W = s.Kuttkoeff.extent(4);
  // The second extent of Kuttaktivitet is not compared with U, because scores() takes its stride
  // from that array itself and reaches only its first price column.
  return s.Kuttkoeff.extent(1) == L && s.Kuttkonst.extent(1) == C && s.Kuttkonst.extent(2) == U &&
         s.Kuttkonst.extent(3) == W && s.Kuttaktivitet.extent(1) == C && s.Kuttaktivitet.extent(3) == W && uke >= 1 &&
         uke <= W && s.AntKutt.has_storage() && uke <= s.AntKutt.extent(1);
}

// The score column Kuttaktivitet(1..C, 1, uke).
std::span<std::int32_t> scores(KuttLager& s, std::int32_t uke) {
  // The result is a view into the store, so writing a score through it changes the store directly.
  const std::int64_t C = s.Kuttaktivitet.extent(1), U = s.Kuttaktivitet.extent(2);
  return s.Kuttaktivitet.span().subspan(sz((static_cast<std::int64_t>(uke) - 1) * U * C), sz(C));
}

}  // namespace

void AkkumulerKuttkoeff(std::int32_t c, std::int32_t d, std::int32_t e, std::span<const double> magasindual,
                        std::span<const double> tilsigsdual, std::span<const double> enhetsdual, std::span<double> v,
                        double w, std::span<const double> A) {
  // Negative counts are treated as 0 so that the block starts c and c + d stay valid for the later
  // blocks.
  c = std::max(c, 0);
  d = std::max(d, 0);
  e = std::max(e, 0);
  const std::size_t nv = v.size();
  for (std::int32_t i = 0; i < c && sz(i) < magasindual.size() && sz(i) < nv; ++i) v[sz(i)] -= w * magasindual[sz(i)];
  // The inflow block is taken whole or skipped whole; the start-up block begins at c + d in both
  // cases.
  if (d > 0 && tilsigsdual.size() >= sz(d) && A.size() >= sz(d) * sz(d)) {
    for (std::int32_t j = 0; j < d; ++j) {
      const double y = w * tilsigsdual[sz(j)];
      // A zero dual contributes nothing, so its column is passed over. With d = 2, A = [1, 2 | 3,
      // 4] by columns, w = 0.5 and duals (2, 0), y is 1 for the first column and the two entries
      // drop by 1 and 2.
      if (y == 0.0) continue;
      const double* col = A.data() + sz(j) * sz(d);
      for (std::int32_t i = 0; i < d && sz(c + i) < nv; ++i) v[sz(c + i)] -= col[i] * y;
    }
  }
  for (std::int32_t i = 0; i < e && sz(i) < enhetsdual.size() && sz(c + d + i) < nv; ++i) {
    v[sz(c + d + i)] -= w * enhetsdual[sz(i)];
  }
}

std::int32_t DannKuttForrigeUke(const Stegresultat& r, std::int32_t uke, std::int32_t R, KuttLager& lager,
                                std::span<std::int32_t> liste, std::int32_t& lengde) {
  // Cleared before the checks, so every early return reports an empty list; all the checks come
  // before the first write to the store.
  lengde = 0;
  const std::int32_t L = r.L, K = r.K, P = r.problemer;
  if (P < 1 || K < 1 || L < 0 || r.problemrom < P || !store_fits(lager, L, uke)) return 0;
  const std::int32_t C = lager.Kuttkoeff.extent(2);
  if (lager.Kuttkoeff.extent(3) < K) return 0;
  if (r.koeff.size() < sz(L) * sz(r.problemrom) * sz(K) || r.konst.size() < sz(r.problemrom) * sz(K)) return 0;
  if (!r.overgang.empty() && r.overgang.size() < sz(K) * sz(K)) return 0;
  R = std::min(R, C);
  if (R < 1 || liste.size() < sz(C)) return 0;

  const std::int32_t q = lager.AntKutt(uke);
  std::span<std::int32_t> score = scores(lager, uke);
  NyeKuttIndekser(q, R, P, score, liste, lengde);
  if (lengde < 1) return 0;
  // Must be read before the loop below starts overwriting scores. A last listed slot with score 14
  // gives sigma 14, one with score 3 gives 10.
  const std::int32_t sigma = std::max(10, score[sz(liste[sz(lengde - 1)] - 1)]);

  std::int32_t highest = q;
  const std::int32_t stored = std::min(P, lengde);
  double* koeff = lager.Kuttkoeff.data();
  double* konst = lager.Kuttkonst.data();
  for (std::int32_t p = 1; p <= stored; ++p) {
    const std::int32_t i = liste[sz(p - 1)];
    if (i < 1 || i > C) continue;
    score[sz(i - 1)] = sigma;
    highest = std::max(highest, i);
    for (std::int32_t k = 1; k <= K; ++k) {
      double* v = koeff + koeff_at(lager, i, k, uke);
      double& b = konst[konst_at(lager, i, k, uke)];
      // The slot may still hold an older cut and the level loop only adds, so both parts start
      // from zero.
      std::fill_n(v, L, 0.0);
      b = 0.0;
      for (std::int32_t m = 1; m <= K; ++m) {
        // If level 1 leads to levels 1 and 2 with weights 0.75 and 0.25 and their constants are
        // 100 and 200, the cut of level 1 gets the constant 125.
        const double pi = r.overgang.empty() ? 1.0 : r.overgang[sz((m - 1) * K + (k - 1))];
        // The stride between levels is problemrom, not the number of problems: with problemrom =
        // 6, problem 3 of level 2 is at index 8.
        const std::size_t at = sz((static_cast<std::int64_t>(m) - 1) * r.problemrom + (p - 1));
        const double* src = r.koeff.data() + at * sz(L);
        for (std::int32_t l = 0; l < L; ++l) v[l] += pi * src[l];
        b += pi * r.konst[at];
      }
    }
  }
  // The count never shrinks when slots are reused: with q = 5, slots 2 and 4 leave it at 5, while
  // slots 3 and 7 raise it to 7.
  lager.AntKutt(uke) = highest;
  return sigma;
}

void LagSluttverdikutt(const Sluttverdivisning& f, std::int32_t n, std::int32_t J, std::int32_t E,
                       std::span<const double> sluttvolum, std::int32_t uke, std::int32_t R, KuttLager& lager,
                       std::span<std::int32_t> liste, std::span<double> verdi, std::span<double> G) {
  const std::int32_t L = lager.Kuttlengde;
  if (!f.beregn || f.nivaaer < 1 || J < 1 || E < 1 || n < 1 || !store_fits(lager, L, uke)) return;
  // Held to n because both the gradient and the volumes have only n entries per level and state.
  const std::int32_t c = std::min(lager.AntKuttmagasin, n);
  const std::int32_t C = lager.Kuttkoeff.extent(2);
  const std::int32_t levels = std::min(f.nivaaer, lager.Kuttkoeff.extent(3));
  // The work arrays are measured against f.nivaaer rather than `levels`, since the function fills
  // every end level even when the store keeps fewer.
  if (sluttvolum.size() < sz(n) * sz(J) || verdi.size() < sz(f.nivaaer) || G.size() < sz(n) * sz(f.nivaaer)) return;
  R = std::min(R, C);
  if (R < 1 || liste.size() < sz(C)) return;

  std::int32_t lengde = 0;
  std::span<std::int32_t> score = scores(lager, uke);
  NyeKuttIndekser(lager.AntKutt(uke), R, E * J, score, liste, lengde);
  if (lengde < 1) return;
  const std::int32_t sigma = std::max(10, score[sz(liste[sz(lengde - 1)] - 1)]);

  for (std::int32_t k = 1; k <= J; ++k) {
    // A list shorter than J is used cyclically: with lengde = 3 and J = 5, states 4 and 5 replace
    // the cuts of states 1 and 2.
    const std::int32_t i = liste[sz((k - 1) % lengde)];
    if (i < 1 || i > C) continue;
    const std::span<const double> x = sluttvolum.subspan(sz(k - 1) * sz(n), sz(n));
    f.beregn(x, verdi.first(sz(f.nivaaer)), G.first(sz(n) * sz(f.nivaaer)));
    lager.AntKutt(uke) = std::max(lager.AntKutt(uke), i);
    score[sz(i - 1)] = sigma;
    for (std::int32_t m = 1; m <= levels; ++m) {
      const double* g = G.data() + sz(m - 1) * sz(n);
      double* v = lager.Kuttkoeff.data() + koeff_at(lager, i, m, uke);
      std::fill_n(v, L, 0.0);
      double gx = 0.0;
      for (std::int32_t l = 0; l < c; ++l) {
        // For one reservoir with gradient 2, volume 10 and value 50, the coefficient is -2 and the
        // constant 50 - 20 = 30; constant minus coefficient times volume returns 50 at the trial
        // state.
        v[l] = -g[l];
        gx += g[l] * x[sz(l)];
      }
      lager.Kuttkonst.data()[konst_at(lager, i, m, uke)] = verdi[sz(m - 1)] - gx;
    }
  }
}

Sluttverdivisning sluttverdi_fra_vannverdier(const stage::Vannverdifunksjon& f, std::int32_t p, std::int32_t nivaaer) {
  Sluttverdivisning v;
  v.nivaaer = nivaaer;
  v.beregn = [&f, p, nivaaer](std::span<const double> x, std::span<double> verdi, std::span<double> G) {
    stage::BeregnKuttverdier(p, static_cast<std::int32_t>(x.size()), nivaaer, f, x, verdi, G);
  };
  return v;
}

std::int32_t sluttnivaa(std::int32_t k, std::int32_t nivaaer, std::int32_t sluttnivaaer) {
  const std::int32_t top = std::max(sluttnivaaer, 1);
  // With 9 levels and 3 end levels, k = 1..3 map to 1, 4..6 to 2 and 7..9 to 3.
  const std::int32_t m = nivaaer > sluttnivaaer ? (k - 1) / 3 + 1 : k;
  // `top` is at least 1, which keeps the clamp's bounds in order even when there are no end
  // levels.
  return std::clamp(m, 1, top);
}

}  // namespace vardolin
