// Residual volume of a contract's current period: a table by contract type
// with hand-worked values, the division-by-zero refusals, a type-5 delivery
// worked cell by cell (including the order of equal prices that the index
// sort gives), the profile lookup's refusals, and the pass over an area's
// contracts with the given-value bounds.
#include "market/residual/residual_volume.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

Avtale contract(std::int32_t type, std::int32_t s, std::int32_t e, float t, float power = 0.0F,
                std::string mode = "aut") {
  Avtale a;
  a.Nummer = 1;
  a.Type = type;
  a.AntallPerioder = 1;
  Avtaleperiode p;
  p.Startuke = s;
  p.Sluttuke = e;
  p.Volum = t;
  p.Effekt = power;
  a.Perioder.push_back(p);
  a.GjeldendePeriode = 1;
  a.Modus = std::move(mode);
  return a;
}

// A flat weekly profile of 52 weeks a year, as the archive would answer.
Ukeprofiloppslag flat_profile(std::int32_t resolution = 52, int status = 0) {
  return [=](std::string_view, std::int32_t years, std::int32_t& res, std::int32_t& found, std::vector<float>& v) {
    res = resolution;
    found = years;
    v.assign(static_cast<std::size_t>(52 * years), 1.0F);
    return status;
  };
}

Restvolumgrunnlag basis(std::int32_t F) {
  Restvolumgrunnlag g;
  g.lastperioder = 1;
  static const std::int32_t hours[1] = {168};
  g.timer = hours;
  g.uker = 52;
  g.forste_uke = F;
  g.ukeprofil = flat_profile();
  return g;
}

struct TypeCase {
  const char* what;
  std::int32_t type, s, e;
  float t, power;
  std::int32_t F;
  float R, Rmin, Rmax;
  friend std::ostream& operator<<(std::ostream& os, const TypeCase& c) { return os << c.what; }
};

class ResidualByType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ResidualByType, GivesTheHandWorkedValues) {
  const TypeCase& c = GetParam();
  Avtale a = contract(c.type, c.s, c.e, c.t, c.power);
  a.Ukeprofilnavn = "FLAT";
  float R = 7.5F;  // what the caller held
  float lo = -1.0F;
  float hi = -1.0F;
  ASSERT_EQ(BeregnRestvolum(1, basis(c.F), a, R, lo, hi), 0);
  EXPECT_NEAR(R, c.R, 1e-4) << c.what;
  EXPECT_NEAR(lo, c.Rmin, 1e-4) << c.what;
  EXPECT_NEAR(hi, c.Rmax, 1e-4) << c.what;
  EXPECT_FLOAT_EQ(a.Restvolum, R) << "mode aut takes the result";
}

// Type 1: half of ten weeks left. Type 3: 26 of 52 weeks left; bounds
// 52 - 0.168 x 26 and 0.168 x 26. Type 3 wrapping 40..10 at week 5: counted
// from week -12 over 23 weeks, 6 of them left. Type 5 at 10 MW without a
// price series: all cells price alike, so the weeks fill in order at 1.68
// GWh each and weeks 1..4 took 4 x 1.68 before the first week. Types 4, 6,
// 7: the caller's value stays.
INSTANTIATE_TEST_SUITE_P(
    Types, ResidualByType,
    ::testing::Values(TypeCase{"type 1 flat, F inside", 1, 10, 19, 10.0F, 0.0F, 15, 5.0F, 0.0F, 10.0F},
                      TypeCase{"type 1, F at start", 1, 10, 19, 10.0F, 0.0F, 10, 10.0F, 10.0F, 10.0F},
                      TypeCase{"type 2, F after end", 2, 10, 19, 10.0F, 0.0F, 25, 0.0F, 0.0F, 10.0F},
                      TypeCase{"type 3 whole year", 3, 1, 52, 52.0F, 1.0F, 27, 26.0F, 52.0F - 0.168F * 26.0F,
                               0.168F * 26.0F},
                      TypeCase{"type 3 wrapping", 3, 40, 10, 23.0F, 0.0F, 5, 6.0F, 23.0F, 0.0F},
                      TypeCase{"type 5 no prices", 5, 1, 52, 20.0F, 10.0F, 5, 20.0F - 1.68F * 4.0F, 20.0F - 1.68F * 4.0F, 20.0F},
                      TypeCase{"type 4", 4, 1, 52, 20.0F, 10.0F, 5, 7.5F, 0.0F, 0.0F},
                      TypeCase{"type 6", 6, 1, 52, 20.0F, 10.0F, 5, 7.5F, 0.0F, 0.0F},
                      TypeCase{"type 7", 7, 1, 52, 20.0F, 10.0F, 5, 7.5F, 0.0F, 0.0F}));

TEST(ResidualVolume, TypeFiveWithoutPricesWindowLeavesTheWholeVolume) {
  // Period 1..52 against a price series of weeks 10..20: it neither starts
  // inside the series nor ends before its end, so nothing is placed.
  Avtale a = contract(5, 1, 52, 20.0F, 10.0F);
  Restvolumgrunnlag g = basis(5);
  g.prisstart = 10;
  g.prisslutt = 20;
  float R = 0.0F, lo = 0.0F, hi = 0.0F;
  ASSERT_EQ(BeregnRestvolum(1, g, a, R, lo, hi), 0);
  EXPECT_FLOAT_EQ(R, 20.0F);
}

TEST(ResidualVolume, TypeFivePlacesInTheDearestCellsAndTiesFollowTheIndexSort) {
  // Two load periods of 100 and 68 hours; 10 MW gives 1.0 and 0.68 GWh a
  // cell. Weeks 1..4, t = 1, F = 3: one GWh to place. Only week 2 and week 4
  // (load period 1) carry a price, both 8. The Shell sort of the 8 cells,
  // dearest first, puts cell 7 (week 4) before cell 3 (week 2), so week 4
  // takes the whole GWh and nothing was delivered before week 3: R = 1. A
  // sort that kept equal keys in cell order would give 0.
  Avtale a = contract(5, 1, 4, 1.0F, 10.0F);
  Restvolumgrunnlag g = basis(3);
  static const std::int32_t hours[2] = {100, 68};
  g.lastperioder = 2;
  g.timer = hours;
  PArray<float, 2> prices;
  prices.allocate_extents({2, 52});
  for (int w = 1; w <= 52; ++w)
    for (int k = 1; k <= 2; ++k) prices(k, w) = 0.0F;
  prices(1, 2) = 8.0F;
  prices(1, 4) = 8.0F;
  g.priser = &prices;
  g.prisstart = 1;
  g.prisslutt = 52;
  float R = 0.0F, lo = 0.0F, hi = 0.0F;
  ASSERT_EQ(BeregnRestvolum(1, g, a, R, lo, hi), 0);
  EXPECT_FLOAT_EQ(R, 1.0F);

  // Distinct prices: week 2 (9), week 4 both periods (8, 8), week 3 (7),
  // week 1 (5) with t = 4: cells take 1.0, 1.0, 0.68, 1.0, then 0.32 in week
  // 1. Delivered before week 3: 1.0 + 0.32, so R = 2.68.
  Avtale b = contract(5, 1, 4, 4.0F, 10.0F);
  prices(1, 1) = 5.0F;
  prices(1, 2) = 9.0F;
  prices(1, 3) = 7.0F;
  prices(1, 4) = 8.0F;
  prices(2, 4) = 8.0F;
  ASSERT_EQ(BeregnRestvolum(1, g, b, R, lo, hi), 0);
  EXPECT_NEAR(R, 2.68F, 1e-5);
}

TEST(ResidualVolume, EmptyPeriodsAndHourlessWeeksAreRefused) {
  // Type 3 from week 60 to week 7: wrapping start 8, no weeks between.
  Avtale a = contract(3, 60, 7, 10.0F, 1.0F);
  float R = 3.0F, lo = 0.0F, hi = 0.0F;
  EXPECT_EQ(BeregnRestvolum(1, basis(5), a, R, lo, hi), 1);
  EXPECT_FLOAT_EQ(R, 3.0F);
  // Type 5 the same.
  Avtale b = contract(5, 60, 7, 10.0F, 1.0F);
  EXPECT_EQ(BeregnRestvolum(1, basis(5), b, R, lo, hi), 1);
  // Type 5 whose load periods have no hours.
  Avtale c = contract(5, 1, 4, 10.0F, 1.0F);
  Restvolumgrunnlag g = basis(2);
  static const std::int32_t none[1] = {0};
  g.timer = none;
  g.prisstart = 1;
  g.prisslutt = 52;
  EXPECT_EQ(BeregnRestvolum(1, g, c, R, lo, hi), 1);
}

TEST(ResidualVolume, ProfileLookupFailuresAndMismatches) {
  Avtale a = contract(1, 10, 19, 10.0F);
  a.Ukeprofilnavn = "P";
  float R = 3.0F, lo = 0.0F, hi = 0.0F;
  Restvolumgrunnlag g = basis(15);
  g.ukeprofil = flat_profile(52, 7);
  EXPECT_EQ(BeregnRestvolum(1, g, a, R, lo, hi), 7);
  g.ukeprofil = flat_profile(168);
  EXPECT_EQ(BeregnRestvolum(1, g, a, R, lo, hi), 0);
  EXPECT_FLOAT_EQ(R, 3.0F);
  EXPECT_FLOAT_EQ(a.Restvolum, 0.0F) << "the routine ends before the result is taken";
  // Without a profile name every week weighs the same.
  a.Ukeprofilnavn.clear();
  ASSERT_EQ(BeregnRestvolum(1, g, a, R, lo, hi), 0);
  EXPECT_FLOAT_EQ(R, 5.0F);
}

TEST(ResidualVolume, ProfileWeighsTheRemainingWeeks) {
  // Weeks 10..13 weigh 1, 2, 3, 4; from week 12 on 7 of 10 remain.
  Avtale a = contract(2, 10, 13, 20.0F);
  a.Ukeprofilnavn = "P";
  Restvolumgrunnlag g = basis(12);
  g.ukeprofil = [](std::string_view, std::int32_t years, std::int32_t& res, std::int32_t& found,
                   std::vector<float>& v) {
    res = 52;
    found = years;
    v.assign(static_cast<std::size_t>(52 * years), 0.0F);
    for (int w = 10; w <= 13; ++w) v[static_cast<std::size_t>(w - 1)] = static_cast<float>(w - 9);
    return 0;
  };
  float R = 0.0F, lo = 0.0F, hi = 0.0F;
  ASSERT_EQ(BeregnRestvolum(1, g, a, R, lo, hi), 0);
  EXPECT_FLOAT_EQ(R, 14.0F);
}

struct BoundCase {
  const char* mode;
  float given;
  float expected;
  friend std::ostream& operator<<(std::ostream& os, const BoundCase& c) { return os << c.mode << " " << c.given; }
};

class GivenWithinBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(GivenWithinBounds, ThePassHoldsTheGivenValue) {
  // Type 3, 500 GWh over weeks 1..20 at G = 40 GWh a week, first week 11:
  // lower bound 500 - 40 x 10 = 100, upper bound 40 x 10 = 400, computed
  // residual 250.
  const BoundCase& c = GetParam();
  std::vector<Avtale> list;
  list.push_back(contract(3, 1, 20, 500.0F, 40.0F / 0.168F, c.mode));
  list[0].Restvolum = c.given;
  Restvolumgrunnlag g = basis(11);
  ASSERT_EQ(BeregnRestvolumer(g, list), 0);
  EXPECT_NEAR(list[0].Restvolum, c.expected, 1e-3);
  EXPECT_EQ(list[0].Perioder[0].Startuke, 11);
  EXPECT_NEAR(list[0].Perioder[0].Volum, c.expected, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Bounds, GivenWithinBounds,
                         ::testing::Values(BoundCase{"man", 250.0F, 250.0F}, BoundCase{"man", 600.0F, 400.0F},
                                           BoundCase{"man", 50.0F, 100.0F}, BoundCase{"aut", 50.0F, 250.0F},
                                           // A mode that is not "man" takes the computed value.
                                           BoundCase{"   ", 50.0F, 250.0F}));

TEST(ResidualVolumes, ContractsWithoutNumberOrPeriodAreSkipped) {
  std::vector<Avtale> list;
  list.push_back(contract(3, 1, 20, 500.0F, 1.0F));
  list[0].Nummer = 0;
  list.push_back(contract(3, 1, 20, 500.0F, 1.0F));
  list[1].GjeldendePeriode = 2;
  ASSERT_EQ(BeregnRestvolumer(basis(11), list), 0);
  for (const Avtale& a : list) {
    EXPECT_EQ(a.Perioder[0].Startuke, 1);
    EXPECT_FLOAT_EQ(a.Restvolum, 0.0F);
  }
}

TEST(ResidualVolumes, AFailingContractStopsThePass) {
  std::vector<Avtale> list;
  list.push_back(contract(3, 60, 7, 10.0F, 1.0F));
  list.push_back(contract(3, 1, 20, 500.0F, 1.0F));
  EXPECT_EQ(BeregnRestvolumer(basis(11), list), 1);
  EXPECT_EQ(list[1].Perioder[0].Startuke, 1);
}

}  // namespace
}  // namespace vardolin::test
