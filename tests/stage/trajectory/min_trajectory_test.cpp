// Tests of the weekly minimum-reservoir trajectory on a two-module chain
// whose inflows come from a series catalogue filled by hand: minimums cut
// to what the routed water can fill, pinned minimums without water, code 2
// minimums kept, the reservoir-minimum start value (given directly and
// taken from the constraints file's reservoir data), and no change without
// a module of code 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "series/catalog/tidsserie.hpp"
#include "stage/stage_fixture.hpp"
#include "stage/trajectory/min_source.hpp"
#include "stage/trajectory/min_trajectory.hpp"

namespace vardolin::test {
namespace {

// Catalogue row r holds the weekly values values[r - 1] for year 1.
void fill_catalog(const std::vector<std::vector<double>>& values) {
  DimSeriekatalog(static_cast<std::int32_t>(values.size()), 1);
  Seriekatalog& c = Tidsserietabell();
  c.rows_in_use = static_cast<std::int32_t>(values.size());
  for (std::size_t r = 0; r < values.size(); ++r) {
    Tidsserie& e = c(static_cast<int>(r) + 1, 1);
    e.Navn = "S" + std::to_string(r + 1);
    e.TypeFunk = kTypeWeekly;
    e.AkkType = kAkkSum;
    e.TimeStep = 168;
    e.Val = values[r];
    e.NSteg = static_cast<std::int32_t>(e.Val.size());
  }
}

void link(SerieRef& ref, std::int32_t row) {
  ref.Navn = "S" + std::to_string(row);
  ref.Rad = row;
  ref.Skala = 1.0;
  ref.Referanse = 1.0;
}

// Module 1 (start 10, upper 100, minimum 20, 40, 60 in weeks 1..3, a
// minimum discharge of 5 m3/s = 3.024 Mm3 a week) discharges and bypasses
// into module 2 (start 50, upper 100, minimum 60). Regulated inflows 5 and
// 1 Mm3 a week; both stations may release 10 m3/s.
struct Chain {
  Vassdragsmodell m;
  Hydroinndata hydro;
  std::vector<float> start{10, 50};
  MagasinMinKilde hook;

  explicit Chain(std::vector<double> inflow2 = std::vector<double>(52, 1.0)) {
    model(m, 2, 0, {curve({{10, 5}}, 1), curve({{10, 5}}, 1)});
    m.Avlopsmodul(1, 1) = 2;
    m.Avlopsmodul(1, 2) = 2;
    m.MagRestrKode = std::make_unique<MagRestrKode>();
    m.MagRestrKode->Kode1.allocate_extents({2});
    m.MagRestrKode->Kode2.allocate_extents({2});
    m.MagRestrKode->Kode1(1) = 1;
    m.MagRestrKode->Kode1(2) = 1;
    for (std::int32_t w = 1; w <= 52; ++w) {
      for (std::int32_t k = 1; k <= 2; ++k) {
        slot(m.DynRestriksjon, w, k, 1) = 100;
        slot(m.DynRestriksjon, w, k, 5) = 10;
        slot(m.DynRestriksjon, w, k, 7) = 100;
      }
      slot(m.DynRestriksjon, w, 1, 2) = w <= 3 ? 20.0F * static_cast<float>(w) : 5.0F;
      slot(m.DynRestriksjon, w, 1, 6) = 5;
      slot(m.DynRestriksjon, w, 2, 2) = 60;
    }
    fill_catalog({std::vector<double>(52, 5.0), std::move(inflow2)});
    no_links(hydro, 2);
    link(hydro.kobling(1).slot(kSlotRegulert), 1);
    link(hydro.kobling(2).slot(kSlotRegulert), 2);
  }
  int run(std::int32_t last_week = 3) {
    UkedataByggKilder k{hydro, Effektgrenser{}, false, hook};
    return ByggUkedata(0, 2, 0, 1, 2, 1, 0, 1, last_week, start, m, k);
  }
  float minimum(std::int32_t w, std::int32_t k) { return slot(m.DynRestriksjon, w, k, 2); }
};

TEST(StageMinTrajectory, MinimumsCutToTheRoutedWater) {
  Chain c;
  ASSERT_EQ(c.run(), 0);
  // Module 1 stores 5 - 3.024 = 1.976 a week; module 2 stores 1 + 3.024.
  const std::vector<float> m1{10.0F - 0.001F + 1.976F, 11.975F - 0.001F + 1.976F, 13.95F - 0.001F + 1.976F};
  const std::vector<float> m2{50.0F - 0.001F + 4.024F, 54.023F - 0.001F + 4.024F, 60.0F};
  for (std::int32_t w = 1; w <= 3; ++w) {
    EXPECT_NEAR(c.minimum(w, 1), m1[static_cast<std::size_t>(w - 1)], 2e-4) << w;
    EXPECT_NEAR(c.minimum(w, 2), m2[static_cast<std::size_t>(w - 1)], 2e-4) << w;
  }
  // Weeks after the run period keep their values.
  EXPECT_EQ(c.minimum(4, 1), 5.0F);
  EXPECT_EQ(c.minimum(4, 2), 60.0F);
}

TEST(StageMinTrajectory, NoWaterPinsTheMinimumAtTheStart) {
  // Module 2 gets no inflow and module 1 releases nothing: no minimum discharge.
  Chain c(std::vector<double>(52, 0.0));
  for (std::int32_t w = 1; w <= 52; ++w) slot(c.m.DynRestriksjon, w, 1, 6) = 0;
  ASSERT_EQ(c.run(), 0);
  for (std::int32_t w = 1; w <= 3; ++w) EXPECT_EQ(c.minimum(w, 2), 50.0F) << w;
}

TEST(StageMinTrajectory, CodeTwoKeepsItsMinimum) {
  Chain c;
  c.m.MagRestrKode->Kode1(2) = 2;
  ASSERT_EQ(c.run(), 0);
  for (std::int32_t w = 1; w <= 3; ++w) EXPECT_EQ(c.minimum(w, 2), 60.0F) << w;
  // Module 1 is still cut.
  EXPECT_NEAR(c.minimum(1, 1), 11.975F, 2e-4);
}

TEST(StageMinTrajectory, StartsAtTheReservoirMinimumStartValue) {
  Chain c;
  c.hook = [](std::span<real4> start) { start[0] = 19.0F; };
  ASSERT_EQ(c.run(), 0);
  // From 19, 19 - 0.001 + 1.976 lies above 20: the week-1 minimum stays;
  // week 2 starts at 20.
  EXPECT_EQ(c.minimum(1, 1), 20.0F);
  EXPECT_NEAR(c.minimum(2, 1), 20.0F - 0.001F + 1.976F, 2e-4);
}

TEST(StageMinTrajectory, StartValueFromTheConstraintsData) {
  // StartRes_Min 19 for module index 1: the trajectory starts there (as in
  // the case above); with the record's switch off it starts at 10.
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    MagasinRestriksjonsdata data;
    data.BrukMagasinMin = on;
    data.AntMagasinMin = 1;
    MagasinMinPost post;
    post.ModulNr = 101;
    post.Modulindeks = 1;
    post.StartRes_Min = 19.0F;
    data.Minimum.push_back(post);
    Chain c;
    c.hook = magasin_min_kilde(data);
    ASSERT_EQ(c.run(), 0);
    if (on) {
      EXPECT_EQ(c.minimum(1, 1), 20.0F);
      EXPECT_NEAR(c.minimum(2, 1), 20.0F - 0.001F + 1.976F, 2e-4);
    } else {
      EXPECT_NEAR(c.minimum(1, 1), 10.0F - 0.001F + 1.976F, 2e-4);
    }
  }
}

TEST(StageMinTrajectory, NothingWithoutCodeOne) {
  Chain c;
  c.m.MagRestrKode->Kode1(1) = 0;
  c.m.MagRestrKode->Kode1(2) = 0;
  const std::vector<float> before = c.m.DynRestriksjon.Verdier;
  ASSERT_EQ(c.run(), 0);
  EXPECT_EQ(c.m.DynRestriksjon.Verdier, before);
}

TEST(StageMinTrajectory, EmptyPeriodChangesNothing) {
  Chain c;
  const std::vector<float> before = c.m.DynRestriksjon.Verdier;
  ASSERT_EQ(c.run(0), 0);
  EXPECT_EQ(c.m.DynRestriksjon.Verdier, before);
}

}  // namespace
}  // namespace vardolin::test
