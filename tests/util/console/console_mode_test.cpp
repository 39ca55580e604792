// Console decision from the file types of standard input and output, and the
// pause, checked on real descriptors in child processes.
#include "util/console/console_mode.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/temp_dir.hpp"

namespace vardolin {
namespace {

using T = StdFileType;

struct TableRow {
  T input;
  T output;
  int line_read_mode;
  int batch;
};

TEST(ConsoleMode, DecisionTableForEveryPairOfTypes) {
  const TableRow rows[] = {
      // A piped standard input is a console whatever the output is.
      {T::Pipe, T::Unknown, 0, 0},
      {T::Pipe, T::Disk, 0, 0},
      {T::Pipe, T::CharacterDevice, 0, 0},
      {T::Pipe, T::Pipe, 0, 0},
      // Unknown input: batch unless the output is a character device.
      {T::Unknown, T::CharacterDevice, 0, 0},
      {T::Unknown, T::Unknown, 0, 1},
      {T::Unknown, T::Disk, 0, 1},
      {T::Unknown, T::Pipe, 0, 1},
      // Known input, unknown output.
      {T::Disk, T::Unknown, 0, 1},
      {T::CharacterDevice, T::Unknown, 0, 1},
      // Terminal on both sides.
      {T::CharacterDevice, T::CharacterDevice, 0, 0},
      // Output redirected: line-read mode and batch.
      {T::Disk, T::Disk, 1, 1},
      {T::Disk, T::Pipe, 1, 1},
      {T::CharacterDevice, T::Disk, 1, 1},
      {T::CharacterDevice, T::Pipe, 1, 1},
      // Input from a file onto the console.
      {T::Disk, T::CharacterDevice, 1, 0},
  };
  for (const TableRow& r : rows) {
    const ConsoleDecision d = decide_console(r.input, r.output);
    EXPECT_EQ(d.line_read_mode, r.line_read_mode) << static_cast<int>(r.input) << "/" << static_cast<int>(r.output);
    EXPECT_EQ(d.batch, r.batch) << static_cast<int>(r.input) << "/" << static_cast<int>(r.output);
    EXPECT_EQ(d.input_unit, 5);
    EXPECT_EQ(d.output_unit, 6);
  }
}

TEST(ConsoleMode, FileTypesOfDescriptors) {
  test::TempDir dir;
  const std::string file = dir.file("plain.txt");
  test::write_file(file, "x");
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  int sockets[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  const int regular = ::open(file.c_str(), O_RDONLY);
  const int null_dev = ::open("/dev/null", O_RDWR);
  const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(regular, 0);
  ASSERT_GE(null_dev, 0);
  ASSERT_GE(folder, 0);

  EXPECT_EQ(std_file_type(pipe_fds[0]), T::Pipe);
  EXPECT_EQ(std_file_type(pipe_fds[1]), T::Pipe);
  EXPECT_EQ(std_file_type(sockets[0]), T::Pipe);
  EXPECT_EQ(std_file_type(regular), T::Disk);
  EXPECT_EQ(std_file_type(null_dev), T::CharacterDevice);  // as NUL on a console system
  EXPECT_EQ(std_file_type(folder), T::Unknown);
  const int closed = folder;
  ::close(folder);
  EXPECT_EQ(std_file_type(closed), T::Unknown);

  for (int fd : {pipe_fds[0], pipe_fds[1], sockets[0], sockets[1], regular, null_dev}) ::close(fd);
}

// What a child puts on fd 0 or fd 1 before it asks for the decision.
enum class Std { Pipe, File, DevNull, Closed };

void attach(int target, Std kind, const std::string& file) {
  switch (kind) {
    case Std::Pipe: {
      int p[2];
      if (::pipe(p) != 0) ::_exit(90);
      const int keep = target == 0 ? p[0] : p[1];
      const int other = target == 0 ? p[1] : p[0];
      ::dup2(keep, target);
      // Keep the other end open for an output pipe, so writes do not fail.
      if (target == 0) ::close(other);
      break;
    }
    case Std::File: {
      const int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0644);
      if (fd < 0) ::_exit(91);
      ::dup2(fd, target);
      ::close(fd);
      break;
    }
    case Std::DevNull: {
      const int fd = ::open("/dev/null", O_RDWR);
      ::dup2(fd, target);
      ::close(fd);
      break;
    }
    case Std::Closed: ::close(target); break;
  }
}

// In the child: attach the descriptors, take the decision, and report it as
// the exit code 10 * line-read mode + batch.
[[noreturn]] void decide_in_child(Std in, Std out, const std::string& in_file, const std::string& out_file) {
  attach(0, in, in_file);
  attach(1, out, out_file);
  reset_console_mode();
  int line_read = -1, in_unit = 0, out_unit = 0, batch = -1;
  CONSOLE_MODE(line_read, in_unit, out_unit, batch);
  if (in_unit != 5 || out_unit != 6) ::_exit(92);
  ::_exit(10 * line_read + batch);
}

TEST(ConsoleMode, DecisionFromTheRealStandardHandles) {
  test::TempDir dir;
  const std::string in_file = dir.file("answers.txt");
  const std::string out_file = dir.file("out.txt");
  test::write_file(in_file, "1\n");
  struct Row {
    Std in;
    Std out;
    int expected;  // 10 * line-read mode + batch
  };
  const Row rows[] = {
      {Std::Pipe, Std::File, 0},       // piped input overrides the redirected output
      {Std::Pipe, Std::DevNull, 0},
      {Std::DevNull, Std::File, 11},   // keyboard-like input, output to a file
      {Std::File, Std::DevNull, 10},   // answers from a file onto a character device
      {Std::File, Std::File, 11},
      {Std::File, Std::Pipe, 11},      // e.g. output piped into a pager
      {Std::DevNull, Std::DevNull, 0},
      {Std::Closed, Std::DevNull, 0},
      {Std::Closed, Std::File, 1},
      {Std::File, Std::Closed, 1},
  };
  for (const Row& r : rows) {
    EXPECT_EXIT(decide_in_child(r.in, r.out, in_file, out_file), ::testing::ExitedWithCode(r.expected), "")
        << static_cast<int>(r.in) << "/" << static_cast<int>(r.out);
  }
}

TEST(ConsoleMode, TheDecisionIsKeptWhenTheHandlesChange) {
  test::TempDir dir;
  const std::string file = dir.file("out.txt");
  auto child = [&] {
    attach(0, Std::File, file);
    attach(1, Std::File, file);
    reset_console_mode();
    const ConsoleDecision first = console_decision();
    attach(0, Std::Pipe, file);
    attach(1, Std::DevNull, file);
    int line_read = -1, in_unit = 0, out_unit = 0, batch = -1;
    CONSOLE_MODE(line_read, in_unit, out_unit, batch);
    ::_exit(line_read == first.line_read_mode && batch == first.batch && batch == 1 ? 0 : 1);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

// Runs PAUSE_LINES(n) `calls` times in a child whose standard input carries
// `input` (through a pipe or a file) and whose standard output is a file;
// afterwards the child copies what is left of its input into `rest`: with
// `raw_rest` straight from descriptor 0, as the terminal-input layer reads
// its answers (through the console sink), else through the C stream.
[[noreturn]] void pause_in_child(bool piped_input, const std::string& input, int n, int calls,
                                 const std::string& out_file, const std::string& rest_file,
                                 const std::string& in_file, bool raw_rest = false) {
  if (piped_input) {
    int p[2];
    if (::pipe(p) != 0) ::_exit(90);
    if (::write(p[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) ::_exit(91);
    ::close(p[1]);  // the end of input follows the given bytes
    ::dup2(p[0], 0);
    ::close(p[0]);
  } else {
    test::write_file(in_file, input);
    attach(0, Std::File, in_file);
  }
  attach(1, Std::File, out_file);
  reset_console_mode();
  for (int i = 0; i < calls; ++i) PAUSE_LINES(n);
  std::string rest;
  if (raw_rest) {
    char c = 0;
    while (::read(0, &c, 1) == 1) rest += c;
  } else {
    for (int c = std::fgetc(stdin); c != EOF; c = std::fgetc(stdin)) rest += static_cast<char>(c);
  }
  test::write_file(rest_file, rest);
  std::fflush(stdout);
  ::_exit(0);
}

TEST(ConsolePause, WaitsForOneLineOnAConsoleAndNeverAtTheEndOfInput) {
  struct Row {
    const char* what;
    bool piped;
    std::string input;
    int n;
    int calls;
    std::string output;
    std::string rest;
  };
  const Row rows[] = {
      {"piped input: reads one line", true, "first\nsecond\n", 2, 1, "\n\n\n >", "second\n"},
      {"two pauses read two lines", true, "a\nb\nc", 0, 2, "\n >\n >", "c"},
      {"end of input does not hang", true, "", 1, 3, "\n\n >\n\n >\n\n >", ""},
      {"last line without line end", true, "x", 0, 2, "\n >\n >", ""},
      {"line-read mode does not read", false, "keep\n", 1, 2, "\n\n\n\n", "keep\n"},
      {"negative count writes no lines", false, "keep\n", -1, 1, "", "keep\n"},
  };
  for (const Row& r : rows) {
    test::TempDir dir;
    const std::string out = dir.file("out.txt");
    const std::string rest = dir.file("rest.txt");
    EXPECT_EXIT(pause_in_child(r.piped, r.input, r.n, r.calls, out, rest, dir.file("in.txt")),
                ::testing::ExitedWithCode(0), "")
        << r.what;
    EXPECT_EQ(test::read_file(out), r.output) << r.what;
    EXPECT_EQ(test::read_file(rest), r.rest) << r.what;
  }
}

// The answers after a pause stay on standard input for the terminal-input
// layer, which reads descriptor 0 itself: the pause takes its one line and
// not a byte more.
TEST(ConsolePause, LeavesTheFollowingAnswersOnStandardInput) {
  struct Row {
    const char* what;
    bool piped;
    std::string input;
    int calls;
    std::string rest;
  };
  const Row rows[] = {
      {"piped answers", true, "\n1\n2\nEXIT\n", 1, "1\n2\nEXIT\n"},
      {"two pauses", true, "\n\nJA\n", 2, "JA\n"},
      {"answers from a file: line-read mode reads nothing", false, "1\n2\n", 1, "1\n2\n"},
  };
  for (const Row& r : rows) {
    test::TempDir dir;
    const std::string out = dir.file("out.txt");
    const std::string rest = dir.file("rest.txt");
    EXPECT_EXIT(pause_in_child(r.piped, r.input, 0, r.calls, out, rest, dir.file("in.txt"), true),
                ::testing::ExitedWithCode(0), "")
        << r.what;
    EXPECT_EQ(test::read_file(rest), r.rest) << r.what;
  }
}

}  // namespace
}  // namespace vardolin
