// Console decision from the file types of fds 0 and 1, and the pause.
#include "util/console/console_mode.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <optional>

namespace vardolin {
namespace {

// The one console decision of the process (owner: this file).
std::optional<ConsoleDecision>& stored_decision() {
  static std::optional<ConsoleDecision> decision;
  return decision;
}

}  // namespace

StdFileType std_file_type(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return StdFileType::Unknown;
  if (S_ISCHR(st.st_mode)) return StdFileType::CharacterDevice;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return StdFileType::Pipe;
  if (S_ISREG(st.st_mode)) return StdFileType::Disk;
  return StdFileType::Unknown;
}

ConsoleDecision decide_console(StdFileType input, StdFileType output) {
  ConsoleDecision d;
  if (input == StdFileType::Pipe) {
    // A piped standard input counts as a console: output is treated as a
    // character device whatever it is.
    return d;
  }
  if (input == StdFileType::Unknown) {
    d.batch = output == StdFileType::CharacterDevice ? 0 : 1;
    return d;
  }
  // Standard input is a disk file or a character device.
  if (output == StdFileType::Unknown) {
    d.batch = 1;
    return d;
  }
  const bool in_char = input == StdFileType::CharacterDevice;
  const bool out_char = output == StdFileType::CharacterDevice;
  d.batch = out_char ? 0 : 1;
  d.line_read_mode = (in_char && out_char) ? 0 : 1;
  return d;
}

const ConsoleDecision& console_decision() {
  auto& stored = stored_decision();
  if (!stored) stored = decide_console(std_file_type(0), std_file_type(1));
  return *stored;
}

void CONSOLE_MODE(int& line_read_mode, int& input_unit, int& output_unit, int& batch) {
  const ConsoleDecision& d = console_decision();
  line_read_mode = d.line_read_mode;
  input_unit = d.input_unit;
  output_unit = d.output_unit;
  batch = d.batch;
}

void PAUSE_LINES(int n) {
  for (int i = 0; i <= n; ++i) std::fputc('\n', stdout);
  if (console_decision().line_read_mode != 0) {
    std::fflush(stdout);
    return;
  }
  std::fputs(" >", stdout);
  std::fflush(stdout);
  // One line from standard input; the end of input or a read error ends the
  // wait at once.
  for (;;) {
    const int c = std::fgetc(stdin);
    if (c == EOF || c == '\n') break;
  }
}

void reset_console_mode() { stored_decision().reset(); }

}  // namespace vardolin
