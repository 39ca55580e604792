// The entry points of a solver layer and the item list they take.
//
// The bridge (lp/bridge/bridge.hpp) is the only caller. A program links
// exactly one LP layer (vardolin_lp_coin or vardolin_lp_cplex) for
// lp_solver_open, lp_solve and lp_solver_close, and the mixed-integer layer
// (vardolin_lp_cbc) for mip_solve.
//
// Every item is passed by address, as the record stores it. An array item
// points at element 1 of its 1-based array, so p[0] is element 1 and
// p[i-1] element i. Flag items are 1 (true) or 0 (false). Status codes:
//   0 solved (mip_solve: a feasible integer solution is at hand)
//   1 infeasible, 2 unbounded or a limit reached,
//   3 CPLEX layer: dual simplex failed with the library's error 1101,
//   4 error (invalid row type, unsupported change, any other failure),
//   5 COIN-OR LP layer: the library raised a "CoinIndexedVector" error,
//  10 the solver is not open (CPLEX layer).
// On a non-zero status the change requests are left as they were and the
// outputs (A15..A19, A32) are undefined.
#pragma once

#include <span>
#include <string_view>

namespace vardolin {

inline constexpr int kLpSolved = 0;
inline constexpr int kLpInfeasible = 1;
inline constexpr int kLpUnbounded = 2;
inline constexpr int kLpDualFailed1101 = 3;
inline constexpr int kLpError = 4;
inline constexpr int kLpIndexedVectorError = 5;
inline constexpr int kLpNotOpen = 10;

// The items of lp_solve (A1..A42) and of mip_solve (A1..A35). in = read by
// the layer, out = written, in/out = read and written back.
struct lp_solve_args {
  const int* nrow;            // A1  in   rows
  const int* ncol;            // A2  in   columns
  const int* row_type;        // A3  in   row types 1..4
  const double* rhs;          // A4  in
  const double* row_range;    // A5  in   ranges of type-4 rows
  const double* obj;          // A6  in
  const double* col_upper;    // A7  in
  const double* col_lower;    // A8  in
  const int* row_start;       // A9  in   nrow+1 entries, 1-based positions
  const int* nz;              // A10 in
  const double* nz_value;     // A11 in
  const int* nz_row;          // A12 in   1-based row numbers
  const int* nz_col;          // A13 in   1-based column numbers
  int* maximise;              // A14 in   flag; only the CPLEX layer maximises
  double* obj_value;          // A15 out
  double* x;                  // A16 out  ncol entries
  double* row_dual;           // A17 out  nrow entries
  double* row_activity;       // A18 out  activity (COIN-OR) or slack (CPLEX)
  double* reduced_cost;       // A19 out  ncol entries
  int* rebuild;               // A20 in/out flag
  int* new_rows;              // A21 in/out
  int* new_cols;              // A22 in/out
  int* rows_changed;          // A23 in/out flag
  int* obj_changed;           // A24 in/out flag
  int* upper_changed;         // A25 in/out flag
  int* lower_changed;         // A26 in/out flag
  int* nchanged;              // A27 in/out
  const int* changed_list;    // A28 in   1-based coefficient positions
  int* ndelete;               // A29 in/out; 0 once the rows are deleted
  const int* delete_flag;     // A30 in   per row of the solver's current problem
  int* dump;                  // A31 in/out flag
  int* iterations;            // A32 out
  const int* problem_index;   // A33 in   key of the solver object
  const int* col_tag;         // A34 in   names in dumps
  const int* row_tag;         // A35 in   names in dumps
  int* keep_basis;            // A36 in   CPLEX layer only
  int* basis_present;         // A37 in/out CPLEX layer only
  int* col_status;            // A38 in/out CPLEX layer only; the bridge makes it hold ncol entries when keep_basis is set
  int* row_status;            // A39 in/out CPLEX layer only; nrow entries when keep_basis is set
  const int* banner;          // A40 in
  const int* nname_parts;     // A41 in
  const int* name_parts;      // A42 in
  // COIN-OR LP layer only, may be null: the group and level of the problem
  // whose kept basis a load starts from (group 0 or null: none).
  const int* basis_group = nullptr;
  const int* basis_level = nullptr;
};

// Opens the solver; `name` names its log file (may be empty). 0 on success.
[[nodiscard]] int lp_solver_open(std::string_view name);

// Applies the recorded changes to the solver object, solves the LP and
// writes the results; returns the status above.
[[nodiscard]] int lp_solve(lp_solve_args& args);

// Closes the solver: the layer forgets its solver objects, and the next
// open and solve start fresh.
void lp_solver_close();

// An SDDP pass begins: the layer forgets whatever it kept from earlier
// solves for later loads to start from (the COIN-OR layer's kept bases and
// its solver objects, whose library state outlives a load), so that the
// pass's answers depend only on its own solves, as in a fresh process: the
// next solve of each problem loads its record in full. The solver stays
// open.
void lp_solver_new_pass();

// Solves A1..A35 as a mixed-integer problem; intmarks has one entry per
// column (intmarks[j-1] for column j), exactly 1 = integer. Returns the
// status above; 0 only when a feasible integer solution exists.
[[nodiscard]] int mip_solve(lp_solve_args& args, std::span<const int> intmarks);

}  // namespace vardolin
