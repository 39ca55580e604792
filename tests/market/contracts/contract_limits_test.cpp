// Weekly limits of flexible contracts: the hand-worked period of 5 GWh at
// 10 MW over weeks 10-12, a volume one week's energy above capacity (kept,
// power raised) and above that (fatal box), periods starting before week 1,
// running over a year end and ending beyond the area, equal start weeks
// summed, and the start-week count error.
#include "market/contracts/contract_limits.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin {
namespace {

Ukegrenser base_set(std::int32_t N, float ovre = 0.0F, float nedre = 0.0F, float maks = 0.0F) {
  Ukegrenser g;
  g.Ovre.assign(static_cast<std::size_t>(N) + 1, ovre);
  g.Nedre.assign(static_cast<std::size_t>(N) + 1, nedre);
  g.Ukemaks.assign(static_cast<std::size_t>(N), maks);
  return g;
}

Avtaleperiode period(std::int32_t start, std::int32_t end, std::int32_t delivery_end, float volume, float power,
                     float percent = 100.0F) {
  Avtaleperiode p;
  p.Startuke = start;
  p.Sluttuke = end;
  p.Leveringsslutt = delivery_end;
  p.Volum = volume;
  p.Effekt = power;
  p.Prosent = percent;
  return p;
}

Avtale contract(std::int32_t type, std::vector<Avtaleperiode> periods) {
  Avtale a;
  a.Nummer = 1;
  a.Type = type;
  a.AntallPerioder = static_cast<std::int32_t>(periods.size());
  a.Perioder = std::move(periods);
  return a;
}

template <class... T>
std::vector<Avtale> contracts(T&&... a) {
  std::vector<Avtale> v;
  (v.push_back(std::forward<T>(a)), ...);
  return v;
}

struct LimitRun {
  Ukegrenser base;
  Avtalegrensesett sett;
  Avtalevolum volum;
  std::vector<Avtale> avtaler;
  std::string out;
  int status = -1;
  LimitRun(std::int32_t N, std::vector<Avtale> a) : base(base_set(N)), avtaler(std::move(a)) {
    sett.Basis = &base;
    sett.Gjeldende = &base;
    testing::internal::CaptureStdout();
    status = BeregnAvtalegrenser(1, N, avtaler, sett, volum);
    out = testing::internal::GetCapturedStdout();
  }
  float ovre(int w) const { return sett.Arbeid->Ovre[static_cast<std::size_t>(w)]; }
  float nedre(int w) const { return sett.Arbeid->Nedre[static_cast<std::size_t>(w)]; }
  float maks(int w) const { return sett.Arbeid->Ukemaks[static_cast<std::size_t>(w - 1)]; }
};

constexpr float kTol = 1e-4F;

TEST(BeregnAvtalegrenser, WorkedPeriodOfFiveGwhAtTenMw) {
  // e = 0.168 x 10 = 1.68 GWh a week, three weeks, capacity 5.04 >= 5.
  LimitRun r(52, contracts(contract(3, {period(10, 12, 12, 5.0F, 10.0F)})));
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.sett.Gjeldende, r.sett.Arbeid.get());
  const struct {
    int w;
    float lower, upper, weekly;
  } rows[] = {{9, 0.0F, 0.0F, 0.0F},    {10, 3.32F, 3.36F, 1.68F}, {11, 1.64F, 1.68F, 1.68F},
              {12, 0.0F, 0.0F, 1.68F},  {13, 0.0F, 0.0F, 0.0F}};
  for (const auto& row : rows) {
    EXPECT_NEAR(r.nedre(row.w), row.lower, kTol) << row.w;
    EXPECT_NEAR(r.ovre(row.w), row.upper, kTol) << row.w;
    EXPECT_NEAR(r.maks(row.w), row.weekly, kTol) << row.w;
  }
  ASSERT_TRUE(r.volum.Gitt);
  ASSERT_EQ(r.volum.Steg->Antall, 1);
  EXPECT_EQ(r.volum.Steg->Sluttuker, std::vector<std::int32_t>({10}));
  EXPECT_NEAR(r.volum.Steg->Verdier[0], 5.0F, kTol);
  EXPECT_FLOAT_EQ(r.avtaler[0].Perioder[0].Effekt, 10.0F);  // enough power: unchanged
}

TEST(BeregnAvtalegrenser, WorkingSetStartsFromTheBaseAndLeavesItAlone) {
  Ukegrenser base = base_set(52, 100.0F, 5.0F, 7.0F);
  base.Fjerde = base.Ovre;  // any array: the working set must view it, not copy it
  Avtalegrensesett sett;
  sett.Basis = &base;
  Avtalevolum volum;
  std::vector<Avtale> a = contracts(contract(3, {period(10, 12, 12, 5.0F, 10.0F)}), contract(1, {period(1, 52, 52, 9.0F, 1.0F)}));
  ASSERT_EQ(BeregnAvtalegrenser(3, 52, a, sett, volum), 0);
  EXPECT_NEAR(sett.Arbeid->Ovre[10], 103.36F, kTol);
  EXPECT_NEAR(sett.Arbeid->Nedre[10], 8.32F, kTol);
  EXPECT_NEAR(sett.Arbeid->Ukemaks[9], 8.68F, kTol);
  EXPECT_FLOAT_EQ(sett.Arbeid->Ovre[30], 100.0F);
  EXPECT_FLOAT_EQ(base.Ovre[10], 100.0F);
  EXPECT_EQ(sett.Arbeid->Fjerde.data(), base.Ovre.data());
}

TEST(BeregnAvtalegrenser, NoFlexibleContractKeepsTheBaseValuesAndTheVolumeRecord) {
  Ukegrenser base = base_set(10, 1.0F, 2.0F, 3.0F);
  Avtalegrensesett sett;
  sett.Basis = &base;
  Avtalevolum volum;
  std::vector<Avtale> a = contracts(contract(5, {period(1, 5, 5, 9.0F, 10.0F)}),
                                    contract(3, {period(1, 5, 5, 0.009F, 10.0F)}));  // below 0.01: skipped
  ASSERT_EQ(BeregnAvtalegrenser(1, 10, a, sett, volum), 0);
  EXPECT_EQ(sett.Arbeid->Ovre, base.Ovre);
  EXPECT_EQ(sett.Arbeid->Nedre, base.Nedre);
  EXPECT_EQ(sett.Arbeid->Ukemaks, base.Ukemaks);
  EXPECT_FALSE(volum.Gitt);
  EXPECT_EQ(volum.Steg, nullptr);
}

// Power 250 MW gives exactly 42.0 GWh a week in single precision, so the
// capacity of three weeks is exactly 126 and one week's energy 42.
TEST(BeregnAvtalegrenser, VolumeOneWeekAboveCapacityRaisesThePower) {
  LimitRun r(52, contracts(contract(3, {period(10, 12, 12, 168.0F, 250.0F)})));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NEAR(r.avtaler[0].Perioder[0].Effekt, 1000.0F / 3.0F, 1e-2F);  // 168 / 3 / 0.168
  EXPECT_NEAR(r.nedre(10), 112.0F, 1e-3F);
  EXPECT_NEAR(r.nedre(11), 56.0F, 1e-3F);
  EXPECT_NEAR(r.ovre(11), 56.0F, 1e-3F);
  EXPECT_NEAR(r.ovre(10), 112.0F, 1e-3F);
  EXPECT_NEAR(r.maks(12), 56.0F, 1e-3F);
  EXPECT_NEAR(r.volum.Steg->Verdier[0], 168.0F, 1e-3F);
}

TEST(BeregnAvtalegrenser, VolumeMoreThanOneWeekAboveCapacityIsFatal) {
  LimitRun r(52, contracts(contract(3, {period(1, 4, 4, 1.0F, 10.0F), period(10, 12, 12, 168.5F, 250.0F)})));
  EXPECT_EQ(r.status, 1);
  const std::string stars = " " + std::string(69, '*');
  const std::string expected = "\n\n" + stars + "\n" +
                               " * FATAL FEIL: Feil angivelse av inngangsdata for kontraktsperiode  2*\n" +
                               " *" + std::string(67, ' ') + "*\n" +
                               " * Max effektuttak  250.0 (MW) er for lite !!! Du har spesifisert    *\n" +
                               " * kontrakten til    168.5 GWh i en tidsperiode p}   3 uker.         *\n" +
                               " * Max mulig uttak i perioden ut fra gitte data er     126.0 GWh.    *\n" + stars + "\n";
  EXPECT_EQ(r.out, expected);
  EXPECT_FALSE(r.volum.Gitt);  // the first period's start week is not stored
  EXPECT_NEAR(r.ovre(1), 1.0F, kTol);  // the limits of period 1 stay
  EXPECT_NEAR(r.maks(1), 1.68F, kTol);
  EXPECT_FLOAT_EQ(r.avtaler[0].Perioder[1].Effekt, 250.0F);
}

// Period shapes by hand, with 42 GWh a week (250 MW):
//  start -2 (weeks 50 to 2 of the year before): weeks 0..2, first week 0,
//    start value 200 - 2 x 42 = 116; no start week recorded;
//  start 52 > delivery end 2: weeks 1..2 from the full volume, key 1;
//  delivery end 54 beyond N = 52: lower limit stops at 52, weeks 53 and 54
//    still count towards the volume taken up.
struct ShapeCase {
  const char* name;
  Avtaleperiode p;
  std::vector<std::pair<int, float>> lower, upper, weekly;
  std::vector<std::int32_t> keys;
  std::vector<float> volumes;
};

TEST(BeregnAvtalegrenser, PeriodShapes) {
  const ShapeCase cases[] = {
      {"start before week 1", period(50, 2, 2, 200.0F, 250.0F),
       {{0, 74.0F}, {1, 32.0F}, {2, 0.0F}},
       {{0, 84.0F}, {1, 42.0F}, {2, 0.0F}},
       {{1, 42.0F}, {2, 42.0F}, {3, 0.0F}},
       {},
       {}},
      {"over a year end", period(52, 52, 2, 100.0F, 250.0F),
       {{1, 58.0F}, {2, 16.0F}, {52, 0.0F}},
       {{1, 42.0F}, {2, 0.0F}, {52, 0.0F}},
       {{1, 42.0F}, {2, 42.0F}, {52, 0.0F}},
       {1},
       {84.0F}},
      {"beyond the area", period(51, 54, 54, 100.0F, 250.0F),
       {{51, 58.0F}, {52, 16.0F}},
       {{51, 100.0F}, {52, 84.0F}},
       {{51, 42.0F}, {52, 42.0F}},
       {51},
       {100.0F}},
  };
  for (const ShapeCase& c : cases) {
    LimitRun r(52, contracts(contract(3, {c.p})));
    ASSERT_EQ(r.status, 0) << c.name;
    for (auto [w, v] : c.lower) EXPECT_NEAR(r.nedre(w), v, 1e-3F) << c.name << " lower " << w;
    for (auto [w, v] : c.upper) EXPECT_NEAR(r.ovre(w), v, 1e-3F) << c.name << " upper " << w;
    for (auto [w, v] : c.weekly) EXPECT_NEAR(r.maks(w), v, 1e-3F) << c.name << " weekly " << w;
    if (c.keys.empty()) {
      EXPECT_FALSE(r.volum.Gitt) << c.name;
    } else {
      ASSERT_TRUE(r.volum.Gitt) << c.name;
      EXPECT_EQ(r.volum.Steg->Sluttuker, c.keys) << c.name;
      ASSERT_EQ(r.volum.Steg->Verdier.size(), c.volumes.size());
      for (std::size_t i = 0; i < c.volumes.size(); ++i) EXPECT_NEAR(r.volum.Steg->Verdier[i], c.volumes[i], 1e-3F);
    }
  }
}

TEST(BeregnAvtalegrenser, EqualStartWeeksAreSummedInFirstMetOrder) {
  LimitRun r(52, contracts(contract(3, {period(20, 22, 22, 2.0F, 10.0F), period(10, 12, 12, 5.0F, 10.0F)}),
                           contract(3, {period(10, 11, 11, 3.0F, 10.0F)})));
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.volum.Steg->Antall, 2);
  EXPECT_EQ(r.volum.Steg->Sluttuker, std::vector<std::int32_t>({20, 10}));
  EXPECT_NEAR(r.volum.Steg->Verdier[0], 2.0F, kTol);
  EXPECT_NEAR(r.volum.Steg->Verdier[1], 5.0F + 3.0F, kTol);
  // Both periods add their limits: week 10 holds 3.32 + (3 - 1.68).
  EXPECT_NEAR(r.nedre(10), 3.32F + 1.32F, kTol);
}

TEST(BeregnAvtalegrenser, MoreStartWeeksThanWeeksIsRefused) {
  LimitRun r(2, contracts(contract(3, {period(1, 1, 1, 1.0F, 10.0F), period(2, 2, 2, 1.0F, 10.0F),
                                        period(3, 3, 3, 1.0F, 10.0F)})));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\n MAKSIMALT ANTALL KONTRAKTER SOM KAN LESES :    2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" DATASETTET INNEHOLDER FLERE KONTRAKTER ENN PROGRAMVAREN KAN H]NDTERE\n\n\n"),
            std::string::npos);
  EXPECT_FALSE(r.volum.Gitt);
}

TEST(BeregnAvtalegrenser, PeriodWithoutWeeksIsFatalNotADivisionByZero) {
  // Start 60 after delivery end 7 gives 7 - 60 + 53 = 0 weeks: the raised
  // power would be V / 0.
  LimitRun r(52, contracts(contract(3, {period(60, 70, 7, 1.0F, 10.0F)})));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("FATAL FEIL"), std::string::npos);
  EXPECT_FLOAT_EQ(r.avtaler[0].Perioder[0].Effekt, 10.0F);
}

TEST(BeregnAvtalegrenser, MissingOrShortBaseIsRefused) {
  Avtalegrensesett sett;
  Avtalevolum volum;
  std::vector<Avtale> none;
  EXPECT_EQ(BeregnAvtalegrenser(1, 5, none, sett, volum), 1);
  Ukegrenser base = base_set(4);
  sett.Basis = &base;
  EXPECT_EQ(BeregnAvtalegrenser(1, 5, none, sett, volum), 1);
}

}  // namespace
}  // namespace vardolin
