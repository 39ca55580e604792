// The mixed-integer layer: mip_solve by branch and bound (Cbc) over one Clp
// LP object per process, which is loaded or updated from the item list like
// the LP layer's objects. Each solve builds the branch-and-bound model on a
// copy of that object, under the node and time limits of "Cbc.env".
#include <CbcModel.hpp>
#include <CoinError.hpp>
#include <CoinPackedMatrix.hpp>
#include <OsiClpSolverInterface.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "lp/bridge/solver_layer.hpp"
#include "lp/coin/coin_layers.hpp"
#include "lp/coin/osi_common.hpp"
#include "lp/files/solver_files.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {

namespace {

// Process-wide state of the layer, owned here; reset_cbc_layer() for tests.
struct CbcLayer {
  std::unique_ptr<OsiClpSolverInterface> lp;
  double infinity = COIN_DBL_MAX;
  bool set_up = false;
  long loads = 0;
  long updates = 0;
  int dumps = 0;
  long solved = 0;
  long limit_stops = 0;
  CbcSettings settings;
  bool cbc_env_pending = true;
  coin::RowBlock block;
  std::vector<int> deleted;
  std::vector<double> lower;
  std::vector<double> upper;
};

CbcLayer& layer() {
  static CbcLayer l;
  return l;
}

void illegal_type_line(int type) {
  std::printf(" Illegal constraint type %d\n", type);
  std::fflush(stdout);
}

void first_load_setup(OsiClpSolverInterface& s) {
  CbcLayer& L = layer();
  if (L.set_up) return;
  L.set_up = true;
  s.messageHandler()->setLogLevel(0);
  s.setIntParam(OsiMaxNumIteration, 100000);
  s.setHintParam(OsiDoPresolveInInitial, true, OsiHintDo);
  s.setHintParam(OsiDoDualInInitial, true, OsiHintDo);
  s.setHintParam(OsiDoPresolveInResolve, false, OsiHintDo);
  s.setHintParam(OsiDoDualInResolve, true, OsiHintDo);
  s.setHintParam(OsiDoCrash, true, OsiHintDo);
  s.setDblParam(OsiPrimalTolerance, 0.01);
  s.setDblParam(OsiDualTolerance, 0.01);
  L.infinity = s.getInfinity();
}

int report_build(const coin::BuildResult& r) {
  if (r.bad_column) {
    std::puts(" Illegal column in a constraint");
    std::fflush(stdout);
  } else {
    illegal_type_line(r.bad_type);
  }
  return kLpError;
}

int load_model(OsiClpSolverInterface& s, const lp_solve_args& a) {
  CbcLayer& L = layer();
  first_load_setup(s);
  ++L.loads;
  const coin::BuildResult r = coin::build_rows(a, 1, *a.nrow, L.infinity, L.block);
  if (r.status != 0) return report_build(r);
  const coin::RowBlock& b = L.block;
  CoinPackedMatrix m(false, *a.ncol, *a.nrow, static_cast<CoinBigIndex>(b.cols.size()), b.values.data(),
                     b.cols.data(), b.starts.data(), b.lengths.data());
  // Every stage problem is minimised; a sense of 0 would make the solver
  // ignore the objective, so the maximise item does not reach it.
  s.setObjSense(1.0);
  s.loadProblem(m, a.col_lower, a.col_upper, a.obj, b.lower.data(), b.upper.data());
  *a.ndelete = 0;
  return 0;
}

int update_model(OsiClpSolverInterface& s, lp_solve_args& a) {
  CbcLayer& L = layer();
  const int nrow = *a.nrow;
  const int ncol = *a.ncol;
  ++L.updates;
  if (*a.ndelete > 0) {
    const int held = nrow - *a.new_rows + *a.ndelete;
    if (held != s.getNumRows()) {
      // The flags would name other rows than the solver holds.
      std::fprintf(stderr, "\n MIP layer: %d rows to delete from, the solver holds %d\n", held, s.getNumRows());
      return kLpError;
    }
    L.deleted.clear();
    for (int i = 1; i <= held; ++i) {
      if (a.delete_flag[i - 1] != 0) L.deleted.push_back(i - 1);
    }
    if (!L.deleted.empty()) s.deleteRows(static_cast<int>(L.deleted.size()), L.deleted.data());
    *a.ndelete = 0;
  }
  if (*a.new_rows > 0) {
    if (*a.new_cols > 0) {
      std::puts("Reimplement !");
      std::fflush(stdout);
      return kLpError;
    }
    const coin::BuildResult r = coin::build_rows(a, nrow - *a.new_rows + 1, nrow, L.infinity, L.block);
    if (r.status != 0) return report_build(r);
    const coin::RowBlock& b = L.block;
    s.addRows(b.nrows, b.starts.data(), b.cols.data(), b.values.data(), b.lower.data(), b.upper.data());
  }
  if (*a.upper_changed) {
    for (int j = 0; j < ncol; ++j) s.setColUpper(j, a.col_upper[j]);
  }
  if (*a.lower_changed) {
    for (int j = 0; j < ncol; ++j) s.setColLower(j, a.col_lower[j]);
  }
  if (*a.obj_changed) {
    for (int j = 0; j < ncol; ++j) s.setObjCoeff(j, a.obj[j]);
  }
  if (*a.nchanged > 0) {
    std::puts("updateMatrix() not implemented ");
    std::fflush(stdout);
    return kLpError;
  }
  if (*a.rows_changed) {
    L.lower.resize(static_cast<std::size_t>(std::max(nrow, 0)));
    L.upper.resize(static_cast<std::size_t>(std::max(nrow, 0)));
    for (int i = 0; i < nrow; ++i) {
      const int t = a.row_type[i];
      const auto u = static_cast<std::size_t>(i);
      if (!coin::row_bounds(t, a.rhs[i], t == 4 ? a.row_range[i] : 0.0, L.infinity, L.lower[u], L.upper[u])) {
        std::fprintf(stderr, "\nUgyldig restriksjonstype %d\n", t);
        return kLpError;
      }
    }
    if (s.getNumRows() == nrow) {
      for (int i = 0; i < nrow; ++i) s.setRowBounds(i, L.lower[static_cast<std::size_t>(i)], L.upper[static_cast<std::size_t>(i)]);
    }
  }
  if (s.getNumRows() != nrow || s.getNumCols() != ncol) {
    std::fprintf(stderr, "\n MIP layer: the solver holds %d rows and %d columns, the problem %d and %d\n",
                 s.getNumRows(), s.getNumCols(), nrow, ncol);
    return kLpError;
  }
  return 0;
}

int optimize(OsiClpSolverInterface& s, lp_solve_args& a, std::span<const int> intmarks) {
  CbcLayer& L = layer();
  const int ncol = *a.ncol;
  const int nrow = *a.nrow;
  for (int j = 0; j < ncol; ++j) {
    if (intmarks[static_cast<std::size_t>(j)] == 1) s.setInteger(j);
  }
  if (*a.dump) {
    ++L.dumps;
    coin::mip_write_named(s, numbered_dump_stem("Cbc_mip_", L.dumps, dump_process_number()), a, false);
  }
  CbcModel model(s);
  if (L.cbc_env_pending) {
    L.settings = read_cbc_env();
    L.cbc_env_pending = false;
  }
  model.setLogLevel(L.settings.log_level);
  model.setMaximumNodes(L.settings.node_limit);
  model.setMaximumSeconds(L.settings.time_limit);
  model.solver()->setHintParam(OsiDoReducePrint, true, OsiHintTry);
  model.solver()->setHintParam(OsiDoScale, false, OsiHintTry);
  bool library_error = false;
  try {
    model.branchAndBound();
  } catch (CoinError& e) {
    e.print();
    library_error = true;
  }
  // Solved only with an integer solution in hand: a search stopped by a
  // limit before its first solution, or broken by a library error, has none.
  const double* best = model.bestSolution();
  if (best == nullptr) {
    if (library_error) std::puts(" The search was broken off by a solver library error ");
    if (model.isProvenDualInfeasible()) std::puts(" Problem dual infeasible ");
    if (model.isAbandoned()) std::puts(" Problem abandoned, numerical difficulties ");
    std::puts(" An error occured while trying to solve the MIP problem ");
    std::fflush(stdout);
    const std::string stem =
        numbered_dump_stem("Cbc_mip_err_", static_cast<int>(L.loads + L.updates), dump_process_number());
    try {
      coin::mip_write_named(s, stem, a, true);
    } catch (CoinError& e) {
      e.print();
    }
    std::printf(" MIP model dumped to file: %s\n", stem.c_str());
    std::fflush(stdout);
    trace_add_warning(0, "MIP solve failed; problem written to " + stem + ".lp and " + stem + ".mps");
    return kLpError;
  }
  ++L.solved;
  if (!model.isProvenOptimal() && (model.isNodeLimitReached() || model.isSecondsLimitReached())) ++L.limit_stops;
  if (L.settings.print_solved == 1) {
    std::printf(" Solved problem %ld\n", L.solved);
    std::fflush(stdout);
  }
  const OsiSolverInterface* ms = model.solver();
  const auto nr = static_cast<std::size_t>(std::min(nrow, ms->getNumRows()));
  const auto nc = static_cast<std::size_t>(std::min(ncol, ms->getNumCols()));
  std::fill_n(a.row_dual, static_cast<std::size_t>(nrow), 0.0);
  std::fill_n(a.reduced_cost, static_cast<std::size_t>(ncol), 0.0);
  std::copy_n(ms->getRowPrice(), nr, a.row_dual);
  std::copy_n(ms->getReducedCost(), nc, a.reduced_cost);
  // The values are the incumbent's; the row activities follow from them.
  std::copy_n(best, static_cast<std::size_t>(ncol), a.x);
  for (int i = 1; i <= nrow; ++i) {
    double act = 0.0;
    for (int p = a.row_start[i - 1]; p < a.row_start[i]; ++p) act += a.nz_value[p - 1] * a.x[a.nz_col[p - 1] - 1];
    a.row_activity[i - 1] = act;
  }
  *a.iterations = model.getIterationCount();
  *a.obj_value = ms->getObjSense() * model.getObjValue();
  for (int j = 0; j < ncol; ++j) {
    if (a.x[j] <= -1e-6 && a.col_lower[j] >= -1e-6) a.x[j] = 0.0;
  }
  return kLpSolved;
}

}  // namespace

int mip_solve(lp_solve_args& a, std::span<const int> intmarks) {
  CbcLayer& L = layer();
  if (static_cast<int>(intmarks.size()) < *a.ncol) {
    std::fputs("\n MIP layer: fewer integer marks than columns\n", stderr);
    return kLpError;
  }
  try {
    if (!L.lp) L.lp = std::make_unique<OsiClpSolverInterface>();
    OsiClpSolverInterface& s = *L.lp;
    const bool load = *a.rebuild != 0 || *a.new_rows >= *a.nrow || (*a.new_cols > 0 && *a.new_rows == 0);
    const int st = load ? load_model(s, a) : update_model(s, a);
    if (st != 0) return st;
    const int so = optimize(s, a, intmarks);
    if (so != 0) return so;
    *a.rebuild = 0;
    *a.new_rows = 0;
    *a.new_cols = 0;
    *a.rows_changed = 0;
    *a.obj_changed = 0;
    *a.upper_changed = 0;
    *a.lower_changed = 0;
    *a.dump = 0;
    return kLpSolved;
  } catch (const std::bad_alloc&) {
    std::fputs("\n MIP layer: out of memory\n", stderr);
  } catch (CoinError& e) {
    e.print();
  }
  std::puts(" An error occured while trying to solve the MIP problem ");
  std::fflush(stdout);
  return kLpError;
}

CbcLayerCounts cbc_layer_counts() {
  const CbcLayer& L = layer();
  return {L.loads, L.updates, L.dumps, L.solved, L.limit_stops};
}

void reset_cbc_layer() {
  CbcLayer& L = layer();
  L.lp.reset();
  L.set_up = false;
  L.loads = 0;
  L.updates = 0;
  L.dumps = 0;
  L.solved = 0;
  L.limit_stops = 0;
  L.settings = CbcSettings{};
  L.cbc_env_pending = true;
}

}  // namespace vardolin
