// The LP problem record: one linear (or mixed-integer) problem in row-wise
// sparse form with its bounds, objective, last solution and the change
// marks that let a solver layer apply only what changed since the last solve.
//
// Rows, columns and coefficient positions are 1-based (LpArray). Rows are
// appended at the end of the coefficient arrays; every array grows by
// doubling, so cut rows can be added without knowing their number first.
#pragma once

#include <span>

#include "lp/model/lp_array.hpp"

namespace vardolin {

// Row types of the record.
inline constexpr int kRowGreater = 1;  // row >= rhs
inline constexpr int kRowEqual = 2;    // row = rhs
inline constexpr int kRowLess = 3;     // row <= rhs
inline constexpr int kRowRanged = 4;   // rhs..rhs+range (range > 0) or rhs+range..rhs

// LPModell: the LP problem record ("LP model"). Fields in the order of the
// record; flags are bool here and cross the solver boundary as 1/0.
struct LPModell {
  int nrow = 0;  // rows in use
  int ncol = 0;  // columns in use
  int nz = 0;    // coefficients in use
  LpArray<int> nz_row;       // row of each coefficient (nz capacity)
  LpArray<int> nz_col;       // column of each coefficient
  LpArray<double> nz_value;  // value of each coefficient
  LpArray<int> row_type;     // 1 >=, 2 =, 3 <=, 4 ranged (row capacity)
  LpArray<double> rhs;
  LpArray<double> row_range;  // range of type-4 rows only
  LpArray<double> obj;        // objective (column capacity)
  LpArray<double> col_upper;
  LpArray<double> col_lower;
  LpArray<int> col_tag;    // names columns in dumps only
  LpArray<int> row_tag;    // names rows in dumps only
  LpArray<int> row_start;  // row i: positions row_start(i)..row_start(i+1)-1 (row capacity + 1)
  int unsorted_rows = 0;   // leading rows not in row order; always 0 in practice
  double obj_value = 0.0;         // output: objective of the last solve
  LpArray<double> x;              // output: primal values
  LpArray<double> row_dual;       // output: row duals
  LpArray<double> row_activity;   // output: row activity (COIN-OR) or slack (CPLEX)
  LpArray<double> reduced_cost;   // output: reduced costs
  int iterations = 0;             // output: simplex iterations of the last solve
  bool maximise = false;          // objective sense request (CPLEX layer only)
  bool rebuild = false;           // load the whole problem anew at the next solve
  bool rows_changed = false;      // all row bounds are to be set again
  bool obj_changed = false;
  bool upper_changed = false;
  bool lower_changed = false;
  int new_rows = 0;  // rows appended since the last solve (the last new_rows rows)
  int new_cols = 0;  // columns appended since the last solve
  int nchanged = 0;  // entries in changed_list
  bool keep_basis = false;     // CPLEX layer only
  bool basis_present = false;  // CPLEX layer only
  LpArray<int> changed_list;   // positions of changed coefficients (nz capacity)
  int ndelete = 0;             // rows flagged in delete_flag
  LpArray<int> delete_flag;    // 1: delete the row at the next solve (solver's numbering)
  bool dump = false;           // write the problem to a file before the next solve
  bool log_added = false;      // record the number of every row added
  int nlogged = 0;
  LpArray<int> added_rows;
  int problem_index = 1;  // selects the solver object of the COIN-OR LP layer
  // The problem a load of the COIN-OR LP layer may start warm for: loads of
  // the same group (a stage and task kind; 0: none) start from the basis
  // kept at the last load of the same level, or of the nearest level kept.
  int basis_group = 0;
  int basis_level = 0;
  int banner = 0;         // 1: the layer may print its banner at its first load
  int nname_parts = 0;    // dump-file name parts in use
  LpArray<int> name_parts;
  int nz_cap = 0;
  int row_cap = 0;
  int col_cap = 0;  // 0 or less: never allocated
  LpArray<int> col_status;  // kept basis (CPLEX layer only)
  LpArray<int> row_status;  // kept basis (CPLEX layer only)
};

// Row tag given when LEGG_TIL_RAD is called without one: the tag is left as
// it was in the array.
inline constexpr int kNoRowTag = -2147483647 - 1;

// Makes the record ready for a new problem: sizes the arrays for about
// nrow_est rows, ncol columns and nz_est coefficients (`extra` is added to
// the column and coefficient capacity), reallocating only groups that are
// too small (a reallocated group loses its contents), and resets every count,
// the four change flags and the delete flags. ncol is left 0: the caller
// fills the column arrays and sets it. rebuild, maximise, dump, banner,
// problem_index and the name parts are left alone.
void INIT_LPMODELL(LPModell& lp, int nrow_est, int ncol, int nz_est, int extra);

// Appends one row: coefficient values[j] in column cols[j] (1-based column
// numbers) for j < values.size(); cols must have at least as many entries.
// `range` is stored for type 4 only; `tag` (when not kNoRowTag) goes into
// row_tag. Grows the arrays as needed and raises new_rows; no other change
// flag is touched.
void LEGG_TIL_RAD(LPModell& lp, std::span<const int> cols, std::span<const double> values, double rhs,
                  double range, int type, int tag = kNoRowTag);

// Appends one column with its bounds, objective and (optional) tag; raises
// ncol and new_cols.
void LEGG_TIL_KOLONNE(LPModell& lp, double lower, double upper, double objective, int tag = 0);
// Appends n columns from arrays (tags optional: empty span = no tags).
void LEGG_TIL_KOLONNER(LPModell& lp, int n, std::span<const double> lower, std::span<const double> upper,
                       std::span<const double> objective, std::span<const int> tags = {});

// Appends one column from single-precision bounds and objective (widened
// exactly to double); its tag is left as the array holds it. Grows the
// column arrays to 2 x ncol + 2 when full; raises ncol and new_cols.
void LEGG_TIL_KOLONNE_R4(LPModell& lp, float lower, float upper, float objective);

// Removes the coefficients of rows first..end-1 from the coefficient arrays
// and gives their number in `removed`; the coefficients after them move
// down, their row numbers lowered by end - first, and nz drops. Row starts,
// nrow and the row arrays are not touched: the caller renumbers them. Rows
// within unsorted_rows are found by scanning nz_row; a count that then
// disagrees with the row starts is reported in a line
// "FJERN_MATRISEELEMENT NZ, LEDIG, NESTE" (new count, free position, next
// position, old count). A range outside 1 <= first <= end <= nrow + 1 is
// refused: status 1, removed 0, the record unchanged. Otherwise 0.
[[nodiscard]] int FJERN_MATRISEELEMENT(LPModell& lp, int first, int end, int& removed);

// Sets dump-file name part k (1-based) to value, growing the parts to k.
void SETT_FILNAVNDEL(LPModell& lp, int k, int value);

// Flags for deletion every row of type 1 or 3 whose dual is zero (below
// 1e-12 in magnitude) and whose row_activity exceeds tol in magnitude; sets
// ndelete to their number. rowmap is not read.
void MERK_SLAKKE_RADER(LPModell& lp, std::span<const int> rowmap, double tol);

// Removes the flagged rows from the record, keeping the order of the rest;
// rowmap (rowmap[i-1] belongs to row i, at least nrow entries) is compacted
// with the rows. delete_flag and ndelete stay, in the old numbering, for the
// solver layer to apply at the next solve. Writes "BANZAI 1" for every row
// without coefficients.
void FJERN_RADER(LPModell& lp, std::span<int> rowmap);

// Number of FJERN_RADER calls in this process (printed in its messages).
int fjern_rader_calls();
// Tests: sets the call count back to 0.
void reset_fjern_rader_calls();

}  // namespace vardolin
