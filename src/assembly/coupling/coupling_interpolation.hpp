// Interpolation of the tables of the coupling with the multi-area model:
// value tables given per point of a grid are reduced to one column for the
// value at which a week is solved (first column, last column, or linear
// between the two grid points around the value).
#pragma once

#include "util/arrays/parray.hpp"

#include <cstdint>
#include <span>

namespace vardolin {

// One value table of the coupling: n rows, the number c of its last grid
// column, the tables A and B (rows x grid columns) and their one-column
// targets A' and B' (rows).
struct KoblingsTabell {
  std::int32_t rows = 0;
  std::int32_t last_column = 0;
  PArray<double, 2> A;
  PArray<double, 2> B;
  PArray<double, 1> A_target;
  PArray<double, 1> B_target;
};

// One coupling entry: active flag, X (rows x grid columns) and its
// one-column target Y (rows).
struct KoblingsPost {
  bool active = false;
  PArray<double, 2> X;
  PArray<double, 1> Y;
};

// Interpolates every table with rows > 0 and every active entry at x on the
// grid g(1..N) (ascending):
// - mode <= 1 or x <= g(1): column 1;
// - x >= g(N): column c of each table, and for the entries column c of the
//   first table (column N when there is no table);
// - otherwise with t the first index in 2..N with x <= g(t) and
//   s = (x - g(t-1)) / (g(t) - g(t-1)): column t-1 plus s times the
//   difference to column t.
// Tables with rows <= 0 and inactive entries are left alone. Returns 0, or 1
// with nothing changed when N < 1, the grid holds fewer than N values, or a
// table or entry is too small for its rows and the column it would read.
[[nodiscard]] int interpolate_coupling_tables(std::int32_t N, float x, std::span<const double> grid,
                                              std::span<KoblingsTabell> tables, std::int32_t mode,
                                              std::span<KoblingsPost> entries);

}  // namespace vardolin
