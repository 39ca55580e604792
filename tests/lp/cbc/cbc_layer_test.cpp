// The mixed-integer layer through LOS_MIP: optimal solves, node limits with
// and without an integer solution, integer marks, incremental updates,
// unsupported changes, "Cbc.env" and the dumps.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lp/bridge/bridge.hpp"
#include "lp/coin/coin_layers.hpp"
#include "lp/coin/osi_common.hpp"
#include "lp/model/lp_modell.hpp"
#include "lp/cases/incremental_cases.hpp"
#include "support/temp_dir.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

namespace lc = test::lpcases;

// min -(10 x1 + 6 x2 + 4 x3), 5 x1 + 4 x2 + 3 x3 <= 8, x in [0, 1]. The LP
// relaxation is fractional (x2 = 0.75, -14.5); the integer optimum is
// x = (1, 0, 1), -14.
void knapsack3(LPModell& lp) {
  INIT_LPMODELL(lp, 1, 3, 3, 0);
  const double value[] = {10.0, 6.0, 4.0};
  for (int j = 1; j <= 3; ++j) {
    lp.col_lower(j) = 0.0;
    lp.col_upper(j) = 1.0;
    lp.obj(j) = -value[j - 1];
  }
  lp.ncol = 3;
  LEGG_TIL_RAD(lp, std::vector<int>{1, 2, 3}, std::vector<double>{5, 4, 3}, 8.0, 0.0, kRowLess, 1);
  lp.rebuild = true;
}

class CbcLayerTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_cbc_layer();
    trace_init();
  }
  void TearDown() override { reset_cbc_layer(); }
  // Runs the test inside its own folder, where "Cbc.env" may be written.
  test::TempDir dir_{true};
};

// With no integer column the layer solves LPs: the shared table of
// incremental edits (without coefficient changes, which it refuses) gives
// the same results as fresh loads.
TEST_F(CbcLayerTest, IncrementalEditsMatchFreshSolve) {
  const std::vector<int> no_marks(16, 0);
  for (const auto& c : lc::incremental_cases()) {
    if (c.uses_coefficient_change) continue;
    lc::run_incremental_case(c, [&](LPModell& lp) { return LOS_MIP(lp, no_marks); });
  }
}

TEST_F(CbcLayerTest, SolvesToTheIntegerOptimum) {
  LPModell lp;
  knapsack3(lp);
  const std::vector<int> marks{1, 1, 1};
  ASSERT_EQ(LOS_MIP(lp, marks), 0);
  EXPECT_NEAR(lp.obj_value, -14.0, 1e-6);
  EXPECT_NEAR(lp.x(1), 1.0, 1e-6);
  EXPECT_NEAR(lp.x(2), 0.0, 1e-6);
  EXPECT_NEAR(lp.x(3), 1.0, 1e-6);
  EXPECT_NEAR(lp.row_activity(1), 8.0, 1e-6);
  EXPECT_FALSE(lp.rebuild);
  EXPECT_EQ(cbc_layer_counts().solved, 1);
}

// The layer's LP object solves with the library's tolerances, those of the
// LP layer: two columns of one row whose values per unit of the row differ
// by 0.007 (min -x1 - 1.008 x2, x1 + 1.001 x2 <= 1, beside an integer
// column y of cost 0) take the better one, -1.008 / 1.001, in either order;
// a dual tolerance of 0.01 would stop at the first one with -1.
TEST_F(CbcLayerTest, SolvesWithTheLibraryTolerances) {
  struct Row {
    const char* what;
    double c1, c2, a1, a2;
    double x1, x2;
  };
  const Row rows[] = {
      {"the better column second", -1.0, -1.008, 1.0, 1.001, 0.0, 1.0 / 1.001},
      {"the better column first", -1.008, -1.0, 1.001, 1.0, 1.0 / 1.001, 0.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    reset_cbc_layer();
    LPModell lp;
    INIT_LPMODELL(lp, 1, 3, 2, 0);
    const double cost[] = {r.c1, r.c2, 0.0};
    for (int j = 1; j <= 3; ++j) {
      lp.col_lower(j) = 0.0;
      lp.col_upper(j) = j == 3 ? 1.0 : 10.0;
      lp.obj(j) = cost[j - 1];
    }
    lp.ncol = 3;
    LEGG_TIL_RAD(lp, std::vector<int>{1, 2}, std::vector<double>{r.a1, r.a2}, 1.0, 0.0, kRowLess, 1);
    lp.rebuild = true;
    const std::vector<int> marks{0, 0, 1};
    ASSERT_EQ(LOS_MIP(lp, marks), 0);
    EXPECT_NEAR(lp.obj_value, -1.008 / 1.001, 1e-9);
    EXPECT_NEAR(lp.x(1), r.x1, 1e-9);
    EXPECT_NEAR(lp.x(2), r.x2, 1e-9);
  }
}

// Only a mark of exactly 1 declares a column integer; -1 (a stored logical
// true) leaves it continuous.
TEST_F(CbcLayerTest, OnlyMarkOneDeclaresInteger) {
  LPModell lp;
  knapsack3(lp);
  const std::vector<int> marks{1, -1, 1};
  ASSERT_EQ(LOS_MIP(lp, marks), 0);
  EXPECT_NEAR(lp.obj_value, -14.5, 1e-6);
  EXPECT_NEAR(lp.x(2), 0.75, 1e-6);
}

// Node limits whose outcome no heuristic of the library can change: a
// problem whose LP optimum is already integral ends at the root, within a
// limit of one node, solved and proven optimal (not counted as a limit
// stop); a problem without any integer point (2 x1 + 2 x2 = 3) under a limit
// of 0 nodes has no incumbent, which is status 4 with the error dump.
TEST_F(CbcLayerTest, NodeLimitWithAndWithoutIncumbent) {
  struct Case {
    const char* name;
    bool integral_root;
    int nodes;
    int status;
  };
  const Case cases[] = {
      {"root LP already integral", true, 1, kLpSolved},
      {"no integer solution exists", false, 0, kLpError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_cbc_layer();
    test::write_file(dir_.file("Cbc.env"), "LOG 0\nPRINT 0\nNODES " + std::to_string(c.nodes) + "\nSECONDS 30\n");
    LPModell lp;
    if (c.integral_root) {
      // min -(10 x1 + 6 x2 + 4 x3), 5 x1 + 4 x2 + 3 x3 <= 12, x in [0, 1]:
      // every item fits, the LP optimum is x = (1, 1, 1), -20.
      knapsack3(lp);
      lp.rhs(1) = 12.0;
    } else {
      // min x1 + x2, 2 x1 + 2 x2 = 3, x in [0, 3]: the LP optimum 1.5 exists,
      // no integer point meets the row.
      INIT_LPMODELL(lp, 1, 2, 2, 0);
      for (int j = 1; j <= 2; ++j) {
        lp.col_lower(j) = 0.0;
        lp.col_upper(j) = 3.0;
        lp.obj(j) = 1.0;
      }
      lp.ncol = 2;
      LEGG_TIL_RAD(lp, std::vector<int>{1, 2}, std::vector<double>{2, 2}, 3.0, 0.0, kRowEqual, 1);
      lp.rebuild = true;
    }
    const std::vector<int> marks(static_cast<std::size_t>(lp.ncol), 1);
    testing::internal::CaptureStdout();
    const int status = LOS_MIP(lp, marks);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, c.status) << out;
    if (c.status == kLpSolved) {
      EXPECT_NEAR(lp.obj_value, -20.0, 1e-6);
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(lp.x(j), 1.0, 1e-6) << "column " << j;
      EXPECT_NEAR(lp.row_activity(1), 12.0, 1e-6);
      EXPECT_EQ(cbc_layer_counts().solved, 1);
      EXPECT_EQ(cbc_layer_counts().limit_stops, 0);
    } else {
      EXPECT_NE(out.find(" An error occured while trying to solve the MIP problem "), std::string::npos);
      EXPECT_NE(out.find(" MIP model dumped to file: Cbc_mip_err_001_p000"), std::string::npos);
      EXPECT_TRUE(std::filesystem::exists(dir_.file("Cbc_mip_err_001_p000.lp")));
      EXPECT_TRUE(std::filesystem::exists(dir_.file("Cbc_mip_err_001_p000.mps")));
      EXPECT_EQ(lp.new_rows, 1);  // requests stay for the retry
      EXPECT_NE(test::read_file(dir_.file("Cbc_mip_err_001_p000.mps")).find("ROWS"), std::string::npos);
      EXPECT_EQ(cbc_layer_counts().solved, 0);
    }
  }
}

TEST_F(CbcLayerTest, InfeasibleProblemIsAnError) {
  LPModell lp;
  knapsack3(lp);
  LEGG_TIL_RAD(lp, std::vector<int>{1, 2}, std::vector<double>{1, 1}, 3.0, 0.0, kRowGreater, 1);
  const std::vector<int> marks{1, 1, 1};
  testing::internal::CaptureStdout();
  EXPECT_EQ(LOS_MIP(lp, marks), kLpError);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("An error occured"), std::string::npos);
}

// New cut rows reach the kept LP object without a load; coefficient changes
// and rows appended together with columns are refused.
TEST_F(CbcLayerTest, IncrementalUpdatesAndRefusedChanges) {
  LPModell lp;
  knapsack3(lp);
  const std::vector<int> marks{1, 1, 1, 1};
  ASSERT_EQ(LOS_MIP(lp, marks), 0);
  LEGG_TIL_RAD(lp, std::vector<int>{1}, std::vector<double>{1.0}, 0.0, 0.0, kRowLess, 1);  // x1 <= 0
  ASSERT_EQ(LOS_MIP(lp, marks), 0);
  EXPECT_EQ(cbc_layer_counts().loads, 1);
  EXPECT_EQ(cbc_layer_counts().updates, 1);
  EXPECT_NEAR(lp.obj_value, -10.0, 1e-6);  // x2 + x3

  lp.rhs(2) = 1.0;
  lp.rows_changed = true;
  ASSERT_EQ(LOS_MIP(lp, marks), 0);
  EXPECT_NEAR(lp.obj_value, -14.0, 1e-6);

  lp.nz_value(1) = 6.0;
  lp.nchanged = 1;
  lp.changed_list(1) = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(LOS_MIP(lp, marks), kLpError);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "updateMatrix() not implemented \n");

  LPModell both;
  knapsack3(both);
  ASSERT_EQ(LOS_MIP(both, marks), 0);
  LEGG_TIL_KOLONNE(both, 0.0, 1.0, -1.0);
  LEGG_TIL_RAD(both, std::vector<int>{4}, std::vector<double>{1.0}, 1.0, 0.0, kRowLess, 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(LOS_MIP(both, marks), kLpError);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Reimplement !\n");
}

// After a refused or failed solve the kept LP object may hold part of the
// changes: the next solve loads the record, the coefficient change
// included, and that load consumes the change, so later cut rows reach the
// object as an update again.
TEST_F(CbcLayerTest, SolveAfterAFailureLoadsTheRecord) {
  LPModell lp;
  knapsack3(lp);
  const std::vector<int> marks{1, 1, 1};
  ASSERT_EQ(LOS_MIP(lp, marks), 0);
  lp.nz_value(1) = 6.0;  // 6 x1 + 4 x2 + 3 x3 <= 8: the optimum is x = (0, 1, 1), -10
  lp.nchanged = 1;
  lp.changed_list(1) = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(LOS_MIP(lp, marks), kLpError);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(LOS_MIP(lp, marks), 0);
  EXPECT_EQ(cbc_layer_counts().loads, 2);
  EXPECT_EQ(lp.nchanged, 0);
  EXPECT_NEAR(lp.obj_value, -10.0, 1e-6);
  LEGG_TIL_RAD(lp, std::vector<int>{3}, std::vector<double>{1.0}, 0.0, 0.0, kRowLess, 1);  // x3 <= 0
  ASSERT_EQ(LOS_MIP(lp, marks), 0);
  EXPECT_EQ(cbc_layer_counts().loads, 2);
  EXPECT_NEAR(lp.obj_value, -10.0, 1e-6);  // x1 alone: 10

  // An infeasible cut row: the search finds nothing; the next solve loads
  // the record again rather than adding the row a second time.
  LEGG_TIL_RAD(lp, std::vector<int>{1, 2}, std::vector<double>{1, 1}, 3.0, 0.0, kRowGreater, 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(LOS_MIP(lp, marks), kLpError);
  testing::internal::GetCapturedStdout();
  lp.rhs(lp.nrow) = 1.0;
  ASSERT_EQ(LOS_MIP(lp, marks), 0);
  EXPECT_EQ(cbc_layer_counts().loads, 3);
  EXPECT_NEAR(lp.obj_value, -10.0, 1e-6);
}

// "LPtags" with row prefixes only: the mixed-integer dump names nothing.
TEST_F(CbcLayerTest, TagsWithOnlyRowPrefixesNameNothing) {
  test::write_file(dir_.file("LPtags"), "CON cap\n");
  LPModell lp;
  knapsack3(lp);
  lp.dump = true;
  const std::vector<int> marks{1, 1, 1};
  ASSERT_EQ(LOS_MIP(lp, marks), 0);
  const std::string text = test::read_file(dir_.file("Cbc_mip_001_p000.lp"));
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find("cap0"), std::string::npos);
}

// Values the search leaves just below a lower bound of 0 are cleared;
// small negatives above -1e-6 and values of columns that may go negative
// stay.
TEST(CbcResults, SmallNegativeValuesAtAZeroBoundAreCleared) {
  struct Case {
    double value;
    double lower;
    double expected;
  };
  const Case cases[] = {{-5e-7, 0.0, -5e-7}, {-2e-6, 0.0, 0.0}, {-2e-6, -1.0, -2e-6},
                        {-1e-6, -1e-6, 0.0}, {-3.0, 0.0, 0.0},  {0.25, 0.0, 0.25}};
  for (const Case& c : cases) {
    double x = c.value;
    coin::clear_small_negatives(&x, &c.lower, 1);
    EXPECT_EQ(x, c.expected) << c.value << " with lower bound " << c.lower;
  }
}

TEST_F(CbcLayerTest, InvalidRowTypeAtLoad) {
  LPModell lp;
  knapsack3(lp);
  lp.row_type(1) = 7;
  const std::vector<int> marks{1, 1, 1};
  testing::internal::CaptureStdout();
  EXPECT_EQ(LOS_MIP(lp, marks), kLpError);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " Illegal constraint type 7\n");
}

TEST_F(CbcLayerTest, CbcEnvSettingsAndBadValue) {
  test::write_file(dir_.file("Cbc.env"), "LOG 0\nPRINT 1\nNODES lots\nSECONDS 5\n");
  LPModell lp;
  knapsack3(lp);
  const std::vector<int> marks{1, 1, 1};
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ASSERT_EQ(LOS_MIP(lp, marks), 0);  // the bad node limit keeps its default
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" ... using Cbc parameter file\n"), std::string::npos);
  EXPECT_NE(out.find(" Solved problem 1\n"), std::string::npos);
  EXPECT_NE(err.find("convertString(\"lots\")"), std::string::npos);
  EXPECT_EQ(trace_warnings().count(), 1);
  // Read once per process: a changed file is not read again.
  test::write_file(dir_.file("Cbc.env"), "LOG 0\nPRINT 0\nNODES 0\nSECONDS 5\n");
  lp.rebuild = true;
  testing::internal::CaptureStdout();
  ASSERT_EQ(LOS_MIP(lp, marks), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " Solved problem 2\n");
}

TEST_F(CbcLayerTest, RequestedDumpIsNumberedWithProcess) {
  test::write_file(dir_.file("LPtags"), "VAR item CON cap\n");
  LPModell lp;
  knapsack3(lp);
  for (int j = 1; j <= 3; ++j) lp.col_tag(j) = 1;
  lp.dump = true;
  const std::vector<int> marks{1, 1, 1};
  ASSERT_EQ(LOS_MIP(lp, marks), 0);
  EXPECT_FALSE(lp.dump);
  const std::string text = test::read_file(dir_.file("Cbc_mip_001_p000.lp"));
  EXPECT_NE(text.find("item2"), std::string::npos);
  EXPECT_NE(text.find("cap0"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_.file("Cbc_mip_001_p000.mps")));
}

}  // namespace
}  // namespace vardolin
