// Weekly result buffers of a pass: shapes, the zeroed tables, the column-0
// table and the release.
#include "assembly/period/result_buffers.hpp"

#include <gtest/gtest.h>

namespace vardolin {
namespace {

// T is deduced from both arguments, so the literal must match the element type exactly: 7.0f for
// the float tables, 7.0 for Tabell10.
template <class T, int R>
void fill(PArray<T, R>& a, T v) {
  for (auto& x : a.span()) x = v;
}

// Stops at the first nonzero element. An empty table also passes, so a caller must check the
// extents separately.
template <class T, int R>
bool all_zero(const PArray<T, R>& a) {
  for (const auto& x : a.span())
    if (x != T{}) return false;
  return true;
}

TEST(ResultBuffers, ShapesAndZeroedTables) {
  Resultatbuffer b;
  b.A = 2;
  b.B = 3;
  AllokerResultatbuffer(b, 4);
  for (const auto* t : {&b.Tabell1, &b.Tabell4, &b.Tabell5, &b.Tabell6, &b.Tabell7}) {
    EXPECT_EQ(t->extent(1), 2);
    EXPECT_EQ(t->extent(2), 4);
  }
  for (const auto* t : {&b.Tabell2, &b.Tabell3, &b.Tabell8, &b.Tabell9}) EXPECT_EQ(t->extent(1), 4);
  EXPECT_EQ(b.Tabell10.extent(1), 3);
  // The second dimension starts at 0, so a count of 4 gives five columns, 0 to 4.
  EXPECT_EQ(b.Tabell10.lower(2), 0);
  EXPECT_EQ(b.Tabell10.upper(2), 4);
  EXPECT_EQ(b.Tabell11.extent(1), 3);
  EXPECT_EQ(b.Tabell11.extent(2), 4);

  // Contents never survive a reallocation; the zero tables are zero.
  fill(b.Tabell1, 7.0f);
  fill(b.Tabell5, 7.0f);
  fill(b.Tabell10, 7.0);
  // Column 0 gets its own value, in the last row (B = 3), to show that it is cleared too.
  b.Tabell10(3, 0) = 9.0;
  // Called again with no release in between; A and B keep their values and only the column count
  // shrinks.
  AllokerResultatbuffer(b, 2);
  EXPECT_EQ(b.Tabell1.extent(2), 2);
  for (const auto* t : {&b.Tabell1, &b.Tabell4, &b.Tabell5, &b.Tabell6, &b.Tabell7}) EXPECT_TRUE(all_zero(*t));
  EXPECT_TRUE(all_zero(b.Tabell10));
  EXPECT_EQ(b.Tabell10(3, 0), 0.0);
  EXPECT_EQ(b.Tabell10.upper(2), 2);
}

TEST(ResultBuffers, NoColumnsAndRelease) {
  Resultatbuffer b;
  b.A = 2;
  b.B = 3;
  AllokerResultatbuffer(b, 0);
  EXPECT_EQ(b.Tabell1.extent(2), 0);
  EXPECT_EQ(b.Tabell2.extent(1), 0);
  EXPECT_EQ(b.Tabell11.extent(2), 0);
  EXPECT_EQ(b.Tabell10.extent(2), 1);  // column 0 stays
  EXPECT_EQ(b.Tabell10(2, 0), 0.0);
  // Negative sizes give an allocated table with no elements, which has_storage() still tells apart
  // from a released one.
  b.B = -1;
  AllokerResultatbuffer(b, -3);
  EXPECT_TRUE(b.Tabell10.has_storage());
  EXPECT_EQ(b.Tabell10.size(), 0);
  FrigiResultatbuffer(b);
  EXPECT_FALSE(b.Tabell1.has_storage());
  EXPECT_FALSE(b.Tabell3.has_storage());
  EXPECT_FALSE(b.Tabell9.has_storage());
  EXPECT_FALSE(b.Tabell10.has_storage());
  EXPECT_FALSE(b.Tabell11.has_storage());
}

}  // namespace
}  // namespace vardolin
