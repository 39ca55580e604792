// The stage solve with lazy cuts on generated stages: a chain of M modules
// (the first R of them carry cuts), P load periods and S = 1 or S = P
// balance steps, with a block of convex cuts (tangents of a quadratic
// future cost). Each benchmark iteration is one LPSol call:
//   warm: new inflows through the right-hand sides, the cut rows kept;
//   cold: a rebuild of the LP problem at every call.
// Counters per call: solves, simplex iterations of the last solve, and heap
// allocations after warm-up, split into those made inside the solver layer
// (the layer's lp_solve is wrapped at link time) and all others.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "lp/bridge/bridge.hpp"
#include "lp/bridge/solver_layer.hpp"
#include "lp/model/lp_modell.hpp"
#include "stage/solve/lp_sol.hpp"

// ------------------------------------------------------------ allocations
namespace {
std::atomic<long> g_allocs_outside{0};
std::atomic<long> g_allocs_solver{0};
bool g_in_solver = false;
long g_pivots = 0;  // simplex iterations of every solve
void count_alloc() {
  if (g_in_solver) {
    g_allocs_solver.fetch_add(1, std::memory_order_relaxed);
  } else {
    g_allocs_outside.fetch_add(1, std::memory_order_relaxed);
  }
}
}  // namespace

// The replacements pair malloc with free throughout; the compiler's
// mismatch check cannot see that the delete operators below belong to them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  count_alloc();
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  count_alloc();
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

// The layer's solve, wrapped (-Wl,--wrap) so that its allocations count apart.
extern "C" int __real__ZN8vardolin8lp_solveERNS_13lp_solve_argsE(vardolin::lp_solve_args& a);
extern "C" int __wrap__ZN8vardolin8lp_solveERNS_13lp_solve_argsE(vardolin::lp_solve_args& a) {
  g_in_solver = true;
  const int s = __real__ZN8vardolin8lp_solveERNS_13lp_solve_argsE(a);
  g_in_solver = false;
  g_pivots += *a.iterations;
  return s;
}

namespace vardolin {
namespace {

// A generated stage and its cut block.
struct GenStage {
  int M, R, P, S, ncut;
  int ncol = 0;
  std::vector<float> obj, upper, last;
  std::vector<double> lower, ref, tilsig, start, koef, konst, vmax, e;
  std::vector<std::int32_t> IAl, JAl, IAv, JAv, IAd, JAd, aktivitet;
  std::vector<double> Al, Av, Ad, Aslutt;
  Kolonneinfo info;
  std::mt19937 rng{12345};

  int col(float lo, float up, float c, int kind) {
    lower.push_back(lo);
    upper.push_back(up);
    obj.push_back(c);
    ref.push_back(0.0);
    info.Kolonnetype.push_back(kind);
    info.Avsnitt.push_back(1);
    info.Modul.push_back(1);
    info.Bruddtype.push_back(0);
    return ++ncol;
  }
  static void row(std::vector<std::int32_t>& IA, std::vector<std::int32_t>& JA, std::vector<double>& A,
                  const std::vector<std::pair<int, double>>& entries) {
    if (IA.empty()) IA.push_back(1);
    for (const auto& [c, v] : entries) {
      JA.push_back(c);
      A.push_back(v);
    }
    IA.push_back(static_cast<std::int32_t>(JA.size()) + 1);
  }

  GenStage(int m, int r, int p, int s, int cuts) : M(m), R(r), P(p), S(s), ncut(cuts) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double price = 30.0;
    col(0.0F, 1e30F, 1.0F, 1);  // alpha
    std::vector<int> q(static_cast<std::size_t>(M * P)), sp(static_cast<std::size_t>(M * S)),
        V(static_cast<std::size_t>(M * S)), buy(static_cast<std::size_t>(P));
    for (int k = 0; k < M; ++k) {
      vmax.push_back(50.0 + 150.0 * u(rng));
      e.push_back(0.5 + u(rng));
    }
    for (int k = 0; k < M; ++k)
      for (int j = 0; j < P; ++j) q[static_cast<std::size_t>(k * P + j)] = col(0.0F, static_cast<float>(40.0 / P), 0.0F, 9);
    for (int k = 0; k < M; ++k)
      for (int t = 0; t < S; ++t) sp[static_cast<std::size_t>(k * S + t)] = col(0.0F, 1e30F, 0.01F, 13);
    for (int k = 0; k < M; ++k)
      for (int t = 0; t < S; ++t)
        V[static_cast<std::size_t>(k * S + t)] = col(0.0F, static_cast<float>(vmax[static_cast<std::size_t>(k)]), 0.0F, 2);
    for (int j = 0; j < P; ++j) buy[static_cast<std::size_t>(j)] = col(0.0F, 1e30F, static_cast<float>(price), 17);
    info.n = ncol;
    // Load-period rows: production of every module plus buying meets demand.
    double etot = 0.0;
    for (double x : e) etot += x;
    for (int j = 0; j < P; ++j) {
      std::vector<std::pair<int, double>> en;
      for (int k = 0; k < M; ++k) en.emplace_back(q[static_cast<std::size_t>(k * P + j)], e[static_cast<std::size_t>(k)]);
      en.emplace_back(buy[static_cast<std::size_t>(j)], 1.0);
      row(IAl, JAl, Al, en);
      last.push_back(static_cast<float>(etot * 15.0 / P));
    }
    // Water balance of node k in step t; module k - 1 discharges and spills into k.
    for (int t = 0; t < S; ++t) {
      for (int k = 0; k < M; ++k) {
        std::vector<std::pair<int, double>> en;
        en.emplace_back(V[static_cast<std::size_t>(k * S + t)], -1.0);
        if (t > 0) en.emplace_back(V[static_cast<std::size_t>(k * S + t - 1)], 1.0);
        for (int j = 0; j < P; ++j) {
          if (S > 1 && j != t) continue;
          en.emplace_back(q[static_cast<std::size_t>(k * P + j)], -1.0);
          if (k > 0) en.emplace_back(q[static_cast<std::size_t>((k - 1) * P + j)], 1.0);
        }
        en.emplace_back(sp[static_cast<std::size_t>(k * S + t)], -1.0);
        if (k > 0) en.emplace_back(sp[static_cast<std::size_t>((k - 1) * S + t)], 1.0);
        row(IAv, JAv, Av, en);
        tilsig.push_back(8.0 * u(rng) / S);
      }
    }
    for (int t = 0; t < S; ++t)
      for (int k = 0; k < M; ++k) {
        row(IAd, JAd, Ad, {{V[static_cast<std::size_t>(k * S + t)], 1.0}});
        Aslutt.push_back(t == S - 1 ? 1.0 : 0.0);
      }
    for (int k = 0; k < M; ++k) start.push_back(0.5 * vmax[static_cast<std::size_t>(k)]);
    // Cuts: tangents of F(V) = sum_r w_r (Vmax_r - V_r)^2 / (2 Vmax_r), with
    // w_r twice the value of the energy below r.
    std::vector<double> w(static_cast<std::size_t>(R));
    for (int r = 0; r < R; ++r) {
      double below = 0.0;
      for (int k = r; k < M; ++k) below += e[static_cast<std::size_t>(k)];
      w[static_cast<std::size_t>(r)] = 2.0 * price * below;
    }
    for (int c = 0; c < ncut; ++c) {
      double F = 0.0, gv = 0.0;
      for (int r = 0; r < R; ++r) {
        const double vm = vmax[static_cast<std::size_t>(r)];
        const double vs = vm * u(rng);
        const double d = vm - vs;
        F += w[static_cast<std::size_t>(r)] * d * d / (2.0 * vm);
        const double g = -w[static_cast<std::size_t>(r)] * d / vm;
        koef.push_back(-g);
        gv += g * vs;
      }
      konst.push_back(F - gv);
      aktivitet.push_back(10);
    }
  }
  LPSolInn inn() {
    LPSolInn d;
    d.M = M;
    d.R = R;
    d.S = S;
    d.P = P;
    d.ncol = ncol;
    d.radkapasitet = P + S * M + ncut;
    d.lastmatrise = Radmatrise{P, IAl, JAl, Al};
    d.vannbalanse = Radmatrise{S * M, IAv, JAv, Av};
    d.lastperiode = last;
    d.tilsig = tilsig;
    d.startvolum = start;
    d.objektiv = obj;
    d.ovre = upper;
    d.nedre = lower;
    d.referanse = ref;
    d.info = &info;
    d.voldef = Radmatrise{S * M, IAd, JAd, Ad};
    d.voldef_slutt = Aslutt;
    d.antkut = ncut;
    d.L = R;
    d.koef = koef;
    d.konst1 = konst;
    d.aktivitet = aktivitet;
    return d;
  }
};

void run(benchmark::State& state, bool cold) {
  const int M = static_cast<int>(state.range(0));
  const int R = static_cast<int>(state.range(1));
  const int P = static_cast<int>(state.range(2));
  const int S = static_cast<int>(state.range(3));
  GenStage g(M, R, P, S, 500);
  reset_solver_bridge();
  if (AAPNE_LPLOSER("") != 0) {
    state.SkipWithError("solver did not open");
    return;
  }
  LPModell lp;
  INIT_LPMODELL(lp, g.P + g.S * g.M + 600, g.ncol, 4 * g.ncol, 0);
  std::vector<int> radkart;
  radkart.reserve(static_cast<std::size_t>(g.P + g.S * g.M + 600));
  LPSolTilstand st;
  std::vector<double> end(static_cast<std::size_t>(M)), lastdual(static_cast<std::size_t>(P)),
      volgrad(static_cast<std::size_t>(M)), none(1), buffer;
  LPSolParametre par;
  std::int32_t start = 0;
  std::vector<double> base = g.tilsig;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0.9, 1.1);
  auto call = [&](bool rebuild, LPSolUt& ut) {
    for (std::size_t i = 0; i < base.size(); ++i) g.tilsig[i] = base[i] * u(rng);
    LPSolFlagg f;
    f.nytt_problem = rebuild;
    f.hs_endret = true;
    f.kuttdata = true;
    ut.sluttvolum = end;
    ut.lastdual = lastdual;
    ut.volumgrad = volgrad;
    ut.tilsiggrad = none;
    ut.enhetgrad = none;
    ut.ukebuffer = &buffer;
    const LPSolInn d = g.inn();
    return LPSol(st, lp, radkart, d, f, par, start, ut);
  };
  // Warm-up: the first build, then enough calls for the cut rows to settle.
  LPSolUt ut;
  if (call(true, ut) != 0) {
    state.SkipWithError("first solve failed");
    return;
  }
  // A rebuild at every call needs no rows to settle: two calls let the
  // start cut settle.
  const int warm_up = cold ? 2 : 40;
  for (int i = 0; i < warm_up; ++i) (void)call(cold, ut);
  long solves = 0, iters = 0, calls = 0;
  const long out0 = g_allocs_outside.load();
  const long sol0 = g_allocs_solver.load();
  const long piv0 = g_pivots;
  for (auto _ : state) {
    if (call(cold, ut) != 0) {
      state.SkipWithError("solve failed");
      break;
    }
    solves += ut.iterasjoner;
    iters += lp.iterations;
    ++calls;
  }
  const double n = calls > 0 ? static_cast<double>(calls) : 1.0;
  state.counters["solves_per_call"] = static_cast<double>(solves) / n;
  state.counters["iters_last_solve"] = static_cast<double>(iters) / n;
  state.counters["pivots_per_call"] = static_cast<double>(g_pivots - piv0) / n;
  state.counters["rows"] = static_cast<double>(g.P + g.S * g.M);
  state.counters["allocs_outside_solver_per_call"] = static_cast<double>(g_allocs_outside.load() - out0) / n;
  state.counters["allocs_in_solver_per_call"] = static_cast<double>(g_allocs_solver.load() - sol0) / n;
  state.counters["cut_rows"] = static_cast<double>(lp.nrow - g.P - g.S * g.M);
  state.counters["calls_per_second"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  LUKK_LPLOSER();
}

void BM_LPSolWarm(benchmark::State& state) { run(state, false); }
void BM_LPSolCold(benchmark::State& state) { run(state, true); }

// 30 modules, 25 with cuts, 5 periods in one step; 50 modules hourly. The
// cold hourly cases run a fixed number of calls: one call rebuilds the LP,
// solves it from the slack basis and re-solves it after each cut (one per
// cut iteration), and the pivots of those re-solves grow with the steps (a
// cut on the end volumes moves the whole chain of steps before it), so the
// 168-step call takes about a minute. The 12- to 48-step cases show the
// growth.
BENCHMARK(BM_LPSolWarm)->Args({30, 25, 5, 1})->Args({50, 25, 168, 168})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LPSolCold)->Args({30, 25, 5, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LPSolCold)
    ->Args({50, 25, 12, 12})
    ->Args({50, 25, 24, 24})
    ->Args({50, 25, 48, 48})
    ->Args({50, 25, 168, 168})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vardolin

BENCHMARK_MAIN();
