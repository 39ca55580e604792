// The new draw of the forward states on two MPI processes: each process
// fits and reads back the demo model through its own files, and the seed
// the master broadcasts gives both processes the same states, while seeds
// of their own do not.
#include <gtest/gtest.h>
#include <mpi.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "config/options/model_options.hpp"
#include "inflow/model/inflow_model.hpp"
#include "inflow/stage/stage_inflow.hpp"
#include "readback_fixture.hpp"

namespace vardolin::test {
namespace {

// Whether every process holds the same values (element-wise min == max).
bool same_on_all(const std::vector<double>& v) {
  std::vector<double> lo(v.size()), hi(v.size());
  MPI_Allreduce(v.data(), lo.data(), static_cast<int>(v.size()), MPI_DOUBLE, MPI_MIN, MPI_COMM_WORLD);
  MPI_Allreduce(v.data(), hi.data(), static_cast<int>(v.size()), MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
  return lo == hi;
}

class DrawOnTwoProcesses : public ReadBackTest {
 protected:
  void TearDown() override {
    reset_model_options();
    ReadBackTest::TearDown();
  }
};

TEST_F(DrawOnTwoProcesses, OneSeedGivesEqualStates) {
  fit_demo();
  int status = -1;
  const std::string out = stdout_of([&] { status = LesResidualstoy(arguments(4), set_); });
  ASSERT_EQ(status, 0) << out;
  Programvalg.nytrekk = -1;
  int rank = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);

  // Seeds of each process's own (the clock and the rank): different states.
  const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  ASSERT_EQ(TrekkNyStoy(kDemoWeeks, 1, kDemoWeeks, 4, 1, now + static_cast<std::uint64_t>(rank) * 7919U), 0);
  const std::span<const double> states = Tilsigsmodell().Tilsigstilstand.span();
  EXPECT_FALSE(same_on_all(std::vector<double>(states.begin(), states.end())));

  // The master's seed for everyone: equal states.
  std::uint64_t seed = now;
  MPI_Bcast(&seed, 1, MPI_UINT64_T, 0, MPI_COMM_WORLD);
  ASSERT_EQ(TrekkNyStoy(kDemoWeeks, 1, kDemoWeeks, 4, 1, seed), 0);
  const std::span<const double> shared = Tilsigsmodell().Tilsigstilstand.span();
  EXPECT_TRUE(same_on_all(std::vector<double>(shared.begin(), shared.end())));
}

}  // namespace
}  // namespace vardolin::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  MPI_Init(&argc, &argv);
  const int result = RUN_ALL_TESTS();
  int worst = 0;
  MPI_Allreduce(&result, &worst, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
  MPI_Finalize();
  return worst;
}
