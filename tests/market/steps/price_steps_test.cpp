// Price steps of price-dependent partial loads: the step count table, the
// scaling to 300 objects (V = 280, N = 40), first points, segment prices
// and quantities worked by hand, names with contract numbers that do not
// fit, the parametric form checked against its closed form, the refusals
// of curves that would divide by zero, and the emptying of derived lists.
#include "market/steps/price_steps.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

struct CountCase {
  float a, b, s1, c, d, s2;
  std::int32_t expected;
  friend std::ostream& operator<<(std::ostream& os, const CountCase& c) {
    return os << c.a << ".." << c.b << " at " << c.c << ".." << c.d;
  }
};

class StepCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(StepCount, IsTheSmallerOfTheTwoRoundedUp) {
  const CountCase& c = GetParam();
  EXPECT_EQ(AntallPristrinn(c.a, c.b, c.s1, c.c, c.d, c.s2), c.expected)
      << c.a << " " << c.b << " " << c.c << " " << c.d;
}

// Percentages in steps of 2, prices in steps of 0.5.
INSTANTIATE_TEST_SUITE_P(
    Table, StepCount,
    ::testing::Values(CountCase{0, 10, 1, 0, 100, 0.5F, 5},    // 10 / 2 = 5 exactly
                      CountCase{0, 11, 1, 0, 100, 0.5F, 6},    // 5.5 rounds up
                      CountCase{10, 0, 1, 0, 100, 0.5F, 5},    // direction does not count
                      CountCase{0, 10, 1, 10, 10, 0.5F, 0},    // equal prices: no step
                      CountCase{0, 10, 1, 10, 10.3F, 0.5F, 1}, // under one price step: one
                      CountCase{0, 10, 1, 10, 11, 0.5F, 2},    // 2 price steps fewer than 5
                      CountCase{40, 40, 1, 0, 100, 0.5F, 0},   // equal percentages: no step
                      CountCase{0, 3, 1, 0, 2, 0.5F, 2},       // 1.5 -> 2 against 4
                      CountCase{100, 0, 1, 1000, 0, 1, 50}));  // the parametric count

Avtale table_load(std::int32_t number, std::vector<float> prices, std::vector<float> percents) {
  Avtale a;
  a.Nummer = number;
  a.Type = 6;
  a.Prisavhengig = true;
  a.Kurve = std::make_unique<Prisavhengighetskurve>();
  a.Kurve->Antall = static_cast<std::int32_t>(prices.size());
  a.Kurve->Priser = std::move(prices);
  a.Kurve->Prosenter = std::move(percents);
  return a;
}

Avtale parametric_load(std::int32_t number, float p1, float e, float lo, float hi) {
  Avtale a;
  a.Nummer = number;
  a.Prisavhengig = true;
  a.Kurve = std::make_unique<Prisavhengighetskurve>();
  a.Kurve->Antall = -1;
  a.Kurve->Priser = {p1};
  a.Kurve->Eksponent = e;
  a.Kurve->Lavpris = lo;
  a.Kurve->Hoypris = hi;
  return a;
}

// A list with `read` objects from the area data.
Markedsobjekter objects_read(std::int32_t read) {
  Markedsobjekter m;
  while (m.Kapasitet < read) UtvidMarkedsobjekter(m);
  m.Antall = read;
  m.AntallLest = read;
  for (std::int32_t i = 1; i <= read; ++i) m.objekt(i).Nummer = i;
  return m;
}

const Kategoritabell kCodes;

TEST(PriceSteps, TableCurveObjectsWorkedByHand) {
  // Points (10, 20 %), (12, 30 %), (13, 110 %): a first object (10, 20);
  // segment 1: 5 percentage steps, 4 price steps -> 4 objects of 2.5 at
  // prices 10.25, 10.75, 11.25, 11.75; segment 2: 40 against 2 -> 2
  // objects of 40 at 12.25 and 12.75, sign turned (it ends above 100).
  std::vector<Avtale> list;
  list.push_back(table_load(12, {10, 12, 13}, {20, 30, 110}));
  Markedsobjekter m = objects_read(3);
  std::int32_t counter = 400;
  ASSERT_EQ(LagDellastPristrinn(m, list, counter, kCodes, 1.0F, 0.5F, 52), 0);
  ASSERT_EQ(m.Antall, 3 + 7);
  EXPECT_EQ(counter, 407);
  const float prices[] = {10, 10.25F, 10.75F, 11.25F, 11.75F, 12.25F, 12.75F};
  const float quantities[] = {20, 2.5F, 2.5F, 2.5F, 2.5F, -40, -40};
  for (int i = 0; i < 7; ++i) {
    const Markedsobjekt& o = m.objekt(4 + i);
    EXPECT_EQ(o.Nummer, 401 + i);
    EXPECT_EQ(o.KATNR, 30);
    EXPECT_EQ(o.Avtalenummer, 12);
    ASSERT_TRUE(o.Pris && o.Mengde);
    EXPECT_EQ(o.Pris->Antall, 1);
    EXPECT_EQ(o.Pris->Sluttuker, std::vector<std::int32_t>{52});
    EXPECT_EQ(o.Mengde->Sluttuker, std::vector<std::int32_t>{52});
    EXPECT_FLOAT_EQ(o.Pris->Verdier[0], prices[i]) << i;
    EXPECT_FLOAT_EQ(o.Mengde->Verdier[0], quantities[i]) << i;
    EXPECT_EQ(o.Navn, std::string(quantities[i] > 0 ? "Pa. Kjop DELLAST" : "Pa. Salg DELLAST") + " 12 ");
  }
  EXPECT_EQ(list[0].AntallAvledede, 7);
  EXPECT_EQ(list[0].AvlededeObjekter, (std::vector<std::int32_t>{401, 402, 403, 404, 405, 406, 407}));
}

TEST(PriceSteps, ScalingKeepsTheAreaNearThreeHundred) {
  // 280 objects read and 40 steps counted: f = 0.5. Contract A: first point
  // 50 % (1 step) and a segment of 7 steps (14 percentage points over 7
  // price units) -> 1 + 3 objects. Contract B: first point plus a segment
  // of 31 steps (62 points over 20 price units: 31 against 40) -> 1 + 15.
  std::vector<Avtale> list;
  list.push_back(table_load(1, {0, 7}, {50, 64}));
  list.push_back(table_load(2, {0, 20}, {1, 63}));
  Markedsobjekter m = objects_read(280);
  std::int32_t total = 0;
  float f = 0.0F;
  ASSERT_EQ(TellDellastPristrinn(list, 280, 0.5F, 1.0F, total, f), 0);
  EXPECT_EQ(total, 40);
  EXPECT_FLOAT_EQ(f, 0.5F);
  std::int32_t counter = 400;
  ASSERT_EQ(LagDellastPristrinn(m, list, counter, kCodes, 1.0F, 0.5F, 52), 0);
  EXPECT_EQ(list[0].AntallAvledede, 4);
  EXPECT_EQ(list[1].AntallAvledede, 16);
  EXPECT_EQ(m.Antall, 280 + 20);
  EXPECT_GE(m.Kapasitet, m.Antall);
  // The 3 scaled steps of A split 14 points in three at the thirds' middles.
  EXPECT_NEAR(m.objekt(282).Mengde->Verdier[0], 14.0F / 3.0F, 1e-5);
  EXPECT_NEAR(m.objekt(282).Pris->Verdier[0], 7.0F / 6.0F, 1e-5);
}

TEST(PriceSteps, AboveThreeHundredOnlyFirstPointsAreMade) {
  std::vector<Avtale> list;
  list.push_back(table_load(1, {0, 7}, {50, 64}));
  Markedsobjekter m = objects_read(310);
  std::int32_t counter = 400;
  ASSERT_EQ(LagDellastPristrinn(m, list, counter, kCodes, 1.0F, 0.5F, 52), 0);
  EXPECT_EQ(m.Antall, 311);
  EXPECT_FLOAT_EQ(m.objekt(311).Mengde->Verdier[0], 50.0F);
}

TEST(PriceSteps, FirstPointThresholdAndSingleAndFlatCurves) {
  std::vector<Avtale> list;
  list.push_back(table_load(1, {5}, {0.1F}));         // exactly 0.1: nothing
  list.push_back(table_load(2, {5}, {0.2F}));         // one object
  list.push_back(table_load(3, {5, 5}, {0.2F, 90}));  // equal prices: first point only
  list.push_back(table_load(4, {5, 6}, {40, 100}));   // ends at 100: sign kept
  Markedsobjekter m = objects_read(0);
  std::int32_t counter = 400;
  ASSERT_EQ(LagDellastPristrinn(m, list, counter, kCodes, 1.0F, 0.5F, 52), 0);
  EXPECT_EQ(list[0].AntallAvledede, 0);
  EXPECT_EQ(list[1].AntallAvledede, 1);
  EXPECT_EQ(list[2].AntallAvledede, 1);
  ASSERT_EQ(list[3].AntallAvledede, 3);  // first point + 2 price steps
  EXPECT_FLOAT_EQ(m.objekt(m.Antall).Mengde->Verdier[0], 30.0F);
}

TEST(PriceSteps, NamesCarryTheContractNumberInThreeColumns) {
  std::vector<Avtale> list;
  list.push_back(table_load(1000, {5}, {10}));
  list.push_back(table_load(7, {5}, {10}));
  Markedsobjekter m = objects_read(0);
  std::int32_t counter = 400;
  ASSERT_EQ(LagDellastPristrinn(m, list, counter, kCodes, 1.0F, 0.5F, 52), 0);
  EXPECT_EQ(m.objekt(1).Navn, "Pa. Kjop DELLAST*** ");
  EXPECT_EQ(m.objekt(2).Navn, "Pa. Kjop DELLAST  7 ");
  EXPECT_EQ(m.objekt(1).Nummer, 401);
}

TEST(PriceSteps, ParametricCurveFollowsItsClosedForm) {
  // E(P) = 100 (P / 50)^2 from P = 25 (25 %) to 60 (144 %): a first object
  // (25, 25 %); segment 1 from 25 to 100 % in ceil(75 / 2) = 38 steps;
  // segment 2 from 100 to 144 % in 22 steps of -2. Every step's price is
  // the curve's inverse at the middle of its percentage interval.
  std::vector<Avtale> list;
  list.push_back(parametric_load(3, 50.0F, 2.0F, 25.0F, 60.0F));
  Markedsobjekter m = objects_read(0);
  std::int32_t counter = 400;
  ASSERT_EQ(LagDellastPristrinn(m, list, counter, kCodes, 1.0F, 0.5F, 52), 0);
  ASSERT_EQ(m.Antall, 1 + 38 + 22);
  EXPECT_FLOAT_EQ(m.objekt(1).Pris->Verdier[0], 25.0F);
  EXPECT_FLOAT_EQ(m.objekt(1).Mengde->Verdier[0], 25.0F);
  double sum1 = 0.0;
  for (int k = 1; k <= 38; ++k) {
    const double w = 75.0 / 38.0;
    const double mid = 25.0 + (2 * k - 1) * w / 2.0;
    EXPECT_NEAR(m.objekt(1 + k).Pris->Verdier[0], 50.0 * std::sqrt(mid / 100.0), 1e-3) << k;
    sum1 += m.objekt(1 + k).Mengde->Verdier[0];
  }
  EXPECT_NEAR(sum1, 75.0, 1e-3);
  for (int k = 1; k <= 22; ++k) {
    EXPECT_NEAR(m.objekt(39 + k).Mengde->Verdier[0], -2.0, 1e-4);
    EXPECT_NEAR(m.objekt(39 + k).Pris->Verdier[0], 50.0 * std::sqrt((100.0 + (2 * k - 1)) / 100.0), 1e-3);
  }
}

TEST(PriceSteps, CurvesThatWouldDivideByZeroAreRefused) {
  for (auto [p1, e] : {std::pair{50.0F, 0.0F}, std::pair{0.0F, 2.0F}}) {
    std::vector<Avtale> list;
    list.push_back(table_load(1, {5}, {10}));
    list.push_back(parametric_load(2, p1, e, 25.0F, 60.0F));
    list[0].AvlededeObjekter = {999};
    list[0].AntallAvledede = 1;
    Markedsobjekter m = objects_read(2);
    std::int32_t counter = 400;
    EXPECT_EQ(LagDellastPristrinn(m, list, counter, kCodes, 1.0F, 0.5F, 52), 1);
    EXPECT_EQ(m.Antall, 2) << "nothing made";
    EXPECT_EQ(counter, 400);
    EXPECT_EQ(list[0].AntallAvledede, 1) << "lists untouched";
  }
  // A table shorter than its count.
  std::vector<Avtale> list;
  list.push_back(table_load(1, {5, 6}, {10, 20}));
  list[0].Kurve->Antall = 3;
  Markedsobjekter m = objects_read(0);
  std::int32_t counter = 400;
  EXPECT_EQ(LagDellastPristrinn(m, list, counter, kCodes, 1.0F, 0.5F, 52), 1);
}

TEST(PriceSteps, UnflaggedContractsLoseTheirDerivedObjects) {
  std::vector<Avtale> list;
  list.push_back(table_load(1, {5}, {10}));
  list[0].Prisavhengig = false;
  list[0].AvlededeObjekter = {401, 402};
  list[0].Andreliste = {1, 2};
  list[0].AntallAvledede = 2;
  list.push_back(table_load(2, {}, {}));  // no points
  list[1].AvlededeObjekter = {403};
  list[1].AntallAvledede = 1;
  Markedsobjekter m = objects_read(0);
  std::int32_t counter = 400;
  ASSERT_EQ(LagDellastPristrinn(m, list, counter, kCodes, 1.0F, 0.5F, 52), 0);
  EXPECT_EQ(m.Antall, 0);
  for (const Avtale& a : list) {
    EXPECT_EQ(a.AntallAvledede, 0);
    EXPECT_TRUE(a.AvlededeObjekter.empty());
  }
  EXPECT_TRUE(list[0].Andreliste.empty());
}

}  // namespace
}  // namespace vardolin::test
