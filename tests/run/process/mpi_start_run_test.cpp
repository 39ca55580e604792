// The model program started without a launcher runs without MPI; under
// mpirun, a world of one included, it starts MPI. What shows it: with
// VARDOLIN_WAIT_COUNTS=1 a process that started MPI writes its wait counts
// when it finalises MPI, one without MPI writes none.
//
// In a sanitizer build, the processes of an mpirun leave the leak check at
// exit no block of the MPI library to match against the suppressions: what
// MPI allocates while it starts and ends, the threads it starts meanwhile
// included, is out of the check, and a match would load the debug
// information of every loaded library (a quarter of a second of every
// process of every MPI test).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "run/program_run.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "support/temp_dir.hpp"

namespace {

const char* const kWaitCounts = " wait counts of process 0:";
const char* const kVersion = " vardolin-";

TEST(MpiStartOfARun, OnlyAProcessALauncherStartedStartsMpi) {
  struct Case {
    const char* name;
    std::vector<std::string> launcher;
    bool mpi;
  };
  const Case cases[] = {
      {"alone", {}, false},
      {"mpirun -np 1", {VARDOLIN_TEST_MPIEXEC, "-np", "1", "--bind-to", "none"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vardolin::test::TempDir dir;
    // The test program itself may run under a launcher: its process's
    // variables must not reach the run alone.
    for (const char* name : vardolin::kMpiLauncherVariables) ::unsetenv(name);
    ::setenv("VARDOLIN_WAIT_COUNTS", "1", 1);
    std::vector<std::string> args = c.launcher;
    args.emplace_back(VARDOLIN_TEST_PROGRAM);
    args.emplace_back("-v");
    std::string out;
    const int wstatus = vardolin::test::run_in_folder(dir, args, out);
    ::unsetenv("VARDOLIN_WAIT_COUNTS");
    ASSERT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << out;
    EXPECT_NE(out.find(kVersion), std::string::npos) << out;
    EXPECT_EQ(out.find(kWaitCounts) != std::string::npos, c.mpi) << out;
  }
}

TEST(MpiStartOfARun, TwoProcessesLeaveTheLeakCheckNothingToSuppress) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no leak check in this build";
#else
  vardolin::test::TempDir dir;
  for (const char* name : vardolin::kMpiLauncherVariables) ::unsetenv(name);
  const std::string none = dir.file("none.supp");
  std::ofstream(none) << "# no suppression\n";
  vardolin::test::set_mpirun_environment();
  ::unsetenv("TRAN");
  ::setenv("LSAN_OPTIONS", ("suppressions=" + none).c_str(), 1);
  const std::string output = dir.file("run.out");
  const int wstatus = vardolin::test::spawn_and_wait(
      {VARDOLIN_TEST_MPIEXEC, "-np", "2", "--bind-to", "none", VARDOLIN_TEST_PROGRAM, "-v"}, dir.path().c_str(),
      "/dev/null", output);
  vardolin::test::set_sanitizer_environment();
  const std::string out = vardolin::test::read_file(output);
  EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << out;
  EXPECT_EQ(out.find("LeakSanitizer"), std::string::npos) << out;
#endif
}

}  // namespace
