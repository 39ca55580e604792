// The HDF5 library's error reports. By default a failing library call
// prints the library's whole error stack on standard error: a write that
// the system refuses (a full disk) gives dozens of lines for each call that
// fails after it. The handler installed here keeps the stack from the
// console and prints instead one line for a file the system refused to
// write (a full disk or quota, a file too large, a device error), naming
// the file and the system's reason, once per file. Other failures are
// reported by the layers that called the library.
#pragma once

#include <string>

namespace vardolin {

// A write that the system refused, as the library's stack gave it.
struct H5SystemFailure {
  std::string file;    // the file's name (without the ".tmp" of a staged file)
  std::string reason;  // the system's reason ("No space left on device")
  int error = 0;       // the system's error number
};

// Installs the handler for the library's default error stack (again after
// the library has been closed and opened). Never fails.
void install_h5_error_report();

// The first refused write of the process (error 0 when none), and the
// number of files named on the console so far.
[[nodiscard]] const H5SystemFailure& h5_first_system_failure();
[[nodiscard]] int h5_system_failures_reported();

// An error end is closing what is still open: those files are thrown away,
// so their failed writes are no longer named.
void quiet_h5_error_report();

// Tests: forgets the failures seen (and ends the quiet).
void reset_h5_error_report();

}  // namespace vardolin
