// One SDDP iteration of the lock-step loop on the one-reservoir Clp stage
// (the stage model holds one reservoir): 52 weeks, 30 forward scenarios,
// 5 price levels with uniform transitions, 12 noise levels, 500 cut slots
// per week and level. After a warm-up of three iterations, one benchmark
// iteration is one backward sweep (BM_BackwardSweep), one forward pass
// (BM_ForwardPass) or both (BM_Iteration). Counters: stage solves per
// iteration and per second, cuts in the store of week 1.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "config/parameters/sddp_parameters.hpp"
#include "lp/bridge/bridge.hpp"
#include "sddp/backward/backward_stage.hpp"
#include "sddp/forward/forward_pass.hpp"
#include "sddp/loop/e2e_fixture.hpp"
#include "sddp/loop/iteration_loop.hpp"
#include "sddp/seam/one_reservoir_stage.hpp"
#include "sddp/state/pass_setup.hpp"
#include "sddp/state/run_sddp.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

constexpr std::int32_t kW = 52, kT = 30, kU = 5, kStoy = 12, kC = 500;

OneReservoirData data() {
  OneReservoirData d;
  d.uker = kW;
  d.forste_uke = 1;
  d.scenarier = kT;
  d.prisnivaa = kU;
  d.stoynivaa = kStoy;
  d.vmin = 0.0;
  d.vmax = 400.0;
  d.qmax = 30.0;
  d.straff = 500.0;
  for (std::int32_t k = 1; k <= kU; ++k)
    for (std::int32_t w = 1; w <= kW; ++w)
      d.nivaapris.push_back(20.0 + 8.0 * std::sin(w / 8.0) + 3.0 * (k - 3));
  for (std::int32_t j = 1; j <= kT; ++j)
    for (std::int32_t w = 1; w <= kW; ++w) {
      d.pris.push_back(20.0 + 8.0 * std::sin(w / 8.0) + std::cos(j + w));
      d.tilsig.push_back(15.0 + 12.0 * std::sin(w / 9.0 + j) * std::sin(w / 9.0 + j));
    }
  for (std::int32_t n = 1; n <= kStoy; ++n)
    for (std::int32_t w = 1; w <= kW; ++w) d.stoytilsig.push_back(2.0 + 2.5 * n + 5.0 * std::sin(w / 9.0));
  d.stoyvekt.assign(kStoy, 1.0 / kStoy);
  return d;
}

// The process record for a run without console lines (before the fixture
// starts the trace lists).
bool ein_stille_prosess() {
  reset_mpi_prosess();
  MPIProsess.Master = 0;  // no console lines
  return true;
}

// The state of a one-process run after the pass set-up: the model record of
// the end-to-end tests' fixture (one reservoir, start 200, the trial states
// spread over the reservoir) with kU price levels, and a stage of its own
// whose solves are counted.
struct Run {
  bool stille = ein_stille_prosess();
  test::EndeTilEnde f{data(), 200.0, kC};
  OneReservoirStage stage{f.data};
  SDDPTilstand t;
  Baklengsdata& b = f.b;

  Run() {
    SDDPParametre.HALDKUT = kC;
    f.m.AntPrisnivaa = kU;
    f.m.AntSluttprisnivaa = kU;
    InitSDDPTilstand(f.m, t);
    InitSDDPPass(t);
    t.Stegseam = &stage;
    b.komm = &f.en;
    b.Prismodellnivaaer = kU;
    b.Overgang = [](std::int32_t, std::int32_t, std::int32_t) { return 1.0 / kU; };
    (void)AAPNE_LPLOSER("");
    BaklengsGjennomlop(t, b);  // iteration 0
    for (int i = 0; i < 3; ++i) iteration();
  }
  ~Run() { LUKK_LPLOSER(); }

  void forward() {
    ForberedForlengsPass(t, SDDPLoopRutiner{});
    t.AntProvetilstander = kT;
    ForlengsGjennomlop(t);
  }
  void backward() { BaklengsGjennomlop(t, b); }
  void iteration() {
    forward();
    backward();
  }
};

Run& run() {
  static Run r;
  return r;
}

template <void (Run::*Step)()>
void bench_step(benchmark::State& state) {
  Run& r = run();
  const std::int64_t before = r.stage.losninger();
  for (auto _ : state) (r.*Step)();
  const double solves = static_cast<double>(r.stage.losninger() - before);
  state.counters["solves_per_iter"] = benchmark::Counter(solves / static_cast<double>(state.iterations()));
  state.counters["solves_per_s"] = benchmark::Counter(solves, benchmark::Counter::kIsRate);
  state.counters["cuts_week1"] = r.t.Lager.AntKutt(1);
  state.counters["errors"] = trace_errors().count();
}

void BM_BackwardSweep(benchmark::State& s) { bench_step<&Run::backward>(s); }
void BM_ForwardPass(benchmark::State& s) { bench_step<&Run::forward>(s); }
void BM_Iteration(benchmark::State& s) { bench_step<&Run::iteration>(s); }

BENCHMARK(BM_ForwardPass)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BackwardSweep)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Iteration)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace vardolin

BENCHMARK_MAIN();
