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
  // A failed solve can leave part of the recorded changes applied while the
  // record still asks for all of them: the next solve loads in full.
  bool needs_load = false;
  coin::RowBlock block;
  std::vector<int> deleted;
  std::vector<double> lower;
  std::vector<double> upper;
  std::vector<double> col_lower;  // column bounds as the library is handed them
  std::vector<double> col_upper;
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
  // The primal and dual tolerances stay at the library's defaults, those
  // the LP layer solves with: looser ones let a week with several balance
  // steps break its reservoir bounds by what they allow.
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
  coin::library_column_bounds(a, L.infinity, L.col_lower, L.col_upper);
  s.loadProblem(m, L.col_lower.data(), L.col_upper.data(), a.obj, b.lower.data(), b.upper.data());
  // The record's deletions and changed coefficients are part of the loaded
  // problem; left standing they would be applied again at the next update.
  *a.ndelete = 0;
  *a.nchanged = 0;
  return 0;
}

int update_model(OsiClpSolverInterface& s, lp_solve_args& a) {
  CbcLayer& L = layer();
  ++L.updates;
  if (const int st = coin::delete_flagged_rows(s, a, L.deleted, "MIP layer"); st != 0) return st;
  if (*a.new_rows > 0) {
    if (*a.new_cols > 0) {
      std::puts("Reimplement !");
      std::fflush(stdout);
      return kLpError;
    }
    const coin::BuildResult r = coin::add_new_rows(s, a, L.infinity, L.block);
    if (r.status != 0) return report_build(r);
  }
  coin::apply_column_changes(s, a, L.infinity);
  if (*a.nchanged > 0) {
    std::puts("updateMatrix() not implemented ");
    std::fflush(stdout);
    return kLpError;
  }
  if (*a.rows_changed) {
    if (const int st = coin::set_every_row_bound(s, a, L.infinity, L.lower, L.upper); st != 0) return st;
  }
  return coin::check_shape(s, a, "MIP layer");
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
  coin::clear_small_negatives(a.x, a.col_lower, ncol);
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
    const bool load =
        L.needs_load || *a.rebuild != 0 || *a.new_rows >= *a.nrow || (*a.new_cols > 0 && *a.new_rows == 0);
    L.needs_load = true;  // until the solve has succeeded
    const int st = load ? load_model(s, a) : update_model(s, a);
    if (st != 0) return st;
    const int so = optimize(s, a, intmarks);
    if (so != 0) return so;
    L.needs_load = false;
    coin::consume_requests(a);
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
  L.needs_load = false;
}

}  // namespace vardolin
