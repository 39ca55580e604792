// Process stop: one place where the program ends.
#include "util/process/stop.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>

namespace vardolin {
namespace {

struct StopState {
  std::function<void(int)> hook;
  bool throws = false;
  bool stopping = false;
};

StopState& state() {
  static StopState s;
  return s;
}

}  // namespace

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
  if (s.throws) throw ProcessStopped(exit_code);
  std::cout.flush();
  std::fflush(nullptr);
  std::exit(exit_code);
}

}  // namespace vardolin
