// Tests of the array template PArray: allocation, resizing, bounds, release,
// copies and the size limit.
#include "util/arrays/parray.hpp"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "util/process/stop.hpp"

namespace vardolin {
namespace {

// Pins how PArray storage is made, resized, copied, moved and released. Elements are addressed
// from each dimension's own lower bound but lie column after column in one block, which the tests
// read through data(), iterators or a span. Resizing must hand over a new block with bounds
// starting at 1, and a request for no elements must still give storage, so an empty array and one
// without storage are different states.
std::vector<std::int32_t> values(const PArray<std::int32_t, 1>& a) { return {a.begin(), a.end()}; }

// Builds an array with bounds 1..n from a vector, so the vector's element i lands at index i + 1.
PArray<std::int32_t, 1> make_int1(std::vector<std::int32_t> v) {
  PArray<std::int32_t, 1> a;
  alloc_int1_zero(1, static_cast<std::int32_t>(v.size()), a);
  for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<int>(i) + 1) = v[i];
  return a;
}

TEST(PArray, ResizeRank1KeepsLeadingElementsInNewStorage) {
  struct Case {
    std::int32_t n;
    std::int32_t extent;
    std::vector<std::int32_t> kept;
  };
  // Growing to 5 keeps all three values, 2 cuts the last one, and -3 counts as 0.
  const Case cases[] = {
      {5, 5, {7, 8, 9}}, {3, 3, {7, 8, 9}}, {2, 2, {7, 8}}, {0, 0, {}}, {-3, 0, {}},
  };
  for (const Case& c : cases) {
    PArray<std::int32_t, 1> a = make_int1({7, 8, 9});
    // The block must move even for n = 3, where the size stays the same, so a pointer taken from
    // data() has to be fetched again after a resize.
    const std::int32_t* before = a.data();
    resize_int1(a, c.n);
    ASSERT_TRUE(a.has_storage()) << c.n;
    EXPECT_EQ(a.lower(1), 1);
    EXPECT_EQ(a.extent(1), c.extent) << c.n;
    EXPECT_NE(a.data(), before) << "storage must move, n=" << c.n;
    // Compares just the carried-over elements; for n = 5 the values at 4 and 5 are not looked at.
    std::vector<std::int32_t> got(a.begin(), a.begin() + c.kept.size());
    EXPECT_EQ(got, c.kept) << c.n;
  }
}

TEST(PArray, ResizeWithoutStorageGivesStorageWithLowerBoundOne) {
  PArray<std::int32_t, 1> a;
  EXPECT_FALSE(a.has_storage());
  resize_int1(a, 5);
  EXPECT_TRUE(a.has_storage());
  EXPECT_EQ(a.lower(1), 1);
  EXPECT_EQ(a.upper(1), 5);
}

TEST(PArray, ResizeFromOtherLowerBoundRestartsAtOne) {
  PArray<double, 1> a;
  alloc_dreal1_zero(0, 2, a);  // elements 0, 1, 2
  a(0) = 10;
  a(1) = 11;
  a(2) = 12;
  resize_dreal1(a, 4);
  EXPECT_EQ(a.lower(1), 1);
  // Carried by position in the block: the old first element is the new first.
  EXPECT_EQ(a(1), 10);
  EXPECT_EQ(a(3), 12);
}

TEST(PArray, ResizeChar1PadsWithBlanks) {
  PArray<FixedText, 1> a;
  alloc_char1_blank(4, a, 1, 2);
  a.set_text("ab", 1);
  a.set_text("cd", 2);
  resize_char1(4, a, 3);
  ASSERT_EQ(a.extent(1), 3);
  EXPECT_EQ(std::as_const(a)(1), "ab  ");
  EXPECT_EQ(std::as_const(a)(2), "cd  ");
  EXPECT_EQ(std::as_const(a)(3), "    ");
  // A longer element length pads, a shorter one cuts.
  resize_char1(6, a, 2);
  EXPECT_EQ(std::as_const(a)(1), "ab    ");
  // The element length is 6 since the resize above, so the text fits whole before the next resize
  // cuts it to 3.
  a.set_text("abcdef", 2);
  resize_char1(3, a, 2);
  EXPECT_EQ(std::as_const(a)(2), "abc");
}

TEST(PArray, ShrinkNeverGrowsAndWritesBackTheCount) {
  struct Case {
    bool with_storage;
    std::int32_t n;
    std::int32_t n_after;
    std::int32_t extent;
  };
  // Asking for 5 of 3 elements keeps 3 and sets n to 3. A count of -1 empties the array but stays
  // -1 in n. Without storage there is nothing to shrink, and 4 elements are allocated.
  const Case cases[] = {{true, 5, 3, 3}, {true, 2, 2, 2}, {true, -1, -1, 0}, {false, 4, 4, 4}};
  for (const Case& c : cases) {
    PArray<std::int32_t, 1> a;
    if (c.with_storage) a = make_int1({4, 5, 6});
    const std::int32_t* before = a.data();
    std::int32_t n = c.n;
    shrink_int1(a, n);
    EXPECT_EQ(n, c.n_after) << c.n;
    EXPECT_EQ(a.extent(1), c.extent) << c.n;
    if (c.with_storage) {
      EXPECT_NE(a.data(), before);
      // The starting values 4, 5, 6 equal 3 + i, so this shows that the leading elements were kept
      // in order.
      for (std::int32_t i = 1; i <= c.extent; ++i) EXPECT_EQ(a(i), 3 + i);
    }
  }
}

TEST(PArray, ResizeRank2MovesEachColumnBlock) {
  PArray<std::int32_t, 2> a;
  resize_int2(a, 3, 2);  // without storage: zero-filled
  for (int v : a) EXPECT_EQ(v, 0);
  // Each value spells its own indices, such as 21 at (2, 1), so an element carried to the wrong
  // place shows up.
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) a(i, j) = 10 * i + j;
  struct Case {
    std::int32_t s1, s2;
  };
  // The cases cut one dimension while the other grows, keep the shape, and empty the first
  // dimension, where no element is left to compare and just the extents count.
  for (const Case c : {Case{2, 3}, Case{4, 1}, Case{3, 2}, Case{0, 5}}) {
    // Works on a deep copy, so every case starts from the same 3 x 2 array.
    PArray<std::int32_t, 2> b = a;
    resize_int2(b, c.s1, c.s2);
    EXPECT_EQ(b.extent(1), std::max(c.s1, 0));
    EXPECT_EQ(b.extent(2), std::max(c.s2, 0));
    for (int j = 1; j <= std::min(2, c.s2); ++j)
      for (int i = 1; i <= std::min(3, c.s1); ++i) EXPECT_EQ(b(i, j), 10 * i + j) << c.s1 << "x" << c.s2;
  }
}

TEST(PArray, AllocateWithBoundsClearsAndReplaces) {
  PArray<float, 3> a;
  // Bounds come in pairs: 0..2, -1..1 and 5..5 give 3 x 3 x 1 = 9 elements.
  alloc_real3_zero(0, 2, -1, 1, 5, 5, a);
  EXPECT_EQ(a.size(), 9);
  EXPECT_EQ(a.lower(2), -1);
  EXPECT_EQ(a.upper(3), 5);
  // The offset is (2 - 0) + 3 x (1 + 1) = 8; for (0, 0, 5) below it is 0 + 3 x (0 + 1) = 3.
  a(2, 1, 5) = 3.5F;
  // Column-major: the last element of the block.
  EXPECT_EQ(a.data()[8], 3.5F);
  a(0, 0, 5) = 1.0F;
  EXPECT_EQ(a.data()[3], 1.0F);
  // Again 9 elements under other bounds: the 3.5 and 1.0 written above must not show through.
  alloc_real3_zero(1, 3, 1, 3, 1, 1, a);
  for (float v : a) EXPECT_EQ(v, 0.0F);
}

TEST(PArray, ZeroElementArraysStillHaveStorage) {
  PArray<std::int32_t, 2> a;
  // The range 1..0 is empty, which makes the whole array empty while the second dimension keeps
  // its extent of 5.
  alloc_int2_zero(1, 0, 1, 5, a);
  EXPECT_TRUE(a.has_storage());
  EXPECT_EQ(a.size(), 0);
  EXPECT_EQ(a.extent(1), 0);
  EXPECT_EQ(a.extent(2), 5);
  PArray<double, 1> b;
  alloc_pdreal1_pointer(std::vector<std::int32_t>{-4}, b);
  EXPECT_TRUE(b.has_storage());
  EXPECT_EQ(b.extent(1), 0);
  dealloc_pdreal1_pointer(b);
  EXPECT_FALSE(b.has_storage());
}

TEST(PArray, AllocateByExtentsUpToRankTen) {
  PArray<std::int64_t, 10> a;
  const std::vector<std::int32_t> ext{2, 1, 1, 1, 1, 1, 1, 1, 1, 3};
  alloc_plong10_pointer(ext, a);
  EXPECT_EQ(a.size(), 6);
  for (int d = 1; d <= 10; ++d) EXPECT_EQ(a.lower(d), 1);
  // With 2 x 3 = 6 elements, the last index of both long dimensions gives offset 1 + 2 x 2 = 5.
  a(2, 1, 1, 1, 1, 1, 1, 1, 1, 3) = 42;
  EXPECT_EQ(a.data()[5], 42);
  EXPECT_EQ(a(1, 1, 1, 1, 1, 1, 1, 1, 1, 1), 0);
  // A second allocation gives the old storage back and clears.
  alloc_plong10_pointer(ext, a);
  EXPECT_EQ(a.data()[5], 0);
}

TEST(PArray, ReleaseIsQuietAndRepeatable) {
  PArray<float, 4> a;
  dealloc_preal4_pointer(a);  // no storage: nothing happens
  alloc_real4_zero(1, 2, 1, 2, 1, 2, 0, 1, a);
  EXPECT_EQ(a.lower(4), 0);
  dealloc_preal4_pointer(a);
  EXPECT_FALSE(a.has_storage());
  EXPECT_EQ(a.size(), 0);
  // Release also resets the bounds: this dimension started at 0 before and now reports the default
  // 1 with extent 0.
  EXPECT_EQ(a.lower(4), 1);
  EXPECT_EQ(a.extent(4), 0);
  dealloc_preal4_pointer(a);
  EXPECT_FALSE(a.has_storage());
}

// The allocation routines' shapes: lower bounds, empty ranges that still
// give storage, and no value of earlier storage surviving a new allocation.
TEST(PArray, AllocationShapesAndEmptyRanges) {
  // Holds the expected shape beside the one found, so that all cases are gathered first and
  // checked by one loop, with `what` naming the case that fails.
  struct Shape {
    const char* what;
    std::int64_t size;
    std::vector<std::int32_t> lower, extent;
    std::vector<std::int32_t> got_lower, got_extent;
    std::int64_t got_size;
    bool storage;
    bool cleared;
  };
  // Must be called right after the allocation under test, because it copies the array's state and
  // the same array is then allocated again.
  auto shape_of = [](const char* what, const auto& a, std::vector<std::int32_t> lower,
                     std::vector<std::int32_t> extent, std::int64_t size) {
    Shape s{what, size, std::move(lower), std::move(extent), {}, {}, a.size(), a.has_storage(), true};
    for (int d = 1; d <= a.rank; ++d) {
      s.got_lower.push_back(a.lower(d));
      s.got_extent.push_back(a.extent(d));
    }
    // Cleared means blanks for text arrays and zero for numbers; an array with no elements passes
    // either way.
    if constexpr (std::remove_cvref_t<decltype(a)>::kText) {
      for (char c : a.chars()) s.cleared = s.cleared && c == ' ';
    } else {
      for (auto v : a) s.cleared = s.cleared && v == 0;
    }
    return s;
  };
  std::vector<Shape> shapes;
  {
    PArray<std::int32_t, 1> a;
    alloc_int1_zero(0, 10, a);
    shapes.push_back(shape_of("alloc_int1_zero 0..10", a, {0}, {11}, 11));
    a(0) = 5;
    // A range whose end lies before its start keeps the lower bound 5 and gets extent 0.
    alloc_int1_zero(5, 3, a);
    shapes.push_back(shape_of("alloc_int1_zero hi < lo", a, {5}, {0}, 0));
  }
  {
    PArray<FixedText, 1> a;
    alloc_char1_blank(8, a, 1, 3);
    shapes.push_back(shape_of("alloc_char1_blank len 8, 1..3", a, {1}, {3}, 3));
    EXPECT_EQ(a.element_length(), 8);
    EXPECT_EQ(std::as_const(a)(3), std::string(8, ' '));
  }
  {
    PArray<std::int32_t, 2> a;
    alloc_int2_zero(3, 2, 1, 0, a);
    shapes.push_back(shape_of("alloc_int2_zero both ranges empty", a, {3, 1}, {0, 0}, 0));
  }
  {
    PArray<std::int32_t, 3> a;
    alloc_pinteger3_pointer(std::vector<std::int32_t>{2, 0, 4}, a);
    shapes.push_back(shape_of("alloc_pinteger3_pointer (2, 0, 4)", a, {1, 1, 1}, {2, 0, 4}, 0));
    alloc_pinteger3_pointer(std::vector<std::int32_t>{2, -1, 4}, a);
    shapes.push_back(shape_of("alloc_pinteger3_pointer (2, -1, 4)", a, {1, 1, 1}, {2, 0, 4}, 0));
  }
  {
    // The same shape again: a new block, every old value gone.
    PArray<std::int32_t, 2> a;
    alloc_int2_zero(1, 2, 1, 3, a);
    // Fills the block with a value that clearing would remove, so leftovers of the old storage
    // would be seen in the second allocation.
    for (auto& v : a) v = 7;
    alloc_int2_zero(1, 2, 1, 3, a);
    shapes.push_back(shape_of("alloc_int2_zero over storage of the same shape", a, {1, 1}, {2, 3}, 6));
    PArray<float, 2> b;
    alloc_preal2_pointer(std::vector<std::int32_t>{2, 2}, b);
    for (auto& v : b) v = 1.5F;
    alloc_preal2_pointer(std::vector<std::int32_t>{2, 2}, b);
    shapes.push_back(shape_of("alloc_preal2_pointer over storage of the same shape", b, {1, 1}, {2, 2}, 4));
  }
  for (const Shape& s : shapes) {
    EXPECT_TRUE(s.storage) << s.what;
    EXPECT_EQ(s.got_lower, s.lower) << s.what;
    EXPECT_EQ(s.got_extent, s.extent) << s.what;
    EXPECT_EQ(s.got_size, s.size) << s.what;
    EXPECT_TRUE(s.cleared) << s.what;
  }
}

TEST(PArray, ResizeCarriesTheCommonBlockOver) {
  // 2 x 3 to 3 x 2: (1,1), (2,1), (1,2), (2,2) keep their values.
  PArray<std::int32_t, 2> a;
  alloc_int2_zero(1, 2, 1, 3, a);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 2; ++i) a(i, j) = 10 * i + j;
  // Elements change their offset here: (1, 2) sits at offset 2 with two rows and at offset 3 with
  // three, so copying the block straight through would misplace it. Column 3 is dropped.
  resize_int2(a, 3, 2);
  ASSERT_EQ(a.extent(1), 3);
  ASSERT_EQ(a.extent(2), 2);
  const std::vector<std::pair<int, int>> kept = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
  for (const auto& [i, j] : kept) EXPECT_EQ(a(i, j), 10 * i + j) << i << "," << j;

  // To the current extent: equal contents in a new block.
  PArray<float, 1> r;
  alloc_real1_zero(1, 3, r);
  r(1) = 1.5F;
  r(2) = -2.0F;
  r(3) = 4.25F;
  const float* before = r.data();
  resize_real1(r, 3);
  EXPECT_NE(r.data(), before);
  EXPECT_EQ(std::vector<float>(r.begin(), r.end()), (std::vector<float>{1.5F, -2.0F, 4.25F}));
}

TEST(PArray, CopyIsDeepAndMoveEmptiesTheSource) {
  PArray<std::int32_t, 1> a = make_int1({1, 2});
  PArray<std::int32_t, 1> b = a;
  // Writing through the copy must leave the source alone, which holds only when the two have
  // separate blocks.
  b(1) = 9;
  EXPECT_EQ(a(1), 1);
  PArray<std::int32_t, 1> c = std::move(a);
  EXPECT_FALSE(a.has_storage());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(values(c), (std::vector<std::int32_t>{1, 2}));
}

TEST(PArray, SpansSeeTheBlockForLibraryBoundaries) {
  PArray<double, 2> a;
  alloc_dreal2_zero(1, 2, 1, 2, a);
  std::span<double> s = a;
  ASSERT_EQ(s.size(), 4U);
  // Offset 1 is the second row of the first column, since the first index runs fastest; the write
  // through the span must show in the array itself.
  s[1] = 7.0;
  EXPECT_EQ(a(2, 1), 7.0);
}

TEST(PArray, ASizeBeyondSixtyFourBitsStopsTheRunWithStatusOne) {
  // Makes a stop arrive as a ProcessStopped exception, so the exit status can be checked without
  // ending the test program.
  set_stop_throws(true);
  PArray<double, 4> a;
  // The product is about 2^95 elements, too large for a 64-bit count even before multiplying by
  // the element size.
  const std::vector<std::int32_t> ext{INT32_MAX, INT32_MAX, INT32_MAX, 4};
  try {
    alloc_pdreal4_pointer(ext, a);
    ADD_FAILURE() << "allocation returned";
  } catch (const ProcessStopped& e) {
    EXPECT_EQ(e.exit_code, 1);
  }
  // Back to really ending the process, which the EXPECT_EXIT check below needs; it runs the call
  // in a child process and matches its exit status and error text.
  set_stop_throws(false);
  // The failed allocation must leave the array without storage.
  EXPECT_FALSE(a.has_storage());
  EXPECT_EXIT(alloc_pdreal4_pointer(ext, a), ::testing::ExitedWithCode(1), "out of memory");
}

#ifndef NDEBUG
TEST(PArrayDeathTest, IndexOutsideItsBoundsIsCaughtInDebugBuilds) {
  PArray<std::int32_t, 2> a;
  alloc_int2_zero(0, 2, 1, 3, a);
  EXPECT_DEATH(a(3, 1) = 1, "outside bounds 0:2 of dimension 1");
  // Index 0 is valid in the first dimension, whose range is 0:2, so it is the second dimension
  // that reports the error.
  EXPECT_DEATH(a(0, 0) = 1, "outside bounds 1:3 of dimension 2");
  // An array that was never allocated has no valid index, so even 1 must be caught.
  PArray<std::int32_t, 1> none;
  EXPECT_DEATH(none(1) = 1, "dimension 1");
}
#endif

}  // namespace
}  // namespace vardolin
