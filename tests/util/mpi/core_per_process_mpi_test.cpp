// Whether every process of a run has a core of its own, as the MPI layer
// counts it when MPI starts, and where the processes keep to when they
// outnumber their cores. The test programs are started by CTest in the
// shapes that matter (see CMakeLists.txt): one process, which always has a
// core; two processes held to one core, which must share it; three
// processes held to two cores, which keep to one core each, both cores
// used, once the master/worker scheme asks for it; two processes held to
// two cores, where a waiting process that finds the other on its core moves
// to the free one. The expected answers come in VARDOLIN_EXPECT_OWN_CORE,
// VARDOLIN_EXPECT_SPREAD and VARDOLIN_EXPECT_UNSTACK;
// VARDOLIN_TEST_TWO_CORES holds every process to the first two cores of
// its set before MPI starts.
#include <gtest/gtest.h>
#include <mpi.h>
#include <sched.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/mpi_wait.hpp"

namespace vardolin {
namespace {

cpu_set_t& cores_at_start() {
  static cpu_set_t s;
  return s;
}

bool env_is(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v != nullptr && std::string(v) == value;
}

TEST(MpiCorePerProcess, CountsTheMachinesProcessesAgainstTheAllowedCores) {
  const char* expected = std::getenv("VARDOLIN_EXPECT_OWN_CORE");
  ASSERT_NE(expected, nullptr);
  int size = 0;
  ASSERT_EQ(mpi_world_size(size), 0);
  EXPECT_EQ(mpi_core_per_process(), std::string(expected) == "1") << size << " process(es)";
}

// The cores of every process of the run.
std::vector<cpu_set_t> cores_of_all() {
  cpu_set_t now;
  CPU_ZERO(&now);
  EXPECT_EQ(sched_getaffinity(0, sizeof(now), &now), 0);
  int size = 1;
  EXPECT_EQ(mpi_world_size(size), 0);
  std::vector<cpu_set_t> all(static_cast<std::size_t>(size));
  EXPECT_EQ(MPI_Allgather(&now, sizeof(now), MPI_BYTE, all.data(), sizeof(now), MPI_BYTE, MPI_COMM_WORLD),
            MPI_SUCCESS);
  return all;
}

TEST(MpiSpread, ProcessesThatOutnumberTheirCoresKeepToOneEachInTheMasterWorkerScheme) {
  const cpu_set_t& start = cores_at_start();
  // The start moves nobody (the lock-step scheme stays as it is).
  for (const cpu_set_t& s : cores_of_all()) EXPECT_TRUE(CPU_EQUAL(&s, &start)) << "moved at the start";
  const int core = mpi_keep_to_spread_core();
  const std::vector<cpu_set_t> all = cores_of_all();
  if (!env_is("VARDOLIN_EXPECT_SPREAD", "1")) {
    EXPECT_EQ(core, -1);
    for (const cpu_set_t& s : all) EXPECT_TRUE(CPU_EQUAL(&s, &start)) << "moved: " << CPU_COUNT(&s) << " core(s)";
    return;
  }
  ASSERT_EQ(CPU_COUNT(&start), 2);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_TRUE(core >= 0 && CPU_ISSET(core, &start)) << core;
  cpu_set_t used;
  CPU_ZERO(&used);
  for (std::size_t p = 0; p < all.size(); ++p) {
    const cpu_set_t& s = all[p];
    EXPECT_EQ(CPU_COUNT(&s), 1) << "process " << p;
    cpu_set_t outside;
    CPU_XOR(&outside, &s, &start);
    CPU_AND(&outside, &outside, &s);
    EXPECT_EQ(CPU_COUNT(&outside), 0) << "process " << p << " left its cores";
    CPU_OR(&used, &used, &s);
  }
  EXPECT_TRUE(CPU_EQUAL(&used, &start)) << "a core was left unused";
}

// Two processes on two cores: the first keeps to the first core, tells it
// and polls (awake, not sleeping on its doorbell) until the second is
// done; the second, on that core too but free to use both, moves to the
// other core at its check and may still use both afterwards. In every
// other shape the check moves nobody.
TEST(MpiUnstack, AWaitingProcessOnAnothersCoreMovesToTheFreeCore) {
  const cpu_set_t& start = cores_at_start();
  int rank = 0, size = 1;
  ASSERT_EQ(MPI_Comm_rank(MPI_COMM_WORLD, &rank), MPI_SUCCESS);
  ASSERT_EQ(mpi_world_size(size), 0);
  if (!env_is("VARDOLIN_EXPECT_UNSTACK", "1")) {
    EXPECT_EQ(mpi_unstack_now(), -1);
    EXPECT_EQ(mpi_unstack_moves(), 0);
    return;
  }
  ASSERT_EQ(size, 2);
  ASSERT_EQ(CPU_COUNT(&start), 2);
  int first = -1, second = -1;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &start)) (first < 0 ? first : second) = c;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
  if (rank == 0) {
    EXPECT_EQ(mpi_unstack_now(), -1) << "nobody before the first process";
    ASSERT_EQ(MPI_Barrier(MPI_COMM_WORLD), MPI_SUCCESS);
    int done = 0, arrived = 0;
    MPI_Request req = MPI_REQUEST_NULL;
    ASSERT_EQ(MPI_Irecv(&done, 1, MPI_INT, 1, 7, MPI_COMM_WORLD, &req), MPI_SUCCESS);
    while (arrived == 0) ASSERT_EQ(MPI_Test(&req, &arrived, MPI_STATUS_IGNORE), MPI_SUCCESS);
    EXPECT_EQ(mpi_unstack_moves(), 0);
    return;
  }
  ASSERT_EQ(MPI_Barrier(MPI_COMM_WORLD), MPI_SUCCESS);
  // On the first core, free to use both. The scheduler may move the
  // process itself between the steps (a loaded machine): then again.
  int moved_to = -1;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    ASSERT_EQ(sched_setaffinity(0, sizeof(start), &start), 0);
    if (sched_getcpu() != first) continue;
    moved_to = mpi_unstack_now();
    if (moved_to >= 0 || sched_getcpu() == first) break;
  }
  cpu_set_t after;
  CPU_ZERO(&after);
  EXPECT_EQ(sched_getaffinity(0, sizeof(after), &after), 0);
  const int done = 1;
  ASSERT_EQ(MPI_Send(&done, 1, MPI_INT, 0, 7, MPI_COMM_WORLD), MPI_SUCCESS);
  EXPECT_EQ(moved_to, second);
  EXPECT_EQ(mpi_unstack_moves(), 1);
  EXPECT_TRUE(CPU_EQUAL(&after, &start)) << "held to " << CPU_COUNT(&after) << " core(s) after the move";
}

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  cpu_set_t& start = vardolin::cores_at_start();
  CPU_ZERO(&start);
  if (sched_getaffinity(0, sizeof(start), &start) != 0) return 1;
  if (vardolin::env_is("VARDOLIN_TEST_TWO_CORES", "1")) {
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int c = 0, n = 0; c < CPU_SETSIZE && n < 2; ++c)
      if (CPU_ISSET(c, &start)) {
        CPU_SET(c, &two);
        ++n;
      }
    if (CPU_COUNT(&two) < 2) {
      std::printf("this test needs two cores; skipped\n");
      return 0;
    }
    if (sched_setaffinity(0, sizeof(two), &two) != 0) return 1;
    start = two;
  }
  if (vardolin::mpi_start() != 0) return 1;
  const int rc = RUN_ALL_TESTS();
  (void)vardolin::mpi_finalize_if_active();
  return rc;
}
