// The whole path on a small demo data set: model.h5 with two watercourses,
// their series in a scenario archive, the links fetched, and the inflows and
// flow limits of every module and week worked out by hand.
#include "hydro_fixture.hpp"

#include "hydro/input/hydro_input.hpp"
#include "hydro/links/series_links.hpp"
#include "hydro/weekly/weekly_flows.hpp"
#include "series/catalog/tidsserie.hpp"

namespace vardolin::test {
namespace {

using Demo = HydroTest;

// Weekly inflow of series k in year y (1-based from 1990), week w.
double demo_value(int k, int y, int w) { return 10.0 * k + y + 0.01 * w; }

TEST_F(Demo, InflowsAndLimitsPerModuleAndWeek) {
  // NORD: module 1 (regulated R1, unregulated U1 kept apart, maximum
  // discharge series Q), module 2 (regulated R2, small unregulated U2
  // merged). SOR: module 3 (regulated R1 of its own watercourse).
  WatercourseData nord;
  nord.group = "NORD";
  ModuleRow m1;
  m1.id = 101;
  m1.names = {"R1", "U1", "Q", "", "", ""};
  m1.values = {20.0F, 5.0F, 3.0F, 0.0F, 0.0F, 0.0F};
  ModuleRow m2;
  m2.id = 102;
  m2.names = {"R2", "U2", "", "", "", ""};
  m2.values = {8.0F, 0.05F, 0.0F, 0.0F, 0.0F, 0.0F};
  nord.modules = {m1, m2};
  nord.list = {{"R1", 10.0F, 1.0F}, {"U1", 5.0F, 2.0F}, {"Q", 6.0F, 1.0F}, {"R2", 4.0F, 1.0F}, {"U2", 1.0F, 1.0F}};
  WatercourseData sor;
  sor.group = "SOR";
  ModuleRow m3;
  m3.id = 201;
  m3.names = {"R1", "", "", "", "", ""};
  m3.values = {1.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F};
  sor.modules = {m3};
  sor.list = {{"R1", 2.0F, 1.0F}};
  write_model(model(), {nord, sor});

  // ScenarioData.h5: per watercourse and series, years 1990..1992 of 52 weeks.
  ASSERT_EQ(write_weekly_scenarios(
                {{"NORD", "R1"}, {"NORD", "U1"}, {"NORD", "Q"}, {"NORD", "R2"}, {"NORD", "U2"}, {"SOR", "R1"}}, 1990,
                3, 52, [](std::size_t k, int y, int w) { return demo_value(static_cast<int>(k) + 1, y, w); }),
            0);

  const std::vector<std::string> watercourses{"Nord", "Sor"};
  std::int32_t first = 0, years = 0, fw = 0, lw = 0;
  HydroTilsigsvariable inflows;
  const std::vector<float> storage{50.0F, 50.0F, 50.0F};
  ASSERT_EQ(LesHydroData(set_, true, first, years, fw, lw, watercourses, inflows, storage), 0);
  EXPECT_EQ(first, 1990);
  EXPECT_EQ(years, 3);
  EXPECT_EQ(inflows.NTILS, 4);
  EXPECT_EQ(inflows.Uregulert(1), 4);
  EXPECT_EQ(inflows.Uregulert(2), 0);

  set_ISO_CALENDAR(false);
  ASSERT_EQ(KoblTidsserier(set_, false, 52, 52, 52, first, first, years, watercourses, true), 0);
  // R1 twice (one per watercourse), U1, Q, R2 and U2 (named, merged): six entries.
  EXPECT_EQ(set_.oppsett(kOppsettSerierAlle), 6);

  // Scale factors: value / (average / scaling).
  struct Expect {
    int module, slot, series;
    double scale;
  };
  const std::vector<Expect> scaled{
      {1, kSlotRegulert, 1, 20.0 / 10.0}, {1, kSlotUregulert, 2, 5.0 / 2.5},
      {2, kSlotRegulert, 4, (8.0 + static_cast<double>(0.05F)) / 4.0}, {3, kSlotRegulert, 6, 1.0 / 2.0}};
  for (int y = 1; y <= 3; ++y) {
    for (const int w : {1, 26, 52}) {
      std::vector<float> r(3), u(3);
      ASSERT_EQ(HentUkeTilsig(set_, 3, 1, 3, w, y, r, u), 0);
      for (const Expect& e : scaled) {
        const float got = e.slot == kSlotRegulert ? r[static_cast<std::size_t>(e.module - 1)]
                                                  : u[static_cast<std::size_t>(e.module - 1)];
        EXPECT_FLOAT_EQ(got, static_cast<float>(e.scale * demo_value(e.series, y, w)))
            << "module " << e.module << " slot " << e.slot << " year " << y << " week " << w;
      }
      EXPECT_EQ(u[1], 0.0F);
      EXPECT_EQ(u[2], 0.0F);

      // Limits: module 1's maximum discharge from Q (scale 3 / 6) in m3/s,
      // capped by the capacities; the others keep their static values.
      std::vector<float> cap1{1000.0F, 40.0F, 40.0F}, cap2{900.0F, 30.0F, 30.0F};
      std::vector<float> qmax{0.0F, 25.0F, 50.0F}, qmin{1.0F, 2.0F, 3.0F}, fomax{9.0F, 9.0F, 9.0F},
          fomin{0.0F, 0.0F, 0.0F};
      ASSERT_EQ(HentUkeVannforingsgrenser(set_, 3, 1, 3, w, y, 1.0F, cap1, cap2, qmax, qmin, fomax, fomin), 0);
      const double q = 0.5 * demo_value(3, y, w) * 1.0e6 / 604800.0;
      EXPECT_NEAR(qmax[0], q, 1e-4 * q);
      EXPECT_EQ(qmax[1], 25.0F);
      EXPECT_EQ(qmax[2], 30.0F);
      EXPECT_EQ(qmin[2], 3.0F);
      EXPECT_EQ(fomax[0], 9.0F);
    }
  }
}

}  // namespace
}  // namespace vardolin::test
