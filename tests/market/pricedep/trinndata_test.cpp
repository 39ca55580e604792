// The sign rule of the price-dependent market's quantities: mixed signs
// give the warning and turn the object into a buying step, zero cells take
// the sign of the object's other cells or of its category, and the
// neighbouring object is never touched.
#include "market/pricedep/trinndata.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vardolin::test {
namespace {

const Kategoritabell kStepDataCodes;

// A record of two objects, two load periods and two intervals; object 1
// gets `cells` (k fastest, then j) and category `katnr`, object 2 holds 9.0.
Trinndata record(std::int32_t katnr, const std::vector<float>& cells) {
  Trinndata d;
  d.AntObjekter = 2;
  d.AntAvsnitt = 2;
  d.NPRE = 2;
  d.Kategorier = &kStepDataCodes;
  d.ObjektNr.allocate_extents({2});
  d.ObjektNr(1) = 17;
  d.ObjektNr(2) = 18;
  d.KATNR.allocate_extents({2});
  d.KATNR(1) = katnr;
  d.KATNR(2) = 2;
  d.Mengde.allocate_extents({2, 2, 2});
  std::size_t c = 0;
  for (std::int32_t j = 1; j <= 2; ++j)
    for (std::int32_t k = 1; k <= 2; ++k) {
      d.Mengde(1, k, j) = cells[c++];
      d.Mengde(2, k, j) = 9.0F;
    }
  return d;
}

std::vector<float> object1(const Trinndata& d) {
  std::vector<float> out;
  for (std::int32_t j = 1; j <= 2; ++j)
    for (std::int32_t k = 1; k <= 2; ++k) out.push_back(d.Mengde(1, k, j));
  return out;
}

constexpr float kP = 1e-7F;

TEST(RettFortegn, SignRuleTable) {
  struct Case {
    const char* name;
    std::int32_t katnr;
    std::vector<float> in;
    std::vector<float> out;
    bool warning;
  };
  const std::vector<Case> cases{
      {"5 and -3: buying step", 2, {5.0F, 5.0F, -3.0F, 0.0F}, {5.0F, 5.0F, kP, kP}, true},
      {"all zero, category 2", 2, {0, 0, 0, 0}, {-kP, -kP, -kP, -kP}, false},
      {"all zero, category 1", 1, {0, 0, 0, 0}, {kP, kP, kP, kP}, false},
      {"all zero, category 3", 3, {0, 0, 0, 0}, {kP, kP, kP, kP}, false},
      {"all zero, category 14", 14, {0, 0, 0, 0}, {kP, kP, kP, kP}, false},
      {"all zero, category 40", 40, {0, 0, 0, 0}, {-kP, -kP, -kP, -kP}, false},
      {"negatives with zeros", 1, {-2.0F, 0.0F, -2.0F, 0.0F}, {-2.0F, -kP, -2.0F, -kP}, false},
      {"positives with zeros", 2, {4.0F, 0.0F, 0.0F, 4.0F}, {4.0F, kP, kP, 4.0F}, false},
      {"tiny positive counts as zero", 2, {5e-8F, 0.0F, 0.0F, 0.0F}, {kP, -kP, -kP, -kP}, false},
      {"tiny negatives, category 8", 8, {-5e-8F, -5e-8F, 0.0F, 0.0F}, {kP, kP, kP, kP}, false},
      {"only negatives stay", 2, {-1.0F, -2.0F, -3.0F, -4.0F}, {-1.0F, -2.0F, -3.0F, -4.0F}, false},
  };
  for (const Case& c : cases) {
    Trinndata d = record(c.katnr, c.in);
    ::testing::internal::CaptureStdout();
    RettFortegnObjekt(d, 1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::vector<float> got = object1(d);
    for (std::size_t n = 0; n < 4; ++n) {
      EXPECT_FLOAT_EQ(got[n], c.out[n]) << c.name << " cell " << n;
      EXPECT_NE(got[n], 0.0F) << c.name;
    }
    for (std::int32_t j = 1; j <= 2; ++j)
      for (std::int32_t k = 1; k <= 2; ++k) EXPECT_EQ(d.Mengde(2, k, j), 9.0F) << c.name;
    EXPECT_EQ(out.find("Feil ved preferansekurven, type") != std::string::npos, c.warning) << c.name << out;
  }
}

TEST(RettFortegn, WarningNamesTheObject) {
  Trinndata d = record(2, {5.0F, 0.0F, -3.0F, 0.0F});
  ::testing::internal::CaptureStdout();
  RettFortegnObjekt(d, 1);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("  Feil ved preferansekurven, type  17\n"
                      "  Fortegnskifte tillates ikke; trinnet gj|res om til\n"
                      "  et kj|pstrinn, negative kapasiteter nullstilles\n",
                      0),
            0U)
      << out;
}

TEST(RettFortegn, SwitchReplacesTheCategoryTest) {
  PArray<float, 3> q;
  q.allocate_extents({1, 1, 3});
  for (bool z : {false, true}) {
    q(1, 1, 1) = 0.0F;
    q(1, 1, 2) = 0.0F;
    q(1, 1, 3) = 0.0F;
    RettFortegnPreferansekurve(1, 1, 1, 3, 5, 1, z, q);
    for (std::int32_t j = 1; j <= 3; ++j) EXPECT_FLOAT_EQ(q(1, 1, j), z ? kP : -kP);
  }
  q(1, 1, 1) = 1.0F;
  RettFortegnPreferansekurve(1, 1, 1, 3, 5, 2, true, q);  // no object 2: nothing changes
  EXPECT_FLOAT_EQ(q(1, 1, 1), 1.0F);
}

TEST(FrigiTrinndata, ReleasesByCount) {
  Trinndata d = record(1, {1, 1, 1, 1});
  d.ObjektNavn.allocate_extents({2}, kTrinnNavnLengde);
  d.Avtalenr.allocate_extents({2});
  d.PrefNr.allocate_extents({2});
  FrigiTrinndata(d);
  EXPECT_FALSE(d.KATNR.has_storage());
  EXPECT_FALSE(d.ObjektNavn.has_storage());
  EXPECT_FALSE(d.Avtalenr.has_storage());
  EXPECT_TRUE(d.PrefNr.has_storage());  // no preference object
  EXPECT_TRUE(d.Mengde.has_storage());
}

// The intervals of a three-year data period (156 weeks): the week of the
// data period picks the interval that holds it, so weeks of the second and
// third year do not fall back on the first year's intervals.
TEST(Markedsintervall, WeekOfTheDataPeriodPicksItsInterval) {
  Trinndata d;
  d.NPRE = 4;
  d.INTNR.allocate_extents({4});
  d.INTNR(1) = 20;
  d.INTNR(2) = 52;
  d.INTNR(3) = 70;
  d.INTNR(4) = 156;
  const std::vector<std::pair<std::int32_t, std::int32_t>> cases{
      {1, 1}, {20, 1}, {21, 2}, {52, 2}, {53, 3}, {60, 3}, {70, 3}, {71, 4}, {104, 4}, {156, 4},
      {157, 0}, {0, 0}, {-3, 0}};
  for (const auto& [week, interval] : cases) EXPECT_EQ(Markedsintervall(d, week), interval) << "week " << week;
  Trinndata none;
  EXPECT_EQ(Markedsintervall(none, 5), 0);
}

}  // namespace
}  // namespace vardolin::test
