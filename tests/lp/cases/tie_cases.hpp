// Small LPs with ties among their optima (several optimal vertices,
// several optimal duals), for the tests of the LP layers' tie rule.
#pragma once

#include <vector>

#include "lp/cases/incremental_cases.hpp"
#include "lp/model/lp_modell.hpp"

namespace vardolin::test::lpcases {

// min x1 + x2, x1 + x2 >= 4, x in [0, 10]: every point of the edge from
// (4, 0) to (0, 4) is optimal; the dual (1) is unique.
inline Problem equal_costs() {
  Problem p;
  p.lower = {0, 0};
  p.upper = {10, 10};
  p.obj = {1.0, 1.0};
  p.rows = {{{1, 2}, {1, 1}, 4.0, kRowGreater}};
  return p;
}

// min x1 + 2 x2, x1 >= 2, x1 + x2 >= 2: the vertex (2, 0) is the only
// optimum, but both rows are tight there and their duals may split the
// cost of x1 in any way (y1 + y2 = 1).
inline Problem degenerate_duals() {
  Problem p;
  p.lower = {0, 0};
  p.upper = {10, 10};
  p.obj = {1.0, 2.0};
  p.rows = {{{1}, {1}, 2.0, kRowGreater}, {{1, 2}, {1, 1}, 2.0, kRowGreater}};
  return p;
}

// A week of a small stage: inflow 6 into a reservoir of 10 units that
// starts with 2, two load periods whose generation g1, g2 is sold at
// prices 3 and 3 (equal: the split between them is free), a market that
// takes at most 5 in each period, spill free; the end volume v is worth 1
// a unit up to 4 (a cut row of the water value) and nothing beyond; the
// market takes 8 in all. All 8 units are sold, but how they split between
// the periods is free, and so are the duals of the balance and the
// market's total (the water value may lie anywhere from 1 to 3).
inline Problem small_week() {
  Problem p;
  // Columns: g1, g2, spill, v, alpha (end value).
  p.lower = {0, 0, 0, 0, -1e30};
  p.upper = {5, 5, 10, 10, 1e30};
  p.obj = {-3.0, -3.0, 0.0, 0.0, 1.0};
  p.rows = {
      {{1, 2, 3, 4}, {1, 1, 1, 1}, 8.0, kRowEqual},  // water balance: 2 + 6
      {{5, 4}, {1, 1}, 0.0, kRowGreater},          // alpha >= -v
      {{5}, {1}, -4.0, kRowGreater},               // alpha >= -4
      {{1, 2}, {1, 1}, 8.0, kRowLess},             // the market's total
  };
  return p;
}

// The whole answer of a solve appended to `v`: the objective, the column
// values and reduced costs, the row duals and activities.
inline void append_answer(const LPModell& lp, std::vector<double>& v) {
  v.push_back(lp.obj_value);
  for (int j = 1; j <= lp.ncol; ++j) v.push_back(lp.x(j));
  for (int j = 1; j <= lp.ncol; ++j) v.push_back(lp.reduced_cost(j));
  for (int i = 1; i <= lp.nrow; ++i) v.push_back(lp.row_dual(i));
  for (int i = 1; i <= lp.nrow; ++i) v.push_back(lp.row_activity(i));
}

}  // namespace vardolin::test::lpcases
