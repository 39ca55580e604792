// The violated-cut search and the cut rows outside the LP solver, on a
// block shaped like the larger data set's (six reservoirs, two inflow
// terms, leading dimension 8, up to 192 cuts, a few of them already rows).
// Each iteration is one search, or one cut row, at a new point; the
// searches alternate between a point where a cut is violated and one where
// none is (the last round of a stage solve).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "lp/model/lp_modell.hpp"
#include "stage/lpbuild/startup.hpp"
#include "stage/solve/cut_rows.hpp"

namespace vardolin {
namespace {

constexpr std::int32_t kR = 6, kH = 2, kL = 8;

struct Blokk {
  std::vector<double> koef, konst;
  std::vector<std::vector<double>> punkter;  // volumes of the points
  std::vector<double> alpha;                 // future cost at each point
  std::vector<int> radkart;
  explicit Blokk(std::int32_t n) {
    std::mt19937 gen(4711);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    koef.resize(static_cast<std::size_t>(n * kL));
    konst.resize(static_cast<std::size_t>(n));
    for (std::int32_t c = 0; c < n; ++c) {
      for (std::int32_t r = 0; r < kL; ++r) koef[static_cast<std::size_t>(c * kL + r)] = -10.0 * u(gen);
      konst[static_cast<std::size_t>(c)] = 500.0 + 100.0 * u(gen);
    }
    for (int p = 0; p < 64; ++p) {
      std::vector<double> v(kR);
      for (double& x : v) x = 50.0 * u(gen);
      // The largest cut value at the point, less a little (a violated cut)
      // or plus a little (none violated).
      double best = -1e300;
      for (std::int32_t c = 0; c < n; ++c) {
        double s = konst[static_cast<std::size_t>(c)];
        for (std::int32_t r = 0; r < kR; ++r) s -= koef[static_cast<std::size_t>(c * kL + r)] * v[static_cast<std::size_t>(r)];
        best = std::max(best, s);
      }
      punkter.push_back(v);
      alpha.push_back(p % 2 == 0 ? best - 1.0 : best + 1.0);
    }
    radkart.assign(60, 0);
    for (std::int32_t k = 1; k <= 7; ++k) radkart.push_back(-(k * 23 % n + 1));
  }
};

void BM_FinnBrutteKutt(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const Blokk b(n);
  Kuttradarbeid arbeid;
  std::vector<std::int32_t> liste(1);
  std::size_t p = 0;
  for (auto _ : state) {
    arbeid.summer_gyldig = false;
    const std::int32_t funnet =
        FinnBrutteKutt(kR, kH, 0, kL, liste, b.alpha[p], b.koef, b.konst, n, 1, b.punkter[p], {}, b.radkart,
                       static_cast<std::int32_t>(b.radkart.size()), arbeid);
    benchmark::DoNotOptimize(funnet);
    p = (p + 1) % b.punkter.size();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FinnBrutteKutt)->Arg(32)->Arg(192);

// One cut row on a one-step stage of eight nodes and 120 columns, the
// volume definition one column per node.
void BM_LeggTilKuttrader(benchmark::State& state) {
  const std::int32_t M = 8, ncol = 120;
  std::vector<std::int32_t> IA, JA;
  std::vector<double> A;
  IA.push_back(1);
  for (std::int32_t k = 1; k <= M; ++k) {
    JA.push_back(2 + k);
    A.push_back(1.0);
    JA.push_back(40 + 3 * k);
    A.push_back(-1.0);
    IA.push_back(static_cast<std::int32_t>(JA.size()) + 1);
  }
  Kolonneinfo info;
  info.Kolonnetype.assign(ncol, 2);
  info.Avsnitt.assign(ncol, 1);
  const Kuttradstage st{M, kR, 1, 1, kH, ncol, 0, Radmatrise{M, IA, JA, A}, A, &info};
  const Blokk b(192);
  LPModell lp;
  INIT_LPMODELL(lp, 4096, ncol, 4096 * 16, 0);
  std::vector<int> radkart;
  Kuttradarbeid arbeid;
  std::vector<std::int32_t> liste(1);
  std::int32_t c = 0;
  for (auto _ : state) {
    if (lp.nrow >= 4000) {
      state.PauseTiming();
      lp.nrow = 0;
      lp.nz = 0;
      lp.new_rows = 0;
      radkart.clear();
      state.ResumeTiming();
    }
    liste[0] = c % 192 + 1;
    LeggTilKuttrader(st, kL, radkart, liste, 1, b.koef, b.konst, lp, 1, arbeid);
    ++c;
  }
}
BENCHMARK(BM_LeggTilKuttrader);

}  // namespace
}  // namespace vardolin

BENCHMARK_MAIN();
