// A generated stage-like LP for the LP benchmarks: balance rows coupled by
// flow columns (each row's own flows leave it, the previous row's flows
// arrive), state columns (end volumes) in the first rows, two breach slacks
// per row and one future-cost column. Columns and rows are 0-based here;
// every random draw is taken in a fixed order, so one seed gives one LP.
#pragma once

#include <random>
#include <vector>

namespace vardolin::bench {

struct StageShape {
  int rows = 300;    // balance rows
  int flows = 9;     // flow columns per balance row (each also enters the next row)
  int states = 40;   // state columns (end volumes), one in each of the first rows
};

// Rows are equalities sum a_j x_j = rhs, stored row after row.
struct StageRows {
  int nrow = 0;
  int ncol = 0;
  int first_state = 0;  // first state column
  int first_slack = 0;  // first slack column
  int alpha = 0;        // future-cost column
  std::vector<double> col_lower, col_upper, obj;
  std::vector<int> row_start;  // nrow + 1 entries
  std::vector<int> cols;
  std::vector<double> vals;
  std::vector<double> rhs;
};

// Bounds at or beyond this are infinite.
constexpr double kStageInfinity = 1e30;

inline StageRows make_stage(const StageShape& shape, std::mt19937& rng) {
  std::uniform_real_distribution<double> u01(0.0, 1.0);
  StageRows s;
  const int nflow = shape.rows * shape.flows;
  s.ncol = nflow + shape.states + 2 * shape.rows + 1;
  s.col_lower.reserve(static_cast<std::size_t>(s.ncol));
  s.col_upper.reserve(static_cast<std::size_t>(s.ncol));
  s.obj.reserve(static_cast<std::size_t>(s.ncol));
  for (int j = 0; j < nflow; ++j) {
    s.col_lower.push_back(0.0);
    s.col_upper.push_back(2.0 + 8.0 * u01(rng));
    s.obj.push_back(-(1.0 + 20.0 * u01(rng)));  // production earns
  }
  s.first_state = nflow;
  for (int r = 0; r < shape.states; ++r) {
    s.col_lower.push_back(0.0);
    s.col_upper.push_back(200.0);
    s.obj.push_back(0.0);
  }
  s.first_slack = nflow + shape.states;
  for (int r = 0; r < 2 * shape.rows; ++r) {
    s.col_lower.push_back(0.0);
    s.col_upper.push_back(1e6);
    s.obj.push_back(500.0);  // breach penalty
  }
  s.alpha = s.ncol - 1;
  s.col_lower.push_back(-1e7);
  s.col_upper.push_back(kStageInfinity);
  s.obj.push_back(1.0);

  s.row_start.push_back(0);
  for (int k = 0; k < shape.rows; ++k) {
    for (int f = 0; f < shape.flows; ++f) {
      s.cols.push_back(k * shape.flows + f);
      s.vals.push_back(1.0);
      if (k > 0) {
        s.cols.push_back((k - 1) * shape.flows + f);
        s.vals.push_back(-0.5 - 0.4 * u01(rng));
      }
    }
    if (k < shape.states) {
      s.cols.push_back(s.first_state + k);
      s.vals.push_back(1.0);
    }
    s.cols.push_back(s.first_slack + 2 * k);
    s.vals.push_back(-1.0);
    s.cols.push_back(s.first_slack + 2 * k + 1);
    s.vals.push_back(1.0);
    s.rhs.push_back((k < shape.states ? 150.0 : 20.0) + 30.0 * u01(rng));
    s.row_start.push_back(static_cast<int>(s.cols.size()));
  }
  s.nrow = shape.rows;
  return s;
}

// A cut alpha + sum g_r v_r >= c that the solution x (0-based columns)
// violates by 100 to 600.
inline void make_violated_cut(const StageRows& s, int states, const double* x, std::mt19937& rng,
                              std::vector<int>& cols, std::vector<double>& vals, double& rhs) {
  std::uniform_real_distribution<double> u01(0.0, 1.0);
  cols.clear();
  vals.clear();
  cols.push_back(s.alpha);
  vals.push_back(1.0);
  double at_solution = x[s.alpha];
  for (int r = 0; r < states; ++r) {
    const double g = 5.0 + 25.0 * u01(rng);
    cols.push_back(s.first_state + r);
    vals.push_back(g);
    at_solution += g * x[s.first_state + r];
  }
  rhs = at_solution + 100.0 + 500.0 * u01(rng);
}

}  // namespace vardolin::bench
