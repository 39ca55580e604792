// Running a whole program from a test: the environment an mpirun launch
// needs in the test container, and one spawn of a program with its working
// folder, standard input and output chosen, waiting for its end.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/sanitizer_env.hpp"
#include "support/temp_dir.hpp"

extern char** environ;

namespace vardolin::test {

// Lets mpirun start as root without shared-memory single copy and without
// binding its processes to cores (they stay in the caller's CPU set), and gives
// the sanitized children leak detection with the outside libraries'
// suppressions; never fails.
inline void set_mpirun_environment() {
  ::setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
  ::setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
  ::setenv("OMPI_MCA_btl_vader_single_copy_mechanism", "none", 1);
  ::setenv("OMPI_MCA_hwloc_base_binding_policy", "none", 1);
  set_sanitizer_environment();
}

// Runs the program args[0] with the arguments `args` through posix_spawn
// and waits for it: in the folder `workdir` (nullptr = the test's own),
// standard input from the file `input` (nullptr = the test's own) and
// standard output and error into the file `output`. Returns the wait
// status; a spawn or wait that fails is a test failure and gives 0.
inline int spawn_and_wait(std::vector<std::string> args, const char* workdir, const char* input,
                          const std::string& output) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (workdir != nullptr) posix_spawn_file_actions_addchdir_np(&actions, workdir);
  if (input != nullptr) posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0);
  int wstatus = 0;
  if (spawned == 0) {
    EXPECT_EQ(waitpid(pid, &wstatus, 0), pid);
  }
  return wstatus;
}

// A control file of two records: NMOD 12 at offset 0, watercourse "ELVA"
// at 140 and the rate 5.0 at 188.
inline std::string two_record_control_file() {
  std::string b(4096, '\0');
  b[0] = 12;
  b.replace(140, 20, "ELVA                ");
  b[190] = static_cast<char>(0xA0);  // 5.0f = 0x40A00000
  b[191] = 0x40;
  return b;
}

// The start file of the driver runs: a start record and its seven values.
inline const char* const kDriverStartFile = "1,2024,3,5,9,7,3,'Start tindrel'\n30\n80\n70\n40\n1\n1.0\n2.0\n";

// Runs `args` in the folder `dir` after set_mpirun_environment() and with
// TRAN unset, standard input from /dev/null and standard output and error
// into "run.out" of the folder; puts that output in `out` and returns the
// wait status.
inline int run_in_folder(const TempDir& dir, std::vector<std::string> args, std::string& out) {
  set_mpirun_environment();
  ::unsetenv("TRAN");
  const std::string output = dir.file("run.out");
  const int wstatus = spawn_and_wait(std::move(args), dir.path().c_str(), "/dev/null", output);
  out = read_file(output);
  return wstatus;
}

}  // namespace vardolin::test
