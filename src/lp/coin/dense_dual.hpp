// A dual simplex for small LPs over a dense explicit basis inverse, for the
// LP layer's warm re-solves: after new right-hand sides and bounds, and
// after cut rows appended to an optimal problem. Both leave the last
// optimal basis dual feasible (the costs are the same, a new row's own
// variable enters the basis with a zero dual), so a few dual pivots from
// that basis reach the new optimum. The solver library does the same work,
// but on problems of a few dozen rows its cost per call is set-up
// (work arrays, a fresh factorization) rather than pivots.
//
// The problem is the solver's: A x - r = 0 with bounds on the columns x and
// the row activities r; variables are numbered columns first (0..n-1), then
// rows (n..n+m-1). The inverse is kept from solve to solve and follows
// appended rows exactly; everything else (a new basis from outside, deleted
// rows, changed coefficients) takes a fresh inversion through adopt().
// Any doubt (no dual feasible start, a dual ray, too many pivots, a result
// that fails its checks) ends with false and the caller's simplex decides.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace vardolin::coin {

// Reaches into the held state for the tests that damage it on purpose.
struct DenseDualTestAccess;

// Status of one variable.
enum class DualState : std::uint8_t { kBasic, kLower, kUpper, kFixed, kFree };

// The problem as the solver holds it: columns in compressed form (column j
// holds length[j] entries from start[j]; room may follow them), bounds of
// columns and rows, and the costs of the columns.
struct DenseDualProblem {
  int nrow = 0;
  int ncol = 0;
  const int* start = nullptr;
  const int* length = nullptr;
  const int* index = nullptr;
  const double* value = nullptr;
  const double* col_lower = nullptr;
  const double* col_upper = nullptr;
  const double* row_lower = nullptr;
  const double* row_upper = nullptr;
  const double* cost = nullptr;
};

// Tolerances and the pivot limit of a solve.
struct DenseDualLimits {
  double primal_tolerance = 1e-7;
  double dual_tolerance = 1e-7;
  int max_pivots = 0;  // 0: 50 + 4 (rows + columns)
  bool bound_flips = true;  // boxed variables may be passed in the ratio test
  // A basis taken from outside (adopt) starts with every nonbasic variable
  // between two finite bounds on the bound its reduced cost asks for, so
  // that only one-sided variables can keep it from being dual feasible.
  bool sides_by_cost = false;
};

class DenseDual {
 public:
  // Rows up to which the layer hands its warm re-solves to this solver,
  // and its loads (solves from the slack basis or a kept one). A pivot
  // over the explicit inverse costs rows squared, one of the library's
  // sparse factorization far less; with bound flips this solver needs
  // fewer pivots. On the stage LPs of the model its re-solves took half
  // the library's time at 106 rows and a tenth more at 200 rows; its
  // loads from the slack basis lose from about 80 rows on.
  static constexpr int kMaxRows = 150;
  static constexpr int kMaxColdRows = 80;
  // A reduced cost at or beyond this size (the layer's infinite bound) is
  // taken as infinite.
  static constexpr double kInfiniteDualSize = 1e20;

  // Takes the basis of `state` (ncol + nrow entries, columns first) and
  // inverts it; false (and nothing held) when it is not a basis of the
  // problem: not nrow basic variables, a singular matrix, a nonbasic
  // status that its bounds cannot carry.
  bool adopt(const DenseDualProblem& p, const DualState* state);

  // Takes the slack basis (every row variable basic, its inverse -I) with
  // each column at the bound its cost's sign asks for, which makes the
  // start dual feasible. A column whose cost asks for an infinite bound
  // gets a finite one far out; the solve fails unless the optimum has it
  // basic.
  bool adopt_slack(const DenseDualProblem& p);

  // The problem gained rows after the held ones: their row variables enter
  // the basis and the inverse is extended. Needs a held basis of the
  // problem without these rows.
  bool append_rows(const DenseDualProblem& p);

  // Solves from the held basis. true: optimal, with the results below and
  // the final basis held; false: the caller solves (the held basis is
  // dropped). Between solves only bounds may change and rows be appended:
  // costs and coefficients must stay those of the held solve (a change of
  // either needs adopt()).
  bool solve(const DenseDualProblem& p, const DenseDualLimits& limits);

  // The answer of the problem `p` at the held basis, without a pivot: the
  // nonbasic variables at p's bounds their statuses name (a free one at its
  // held value), the basic ones from the inverse, the duals from p's costs.
  // `p` has the held rows and columns and matrix; its costs and bounds may
  // differ from the held solve's. Writes ncol + nrow values (columns, then
  // row activities), nrow row duals and ncol reduced costs; returns the
  // objective. Nothing held changes. Needs a held basis.
  double answer_at_basis(const DenseDualProblem& p, double* values, double* row_duals, double* reduced_costs);

  bool holds() const { return m_ > 0 || n_ > 0; }
  int rows() const { return m_; }
  int cols() const { return n_; }
  void drop();

  // Results of the last successful solve.
  const double* values() const { return x_.data(); }       // columns, then row activities
  const double* row_duals() const { return y_.data(); }    // m entries
  const double* reduced_costs() const { return d_.data(); }  // columns, then rows
  const DualState* states() const { return state_.data(); }
  double objective() const { return objective_; }
  int pivots() const { return pivots_; }

 private:
  friend struct DenseDualTestAccess;
  double* row(int p) { return inv_.data() + static_cast<std::size_t>(p) * static_cast<std::size_t>(cap_); }
  const double* row(int p) const {
    return inv_.data() + static_cast<std::size_t>(p) * static_cast<std::size_t>(cap_);
  }
  void reserve_rows(int m, int n);
  bool invert(const DenseDualProblem& p);
  void rows_from_columns(const DenseDualProblem& p, int first);
  bool rows_from_column_ends(const DenseDualProblem& p, int first);
  bool bounds_moved(const DenseDualProblem& p, bool& crossed);
  bool take_moved_bounds(const DenseDualProblem& p, double tol);
  bool nonbasic_values();
  void primal_values(const DenseDualProblem& p);
  void dual_values(const DenseDualProblem& p);
  bool dual_feasible(double tol) const;
  void sides_by_cost(double tol);
  // The reduced cost of variable j has the sign its status asks for.
  bool dual_feasible(int j, double tol) const {
    return dual_feasible(state_[static_cast<std::size_t>(j)], d_[static_cast<std::size_t>(j)], tol);
  }
  // A reduced cost d has the sign the status st asks for.
  static bool dual_feasible(DualState st, double d, double tol) {
    switch (st) {
      case DualState::kLower:
        return d >= -tol;
      case DualState::kUpper:
        return d <= tol;
      case DualState::kFree:
        return d <= tol && d >= -tol;
      case DualState::kFixed:
        return d < kInfiniteDualSize && d > -kInfiniteDualSize;
      case DualState::kBasic:
        break;
    }
    return true;
  }
  void exact_weights();
  bool checked(const DenseDualProblem& p, const DenseDualLimits& limits);
  bool values_agree(const DenseDualProblem& p);
  int choose_row(double tol, double& delta);
  int choose_column(const DenseDualProblem& p, int r, double delta, double tol, double ptol, bool flips);
  bool pivot(const DenseDualProblem& p, int r, int q, double delta);

  int m_ = 0;
  int n_ = 0;
  int cap_ = 0;                   // row stride of the inverse
  std::vector<double> inv_;       // basis inverse, row p = basis position p
  std::vector<int> head_;         // variable of each basis position
  std::vector<DualState> state_;  // columns, then rows
  std::vector<double> x_;         // values of every variable
  std::vector<double> y_;         // row duals
  std::vector<double> d_;         // reduced costs
  std::vector<double> lo_;        // bounds of every variable
  std::vector<double> up_;
  // The held rows of the matrix by rows (compressed), for the pivot row.
  std::vector<int> row_start_;
  std::vector<int> row_col_;
  std::vector<double> row_value_;
  // x_, d_ and y_ belong to the held basis and the bounds in lo_, up_ (a
  // solve ended there, or rows were appended to such a state).
  bool fresh_ = false;
  // x_ and y_ were made from the inverse and not updated since.
  bool exact_ = false;
  // Per basis position the squared norm of its inverse row (the row
  // choice's weights), kept through pivots and appended rows.
  std::vector<double> weight_;
  // Work of one pivot: the pivot row over the variables, the entering
  // column over the basis positions, the nonzero places of the new pivot
  // row of the inverse, the weights of the row choice.
  std::vector<double> alpha_row_;
  std::vector<double> alpha_col_;
  std::vector<int> nonzero_;
  std::vector<int> boxed_;    // columns on a far-out bound of a slack start
  std::vector<int> touched_;  // variables with an entry in alpha_row_, each once
  int ntouched_ = 0;          // entries of touched_ in use
  std::vector<char> listed_;  // per variable: in touched_
  std::vector<std::pair<double, int>> cand_;  // ratio test candidates (ratio, variable)
  std::vector<int> flips_;                    // candidates the step moves to their other bound
  std::vector<double> flip_;                  // their columns' sum, over the rows
  std::vector<double> work_;
  double objective_ = 0.0;
  int pivots_ = 0;
};

}  // namespace vardolin::coin
