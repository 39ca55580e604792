// Tests of the CPLEX LP layer through the solver bridge: the shared table
// of incremental edits, the library's sign conventions, slots, open and
// close, statuses, dumps, the basis, the interrupt handler and the mended
// failure paths.
#include "lp/cplex/cplex_layer.hpp"

#include <ClpSimplex.hpp>
#include <CoinPackedMatrix.hpp>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <fcntl.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "lp/bridge/bridge.hpp"
#include "lp/cases/incremental_cases.hpp"
#include "platform/cplex/cpx_library.hpp"
#include "support/stdout_capture.hpp"
#include "support/temp_dir.hpp"

namespace vardolin {
namespace {

namespace fs = std::filesystem;
using test::lpcases::load_record;
using test::lpcases::Problem;
using test::lpcases::Row;

constexpr double kTol = 1e-7;

class CplexLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_cplex_layer();
    reset_solver_bridge();
    ASSERT_EQ(AAPNE_LPLOSER(""), 0);
  }
  void TearDown() override {
    LUKK_LPLOSER();
    reset_cplex_layer();
    reset_solver_bridge();
  }
};

// min x1 + 2 x2, x in [0, 10]: r1 x1 + x2 >= 4, r2 x1 <= 3, r3 x2 <= 9.
// Optimum x = (3, 1), objective 5, d objective / d rhs = (2, -1, 0).
Problem two_columns() {
  Problem p;
  p.lower = {0, 0};
  p.upper = {10, 10};
  p.obj = {1, 2};
  p.rows = {{{1, 2}, {1, 1}, 4, kRowGreater}, {{1}, {1}, 3, kRowLess}, {{2}, {1}, 9, kRowLess}};
  return p;
}

// One column x in [-100, 100] and one row x (type, rhs 5, range 2).
Problem one_row(int type, double obj) {
  Problem p;
  p.lower = {-100};
  p.upper = {100};
  p.obj = {obj};
  p.rows = {{{1}, {1}, 5, type, 2}};
  return p;
}

int solve(LPModell& lp) { return LOS_LP(lp); }

// The edits of the COIN-OR layer's table give the same objective, primal
// values and duals as a fresh load. Row results are slacks here, so they
// are checked separately below.
TEST_F(CplexLayerTest, SharedIncrementalCasesMatchFreshLoads) {
  for (const auto& c : test::lpcases::incremental_cases()) {
    test::lpcases::run_incremental_case(c, solve, 1, 2, /*compare_activity=*/false);
  }
}

// The record's problem solved directly by Clp, the engine of the other
// build: objective, column values, row duals and row activities.
struct Reference {
  double obj = 0;
  std::vector<double> x, dual, activity;
};
Reference solve_with_clp(const LPModell& lp) {
  CoinPackedMatrix m(false, 0, 0);
  m.setDimensions(0, lp.ncol);
  std::vector<double> lower, upper;
  for (int i = 1; i <= lp.nrow; ++i) {
    std::vector<int> cols;
    std::vector<double> vals;
    for (int q = lp.row_start(i); q < lp.row_start(i + 1); ++q) {
      cols.push_back(lp.nz_col(q) - 1);
      vals.push_back(lp.nz_value(q));
    }
    m.appendRow(static_cast<int>(cols.size()), cols.data(), vals.data());
    const double b = lp.rhs(i);
    const double g = lp.row_range(i);
    switch (lp.row_type(i)) {
      case kRowGreater:
        lower.push_back(b), upper.push_back(COIN_DBL_MAX);
        break;
      case kRowEqual:
        lower.push_back(b), upper.push_back(b);
        break;
      case kRowLess:
        lower.push_back(-COIN_DBL_MAX), upper.push_back(b);
        break;
      default:
        lower.push_back(g > 0 ? b : b + g), upper.push_back(g > 0 ? b + g : b);
    }
  }
  ClpSimplex clp;
  clp.setLogLevel(0);
  clp.loadProblem(m, lp.col_lower.data(), lp.col_upper.data(), lp.obj.data(), lower.data(), upper.data());
  clp.dual();
  EXPECT_TRUE(clp.isProvenOptimal());
  Reference r;
  r.obj = clp.objectiveValue();
  r.x.assign(clp.primalColumnSolution(), clp.primalColumnSolution() + lp.ncol);
  r.dual.assign(clp.dualRowSolution(), clp.dualRowSolution() + lp.nrow);
  r.activity.assign(clp.primalRowSolution(), clp.primalRowSolution() + lp.nrow);
  return r;
}

// The shared edit sequences end in the same answer as Clp gives for the
// final problem: objective, primal values, duals of the same meaning, and
// slacks equal to rhs minus Clp's row activities.
TEST_F(CplexLayerTest, SharedCasesAgreeWithClp) {
  for (const auto& c : test::lpcases::incremental_cases()) {
    SCOPED_TRACE(c.name);
    LPModell lp;
    load_record(lp, c.base, 1);
    ASSERT_EQ(solve(lp), 0);
    std::vector<int> rowmap;
    for (int i = 1; i <= lp.nrow; ++i) rowmap.push_back(i);
    for (const auto& edits : c.steps) {
      for (const auto& e : edits) test::lpcases::apply(lp, e, rowmap);
      ASSERT_EQ(solve(lp), 0);
    }
    const Reference ref = solve_with_clp(lp);
    EXPECT_NEAR(lp.obj_value, ref.obj, kTol);
    for (int j = 1; j <= lp.ncol; ++j) EXPECT_NEAR(lp.x(j), ref.x[static_cast<std::size_t>(j - 1)], kTol) << j;
    for (int i = 1; i <= lp.nrow; ++i) {
      const auto ui = static_cast<std::size_t>(i - 1);
      EXPECT_NEAR(lp.row_dual(i), ref.dual[ui], kTol) << "row " << i;
      EXPECT_NEAR(lp.row_activity(i), lp.rhs(i) - ref.activity[ui], kTol) << "row " << i;
    }
  }
}

// The model's own cycle on one kept problem: cuts added, slack rows marked
// by their slacks (item 18) and deleted, right-hand sides, bounds, costs
// and coefficients changed. Every row keeps the point x = 2 feasible. After
// each solve the objective equals a fresh load's and every slack equals
// rhs - a.x of the record's row, so rows never get out of step.
TEST_F(CplexLayerTest, ModelCycleOfEditsMatchesFreshLoads) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  constexpr int ncol = 10;
  auto random_row = [&](int type) {
    Row r;
    double at_two = 0;
    for (int j = 1; j <= ncol; ++j) {
      if (u(rng) < 0.35 || j == 1 + static_cast<int>(u(rng) * ncol)) {
        r.cols.push_back(j);
        r.values.push_back(0.1 + u(rng));
        at_two += 2 * r.values.back();
      }
    }
    r.type = type;
    r.rhs = type == kRowGreater ? at_two - 3 * u(rng) : at_two + 3 * u(rng);
    return r;
  };
  Problem p;
  for (int j = 0; j < ncol; ++j) {
    p.lower.push_back(0);
    p.upper.push_back(4 + 6 * u(rng));
    p.obj.push_back(u(rng) - 0.3);
  }
  for (int k = 0; k < 5; ++k) p.rows.push_back(random_row(k % 2 == 0 ? kRowGreater : kRowLess));
  LPModell lp;
  load_record(lp, p, 1);
  ASSERT_EQ(solve(lp), 0);
  std::vector<int> rowmap(static_cast<std::size_t>(lp.nrow));
  int deleted = 0;
  for (int step = 1; step <= 80; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const double pick = u(rng);
    if (pick < 0.4) {
      // As the stage solve does: slack rows of the last solution go, then
      // the new cuts come.
      if (u(rng) < 0.5) {
        rowmap.resize(static_cast<std::size_t>(lp.nrow));
        MERK_SLAKKE_RADER(lp, rowmap, 0.5);
        deleted += lp.ndelete;
        testing::internal::CaptureStdout();  // FJERN_RADER's own lines
        FJERN_RADER(lp, rowmap);
        (void)testing::internal::GetCapturedStdout();
      }
      for (int k = 0; k < 1 + static_cast<int>(3 * u(rng)); ++k) {
        const Row r = random_row(u(rng) < 0.5 ? kRowGreater : kRowLess);
        LEGG_TIL_RAD(lp, r.cols, r.values, r.rhs, r.range, r.type, 1);
      }
    } else if (pick < 0.55) {
      const int i = 1 + static_cast<int>(u(rng) * lp.nrow) % lp.nrow;
      lp.rhs(i) += lp.row_type(i) == kRowGreater ? -u(rng) : u(rng);
      lp.rows_changed = true;
    } else if (pick < 0.7) {
      const int j = 1 + static_cast<int>(u(rng) * ncol) % ncol;
      lp.col_upper(j) = 2 + 8 * u(rng);
      lp.col_lower(j) = 2 * u(rng);
      lp.upper_changed = true;
      lp.lower_changed = true;
    } else if (pick < 0.85) {
      lp.obj(1 + static_cast<int>(u(rng) * ncol) % ncol) = u(rng) - 0.3;
      lp.obj_changed = true;
    } else {
      // A coefficient whose row still holds x = 2: shift the rhs with it.
      const int q = 1 + static_cast<int>(u(rng) * lp.nz) % lp.nz;
      const double next = 0.1 + u(rng);
      lp.rhs(lp.nz_row(q)) += 2 * (next - lp.nz_value(q));
      lp.nz_value(q) = next;
      lp.changed_list(++lp.nchanged) = q;
      lp.rows_changed = true;
    }
    ASSERT_EQ(solve(lp), 0);
    ASSERT_EQ(cplex_loaded_shape(1).rows, lp.nrow);
    LPModell fresh;
    test::lpcases::copy_problem(lp, fresh, 2);
    ASSERT_EQ(solve(fresh), 0);
    EXPECT_NEAR(lp.obj_value, fresh.obj_value, 1e-7 * (1 + std::abs(fresh.obj_value)));
    for (int i = 1; i <= lp.nrow; ++i) {
      double ax = 0;
      for (int q = lp.row_start(i); q < lp.row_start(i + 1); ++q) ax += lp.nz_value(q) * lp.x(lp.nz_col(q));
      EXPECT_NEAR(lp.row_activity(i), lp.rhs(i) - ax, 1e-7) << "row " << i;
    }
  }
  EXPECT_GT(deleted, 10);
  EXPECT_EQ(cplex_layer_state().full_loads_without_basis, 1 + 80);  // one per fresh load
}

// Duals are d objective / d rhs and item 18 holds rhs - activity, for
// minimise and (CPLEX layer only) maximise.
TEST_F(CplexLayerTest, SlacksAndDualsFollowTheLibraryConventions) {
  for (const bool maximise : {false, true}) {
    SCOPED_TRACE(maximise);
    Problem p = two_columns();
    if (maximise) p.obj = {-1, -2};
    LPModell lp;
    load_record(lp, p, 1);
    lp.maximise = maximise;
    ASSERT_EQ(solve(lp), 0);
    const double s = maximise ? -1 : 1;
    EXPECT_NEAR(lp.obj_value, 5 * s, kTol);
    EXPECT_NEAR(lp.x(1), 3, kTol);
    EXPECT_NEAR(lp.x(2), 1, kTol);
    const double duals[] = {2 * s, -1 * s, 0};
    const double slacks[] = {0, 0, 8};
    for (int i = 1; i <= 3; ++i) {
      EXPECT_NEAR(lp.row_dual(i), duals[i - 1], kTol) << i;
      EXPECT_NEAR(lp.row_activity(i), slacks[i - 1], kTol) << i;
    }
    EXPECT_NEAR(lp.reduced_cost(1), 0, kTol);
    EXPECT_NEAR(lp.reduced_cost(2), 0, kTol);
  }
}

TEST_F(CplexLayerTest, RowTypesGiveTheirSensesAndABadTypeGivesStatus4) {
  struct Case {
    int type;
    double min_x, max_x;
  };
  const Case cases[] = {{1, 5, 100}, {2, 5, 5}, {3, -100, 5}, {4, 5, 7}};
  int index = 0;
  for (const Case& c : cases) {
    for (const double obj : {1.0, -1.0}) {
      SCOPED_TRACE(c.type);
      LPModell lp;
      load_record(lp, one_row(c.type, obj), ++index);
      ASSERT_EQ(solve(lp), 0);
      EXPECT_NEAR(lp.x(1), obj > 0 ? c.min_x : c.max_x, kTol);
    }
  }
  LPModell lp;
  load_record(lp, one_row(5, 1), 20);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(solve(lp), 4);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Ugyldig restriksjonstype 5\n"), std::string::npos);
  EXPECT_EQ(cplex_loaded_shape(20).rows, -1);
  lp.row_type(1) = 1;
  ASSERT_EQ(solve(lp), 0);
  EXPECT_NEAR(lp.x(1), 5, kTol);
}

// Five columns, non-zeros in columns 1 (p = 2) and 4 (q = 3) only.
TEST(CplexColumnMajor, EmptyColumnsGetCountZero) {
  const std::vector<double> values = {11, 14, 21, 24, 34};
  const std::vector<int> rows = {1, 1, 2, 2, 3};
  const std::vector<int> cols = {1, 4, 1, 4, 4};
  ColumnMajor m;
  ASSERT_TRUE(cplex_column_major(values, rows, cols, 5, m));
  EXPECT_EQ(std::vector<int>(m.starts.begin(), m.starts.begin() + 5), (std::vector<int>{0, 2, 2, 2, 5}));
  EXPECT_EQ(std::vector<int>(m.counts.begin(), m.counts.begin() + 5), (std::vector<int>{2, 0, 0, 3, 0}));
  EXPECT_EQ(std::vector<double>(m.values.begin(), m.values.begin() + 5), (std::vector<double>{11, 21, 14, 24, 34}));
  EXPECT_EQ(std::vector<int>(m.rows.begin(), m.rows.begin() + 5), (std::vector<int>{0, 1, 0, 1, 2}));
  // Row 2 twice in column 4: one coefficient 24 + 30.
  const std::vector<double> dv = {11, 24, 30, 14};
  const std::vector<int> dr = {1, 2, 2, 1};
  const std::vector<int> dc = {1, 4, 4, 4};
  ASSERT_TRUE(cplex_column_major(dv, dr, dc, 5, m));
  EXPECT_EQ(std::vector<int>(m.counts.begin(), m.counts.begin() + 5), (std::vector<int>{1, 0, 0, 2, 0}));
  EXPECT_EQ(std::vector<double>(m.values.begin(), m.values.begin() + 3), (std::vector<double>{11, 14, 54}));
  const std::vector<int> outside = {1, 6, 1, 4, 4};
  EXPECT_FALSE(cplex_column_major(values, rows, outside, 5, m));
}

// A column given twice in one row counts once with the sum, in a full load
// and in an added row alike.
TEST_F(CplexLayerTest, ColumnTwiceInARowIsSummed) {
  Problem p;
  p.lower = {0, 0};
  p.upper = {100, 100};
  p.obj = {1, 1};
  p.rows = {{{1, 1}, {1, 2}, 6, kRowGreater}};  // 3 x1 >= 6
  LPModell lp;
  load_record(lp, p, 1);
  ASSERT_EQ(solve(lp), 0);
  EXPECT_NEAR(lp.x(1), 2, kTol);
  const std::vector<int> cols = {2, 1, 2};
  const std::vector<double> vals = {1, 0.5, 1};
  LEGG_TIL_RAD(lp, cols, vals, 8, 0, kRowGreater);  // 0.5 x1 + 2 x2 >= 8
  ASSERT_EQ(solve(lp), 0);
  EXPECT_NEAR(lp.obj_value, 5.5, kTol);  // x = (2, 3.5)
  EXPECT_NEAR(lp.x(2), 3.5, kTol);
}

TEST_F(CplexLayerTest, AddedRangedRowWithNegativeRange) {
  Problem p;
  p.lower = {0};
  p.upper = {20};
  p.obj = {1};
  p.rows = {{{1}, {1}, 0, kRowGreater}};
  LPModell lp;
  load_record(lp, p, 1);
  ASSERT_EQ(solve(lp), 0);
  const std::vector<int> cols = {1};
  const std::vector<double> vals = {1};
  LEGG_TIL_RAD(lp, cols, vals, 10, -2, kRowRanged);
  ASSERT_EQ(solve(lp), 0);
  EXPECT_NEAR(lp.x(1), 8, kTol);
  lp.obj(1) = -1;
  lp.obj_changed = true;
  ASSERT_EQ(solve(lp), 0);
  EXPECT_NEAR(lp.x(1), 10, kTol);
  EXPECT_EQ(cplex_layer_state().full_loads_without_basis, 1);
}

TEST_F(CplexLayerTest, OnlyObjectiveChangedIsAppliedInPlaceAndCleared) {
  LPModell lp;
  load_record(lp, two_columns(), 1);
  ASSERT_EQ(solve(lp), 0);
  lp.obj(2) = 0.5;  // x2 now cheaper than x1
  lp.obj_changed = true;
  ASSERT_EQ(solve(lp), 0);
  EXPECT_NEAR(lp.obj_value, 2, kTol);  // x = (0, 4)
  EXPECT_FALSE(lp.rebuild || lp.rows_changed || lp.obj_changed || lp.upper_changed || lp.lower_changed || lp.dump);
  EXPECT_EQ(lp.new_rows + lp.new_cols + lp.nchanged + lp.ndelete, 0);
  EXPECT_EQ(cplex_layer_state().full_loads_without_basis, 1);
}

TEST_F(CplexLayerTest, ProblemIndicesKeepTheirOwnProblems) {
  LPModell a, b;
  load_record(a, two_columns(), 1);
  load_record(b, one_row(1, 1), 2);
  ASSERT_EQ(solve(a), 0);
  ASSERT_EQ(solve(b), 0);
  b.rhs(1) = 7;
  b.rows_changed = true;
  ASSERT_EQ(solve(b), 0);
  EXPECT_NEAR(b.x(1), 7, kTol);
  ASSERT_EQ(solve(a), 0);
  EXPECT_NEAR(a.obj_value, 5, kTol);
  EXPECT_EQ(a.iterations, 0);  // index 1 untouched: its basis is still optimal
  EXPECT_EQ(cplex_layer_state().full_loads_without_basis, 2);
}

TEST_F(CplexLayerTest, SlotTableGrowsToTwiceTheIndex) {
  struct Step {
    int index;
    int capacity;
    std::vector<int> loaded;
  };
  const Step steps[] = {{5, 10, {5}}, {3, 10, {3, 5}}, {11, 22, {3, 5, 11}}};
  for (const Step& s : steps) {
    LPModell lp;
    load_record(lp, one_row(1, 1), s.index);
    ASSERT_EQ(solve(lp), 0);
    const CplexLayerState st = cplex_layer_state();
    EXPECT_EQ(st.slot_capacity, s.capacity) << s.index;
    EXPECT_EQ(st.loaded_slots, s.loaded) << s.index;
  }
}

// Reopening frees every problem; the next solve of each index loads it in
// full even without a reload request.
TEST_F(CplexLayerTest, ReopenFreesEveryProblem) {
  LPModell a, b;
  load_record(a, two_columns(), 1);
  load_record(b, one_row(3, -1), 2);
  ASSERT_EQ(solve(a), 0);
  ASSERT_EQ(solve(b), 0);
  ASSERT_EQ(lp_solver_open(""), 0);
  CplexLayerState st = cplex_layer_state();
  EXPECT_TRUE(st.environment_open);
  EXPECT_TRUE(st.loaded_slots.empty());
  EXPECT_EQ(st.slot_capacity, 2);
  ASSERT_FALSE(a.rebuild);
  ASSERT_EQ(solve(a), 0);
  ASSERT_EQ(solve(b), 0);
  EXPECT_NEAR(a.obj_value, 5, kTol);
  EXPECT_NEAR(b.x(1), 5, kTol);
  EXPECT_EQ(cplex_layer_state().full_loads_without_basis, 4);
}

TEST_F(CplexLayerTest, SolveAfterCloseReportsNotOpen) {
  LPModell lp;
  load_record(lp, two_columns(), 1);
  ASSERT_EQ(solve(lp), 0);
  LUKK_LPLOSER();
  lp_solver_close();  // a second close finds no environment and does nothing
  EXPECT_FALSE(cplex_layer_state().environment_open);
  EXPECT_TRUE(cplex_layer_state().loaded_slots.empty());
  lp.rebuild = true;
  EXPECT_EQ(test::stdout_of([&] { EXPECT_EQ(solve(lp), kLpNotOpen); }), "CPLEX LP solver er ikkje aapna!\n");
  ASSERT_EQ(AAPNE_LPLOSER(""), 0);
  EXPECT_EQ(solve(lp), 0);
}

TEST(CplexNames, LogFileNameIsCutAndEndsAtABlank) {
  const std::string long_name(150, 'a');
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {{"", ""},
                        {"solver.log", "solver.log"},
                        {"solver.log   ", "solver.log"},
                        {"my log.txt", "my"},
                        {" lead", ""},
                        {long_name, long_name.substr(0, 100)},
                        {std::string(99, 'b') + " c", std::string(99, 'b')}};
  for (const Case& c : cases) EXPECT_EQ(cplex_log_file_name(c.in), c.out) << c.in;
}

// Dump names follow the COIN-OR LP layer's rule and carry the process
// number, so the processes of a parallel run never overwrite each other's
// dumps; more than six name numbers fall back to the counter, as there.
TEST(CplexNames, DumpFileNames) {
  struct Case {
    std::vector<int> numbers;
    int counter;
    int process;
    std::string name;
  };
  const Case cases[] = {{{}, 7, 0, "tind_rel_mode_007_p000.lp"},
                        {{}, 1234, 0, "tind_rel_mode_1234_p000.lp"},
                        {{5}, 1, 2, "lpfil_005_p002.lp"},
                        {{12, 4, 101}, 1, 0, "lpfil_012_004_101_p000.lp"},
                        {{1, 2, 3, 4, 5, 6}, 1, 11, "lpfil_001_002_003_004_005_006_p011.lp"},
                        {{1, 2, 3, 4, 5, 6, 7}, 3, 0, "tind_rel_mode_003_p000.lp"}};
  for (const Case& c : cases) EXPECT_EQ(cplex_dump_file_name(c.numbers, c.counter, c.process), c.name);
  EXPECT_EQ(cplex_error_model_file(4), "kolvir_last_model1_p004.lp");
  EXPECT_EQ(cplex_error_solution_file(4), "kolvir_last_mode1_p004.txt");
}

TEST_F(CplexLayerTest, LogFileOpenedUnderTheCutName) {
  test::TempDir dir(true);
  ASSERT_EQ(lp_solver_open("solver.log and the rest"), 0);
  LPModell lp;
  load_record(lp, two_columns(), 1);
  ASSERT_EQ(solve(lp), 0);
  EXPECT_TRUE(cplex_layer_state().log_file_open);
  EXPECT_NE(test::read_file(dir.path() / "solver.log").find("Dual simplex"), std::string::npos);

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(lp_solver_open("missing/solver.log"), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Warning : Opening of logfile failed \n");
  EXPECT_TRUE(cplex_layer_state().environment_open);
}

// Dumps are written before the solve and named after the dump counter when
// there are no name numbers.
TEST_F(CplexLayerTest, DumpsAreNamedByNumbersOrCounter) {
  test::TempDir dir(true);
  LPModell lp;
  load_record(lp, two_columns(), 1);
  SETT_FILNAVNDEL(lp, 1, 12);
  SETT_FILNAVNDEL(lp, 2, 4);
  SETT_FILNAVNDEL(lp, 3, 101);
  const int parts[] = {0, 0, 3, 0};
  for (const int n : parts) {
    lp.nname_parts = n;
    lp.dump = true;
    ASSERT_EQ(solve(lp), 0);
    EXPECT_FALSE(lp.dump);
  }
  for (const char* name : {"tind_rel_mode_001_p000.lp", "tind_rel_mode_002_p000.lp", "lpfil_012_004_101_p000.lp",
                           "tind_rel_mode_004_p000.lp"}) {
    EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
  }
  EXPECT_NE(test::read_file(dir.path() / "tind_rel_mode_001_p000.lp").find("Subject To"), std::string::npos);
  EXPECT_EQ(cplex_layer_state().dump_counter, 4);
}

TEST_F(CplexLayerTest, FailedDumpReturnsTheLibraryCodeWithoutSolving) {
  test::TempDir dir(true);
  fs::create_directory(dir.path() / "gone");
  fs::current_path(dir.path() / "gone");
  fs::remove(dir.path() / "gone");
  LPModell lp;
  load_record(lp, two_columns(), 1);
  lp.dump = true;
  lp.obj_value = -1;
  const int status = solve(lp);
  fs::current_path(dir.path());
  EXPECT_EQ(status, kCpxErrFileIo);
  EXPECT_EQ(lp.obj_value, -1);
  EXPECT_EQ(lp.iterations, 0);
  EXPECT_TRUE(lp.dump);
  EXPECT_EQ(solve(lp), 0);  // the next attempt dumps and solves
}

// The shared status fixtures. On a fresh load the presolve finds them
// (status 3 and its message); from a kept basis the simplex does: status 1
// without files, or "Problem unbounded", status 2 and both error dumps.
// The requests stay, so the bridge asks for a reload next time.
TEST_F(CplexLayerTest, InfeasibleAndUnboundedOutcomes) {
  struct Case {
    const char* name;
    bool kept_basis;
    bool unbounded;
    int status;
  };
  const Case cases[] = {{"infeasible, fresh load", false, false, kLpDualFailed1101},
                        {"unbounded, fresh load", false, true, kLpDualFailed1101},
                        {"infeasible, kept basis", true, false, kLpInfeasible},
                        {"unbounded, kept basis", true, true, kLpUnbounded}};
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir(true);
    LPModell lp;
    Problem p = c.unbounded ? test::lpcases::unbounded_problem() : test::lpcases::infeasible_problem();
    if (c.kept_basis) {
      // Solve a sound problem first, then make it unsound in place.
      Problem sound = p;
      if (c.unbounded) {
        sound.upper = {10, 10};
      } else {
        sound.rows.pop_back();
      }
      load_record(lp, sound, ++index);
      ASSERT_EQ(solve(lp), 0);
      if (c.unbounded) {
        lp.col_upper(1) = p.upper[0];
        lp.col_upper(2) = p.upper[1];
        lp.upper_changed = true;
      } else {
        const Row& r = p.rows.back();
        LEGG_TIL_RAD(lp, r.cols, r.values, r.rhs, r.range, r.type, 1);
      }
    } else {
      load_record(lp, p, ++index);
    }
    lp.rows_changed = true;
    std::string err;
    const std::string out = test::stdout_of([&] {
      ::testing::internal::CaptureStderr();
      EXPECT_EQ(solve(lp), c.status);
      err = ::testing::internal::GetCapturedStderr();
    });
    EXPECT_EQ(err.find("CPLEX presolver did not like the Lp") != std::string::npos, !c.kept_basis) << err;
    EXPECT_EQ(out.find("Problem unbounded\n") != std::string::npos, c.status == kLpUnbounded) << out;
    EXPECT_EQ(fs::exists(dir.path() / cplex_error_model_file(0)), c.status == kLpUnbounded);
    EXPECT_EQ(fs::exists(dir.path() / cplex_error_solution_file(0)), c.status == kLpUnbounded);
    EXPECT_TRUE(lp.rows_changed && lp.rebuild);
  }
}

// A failed update leaves the problem half changed while the requests still
// ask for every change: the next solve loads in full instead of adding the
// same rows again.
TEST_F(CplexLayerTest, FailedUpdateNeverAddsRowsTwice) {
  LPModell lp;
  load_record(lp, two_columns(), 1);
  ASSERT_EQ(solve(lp), 0);
  const std::vector<int> cols = {1, 2};
  const std::vector<double> vals = {1, 1};
  LEGG_TIL_RAD(lp, cols, vals, 2, 0, kRowLess);  // infeasible with x1 + x2 >= 4
  EXPECT_EQ(solve(lp), kLpInfeasible);
  EXPECT_EQ(lp.new_rows, 1);
  lp.rhs(4) = 6;
  lp.rows_changed = true;
  ASSERT_EQ(solve(lp), 0);
  EXPECT_EQ(cplex_loaded_shape(1).rows, 4);
  EXPECT_NEAR(lp.obj_value, 5, kTol);

  // A failure after the rows were added (a changed coefficient outside the
  // problem) does the same.
  const std::vector<int> col2 = {2};
  const std::vector<double> one = {1};
  LEGG_TIL_RAD(lp, col2, one, 1.5, 0, kRowGreater);
  lp.nchanged = 1;
  lp.changed_list(1) = lp.nz + 5;
  EXPECT_EQ(solve(lp), kLpError);
  EXPECT_EQ(cplex_loaded_shape(1).rows, -1);  // emptied: the next solve loads in full
  lp.nchanged = 0;
  ASSERT_EQ(solve(lp), 0);
  EXPECT_EQ(cplex_loaded_shape(1).rows, 5);
  EXPECT_NEAR(lp.obj_value, 5.5, kTol);  // x = (2.5, 1.5)
}

TEST_F(CplexLayerTest, KeptBasisIsReadBackAndInstalled) {
  LPModell lp;
  load_record(lp, two_columns(), 1);
  lp.keep_basis = true;
  ASSERT_EQ(solve(lp), 0);
  EXPECT_TRUE(lp.basis_present);
  EXPECT_FALSE(lp.keep_basis);
  ASSERT_GE(lp.col_status.size(), 2);
  ASSERT_GE(lp.row_status.size(), 3);
  EXPECT_EQ(lp.col_status(1), CPX_BASIC);
  EXPECT_EQ(lp.col_status(2), CPX_BASIC);
  EXPECT_EQ(lp.row_status(3), CPX_BASIC);

  // A reload with the kept basis starts at the optimum.
  lp.rebuild = true;
  lp.keep_basis = true;
  ASSERT_EQ(solve(lp), 0);
  EXPECT_EQ(lp.iterations, 0);
  EXPECT_EQ(cplex_layer_state().full_loads_without_basis, 1);
  // Without keep_basis the flag comes back clear.
  ASSERT_EQ(solve(lp), 0);
  EXPECT_FALSE(lp.basis_present);
}

TEST_F(CplexLayerTest, BannerOnlyBeforeTheFirstLoadWithoutBasis) {
  LPModell lp;
  load_record(lp, two_columns(), 1);
  lp.banner = 1;
  const std::string out = test::stdout_of([&] {
    ASSERT_EQ(solve(lp), 0);
    lp.rebuild = true;
    ASSERT_EQ(solve(lp), 0);
  });
  EXPECT_EQ(out, "\n\n(C) Powered by ILOG\n");
}

// An allocation that fails ends the solve with status 4 (not the process);
// the slot stays empty and a later solve loads in full.
TEST_F(CplexLayerTest, FailedAllocationReturnsStatus4) {
  LPModell lp;
  load_record(lp, two_columns(), 5);
  set_cplex_buffer_limit(8);  // the slot table needs 10
  EXPECT_EQ(solve(lp), kLpError);
  EXPECT_EQ(cplex_layer_state().slot_capacity, 0);
  lp.problem_index = 1;  // slots fit; the load's 4 non-zeros need 8 each: fit
  ASSERT_EQ(solve(lp), 0);
  const std::vector<int> cols = {1, 2};
  const std::vector<double> vals = {1, 1};
  for (int k = 0; k < 3; ++k) LEGG_TIL_RAD(lp, cols, vals, 50, 0, kRowLess);
  lp.rebuild = true;  // 10 non-zeros: the column-major buffers need 20
  EXPECT_EQ(solve(lp), kLpError);
  EXPECT_EQ(cplex_loaded_shape(1).rows, -1);
  set_cplex_buffer_limit(0);
  ASSERT_EQ(solve(lp), 0);
  EXPECT_EQ(cplex_loaded_shape(1).rows, 6);
}

TEST(CplexSignals, InterruptPrintsItsLineAndEndsWithStatus2) {
  test::TempDir dir;
  const std::string out = dir.file("stdout.txt");
  EXPECT_EXIT(
      {
        reset_cplex_layer();
        if (cplex_open_env("") != 0) std::_Exit(99);
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDOUT_FILENO);
        raise(SIGINT);
        std::_Exit(98);
      },
      ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(test::read_file(out), "Signal interrupt\n");
}

extern "C" void program_interrupt_handler(int) { std::_Exit(77); }

// A process that handles the interrupt itself keeps its handler when the
// layer opens, and its handler ends the process.
TEST(CplexSignals, AProgramsOwnInterruptHandlerStays) {
  EXPECT_EXIT(
      {
        struct sigaction action = {};
        action.sa_handler = program_interrupt_handler;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        reset_cplex_layer();
        if (cplex_open_env("") != 0) std::_Exit(99);
        struct sigaction after = {};
        sigaction(SIGINT, nullptr, &after);
        if (after.sa_handler != program_interrupt_handler) std::_Exit(97);
        raise(SIGINT);
        std::_Exit(98);
      },
      ::testing::ExitedWithCode(77), "");
}

TEST(CplexSignals, SegmentationAndFloatingPointSignalsAreLeftAlone) {
  struct sigaction before_segv = {}, before_fpe = {}, after = {};
  sigaction(SIGSEGV, nullptr, &before_segv);
  sigaction(SIGFPE, nullptr, &before_fpe);
  reset_cplex_layer();
  ASSERT_EQ(cplex_open_env(""), 0);
  sigaction(SIGSEGV, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before_segv.sa_handler);
  sigaction(SIGFPE, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before_fpe.sa_handler);
  sigaction(SIGINT, nullptr, &after);
  EXPECT_NE(after.sa_handler, SIG_DFL);
  reset_cplex_layer();
  signal(SIGINT, SIG_DFL);
}

TEST(CplexFatalExit, EndsWithANonZeroStatus) {
  EXPECT_EXIT(lp_fatal_exit(0), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(lp_fatal_exit(2), ::testing::ExitedWithCode(2), "");
}

}  // namespace
}  // namespace vardolin
