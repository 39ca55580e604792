// Tests of the worker packages of the detailed results in one process: the
// package layout and tags, packing a stored week, laying packages into the
// master's buffers (the year written once complete, read back with h5py),
// and the copy of the buffers to an 8-byte array and back.
#include "detsim_fixture.hpp"

#include "results/detsim/detsim_layout.hpp"
#include "results/detsim/detsim_packages.hpp"
#include "results/detsim/detsim_series.hpp"
#include "results/enmres/resseries_tables.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vardolin::test {
namespace {

class DetsimPackageTest : public DetsimTest {
 protected:
  void SetUp() override {
    DetsimTest::SetUp();
    reset_detsimres_packages();
  }
};

// Buffers of one area and two modules, N periods, W weeks, one year slot,
// every value telling where it lies: series row r, period j, week w and
// column i give 1000 r + 100 i + 10 w + j.
void fill_buffers(std::int32_t N, std::int32_t W, std::int32_t NSIM) {
  detsimres_writer_state().NPENM = N;
  detsimres_writer_state().week_counters.assign(static_cast<std::size_t>(NSIM), 0);
  detsimres_alloc_buffers(N, W, 2, 1, 1);
  for (int r = 0; r < kDetsimSeriesCount; ++r) {
    PArray<float, 4>& b = detsimres_series_buffers().buffer[static_cast<std::size_t>(r)];
    for (std::int32_t i = 1; i <= b.extent(3); ++i)
      for (std::int32_t w = 1; w <= b.extent(2); ++w)
        for (std::int32_t j = 1; j <= b.extent(1); ++j) b(j, w, i, 1) = 1000.0F * r + 100.0F * i + 10.0F * w + j;
  }
}

float at(int r, std::int32_t j, std::int32_t w, std::int32_t i) {
  return 1000.0F * r + 100.0F * i + 10.0F * w + j;
}

TEST_F(DetsimPackageTest, LengthPositionsAndTags) {
  const WeekPackageIndex p{1, 2, 3};
  EXPECT_EQ(p.length(), 40);
  // Hand-counted positions: 1 year, 2 week, 3 TOTMAG, 4 FLOSUM, 5-7 PRSUM,
  // 8-10 FORSUM, 11-13 QPUMP, 14-16 ELSPUMP, 17-18 M, 19-20 Flom, 21-22
  // Tilsig, 23-28 PN, 29-34 QT, 35-40 QFOR.
  EXPECT_EQ(p.totmag(1), 3);
  EXPECT_EQ(p.flosum(1), 4);
  EXPECT_EQ(p.area_period(0, 1, 1), 5);
  EXPECT_EQ(p.area_period(1, 1, 1), 8);
  EXPECT_EQ(p.area_period(3, 3, 1), 16);
  EXPECT_EQ(p.module_value(0, 1), 17);
  EXPECT_EQ(p.module_value(1, 2), 20);
  EXPECT_EQ(p.module_value(2, 1), 21);
  EXPECT_EQ(p.module_period(0, 1, 1), 23);
  EXPECT_EQ(p.module_period(0, 1, 2), 26);
  EXPECT_EQ(p.module_period(1, 1, 1), 29);
  EXPECT_EQ(p.module_period(2, 3, 2), 40);

  EXPECT_EQ(detsimres_package_tag(52, 0, 3, 7), 111);
  EXPECT_EQ(detsimres_package_tag(52, 1, 3, 7), 216);
}

TEST_F(DetsimPackageTest, PackTakesTheYearsLastStepAndClearsIt) {
  fill_buffers(3, 2, 3);
  detsimres_writer_state().week_counters = {0, 2, 1};
  std::vector<float> package(40, -1.0F);
  ASSERT_EQ(detsimres_pack_week_package(package, 2, 9), 0);
  EXPECT_EQ(package[0], 2.0F);
  EXPECT_EQ(package[1], 9.0F);
  EXPECT_EQ(package[2], at(kTOTMAG, 1, 2, 1));
  EXPECT_EQ(package[4], at(kPRSUM, 1, 2, 1));
  EXPECT_EQ(package[15], at(kELSPUMP, 3, 2, 1));
  EXPECT_EQ(package[17], at(kM, 1, 2, 2));
  EXPECT_EQ(package[24], at(kPN, 3, 2, 1));
  EXPECT_EQ(package[26], at(kPN, 2, 2, 2));
  EXPECT_EQ(package[39], at(kQFOR, 3, 2, 2));
  EXPECT_EQ(detsimres_writer_state().week_counters, (std::vector<std::int32_t>{0, 0, 1}));
  const PArray<float, 4>& pn = detsimres_series_buffers().buffer[kPN];
  EXPECT_EQ(pn(3, 2, 2, 1), 0.0F);
  EXPECT_EQ(pn(3, 1, 2, 1), 0.0F);

  // Refused: nothing stored for the year, a short package, an unknown year.
  EXPECT_EQ(detsimres_pack_week_package(package, 2, 9), kPackageRefused);
  std::vector<float> short_package(39);
  EXPECT_EQ(detsimres_pack_week_package(short_package, 3, 9), kPackageRefused);
  EXPECT_EQ(detsimres_pack_week_package(package, 4, 9), kPackageRefused);
  EXPECT_EQ(detsimres_writer_state().week_counters[2], 1);
}

TEST_F(DetsimPackageTest, SendWithoutMpiIsReportedAndNotSilent) {
  fill_buffers(3, 1, 1);
  detsimres_writer_state().week_counters = {1};
  std::vector<float> package(40);
  int status = 0;
  const std::string out = stdout_of([&] { status = detsimres_send_week_package(40, package, 52, 0, 1, 5, 0, false); });
  EXPECT_EQ(status, kPackageSendFailed);
  EXPECT_EQ(lines(out), (std::vector<std::string>{" Error sending MPI-package to master",
                                                  " Package containing DETSIMRES-Results", " from simulation",
                                                  "  week:  5", "  year:  1"}));
  EXPECT_EQ(detsimres_send_week_package(41, package, 52, 0, 1, 5, 0, false), kPackageRefused);
}

// The master lays packages into its buffers; with W = 2 the year is written
// with its second week, and its values reach the file.
TEST_F(DetsimPackageTest, UnpackWritesTheCompleteYear) {
  Watercourse wc({2});
  ASSERT_EQ(detsimres_create(wc.description()), 0);
  resseries_alloc(wc.periods, 1);
  detsimres_week_count() = 2;
  const WeekPackageIndex p{1, 2, 2};
  ASSERT_EQ(p.length(), 30);
  std::vector<float> reservoir(4, -1.0F);
  for (std::int32_t week = 1; week <= 2; ++week) {
    std::vector<float> package(30, 0.0F);
    package[0] = 2.0F;
    package[1] = static_cast<float>(week);
    for (int m = 1; m <= 2; ++m) {
      package[static_cast<std::size_t>(p.module_value(0, m) - 1)] = 10.0F * m + week;   // M
      package[static_cast<std::size_t>(p.module_period(0, 1, m) - 1)] = 100.0F * m;     // PN period 1
      package[static_cast<std::size_t>(p.module_period(0, 2, m) - 1)] = 200.0F * m;     // PN period 2
    }
    ASSERT_EQ(detsimres_unpack_week_package(package, 4, 1, reservoir), 0);
    EXPECT_EQ(detsimres_writer_state().week_counters[1], week == 1 ? 1 : 0);
    if (week == 1) {
      EXPECT_EQ(reservoir, (std::vector<float>{11, 0, 21, 0}));
    }
  }
  detsimres_close(kDetsimSlotSimt);
  // Weekly reservoir of year 2 in weeks 1-2; production (level, repeated
  // over the steps 60, 40 | 68 h) of module 2.
  EXPECT_EQ(h5py("print(' '.join('%g' % x for x in f['hydro_module_results/reservoir/val'][1, :, 0:2].flatten()))\n"
                 "print(' '.join('%g' % x for x in f['hydro_module_results/hydro_prod/val'][1, 1, 0:6]))\n"),
            "11 12 21 22\n200 200 400 200 200 400\n");

  // A package of a simulated year the file does not hold is refused.
  std::vector<float> package(30, 0.0F);
  package[0] = 7.0F;
  EXPECT_EQ(detsimres_unpack_week_package(package, 0, 1), kPackageRefused);
}

TEST_F(DetsimPackageTest, BuffersToArrayAndBackRestoreThem) {
  const std::int32_t N = 2, W = 3, n = 2;
  fill_buffers(N, W, 2);
  detsimres_writer_state().week_counters = {1, 2};
  const DetsimresSeriesBuffers saved = detsimres_series_buffers();
  // 2 W + 4 N W + 3 W n + 3 N W n = 6 + 24 + 18 + 36 values.
  std::vector<double> array(100, -5.0);
  std::int64_t P = 5;
  ASSERT_EQ(detsimres_buffers_to_array(N, 4, 6, n, P, array), 0);
  EXPECT_EQ(P, 5 + 84);
  EXPECT_EQ(array[3], -5.0);
  EXPECT_EQ(array[4], at(kTOTMAG, 1, 1, 1));
  EXPECT_EQ(array[4 + 3], at(kFLOSUM, 1, 1, 1));
  EXPECT_EQ(array[4 + 6 + 1], at(kPRSUM, 2, 1, 1));
  EXPECT_EQ(array[4 + 30 + 3], at(kM, 1, 1, 2));
  EXPECT_EQ(array[4 + 48 + 7], at(kPN, 2, 1, 2));
  EXPECT_EQ(array[87], at(kQFOR, 2, 3, 2));
  EXPECT_EQ(array[88], -5.0);
  EXPECT_EQ(detsimres_writer_state().week_counters, (std::vector<std::int32_t>{0, 0}));

  for (auto& b : detsimres_series_buffers().buffer) std::fill(b.begin(), b.end(), 0.0F);
  P = 5;
  ASSERT_EQ(detsimres_buffers_from_array(N, 4, 6, n, P, array), 0);
  EXPECT_EQ(P, 89);
  for (int r = 0; r < kDetsimSeriesCount; ++r) {
    const auto& a = detsimres_series_buffers().buffer[static_cast<std::size_t>(r)];
    const auto& b = saved.buffer[static_cast<std::size_t>(r)];
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << r;
  }
  EXPECT_EQ(detsimres_writer_state().week_counters, (std::vector<std::int32_t>{3, 3}));

  // A short array or more modules than the buffers hold: nothing copied.
  P = 20;
  EXPECT_EQ(detsimres_buffers_to_array(N, 4, 6, n, P, array), kPackageRefused);
  EXPECT_EQ(P, 20);
  P = 1;
  EXPECT_EQ(detsimres_buffers_to_array(N, 4, 6, 3, P, array), kPackageRefused);
}

}  // namespace
}  // namespace vardolin::test
