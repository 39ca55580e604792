// Tests of the interpolation of the multi-area coupling tables: below and at
// the first grid point, at an interior grid point, between two points, at
// and beyond the last point (the table's own last column), the mode that
// always takes column 1, and what is left alone or refused.
#include "assembly/coupling/coupling_interpolation.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vardolin {
namespace {

// Column c of row i holds 10 i + c^2 in A, -(10 i + c^2) in B and
// 100 i + c in X, so that every column is told apart.
KoblingsTabell table(std::int32_t rows, std::int32_t columns, std::int32_t last) {
  KoblingsTabell t;
  t.rows = rows;
  t.last_column = last;
  t.A.allocate_extents({rows, columns});
  t.B.allocate_extents({rows, columns});
  t.A_target.allocate_extents({rows});
  t.B_target.allocate_extents({rows});
  for (std::int32_t i = 1; i <= rows; ++i)
    for (std::int32_t c = 1; c <= columns; ++c) {
      t.A(i, c) = 10.0 * i + c * c;
      t.B(i, c) = -(10.0 * i + c * c);
    }
  return t;
}

KoblingsPost entry(std::int32_t rows, std::int32_t columns, bool active) {
  KoblingsPost e;
  e.active = active;
  e.X.allocate_extents({rows, columns});
  e.Y.allocate_extents({rows});
  for (std::int32_t i = 1; i <= rows; ++i)
    for (std::int32_t c = 1; c <= columns; ++c) e.X(i, c) = 100.0 * i + c;
  for (std::int32_t i = 1; i <= rows; ++i) e.Y(i) = -7.0;
  return e;
}

TEST(CouplingInterpolation, ColumnsChosenByTheValue) {
  const std::vector<double> grid = {1.0, 2.0, 4.0};
  struct Case {
    const char* name;
    float x;
    std::int32_t mode;
    double A_row2;  // expected A'(2) (10 * 2 + c^2 at the column read)
    double Y_row1;  // expected Y(1) of the active entry (100 + c)
  };
  const std::vector<Case> cases = {
      {"below g(1)", 0.5F, 2, 21.0, 101.0},
      {"at g(1)", 1.0F, 2, 21.0, 101.0},
      {"interior grid point g(2)", 2.0F, 2, 24.0, 102.0},
      {"between g(2) and g(3), s = 1/2", 3.0F, 2, 20.0 + (4.0 + 9.0) / 2.0, 102.5},
      {"between g(1) and g(2), s = 1/4", 1.25F, 2, 21.0 + 3.0 / 4.0, 101.25},
      {"at g(N)", 4.0F, 2, 29.0, 103.0},
      {"beyond g(N)", 9.0F, 2, 29.0, 103.0},
      {"mode 1 takes column 1", 3.0F, 1, 21.0, 101.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<KoblingsTabell> tables;
    tables.push_back(table(2, 3, 3));
    tables.push_back(table(0, 3, 3));  // no rows: left alone
    tables[1].A_target.allocate_extents({1});
    tables[1].A_target(1) = 5.0;
    std::vector<KoblingsPost> entries;
    entries.push_back(entry(1, 3, true));
    entries.push_back(entry(1, 3, false));
    ASSERT_EQ(interpolate_coupling_tables(3, c.x, grid, tables, c.mode, entries), 0);
    EXPECT_DOUBLE_EQ(tables[0].A_target(2), c.A_row2);
    EXPECT_DOUBLE_EQ(tables[0].B_target(2), -c.A_row2);
    EXPECT_DOUBLE_EQ(entries[0].Y(1), c.Y_row1);
    EXPECT_EQ(tables[1].A_target(1), 5.0);
    EXPECT_EQ(entries[1].Y(1), -7.0);
  }
}

// Beyond the grid each table takes its own last column, and the entries the
// first table's.
TEST(CouplingInterpolation, BeyondTheGridTakesEachTablesLastColumn) {
  const std::vector<double> grid = {0.0, 1.0, 2.0, 3.0};
  std::vector<KoblingsTabell> tables;
  tables.push_back(table(1, 4, 2));
  tables.push_back(table(1, 4, 4));
  std::vector<KoblingsPost> entries;
  entries.push_back(entry(2, 4, true));
  ASSERT_EQ(interpolate_coupling_tables(4, 5.0F, grid, tables, 2, entries), 0);
  EXPECT_EQ(tables[0].A_target(1), 14.0);
  EXPECT_EQ(tables[1].A_target(1), 26.0);
  EXPECT_EQ(entries[0].Y(2), 202.0);
}

TEST(CouplingInterpolation, RefusedWithoutChange) {
  const std::vector<double> grid = {1.0, 2.0};
  std::vector<KoblingsTabell> tables;
  tables.push_back(table(2, 2, 3));  // last column beyond the table
  tables[0].A_target(1) = 8.0;
  std::vector<KoblingsPost> entries;
  EXPECT_EQ(interpolate_coupling_tables(2, 5.0F, grid, tables, 2, entries), 1);
  EXPECT_EQ(tables[0].A_target(1), 8.0);
  EXPECT_EQ(interpolate_coupling_tables(3, 1.5F, grid, tables, 2, entries), 1);  // grid shorter than N
  EXPECT_EQ(interpolate_coupling_tables(2, 1.5F, grid, tables, 2, entries), 0);  // columns 1, 2 exist
  EXPECT_DOUBLE_EQ(tables[0].A_target(1), 10.0 + 2.5);
}

}  // namespace
}  // namespace vardolin
