// Production/discharge curves: table growth, best point, cleaning, copying,
// release and the week list.
#include "restrictions/curves/pq_curves.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/pq_curve_builder.hpp"

namespace vardolin {
namespace {

// The tests count on the builder setting nPkt from the length of the lists: the copy test expects
// 3 points without setting the count itself.
PQKurve curve(const std::vector<float>& mw, const std::vector<float>& m3s) { return test::pq_curve(mw, m3s); }

TEST(RestrictionsPQCurves, GrowthFromNoTableGivesDefaults) {
  std::vector<PQKurve> table;
  std::int32_t maks = -1;
  // The third argument is the number of slots to add, not the new size. The highest index goes
  // from -1 to -1 + 11 = 10, and the size is that index plus one.
  UtvidPQKurver(table, maks, 11);
  EXPECT_EQ(maks, 10);
  ASSERT_EQ(table.size(), 11u);
  for (const PQKurve& k : table) {
    EXPECT_EQ(k.nPkt, 0);
    EXPECT_EQ(k.iBest, 1);
    EXPECT_EQ(k.first_week, 1);
    // With first_week 1 and last_week 0 a new slot spans no weeks until a curve is stored in it.
    EXPECT_EQ(k.last_week, 0);
    EXPECT_EQ(k.Repeat, 0);
    EXPECT_FALSE(k.MW.has_storage());
  }
}

TEST(RestrictionsPQCurves, GrowthKeepsStoredCurvesAndTheirPoints) {
  std::vector<PQKurve> table;
  std::int32_t maks = -1;
  UtvidPQKurver(table, maks, 6);  // 0..5
  table[3] = curve({10, 25}, {20, 40});
  table[3].number = 7;
  // 5 + 13 = 18 as highest index. Growing the vector can move its elements, so curve 3 must come
  // through with its point lists as well as its scalars.
  UtvidPQKurver(table, maks, 13);
  EXPECT_EQ(maks, 18);
  ASSERT_EQ(table.size(), 19u);
  EXPECT_EQ(table[3].number, 7);
  ASSERT_EQ(table[3].M3s.size(), 2);
  EXPECT_EQ(table[3].M3s(2), 40.0f);
  EXPECT_EQ(table[18].nPkt, 0);
}

// The expected results fit one rule: a point stays if its discharge rises above the last kept one,
// starting from 0, and if none stays, the last point is kept. For {10, 8, 12} the 8 goes and 12 is
// then compared with 10, not with 8.
TEST(RestrictionsPQCurves, CleaningRemovesPointsWhoseDischargeDoesNotRise) {
  struct Case {
    const char* what;
    std::vector<float> mw, m3s;
    std::int32_t n;
    std::vector<float> mw_out, m3s_out;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"zero point and a repeated point", {0, 10, 10, 25}, {0, 20, 20, 40}, 2, {10, 25}, {20, 40}},
      {"equal discharges keep one point", {1, 2, 3}, {5, 5, 5}, 1, {1}, {5}},
      {"all at zero: the last point stays", {1, 2}, {0, 0}, 1, {2}, {0}},
      {"a falling point goes", {5, 4, 9}, {10, 8, 12}, 2, {5, 9}, {10, 12}},
      {"a NaN difference counts as rising", {1, 2}, {nan, 3}, 2, {1, 2}, {nan, 3}},
      {"rising curve is kept", {1, 2, 3}, {1, 2, 3}, 3, {1, 2, 3}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> mw = c.mw;
    std::vector<float> m3s = c.m3s;
    // The count goes in as the number of points and comes out as the number kept. Just the first n
    // entries are checked afterwards; what the vectors hold beyond them is left open.
    std::int32_t n = static_cast<std::int32_t>(mw.size());
    FjernIkkeStigendePunkter(n, mw, m3s);
    ASSERT_EQ(n, c.n);
    for (std::int32_t i = 0; i < n; ++i) {
      EXPECT_EQ(mw[static_cast<std::size_t>(i)], c.mw_out[static_cast<std::size_t>(i)]);
      const float want = c.m3s_out[static_cast<std::size_t>(i)];
      // NaN is not equal to itself, so EXPECT_EQ would fail on a point that was kept correctly.
      if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(m3s[static_cast<std::size_t>(i)]));
      } else {
        EXPECT_EQ(m3s[static_cast<std::size_t>(i)], want);
      }
    }
  }
}

// Ratios are MW per discharge. For {10, 25, 30} over {20, 40, 60} they are 0.5, 0.625 and 0.5, so
// point 2 wins. Points with discharge 0 have no ratio and are passed over, and a tie goes to the
// later point.
TEST(RestrictionsPQCurves, BestPointIsTheLargestProductionPerDischarge) {
  struct Case {
    const char* what;
    std::vector<float> mw, m3s;
    std::int32_t best;
  };
  const Case cases[] = {
      {"equal ratios: the later point", {10, 30}, {20, 60}, 2},
      {"all discharges zero: the last point", {0, 0}, {0, 0}, 2},
      {"middle point best", {10, 25, 30}, {20, 40, 60}, 2},
      {"negative ratios: the last point", {-1, -2, -3}, {1, 2, 3}, 3},
      {"zero discharge skipped", {5, 1}, {0, 10}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PQKurve k = curve(c.mw, c.m3s);
    // An impossible index, so that a call that does not set iBest is noticed.
    k.iBest = -9;
    FinnBestPunkt(k);
    EXPECT_EQ(k.iBest, c.best);
  }
  PQKurve empty;
  FinnBestPunkt(empty);
  // Points count from 1, so 0 stands for no best point and replaces the default of 1.
  EXPECT_EQ(empty.iBest, 0);
}

TEST(RestrictionsPQCurves, CopyTakesPointsAndEveryScalar) {
  PQKurve src = curve({10, 25, 31}, {20, 40, 55});
  src.iBest = 2;
  src.number = 4;
  src.first_week = 3;
  src.last_week = 90;
  src.Repeat = -1;
  src.PMax = 31;
  src.QMax = 55;
  src.local_conv_ = 1.25f;
  // The target starts with more points than the source, so its lists must shrink from 5 to 3 and
  // not keep old points at the end.
  PQKurve dst = curve({1, 2, 3, 4, 5}, {1, 2, 3, 4, 5});
  KopierPQKurve(src, dst);
  EXPECT_EQ(dst.nPkt, 3);
  ASSERT_EQ(dst.MW.size(), 3);
  EXPECT_EQ(dst.MW(3), 31.0f);
  EXPECT_EQ(dst.M3s(2), 40.0f);
  EXPECT_EQ(dst.iBest, 2);
  EXPECT_EQ(dst.number, 4);
  EXPECT_EQ(dst.first_week, 3);
  EXPECT_EQ(dst.last_week, 90);
  EXPECT_TRUE(dst.repeats());
  EXPECT_EQ(dst.PMax, 31.0f);
  EXPECT_EQ(dst.QMax, 55.0f);
  EXPECT_EQ(dst.local_conv_, 1.25f);
}

// A target whose lists already hold the source's point count keeps them
// (a copy every week allocates nothing) and still gets exactly the
// source's points; a point the source's lists do not hold reads 0, not
// what the target held before.
TEST(RestrictionsPQCurves, CopyIntoATargetOfTheSameSizeReusesItsLists) {
  PQKurve src = curve({10, 25, 31}, {20, 40, 55});
  PQKurve dst = curve({7, 8, 9}, {7, 8, 9});
  // The address of the list shows whether it was allocated again; equal contents alone would not.
  const float* mw = dst.MW.data();
  KopierPQKurve(src, dst);
  EXPECT_EQ(dst.MW.data(), mw);
  EXPECT_EQ(dst.MW(1), 10.0f);
  EXPECT_EQ(dst.M3s(3), 55.0f);
  PQKurve kort = curve({4, 5}, {6, 7});
  kort.nPkt = 3;  // more points than its lists hold
  KopierPQKurve(kort, dst);
  EXPECT_EQ(dst.MW.data(), mw);
  EXPECT_EQ(dst.MW(2), 5.0f);
  EXPECT_EQ(dst.MW(3), 0.0f);
  // Position 3 held 55 after the first copy, so a 0 here shows that the tail was cleared and not
  // just left unwritten.
  EXPECT_EQ(dst.M3s(3), 0.0f);
}

TEST(RestrictionsPQCurves, ReleaseAndWeekList) {
  std::vector<PQKurve> table(4);
  table[2] = curve({1}, {1});
  // The count decides, not the size of the table: with 0 the four slots stay, and with a positive
  // count the table is emptied and the count set to 0.
  std::int32_t count = 0;
  FrigiPQKurver(table, count);
  EXPECT_EQ(table.size(), 4u);  // count 0 releases nothing
  EXPECT_EQ(count, 0);
  count = 3;
  FrigiPQKurver(table, count);
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(count, 0);

  std::vector<Ukeoppslag> weeks;
  std::int32_t n = 0;
  AllokerUkeliste(weeks, n, 0);
  EXPECT_TRUE(weeks.empty());
  EXPECT_EQ(n, 0);
  AllokerUkeliste(weeks, n, 3);
  ASSERT_EQ(weeks.size(), 3u);
  // The second entry is marked because a plain resize from 3 to 2 would keep it. The expected
  // zeros and unallocated list show that a new week list starts from fresh entries.
  weeks[1].Endring = -1;
  weeks[1].Kurveindeks.allocate_extents({5});
  AllokerUkeliste(weeks, n, 2);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(weeks.size(), 2u);
  for (const Ukeoppslag& u : weeks) {
    EXPECT_EQ(u.Endring, 0);
    EXPECT_FALSE(u.Kurveindeks.has_storage());
  }
}

}  // namespace
}  // namespace vardolin
