// The COIN-OR LP layer: lp_solver_open, lp_solve and lp_solver_close over
// Clp through its Osi interface. One solver object per problem index keeps
// its problem and basis between solves, so a re-solve after new cut rows or
// new right-hand sides starts from the last basis.
#include <ClpDualRowPivot.hpp>
#include <ClpFactorization.hpp>
#include <ClpPrimalColumnPivot.hpp>
#include <ClpSimplex.hpp>
#include <CoinError.hpp>
#include <CoinIndexedVector.hpp>
#include <CoinPackedMatrix.hpp>
#include <OsiClpSolverInterface.hpp>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "lp/bridge/solver_layer.hpp"
#include "lp/bridge/tie_rule.hpp"
#include "lp/coin/coin_layers.hpp"
#include "lp/coin/dense_dual.hpp"
#include "lp/coin/osi_common.hpp"
#include "lp/files/solver_files.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {

namespace {

constexpr int kMaxIterations = 10000000;
// Start options of the dual simplex on the model: keep the work areas and
// the factorization after the solve (1) and, at the next solve, rebuild only
// what the model's change marks say has changed (4). Together with the kept
// basis this makes a re-solve after a few new rows cost a few iterations and
// no set-up from scratch.
constexpr int kStartFinish = 1 | 4;
// The factorization's array persistence: its work areas stay allocated
// between solves and grow (with some room to spare) only when a larger
// problem needs more. Without it every re-solve after a cut frees the
// factorization's areas and allocates them anew (and touches fresh pages);
// the factorization itself, and so every result, is the same.
constexpr int kKeepFactorAreas = 2;
// Room kept in each column of the loaded matrix, as a share of its length,
// once rows are added: cut rows then go into that room instead of every
// addition copying the whole matrix into new storage.
constexpr double kColumnRoom = 1.0;
// Rows from which the dense dual simplex passes boxed variables in the
// ratio test of its re-solves too.
constexpr int kFlipRows = 48;
// Room after each column of a held problem, in entries, beyond its own
// entries when it is taken; a full column doubles its room.
constexpr int kHeldRoom = 4;
// The tie rule (lp/bridge/tie_rule.hpp): the problem each solver object
// holds has its costs and row bounds moved by small amounts keyed by what
// identifies each column and row in every run; the answer reported is the
// record's problem's at the moved problem's optimal basis.
// The seed of the library's random numbers at every solve under the tie
// rule, so that its choices depend on that solve alone.
constexpr int kTieSeed = 1234567;

// The problem of a solver object as the layer holds it while the
// library's model lags behind: the columns (each with room after its
// entries, so that appended rows go in place), the bounds of columns and
// rows as the library is handed them, and the costs. The small-problem
// dual simplex reads it instead of the library's arrays.
struct HeldProblem {
  int nrow = 0;
  int ncol = 0;
  std::vector<int> start;
  std::vector<int> length;
  std::vector<int> room;  // entries column j may hold from start[j]
  std::vector<int> index;
  std::vector<double> value;
  std::vector<double> col_lower;
  std::vector<double> col_upper;
  std::vector<double> row_lower;
  std::vector<double> row_upper;
  std::vector<double> cost;

  coin::DenseDualProblem view() const {
    coin::DenseDualProblem p;
    p.nrow = nrow;
    p.ncol = ncol;
    p.start = start.data();
    p.length = length.data();
    p.index = index.data();
    p.value = value.data();
    p.col_lower = col_lower.data();
    p.col_upper = col_upper.data();
    p.row_lower = row_lower.data();
    p.row_upper = row_upper.data();
    p.cost = cost.data();
    return p;
  }
};

// The last answer of the small-problem dual simplex, kept for the
// library's model until it is brought up to date (the solver's own copy
// goes with its next solve, also with one it refuses).
struct HeldAnswer {
  int rows = 0;
  std::vector<coin::DualState> states;  // columns, then rows
  std::vector<double> values;           // columns, then row activities
  std::vector<double> row_duals;
  std::vector<double> reduced_costs;    // columns
  double objective = 0.0;
  int pivots = 0;
};

// A solver object and whether it may be out of step with its record: a
// failed solve can leave part of the recorded changes applied while the
// record still asks for all of them, so the next solve of that key loads
// the record in full instead of applying a change twice.
// `factored` says that the object's last solve was the dual simplex on the
// model, ended optimal, and kept its factorization of the final basis; only
// then may a re-solve be answered from that factorization.
// `dense` holds the object's last optimal basis with its inverse when the
// small-problem dual simplex solved it last; it is dropped whenever the
// library's simplex or a load moves the basis.
// While `ahead`, the record's problem is `problem` and the library's model
// lags behind it: it holds the first `model_rows` rows, row bounds (and
// column bounds) that may be older, and no longer the answer of the last
// solve when `answer_due`. bring_up_to_date() makes it whole before the
// library solves or its model is read.
struct SolverSlot {
  std::unique_ptr<OsiClpSolverInterface> solver;
  bool needs_load = false;
  bool factored = false;
  coin::DenseDual dense;
  bool ahead = false;
  HeldProblem problem;
  int model_rows = 0;
  bool row_bounds_due = false;
  bool col_lower_due = false;
  bool col_upper_due = false;
  bool answer_due = false;
  HeldAnswer answer;
  // The object holds the problem moved by the tie rule (its state when the
  // problem was loaded); per record row the signed unit of its move, and
  // the moved costs as the library was handed them.
  bool shifted = false;
  std::vector<double> row_unit;
  std::vector<double> cost;
};

static_assert(std::is_same_v<CoinBigIndex, int>, "the small-problem dual simplex reads int column starts");

// The optimal basis of the last solve of a load of one problem level, for
// later loads of the same problem: the statuses of the columns, then of the
// rows, in the library's codes (one byte per variable).
struct KeptBasis {
  int level = 0;
  int nrow = 0;
  int ncol = 0;
  std::vector<unsigned char> status;
};

// Process-wide state of the layer, owned here; reset_clp_layer() for tests.
struct ClpLayer {
  std::map<int, SolverSlot> solvers;
  OsiClpSolverInterface* current = nullptr;
  double infinity = COIN_DBL_MAX;
  bool set_up = false;  // the first-load settings have been made since open
  long loads = 0;
  long updates = 0;
  long kept = 0;
  long dense = 0;
  long dense_loads = 0;
  long warm_loads = 0;
  int dumps = 0;
  // The kept bases by problem group, each group's by level. A load of a
  // group starts from the basis of its level, or of the nearest level the
  // group holds; the bases come from this process's own solves of the
  // current SDDP pass only (lp_solver_new_pass forgets them), so a run that
  // hands out its solves in a fixed order repeats exactly, and so does a
  // pass started in a fresh process.
  std::map<int, std::vector<KeptBasis>> bases;
  bool warm_load = true;
  // The dense dual simplex passes boxed variables in its ratio test.
  bool bound_flips = true;
  // A re-solve after right-hand-side and bound changes only is answered
  // from the kept factorization when the kept basis stays feasible. The
  // dual simplex would end at that same basis without a pivot; the answer
  // differs from its one only in the last digits (the simplex factorizes
  // afresh), which on degenerate stage LPs can steer later cut choices to
  // another of several equal optima.
  bool keep_factor_resolve = true;
  // Small problems go to the small-problem dual simplex: loads of up to
  // DenseDual::kMaxColdRows rows from the slack basis, re-solves of up to
  // DenseDual::kMaxRows rows after right-hand-side, bound and new-row
  // changes from the last optimal basis. It hands anything it cannot
  // finish to the library's simplex.
  bool dense_resolve = true;
  // The tie rule: ties among equal optima are decided by the
  // moved problem, not by the start basis or the order of rows.
  bool tie_rule = true;
  std::vector<coin::DualState> states;
  coin::RowBlock block;
  // The loaded problem's matrix by columns.
  std::vector<CoinBigIndex> col_start;
  std::vector<CoinBigIndex> col_fill;
  std::vector<int> col_index;
  std::vector<double> col_value;
  // Work of the re-solve from the kept factorization.
  CoinIndexedVector region;
  CoinIndexedVector work;
  std::vector<double> values;  // columns, then row activities
  std::vector<int> deleted;
  std::vector<double> lower;
  std::vector<double> upper;
  // The moved row bounds, kept while the record's problem is solved.
  std::vector<double> moved_lower;
  std::vector<double> moved_upper;
  long record_solves = 0;  // answers the record's problem needed a simplex for
  // The last solve of a moved problem ended without an optimum; while
  // `unmoved`, loads keep the record's own problem.
  bool moved_failed = false;
  bool unmoved = false;
  // The loaded problem's column bounds as the library is handed them.
  std::vector<double> col_lower;
  std::vector<double> col_upper;
};

ClpLayer& layer() {
  static ClpLayer l;
  return l;
}

// The tie rule's unit of row t of the block: from its columns and
// coefficients alone, in any order of its entries.
double row_unit(const coin::RowBlock& b, int t) {
  const auto ut = static_cast<std::size_t>(t);
  std::uint64_t sum = 0;
  for (int p = b.starts[ut]; p < b.starts[ut] + b.lengths[ut]; ++p) {
    const auto up = static_cast<std::size_t>(p);
    sum += tie_rule::entry_key(b.cols[up], b.values[up]);
  }
  return tie_rule::row_unit(sum, b.lengths[ut]);
}

// The units of the block's rows appended to `units`.
void append_row_units(std::vector<double>& units, const coin::RowBlock& b) {
  for (int t = 0; t < b.nrows; ++t) units.push_back(row_unit(b, t));
}

// Row bounds moved by the tie rule: each finite bound moved outwards by
// the row's amount (an equality row becomes a range that narrow), which
// never takes a feasible problem's last feasible point away.
void shift_row_bounds(const double* unit, int n, double* lower, double* upper) {
  for (int i = 0; i < n; ++i) tie_rule::move_row_bounds(unit[i], coin::kNoBound, lower[i], upper[i]);
}

// The record's costs moved by the tie rule into the slot's cost array.
void shift_costs(SolverSlot& slot, const lp_solve_args& a) {
  const auto nc = static_cast<std::size_t>(*a.ncol);
  if (slot.cost.size() < nc) slot.cost.resize(nc);
  for (int j = 0; j < *a.ncol; ++j) slot.cost[static_cast<std::size_t>(j)] = tie_rule::moved_cost(a.obj[j], j);
}

void invalid_type_message(int type) { std::fprintf(stderr, "\nUgyldig restriksjonstype %d\n", type); }

void build_failure_message(const coin::BuildResult& r) {
  if (r.bad_column) {
    std::fputs("\n LP layer: a coefficient names a column outside the problem\n", stderr);
  } else {
    invalid_type_message(r.bad_type);
  }
}

// Settings made at the first load since the solver was opened.
void first_load_setup(OsiClpSolverInterface& s, int banner) {
  ClpLayer& L = layer();
  if (L.set_up) return;
  L.set_up = true;
  s.messageHandler()->setLogLevel(0);
  s.setIntParam(OsiMaxNumIteration, kMaxIterations);
  s.setHintParam(OsiDoPresolveInInitial, true, OsiHintDo);
  s.setHintParam(OsiDoPresolveInResolve, false, OsiHintTry);
  s.setHintParam(OsiDoDualInResolve, true, OsiHintTry);
  s.setHintParam(OsiDoCrash, true, OsiHintTry);
  s.setHintParam(OsiDoScale, false, OsiHintTry);
  L.infinity = s.getInfinity();
  if (banner == 1) {
    std::string name;
    s.getStrParam(OsiSolverName, name);
    std::printf("\n LP solver: %s\n %s can be downloaded at https://github.com/coin-or/Clp \n\n\n",
                name.c_str(), name.c_str());
    std::fflush(stdout);
  }
}

// Drops the weights the model's primal and dual pricing hold; the next
// simplex sizes them for the problem it solves.
void fresh_pricing(ClpSimplex& m) {
  if (ClpPrimalColumnPivot* p = m.primalColumnPivot(); p != nullptr) p->clearArrays();
  if (ClpDualRowPivot* d = m.dualRowPivot(); d != nullptr) d->clearArrays();
}

int load_problem(SolverSlot& slot, OsiClpSolverInterface& s, const lp_solve_args& a) {
  ClpLayer& L = layer();
  const int nrow = *a.nrow;
  const int ncol = *a.ncol;
  const coin::BuildResult r = coin::build_rows(a, 1, nrow, L.infinity, L.block);
  if (r.status != 0) {
    build_failure_message(r);
    return r.status;
  }
  slot.shifted = L.tie_rule && !L.unmoved;
  slot.row_unit.clear();
  if (slot.shifted) {
    append_row_units(slot.row_unit, L.block);
    shift_row_bounds(slot.row_unit.data(), nrow, L.block.lower.data(), L.block.upper.data());
    shift_costs(slot, a);
  }
  // The rows turned into columns here, into arrays kept between loads,
  // rows in rising order within each column (as the library's own turning
  // orders them), and handed over in one load that copies them once.
  const coin::RowBlock& b = L.block;
  const auto nc = static_cast<std::size_t>(ncol);
  L.col_start.assign(nc + 1, 0);
  for (const int c : b.cols) ++L.col_start[static_cast<std::size_t>(c) + 1];
  for (std::size_t j = 0; j < nc; ++j) L.col_start[j + 1] += L.col_start[j];
  L.col_fill.assign(L.col_start.begin(), L.col_start.end() - 1);
  L.col_index.resize(b.cols.size());
  L.col_value.resize(b.cols.size());
  for (int i = 0; i < b.nrows; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    for (int p = b.starts[ui]; p < b.starts[ui] + b.lengths[ui]; ++p) {
      const auto up = static_cast<std::size_t>(p);
      const auto q = static_cast<std::size_t>(L.col_fill[static_cast<std::size_t>(b.cols[up])]++);
      L.col_index[q] = i;
      L.col_value[q] = b.values[up];
    }
  }
  coin::library_column_bounds(a, L.infinity, L.col_lower, L.col_upper);
  s.setObjSense(1.0);
  s.loadProblem(ncol, nrow, L.col_start.data(), L.col_index.data(), L.col_value.data(), L.col_lower.data(),
                L.col_upper.data(), slot.shifted ? slot.cost.data() : a.obj, b.lower.data(), b.upper.data());
  s.getModelPtr()->matrix()->setExtraGap(kColumnRoom);
  return 0;
}

// Incremental steps; `type` tells how the first solve attempt treats errors.
int update_problem(SolverSlot& slot, OsiClpSolverInterface& s, lp_solve_args& a, int& type) {
  ClpLayer& L = layer();
  const int nrow = *a.nrow;
  const int ncol = *a.ncol;
  type = 0;
  if (*a.ndelete > 0) {
    L.deleted.clear();
    if (const int st = coin::delete_flagged_rows(s, a, L.deleted, "LP layer"); st != 0) return st;
    if (slot.shifted) {
      // The units of the rows kept, in their order (the deleted rows rise).
      std::size_t kept = 0;
      std::size_t next = 0;
      for (std::size_t i = 0; i < slot.row_unit.size(); ++i) {
        if (next < L.deleted.size() && static_cast<std::size_t>(L.deleted[next]) == i) {
          ++next;
          continue;
        }
        slot.row_unit[kept++] = slot.row_unit[i];
      }
      slot.row_unit.resize(kept);
    }
    type = 1;
  }
  if (*a.new_rows > 0) {
    coin::RowBlock& b = L.block;
    const coin::BuildResult r = coin::build_rows(a, *a.nrow - *a.new_rows + 1, *a.nrow, L.infinity, b);
    if (r.status != 0) {
      build_failure_message(r);
      return r.status;
    }
    if (slot.shifted) {
      const std::size_t first = slot.row_unit.size();
      append_row_units(slot.row_unit, b);
      shift_row_bounds(slot.row_unit.data() + first, b.nrows, b.lower.data(), b.upper.data());
    }
    s.addRows(b.nrows, b.starts.data(), b.cols.data(), b.values.data(), b.lower.data(), b.upper.data());
    type = 2;
  }
  coin::apply_column_changes(s, a, L.infinity);
  if (*a.obj_changed && slot.shifted) {
    shift_costs(slot, a);
    for (int j = 0; j < ncol; ++j) s.setObjCoeff(j, slot.cost[static_cast<std::size_t>(j)]);
  }
  if (*a.upper_changed || *a.lower_changed) type = 2;
  if (*a.obj_changed) type = 1;
  if (*a.nchanged > 0) {
    for (int k = 0; k < *a.nchanged; ++k) {
      const int p = a.changed_list[k];
      const int row = p >= 1 && p <= *a.nz ? a.nz_row[p - 1] : 0;
      const int col = p >= 1 && p <= *a.nz ? a.nz_col[p - 1] : 0;
      if (row < 1 || row > nrow || col < 1 || col > ncol) {
        std::fprintf(stderr, "\n LP layer: changed coefficient %d lies outside the problem\n", p);
        return kLpError;
      }
      s.modifyCoefficient(row - 1, col - 1, a.nz_value[p - 1]);
    }
    type = 1;
  }
  if (*a.rows_changed) {
    if (!slot.shifted) {
      if (const int st = coin::set_every_row_bound(s, a, L.infinity, L.lower, L.upper); st != 0) return st;
    } else {
      const auto n = static_cast<std::size_t>(std::max(nrow, 0));
      if (L.lower.size() < n) L.lower.resize(n);
      if (L.upper.size() < n) L.upper.resize(n);
      if (const int st = coin::every_row_bound(a, L.infinity, L.lower.data(), L.upper.data()); st != 0) return st;
      if (s.getNumRows() == nrow && slot.row_unit.size() == n) {
        shift_row_bounds(slot.row_unit.data(), nrow, L.lower.data(), L.upper.data());
        for (int i = 0; i < nrow; ++i) s.setRowBounds(i, L.lower[static_cast<std::size_t>(i)], L.upper[static_cast<std::size_t>(i)]);
      }
    }
    type = 2;
  }
  return 0;
}

// Runs one solve attempt; returns the attempt's result (1 = ran, 4 = error,
// 5 = "CoinIndexedVector" error).
template <class Solve>
int attempt(Solve&& solve, bool classify) {
  try {
    solve();
  } catch (CoinError& e) {
    if (classify && e.className() == "CoinIndexedVector") return kLpIndexedVectorError;
    e.print();
    return kLpError;
  }
  return 1;
}

// The record's row bounds (not moved by the tie rule) into the layer's
// lower and upper arrays; false on a row type the solve would have refused.
bool record_row_bounds(const lp_solve_args& a) {
  ClpLayer& L = layer();
  const auto n = static_cast<std::size_t>(std::max(*a.nrow, 0));
  if (L.lower.size() < n) L.lower.resize(n);
  if (L.upper.size() < n) L.upper.resize(n);
  return coin::every_row_bound(a, L.infinity, L.lower.data(), L.upper.data()) == 0;
}

// Writes the problem as lp_write_named does, the record's own costs and
// row bounds in place of those the tie rule moved (`shifted`): they are put
// into the model for the writing and back afterwards.
void write_problem(OsiClpSolverInterface& s, const std::string& stem, const lp_solve_args& a, bool shifted) {
  ClpLayer& L = layer();
  const int nrow = s.getNumRows();
  const int ncol = s.getNumCols();
  if (!shifted || nrow != *a.nrow || ncol != *a.ncol) {
    coin::lp_write_named(s, stem, a);
    return;
  }
  const auto nr = static_cast<std::size_t>(nrow);
  const auto nc = static_cast<std::size_t>(ncol);
  std::vector<double> cost(s.getObjCoefficients(), s.getObjCoefficients() + nc);
  std::vector<double> lower(s.getRowLower(), s.getRowLower() + nr);
  std::vector<double> upper(s.getRowUpper(), s.getRowUpper() + nr);
  if (!record_row_bounds(a)) {
    coin::lp_write_named(s, stem, a);
    return;
  }
  for (int j = 0; j < ncol; ++j) s.setObjCoeff(j, a.obj[j]);
  for (int i = 0; i < nrow; ++i) s.setRowBounds(i, L.lower[static_cast<std::size_t>(i)], L.upper[static_cast<std::size_t>(i)]);
  try {
    coin::lp_write_named(s, stem, a);
  } catch (...) {
    for (int j = 0; j < ncol; ++j) s.setObjCoeff(j, cost[static_cast<std::size_t>(j)]);
    for (int i = 0; i < nrow; ++i) s.setRowBounds(i, lower[static_cast<std::size_t>(i)], upper[static_cast<std::size_t>(i)]);
    throw;
  }
  for (int j = 0; j < ncol; ++j) s.setObjCoeff(j, cost[static_cast<std::size_t>(j)]);
  for (int i = 0; i < nrow; ++i) s.setRowBounds(i, lower[static_cast<std::size_t>(i)], upper[static_cast<std::size_t>(i)]);
}

int optimize(OsiClpSolverInterface& s, lp_solve_args& a, int type, bool shifted, bool& by_dual) {
  ClpLayer& L = layer();
  by_dual = false;
  if (*a.dump) {
    ++L.dumps;
    write_problem(s, lp_dump_stem(a.name_parts, *a.nname_parts, L.dumps, dump_process_number()), a, shifted);
  }
  ClpSimplex* m = s.getModelPtr();
  m->setLogLevel(0);
  m->setMaximumIterations(kMaxIterations);
  m->scaling(0);

  if (shifted) m->setRandomSeed(kTieSeed);
  int result = attempt([m] { m->dual(0, kStartFinish); }, type != 1);
  int status = kLpError;
  bool optimal = s.isProvenOptimal();
  by_dual = optimal && result == 1;
  if (!optimal) {
    // The library's own start copies the model's pricing, whose weights
    // may still be sized for an earlier shape of the problem (a dual
    // simplex that gave up at once never resized them): it starts from
    // fresh pricing instead.
    fresh_pricing(*m);
    if (type == 2) {
      s.setHintParam(OsiDoScale, false, OsiHintTry);
      s.setHintParam(OsiDoReducePrint, true, OsiHintTry);
      const int r2 = attempt([&s] { s.initialSolve(); }, true);
      if (r2 != 1) result = r2;
    } else {
      s.setIntParam(OsiMaxNumIteration, kMaxIterations);
      s.setHintParam(OsiDoScale, false, OsiHintTry);
      const int r2 = attempt([&s] { s.initialSolve(); }, false);
      if (r2 != 1) result = r2;
    }
    s.setIntParam(OsiMaxNumIteration, kMaxIterations);
    optimal = s.isProvenOptimal();
    if (optimal) s.setHintParam(OsiDoReducePrint, true, OsiHintTry);
  }
  if (optimal) {
    status = kLpSolved;
  } else if (shifted) {
    // The moved problem failed (a ray of equal optima becomes unbounded
    // under moved costs): the caller solves the record's own problem, which
    // says what it says.
    layer().moved_failed = true;
    return kLpError;
  } else {
    status = result == kLpIndexedVectorError ? kLpIndexedVectorError : kLpError;
    if (s.isProvenPrimalInfeasible()) {
      std::printf("\nProblem primal infeasible\n");
      status = kLpInfeasible;
    } else if (s.isProvenDualInfeasible()) {
      std::printf("\nProblem dual infeasible\n");
      status = kLpInfeasible;
    } else if (s.isPrimalObjectiveLimitReached()) {
      std::printf("\n Problem primal unbounded\n");
      status = kLpUnbounded;
    } else if (s.isDualObjectiveLimitReached()) {
      std::printf("\nProblem dual unbounded\n");
      status = kLpUnbounded;
    } else if (s.isIterationLimitReached()) {
      std::printf("\n Problem iteration limit %d reached\n", kMaxIterations);
      status = kLpUnbounded;
    } else if (s.isAbandoned() && result != kLpIndexedVectorError) {
      std::printf("\n Problem abandoned, numerical difficulties.\n");
      status = kLpError;
    }
  }
  if (status == kLpSolved) {
    if (s.getNumRows() != *a.nrow || s.getNumCols() != *a.ncol) {
      std::fputs("\n LP layer: solution sizes differ from the problem\n", stderr);
      return kLpError;
    }
    const auto nr = static_cast<std::size_t>(*a.nrow);
    const auto nc = static_cast<std::size_t>(*a.ncol);
    std::copy_n(s.getRowPrice(), nr, a.row_dual);
    std::copy_n(s.getRowActivity(), nr, a.row_activity);
    std::copy_n(s.getColSolution(), nc, a.x);
    std::copy_n(s.getReducedCost(), nc, a.reduced_cost);
    *a.iterations = s.getIterationCount();
    *a.obj_value = s.getObjValue();
    return kLpSolved;
  }
  if (result == kLpIndexedVectorError) {
    std::fflush(stdout);
    return status;
  }
  // A failure the stage solve must handle: dump the problem and hand the
  // status back (the process goes on; the caller retries or ends the run).
  std::printf("\nAn error occured while trying to solve the problem\n");
  std::fflush(stdout);
  const std::string stem =
      numbered_dump_stem("coin_model_", static_cast<int>(L.loads + L.updates), dump_process_number());
  try {
    write_problem(s, stem, a, shifted);
  } catch (CoinError& e) {
    e.print();
  }
  trace_add_warning(0, "LP solve failed with status " + std::to_string(status) + "; problem written to " + stem +
                           ".lp");
  return status;
}

// Value of a nonbasic variable of status `st` under bounds lo..up; false
// when the status cannot stand with these bounds (the simplex decides then).
bool nonbasic_value(ClpSimplex::Status st, double lo, double up, double old, double& v) {
  constexpr double kInfinite = coin::kNoBound;
  switch (st) {
    case ClpSimplex::atLowerBound:
      v = lo;
      return lo > -kInfinite;
    case ClpSimplex::atUpperBound:
      v = up;
      return up < kInfinite;
    case ClpSimplex::isFixed:
      v = lo;
      return lo == up;
    case ClpSimplex::isFree:
      v = old;
      return lo <= -kInfinite && up >= kInfinite;
    default:
      return false;
  }
}

// A re-solve after changes of right-hand sides and bounds only: the
// matrix, the costs and so the duals of the kept basis are those of the
// last solve, and the basis stays optimal when its primal values under the
// new bounds are feasible. They come from the factorization the last solve
// kept (one forward solve with the nonbasic variables at their new bounds),
// and the result is written as the dual simplex would have written it with
// no pivot: the primal values, the kept duals and reduced costs, the
// objective and 0 iterations. false (nothing written) when the basis is not
// feasible under the new bounds, a status does not fit them or the values
// do not satisfy the rows; the caller then re-solves with the simplex.
bool kept_basis_resolve(OsiClpSolverInterface& s, lp_solve_args& a) {
  ClpLayer& L = layer();
  ClpSimplex* m = s.getModelPtr();
  const int nrow = m->numberRows();
  const int ncol = m->numberColumns();
  ClpFactorization* f = m->factorization();
  const int* piv = m->pivotVariable();
  if (nrow != *a.nrow || ncol != *a.ncol || nrow == 0 || f == nullptr || piv == nullptr ||
      f->numberRows() != nrow || f->status() != 0)
    return false;
  const auto n = static_cast<std::size_t>(nrow) + static_cast<std::size_t>(ncol);
  if (L.values.size() < n + static_cast<std::size_t>(nrow)) L.values.resize(n + static_cast<std::size_t>(nrow));
  if (L.region.capacity() < nrow + 1) L.region.reserve(nrow + 1);
  if (L.work.capacity() < nrow + 1) L.work.reserve(nrow + 1);
  double* v = L.values.data();
  double* act = v + n;  // A x for the check of the rows
  const double* cl = m->columnLower();
  const double* cu = m->columnUpper();
  const double* rl = m->rowLower();
  const double* ru = m->rowUpper();
  const double* xold = m->primalColumnSolution();
  const double* rold = m->primalRowSolution();
  int basic = 0;
  for (int j = 0; j < ncol; ++j) {
    const ClpSimplex::Status st = m->getColumnStatus(j);
    if (st == ClpSimplex::basic) {
      v[j] = 0.0;
      ++basic;
    } else if (!nonbasic_value(st, cl[j], cu[j], xold[j], v[j])) {
      return false;
    }
  }
  for (int i = 0; i < nrow; ++i) {
    const ClpSimplex::Status st = m->getRowStatus(i);
    if (st == ClpSimplex::basic) {
      v[ncol + i] = 0.0;
      ++basic;
    } else if (!nonbasic_value(st, rl[i], ru[i], rold[i], v[ncol + i])) {
      return false;
    }
  }
  if (basic != nrow) return false;
  // The rows read A x - r = 0 with r the row activities, so the basic
  // variables solve B v_B = r_N - A x_N.
  L.region.clear();
  double* rhs = L.region.denseVector();
  int* index = L.region.getIndices();
  m->clpMatrix()->times(-1.0, v, rhs);
  int nz = 0;
  for (int i = 0; i < nrow; ++i) {
    if (m->getRowStatus(i) != ClpSimplex::basic) rhs[i] += v[ncol + i];
    if (rhs[i] != 0.0) {
      index[nz++] = i;
    }
  }
  L.region.setNumElements(nz);
  f->updateColumn(&L.work, &L.region);
  const double* out = L.region.denseVector();
  bool fits = true;
  for (int k = 0; k < nrow; ++k) {
    const int q = piv[k];
    if (q < 0 || q >= ncol + nrow || m->getStatus(q) != ClpSimplex::basic) {
      fits = false;
      break;
    }
    v[q] = out[k];
  }
  L.region.clear();
  if (!fits) return false;
  // Feasible within the tolerance the dual simplex applies, and every row
  // satisfied by the values found.
  const double tol = m->primalTolerance();
  for (int k = 0; k < nrow; ++k) {
    const int q = piv[k];
    const double lo = q < ncol ? cl[q] : rl[q - ncol];
    const double up = q < ncol ? cu[q] : ru[q - ncol];
    if (!(v[q] >= lo - tol && v[q] <= up + tol)) return false;
  }
  std::fill_n(act, nrow, 0.0);
  m->clpMatrix()->times(1.0, v, act);
  // Each row's A x within its bounds by the primal tolerance, as the
  // dense dual tests its answers.
  for (int i = 0; i < nrow; ++i) {
    if (!(std::fabs(act[i] - v[ncol + i]) <= 1e-9 * (1.0 + std::fabs(act[i])))) return false;
    if (!(act[i] >= rl[i] - tol && act[i] <= ru[i] + tol)) return false;
  }
  const double* c = m->objective();
  double obj = 0.0;
  for (int j = 0; j < ncol; ++j) obj += c[j] * v[j];
  std::copy_n(v, ncol, m->primalColumnSolution());
  std::copy_n(v + ncol, nrow, m->primalRowSolution());
  m->setObjectiveValue(obj);
  m->setNumberIterations(0);
  const auto nr = static_cast<std::size_t>(nrow);
  const auto nc = static_cast<std::size_t>(ncol);
  std::copy_n(m->dualRowSolution(), nr, a.row_dual);
  std::copy_n(v + ncol, nr, a.row_activity);
  std::copy_n(v, nc, a.x);
  std::copy_n(m->dualColumnSolution(), nc, a.reduced_cost);
  *a.iterations = 0;
  *a.obj_value = s.getObjValue();
  return true;
}

coin::DenseDualProblem dense_view(const ClpSimplex& m) {
  const CoinPackedMatrix* a = m.matrix();
  coin::DenseDualProblem p;
  p.nrow = m.numberRows();
  p.ncol = m.numberColumns();
  p.start = a->getVectorStarts();
  p.length = a->getVectorLengths();
  p.index = a->getIndices();
  p.value = a->getElements();
  p.col_lower = m.columnLower();
  p.col_upper = m.columnUpper();
  p.row_lower = m.rowLower();
  p.row_upper = m.rowUpper();
  p.cost = m.objective();
  return p;
}

// The library's statuses and the small-problem solver's, pair by pair
// (the library's superbasic status has no counterpart).
constexpr std::pair<ClpSimplex::Status, coin::DualState> kStatusPairs[] = {
    {ClpSimplex::basic, coin::DualState::kBasic},         {ClpSimplex::atLowerBound, coin::DualState::kLower},
    {ClpSimplex::atUpperBound, coin::DualState::kUpper},  {ClpSimplex::isFixed, coin::DualState::kFixed},
    {ClpSimplex::isFree, coin::DualState::kFree}};

// The library's basis as the small-problem solver takes it; false for a
// status it does not carry (superbasic).
bool dense_adopt(coin::DenseDual& d, ClpSimplex& m) {
  ClpLayer& L = layer();
  const int nv = m.numberColumns() + m.numberRows();
  L.states.resize(static_cast<std::size_t>(nv));
  for (int j = 0; j < nv; ++j) {
    const ClpSimplex::Status c = m.getStatus(j);
    const auto* pair = std::find_if(std::begin(kStatusPairs), std::end(kStatusPairs),
                                    [c](const auto& sp) { return sp.first == c; });
    if (pair == std::end(kStatusPairs)) return false;
    L.states[static_cast<std::size_t>(j)] = pair->second;
  }
  return d.adopt(dense_view(m), L.states.data());
}

// The library's status of a small-problem solver's status (kStatusPairs
// lists them in the order of the solver's states).
static_assert(kStatusPairs[static_cast<int>(coin::DualState::kBasic)].second == coin::DualState::kBasic &&
              kStatusPairs[static_cast<int>(coin::DualState::kLower)].second == coin::DualState::kLower &&
              kStatusPairs[static_cast<int>(coin::DualState::kUpper)].second == coin::DualState::kUpper &&
              kStatusPairs[static_cast<int>(coin::DualState::kFixed)].second == coin::DualState::kFixed &&
              kStatusPairs[static_cast<int>(coin::DualState::kFree)].second == coin::DualState::kFree);
ClpSimplex::Status library_status(coin::DualState st) {
  return kStatusPairs[static_cast<std::size_t>(st)].first;
}

// The kept basis a load of the problem `a` names starts from: its group's
// basis of the same level, else of the nearest level (the lower of two as
// near), with the problem's column count; null when there is none.
const KeptBasis* start_basis(const lp_solve_args& a) {
  const ClpLayer& L = layer();
  if (!L.warm_load || a.basis_group == nullptr || a.basis_level == nullptr || *a.basis_group <= 0) return nullptr;
  const auto it = L.bases.find(*a.basis_group);
  if (it == L.bases.end()) return nullptr;
  const int level = *a.basis_level;
  const KeptBasis* best = nullptr;
  long best_gap = 0;
  for (const KeptBasis& b : it->second) {
    if (b.ncol != *a.ncol) continue;
    const long gap = std::labs(static_cast<long>(b.level) - level);
    if (best == nullptr || gap < best_gap || (gap == best_gap && b.level < best->level)) {
      best = &b;
      best_gap = gap;
    }
  }
  return best;
}

// The place for the basis of the problem `a` names (its group and level),
// made on first use; null when the problem names none. A place keeps its
// storage from load to load.
KeptBasis* basis_place(const lp_solve_args& a) {
  ClpLayer& L = layer();
  if (!L.warm_load || a.basis_group == nullptr || a.basis_level == nullptr || *a.basis_group <= 0) return nullptr;
  std::vector<KeptBasis>& group = L.bases[*a.basis_group];
  for (KeptBasis& b : group)
    if (b.level == *a.basis_level) return &b;
  KeptBasis& b = group.emplace_back();
  b.level = *a.basis_level;
  return &b;
}

// The model's final basis kept for the later loads of the problem `a`
// names.
void keep_model_basis(const lp_solve_args& a, const ClpSimplex& m) {
  KeptBasis* b = basis_place(a);
  if (b == nullptr) return;
  b->nrow = m.numberRows();
  b->ncol = m.numberColumns();
  const int nv = b->nrow + b->ncol;
  b->status.resize(static_cast<std::size_t>(nv));
  for (int j = 0; j < nv; ++j) b->status[static_cast<std::size_t>(j)] = static_cast<unsigned char>(m.getStatus(j));
}

// The small-problem solver's final basis kept alike.
void keep_dense_basis(const lp_solve_args& a, const HeldAnswer& ans, int ncol) {
  KeptBasis* b = basis_place(a);
  if (b == nullptr) return;
  b->nrow = ans.rows;
  b->ncol = ncol;
  const int nv = b->nrow + b->ncol;
  b->status.resize(static_cast<std::size_t>(nv));
  for (int j = 0; j < nv; ++j)
    b->status[static_cast<std::size_t>(j)] =
        static_cast<unsigned char>(library_status(ans.states[static_cast<std::size_t>(j)]));
}

// A nonbasic status that the bounds lo..up can carry: the status itself
// when they can, else the finite bound (the lower first), else free.
ClpSimplex::Status fitting_status(ClpSimplex::Status st, double lo, double up) {
  constexpr double kInfinite = coin::kNoBound;
  const bool has_lo = lo > -kInfinite;
  const bool has_up = up < kInfinite;
  switch (st) {
    case ClpSimplex::atLowerBound:
      if (has_lo) return st;
      break;
    case ClpSimplex::atUpperBound:
      if (has_up) return st;
      break;
    case ClpSimplex::isFixed:
      if (has_lo && lo == up) return st;
      break;
    case ClpSimplex::isFree:
      if (!has_lo && !has_up) return st;
      break;
    default:
      break;
  }
  if (has_lo) return ClpSimplex::atLowerBound;
  if (has_up) return ClpSimplex::atUpperBound;
  return ClpSimplex::isFree;
}

// The kept basis `b` set on the freshly loaded model (the same columns):
// the columns' statuses and the first rows' as kept, rows beyond the kept
// ones basic; then, when the rows differ in number, the basic variables
// brought to the row count (from the last variable down: surplus basic
// ones leave, nonbasic rows enter); last, every nonbasic status made to
// fit its bounds. The simplex takes it from there.
void set_start_basis(const KeptBasis& b, ClpSimplex& m) {
  const int nrow = m.numberRows();
  const int ncol = m.numberColumns();
  const int nv = nrow + ncol;
  const int kept_rows = std::min(nrow, b.nrow);
  int basic = 0;
  for (int j = 0; j < nv; ++j) {
    const bool kept = j < ncol + kept_rows;
    const auto st = kept ? static_cast<ClpSimplex::Status>(b.status[static_cast<std::size_t>(j)]) : ClpSimplex::basic;
    m.setStatus(j, st);
    if (st == ClpSimplex::basic) ++basic;
  }
  for (int j = nv; j-- > 0 && basic != nrow;) {
    const bool is_basic = m.getStatus(j) == ClpSimplex::basic;
    if (basic > nrow && is_basic) {
      m.setStatus(j, ClpSimplex::atLowerBound);  // made to fit below
      --basic;
    } else if (basic < nrow && !is_basic && j >= ncol) {
      m.setStatus(j, ClpSimplex::basic);
      ++basic;
    }
  }
  const double* cl = m.columnLower();
  const double* cu = m.columnUpper();
  const double* rl = m.rowLower();
  const double* ru = m.rowUpper();
  for (int j = 0; j < nv; ++j) {
    const ClpSimplex::Status st = m.getStatus(j);
    if (st == ClpSimplex::basic) continue;
    const double lo = j < ncol ? cl[j] : rl[j - ncol];
    const double up = j < ncol ? cu[j] : ru[j - ncol];
    m.setStatus(j, fitting_status(st, lo, up));
  }
}

// The model's problem becomes the slot's held problem, with nothing due
// for the model: the columns copied with room for appended rows, the
// bounds and costs as the model holds them.
void take_problem(SolverSlot& slot, const ClpSimplex& m) {
  HeldProblem& h = slot.problem;
  const CoinPackedMatrix* a = m.matrix();
  const int nrow = m.numberRows();
  const int ncol = m.numberColumns();
  const int* start = a->getVectorStarts();
  const int* length = a->getVectorLengths();
  const int* index = a->getIndices();
  const double* value = a->getElements();
  const auto nc = static_cast<std::size_t>(ncol);
  const auto nr = static_cast<std::size_t>(nrow);
  h.nrow = nrow;
  h.ncol = ncol;
  h.start.resize(nc);
  h.length.resize(nc);
  h.room.resize(nc);
  int size = 0;
  for (std::size_t j = 0; j < nc; ++j) {
    h.start[j] = size;
    h.length[j] = length[j];
    h.room[j] = length[j] + kHeldRoom;
    size += h.room[j];
  }
  h.index.resize(static_cast<std::size_t>(size));
  h.value.resize(static_cast<std::size_t>(size));
  for (std::size_t j = 0; j < nc; ++j) {
    std::copy_n(index + start[j], length[j], h.index.begin() + h.start[j]);
    std::copy_n(value + start[j], length[j], h.value.begin() + h.start[j]);
  }
  h.col_lower.assign(m.columnLower(), m.columnLower() + nc);
  h.col_upper.assign(m.columnUpper(), m.columnUpper() + nc);
  h.row_lower.assign(m.rowLower(), m.rowLower() + nr);
  h.row_upper.assign(m.rowUpper(), m.rowUpper() + nr);
  h.cost.assign(m.objective(), m.objective() + nc);
  slot.ahead = true;
  slot.model_rows = nrow;
  slot.row_bounds_due = false;
  slot.col_lower_due = false;
  slot.col_upper_due = false;
  slot.answer_due = false;
}

// The slot holds no problem of its own any more: the model is its problem
// (brought up to date, or about to be loaded anew).
void forget_problem(SolverSlot& slot) {
  slot.ahead = false;
  slot.row_bounds_due = false;
  slot.col_lower_due = false;
  slot.col_upper_due = false;
  slot.answer_due = false;
}

// A full column of the held problem gets room for more entries: every
// column's room grows to twice its entries (and some), the columns moved
// up in place from the last one down.
void grow_held_columns(HeldProblem& h) {
  const auto nc = static_cast<std::size_t>(h.ncol);
  int size = 0;
  for (std::size_t j = 0; j < nc; ++j) size += 2 * h.length[j] + kHeldRoom;
  h.index.resize(static_cast<std::size_t>(size));
  h.value.resize(static_cast<std::size_t>(size));
  for (std::size_t j = nc; j-- > 0;) {
    const int room = 2 * h.length[j] + kHeldRoom;
    size -= room;
    const auto from = static_cast<std::ptrdiff_t>(h.start[j]);
    const auto to = static_cast<std::ptrdiff_t>(size);
    const auto len = static_cast<std::ptrdiff_t>(h.length[j]);
    std::copy_backward(h.index.begin() + from, h.index.begin() + from + len, h.index.begin() + to + len);
    std::copy_backward(h.value.begin() + from, h.value.begin() + from + len, h.value.begin() + to + len);
    h.start[j] = size;
    h.room[j] = room;
  }
}

// The rows of the block appended to the held problem.
void append_held_rows(HeldProblem& h, const coin::RowBlock& b) {
  for (int t = 0; t < b.nrows; ++t) {
    const int row = h.nrow + t;
    const auto ut = static_cast<std::size_t>(t);
    for (int p = b.starts[ut]; p < b.starts[ut] + b.lengths[ut]; ++p) {
      const auto j = static_cast<std::size_t>(b.cols[static_cast<std::size_t>(p)]);
      if (h.length[j] == h.room[j]) grow_held_columns(h);
      const auto q = static_cast<std::size_t>(h.start[j] + h.length[j]++);
      h.index[q] = row;
      h.value[q] = b.values[static_cast<std::size_t>(p)];
    }
  }
  h.nrow += b.nrows;
  h.row_lower.insert(h.row_lower.end(), b.lower.begin(), b.lower.begin() + b.nrows);
  h.row_upper.insert(h.row_upper.end(), b.upper.begin(), b.upper.begin() + b.nrows);
}

// The recorded changes the dense dual simplex takes (new rows, column
// bounds, right-hand sides) applied to the held problem in the order the
// library's update applies them, each marked as due for the model; `type`
// as update_problem sets it.
int update_held(SolverSlot& slot, const lp_solve_args& a, int& type) {
  ClpLayer& L = layer();
  HeldProblem& h = slot.problem;
  type = 0;
  if (*a.new_rows > 0) {
    const coin::BuildResult r = coin::build_rows(a, *a.nrow - *a.new_rows + 1, *a.nrow, L.infinity, L.block);
    if (r.status != 0) {
      build_failure_message(r);
      return r.status;
    }
    if (slot.shifted) {
      const std::size_t first = slot.row_unit.size();
      append_row_units(slot.row_unit, L.block);
      shift_row_bounds(slot.row_unit.data() + first, L.block.nrows, L.block.lower.data(), L.block.upper.data());
    }
    append_held_rows(h, L.block);
    type = 2;
  }
  const auto nc = static_cast<std::size_t>(h.ncol);
  if (*a.upper_changed) {
    for (std::size_t j = 0; j < nc; ++j) h.col_upper[j] = coin::library_bound(a.col_upper[j], L.infinity);
    slot.col_upper_due = true;
    type = 2;
  }
  if (*a.lower_changed) {
    for (std::size_t j = 0; j < nc; ++j) h.col_lower[j] = coin::library_bound(a.col_lower[j], L.infinity);
    slot.col_lower_due = true;
    type = 2;
  }
  if (*a.rows_changed) {
    if (h.nrow != *a.nrow) {
      std::fprintf(stderr, "\n LP layer: %d rows held, the problem has %d\n", h.nrow, *a.nrow);
      return kLpError;
    }
    if (const int st = coin::every_row_bound(a, L.infinity, h.row_lower.data(), h.row_upper.data()); st != 0)
      return st;
    if (slot.shifted) {
      if (slot.row_unit.size() != static_cast<std::size_t>(h.nrow)) return kLpError;
      shift_row_bounds(slot.row_unit.data(), h.nrow, h.row_lower.data(), h.row_upper.data());
    }
    slot.row_bounds_due = true;
    type = 2;
  }
  return 0;
}

// The held rows up to `rows` appended to the model, with their held bounds.
void add_model_rows(SolverSlot& slot, OsiClpSolverInterface& s, int rows) {
  if (slot.model_rows >= rows) return;
  const HeldProblem& h = slot.problem;
  coin::RowBlock& b = layer().block;
  const int first = slot.model_rows;
  const int n = rows - first;
  const auto un = static_cast<std::size_t>(n);
  // Each row's entries by rising column, counted, placed, then filled.
  b.nrows = n;
  b.starts.assign(un + 1, 0);
  for (int j = 0; j < h.ncol; ++j) {
    const auto uj = static_cast<std::size_t>(j);
    for (int e = h.start[uj]; e < h.start[uj] + h.length[uj]; ++e) {
      const int i = h.index[static_cast<std::size_t>(e)];
      if (i >= first && i < rows) ++b.starts[static_cast<std::size_t>(i - first) + 1];
    }
  }
  for (std::size_t t = 0; t < un; ++t) b.starts[t + 1] += b.starts[t];
  b.lengths.assign(un, 0);
  b.cols.resize(static_cast<std::size_t>(b.starts[un]));
  b.values.resize(static_cast<std::size_t>(b.starts[un]));
  for (int j = 0; j < h.ncol; ++j) {
    const auto uj = static_cast<std::size_t>(j);
    for (int e = h.start[uj]; e < h.start[uj] + h.length[uj]; ++e) {
      const int i = h.index[static_cast<std::size_t>(e)];
      if (i < first || i >= rows) continue;
      const auto t = static_cast<std::size_t>(i - first);
      const auto q = static_cast<std::size_t>(b.starts[t] + b.lengths[t]++);
      b.cols[q] = j;
      b.values[q] = h.value[static_cast<std::size_t>(e)];
    }
  }
  s.addRows(n, b.starts.data(), b.cols.data(), b.values.data(), h.row_lower.data() + first,
            h.row_upper.data() + first);
  slot.model_rows = rows;
}

// The held answer written into the model: its basis, values and duals, so
// that a later simplex starts from there and the interface reads them.
void write_answer(const HeldAnswer& ans, ClpSimplex& m) {
  const int nrow = m.numberRows();
  const int ncol = m.numberColumns();
  const int nv = nrow + ncol;
  for (int j = 0; j < nv; ++j) m.setStatus(j, library_status(ans.states[static_cast<std::size_t>(j)]));
  const auto nr = static_cast<std::size_t>(nrow);
  const auto nc = static_cast<std::size_t>(ncol);
  std::copy_n(ans.values.data(), nc, m.primalColumnSolution());
  std::copy_n(ans.values.data() + nc, nr, m.primalRowSolution());
  std::copy_n(ans.row_duals.data(), nr, m.dualRowSolution());
  std::copy_n(ans.reduced_costs.data(), nc, m.dualColumnSolution());
  m.setObjectiveValue(ans.objective);
  m.setNumberIterations(ans.pivots);
  m.setProblemStatus(0);
  // The basis is no longer the one the library's work areas were made for.
  m.setWhatsChanged(m.whatsChanged() & ~static_cast<unsigned>(BASIS_SAME));
}

// Brings the model up to the slot's held problem and answer, as the
// updates and write-backs of every solve since it was last whole would have
// left it: the rows the last answer had, that answer, the rows added since,
// the column bounds and the row bounds.
void sync_model(SolverSlot& slot) {
  if (!slot.ahead) return;
  OsiClpSolverInterface& s = *slot.solver;
  const HeldProblem& h = slot.problem;
  if (slot.answer_due) {
    add_model_rows(slot, s, slot.answer.rows);
    write_answer(slot.answer, *s.getModelPtr());
    slot.answer_due = false;
  }
  add_model_rows(slot, s, h.nrow);
  const int ncol = h.ncol;
  if (slot.col_upper_due) {
    for (int j = 0; j < ncol; ++j) s.setColUpper(j, h.col_upper[static_cast<std::size_t>(j)]);
    slot.col_upper_due = false;
  }
  if (slot.col_lower_due) {
    for (int j = 0; j < ncol; ++j) s.setColLower(j, h.col_lower[static_cast<std::size_t>(j)]);
    slot.col_lower_due = false;
  }
  if (slot.row_bounds_due) {
    for (int i = 0; i < h.nrow; ++i) {
      const auto u = static_cast<std::size_t>(i);
      s.setRowBounds(i, h.row_lower[u], h.row_upper[u]);
    }
    slot.row_bounds_due = false;
  }
}

// The model brought up to date (sync_model) becomes the problem again.
void bring_up_to_date(SolverSlot& slot) {
  sync_model(slot);
  forget_problem(slot);
}

// An object re-solved in place keeps its factorization's work areas from
// then on (the model's own persistence option is not used: with rows added
// through the interface it frees an array it does not own).
void keep_factor_areas(OsiClpSolverInterface& s) {
  ClpFactorization* f = s.getModelPtr()->factorization();
  if (f != nullptr && f->persistenceFlag() != kKeepFactorAreas) f->setPersistenceFlag(kKeepFactorAreas);
}

// The dense dual simplex from the basis `slot.dense` holds, on the slot's
// held problem (`warm_load`: a load from a kept basis, `slack_start`: one
// from the slack basis); on success its answer
// goes into the record and is kept for the model, and the requests are
// consumed; otherwise the held basis is dropped.
bool dense_solve(SolverSlot& slot, lp_solve_args& a, const coin::DenseDualProblem& view, bool warm_load,
                 bool slack_start) {
  OsiClpSolverInterface& s = *slot.solver;
  ClpSimplex& m = *s.getModelPtr();
  coin::DenseDualLimits limits;
  // Bound flips in the ratio test more than halve the pivots of a solve
  // from the slack basis, and of the re-solves of stage LPs of about fifty
  // rows and more (whose boxed columns many cut rounds pass over). Smaller
  // re-solves take two or three pivots, where they save little; those keep
  // the plain ratio test, whose choice among the equal optima of a
  // degenerate stage is the one the whole-run reference cases were proven
  // with.
  limits.bound_flips = slack_start || (layer().bound_flips && view.nrow >= kFlipRows);
  // A load from a kept basis: the costs are those the basis was optimal
  // for, so putting the boxed variables on the side their reduced costs ask
  // for mostly makes it dual feasible again.
  limits.sides_by_cost = warm_load;
  limits.primal_tolerance = m.primalTolerance();
  limits.dual_tolerance = m.dualTolerance();
  coin::DenseDual& d = slot.dense;
  if (!d.solve(view, limits)) {
    d.drop();
    return false;
  }
  const auto nr = static_cast<std::size_t>(view.nrow);
  const auto nc = static_cast<std::size_t>(view.ncol);
  const std::size_t nv = nr + nc;
  HeldAnswer& ans = slot.answer;
  ans.rows = view.nrow;
  ans.states.assign(d.states(), d.states() + nv);
  ans.values.assign(d.values(), d.values() + nv);
  ans.row_duals.assign(d.row_duals(), d.row_duals() + nr);
  ans.reduced_costs.assign(d.reduced_costs(), d.reduced_costs() + nc);
  ans.objective = d.objective();
  ans.pivots = d.pivots();
  slot.answer_due = true;
  const double* v = d.values();
  std::copy_n(d.row_duals(), nr, a.row_dual);
  std::copy_n(v + nc, nr, a.row_activity);
  std::copy_n(v, nc, a.x);
  std::copy_n(d.reduced_costs(), nc, a.reduced_cost);
  *a.iterations = d.pivots();
  // The objective as the interface reports it: with no simplex run on the
  // model yet and no pivot it sums the costs over the model's column
  // values, so those go into the model now (the columns never lag).
  std::copy_n(v, nc, m.primalColumnSolution());
  m.setObjectiveValue(d.objective());
  m.setNumberIterations(d.pivots());
  *a.obj_value = s.getObjValue();
  ++layer().dense;
  coin::consume_requests(a);
  return true;
}

// The record's problem's answer at the model's final basis, from the
// factorization its solve kept: the nonbasic variables at the record's
// bounds, B v_B = r_N - A x_N, B^T y = c_B and d = c - A^T y, into the
// record; false (nothing written) when the model holds no factorization of
// that basis.
bool library_answer_at_basis(ClpSimplex& m, lp_solve_args& a) {
  ClpLayer& L = layer();
  const int nrow = m.numberRows();
  const int ncol = m.numberColumns();
  ClpFactorization* f = m.factorization();
  const int* piv = m.pivotVariable();
  if (nrow != *a.nrow || ncol != *a.ncol || nrow == 0 || f == nullptr || piv == nullptr ||
      f->numberRows() != nrow || f->status() != 0)
    return false;
  const auto nr = static_cast<std::size_t>(nrow);
  const auto nc = static_cast<std::size_t>(ncol);
  const std::size_t n = nr + nc;
  if (L.values.size() < n + nr) L.values.resize(n + nr);
  if (L.region.capacity() < nrow + 1) L.region.reserve(nrow + 1);
  if (L.work.capacity() < nrow + 1) L.work.reserve(nrow + 1);
  double* v = L.values.data();
  const double* cl = m.columnLower();
  const double* cu = m.columnUpper();
  const double* rl = L.lower.data();
  const double* ru = L.upper.data();
  const double* xold = m.primalColumnSolution();
  const double* rold = m.primalRowSolution();
  for (int k = 0; k < nrow; ++k) {
    const int q = piv[k];
    if (q < 0 || q >= ncol + nrow || m.getStatus(q) != ClpSimplex::basic) return false;
  }
  int basic = 0;
  for (int j = 0; j < ncol + nrow; ++j) {
    const ClpSimplex::Status st = m.getStatus(j);
    if (st == ClpSimplex::basic) {
      v[j] = 0.0;
      ++basic;
      continue;
    }
    const bool col = j < ncol;
    const double lo = col ? cl[j] : rl[j - ncol];
    const double up = col ? cu[j] : ru[j - ncol];
    const double old = col ? xold[j] : rold[j - ncol];
    // A status the record's bounds cannot carry keeps the value it had.
    if (!nonbasic_value(st, lo, up, old, v[j])) v[j] = old;
  }
  if (basic != nrow) return false;
  L.region.clear();
  double* rhs = L.region.denseVector();
  int* index = L.region.getIndices();
  m.clpMatrix()->times(-1.0, v, rhs);
  int nz = 0;
  for (int i = 0; i < nrow; ++i) {
    if (m.getRowStatus(i) != ClpSimplex::basic) rhs[i] += v[ncol + i];
    if (rhs[i] != 0.0) index[nz++] = i;
  }
  L.region.setNumElements(nz);
  f->updateColumn(&L.work, &L.region);
  for (int k = 0; k < nrow; ++k) v[piv[k]] = L.region.denseVector()[k];
  L.region.clear();
  // The duals: the costs of the basic variables by basis position.
  rhs = L.region.denseVector();
  nz = 0;
  for (int k = 0; k < nrow; ++k) {
    const int q = piv[k];
    const double c = q < ncol ? a.obj[q] : 0.0;
    if (c == 0.0) continue;
    rhs[k] = c;
    index[nz++] = k;
  }
  L.region.setNumElements(nz);
  f->updateColumnTranspose(&L.work, &L.region);
  std::copy_n(L.region.denseVector(), nr, a.row_dual);
  L.region.clear();
  double objective = 0.0;
  for (std::size_t j = 0; j < nc; ++j) {
    a.reduced_cost[j] = a.obj[j];
    objective += a.obj[j] * v[j];
  }
  m.clpMatrix()->transposeTimes(-1.0, a.row_dual, a.reduced_cost);
  for (int j = 0; j < ncol; ++j)
    if (m.getColumnStatus(j) == ClpSimplex::basic) a.reduced_cost[j] = 0.0;
  std::copy_n(v, nc, a.x);
  std::copy_n(v + nc, nr, a.row_activity);
  *a.obj_value = objective;
  return true;
}

// The record's answer is optimal for the record's problem within the
// library's tolerances: every value within its bounds, and a reduced cost
// or row dual of a sign that asks for a bound only where the value is at
// that bound. The row bounds are those record_row_bounds made.
bool record_answer_fits(const lp_solve_args& a) {
  const ClpLayer& L = layer();
  constexpr double kTol = 1e-7;
  constexpr double kShare = 1e-9;
  const auto off_lower = [](double v, double lo) { return lo <= -coin::kNoBound || v > lo + kTol + kShare * std::fabs(lo); };
  const auto off_upper = [](double v, double up) { return up >= coin::kNoBound || v < up - kTol - kShare * std::fabs(up); };
  const auto fits = [&](double v, double lo, double up, double d, double size) {
    if (lo > -coin::kNoBound && v < lo - kTol - kShare * std::fabs(lo)) return false;
    if (up < coin::kNoBound && v > up + kTol + kShare * std::fabs(up)) return false;
    const double dtol = kTol + kShare * size;
    if (d > dtol && off_lower(v, lo)) return false;
    if (d < -dtol && off_upper(v, up)) return false;
    return true;
  };
  for (int j = 0; j < *a.ncol; ++j) {
    const double lo = coin::library_bound(a.col_lower[j], coin::kNoBound);
    const double up = coin::library_bound(a.col_upper[j], coin::kNoBound);
    if (!fits(a.x[j], lo, up, a.reduced_cost[j], std::fabs(a.obj[j]))) return false;
  }
  for (int i = 0; i < *a.nrow; ++i) {
    const auto u = static_cast<std::size_t>(i);
    if (!fits(a.row_activity[i], L.lower[u], L.upper[u], a.row_dual[i], 0.0)) return false;
  }
  return true;
}

// The record's own problem solved by the library from the model's basis
// (the moved problem's optimum, a few pivots at most away), its answer
// into the record; the moved costs and row bounds then go back into the
// model, which keeps the basis found. False (the record's answer as it
// was) when the library does not end optimal.
bool library_record_solve(SolverSlot& slot, lp_solve_args& a) {
  ClpLayer& L = layer();
  OsiClpSolverInterface& s = *slot.solver;
  ClpSimplex& m = *s.getModelPtr();
  const int nrow = m.numberRows();
  const int ncol = m.numberColumns();
  if (nrow != *a.nrow || ncol != *a.ncol || slot.cost.size() < static_cast<std::size_t>(ncol)) return false;
  const auto nr = static_cast<std::size_t>(nrow);
  L.moved_lower.assign(m.rowLower(), m.rowLower() + nr);
  L.moved_upper.assign(m.rowUpper(), m.rowUpper() + nr);
  for (int j = 0; j < ncol; ++j) s.setObjCoeff(j, a.obj[j]);
  for (int i = 0; i < nrow; ++i) s.setRowBounds(i, L.lower[static_cast<std::size_t>(i)], L.upper[static_cast<std::size_t>(i)]);
  m.setRandomSeed(kTieSeed);
  m.dual(0, kStartFinish);
  const bool optimal = s.isProvenOptimal();
  if (optimal) {
    const auto nc = static_cast<std::size_t>(ncol);
    std::copy_n(s.getRowPrice(), nr, a.row_dual);
    std::copy_n(s.getRowActivity(), nr, a.row_activity);
    std::copy_n(s.getColSolution(), nc, a.x);
    std::copy_n(s.getReducedCost(), nc, a.reduced_cost);
    *a.obj_value = s.getObjValue();
  }
  for (int j = 0; j < ncol; ++j) s.setObjCoeff(j, slot.cost[static_cast<std::size_t>(j)]);
  for (int i = 0; i < nrow; ++i)
    s.setRowBounds(i, L.moved_lower[static_cast<std::size_t>(i)], L.moved_upper[static_cast<std::size_t>(i)]);
  slot.factored = false;
  ++L.record_solves;
  return optimal;
}

// After a solve of a problem moved by the tie rule: the answer reported is
// the record's problem's at the basis the solve found (no pivot), from the
// small-problem solver's inverse when it solved last, else from the
// library's factorization (made afresh by a dual simplex from the final
// basis when the solve kept none). When neither holds, the moved
// problem's answer stays.
void report_record_answer(SolverSlot& slot, lp_solve_args& a) {
  ClpLayer& L = layer();
  if (!record_row_bounds(a)) return;
  if (slot.dense.holds() && slot.ahead) {
    coin::DenseDualProblem view = slot.problem.view();
    view.cost = a.obj;
    view.row_lower = L.lower.data();
    view.row_upper = L.upper.data();
    const auto nc = static_cast<std::size_t>(view.ncol);
    const auto nr = static_cast<std::size_t>(view.nrow);
    if (L.values.size() < nc + nr) L.values.resize(nc + nr);
    *a.obj_value = slot.dense.answer_at_basis(view, L.values.data(), a.row_dual, a.reduced_cost);
    std::copy_n(L.values.data(), nc, a.x);
    std::copy_n(L.values.data() + nc, nr, a.row_activity);
    if (record_answer_fits(a)) return;
    // The library takes over from the dense solver's basis, and the dense
    // solver's state goes with it. Keeping that state (the model given the
    // moved problem's answer back, so that the next solve starts where it
    // would have without this one) saves about a fifth of the processor
    // time on the larger data set, but the runs of one process and of
    // several then part: on the tie test's night case by up to 8.6e-3 in
    // the bounds from the second iteration on, on the demo with three
    // processes in the fixed order by 1.1e-4 in the rerun. Taking the
    // dense state over at the basis this re-solve finds parts the demo
    // further (9e-4 in one process).
    const int pivots = *a.iterations;
    bring_up_to_date(slot);
    slot.dense.drop();
    library_record_solve(slot, a);
    *a.iterations = pivots;
    return;
  }
  if (!library_answer_at_basis(*slot.solver->getModelPtr(), a)) {
    ClpSimplex& m = *slot.solver->getModelPtr();
    const int pivots = *a.iterations;
    m.setRandomSeed(kTieSeed);
    m.dual(0, kStartFinish);
    *a.iterations = pivots;
    if (!slot.solver->isProvenOptimal() || !library_answer_at_basis(m, a)) return;
  }
  if (!record_answer_fits(a)) library_record_solve(slot, a);
}

int update_and_solve(SolverSlot& slot, lp_solve_args& a, bool needs_load) {
  ClpLayer& L = layer();
  OsiClpSolverInterface& s = *slot.solver;
  const bool factored = slot.factored;
  slot.factored = false;
  int type = 1;
  // In place only when the object holds the record's problem before its
  // recorded changes, and only when those changes bring it to the record's
  // shape; otherwise the record is loaded (the CPLEX layer decides alike).
  const int held = *a.nrow - *a.new_rows + std::max(*a.ndelete, 0);
  const int rows_now = slot.ahead ? slot.problem.nrow : s.getNumRows();
  const int cols_now = slot.ahead ? slot.problem.ncol : s.getNumCols();
  bool load = needs_load || slot.shifted != L.tie_rule || *a.rebuild != 0 || *a.new_rows >= *a.nrow || *a.new_cols > 0 || rows_now != held ||
              cols_now != *a.ncol;
  // Small problems go to the dense dual simplex: a loaded one (of up to
  // DenseDual::kMaxColdRows rows) from the slack basis, a re-solve after
  // right-hand-side, bound and new-row changes from the last optimal
  // basis. That basis is the dense solver's own when it solved last, else
  // it is taken over from the library before the changes (new rows then
  // enter it with their own variables basic). Anything it cannot finish
  // goes to the library's simplex. The dense solver works on the slot's
  // held problem; the library's model follows only when the library
  // solves or is read.
  const bool small = L.dense_resolve && *a.dump == 0 && *a.nrow <= coin::DenseDual::kMaxRows;
  bool dense = small && !load && (factored || slot.dense.holds()) && *a.ndelete <= 0 && *a.obj_changed == 0 &&
               *a.nchanged == 0;
  if (!dense) {
    slot.dense.drop();
  } else if (!slot.dense.holds() || !slot.ahead) {
    slot.dense.drop();
    bring_up_to_date(slot);
    dense = dense_adopt(slot.dense, *s.getModelPtr());
    if (dense) take_problem(slot, *s.getModelPtr());
  }
  if (load) {
    // The load replaces the model's whole problem and basis; yet the
    // library's solve of a loaded problem is not independent of the row
    // count the model had before (its answers differ in the last digits),
    // so the model first takes the size the updates would have given it
    // (its rows' contents go with the load).
    if (slot.ahead && slot.model_rows < slot.problem.nrow) {
      s.getModelPtr()->resize(slot.problem.nrow, slot.problem.ncol);
    }
    forget_problem(slot);
  } else if (!dense) {
    bring_up_to_date(slot);
  }
  // Only right-hand sides and bounds change: the kept basis may still be
  // the optimum.
  const bool bounds_only = !load && !dense && factored && L.keep_factor_resolve && *a.ndelete <= 0 &&
                           *a.new_rows == 0 && *a.obj_changed == 0 && *a.nchanged == 0 && *a.dump == 0;
  if (!load) {
    keep_factor_areas(s);
    ++L.updates;
    if (dense) {
      if (const int st = update_held(slot, a, type); st != 0) {
        slot.dense.drop();
        forget_problem(slot);
        return st;
      }
      const coin::DenseDualProblem view = slot.problem.view();
      if ((view.nrow == slot.dense.rows() || slot.dense.append_rows(view)) &&
          dense_solve(slot, a, view, false, false))
        return kLpSolved;
      // Refused: the library solves the problem as held, from the last
      // answer's basis.
      bring_up_to_date(slot);
    } else {
      if (const int st = update_problem(slot, s, a, type); st != 0) {
        slot.dense.drop();
        return st;
      }
    }
    load = s.getNumRows() != *a.nrow || s.getNumCols() != *a.ncol;
    if (!load && bounds_only && kept_basis_resolve(s, a)) {
      ++L.kept;
      slot.factored = true;
      coin::consume_requests(a);
      return kLpSolved;
    }
  }
  slot.dense.drop();
  if (load) {
    type = 1;
    first_load_setup(s, *a.banner);
    ++L.loads;
    const int st = load_problem(slot, s, a);
    if (st != 0) return st;
    // The deletions recorded so far are part of the loaded problem.
    *a.ndelete = 0;
    // A load of a problem solved before starts from the basis its last
    // load ended at (or that of its nearest level); the library's simplex
    // and the small-problem solver alike start from there.
    const KeptBasis* warm = start_basis(a);
    if (warm != nullptr) {
      set_start_basis(*warm, *s.getModelPtr());
      ++L.warm_loads;
    }
    if (small && *a.nrow <= coin::DenseDual::kMaxColdRows) {
      take_problem(slot, *s.getModelPtr());
      const coin::DenseDualProblem view = slot.problem.view();
      const bool solved = (warm != nullptr && dense_adopt(slot.dense, *s.getModelPtr()) &&
                           dense_solve(slot, a, view, true, false)) ||
                          (slot.dense.adopt_slack(view) && dense_solve(slot, a, view, false, true));
      if (solved) {
        ++L.dense_loads;
        keep_dense_basis(a, slot.answer, *a.ncol);
        return kLpSolved;
      }
      forget_problem(slot);
    }
  }
  bool by_dual = false;
  const int status = optimize(s, a, type, slot.shifted, by_dual);
  if (status != kLpSolved) return status;
  slot.factored = by_dual;
  if (load) keep_model_basis(a, *s.getModelPtr());
  coin::consume_requests(a);
  return kLpSolved;
}

}  // namespace

int lp_solver_open(std::string_view /*name*/) { return 0; }

namespace {

// The magnitude from which the library's simplex cannot take a cost: it
// stops the process on an internal check instead of answering.
constexpr double kLargestCost = 1e30;

// The costs are finite and below kLargestCost in magnitude; otherwise a
// line names the first column that is not, and false.
bool costs_taken(const lp_solve_args& a) {
  const int ncol = *a.ncol;
  for (int j = 0; j < ncol; ++j) {
    const double c = a.obj[j];
    if (std::isfinite(c) && std::fabs(c) < kLargestCost) continue;
    std::fprintf(stderr, "\n LP layer: the cost of column %d is %g, beyond what the LP solver takes (|cost| < %g)\n",
                 j + 1, c, kLargestCost);
    return false;
  }
  return true;
}

}  // namespace

namespace {

// The pivots by kind (clp_pivot_counts); zeroed by reset_clp_layer.
ClpPivotCounts& pivot_counts() {
  static ClpPivotCounts c;
  return c;
}

}  // namespace

int lp_solve(lp_solve_args& a) {
  ClpLayer& L = layer();
  // Checked before anything reaches the library: the object stays as it was.
  if (!costs_taken(a)) return kLpError;
  try {
    L.current = nullptr;  // a failure before the lookup releases nothing
    SolverSlot& slot = L.solvers[*a.problem_index];
    if (!slot.solver) slot.solver = std::make_unique<OsiClpSolverInterface>();
    L.current = slot.solver.get();
    const bool needs_load = slot.needs_load;
    slot.needs_load = true;  // until the solve has succeeded
    const long loads_before = L.loads;
    const long warm_before = L.warm_loads;
    L.moved_failed = false;
    const long updates_before = L.updates;
    const int dumps_before = L.dumps;
    int status = update_and_solve(slot, a, needs_load);
    if (status != kLpSolved && L.moved_failed) {
      // Once more on the record's own problem, loaded afresh (the failed
      // solve consumed none of the record's requests), counted as the one
      // solve it is (the numbers of dumps follow the counts).
      L.moved_failed = false;
      L.loads = loads_before;
      L.updates = updates_before;
      L.warm_loads = warm_before;
      L.dumps = dumps_before;
      L.unmoved = true;
      status = update_and_solve(slot, a, true);
      L.unmoved = false;
    }
    slot.needs_load = status != kLpSolved;
    if (status == kLpSolved && slot.shifted) report_record_answer(slot, a);
    if (status == kLpSolved) {
      ClpPivotCounts& c = pivot_counts();
      (L.loads == loads_before ? c.resolves : L.warm_loads == warm_before ? c.cold_loads : c.warm_loads) +=
          *a.iterations;
    }
    return status;
  } catch (const std::bad_alloc&) {
    std::fputs("\n LP layer: out of memory\n", stderr);
  } catch (CoinError& e) {
    e.print();
  }
  // The fatal path: the object may be left half-changed, so it is released
  // and the next solve of its key starts from a fresh one. The status goes
  // back to the caller instead of ending the process.
  lp_release_solver();
  std::printf("\nAn error occured while trying to solve the problem\n");
  std::fflush(stdout);
  return kLpError;
}

void lp_release_solver() {
  ClpLayer& L = layer();
  if (L.current == nullptr) return;
  for (auto it = L.solvers.begin(); it != L.solvers.end(); ++it) {
    if (it->second.solver.get() == L.current) {
      L.solvers.erase(it);
      break;
    }
  }
  L.current = nullptr;
}

void lp_solver_close() {
  ClpLayer& L = layer();
  lp_release_solver();
  L.solvers.clear();
  L.bases.clear();
  L.set_up = false;
}

// The solver objects go with the kept bases: the library's state of an
// object (its work areas, pricing and random numbers) outlives a load and
// steers the pivots, and so the last digits of the answers, that the next
// pass's loads take.
void lp_solver_new_pass() {
  ClpLayer& L = layer();
  L.bases.clear();
  L.current = nullptr;
  L.solvers.clear();
}

ClpLayerCounts clp_layer_counts() {
  const ClpLayer& L = layer();
  return {L.loads,      L.updates,      L.dumps, static_cast<int>(L.solvers.size()), L.kept, L.dense, L.dense_loads,
          L.warm_loads, L.record_solves};
}

ClpPivotCounts clp_pivot_counts() { return pivot_counts(); }

void set_clp_warm_loads(bool on) { layer().warm_load = on; }

void set_clp_bound_flips(bool on) { layer().bound_flips = on; }

void set_clp_kept_basis_resolve(bool on) { layer().keep_factor_resolve = on; }

void set_clp_dense_resolve(bool on) { layer().dense_resolve = on; }

void set_clp_tie_rule(bool on) { layer().tie_rule = on; }

void reset_clp_layer() {
  ClpLayer& L = layer();
  lp_solver_close();
  L.loads = 0;
  L.updates = 0;
  L.kept = 0;
  L.dense = 0;
  L.dense_loads = 0;
  L.warm_loads = 0;
  L.record_solves = 0;
  pivot_counts() = {};
  L.dumps = 0;
  L.warm_load = true;
  L.bound_flips = true;
  L.keep_factor_resolve = true;
  L.dense_resolve = true;
  L.tie_rule = true;
  L.infinity = COIN_DBL_MAX;
}

}  // namespace vardolin
