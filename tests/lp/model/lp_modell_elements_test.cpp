// LP problem record: single-precision column appends and the removal of the
// coefficients of a block of rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lp/model/lp_modell.hpp"
#include "util/format/format.hpp"

namespace vardolin {
namespace {

// Row i holds i coefficients in columns 1..i with values 10*i + j, so every
// coefficient tells which row it came from: 10 coefficients for 4 rows.
void four_rows(LPModell& lp) {
  INIT_LPMODELL(lp, 4, 4, 10, 0);
  lp.ncol = 4;
  for (int i = 1; i <= 4; ++i) {
    std::vector<int> cols;
    std::vector<double> vals;
    for (int j = 1; j <= i; ++j) {
      cols.push_back(j);
      vals.push_back(10.0 * i + j);
    }
    LEGG_TIL_RAD(lp, cols, vals, 0.0, 0.0, kRowLess);
  }
}

std::vector<double> values(const LPModell& lp) {
  std::vector<double> v;
  for (int p = 1; p <= lp.nz; ++p) v.push_back(lp.nz_value(p));
  return v;
}

std::vector<int> rows(const LPModell& lp) {
  std::vector<int> r;
  for (int p = 1; p <= lp.nz; ++p) r.push_back(lp.nz_row(p));
  return r;
}

TEST(LpModellColumnR4, AppendsWidenedValuesAndLeavesTheTag) {
  LPModell lp;
  INIT_LPMODELL(lp, 2, 2, 4, 0);
  lp.ncol = 2;
  LEGG_TIL_KOLONNE_R4(lp, 0.5F, 1.0e20F, 0.1F);
  EXPECT_EQ(lp.ncol, 3);
  EXPECT_EQ(lp.new_cols, 1);
  EXPECT_EQ(lp.col_cap, 6);  // 2 x 2 + 2
  EXPECT_EQ(lp.col_lower(3), 0.5);
  // The single-precision values exactly, not their decimal spelling.
  EXPECT_EQ(lp.obj(3), 0.100000001490116119384765625);
  EXPECT_EQ(lp.col_upper(3), 100000002004087734272.0);
  // Room left: no growth, and the tag already in the array stays.
  lp.col_tag(4) = 42;
  LEGG_TIL_KOLONNE_R4(lp, -1.0F, 2.0F, -3.0F);
  EXPECT_EQ(lp.ncol, 4);
  EXPECT_EQ(lp.col_cap, 6);
  EXPECT_EQ(lp.col_tag(4), 42);
  EXPECT_EQ(lp.col_upper(4), 2.0);
  EXPECT_EQ(lp.obj(4), -3.0);
}

TEST(LpModellRemoveElements, OrderedRowsLoseOneRunAndLaterRowsMoveDown) {
  struct Case {
    int first;
    int end;
    int removed;
    std::vector<double> values;
    std::vector<int> rows;
  };
  const std::vector<Case> cases{
      {2, 4, 5, {11, 41, 42, 43, 44}, {1, 2, 2, 2, 2}},
      {1, 2, 1, {21, 22, 31, 32, 33, 41, 42, 43, 44}, {1, 1, 2, 2, 2, 3, 3, 3, 3}},
      {4, 5, 4, {11, 21, 22, 31, 32, 33}, {1, 2, 2, 3, 3, 3}},
      {3, 3, 0, {11, 21, 22, 31, 32, 33, 41, 42, 43, 44}, {1, 2, 2, 3, 3, 3, 4, 4, 4, 4}},
  };
  for (const Case& c : cases) {
    LPModell lp;
    four_rows(lp);
    std::vector<int> starts;
    for (int i = 1; i <= 5; ++i) starts.push_back(lp.row_start(i));
    int removed = -1;
    EXPECT_EQ(FJERN_MATRISEELEMENT(lp, c.first, c.end, removed), 0);
    EXPECT_EQ(removed, c.removed) << c.first << ".." << c.end;
    EXPECT_EQ(lp.nz, 10 - c.removed);
    EXPECT_EQ(values(lp), c.values) << c.first << ".." << c.end;
    EXPECT_EQ(rows(lp), c.rows) << c.first << ".." << c.end;
    // Columns travel with their values.
    for (int p = 1; p <= lp.nz; ++p) EXPECT_EQ(lp.nz_col(p), static_cast<int>(lp.nz_value(p)) % 10);
    // Row starts and the row count are the caller's to renumber.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(lp.row_start(i), starts[static_cast<std::size_t>(i - 1)]);
    EXPECT_EQ(lp.nrow, 4);
  }
}

TEST(LpModellRemoveElements, UnsortedRowsAreFoundByScanning) {
  LPModell lp;
  four_rows(lp);
  lp.unsorted_rows = 4;
  // Interleave rows 4 and 2: positions 2 (row 2) and 7 (row 4) swap.
  std::swap(lp.nz_value(2), lp.nz_value(7));
  std::swap(lp.nz_col(2), lp.nz_col(7));
  std::swap(lp.nz_row(2), lp.nz_row(7));
  int removed = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(FJERN_MATRISEELEMENT(lp, 2, 4, removed), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // the count agrees with the row starts
  EXPECT_EQ(removed, 5);
  EXPECT_EQ(values(lp), (std::vector<double>{11, 41, 42, 43, 44}));
  EXPECT_EQ(rows(lp), (std::vector<int>{1, 2, 2, 2, 2}));
}

TEST(LpModellRemoveElements, ScanThatDisagreesWithTheRowStartsIsReported) {
  LPModell lp;
  four_rows(lp);
  lp.unsorted_rows = 4;
  lp.nz_row(10) = 3;  // a coefficient of row 4 claims row 3
  int removed = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(FJERN_MATRISEELEMENT(lp, 2, 4, removed), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  // New count 4, free position 5, next position 11, old count 10.
  EXPECT_EQ(out, list_line("FJERN_MATRISEELEMENT NZ, LEDIG, NESTE ", 4, 5, 11, 10) + "\n");
  EXPECT_EQ(removed, 6);
  EXPECT_EQ(rows(lp), (std::vector<int>{1, 2, 2, 2}));
}

TEST(LpModellRemoveElements, RangesOutsideTheRecordAreRefused) {
  struct Case {
    int first;
    int end;
  };
  for (const Case c : {Case{0, 2}, Case{3, 2}, Case{2, 6}, Case{-1, -1}}) {
    LPModell lp;
    four_rows(lp);
    int removed = -1;
    EXPECT_EQ(FJERN_MATRISEELEMENT(lp, c.first, c.end, removed), 1) << c.first << ".." << c.end;
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(lp.nz, 10);
    EXPECT_EQ(rows(lp), (std::vector<int>{1, 2, 2, 3, 3, 3, 4, 4, 4, 4}));
  }
  // A record that was never sized has no rows to take coefficients from.
  LPModell fresh;
  int removed = -1;
  EXPECT_EQ(FJERN_MATRISEELEMENT(fresh, 1, 1, removed), 1);
  EXPECT_EQ(removed, 0);
  // Row starts beyond the coefficients in use are refused before anything moves.
  LPModell broken;
  four_rows(broken);
  broken.nz = 6;
  EXPECT_EQ(FJERN_MATRISEELEMENT(broken, 1, 5, removed), 1);
  EXPECT_EQ(broken.nz, 6);
}

}  // namespace
}  // namespace vardolin
