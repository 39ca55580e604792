// Warm re-solves after cut rows, and re-solves after new right-hand sides,
// against a cold solve of the same problem.
//
// A stage-sized LP (balance rows coupled by flow columns, state columns, a
// future-cost column and slack columns; a few hundred rows, a few thousand
// columns) is solved cold; then 50 cut-like rows, each violated by the
// current solution, are added one at a time with a warm re-solve after
// each. The final problem (with all 50 cuts) is then solved cold on a fresh
// solver object. Counters: simplex iterations and time per warm re-solve,
// iterations and time of the cold solve, and their ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "lp/bridge/bridge.hpp"
#include "lp/coin/coin_layers.hpp"
#include "lp/model/lp_modell.hpp"

namespace vardolin {
namespace {

struct StageShape {
  int rows = 300;      // balance rows
  int flows = 9;       // flow columns per balance row (each also enters the next row)
  int states = 40;     // state columns (end volumes), one in each of the first rows
};

// Column layout: flows, then states, then two slacks per row, then alpha.
struct StageLp {
  LPModell lp;
  int first_state = 0;
  int alpha = 0;
};

void build_stage(StageLp& s, const StageShape& shape, std::mt19937& rng) {
  std::uniform_real_distribution<double> u01(0.0, 1.0);
  const int nflow = shape.rows * shape.flows;
  const int ncol = nflow + shape.states + 2 * shape.rows + 1;
  LPModell& lp = s.lp;
  INIT_LPMODELL(lp, shape.rows + 64, ncol, 4 * ncol, 0);
  int c = 0;
  for (int j = 1; j <= nflow; ++j) {
    ++c;
    lp.col_lower(c) = 0.0;
    lp.col_upper(c) = 2.0 + 8.0 * u01(rng);
    lp.obj(c) = -(1.0 + 20.0 * u01(rng));  // production earns
    lp.col_tag(c) = 1;
  }
  s.first_state = c + 1;
  for (int r = 1; r <= shape.states; ++r) {
    ++c;
    lp.col_lower(c) = 0.0;
    lp.col_upper(c) = 200.0;
    lp.obj(c) = 0.0;
    lp.col_tag(c) = 2;
  }
  const int first_slack = c + 1;
  for (int r = 1; r <= 2 * shape.rows; ++r) {
    ++c;
    lp.col_lower(c) = 0.0;
    lp.col_upper(c) = 1e6;
    lp.obj(c) = 500.0;  // breach penalty
    lp.col_tag(c) = 3;
  }
  s.alpha = ++c;
  lp.col_lower(c) = -1e7;
  lp.col_upper(c) = 1e30;
  lp.obj(c) = 1.0;
  lp.col_tag(c) = 4;
  lp.ncol = c;

  std::vector<int> cols;
  std::vector<double> vals;
  for (int k = 1; k <= shape.rows; ++k) {
    cols.clear();
    vals.clear();
    // Own flows leave the row, the previous row's flows arrive.
    for (int f = 1; f <= shape.flows; ++f) {
      cols.push_back((k - 1) * shape.flows + f);
      vals.push_back(1.0);
      if (k > 1) {
        cols.push_back((k - 2) * shape.flows + f);
        vals.push_back(-0.5 - 0.4 * u01(rng));
      }
    }
    if (k <= shape.states) {
      cols.push_back(s.first_state + k - 1);
      vals.push_back(1.0);
    }
    cols.push_back(first_slack + 2 * (k - 1));
    vals.push_back(-1.0);
    cols.push_back(first_slack + 2 * (k - 1) + 1);
    vals.push_back(1.0);
    const double inflow = (k <= shape.states ? 150.0 : 20.0) + 30.0 * u01(rng);
    LEGG_TIL_RAD(lp, cols, vals, inflow, 0.0, kRowEqual, 1);
  }
  lp.rebuild = true;
}

// A cut alpha + sum g_r v_r >= c that the current solution violates.
void add_violated_cut(StageLp& s, const StageShape& shape, std::mt19937& rng, std::vector<int>& cols,
                      std::vector<double>& vals) {
  std::uniform_real_distribution<double> u01(0.0, 1.0);
  LPModell& lp = s.lp;
  cols.clear();
  vals.clear();
  cols.push_back(s.alpha);
  vals.push_back(1.0);
  double at_solution = lp.x(s.alpha);
  for (int r = 0; r < shape.states; ++r) {
    const double g = 5.0 + 25.0 * u01(rng);
    cols.push_back(s.first_state + r);
    vals.push_back(g);
    at_solution += g * lp.x(s.first_state + r);
  }
  LEGG_TIL_RAD(lp, cols, vals, at_solution + 100.0 + 500.0 * u01(rng), 0.0, kRowGreater, 2);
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

void BM_WarmResolveAfterCuts(benchmark::State& state) {
  const StageShape shape;
  constexpr int kCuts = 50;
  using clock = std::chrono::steady_clock;
  double warm_iters = 0.0;
  double cold_iters = 0.0;
  double warm_seconds = 0.0;
  double cold_seconds = 0.0;
  double first_iters = 0.0;
  long runs = 0;
  for (auto _ : state) {
    std::mt19937 rng(20261217);
    if (AAPNE_LPLOSER("") != 0) state.SkipWithError("open failed");
    StageLp s;
    build_stage(s, shape, rng);
    if (LOS_LP(s.lp) != 0) state.SkipWithError("cold solve failed");
    first_iters += s.lp.iterations;
    std::vector<int> cols;
    std::vector<double> vals;
    cols.reserve(64);
    vals.reserve(64);
    double timed = 0.0;
    for (int k = 0; k < kCuts; ++k) {
      add_violated_cut(s, shape, rng, cols, vals);
      const auto t0 = clock::now();
      const int status = LOS_LP(s.lp);
      timed += std::chrono::duration<double>(clock::now() - t0).count();
      if (status != 0) state.SkipWithError("warm re-solve failed");
      warm_iters += s.lp.iterations;
    }
    warm_seconds += timed;
    state.SetIterationTime(timed);

    LPModell fresh;
    copy_problem(s.lp, fresh);
    const auto t0 = clock::now();
    if (LOS_LP(fresh) != 0) state.SkipWithError("cold solve of the final problem failed");
    cold_seconds += std::chrono::duration<double>(clock::now() - t0).count();
    cold_iters += fresh.iterations;
    benchmark::DoNotOptimize(fresh.obj_value - s.lp.obj_value);
    if (std::abs(fresh.obj_value - s.lp.obj_value) > 1e-6 * (1.0 + std::abs(fresh.obj_value))) {
      state.SkipWithError("warm and cold objectives differ");
    }
    LUKK_LPLOSER();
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
}

// Re-solves after new right-hand sides (inflows moved by up to 0.1 %, as a
// new trial state or noise level moves them): one pass answered from the
// kept factorization where the kept basis stays feasible, one pass through
// the dual simplex alone, and cold solves of the same problems on a fresh
// object. Counters: time per re-solve of each, their ratios to the cold
// solve, and the share of re-solves answered without the simplex.
void BM_ResolveAfterRightHandSides(benchmark::State& state) {
  StageShape shape;
  shape.rows = static_cast<int>(state.range(0));
  shape.flows = static_cast<int>(state.range(1));
  shape.states = std::min(40, shape.rows);
  constexpr int kSteps = 200;
  using clock = std::chrono::steady_clock;
  double kept_seconds = 0.0;
  double simplex_seconds = 0.0;
  double cold_seconds = 0.0;
  long kept_count = 0;
  long resolves = 0;
  long colds = 0;
  for (auto _ : state) {
    if (AAPNE_LPLOSER("") != 0) state.SkipWithError("open failed");
    for (int pass = 0; pass < 2; ++pass) {
      const bool kept = pass == 0;
      set_clp_kept_basis_resolve(kept);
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
        (kept ? kept_seconds : simplex_seconds) += dt;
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
    set_clp_kept_basis_resolve(false);
    LUKK_LPLOSER();
  }
  const double per_resolve = 1e6 / static_cast<double>(std::max(resolves, 1L));
  const double cold_us = 1e6 * cold_seconds / static_cast<double>(std::max(colds, 1L));
  state.counters["rows"] = shape.rows;
  state.counters["kept_us"] = kept_seconds * per_resolve;
  state.counters["simplex_us"] = simplex_seconds * per_resolve;
  state.counters["cold_us"] = cold_us;
  state.counters["kept_to_cold"] = kept_seconds * per_resolve / cold_us;
  state.counters["simplex_to_cold"] = simplex_seconds * per_resolve / cold_us;
  state.counters["share_kept"] = static_cast<double>(kept_count) / static_cast<double>(std::max(resolves, 1L));
}

BENCHMARK(BM_WarmResolveAfterCuts)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(BM_ResolveAfterRightHandSides)->Args({30, 1})->Args({300, 9})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vardolin

BENCHMARK_MAIN();
