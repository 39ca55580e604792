// The pack transport under mpirun with 2 processes: a task pack goes to the
// worker shorter than the worker's pack and the tail stays, the answer
// comes back with its sender and tag, the finish message carries tag 0;
// a send to a process that does not exist and a message longer than the
// receive are error 5 and end the run on the process that meets them; sends
// that do not wait keep their order and free the pack at once.
#include <gtest/gtest.h>
#include <mpi.h>

#include <optional>
#include <string>
#include <vector>

#include "sddp/packs/pack_transport.hpp"
#include "sddp/packs/task_table.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "support/mpi_test.hpp"
#include "support/temp_dir.hpp"
#include "util/process/stop.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

using test::mpi_rank;

TEST(PackTransportMpi, TaskAnswerAndFinish) {
  trace_init();
  set_pakketransport(nullptr);
  if (mpi_rank() == 0) {
    std::vector<double> task{1.5, 2.5, 3.5, 4.5, 5.5, 6.5};
    ASSERT_EQ(SendMPIPakke(1, 17, task, 4), 0);
    std::vector<double> answer(3, -1.0);
    int source = -1, tag = -1;
    ASSERT_EQ(MottaMPIPakke(0, source, tag, answer), 0);
    EXPECT_EQ(source, 1);
    EXPECT_EQ(tag, 17);
    EXPECT_EQ(answer, (std::vector<double>{9.25, 8.25, -1.0}));
    ASSERT_EQ(SendMPIPakke(1, 0, task), 0);
  } else {
    std::vector<double> pack{10.0, 20.0, 30.0, 40.0, 50.0, 60.0};
    int source = -7, tag = -1;
    ASSERT_EQ(MottaMPIPakke(1, source, tag, pack), 0);
    EXPECT_EQ(tag, 17);
    EXPECT_EQ(source, -7);
    EXPECT_EQ(pack, (std::vector<double>{1.5, 2.5, 3.5, 4.5, 50.0, 60.0}));
    std::vector<double> answer{9.25, 8.25};
    ASSERT_EQ(SendMPIPakke(0, tag, answer), 0);
    ASSERT_EQ(MottaMPIPakke(1, source, tag, pack), 0);
    EXPECT_EQ(tag, 0);
    EXPECT_EQ(pack[5], 6.5);
  }
  EXPECT_EQ(trace_errors().count(), 0);
}

TEST(PackTransportMpi, FailuresAreErrorFiveAndEndTheRun) {
  trace_init();
  int endings = 0;
  set_pakkefeil_avslutning([&] { ++endings; });
  std::vector<double> pack{1.0, 2.0, 3.0, 4.0, 5.0};
  EXPECT_EQ(SendMPIPakke(7, 3, pack), kFeilPakketransport);  // no process 7
  if (mpi_rank() == 0) {
    ASSERT_EQ(SendMPIPakke(1, 21, pack), 0);
  } else {
    int source = 0, tag = -1;
    EXPECT_EQ(MottaMPIPakke(1, source, tag, pack, 2), kFeilPakketransport);  // five doubles into two
    EXPECT_EQ(tag, 21);
  }
  set_pakkefeil_avslutning({});
  const int want = mpi_rank() == 0 ? 1 : 2;
  EXPECT_EQ(endings, want);
  ASSERT_EQ(trace_errors().count(), want);
  EXPECT_EQ(trace_errors().text(1), "Error sending MPI-pack in parallel scheme");
  if (mpi_rank() == 1) {
    EXPECT_EQ(trace_errors().text(2), "Error receiving MPI-pack in parallel scheme");
  }
  MPI_Barrier(MPI_COMM_WORLD);
}

// Sends that do not wait: the pack is free for the next task at once (the
// message keeps what the pack held at the call), messages to one process
// arrive in the order they went out, also above the library's eager size
// (a 40000-byte pack), and closing them leaves nothing open; a send to a
// process that does not exist is error 5 as with the waiting send.
TEST(PackTransportMpi, SendsWithoutWaitingKeepOrderAndFreeThePack) {
  trace_init();
  set_pakketransport(nullptr);
  constexpr std::size_t kLengde = 5000;
  if (mpi_rank() == 0) {
    std::vector<double> pack(kLengde);
    for (int m = 1; m <= 3; ++m) {
      for (std::size_t i = 0; i < kLengde; ++i) pack[i] = 1000.0 * m + static_cast<double>(i);
      ASSERT_EQ(SendMPIPakkeUtenVent(1, 30 + m, pack, m == 2 ? 7 : std::optional<std::int64_t>{}), 0);
      std::fill(pack.begin(), pack.end(), -1.0);  // the next task's pack is written at once
    }
    EXPECT_EQ(FullforMPIPakker(), 0);
    std::vector<double> answer(2, 0.0);
    int source = -1, tag = -1;
    ASSERT_EQ(MottaMPIPakke(0, source, tag, answer), 0);
    EXPECT_EQ(tag, 99);
    EXPECT_EQ(answer[0], 3.0);
    EXPECT_EQ(FullforMPIPakker(), 0);  // nothing open: returns at once
  } else {
    std::vector<double> pack(kLengde, 0.0);
    int ok = 0;
    for (int m = 1; m <= 3; ++m) {
      std::fill(pack.begin(), pack.end(), 0.5);
      int source = 0, tag = -1;
      ASSERT_EQ(MottaMPIPakke(1, source, tag, pack), 0);
      EXPECT_EQ(tag, 30 + m);
      const std::size_t n = m == 2 ? 7 : kLengde;
      bool same = true;
      for (std::size_t i = 0; i < kLengde; ++i)
        same = same && pack[i] == (i < n ? 1000.0 * m + static_cast<double>(i) : 0.5);
      EXPECT_TRUE(same) << "message " << m;
      ok += same ? 1 : 0;
    }
    std::vector<double> answer{static_cast<double>(ok), 0.0};
    ASSERT_EQ(SendMPIPakkeUtenVent(0, 99, answer), 0);
    EXPECT_EQ(FullforMPIPakker(), 0);
  }
  EXPECT_EQ(trace_errors().count(), 0);
  int endings = 0;
  set_pakkefeil_avslutning([&] { ++endings; });
  std::vector<double> pack{1.0, 2.0};
  EXPECT_EQ(SendMPIPakkeUtenVent(7, 3, pack), kFeilPakketransport);  // no process 7
  set_pakkefeil_avslutning({});
  EXPECT_EQ(endings, 1);
  ASSERT_EQ(trace_errors().count(), 1);
  EXPECT_EQ(trace_errors().text(1), "Error sending MPI-pack in parallel scheme");
  trace_init();
  MPI_Barrier(MPI_COMM_WORLD);
}

TEST(PackTransportMpi, DefaultEndingStopsWithStatusOne) {
  // The ending writes this process's trace files and stops through
  // stop_process (here thrown instead of exiting; a run's stop hook then
  // aborts the other processes).
  test::TempDir dir(true);
  trace_init();
  set_trace_process_number(mpi_rank());
  set_stop_throws(true);
  std::vector<double> pack{1.0};
  int code = 0;
  try {
    (void)SendMPIPakke(9, 1, pack);
  } catch (const ProcessStopped& e) {
    code = e.exit_code;
  }
  set_stop_throws(false);
  EXPECT_EQ(code, 1);
  const std::string err = test::read_file(dir.path() / ("kwo_trace" + std::to_string(mpi_rank()) + ".err"));
  EXPECT_NE(err.find("Error sending MPI-pack in parallel scheme"), std::string::npos) << err;
  trace_init();
  MPI_Barrier(MPI_COMM_WORLD);
}

TEST(PackTransportMpi, TaskCountCheckedAgainstTheLibrarysTagBound) {
  // The library's bound is at least the 32767 every MPI library accepts;
  // one task more than the bound is refused alike on every process.
  const long bound = mpi_tag_upper_bound();
  EXPECT_GE(bound, 32767);
  Oppgavedimensjoner d;
  d.Tk = 1;
  d.u = 1;
  d.N = 1;
  d.Ts = 1;
  d.P = 1;
  MPIOppgavesett s;
  trace_init();
  ASSERT_EQ(AllokerMPIPakker(d, bound, s), 0);
  EXPECT_EQ(s.Storrelser.AntOppgaver, 5);
  EXPECT_EQ(AllokerMPIPakker(d, 4, s), kFeilOppgavesett);
  trace_init();
}

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) { return vardolin::test::run_mpi_tests(argc, argv); }
