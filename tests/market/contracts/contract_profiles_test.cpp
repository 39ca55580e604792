// Contract load-period tables: the price-ordered placement of a type-5
// period (the dearest week takes the whole volume, full cells when the
// power is short, nothing when the period spans the price series, cells in
// sort order when all keys are 0), and the builder over an area's contracts
// (type 3 left out, type 4 kept out of the matrices, marked contracts in the
// second matrix, a failing partial load ending the pass).
#include "market/contracts/contract_profiles.hpp"

#include "h5/read/h5_read_layer.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace vardolin {
namespace {

constexpr std::int32_t kN = 52;

// Prices of one load period rising with the week: week w costs w.
PArray<float, 2> rising_prices(std::int32_t periods = 1) {
  PArray<float, 2> p;
  p.allocate({1, 1}, {periods, kN});
  for (std::int32_t w = 1; w <= kN; ++w) {
    for (std::int32_t l = 1; l <= periods; ++l) p(l, w) = static_cast<float>(w);
  }
  return p;
}

struct Placement {
  std::vector<float> work;
  std::int32_t first = kN, last = 1;
  std::vector<std::int32_t> hours;
  Placement(std::vector<std::int32_t> h, const Avtaleprisvisning& pris, std::int32_t S, std::int32_t E, float V,
            float P)
      : hours(std::move(h)) {
    work.assign(hours.size() * kN, 0.0F);
    FordelPeriodeEtterPris(hours, kN, pris, S, E, V, P, work, first, last);
  }
  float cell(int l, int w) const { return work[hours.size() * static_cast<std::size_t>(w - 1) + l - 1]; }
  float total() const { return std::accumulate(work.begin(), work.end(), 0.0F); }
};

TEST(FordelPeriodeEtterPris, DearestWeekTakesTheVolume) {
  // One load period of 168 hours, 100 MW: a cell takes 16.8 GWh, so the
  // dearest week 12 takes all 3 GWh.
  const PArray<float, 2> prices = rising_prices();
  const Avtaleprisvisning pris{1, 52, &prices};
  Placement p({168}, pris, 10, 12, 3.0F, 100.0F);
  EXPECT_FLOAT_EQ(p.cell(1, 12), 3.0F);
  EXPECT_FLOAT_EQ(p.cell(1, 11), 0.0F);
  EXPECT_FLOAT_EQ(p.cell(1, 10), 0.0F);
  EXPECT_FLOAT_EQ(p.total(), 3.0F);
  EXPECT_EQ(p.first, 10);
  EXPECT_EQ(p.last, 12);
}

TEST(FordelPeriodeEtterPris, ShortPowerFillsEveryCellToItsMaximum) {
  // 10 MW: 1.68 GWh a week, 5.04 in three weeks of a 100 GWh period.
  const PArray<float, 2> prices = rising_prices();
  const Avtaleprisvisning pris{1, 52, &prices};
  Placement p({168}, pris, 10, 12, 100.0F, 10.0F);
  for (int w = 10; w <= 12; ++w) EXPECT_NEAR(p.cell(1, w), 1.68F, 1e-6F) << w;
  EXPECT_NEAR(p.total(), 5.04F, 1e-5F);
}

TEST(FordelPeriodeEtterPris, PeriodAroundTheSeriesAddsNothing) {
  const PArray<float, 2> prices = rising_prices();
  const Avtaleprisvisning pris{5, 8, &prices};
  Placement p({168}, pris, 1, 10, 3.0F, 100.0F);
  EXPECT_FLOAT_EQ(p.total(), 0.0F);
  EXPECT_EQ(p.first, kN);  // kept
  EXPECT_EQ(p.last, 10);   // still raised
}

TEST(FordelPeriodeEtterPris, WindowClippedToTheSeriesGetsItsShare) {
  // Weeks 10-13 of 4 GWh, prices only for weeks 12..52: the window is
  // 12-13 with 2 GWh; week 13 is dearest and takes it all.
  const PArray<float, 2> prices = rising_prices();
  const Avtaleprisvisning pris{12, 52, &prices};
  Placement p({168}, pris, 10, 13, 4.0F, 100.0F);
  EXPECT_FLOAT_EQ(p.cell(1, 13), 2.0F);
  EXPECT_FLOAT_EQ(p.total(), 2.0F);
  EXPECT_EQ(p.first, 12);
}

TEST(FordelPeriodeEtterPris, WithoutPricesCellsFillInSortOrder) {
  // All keys 0: the falling sort exchanges no equal keys, so the cells are
  // taken in their own order (period 1 then 2 of week 10, then week 11).
  // Two periods of 84 hours at 100 MW: 8.4 GWh a cell.
  for (const Avtaleprisvisning& pris : {Avtaleprisvisning{0, 52, nullptr}, Avtaleprisvisning{0, 0, nullptr}}) {
    Placement p({84, 84}, pris, 10, 11, 10.0F, 100.0F);
    EXPECT_NEAR(p.cell(1, 10), 8.4F, 1e-5F);
    EXPECT_NEAR(p.cell(2, 10), 1.6F, 1e-5F);
    EXPECT_FLOAT_EQ(p.cell(1, 11), 0.0F);
    EXPECT_FLOAT_EQ(p.cell(2, 11), 0.0F);
  }
}

TEST(FordelEtterPris, PeriodsOfOneContract) {
  const PArray<float, 2> prices = rising_prices();
  const Avtaleprisvisning pris{1, 52, &prices};
  Avtale a;
  a.Type = 5;
  a.Perioder.resize(2);
  a.Perioder[0].Startuke = 10;
  a.Perioder[0].Sluttuke = 12;
  a.Perioder[0].Volum = 3.0F;
  a.Perioder[0].Effekt = 100.0F;
  a.Perioder[1].Startuke = 30;
  a.Perioder[1].Sluttuke = 31;
  a.Perioder[1].Volum = 1.0F;
  a.Perioder[1].Effekt = 100.0F;
  a.AntallPerioder = 2;
  std::vector<float> work(kN, 7.0F);
  std::int32_t first = 0, last = 0;
  FordelEtterPris(std::vector<std::int32_t>{168}, kN, pris, a, work, first, last);
  EXPECT_FLOAT_EQ(work[11], 3.0F);
  EXPECT_FLOAT_EQ(work[30], 1.0F);
  EXPECT_FLOAT_EQ(std::accumulate(work.begin(), work.end(), 0.0F), 4.0F);
  EXPECT_EQ(first, 10);
  EXPECT_EQ(last, 31);
}

// ---- the builder over an area's contracts --------------------------------

Prisavsnitt one_period() {
  std::vector<std::int32_t> map(168, 1);
  const std::vector<std::int32_t> hours{168};
  return make_period_definition(1, hours, map);
}

Avtale contract(std::int32_t number, std::int32_t type, std::int32_t start, std::int32_t end, float volume,
                bool marked = false) {
  Avtale a;
  a.Nummer = number;
  a.Type = type;
  a.Markert = marked;
  a.Ukeprofilnavn = "FLAT";
  a.Effektprofilnavn = "ONE";
  Avtaleperiode p;
  p.Startuke = start;
  p.Sluttuke = end;
  p.Leveringsslutt = end;
  p.Volum = volume;
  p.Effekt = 100.0F;
  p.Prosent = 100.0F;
  a.Perioder.push_back(p);
  a.AntallPerioder = 1;
  return a;
}

Profiloppslag flat_profiles() {
  Profiloppslag o;
  o.Last = [](std::string_view, std::int32_t& k, std::int32_t& d, PArray<float, 2>& v, PArray<std::int32_t, 1>& e) {
    v.allocate({1, 1}, {52, 1});
    std::fill(v.begin(), v.end(), 1.0F);
    e.allocate({1}, {1});
    e(1) = 52;
    return (k == 52 && d == 1) ? 0 : 1;
  };
  o.Effekt = [](std::string_view, std::int32_t& k, std::int32_t& d, PArray<float, 2>& v, PArray<std::int32_t, 1>& e) {
    k = 1;
    d = 1;
    v.allocate({1, 1}, {1, 1});
    v(1, 1) = 1.0F;
    e.allocate({1}, {1});
    e(1) = 52;
    return 0;
  };
  return o;
}

struct Area {
  std::vector<Avtale> contracts;
  PArray<float, 3> profiles;
  std::vector<float> m1 = std::vector<float>(kN, 5.0F);
  std::vector<float> m2 = std::vector<float>(kN, 5.0F);
  int status = -1;
  std::string out;
  void build() {
    Avtaleprofilomraade o;
    o.Avtaler = contracts;
    o.Navn = "OMR";
    o.Profiler = &profiles;
    o.Matrise1 = m1;
    o.Matrise2 = m2;
    Prisavsnitt def = one_period();
    const PArray<float, 2> prices = rising_prices();
    testing::internal::CaptureStdout();
    status = BeregnAvtaleprofiler(kN, def, 1, kN, Avtaleprisvisning{1, 52, &prices}, 1, "", o, flat_profiles());
    out = testing::internal::GetCapturedStdout();
  }
  float sum1() const { return std::accumulate(m1.begin(), m1.end(), 0.0F); }
  float sum2() const { return std::accumulate(m2.begin(), m2.end(), 0.0F); }
  float profile_sum(int k) const {
    float s = 0.0F;
    for (int w = 1; w <= kN; ++w) s += profiles(1, w, k);
    return s;
  }
};

TEST(BeregnAvtaleprofiler, FlexibleContractsOnlyLeaveEverythingZero) {
  Area a;
  a.contracts.push_back(contract(1, 3, 1, 10, 5.0F));
  a.build();
  ASSERT_EQ(a.status, 0);
  EXPECT_FLOAT_EQ(a.sum1(), 0.0F);
  EXPECT_FLOAT_EQ(a.sum2(), 0.0F);
  EXPECT_FLOAT_EQ(a.profile_sum(1), 0.0F);
  EXPECT_TRUE(a.contracts[0].Avtalematrise.empty());
}

TEST(BeregnAvtaleprofiler, TablesByTypeAndMarker) {
  Area a;
  a.contracts.push_back(contract(1, 1, 1, 4, 4.0F, true));   // 1 GWh in weeks 1-4, marked
  a.contracts.push_back(contract(2, 4, 1, 2, 2.0F, true));   // type 4: not in the matrices
  a.contracts.push_back(contract(3, 5, 10, 12, 3.0F));       // week 12 takes 3
  a.contracts.push_back(contract(4, 2, 5, 5, 1.0F));         // sells 1 in week 5
  a.build();
  ASSERT_EQ(a.status, 0) << a.out;
  EXPECT_NEAR(a.m1[0], 1.0F, 1e-6F);
  EXPECT_NEAR(a.m1[4], -1.0F, 1e-6F);
  EXPECT_NEAR(a.m1[11], 3.0F, 1e-6F);
  EXPECT_NEAR(a.sum1(), 4.0F - 1.0F + 3.0F, 1e-5F);
  EXPECT_NEAR(a.sum2(), 4.0F, 1e-5F);  // only the marked type-1 contract
  EXPECT_NEAR(a.profile_sum(2), 2.0F, 1e-5F);
  EXPECT_NEAR(a.profiles(1, 12, 3), 3.0F, 1e-6F);
  ASSERT_EQ(a.contracts[1].Avtalematrise.size(), static_cast<std::size_t>(kN));
  EXPECT_NEAR(a.contracts[1].Avtalematrise[1], 1.0F, 1e-6F);
  EXPECT_NEAR(a.contracts[2].Avtalematrise[11], 3.0F, 1e-6F);
}

TEST(BeregnAvtaleprofiler, FailingPartialLoadEndsThePass) {
  test::TempDir dir(true);  // no series file here
  reset_h5_read_layer();
  Area a;
  a.contracts.push_back(contract(1, 1, 1, 4, 4.0F));
  a.contracts.push_back(contract(2, 6, 1, 4, 4.0F));
  a.contracts.push_back(contract(3, 1, 1, 4, 4.0F));
  a.build();
  EXPECT_NE(a.status, 0);
  EXPECT_NEAR(a.sum1(), 4.0F, 1e-5F);  // the first contract stays
  EXPECT_TRUE(a.contracts[2].Avtalematrise.empty());
  reset_h5_read_layer();
}

TEST(BeregnAvtaleprofiler, NoContractsZeroTheMatrices) {
  Area a;
  a.build();
  EXPECT_EQ(a.status, 0);
  EXPECT_FLOAT_EQ(a.sum1(), 0.0F);
  EXPECT_FLOAT_EQ(a.sum2(), 0.0F);
  EXPECT_EQ(a.profiles.extent(3), 0);
}

TEST(BeregnAvtaleprofiler, NetVolumesWithoutReaderAreRefused) {
  Area a;
  a.contracts.push_back(contract(1, 1, 1, 4, 4.0F));
  Avtaleprofilomraade o;
  o.Avtaler = a.contracts;
  o.Profiler = &a.profiles;
  o.Matrise1 = a.m1;
  o.Matrise2 = a.m2;
  Prisavsnitt def = one_period();
  EXPECT_EQ(BeregnAvtaleprofiler(kN, def, 1, kN, Avtaleprisvisning{}, 2, "Pakres.sdv", o, flat_profiles()), 1);
}

}  // namespace
}  // namespace vardolin
