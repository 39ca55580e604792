// The waits and collectives of the MPI layer among three processes started
// the way the program starts MPI (doorbells set up): every collective gives
// MPI's result, sums are taken in the order of the processes on every
// process alike, a process asleep in a wait wakes for its message, and the
// processes ask for short time slices.
#include <gtest/gtest.h>
#include <mpi.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "support/mpi_test.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/mpi_wait.hpp"

namespace vardolin {
namespace {

int size_of_world() {
  int n = 1;
  MPI_Comm_size(MPI_COMM_WORLD, &n);
  return n;
}

// The run's own collectives (the world) and the library's (a duplicate of
// the world, which the layer passes on to the library).
struct Route {
  const char* name;
  bool library;
};
const Route kRoutes[] = {{"own", false}, {"library", true}};

class Collectives : public ::testing::TestWithParam<Route> {
 protected:
  void SetUp() override {
    if (GetParam().library) MPI_Comm_dup(MPI_COMM_WORLD, &comm_);
  }
  void TearDown() override {
    if (comm_ != MPI_COMM_WORLD) MPI_Comm_free(&comm_);
  }
  MPI_Comm comm_ = MPI_COMM_WORLD;
};

TEST(Doorbells, CoverEveryProcessOfARunOnOneMachine) {
  EXPECT_TRUE(mpi_bells_cover(kMpiAnyPartner));
  for (int p = 0; p < size_of_world(); ++p) EXPECT_TRUE(mpi_bells_cover(p)) << p;
  EXPECT_FALSE(mpi_bells_cover(size_of_world()));
}

// A sum whose value depends on the order of its parts: process 0's 1,
// then 1e16 from process 1 (the 1 lost to rounding), then -1e16 gives 0;
// from the last process back it gives 1.
TEST_P(Collectives, AllreduceSumsInTheOrderOfTheProcesses) {
  const int own = test::mpi_rank();
  const double parts[] = {1.0, 1e16, -1e16};
  double part = own < 3 ? parts[own] : 0.0;
  double sum = -5.0;
  ASSERT_EQ(mpi_allreduce_waiting(&part, &sum, 1, MPI_DOUBLE, MPI_SUM, comm_), MPI_SUCCESS);
  if (!GetParam().library) {
    EXPECT_EQ(sum, (1.0 + 1e16) - 1e16);
    EXPECT_EQ(sum, 0.0);
  }
  // Every process holds the same figure to the last bit.
  double low = 0.0, high = 0.0;
  MPI_Allreduce(&sum, &low, 1, MPI_DOUBLE, MPI_MIN, MPI_COMM_WORLD);
  MPI_Allreduce(&sum, &high, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
  EXPECT_EQ(low, high);
}

TEST_P(Collectives, AllreduceMaxAndReduceToARoot) {
  const int own = test::mpi_rank();
  const int n = size_of_world();
  const int mine[2] = {10 * own, -own};
  int largest[2] = {-1, -1};
  ASSERT_EQ(mpi_allreduce_waiting(mine, largest, 2, MPI_INT, MPI_MAX, comm_), MPI_SUCCESS);
  EXPECT_EQ(largest[0], 10 * (n - 1));
  EXPECT_EQ(largest[1], 0);

  const float parts[3] = {0.5f * static_cast<float>(own), 1.0f, static_cast<float>(own * own)};
  float sums[3] = {-1.0f, -1.0f, -1.0f};
  const int root = n - 1;
  ASSERT_EQ(mpi_reduce_waiting(parts, sums, 3, MPI_FLOAT, MPI_SUM, root, comm_), MPI_SUCCESS);
  if (own == root) {
    float a = 0.0f, b = 0.0f, c = 0.0f;
    for (int p = 0; p < n; ++p) {
      a += 0.5f * static_cast<float>(p);
      b += 1.0f;
      c += static_cast<float>(p * p);
    }
    EXPECT_EQ(sums[0], a);
    EXPECT_EQ(sums[1], b);
    EXPECT_EQ(sums[2], c);
  } else {
    EXPECT_EQ(sums[0], -1.0f) << "a process other than the root keeps its buffer";
  }
}

TEST_P(Collectives, BroadcastFromEveryRoot) {
  const int own = test::mpi_rank();
  for (int root = 0; root < size_of_world(); ++root) {
    std::vector<std::int64_t> v(700, own == root ? 1000 + root : -1);  // above the size sent at once
    ASSERT_EQ(mpi_bcast_waiting(v.data(), static_cast<int>(v.size()), MPI_INT64_T, root, comm_), MPI_SUCCESS);
    EXPECT_EQ(v.front(), 1000 + root);
    EXPECT_EQ(v.back(), 1000 + root);
  }
}

TEST_P(Collectives, GatherEveryPartInPlace) {
  const int own = test::mpi_rank();
  const int n = size_of_world();
  std::vector<std::int32_t> mine{own, own * 7};
  std::vector<std::int32_t> all(static_cast<std::size_t>(2 * n), -1);
  ASSERT_EQ(mpi_allgather_waiting(mine.data(), 2, MPI_INT32_T, all.data(), 2, MPI_INT32_T, comm_), MPI_SUCCESS);
  for (int p = 0; p < n; ++p) {
    EXPECT_EQ(all[static_cast<std::size_t>(2 * p)], p);
    EXPECT_EQ(all[static_cast<std::size_t>(2 * p + 1)], 7 * p);
  }

  // Uneven parts: process p sends p x 400 doubles (process 0 none, larger
  // ones above the size sent at once), placed after a gap of 3.
  std::vector<int> counts(static_cast<std::size_t>(n)), offsets(static_cast<std::size_t>(n));
  int at = 0;
  for (int p = 0; p < n; ++p) {
    counts[static_cast<std::size_t>(p)] = 400 * p;
    offsets[static_cast<std::size_t>(p)] = at + 3;
    at += 400 * p + 3;
  }
  std::vector<double> part(static_cast<std::size_t>(400 * own));
  for (std::size_t i = 0; i < part.size(); ++i) part[i] = own + 1e-3 * static_cast<double>(i);
  std::vector<double> gathered(static_cast<std::size_t>(at), -7.0);
  ASSERT_EQ(mpi_allgatherv_waiting(part.data(), 400 * own, MPI_DOUBLE, gathered.data(), counts.data(), offsets.data(),
                                   MPI_DOUBLE, comm_),
            MPI_SUCCESS);
  for (int p = 0; p < n; ++p) {
    const auto o = static_cast<std::size_t>(offsets[static_cast<std::size_t>(p)]);
    EXPECT_EQ(gathered[o - 1], -7.0) << "gap before process " << p;
    for (int i = 0; i < counts[static_cast<std::size_t>(p)]; ++i)
      ASSERT_EQ(gathered[o + static_cast<std::size_t>(i)], p + 1e-3 * i) << p << " " << i;
  }
}

// A barrier holds every process until the last arrives: the last one
// writes its mark before the barrier, the others read it after.
TEST_P(Collectives, BarrierHoldsUntilTheLastArrives) {
  const int own = test::mpi_rank();
  const int last = size_of_world() - 1;
  int mark = own == last ? 1 : 0;
  MPI_Request req = MPI_REQUEST_NULL;
  if (own == last) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    for (int p = 0; p < last; ++p) MPI_Send(&mark, 1, MPI_INT, p, 77, MPI_COMM_WORLD);
  } else {
    MPI_Irecv(&mark, 1, MPI_INT, last, 77, MPI_COMM_WORLD, &req);
  }
  ASSERT_EQ(mpi_barrier_waiting(comm_), MPI_SUCCESS);
  if (own != last) {
    MPI_Status status;
    ASSERT_EQ(mpi_wait_yielding(req, status, kMpiWaitSpin, last), MPI_SUCCESS);
    EXPECT_EQ(mark, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, Collectives, ::testing::ValuesIn(kRoutes),
                         [](const auto& info) { return std::string(info.param.name); });

// Process 1 waits (asleep after the spin) for a message that process 0
// sends only after a while, from any process and from process 0; the
// message arrives whole each time.
TEST(Doorbells, ASleepingWaitGetsItsMessage) {
  const int own = test::mpi_rank();
  for (const int from : {kMpiAnyPartner, 0}) {
    if (own == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      std::vector<double> pack(900, 2.5);  // above the size sent at once
      MPI_Request req = MPI_REQUEST_NULL;
      ASSERT_EQ(MPI_Isend(pack.data(), 900, MPI_DOUBLE, 1, 5, MPI_COMM_WORLD, &req), MPI_SUCCESS);
      mpi_ring(1);
      MPI_Status status;
      ASSERT_EQ(mpi_wait_yielding(req, status, kMpiWaitSpin, 1), MPI_SUCCESS);
    } else if (own == 1) {
      std::vector<double> pack(900, 0.0);
      MPI_Request req = MPI_REQUEST_NULL;
      ASSERT_EQ(MPI_Irecv(pack.data(), 900, MPI_DOUBLE, from < 0 ? MPI_ANY_SOURCE : from, 5, MPI_COMM_WORLD, &req),
                MPI_SUCCESS);
      MPI_Status status;
      ASSERT_EQ(mpi_wait_yielding(req, status, std::chrono::microseconds{0}, from), MPI_SUCCESS);
      mpi_ring(status.MPI_SOURCE);
      EXPECT_EQ(status.MPI_SOURCE, 0);
      EXPECT_EQ(pack.front(), 2.5);
      EXPECT_EQ(pack.back(), 2.5);
    }
    ASSERT_EQ(mpi_barrier(), MPI_SUCCESS);
  }
}

// Process 0 waits until process 1, in a wait for a message from it, sleeps
// on its doorbell (a wait gives the processor away by yielding only for its
// first 20 ms, and not at all once yields cost other work its time), then
// sends and rings. The counts show what each side did: process 1 slept on
// its doorbell, process 0 rang it once. Yields are taken as cheap, so
// process 1 yields for its first 20 ms whatever the machine's load, and
// must sleep after them. The guard on the first wait only keeps a wait
// that never sleeps from holding the test for ever.
TEST(Doorbells, AWaitThatLastsSleepsOnItsDoorbellAndTheSenderRingsIt) {
  const int own = test::mpi_rank();
  set_mpi_yields_cheap(true);
  for (const int from : {kMpiAnyPartner, 0}) {
    SCOPED_TRACE(from < 0 ? "from any process" : "from process 0");
    const MpiWaitCounts before = mpi_wait_counts();
    if (own == 0) {
      const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      bool asleep = false;
      while (!(asleep = mpi_bell_asleep(1)) && std::chrono::steady_clock::now() < guard)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      EXPECT_TRUE(asleep) << "process 1 never slept on its doorbell in its wait";
      double value = 4.5;
      MPI_Request req = MPI_REQUEST_NULL;
      ASSERT_EQ(MPI_Isend(&value, 1, MPI_DOUBLE, 1, 6, MPI_COMM_WORLD, &req), MPI_SUCCESS);
      mpi_ring(1);
      EXPECT_EQ(mpi_wait_counts().rings - before.rings, 1);
      MPI_Status status;
      ASSERT_EQ(mpi_wait_yielding(req, status, kMpiWaitSpin, 1), MPI_SUCCESS);
    } else if (own == 1) {
      double value = 0.0;
      MPI_Request req = MPI_REQUEST_NULL;
      ASSERT_EQ(MPI_Irecv(&value, 1, MPI_DOUBLE, from < 0 ? MPI_ANY_SOURCE : from, 6, MPI_COMM_WORLD, &req),
                MPI_SUCCESS);
      MPI_Status status;
      ASSERT_EQ(mpi_wait_yielding(req, status, kMpiWaitSpin, from), MPI_SUCCESS);
      EXPECT_EQ(value, 4.5);
      const MpiWaitCounts after = mpi_wait_counts();
      EXPECT_EQ(after.waits - before.waits, 1);
      EXPECT_GE(after.sleeps - before.sleeps, 1);
      EXPECT_GE(after.yields - before.yields, 1);
      EXPECT_EQ(after.naps, before.naps);
    }
    ASSERT_EQ(mpi_barrier(), MPI_SUCCESS);
  }
  set_mpi_yields_cheap(false);
}

// A run of several processes asks for time slices of 0.2 ms, so that a
// process woken by a partner takes its core from other work at once.
TEST(TimeSlices, ARunOfSeveralProcessesAsksForShortSlices) {
  bool kept = false;  // whether the kernel keeps a slice of a thread's own
  std::thread([&] { kept = set_thread_time_slice(1'000'000) && thread_time_slice() == 1'000'000; }).join();
  if (!kept) GTEST_SKIP() << "this kernel keeps no time slice of a thread's own";
  EXPECT_EQ(thread_time_slice(), kMpiTimeSlice);
}

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) {
  // As the program starts MPI: the doorbells are set up with it.
  return vardolin::test::run_mpi_tests(argc, argv, [] { return vardolin::mpi_start(); });
}
