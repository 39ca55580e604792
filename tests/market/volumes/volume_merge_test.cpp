// Contract volume adding on a two-contract fixture and load-period merging
// of the price-dependent market record and an area table, each checked
// against sums worked out by hand.
#include "market/volumes/volume_merge.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vardolin::test {
namespace {

// Two load periods, three weeks. Contract A (type 1) and contract B (type
// 3), both flagged: A's volumes are 1..6, B's 10..60 (load period fastest).
TEST(LeggTilAvtalevolum, TwoContracts) {
  const std::vector<float> A = {1, 2, 3, 4, 5, 6};
  const std::vector<float> B = {10, 20, 30, 40, 50, 60};
  std::vector<float> T(2 * 3 * 2, 0.0F);
  std::vector<float> S(6, 0.5F);
  std::vector<float> S2(6, 0.0F);
  ASSERT_EQ(LeggTilAvtalevolum(1, true, 1, 2, 3, 1, 3, A, T, S, S2), 0);
  ASSERT_EQ(LeggTilAvtalevolum(3, true, 2, 2, 3, 2, 2, B, T, S, S2), 0);  // week 2 only
  // T: slot 1 = A; slot 2 = B in week 2 only.
  EXPECT_EQ(T, (std::vector<float>{1, 2, 3, 4, 5, 6, 0, 0, 30, 40, 0, 0}));
  // Type 3 reaches neither area table.
  EXPECT_EQ(S, (std::vector<float>{1.5F, 2.5F, 3.5F, 4.5F, 5.5F, 6.5F}));
  EXPECT_EQ(S2, (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST(LeggTilAvtalevolum, FlagSlotAndWeekLimits) {
  const std::vector<float> X = {1, 2, 3, 4, 5, 6};
  struct Row {
    const char* what;
    std::int32_t type;
    bool flag;
    std::int32_t f, a, c, b;
    std::vector<float> T, S, S2;
    int status;
  };
  const std::vector<Row> rows = {
      {"unflagged: no second table", 2, false, 1, 3, 1, 3, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0}, 0},
      {"type 4: contract table only", 4, true, 1, 3, 1, 3, {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, 0},
      {"slot 0: area tables only", 1, true, 0, 3, 2, 3, {0, 0, 0, 0, 0, 0}, {0, 0, 3, 4, 5, 6}, {0, 0, 3, 4, 5, 6}, 0},
      {"last week b below a", 1, false, 1, 3, 1, 1, {1, 2, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, 0},
      {"no week", 1, true, 1, 3, 3, 2, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, 0},
      {"slot beyond the contract table", 1, true, 2, 3, 1, 3, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, 1},
      {"weeks beyond the source", 1, true, 1, 4, 1, 4, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<float> T(6, 0.0F), S(6, 0.0F), S2(6, 0.0F);
    EXPECT_EQ(LeggTilAvtalevolum(row.type, row.flag, row.f, 2, row.a, row.c, row.b, X, T, S, S2), row.status);
    EXPECT_EQ(T, row.T);
    EXPECT_EQ(S, row.S);
    EXPECT_EQ(S2, row.S2);
  }
}

TEST(SlaaSammenLastperioder, MarketRecordAndAreaTable) {
  // Two objects, two load periods, two intervals.
  Trinndata d;
  d.AntObjekter = 2;
  d.AntAvsnitt = 2;
  d.NPRE = 2;
  d.AntPref = 1;
  d.Eier.allocate_extents({2, 2, 2});
  d.Pris.allocate_extents({2, 2, 2});
  d.Mengde.allocate_extents({2, 2, 2});
  d.MengdeVV.allocate_extents({1, 2, 2});
  // (object, load period, interval), first index fastest.
  const std::vector<std::int32_t> owners = {1, 2, 2, 1, 1, 2, 2, 1};
  const std::vector<float> prices = {10, 20, 11, 21, 30, 40, 31, 41};
  const std::vector<float> quantities = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<float> vv = {0.5F, 0.25F, 2, 3};
  std::copy(owners.begin(), owners.end(), d.Eier.data());
  std::copy(prices.begin(), prices.end(), d.Pris.data());
  std::copy(quantities.begin(), quantities.end(), d.Mengde.data());
  std::copy(vv.begin(), vv.end(), d.MengdeVV.data());
  PArray<float, 2> area;
  area.allocate_extents({2, 3});  // (load period, week)
  const std::vector<float> a = {1, 2, 3, 4, 5, 6};
  std::copy(a.begin(), a.end(), area.data());
  PArray<float, 2>* tables[] = {&area};

  SlaaSammenLastperioder(tables, d);
  EXPECT_EQ(d.AntAvsnitt, 1);
  EXPECT_EQ(d.Eier.extent(2), 1);
  EXPECT_EQ(std::vector<std::int32_t>(d.Eier.begin(), d.Eier.end()), (std::vector<std::int32_t>{1, 2, 1, 2}));
  EXPECT_EQ(std::vector<float>(d.Pris.begin(), d.Pris.end()), (std::vector<float>{10, 20, 30, 40}));
  // Sums over the load periods: (1+3, 2+4) and (5+7, 6+8).
  EXPECT_EQ(std::vector<float>(d.Mengde.begin(), d.Mengde.end()), (std::vector<float>{4, 6, 12, 14}));
  EXPECT_EQ(std::vector<float>(d.MengdeVV.begin(), d.MengdeVV.end()), (std::vector<float>{0.75F, 5}));
  ASSERT_EQ(area.extent(1), 1);
  EXPECT_EQ(std::vector<float>(area.begin(), area.end()), (std::vector<float>{3, 7, 11}));

  // One load period already: nothing changes.
  SlaaSammenLastperioder(tables, d);
  EXPECT_EQ(std::vector<float>(d.Mengde.begin(), d.Mengde.end()), (std::vector<float>{4, 6, 12, 14}));
  EXPECT_EQ(std::vector<float>(area.begin(), area.end()), (std::vector<float>{3, 7, 11}));
}

}  // namespace
}  // namespace vardolin::test
