// A bad command line in a parallel run: all three processes end with exit
// status 1, each with its own trace files, and no process is aborted before
// it has written them. When only some processes meet the error, the run is
// aborted instead of hanging.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "run/program_run.hpp"
#include "support/temp_dir.hpp"

namespace {

// Runs the helper on 3 processes in `dir` with `extra` arguments; returns
// the wait status and puts the joined output in `out`.
int run_helper(const vardolin::test::TempDir& dir, const std::vector<std::string>& extra, std::string& out) {
  vardolin::test::set_mpirun_environment();
  const std::string output = dir.file("mpirun.out");
  std::vector<std::string> args{VARDOLIN_TEST_MPIEXEC, "-np", "3", "--bind-to", "none", "--oversubscribe", "--wdir",
                                dir.path().string(), VARDOLIN_TEST_HELPER};
  args.insert(args.end(), extra.begin(), extra.end());
  const int wstatus = vardolin::test::spawn_and_wait(std::move(args), nullptr, nullptr, output);
  out = vardolin::test::read_file(output);
  return wstatus;
}

void expect_trace_files(const vardolin::test::TempDir& dir, int p, const std::string& out) {
  const auto base = dir.path() / ("kwo_trace" + std::to_string(p));
  EXPECT_TRUE(std::filesystem::exists(base.string() + ".err")) << p << "\n" << out;
  EXPECT_NE(vardolin::test::read_file(base.string() + ".warn").find("warning of process " + std::to_string(p)),
            std::string::npos)
      << p;
}

TEST(ParallelOptionError, EveryProcessWritesItsTraceFilesAndExitsWithOne) {
  vardolin::test::TempDir dir;
  std::string out;
  const int wstatus = run_helper(dir, {}, out);
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(WEXITSTATUS(wstatus), 1);
  EXPECT_EQ(out.find("MPI_ABORT"), std::string::npos) << out;
  EXPECT_NE(out.find(" #options>:*parse* please use - or -- to specify options, stray not accepted"),
            std::string::npos)
      << out;
  for (int p = 0; p < 3; ++p) expect_trace_files(dir, p, out);
}

// Process 0 accepts its command line and goes on; processes 1 and 2 stop.
// They must not wait for process 0 at the stop: the run is aborted with a
// non-zero status after the stop wait, each stopping process having written
// its trace files.
TEST(ParallelOptionError, OnlySomeProcessesStoppingAbortsTheRun) {
  vardolin::test::TempDir dir;
  std::string out;
  const int wstatus = run_helper(dir, {"partial"}, out);
  ASSERT_TRUE(WIFEXITED(wstatus)) << out;
  EXPECT_NE(WEXITSTATUS(wstatus), 0) << out;
  for (int p = 1; p < 3; ++p) expect_trace_files(dir, p, out);
}

}  // namespace
