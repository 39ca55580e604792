// The pack routines over the scripted transport: what a send puts on the
// wire, a receive on the master and on a worker, a shorter message that
// leaves the pack's tail, and the failures that end the run.
#include "sddp/packs/pack_transport.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "util/process/stop.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

struct Scripted : ::testing::Test {
  SkriptPakketransport s;
  int endings = 0;
  void SetUp() override {
    trace_init();
    set_pakketransport(&s);
    set_pakkefeil_avslutning([this] { ++endings; });
  }
  void TearDown() override {
    set_pakketransport(nullptr);
    set_pakkefeil_avslutning({});
    trace_init();
  }
};

TEST_F(Scripted, SendTakesTheFirstNDoublesOrTheWholePack) {
  std::vector<double> pack{1.5, 2.5, 3.5, 4.5};
  ASSERT_EQ(SendMPIPakke(2, 17, pack, 2), 0);
  ASSERT_EQ(SendMPIPakke(3, 0, pack), 0);
  ASSERT_EQ(SendMPIPakke(1, 5, pack, 0), 0);
  ASSERT_EQ(s.sendt.size(), 3u);
  EXPECT_EQ(s.sendt[0].prosess, 2);
  EXPECT_EQ(s.sendt[0].merke, 17);
  EXPECT_EQ(s.sendt[0].innhold, (std::vector<double>{1.5, 2.5}));
  EXPECT_EQ(s.sendt[1].innhold, pack);
  EXPECT_EQ(s.sendt[1].merke, 0);
  EXPECT_TRUE(s.sendt[2].innhold.empty());
  EXPECT_EQ(endings, 0);
}

TEST_F(Scripted, ShorterMessageLeavesTheTailAndAWorkerKeepsItsSource) {
  s.innboks.push_back({0, 12, {7.0, 8.0}});
  s.innboks.push_back({3, 40, {9.0}});
  std::vector<double> pack{1.0, 2.0, 3.0, 4.0};
  int source = -7, tag = -1;
  ASSERT_EQ(MottaMPIPakke(2, source, tag, pack), 0);  // a worker
  EXPECT_EQ(pack, (std::vector<double>{7.0, 8.0, 3.0, 4.0}));
  EXPECT_EQ(tag, 12);
  EXPECT_EQ(source, -7);
  ASSERT_EQ(MottaMPIPakke(0, source, tag, pack), 0);  // the master, from any process
  EXPECT_EQ(pack, (std::vector<double>{9.0, 8.0, 3.0, 4.0}));
  EXPECT_EQ(source, 3);
  EXPECT_EQ(tag, 40);
  EXPECT_EQ(MPIStatus.Kilde, 3);
  EXPECT_EQ(MPIStatus.Feilkode, 0);
}

TEST_F(Scripted, FailuresAreErrorFiveAndEndTheRun) {
  std::vector<double> pack{1.0, 2.0};
  s.sendefeil = 1;
  EXPECT_EQ(SendMPIPakke(1, 3, pack), kFeilPakketransport);
  int source = 0, tag = -1;
  s.innboks.push_back({0, 6, {1.0, 2.0, 3.0}});  // longer than the pack
  EXPECT_EQ(MottaMPIPakke(1, source, tag, pack), kFeilPakketransport);
  EXPECT_EQ(tag, 6);  // the tag is returned also after a failure
  EXPECT_EQ(MottaMPIPakke(0, source, tag, pack), kFeilPakketransport);  // nothing comes
  EXPECT_EQ(endings, 3);
  ASSERT_EQ(trace_errors().count(), 3);
  EXPECT_EQ(trace_errors().code(1), 5);
  EXPECT_EQ(trace_errors().text(1), "Error sending MPI-pack in parallel scheme");
  EXPECT_EQ(trace_errors().text(2), "Error receiving MPI-pack in parallel scheme");
}

TEST_F(Scripted, DefaultEndingWritesTheTraceFilesAndStops) {
  test::TempDir dir(true);
  set_pakkefeil_avslutning({});
  set_stop_throws(true);
  std::vector<double> pack{1.0};
  s.sendefeil = 1;
  int code = 0;
  try {
    (void)SendMPIPakke(1, 3, pack);
  } catch (const ProcessStopped& e) {
    code = e.exit_code;
  }
  set_stop_throws(false);
  EXPECT_EQ(code, 1);
  const std::string err = test::read_file(dir.path() / "kwo_trace0.err");
  EXPECT_NE(err.find("    5     Error sending MPI-pack in parallel scheme"), std::string::npos) << err;
}

}  // namespace
}  // namespace vardolin
