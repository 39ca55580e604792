// Job progress through the scheduler's command, without a shell.
#include "util/mpi/job_progress.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "util/process/stop.hpp"

// Builds the scheduler's command line from the stored command and the job id in the environment,
// then runs it as a child process and waits for its end. An empty argument vector means there is
// nothing to report.
extern char** environ;

namespace vardolin {
namespace {

std::vector<std::string> default_command() { return {}; }

std::vector<std::string>& job_command() {
  static std::vector<std::string> command = default_command();
  return command;
}

}  // namespace

void set_hpc_job_command(std::vector<std::string> command) { job_command() = std::move(command); }

void reset_hpc_job_command() { job_command() = default_command(); }

std::vector<std::string> hpc_job_progress_command(int percentage) {
  const auto& command = job_command();
  if (command.empty()) return {};
  const char* id = std::getenv("CCP_JOBID");
  if (id == nullptr) return {};
  const std::string job_id(id);
  // An empty id passes this test as well. The cast keeps bytes above 127 from turning negative and
  // counting as blanks.
  if (std::all_of(job_id.begin(), job_id.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; })) {
    return {};
  }
  const int p = std::clamp(percentage, 0, 100);
  std::vector<std::string> argv = command;
  argv.emplace_back("modify");
  argv.push_back(job_id);
  argv.push_back("/progress:" + std::to_string(p));
  return argv;
}

void hpc_job_progress(int percentage) {
  const std::vector<std::string> args = hpc_job_progress_command(percentage);
  if (args.empty()) return;
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // These pointers reach into args, which must stay unchanged until the spawn; the list has to end
  // with a null pointer.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  posix_spawnattr_t attributes;
  const bool fresh = fresh_signal_spawn_attributes(attributes);
  const int spawned = posix_spawnp(&pid, argv[0], nullptr, fresh ? &attributes : nullptr, argv.data(), environ);
  if (fresh) posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return;
  int wstatus = 0;
  // A signal can break the wait early, so it is repeated until the child is reaped and leaves no
  // zombie.
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace vardolin
