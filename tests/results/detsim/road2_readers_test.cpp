// The readers on a file of the in-memory road, whose catalogues list every
// series as per load period (type 122, time step 1000) and whose weekly
// series are stored per sequential period too: the module series read back
// whole, and the week reader gives the legacy weekly values (quantities
// summed over the week, the reservoir at the week's end).
#include "readers_fixture.hpp"
#include "results/detsim/detsim_declare.hpp"
#include "results/detsim/detsim_road2.hpp"
#include "results/detsim/detsim_series_readers.hpp"
#include "results/detsim/detsim_week_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace vardolin::test {
namespace {

// A distinct value per series i of the record, year, week, module and
// sequential period (1..3: 60, 40 and 68 hours; periods 1, 1, 2).
float g(int i, int y, int w, int m, int k) {
  return static_cast<float>(10000 * (i + 1) + 1000 * y + 100 * w + 10 * m + k);
}

class DetsimRoad2Readers : public DetsimReaders {
 protected:
  Prisavsnitt periods = periods_of({100, 68}, {60, 40, 68}, {1, 1, 2});
  Modulstruktur rec;

  // Two modules, weeks 1..2, two years, every week stored sequentially.
  void write_file() {
    rec.road = false;  // sequential results kept: the in-memory road
    rec.NMOD = 2;
    rec.inflow_leading = 3;
    rec.year_count = 2;
    rec.series_per_year = 1;
    rec.steps_per_week = periods.NPENM_U;
    rec.NPENM = periods.NPENM;
    rec.JSTART = 1;
    rec.JSLUTT = 2;
    rec.NSTEP = rec.steps_per_week * 2;
    rec.area_name = "Vassdrag";
    DeklarerDetaljserier(rec);
    rec.HIST = {1931, 1932};
    for (int k = 1; k <= 2; ++k) rec.modules[static_cast<std::size_t>(k - 1)].number = 200 + k;
    std::vector<Magasinkurve> curves(2);
    resseries_alloc(periods, 1);
    ASSERT_EQ(detsimres_setup(rec, curves, periods), 0);
    detsimres_alloc_week_buffers(rec, 3);
    const std::vector<float> factors(3, 1.0F);
    const DetsimWeekLayout layout{3, 1, 3, factors, false};
    for (int y = 1; y <= 2; ++y)
      for (int w = 1; w <= 2; ++w) {
        for (int m = 1; m <= 2; ++m)
          for (int k = 1; k <= 3; ++k) {
            rec.reservoir(m, k) = g(kR2Reservoir, y, w, m, k);
            rec.spillage(m, k) = g(kR2Spillage, y, w, m, k);
            rec.reservoir_inflow(m, k) = g(kR2Inflow, y, w, m, k);
            rec.bypass(m, k) = g(kR2Bypass, y, w, m, k);
            rec.hydro_prod(m, k) = g(kR2Production, y, w, m, k);
            rec.draw_down(m, k) = g(kR2DrawDown, y, w, m, k);
          }
        rec.year_index = y;
        rec.week_index = w;
        ASSERT_EQ(detsimres_store_series_values(rec, layout), 0);
      }
    ASSERT_EQ(detsimres_write_module_results(rec), 0);
    detsimres_close(kDetsimSlotSimt);
  }
};

::testing::AssertionResult near(float got, double want) {
  if (std::fabs(got - want) <= 1e-5 * std::max(1.0, std::fabs(want))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " vs " << want;
}

TEST_F(DetsimRoad2Readers, ModuleSeriesReadBackWhole) {
  write_file();
  const std::vector<std::pair<std::string, int>> series = {
      {"reservoir", kR2Reservoir}, {"spillage", kR2Spillage},     {"reservoir_inflow", kR2Inflow},
      {"bypass", kR2Bypass},       {"hydro_prod", kR2Production}, {"draw_down", kR2DrawDown}};
  for (const auto& [name, i] : series) {
    PArray<float, 4> out;
    ASSERT_EQ(detsimres_read_module_series_by_period("detsimres.h5", name, 2, 3, 1, 2, 2, out), 0) << name;
    for (int y = 1; y <= 2; ++y)
      for (int w = 1; w <= 2; ++w)
        for (int k = 1; k <= 3; ++k)
          for (int m = 1; m <= 2; ++m) EXPECT_EQ(out(m, k, w, y), g(i, y, w, m, k)) << name;
  }
}

TEST_F(DetsimRoad2Readers, TheWeekReaderGivesTheLegacyValues) {
  write_file();
  DetsimresSimdata s;
  ASSERT_EQ(detsimres_read_simdata(1, s), 0);
  const std::array<int, 2> hours = {100, 68};
  const std::array<int, 3> step_hours = {60, 40, 68};
  for (int y = 1; y <= 2; ++y)
    for (int w = 1; w <= 2; ++w)
      for (int p = 1; p <= 2; ++p) {
        std::array<float, 6> area{};
        std::vector<std::vector<float>> o(6, std::vector<float>(2, -1.0F));
        int status = 0;
        detsimres_convert(2, w, y, p, 1, area, {o[0], o[1], o[2], o[3], o[4], o[5]}, false, {}, "SIMT",
                          hours[static_cast<std::size_t>(p - 1)], status);
        ASSERT_EQ(status, 0);
        const double share = hours[static_cast<std::size_t>(p - 1)] / 168.0;
        for (int m = 1; m <= 2; ++m) {
          const auto i = static_cast<std::size_t>(m - 1);
          // Sequential steps of the period: 1 and 2 for period 1, 3 for 2.
          const std::vector<int> steps = p == 1 ? std::vector<int>{1, 2} : std::vector<int>{3};
          double sum_bypass = 0, sum_draw = 0, prod = 0, prod_hours = 0;
          for (int k : steps) {
            sum_bypass += g(kR2Bypass, y, w, m, k);
            sum_draw += g(kR2DrawDown, y, w, m, k);
            prod += double{g(kR2Production, y, w, m, k)} * step_hours[static_cast<std::size_t>(k - 1)];
            prod_hours += step_hours[static_cast<std::size_t>(k - 1)];
          }
          double spill = 0, inflow = 0;
          for (int k = 1; k <= 3; ++k) {
            spill += g(kR2Spillage, y, w, m, k);
            inflow += g(kR2Inflow, y, w, m, k);
          }
          EXPECT_EQ(o[0][i], g(kR2Reservoir, y, w, m, 3));  // the week's end
          EXPECT_TRUE(near(o[1][i], prod / prod_hours));
          EXPECT_TRUE(near(o[2][i], sum_draw));
          EXPECT_TRUE(near(o[3][i], sum_bypass));
          EXPECT_TRUE(near(o[4][i], spill * share));
          EXPECT_TRUE(near(o[5][i], inflow * share));
        }
      }
}

}  // namespace
}  // namespace vardolin::test
