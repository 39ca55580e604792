// Tests of the coupled reservoir groups: code groups, common-module groups,
// chains of common modules, dissolving single-member groups and the limits.
#include "assembly/coupling/hydraulic_groups.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin {
namespace {

// A small watercourse: per module its receiver, code, capacity, key/percent,
// name and Modulreal3.
struct Modul {
  // nokkel has two uses: in a code group it is the key its members share, in a common module it is
  // a percentage.
  std::int32_t avlop = 0, kode = 0, kap = 0, nokkel = 0;
  std::string navn = "M";
  float real3 = 0.0f;
};

struct Vassdrag {
  std::int32_t N;
  PArray<std::int32_t, 2> avlop, koder;
  std::vector<std::int32_t> nummer;
  std::vector<std::string> navn;
  std::vector<float> real3;
  HydrauliskKobling kobl;

  // N is declared before the arrays and so is set from the list size before they are allocated
  // with it.
  explicit Vassdrag(const std::vector<Modul>& m) : N(static_cast<std::int32_t>(m.size())) {
    avlop.allocate_extents({N, 3});
    koder.allocate_extents({N, 3});
    for (std::int32_t i = 1; i <= N; ++i) {
      const Modul& x = m[static_cast<std::size_t>(i - 1)];
      avlop(i, 1) = x.avlop;
      koder(i, 1) = x.kode;
      koder(i, 2) = x.kap;
      koder(i, 3) = x.nokkel;
      // Numbers start at 101, which keeps them distinct from the module indices 1..N in messages.
      nummer.push_back(100 + i);
      navn.push_back(x.navn);
      real3.push_back(x.real3);
    }
    NullstillHydrauliskKobling(kobl);
  }
  // The limits are parameters so that a test can reach them with a handful of modules.
  void build(std::int32_t maks_kobl = kMaksKoblMag, std::int32_t maks_grupper = kMaksKoblGrupper) {
    HydrauliskeGrupper(N, maks_kobl, maks_grupper, avlop, koder, nummer, navn, real3, 0.6048f, kobl);
  }
  // Starts at the group's first entry, Gruppetabell(2, g), and walks on while the entries belong
  // to g, which relies on a group's entries lying together. The bound is tested first, so no entry
  // past AntKoblMag is read.
  std::vector<std::int32_t> members(std::int32_t g) const {
    std::vector<std::int32_t> out;
    for (std::int32_t e = kobl.Gruppetabell(2, g); e <= kobl.AntKoblMag && kobl.KoblMag(2, e) == g; ++e)
      out.push_back(kobl.KoblMag(1, e));
    return out;
  }
};

// Modules 1 and 3 share code 150 and key 7 and form the group; module 4 has the same code but key
// 8, so it finds no partner.
TEST(HydrauliskeGrupper, CodeGroupOfTwoAndKeysCleared) {
  Vassdrag v({{0, 150, 10, 7, "A", 1.0f}, {0, 0, 0, 0}, {0, 150, 20, 7, "B", 1.0f}, {0, 150, 5, 8, "C", 1.0f}});
  v.build();
  ASSERT_EQ(v.kobl.AntGrupper, 1);  // module 4 alone in key 8: made and dissolved
  EXPECT_EQ(v.kobl.AntKoblMag, 2);
  EXPECT_EQ(v.members(1), (std::vector<std::int32_t>{1, 3}));
  // A code group has no common module, shown by 0 here and by the factor -1 below.
  EXPECT_EQ(v.kobl.Gruppetabell(1, 1), 0);
  EXPECT_FLOAT_EQ(v.kobl.GruppeFaktor(1), -1.0f);
  EXPECT_EQ(v.kobl.GruppeKode(1), 150);
  // Entry 2 is module 3, whose own capacity counts: 20 * 0.6048 = 12.096.
  EXPECT_FLOAT_EQ(v.kobl.KoblVolum(2), 20 * 0.6048f);
  // The index points to the first entry of the group, not to the module's own: module 3 sits in
  // entry 2 but gets 1. Zero means not coupled.
  EXPECT_EQ(v.kobl.ModulKoblIndeks(3), 1);
  EXPECT_EQ(v.kobl.ModulKoblIndeks(4), 0);
  EXPECT_EQ(v.koder(1, 3), 0);
  EXPECT_EQ(v.koder(3, 3), 0);
  EXPECT_EQ(v.koder(4, 3), 0);  // the dissolved group's member keeps key 0
}

TEST(HydrauliskeGrupper, CommonModuleMembersFactorsAndLaterModulesNotFound) {
  // Module 5 is a common module through the '#' in its name, although its code is 0; the group
  // then gets code 100. Its 80 percent becomes the factor 0.8, and both members get its capacity,
  // not their own.
  Vassdrag v({{0}, {5}, {5}, {0}, {9, 0, 30, 80, "#Felles", 0.0f}, {0}, {5}});
  v.build();
  ASSERT_EQ(v.kobl.AntGrupper, 1);
  EXPECT_EQ(v.members(1), (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(v.kobl.Gruppetabell(1, 1), 5);
  EXPECT_EQ(v.kobl.GruppeKode(1), 100);
  EXPECT_FLOAT_EQ(v.kobl.GruppeFaktor(1), 0.8f);
  EXPECT_FLOAT_EQ(v.kobl.KoblVolum(1), 30 * 0.6048f);
  EXPECT_FLOAT_EQ(v.kobl.KoblVolum(2), 30 * 0.6048f);
  // Members are moved to the common module's own receiver, here 9.
  EXPECT_EQ(v.avlop(2, 1), 9);
  EXPECT_EQ(v.avlop(7, 1), 5);  // after the common module: not searched

  Vassdrag w({{0}, {3}, {0, 150, 4, 0, "X", 0.0f}, {3}});  // code 150 without '#', factor 1
  w.build();
  ASSERT_EQ(w.kobl.AntGrupper, 0);  // module 4 comes after 3: only one member, undone
  // Undoing the group also leaves module 2 with its original receiver.
  EXPECT_EQ(w.avlop(2, 1), 3);
  Vassdrag u({{0}, {3}, {0, 120, 4, -5, "X", 0.0f}});
  u.build();
  EXPECT_EQ(u.kobl.AntGrupper, 0);
  // Two modules before the common one are enough for a group. The negative percentage -5 gives the
  // factor 1.
  Vassdrag t({{3}, {3}, {0, 120, 4, -5, "X", 0.0f}});
  t.build();
  ASSERT_EQ(t.kobl.AntGrupper, 1);
  EXPECT_EQ(t.kobl.GruppeKode(1), 120);
  EXPECT_FLOAT_EQ(t.kobl.GruppeFaktor(1), 1.0f);
}

TEST(HydrauliskeGrupper, ChainOfCommonModules) {
  // 2 and 3 discharge into common module 4, which discharges into common module 6.
  Vassdrag v({{0}, {4}, {4}, {6, 0, 1, 0, "#Fire"}, {0}, {0, 0, 2, 0, "#Seks"}});
  // Group 1 is made first and moves modules 2 and 3 from 4 to 6. The search for module 6 therefore
  // finds 2, 3 and 4, and moves them on to receiver 0.
  v.build();
  ASSERT_EQ(v.kobl.AntGrupper, 2);
  EXPECT_EQ(v.members(1), (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(v.members(2), (std::vector<std::int32_t>{2, 3, 4}));
  EXPECT_EQ(v.kobl.Gruppetabell(1, 2), 6);
  // A module in both groups is indexed by the later one.
  EXPECT_EQ(v.kobl.ModulKoblIndeks(2), v.kobl.Gruppetabell(2, 2));
  EXPECT_EQ(v.kobl.ModulKoblIndeks(3), v.kobl.Gruppetabell(2, 2));
  EXPECT_EQ(v.kobl.ModulKoblIndeks(4), v.kobl.Gruppetabell(2, 2));
  EXPECT_EQ(v.avlop(2, 1), 0);
}

TEST(HydrauliskeGrupper, Real3AboveLimitWithCode100StartsNothingAndNoModulesChangeNothing) {
  // Apart from the code these modules look like a valid pair with a shared key; the untouched key
  // 7 shows that no group was even started.
  Vassdrag v({{0, 100, 1, 7, "A", 1.0f}, {0, 100, 1, 7, "B", 1.0f}});
  v.build();
  EXPECT_EQ(v.kobl.AntGrupper, 0);
  EXPECT_EQ(v.koder(1, 3), 7);
  Vassdrag none({});
  none.build();
  EXPECT_EQ(none.kobl.AntGrupper, 0);
}

TEST(HydrauliskeGrupper, EntryLimitLeavesMemberOutWithMessage) {
  Vassdrag v({{0, 150, 1, 7, "A", 1.0f}, {0, 150, 1, 7, "B", 1.0f}, {0, 150, 1, 7, "C", 1.0f}});
  testing::internal::CaptureStdout();
  // Only the entry limit is lowered. The group survives with the two members that fit, and module
  // 3 is left out.
  v.build(2);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(v.kobl.AntKoblMag, 2);
  EXPECT_EQ(v.members(1), (std::vector<std::int32_t>{1, 2}));
  EXPECT_NE(out.find(" For mange hydraulisk koblede magasin."), std::string::npos);
  EXPECT_NE(out.find(" F|lgende behandles ikke: 101 A"), std::string::npos);
}

}  // namespace
}  // namespace vardolin
