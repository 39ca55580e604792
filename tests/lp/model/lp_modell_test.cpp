// The LP problem record: sizing, row appends with growth, slack-row marking
// and row removal with its invariants.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "lp/model/lp_modell.hpp"
#include "util/format/format.hpp"

namespace vardolin {
namespace {

// Row i holds i coefficients in columns 1..i with values 10*i + j, so every
// coefficient tells which row it came from.
void fill_rows(LPModell& lp, int n) {
  // Rows are appended after those already there, n(n+1)/2 coefficients in all, so n = 4 adds 10.
  for (int i = 1; i <= n; ++i) {
    std::vector<int> cols;
    std::vector<double> vals;
    for (int j = 1; j <= i; ++j) {
      cols.push_back(j);
      vals.push_back(10.0 * i + j);
    }
    // Right-hand side, type and tag all follow from i, so a moved row can still be recognised. i
    // restarts at 1 on each call: rows added by a second call carry the data of rows 1, 2 and so
    // on, not of their place in the record.
    LEGG_TIL_RAD(lp, cols, vals, 100.0 + i, 0.0, i % 2 == 0 ? kRowLess : kRowGreater, i);
  }
}

// Checks the record's structural invariants.
void expect_invariants(const LPModell& lp) {
  // The checks below read the first row, so an empty record stops here. ASSERT leaves just this
  // helper; the calling test runs on.
  ASSERT_GE(lp.nrow, 1);
  EXPECT_EQ(lp.row_start(1), 1);
  // The entry after the last row is an end mark, one past the last coefficient in use. This is why
  // row_start needs one element more than the row capacity.
  EXPECT_EQ(lp.row_start(lp.nrow + 1) - 1, lp.nz);
  for (int i = 1; i <= lp.nrow; ++i) {
    // Equal starts are allowed: they mean a row without coefficients, and the inner loop then does
    // nothing.
    EXPECT_LE(lp.row_start(i), lp.row_start(i + 1));
    for (int p = lp.row_start(i); p < lp.row_start(i + 1); ++p) EXPECT_EQ(lp.nz_row(p), i) << "position " << p;
  }
}

TEST(LpModellInit, FirstUseSizesEveryGroup) {
  LPModell lp;
  EXPECT_EQ(lp.problem_index, 1);
  INIT_LPMODELL(lp, 10, 7, 50, 3);
  // Rows get 2 x 10 = 20, columns 7 + 3 = 10 and coefficients 2 x 50 + 3 = 103. The last argument
  // is extra room for columns and coefficients, not for rows.
  EXPECT_EQ(lp.row_cap, 20);
  EXPECT_EQ(lp.col_cap, 10);
  EXPECT_EQ(lp.nz_cap, 103);
  EXPECT_EQ(lp.row_start.size(), 21);
  EXPECT_EQ(lp.x.size(), 10);
  EXPECT_EQ(lp.changed_list.size(), 103);
  EXPECT_EQ(lp.ncol, 0);
}

// A group that is too small gets the size asked for in rows (25) and columns (12), but twice the
// request in coefficients: 2 x 60 = 120, although 60 would have fitted in the old 100.
TEST(LpModellInit, LaterUseReallocatesOnlyGroupsTooSmall) {
  struct Case {
    const char* name;
    int nrow, ncol, nz;
    int row_cap, col_cap, nz_cap;
  };
  // First use: rows 20, cols 10, nz 100.
  const Case cases[] = {
      {"smaller keeps all", 5, 3, 10, 20, 10, 100},
      {"more rows than capacity", 25, 3, 10, 25, 10, 100},
      {"more columns", 5, 12, 10, 20, 12, 100},
      {"more coefficients", 5, 3, 60, 20, 10, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LPModell lp;
    INIT_LPMODELL(lp, 10, 10, 50, 0);
    // Leaves rows, a deletion flag and change marks behind, so that the second INIT_LPMODELL has
    // something to clear.
    fill_rows(lp, 3);
    lp.ndelete = 1;
    lp.delete_flag(2) = 1;
    lp.rows_changed = lp.obj_changed = lp.upper_changed = lp.lower_changed = true;
    lp.rebuild = true;
    lp.problem_index = 4;
    INIT_LPMODELL(lp, c.nrow, c.ncol, c.nz, 0);
    EXPECT_EQ(lp.row_cap, c.row_cap);
    EXPECT_EQ(lp.col_cap, c.col_cap);
    EXPECT_EQ(lp.nz_cap, c.nz_cap);
    EXPECT_EQ(lp.nrow, 0);
    EXPECT_EQ(lp.nz, 0);
    EXPECT_EQ(lp.new_rows, 0);
    EXPECT_EQ(lp.ndelete, 0);
    EXPECT_EQ(lp.delete_flag(2), 0);
    EXPECT_FALSE(lp.rows_changed || lp.obj_changed || lp.upper_changed || lp.lower_changed);
    EXPECT_TRUE(lp.rebuild);  // left to the caller
    EXPECT_EQ(lp.problem_index, 4);
  }
}

TEST(LpModellRows, AppendBeyondCapacityDoublesAndKeepsRows) {
  LPModell lp;
  INIT_LPMODELL(lp, 2, 10, 2, 0);  // 4 rows, 4 coefficients
  fill_rows(lp, 4);                 // 10 coefficients: nz grows on the way
  EXPECT_EQ(lp.row_cap, 4);
  // This row is built with i = 1, so it brings one coefficient: nz goes from 10 to 11.
  fill_rows(lp, 1);  // row 5 exceeds the row capacity
  EXPECT_EQ(lp.row_cap, 2 * 4 + 2);
  EXPECT_EQ(lp.nrow, 5);
  EXPECT_EQ(lp.nz, 11);
  EXPECT_EQ(lp.new_rows, 5);
  expect_invariants(lp);
  // Rows 1 to 3 take 1 + 2 + 3 = 6 positions, so row 4 starts at 7 and its fourth coefficient, 44,
  // is at 10.
  EXPECT_EQ(lp.nz_value(lp.row_start(4) + 3), 44.0);
  EXPECT_EQ(lp.rhs(4), 104.0);
  EXPECT_EQ(lp.row_tag(4), 4);
  EXPECT_FALSE(lp.rows_changed);
}

TEST(LpModellRows, RangeStoredOnlyForRangedRows) {
  LPModell lp;
  INIT_LPMODELL(lp, 2, 2, 4, 0);
  const std::vector<int> cols{1, 2};
  const std::vector<double> vals{1.0, 2.0};
  // The range 7.0 is passed here too, but a row that is not ranged must read back 0.
  LEGG_TIL_RAD(lp, cols, vals, 1.0, 7.0, kRowLess);
  LEGG_TIL_RAD(lp, cols, vals, 1.0, 7.0, kRowRanged);
  EXPECT_EQ(lp.row_range(1), 0.0);
  EXPECT_EQ(lp.row_range(2), 7.0);
}

TEST(LpModellRows, EmptyRowCanBeAppended) {
  LPModell lp;
  INIT_LPMODELL(lp, 2, 2, 4, 0);
  LEGG_TIL_RAD(lp, std::vector<int>{}, std::vector<double>{}, 0.0, 0.0, kRowGreater);
  fill_rows(lp, 1);
  EXPECT_EQ(lp.nrow, 2);
  EXPECT_EQ(lp.row_start(1), lp.row_start(2));
  expect_invariants(lp);
}

// A row is marked when it is a <= or >= row, its dual is zero within about 1e-12 and its activity
// is larger in size than the tolerance. The last comparison is strict: 0.2 against 0.2 is not
// marked.
TEST(LpModellMark, MarksZeroDualInequalitiesBeyondTolerance) {
  struct Case {
    const char* name;
    int type;
    double dual, activity;
    int flag;
  };
  const Case cases[] = {
      {">= slack", kRowGreater, 0.0, 5.0, 1},
      {"<= slack negative activity", kRowLess, 0.0, -5.0, 1},
      {"equality never", kRowEqual, 0.0, 5.0, 0},
      {"ranged never", kRowRanged, 0.0, 5.0, 0},
      {"dual just above zero", kRowGreater, 2e-12, 5.0, 0},
      {"dual below 1e-12", kRowGreater, 5e-13, 5.0, 1},
      {"activity at tolerance", kRowLess, 0.0, 0.2, 0},
  };
  LPModell lp;
  INIT_LPMODELL(lp, 8, 1, 8, 0);
  for (const Case& c : cases) {
    LEGG_TIL_RAD(lp, std::vector<int>{1}, std::vector<double>{1.0}, 0.0, 1.0, c.type);
    // Set after the append, when nrow is the number of the new row; row i thus belongs to cases[i
    // - 1].
    lp.row_dual(lp.nrow) = c.dual;
    lp.row_activity(lp.nrow) = c.activity;
  }
  lp.delete_flag(1) = 1;  // stale flags are cleared first
  MERK_SLAKKE_RADER(lp, {}, 0.2);
  int expected = 0;
  for (int i = 1; i <= lp.nrow; ++i) {
    SCOPED_TRACE(cases[i - 1].name);
    EXPECT_EQ(lp.delete_flag(i), cases[i - 1].flag);
    expected += cases[i - 1].flag;
  }
  EXPECT_EQ(lp.ndelete, expected);
}

// Row removal: the kept rows, in order, with their coefficients, row map and
// row data; the record's invariants hold.
TEST(LpModellDelete, RemovesFlaggedRowsKeepingOrder) {
  struct Case {
    const char* name;
    std::vector<int> flagged;
  };
  const Case cases[] = {
      {"one in the middle", {3}},
      {"block in the middle", {2, 3}},
      {"two separate blocks", {2, 4, 5}},
      {"first row", {1}},
      {"last rows", {5, 6}},
      {"all but one", {1, 2, 3, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LPModell lp;
    INIT_LPMODELL(lp, 6, 6, 30, 0);
    fill_rows(lp, 6);
    // Negative entries differ from any row number, so the check below shows that the map's
    // contents move with the rows and are not renumbered.
    std::vector<int> rowmap{-1, -2, -3, -4, -5, -6};
    for (int i : c.flagged) lp.delete_flag(i) = 1;
    // The count must be set along with the flags: at 0 FJERN_RADER removes nothing, and a count
    // without flags makes it print a message.
    lp.ndelete = static_cast<int>(c.flagged.size());
    testing::internal::CaptureStdout();
    FJERN_RADER(lp, rowmap);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    std::vector<int> kept;
    for (int i = 1; i <= 6; ++i) {
      if (std::find(c.flagged.begin(), c.flagged.end(), i) == c.flagged.end()) kept.push_back(i);
    }
    ASSERT_EQ(lp.nrow, static_cast<int>(kept.size()));
    int nz = 0;
    for (std::size_t k = 0; k < kept.size(); ++k) {
      // With rows 2, 4 and 5 flagged, 1, 3 and 6 are kept: new row 2 was row 3 and starts at
      // position 2, new row 3 was row 6 and starts at 5, and nz is 1 + 3 + 6 = 10.
      const int now = static_cast<int>(k) + 1;
      const int was = kept[k];
      EXPECT_EQ(lp.rhs(now), 100.0 + was);
      EXPECT_EQ(lp.row_type(now), was % 2 == 0 ? kRowLess : kRowGreater);
      EXPECT_EQ(lp.row_tag(now), was);
      EXPECT_EQ(rowmap[k], -was);
      // Original row i had i coefficients, so the length also identifies the row. A wrong length
      // stops the test before the loop reads positions from it.
      ASSERT_EQ(lp.row_start(now + 1) - lp.row_start(now), was);
      for (int j = 1; j <= was; ++j) {
        const int p = lp.row_start(now) + j - 1;
        EXPECT_EQ(lp.nz_value(p), 10.0 * was + j);
        EXPECT_EQ(lp.nz_col(p), j);
      }
      nz += was;
    }
    EXPECT_EQ(lp.nz, nz);
    expect_invariants(lp);
    // The flags stay in the old numbering for the solver layer.
    EXPECT_EQ(lp.ndelete, static_cast<int>(c.flagged.size()));
    for (int i : c.flagged) EXPECT_EQ(lp.delete_flag(i), 1);
    EXPECT_EQ(lp.unsorted_rows, 0);
  }
}

// Dropping row 4 leaves 1 + 2 + 3 = 6 coefficients. The next append must write at position 7, over
// what the removed row left there, or the row starts would no longer match nz.
TEST(LpModellDelete, NextRowStartsRightAfterKeptCoefficients) {
  LPModell lp;
  INIT_LPMODELL(lp, 6, 6, 30, 0);
  fill_rows(lp, 4);
  std::vector<int> rowmap(4, 0);
  lp.delete_flag(4) = 1;
  lp.ndelete = 1;
  FJERN_RADER(lp, rowmap);
  EXPECT_EQ(lp.nz, 6);
  fill_rows(lp, 2);
  EXPECT_EQ(lp.nrow, 5);
  EXPECT_EQ(lp.row_start(4), 7);
  EXPECT_EQ(lp.nz_value(7), 11.0);
  expect_invariants(lp);
}

TEST(LpModellDelete, EmptyRowsAreReportedAndNothingChangesWithoutDeletions) {
  LPModell lp;
  INIT_LPMODELL(lp, 4, 2, 8, 0);
  // The call counter outlives the record, so it is reset for the count of 1 checked at the end. A
  // call that removes nothing is counted too.
  reset_fjern_rader_calls();
  fill_rows(lp, 1);
  LEGG_TIL_RAD(lp, std::vector<int>{}, std::vector<double>{}, 0.0, 0.0, kRowGreater);
  fill_rows(lp, 2);
  const int nz = lp.nz;
  std::vector<int> rowmap{1, 2, 3, 4};
  testing::internal::CaptureStdout();
  FJERN_RADER(lp, rowmap);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, list_line("BANZAI 1", 1) + "\n");  // one list-directed record
  EXPECT_EQ(lp.nrow, 4);
  EXPECT_EQ(lp.nz, nz);
  EXPECT_EQ(fjern_rader_calls(), 1);
}

// When no flag backs the count, FJERN_RADER prints its message, keeps the rows and sets ndelete
// back to 0. After a real removal ndelete keeps its value.
TEST(LpModellDelete, CountWithoutFlagsKeepsEveryRow) {
  LPModell lp;
  INIT_LPMODELL(lp, 4, 3, 8, 0);
  fill_rows(lp, 3);
  std::vector<int> rowmap{1, 2, 3};
  lp.ndelete = 2;  // no row carries a flag
  testing::internal::CaptureStdout();
  FJERN_RADER(lp, rowmap);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("fjern-rader nrow2,ledig,kandidat"), std::string::npos);
  EXPECT_EQ(lp.nrow, 3);
  EXPECT_EQ(lp.ndelete, 0);
  expect_invariants(lp);
}

TEST(LpModellColumns, AppendGrowsAndCounts) {
  LPModell lp;
  INIT_LPMODELL(lp, 2, 2, 4, 0);
  // INIT_LPMODELL leaves ncol at 0. Setting it to 2 fills the column capacity, so the next append
  // must grow it to 2 x 2 + 2 = 6. These two columns are not counted in new_cols, which ends at 1
  // + 2 = 3.
  lp.ncol = 2;
  LEGG_TIL_KOLONNE(lp, 0.0, 5.0, 1.5, 7);
  EXPECT_EQ(lp.ncol, 3);
  EXPECT_EQ(lp.col_cap, 6);
  EXPECT_EQ(lp.col_upper(3), 5.0);
  EXPECT_EQ(lp.col_tag(3), 7);
  const std::vector<double> lo{1, 2}, up{3, 4}, ob{5, 6};
  LEGG_TIL_KOLONNER(lp, 2, lo, up, ob);
  EXPECT_EQ(lp.ncol, 5);
  EXPECT_EQ(lp.new_cols, 3);
  EXPECT_EQ(lp.obj(5), 6.0);
}

// Index 3 is set first, so the later index 1 must not shrink the count, and the unset part 2
// between them reads 0.
TEST(LpModellNames, NamePartsGrowToTheLargestIndex) {
  LPModell lp;
  INIT_LPMODELL(lp, 1, 1, 1, 0);
  SETT_FILNAVNDEL(lp, 3, 2017);
  SETT_FILNAVNDEL(lp, 1, 12);
  EXPECT_EQ(lp.nname_parts, 3);
  EXPECT_EQ(lp.name_parts(1), 12);
  EXPECT_EQ(lp.name_parts(2), 0);
  EXPECT_EQ(lp.name_parts(3), 2017);
}

}  // namespace
}  // namespace vardolin
