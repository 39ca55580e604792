// The small-problem dual simplex on its own: hand-solved re-solves from a
// known optimal basis (new right-hand sides, an appended cut row, an
// infeasible change, bases it must refuse), and random bounded LPs whose
// re-solves after bound changes and appended rows are compared with a cold
// solve of the changed problem by the library's simplex. Held states
// damaged on purpose must not be answered from, and the row choice's kept
// weights must stay the norms they stand for.
#include <gtest/gtest.h>

#include <ClpSimplex.hpp>
#include <CoinPackedMatrix.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lp/coin/dense_dual.hpp"
#include "lp/coin/dense_kernels.hpp"

namespace vardolin::coin {

// Damages the held state of a solver on purpose.
struct DenseDualTestAccess {
  // The value of the variable basic at a basis position.
  static double& basic_value(DenseDual& d, int position) {
    return d.x_[static_cast<std::size_t>(d.head_[static_cast<std::size_t>(position)])];
  }
  // One entry of the inverse row of a basis position.
  static double& inverse_entry(DenseDual& d, int position, int column) { return d.row(position)[column]; }
  // The row choice's weight of a basis position, and the squared norm of
  // its inverse row it stands for.
  static double weight(const DenseDual& d, int position) { return d.weight_[static_cast<std::size_t>(position)]; }
  static double row_norm2(const DenseDual& d, int position) {
    double s = 0.0;
    for (int c = 0; c < d.rows(); ++c) s += d.row(position)[c] * d.row(position)[c];
    return s;
  }
};

namespace {

const double kInf = COIN_DBL_MAX;
using S = DualState;

// A problem held by columns, rows appended in place.
struct ColumnLp {
  int nrow = 0;
  int ncol = 0;
  std::vector<std::vector<std::pair<int, double>>> cols;  // (row, value) per column
  std::vector<double> col_lower, col_upper, cost, row_lower, row_upper;
  // The compressed form the solver reads.
  std::vector<int> start, length, index;
  std::vector<double> value;

  DenseDualProblem view() {
    start.clear();
    length.clear();
    index.clear();
    value.clear();
    for (const auto& c : cols) {
      start.push_back(static_cast<int>(index.size()));
      length.push_back(static_cast<int>(c.size()));
      for (const auto& [i, v] : c) {
        index.push_back(i);
        value.push_back(v);
      }
      // Room after each column, as the library's matrix keeps it.
      index.push_back(-1);
      value.push_back(0.0);
    }
    DenseDualProblem p;
    p.nrow = nrow;
    p.ncol = ncol;
    p.start = start.data();
    p.length = length.data();
    p.index = index.data();
    p.value = value.data();
    p.col_lower = col_lower.data();
    p.col_upper = col_upper.data();
    p.row_lower = row_lower.data();
    p.row_upper = row_upper.data();
    p.cost = cost.data();
    return p;
  }
  void add_row(const std::vector<std::pair<int, double>>& entries, double lo, double up) {
    for (const auto& [j, v] : entries) cols[static_cast<std::size_t>(j)].push_back({nrow, v});
    row_lower.push_back(lo);
    row_upper.push_back(up);
    ++nrow;
  }
};

// min x1 + 2 x2 + 3 x3 + 4 x4 with x1 + x2 + x3 + x4 >= 12, x1 <= 5,
// x1 + x2 <= 8 and every x in [0, 10]: x = (5, 3, 4, 0), objective 23,
// row duals (3, -1, -1), x4's reduced cost 1. Its optimal basis: x1, x2, x3
// basic, x4 at its lower bound, row 1 at its lower bound, rows 2 and 3 at
// their upper bounds.
ColumnLp base_lp() {
  ColumnLp lp;
  lp.ncol = 4;
  lp.cols.resize(4);
  lp.col_lower.assign(4, 0.0);
  lp.col_upper.assign(4, 10.0);
  lp.cost = {1.0, 2.0, 3.0, 4.0};
  lp.add_row({{0, 1.0}, {1, 1.0}, {2, 1.0}, {3, 1.0}}, 12.0, kInf);
  lp.add_row({{0, 1.0}}, -kInf, 5.0);
  lp.add_row({{0, 1.0}, {1, 1.0}}, -kInf, 8.0);
  return lp;
}
const std::vector<S> kBaseBasis = {S::kBasic, S::kBasic, S::kBasic, S::kLower, S::kLower, S::kUpper, S::kUpper};

TEST(DenseDualTest, HandSolvedReSolvesFromTheOptimalBasis) {
  struct Case {
    const char* name;
    double demand;     // row 1's lower bound
    bool cut;          // x3 + x4 >= 6 appended
    std::vector<double> x;
    double obj;
    bool pivots;       // the solve leaves the start basis
  };
  const std::vector<Case> cases = {
      {"unchanged", 12.0, false, {5, 3, 4, 0}, 23.0, false},
      // x3 = 5.5 stays inside its bounds: the basis stays optimal.
      {"demand up within the basis", 13.5, false, {5, 3, 5.5, 0}, 27.5, false},
      // x3 would be 17: it goes to 10 and x4 = 7 (5 + 6 + 30 + 28).
      {"demand beyond the basis", 25.0, false, {5, 3, 10, 7}, 69.0, true},
      // x3 >= 6 - x4 makes x2 = 1 cheaper than more total: 5 + 2 + 18.
      {"a violated cut row", 12.0, true, {5, 1, 6, 0}, 25.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColumnLp lp = base_lp();
    DenseDual d;
    ASSERT_TRUE(d.adopt(lp.view(), kBaseBasis.data()));
    lp.row_lower[0] = c.demand;
    if (c.cut) {
      lp.add_row({{2, 1.0}, {3, 1.0}}, 6.0, kInf);
      ASSERT_TRUE(d.append_rows(lp.view()));
      EXPECT_EQ(d.rows(), 4);
    }
    ASSERT_TRUE(d.solve(lp.view(), {}));
    EXPECT_EQ(d.pivots() > 0, c.pivots);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(d.values()[j], c.x[static_cast<std::size_t>(j)], 1e-9) << "x" << j + 1;
    EXPECT_NEAR(d.objective(), c.obj, 1e-9);
    // Row activities follow the columns.
    EXPECT_NEAR(d.values()[4], c.x[0] + c.x[1] + c.x[2] + c.x[3], 1e-9);
    if (!c.pivots && !c.cut) {
      EXPECT_NEAR(d.row_duals()[0], 3.0, 1e-9);
      EXPECT_NEAR(d.row_duals()[1], -1.0, 1e-9);
      EXPECT_NEAR(d.row_duals()[2], -1.0, 1e-9);
      EXPECT_NEAR(d.reduced_costs()[3], 1.0, 1e-9);
    }
  }
}

// A basis taken from outside whose nonbasic columns sit on the wrong side
// for their reduced costs: with the sides chosen by cost a boxed column
// moves to its other bound and the solve goes on to the optimum; a column
// with one bound cannot move, and the solve refuses (as it does for any
// wrong side when the sides are kept).
TEST(DenseDualTest, SidesByCostMendABoxedColumnOnTheWrongSide) {
  struct Case {
    const char* name;
    std::vector<S> basis;
    double x3_upper;
    bool sides_by_cost;
    bool solves;
  };
  // x4 at its upper bound with reduced cost 1; x3 at its lower bound with
  // reduced cost -1 (x4 basic instead).
  const std::vector<S> x4_up = {S::kBasic, S::kBasic, S::kBasic, S::kUpper, S::kLower, S::kUpper, S::kUpper};
  const std::vector<S> x3_low = {S::kBasic, S::kBasic, S::kLower, S::kBasic, S::kLower, S::kUpper, S::kUpper};
  const Case cases[] = {
      {"boxed x4 on its upper bound, sides by cost", x4_up, 10.0, true, true},
      {"boxed x4 on its upper bound, sides kept", x4_up, 10.0, false, false},
      {"boxed x3 on its lower bound, sides by cost", x3_low, 10.0, true, true},
      {"x3 without an upper bound on its lower bound", x3_low, kInf, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColumnLp lp = base_lp();
    lp.col_upper[2] = c.x3_upper;
    DenseDual d;
    ASSERT_TRUE(d.adopt(lp.view(), c.basis.data()));
    DenseDualLimits limits;
    limits.sides_by_cost = c.sides_by_cost;
    ASSERT_EQ(d.solve(lp.view(), limits), c.solves);
    if (!c.solves) continue;
    const double x[] = {5, 3, 4, 0};
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(d.values()[j], x[j], 1e-9) << "x" << j + 1;
    EXPECT_NEAR(d.objective(), 23.0, 1e-9);
  }
}

TEST(DenseDualTest, TheCutRowsDualsPriceTheCut) {
  // At x = (5, 1, 6, 0): x2 and x3 are basic and set the duals, c_B = y B:
  // x2: y1 + y3 = 2 with row 3 slack (y3 = 0), so y1 = 2; x3: y1 + y4 = 3,
  // so the cut's dual y4 = 1; x1: y1 + y2 = 1 gives y2 = -1.
  ColumnLp lp = base_lp();
  DenseDual d;
  ASSERT_TRUE(d.adopt(lp.view(), kBaseBasis.data()));
  lp.add_row({{2, 1.0}, {3, 1.0}}, 6.0, kInf);
  ASSERT_TRUE(d.append_rows(lp.view()));
  ASSERT_TRUE(d.solve(lp.view(), {}));
  EXPECT_NEAR(d.row_duals()[0], 2.0, 1e-9);
  EXPECT_NEAR(d.row_duals()[1], -1.0, 1e-9);
  EXPECT_NEAR(d.row_duals()[2], 0.0, 1e-9);
  EXPECT_NEAR(d.row_duals()[3], 1.0, 1e-9);
  // A second solve of the same problem starts from the held optimum.
  ASSERT_TRUE(d.solve(lp.view(), {}));
  EXPECT_EQ(d.pivots(), 0);
  EXPECT_NEAR(d.objective(), 25.0, 1e-9);
}

TEST(DenseDualTest, RefusesWhatItCannotSolve) {
  {
    SCOPED_TRACE("more demand than the columns can give: no feasible point");
    ColumnLp lp = base_lp();
    DenseDual d;
    ASSERT_TRUE(d.adopt(lp.view(), kBaseBasis.data()));
    lp.row_lower[0] = 45.0;
    EXPECT_FALSE(d.solve(lp.view(), {}));
    EXPECT_FALSE(d.holds());
  }
  {
    SCOPED_TRACE("a start that is not dual feasible: x3 basic, x4 cheaper in its place would not be");
    ColumnLp lp = base_lp();
    lp.cost[3] = 1.5;  // x4 now beats x3 (reduced cost -1.5)
    DenseDual d;
    ASSERT_TRUE(d.adopt(lp.view(), kBaseBasis.data()));
    EXPECT_FALSE(d.solve(lp.view(), {}));
  }
  {
    SCOPED_TRACE("a status on an infinite bound");
    ColumnLp lp = base_lp();
    std::vector<S> basis = kBaseBasis;
    basis[5] = S::kLower;  // row 2 has no lower bound
    DenseDual d;
    ASSERT_TRUE(d.adopt(lp.view(), basis.data()));
    EXPECT_FALSE(d.solve(lp.view(), {}));
  }
  {
    SCOPED_TRACE("not a basis: too few basic variables");
    ColumnLp lp = base_lp();
    std::vector<S> basis = kBaseBasis;
    basis[2] = S::kLower;
    DenseDual d;
    EXPECT_FALSE(d.adopt(lp.view(), basis.data()));
    EXPECT_FALSE(d.holds());
  }
  {
    SCOPED_TRACE("not a basis: a singular matrix (row 2 and x1 are the same column up to sign)");
    ColumnLp lp = base_lp();
    std::vector<S> basis = {S::kBasic, S::kLower, S::kBasic, S::kLower, S::kLower, S::kBasic, S::kUpper};
    // x1's column (1, 1, 1) and row 2's (0, -1, 0) with x3's (1, 0, 0) are
    // independent; make x1 touch only row 2 to make them dependent.
    lp.cols[0] = {{1, 1.0}};
    DenseDual d;
    EXPECT_FALSE(d.adopt(lp.view(), basis.data()));
  }
}

// Appended rows whose entries do not end their columns (the columns'
// entries reversed, so the new row's come first, or an old row's entry
// after them) are taken over as well as those that do: the violated cut
// x3 + x4 >= 6 of the hand-solved case gives x = (5, 1, 6, 0), objective
// 25, the cut's dual 1 and its activity 6.
TEST(DenseDualTest, AppendedRowsAnywhereInTheirColumns) {
  for (const int order : {0, 1, 2}) {
    SCOPED_TRACE(order == 0 ? "at the columns' ends" : order == 1 ? "columns reversed" : "an old entry last");
    ColumnLp lp = base_lp();
    DenseDual d;
    ASSERT_TRUE(d.adopt(lp.view(), kBaseBasis.data()));
    lp.add_row({{2, 1.0}, {3, 1.0}}, 6.0, kInf);
    if (order == 1) {
      for (auto& c : lp.cols) std::reverse(c.begin(), c.end());
    } else if (order == 2) {
      // x3's column (rows 0, 3): row 0's entry moves behind the cut's.
      std::swap(lp.cols[2][0], lp.cols[2][1]);
    }
    ASSERT_TRUE(d.append_rows(lp.view()));
    ASSERT_TRUE(d.solve(lp.view(), {}));
    EXPECT_NEAR(d.objective(), 25.0, 1e-9);
    EXPECT_NEAR(d.values()[2], 6.0, 1e-9);
    EXPECT_NEAR(d.row_duals()[3], 1.0, 1e-9);
    EXPECT_NEAR(d.values()[4 + 3], 6.0, 1e-9);
  }
}

// A held optimum damaged on purpose (one basic value, or one entry of an
// inverse row, off by a little) must not be answered from, whether the
// damaged value stays within its bounds and no pivot looks at it, the
// demand moves within the basis (the basic values follow through the
// inverse) or beyond it (pivots). The damage in row 1's column of the
// inverse meets every change of the demand.
TEST(DenseDualTest, RefusesADamagedHeldState) {
  struct Case {
    const char* name;
    bool inverse;  // else a basic value
    int position;
    double demand;
  };
  const std::vector<Case> cases = {
      {"x3's value, nothing moved", false, 2, 12.0},
      {"x3's value, demand within the basis", false, 2, 13.5},
      {"x3's value, demand beyond the basis", false, 2, 25.0},
      {"x2's value, demand within the basis", false, 1, 13.5},
      {"x1's inverse row, demand within the basis", true, 0, 13.5},
      {"x2's inverse row, demand within the basis", true, 1, 13.5},
      {"x3's inverse row, demand within the basis", true, 2, 13.5},
      {"x2's inverse row, demand beyond the basis", true, 1, 25.0},
      {"x3's inverse row, demand beyond the basis", true, 2, 25.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColumnLp lp = base_lp();
    DenseDual d;
    ASSERT_TRUE(d.adopt(lp.view(), kBaseBasis.data()));
    ASSERT_TRUE(d.solve(lp.view(), {}));
    if (c.inverse) {
      DenseDualTestAccess::inverse_entry(d, c.position, 0) += 0.25;
    } else {
      DenseDualTestAccess::basic_value(d, c.position) += 0.5;
    }
    lp.row_lower[0] = c.demand;
    EXPECT_FALSE(d.solve(lp.view(), {}));
    EXPECT_FALSE(d.holds());
  }
}

// A random bounded LP with a known feasible point: boxed columns, rows of
// every kind around A x0.
ColumnLp random_lp(std::mt19937& rng, int m, int n, std::vector<double>& x0) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  ColumnLp lp;
  lp.ncol = n;
  lp.cols.resize(static_cast<std::size_t>(n));
  x0.resize(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    lp.col_lower.push_back(u(rng) < 0.2 ? -2.0 : 0.0);
    lp.col_upper.push_back(1.0 + 9.0 * u(rng));
    lp.cost.push_back(-5.0 + 10.0 * u(rng));
    x0[static_cast<std::size_t>(j)] = lp.col_lower.back() + (lp.col_upper.back() - lp.col_lower.back()) * u(rng);
  }
  for (int i = 0; i < m; ++i) {
    std::vector<std::pair<int, double>> row;
    double ax = 0.0;
    for (int j = 0; j < n; ++j) {
      if (u(rng) < 0.3) {
        const double a = std::round((-1.0 + 2.0 * u(rng)) * 8.0) / 4.0;
        if (a == 0.0) continue;
        row.push_back({j, a});
        ax += a * x0[static_cast<std::size_t>(j)];
      }
    }
    const double k = u(rng);
    if (k < 0.4) {
      lp.add_row(row, ax, ax);
    } else if (k < 0.7) {
      lp.add_row(row, ax - 3.0 * u(rng), kInf);
    } else if (k < 0.9) {
      lp.add_row(row, -kInf, ax + 3.0 * u(rng));
    } else {
      lp.add_row(row, ax - 2.0 * u(rng), ax + 2.0 * u(rng));
    }
  }
  return lp;
}

// Appends a cut through the feasible point x0 (random coefficients on
// about four columns in ten, its bound a little below x0's activity), which
// the last optimum may violate.
void add_cut_through(ColumnLp& lp, const std::vector<double>& x0, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<std::pair<int, double>> cut;
  double at_x0 = 0.0;
  for (int j = 0; j < lp.ncol; ++j) {
    if (u(rng) < 0.4) {
      const double a = -1.0 + 2.0 * u(rng);
      cut.push_back({j, a});
      at_x0 += a * x0[static_cast<std::size_t>(j)];
    }
  }
  lp.add_row(cut, at_x0 - 0.5 * u(rng), kInf);
}

// The library's cold solve of the problem: objective, and optionally the
// final statuses.
bool library_solve(const ColumnLp& lp, double& obj, std::vector<S>* basis) {
  CoinPackedMatrix a(true, 0, 0);
  a.setDimensions(lp.nrow, 0);
  for (const auto& c : lp.cols) {
    std::vector<int> idx;
    std::vector<double> val;
    for (const auto& [i, v] : c) {
      idx.push_back(i);
      val.push_back(v);
    }
    a.appendCol(static_cast<int>(idx.size()), idx.data(), val.data());
  }
  ClpSimplex s;
  s.setLogLevel(0);
  s.loadProblem(a, lp.col_lower.data(), lp.col_upper.data(), lp.cost.data(), lp.row_lower.data(),
                lp.row_upper.data());
  s.dual();
  if (s.status() != 0) return false;
  obj = s.objectiveValue();
  if (basis != nullptr) {
    basis->clear();
    for (int j = 0; j < lp.ncol + lp.nrow; ++j) {
      switch (s.getStatus(j)) {
        case ClpSimplex::basic: basis->push_back(S::kBasic); break;
        case ClpSimplex::atUpperBound: basis->push_back(S::kUpper); break;
        case ClpSimplex::isFixed: basis->push_back(S::kFixed); break;
        case ClpSimplex::isFree: basis->push_back(S::kFree); break;
        default: basis->push_back(S::kLower); break;
      }
    }
  }
  return true;
}

// Primal feasibility and the row activities of a result, read off the
// problem without the solver.
void expect_feasible(const ColumnLp& lp, const DenseDual& d) {
  constexpr double tol = 1e-6;
  std::vector<double> act(static_cast<std::size_t>(lp.nrow), 0.0);
  for (int j = 0; j < lp.ncol; ++j) {
    const double v = d.values()[j];
    EXPECT_GE(v, lp.col_lower[static_cast<std::size_t>(j)] - tol);
    EXPECT_LE(v, lp.col_upper[static_cast<std::size_t>(j)] + tol);
    for (const auto& [i, a] : lp.cols[static_cast<std::size_t>(j)]) act[static_cast<std::size_t>(i)] += a * v;
  }
  for (int i = 0; i < lp.nrow; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    EXPECT_NEAR(d.values()[lp.ncol + i], act[ui], tol);
    EXPECT_GE(act[ui], lp.row_lower[ui] - tol);
    EXPECT_LE(act[ui], lp.row_upper[ui] + tol);
  }
}

// Badly scaled LPs (the random LPs with rows scaled by 1e-2 to 1e6 and
// columns by 1e-3 to 1e3, row activities up to some 1e7): every answer the
// solver gives,
// from the slack basis and after appended rows, meets each row's bounds
// by the primal tolerance in absolute terms. Where the inverse's rounding
// would leave a row outside its bounds, it hands the LP on instead.
TEST(DenseDualTest, AnswersOfBadlyScaledLpsMeetTheRowBoundsAbsolutely) {
  std::mt19937 rng(20261221);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const DenseDualLimits limits;
  const double tol = limits.primal_tolerance;
  int answered = 0;
  int refused = 0;
  for (int trial = 0; trial < 150; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    std::vector<double> x0;
    const int m = 5 + trial % 40;
    ColumnLp lp = random_lp(rng, m, m + 8, x0);
    std::vector<double> row_scale;
    for (int i = 0; i < lp.nrow; ++i) row_scale.push_back(std::pow(10.0, -2.0 + 8.0 * u(rng)));
    for (int j = 0; j < lp.ncol; ++j) {
      const auto uj = static_cast<std::size_t>(j);
      const double c = std::pow(10.0, -3.0 + 6.0 * u(rng));
      for (auto& [i, v] : lp.cols[uj]) v *= row_scale[static_cast<std::size_t>(i)] * c;
      lp.col_lower[uj] /= c;
      lp.col_upper[uj] /= c;
      lp.cost[uj] *= c;
    }
    for (int i = 0; i < lp.nrow; ++i) {
      const auto ui = static_cast<std::size_t>(i);
      if (lp.row_lower[ui] > -kInf) lp.row_lower[ui] *= row_scale[ui];
      if (lp.row_upper[ui] < kInf) lp.row_upper[ui] *= row_scale[ui];
    }
    const auto meets_rows = [&](const DenseDual& d) {
      for (int i = 0; i < lp.nrow; ++i) {
        const auto ui = static_cast<std::size_t>(i);
        double act = 0.0;
        for (int j = 0; j < lp.ncol; ++j)
          for (const auto& [r, v] : lp.cols[static_cast<std::size_t>(j)])
            if (r == i) act += v * d.values()[j];
        EXPECT_GE(act, lp.row_lower[ui] - tol) << "row " << i;
        EXPECT_LE(act, lp.row_upper[ui] + tol) << "row " << i;
      }
    };
    DenseDual d;
    if (!d.adopt_slack(lp.view())) continue;
    for (int step = 0; step < 3; ++step) {
      if (!d.solve(lp.view(), limits)) {
        ++refused;
        break;
      }
      ++answered;
      meets_rows(d);
      // A cut through the answer: a row of the first columns just above it.
      std::vector<std::pair<int, double>> cut;
      double at = 0.0;
      for (int j = 0; j < std::min(lp.ncol, 4); ++j) {
        const double v = (0.5 + u(rng)) * std::pow(10.0, -3.0 + 6.0 * u(rng));
        cut.push_back({j, v});
        at += v * d.values()[j];
      }
      lp.add_row(cut, at + 1e-3 * (1.0 + std::fabs(at)), kInf);
      if (!d.append_rows(lp.view())) break;
    }
  }
  // Most of them are answered; the rest go on to the library.
  EXPECT_GT(answered, refused);
}

TEST(DenseDualTest, RandomReSolvesMatchTheLibrarysColdSolve) {
  std::mt19937 rng(20261219);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  struct Shape {
    int m, n, steps;
  };
  const std::vector<Shape> shapes = {{4, 6, 6}, {12, 20, 8}, {30, 50, 10}, {60, 90, 6}};
  for (const bool flips : {false, true}) {
    DenseDualLimits limits;
    limits.bound_flips = flips;
    for (const Shape& sh : shapes) {
      for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE(std::string(flips ? "bound flips, " : "") + "rows " + std::to_string(sh.m) + " trial " +
                     std::to_string(trial));
        std::vector<double> x0;
        ColumnLp lp = random_lp(rng, sh.m, sh.n, x0);
        double obj = 0.0;
        std::vector<S> basis;
        ASSERT_TRUE(library_solve(lp, obj, &basis));
        DenseDual d;
        ASSERT_TRUE(d.adopt(lp.view(), basis.data()));
        for (int step = 0; step < sh.steps; ++step) {
          SCOPED_TRACE("step " + std::to_string(step));
          if (step % 2 == 0) {
            // A cut through a new feasible point that the last optimum
            // violates (when it does), appended with its slack basic.
            add_cut_through(lp, x0, rng);
            ASSERT_TRUE(d.append_rows(lp.view()));
          } else {
            // New right-hand sides around a moved feasible point, and a
            // column bound tightened around it.
            for (int j = 0; j < sh.n; ++j) {
              auto& v = x0[static_cast<std::size_t>(j)];
              const double lo = lp.col_lower[static_cast<std::size_t>(j)];
              const double up = lp.col_upper[static_cast<std::size_t>(j)];
              v = std::min(up, std::max(lo, v + (u(rng) - 0.5)));
            }
            for (int i = 0; i < lp.nrow; ++i) {
              double ax = 0.0;
              for (int j = 0; j < sh.n; ++j)
                for (const auto& [r, a] : lp.cols[static_cast<std::size_t>(j)])
                  if (r == i) ax += a * x0[static_cast<std::size_t>(j)];
              auto& lo = lp.row_lower[static_cast<std::size_t>(i)];
              auto& up = lp.row_upper[static_cast<std::size_t>(i)];
              if (lo == up) {
                lo = up = ax;
              } else if (lo > -kInf && lo > ax) {
                lo = ax;
              } else if (up < kInf && up < ax) {
                up = ax;
              }
            }
            const int j = static_cast<int>(u(rng) * sh.n) % sh.n;
            lp.col_upper[static_cast<std::size_t>(j)] = std::max(x0[static_cast<std::size_t>(j)],
                                                                 lp.col_lower[static_cast<std::size_t>(j)]);
          }
          ASSERT_TRUE(library_solve(lp, obj, nullptr));
          ASSERT_TRUE(d.solve(lp.view(), limits));
          EXPECT_NEAR(d.objective(), obj, 1e-7 * (1.0 + std::fabs(obj)));
          expect_feasible(lp, d);
        }
      }
    }
  }
}

// Which build of the inner products the solver runs (the base one or the
// wide one) shows in no answer: random LPs from the slack basis and then
// re-solved after appended cuts and moved right-hand sides, with and
// without bound flips, give the same values, duals, reduced costs,
// objectives and pivots to the bit both ways.
TEST(DenseDualTest, TheInnerProductsBuildShowsInNoAnswer) {
  if (!kernels::wide_available()) GTEST_SKIP() << "the processor has no wide build";
  struct Run {
    std::vector<double> numbers;  // every answer's values, duals, reduced costs, objective
    std::vector<int> pivots;
  };
  auto run = [](bool wide, bool flips, int m, int n, unsigned seed) {
    kernels::set_wide(wide);
    std::mt19937 rng(seed);
    std::vector<double> x0;
    ColumnLp lp = random_lp(rng, m, n, x0);
    DenseDualLimits limits;
    limits.bound_flips = flips;
    DenseDual d;
    Run r;
    auto keep = [&] {
      const int nv = lp.ncol + lp.nrow;
      r.numbers.insert(r.numbers.end(), d.values(), d.values() + nv);
      r.numbers.insert(r.numbers.end(), d.row_duals(), d.row_duals() + lp.nrow);
      r.numbers.insert(r.numbers.end(), d.reduced_costs(), d.reduced_costs() + lp.ncol);
      r.numbers.push_back(d.objective());
      r.pivots.push_back(d.pivots());
    };
    if (!d.adopt_slack(lp.view()) || !d.solve(lp.view(), limits)) return r;
    keep();
    for (int step = 0; step < 8; ++step) {
      if (step % 2 == 0) {
        add_cut_through(lp, x0, rng);
        if (!d.append_rows(lp.view())) break;
      } else {
        for (int i = 0; i < lp.nrow; ++i) {
          auto& lo = lp.row_lower[static_cast<std::size_t>(i)];
          auto& up = lp.row_upper[static_cast<std::size_t>(i)];
          const double shift = 0.3 * (std::uniform_real_distribution<double>(-1.0, 1.0)(rng));
          if (lo > -kInf) lo += shift;
          if (up < kInf) up += shift;
        }
      }
      if (!d.solve(lp.view(), limits)) {
        r.pivots.push_back(-1);
        break;
      }
      keep();
    }
    return r;
  };
  int compared = 0;
  for (const bool flips : {false, true}) {
    for (const auto& [m, n] : std::vector<std::pair<int, int>>{{10, 16}, {34, 60}, {61, 90}}) {
      for (unsigned trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(std::string(flips ? "bound flips, " : "") + "rows " + std::to_string(m) + " trial " +
                     std::to_string(trial));
        const Run base = run(false, flips, m, n, 7000 + trial);
        const Run wide = run(true, flips, m, n, 7000 + trial);
        EXPECT_EQ(base.pivots, wide.pivots);
        ASSERT_EQ(base.numbers.size(), wide.numbers.size());
        EXPECT_EQ(std::memcmp(base.numbers.data(), wide.numbers.data(), base.numbers.size() * sizeof(double)), 0);
        compared += static_cast<int>(base.pivots.size());
      }
    }
  }
  kernels::set_wide(true);
  // The cases solve (a failing start would compare nothing).
  EXPECT_GT(compared, 100);
}

// The row choice's weights, kept through pivots and appended rows, stay
// the squared norms of the inverse rows: after re-solves of random LPs
// with cuts appended and right-hand sides moved (each with fewer pivots
// than a refresh waits for, so only the updates made them).
TEST(DenseDualTest, KeptRowWeightsAreTheInverseRowsNorms) {
  std::mt19937 rng(20261224);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  int pivots = 0;
  for (int trial = 0; trial < 6; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    std::vector<double> x0;
    ColumnLp lp = random_lp(rng, 25, 40, x0);
    double obj = 0.0;
    std::vector<S> basis;
    ASSERT_TRUE(library_solve(lp, obj, &basis));
    DenseDual d;
    ASSERT_TRUE(d.adopt(lp.view(), basis.data()));
    for (int step = 0; step < 4; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      if (step % 2 == 0) {
        add_cut_through(lp, x0, rng);
        ASSERT_TRUE(d.append_rows(lp.view()));
      } else {
        for (int i = 0; i < lp.nrow; ++i) {
          const auto ui = static_cast<std::size_t>(i);
          const double shift = 0.5 * (u(rng) - 0.5);
          if (lp.row_lower[ui] == lp.row_upper[ui]) continue;
          if (lp.row_lower[ui] > -kInf) lp.row_lower[ui] += shift;
          if (lp.row_upper[ui] < kInf) lp.row_upper[ui] = std::max(lp.row_upper[ui] + shift, lp.row_lower[ui]);
        }
      }
      if (!d.solve(lp.view(), {})) break;  // an infeasible move: nothing held to look at
      ASSERT_LT(d.pivots(), 32);
      pivots += d.pivots();
      for (int q = 0; q < d.rows(); ++q) {
        const double exact = DenseDualTestAccess::row_norm2(d, q);
        EXPECT_NEAR(DenseDualTestAccess::weight(d, q), exact, 1e-9 * exact) << "position " << q;
      }
    }
  }
  EXPECT_GT(pivots, 20);
}

// A long re-solve (new right-hand sides all over, many more pivots than
// the solver takes between refreshes of its values) from a held optimum
// with one basic value off by 0.01: the refresh finds the updated values
// apart from those the inverse gives, inverts afresh and ends at the
// library's optimum; without it the damage would only show at the end,
// and the solve would be refused.
TEST(DenseDualTest, TheRefreshMendsADamagedValueInALongSolve) {
  std::mt19937 rng(20261223);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  int long_solves = 0;
  for (int trial = 0; trial < 4; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    std::vector<double> x0;
    ColumnLp lp = random_lp(rng, 100, 150, x0);
    double obj = 0.0;
    std::vector<S> basis;
    ASSERT_TRUE(library_solve(lp, obj, &basis));
    DenseDual intact;
    DenseDual damaged;
    ASSERT_TRUE(intact.adopt(lp.view(), basis.data()));
    ASSERT_TRUE(damaged.adopt(lp.view(), basis.data()));
    ASSERT_TRUE(intact.solve(lp.view(), {}));
    ASSERT_TRUE(damaged.solve(lp.view(), {}));
    // A new feasible point anywhere in the box, every row around it.
    for (int j = 0; j < lp.ncol; ++j) {
      const auto uj = static_cast<std::size_t>(j);
      x0[uj] = lp.col_lower[uj] + (lp.col_upper[uj] - lp.col_lower[uj]) * u(rng);
    }
    std::vector<double> ax(static_cast<std::size_t>(lp.nrow), 0.0);
    for (int j = 0; j < lp.ncol; ++j)
      for (const auto& [i, a] : lp.cols[static_cast<std::size_t>(j)])
        ax[static_cast<std::size_t>(i)] += a * x0[static_cast<std::size_t>(j)];
    for (int i = 0; i < lp.nrow; ++i) {
      const auto ui = static_cast<std::size_t>(i);
      const double width = lp.row_lower[ui] > -kInf && lp.row_upper[ui] < kInf ? lp.row_upper[ui] - lp.row_lower[ui] : 0.0;
      if (lp.row_lower[ui] > -kInf) lp.row_lower[ui] = ax[ui] - (lp.row_upper[ui] < kInf ? 0.5 * width : u(rng));
      if (lp.row_upper[ui] < kInf) lp.row_upper[ui] = ax[ui] + (lp.row_lower[ui] > -kInf ? 0.5 * width : u(rng));
    }
    ASSERT_TRUE(library_solve(lp, obj, nullptr));
    ASSERT_TRUE(intact.solve(lp.view(), {}));
    if (intact.pivots() <= 48) continue;
    ++long_solves;
    DenseDualTestAccess::basic_value(damaged, 7) += 0.01;
    ASSERT_TRUE(damaged.solve(lp.view(), {}));
    EXPECT_NEAR(damaged.objective(), obj, 1e-7 * (1.0 + std::fabs(obj)));
    expect_feasible(lp, damaged);
  }
  EXPECT_GE(long_solves, 3);
}

// Cold solves from the slack basis: random LPs with a free future-cost
// column (cost 1, held up only by cut rows alpha >= c + g x), which the
// slack start puts on a far-out bound, against the library's cold solve;
// and a free column that nothing holds up, whose optimum the solver must
// refuse.
TEST(DenseDualTest, ColdSolvesFromTheSlackBasisMatchTheLibrary) {
  std::mt19937 rng(20261220);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (const int m : {3, 10, 25, 50}) {
    for (int trial = 0; trial < 10; ++trial) {
      SCOPED_TRACE("rows " + std::to_string(m) + " trial " + std::to_string(trial));
      std::vector<double> x0;
      ColumnLp lp = random_lp(rng, m, m + 10, x0);
      const int alpha = lp.ncol++;
      lp.cols.emplace_back();
      lp.col_lower.push_back(-kInf);
      lp.col_upper.push_back(kInf);
      lp.cost.push_back(1.0);
      for (int k = 0; k < 3; ++k) {
        std::vector<std::pair<int, double>> cut = {{alpha, 1.0}};
        for (int j = 0; j < alpha; ++j)
          if (u(rng) < 0.3) cut.push_back({j, -5.0 + 10.0 * u(rng)});
        lp.add_row(cut, -100.0 * u(rng), kInf);
      }
      double obj = 0.0;
      ASSERT_TRUE(library_solve(lp, obj, nullptr));
      DenseDual d;
      ASSERT_TRUE(d.adopt_slack(lp.view()));
      ASSERT_TRUE(d.solve(lp.view(), {}));
      EXPECT_NEAR(d.objective(), obj, 1e-7 * (1.0 + std::fabs(obj)));
      expect_feasible(lp, d);
      EXPECT_EQ(d.states()[alpha], S::kBasic);
      // The held optimum serves the next re-solve.
      lp.add_row({{0, 1.0}}, lp.col_lower[0], kInf);
      ASSERT_TRUE(d.append_rows(lp.view()));
      ASSERT_TRUE(d.solve(lp.view(), {}));
      EXPECT_EQ(d.pivots(), 0);
    }
  }
  ColumnLp lp = base_lp();
  lp.cols.emplace_back();
  ++lp.ncol;
  lp.col_lower.push_back(-kInf);
  lp.col_upper.push_back(kInf);
  lp.cost.push_back(1.0);  // min x5 with x5 free and in no row: unbounded
  DenseDual d;
  ASSERT_TRUE(d.adopt_slack(lp.view()));
  EXPECT_FALSE(d.solve(lp.view(), {}));
  EXPECT_FALSE(d.holds());
}

// Cold solves that must end optimal: a column with an infinite lower
// bound whose cost pushes it down ends on its real upper bound (min x - 2z
// with z <= x, x <= 5, z in [0, 10]: x = z = 5, objective -5); two LPs
// whose free column, on its far-out bound at the start, left rounding in
// the basic values that once looked like an infeasible equality row. And
// one the bound flips prove infeasible: x1 + x2 >= 5 with both in [0, 1].
TEST(DenseDualTest, ColdSolvesOfFarOutBoundsAndFlips) {
  for (const bool flips : {false, true}) {
    SCOPED_TRACE(flips ? "bound flips" : "plain ratio test");
    DenseDualLimits limits;
    limits.bound_flips = flips;
    {
      ColumnLp lp;
      lp.ncol = 2;
      lp.cols.resize(2);
      lp.col_lower = {-kInf, 0.0};
      lp.col_upper = {5.0, 10.0};
      lp.cost = {1.0, -2.0};
      lp.add_row({{0, 1.0}, {1, -1.0}}, 0.0, kInf);
      DenseDual d;
      ASSERT_TRUE(d.adopt_slack(lp.view()));
      ASSERT_TRUE(d.solve(lp.view(), limits));
      EXPECT_NEAR(d.objective(), -5.0, 1e-9);
      EXPECT_EQ(d.states()[0], S::kUpper);
      EXPECT_NEAR(d.row_duals()[0], 2.0, 1e-9);
    }
    for (const char* name : {"cold_free_column_35rows.mps", "cold_stage_like.mps"}) {
      SCOPED_TRACE(name);
      ClpSimplex lib;
      lib.setLogLevel(0);
      ASSERT_EQ(lib.readMps((std::string(VARDOLIN_LP_COIN_DATA) + "/" + name).c_str()), 0);
      ColumnLp lp;
      lp.ncol = lib.numberColumns();
      lp.cols.resize(static_cast<std::size_t>(lp.ncol));
      const CoinPackedMatrix* a = lib.matrix();
      for (int j = 0; j < lp.ncol; ++j)
        for (int e = a->getVectorStarts()[j]; e < a->getVectorStarts()[j] + a->getVectorLengths()[j]; ++e)
          lp.cols[static_cast<std::size_t>(j)].push_back({a->getIndices()[e], a->getElements()[e]});
      lp.nrow = lib.numberRows();
      lp.col_lower.assign(lib.columnLower(), lib.columnLower() + lp.ncol);
      lp.col_upper.assign(lib.columnUpper(), lib.columnUpper() + lp.ncol);
      lp.cost.assign(lib.objective(), lib.objective() + lp.ncol);
      lp.row_lower.assign(lib.rowLower(), lib.rowLower() + lp.nrow);
      lp.row_upper.assign(lib.rowUpper(), lib.rowUpper() + lp.nrow);
      double obj = 0.0;
      ASSERT_TRUE(library_solve(lp, obj, nullptr));
      DenseDual d;
      ASSERT_TRUE(d.adopt_slack(lp.view()));
      ASSERT_TRUE(d.solve(lp.view(), limits));
      EXPECT_NEAR(d.objective(), obj, 1e-7 * (1.0 + std::fabs(obj)));
      expect_feasible(lp, d);
    }
    {
      ColumnLp lp;
      lp.ncol = 2;
      lp.cols.resize(2);
      lp.col_lower = {0.0, 0.0};
      lp.col_upper = {1.0, 1.0};
      lp.cost = {1.0, 1.0};
      lp.add_row({{0, 1.0}, {1, 1.0}}, 5.0, kInf);
      DenseDual d;
      ASSERT_TRUE(d.adopt_slack(lp.view()));
      EXPECT_FALSE(d.solve(lp.view(), limits));
    }
  }
}

// Growing the held inverse past its first room keeps what it held.
TEST(DenseDualTest, ManyAppendedRowsKeepTheInverse) {
  ColumnLp lp = base_lp();
  DenseDual d;
  ASSERT_TRUE(d.adopt(lp.view(), kBaseBasis.data()));
  // 60 rows that every point satisfies (x1 + x2 + x3 <= 30 + k), then the cut.
  for (int k = 0; k < 60; ++k) {
    lp.add_row({{0, 1.0}, {1, 1.0}, {2, 1.0}}, -kInf, 30.0 + k);
    ASSERT_TRUE(d.append_rows(lp.view()));
  }
  lp.add_row({{2, 1.0}, {3, 1.0}}, 6.0, kInf);
  ASSERT_TRUE(d.append_rows(lp.view()));
  ASSERT_TRUE(d.solve(lp.view(), {}));
  EXPECT_NEAR(d.objective(), 25.0, 1e-9);
  EXPECT_EQ(d.rows(), 64);
}

}  // namespace
}  // namespace vardolin::coin
