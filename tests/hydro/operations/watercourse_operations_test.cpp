// Tests of the curve, grouping and topology operations on watercourse data,
// with the expected results worked out by hand.
#include "hydro/operations/watercourse_operations.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vardolin {
namespace {

TEST(CleanPointCurve, Cases) {
  struct Case {
    const char* what;
    std::vector<float> x, y;
    float top;
    std::vector<float> want_x, want_y;
  };
  const Case cases[] = {
      {"x too close: middle point removed", {0, 0.005f, 1}, {0, 1, 2}, 2, {0, 1}, {0, 2}},
      {"flat end lifted to the top", {0, 1, 2}, {0, 1, 1.004f}, 5, {0, 1, 2}, {0, 1, 5}},
      {"top just above the neighbour: 0.01 above it", {0, 1, 2}, {0, 4.995f, 4.999f}, 5, {0, 1, 2}, {0, 4.995f, 5.005f}},
      {"x pass moves the last point", {0, 1, 1.005f}, {0, 1, 3}, 2, {0, 1, 1.01f}, {0, 1, 2}},
      {"x pass drops the last point", {0, 1, 1.005f}, {0, 2.5f, 3}, 2, {0, 1}, {0, 2.5f}},
      {"flat middle points removed", {0, 1, 2, 3}, {0, 1, 1.001f, 2}, 5, {0, 1, 3}, {0, 1, 2}},
      {"flat end at or above the top dropped", {0, 1, 2}, {0, 3, 3}, 2, {0, 1}, {0, 3}},
      {"top below 0.1 counts as 0.1", {0, 1}, {0, 0}, 0.01f, {0, 1}, {0, 0.1f}},
      {"flat end with x too close: both moved", {0, 1, 1}, {0, 1, 1}, 5, {0, 1, 1.01f}, {0, 1, 5}},
      {"rising curve unchanged", {0, 1, 2}, {0, 1, 2}, 5, {0, 1, 2}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    std::vector<float> x = c.x, y = c.y;
    std::int32_t n = static_cast<std::int32_t>(x.size());
    ASSERT_EQ(RyddPunktkurve(n, x, y, c.top), 0) << c.what;
    ASSERT_EQ(n, static_cast<std::int32_t>(c.want_x.size())) << c.what;
    for (std::int32_t i = 0; i < n; ++i) {
      EXPECT_NEAR(x[static_cast<std::size_t>(i)], c.want_x[static_cast<std::size_t>(i)], 1e-5) << c.what << " x" << i;
      EXPECT_NEAR(y[static_cast<std::size_t>(i)], c.want_y[static_cast<std::size_t>(i)], 1e-5) << c.what << " y" << i;
    }
  }
  std::vector<float> x{0, 1}, y{0, 1};
  std::int32_t n = 3;
  EXPECT_EQ(RyddPunktkurve(n, x, y, 1), 1);
}

TEST(GroupWeekWindows, WidenedByMembers) {
  // Members 1..4 with first and last weeks; group 1 spans members 2 and 3 in
  // two member lists (weeks 3..40), group 2 has a member inside the default.
  const std::vector<std::int32_t> F{20, 3, 15, 11};
  const std::vector<std::int32_t> L{30, 12, 40, 13};
  const std::vector<Medlemsgruppe> groups{
      {Medlemsliste{1, {2}}, Medlemsliste{1, {3, 1}}},  // the second entry of list 2 is beyond its count
      {Medlemsliste{1, {4}}},
      {},
  };
  std::vector<std::int32_t> A(3), B(3);
  ASSERT_EQ(GruppeUkevinduer(F, L, groups, 10, 5, A, B), 0);
  EXPECT_EQ(A, (std::vector<std::int32_t>{3, 10, 10}));
  EXPECT_EQ(B, (std::vector<std::int32_t>{40, 14, 14}));

  const std::vector<Medlemsgruppe> bad{{Medlemsliste{1, {5}}}};
  EXPECT_EQ(GruppeUkevinduer(F, L, bad, 10, 5, A, B), 1);
}

TEST(UpstreamLists, BuiltPerKindOnce) {
  // Five elements; kind 1 (stored first) sends 1 and 3 to module 2, kind 4
  // (stored third) sends 2 to module 1, kind 3 (stored fourth) sends 5 to
  // module 2; kind 2 sends element 1 to module 2 twice over (listed once).
  const std::vector<std::int32_t> kind1{2, 0, 2, 0, 0};
  const std::vector<std::int32_t> kind2{2, 0, 0, 0, 0};
  const std::vector<std::int32_t> kind4{0, 1, 0, 0, 0};
  const std::vector<std::int32_t> kind3{0, 0, 0, 0, 2};
  const std::vector<std::int32_t> none(5, 0);
  const Lenkesett links{kind1, kind2, kind4, kind3, none, none};
  std::vector<Oppstromslister> modules(2);
  ASSERT_EQ(ByggOppstromslister(5, 3, links, modules), 0);
  ASSERT_EQ(ByggOppstromslister(5, 3, links, modules), 0);  // a second build adds nothing
  EXPECT_EQ(modules[1].Antall[0], 2);
  EXPECT_EQ(modules[1].Element[0][0], 1);
  EXPECT_EQ(modules[1].Element[0][1], 3);
  EXPECT_EQ(modules[1].Antall[1], 1);
  EXPECT_EQ(modules[1].Antall[2], 1);
  EXPECT_EQ(modules[1].Element[2][0], 5);
  EXPECT_EQ(modules[0].Antall[3], 1);
  EXPECT_EQ(modules[0].Element[3][0], 2);
  EXPECT_EQ(modules[0].Antall[0], 0);
  // First room (n - i) / D + 1: element 1 of 5 with D = 3 gives 2 entries.
  EXPECT_GE(modules[1].Element[0].size(), 2u);

  std::vector<Oppstromslister> one(1);
  const std::vector<std::int32_t> to_two{2};
  EXPECT_EQ(LeggTilOppstromsmodul(1, 3, 1, to_two, one), 1);  // module outside the list
  const std::vector<std::int32_t> to_one{1};
  EXPECT_EQ(LeggTilOppstromsmodul(1, 0, 1, to_one, one), 1);  // D below 1
  EXPECT_EQ(LeggTilOppstromsmodul(1, 3, 7, to_one, one), 1);  // kind outside 1..6
}

TEST(MergeGroups, RelabelsAndMovesCounts) {
  std::vector<std::int32_t> labels{1, 2, 1, 3};
  std::vector<std::int32_t> counts{2, 1, 1};
  std::int32_t a = 1;
  ASSERT_EQ(SlaSammenGrupper(4, a, 3, labels, counts), 0);
  EXPECT_EQ(labels, (std::vector<std::int32_t>{3, 2, 3, 3}));
  EXPECT_EQ(counts, (std::vector<std::int32_t>{0, 1, 3}));
  EXPECT_EQ(a, 3);
  // Merging a group into itself keeps its count.
  ASSERT_EQ(SlaSammenGrupper(4, a, 3, labels, counts), 0);
  EXPECT_EQ(counts[2], 3);
  EXPECT_EQ(SlaSammenGrupper(4, a, 4, labels, counts), 1);
}

TEST(Upstream, Chains) {
  // Modules 1..4, links column after column (station, bypass, spill):
  // 1 -> 2 by station, 2 -> 3 by spill, 4 -> 3 by bypass.
  const std::int32_t rows = 5;
  std::vector<std::int32_t> links(3 * rows, 0);
  auto set = [&](std::int32_t module, std::int32_t kind, std::int32_t to) {
    links[static_cast<std::size_t>((kind - 1) * rows + module - 1)] = to;
  };
  set(1, 1, 2);
  set(2, 3, 3);
  set(4, 2, 3);
  struct Case {
    std::int32_t h, o, want;
  };
  const Case cases[] = {{3, 1, 1}, {3, 2, 1}, {3, 4, 1}, {2, 1, 1}, {1, 3, 0}, {2, 4, 0}, {4, 1, 0}, {1, 1, 0}};
  for (const Case& c : cases) {
    std::int32_t flag = -1;
    ASSERT_EQ(ErOppstroms(rows, 4, links, c.h, c.o, flag), 0);
    EXPECT_EQ(flag, c.want) << "h " << c.h << " o " << c.o;
  }
  std::int32_t flag = 0;
  EXPECT_EQ(ErOppstroms(rows, 4, links, 5, 1, flag), 1);
  EXPECT_EQ(ErOppstroms(3, 4, links, 1, 2, flag), 1);
}

TEST(Upstream, CycleEnds) {
  // 1 -> 2 -> 1 and 3 unconnected: the search ends without finding 3.
  std::vector<std::int32_t> links{2, 1, 0, 0, 0, 0, 0, 0, 0};
  std::int32_t flag = -1;
  ASSERT_EQ(ErOppstroms(3, 3, links, 1, 3, flag), 0);
  EXPECT_EQ(flag, 0);
}

TEST(EmptyGroups, RemovedWithTheirMembers) {
  // Three groups: group 2's members hold only values below 1e-8.
  const std::vector<float> V1{1.0f, 0.0f, 5e-9f, 2.0f};
  const std::vector<float> V2{0.0f, 3.0f};
  std::int32_t groups = 3;
  std::vector<std::int32_t> C1{1, 2, 1}, C2{1, 1, 0};
  std::vector<std::int32_t> M1{1, 2, 3, 4}, M2{2, 1};
  std::int32_t t1 = 0, t2 = 0;
  ASSERT_EQ(FjernTommeGrupper(4, 2, V1, V2, groups, C1, C2, M1, M2, t1, t2), 0);
  EXPECT_EQ(groups, 2);
  EXPECT_EQ(C1[0], 1);
  EXPECT_EQ(C1[1], 1);
  EXPECT_EQ(C2[0], 1);
  EXPECT_EQ(C2[1], 0);
  EXPECT_EQ(M1[0], 1);
  EXPECT_EQ(M1[1], 4);
  EXPECT_EQ(M2[0], 2);
  EXPECT_EQ(t1, 2);
  EXPECT_EQ(t2, 1);

  // No group empty: nothing changes, totals passed through.
  groups = 1;
  std::vector<std::int32_t> c1{1}, c2{0}, m1{4}, m2;
  ASSERT_EQ(FjernTommeGrupper(7, 9, V1, V2, groups, c1, c2, m1, m2, t1, t2), 0);
  EXPECT_EQ(groups, 1);
  EXPECT_EQ(t1, 7);
  EXPECT_EQ(t2, 9);
  // A member outside V1 is refused.
  std::vector<std::int32_t> bad{9};
  EXPECT_EQ(FjernTommeGrupper(1, 0, V1, V2, groups, c1, c2, bad, m2, t1, t2), 1);
}

TEST(CompressNumbering, OnlyModulesInUseKept) {
  // Modules 1..5; two selected elements (3 and 1) of four use only 2 and 4.
  std::vector<std::int32_t> l1{2, 5, 4, 1}, l2{4, 5, 2, 1}, l3{0, 5, 4, 0}, l4{2, 0, 0, 0}, l5{0, 0, 0, 0};
  const std::vector<std::int32_t> selected{3, 1};
  std::int32_t M = 5;
  std::vector<std::string> names{"A", "  B", "C", "D", "E"};
  ASSERT_EQ(KomprimerNummerering(2, {l1, l2, l3, l4, l5}, selected, M, names), 0);
  EXPECT_EQ(M, 2);
  EXPECT_EQ(names[0], "B");
  EXPECT_EQ(names[1], "D");
  EXPECT_EQ(l1, (std::vector<std::int32_t>{1, 1, 2, 1}));
  EXPECT_EQ(l2, (std::vector<std::int32_t>{2, 1, 1, 1}));
  EXPECT_EQ(l3, (std::vector<std::int32_t>{0, 0, 2, 0}));
  EXPECT_EQ(l4, (std::vector<std::int32_t>{1, 0, 0, 0}));

  // Every module in use: nothing changes.
  std::vector<std::int32_t> a{1}, b{2}, z{0};
  std::int32_t two = 2;
  std::vector<std::string> two_names{"X", "Y"};
  const std::vector<std::int32_t> first{1};
  ASSERT_EQ(KomprimerNummerering(1, {a, b, z, z, z}, first, two, two_names), 0);
  EXPECT_EQ(two, 2);
  EXPECT_EQ(b[0], 2);
  // A link 0 in links 1 and 2 is refused.
  std::vector<std::int32_t> zero{0};
  EXPECT_EQ(KomprimerNummerering(1, {zero, b, z, z, z}, first, two, two_names), 1);
}

}  // namespace
}  // namespace vardolin
