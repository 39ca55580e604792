// Small LPs solved by hand, with every result a layer returns: column
// values, row duals, reduced costs and row activities. Each optimum is
// unique and not degenerate (every non-basic column has a non-zero reduced
// cost, every basic value lies strictly inside its bounds), so the duals are
// unique as well and any layer must return exactly these numbers.
//
// Sign rules used below (the rules of both solver libraries for a minimum):
// the reduced costs are d = c - A^T y; a binding >= row has y >= 0, a
// binding <= row y <= 0; a column at its lower bound has d >= 0, at its
// upper bound d <= 0. For a maximum, y is still d objective / d rhs, so
// the signs turn round: a binding <= row has y >= 0, a column at its upper
// bound d >= 0.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "lp/cases/incremental_cases.hpp"
#include "lp/model/lp_modell.hpp"

namespace vardolin::test::lpcases {

struct HandSolved {
  std::string name;
  Problem problem;
  bool maximise = false;
  double obj = 0.0;
  std::vector<double> x;
  std::vector<double> dual;      // per row
  std::vector<double> reduced;   // per column
  std::vector<double> activity;  // per row: a x
  std::vector<double> slack;     // per row: rhs - a x
};

// A minimum over all four row types.
//
//   min 0.5 x1 + 3.5 x2 + 4 x3 + 0.5 x4 + x5 - 0.5 x6
//   R1  x1 +  x2            + x5       >= 6
//   R2  x1       -  x3            + x6 <= 1
//   R3        x2 + 2 x3 +  x4          =  6
//   R4  x1             + 2 x4      + x6  in [2, 5]   (rhs 2, range 3)
//   R5        x2 +  x3                 <= 10
//   x1..x4, x6 in [0, 10], x5 in [0, 2]
//
// Basis x1..x4 and the slack of R5, x5 at its upper bound, x6 at its lower
// bound. R1, R2, R3 and R4 (at its upper end 5) bind:
//   x1 + x2 = 4, x1 - x3 = 1, x2 + 2 x3 + x4 = 6, x1 + 2 x4 = 5
//   gives x = (3, 1, 2, 1, 2, 0) (determinant of the basis -1).
// Duals from c_B = B^T y:
//   x1: y1 + y2 + y4 = 0.5, x2: y1 + y3 = 3.5, x3: -y2 + 2 y3 = 4,
//   x4: y3 + 2 y4 = 0.5, and y5 = 0 (R5 has slack 7)
//   gives y = (2, -1, 1.5, -0.5, 0): R1 (>=) positive, R2 (<=) and R4 (at
//   its upper end) negative.
// Reduced costs: d5 = 1 - y1 = -1 (at its upper bound), d6 = -0.5 - (y2 +
// y4) = 1 (at its lower bound), 0 for the basic columns.
// Objective 1.5 + 3.5 + 8 + 0.5 + 2 = 15.5; the dual value
// 6*2 + 1*(-1) + 6*1.5 + 5*(-0.5) + 2*(-1) = 15.5 agrees.
inline HandSolved min_all_row_types() {
  HandSolved h;
  h.name = "minimum over all row types";
  h.problem.lower = {0, 0, 0, 0, 0, 0};
  h.problem.upper = {10, 10, 10, 10, 2, 10};
  h.problem.obj = {0.5, 3.5, 4.0, 0.5, 1.0, -0.5};
  h.problem.rows = {
      {{1, 2, 5}, {1, 1, 1}, 6.0, kRowGreater},
      {{1, 3, 6}, {1, -1, 1}, 1.0, kRowLess},
      {{2, 3, 4}, {1, 2, 1}, 6.0, kRowEqual},
      {{1, 4, 6}, {1, 2, 1}, 2.0, kRowRanged, 3.0},
      {{2, 3}, {1, 1}, 10.0, kRowLess},
  };
  h.obj = 15.5;
  h.x = {3, 1, 2, 1, 2, 0};
  h.dual = {2, -1, 1.5, -0.5, 0};
  h.reduced = {0, 0, 0, 0, -1, 1};
  h.activity = {6, 1, 6, 5, 3};
  h.slack = {0, 0, 0, -3, 7};
  return h;
}

// A maximum with a ranged row of negative range binding at its lower end.
//
//   max 1.5 x1 + 3 x2 + 3 x3 - 1.5 x4 + 0.5 x5
//   S1  x1 + x2 + x3            <= 8
//   S2  x1 - x2      + x4         in [4, 10]   (rhs 10, range -6)
//   S3  x1                + x5  =  6
//   S4  x1      + x3            >= 2
//   x1, x2, x4, x5 in [0, 10], x3 in [0, 3]
//
// Basis x1, x2, x5 and the slack of S4; x3 at its upper bound, x4 at its
// lower bound. S1, S2 (at 4) and S3 bind:
//   x1 + x2 = 5, x1 - x2 = 4, x1 + x5 = 6
//   gives x = (4.5, 0.5, 3, 0, 1.5) (determinant of the basis -2).
// Duals (d objective / d rhs) from c_B = B^T y:
//   x1: y1 + y2 + y3 = 1.5, x2: y1 - y2 = 3, x5: y3 = 0.5, y4 = 0
//   gives y = (2, -1, 0.5, 0): S1 (<=) positive and S2 (held at its lower
//   end) negative, as a maximum wants.
// Reduced costs: d3 = 3 - (y1 + y4) = 1 (at its upper bound, positive for a
// maximum), d4 = -1.5 - y2 = -0.5 (at its lower bound, negative).
// Objective 6.75 + 1.5 + 9 + 0 + 0.75 = 18; the dual value
// 8*2 + 4*(-1) + 6*0.5 + 3*1 = 18 agrees.
inline HandSolved max_negative_range() {
  HandSolved h;
  h.name = "maximum with a negative range";
  h.maximise = true;
  h.problem.lower = {0, 0, 0, 0, 0};
  h.problem.upper = {10, 10, 3, 10, 10};
  h.problem.obj = {1.5, 3.0, 3.0, -1.5, 0.5};
  h.problem.rows = {
      {{1, 2, 3}, {1, 1, 1}, 8.0, kRowLess},
      {{1, 2, 4}, {1, -1, 1}, 10.0, kRowRanged, -6.0},
      {{1, 5}, {1, 1}, 6.0, kRowEqual},
      {{1, 3}, {1, 1}, 2.0, kRowGreater},
  };
  h.obj = 18.0;
  h.x = {4.5, 0.5, 3, 0, 1.5};
  h.dual = {2, -1, 0.5, 0};
  h.reduced = {0, 0, 1, -0.5, 0};
  h.activity = {8, 4, 6, 7.5};
  h.slack = {0, 6, 0, -5.5};
  return h;
}

// The maximum above as the minimum of its negated objective, for layers
// that only minimise: the same x and activities, the objective, duals and
// reduced costs negated (min -c x has d' = -c - A^T y' = 0 at y' = -y).
inline HandSolved min_negative_range() {
  HandSolved h = max_negative_range();
  h.name = "minimum with a negative range";
  h.maximise = false;
  for (double& c : h.problem.obj) c = -c;
  h.obj = -18.0;
  h.dual = {-2, 1, -0.5, 0};
  h.reduced = {0, 0, -1, 0.5, 0};
  return h;
}

// min_all_row_types() with an idle row x1 + x2 + x3 + x4 <= 50 (activity 7,
// slack 43) put in second place, so that deleting it moves the later rows,
// the ranged row among them, up one place.
inline Problem with_idle_second_row(Problem p) {
  p.rows.insert(p.rows.begin() + 1, Row{{1, 2, 3, 4}, {1, 1, 1, 1}, 50.0, kRowLess});
  return p;
}

// Deletes row 2 of `lp` (the idle row of with_idle_second_row) through
// FJERN_RADER, the later rows moving up one place.
inline void delete_idle_second_row(LPModell& lp) {
  std::vector<int> rowmap{1, 2, 3, 4, 5, 6};
  lp.delete_flag(2) = 1;
  lp.ndelete = 1;
  FJERN_RADER(lp, rowmap);
}

// The ranged row of min_all_row_types() after an earlier row is deleted,
// for a layer whose LOS_LP-like `solve(lp)` returns 0 on success: the
// problem with the idle second row is loaded (record 1, then 2) and solved,
// `first(lp, h)` checks that solve, the idle row is deleted and the problem
// solved again, once with the row bounds set again in place
// (rows_changed) and once loaded anew (rebuild); `expect(lp, h)` checks the
// second solve, which must still see [2, 5] on the ranged row (with its
// range left behind it would be the equality x1 + 2 x4 + x6 = 2).
template <class Solve, class First, class Expect>
void ranged_row_after_deleting_an_earlier_row(Solve solve, First first, Expect expect) {
  struct Case {
    const char* name;
    bool rows_changed;
    bool rebuild;
  };
  const Case cases[] = {
      {"row bounds set again in place", true, false},
      {"loaded anew", false, true},
  };
  int index = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HandSolved h = min_all_row_types();
    const Problem p = with_idle_second_row(h.problem);
    LPModell lp;
    load_record(lp, p, index++);
    ASSERT_EQ(solve(lp), 0);
    first(lp, h);

    delete_idle_second_row(lp);
    ASSERT_EQ(lp.nrow, 5);
    lp.rows_changed = c.rows_changed;
    lp.rebuild = c.rebuild;
    ASSERT_EQ(solve(lp), 0);
    expect(lp, h);
  }
}

// Expects the objective, column values, reduced costs, row duals and the
// per-row figures `per_row` (the case's activity or slack, whichever the
// layer returns for its rows) in `lp` to match `h` within `tol`; the column
// and row counts must match exactly.
inline void expect_hand_solved(const LPModell& lp, const HandSolved& h, const std::vector<double>& per_row,
                               double tol) {
  EXPECT_NEAR(lp.obj_value, h.obj, tol);
  ASSERT_EQ(lp.ncol, static_cast<int>(h.x.size()));
  ASSERT_EQ(lp.nrow, static_cast<int>(h.dual.size()));
  for (int j = 1; j <= lp.ncol; ++j) {
    const auto u = static_cast<std::size_t>(j - 1);
    EXPECT_NEAR(lp.x(j), h.x[u], tol) << "column " << j;
    EXPECT_NEAR(lp.reduced_cost(j), h.reduced[u], tol) << "column " << j;
  }
  for (int i = 1; i <= lp.nrow; ++i) {
    const auto u = static_cast<std::size_t>(i - 1);
    EXPECT_NEAR(lp.row_dual(i), h.dual[u], tol) << "row " << i;
    EXPECT_NEAR(lp.row_activity(i), per_row[u], tol) << "row " << i;
  }
}

}  // namespace vardolin::test::lpcases
