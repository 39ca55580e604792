// What the CPLEX LP layer (vardolin_lp_cplex) shows besides the solver entry
// points of lp/bridge/solver_layer.hpp: its process-wide state for messages
// and tests, the name rules of its log and dump files, the column-major
// conversion of a full load, the fatal exit and resets for tests.
//
// The layer keeps one environment of the callable library
// (platform/cplex/cpx_library.hpp) and one loaded problem per problem index
// ("slots"); a solve loads its problem in full or changes it in place, so
// the dual simplex starts from the basis of the previous solve.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// A view of the layer's process-wide state.
struct CplexLayerState {
  bool environment_open = false;
  int slot_capacity = 0;                  // slots allocated (grows to 2 x index)
  std::vector<int> loaded_slots;          // problem indices (from 1) holding a problem
  int full_loads_without_basis = 0;       // never reset in a run
  int dump_counter = 0;                   // every LP dump of the process
  bool log_file_open = false;
};
CplexLayerState cplex_layer_state();

// Rows and columns of the problem loaded for a problem index (from 1);
// -1 and -1 when the slot is empty.
struct CplexLoadedShape {
  int rows = -1;
  int cols = -1;
};
CplexLoadedShape cplex_loaded_shape(int problem_index);

// The log-file name that an open uses: at most the first 100 characters of
// `name`, ended at its first blank (empty: no log file).
std::string cplex_log_file_name(std::string_view name);

// Name of an LP dump, by the rule of the COIN-OR LP layer's dumps
// (lp_dump_stem): "lpfil" and "_%3.3d" per number for one to six name
// numbers, else "tind_rel_mode_%3.3d" with the dump counter; then "_p%3.3d"
// with the process number and ".lp".
std::string cplex_dump_file_name(std::span<const int> name_numbers, int dump_counter, int process);

// Error dumps written for an unbounded or unknown outcome:
// "kolvir_last_model1_p%3.3d.lp" (the problem) and
// "kolvir_last_mode1_p%3.3d.txt" (its solution), with the process number.
std::string cplex_error_model_file(int process);
std::string cplex_error_solution_file(int process);

// Column-major form of a row-wise coefficient list (1-based rows and
// columns): positions sorted by column and then row, with per-column starts
// and counts (0-based), as a full load hands them over; a row given twice in
// a column is summed into one coefficient, as the COIN-OR layers do.
// Returns false when a column number lies outside 1..ncol.
struct ColumnMajor {
  std::vector<int> order;   // sort order of the positions (0-based)
  std::vector<double> values;
  std::vector<int> rows;    // 0-based row indices
  std::vector<int> starts;  // per column
  std::vector<int> counts;  // per column
};
[[nodiscard]] bool cplex_column_major(std::span<const double> values, std::span<const int> rows,
                                      std::span<const int> cols, int ncol, ColumnMajor& out);

// Opens the environment afresh (freeing every loaded problem and closing an
// environment that is open), attaches the log file when `name` is not
// empty, switches the presolve on and installs the interrupt handler.
// 0 when an environment is open afterwards, 10 when not.
[[nodiscard]] int cplex_open_env(std::string_view name);

// Releases the work buffers and every loaded problem and closes the
// environment when one is open; the slot table stays for a later open.
void cplex_close_all();

// cplex_close_all, then the process ends through stop_process with
// `exit_code`; a code of 0 ends with the error status (1), since every
// caller reports a failure.
[[noreturn]] void lp_fatal_exit(int exit_code);

// Tests: back to the state at program start (closed, no slots, counters 0)
// and no allocation limit.
void reset_cplex_layer();
// Tests: a work buffer or slot table that would need more than
// `max_elements` elements counts as a failed allocation (0: no limit).
void set_cplex_buffer_limit(std::size_t max_elements);

// The tie rule (lp/bridge/tie_rule.hpp), on by default: the loaded problem
// holds the record's costs and row bounds moved by keyed amounts, and the
// answer reported is the record's own problem's, solved from the basis the
// moved problem ended at. Tests switch it off to pin a path of the
// library's own; the next solve of each index then loads it anew.
void set_cplex_tie_rule(bool on);
// Tests and measures: the second solves of the record's own problem (the
// basis found was not optimal for it), since the last reset.
long cplex_record_solves();

}  // namespace vardolin
