// A bad command line in a parallel run: all three processes end with exit
// status 1, each with its own trace files, and no process is aborted before
// it has written them.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

extern char** environ;

namespace {

TEST(ParallelOptionError, EveryProcessWritesItsTraceFilesAndExitsWithOne) {
  vardolin::test::TempDir dir;
  ::setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
  ::setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
  ::setenv("OMPI_MCA_btl_vader_single_copy_mechanism", "none", 1);
  ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  const std::string output = dir.file("mpirun.out");
  std::vector<std::string> args{VARDOLIN_TEST_MPIEXEC, "-np", "3", "--oversubscribe", "--wdir",
                                dir.path().string(), VARDOLIN_TEST_HELPER};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int wstatus = 0;
  ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(WEXITSTATUS(wstatus), 1);
  const std::string out = vardolin::test::read_file(output);
  EXPECT_EQ(out.find("MPI_ABORT"), std::string::npos) << out;
  EXPECT_NE(out.find(" #options>:*parse* please use - or -- to specify options, stray not accepted"),
            std::string::npos)
      << out;
  for (int p = 0; p < 3; ++p) {
    const auto base = dir.path() / ("kwo_trace" + std::to_string(p));
    EXPECT_TRUE(std::filesystem::exists(base.string() + ".err")) << p << "\n" << out;
    EXPECT_NE(vardolin::test::read_file(base.string() + ".warn").find("warning of process " + std::to_string(p)),
              std::string::npos)
        << p;
  }
}

}  // namespace
