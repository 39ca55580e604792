// The one routine that ends the process, and the hooks around it.
//
// Exit status policy: 0 for a normal end (and help/version answers), 1 for
// the error ending and every fatal stop, 2 for an abort ending. Code that must
// run before the process goes (writing trace files, aborting the other MPI
// processes) registers itself here; tests replace the final exit with a throw.
#pragma once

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

// SIGTERM and SIGINT end the run at once: the temporary files in being are
// removed (util/files/temporary_files.hpp), so the earlier result files stay
// as they are and nothing half-written is left; a line saying which signal
// stopped the run is written to standard output; the exit status is 128 +
// the signal number. The handler does only what is safe inside a handler.
void install_stop_signal_handlers();

// The line the handler writes for SIGTERM or SIGINT (with its line end).
const char* stop_signal_line(int signal_number);

// Tests: make stop_process throw ProcessStopped instead of exiting.
void set_stop_throws(bool throws);

}  // namespace vardolin
