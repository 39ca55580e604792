// Console decision from the file types of fds 0 and 1, and the pause.
#include "util/console/console_mode.hpp"

#include <sys/stat.h>

#include <optional>
#include <string>

#include "util/screen/console_sink.hpp"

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
  // Through the console sink, as every other console line: its writes keep
  // their order with buffered output, and its reads take standard input one
  // byte at a time. A buffered read here would swallow the answer lines that
  // follow the pause on a pipe or file, and the terminal-input layer (which
  // reads through the sink) would never see them.
  if (n >= 0) console_write(std::string(static_cast<std::size_t>(n) + 1, '\n'));
  if (console_decision().line_read_mode != 0) return;
  console_write(" >");
  // One line from standard input, its bytes dropped; the end of input or a
  // read error ends the wait at once.
  std::string line;
  int error_code = 0;
  (void)console_read_line(line, 0, error_code);
}

void reset_console_mode() { stored_decision().reset(); }

}  // namespace vardolin
