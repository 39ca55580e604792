// Cut capacity, the SDDP's weekly price tables and its start trial states.
#include "assembly/starttables/start_tables.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "assembly/startres/start_reservoir.hpp"

namespace vardolin {

// Run code 10 assigns the stored cut count outright, so it can lower the capacity. The other
// branch can only raise it or leave it as it was.
void SettKuttkapasitet(std::int32_t kjorekode, std::int32_t reserve, std::int32_t lagrede_kutt,
                       std::int32_t startkuttmodus, std::int32_t& kuttkapasitet) {
  if (kjorekode == 10) {
    kuttkapasitet = lagrede_kutt;
    return;
  }
  if (kjorekode == 1 || startkuttmodus == 1) {
    // The sum is formed in 64 bits because two large 32-bit counts could overflow. With 2147483000
    // stored cuts and a reserve of 1000, it is held at 2147483647 before it is narrowed again.
    const std::int64_t wanted = static_cast<std::int64_t>(lagrede_kutt) + reserve;
    const std::int64_t top = std::numeric_limits<std::int32_t>::max();
    kuttkapasitet = static_cast<std::int32_t>(std::max<std::int64_t>(kuttkapasitet, std::min(wanted, top)));
  }
}

namespace {

// The price of point i in week w, 0 where the model holds none.
double punktpris(const PArray<double, 2>& q, std::int32_t i, std::int32_t w) {
  // Storage is tested first, so the bounds are only asked of a table that has them. Returning 0
  // here lets BeregnFordeling loop over all its weeks and points without knowing how far the model
  // reaches.
  if (!q.has_storage() || i < q.lower(1) || i > q.upper(1) || w < q.lower(2) || w > q.upper(2)) return 0.0;
  return q(i, w);
}

// The transition from point i to point j in week w, 0 where the model holds
// none (transitions that were not read included).
double overgang_i(const PArray<double, 3>& p, std::int32_t i, std::int32_t j, std::int32_t w) {
  if (!p.has_storage() || i < p.lower(1) || i > p.upper(1) || j < p.lower(2) || j > p.upper(2) ||
      w < p.lower(3) || w > p.upper(3))
    return 0.0;
  return p(i, j, w);
}

}  // namespace

void BeregnFordeling(std::int32_t antall, const PArray<double, 3>& p, const PArray<double, 2>& q, std::int32_t L,
                     float a, float m, PArray<double, 3>& overgang, PArray<double, 2>& pris, std::int32_t& c) {
  const std::int32_t n = std::max(antall, 0);
  const std::int32_t weeks = std::max(L, 0);
  // The limit is the 4-byte 0.0001 widened to double, so a share or width of exactly 0.0001f
  // compares as equal, not below, and takes the spreading branch.
  const double lowest = static_cast<double>(0.0001f);
  const bool copy = static_cast<double>(a) < lowest || static_cast<double>(m) < lowest;
  // The count must be fixed before the tables are allocated, since it sets their extents. The
  // spreading branch writes only five of the nine transitions of each pair of points and relies on
  // the cleared storage for the other four.
  c = copy ? n : 3 * n;
  overgang.allocate_extents({c, c, weeks});
  pris.allocate_extents({c, weeks});
  for (std::int32_t w = 1; w <= weeks; ++w) {
    for (std::int32_t i = 1; i <= n; ++i) {
      const double u = punktpris(q, i, w);
      if (copy) {
        pris(i, w) = u;
        for (std::int32_t j = 1; j <= n; ++j) overgang(i, j, w) = overgang_i(p, i, j, w);
        continue;
      }
      // Capping the width at the price keeps the low point from going below zero. With m = 50, a
      // price of 80 gives 130, 80 and 30, while a price of 30 gives 60, 30 and 0. A negative price
      // gives three equal points.
      const double A = u < 0.0 ? 0.0 : std::min(u, static_cast<double>(m));
      const std::int32_t hi = 3 * i - 2;
      pris(hi, w) = u + A;
      pris(hi + 1, w) = u;
      pris(hi + 2, w) = u - A;
      for (std::int32_t j = 1; j <= n; ++j) {
        const double P = overgang_i(p, i, j, w);
        const std::int32_t to = 3 * j - 2;
        overgang(hi, to, w) = P;
        // The three shares of the middle point add up to P, so spreading keeps the total
        // probability of the row. P = 0.6 and a = 0.25 give 0.15, 0.30 and 0.15. High and low
        // points lead only to their own kind, so a path that leaves the middle does not return to
        // it.
        overgang(hi + 1, to, w) = P * a;
        overgang(hi + 1, to + 1, w) = P * (1.0 - 2.0 * a);
        overgang(hi + 1, to + 2, w) = P * a;
        overgang(hi + 2, to + 2, w) = P;
      }
    }
  }
}

namespace {

// Lower bounds count as well as extents, since the week slots start at 0 and the other dimensions
// at 1. A table that passes is kept with its contents, so slots not filled later hold their old
// values.
bool has_shape(const PArray<double, 4>& V, std::int32_t M, std::int32_t S, std::int32_t K, std::int32_t W) {
  return V.has_storage() && V.lower(1) == 1 && V.extent(1) == M && V.lower(2) == 1 && V.extent(2) == S &&
         V.lower(3) == 1 && V.extent(3) == K && V.lower(4) == 0 && V.extent(4) == W + 1;
}

template <class T>
T element(std::span<const T> list, std::int32_t m) {
  // A position missing from the module order gives module 0, and a lookup with module 0 fails the
  // range test in turn, so such a position ends up with zero volumes.
  return m >= 1 && static_cast<std::size_t>(m) <= list.size() ? list[static_cast<std::size_t>(m - 1)] : T{};
}

}  // namespace

void ByggStarttilstander(const StarttilstandValg& v, PArray<double, 4>& V, std::int32_t& antall,
                         const DynRestriksjon& tabell) {
  const std::int32_t N = std::max(v.N, 0);
  const std::int32_t M = std::max(v.M, N);
  const std::int32_t S = std::max(v.S, 0);
  const std::int32_t K = std::max(v.K, 0);
  const std::int32_t W = std::max(v.W, 0);
  // Holding B within 0..N makes the two position loops below cover 1..N exactly once.
  const std::int32_t B = std::clamp(v.Klasse1, 0, N);
  if (!has_shape(V, M, S, K, W)) V.allocate({1, 1, 1, 0}, {M, S, K, W + 1});

  std::vector<float> maks(static_cast<std::size_t>(N));
  std::vector<float> min(static_cast<std::size_t>(N));
  std::vector<float> styre(static_cast<std::size_t>(N));
  std::vector<float> kapasitet(static_cast<std::size_t>(N));
  for (std::int32_t m = 1; m <= N; ++m) kapasitet[static_cast<std::size_t>(m - 1)] = element(v.MaksVolum, m);

  for (std::int32_t t = 0; t <= W; ++t)
    for (std::int32_t k = 1; k <= K; ++k)
      for (std::int32_t s = 1; s <= S; ++s)
        for (std::int32_t i = N + 1; i <= M; ++i) V(i, s, k, t) = 0.0;

  const auto modul = [&](std::int32_t i) { return element(v.Modulrekkefolge, i); };
  for (std::int32_t i = 1; i <= N; ++i) {
    const double start = element(v.Startvolum, modul(i));
    for (std::int32_t k = 1; k <= K; ++k)
      for (std::int32_t s = 1; s <= S; ++s) V(i, s, k, 0) = start;
  }
  antall = 5;

  // This bound keeps the slot t within 1..W. With first week 10, W = 52 and last cut week 40,
  // slots 1 to 31 are filled and 32 to 52 are not touched.
  const std::int32_t last = std::min(v.SisteKuttuke, v.Forsteuke + W - 1);
  for (std::int32_t w = v.Forsteuke; w <= last && N > 0; ++w) {
    const std::int32_t t = w - v.Forsteuke + 1;
    Tolk_iDynType(N, w, 1, N, 1, maks, tabell);
    Tolk_iDynType(N, w, 1, N, 2, min, tabell);
    Tolk_iDynType(N, w, 1, N, 6, styre, tabell);
    // The control curve in per cent of the maximum volume, inside the
    // week's limits.
    ProsentTilVolum(1, N, styre, kapasitet, maks, min);
    const auto at = [](const std::vector<float>& list, std::int32_t m) {
      return m >= 1 && static_cast<std::size_t>(m) <= list.size() ? list[static_cast<std::size_t>(m - 1)] : 0.0f;
    };
    for (std::int32_t i = 1; i <= B && S >= 1; ++i) {
      const std::int32_t m = modul(i);
      const float lo = at(min, m);
      const float ctl = at(styre, m);
      const float hi = at(maks, m);
      // A minimum of 10, a control level of 40 and a maximum of 100 give the states 10, 40, 100,
      // 25 and 70. With S below 5 only the first S are stored.
      const float state[5] = {lo, ctl, hi, (lo + ctl) * 0.5f, (hi + ctl) * 0.5f};
      for (std::int32_t k = 1; k <= K; ++k)
        for (std::int32_t s = 1; s <= std::min(S, 5); ++s) V(i, s, k, t) = state[s - 1];
    }
    for (std::int32_t i = B + 1; i <= N; ++i) {
      const std::int32_t m = modul(i);
      const std::int32_t code = element(v.Koblingskode, m);
      // Integer division drops the last two digits, so 100 to 199 all become 100, while 99 becomes
      // 0 and 200 stays 200. A module without a code reads as 0 and takes the control level.
      const double value = code / 100 * 100 == 100 ? 0.0 : at(styre, m);
      for (std::int32_t k = 1; k <= K; ++k)
        for (std::int32_t s = 1; s <= S; ++s) V(i, s, k, t) = value;
    }
  }
}

}  // namespace vardolin
