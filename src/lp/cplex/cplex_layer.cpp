// The CPLEX LP layer: lp_solver_open, lp_solve and lp_solver_close over our
// callable LP library (platform/cplex/cpx_library.hpp).
//
// One environment per process and one loaded problem per problem index. A
// solve loads the record in full (first solve of an index, a reload
// request, a problem made only of new rows, or a loaded problem that no
// longer matches the record) or applies the recorded changes in place:
// deleted rows, added rows, right-hand sides, bounds, objective and listed
// coefficients. Any failure after the loaded problem was touched empties
// the slot, so the next solve of that index loads the record in full and
// never applies a change twice.
//
// Ties among equal optima are decided by the tie rule the COIN-OR layer
// applies too (lp/bridge/tie_rule.hpp): the loaded problem holds the
// record's costs and row bounds moved by keyed amounts, and after the
// solve the record's own problem's answer at the basis found is computed
// from the library's factorization of that basis. Where it is optimal for
// the record's problem it is reported as it is; otherwise the record's
// own problem is solved from that basis, whose answer is reported, and
// the loaded problem then gets the moved data and that basis back.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "lp/bridge/solver_layer.hpp"
#include "lp/bridge/tie_rule.hpp"
#include "lp/cplex/cplex_layer.hpp"
#include "lp/files/solver_files.hpp"
#include "platform/cplex/cpx_library.hpp"
#include "util/process/stop.hpp"

namespace vardolin {

namespace {

constexpr std::size_t kLogNameMax = 100;

// lp_optimize's answer for a moved problem that ended without an optimum:
// the record's own problem is solved instead, and its outcome stands.
constexpr int kMovedFailed = -1;

// What the tie rule keeps for a slot: whether the loaded problem is the
// moved one, and per loaded row the unit of its move.
struct SlotTie {
  bool shifted = false;
  std::vector<double> unit;
};

// Process-wide state of the layer, owned here; reset_cplex_layer() for tests.
struct CplexLayer {
  CpxEnvHandle env;
  CpxFileHandle log_file;  // lives for the process once opened
  std::vector<CpxProbHandle> slots;  // slot k: problem index k + 1
  int current_slot = 0;
  int full_loads_without_basis = 0;
  int dump_counter = 0;
  std::size_t buffer_limit = 0;  // tests only; 0 = none
  // Work buffers: they live between solves and only grow.
  std::vector<int> ramp;  // 0, 1, 2, ... (kept filled)
  std::size_t ramp_filled = 0;
  std::vector<char> upper_marks;  // all 'U' (kept filled)
  std::size_t upper_filled = 0;
  std::vector<char> lower_marks;  // all 'L' (kept filled)
  std::size_t lower_filled = 0;
  std::vector<char> senses;  // senses of a full load or of a row update
  ColumnMajor matrix;        // column-major arrays of a full load
  std::vector<char> new_senses;
  std::vector<int> new_starts;
  std::vector<int> new_cols;
  std::vector<double> new_values;
  std::vector<int> column_slot;  // per column: its entry in the row being built, else -1
  std::size_t column_slot_clean = 0;  // leading entries known to be -1
  std::vector<double> coef_values;
  std::vector<int> coef_rows;
  std::vector<int> coef_cols;
  std::vector<int> delete_marks;
  // The tie rule: on unless a test switches it off.
  bool tie_rule = true;
  std::vector<SlotTie> ties;  // per slot
  // Work buffers of the rule.
  std::vector<std::uint64_t> key_sums;  // per row of a full load
  std::vector<int> key_counts;
  std::vector<double> moved_obj;
  std::vector<char> moved_senses;
  std::vector<double> moved_rhs;
  std::vector<double> moved_range;
  std::vector<int> col_basis;
  std::vector<int> row_basis;
  // The record's answer at the basis found: the basis header, the values
  // of the columns and then of the row activities, a solve's vector, the
  // row duals and the reduced costs.
  std::vector<int> at_head;
  std::vector<double> at_values;
  std::vector<double> at_work;
  std::vector<double> at_duals;
  std::vector<double> at_dj;
  double at_objective = 0.0;
  long record_solves = 0;  // second solves of the record's own problem
};

CplexLayer& layer() {
  static CplexLayer l;
  return l;
}

// The items of one solve: scalars copied in, written back by lp_solve.
struct SolveRequest {
  const lp_solve_args& a;
  int nrow = 0;
  int ncol = 0;
  int nz = 0;
  int maximise = 0;
  int rebuild = 0;
  int new_rows = 0;
  int new_cols = 0;
  int rows_changed = 0;
  int obj_changed = 0;
  int upper_changed = 0;
  int lower_changed = 0;
  int nchanged = 0;
  int ndelete = 0;
  int dump = 0;
  int problem_index = 0;
  int keep_basis = 0;
  int basis_present = 0;
  int banner = 0;
  int nname_parts = 0;
  double obj_value = 0.0;
  int iterations = 0;
};

// Grows a buffer to twice the need when it holds fewer than `needed`
// elements, keeping its contents; false when the room cannot be had.
template <class T>
[[nodiscard]] bool grow_buffer(std::vector<T>& buffer, std::int64_t needed) {
  if (needed <= static_cast<std::int64_t>(buffer.size())) return true;
  const std::int64_t want = 2 * needed;
  const std::size_t limit = layer().buffer_limit;
  if (want > std::numeric_limits<int>::max() || (limit != 0 && static_cast<std::size_t>(want) > limit)) {
    return false;
  }
  try {
    buffer.resize(static_cast<std::size_t>(want));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

template <class T>
void cplex_free_buffers(std::vector<T>& buffer) {
  buffer.clear();
  buffer.shrink_to_fit();
}

void free_all_buffers() {
  CplexLayer& L = layer();
  cplex_free_buffers(L.ramp);
  L.ramp_filled = 0;
  cplex_free_buffers(L.upper_marks);
  L.upper_filled = 0;
  cplex_free_buffers(L.lower_marks);
  L.lower_filled = 0;
  cplex_free_buffers(L.senses);
  cplex_free_buffers(L.matrix.order);
  cplex_free_buffers(L.matrix.values);
  cplex_free_buffers(L.matrix.rows);
  cplex_free_buffers(L.matrix.starts);
  cplex_free_buffers(L.matrix.counts);
  cplex_free_buffers(L.new_senses);
  cplex_free_buffers(L.new_starts);
  cplex_free_buffers(L.new_cols);
  cplex_free_buffers(L.new_values);
  cplex_free_buffers(L.column_slot);
  L.column_slot_clean = 0;
  cplex_free_buffers(L.coef_values);
  cplex_free_buffers(L.coef_rows);
  cplex_free_buffers(L.coef_cols);
  cplex_free_buffers(L.delete_marks);
  cplex_free_buffers(L.key_sums);
  cplex_free_buffers(L.key_counts);
  cplex_free_buffers(L.moved_obj);
  cplex_free_buffers(L.moved_senses);
  cplex_free_buffers(L.moved_rhs);
  cplex_free_buffers(L.moved_range);
  cplex_free_buffers(L.col_basis);
  cplex_free_buffers(L.row_basis);
  cplex_free_buffers(L.at_head);
  cplex_free_buffers(L.at_values);
  cplex_free_buffers(L.at_work);
  cplex_free_buffers(L.at_duals);
  cplex_free_buffers(L.at_dj);
}

void free_all_problems() {
  CplexLayer& L = layer();
  for (CpxProbHandle& p : L.slots) {
    if (p) (void)CPXfreeprob(L.env.get(), p);
    p.reset();
  }
  for (SlotTie& t : L.ties) {
    t.shifted = false;
    t.unit.clear();
  }
}

// A kept-filled buffer: grown as needed, only its new tail is filled.
template <class T>
[[nodiscard]] bool kept_filled(std::vector<T>& buffer, std::size_t& filled, int needed, bool ramp, T mark) {
  if (!grow_buffer(buffer, needed)) return false;
  for (std::size_t k = filled; k < static_cast<std::size_t>(needed); ++k) {
    buffer[k] = ramp ? static_cast<T>(k) : mark;
  }
  filled = std::max(filled, static_cast<std::size_t>(needed));
  return true;
}

// Interrupt: the layer's own line and status. The run's temporary files go
// first (the stop module does that), so that an interrupted run leaves the
// earlier result files as they were and nothing half-written beside them.
constexpr char kInterruptLine[] = "Signal interrupt\n";

// A program that handles the interrupt itself (the model program ends every
// run's stop signals in one way, through its own signal thread) keeps its
// handling: the layer's own ending is only for a process that has none.
bool process_handles_interrupt() {
  if (stop_signals_have_thread()) return true;
  struct sigaction current = {};
  if (sigaction(SIGINT, nullptr, &current) != 0) return false;
  if ((current.sa_flags & SA_SIGINFO) != 0) return current.sa_sigaction != nullptr;
  return current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
}

void install_signal_handlers() {
  if (process_handles_interrupt()) return;
  set_stop_signal_ending(SIGINT, kInterruptLine, 2);
}

void invalid_type_message(int type) { std::fprintf(stderr, "Ugyldig restriksjonstype %d\n", type); }

// Sense of one row type; 0 for an invalid type.
char sense_of(int type) {
  switch (type) {
    case 1:
      return 'G';
    case 2:
      return 'E';
    case 3:
      return 'L';
    case 4:
      return 'R';
    default:
      return 0;
  }
}

// Senses of `count` rows from `first` (0-based) into `out`; 4 and the
// message for an invalid type, 0 otherwise.
int senses_from_types(const int* types, int first, int count, std::vector<char>& out) {
  if (!grow_buffer(out, count)) return kLpError;
  for (int i = 0; i < count; ++i) {
    const int t = types[first + i];
    const char s = sense_of(t);
    if (s == 0) {
      invalid_type_message(t);
      return kLpError;
    }
    out[static_cast<std::size_t>(i)] = s;
  }
  return 0;
}

int cplex_row_senses(const SolveRequest& r) {
  return senses_from_types(r.a.row_type, 0, r.nrow, layer().senses);
}

// The tie rule's slot entry of the current slot.
SlotTie& current_tie() {
  CplexLayer& L = layer();
  return L.ties[static_cast<std::size_t>(L.current_slot)];
}

// The bounds of the record's row i (0-based, its type checked) on its
// activity, at +-CPX_INFBOUND where it has none.
void record_row_bounds(const SolveRequest& r, int i, double& lo, double& up) {
  const int type = r.a.row_type[i];
  const double b = r.a.rhs[i];
  const double g = r.a.row_range[i];
  lo = b;
  up = b;
  if (type == 1) up = CPX_INFBOUND;
  if (type == 3) lo = -CPX_INFBOUND;
  if (type == 4) {
    lo = g >= 0.0 ? b : b + g;
    up = g >= 0.0 ? b + g : b;
  }
}

// Rows first..first + count - 1 (0-based; their types checked) of the
// record moved by the tie rule, each by its unit (unit[k] for row first +
// k), into the moved senses, right-hand sides and ranges (from 0): a row
// with both bounds finite becomes a range, one with a single finite bound
// keeps its side, one with none stays as it is.
[[nodiscard]] bool moved_rows(const SolveRequest& r, int first, int count, const double* unit) {
  CplexLayer& L = layer();
  if (!grow_buffer(L.moved_senses, count) || !grow_buffer(L.moved_rhs, count) || !grow_buffer(L.moved_range, count)) {
    return false;
  }
  for (int k = 0; k < count; ++k) {
    const int i = first + k;
    const int type = r.a.row_type[i];
    const double b = r.a.rhs[i];
    const double g = r.a.row_range[i];
    double lo = 0.0;
    double up = 0.0;
    record_row_bounds(r, i, lo, up);
    tie_rule::move_row_bounds(unit[k], CPX_INFBOUND, lo, up);
    const bool has_lo = lo > -CPX_INFBOUND;
    const bool has_up = up < CPX_INFBOUND;
    const auto uk = static_cast<std::size_t>(k);
    char sense = sense_of(type);
    double rhs = b;
    double range = g;
    if (has_lo && has_up) {
      sense = 'R';
      rhs = lo;
      range = up - lo;
    } else if (has_lo) {
      sense = 'G';
      rhs = lo;
    } else if (has_up) {
      sense = 'L';
      rhs = up;
    }
    L.moved_senses[uk] = sense;
    L.moved_rhs[uk] = rhs;
    L.moved_range[uk] = range;
  }
  return true;
}

// The record's costs moved by the tie rule into the moved costs.
[[nodiscard]] bool moved_costs(const SolveRequest& r) {
  CplexLayer& L = layer();
  if (!grow_buffer(L.moved_obj, r.ncol)) return false;
  for (int j = 0; j < r.ncol; ++j) L.moved_obj[static_cast<std::size_t>(j)] = tie_rule::moved_cost(r.a.obj[j], j);
  return true;
}

// The units of every row of a full load, from its column-major matrix.
[[nodiscard]] bool full_load_units(const SolveRequest& r, SlotTie& tie) {
  CplexLayer& L = layer();
  const ColumnMajor& m = L.matrix;
  if (!grow_buffer(L.key_sums, r.nrow) || !grow_buffer(L.key_counts, r.nrow)) return false;
  const auto nr = static_cast<std::size_t>(r.nrow);
  std::fill_n(L.key_sums.begin(), nr, std::uint64_t{0});
  std::fill_n(L.key_counts.begin(), nr, 0);
  for (int j = 0; j < r.ncol; ++j) {
    const auto uj = static_cast<std::size_t>(j);
    for (int k = m.starts[uj]; k < m.starts[uj] + m.counts[uj]; ++k) {
      const auto i = static_cast<std::size_t>(m.rows[static_cast<std::size_t>(k)]);
      L.key_sums[i] += tie_rule::entry_key(j, m.values[static_cast<std::size_t>(k)]);
      ++L.key_counts[i];
    }
  }
  tie.unit.resize(nr);
  for (std::size_t i = 0; i < nr; ++i) tie.unit[i] = tie_rule::row_unit(L.key_sums[i], L.key_counts[i]);
  return true;
}

CpxProbHandle cplex_create_problem(const SolveRequest& r, CpxEnvironment* env, int& status) {
  CplexLayer& L = layer();
  int cpx_status = 0;
  CpxProbHandle lp = CPXcreateprob(env, cpx_status, "SDDP");
  if (!lp) {
    std::fprintf(stderr, "Opening lp object failed,  errorcode %d\n Prgram aborted.", cpx_status);
    std::fflush(stderr);
    status = kLpError;
    return nullptr;
  }
  const auto nr = static_cast<std::size_t>(r.nrow);
  const auto nc = static_cast<std::size_t>(r.ncol);
  const auto nzu = static_cast<std::size_t>(r.nz);
  const ColumnMajor& m = L.matrix;
  const bool shifted = current_tie().shifted;
  const double* obj = shifted ? L.moved_obj.data() : r.a.obj;
  const double* rhs = shifted ? L.moved_rhs.data() : r.a.rhs;
  const char* senses = shifted ? L.moved_senses.data() : L.senses.data();
  const double* range = shifted ? L.moved_range.data() : r.a.row_range;
  const int rc = CPXcopylp(env, lp.get(), r.ncol, r.nrow, r.maximise != 0 ? CPX_MAX : CPX_MIN, {obj, nc},
                           {rhs, nr}, {senses, nr}, {m.starts.data(), nc}, {m.counts.data(), nc},
                           {m.rows.data(), nzu}, {m.values.data(), nzu}, {r.a.col_lower, nc},
                           {r.a.col_upper, nc}, {range, nr});
  if (rc != 0) {
    std::fprintf(stderr, "CPXcopylp failed error code  %d\n", rc);
    status = kLpError;
    (void)CPXfreeprob(env, lp);
    return nullptr;
  }
  status = 0;
  return lp;
}

int cplex_delete_rows(CpxEnvironment* env, CpxProblem* lp, const SolveRequest& r) {
  CplexLayer& L = layer();
  const int held = CPXgetnumrows(env, lp);
  if (!grow_buffer(L.delete_marks, held)) return kLpError;
  // The library writes each row's new position into the marks; it works on
  // a copy, so the record keeps its own 1/0 marks.
  for (int i = 0; i < held; ++i) L.delete_marks[static_cast<std::size_t>(i)] = r.a.delete_flag[i] != 0 ? 1 : 0;
  if (CPXdelsetrows(env, lp, {L.delete_marks.data(), static_cast<std::size_t>(held)}) != 0) return kLpError;
  SlotTie& tie = current_tie();
  if (tie.shifted) {
    // The units of the rows kept, in their order (each mark now holds the
    // row's new position, or -1).
    if (tie.unit.size() != static_cast<std::size_t>(held)) return kLpError;
    std::size_t kept = 0;
    for (int i = 0; i < held; ++i) {
      if (L.delete_marks[static_cast<std::size_t>(i)] < 0) continue;
      tie.unit[kept++] = tie.unit[static_cast<std::size_t>(i)];
    }
    tie.unit.resize(kept);
  }
  return 0;
}

// The block of new rows taken from the tail of the record's arrays.
struct RowBlock {
  int first = 0;   // 0-based row of the first new row
  int count = 0;
  int nnz = 0;     // new non-zeros after merging
};

// Sets column_slot back to -1 for the columns of new-row entries from..to-1.
void clear_column_slots(int from, int to) {
  CplexLayer& L = layer();
  for (int k = from; k < to; ++k) {
    L.column_slot[static_cast<std::size_t>(L.new_cols[static_cast<std::size_t>(k)])] = -1;
  }
}

int cplex_new_rows_block(const SolveRequest& r, RowBlock& block) {
  CplexLayer& L = layer();
  block.count = r.new_rows;
  block.first = r.nrow - r.new_rows;
  const int s = r.a.row_start[block.first];  // position (from 1) of the first new non-zero
  const int total = r.nz - (s - 1);
  if (s < 1 || total < 0) return kLpError;
  if (!grow_buffer(L.new_starts, block.count) || !grow_buffer(L.new_cols, total) ||
      !grow_buffer(L.new_values, total) || !grow_buffer(L.column_slot, r.ncol)) {
    return kLpError;
  }
  // Columns made 0-based; a column given twice in one row is summed into one
  // coefficient, as the COIN-OR layers do. column_slot is -1 between rows.
  for (std::size_t j = L.column_slot_clean; j < L.column_slot.size(); ++j) L.column_slot[j] = -1;
  L.column_slot_clean = L.column_slot.size();
  int n = 0;
  for (int i = 0; i < block.count; ++i) {
    const int row_first = n;
    L.new_starts[static_cast<std::size_t>(i)] = n;
    const int from = r.a.row_start[block.first + i] - 1;
    const int to = i + 1 < block.count ? r.a.row_start[block.first + i + 1] - 1 : r.nz;
    for (int q = from; q < to; ++q) {
      const int c = r.a.nz_col[q];
      if (c < 1 || c > r.ncol) {
        std::fputs("CPLEX layer: a coefficient names a column outside the problem\n", stderr);
        clear_column_slots(row_first, n);
        return kLpError;
      }
      int& slot = L.column_slot[static_cast<std::size_t>(c - 1)];
      if (slot >= 0) {
        L.new_values[static_cast<std::size_t>(slot)] += r.a.nz_value[q];
      } else {
        slot = n;
        L.new_cols[static_cast<std::size_t>(n)] = c - 1;
        L.new_values[static_cast<std::size_t>(n)] = r.a.nz_value[q];
        ++n;
      }
    }
    clear_column_slots(row_first, n);
  }
  block.nnz = n;
  if (const int st = senses_from_types(r.a.row_type, block.first, block.count, L.new_senses); st != 0) return st;
  SlotTie& tie = current_tie();
  if (!tie.shifted) return 0;
  // The new rows' units, from their merged entries, and their moved data.
  const std::size_t first_unit = tie.unit.size();
  for (int i = 0; i < block.count; ++i) {
    const int from = L.new_starts[static_cast<std::size_t>(i)];
    const int to = i + 1 < block.count ? L.new_starts[static_cast<std::size_t>(i) + 1] : n;
    std::uint64_t sum = 0;
    for (int q = from; q < to; ++q) {
      const auto uq = static_cast<std::size_t>(q);
      sum += tie_rule::entry_key(L.new_cols[uq], L.new_values[uq]);
    }
    tie.unit.push_back(tie_rule::row_unit(sum, to - from));
  }
  return moved_rows(r, block.first, block.count, tie.unit.data() + first_unit) ? 0 : kLpError;
}

int geive_new_rows_to_cplex(CpxEnvironment* env, CpxProblem* lp, const SolveRequest& r, const RowBlock& b) {
  CplexLayer& L = layer();
  const auto n = static_cast<std::size_t>(b.count);
  const auto nnz = static_cast<std::size_t>(b.nnz);
  const int r0 = CPXgetnumrows(env, lp);
  const bool shifted = current_tie().shifted;
  const double* rhs = shifted ? L.moved_rhs.data() : r.a.rhs + b.first;
  const char* senses = shifted ? L.moved_senses.data() : L.new_senses.data();
  const double* range = shifted ? L.moved_range.data() : r.a.row_range + b.first;
  const int rc = CPXaddrows(env, lp, 0, b.count, b.nnz, {rhs, n}, {senses, n}, {L.new_starts.data(), n},
                            {L.new_cols.data(), nnz}, {L.new_values.data(), nnz});
  for (int i = 0; i < b.count; ++i) {
    if (senses[i] != 'R') continue;
    if (CPXchgcoef(env, lp, r0 + i, -2, range[i]) != 0) {
      std::printf(" geive_new_rows_to_cplex, feil i range \n");
    }
  }
  return rc == 0 ? 0 : kLpError;
}

// Right-hand sides with the senses and ranges of every row: a row update
// may change any of the three.
// The record's own (`moved` false) or the tie rule's moved senses,
// ranges and right-hand sides of every row into the loaded problem.
int set_row_data(CpxEnvironment* env, CpxProblem* lp, const SolveRequest& r, bool moved) {
  CplexLayer& L = layer();
  if (const int st = cplex_row_senses(r); st != 0) return st;
  if (moved) {
    const SlotTie& tie = current_tie();
    if (tie.unit.size() != static_cast<std::size_t>(r.nrow) || !moved_rows(r, 0, r.nrow, tie.unit.data())) {
      return kLpError;
    }
  }
  if (!kept_filled(L.ramp, L.ramp_filled, r.nrow, true, 0)) return kLpError;
  const auto n = static_cast<std::size_t>(r.nrow);
  const std::span<const int> ind(L.ramp.data(), n);
  const char* senses = moved ? L.moved_senses.data() : L.senses.data();
  const double* range = moved ? L.moved_range.data() : r.a.row_range;
  const double* rhs = moved ? L.moved_rhs.data() : r.a.rhs;
  if (CPXchgsense(env, lp, ind, {senses, n}) != 0) return kLpError;
  if (CPXchgrngval(env, lp, ind, {range, n}) != 0) return kLpError;
  return CPXchgrhs(env, lp, ind, {rhs, n}) == 0 ? 0 : kLpError;
}

// The record's own or the moved costs of every column into the loaded
// problem.
int set_costs(CpxEnvironment* env, CpxProblem* lp, const SolveRequest& r, bool moved) {
  CplexLayer& L = layer();
  if (moved && !moved_costs(r)) return kLpError;
  if (!kept_filled(L.ramp, L.ramp_filled, r.ncol, true, 0)) return kLpError;
  const auto n = static_cast<std::size_t>(r.ncol);
  return CPXchgobj(env, lp, {L.ramp.data(), n}, {moved ? L.moved_obj.data() : r.a.obj, n}) == 0 ? 0 : kLpError;
}

int cplex_change_rhs(CpxEnvironment* env, CpxProblem* lp, const SolveRequest& r) {
  return set_row_data(env, lp, r, current_tie().shifted);
}

enum class ColumnChange { Upper, Lower, Objective };

// Upper bounds, lower bounds or objective of every column.
int cplex_change_columns(CpxEnvironment* env, CpxProblem* lp, const SolveRequest& r, ColumnChange what) {
  CplexLayer& L = layer();
  if (!kept_filled(L.ramp, L.ramp_filled, r.ncol, true, 0)) return kLpError;
  const auto n = static_cast<std::size_t>(r.ncol);
  const std::span<const int> ind(L.ramp.data(), n);
  int rc = 0;
  switch (what) {
    case ColumnChange::Upper:
      if (!kept_filled(L.upper_marks, L.upper_filled, r.ncol, false, 'U')) return kLpError;
      rc = CPXchgbds(env, lp, ind, {L.upper_marks.data(), n}, {r.a.col_upper, n});
      break;
    case ColumnChange::Lower:
      if (!kept_filled(L.lower_marks, L.lower_filled, r.ncol, false, 'L')) return kLpError;
      rc = CPXchgbds(env, lp, ind, {L.lower_marks.data(), n}, {r.a.col_lower, n});
      break;
    case ColumnChange::Objective:
      rc = CPXchgobj(env, lp, ind, {r.a.obj, n});
      break;
  }
  return rc == 0 ? 0 : kLpError;
}

int cplex_change_upper_bounds(CpxEnvironment* env, CpxProblem* lp, const SolveRequest& r) {
  return cplex_change_columns(env, lp, r, ColumnChange::Upper);
}
int cplex_change_lower_bounds(CpxEnvironment* env, CpxProblem* lp, const SolveRequest& r) {
  return cplex_change_columns(env, lp, r, ColumnChange::Lower);
}
int cplex_change_objective(CpxEnvironment* env, CpxProblem* lp, const SolveRequest& r) {
  if (current_tie().shifted) return set_costs(env, lp, r, true);
  return cplex_change_columns(env, lp, r, ColumnChange::Objective);
}

int cplex_change_coefficients(CpxEnvironment* env, CpxProblem* lp, const SolveRequest& r) {
  CplexLayer& L = layer();
  const int n = r.nchanged;
  if (!grow_buffer(L.coef_values, n) || !grow_buffer(L.coef_rows, n) || !grow_buffer(L.coef_cols, n)) {
    return kLpError;
  }
  for (int i = 0; i < n; ++i) {
    const int k = r.a.changed_list[i];
    if (k < 1 || k > r.nz) return kLpError;
    const auto ui = static_cast<std::size_t>(i);
    L.coef_rows[ui] = r.a.nz_row[k - 1] - 1;
    L.coef_cols[ui] = r.a.nz_col[k - 1] - 1;
    L.coef_values[ui] = r.a.nz_value[k - 1];
  }
  const auto un = static_cast<std::size_t>(n);
  return CPXchgcoeflist(env, lp, {L.coef_rows.data(), un}, {L.coef_cols.data(), un}, {L.coef_values.data(), un}) == 0
             ? 0
             : kLpError;
}

// Writes the problem and its solution to the two error dumps.
void write_error_dumps(CpxEnvironment* env, CpxProblem* lp) {
  const int process = dump_process_number();
  (void)CPXwriteprob(env, lp, cplex_error_model_file(process));
  (void)CPXwritesol(env, lp, cplex_error_solution_file(process));
}

// The loaded problem's basis into the layer's basis buffers; false when
// it has none to give.
bool read_basis(CpxEnvironment* env, CpxProblem* lp, const SolveRequest& r) {
  CplexLayer& L = layer();
  if (!grow_buffer(L.col_basis, r.ncol) || !grow_buffer(L.row_basis, r.nrow)) return false;
  return CPXgetbase(env, lp, {L.col_basis.data(), static_cast<std::size_t>(r.ncol)},
                    {L.row_basis.data(), static_cast<std::size_t>(r.nrow)}) == 0;
}

// The tie rule's moved costs and row data back into the loaded problem
// after the record's own were put in, and with them the basis read before
// (`basis`); 0 or the status of a failure.
int restore_moved(CpxEnvironment* env, CpxProblem* lp, const SolveRequest& r, bool basis) {
  CplexLayer& L = layer();
  if (const int st = set_costs(env, lp, r, true); st != 0) return st;
  if (const int st = set_row_data(env, lp, r, true); st != 0) return st;
  if (!basis) return 0;
  return CPXcopybase(env, lp, {L.col_basis.data(), static_cast<std::size_t>(r.ncol)},
                     {L.row_basis.data(), static_cast<std::size_t>(r.nrow)}) == 0
             ? 0
             : kLpError;
}

// Writes the loaded problem as an LP file under `name`: where the tie rule
// moved its data, the record's own costs and row data are put in for the
// writing and the moved ones (with the basis) go back afterwards. The
// library's code of a failed write, else 0 (kLpError when the data could
// not be swapped).
int write_problem(CpxEnvironment* env, CpxProblem* lp, const SolveRequest& r, const std::string& name) {
  if (!current_tie().shifted) return CPXlpwrite(env, lp, name);
  const bool basis = read_basis(env, lp, r);
  int rc = set_costs(env, lp, r, false);
  if (rc == 0) rc = set_row_data(env, lp, r, false);
  if (rc == 0) rc = CPXlpwrite(env, lp, name);
  const int back = restore_moved(env, lp, r, basis);
  return rc != 0 ? rc : back;
}

// The value of a nonbasic variable with basis code `code` at the bounds
// lo and up (infinite at +-CPX_INFBOUND and beyond); false when the code
// asks for a bound the variable does not have.
bool nonbasic_value(int code, double lo, double up, double& v) {
  const bool has_lo = lo > -CPX_INFBOUND;
  const bool has_up = up < CPX_INFBOUND;
  switch (code) {
    case CPX_AT_LOWER:
      v = lo;
      return has_lo;
    case CPX_AT_UPPER:
      v = up;
      return has_up;
    case CPX_FREE_SUPER:
      v = 0.0;
      return !has_lo && !has_up;
    default:
      return false;
  }
}

// The record's own problem's answer at the loaded problem's basis, from
// the library's factorization of it: the nonbasic variables at the
// record's bounds, B v_B = r_N - A x_N (the rows read A x - r = 0), B^T y =
// c_B and d = c - A^T y, into the layer's answer buffers (the request is
// not touched). False when the basis cannot be had or does not fit the
// record (a status the record's bounds cannot carry, a coefficient outside
// the problem).
bool answer_at_basis(CpxEnvironment* env, CpxProblem* lp, const SolveRequest& r) {
  CplexLayer& L = layer();
  const int nrow = r.nrow;
  const int ncol = r.ncol;
  if (nrow <= 0 || ncol < 0) return false;
  if (!grow_buffer(L.at_head, nrow) || !grow_buffer(L.at_values, std::int64_t{ncol} + nrow) ||
      !grow_buffer(L.at_work, nrow) || !grow_buffer(L.at_duals, nrow) || !grow_buffer(L.at_dj, ncol)) {
    return false;
  }
  if (!read_basis(env, lp, r)) return false;
  const auto nr = static_cast<std::size_t>(nrow);
  const auto nc = static_cast<std::size_t>(ncol);
  if (CPXgetbhead(env, lp, {L.at_head.data(), nr}) != 0) return false;
  double* v = L.at_values.data();
  for (std::size_t j = 0; j < nc; ++j) {
    const int code = L.col_basis[j];
    v[j] = 0.0;
    if (code != CPX_BASIC && !nonbasic_value(code, r.a.col_lower[j], r.a.col_upper[j], v[j])) return false;
  }
  double* w = L.at_work.data();
  for (std::size_t i = 0; i < nr; ++i) {
    const int code = L.row_basis[i];
    double lo = 0.0;
    double up = 0.0;
    record_row_bounds(r, static_cast<int>(i), lo, up);
    v[nc + i] = 0.0;
    if (code != CPX_BASIC && !nonbasic_value(code, lo, up, v[nc + i])) return false;
    w[i] = v[nc + i];
  }
  for (std::size_t k = 0; k < nr; ++k) {
    const int q = L.at_head[k];
    const int code = q >= 0 ? (q < ncol ? L.col_basis[static_cast<std::size_t>(q)] : -1)
                            : (-1 - q < nrow ? L.row_basis[static_cast<std::size_t>(-1 - q)] : -1);
    if (code != CPX_BASIC) return false;
  }
  // b = r_N - A x_N (the basic values are 0 here).
  const auto nz = static_cast<std::size_t>(std::max(r.nz, 0));
  for (std::size_t k = 0; k < nz; ++k) {
    const int i = r.a.nz_row[k] - 1;
    const int j = r.a.nz_col[k] - 1;
    if (i < 0 || i >= nrow || j < 0 || j >= ncol) return false;
    w[i] -= r.a.nz_value[k] * v[j];
  }
  if (CPXftran(env, lp, {w, nr}) != 0) return false;
  for (std::size_t k = 0; k < nr; ++k) {
    const int q = L.at_head[k];
    v[q >= 0 ? static_cast<std::size_t>(q) : nc + static_cast<std::size_t>(-1 - q)] = w[k];
  }
  // The duals from the costs of the basic variables by basis position.
  double* y = L.at_duals.data();
  for (std::size_t k = 0; k < nr; ++k) {
    const int q = L.at_head[k];
    y[k] = q >= 0 ? r.a.obj[q] : 0.0;
  }
  if (CPXbtran(env, lp, {y, nr}) != 0) return false;
  for (std::size_t i = 0; i < nr; ++i) {
    if (L.row_basis[i] == CPX_BASIC) y[i] = 0.0;
  }
  double* d = L.at_dj.data();
  std::copy_n(r.a.obj, nc, d);
  for (std::size_t k = 0; k < nz; ++k) {
    d[static_cast<std::size_t>(r.a.nz_col[k] - 1)] -= r.a.nz_value[k] * y[static_cast<std::size_t>(r.a.nz_row[k] - 1)];
  }
  double objective = 0.0;
  for (std::size_t j = 0; j < nc; ++j) {
    if (L.col_basis[j] == CPX_BASIC) d[j] = 0.0;
    objective += r.a.obj[j] * v[j];
  }
  L.at_objective = objective;
  return true;
}

// The answer answer_at_basis made is optimal for the record's problem
// within GLPK's own absolute tolerances (1e-7 on values and on reduced
// costs): every value within its bounds, and a reduced cost or row dual of
// a sign that asks for a bound only where the value is at that bound
// (signs turned for a maximisation). No share of the bound's size is
// allowed on top, as the COIN-OR layer's check allows: the dual simplex
// that would solve the record's problem again pivots away from basic
// values a few 1e-11 of a large bound outside it (a moved cut row), and
// the answer reported is to be the one that solve would give.
bool answer_fits(const SolveRequest& r) {
  const CplexLayer& L = layer();
  constexpr double kTol = 1e-7;
  const double sense = r.maximise != 0 ? -1.0 : 1.0;
  const auto off_lower = [&](double v, double lo) { return lo <= -CPX_INFBOUND || v > lo + kTol; };
  const auto off_upper = [&](double v, double up) { return up >= CPX_INFBOUND || v < up - kTol; };
  const auto fits = [&](double v, double lo, double up, double d) {
    if (lo > -CPX_INFBOUND && v < lo - kTol) return false;
    if (up < CPX_INFBOUND && v > up + kTol) return false;
    if (d > kTol && off_lower(v, lo)) return false;
    if (d < -kTol && off_upper(v, up)) return false;
    return true;
  };
  const auto nc = static_cast<std::size_t>(r.ncol);
  for (std::size_t j = 0; j < nc; ++j) {
    if (!fits(L.at_values[j], r.a.col_lower[j], r.a.col_upper[j], sense * L.at_dj[j])) return false;
  }
  for (int i = 0; i < r.nrow; ++i) {
    double lo = 0.0;
    double up = 0.0;
    record_row_bounds(r, i, lo, up);
    const auto u = static_cast<std::size_t>(i);
    if (!fits(L.at_values[nc + u], lo, up, sense * L.at_duals[u])) return false;
  }
  return true;
}

// After an optimal solve of the moved problem: the record's problem's
// answer at the basis found, into the request where it is optimal for the
// record's problem. Otherwise the record's own problem solved from that
// basis and its answer into the request (the moved problem's answer stays
// when it does not end optimal); then the moved data and the moved
// problem's basis go back, so that the next solve starts where it would
// have without the report. The iteration count stays the moved solve's.
// 0, or the status of a failure to put the moved problem back.
int report_record_answer(CpxEnvironment* env, CpxProblem* lp, SolveRequest& r) {
  CplexLayer& L = layer();
  if (answer_at_basis(env, lp, r) && answer_fits(r)) {
    // The basis found is optimal for the record's problem too: its answer
    // there is the one the second solve would give, without a pivot, and
    // the loaded problem stays as the solve left it.
    const auto nr = static_cast<std::size_t>(r.nrow);
    const auto nc = static_cast<std::size_t>(r.ncol);
    const double* v = L.at_values.data();
    std::copy_n(v, nc, r.a.x);
    for (std::size_t i = 0; i < nr; ++i) r.a.row_activity[i] = r.a.rhs[i] - v[nc + i];  // the slack
    std::copy_n(L.at_duals.data(), nr, r.a.row_dual);
    std::copy_n(L.at_dj.data(), nc, r.a.reduced_cost);
    r.obj_value = L.at_objective;
    return 0;
  }
  const bool basis = read_basis(env, lp, r);
  if (!basis) return 0;
  ++L.record_solves;
  if (set_costs(env, lp, r, false) == 0 && set_row_data(env, lp, r, false) == 0 && CPXdualopt(env, lp) == 0) {
    int lpstat = 0;
    if (CPXsolution(env, lp, &lpstat, nullptr, {}, {}, {}, {}) == 0 && lpstat == CPX_STAT_OPTIMAL) {
      const auto nr = static_cast<std::size_t>(r.nrow);
      const auto nc = static_cast<std::size_t>(r.ncol);
      (void)CPXsolution(env, lp, nullptr, &r.obj_value, {r.a.x, nc}, {r.a.row_dual, nr}, {r.a.row_activity, nr},
                        {r.a.reduced_cost, nc});
    }
  }
  return restore_moved(env, lp, r, basis);
}

// One solve attempt of the loaded problem; `moved`: the problem is the tie
// rule's moved one, whose failures are not reported (kMovedFailed: the
// caller solves the record's own problem, whose outcome stands).
int lp_optimize(CpxEnvironment* env, CpxProblem* lp, SolveRequest& r, bool moved, bool dump) {
  CplexLayer& L = layer();
  if (dump && r.dump != 0) {
    ++L.dump_counter;
    const auto parts = static_cast<std::size_t>(std::max(r.nname_parts, 0));
    const std::string name = cplex_dump_file_name({r.a.name_parts, parts}, L.dump_counter, dump_process_number());
    if (const int rc = write_problem(env, lp, r, name); rc != 0) return rc;
  }
  const int opt = CPXdualopt(env, lp);
  r.iterations = CPXgetitcnt(env, lp);
  if (opt != 0 && moved) return kMovedFailed;
  if (opt != 0) {
    if (opt == CPXERR_PRESLV_INForUNBD) {
      std::fputs("CPLEX presolver did not like the Lp, unbounded or infeasable\n", stderr);
      return kLpDualFailed1101;
    }
    std::fputs("Lp something is wrong\n", stderr);
    return kLpError;
  }
  int lpstat = 0;
  const auto nr = static_cast<std::size_t>(r.nrow);
  const auto nc = static_cast<std::size_t>(r.ncol);
  (void)CPXsolution(env, lp, &lpstat, &r.obj_value, {r.a.x, nc}, {r.a.row_dual, nr}, {r.a.row_activity, nr},
                    {r.a.reduced_cost, nc});
  if (moved && lpstat != CPX_STAT_OPTIMAL && lpstat != CPX_STAT_OPTIMAL_INFEAS) return kMovedFailed;
  if (lpstat != CPX_STAT_OPTIMAL) {
    std::array<char, kCpxMessageBufSize> text{};
    if (const char* t = CPXgeterrorstring(env, lpstat, text); t != nullptr) std::printf("%s\n", t);
  }
  switch (lpstat) {
    case CPX_STAT_OPTIMAL:
    case CPX_STAT_OPTIMAL_INFEAS:
      return kLpSolved;
    case CPX_STAT_UNBOUNDED:
      std::printf("Problem unbounded\n");
      std::fflush(stdout);
      write_error_dumps(env, lp);
      return kLpUnbounded;
    case CPX_STAT_INFEASIBLE:
      return kLpInfeasible;
    default:
      write_error_dumps(env, lp);
      std::printf("Unknown error in cplex! Error code %d\n", lpstat);
      std::fflush(stdout);
      return kLpError;
  }
}

// In-place changes, in the order of the request's items; the first failure
// ends the update with its status.
int update_in_place(CpxEnvironment* env, CpxProblem* lp, SolveRequest& r) {
  if (r.ndelete > 0) {
    if (const int st = cplex_delete_rows(env, lp, r); st != 0) return st;
    r.ndelete = 0;
  }
  if (r.new_rows != 0) {
    RowBlock block;
    if (const int st = cplex_new_rows_block(r, block); st != 0) return st;
    if (const int st = geive_new_rows_to_cplex(env, lp, r, block); st != 0) return st;
  }
  if (r.rows_changed != 0) {
    if (const int st = cplex_change_rhs(env, lp, r); st != 0) return st;
  }
  if (r.upper_changed != 0) {
    if (const int st = cplex_change_upper_bounds(env, lp, r); st != 0) return st;
  }
  if (r.lower_changed != 0) {
    if (const int st = cplex_change_lower_bounds(env, lp, r); st != 0) return st;
  }
  if (r.obj_changed != 0) {
    if (const int st = cplex_change_objective(env, lp, r); st != 0) return st;
  }
  if (r.nchanged != 0) {
    if (const int st = cplex_change_coefficients(env, lp, r); st != 0) return st;
  }
  return 0;
}

// Full load of the record into the current slot (left empty on failure).
int load_in_full(CpxEnvironment* env, SolveRequest& r) {
  CplexLayer& L = layer();
  if (r.keep_basis == 0 || r.basis_present == 0) ++L.full_loads_without_basis;
  CpxProbHandle& slot = L.slots[static_cast<std::size_t>(L.current_slot)];
  if (slot) (void)CPXfreeprob(env, slot);
  if (const int st = cplex_row_senses(r); st != 0) return st;
  const auto nzu = static_cast<std::size_t>(r.nz);
  ColumnMajor& m = L.matrix;
  if (!grow_buffer(m.order, r.nz) || !grow_buffer(m.values, r.nz) || !grow_buffer(m.rows, r.nz) ||
      !grow_buffer(m.starts, r.ncol) || !grow_buffer(m.counts, r.ncol)) {
    return kLpError;
  }
  if (!cplex_column_major({r.a.nz_value, nzu}, {r.a.nz_row, nzu}, {r.a.nz_col, nzu}, r.ncol, m)) {
    std::fputs("CPLEX layer: a coefficient names a column outside the problem\n", stderr);
    return kLpError;
  }
  SlotTie& tie = current_tie();
  tie.shifted = L.tie_rule;
  tie.unit.clear();
  if (tie.shifted &&
      (!full_load_units(r, tie) || !moved_rows(r, 0, r.nrow, tie.unit.data()) || !moved_costs(r))) {
    return kLpError;
  }
  int status = 0;
  slot = cplex_create_problem(r, env, status);
  if (status == 0) r.ndelete = 0;  // the record's deletions are part of the load
  return status;
}

// One solve of the current slot: a full load or the changes in place, the
// kept basis of the record when it asks for one, the solve, under the tie
// rule the record's answer, and on success the requests cleared.
int solve_slot(CpxEnvironment* env, SolveRequest& r) {
  CplexLayer& L = layer();
  CpxProbHandle& slot = L.slots[static_cast<std::size_t>(L.current_slot)];
  SlotTie& tie = current_tie();

  // In place only when the loaded problem is the record's problem before
  // its recorded changes, held as the tie rule now asks.
  const int held = r.nrow - r.new_rows + std::max(r.ndelete, 0);
  const bool in_place = slot && tie.shifted == (L.tie_rule) && r.rebuild == 0 &&
                        r.new_rows < r.nrow && CPXgetnumrows(env, slot.get()) == held &&
                        CPXgetnumcols(env, slot.get()) == r.ncol;
  int status = in_place ? update_in_place(env, slot.get(), r) : load_in_full(env, r);
  if (in_place && status == 0 &&
      (CPXgetnumrows(env, slot.get()) != r.nrow || CPXgetnumcols(env, slot.get()) != r.ncol)) {
    // The recorded changes did not bring the loaded problem to the record's
    // size (marks and counts out of step): load the record itself.
    status = load_in_full(env, r);
  }
  if (status == 0 && r.keep_basis != 0 && r.basis_present != 0) {
    (void)CPXcopybase(env, slot.get(), {r.a.col_status, static_cast<std::size_t>(r.ncol)},
                      {r.a.row_status, static_cast<std::size_t>(r.nrow)});
  }
  if (status == 0) status = lp_optimize(env, slot.get(), r, tie.shifted, true);
  if (status == kMovedFailed) {
    // The moved problem ended without an optimum (a ray of equal optima
    // made unbounded by the moved costs, say): the record's own costs and
    // row data go into the loaded problem, which is solved once more from
    // where the moved one ended (not dumped again); its status, messages
    // and error dumps stand. The next solve loads the moved problem anew.
    tie.shifted = false;
    status = set_costs(env, slot.get(), r, false);
    if (status == 0) status = set_row_data(env, slot.get(), r, false);
    if (status == 0) status = lp_optimize(env, slot.get(), r, false, false);
  } else if (status == 0 && tie.shifted) {
    status = report_record_answer(env, slot.get(), r);
  }
  if (status != 0) {
    // The problem may hold part of the changes while the requests still ask
    // for all of them: load it in full next time.
    if (slot) (void)CPXfreeprob(env, slot);
    return status;
  }
  r.new_rows = 0;
  r.new_cols = 0;
  r.rows_changed = 0;
  r.obj_changed = 0;
  r.upper_changed = 0;
  r.lower_changed = 0;
  r.nchanged = 0;
  r.dump = 0;
  r.rebuild = 0;
  if (r.keep_basis != 0) {
    // A basis that could not be read is not marked as kept.
    const int rc = CPXgetbase(env, slot.get(), {r.a.col_status, static_cast<std::size_t>(r.ncol)},
                              {r.a.row_status, static_cast<std::size_t>(r.nrow)});
    r.basis_present = rc == 0 ? 1 : 0;
    return rc;
  }
  return 0;
}

int lp_update_and_solve(SolveRequest& r) {
  CplexLayer& L = layer();
  if (r.banner != 0 && L.full_loads_without_basis == 0) {
    std::printf("\n\n(C) Powered by ILOG\n");
    std::fflush(stdout);
  }
  if (r.problem_index < 1) {
    std::fprintf(stderr, "CPLEX layer: problem index %d is not positive\n", r.problem_index);
    return kLpError;
  }
  L.current_slot = r.problem_index - 1;
  if (static_cast<std::size_t>(r.problem_index) > L.slots.size() && !grow_buffer(L.slots, r.problem_index)) {
    return kLpError;
  }
  if (L.ties.size() < L.slots.size()) L.ties.resize(L.slots.size());
  if (!L.env) {
    std::printf("CPLEX LP solver er ikkje aapna!\n");
    std::fflush(stdout);
    return kLpNotOpen;
  }
  return solve_slot(L.env.get(), r);
}

}  // namespace

// --- Entry points -----------------------------------------------------------

int lp_solver_open(std::string_view name) { return cplex_open_env(cplex_log_file_name(name)); }

void lp_solver_close() { cplex_close_all(); }

// Every load starts from the library's own start: nothing to forget.
void lp_solver_new_pass() {}

int lp_solve(lp_solve_args& args) {
  SolveRequest r{args};
  r.nrow = *args.nrow;
  r.ncol = *args.ncol;
  r.nz = *args.nz;
  r.maximise = *args.maximise;
  r.rebuild = *args.rebuild;
  r.new_rows = *args.new_rows;
  r.new_cols = *args.new_cols;
  r.rows_changed = *args.rows_changed;
  r.obj_changed = *args.obj_changed;
  r.upper_changed = *args.upper_changed;
  r.lower_changed = *args.lower_changed;
  r.nchanged = *args.nchanged;
  r.ndelete = *args.ndelete;
  r.dump = *args.dump;
  r.problem_index = *args.problem_index;
  r.keep_basis = *args.keep_basis;
  r.basis_present = *args.basis_present;
  r.banner = *args.banner;
  r.nname_parts = *args.nname_parts;
  r.obj_value = *args.obj_value;
  r.iterations = 0;
  const int status = lp_update_and_solve(r);
  *args.rebuild = r.rebuild;
  *args.new_rows = r.new_rows;
  *args.new_cols = r.new_cols;
  *args.rows_changed = r.rows_changed;
  *args.obj_changed = r.obj_changed;
  *args.upper_changed = r.upper_changed;
  *args.lower_changed = r.lower_changed;
  *args.nchanged = r.nchanged;
  *args.ndelete = r.ndelete;
  *args.dump = r.dump;
  *args.obj_value = r.obj_value;
  *args.iterations = r.iterations;
  *args.basis_present = *args.keep_basis != 0 ? r.basis_present : 0;
  return status;
}

// --- Environment, state and names -------------------------------------------

int cplex_open_env(std::string_view name) {
  CplexLayer& L = layer();
  if (L.env) {
    free_all_problems();
    (void)CPXcloseCPLEX(L.env);
  }
  int status = 0;
  L.env = CPXopenCPLEX(status);
  if (!L.env) {
    std::fprintf(stderr, "Aapning av cplex feila, feilkode %d\n", status);
  } else {
    if (!name.empty()) {
      CpxFileHandle file = CPXfopen(name, "w");
      if (!file || CPXsetlogfile(L.env.get(), file.get()) != 0) {
        std::fputs("Warning : Opening of logfile failed \n", stderr);
        (void)CPXsetlogfile(L.env.get(), nullptr);
      } else {
        L.log_file = std::move(file);
      }
    }
    (void)CPXsetintparam(L.env.get(), CPX_PARAM_PREIND, CPX_ON);
  }
  install_signal_handlers();
  return L.env ? 0 : kLpNotOpen;
}

void cplex_close_all() {
  CplexLayer& L = layer();
  free_all_buffers();
  free_all_problems();
  if (L.env) (void)CPXcloseCPLEX(L.env);
}

void lp_fatal_exit(int exit_code) {
  cplex_close_all();
  stop_process(exit_code == 0 ? kExitError : exit_code);
}

std::string cplex_log_file_name(std::string_view name) {
  name = name.substr(0, std::min(name.size(), kLogNameMax));
  const std::size_t blank = name.find(' ');
  return std::string(blank == std::string_view::npos ? name : name.substr(0, blank));
}

std::string cplex_dump_file_name(std::span<const int> name_numbers, int dump_counter, int process) {
  return lp_dump_stem(name_numbers.data(), static_cast<int>(name_numbers.size()), dump_counter, process,
                      "tind_rel_mode_") +
         ".lp";
}

std::string cplex_error_model_file(int process) {
  return process_dump_stem("kolvir_last_model1", process) + ".lp";
}

std::string cplex_error_solution_file(int process) {
  return process_dump_stem("kolvir_last_mode1", process) + ".txt";
}

bool cplex_column_major(std::span<const double> values, std::span<const int> rows, std::span<const int> cols,
                        int ncol, ColumnMajor& out) {
  const std::size_t nz = std::min({values.size(), rows.size(), cols.size()});
  for (std::size_t k = 0; k < nz; ++k) {
    if (cols[k] < 1 || cols[k] > ncol) return false;
  }
  const auto nc = static_cast<std::size_t>(std::max(ncol, 0));
  if (out.order.size() < nz) out.order.resize(nz);
  if (out.values.size() < nz) out.values.resize(nz);
  if (out.rows.size() < nz) out.rows.resize(nz);
  if (out.starts.size() < nc) out.starts.resize(nc);
  if (out.counts.size() < nc) out.counts.resize(nc);
  // Sort order of the positions: by column, then by row (set_sort_keys and
  // compare_nonzeros of the full load); the pair decides the order.
  for (std::size_t k = 0; k < nz; ++k) out.order[k] = static_cast<int>(k);
  const auto compare_nonzeros = [&](int p, int q) {
    const auto up = static_cast<std::size_t>(p);
    const auto uq = static_cast<std::size_t>(q);
    return cols[up] != cols[uq] ? cols[up] < cols[uq] : rows[up] < rows[uq];
  };
  std::sort(out.order.begin(), out.order.begin() + static_cast<std::ptrdiff_t>(nz), compare_nonzeros);
  // A row given twice in a column is summed into one coefficient.
  std::fill(out.counts.begin(), out.counts.begin() + static_cast<std::ptrdiff_t>(nc), 0);
  std::size_t n = 0;
  for (std::size_t k = 0; k < nz; ++k) {
    const auto p = static_cast<std::size_t>(out.order[k]);
    if (k > 0) {
      const auto prev = static_cast<std::size_t>(out.order[k - 1]);
      if (cols[prev] == cols[p] && rows[prev] == rows[p]) {
        out.values[n - 1] += values[p];
        continue;
      }
    }
    out.values[n] = values[p];
    out.rows[n] = rows[p] - 1;
    ++out.counts[static_cast<std::size_t>(cols[p] - 1)];
    ++n;
  }
  int start = 0;
  for (std::size_t j = 0; j < nc; ++j) {
    out.starts[j] = start;
    start += out.counts[j];
  }
  return true;
}

CplexLayerState cplex_layer_state() {
  const CplexLayer& L = layer();
  CplexLayerState s;
  s.environment_open = static_cast<bool>(L.env);
  s.slot_capacity = static_cast<int>(L.slots.size());
  for (std::size_t k = 0; k < L.slots.size(); ++k) {
    if (L.slots[k]) s.loaded_slots.push_back(static_cast<int>(k) + 1);
  }
  s.full_loads_without_basis = L.full_loads_without_basis;
  s.dump_counter = L.dump_counter;
  s.log_file_open = static_cast<bool>(L.log_file);
  return s;
}

CplexLoadedShape cplex_loaded_shape(int problem_index) {
  const CplexLayer& L = layer();
  if (problem_index < 1 || static_cast<std::size_t>(problem_index) > L.slots.size()) return {};
  const CpxProbHandle& p = L.slots[static_cast<std::size_t>(problem_index - 1)];
  if (!p) return {};
  return {CPXgetnumrows(L.env.get(), p.get()), CPXgetnumcols(L.env.get(), p.get())};
}

void reset_cplex_layer() {
  CplexLayer& L = layer();
  cplex_close_all();
  L.slots.clear();
  L.slots.shrink_to_fit();
  L.ties.clear();
  L.ties.shrink_to_fit();
  L.tie_rule = true;
  L.record_solves = 0;
  L.log_file.reset();
  L.current_slot = 0;
  L.full_loads_without_basis = 0;
  L.dump_counter = 0;
  L.buffer_limit = 0;
}

void set_cplex_buffer_limit(std::size_t max_elements) { layer().buffer_limit = max_elements; }

void set_cplex_tie_rule(bool on) { layer().tie_rule = on; }

long cplex_record_solves() { return layer().record_solves; }

}  // namespace vardolin
