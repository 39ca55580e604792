// Process stop: one place where the program ends.
#include "util/process/stop.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
constexpr char kHupLine[] = "\n The run was stopped by signal SIGHUP (1).\n";

// What a stop signal ends the run with; read inside a handler.
struct Ending {
  std::atomic<const char*> line;
  std::atomic<int> status;
};
Ending g_term_ending{kTermLine, 128 + SIGTERM};
Ending g_int_ending{kIntLine, 128 + SIGINT};
Ending g_hup_ending{kHupLine, 128 + SIGHUP};

Ending& ending_of(int signal_number) {
  if (signal_number == SIGINT) return g_int_ending;
  return signal_number == SIGHUP ? g_hup_ending : g_term_ending;
}

// SIGTERM, SIGINT and SIGHUP (a closed terminal, a dropped session).
bool is_stop_signal(int signal_number) {
  return signal_number == SIGTERM || signal_number == SIGINT || signal_number == SIGHUP;
}

std::atomic<void (*)(int) noexcept> g_rendezvous{nullptr};

// Removes the temporary files in being, writes the signal's line and ends
// the process with its status. Only what is safe inside a handler.
[[noreturn]] void end_by_signal(int signal_number, bool from_thread = false) {
  // From the stop signals' own thread the other threads still run: it takes
  // standard output's lock for good (what they printed before comes first,
  // nothing they print after passes), so that the signal's line is the last
  // one. A handler cannot take the lock safely and writes at once.
  if (from_thread) {
    flockfile(stdout);
    (void)std::fflush(stdout);
  }
  remove_temporary_files_now();
  const Ending& e = ending_of(signal_number);
  const char* line = e.line.load();
  const ssize_t written = ::write(STDOUT_FILENO, line, std::strlen(line));
  (void)written;
  if (void (*stop_peers)(int) noexcept = g_rendezvous.load(); stop_peers != nullptr) {
    stop_peers(signal_number);
    // The other threads ran on meanwhile: what they staged since goes too
    // (they can put nothing in place, as no hold begins now).
    remove_temporary_files_now();
  }
  ::_exit(e.status.load());
}

// The stop signals' thread and the holds. The thread takes SIGTERM and
// SIGINT with sigwait (they are blocked in every thread); a hold parks it
// (the park signal, sent to the thread alone), so that while a hold lives
// only the holder can take a pending stop signal, which it does when the
// last hold ends. A stop signal the thread took before it parked is kept
// in `taken` for the holder.
pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_cond = PTHREAD_COND_INITIALIZER;
int g_holds = 0;        // the holds alive (under g_mutex)
int g_taken = 0;        // a stop signal the thread took while a hold lived
bool g_parked = false;  // the thread waits for the holds to end
std::atomic<bool> g_thread_started{false};
pthread_t g_thread;

int park_signal() { return SIGRTMIN + 3; }

sigset_t stop_signals(bool with_park) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  if (with_park) sigaddset(&set, park_signal());
  return set;
}

void* stop_signal_thread(void*) {
  const sigset_t set = stop_signals(true);
  for (;;) {
    int signal_number = 0;
    if (sigwait(&set, &signal_number) != 0) continue;
    pthread_mutex_lock(&g_mutex);
    if (!is_stop_signal(signal_number)) {
      if (g_holds > 0) {
        g_parked = true;
        pthread_cond_broadcast(&g_cond);
        while (g_holds > 0) pthread_cond_wait(&g_cond, &g_mutex);
        g_parked = false;
      }
    } else if (g_holds > 0) {
      if (g_taken == 0) g_taken = signal_number;
    } else {
      end_by_signal(signal_number, true);  // the mutex stays locked: no hold begins
    }
    pthread_mutex_unlock(&g_mutex);
  }
  return nullptr;
}

// A stop signal pending for the process or the calling thread, taken now
// (0 when none). The signals are blocked in the calling thread.
int take_pending_stop_signal() {
  const sigset_t set = stop_signals(false);
  const timespec now{0, 0};
  const int signal_number = sigtimedwait(&set, nullptr, &now);
  return is_stop_signal(signal_number) ? signal_number : 0;
}

// A stop signal delivered to a thread that does not block it (a library
// may unblock it in a thread of its own) goes to the stop signals' thread;
// without that thread it ends the run here.
extern "C" void on_stop_signal(int signal_number) {
  if (g_thread_started.load()) {
    (void)pthread_kill(g_thread, signal_number);
    return;
  }
  end_by_signal(signal_number);
}

void install_handler(int signal_number) {
  struct sigaction action = {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGHUP);
  action.sa_flags = 0;
  (void)sigaction(signal_number, &action, nullptr);
}

}  // namespace

const char* stop_signal_line(int signal_number) {
  if (signal_number == SIGINT) return kIntLine;
  return signal_number == SIGHUP ? kHupLine : kTermLine;
}

void install_stop_signal_handlers() {
  const sigset_t set = stop_signals(true);
  (void)pthread_sigmask(SIG_BLOCK, &set, nullptr);
  if (!g_thread_started.load()) {
    if (pthread_create(&g_thread, nullptr, stop_signal_thread, nullptr) == 0) {
      g_thread_started.store(true);
    } else {
      // No thread: the handler ends the run in whichever thread it runs.
      (void)pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
  }
  install_handler(SIGTERM);
  install_handler(SIGINT);
  install_handler(SIGHUP);
}

bool stop_signals_have_thread() { return g_thread_started.load(); }

void set_stop_signal_rendezvous(void (*stop_peers)(int) noexcept) { g_rendezvous.store(stop_peers); }

void set_stop_signal_ending(int signal_number, const char* line, int exit_status) {
  Ending& e = ending_of(signal_number);
  e.line.store(line);
  e.status.store(exit_status);
  if (!g_thread_started.load()) install_handler(signal_number);
}

bool fresh_signal_spawn_attributes(posix_spawnattr_t& attributes) {
  if (posix_spawnattr_init(&attributes) != 0) return false;
  sigset_t none;
  sigemptyset(&none);
  const sigset_t defaults = stop_signals(false);
  if (posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) != 0 ||
      posix_spawnattr_setsigmask(&attributes, &none) != 0 ||
      posix_spawnattr_setsigdefault(&attributes, &defaults) != 0) {
    posix_spawnattr_destroy(&attributes);
    return false;
  }
  return true;
}

StopSignalHold::StopSignalHold() : threaded_(g_thread_started.load()) {
  if (!threaded_) {
    const sigset_t set = stop_signals(false);
    blocked_ = pthread_sigmask(SIG_BLOCK, &set, &before_) == 0;
    return;
  }
  pthread_mutex_lock(&g_mutex);
  if (g_holds++ == 0) {
    (void)pthread_kill(g_thread, park_signal());
    while (!g_parked) pthread_cond_wait(&g_cond, &g_mutex);
  }
  pthread_mutex_unlock(&g_mutex);
}

StopSignalHold::~StopSignalHold() {
  if (!threaded_) {
    if (blocked_) (void)pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    return;
  }
  pthread_mutex_lock(&g_mutex);
  if (--g_holds == 0) {
    int signal_number = g_taken;
    g_taken = 0;
    if (signal_number == 0) signal_number = take_pending_stop_signal();
    if (signal_number != 0) end_by_signal(signal_number);
    pthread_cond_broadcast(&g_cond);
  }
  pthread_mutex_unlock(&g_mutex);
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
