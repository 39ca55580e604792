// Level range of the reservoir curves, the module order in three classes at
// the class thresholds, and the rewiring of common-module groups.
#include "assembly/modules/module_order.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vardolin {
namespace {

Magasinkurve curve(std::vector<float> kote) {
  // The volumes are just 1, 2, 3 and so on, as the level range is read from Kote. An empty list
  // gives a curve of zero points.
  Magasinkurve k;
  k.nPkt = static_cast<std::int32_t>(kote.size());
  k.Kote.allocate_extents({k.nPkt});
  k.Vol.allocate_extents({k.nPkt});
  for (std::int32_t i = 1; i <= k.nPkt; ++i) {
    k.Kote(i) = kote[static_cast<std::size_t>(i - 1)];
    k.Vol(i) = static_cast<float>(i);
  }
  return k;
}

TEST(ModuleOrder, LevelRangeOfEveryCurve) {
  Magasinkurvesett sett;
  sett.Magasinkurver.push_back(curve({312.5f, 318.0f, 331.25f}));
  sett.Magasinkurver.push_back(curve({}));
  sett.Magasinkurver.push_back(curve({97.0f}));
  sett.Magasinkurver.push_back(curve({-4.0f, 2.0f}));
  PArray<float, 2> level;
  level.allocate_extents({4, 2});
  // The curve without points must get an explicit 0 for both limits; the 99 would reveal a row
  // that was skipped.
  for (float& v : level.span()) v = 99.0f;
  KoteGrenser(sett, 4, level);
  // Column 1 is the lowest level and column 2 the highest. A single point gives the same level
  // twice, and a negative lowest level is kept as it is.
  const float want[4][2] = {{312.5f, 331.25f}, {0.0f, 0.0f}, {97.0f, 97.0f}, {-4.0f, 2.0f}};
  for (int m = 1; m <= 4; ++m) {
    EXPECT_EQ(level(m, 1), want[m - 1][0]) << m;
    EXPECT_EQ(level(m, 2), want[m - 1][1]) << m;
  }
}

TEST(ModuleOrder, ClassesAtTheirThresholds) {
  struct Case {
    const char* what;
    std::vector<float> key;
    std::vector<std::int32_t> marker;
    std::vector<std::int32_t> order;
    // k1 counts the first class and k12 the first and second together, so the second class takes
    // places k1 + 1 to k12.
    std::int32_t k1, k12;
  };
  // The first class needs a key of at least 2.0 and a positive marker: modules 1 and 6. Module 4
  // has key 5.0 but marker 0 and drops to the second class, beside module 2 with 0.5 and marker 1.
  // Module 3, with 0.5 and marker 0, drops to the third, as does module 5 with 0.49. Inside a
  // class the modules keep their original order.
  const Case cases[] = {
      {"thresholds exactly, regulated and buffer",
       {2.0f, 0.5f, 0.5f, 5.0f, 0.49f, 3.0f},
       {1, 1, 0, 0, 1, 1},
       {1, 6, 2, 4, 3, 5},
       2,
       4},
      {"just below the upper threshold", {1.9999999f, 2.0f}, {1, -1}, {1, 2}, 0, 2},
      {"all in the third class", {0.1f, 0.0f, 0.5f}, {1, 1, 0}, {1, 2, 3}, 0, 0},
      {"all in the first class", {4.0f, 2.0f}, {2, 1}, {1, 2}, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t n = static_cast<std::int32_t>(c.key.size());
    std::vector<std::int32_t> order(c.key.size(), -1);
    PArray<std::int32_t, 1> place;
    std::int32_t k1 = -1;
    std::int32_t k12 = -1;
    SorterModuler(n, c.key, 2.0f, 0.5f, c.marker, order, place, k1, k12);
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(k1, c.k1);
    EXPECT_EQ(k12, c.k12);
    ASSERT_EQ(place.lower(1), 0);
    ASSERT_EQ(place.upper(1), n);
    // Element 0 exists so that a module number of 0 can be looked up and gives place 0.
    EXPECT_EQ(place(0), 0);
    // The place table is the inverse of the order: module 6 stands second in the first case, so
    // place(6) is 2.
    for (std::int32_t k = 1; k <= n; ++k) EXPECT_EQ(place(c.order[static_cast<std::size_t>(k - 1)]), k);
  }
  std::vector<std::int32_t> none;
  PArray<std::int32_t, 1> place;
  std::int32_t k1 = -1;
  std::int32_t k12 = -1;
  // Without modules both counts must still be written, and element 0 of the place table must still
  // exist.
  SorterModuler(0, {}, 2.0f, 0.5f, {}, none, place, k1, k12);
  EXPECT_EQ(k1, 0);
  EXPECT_EQ(k12, 0);
  EXPECT_EQ(place(0), 0);
}

TEST(ModuleOrder, CommonModuleGroupsRewired) {
  // Modules 1..5; group 1 (code 100, common module 5): members 1 and 2;
  // group 2 (code 300): member 3; group 3 (code 150, no common module):
  // member 4.
  PArray<std::int32_t, 2> topo;
  topo.allocate_extents({5, 3});
  const std::int32_t rows[5][3] = {{3, 5, 5}, {4, 1, 2}, {5, 5, 5}, {5, 5, 5}, {0, 0, 4}};
  for (int m = 1; m <= 5; ++m)
    for (int c = 1; c <= 3; ++c) topo(m, c) = rows[m - 1][c - 1];
  PArray<std::int32_t, 2> entries;
  entries.allocate_extents({2, 1000});
  const std::int32_t list[4][2] = {{1, 1}, {2, 1}, {3, 2}, {4, 3}};
  for (int k = 1; k <= 4; ++k) {
    entries(1, k) = list[k - 1][0];
    entries(2, k) = list[k - 1][1];
  }
  PArray<std::int32_t, 2> groups;
  groups.allocate_extents({2, 100});
  groups(1, 1) = 5;
  groups(1, 2) = 0;
  groups(1, 3) = 0;
  // The codes are counted from 0 but the groups from 1, so codes[0] belongs to group 1.
  std::vector<std::int32_t> codes(100, 0);
  codes[0] = 100;
  codes[1] = 300;
  codes[2] = 150;
  OmkobleGrupper(5, topo, 4, entries, codes, groups);
  // Members 1 and 2 get common module 5 in column 1. In columns 2 and 3 a member's reference to 5
  // is replaced by module 5's own entry, so row 1 goes from {3, 5, 5} to {5, 0, 4}, while the 1
  // and 2 in row 2 stay. Modules 3 and 4 also refer to 5, but their groups have no common module
  // and their rows are unchanged.
  const std::int32_t want[5][3] = {{5, 0, 4}, {5, 1, 2}, {5, 5, 5}, {5, 5, 5}, {0, 0, 4}};
  for (int m = 1; m <= 5; ++m)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(topo(m, c), want[m - 1][c - 1]) << m << "," << c;
}

}  // namespace
}  // namespace vardolin
