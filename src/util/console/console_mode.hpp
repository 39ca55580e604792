// Console decision (interactive console or batch) and the pause that waits
// for RETURN only when someone can press it.
//
// The decision is taken once, from the file types of standard input (fd 0)
// and standard output (fd 1), and kept for the rest of the process:
//
//   standard input     standard output       line-read mode  batch
//   pipe               any                   0               0
//   unknown            character device      0               0
//   unknown            not a character dev.  0               1
//   disk or char. dev. unknown               0               1
//   character device   character device      0               0
//   disk or char. dev. disk or pipe          1               1
//   disk               character device      1               0
//
// On Linux a terminal and /dev/null are character devices, a pipe or socket
// is a pipe, a regular file is a disk file, anything else (or a closed
// descriptor) is unknown. Standard input and output are always units 5 and 6.
#pragma once

namespace vardolin {

// File type of a standard handle, numbered as the decision table counts them.
enum class StdFileType : int {
  Unknown = 0,
  Disk = 1,
  CharacterDevice = 2,
  Pipe = 3,
};

// The stored console decision.
struct ConsoleDecision {
  int line_read_mode = 0;  // 1: answers are read as whole lines
  int input_unit = 5;
  int output_unit = 6;
  int batch = 0;           // 1: nobody sits at the console
};

// The file type of an open descriptor (Unknown when it is closed or is
// something else than a terminal/device, pipe, socket or regular file).
StdFileType std_file_type(int fd);

// The decision table above for the two types. Pure; never fails.
ConsoleDecision decide_console(StdFileType input, StdFileType output);

// The process's console decision: taken on the first call from fds 0 and 1,
// then returned unchanged even when the descriptors change later.
const ConsoleDecision& console_decision();

// Same decision through output arguments (line-read mode, input unit,
// output unit, batch flag).
void CONSOLE_MODE(int& line_read_mode, int& input_unit, int& output_unit, int& batch);

// Writes n + 1 empty lines to standard output. Outside line-read mode it
// then writes " >" (no line end) and reads one line from standard input. At
// the end of standard input (or on a read error) it returns at once, so it
// never waits without end and never spins. Both go through the console sink
// (util/screen/console_sink.hpp), which reads one byte at a time: nothing
// after the line is taken from standard input, so answers that follow stay
// for the terminal-input layer. Never fails.
void PAUSE_LINES(int n);

// Tests: forget the decision so that the next call takes it anew.
void reset_console_mode();

}  // namespace vardolin
