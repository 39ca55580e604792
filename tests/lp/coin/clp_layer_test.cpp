// The COIN-OR LP layer through the bridge: incremental edits against fresh
// solves, failure statuses (returned, never an exit), invalid rows,
// duplicate columns, solver objects per problem index, close and reopen,
// and named dumps.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "lp/bridge/bridge.hpp"
#include "lp/coin/coin_layers.hpp"
#include "lp/model/lp_modell.hpp"
#include "lp/cases/incremental_cases.hpp"
#include "support/temp_dir.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

namespace lc = test::lpcases;

class ClpLayerTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_clp_layer();
    reset_solver_bridge();
    ASSERT_EQ(AAPNE_LPLOSER(""), 0);
  }
  void TearDown() override {
    LUKK_LPLOSER();
    reset_clp_layer();
  }
};

// The shared table of incremental edits, solved through LOS_LP.
TEST_F(ClpLayerTest, IncrementalEditsMatchFreshSolve) {
  for (const auto& c : lc::incremental_cases()) {
    lc::run_incremental_case(c, [](LPModell& lp) { return LOS_LP(lp); });
  }
}

// A long random sequence of edits (rows added and deleted, right-hand
// sides, bounds and costs changed) on one kept solver object: after every
// solve the objective equals that of a fresh load of the same problem.
TEST_F(ClpLayerTest, RandomEditSequenceMatchesFreshSolves) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  constexpr int ncol = 12;
  lc::Problem p;
  for (int j = 0; j < ncol; ++j) {
    p.lower.push_back(0.0);
    p.upper.push_back(5.0 + 5.0 * u(rng));
    p.obj.push_back(1.0 + 3.0 * u(rng));
  }
  auto random_row = [&](int type) {
    lc::Row r;
    for (int j = 1; j <= ncol; ++j) {
      if (u(rng) < 0.4) {
        r.cols.push_back(j);
        r.values.push_back(0.2 + u(rng));
      }
    }
    r.cols.push_back(1 + static_cast<int>(u(rng) * ncol) % ncol);
    r.values.push_back(0.5);
    r.type = type;
    r.rhs = type == kRowGreater ? 2.0 + 4.0 * u(rng) : 20.0 + 10.0 * u(rng);
    return r;
  };
  for (int k = 0; k < 6; ++k) p.rows.push_back(random_row(kRowGreater));
  LPModell lp;
  lc::load_record(lp, p, 1);
  ASSERT_EQ(LOS_LP(lp), 0);
  std::vector<int> rowmap;
  for (int i = 1; i <= lp.nrow; ++i) rowmap.push_back(i);
  for (int step = 1; step <= 60; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const double pick = u(rng);
    if (pick < 0.35) {
      lc::apply(lp, lc::add(random_row(u(rng) < 0.5 ? kRowGreater : kRowLess)), rowmap);
    } else if (pick < 0.5 && lp.nrow > 8) {
      lc::apply(lp, lc::del({3 + static_cast<int>(u(rng) * (lp.nrow - 3))}), rowmap);
    } else if (pick < 0.65) {
      lc::apply(lp, lc::set(lc::Edit::SetRhs, 1 + static_cast<int>(u(rng) * lp.nrow) % lp.nrow,
                            lp.row_type(1) == kRowGreater ? 2.0 + 3.0 * u(rng) : 25.0), rowmap);
    } else if (pick < 0.8) {
      lc::apply(lp, lc::set(lc::Edit::SetUpper, 1 + static_cast<int>(u(rng) * ncol) % ncol, 3.0 + 7.0 * u(rng)),
                rowmap);
    } else {
      lc::apply(lp, lc::set(lc::Edit::SetObj, 1 + static_cast<int>(u(rng) * ncol) % ncol, 0.5 + 3.0 * u(rng)),
                rowmap);
    }
    const int status = LOS_LP(lp);
    LPModell fresh;
    lc::copy_problem(lp, fresh, 2);
    const int fresh_status = LOS_LP(fresh);
    ASSERT_EQ(status, fresh_status);
    if (status == 0) {
      EXPECT_NEAR(lp.obj_value, fresh.obj_value, 1e-7 * (1.0 + std::abs(fresh.obj_value)));
    } else {
      lp.rebuild = true;  // as the stage solve does after a failure
    }
  }
}

// A cut loop on one kept object: rows that cut off the current optimum
// are added one to three at a time (each re-solve is a handful of pivots),
// with now and then a deleted cut or a changed cut coefficient. After every
// re-solve each primal value, row dual, reduced cost and row activity
// equals that of a fresh load of the same problem; the data keep the
// optimum unique.
TEST_F(ClpLayerTest, CutRowsReSolvedInPlaceGiveTheValuesOfAFreshSolve) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  constexpr int ncol = 14;
  lc::Problem p;
  for (int j = 0; j < ncol; ++j) {
    p.lower.push_back(0.0);
    p.upper.push_back(4.0 + 6.0 * u(rng));
    p.obj.push_back(1.0 + 3.0 * u(rng));
  }
  for (int k = 0; k < 5; ++k) {
    lc::Row r;
    for (int j = 1; j <= ncol; ++j) {
      if (u(rng) < 0.5) {
        r.cols.push_back(j);
        r.values.push_back(0.3 + u(rng));
      }
    }
    r.rhs = 3.0 + 3.0 * u(rng);
    r.type = kRowGreater;
    p.rows.push_back(r);
  }
  LPModell lp;
  lc::load_record(lp, p, 1);
  ASSERT_EQ(LOS_LP(lp), 0);
  std::vector<int> rowmap;
  for (int i = 1; i <= lp.nrow; ++i) rowmap.push_back(i);
  const int base_rows = lp.nrow;
  for (int step = 1; step <= 30; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const int cuts = 1 + step % 3;
    for (int k = 0; k < cuts; ++k) {
      // Violated by the current optimum by 0.2 to 0.5.
      lc::Row r;
      double at = 0.0;
      for (int j = 1; j <= ncol; ++j) {
        if (u(rng) < 0.4) {
          r.cols.push_back(j);
          r.values.push_back(0.2 + u(rng));
          at += r.values.back() * lp.x(j);
        }
      }
      r.rhs = at + 0.2 + 0.3 * u(rng);
      r.type = kRowGreater;
      lc::apply(lp, lc::add(r), rowmap);
    }
    if (step % 5 == 0 && lp.nrow > base_rows + 4) {
      lc::apply(lp, lc::del({base_rows + 1 + static_cast<int>(u(rng) * (lp.nrow - base_rows - 4))}), rowmap);
    }
    if (step % 7 == 0) {
      // A coefficient of the first cut still held.
      const int q = lp.row_start(base_rows + 1);
      lc::apply(lp, lc::set(lc::Edit::SetCoefficient, q, lp.nz_value(q) * 1.1), rowmap);
    }
    ASSERT_EQ(LOS_LP(lp), 0);
    // A short re-solve from the kept basis: the case this test is about.
    EXPECT_LT(lp.iterations, 20);
    LPModell fresh;
    lc::copy_problem(lp, fresh, 2);
    ASSERT_EQ(LOS_LP(fresh), 0);
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-9 * (1.0 + std::abs(b)); };
    EXPECT_TRUE(near(lp.obj_value, fresh.obj_value)) << lp.obj_value << " " << fresh.obj_value;
    for (int j = 1; j <= ncol; ++j) {
      EXPECT_TRUE(near(lp.x(j), fresh.x(j))) << "column " << j << ": " << lp.x(j) << " " << fresh.x(j);
      EXPECT_TRUE(near(lp.reduced_cost(j), fresh.reduced_cost(j)))
          << "column " << j << ": " << lp.reduced_cost(j) << " " << fresh.reduced_cost(j);
    }
    ASSERT_EQ(lp.nrow, fresh.nrow);
    for (int i = 1; i <= lp.nrow; ++i) {
      EXPECT_TRUE(near(lp.row_dual(i), fresh.row_dual(i)))
          << "row " << i << ": " << lp.row_dual(i) << " " << fresh.row_dual(i);
      EXPECT_TRUE(near(lp.row_activity(i), fresh.row_activity(i)))
          << "row " << i << ": " << lp.row_activity(i) << " " << fresh.row_activity(i);
    }
    lp_release_solver();  // the fresh object goes; the kept one stays
  }
  // Only the first load and the fresh ones: every cut went in place.
  EXPECT_EQ(clp_layer_counts().loads, 1 + 30);
}

TEST_F(ClpLayerTest, IncrementalSolvesReuseTheLoadedProblem) {
  LPModell lp;
  lc::load_record(lp, lc::base_problem(), 1);
  ASSERT_EQ(LOS_LP(lp), 0);
  EXPECT_NEAR(lp.x(1), 5.0, 1e-9);
  EXPECT_NEAR(lp.x(2), 3.0, 1e-9);
  EXPECT_NEAR(lp.x(3), 4.0, 1e-9);
  EXPECT_NEAR(lp.row_dual(1), 3.0, 1e-9);
  EXPECT_NEAR(lp.row_dual(2), -1.0, 1e-9);
  EXPECT_NEAR(lp.row_dual(3), -1.0, 1e-9);
  EXPECT_NEAR(lp.row_activity(3), 8.0, 1e-9);
  const auto before = clp_layer_counts();
  const lc::Row cut = lc::cut1();
  LEGG_TIL_RAD(lp, cut.cols, cut.values, cut.rhs, 0.0, cut.type, 1);
  ASSERT_EQ(LOS_LP(lp), 0);
  // Nothing changed at all: the problem is solved again as it stands.
  ASSERT_EQ(LOS_LP(lp), 0);
  const auto after = clp_layer_counts();
  EXPECT_EQ(after.loads, before.loads);
  EXPECT_EQ(after.updates, before.updates + 2);
  EXPECT_EQ(lp.nrow, 4);
}

TEST_F(ClpLayerTest, AllRowsNewIsLoadedWithoutRebuild) {
  LPModell lp;
  lc::load_record(lp, lc::base_problem(), 1);
  lp.rebuild = false;  // every row is new
  ASSERT_EQ(LOS_LP(lp), 0);
  EXPECT_EQ(clp_layer_counts().loads, 1);
  EXPECT_NEAR(lp.obj_value, 23.0, 1e-9);
}

// Failures come back as statuses; the process goes on and the problem is
// dumped under "coin_model_" with the process number.
TEST_F(ClpLayerTest, FailuresReturnTheirStatus) {
  struct Case {
    const char* name;
    lc::Problem p;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"infeasible", lc::infeasible_problem(), kLpInfeasible, "Problem primal infeasible"},
      // An unbounded problem is dual infeasible, which this layer reports as 1.
      {"unbounded", lc::unbounded_problem(), kLpInfeasible, "Problem dual infeasible"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir(true);
    reset_clp_layer();
    trace_init();
    LPModell lp;
    lc::load_record(lp, c.p, 1);
    lp.rows_changed = true;
    testing::internal::CaptureStdout();
    const int status = LOS_LP(lp);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, c.status);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_NE(out.find("An error occured while trying to solve the problem"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir.file("coin_model_001_p000.lp")));
    ASSERT_EQ(trace_warnings().count(), 1);
    EXPECT_NE(trace_warnings().text(1).find("coin_model_001_p000.lp"), std::string::npos);
    // The requests stay; the bridge turns the kept row request into a rebuild.
    EXPECT_TRUE(lp.rebuild);
    EXPECT_TRUE(lp.rows_changed);
    EXPECT_EQ(lp.new_rows, lp.nrow);
  }
}

TEST_F(ClpLayerTest, InvalidRowTypeGivesStatusFour) {
  struct Case {
    const char* name;
    bool at_load;
  };
  for (const Case c : {Case{"at a load", true}, Case{"in a row update", false}}) {
    SCOPED_TRACE(c.name);
    reset_clp_layer();
    LPModell lp;
    lc::load_record(lp, lc::base_problem(), 1);
    if (!c.at_load) {
      ASSERT_EQ(LOS_LP(lp), 0);
      lp.rows_changed = true;
    }
    lp.row_type(2) = 5;
    testing::internal::CaptureStderr();
    EXPECT_EQ(LOS_LP(lp), kLpError);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("\nUgyldig restriksjonstype 5\n"), std::string::npos);
    lp.row_type(2) = kRowLess;
    lp.rebuild = true;
    EXPECT_EQ(LOS_LP(lp), 0);
    EXPECT_NEAR(lp.obj_value, 23.0, 1e-9);
  }
}

// A row naming a column twice is solved as the row with the summed
// coefficient, both in a load and in an added row.
TEST_F(ClpLayerTest, DuplicateColumnsInARowAreMerged) {
  const lc::Row twice{{3, 4, 3}, {0.5, 0.3, 0.5}, 2.5, kRowLess};
  for (bool added : {false, true}) {
    SCOPED_TRACE(added ? "added row" : "loaded row");
    reset_clp_layer();
    LPModell lp;
    lc::Problem p = lc::base_problem();
    if (!added) p.rows.push_back(twice);
    lc::load_record(lp, p, 1);
    if (added) {
      ASSERT_EQ(LOS_LP(lp), 0);
      LEGG_TIL_RAD(lp, twice.cols, twice.values, twice.rhs, 0.0, twice.type, 1);
    }
    ASSERT_EQ(LOS_LP(lp), 0);
    LPModell ref;
    lc::Problem q = lc::base_problem();
    q.rows.push_back(lc::cut1());
    lc::load_record(ref, q, 2);
    ASSERT_EQ(LOS_LP(ref), 0);
    EXPECT_NEAR(lp.obj_value, ref.obj_value, 1e-9);
    for (int j = 1; j <= 4; ++j) EXPECT_NEAR(lp.x(j), ref.x(j), 1e-9);
  }
}

// A cost the library cannot take (not finite, or of 1e30 or more in
// magnitude, where its simplex stops the process on an internal check) is
// refused with a line naming the column, at a load and in an update, and
// the process goes on: a later solve of sound costs succeeds.
TEST_F(ClpLayerTest, CostBeyondTheLibraryIsRefusedWithAMessage) {
  struct Case {
    const char* name;
    double cost;
    bool at_load;
  };
  const Case cases[] = {
      {"1e30 at a load", 1e30, true},
      {"1e30 in an update", 1e30, false},
      {"-1e31 in an update", -1e31, false},
      {"NaN at a load", std::nan(""), true},
      {"infinity in an update", HUGE_VAL, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_clp_layer();
    LPModell lp;
    lc::load_record(lp, lc::base_problem(), 1);
    if (!c.at_load) {
      ASSERT_EQ(LOS_LP(lp), 0);
      lp.obj_changed = true;
    }
    lp.obj(3) = c.cost;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(LOS_LP(lp), kLpError);
    (void)testing::internal::GetCapturedStdout();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("LP layer: the cost of column 3 is "), std::string::npos);
    lp.obj(3) = 3.0;
    lp.obj_changed = true;
    lp.rebuild = true;
    EXPECT_EQ(LOS_LP(lp), 0);
    EXPECT_NEAR(lp.obj_value, 23.0, 1e-9);
  }
}

TEST_F(ClpLayerTest, ColumnOutsideTheProblemIsRefused) {
  LPModell lp;
  lc::Problem p = lc::base_problem();
  p.rows.push_back({{2, 9}, {1.0, 1.0}, 1.0, kRowGreater});
  lc::load_record(lp, p, 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(LOS_LP(lp), kLpError);
  testing::internal::GetCapturedStderr();
}

TEST_F(ClpLayerTest, ProblemIndicesKeepTheirOwnObjects) {
  LPModell a;
  LPModell b;
  lc::load_record(a, lc::base_problem(), 1);
  lc::Problem pb = lc::base_problem();
  pb.obj = {4.0, 3.0, 2.0, 1.0};
  lc::load_record(b, pb, 2);
  ASSERT_EQ(LOS_LP(a), 0);
  ASSERT_EQ(LOS_LP(b), 0);
  EXPECT_EQ(clp_layer_counts().objects, 2);
  const long loads = clp_layer_counts().loads;
  const lc::Row cut = lc::cut2();
  LEGG_TIL_RAD(a, cut.cols, cut.values, cut.rhs, 0.0, cut.type, 1);
  ASSERT_EQ(LOS_LP(a), 0);
  ASSERT_EQ(LOS_LP(b), 0);
  EXPECT_EQ(clp_layer_counts().loads, loads);
  EXPECT_NEAR(b.obj_value, 14.0, 1e-9);  // x4 = 10, x3 = 2
}

// Closing forgets the solver objects; after a new open a solve starts from
// a fresh object, which holds no problem: the record is loaded in full even
// without a rebuild request, as in the CPLEX layer.
TEST_F(ClpLayerTest, CloseForgetsObjectsAndReopenStartsFresh) {
  LPModell lp;
  lc::load_record(lp, lc::base_problem(), 1);
  ASSERT_EQ(LOS_LP(lp), 0);
  LUKK_LPLOSER();
  EXPECT_TRUE(solver_is_closed());
  EXPECT_EQ(clp_layer_counts().objects, 0);
  EXPECT_EQ(AAPNE_LPLOSER(""), 0);
  EXPECT_FALSE(solver_is_closed());
  EXPECT_EQ(AAPNE_LPLOSER("again"), 0);  // already open: nothing happens
  lp.rows_changed = true;
  const long loads = clp_layer_counts().loads;
  ASSERT_EQ(LOS_LP(lp), 0);
  EXPECT_EQ(clp_layer_counts().loads, loads + 1);
  EXPECT_NEAR(lp.obj_value, 23.0, 1e-9);
}

// A deletion count that names more rows than the solver object holds: the
// object is not the record's problem before its changes, so the record is
// loaded in full, as in the CPLEX layer, instead of failing the solve.
TEST_F(ClpLayerTest, ObjectOutOfStepWithTheRecordIsLoaded) {
  LPModell lp;
  lc::load_record(lp, lc::base_problem(), 1);
  ASSERT_EQ(LOS_LP(lp), 0);
  lp.ndelete = 2;  // no row is flagged
  const long loads = clp_layer_counts().loads;
  ASSERT_EQ(LOS_LP(lp), 0);
  EXPECT_EQ(clp_layer_counts().loads, loads + 1);
  EXPECT_EQ(lp.ndelete, 0);
  EXPECT_NEAR(lp.obj_value, 23.0, 1e-9);
}

TEST_F(ClpLayerTest, BannerAtTheFirstLoadWhenAsked) {
  LPModell lp;
  lc::load_record(lp, lc::base_problem(), 1);
  lp.banner = 1;
  testing::internal::CaptureStdout();
  ASSERT_EQ(LOS_LP(lp), 0);
  lp.rebuild = true;
  ASSERT_EQ(LOS_LP(lp), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("\n LP solver: clp\n clp can be downloaded at ", 0), 0u) << out;
  EXPECT_EQ(out.find("LP solver", 5), std::string::npos);  // once only
}

TEST_F(ClpLayerTest, BridgeFlagsAfterASolve) {
  LPModell lp;
  lc::load_record(lp, lc::base_problem(), 1);
  lp.keep_basis = true;
  lp.maximise = true;  // the COIN-OR layer always minimises
  ASSERT_EQ(LOS_LP(lp), 0);
  EXPECT_FALSE(lp.keep_basis);
  EXPECT_FALSE(lp.rebuild);
  EXPECT_NEAR(lp.obj_value, 23.0, 1e-9);
  EXPECT_GT(lp.iterations, 0);
  EXPECT_EQ(C_TIL_LOGISK(7), -1);
  EXPECT_EQ(C_TIL_LOGISK(0), 0);
  EXPECT_EQ(LOGISK_TIL_C(-1), 1);
  EXPECT_EQ(LOGISK_TIL_C(2), 0);
}

// The bridge refuses a record that would make a layer read outside its
// arrays: counts beyond the capacities, or row starts that fall or run past
// the coefficients in use.
TEST_F(ClpLayerTest, RecordWhoseCountsExceedItsArraysIsRefused) {
  struct Case {
    const char* name;
    void (*spoil)(LPModell&);
  };
  const Case cases[] = {
      {"columns beyond capacity", [](LPModell& lp) { lp.ncol = lp.col_cap + 1; }},
      {"falling row start", [](LPModell& lp) { lp.row_start(2) = lp.row_start(3) + 1; }},
      {"last row runs past nz", [](LPModell& lp) { lp.nz -= 1; }},
      {"first row start below 1", [](LPModell& lp) { lp.row_start(1) = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LPModell lp;
    lc::load_record(lp, lc::base_problem(), 1);
    c.spoil(lp);
    testing::internal::CaptureStderr();
    EXPECT_EQ(LOS_LP(lp), kLpError);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("LOS_LP"), std::string::npos);
  }
}

// A failed solve can leave part of the recorded changes in the solver
// object while the record still asks for all of them (the row request was
// not set, so the bridge asks for no rebuild). The next solve of that
// problem index loads the record instead of adding the rows a second time,
// as the CPLEX layer does. A changed coefficient outside the problem is
// refused with status 4, as there.
TEST_F(ClpLayerTest, FailedSolveLoadsTheRecordNextTime) {
  test::TempDir dir(true);  // the failed solve writes its dump here
  trace_init();
  LPModell lp;
  lc::load_record(lp, lc::base_problem(), 1);
  ASSERT_EQ(LOS_LP(lp), 0);
  const std::vector<int> cols = {1, 2, 3, 4};
  const std::vector<double> ones = {1, 1, 1, 1};
  LEGG_TIL_RAD(lp, cols, ones, 6, 0, kRowLess);  // with the sum >= 12: infeasible
  testing::internal::CaptureStdout();
  EXPECT_EQ(LOS_LP(lp), kLpInfeasible);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(lp.new_rows, 1);
  EXPECT_FALSE(lp.rebuild);
  long loads = clp_layer_counts().loads;
  lp.rhs(4) = 30;
  ASSERT_EQ(LOS_LP(lp), 0);
  EXPECT_EQ(clp_layer_counts().loads, loads + 1);
  EXPECT_NEAR(lp.obj_value, 23.0, 1e-9);

  LEGG_TIL_RAD(lp, lc::cut1().cols, lc::cut1().values, lc::cut1().rhs, 0, lc::cut1().type);
  lp.nchanged = 1;
  lp.changed_list(1) = lp.nz + 5;
  testing::internal::CaptureStderr();
  EXPECT_EQ(LOS_LP(lp), kLpError);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("outside the problem"), std::string::npos);
  lp.nchanged = 0;
  loads = clp_layer_counts().loads;
  ASSERT_EQ(LOS_LP(lp), 0);
  EXPECT_EQ(clp_layer_counts().loads, loads + 1);
  LPModell fresh;
  lc::copy_problem(lp, fresh, 2);
  ASSERT_EQ(LOS_LP(fresh), 0);
  EXPECT_NEAR(lp.obj_value, fresh.obj_value, 1e-9);
  // Solved again: the next change is applied in place.
  const long updates = clp_layer_counts().updates;
  lp.rhs(1) = 13;
  lp.rows_changed = true;
  ASSERT_EQ(LOS_LP(lp), 0);
  EXPECT_EQ(clp_layer_counts().updates, updates + 1);
}

// Requested dumps: names from "LPtags" (an unknown tag keeps the default
// name), the file name from the name parts or the dump counter, with the
// process number; the request is consumed by the solve.
TEST_F(ClpLayerTest, RequestedDumpsAreNamed) {
  test::TempDir dir(true);
  test::write_file(dir.file("LPtags"), "# tags\nVAR q\nVAR p\nCON bal\n");
  LPModell lp;
  lc::load_record(lp, lc::base_problem(), 1);
  lp.col_tag(1) = 1;
  lp.col_tag(2) = 2;
  lp.col_tag(3) = 1;
  lp.col_tag(4) = 9;  // no such prefix
  lp.dump = true;
  ASSERT_EQ(LOS_LP(lp), 0);
  EXPECT_FALSE(lp.dump);
  const std::string text = test::read_file(dir.file("Osi_model_001_p000.lp"));
  ASSERT_FALSE(text.empty());
  for (const char* name : {"q0", "p0", "q1", "bal0", "bal1", "bal2"}) {
    EXPECT_NE(text.find(name), std::string::npos) << name;
  }
  EXPECT_EQ(text.find("q2"), std::string::npos);

  SETT_FILNAVNDEL(lp, 1, 12);
  SETT_FILNAVNDEL(lp, 2, 5);
  SETT_FILNAVNDEL(lp, 3, 2017);
  lp.dump = true;
  ASSERT_EQ(LOS_LP(lp), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.file("lpfil_012_005_2017_p000.lp")));
  EXPECT_EQ(clp_layer_counts().dumps, 2);
}

// "LPtags" with row prefixes only: the LP dump names the rows and leaves
// the columns with the solver's default names.
TEST_F(ClpLayerTest, TagsWithOnlyRowPrefixesNameOnlyRows) {
  test::TempDir dir(true);
  test::write_file(dir.file("LPtags"), "CON bal\n");
  LPModell lp;
  lc::load_record(lp, lc::base_problem(), 1);
  lp.dump = true;
  ASSERT_EQ(LOS_LP(lp), 0);
  const std::string text = test::read_file(dir.file("Osi_model_001_p000.lp"));
  for (const char* name : {"bal0", "bal1", "bal2", "C0"}) EXPECT_NE(text.find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace vardolin
