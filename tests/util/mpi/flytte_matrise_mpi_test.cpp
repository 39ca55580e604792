// Column-block exchange among three MPI processes, started the way the main
// program starts (StartMPI, then the run mode).
#include <gtest/gtest.h>
#include <mpi.h>

#include <vector>

#include "run/process/start_mpi.hpp"
#include "util/mpi/run_mode.hpp"

namespace vardolin {
namespace {

// Matrix value of (row, column) as its owner writes it.
double value_of(int row, int column) { return 100.0 * column + row; }

TEST(FlytteMatrise, EveryProcessEndsWithEveryBlock) {
  ASSERT_EQ(MPIProsess.AntProsesser, 3);
  ASSERT_EQ(MPIProsess.Parallell, -1);
  const int own = MPIProsess.ProsessNr;
  const int n = 2;
  const std::vector<std::int32_t> bounds{1, 3, 4, 6};  // p0: 1-2, p1: 3, p2: 4-5
  std::vector<double> m(static_cast<std::size_t>(5 * n), -1.0);
  for (int c = bounds[own]; c < bounds[own + 1]; ++c) {
    for (int r = 1; r <= n; ++r) m[static_cast<std::size_t>((c - 1) * n + r - 1)] = value_of(r, c);
  }
  ASSERT_EQ(flytte_matrise(own, 3, m, n, bounds), kFlytteOk);
  for (int c = 1; c <= 5; ++c) {
    for (int r = 1; r <= n; ++r) {
      EXPECT_EQ(m[static_cast<std::size_t>((c - 1) * n + r - 1)], value_of(r, c)) << "process " << own;
    }
  }
}

TEST(FlytteMatrise, OneRowVectorWithAnEmptyBlock) {
  const int own = MPIProsess.ProsessNr;
  const std::vector<std::int32_t> bounds{1, 3, 3, 5};  // process 1 owns no column
  std::vector<double> v(4, 0.0);
  for (int c = bounds[own]; c < bounds[own + 1]; ++c) v[static_cast<std::size_t>(c - 1)] = c * 1.5;
  ASSERT_EQ(flytte_matrise(own, 3, v, 1, bounds), kFlytteOk);
  EXPECT_EQ(v, (std::vector<double>{1.5, 3.0, 4.5, 6.0}));
}

// The wire protocol: process 0 runs the exchange while processes 1 and 2
// play its peers by hand with the tags d x P + s + 1000 x n.
TEST(FlytteMatrise, TagsAndBlockSizesOnTheWire) {
  const int own = MPIProsess.ProsessNr;
  const int n = 2;
  const std::vector<std::int32_t> bounds{1, 3, 4, 6};
  std::vector<double> m(10, 0.0);
  for (int c = bounds[own]; c < bounds[own + 1]; ++c) {
    for (int r = 1; r <= n; ++r) m[static_cast<std::size_t>((c - 1) * n + r - 1)] = value_of(r, c);
  }
  if (own == 0) {
    ASSERT_EQ(flytte_matrise(0, 3, m, n, bounds), kFlytteOk);
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(m[static_cast<std::size_t>((c - 1) * n)], value_of(1, c));
    return;
  }
  // Process 1 sends column 3 with tag 2001 and gets columns 1-2 with 2003;
  // process 2 sends columns 4-5 with tag 2002 and gets columns 1-2 with 2006.
  const int send_tag = own == 1 ? 2001 : 2002;
  const int receive_tag = own == 1 ? 2003 : 2006;
  const int first = bounds[own];
  const int values = (bounds[own + 1] - bounds[own]) * n;
  std::vector<double> got(8, 0.0);
  MPI_Status status;
  MPI_Sendrecv(&m[static_cast<std::size_t>((first - 1) * n)], values, MPI_DOUBLE, 0, send_tag, got.data(), 8,
               MPI_DOUBLE, 0, receive_tag, MPI_COMM_WORLD, &status);
  int count = 0;
  MPI_Get_count(&status, MPI_DOUBLE, &count);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(got[0], value_of(1, 1));
  EXPECT_EQ(got[3], value_of(2, 2));
}

TEST(FlytteMatrise, ProcessIdentity) {
  EXPECT_EQ(MPIProsess.Master, MPIProsess.ProsessNr == 0 ? -1 : 0);
}

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  int own = 0;
  int count = 0;
  int status = 0;
  vardolin::StartMPI(own, count, status);
  vardolin::kwo_mpi_run_mode(status, 0);
  const int result = RUN_ALL_TESTS();
  int worst = 0;
  MPI_Allreduce(&result, &worst, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
  MPI_Finalize();
  return worst;
}
