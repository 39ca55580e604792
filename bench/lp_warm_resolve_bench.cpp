// Warm re-solves after cut rows, and re-solves after new right-hand sides,
// against a cold solve of the same problem: by the library's dual simplex
// alone, answered from its kept factorization, and by the layer's dense
// dual simplex.
//
// A stage-sized LP (balance rows coupled by flow columns, state columns, a
// future-cost column and slack columns; a few hundred rows, a few thousand
// columns) is solved cold; then 50 cut-like rows, each violated by the
// current solution, are added one at a time with a warm re-solve after
// each. The final problem (with all 50 cuts) is then solved cold on a fresh
// solver object. Counters: simplex iterations and time per warm re-solve,
// iterations and time of the cold solve, and their ratios. Times are the
// calling thread's CPU time, so that other work on a shared machine adds
// less noise to the ratio than it does to wall time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <random>
#include <vector>

#include "lp/bridge/bridge.hpp"
#include "lp/coin/coin_layers.hpp"
#include "lp/model/lp_modell.hpp"
#include "lp_stage_gen.hpp"

namespace vardolin {
namespace {

using bench::StageShape;

// The generated stage in the LP record: columns are 1-based there.
struct StageLp {
  LPModell lp;
  bench::StageRows rows;
  int states = 0;
};

void build_stage(StageLp& s, const StageShape& shape, std::mt19937& rng) {
  s.rows = bench::make_stage(shape, rng);
  s.states = shape.states;
  const bench::StageRows& g = s.rows;
  LPModell& lp = s.lp;
  INIT_LPMODELL(lp, g.nrow + 64, g.ncol, 4 * g.ncol, 0);
  for (int j = 0; j < g.ncol; ++j) {
    const auto u = static_cast<std::size_t>(j);
    lp.col_lower(j + 1) = g.col_lower[u];
    lp.col_upper(j + 1) = g.col_upper[u];
    lp.obj(j + 1) = g.obj[u];
    lp.col_tag(j + 1) = j < g.first_state ? 1 : j < g.first_slack ? 2 : j < g.alpha ? 3 : 4;
  }
  lp.ncol = g.ncol;
  std::vector<int> cols;
  std::vector<double> vals;
  for (int k = 0; k < g.nrow; ++k) {
    cols.clear();
    vals.clear();
    for (int p = g.row_start[static_cast<std::size_t>(k)]; p < g.row_start[static_cast<std::size_t>(k) + 1]; ++p) {
      cols.push_back(g.cols[static_cast<std::size_t>(p)] + 1);
      vals.push_back(g.vals[static_cast<std::size_t>(p)]);
    }
    LEGG_TIL_RAD(lp, cols, vals, g.rhs[static_cast<std::size_t>(k)], 0.0, kRowEqual, 1);
  }
  lp.rebuild = true;
}

// A cut alpha + sum g_r v_r >= c that the current solution violates.
void add_violated_cut(StageLp& s, std::mt19937& rng, std::vector<int>& cols, std::vector<double>& vals) {
  double rhs = 0.0;
  bench::make_violated_cut(s.rows, s.states, s.lp.x.data(), rng, cols, vals, rhs);
  for (int& c : cols) ++c;
  LEGG_TIL_RAD(s.lp, cols, vals, rhs, 0.0, kRowGreater, 2);
}

void copy_problem(const LPModell& from, LPModell& to) {
  INIT_LPMODELL(to, from.nrow, from.ncol, from.nz, 0);
  for (int j = 1; j <= from.ncol; ++j) {
    to.col_lower(j) = from.col_lower(j);
    to.col_upper(j) = from.col_upper(j);
    to.obj(j) = from.obj(j);
    to.col_tag(j) = from.col_tag(j);
  }
  to.ncol = from.ncol;
  std::vector<int> cols;
  std::vector<double> vals;
  for (int i = 1; i <= from.nrow; ++i) {
    cols.clear();
    vals.clear();
    for (int p = from.row_start(i); p < from.row_start(i + 1); ++p) {
      cols.push_back(from.nz_col(p));
      vals.push_back(from.nz_value(p));
    }
    LEGG_TIL_RAD(to, cols, vals, from.rhs(i), from.row_range(i), from.row_type(i), from.row_tag(i));
  }
  to.rebuild = true;
  to.problem_index = 2;
}

double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Arguments: who re-solves (0 the library's dual simplex, 1 the dense dual
// simplex: the problem is first re-solved once with its right-hand sides
// unchanged, as the backward sweep re-solves a stage before its cut
// rounds; cut rounds straight after a load stay with the library), then
// balance rows, flows per row, state columns and cuts.
void BM_WarmResolveAfterCuts(benchmark::State& state) {
  const bool dense = state.range(0) == 1;
  StageShape shape;
  shape.rows = static_cast<int>(state.range(1));
  shape.flows = static_cast<int>(state.range(2));
  shape.states = static_cast<int>(state.range(3));
  const int kCuts = static_cast<int>(state.range(4));
  double warm_iters = 0.0;
  double cold_iters = 0.0;
  double warm_seconds = 0.0;
  double cold_seconds = 0.0;
  double first_iters = 0.0;
  double warm_fastest = 1e30;  // fastest run's time per re-solve
  double cold_fastest = 1e30;
  long runs = 0;
  for (auto _ : state) {
    std::mt19937 rng(20261217);
    if (AAPNE_LPLOSER("") != 0) state.SkipWithError("open failed");
    set_clp_dense_resolve(dense);
    StageLp s;
    build_stage(s, shape, rng);
    if (LOS_LP(s.lp) != 0) state.SkipWithError("cold solve failed");
    first_iters += s.lp.iterations;
    s.lp.rows_changed = true;
    if (LOS_LP(s.lp) != 0) state.SkipWithError("re-solve failed");
    const long dense0 = clp_layer_counts().dense;
    std::vector<int> cols;
    std::vector<double> vals;
    cols.reserve(64);
    vals.reserve(64);
    double timed = 0.0;
    for (int k = 0; k < kCuts; ++k) {
      add_violated_cut(s, rng, cols, vals);
      const double t0 = thread_seconds();
      const int status = LOS_LP(s.lp);
      timed += thread_seconds() - t0;
      if (status != 0) state.SkipWithError("warm re-solve failed");
      warm_iters += s.lp.iterations;
    }
    if (dense && clp_layer_counts().dense - dense0 != kCuts) state.SkipWithError("a re-solve left the dense dual");
    warm_seconds += timed;
    warm_fastest = std::min(warm_fastest, timed / kCuts);
    state.SetIterationTime(timed);

    // The cold solve by the library's simplex (the layer's own dense dual
    // is kept for small problems and would be slower on the large one).
    LPModell fresh;
    copy_problem(s.lp, fresh);
    set_clp_dense_resolve(false);
    const double t0 = thread_seconds();
    if (LOS_LP(fresh) != 0) state.SkipWithError("cold solve of the final problem failed");
    const double cold = thread_seconds() - t0;
    set_clp_dense_resolve(dense);
    cold_seconds += cold;
    cold_fastest = std::min(cold_fastest, cold);
    cold_iters += fresh.iterations;
    benchmark::DoNotOptimize(fresh.obj_value - s.lp.obj_value);
    if (std::abs(fresh.obj_value - s.lp.obj_value) > 1e-6 * (1.0 + std::abs(fresh.obj_value))) {
      state.SkipWithError("warm and cold objectives differ");
    }
    LUKK_LPLOSER();
    set_clp_dense_resolve(true);
    ++runs;
  }
  const double n = static_cast<double>(runs);
  const double warm_per = warm_iters / (n * kCuts);
  const double cold_per = cold_iters / n;
  state.counters["rows"] = shape.rows + kCuts;
  state.counters["cols"] = shape.rows * shape.flows + shape.states + 2 * shape.rows + 1;
  state.counters["cold_iter_first"] = first_iters / n;
  state.counters["warm_iter_per_resolve"] = warm_per;
  state.counters["cold_iter_final"] = cold_per;
  state.counters["iter_ratio_warm_to_cold"] = warm_per / cold_per;
  state.counters["warm_us_per_resolve"] = 1e6 * warm_seconds / (n * kCuts);
  state.counters["cold_us_final"] = 1e6 * cold_seconds / n;
  state.counters["time_ratio_warm_to_cold"] = (warm_seconds / (n * kCuts)) / (cold_seconds / n);
  // The fastest run of each: less disturbed by other work on the machine.
  state.counters["warm_us_fastest"] = 1e6 * warm_fastest;
  state.counters["cold_us_fastest"] = 1e6 * cold_fastest;
  state.counters["fastest_ratio_warm_to_cold"] = warm_fastest / cold_fastest;
}

// Re-solves after new right-hand sides (inflows moved by up to 0.1 %, as a
// new trial state or noise level moves them): one pass answered from the
// kept factorization where the kept basis stays feasible, one pass through
// the library's dual simplex alone, one through the dense dual simplex, and
// cold solves of the same problems on a fresh object. Counters: time per
// re-solve of each, their ratios to the cold solve, and the share of
// re-solves answered without the simplex.
void BM_ResolveAfterRightHandSides(benchmark::State& state) {
  StageShape shape;
  shape.rows = static_cast<int>(state.range(0));
  shape.flows = static_cast<int>(state.range(1));
  shape.states = std::min(40, shape.rows);
  constexpr int kSteps = 200;
  using clock = std::chrono::steady_clock;
  double kept_seconds = 0.0;
  double simplex_seconds = 0.0;
  double dense_seconds = 0.0;
  double cold_seconds = 0.0;
  long kept_count = 0;
  long resolves = 0;
  long colds = 0;
  for (auto _ : state) {
    if (AAPNE_LPLOSER("") != 0) state.SkipWithError("open failed");
    for (int pass = 0; pass < 3; ++pass) {
      const bool kept = pass == 0;
      set_clp_kept_basis_resolve(kept);
      set_clp_dense_resolve(pass == 2);
      std::mt19937 rng(20261218);
      std::uniform_real_distribution<double> wiggle(-1e-3, 1e-3);
      StageLp s;
      build_stage(s, shape, rng);
      s.lp.problem_index = 1;
      if (LOS_LP(s.lp) != 0) state.SkipWithError("first solve failed");
      std::vector<double> base(s.lp.rhs.data(), s.lp.rhs.data() + s.lp.nrow);
      const long kept0 = clp_layer_counts().kept;
      for (int k = 0; k < kSteps; ++k) {
        for (int i = 1; i <= s.lp.nrow; ++i) s.lp.rhs(i) = base[static_cast<std::size_t>(i - 1)] * (1.0 + wiggle(rng));
        s.lp.rows_changed = true;
        const auto t0 = clock::now();
        if (LOS_LP(s.lp) != 0) state.SkipWithError("re-solve failed");
        const double dt = std::chrono::duration<double>(clock::now() - t0).count();
        (kept ? kept_seconds : pass == 1 ? simplex_seconds : dense_seconds) += dt;
        if (kept) ++resolves;
        if (!kept || k % 20 != 0) continue;
        // The same problem solved cold on a fresh object.
        LPModell fresh;
        copy_problem(s.lp, fresh);
        const auto t1 = clock::now();
        if (LOS_LP(fresh) != 0) state.SkipWithError("cold solve failed");
        cold_seconds += std::chrono::duration<double>(clock::now() - t1).count();
        ++colds;
        if (std::abs(fresh.obj_value - s.lp.obj_value) > 1e-7 * (1.0 + std::abs(fresh.obj_value)))
          state.SkipWithError("re-solve and cold solve differ");
        lp_release_solver();
      }
      if (kept) kept_count += clp_layer_counts().kept - kept0;
    }
    set_clp_kept_basis_resolve(true);
    set_clp_dense_resolve(true);
    LUKK_LPLOSER();
  }
  const double per_resolve = 1e6 / static_cast<double>(std::max(resolves, 1L));
  const double cold_us = 1e6 * cold_seconds / static_cast<double>(std::max(colds, 1L));
  state.counters["rows"] = shape.rows;
  state.counters["kept_us"] = kept_seconds * per_resolve;
  state.counters["simplex_us"] = simplex_seconds * per_resolve;
  state.counters["dense_us"] = dense_seconds * per_resolve;
  state.counters["dense_to_cold"] = dense_seconds * per_resolve / cold_us;
  state.counters["cold_us"] = cold_us;
  state.counters["kept_to_cold"] = kept_seconds * per_resolve / cold_us;
  state.counters["simplex_to_cold"] = simplex_seconds * per_resolve / cold_us;
  state.counters["share_kept"] = static_cast<double>(kept_count) / static_cast<double>(std::max(resolves, 1L));
}

// The issue-sized stage (300 balance rows, 3,341 columns, 50 cuts) and one
// of the size of the model's own stage problems (about 30 rows).
// Cold solves of one generated stage from the slack basis: by the
// library's dual simplex and by the layer's dense dual, each on a fresh
// object, with equal optima. Arguments: balance rows, flows per row, state
// columns (the layer takes loads of up to 80 rows only: beyond about that
// the dense pivots cost more than the library's). Counters: microseconds
// per solve of each and their ratio.
void BM_ColdSolve(benchmark::State& state) {
  StageShape shape;
  shape.rows = static_cast<int>(state.range(0));
  shape.flows = static_cast<int>(state.range(1));
  shape.states = static_cast<int>(state.range(2));
  double seconds[2] = {0.0, 0.0};
  double iterations[2] = {0.0, 0.0};
  long runs = 0;
  for (auto _ : state) {
    if (AAPNE_LPLOSER("") != 0) state.SkipWithError("open failed");
    std::mt19937 rng(20261219);
    StageLp s;
    build_stage(s, shape, rng);
    double obj[2] = {0.0, 0.0};
    for (int who = 0; who < 2; ++who) {
      set_clp_dense_resolve(who == 1);
      LPModell fresh;
      copy_problem(s.lp, fresh);
      fresh.problem_index = 3 + who;
      const long dense0 = clp_layer_counts().dense_loads;
      const double t0 = thread_seconds();
      if (LOS_LP(fresh) != 0) state.SkipWithError("cold solve failed");
      seconds[who] += thread_seconds() - t0;
      iterations[who] += fresh.iterations;
      obj[who] = fresh.obj_value;
      if ((clp_layer_counts().dense_loads - dense0 == 1) != (who == 1)) state.SkipWithError("solved by the other side");
    }
    if (std::abs(obj[0] - obj[1]) > 1e-7 * (1.0 + std::abs(obj[0]))) state.SkipWithError("optima differ");
    set_clp_dense_resolve(true);
    LUKK_LPLOSER();
    ++runs;
  }
  const double n = static_cast<double>(std::max(runs, 1L));
  state.counters["rows"] = shape.rows;
  state.counters["library_us"] = 1e6 * seconds[0] / n;
  state.counters["dense_us"] = 1e6 * seconds[1] / n;
  state.counters["library_iter"] = iterations[0] / n;
  state.counters["dense_iter"] = iterations[1] / n;
  state.counters["dense_to_library"] = seconds[1] / seconds[0];
}

BENCHMARK(BM_WarmResolveAfterCuts)
    ->Args({0, 300, 9, 40, 50})
    ->Args({1, 300, 9, 40, 50})
    ->Args({0, 24, 2, 8, 10})
    ->Args({1, 24, 2, 8, 10})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(10);
BENCHMARK(BM_ColdSolve)
    ->Args({24, 2, 8})
    ->Args({40, 1, 10})
    ->Args({60, 2, 12})
    ->Args({76, 2, 16})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_ResolveAfterRightHandSides)->Args({30, 1})->Args({300, 9})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vardolin

BENCHMARK_MAIN();
