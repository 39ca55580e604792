// Weekly-pattern objects of flexible contracts: the worked example (points
// 17, 19, 20, 52 with q = 5/3), fully used periods, a period ending after
// the last week, a share too small to place beside a placed one, numbering
// of several objects, and the refusals (power 0, more points than weeks).
#include "market/steps/weekly_pattern.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin::test {
namespace {

struct Per {
  std::int32_t end;
  float volume, price, power, percent;
};

Avtale flexible(std::int32_t number, std::vector<Per> periods) {
  Avtale a;
  a.Nummer = number;
  a.Type = 3;
  a.Navn = "FLEKS " + std::to_string(number);
  a.Effektprofilnavn = "PROFIL";
  a.AntallPerioder = static_cast<std::int32_t>(periods.size());
  for (const Per& p : periods) {
    Avtaleperiode q;
    q.Sluttuke = p.end;
    q.Volum = p.volume;
    q.Pris = p.price;
    q.Effekt = p.power;
    q.Prosent = p.percent;
    a.Perioder.push_back(q);
  }
  return a;
}

const Kategoritabell kPatternCodes;

struct Point {
  std::int32_t end;
  float price, quantity;
};

void expect_points(const Markedsobjekt& o, const std::vector<Point>& points) {
  ASSERT_TRUE(o.Pris && o.Mengde);
  ASSERT_EQ(o.Pris->Antall, static_cast<std::int32_t>(points.size()));
  ASSERT_EQ(o.Mengde->Antall, static_cast<std::int32_t>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(o.Pris->Sluttuker[i], points[i].end) << i;
    EXPECT_EQ(o.Mengde->Sluttuker[i], points[i].end) << i;
    EXPECT_FLOAT_EQ(o.Pris->Verdier[i], points[i].price) << i;
    EXPECT_NEAR(o.Mengde->Verdier[i], points[i].quantity, 1e-6) << i;
  }
}

TEST(WeeklyPattern, WorkedExample) {
  // 10 GWh to week 20, 50 % used, 10 MW: 5 GWh at 1.68 a week is 2.98
  // weeks, rounded up to 3 since the rest is 97.6 % of a week; q = 5/3 in
  // weeks 18..20, the copy at 19 put in by the insertion pass.
  std::vector<Avtale> list;
  list.push_back(flexible(4, {{20, 10.0F, 30.0F, 10.0F, 50.0F}}));
  Markedsobjekter m;
  ASSERT_EQ(LagUkemonsterobjekter(m, list, 900, kPatternCodes, 52), 0);
  ASSERT_EQ(m.Antall, 1);
  const Markedsobjekt& o = m.objekt(1);
  EXPECT_EQ(o.Nummer, 901);
  EXPECT_EQ(o.Navn, "FLEKS 4");
  EXPECT_EQ(o.KATNR, 5);
  EXPECT_FALSE(o.Markert);
  EXPECT_EQ(o.Profilnavn, "PROFIL");
  EXPECT_EQ(o.Avtalenummer, 4);
  const float q = 5.0F / 3.0F;
  expect_points(o, {{17, 0, 0}, {19, 30, q}, {20, 30, q}, {52, 0, 0}});
  EXPECT_EQ(list[0].AvlededeObjekter, std::vector<std::int32_t>{901});
}

TEST(WeeklyPattern, FullyUsedPeriodsAndEmptyContractsMakeNothing) {
  std::vector<Avtale> list;
  list.push_back(flexible(1, {{10, 5.0F, 1.0F, 0.0F, 100.0F}, {30, 5.0F, 2.0F, 0.0F, 99.995F}}));
  list.push_back(flexible(2, {}));
  Markedsobjekter m;
  ASSERT_EQ(LagUkemonsterobjekter(m, list, 900, kPatternCodes, 52), 0);
  EXPECT_EQ(m.Antall, 0);
  EXPECT_EQ(list[0].AntallAvledede, 0);
}

TEST(WeeklyPattern, PeriodEndingAfterTheLastWeekEndsThePattern) {
  // Ends at 60 with 3 weeks to place: from week 57, beyond week 52, so the
  // point (52, price, 0); the later period (power 0) is never looked at.
  std::vector<Avtale> list;
  list.push_back(flexible(1, {{60, 10.0F, 7.0F, 10.0F, 50.0F}, {70, 10.0F, 8.0F, 0.0F, 50.0F}}));
  // Ends at 53 with 3 weeks: from week 50, so week 52 carries q.
  list.push_back(flexible(2, {{53, 10.0F, 9.0F, 10.0F, 50.0F}}));
  Markedsobjekter m;
  ASSERT_EQ(LagUkemonsterobjekter(m, list, 900, kPatternCodes, 52), 0);
  ASSERT_EQ(m.Antall, 2);
  expect_points(m.objekt(1), {{52, 7, 0}});
  expect_points(m.objekt(2), {{52, 9, 5.0F / 3.0F}});
  EXPECT_EQ(m.objekt(2).Nummer, 902);
}

TEST(WeeklyPattern, AShareUnderHalfAPerCentOfAWeekPlacesNothing) {
  // Period 1: 0.005 GWh unused at 1.68 a week rounds to no week, so it only
  // sets its price up to week 10 with no quantity; period 2 as in the
  // worked example.
  std::vector<Avtale> list;
  list.push_back(flexible(1, {{10, 0.01F, 11.0F, 10.0F, 50.0F}, {20, 10.0F, 30.0F, 10.0F, 50.0F}}));
  Markedsobjekter m;
  ASSERT_EQ(LagUkemonsterobjekter(m, list, 900, kPatternCodes, 52), 0);
  ASSERT_EQ(m.Antall, 1);
  const float q = 5.0F / 3.0F;
  expect_points(m.objekt(1), {{10, 11, 0}, {17, 0, 0}, {19, 30, q}, {20, 30, q}, {52, 0, 0}});
  // Alone, such a period moves no end week: no object.
  std::vector<Avtale> alone;
  alone.push_back(flexible(2, {{10, 0.01F, 11.0F, 10.0F, 50.0F}}));
  ASSERT_EQ(LagUkemonsterobjekter(m, alone, 900, kPatternCodes, 52), 0);
  EXPECT_EQ(m.Antall, 1);
}

TEST(WeeklyPattern, PowerZeroIsRefusedAndEarlierObjectsStay) {
  std::vector<Avtale> list;
  list.push_back(flexible(1, {{20, 10.0F, 30.0F, 10.0F, 50.0F}}));
  list.push_back(flexible(2, {{20, 10.0F, 30.0F, 0.0F, 50.0F}}));
  Markedsobjekter m;
  EXPECT_EQ(LagUkemonsterobjekter(m, list, 900, kPatternCodes, 52), 1);
  EXPECT_EQ(m.Antall, 1);
  EXPECT_EQ(list[1].AntallAvledede, 0);
}

TEST(WeeklyPattern, MorePointsThanWeeksIsRefused) {
  // With 6 weeks, periods ending at 2, 4 and 6 that each place one week
  // need exactly 6 points; with 5 weeks and ends 2, 4, 5 they need 6.
  const float one_week = 1.68F;
  std::vector<Avtale> fits;
  fits.push_back(flexible(1, {{2, one_week, 1, 10, 0}, {4, one_week, 2, 10, 0}, {6, one_week, 3, 10, 0}}));
  Markedsobjekter m;
  ASSERT_EQ(LagUkemonsterobjekter(m, fits, 900, kPatternCodes, 6), 0);
  ASSERT_EQ(m.Antall, 1);
  EXPECT_EQ(m.objekt(1).Pris->Antall, 6);
  std::vector<Avtale> too_many;
  too_many.push_back(flexible(1, {{2, one_week, 1, 10, 0}, {4, one_week, 2, 10, 0}, {5, one_week, 3, 10, 0}}));
  Markedsobjekter n;
  EXPECT_EQ(LagUkemonsterobjekter(n, too_many, 900, kPatternCodes, 5), 1);
  EXPECT_EQ(n.Antall, 0);
}

}  // namespace
}  // namespace vardolin::test
