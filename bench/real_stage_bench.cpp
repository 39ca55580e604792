// The real stage through the stage seam on a generated watercourse: a chain
// of 10 modules (each a reservoir of the cut state, discharging, bypassing
// and spilling into the next), 5 load periods in one weekly balance, an
// inflow model of one series per module with 12 noise levels, and a block
// of 500 convex cuts (tangents of a quadratic future cost with an inflow
// term). One benchmark iteration is one backward problem as the backward
// stage runs it: for every noise level the stage inflows (Tilsig) and a solve
// with cut data (Los). Counters: LPSol calls per second, the share of the
// time spent inside the solver layer's solve (wrapped at link time), and
// heap allocations per call after warm-up, those inside the solver layer
// apart from all others.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "hydro/input/hydro_input.hpp"
#include "inflow/model/inflow_model.hpp"
#include "lp/bridge/bridge.hpp"
#include "lp/bridge/solver_layer.hpp"
#include "sddp/realstage/real_stage.hpp"
#include "stage/stage_input_fixture.hpp"

// ------------------------------------------------------------ allocations
namespace {
// Both counters run from program start and take in every global operator new in the process, so a
// single reading means little; the benchmark uses only differences between two readings.
std::atomic<long> g_allocs{0};
std::atomic<long> g_allocs_solver{0};
// Set by the wrapped solve and read by count_alloc to pick the counter. It is a plain bool, as the
// solver time is a plain double, so the split relies on solves and allocations running on one
// thread.
bool g_in_solver = false;
double g_solver_seconds = 0.0;
void count_alloc() {
  if (g_in_solver) {
    g_allocs_solver.fetch_add(1, std::memory_order_relaxed);
  } else {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
  }
}
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// A request for 0 bytes asks malloc for 1, because malloc(0) may return null, which would be taken
// for a failure here.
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
// The deletes must release with free, since the replaced operators new take their memory from
// malloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

// The layer's solve, wrapped (-Wl,--wrap) so that its time is measured apart.
extern "C" int __real__ZN8vardolin8lp_solveERNS_13lp_solve_argsE(vardolin::lp_solve_args& a);
// With --wrap the linker sends calls of the mangled name here, and the __real_ name reaches the
// layer's own solve. The name encodes the namespace and parameter type, so a change to either must
// be repeated in both declarations and the link option.
extern "C" int __wrap__ZN8vardolin8lp_solveERNS_13lp_solve_argsE(vardolin::lp_solve_args& a) {
  const auto t0 = std::chrono::steady_clock::now();
  g_in_solver = true;
  const int s = __real__ZN8vardolin8lp_solveERNS_13lp_solve_argsE(a);
  g_in_solver = false;
  g_solver_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return s;
}

namespace vardolin {
namespace {

constexpr std::int32_t kN = 10;
constexpr std::int32_t kP = 5;
constexpr std::int32_t kStoy = 12;
constexpr std::int32_t kKutt = 500;

// The generated week on the stage tests' input storage, served as the week
// source.
struct Kjede : test::TomodulSteg, WeekSource {
  std::vector<float> last;

  // The base fixture fills its own module lists first. They are cleared here because the loop
  // appends, and kN new entries must not land behind old ones.
  Kjede() : TomodulSteg(1, 0, kN) {
    P = kP;
    rekkefolge.clear();
    flom.clear();
    vmin.clear();
    vmaks.clear();
    ref.clear();
    std::vector<Straffpost> straff;
    for (std::int32_t m = 1; m <= kN; ++m) {
      const auto i = static_cast<std::size_t>(m - 1);
      // Discharge, bypass and spill all lead from module m to m + 1; the last module gets no
      // successor here.
      if (m < kN) topo(m, 1) = topo(m, 2) = topo(m, 3) = m + 1;
      PQKurve& c = u.UkePQ[i];
      // The slope falls from point to point: 10/10 = 1.0, then 9/10 = 0.9, then 8/10 = 0.8 MW per
      // unit of flow, which makes the curve concave.
      c.nPkt = 3;
      AllokerPQPunkter(c, 3);
      c.M3s(1) = 10.0F;
      c.M3s(2) = 20.0F;
      c.M3s(3) = 30.0F;
      c.MW(1) = 10.0F;
      c.MW(2) = 19.0F;
      c.MW(3) = 27.0F;
      c.PMax = 27.0F;
      u.UkeQMin[i] = 0.0F;
      u.UkeQMaks[i] = 30.0F;
      u.UkeForbiMin[i] = 0.0F;
      u.UkeForbiMaks[i] = 5.0F;
      u.Fallfaktor[i] = 1.0F;
      // Water in module 1 still passes all ten stations and gets 10, water in module 10 only its
      // own and gets 1.
      u.AkkEnergiekvivalent[i] = static_cast<float>(kN - m + 1);
      rekkefolge.push_back(m);
      flom.push_back(100.0F);
      vmin.push_back(1.0);
      vmaks.push_back(50.0);
      ref.push_back(20.0);
      straff.push_back({5.0F, -1});
    }
    // Copied after the loop, when the lists hold all kN entries.
    vmin0 = vmin;
    vmaks0 = vmaks;
    cqmin = cqfomin = cmamax = cmamin = cstyrbuf = cflom = cforbi = straff;
    // Each period gets 0.0036 * 168 / 5 = 0.12096, and the five add up to 0.6048, the week factor
    // that prepare sets. Change the two together.
    vf.assign(kP, 0.0036F * 168.0F / static_cast<float>(kP));
    ef.assign(kP, 168.0F / static_cast<float>(kP));
    andel.assign(kP, 1.0F / static_cast<float>(kP));
    timer.assign(kP, 168 / kP);
    sett.assign(kP, 1);
    skala.assign(kP, 1.0F);
    fastledd.clear();
    last.assign(kP, 0.0F);
    marked.antall_sett = 1;
    marked.maks_trinn = 10;
    marked.antall = {10};
    for (int i = 0; i < 10; ++i) {
      marked.mengde.push_back(i % 2 == 0 ? 50.0F : -50.0F);
      marked.pris.push_back(10.0F + static_cast<float>(i));
    }
  }

  // Every week gets the same data apart from its number. The fields are set after the assignment
  // from inn(), which would otherwise overwrite them.
  int prepare(std::int32_t, std::int32_t uke, std::span<const float>, bool, WeekStageData& out) override {
    out.in = inn();
    Steginndata& in = out.in;
    in.R = in.X = kN;
    in.uke = uke;
    in.ukevolumfaktor = 0.6048F;
    in.diskonto = 0.99F;
    in.straff.CTANK = 100.0F;
    out.lastperiode = last;
    return 0;
  }
};

// One series per module, 12 noise levels, lag 0.5 on the own series.
void lag_tilsigsmodell() {
  // The inflow model is a shared record and the benchmark function may be called several times, so
  // each set-up starts from a reset one.
  reset_tilsigsmodell();
  Tilsigsmodelldata& m = Tilsigsmodell();
  m.NSER = m.NSERALLE = m.NTILS = m.NMOD = kN;
  m.NINTV = 52;
  m.NSESONG = 1;
  m.NSTOY = kStoy;
  m.Sesongslutt.allocate_bounds({0}, {1});
  m.Sesongslutt(1) = 52;
  m.UkeStavv.allocate_extents({52, kN});
  m.UkeMiddel.allocate_extents({52, kN});
  for (int w = 1; w <= 52; ++w)
    for (int k = 1; k <= kN; ++k) {
      m.UkeStavv(w, k) = 2.0;
      m.UkeMiddel(w, k) = 8.0;
    }
  m.Laggkoeffisienter.allocate_extents({kN * kN + 10, 1});
  // The kN by kN matrix is stored flat, and this index walks its diagonal: k = 1 gives 1, k = 2
  // gives 12, k = 10 gives 100.
  for (int k = 1; k <= kN; ++k) m.Laggkoeffisienter((k - 1) * kN + k, 1) = 0.5;
  m.StoySannsynlighet.allocate_extents({kStoy, 1});
  m.StoyAlternativ.allocate_extents({kStoy, kN, 1});
  // The fixed seed gives the same noise in each run, which keeps the solves comparable.
  std::mt19937 rng(7);
  std::normal_distribution<double> g(0.0, 1.0);
  for (int a = 1; a <= kStoy; ++a) {
    m.StoySannsynlighet(a, 1) = 1.0 / kStoy;
    for (int k = 1; k <= kN; ++k) m.StoyAlternativ(a, k, 1) = g(rng);
  }
  m.Tilsigstilstand.allocate_bounds({1, 1, 0}, {kN, 1, 52});
  m.Stoyvektor.allocate_extents({kN});
  m.Ukestoy.allocate_extents({kStoy, kN});
  m.Tilsigsvekt.allocate_extents({kN, kN});
  for (int k = 1; k <= kN; ++k) m.Tilsigsvekt(k, k) = 1.0;
}

void BM_RealStageBackwardProblem(benchmark::State& state) {
  reset_solver_bridge();
  if (AAPNE_LPLOSER("") != 0) {
    state.SkipWithError("solver did not open");
    return;
  }
  lag_tilsigsmodell();
  Kjede week;
  Hydroinndata hydro;
  hydro.AntModulerTotalt = kN;
  hydro.ModulTilsigskobling.assign(kN, ModulSerieKobling{});
  // Index 0 is an extra slot that stays 0, so that module numbers from 1 index the list directly.
  std::vector<std::int32_t> regulert(kN + 1), uregulert(kN, 0);
  for (int m = 1; m <= kN; ++m) regulert[static_cast<std::size_t>(m)] = m;
  Stegkontekst ctx;
  Kolonneinfo info;
  StegLP bygg;
  LPModell lp;
  std::vector<int> radkart;
  RealStageSources k;
  // The sources point at local objects, which are declared before the stage and so outlive it.
  k.uke = &week;
  k.hydro = &hydro;
  k.regulert = regulert;
  k.uregulert = uregulert;
  k.V = kN;
  k.c = kN;
  k.d = kN;
  k.C = kKutt;
  RealStage steg(RealStageRecords{ctx, info, bygg, lp, radkart}, k);
  if (steg.ByggSteg(5, 5, {}, true) != 0) {
    state.SkipWithError("build failed");
    return;
  }
  // Tangents of F(v, z) = sum 40 (50 - v)^2 - 200 z at random points.
  const std::int32_t L = 2 * kN;
  // Each cut owns L = 20 consecutive coefficients: ten for the volumes, then ten for the inflow
  // terms z. konst stays fixed, while hs is recomputed for each noise level.
  std::vector<double> koef(static_cast<std::size_t>(kKutt * L)), konst(kKutt), hs(kKutt);
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> pkt(5.0, 45.0);
  for (int c = 0; c < kKutt; ++c) {
    double f = 0.0, gv = 0.0;
    for (int r = 0; r < kN; ++r) {
      const double v = pkt(rng);
      // This is minus the slope of 40 (50 - v)^2. For a tangent at v = 20, a = 2400, f grows by
      // 36000 and gv by 48000, so the constant gains 84000; at v = 20 the cut gives back 84000 -
      // 2400 * 20 = 36000.
      const double a = 80.0 * (50.0 - v);
      koef[static_cast<std::size_t>(c * L + r)] = a;
      koef[static_cast<std::size_t>(c * L + kN + r)] = 200.0;
      f += 40.0 * (50.0 - v) * (50.0 - v);
      gv += a * v;
    }
    konst[static_cast<std::size_t>(c)] = f + gv;
  }
  std::vector<std::int32_t> bruk(kKutt, 10);
  std::vector<double> start(kN, 25.0), slutt(kN), mag(kN), td(kN), ed(1), z(kN);
  // Kept outside the lambda, like the cut use counts, so that whatever a solve leaves there
  // carries over to the next.
  std::int32_t iStart = 0;
  auto problem = [&]() {
    for (std::int32_t n = 1; n <= kStoy; ++n) {
      double w = 0.0;
      // Must run before the cut loop, which needs this noise level's z.
      if (steg.Tilsig(true, 1, n, w, z) != 0) return false;
      for (int c = 0; c < kKutt; ++c) {
        double s = konst[static_cast<std::size_t>(c)];
        // The inflow part of the cut is known before the solve and moves to the right-hand side:
        // with every z at 0.5 it lowers the constant by 10 * 200 * 0.5 = 1000.
        for (int q = 0; q < kN; ++q) s -= koef[static_cast<std::size_t>(c * L + kN + q)] * z[static_cast<std::size_t>(q)];
        hs[static_cast<std::size_t>(c)] = s;
      }
      Stegoppgave o;
      o.startvolum = start;
      o.kutt1 = Kuttsett{kKutt, L, koef, hs};
      o.kuttdata = true;
      o.iStartKutt = &iStart;
      o.kuttbruk = bruk;
      Stegsvar sv;
      sv.sluttvolum = slutt;
      sv.magasindual = mag;
      sv.tilsigsdual = td;
      sv.enhetsdual = ed;
      steg.Los(o, sv);
      if (sv.status != 0) return false;
    }
    return true;
  };
  // Two full passes over the noise levels come before any baseline is read, so first-time
  // allocations and the first load stay out of the counters.
  if (!problem() || !problem()) {
    state.SkipWithError("warm-up solve failed");
    LUKK_LPLOSER();
    return;
  }
  const long a0 = g_allocs.load();
  const long s0 = g_allocs_solver.load();
  const std::int64_t k0 = steg.lpsol_kall();
  // Zeroed rather than differenced, to drop the solver time of the warm-up.
  g_solver_seconds = 0.0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!problem()) {
      state.SkipWithError("solve failed");
      break;
    }
  }
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const auto calls = static_cast<double>(steg.lpsol_kall() - k0);
  // The library divides a rate counter by the measured time itself, so the total number of calls
  // is passed.
  state.counters["lpsol_calls_per_second"] = benchmark::Counter(calls, benchmark::Counter::kIsRate);
  state.counters["solver_share"] = total > 0.0 ? g_solver_seconds / total : 0.0;
  state.counters["allocs_outside_solver_per_call"] =
      calls > 0.0 ? static_cast<double>(g_allocs.load() - a0) / calls : 0.0;
  state.counters["allocs_in_solver_per_call"] =
      calls > 0.0 ? static_cast<double>(g_allocs_solver.load() - s0) / calls : 0.0;
  // Subtracts the kP + kN = 15 rows that are not cuts; an LP of 115 rows reports 100. It reflects
  // the LP as the last solve left it.
  state.counters["cut_rows"] = static_cast<double>(lp.nrow - kP - kN);
  LUKK_LPLOSER();
  reset_tilsigsmodell();
}

// No iteration count is fixed, so the library picks one and may call the function repeatedly, with
// the whole set-up and warm-up each time.
BENCHMARK(BM_RealStageBackwardProblem)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vardolin

BENCHMARK_MAIN();
