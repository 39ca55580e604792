// One SDDP iteration of the lock-step loop on the one-reservoir Clp stage
// (the stage model holds one reservoir): 52 weeks, 30 forward scenarios,
// 5 price levels with uniform transitions, 12 noise levels, 500 cut slots
// per week and level. After a warm-up of three iterations, one benchmark
// iteration is one backward sweep (BM_BackwardSweep), one forward pass
// (BM_ForwardPass) or both (BM_Iteration). Counters: stage solves per
// iteration and per second, cuts in the store of week 1.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "config/parameters/sddp_parameters.hpp"
#include "lp/bridge/bridge.hpp"
#include "sddp/backward/backward_stage.hpp"
#include "sddp/forward/forward_pass.hpp"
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

// The state of a one-process run after the pass set-up.
struct Run {
  OneReservoirStage stage{data()};
  KjorekontrollRecord kk = Kjorekontroll_mal();
  std::vector<std::int32_t> modulnr{101}, kuttmoduler{1}, maal{101}, modulrad{1}, aar;
  std::vector<float> kapasitet{400.0f}, vekt{1.0f}, tillegg{0.0f}, startvolum{200.0f};
  PArray<double, 4> magvol;
  std::int32_t status = 0;
  SDDPModell m;
  SDDPTilstand t;
  EnProsessKommunikator en;
  Baklengsdata b;

  Run() {
    reset_sddp_parameters();
    reset_sddp_moduldata();
    reset_forlengsdata();
    reset_mpi_prosess();
    MPIProsess.Master = 0;  // no console lines
    trace_init();
    SDDPParametre.HALDKUT = kC;
    for (std::int32_t j = 1; j <= kT; ++j) aar.push_back(1950 + j);
    const Ukeperiode periode{1, kW, kW};
    kk.Simuleringsperiode = std::make_shared<Ukeperiode>(periode);
    kk.Kuttperiode = std::make_shared<Ukeperiode>(periode);
    kk.Totalperiode = std::make_shared<Ukeperiode>(periode);
    kk.NyeKutt = 0;
    m.Kjorekontroll = &kk;
    m.IngenHogde = true;
    m.AntModuler = 1;
    m.AntTilstandsvar = 1;
    m.AntScenarier = kT;
    m.AntPrisnivaa = kU;
    m.AntSluttprisnivaa = kU;
    m.Kuttkapasitet = kC;
    m.AntKuttmagasin = 1;
    m.AntMaalmagasin = 1;
    m.Tilsigsindekslengde = 1;
    m.AntLastperioder = 1;
    m.Periodetabellengde = 1;
    m.Arbeidsvektorlengde = 1;
    m.Modulnummer = modulnr;
    m.Kuttmoduler = kuttmoduler;
    m.Maalmagasin = maal;
    m.Modulkapasitet = kapasitet;
    m.Modulvekt = vekt;
    m.Modulrad = modulrad;
    m.Modulrad_tillegg = tillegg;
    m.Startvolum = startvolum;
    m.Scenarioaar = aar;
    magvol.allocate({1, 1, 1, 0}, {1, kT, 1, kW + 1});
    for (std::int32_t j = 1; j <= kT; ++j)
      for (std::int32_t w = 0; w <= kW; ++w) magvol(1, j, 1, w) = w == 0 ? 200.0 : 400.0 * j / (kT + 1.0);
    m.magvol = &magvol;
    m.Feilstatus = &status;
    m.Kjormodusfiler.les_kuttfil = [](std::int32_t) { return KuttfilSvar{}; };
    m.Kjormodusfiler.les_ukefil = [](std::string_view, std::string_view, std::int32_t, std::int32_t, std::int32_t) {
      return UkefilSvar{};
    };
    InitSDDPTilstand(m, t);
    InitSDDPPass(t);
    t.Stegseam = &stage;
    b.komm = &en;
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
