// The SDDP parameter set-up: the cost bound from the run's prices and water
// values (seen through CTANK's standard value), the breach penalties and the
// sequential window from "vardolin.CPAR"; and the calibration copy's scatter
// through the market step record's index table.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "config/parameters/sddp_parameters.hpp"
#include "inflow/sddp/sddp_setup.hpp"
#include "support/temp_dir.hpp"

namespace vardolin::test {
namespace {

struct BoundCase {
  const char* what;
  std::vector<float> series;  // 2 periods x 6 weeks x 1
  std::int32_t count;         // the market data's fourth field
  std::vector<float> market;  // 2 x 2
  std::vector<double> water;  // one record's first row
  std::int32_t columns;
  float ctank;                // int((X) / 100) x 100 + 100 with X = max + 10
};

std::vector<float> series_with(float fill, int week, float value) {
  std::vector<float> v(12, fill);
  v[static_cast<std::size_t>((week - 1) * 2 + 1)] = value;
  return v;
}

TEST(SddpSetup, CostBoundFromPricesAndWaterValues) {
  const std::vector<BoundCase> cases{
      {"all negative", series_with(-5.0F, 2, -1.0F), 1, {-3, -3, -3, -3}, {-2.0}, 1, 100.0F},
      {"series left out when the count is 0", series_with(0.0F, 2, 950.0F), 0, {}, {}, 0, 100.0F},
      {"series taken with a count", series_with(0.0F, 2, 950.0F), 1, {}, {}, 0, 1000.0F},
      {"weeks outside the run left out", series_with(0.0F, 6, 5000.0F), 1, {}, {}, 0, 100.0F},
      {"market table", {}, 0, {1.0F, 2.0F, 395.0F, 4.0F}, {}, 0, 500.0F},
      {"water values over the record's columns", {}, 0, {}, {1234.5, 99999.0}, 1, 1300.0F},
  };
  TempDir dir(true);
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.what);
    reset_sddp_parameters();
    PrisRekkeVisning prices{2, 6, c.series};
    Markedsdatavisning market{2, 2, c.count, c.market};
    const std::vector<Vannverdivisning> water{{c.columns, c.water}};
    std::vector<float> penalty(2);
    std::array<std::int32_t, 2> window{};
    LesSDDPParametre(2, 1, 5, water, market, prices, penalty, window, false);
    EXPECT_EQ(SDDPParametre.CTANK, c.ctank);
  }
  reset_sddp_parameters();
}

struct FileCase {
  const char* what;
  std::string file;  // "vardolin.CPAR"; empty: none
  float penalty;
  std::array<std::int32_t, 2> window;
};

TEST(SddpSetup, PenaltyAndSequentialWindow) {
  const std::vector<FileCase> cases{
      {"standard values", "", 5.0F, {3, 40}},
      {"no breach penalty", "STR_MAGBR 0\n", 0.005F, {3, 40}},
      {"penalty 5", "STR_MAGBR 5\n", 5.0F, {3, 40}},
      {"reversed window", "JSEKV_STARTUKE 10\nJSEKV_SLUTTUKE 5\n", 5.0F, {0, 0}},
      {"window inside the run", "JSEKV_STARTUKE 10\nJSEKV_SLUTTUKE 20\n", 5.0F, {10, 20}},
      {"window after the run", "JSEKV_STARTUKE 100\nJSEKV_SLUTTUKE 200\n", 5.0F, {100, 40}},
  };
  TempDir dir(true);
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    reset_sddp_parameters();
    std::filesystem::remove("vardolin.CPAR");
    if (!c.file.empty()) write_file("vardolin.CPAR", c.file);
    std::vector<float> penalty(3, -1.0F);
    std::array<std::int32_t, 2> window{-1, -1};
    LesSDDPParametre(3, 3, 40, {}, {}, {}, penalty, window, false);
    for (const float p : penalty) EXPECT_EQ(p, c.penalty);
    EXPECT_EQ(window, c.window);
  }
  reset_sddp_parameters();
}

TEST(SddpSetup, CalibrationCopyScattersThroughTheIndexTable) {
  // Value table (3, Q = 1, P = 2); index and source tables (R = 2, 1, 2).
  std::vector<float> values{1, 2, 3, 4, 5, 6};
  const std::vector<std::int32_t> index{3, 1, 2, 3};
  const std::vector<float> source{10, 20, 30, 40};
  Markedstrinnvisning steps{2, 1, 0, 3, values, index};
  KalibreringsKopi(steps, source);
  EXPECT_EQ(values, (std::vector<float>{1, 2, 3, 4, 5, 6}));  // R = 0: untouched
  steps.R = 2;
  KalibreringsKopi(steps, source);
  EXPECT_EQ(values, (std::vector<float>{20, 2, 10, 4, 30, 40}));
}

}  // namespace
}  // namespace vardolin::test
