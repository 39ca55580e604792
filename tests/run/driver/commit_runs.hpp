// Whole runs of the model program around the moment it puts a set of files
// in place: a run started with the commit hook in its environment, found
// held still at the chosen step (state T) under a deadline, the run's
// files of a folder, and a run in a small file system of its own.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "small_demo.hpp"

extern char** environ;

namespace vardolin::test {

// The files a run puts in place at its end, and the first pass's pair.
inline const std::vector<std::string>& sluttsettet() {
  static const std::vector<std::string> v{"ENMRES.h5",     "detsimres.h5",  "KUTT.SDDP",
                                          "NY_MAGVOL.SDDP", "NY_HKORR.SDDP", "indvan.vln"};
  return v;
}
inline const std::vector<std::string>& forste_paret() {
  static const std::vector<std::string> v{"HKORR.SDDP", "MAGVOL.SDDP"};
  return v;
}

// The bytes of each named file in `data` ("" for one that is not there).
inline std::map<std::string, std::string> filene(const std::filesystem::path& data,
                                                 const std::vector<std::string>& navn) {
  std::map<std::string, std::string> m;
  for (const std::string& f : navn) m[f] = std::filesystem::exists(data / f) ? read_file(data / f) : std::string();
  return m;
}

// The names of `data` that end in ".tmp", and whether the list of renames
// is there.
inline std::vector<std::string> tmp_filer(const std::filesystem::path& data) {
  std::vector<std::string> v;
  for (const auto& e : std::filesystem::directory_iterator(data))
    if (e.path().extension() == ".tmp") v.push_back(e.path().filename());
  return v;
}

// The answers of the demo with the start reservoirs at `prosent` instead of
// 65 %: a run on them writes other bytes into every file of its sets.
inline void sett_startfylling(const std::filesystem::path& answers, int prosent) {
  std::string s = read_file(answers);
  const std::size_t at = s.find("\n65\n");
  ASSERT_NE(at, std::string::npos) << s;
  s.replace(at, 4, "\n" + std::to_string(prosent) + "\n");
  write_file(answers, s);
}

// Starts `args` in `data` (standard input from `input`, output to
// `output`) with VARDOLIN_KILL_AT_COMMIT_STEP set to `punkt` (unset when
// empty) for that run alone, and VARDOPTS set to `vardopts` when given
// (the group of hidden options it opens). The process id, 0 when the spawn
// failed.
inline pid_t start_med_krok(const std::filesystem::path& data, std::vector<std::string> args,
                            const std::filesystem::path& input, const std::filesystem::path& output,
                            const std::string& punkt, const char* vardopts = nullptr) {
  set_sanitizer_environment();
  ::setenv("KWO_TEST", "1", 1);
  ::setenv("HDF5_USE_FILE_LOCKING", "FALSE", 1);
  ::unsetenv("TRAN");
  if (vardopts != nullptr) {
    ::setenv("VARDOPTS", vardopts, 1);
  } else {
    ::unsetenv("VARDOPTS");
  }
  if (punkt.empty()) {
    ::unsetenv("VARDOLIN_KILL_AT_COMMIT_STEP");
  } else {
    ::setenv("VARDOLIN_KILL_AT_COMMIT_STEP", punkt.c_str(), 1);
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, data.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::unsetenv("VARDOLIN_KILL_AT_COMMIT_STEP");
  ::unsetenv("VARDOPTS");
  EXPECT_EQ(spawned, 0);
  return spawned == 0 ? pid : 0;
}

// The state letter and parent of a process from /proc (false when gone).
inline bool prosesstilstand(pid_t pid, char& state, pid_t& parent) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream in(stat.substr(close + 1));
  return static_cast<bool>(in >> state >> parent);
}

// Waits until `pid` (or, with `barn`, one of its children: the processes
// of an mpirun) is held still (state T), for at most four minutes: the
// process held, or 0 when the run ended first or the deadline passed (the
// deadline guards a run that never reaches the step; it decides nothing).
inline pid_t vent_til_holdt(pid_t pid, bool barn) {
  const auto frist = std::chrono::steady_clock::now() + std::chrono::minutes(4);
  while (std::chrono::steady_clock::now() < frist) {
    int wstatus = 0;
    if (::waitpid(pid, &wstatus, WNOHANG) == pid) return 0;
    std::vector<pid_t> kandidater;
    if (barn) {
      for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string n = e.path().filename().string();
        if (n.find_first_not_of("0123456789") != std::string::npos) continue;
        char state = 0;
        pid_t parent = 0;
        if (prosesstilstand(std::stoi(n), state, parent) && parent == pid) kandidater.push_back(std::stoi(n));
      }
    } else {
      kandidater.push_back(pid);
    }
    for (const pid_t p : kandidater) {
      char state = 0;
      pid_t parent = 0;
      if (prosesstilstand(p, state, parent) && state == 'T') return p;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return 0;
}

// Waits for `pid` to end: its wait status.
inline int vent_pa_slutt(pid_t pid) {
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  return wstatus;
}

// The last line of `out` that the program wrote, before the leak checker's
// summary of a sanitized build.
inline std::string siste_utskrevne_linje(const std::string& out) {
  std::string del = out.substr(0, out.find("\nSuppressions used:"));
  while (!del.empty() && (del.back() == '\n' || del.back() == '-')) del.pop_back();
  const std::size_t at = del.rfind('\n');
  return at == std::string::npos ? del : del.substr(at + 1);
}

}  // namespace vardolin::test
