// Process stop: one place where the program ends.
#include "util/process/stop.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <utility>
#include <vector>

#include "util/files/temporary_files.hpp"

namespace vardolin {
namespace {

struct StopState {
  std::function<void(int)> hook;
  std::vector<void (*)(int)> cleanups;
  bool cleaned = false;
  bool throws = false;
  bool stopping = false;
};

StopState& state() {
  static StopState s;
  return s;
}

constexpr char kTermLine[] = "\n The run was stopped by signal SIGTERM (15).\n";
constexpr char kIntLine[] = "\n The run was stopped by signal SIGINT (2).\n";

extern "C" void on_stop_signal(int signal_number) {
  remove_temporary_files_now();
  const char* line = stop_signal_line(signal_number);
  const ssize_t written = ::write(STDOUT_FILENO, line, std::strlen(line));
  (void)written;
  ::_exit(128 + signal_number);
}

}  // namespace

const char* stop_signal_line(int signal_number) { return signal_number == SIGINT ? kIntLine : kTermLine; }

void install_stop_signal_handlers() {
  struct sigaction action = {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGINT);
  action.sa_flags = 0;
  (void)sigaction(SIGTERM, &action, nullptr);
  (void)sigaction(SIGINT, &action, nullptr);
}

void add_exit_cleanup(void (*cleanup)(int)) {
  auto& c = state().cleanups;
  if (std::find(c.begin(), c.end(), cleanup) == c.end()) c.push_back(cleanup);
}

void set_stop_hook(std::function<void(int)> hook) { state().hook = std::move(hook); }

void set_stop_throws(bool throws) { state().throws = throws; }

void stop_process(int exit_code) {
  StopState& s = state();
  if (!s.stopping && s.hook) {
    s.stopping = true;  // a hook that stops again must not recurse
    auto hook = s.hook;
    hook(exit_code);
    s.stopping = false;
  }
  // Tests that turn the exit into a throw go on with their objects.
  if (!s.cleaned && !s.throws) {
    s.cleaned = true;  // a clean-up that stops again must not recurse
    for (void (*cleanup)(int) : s.cleanups) cleanup(exit_code);
  }
  if (s.throws) throw ProcessStopped(exit_code);
  std::cout.flush();
  std::fflush(nullptr);
  std::exit(exit_code);
}

}  // namespace vardolin
