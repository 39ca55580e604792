// Table of incremental edits for any LP solver layer.
//
// Each case starts from a small LP, applies a sequence of steps (each step
// is a set of edits of the LPModell followed by a solve through the given
// solve function) and then compares the last solve with a fresh solve of the
// final problem: a new record holding the same rows and columns, loaded
// with a rebuild. Objective, primal values and row duals must agree; the
// data are chosen so that both are unique.
//
// A layer's test links its layer and calls
//   for (const auto& c : lpcases::incremental_cases())
//     lpcases::run_incremental_case(c, solve_fn);
// with solve_fn calling LOS_LP (or another solve of the same contract).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lp/model/lp_modell.hpp"

namespace vardolin::test::lpcases {

struct Row {
  std::vector<int> cols;  // 1-based
  std::vector<double> values;
  double rhs = 0.0;
  int type = kRowGreater;
  double range = 0.0;
};

struct Problem {
  std::vector<double> lower;
  std::vector<double> upper;
  std::vector<double> obj;
  std::vector<Row> rows;
};

struct Edit {
  enum Kind { AddRow, DeleteRows, SetRhs, SetUpper, SetLower, SetObj, SetCoefficient };
  Kind kind = AddRow;
  Row row;                  // AddRow
  std::vector<int> which;   // DeleteRows: current row numbers; else one index
  double value = 0.0;       // new value for Set*
};

struct IncrementalCase {
  std::string name;
  Problem base;
  std::vector<std::vector<Edit>> steps;  // each step: edits, then a solve
  bool uses_coefficient_change = false;  // layers without it skip the case
};

using SolveFn = std::function<int(LPModell&)>;

// Four columns in [0, 10] with distinct costs, a demand row and two upper
// rows: optimum x = (5, 3, 4, 0), objective 23, duals (3, -1, -1); unique
// and not degenerate.
inline Problem base_problem() {
  Problem p;
  p.lower = {0, 0, 0, 0};
  p.upper = {10, 10, 10, 10};
  p.obj = {1.0, 2.0, 3.0, 4.0};
  p.rows = {
      {{1, 2, 3, 4}, {1, 1, 1, 1}, 12.0, kRowGreater},
      {{1}, {1}, 5.0, kRowLess},
      {{1, 2}, {1, 1}, 8.0, kRowLess},
  };
  return p;
}

// The base problem with a demand no column set can meet.
inline Problem infeasible_problem() {
  Problem p = base_problem();
  p.rows.push_back({{1, 2, 3, 4}, {1, 1, 1, 1}, 50.0, kRowGreater});
  return p;
}

// min -x1 + x2 with x1 >= x2 and no upper bounds: unbounded below.
inline Problem unbounded_problem() {
  Problem p;
  p.lower = {0, 0};
  p.upper = {1e40, 1e40};
  p.obj = {-1.0, 1.0};
  p.rows = {{{1, 2}, {1.0, -1.0}, 0.0, kRowGreater}};
  return p;
}

inline Edit add(Row r) {
  Edit e;
  e.kind = Edit::AddRow;
  e.row = std::move(r);
  return e;
}
inline Edit del(std::vector<int> rows) {
  Edit e;
  e.kind = Edit::DeleteRows;
  e.which = std::move(rows);
  return e;
}
inline Edit set(Edit::Kind k, int index, double value) {
  Edit e;
  e.kind = k;
  e.which = {index};
  e.value = value;
  return e;
}

// Cut-like rows used by the cases (x3 + 0.3 x4 <= ..., and so on); chosen so
// that the optimum stays unique.
inline Row cut1() { return {{3, 4}, {1.0, 0.3}, 2.5, kRowLess}; }
inline Row cut2() { return {{2, 4}, {1.0, 0.7}, 3.7, kRowGreater}; }
inline Row cut3() { return {{1, 2, 3}, {0.2, 1.1, 0.9}, 9.3, kRowLess}; }
inline Row cut4() { return {{4, 3}, {1.0, 0.1}, 1.0, kRowRanged, 3.5}; }

inline std::vector<IncrementalCase> incremental_cases() {
  using K = Edit::Kind;
  std::vector<IncrementalCase> cases;
  cases.push_back({"add rows one at a time", base_problem(), {{add(cut1())}, {add(cut2())}, {add(cut3())}}});
  cases.push_back({"add a ranged row", base_problem(), {{add(cut4())}, {add(cut1())}}});
  cases.push_back({"delete rows in the middle then add",
                   base_problem(),
                   {{add(cut1()), add(cut3()), add(cut2())}, {del({4, 5})}, {add(cut4())}}});
  cases.push_back({"delete and add in one update",
                   base_problem(),
                   {{add(cut1()), add(cut2()), add(cut3())}, {del({2, 5}), add(cut4())}}});
  cases.push_back({"delete the last rows then add",
                   base_problem(),
                   {{add(cut1()), add(cut2())}, {del({4, 5})}, {add(cut3())}}});
  cases.push_back({"right-hand sides change",
                   base_problem(),
                   {{add(cut1())}, {set(K::SetRhs, 1, 13.5), set(K::SetRhs, 4, 1.8)}, {set(K::SetRhs, 2, 4.2)}}});
  cases.push_back({"bounds change",
                   base_problem(),
                   {{set(K::SetUpper, 3, 2.5)}, {set(K::SetLower, 4, 0.6), set(K::SetUpper, 1, 4.5)}}});
  cases.push_back({"objective changes",
                   base_problem(),
                   {{set(K::SetObj, 4, 2.6)}, {add(cut1()), set(K::SetObj, 2, 1.7)}}});
  IncrementalCase coef{"coefficient changes", base_problem(), {{set(K::SetCoefficient, 3, 1.5)}, {add(cut2())}}};
  coef.uses_coefficient_change = true;
  cases.push_back(coef);
  return cases;
}

// Fills a record with the problem; the next solve loads it.
inline void load_record(LPModell& lp, const Problem& p, int problem_index) {
  const int ncol = static_cast<int>(p.obj.size());
  INIT_LPMODELL(lp, static_cast<int>(p.rows.size()), ncol, 16, 0);
  for (int j = 1; j <= ncol; ++j) {
    lp.col_lower(j) = p.lower[static_cast<std::size_t>(j - 1)];
    lp.col_upper(j) = p.upper[static_cast<std::size_t>(j - 1)];
    lp.obj(j) = p.obj[static_cast<std::size_t>(j - 1)];
    lp.col_tag(j) = 1;
  }
  lp.ncol = ncol;
  for (const Row& r : p.rows) LEGG_TIL_RAD(lp, r.cols, r.values, r.rhs, r.range, r.type, 1);
  lp.rebuild = true;
  lp.problem_index = problem_index;
}

// Applies one edit with the change marks a caller of the record sets.
inline void apply(LPModell& lp, const Edit& e, std::vector<int>& rowmap) {
  switch (e.kind) {
    case Edit::AddRow:
      LEGG_TIL_RAD(lp, e.row.cols, e.row.values, e.row.rhs, e.row.range, e.row.type, 1);
      rowmap.push_back(lp.nrow);
      break;
    case Edit::DeleteRows:
      for (int i : e.which) {
        if (lp.delete_flag(i) == 0) ++lp.ndelete;
        lp.delete_flag(i) = 1;
      }
      rowmap.resize(static_cast<std::size_t>(lp.nrow));
      FJERN_RADER(lp, rowmap);
      rowmap.resize(static_cast<std::size_t>(lp.nrow));
      break;
    case Edit::SetRhs:
      lp.rhs(e.which[0]) = e.value;
      lp.rows_changed = true;
      break;
    case Edit::SetUpper:
      lp.col_upper(e.which[0]) = e.value;
      lp.upper_changed = true;
      break;
    case Edit::SetLower:
      lp.col_lower(e.which[0]) = e.value;
      lp.lower_changed = true;
      break;
    case Edit::SetObj:
      lp.obj(e.which[0]) = e.value;
      lp.obj_changed = true;
      break;
    case Edit::SetCoefficient:
      lp.nz_value(e.which[0]) = e.value;
      ++lp.nchanged;
      lp.changed_list(lp.nchanged) = e.which[0];
      break;
  }
}

// A new record with the rows and columns lp holds now, to be loaded anew.
inline void copy_problem(const LPModell& lp, LPModell& fresh, int problem_index) {
  Problem p;
  for (int j = 1; j <= lp.ncol; ++j) {
    p.lower.push_back(lp.col_lower(j));
    p.upper.push_back(lp.col_upper(j));
    p.obj.push_back(lp.obj(j));
  }
  for (int i = 1; i <= lp.nrow; ++i) {
    Row r;
    for (int q = lp.row_start(i); q < lp.row_start(i + 1); ++q) {
      r.cols.push_back(lp.nz_col(q));
      r.values.push_back(lp.nz_value(q));
    }
    r.rhs = lp.rhs(i);
    r.type = lp.row_type(i);
    r.range = lp.row_range(i);
    p.rows.push_back(r);
  }
  load_record(fresh, p, problem_index);
}

// Runs one case: incremental solves on problem index `incremental_index`,
// the reference on `fresh_index`. With compare_activity the row activities
// are compared as well.
inline void run_incremental_case(const IncrementalCase& c, const SolveFn& solve, int incremental_index = 1,
                                 int fresh_index = 2, bool compare_activity = true) {
  SCOPED_TRACE(c.name);
  constexpr double tol = 1e-7;
  LPModell lp;
  load_record(lp, c.base, incremental_index);
  ASSERT_EQ(solve(lp), 0);
  EXPECT_NEAR(lp.obj_value, 23.0, tol);
  std::vector<int> rowmap;
  for (int i = 1; i <= lp.nrow; ++i) rowmap.push_back(i);
  int step = 0;
  for (const auto& edits : c.steps) {
    ++step;
    SCOPED_TRACE("step " + std::to_string(step));
    for (const Edit& e : edits) apply(lp, e, rowmap);
    lp.rebuild = false;
    ASSERT_EQ(solve(lp), 0);
    // The solve consumed every request.
    EXPECT_FALSE(lp.rebuild || lp.rows_changed || lp.obj_changed || lp.upper_changed || lp.lower_changed);
    EXPECT_EQ(lp.new_rows, 0);
    EXPECT_EQ(lp.new_cols, 0);
    EXPECT_EQ(lp.nchanged, 0);
    EXPECT_EQ(lp.ndelete, 0);
  }
  LPModell fresh;
  copy_problem(lp, fresh, fresh_index);
  ASSERT_EQ(solve(fresh), 0);
  EXPECT_NEAR(lp.obj_value, fresh.obj_value, tol);
  for (int j = 1; j <= lp.ncol; ++j) EXPECT_NEAR(lp.x(j), fresh.x(j), tol) << "column " << j;
  ASSERT_EQ(lp.nrow, fresh.nrow);
  for (int i = 1; i <= lp.nrow; ++i) {
    EXPECT_NEAR(lp.row_dual(i), fresh.row_dual(i), tol) << "row " << i;
    if (compare_activity) {
      EXPECT_NEAR(lp.row_activity(i), fresh.row_activity(i), tol) << "row " << i;
    }
  }
}

}  // namespace vardolin::test::lpcases
