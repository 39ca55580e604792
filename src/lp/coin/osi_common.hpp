// What the COIN-OR LP layer and the mixed-integer layer share: row bounds
// from row types, blocks of rows in 0-based form with duplicate columns
// merged, and the named problem dumps.
#pragma once

#include <string>
#include <vector>

#include "lp/bridge/solver_layer.hpp"

class OsiSolverInterface;

namespace vardolin::coin {

// Bounds at or beyond this size mean "no bound". The stage builder writes
// an absent bound as 1.0e20 in single precision (1.0000000200408773e+20),
// just above this limit; every path of the layers (the library, the
// small-problem dual simplex and the re-solve from the kept basis) reads
// them through this one limit.
inline constexpr double kNoBound = 1e20;

// `v` as the library is handed it: at or beyond kNoBound its own infinity
// `inf` (with v's sign); the library would otherwise keep such a bound
// finite and may end on it.
inline double library_bound(double v, double inf) {
  if (v >= kNoBound) return inf;
  if (v <= -kNoBound) return -inf;
  return v;
}

// Row bounds of a row type (1 >=, 2 =, 3 <=, 4 ranged), each through
// library_bound; false for any other type.
bool row_bounds(int type, double rhs, double range, double inf, double& lower, double& upper);

// A block of rows in 0-based compressed row form, kept between solves so
// that building a block allocates nothing once the buffers have grown.
struct RowBlock {
  std::vector<int> starts;     // nrows + 1 entries
  std::vector<int> lengths;    // nrows entries
  std::vector<int> cols;       // 0-based columns
  std::vector<double> values;
  std::vector<double> lower;   // row bounds
  std::vector<double> upper;
  std::vector<int> slot;       // per column: position in the current row, or -1
  int nrows = 0;
};

// Outcome of build_rows.
struct BuildResult {
  int status = 0;    // 0, or 4 for an invalid row type or column
  int bad_type = 0;  // the invalid type when one was found
  bool bad_column = false;
};

// Builds rows first..last (1-based record numbers) of the item list into the
// block: columns made 0-based, a column that appears twice in a row summed
// into one coefficient, and the bounds of each row by its type. A row type
// outside 1..4 or a column outside 1..ncol stops the build with status 4.
BuildResult build_rows(const lp_solve_args& a, int first, int last, double inf, RowBlock& b);

// Steps of an incremental update that both COIN-OR layers take alike, in
// this order: delete_flagged_rows, add_new_rows, apply_column_changes,
// set_every_row_bound, then check_shape. `who` names the layer in messages.

// Deletes the rows whose delete_flag is non-zero among the rows the solver
// holds (the first nrow - new_rows + ndelete) and sets ndelete to 0; does
// nothing when ndelete is not positive. Status 4 (with a message on
// standard error) when the flags would name another row count than the
// solver holds; nothing is deleted then.
int delete_flagged_rows(OsiSolverInterface& s, lp_solve_args& a, std::vector<int>& work, const char* who);

// Adds the new rows (the last new_rows rows of the record) with their
// bounds; the build result says why nothing was added.
BuildResult add_new_rows(OsiSolverInterface& s, const lp_solve_args& a, double inf, RowBlock& b);

// Sets every column's upper bound, lower bound (through library_bound) and
// objective coefficient again, each when its change flag asks for it.
void apply_column_changes(OsiSolverInterface& s, const lp_solve_args& a, double inf);

// The record's column bounds through library_bound, into lower and upper
// (grown as needed, kept between loads).
void library_column_bounds(const lp_solve_args& a, double inf, std::vector<double>& lower,
                           std::vector<double>& upper);

// The bounds of every row from its type into lower and upper (nrow
// entries each); on an invalid type prints "\nUgyldig restriksjonstype
// %d\n" on standard error and returns 4 (the bounds of the rows before it
// are written by then).
int every_row_bound(const lp_solve_args& a, double inf, double* lower, double* upper);

// Sets the bounds of every row from its type; on an invalid type prints
// "\nUgyldig restriksjonstype %d\n" on standard error and returns 4
// before any bound is set. The bounds are set only when the solver holds
// nrow rows (check_shape reports the rest).
int set_every_row_bound(OsiSolverInterface& s, const lp_solve_args& a, double inf, std::vector<double>& lower,
                        std::vector<double>& upper);

// 0 when the solver holds the record's rows and columns, else 4 with a
// message naming both shapes.
int check_shape(const OsiSolverInterface& s, const lp_solve_args& a, const char* who);

// Mixed-integer results: every column value at or below -1e-6 whose lower
// bound is at or above -1e-6 becomes 0 (a value the search left just below
// a bound of 0); ncol values of x and lower are read.
void clear_small_negatives(double* x, const double* lower, int ncol);

// After a successful solve: every change request of the item list is
// consumed (rebuild, new rows and columns, the change flags, the changed
// coefficients and the dump request become 0).
void consume_requests(lp_solve_args& a);

// Writes the solver's problem as "<stem>.lp" with names from "LPtags" (LP
// layer settings: values below 0.001 as 0, 6 decimals). Columns are named
// when "LPtags" has column prefixes, rows when it has row prefixes; a tag
// without a prefix keeps the solver's default name.
void lp_write_named(OsiSolverInterface& solver, const std::string& stem, const lp_solve_args& a);

// The same for the mixed-integer layer (values below 1e-6 as 0, 8
// decimals; nothing is named without column prefixes); with error_dump the
// problem is also written as "<stem>.mps".
void mip_write_named(OsiSolverInterface& solver, const std::string& stem, const lp_solve_args& a,
                     bool error_dump);

}  // namespace vardolin::coin
