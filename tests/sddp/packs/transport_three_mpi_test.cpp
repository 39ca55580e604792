// The pack transport's waits under mpirun with 3 processes: the master's
// receive takes the answers of two workers from either, each worker's in
// the order it sent them, with its tag, its sender and its contents, also
// when an answer comes only after a long wait (the waits' sleeping phase);
// a worker's receive takes only what process 0 sends, with a message from
// another process already waiting for it.
#include <gtest/gtest.h>
#include <mpi.h>

#include <chrono>
#include <thread>
#include <vector>

#include "sddp/packs/pack_transport.hpp"
#include "support/mpi_test.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

using test::mpi_rank;

// Contents of answer k of worker w.
std::vector<double> svar(int w, int k) { return {100.0 * w + k, -0.5 * k, 0.25 * w}; }

TEST(PackTransportThreeMpi, AnswersFromEitherWorkerArriveInTheirOrderWithTagAndSender) {
  trace_init();
  set_pakketransport(nullptr);
  constexpr int kSvar = 6;
  const int rang = mpi_rank();
  MPI_Barrier(MPI_COMM_WORLD);
  if (rang == 0) {
    int neste[3] = {0, 1, 1};  // next answer expected from workers 1 and 2
    for (int i = 0; i < 2 * kSvar; ++i) {
      std::vector<double> pakke(4, -9.0);
      int kilde = -1, merke = -1;
      ASSERT_EQ(MottaMPIPakke(0, kilde, merke, pakke), 0);
      ASSERT_TRUE(kilde == 1 || kilde == 2) << kilde;
      const int k = neste[kilde]++;
      EXPECT_EQ(merke, 10 * kilde + k);
      const std::vector<double> ventet = svar(kilde, k);
      for (std::size_t j = 0; j < ventet.size(); ++j) EXPECT_EQ(pakke[j], ventet[j]) << kilde << ' ' << k;
      EXPECT_EQ(pakke[3], -9.0);  // the shorter answer leaves the rest
    }
    EXPECT_EQ(neste[1], kSvar + 1);
    EXPECT_EQ(neste[2], kSvar + 1);
  } else {
    for (int k = 1; k <= kSvar; ++k) {
      // Worker 2 answers late once, past the waits' first 20 ms, and worker
      // 1 now and then after a short pause, so the answers interleave.
      if (rang == 2 && k == 3) std::this_thread::sleep_for(std::chrono::milliseconds(45));
      if (rang == 1 && k % 2 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
      const std::vector<double> s = svar(rang, k);
      ASSERT_EQ(SendMPIPakkeUtenVent(0, 10 * rang + k, s), 0);
    }
    ASSERT_EQ(FullforMPIPakker(), 0);
  }
  MPI_Barrier(MPI_COMM_WORLD);
}

TEST(PackTransportThreeMpi, WorkerTakesOnlyThePacksOfProcessZero) {
  trace_init();
  set_pakketransport(nullptr);
  const int rang = mpi_rank();
  std::vector<double> fra_to{7.0, 7.5};
  if (rang == 2) {
    MPI_Send(fra_to.data(), 2 * static_cast<int>(sizeof(double)), MPI_BYTE, 1, 99, MPI_COMM_WORLD);
  }
  MPI_Barrier(MPI_COMM_WORLD);
  if (rang == 0) {
    // Late, so that worker 1 is waiting with process 2's message at hand.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::vector<double> oppgave{1.25, 2.25, 3.25};
    ASSERT_EQ(SendMPIPakke(1, 5, oppgave), 0);
  } else if (rang == 1) {
    std::vector<double> pakke(3, 0.0);
    int kilde = -7, merke = -1;
    ASSERT_EQ(MottaMPIPakke(1, kilde, merke, pakke), 0);
    EXPECT_EQ(merke, 5);
    EXPECT_EQ(kilde, -7);  // a worker's source argument stays as it was
    EXPECT_EQ(pakke, (std::vector<double>{1.25, 2.25, 3.25}));
    // Process 2's message is still there for whoever asks for it.
    std::vector<double> rest(2, 0.0);
    MPI_Status st{};
    MPI_Recv(rest.data(), 2 * static_cast<int>(sizeof(double)), MPI_BYTE, 2, MPI_ANY_TAG, MPI_COMM_WORLD, &st);
    EXPECT_EQ(st.MPI_TAG, 99);
    EXPECT_EQ(rest, fra_to);
  }
  MPI_Barrier(MPI_COMM_WORLD);
}

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) { return vardolin::test::run_mpi_tests(argc, argv); }
