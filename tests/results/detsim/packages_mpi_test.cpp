// Worker packages between two MPI processes: process 1 packs a stored week
// and sends it (standard and buffered send), process 0 receives it with the
// package's tag and finds the week's values in the package's positions.
#include "results/detsim/detsim_layout.hpp"
#include "results/detsim/detsim_packages.hpp"
#include "results/detsim/detsim_series.hpp"
#include "support/mpi_test.hpp"

#include <gtest/gtest.h>
#include <mpi.h>

#include <vector>

namespace vardolin {
namespace {

// One area, two modules, three load periods, one week, year 3 with its
// week stored; values 1000 r + 100 i + j.
void stored_week() {
  reset_detsimres_layout();
  reset_detsimres_series();
  detsimres_writer_state().NPENM = 3;
  detsimres_writer_state().week_counters = {0, 0, 1};
  detsimres_alloc_buffers(3, 1, 2, 1, 1);
  for (int r = 0; r < kDetsimSeriesCount; ++r) {
    PArray<float, 4>& b = detsimres_series_buffers().buffer[static_cast<std::size_t>(r)];
    for (std::int32_t i = 1; i <= b.extent(3); ++i)
      for (std::int32_t j = 1; j <= b.extent(1); ++j) b(j, 1, i, 1) = 1000.0F * r + 100.0F * i + j;
  }
}

void send_and_receive(bool buffered, std::int32_t offset) {
  const int rank = test::mpi_rank();
  const std::int64_t tag = detsimres_package_tag(52, offset, 3, 7);
  if (rank == 1) {
    stored_week();
    std::vector<float> package(40, -1.0F);
    EXPECT_EQ(detsimres_send_week_package(40, package, 52, offset, 3, 7, 0, buffered), 0);
    EXPECT_EQ(detsimres_writer_state().week_counters[2], 0);
  } else if (rank == 0) {
    std::vector<float> got(41, -2.0F);
    MPI_Status status;
    ASSERT_EQ(MPI_Recv(got.data(), 41, MPI_REAL, 1, static_cast<int>(tag), MPI_COMM_WORLD, &status), MPI_SUCCESS);
    int count = 0;
    MPI_Get_count(&status, MPI_REAL, &count);
    EXPECT_EQ(count, 40);
    EXPECT_EQ(got[0], 3.0F);
    EXPECT_EQ(got[1], 7.0F);
    const WeekPackageIndex p{1, 2, 3};
    EXPECT_EQ(got[static_cast<std::size_t>(p.totmag(1) - 1)], 1000.0F * static_cast<float>(kTOTMAG) + 101.0F);
    EXPECT_EQ(got[static_cast<std::size_t>(p.area_period(3, 2, 1) - 1)], 1000.0F * static_cast<float>(kELSPUMP) + 102.0F);
    EXPECT_EQ(got[static_cast<std::size_t>(p.module_value(2, 2) - 1)], 1000.0F * static_cast<float>(kTilsig) + 201.0F);
    EXPECT_EQ(got[static_cast<std::size_t>(p.module_period(2, 3, 2) - 1)], 1000.0F * static_cast<float>(kQFOR) + 203.0F);
  }
  MPI_Barrier(MPI_COMM_WORLD);
}

TEST(DetsimPackageMpi, StandardSendArrivesWithItsTag) { send_and_receive(false, 0); }

TEST(DetsimPackageMpi, BufferedSendAttachesItsOwnBuffer) {
  send_and_receive(true, 1);
  // No buffer stays attached: a second buffered send works the same.
  send_and_receive(true, 0);
}

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) { return vardolin::test::run_mpi_tests(argc, argv); }
