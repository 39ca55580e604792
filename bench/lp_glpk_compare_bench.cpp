// Cost per call of Clp and of GLPK's dual simplex on the same small stage
// LPs: a cold solve (the problem loaded into a kept solver object and
// solved from the slack basis) and a warm re-solve after one cut row is
// added to the optimum of the stage without cuts.
//
// Clp runs as the Clp layer drives it (through its Osi interface, no
// scaling, the dual simplex keeping its work areas, room in the columns
// for cut rows); GLPK
// runs with its defaults and the dual simplex, presolver off, the problem
// object kept and erased between cold solves. Both get the same LP and the
// same cuts (made from Clp's solution); the setup checks that both reach
// the same optimum of the stage and after every cut (1e-9 relative).
// Counters: microseconds per call of each (mean over the runs and the
// fastest run), simplex iterations per call, and the ratios GLPK to Clp
// and warm to cold. Times are the calling thread's CPU time.
#include <benchmark/benchmark.h>
#include <glpk.h>

#include <ClpFactorization.hpp>
#include <ClpSimplex.hpp>
#include <OsiClpSolverInterface.hpp>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <random>
#include <vector>

#include "lp_stage_gen.hpp"

namespace vardolin::bench {
namespace {

double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// One stage and its cuts, each cut given as a row (0-based columns).
struct Case {
  StageShape shape;
  StageRows stage;
  std::vector<std::vector<int>> cut_cols;
  std::vector<std::vector<double>> cut_vals;
  std::vector<double> cut_rhs;
};

bool close(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(a)); }

// ------------------------------------------------------------------- Clp
struct ClpRun {
  OsiClpSolverInterface s;
  ClpRun() { s.messageHandler()->setLogLevel(0); }

  // The stage, and the first `ncuts` cuts as rows of the loaded problem.
  void load(const Case& c, int ncuts) {
    const StageRows& g = c.stage;
    const int nrow = g.nrow + ncuts;
    std::vector<int> starts(static_cast<std::size_t>(g.ncol) + 1, 0);
    auto count = [&](int col) { ++starts[static_cast<std::size_t>(col) + 1]; };
    for (const int col : g.cols) count(col);
    for (int k = 0; k < ncuts; ++k) {
      for (const int col : c.cut_cols[static_cast<std::size_t>(k)]) count(col);
    }
    for (std::size_t j = 0; j < static_cast<std::size_t>(g.ncol); ++j) starts[j + 1] += starts[j];
    std::vector<int> fill(starts.begin(), starts.end() - 1);
    std::vector<int> index(static_cast<std::size_t>(starts.back()));
    std::vector<double> value(index.size());
    auto put = [&](int row, int col, double v) {
      const auto q = static_cast<std::size_t>(fill[static_cast<std::size_t>(col)]++);
      index[q] = row;
      value[q] = v;
    };
    std::vector<double> lower(static_cast<std::size_t>(nrow));
    std::vector<double> upper(static_cast<std::size_t>(nrow));
    for (int i = 0; i < g.nrow; ++i) {
      const auto u = static_cast<std::size_t>(i);
      for (int p = g.row_start[u]; p < g.row_start[u + 1]; ++p) {
        put(i, g.cols[static_cast<std::size_t>(p)], g.vals[static_cast<std::size_t>(p)]);
      }
      lower[u] = upper[u] = g.rhs[u];
    }
    for (int k = 0; k < ncuts; ++k) {
      const auto u = static_cast<std::size_t>(k);
      for (std::size_t e = 0; e < c.cut_cols[u].size(); ++e) put(g.nrow + k, c.cut_cols[u][e], c.cut_vals[u][e]);
      lower[static_cast<std::size_t>(g.nrow + k)] = c.cut_rhs[u];
      upper[static_cast<std::size_t>(g.nrow + k)] = COIN_DBL_MAX;
    }
    std::vector<double> cu(g.col_upper);
    for (double& v : cu) {
      if (v >= kStageInfinity) v = COIN_DBL_MAX;
    }
    s.loadProblem(g.ncol, nrow, starts.data(), index.data(), value.data(), g.col_lower.data(), cu.data(),
                  g.obj.data(), lower.data(), upper.data());
    ClpSimplex* m = s.getModelPtr();
    m->setLogLevel(0);
    m->scaling(0);
    m->matrix()->setExtraGap(1.0);
  }
  bool solve() {
    s.getModelPtr()->dual(0, 1 | 4);
    s.getModelPtr()->factorization()->setPersistenceFlag(2);
    return s.isProvenOptimal();
  }
  bool add_cut_and_solve(const Case& c, int k) {
    const auto u = static_cast<std::size_t>(k);
    const int starts[2] = {0, static_cast<int>(c.cut_cols[u].size())};
    const double lower = c.cut_rhs[u];
    const double upper = COIN_DBL_MAX;
    s.addRows(1, starts, c.cut_cols[u].data(), c.cut_vals[u].data(), &lower, &upper);
    s.getModelPtr()->dual(0, 1 | 4);
    return s.isProvenOptimal();
  }
  double objective() { return s.getObjValue(); }
  int iterations() { return s.getModelPtr()->numberIterations(); }
};

// ------------------------------------------------------------------ GLPK
struct GlpkRun {
  glp_prob* p = glp_create_prob();
  glp_smcp parm{};
  std::vector<int> ind;
  std::vector<double> val;
  GlpkRun() {
    glp_init_smcp(&parm);
    parm.msg_lev = GLP_MSG_OFF;
    parm.meth = GLP_DUAL;
    parm.presolve = GLP_OFF;
  }
  ~GlpkRun() { glp_delete_prob(p); }
  GlpkRun(const GlpkRun&) = delete;
  GlpkRun& operator=(const GlpkRun&) = delete;

  void set_row(int i, const int* cols, const double* vals, int n) {
    ind.assign(1, 0);
    val.assign(1, 0.0);
    for (int e = 0; e < n; ++e) {
      ind.push_back(cols[e] + 1);
      val.push_back(vals[e]);
    }
    glp_set_mat_row(p, i, n, ind.data(), val.data());
  }
  void load(const Case& c, int ncuts) {
    const StageRows& g = c.stage;
    glp_erase_prob(p);
    glp_set_obj_dir(p, GLP_MIN);
    glp_add_cols(p, g.ncol);
    for (int j = 0; j < g.ncol; ++j) {
      const auto u = static_cast<std::size_t>(j);
      if (g.col_upper[u] >= kStageInfinity) {
        glp_set_col_bnds(p, j + 1, GLP_LO, g.col_lower[u], 0.0);
      } else {
        glp_set_col_bnds(p, j + 1, GLP_DB, g.col_lower[u], g.col_upper[u]);
      }
      glp_set_obj_coef(p, j + 1, g.obj[u]);
    }
    glp_add_rows(p, g.nrow + ncuts);
    for (int i = 0; i < g.nrow; ++i) {
      const auto u = static_cast<std::size_t>(i);
      const int first = g.row_start[u];
      set_row(i + 1, g.cols.data() + first, g.vals.data() + first, g.row_start[u + 1] - first);
      glp_set_row_bnds(p, i + 1, GLP_FX, g.rhs[u], g.rhs[u]);
    }
    for (int k = 0; k < ncuts; ++k) {
      const auto u = static_cast<std::size_t>(k);
      set_row(g.nrow + k + 1, c.cut_cols[u].data(), c.cut_vals[u].data(), static_cast<int>(c.cut_cols[u].size()));
      glp_set_row_bnds(p, g.nrow + k + 1, GLP_LO, c.cut_rhs[u], 0.0);
    }
    glp_std_basis(p);
  }
  bool solve() { return glp_simplex(p, &parm) == 0 && glp_get_status(p) == GLP_OPT; }
  bool add_cut_and_solve(const Case& c, int k) {
    const auto u = static_cast<std::size_t>(k);
    const int row = glp_add_rows(p, 1);  // its auxiliary variable enters the basis
    set_row(row, c.cut_cols[u].data(), c.cut_vals[u].data(), static_cast<int>(c.cut_cols[u].size()));
    glp_set_row_bnds(p, row, GLP_LO, c.cut_rhs[u], 0.0);
    return solve();
  }
  double objective() { return glp_get_obj_val(p); }
};

// The stage and `ncuts` cuts, each violated by Clp's optimum before it;
// false when a solve fails or the two solvers' optima differ.
bool make_case(Case& c, int ncuts) {
  std::mt19937 rng(20261219);
  c.stage = make_stage(c.shape, rng);
  ClpRun clp;
  GlpkRun glpk;
  clp.load(c, 0);
  glpk.load(c, 0);
  if (!clp.solve() || !glpk.solve() || !close(clp.objective(), glpk.objective())) return false;
  std::vector<int> cols;
  std::vector<double> vals;
  for (int k = 0; k < ncuts; ++k) {
    double rhs = 0.0;
    make_violated_cut(c.stage, c.shape.states, clp.s.getColSolution(), rng, cols, vals, rhs);
    c.cut_cols.push_back(cols);
    c.cut_vals.push_back(vals);
    c.cut_rhs.push_back(rhs);
    if (!clp.add_cut_and_solve(c, k) || !glpk.add_cut_and_solve(c, k)) return false;
    if (!close(clp.objective(), glpk.objective())) return false;
  }
  // The last problem solved cold by both.
  ClpRun clp_cold;
  GlpkRun glpk_cold;
  clp_cold.load(c, ncuts);
  glpk_cold.load(c, ncuts);
  return clp_cold.solve() && glpk_cold.solve() && close(clp_cold.objective(), clp.objective()) &&
         close(glpk_cold.objective(), clp.objective());
}

struct Tally {
  double seconds = 0.0;
  double fastest = 1e30;  // fastest run's time per call
  long calls = 0;
  long iterations = 0;
  void add(double run_seconds, int run_calls) {
    seconds += run_seconds;
    fastest = std::min(fastest, run_seconds / run_calls);
    calls += run_calls;
  }
  double mean_us() const { return 1e6 * seconds / static_cast<double>(std::max(calls, 1L)); }
  double fastest_us() const { return 1e6 * fastest; }
};

// Args: balance rows, flows per row, state columns, cuts.
void BM_ClpAgainstGlpk(benchmark::State& state) {
  Case c;
  c.shape.rows = static_cast<int>(state.range(0));
  c.shape.flows = static_cast<int>(state.range(1));
  c.shape.states = static_cast<int>(state.range(2));
  const int ncuts = static_cast<int>(state.range(3));
  if (!make_case(c, ncuts)) {
    state.SkipWithError("Clp and GLPK do not reach the same optimum");
    return;
  }
  ClpRun clp;
  GlpkRun glpk;
  Tally clp_cold, clp_warm, glpk_cold, glpk_warm;
  constexpr int kColdRepeats = 5;
  for (auto _ : state) {
    // Cold: the problem with every cut, from the slack basis.
    double t = 0.0;
    for (int r = 0; r < kColdRepeats; ++r) {
      const double t0 = thread_seconds();
      clp.load(c, ncuts);
      if (!clp.solve()) state.SkipWithError("Clp cold solve failed");
      t += thread_seconds() - t0;
      clp_cold.iterations += clp.iterations();
    }
    clp_cold.add(t, kColdRepeats);
    t = 0.0;
    for (int r = 0; r < kColdRepeats; ++r) {
      const double t0 = thread_seconds();
      glpk.load(c, ncuts);
      if (!glpk.solve()) state.SkipWithError("GLPK cold solve failed");
      t += thread_seconds() - t0;
      glpk_cold.iterations += glp_get_it_cnt(glpk.p);
    }
    glpk_cold.add(t, kColdRepeats);
    // Warm: from the stage's optimum, one cut added per re-solve.
    clp.load(c, 0);
    if (!clp.solve()) state.SkipWithError("Clp stage solve failed");
    t = 0.0;
    for (int k = 0; k < ncuts; ++k) {
      const double t0 = thread_seconds();
      if (!clp.add_cut_and_solve(c, k)) state.SkipWithError("Clp warm re-solve failed");
      t += thread_seconds() - t0;
      clp_warm.iterations += clp.iterations();
    }
    clp_warm.add(t, ncuts);
    glpk.load(c, 0);
    if (!glpk.solve()) state.SkipWithError("GLPK stage solve failed");
    int glpk_count = glp_get_it_cnt(glpk.p);
    t = 0.0;
    for (int k = 0; k < ncuts; ++k) {
      const double t0 = thread_seconds();
      if (!glpk.add_cut_and_solve(c, k)) state.SkipWithError("GLPK warm re-solve failed");
      t += thread_seconds() - t0;
      glpk_warm.iterations += glp_get_it_cnt(glpk.p) - glpk_count;
      glpk_count = glp_get_it_cnt(glpk.p);
    }
    glpk_warm.add(t, ncuts);
    state.SetIterationTime(t);
  }
  state.counters["rows"] = c.stage.nrow + ncuts;
  state.counters["cols"] = c.stage.ncol;
  state.counters["clp_cold_us"] = clp_cold.mean_us();
  state.counters["glpk_cold_us"] = glpk_cold.mean_us();
  state.counters["clp_warm_us"] = clp_warm.mean_us();
  state.counters["glpk_warm_us"] = glpk_warm.mean_us();
  state.counters["glpk_to_clp_cold"] = glpk_cold.mean_us() / clp_cold.mean_us();
  state.counters["glpk_to_clp_warm"] = glpk_warm.mean_us() / clp_warm.mean_us();
  state.counters["clp_warm_to_cold"] = clp_warm.mean_us() / clp_cold.mean_us();
  state.counters["glpk_warm_to_cold"] = glpk_warm.mean_us() / glpk_cold.mean_us();
  // The fastest run of each: less disturbed by other work on the machine.
  state.counters["clp_cold_us_fastest"] = clp_cold.fastest_us();
  state.counters["glpk_cold_us_fastest"] = glpk_cold.fastest_us();
  state.counters["clp_warm_us_fastest"] = clp_warm.fastest_us();
  state.counters["glpk_warm_us_fastest"] = glpk_warm.fastest_us();
  const auto per_call = [](const Tally& x) {
    return static_cast<double>(x.iterations) / static_cast<double>(std::max(x.calls, 1L));
  };
  state.counters["clp_cold_iter"] = per_call(clp_cold);
  state.counters["glpk_cold_iter"] = per_call(glpk_cold);
  state.counters["clp_warm_iter"] = per_call(clp_warm);
  state.counters["glpk_warm_iter"] = per_call(glpk_warm);
}

// The stage sizes of the data sets (about 10 to 50 rows), and the larger
// stage of the warm re-solve benchmark.
BENCHMARK(BM_ClpAgainstGlpk)
    ->Args({12, 2, 8, 10})
    ->Args({33, 1, 12, 10})
    ->Args({49, 1, 20, 10})
    ->Args({300, 9, 40, 50})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);

}  // namespace
}  // namespace vardolin::bench

BENCHMARK_MAIN();
