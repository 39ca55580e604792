// Area wind power of the multi-area data set: parks of each area read from
// a wind archive, summed into load and sequential periods, flagged against
// the one-reservoir area table and weighted by their shares. The wind-park
// lists come from a reader installed by the test.
#include "series/wind/area_wind.hpp"
#include "wind_support.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vardolin {
namespace {

using test::park;

class AreaWind : public test::WindTest {
 protected:
  void SetUp() override {
    test::WindTest::SetUp();
    reset_area_wind();
  }
  void TearDown() override {
    reset_area_wind();
    test::WindTest::TearDown();
  }
  // Installs a reader that gives area k the parks lists[k] (none when empty).
  void install(std::vector<std::vector<Vindpark>> lists) {
    set_wind_park_file_reader([lists = std::make_shared<std::vector<std::vector<Vindpark>>>(std::move(lists))](
                                  std::int32_t, std::int32_t, std::span<Vindparkliste> out) {
      for (std::size_t k = 0; k < out.size() && k < lists->size(); ++k) {
        if ((*lists)[k].empty()) continue;
        out[k].Lest = true;
        out[k].AntParker = static_cast<std::int32_t>((*lists)[k].size());
        out[k].Parker = (*lists)[k];
      }
      return 0;
    });
  }
};

Vindpark make_park(const std::string& name, float share = 1.0F, std::vector<std::int32_t> ends = {},
                   std::vector<float> factors = {}) {
  Vindpark p;
  p.Navn = name;
  p.Andel = share;
  if (!ends.empty()) {
    p.Faktorer = std::make_unique<VindFaktorer>();
    p.Faktorer->Antall = static_cast<std::int32_t>(ends.size());
    p.Faktorer->Sluttuke = std::move(ends);
    p.Faktorer->Faktor = std::move(factors);
  }
  return p;
}

// Two load periods over three sequential periods: 50 hours (period 1), 68
// hours (period 2), 50 hours (period 1).
const std::int32_t kH[] = {50, 68, 50};
const std::int32_t kL[] = {1, 2, 1};

// Writes parks of 2 years (1990, 1991), 52 weeks of hourly levels.
void write_parks(const std::vector<std::pair<std::string, double>>& parks) {
  std::vector<archive::WindEntry> entries;
  for (const auto& [name, value] : parks)
    entries.push_back(park(name, 1990, 2, 1, 52, [v = value](int) { return test::hourly_constant(52, v); }));
  ASSERT_EQ(archive::write_wind_data(Standardfilnavn.wind_data, entries), 0);
}

TEST(SummerAvsnitt, HoursIntoSequentialAndLoadPeriods) {
  // One week of one year: hour h has the value h.
  std::vector<float> hours(168);
  for (int h = 0; h < 168; ++h) hours[static_cast<std::size_t>(h)] = static_cast<float>(h + 1);
  std::vector<float> seq(3, -1.0F);
  std::vector<float> load(2, -1.0F);
  ASSERT_EQ(SummerAvsnitt(1, 1, 7, 24, 2, 3, kH, kL, hours, seq, load), 0);
  // 1..50, 51..118, 119..168 as arithmetic series.
  EXPECT_EQ(seq, (std::vector<float>{1275.0F, 5746.0F, 7175.0F}));
  EXPECT_EQ(load, (std::vector<float>{1275.0F + 7175.0F, 5746.0F}));
  std::vector<float> short_load(1);
  EXPECT_EQ(SummerAvsnitt(1, 1, 7, 24, 2, 3, kH, kL, hours, seq, short_load), 1);
}

TEST_F(AreaWind, AreasWithoutParksWithOneParkAndWithFactors) {
  write_parks({{"ALFA", 1.0}, {"BETA", 2.0}});
  // ALFA's factors are all 1.0: its values stay as read.
  install({{}, {make_park("ALFA", 1.0F, {20, 52}, {1.0F, 1.0F})}, {make_park("BETA", 1.0F, {10, 52}, {2.0F, 1.0F})}});
  std::vector<std::string> names(3, "old");
  std::vector<OmraadeVind> areas(3);
  ASSERT_EQ(LesOmraadeVindkraft(3, 2, 52, 2, 3, kH, kL, 1990, 1, 52, false, names, areas, false, true), 0);

  EXPECT_FALSE(areas[0].HarVind);
  EXPECT_EQ(names[0], "");
  EXPECT_FALSE(areas[0].Lastsum.has_storage());

  ASSERT_TRUE(areas[1].HarVind);
  EXPECT_EQ(names[1], "ALFA");
  EXPECT_EQ(areas[1].AntParker, 1);
  ASSERT_EQ(areas[1].Parker.size(), 1U);
  EXPECT_TRUE(areas[1].Parker[0].IAreaTabell);
  EXPECT_FALSE(areas[1].Parker[0].HarSekvens);
  // A level of 1 in every hour: load sums are the hours of each period.
  for (int n = 1; n <= 2; ++n) {
    for (int w = 1; w <= 52; ++w) {
      EXPECT_EQ(areas[1].Lastsum(1, w, n), 100.0F);
      EXPECT_EQ(areas[1].Lastsum(2, w, n), 68.0F);
      EXPECT_EQ(areas[1].Parker[0].Lastsum(1, w, n), 100.0F);
      EXPECT_EQ(areas[1].Sekvenssum(2, w, n), 68.0F);
    }
  }
  // Factor 2.0 up to week 10, 1.0 to week 52; the park gives 2 an hour.
  for (int n = 1; n <= 2; ++n) {
    for (int w = 1; w <= 52; ++w) {
      EXPECT_EQ(areas[2].Lastsum(2, w, n), w <= 10 ? 272.0F : 136.0F) << w;
    }
  }
}

TEST_F(AreaWind, ParksAddUpAndShareWeightsTheOwnSums) {
  write_parks({{"ALFA", 1.0}, {"BETA", 3.0}});
  install({{make_park("ALFA", 50.0F), make_park("BETA", 100.0F)}, {make_park("ALFA", 50.0F)}});
  std::vector<std::string> names(2);
  std::vector<OmraadeVind> areas(2);
  areas[0].EgenAndel = true;
  areas[1].EgenAndel = true;
  ASSERT_EQ(LesOmraadeVindkraft(2, 2, 52, 2, 3, kH, kL, 1990, 1, 52, true, names, areas, false, true), 0);
  EXPECT_EQ(names[0], "");  // two parks: no area name
  EXPECT_EQ(areas[0].Lastsum(1, 5, 2), 400.0F);                  // (1 + 3) x 100 hours
  EXPECT_EQ(areas[0].EgenLastsum(1, 5, 2), 50.0F + 300.0F);      // half of ALFA, all of BETA
  EXPECT_EQ(areas[1].EgenLastsum(2, 1, 1), areas[1].Lastsum(2, 1, 1) / 2);
  ASSERT_TRUE(areas[1].EgenSekvenssum.has_storage());            // request A stores them
  EXPECT_EQ(areas[1].EgenSekvenssum(3, 1, 1), 25.0F);
  EXPECT_TRUE(areas[0].Parker[1].HarSekvens);
  EXPECT_EQ(areas[0].Parker[1].Sekvenssum(1, 52, 2), 150.0F);
}

TEST_F(AreaWind, ParksMatchedAgainstTheAreaTableByTheirNames) {
  write_parks({{"ALFA", 1.0}, {"ALFA NORD", 1.0}});
  install({{make_park("ALFA")}, {make_park("ALFA NORD")}});
  const std::vector<VindOmraade> one{{{"ALFA NORD"}}};
  std::vector<std::string> names(2);
  std::vector<OmraadeVind> areas(2);
  ASSERT_EQ(LesOmraadeVindkraft(2, 2, 52, 2, 3, kH, kL, 1990, 1, 52, false, names, areas, false, false, &one), 0);
  EXPECT_TRUE(areas[0].Parker[0].IAreaTabell);   // ALFA against ALFA NORD

  reset_area_wind();
  install({{make_park("ALFA NORD")}});
  const std::vector<VindOmraade> other{{{"ALFA"}}};
  std::vector<OmraadeVind> area(1);
  ASSERT_EQ(LesOmraadeVindkraft(1, 2, 52, 2, 3, kH, kL, 1990, 1, 52, false, names, area, false, false, &other), 0);
  EXPECT_FALSE(area[0].Parker[0].IAreaTabell);   // ALFA NORD against ALFA
}

TEST_F(AreaWind, FailedParkReadEndsWithStatusOne) {
  write_parks({{"ALFA", 1.0}});
  install({{make_park("ALFA")}, {make_park("MISSING")}});
  std::vector<std::string> names(2);
  std::vector<OmraadeVind> areas(2);
  EXPECT_EQ(LesOmraadeVindkraft(2, 2, 52, 2, 3, kH, kL, 1990, 1, 52, false, names, areas, false, true), 1);
  EXPECT_TRUE(areas[0].HarVind);
  EXPECT_EQ(areas[0].Lastsum(1, 1, 1), 100.0F);
}

TEST_F(AreaWind, NoFileReaderGivesItsStatus) {
  std::vector<std::string> names(1, "x");
  std::vector<OmraadeVind> areas(1);
  EXPECT_EQ(LesOmraadeVindkraft(1, 2, 52, 2, 3, kH, kL, 1990, 1, 52, false, names, areas, false, true), 1);
  EXPECT_EQ(names[0], "x");
  set_wind_park_file_reader([](std::int32_t, std::int32_t, std::span<Vindparkliste>) { return 7; });
  EXPECT_EQ(LesOmraadeVindkraft(1, 2, 52, 2, 3, kH, kL, 1990, 1, 52, false, names, areas, false, true), 7);
  EXPECT_FALSE(areas[0].HarVind);
}

TEST(FrigiOmraade, ReleasesOnlyRecordsWithWindAndFurtherArraysOnRequest) {
  const struct {
    bool a, b, further_released;
  } cases[] = {{false, false, true}, {true, false, false}, {true, true, true}, {false, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + std::to_string(c.b));
    std::vector<OmraadeVindArbeid> work(2);
    for (OmraadeVindArbeid& w : work) {
      w.Timer.allocate_extents({4});
      w.EgenTimer.allocate_extents({4});
      w.Sekvens.allocate_extents({1, 1, 1});
    }
    work[0].HarVind = true;
    FrigiOmraadeTimer(work);
    FrigiOmraadeVind(c.a, c.b, work);
    EXPECT_FALSE(work[0].Timer.has_storage());
    EXPECT_FALSE(work[0].EgenTimer.has_storage());
    EXPECT_EQ(work[0].Sekvens.has_storage(), !c.further_released);
    EXPECT_TRUE(work[1].Timer.has_storage());  // no wind: left alone
    EXPECT_TRUE(work[1].Sekvens.has_storage());
  }
}

TEST(NullstillVindparker, ResetsParksAndReleasesThem) {
  Vindparkliste list;
  list.Lest = true;
  list.AntParker = 1;
  list.Parker.push_back(make_park("ALFA", 40.0F, {10}, {2.0F}));
  NullstillVindparker(list);
  EXPECT_TRUE(list.Parker.empty());
  EXPECT_TRUE(list.Lest);
}

}  // namespace
}  // namespace vardolin
