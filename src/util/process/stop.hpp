// The one routine that ends the process, and the hooks around it.
//
// Exit status policy: 0 for a normal end (and help/version answers), 1 for
// the error ending and every fatal stop, 2 for an abort ending. Code that must
// run before the process goes (writing trace files, aborting the other MPI
// processes) registers itself here; tests replace the final exit with a throw.
#pragma once

#include <signal.h>
#include <spawn.h>

#include <functional>
#include <stdexcept>

namespace vardolin {

inline constexpr int kExitNormal = 0;
inline constexpr int kExitError = 1;
inline constexpr int kExitAbort = 2;

// Thrown by stop_process when tests have switched the exit into a throw.
struct ProcessStopped : std::runtime_error {
  explicit ProcessStopped(int code)
      : std::runtime_error("process stopped with exit status " + std::to_string(code)), exit_code(code) {}
  int exit_code;
};

// Ends the process with `exit_code`. Before exiting it runs the registered
// stop hook once (for example MPI_Abort in a parallel run when the code is
// non-zero). Never returns: in tests it throws ProcessStopped instead.
[[noreturn]] void stop_process(int exit_code);

// The hook runs inside stop_process before the exit clean-ups; it receives the
// exit code. Only one hook is kept; set an empty function to clear it.
void set_stop_hook(std::function<void(int)> hook);

// Work that must be done before the process exits on every ending (closing
// what a library would otherwise close from its own exit handler, after the
// files beneath it may have failed). Each runs once, in the order added,
// after the stop hook and with the exit code (not when stop_process
// throws); one may end the process itself. A function added twice is kept
// once.
void add_exit_cleanup(void (*cleanup)(int exit_code));

// SIGTERM, SIGINT and SIGHUP end the run at once: the temporary files in being are
// removed (util/files/temporary_files.hpp), so the earlier result files stay
// as they are and nothing half-written is left; a line saying which signal
// stopped the run is written to standard output; the exit status is 128 +
// the signal number. A signal that arrives while a StopSignalHold lives
// ends the run the same way when the hold ends. The signals are blocked in
// the calling thread, and so in every thread it starts later, and taken by
// a thread of the process's own: call this before anything starts a thread
// (the MPI start does). A handler passes a signal that reaches a thread
// which unblocked it on to that thread. A second call blocks the signals
// again in the calling thread and puts the handler back (after a library
// that installed its own); the thread is started once.
void install_stop_signal_handlers();

// What a stop signal ends the run with from now on: the line written (kept
// by the caller for the process's life) and the exit status. An LP layer
// that keeps its own interrupt line and status sets it for SIGINT. Without
// the thread of install_stop_signal_handlers a handler that ends the run so
// is installed for the signal.
void set_stop_signal_ending(int signal_number, const char* line, int exit_status);

// Work a stop signal's ending does after the signal's line and before the
// exit, given the signal: the MPI layer passes the stop on to the run's
// other processes on this machine and waits for them to have done theirs
// (a launcher kills what is left as soon as the first of them has ended).
// It must be safe inside a signal handler and end within a bounded time.
// Null clears it.
void set_stop_signal_rendezvous(void (*stop_peers)(int signal_number) noexcept);

// True once install_stop_signal_handlers has started the process's own
// thread for the stop signals.
[[nodiscard]] bool stop_signals_have_thread();

// Holds SIGTERM, SIGINT and SIGHUP back while it lives: a stop signal that arrives
// meanwhile ends the run as soon as the last hold ends, so that what is done
// under the hold (a set of files put in place) is done whole. Without the
// thread of install_stop_signal_handlers the signals are blocked in the
// calling thread while it lives. Holds nest.
class StopSignalHold {
 public:
  StopSignalHold();
  ~StopSignalHold();
  StopSignalHold(const StopSignalHold&) = delete;
  StopSignalHold& operator=(const StopSignalHold&) = delete;

 private:
  bool threaded_ = false;
  bool blocked_ = false;
  sigset_t before_{};
};

// Fills `attributes` (initialised here; the caller destroys them) so that a
// program the run starts gets the signal mask and the stop signals' default
// actions of a fresh process rather than the run's block of SIGTERM and
// SIGINT. False when the system refuses (the attributes are then destroyed).
[[nodiscard]] bool fresh_signal_spawn_attributes(posix_spawnattr_t& attributes);

// The line the handler writes for SIGTERM, SIGINT or SIGHUP (with its line
// end).
const char* stop_signal_line(int signal_number);

// Tests: make stop_process throw ProcessStopped instead of exiting.
void set_stop_throws(bool throws);

}  // namespace vardolin
