// Per-process error and warning lists, their trace files and the two older
// report routines ERMSG and ABJOB.
//
// An error is recorded now and acted on later: the routine that meets it adds
// an entry and returns its own status; the run ends through the driver's
// common exit, which writes the lists to the process's own trace files
// "kwo_trace<N>.warn" and "kwo_trace<N>.err" and ends through trace_finish.
//
// Trace file line: the code right-aligned in 5 positions ("*****" when it
// needs more), 5 blanks, the full 200-character text (trailing blanks
// included), line end "\n". One line per entry in list order, nothing else.
//
// Output mode of the writers: 1 = the trace file; 0 = standard output with
// the same lines; any other value = no lines. The file is created (empty)
// in every mode.
//
// Process number N: the number given by set_trace_process_number (the MPI
// start-up calls it); before that, the rank in MPI_COMM_WORLD when MPI is
// running, else 0. A writer called without a process number uses it, so no
// process ever writes another process's files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// Width of an entry's text.
inline constexpr int kTraceTextLength = 200;

// A list of (code, text) entries, 1-based. Texts are kept cut to 200
// characters and without padding; the writers pad them.
class MessageList {
 public:
  std::int32_t count() const { return static_cast<std::int32_t>(codes_.size()); }
  // Entry i, 1 <= i <= count().
  std::int32_t code(int i) const { return codes_.at(static_cast<std::size_t>(i - 1)); }
  const std::string& text(int i) const { return texts_.at(static_cast<std::size_t>(i - 1)); }
  // Appends (code, text); the text is cut to 200 characters.
  void add(std::int32_t code, std::string_view text);
  // Empties the list.
  void clear();

 private:
  std::vector<std::int32_t> codes_;
  std::vector<std::string> texts_;
};

// Empties both lists and sets the last error code to 0. Called first thing by
// the main program; also the reset for tests.
void trace_init();

// Appends (code, text) to the warning list; text cut to 200 characters.
void trace_add_warning(std::int32_t code, std::string_view text);

// Sets the last error code to `code` (0 included), then appends (code, text)
// to the error list.
void trace_add_error(std::int32_t code, std::string_view text);

// Appends to a list the caller owns.
void trace_add_message(MessageList& list, std::int32_t code, std::string_view text);

// True when the warning list holds an entry or the last error code is not 0.
bool trace_has_messages();

// True when the last error code is not 0 (an error added with code 0 counts
// as none).
bool trace_has_error();

// The last error code (0 when none).
std::int32_t trace_error_code();

// Read access to the two lists of the process.
const MessageList& trace_warnings();
const MessageList& trace_errors();

// Releases both lists (they are empty afterwards; trace_init starts them
// again).
void trace_free();

// The process number used for trace-file names (see the header comment).
int trace_process_number();
// Sets the process number (the MPI start-up calls it with the own rank).
void set_trace_process_number(int process_number);
// Tests: forget a number set by set_trace_process_number.
void reset_trace_process_number();

// "kwo_trace" + process number (decimal, "-" when negative) + extension,
// e.g. trace_file_name(12, ".err") == "kwo_trace12.err".
std::string trace_file_name(int process_number, std::string_view extension);

// One trace line of an entry (without the line end).
std::string trace_line(std::int32_t code, std::string_view text);

// Writes `list` to "kwo_trace<process>" + extension (up to 5 characters, the
// trailing blanks dropped) in the working directory. The file is replaced
// as a whole (written under a temporary name and renamed), so it always
// exists afterwards and is empty when the list is empty or the lines go
// elsewhere. When it cannot be written, `mode` becomes 0 and the lines go to
// standard output. Mode 1: lines to the file; 0: lines to standard output;
// other: no lines. Never fails otherwise.
void trace_write_list(const MessageList& list, std::string_view extension, int& mode,
                      std::optional<int> process_number = std::nullopt);

// The warning list to "kwo_trace<N>.warn" / the error list to
// "kwo_trace<N>.err"; mode 0 (standard output) when absent; N is the given
// number, else the process's own number.
void trace_write_warnings(std::optional<int> process_number = std::nullopt, int mode = 0);
void trace_write_errors(std::optional<int> process_number = std::nullopt, int mode = 0);

// When the lists hold an entry (or an error code is set): two empty lines
// and " Warning(s) detected, please check for message(s) from proc  N" (N
// the given number, else the process's own), once per process until the
// next trace_init. trace_finish prints it on an error end that writes the
// trace files.
void trace_announce(std::optional<int> process_number = std::nullopt);

// How trace_finish chooses the exit status.
enum class TraceStop {
  ByLists,  // 1 when the error list holds an entry or an error code is set, else 0
  Fatal,    // always 1: the run ends on an error that is not in the lists
  RunError, // as Fatal, and the run's closing notice after the lists when they hold anything
};

// Ends the process. When `write_files`, writes the warning list and then the
// error list to the process's trace files with `mode` (each file falls back
// to standard output by itself). Releases the lists. Exit status: 0 only for
// a normal end (TraceStop::ByLists and no error recorded), else 1. On a
// normal end MPI is finalised when asked (or when it is running, so that no
// process leaves mpirun waiting); on an error end MPI is left to the stop
// hook, which aborts the other processes. Stops through stop_process; does
// not return.
[[noreturn]] void trace_finish(bool write_files = true, int mode = 1,
                               std::optional<int> process_number = std::nullopt,
                               bool finalise_mpi = false, TraceStop stop = TraceStop::ByLists);

// trace_finish for a fatal end (exit status 1 whatever the lists hold), as
// the command-line parser's errors need it.
[[noreturn]] void trace_finish_fatal(bool write_files = true, int mode = 1,
                                     std::optional<int> process_number = std::nullopt);

// Prints " ERROR fra ERMSG - kalt med kode = " and the code in 7 positions on
// standard output, sends message 4000 through the message system, returns.
void ERMSG(std::int32_t code);

// Prints the abort notice on standard output, pauses (PAUSE_LINES(1)) and
// returns.
void ABJOB();

}  // namespace vardolin
