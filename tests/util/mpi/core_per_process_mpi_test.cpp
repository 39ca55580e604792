// Whether every process of a run has a core of its own, as the MPI layer
// counts it when MPI starts: the machine's processes of the run against the
// cores the process may run on. The test programs are started by CTest in
// the two shapes that matter (see CMakeLists.txt): one process, which always
// has a core, and two processes held to one core, which must share it. The
// expected answer comes in VARDOLIN_EXPECT_OWN_CORE.
#include <gtest/gtest.h>
#include <mpi.h>

#include <cstdlib>
#include <string>

#include "util/mpi/mpi_layer.hpp"

namespace vardolin {
namespace {

TEST(MpiCorePerProcess, CountsTheMachinesProcessesAgainstTheAllowedCores) {
  const char* expected = std::getenv("VARDOLIN_EXPECT_OWN_CORE");
  ASSERT_NE(expected, nullptr);
  int size = 0;
  ASSERT_EQ(mpi_world_size(size), 0);
  EXPECT_EQ(mpi_core_per_process(), std::string(expected) == "1") << size << " process(es)";
}

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (vardolin::mpi_start() != 0) return 1;
  const int rc = RUN_ALL_TESTS();
  (void)vardolin::mpi_finalize_if_active();
  return rc;
}
