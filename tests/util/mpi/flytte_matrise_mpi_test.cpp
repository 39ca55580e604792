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
