// Benchmark of the stage LP build: ByggStegLP on a synthetic chain of
// modules (each discharging, bypassing and spilling into the next) with a
// market of ten steps per period, for one weekly balance over five load
// periods and for 24 sequential balance steps. The context is warmed up by
// a first build, so the loop measures the allocation-free rebuild.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "stage/lpbuild/stage_lp.hpp"

namespace vardolin {
namespace {

// Builds a synthetic input once, then times repeated builds of the stage LP from it. The
// constructor fills the arrays for N modules and P load periods, inn() gathers them into the input
// record, and BM_ByggStegLP passes that record to ByggStegLP again and again. The record holds
// pointers to topo, u and marked of this object, so the object must outlive it and stay where it
// is. Context, column info and LP are reused from one build to the next.
struct Kjede {
  std::int32_t N, P, S;
  Ukeinndata u;
  PArray<std::int32_t, 2> topo;
  std::vector<std::int32_t> rekkefolge, timer, sett;
  std::vector<float> vf, ef, andel, skala, flom;
  std::vector<double> vmin, vmaks, ref;
  std::vector<Straffpost> straff;
  Stegmarkedstrinn marked;

  Kjede(std::int32_t n, std::int32_t p, std::int32_t s) : N(n), P(p), S(s) {
    AllokerUkeinndata(N, 0, u);
    topo.allocate_extents({N, 3});
    for (std::int32_t m = 1; m <= N; ++m) {
      // Modules count from 1 in topo and rekkefolge, but from 0 in the arrays of u.
      const auto i = static_cast<std::size_t>(m - 1);
      // All three routes lead to the next module; the last module gets no successor here.
      if (m < N) topo(m, 1) = topo(m, 2) = topo(m, 3) = m + 1;
      PQKurve& c = u.UkePQ[i];
      c.nPkt = 3;
      AllokerPQPunkter(c, 3);
      // The slopes fall from 1.0 to 0.9 to 0.8 MW per unit of flow, so the curve is concave. Its
      // last point agrees with PMax and UkeQMaks below.
      c.M3s(1) = 10.0F;
      c.M3s(2) = 20.0F;
      c.M3s(3) = 30.0F;
      c.MW(1) = 10.0F;
      c.MW(2) = 19.0F;
      c.MW(3) = 27.0F;
      c.PMax = 27.0F;
      u.UkeQMin[i] = 2.0F;
      u.UkeQMaks[i] = 30.0F;
      u.UkeForbiMin[i] = 0.5F;
      u.UkeForbiMaks[i] = 5.0F;
      u.Fallfaktor[i] = 1.0F;
      // Sum of the plant factors (1 each) from this module down the chain: with N = 30, module 1
      // gets 30 and module 30 gets 1.
      u.AkkEnergiekvivalent[i] = static_cast<float>(N - m + 1);
      rekkefolge.push_back(m);
      flom.push_back(100.0F);
      vmin.push_back(1.0);
      vmaks.push_back(50.0);
      ref.push_back(20.0);
      straff.push_back({5.0F, -1});
    }
    for (std::int32_t q = 1; q <= P; ++q) {
      // The periods share the week equally: P = 5 gives 0.12096 each, which adds up to the 0.6048
      // that inn() sets as ukevolumfaktor.
      vf.push_back(0.0036F * 168.0F / static_cast<float>(P));
      ef.push_back(168.0F / static_cast<float>(P));
      andel.push_back(1.0F / static_cast<float>(P));
      timer.push_back(168 / P);
      sett.push_back(1);
      skala.push_back(1.0F);
    }
    marked.antall_sett = 1;
    marked.maks_trinn = 10;
    // Must agree with the number of steps pushed below.
    marked.antall = {10};
    for (int i = 0; i < 10; ++i) {
      // Signs alternate while the price rises by one: +50 at 10, -50 at 11, up to -50 at 19.
      marked.mengde.push_back(i % 2 == 0 ? 50.0F : -50.0F);
      marked.pris.push_back(10.0F + static_cast<float>(i));
    }
  }

  Steginndata inn() {
    Steginndata in;
    in.N = in.M = in.R = in.X = N;
    in.P = P;
    in.S = S;
    in.volumfaktor = vf;
    in.energifaktor = ef;
    in.timer = timer;
    in.andel = andel;
    in.trinnsett = sett;
    in.mengdeskala = skala;
    in.ukevolumfaktor = 0.6048F;
    in.fast_ukeenergi = 1000.0F;
    in.diskonto = 0.99F;
    in.Tilstandsrekkefolge = rekkefolge;
    in.topologi = &topo;
    in.flomkapasitet = flom;
    in.uke_data = &u;
    in.VolMinSlutt = vmin;
    in.VolMaksSlutt = vmaks;
    in.VolMinStart = vmin;
    in.VolMaksStart = vmaks;
    in.Referansevolum = ref;
    in.marked = &marked;
    in.straff.CQMIN = in.straff.CQFOMIN = in.straff.CMAMAX = in.straff.CMAMIN = in.straff.CSTYRBUF = straff;
    in.straff.flom = in.straff.forbi = straff;
    in.straff.CTANK = 100.0F;
    return in;
  }
};

void BM_ByggStegLP(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const auto p = static_cast<std::int32_t>(state.range(1));
  const auto s = static_cast<std::int32_t>(state.range(2));
  Kjede k(n, p, s);
  const Steginndata in = k.inn();
  Stegkontekst ctx;
  Kolonneinfo info;
  StegLP lp;
  // A failed first build ends the benchmark here, since the timed loop does not check the status.
  if (ByggStegLP(ctx, info, in, lp) != kStegOk) {
    state.SkipWithError("build failed");
    return;
  }
  for (auto _ : state) {
    const int st = ByggStegLP(ctx, info, in, lp);
    // Keeps the compiler from dropping a build whose results are otherwise unread.
    benchmark::DoNotOptimize(st);
    benchmark::DoNotOptimize(lp.lpverdi.data());
  }
  // Read after the loop, so the size reported is that of the last build.
  state.counters["columns"] = lp.antkol;
  state.counters["nonzeros"] = lp.antall_nz;
}

// Modules, load periods, balance steps.
BENCHMARK(BM_ByggStegLP)->Args({30, 5, 1})->Args({30, 24, 24})->Args({100, 24, 24});

}  // namespace
}  // namespace vardolin

// Defines main, so it stands outside the namespaces.
BENCHMARK_MAIN();
