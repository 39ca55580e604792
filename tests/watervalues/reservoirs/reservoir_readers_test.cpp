// Tests of the reservoir readers of detsimres.h5: a small file written with
// the result-file interface in the detailed-result layout, whose reservoir
// content of time step t, module m and year y is 10000 y + 100 m + t.
#include "watervalues/reservoirs/reservoir_readers.hpp"

#include "h5/read/h5_read_layer.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_columns.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "support/h5dump_run.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vardolin {
namespace {

constexpr std::int32_t kJstart = 10;
constexpr std::int32_t kSteps = 4;  // weeks 10..13
constexpr std::int32_t kModules = 5;
constexpr std::int32_t kYears = 3;

float content(std::int32_t t, std::int32_t m, std::int32_t y) { return static_cast<float>(10000 * y + 100 * m + t); }

void write_fixture() {
  const std::string_view file = "detsimres.h5";
  const std::string_view group = "result_description";
  resfile_add_column_int(1, file, group, "SimData", "NMODSUM", kModules);
  resfile_add_column_int(1, file, group, "SimData", "JSTART", kJstart);
  resfile_add_column_int(1, file, group, "SimData", "JSLUTT", kJstart + kSteps - 1);
  resfile_add_column_int(1, file, group, "SimData", "NSIM", kYears);
  resfile_add_column_int(1, file, group, "SimData", "SERIE", 0, true);
  PArray<float, 3> val;
  val.allocate_extents({kSteps, kModules, kYears});
  for (std::int32_t y = 1; y <= kYears; ++y)
    for (std::int32_t m = 1; m <= kModules; ++m)
      for (std::int32_t t = 1; t <= kSteps; ++t) val(t, m, y) = content(t, m, y);
  resfile_write_real_3d(1, file, "hydro_module_results/reservoir", "val", val);
  resfile_close(1, file);
  ASSERT_FALSE(resfile_error());
}

class ReservoirReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_h5_read_layer();
    reset_h5_write_layer();
    reset_resfile_state();
  }
  void TearDown() override {
    reset_h5_read_layer();
    reset_h5_write_layer();
    reset_resfile_state();
  }
  test::TempDir dir_{true};
};

PArray<float, 2> filled2(std::int32_t m, std::int32_t y) {
  PArray<float, 2> a;
  a.allocate_extents({m, y});
  for (auto& v : a) v = -1.0f;
  return a;
}

// The fixture's layout as an outside reader sees it: years slowest, weeks
// fastest, and the content of year 2, module 3, time step 1 where it belongs.
TEST_F(ReservoirReaders, FixtureLayoutSeenByH5dump) {
  write_fixture();
  int code = 0;
  const std::string head = test::h5dump({"-H", "-d", "/hydro_module_results/reservoir/val"}, "detsimres.h5", &code);
  if (code == -1) GTEST_SKIP() << "h5dump not available";
  EXPECT_NE(head.find("( 3, 5, 4 )"), std::string::npos) << head;
  const std::string one =
      test::h5dump({"-d", "/hydro_module_results/reservoir/val", "-s", "1,2,0", "-c", "1,1,1"}, "detsimres.h5");
  EXPECT_NE(one.find("20301"), std::string::npos) << one;
  PArray<float, 2> out;
  out.allocate_extents({5, 3});
  ASSERT_EQ(detsimres_reservoir_week(3, 3, 2, 2, out, kJstart), 0);
  EXPECT_FLOAT_EQ(out(3, 2), 20301.0f);
}

TEST_F(ReservoirReaders, OneWeekWindow) {
  write_fixture();
  struct Case {
    std::int32_t w, m1, m2, y1, y2;
  };
  for (const Case& c : std::vector<Case>{{kJstart, 1, 5, 1, 3}, {kJstart + 3, 1, 5, 1, 3}, {11, 3, 5, 2, 2}}) {
    PArray<float, 2> out = filled2(6, 4);
    ASSERT_EQ(detsimres_reservoir_week(c.m1, c.m2, c.y1, c.y2, out, c.w), 0) << c.w;
    EXPECT_EQ(detsimres_reservoir_jstart(), kJstart);
    for (std::int32_t y = 1; y <= 4; ++y) {
      for (std::int32_t m = 1; m <= 6; ++m) {
        const bool in = m >= c.m1 && m <= c.m2 && y >= c.y1 && y <= c.y2;
        EXPECT_FLOAT_EQ(out(m, y), in ? content(c.w - kJstart + 1, m, y) : -1.0f) << m << "," << y;
      }
    }
  }
}

// A week outside the file (before its first or after its last week), a
// module or year beyond it: status 1 and nothing copied.
TEST_F(ReservoirReaders, RequestOutsideTheFile) {
  write_fixture();
  struct Case {
    std::int32_t w, m1, m2, y1, y2;
  };
  for (const Case& c : std::vector<Case>{{kJstart + kSteps, 1, 5, 1, 3}, {kJstart - 1, 1, 5, 1, 3},
                                         {kJstart, 1, 6, 1, 3}, {kJstart, 1, 5, 1, 4}}) {
    PArray<float, 2> out = filled2(6, 4);
    EXPECT_EQ(detsimres_reservoir_week(c.m1, c.m2, c.y1, c.y2, out, c.w), 1) << c.w;
    for (float v : out) EXPECT_FLOAT_EQ(v, -1.0f);
  }
  PArray<float, 3> out;
  out.allocate_bounds({1, 9, 1}, {6, 20, 4});
  EXPECT_EQ(detsimres_reservoir_weeks(1, 5, 12, 14, 1, 3, out), 1);
  EXPECT_EQ(detsimres_reservoir_weeks(1, 5, 9, 10, 1, 3, out), 1);
  // An output array without room for the request.
  PArray<float, 2> small = filled2(2, 2);
  EXPECT_EQ(detsimres_reservoir_week(1, 5, 1, 1, small, kJstart), 1);
}

TEST_F(ReservoirReaders, WeekRange) {
  write_fixture();
  PArray<float, 3> out;
  out.allocate_bounds({1, 9, 1}, {6, 20, 4});
  for (auto& v : out) v = -1.0f;
  ASSERT_EQ(detsimres_reservoir_weeks(1, 5, 11, 13, 1, 3, out), 0);
  EXPECT_FLOAT_EQ(out(1, 11, 1), content(2, 1, 1));
  EXPECT_FLOAT_EQ(out(5, 13, 3), content(4, 5, 3));
  EXPECT_FLOAT_EQ(out(3, 10, 2), -1.0f);  // week before the range untouched
  // Module m1 of the output receives module 1 of the file, year y1 year 1.
  for (auto& v : out) v = -1.0f;
  ASSERT_EQ(detsimres_reservoir_weeks(2, 4, 10, 10, 2, 3, out), 0);
  EXPECT_FLOAT_EQ(out(2, 10, 2), content(1, 1, 1));
  EXPECT_FLOAT_EQ(out(4, 10, 3), content(1, 3, 2));
  EXPECT_FLOAT_EQ(out(1, 10, 2), -1.0f);
  // y2 < y1 copies nothing.
  for (auto& v : out) v = -1.0f;
  ASSERT_EQ(detsimres_reservoir_weeks(1, 5, 10, 13, 3, 2, out), 0);
  for (float v : out) EXPECT_FLOAT_EQ(v, -1.0f);
}

TEST_F(ReservoirReaders, MissingFile) {
  PArray<float, 2> out = filled2(5, 3);
  EXPECT_NE(detsimres_reservoir_week(1, 5, 1, 3, out, kJstart), 0);
  PArray<float, 3> out3;
  out3.allocate_extents({5, 20, 3});
  EXPECT_NE(detsimres_reservoir_weeks(1, 5, 1, 3, 1, 3, out3), 0);
  for (float v : out) EXPECT_FLOAT_EQ(v, -1.0f);
}

}  // namespace
}  // namespace vardolin
