// The pack transport's sends under mpirun with 2 processes started as the
// program starts MPI (doorbells set up): each kind of send rings the
// receiver's doorbell once, so that a receiver asleep in its wait wakes as
// soon as the message is there rather than at the end of its nap. The
// counts of the waits show it: the receiver slept on its doorbell, the
// sender rang it once.
#include <gtest/gtest.h>
#include <mpi.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "sddp/packs/pack_transport.hpp"
#include "support/mpi_test.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/mpi_wait.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

using test::mpi_rank;

enum class Kind { kWaiting, kWithoutWaiting, kFromOwnMemory };

struct BellSend {
  const char* name;
  Kind kind;
  std::size_t length;  // doubles
};

const BellSend kBellSends[] = {
    {"waiting", Kind::kWaiting, 10},
    {"without_waiting", Kind::kWithoutWaiting, 10},
    // Above what is sent at once: the receiver rings the sender back.
    {"without_waiting_above_the_size_sent_at_once", Kind::kWithoutWaiting, 900},
    {"from_own_memory", Kind::kFromOwnMemory, 10},
};

void PrintTo(const BellSend& c, std::ostream* os) { *os << c.name; }

class PackTransportBells : public testing::TestWithParam<BellSend> {};

TEST_P(PackTransportBells, ASendRingsTheSleepingReceiverOnce) {
  const BellSend& c = GetParam();
  trace_init();
  set_pakketransport(nullptr);
  ASSERT_TRUE(mpi_bells_cover(1 - mpi_rank()));
  const MpiWaitCounts before = mpi_wait_counts();
  if (mpi_rank() == 0) {
    // The receiver is asleep in its wait before the send starts (the guard
    // only keeps a wait that never sleeps from holding the test for ever).
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool asleep = false;
    while (!(asleep = mpi_bell_asleep(1)) && std::chrono::steady_clock::now() < guard)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    EXPECT_TRUE(asleep) << "process 1 never slept on its doorbell in its wait";
    std::vector<double> pack(c.length, 3.25);
    int id = -1;
    switch (c.kind) {
      case Kind::kWaiting:
        ASSERT_EQ(SendMPIPakke(1, 41, pack), 0);
        break;
      case Kind::kWithoutWaiting:
        ASSERT_EQ(SendMPIPakkeUtenVent(1, 41, pack), 0);
        break;
      case Kind::kFromOwnMemory:
        ASSERT_EQ(SendMPIPakkeFraEgen(1, 41, pack, static_cast<std::int64_t>(pack.size()), id), 0);
        break;
    }
    // The send's own ring; a wait for the send to complete rings nobody.
    EXPECT_EQ(mpi_wait_counts().rings - before.rings, 1);
    ASSERT_EQ(FullforMPIPakker(), 0);
    for (bool ferdig = id < 0; !ferdig;) ASSERT_EQ(FerdigMPIPakke(id, ferdig), 0);
  } else {
    std::vector<double> pack(c.length, 0.0);
    int source = 0, tag = -1;
    ASSERT_EQ(MottaMPIPakke(1, source, tag, pack), 0);
    EXPECT_EQ(tag, 41);
    EXPECT_EQ(pack.back(), 3.25);
    EXPECT_GE(mpi_wait_counts().sleeps - before.sleeps, 1);
  }
  EXPECT_EQ(trace_errors().count(), 0);
  MPI_Barrier(MPI_COMM_WORLD);
}

INSTANTIATE_TEST_SUITE_P(Sends, PackTransportBells, testing::ValuesIn(kBellSends),
                         [](const testing::TestParamInfo<BellSend>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) {
  // As the program starts MPI: the doorbells are set up with it.
  return vardolin::test::run_mpi_tests(argc, argv, [] { return vardolin::mpi_start(); });
}
