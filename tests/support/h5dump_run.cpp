// Runs outside programs (h5dump, python3) for tests and collects their
// standard output through a pipe.
#include "support/h5dump_run.hpp"

#include <cerrno>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vardolin::test {

std::string run_program(const std::vector<std::string>& words, int* exit_code) {
  if (exit_code != nullptr) *exit_code = -1;
  if (words.empty()) return {};
  std::vector<std::string> copy = words;
  std::vector<char*> argv;
  for (std::string& w : copy) argv.push_back(w.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, copy[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  if (rc == 0) {
    char buffer[4096];
    // A signal (an MPI library installs handlers) may interrupt either
    // call before the child is done: retry instead of taking it for the end.
    for (;;) {
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n > 0) {
        out.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    int wstatus = 0;
    pid_t waited = 0;
    do {
      waited = waitpid(pid, &wstatus, 0);
    } while (waited < 0 && errno == EINTR);
    if (exit_code != nullptr) *exit_code = waited == pid && WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  }
  close(fds[0]);
  return out;
}

std::string h5dump(const std::vector<std::string>& args, const std::string& path, int* exit_code) {
  std::vector<std::string> words{"h5dump"};
  words.insert(words.end(), args.begin(), args.end());
  words.push_back(path);
  return run_program(words, exit_code);
}

}  // namespace vardolin::test
