// Tests of our callable LP library: loads, in-place changes, warm starts,
// the sign conventions of duals, reduced costs and slacks, statuses, basis
// and files.
#include "platform/cplex/cpx_library.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace vardolin {
namespace {

constexpr double kTol = 1e-9;
constexpr double kInf = CPX_INFBOUND;

// A small LP in the library's column-major form.
struct Lp {
  int objsense = CPX_MIN;
  std::vector<double> obj, lb, ub;
  std::vector<double> rhs, rng;
  std::string sense;
  std::vector<int> beg, cnt, ind;
  std::vector<double> val;
  int ncols() const { return static_cast<int>(obj.size()); }
  int nrows() const { return static_cast<int>(rhs.size()); }
};

// min 2a + 3b + 10c  s.t.  r0: a + b + c >= 4 (G),  r1: a - b = 1 (E),
// r2: a >= 0.5 (G), all columns >= 0. Optimum a = 2.5, b = 1.5, c = 0,
// objective 9.5; d obj / d rhs: r0 2.5, r1 -0.5, r2 0.
Lp mixed_rows(int objsense) {
  const double s = objsense == CPX_MIN ? 1.0 : -1.0;
  Lp lp;
  lp.objsense = objsense;
  lp.obj = {2 * s, 3 * s, 10 * s};
  lp.lb = {0, 0, 0};
  lp.ub = {kInf, kInf, kInf};
  lp.rhs = {4, 1, 0.5};
  lp.sense = "GEG";
  lp.beg = {0, 3, 5};
  lp.cnt = {3, 2, 1};
  lp.ind = {0, 1, 2, 0, 1, 0};
  lp.val = {1, 1, 1, 1, -1, 1};
  return lp;
}

// max 3x + 5y  s.t.  r0: x <= 4, r1: 2y <= 12, r2: 3x + 2y <= 18; x, y >= 0.
// Optimum x = 2, y = 6, objective 36, duals 0, 1.5, 1.
Lp wyndor() {
  Lp lp;
  lp.objsense = CPX_MAX;
  lp.obj = {3, 5};
  lp.lb = {0, 0};
  lp.ub = {kInf, kInf};
  lp.rhs = {4, 12, 18};
  lp.sense = "LLL";
  lp.beg = {0, 2};
  lp.cnt = {2, 2};
  lp.ind = {0, 2, 1, 2};
  lp.val = {1, 3, 2, 2};
  return lp;
}

class CpxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = -1;
    env = CPXopenCPLEX(status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(env);
    prob = CPXcreateprob(env.get(), status, "SDDP");
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(prob);
  }
  void TearDown() override {
    if (prob) {
      EXPECT_EQ(CPXfreeprob(env.get(), prob), 0);
    }
    EXPECT_EQ(CPXcloseCPLEX(env), 0);
  }
  int load(const Lp& lp) {
    return CPXcopylp(env.get(), prob.get(), lp.ncols(), lp.nrows(), lp.objsense, lp.obj, lp.rhs,
                     std::span<const char>(lp.sense.data(), lp.sense.size()), lp.beg, lp.cnt, lp.ind, lp.val,
                     lp.lb, lp.ub, lp.rng);
  }
  struct Solution {
    int lpstat = -1;
    double obj = 0;
    std::vector<double> x, pi, slack, dj;
  };
  Solution solve() {
    EXPECT_EQ(CPXdualopt(env.get(), prob.get()), 0);
    return solution();
  }
  Solution solution() {
    Solution s;
    const auto m = static_cast<std::size_t>(CPXgetnumrows(env.get(), prob.get()));
    const auto n = static_cast<std::size_t>(CPXgetnumcols(env.get(), prob.get()));
    s.x.resize(n);
    s.dj.resize(n);
    s.pi.resize(m);
    s.slack.resize(m);
    EXPECT_EQ(CPXsolution(env.get(), prob.get(), &s.lpstat, &s.obj, s.x, s.pi, s.slack, s.dj), 0);
    return s;
  }
  CpxEnvHandle env;
  CpxProbHandle prob;
};

void expect_values(const std::vector<double>& got, std::vector<double> want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], kTol) << what << " " << k;
}

// The conventions of the solution for minimise and maximise: pi is
// d objective / d rhs, dj = c - A^T pi, slack = rhs - a.x.
TEST_F(CpxTest, SolutionSignConventionsForMinAndMax) {
  struct Case {
    const char* name;
    Lp lp;
    double obj;
    std::vector<double> x, pi, slack, dj;
  };
  const Case cases[] = {
      {"min G/E rows", mixed_rows(CPX_MIN), 9.5, {2.5, 1.5, 0}, {2.5, -0.5, 0}, {0, 0, -2}, {0, 0, 7.5}},
      {"max G/E rows", mixed_rows(CPX_MAX), -9.5, {2.5, 1.5, 0}, {-2.5, 0.5, 0}, {0, 0, -2}, {0, 0, -7.5}},
      {"max L rows", wyndor(), 36, {2, 6}, {0, 1.5, 1}, {2, 0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(load(c.lp), 0);
    const Solution s = solve();
    EXPECT_EQ(s.lpstat, CPX_STAT_OPTIMAL);
    EXPECT_NEAR(s.obj, c.obj, kTol);
    expect_values(s.x, c.x, "x");
    expect_values(s.pi, c.pi, "pi");
    expect_values(s.slack, c.slack, "slack");
    expect_values(s.dj, c.dj, "dj");
  }
}

// A ranged row keeps its activity between rhs and rhs + range, the other
// way round for a negative range; the range may be set after the row is
// added.
TEST_F(CpxTest, RangedRowsFollowTheSignOfTheRange) {
  struct Case {
    int objsense;
    double range;
    double want;
  };
  const Case cases[] = {{CPX_MIN, -2, 8}, {CPX_MAX, -2, 10}, {CPX_MIN, 3, 10}, {CPX_MAX, 3, 13}, {CPX_MAX, 0, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    Lp lp;
    lp.objsense = c.objsense;
    lp.obj = {1};
    lp.lb = {-kInf};
    lp.ub = {kInf};
    lp.beg = {0};
    lp.cnt = {0};
    ASSERT_EQ(load(lp), 0);
    const std::array<double, 1> rhs{10};
    const std::array<char, 1> sense{'R'};
    const std::array<int, 1> beg{0}, ind{0};
    const std::array<double, 1> val{1};
    ASSERT_EQ(CPXaddrows(env.get(), prob.get(), 0, 1, 1, rhs, sense, beg, ind, val), 0);
    ASSERT_EQ(CPXchgcoef(env.get(), prob.get(), 0, -2, c.range), 0);
    const Solution s = solve();
    EXPECT_EQ(s.lpstat, CPX_STAT_OPTIMAL);
    EXPECT_NEAR(s.x[0], c.want, kTol);
    EXPECT_NEAR(s.slack[0], 10 - c.want, kTol);
    // The rhs moves the whole range.
    const std::array<int, 1> row{0};
    const std::array<double, 1> rhs2{20};
    ASSERT_EQ(CPXchgrhs(env.get(), prob.get(), row, rhs2), 0);
    EXPECT_NEAR(solve().x[0], c.want + 10, kTol);
  }
}

// The same ranged row given in a full load through rngval.
TEST_F(CpxTest, FullLoadReadsRangesOfRangedRowsOnly) {
  Lp lp;
  lp.objsense = CPX_MIN;
  lp.obj = {1, 1};
  lp.lb = {-kInf, -kInf};
  lp.ub = {kInf, kInf};
  lp.rhs = {10, 5};
  lp.rng = {-2, -100};  // the second row is 'G': its range is not read
  lp.sense = "RG";
  lp.beg = {0, 1};
  lp.cnt = {1, 1};
  lp.ind = {0, 1};
  lp.val = {1, 1};
  ASSERT_EQ(load(lp), 0);
  const Solution s = solve();
  expect_values(s.x, {8, 5}, "x");
}

// The kept basis is the start of the next run: an unchanged problem needs
// no iteration, a cut needs few, and the answer equals a fresh load.
TEST_F(CpxTest, WarmStartAfterAddedRowMatchesFreshLoad) {
  ASSERT_EQ(load(wyndor()), 0);
  solve();
  EXPECT_GT(CPXgetitcnt(env.get(), prob.get()), 0);
  solve();
  EXPECT_EQ(CPXgetitcnt(env.get(), prob.get()), 0);

  // Cut: x + y <= 7.
  const std::array<double, 1> rhs{7};
  const std::array<char, 1> sense{'L'};
  const std::array<int, 1> beg{0};
  const std::array<int, 2> ind{0, 1};
  const std::array<double, 2> val{1, 1};
  ASSERT_EQ(CPXaddrows(env.get(), prob.get(), 0, 1, 2, rhs, sense, beg, ind, val), 0);
  const Solution warm = solve();
  const int warm_iterations = CPXgetitcnt(env.get(), prob.get());

  Lp cut = wyndor();
  cut.rhs.push_back(7);
  cut.sense += "L";
  cut.ind = {0, 2, 3, 1, 2, 3};
  cut.val = {1, 3, 1, 2, 2, 1};
  cut.cnt = {3, 3};
  cut.beg = {0, 3};
  ASSERT_EQ(CPXsetintparam(env.get(), CPX_PARAM_PREIND, CPX_OFF), 0);
  ASSERT_EQ(load(cut), 0);
  const Solution fresh = solve();
  EXPECT_LE(warm_iterations, CPXgetitcnt(env.get(), prob.get()));
  EXPECT_NEAR(warm.obj, fresh.obj, kTol);
  expect_values(warm.x, fresh.x, "x");
  expect_values(warm.pi, fresh.pi, "pi");
  expect_values(warm.dj, fresh.dj, "dj");
  expect_values(warm.slack, fresh.slack, "slack");
}

// Deleted rows: the marks come back as new positions (-1 for deleted), the
// rest keep their order, and the solve uses the rows kept.
TEST_F(CpxTest, DeleteRowsWritesNewPositionsBack) {
  ASSERT_EQ(load(wyndor()), 0);
  solve();
  std::array<int, 3> del{0, 1, 0};  // drop 2y <= 12
  ASSERT_EQ(CPXdelsetrows(env.get(), prob.get(), del), 0);
  EXPECT_EQ(del, (std::array<int, 3>{0, -1, 1}));
  ASSERT_EQ(CPXgetnumrows(env.get(), prob.get()), 2);
  const Solution s = solve();
  EXPECT_NEAR(s.obj, 45, kTol);  // x = 0, y = 9
  expect_values(s.slack, {4, 0}, "slack");

  std::array<int, 2> all{1, 1};
  ASSERT_EQ(CPXdelsetrows(env.get(), prob.get(), all), 0);
  EXPECT_EQ(all, (std::array<int, 2>{-1, -1}));
  EXPECT_EQ(CPXgetnumrows(env.get(), prob.get()), 0);
}

// Changes in place: bounds, objective and coefficients (a 0 removes one).
TEST_F(CpxTest, InPlaceChangesMatchTheChangedProblem) {
  ASSERT_EQ(load(wyndor()), 0);
  solve();
  const std::array<int, 2> cols{1, 0};
  const std::array<char, 2> lu{'U', 'L'};
  const std::array<double, 2> bd{5, 1};
  ASSERT_EQ(CPXchgbds(env.get(), prob.get(), cols, lu, bd), 0);  // y <= 5, x >= 1
  Solution s = solve();
  expect_values(s.x, {8.0 / 3.0, 5}, "x after bounds");

  const std::array<int, 1> oc{0};
  const std::array<double, 1> ov{0};
  ASSERT_EQ(CPXchgobj(env.get(), prob.get(), oc, ov), 0);  // max 5y
  s = solve();
  EXPECT_NEAR(s.obj, 25, kTol);

  // Remove 3x of r2 and put 1x into r1: r1 2y + x <= 12, r2 2y <= 18.
  const std::array<int, 2> rows{2, 1};
  const std::array<int, 2> cc{0, 0};
  const std::array<double, 2> vals{0, 1};
  ASSERT_EQ(CPXchgcoeflist(env.get(), prob.get(), rows, cc, vals), 0);
  const std::array<int, 2> both{0, 1};
  const std::array<char, 2> uu{'U', 'L'};
  const std::array<double, 2> free_bd{kInf, 0};
  ASSERT_EQ(CPXchgbds(env.get(), prob.get(), both, uu, free_bd), 0);  // x free above, y >= 0
  const std::array<double, 2> obj{1, 1};
  ASSERT_EQ(CPXchgobj(env.get(), prob.get(), both, obj), 0);  // max x + y
  s = solve();
  // r0 x <= 4, r1 x + 2y <= 12, r2 2y <= 18, y <= 5: x = 4, y = 4.
  expect_values(s.x, {4, 4}, "x after coefficients");
}

// Statuses: the presolve of a fresh load reports 1101; without presolve (or
// from a kept basis) the simplex reports infeasible or unbounded itself.
TEST_F(CpxTest, InfeasibleAndUnboundedStatuses) {
  // r0: x + y >= 5, r1: x + y <= 3.
  Lp infeasible;
  infeasible.obj = {1, 1};
  infeasible.lb = {0, 0};
  infeasible.ub = {kInf, kInf};
  infeasible.rhs = {5, 3};
  infeasible.sense = "GL";
  infeasible.beg = {0, 2};
  infeasible.cnt = {2, 2};
  infeasible.ind = {0, 1, 0, 1};
  infeasible.val = {1, 1, 1, 1};
  // min -x s.t. x - y >= 1.
  Lp unbounded;
  unbounded.obj = {-1, 0};
  unbounded.lb = {0, 0};
  unbounded.ub = {kInf, kInf};
  unbounded.rhs = {1};
  unbounded.sense = "G";
  unbounded.beg = {0, 1};
  unbounded.cnt = {1, 1};
  unbounded.ind = {0, 0};
  unbounded.val = {1, -1};

  for (const Lp* lp : {&infeasible, &unbounded}) {
    ASSERT_EQ(CPXsetintparam(env.get(), CPX_PARAM_PREIND, CPX_ON), 0);
    ASSERT_EQ(load(*lp), 0);
    EXPECT_EQ(CPXdualopt(env.get(), prob.get()), CPXERR_PRESLV_INForUNBD);
    int lpstat = 0;
    EXPECT_EQ(CPXsolution(env.get(), prob.get(), &lpstat, nullptr, {}, {}, {}, {}), kCpxErrNoSolution);
    ASSERT_EQ(CPXsetintparam(env.get(), CPX_PARAM_PREIND, CPX_OFF), 0);
    ASSERT_EQ(load(*lp), 0);
    ASSERT_EQ(CPXdualopt(env.get(), prob.get()), 0);
    ASSERT_EQ(CPXsolution(env.get(), prob.get(), &lpstat, nullptr, {}, {}, {}, {}), 0);
    EXPECT_EQ(lpstat, lp == &infeasible ? CPX_STAT_INFEASIBLE : CPX_STAT_UNBOUNDED);
  }

  // From a kept basis the presolve is not used, even when it is on.
  ASSERT_EQ(CPXsetintparam(env.get(), CPX_PARAM_PREIND, CPX_ON), 0);
  ASSERT_EQ(load(wyndor()), 0);
  solve();
  const std::array<int, 1> row{2};
  const std::array<double, 1> neg{-1};
  ASSERT_EQ(CPXchgrhs(env.get(), prob.get(), row, neg), 0);  // 3x + 2y <= -1
  EXPECT_EQ(solve().lpstat, CPX_STAT_INFEASIBLE);
}

// The basis read after a run starts a fresh load of the same problem at
// the optimum.
TEST_F(CpxTest, BasisRoundTrip) {
  ASSERT_EQ(load(wyndor()), 0);
  std::array<int, 2> cstat{};
  std::array<int, 3> rstat{};
  EXPECT_EQ(CPXgetbase(env.get(), prob.get(), cstat, rstat), kCpxErrNoBasis);
  solve();
  ASSERT_EQ(CPXgetbase(env.get(), prob.get(), cstat, rstat), 0);
  EXPECT_EQ(cstat, (std::array<int, 2>{CPX_BASIC, CPX_BASIC}));
  EXPECT_EQ(rstat[0], CPX_BASIC);

  ASSERT_EQ(load(wyndor()), 0);
  ASSERT_EQ(CPXcopybase(env.get(), prob.get(), cstat, rstat), 0);
  EXPECT_NEAR(solve().obj, 36, kTol);
  EXPECT_EQ(CPXgetitcnt(env.get(), prob.get()), 0);

  const std::array<int, 3> bad{0, 7, 0};
  EXPECT_EQ(CPXcopybase(env.get(), prob.get(), cstat, bad), kCpxErrBadBasis);
}

// The column of (A | -I) of variable q of wyndor() (q >= 0: column q, else
// the activity of row -1 - q), dense over the rows.
std::array<double, 3> wyndor_column(int q) {
  const std::array<std::array<double, 3>, 2> a = {{{1, 0, 3}, {0, 2, 2}}};
  if (q >= 0) return a[static_cast<std::size_t>(q)];
  std::array<double, 3> e{};
  e[static_cast<std::size_t>(-1 - q)] = -1.0;
  return e;
}

// The solves with the basis matrix, for the basis a run leaves (with its
// factorization) and for bases installed by hand (factorised on demand):
// for chosen basic values v, b = B v goes in and v comes back; for chosen
// duals y, c = B^T y goes in and y comes back, each by the variables the
// basis header names.
TEST_F(CpxTest, SolvesWithTheBasisMatrixFollowTheHeader) {
  struct Case {
    const char* name;
    bool solved;  // the basis of a run, else the one given here
    std::array<int, 2> cstat;
    std::array<int, 3> rstat;
    std::vector<int> basic;  // the basic variables, in any order
  };
  const std::vector<Case> cases = {
      {"the optimum of a run", true, {}, {}, {0, 1, -1}},
      {"the slack basis: B = -I", false, {CPX_AT_LOWER, CPX_AT_LOWER}, {CPX_BASIC, CPX_BASIC, CPX_BASIC}, {-1, -2, -3}},
      {"a column and two rows", false, {CPX_BASIC, CPX_AT_LOWER}, {CPX_AT_UPPER, CPX_BASIC, CPX_BASIC}, {0, -2, -3}},
  };
  const std::array<double, 5> value_of = {7.0, -2.0, 0.5, 3.0, -4.0};  // by q + 3
  const std::array<double, 3> dual = {1.5, -0.25, 2.0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(load(wyndor()), 0);
    if (c.solved) {
      solve();
    } else {
      ASSERT_EQ(CPXcopybase(env.get(), prob.get(), c.cstat, c.rstat), 0);
    }
    std::array<int, 3> head{};
    ASSERT_EQ(CPXgetbhead(env.get(), prob.get(), head), 0);
    std::vector<int> sorted(head.begin(), head.end());
    std::vector<int> want = c.basic;
    std::sort(sorted.begin(), sorted.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(sorted, want);
    std::array<double, 3> v{};
    for (std::size_t k = 0; k < 3; ++k) {
      const std::array<double, 3> col = wyndor_column(head[k]);
      for (std::size_t i = 0; i < 3; ++i) v[i] += col[i] * value_of[static_cast<std::size_t>(head[k] + 3)];
    }
    ASSERT_EQ(CPXftran(env.get(), prob.get(), v), 0);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(v[k], value_of[static_cast<std::size_t>(head[k] + 3)], kTol) << "position " << k;
    }
    std::array<double, 3> y{};
    for (std::size_t k = 0; k < 3; ++k) {
      const std::array<double, 3> col = wyndor_column(head[k]);
      for (std::size_t i = 0; i < 3; ++i) y[k] += col[i] * dual[i];
    }
    ASSERT_EQ(CPXbtran(env.get(), prob.get(), y), 0);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(y[i], dual[i], kTol) << "row " << i;
  }
  // A run's basis stays at hand through changes of bounds and costs, and
  // the solves give the new basic values from it.
  ASSERT_EQ(load(wyndor()), 0);
  solve();
  const std::array<int, 1> row{2};
  const std::array<double, 1> rhs{20};
  ASSERT_EQ(CPXchgrhs(env.get(), prob.get(), row, rhs), 0);
  std::array<int, 3> head{};
  ASSERT_EQ(CPXgetbhead(env.get(), prob.get(), head), 0);
  // Nonbasic: the activities of rows 1 and 2 at 12 and 20; B v_B = r_N.
  std::array<double, 3> v = {0.0, 12.0, 20.0};
  ASSERT_EQ(CPXftran(env.get(), prob.get(), v), 0);
  for (std::size_t k = 0; k < 3; ++k) {
    const double want = head[k] == 0 ? 8.0 / 3.0 : head[k] == 1 ? 6.0 : 8.0 / 3.0;  // x, y, activity of row 0
    EXPECT_NEAR(v[k], want, kTol) << "position " << k;
  }
}

// The solves with the basis matrix refuse what they cannot do, and never
// hand GLPK a basis it cannot factorise.
TEST_F(CpxTest, SolvesWithTheBasisMatrixRefuseWhatTheyCannotDo) {
  struct Case {
    const char* name;
    bool install;
    std::array<int, 2> cstat;
    std::array<int, 3> rstat;
    std::size_t size;
    int want;
  };
  const std::vector<Case> cases = {
      {"no basis yet", false, {}, {}, 3, kCpxErrNoBasis},
      {"a short array", true, {CPX_AT_LOWER, CPX_AT_LOWER}, {CPX_BASIC, CPX_BASIC, CPX_BASIC}, 2, kCpxErrBadArgument},
      {"a singular basis", true, {CPX_AT_LOWER, CPX_BASIC}, {CPX_AT_LOWER, CPX_BASIC, CPX_BASIC}, 3,
       kCpxErrSingularBasis},
      {"more basic variables than rows", true, {CPX_BASIC, CPX_BASIC}, {CPX_BASIC, CPX_BASIC, CPX_BASIC}, 3,
       kCpxErrSingularBasis},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(load(wyndor()), 0);
    if (c.install) {
      ASSERT_EQ(CPXcopybase(env.get(), prob.get(), c.cstat, c.rstat), 0);
    }
    std::vector<int> head(c.size, 0);
    std::vector<double> v(c.size, 1.0);
    EXPECT_EQ(CPXgetbhead(env.get(), prob.get(), head), c.want);
    EXPECT_EQ(CPXftran(env.get(), prob.get(), v), c.want);
    EXPECT_EQ(CPXbtran(env.get(), prob.get(), v), c.want);
    EXPECT_EQ(v, std::vector<double>(c.size, 1.0));
  }
  std::array<int, 3> head{};
  std::array<double, 3> v{};
  EXPECT_EQ(CPXgetbhead(nullptr, prob.get(), head), kCpxErrNoEnvironment);
  EXPECT_EQ(CPXftran(env.get(), nullptr, v), kCpxErrNoProblem);
  EXPECT_EQ(CPXbtran(nullptr, prob.get(), v), kCpxErrNoEnvironment);
}

// Bad arguments are refused and leave the problem as it was.
TEST_F(CpxTest, BadArgumentsAreRefusedWithoutChange) {
  ASSERT_EQ(load(wyndor()), 0);
  struct Case {
    const char* name;
    Lp lp;
    int want;
  };
  Lp bad_sense = wyndor();
  bad_sense.sense = "LXL";
  Lp bad_row = wyndor();
  bad_row.ind[1] = 3;
  Lp duplicate = wyndor();
  duplicate.ind[1] = 0;
  Lp short_lb = wyndor();
  short_lb.lb.pop_back();
  Lp past_end = wyndor();
  past_end.cnt[1] = 3;
  const Case cases[] = {{"sense", bad_sense, kCpxErrBadSense},
                        {"row index", bad_row, kCpxErrIndexRange},
                        {"duplicate", duplicate, kCpxErrDuplicateEntry},
                        {"short array", short_lb, kCpxErrBadArgument},
                        {"past end", past_end, kCpxErrBadArgument}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(load(c.lp), c.want);
    EXPECT_EQ(CPXgetnumrows(env.get(), prob.get()), 3);
  }
  solve();
  const std::array<double, 1> rhs{1};
  const std::array<char, 1> sense{'L'};
  const std::array<int, 1> beg{0};
  const std::array<int, 2> dup{1, 1};
  const std::array<double, 2> val{1, 1};
  EXPECT_EQ(CPXaddrows(env.get(), prob.get(), 0, 1, 2, rhs, sense, beg, dup, val), kCpxErrDuplicateEntry);
  const std::array<int, 2> far{1, 2};
  EXPECT_EQ(CPXaddrows(env.get(), prob.get(), 0, 1, 2, rhs, sense, beg, far, val), kCpxErrIndexRange);
  EXPECT_EQ(CPXchgcoef(env.get(), prob.get(), 3, 0, 1.0), kCpxErrIndexRange);
  const std::array<int, 1> col{2};
  const std::array<char, 1> lu{'X'};
  EXPECT_EQ(CPXchgbds(env.get(), prob.get(), col, lu, rhs), kCpxErrIndexRange);
  EXPECT_EQ(CPXgetnumrows(env.get(), prob.get()), 3);
  EXPECT_EQ(CPXsetintparam(env.get(), 1, 1), kCpxErrBadParameter);
  EXPECT_EQ(CPXdualopt(nullptr, prob.get()), kCpxErrNoEnvironment);
  EXPECT_EQ(CPXdualopt(env.get(), nullptr), kCpxErrNoProblem);
}

TEST_F(CpxTest, ErrorStringsForOwnCodesOnly) {
  std::array<char, kCpxMessageBufSize> buf{};
  EXPECT_NE(CPXgeterrorstring(env.get(), CPXERR_PRESLV_INForUNBD, buf), nullptr);
  EXPECT_NE(CPXgeterrorstring(env.get(), kCpxErrFileIo, buf), nullptr);
  EXPECT_STREQ(buf.data(), "File could not be written.");
  std::array<char, 5> small{};
  EXPECT_STREQ(CPXgeterrorstring(env.get(), kCpxErrFileIo, small), "File");
  EXPECT_EQ(CPXgeterrorstring(env.get(), CPX_STAT_UNBOUNDED, buf), nullptr);
}

TEST_F(CpxTest, WritesProblemSolutionAndLog) {
  test::TempDir dir;
  CpxFileHandle log = CPXfopen(dir.file("solver.log"), "w");
  ASSERT_TRUE(log);
  ASSERT_EQ(CPXsetlogfile(env.get(), log.get()), 0);
  ASSERT_EQ(load(wyndor()), 0);
  ASSERT_EQ(CPXlpwrite(env.get(), prob.get(), dir.file("p.lp")), 0);
  solve();
  ASSERT_EQ(CPXwriteprob(env.get(), prob.get(), dir.file("p.mps")), 0);
  ASSERT_EQ(CPXwritesol(env.get(), prob.get(), dir.file("p.txt")), 0);
  ASSERT_EQ(CPXsetlogfile(env.get(), nullptr), 0);
  ASSERT_EQ(CPXfclose(log), 0);

  const std::string lp_text = test::read_file(dir.path() / "p.lp");
  EXPECT_NE(lp_text.find("Maximize"), std::string::npos);
  EXPECT_NE(lp_text.find("Subject To"), std::string::npos);
  EXPECT_NE(test::read_file(dir.path() / "p.mps").find("ROWS"), std::string::npos);
  EXPECT_NE(test::read_file(dir.path() / "p.txt").find("OPTIMAL"), std::string::npos);
  const std::string log_text = test::read_file(dir.path() / "solver.log");
  EXPECT_NE(log_text.find("Dual simplex: 3 rows, 2 columns"), std::string::npos);

  EXPECT_EQ(CPXlpwrite(env.get(), prob.get(), dir.file("missing/p.lp")), kCpxErrFileIo);
  EXPECT_FALSE(CPXfopen(dir.file("missing/log"), "w"));
}

// The files the library writes never go through a link at their name: the
// log (written anew or appended to) and the problem files are the folder's
// own, and the file the link gives keeps its bytes.
TEST_F(CpxTest, FilesAreNeverWrittenThroughALinkAtTheirName) {
  test::TempDir dir;
  test::write_file(dir.path() / "victim", "a file elsewhere\n");
  for (const char* n : {"w.log", "a.log", "p.lp", "p.mps"})
    std::filesystem::create_symlink(dir.path() / "victim", dir.path() / n);
  ASSERT_EQ(load(wyndor()), 0);
  CpxFileHandle w = CPXfopen(dir.file("w.log"), "w");
  ASSERT_TRUE(w);
  ASSERT_EQ(CPXfclose(w), 0);
  EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "w.log"));
  // Appending to a link is refused rather than written through.
  EXPECT_FALSE(CPXfopen(dir.file("a.log"), "a"));
  EXPECT_EQ(CPXlpwrite(env.get(), prob.get(), dir.file("p.lp")), 0);
  EXPECT_EQ(CPXwriteprob(env.get(), prob.get(), dir.file("p.mps")), 0);
  for (const char* n : {"p.lp", "p.mps"}) EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / n)) << n;
  EXPECT_EQ(test::read_file(dir.path() / "victim"), "a file elsewhere\n");
}

// Closing a log file that an environment still logs to leaves that
// environment without a log: later runs write nowhere instead of into a
// freed file.
TEST_F(CpxTest, ClosingAnAttachedLogDetachesIt) {
  test::TempDir dir;
  CpxFileHandle log = CPXfopen(dir.file("solver.log"), "w");
  ASSERT_TRUE(log);
  ASSERT_EQ(CPXsetlogfile(env.get(), log.get()), 0);
  ASSERT_EQ(load(wyndor()), 0);
  solve();
  ASSERT_EQ(CPXfclose(log), 0);
  ASSERT_EQ(CPXchgobj(env.get(), prob.get(), std::array<int, 1>{0}, std::array<double, 1>{4.0}), 0);
  const Solution s = solve();
  EXPECT_EQ(s.lpstat, CPX_STAT_OPTIMAL);
  EXPECT_NEAR(s.obj, 38.0, kTol);  // 4x + 5y at x = 2, y = 6
  const std::string text = test::read_file(dir.path() / "solver.log");
  EXPECT_NE(text.find("Dual simplex: 3 rows, 2 columns"), std::string::npos);
  EXPECT_EQ(text.find("Dual simplex", text.find("Dual simplex") + 1), std::string::npos) << text;
}

// A close or free empties its handle, and a second one on the same handle is
// refused instead of freeing the object twice.
TEST(CpxHandles, CloseEmptiesTheHandleAndASecondCloseIsRefused) {
  int status = -1;
  CpxEnvHandle env = CPXopenCPLEX(status);
  ASSERT_TRUE(env);
  CpxProbHandle prob = CPXcreateprob(env.get(), status, "P");
  ASSERT_TRUE(prob);
  EXPECT_EQ(CPXfreeprob(env.get(), prob), 0);
  EXPECT_FALSE(prob);
  EXPECT_EQ(CPXfreeprob(env.get(), prob), kCpxErrNoProblem);

  test::TempDir dir;
  CpxFileHandle log = CPXfopen(dir.file("a.log"), "a");
  ASSERT_TRUE(log);
  EXPECT_EQ(CPXfclose(log), 0);
  EXPECT_FALSE(log);
  EXPECT_EQ(CPXfclose(log), kCpxErrBadArgument);

  EXPECT_EQ(CPXcloseCPLEX(env), 0);
  EXPECT_FALSE(env);
  EXPECT_EQ(CPXcloseCPLEX(env), kCpxErrNoEnvironment);
}

}  // namespace
}  // namespace vardolin
