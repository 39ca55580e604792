// Module-series readers and the legacy week reader on files written week by
// week by the project's own writers: every series reads back equal (load
// periods split into sequential ones aggregated again), the period share of
// spillage and inflow, the requested codes, one file read per year, extent
// errors, the order of per-period steps and the reservoir cache.
#include "h5/read/h5_read_file.hpp"
#include "readers_fixture.hpp"
#include "results/detsim/detsim_series_readers.hpp"
#include "results/detsim/detsim_week_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace vardolin::test {
namespace {

// A distinct value per series code, year, week, column and period.
float f(int code, int y, int w, int column, int j = 0) {
  return static_cast<float>(10000 * code + 1000 * y + 100 * w + 10 * column + j);
}

// Every series of one week of year y, code by code as the week reader
// numbers them (1..6 area, 7..12 module).
BlockValues week_values(int y, int w) {
  BlockValues v;
  v.totmag = [=](int a) { return f(1, y, w, a); };
  v.qpump = [=](int a, int j) { return f(2, y, w, a, j); };
  v.flosum = [=](int a) { return f(3, y, w, a); };
  v.forsum = [=](int a, int j) { return f(4, y, w, a, j); };
  v.prsum = [=](int a, int j) { return f(5, y, w, a, j); };
  v.elspump = [=](int a, int j) { return f(6, y, w, a, j); };
  v.reservoir = [=](int m) { return f(7, y, w, m); };
  v.production = [=](int m, int j) { return f(8, y, w, m, j); };
  v.draw_down = [=](int m, int j) { return f(9, y, w, m, j); };
  v.bypass = [=](int m, int j) { return f(10, y, w, m, j); };
  v.inflow = [=](int m) { return f(11, y, w, m); };
  v.spillage = [=](int m) { return f(12, y, w, m); };
  return v;
}

class DetsimSeriesReaders : public DetsimReaders {
 protected:
  // Writes every week of every year, one week per write.
  static void write_weeks(Watercourse& w) {
    create(w, false);
    detsimres_week_count() = 1;
    int status = 0;
    for (int y = 1; y <= w.NSIM; ++y)
      for (int week = w.JSTART; week <= w.JSLUTT; ++week) {
        detsimres_store_week_block(week, y, block_of(week_values(y, week)), status);
        ASSERT_EQ(status, 0);
      }
    detsimres_close(1);
  }
  static void read_simdata() {
    DetsimresSimdata s;
    ASSERT_EQ(detsimres_read_simdata(1, s), 0);
  }
};

// Outputs of one detsimres_convert call, sentinel-filled.
struct Outputs {
  std::array<float, 6> area;
  std::array<std::vector<float>, 6> modules;
  explicit Outputs(int n) {
    area.fill(-1.0F);
    for (auto& m : modules) m.assign(static_cast<std::size_t>(n), -1.0F);
  }
  DetsimresModuleOutputs spans() {
    return {modules[0], modules[1], modules[2], modules[3], modules[4], modules[5]};
  }
};

// Relative closeness of a sum of float shares to the value they came from.
::testing::AssertionResult near(float got, float want) {
  if (std::fabs(got - want) <= 1e-5F * std::max(1.0F, std::fabs(want))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " vs " << want;
}

TEST_F(DetsimSeriesReaders, EverySeriesReadsBackThroughTheWeekReaderInBothModes) {
  // Two areas (2 and 1 modules); load period 1 (100 h) is split into
  // sequential periods of 60 and 40 hours, period 2 (68 h) is not.
  Watercourse w({2, 1});
  write_weeks(w);
  const std::array<int, 2> hours = {100, 68};
  for (const bool whole : {false, true}) {
    for (int area = 1; area <= 2; ++area) {
      detsimres_reset_series_handles();
      read_simdata();
      const int n = w.NMOD[static_cast<std::size_t>(area - 1)];
      const int first = area == 1 ? 1 : 3;
      const std::vector<std::int32_t> codes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
      for (int y = 1; y <= 2; ++y)
        for (int week = 1; week <= 4; ++week)
          for (int p = 1; p <= 2; ++p) {
            Outputs o(n);
            int status = 0;
            detsimres_convert(n, week, y, p, area, o.area, o.spans(), whole, codes, "SIMT",
                              hours[static_cast<std::size_t>(p - 1)], status);
            ASSERT_EQ(status, 0);
            const std::string at = "whole " + std::to_string(whole) + " area " + std::to_string(area) + " year " +
                                   std::to_string(y) + " week " + std::to_string(week) + " period " +
                                   std::to_string(p);
            // Weekly area series as stored; per-period ones summed back.
            for (int c : {1, 3}) EXPECT_EQ(o.area[static_cast<std::size_t>(c - 1)], f(c, y, week, area)) << at;
            for (int c : {2, 4, 5, 6})
              EXPECT_TRUE(near(o.area[static_cast<std::size_t>(c - 1)], f(c, y, week, area, p))) << at << " " << c;
            const float share = static_cast<float>(hours[static_cast<std::size_t>(p - 1)]) / 168.0F;
            for (int k = 0; k < n; ++k) {
              const int m = first + k;
              const auto i = static_cast<std::size_t>(k);
              EXPECT_EQ(o.modules[0][i], f(7, y, week, m)) << at;
              EXPECT_TRUE(near(o.modules[1][i], f(8, y, week, m, p))) << at;  // mean of repeated values
              EXPECT_TRUE(near(o.modules[2][i], f(9, y, week, m, p))) << at;  // sum of spread shares
              EXPECT_TRUE(near(o.modules[3][i], f(10, y, week, m, p))) << at;
              EXPECT_TRUE(near(o.modules[4][i], f(12, y, week, m) * share)) << at;
              EXPECT_TRUE(near(o.modules[5][i], f(11, y, week, m) * share)) << at;
            }
          }
    }
  }
}

TEST_F(DetsimSeriesReaders, EveryModuleSeriesReadsBackWhole) {
  Watercourse w({2, 1});
  write_weeks(w);
  const std::string file = "detsimres.h5";
  // Weekly series: (module, week, year).
  for (const auto& [name, code] : std::vector<std::pair<std::string, int>>{
           {"reservoir", 7}, {"reservoir_inflow", 11}, {"spillage", 12}}) {
    PArray<float, 3> out;
    ASSERT_EQ(detsimres_read_module_series(file, name, 3, 1, 4, 2, out), 0) << name;
    for (int y = 1; y <= 2; ++y)
      for (int week = 1; week <= 4; ++week)
        for (int m = 1; m <= 3; ++m) EXPECT_EQ(out(m, week, y), f(code, y, week, m)) << name;
    PArray<float, 3> one;
    ASSERT_EQ(detsimres_read_module_series(file, name, 3, 1, 4, 2, one, 2), 0);
    EXPECT_EQ(one.upper(3), 1);
    EXPECT_EQ(one(3, 4, 1), f(code, 2, 4, 3));
  }
  // Per-period series on the three sequential periods (60, 40 | 68 hours):
  // production repeated, quantities spread by 60/100 and 40/100.
  const std::array<int, 3> period_of = {1, 1, 2};
  const std::array<float, 3> share = {0.6F, 0.4F, 1.0F};
  for (const auto& [name, code] :
       std::vector<std::pair<std::string, int>>{{"hydro_prod", 8}, {"draw_down", 9}, {"bypass", 10}}) {
    PArray<float, 4> out;
    ASSERT_EQ(detsimres_read_module_series_by_period(file, name, 3, 3, 1, 4, 2, out), 0) << name;
    for (int y = 1; y <= 2; ++y)
      for (int week = 1; week <= 4; ++week)
        for (int k = 1; k <= 3; ++k)
          for (int m = 1; m <= 3; ++m) {
            const float v = f(code, y, week, m, period_of[static_cast<std::size_t>(k - 1)]);
            EXPECT_TRUE(near(out(m, k, week, y), code == 8 ? v : v * share[static_cast<std::size_t>(k - 1)]))
                << name << " " << k;
          }
  }
}

TEST_F(DetsimSeriesReaders, WrongExtentsPrintTheirLinesAndAllocateNothing) {
  Watercourse w({2, 1});
  write_weeks(w);
  PArray<float, 3> out;
  int status = 0;
  const std::string text = stdout_of([&] {
    status = detsimres_read_module_series("detsimres.h5", "reservoir", 3, 1, 5, 3, out);
  });
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(out.has_storage());
  const std::vector<std::string> l = lines(text);
  ASSERT_EQ(l.size(), 4U) << text;
  EXPECT_EQ(l[0].rfind("  error in dimension 1: ", 0), 0U) << l[0];
  EXPECT_NE(l[0].find(" 4 "), std::string::npos) << l[0];
  EXPECT_EQ(l[0].back(), '5');
  EXPECT_EQ(l[1].rfind("  error in dimension 3: ", 0), 0U) << l[1];
  EXPECT_EQ(l[1].back(), '3');
  EXPECT_NE(l[2].find(" error reading: "), std::string::npos);
  EXPECT_NE(l[2].find("detsimres.h5"), std::string::npos);
  EXPECT_NE(l[3].find("      variable: "), std::string::npos);
  EXPECT_NE(l[3].find("hydro_module_results/reservoir"), std::string::npos);
  // A series the file does not hold: the reading layer's status.
  PArray<float, 4> none;
  (void)stdout_of([&] {
    EXPECT_NE(detsimres_read_module_series_by_period("detsimres.h5", "nothing", 3, 3, 1, 4, 2, none), 0);
  });
  EXPECT_FALSE(none.has_storage());
}

TEST_F(DetsimSeriesReaders, PerPeriodStepsFollowOneAnotherWithinAWeek) {
  Watercourse w({1});
  w.JSTART = 10;
  w.JSLUTT = 11;
  w.NSIM = 1;
  w.periods = periods_of({84, 84}, {84, 84}, {1, 2});
  write_weeks(w);
  // Outside reader: the stored steps 1..4 of module 1.
  EXPECT_EQ(h5py("print([float(x) for x in f['hydro_module_results/hydro_prod/val'][0, 0, :]])"),
            "[82011.0, 82012.0, 82111.0, 82112.0]\n");
  PArray<float, 4> out;
  ASSERT_EQ(detsimres_read_module_series_by_period("detsimres.h5", "hydro_prod", 1, 2, 10, 11, 1, out), 0);
  EXPECT_EQ((std::vector<std::int32_t>{out.lower(3), out.upper(3)}), (std::vector<std::int32_t>{10, 11}));
  EXPECT_EQ((std::vector<float>{out(1, 1, 10, 1), out(1, 2, 10, 1), out(1, 1, 11, 1), out(1, 2, 11, 1)}),
            (std::vector<float>{82011.0F, 82012.0F, 82111.0F, 82112.0F}));
}

TEST_F(DetsimSeriesReaders, SpillageIsCutToThePeriodShareInEitherLayout) {
  struct Case {
    const char* what;
    Prisavsnitt periods;
  };
  const std::vector<Case> cases = {
      {"same layout", periods_of({42, 126}, {42, 126}, {1, 2})},
      {"split periods", periods_of({42, 126}, {20, 22, 126}, {1, 1, 2})},
  };
  for (const Case& c : cases) {
    reset_everything();
    Watercourse w({1});
    w.NSIM = 1;
    w.periods = c.periods;
    create(w, false);
    detsimres_week_count() = 1;
    int status = 0;
    for (int week = 1; week <= 4; ++week) {
      BlockValues v;
      v.spillage = [](int) { return 10.0F; };
      v.flosum = [](int) { return 10.0F; };
      v.inflow = [](int) { return 0.0F; };
      detsimres_store_week_block(week, 1, block_of(v), status);
    }
    ASSERT_EQ(status, 0);
    detsimres_close(1);
    read_simdata();
    Outputs o(1);
    // Codes 0 and 13 are ignored, 12 twice counts once.
    const std::vector<std::int32_t> codes = {0, 13, 12, 12, 3, 11};
    detsimres_convert(1, 2, 1, 1, 1, o.area, o.spans(), false, codes, "SIMT", 42, status);
    ASSERT_EQ(status, 0) << c.what;
    EXPECT_EQ(o.modules[4][0], 2.5F) << c.what;
    EXPECT_EQ(o.modules[5][0], 0.0F) << c.what;  // 0 stays 0
    EXPECT_EQ(o.area[2], 10.0F) << c.what;       // the area spillage is not scaled
    for (std::size_t i : {0U, 1U, 3U, 4U, 5U}) EXPECT_EQ(o.area[i], -1.0F) << c.what << " " << i;
    for (std::size_t i : {0U, 1U, 2U, 3U}) EXPECT_EQ(o.modules[i][0], -1.0F) << c.what << " " << i;
  }
}

TEST_F(DetsimSeriesReaders, TheFileIsReadOncePerYear) {
  Watercourse w({2, 1});
  write_weeks(w);
  read_simdata();
  const std::vector<std::int32_t> codes = {7, 8};
  Outputs o(2);
  int status = 0;
  detsimres_convert(2, 1, 1, 1, 1, o.area, o.spans(), false, codes, "SIMT", 100, status);
  ASSERT_EQ(status, 0);
  // The file is gone: the same year is served from memory ...
  reset_h5_read_layer_only();
  std::filesystem::rename("detsimres.h5", "moved.h5");
  (void)stdout_of([&] { detsimres_convert(2, 3, 1, 2, 1, o.area, o.spans(), false, codes, "SIMT", 68, status); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(o.modules[0][1], f(7, 1, 3, 2));
  EXPECT_TRUE(near(o.modules[1][0], f(8, 1, 3, 1, 2)));
  // ... while another year reads the file again.
  (void)stdout_of([&] { detsimres_convert(2, 3, 2, 2, 1, o.area, o.spans(), false, codes, "SIMT", 68, status); });
  EXPECT_EQ(status, kDetsimReadFailed);
  std::filesystem::rename("moved.h5", "detsimres.h5");
  status = 0;
  detsimres_convert(2, 3, 2, 2, 1, o.area, o.spans(), false, codes, "SIMT", 68, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(o.modules[0][0], f(7, 2, 3, 1));
  EXPECT_EQ(detsimres_held_year(), 2);
  detsimres_reset_series_handles();
  EXPECT_EQ(detsimres_held_year(), 0);
}

TEST_F(DetsimSeriesReaders, AnUnreadableDescriptionGivesItsStatusAndNoOutput) {
  detsimres_reader_state().directory = "nowhere";
  Outputs o(1);
  int status = 0;
  (void)stdout_of([&] {
    detsimres_convert(1, 1, 1, 1, 1, o.area, o.spans(), false, std::vector<std::int32_t>{1, 7}, "SIMT", 10, status);
  });
  EXPECT_EQ(status, kDetsimReadFailed);
  EXPECT_EQ(o.area[0], -1.0F);
  EXPECT_EQ(o.modules[0][0], -1.0F);
}

TEST_F(DetsimSeriesReaders, ReservoirValuesAreCachedPerFile) {
  // File A in folder "a", file B in the working folder, reservoirs apart.
  Watercourse w({2, 1});
  write_weeks(w);
  std::filesystem::create_directory("a");
  std::filesystem::rename("detsimres.h5", "a/detsimres.h5");
  w.NSIM = 1;
  w.JSTART = 2;
  write_weeks(w);
  reset_h5_read_layer_only();

  auto read = [](const char* dir, int week, int year, int& status) {
    detsimres_reader_state().directory = dir;
    DetsimresSimdata s;
    EXPECT_EQ(detsimres_read_simdata(1, s), 0);
    std::vector<float> v(3, -1.0F);
    detsimres_read_reservoir("MAG", week, year, v, status);
    return v;
  };
  int status = 5;
  EXPECT_EQ(read("a", 3, 2, status), (std::vector<float>{f(7, 2, 3, 1), f(7, 2, 3, 2), f(7, 2, 3, 3)}));
  EXPECT_EQ(status, 0);
  status = 5;
  EXPECT_EQ(read("", 3, 1, status), (std::vector<float>{f(7, 1, 3, 1), f(7, 1, 3, 2), f(7, 1, 3, 3)}));
  EXPECT_EQ(status, 0);
  // The same file again is served from the cache even with the file gone.
  reset_h5_read_layer_only();
  std::filesystem::copy_file("detsimres.h5", "keep.h5");
  detsimres_reader_state().directory = "";
  std::filesystem::remove("detsimres.h5");
  status = 5;
  std::vector<float> v(3, -1.0F);
  detsimres_read_reservoir("MAG", 4, 1, v, status);
  EXPECT_EQ(status, 5);
  EXPECT_EQ(v[2], f(7, 1, 4, 3));
  // A week after the stored ones (first read of a file) is refused.
  std::filesystem::rename("keep.h5", "detsimres.h5");
  std::string out = stdout_of([&] { read("a", 9, 1, status); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, " error while reading : a/detsimres.h5 hydro_module_results/reservoir val\n");
  // Another key reads nothing; 1 only when the read status is set.
  status = 0;
  detsimres_read_reservoir("XYZ", 1, 1, v, status);
  EXPECT_EQ(status, 0);
}

TEST_F(DetsimSeriesReaders, OpeningModuleSeriesCountsCodesAndKeepsTheHeldYear) {
  Watercourse w({2, 1});
  write_weeks(w);
  read_simdata();
  const std::vector<std::int32_t> codes = {7, 7, 3};
  const std::vector<std::int32_t> hours = {100, 68};
  const std::vector<std::int32_t> map = {1, 2};
  const DetsimresLayoutIds ids{2, 2, hours, hours, map};
  auto counts = detsimres_open_module_series(codes, {2, 2}, 1, ids, 1, 4);
  EXPECT_EQ(counts[6], 2);
  EXPECT_EQ(counts[2], 0);
  const DetsimresSeriesHandle& h = detsimres_series_handles()[6];
  ASSERT_TRUE(h.val.has_storage());
  EXPECT_EQ((std::vector<std::int32_t>{h.val.extent(1), h.val.extent(2), h.val.extent(3)}),
            (std::vector<std::int32_t>{4, 2, 1}));
  EXPECT_EQ(h.val(4, 1, 1), f(7, 1, 4, 2));
  EXPECT_TRUE(h.same_layout);
  EXPECT_FALSE(detsimres_series_handles()[7].val.has_storage());
  // The same year reads nothing but takes the new selection and weeks.
  reset_h5_read_layer_only();
  std::filesystem::remove("detsimres.h5");
  counts = detsimres_open_module_series(codes, {1, 3}, 1, DetsimresLayoutIds{2, 3, hours, hours, map}, 2, 3);
  EXPECT_EQ(h.selection, (std::vector<std::int32_t>{1, 3}));
  EXPECT_EQ((std::vector<std::int32_t>{h.first_week, h.last_week}), (std::vector<std::int32_t>{2, 3}));
  EXPECT_FALSE(h.same_layout);
  EXPECT_EQ(h.val(4, 1, 1), f(7, 1, 4, 2));
  // put_vector3 fills one line of a 2 x 2 x 3 array.
  std::vector<float> a(12, 0.0F);
  detsimres_put_vector3(2, 1, 2, 2, std::vector<float>{5, 6, 7}, a);
  EXPECT_EQ((std::vector<float>{a[1], a[5], a[9], a[0]}), (std::vector<float>{5, 6, 7, 0}));
}

}  // namespace
}  // namespace vardolin::test
