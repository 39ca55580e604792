// Scripted terminal sessions for the tests: the body runs in a child process
// whose standard input is a file, a pipe or a pseudo-terminal fed with the
// given bytes and whose standard output is captured.
#pragma once

#include <functional>
#include <string>

namespace vardolin::test {

// kNull: standard input is /dev/null, output a file; kNullTerminal: standard
// input is /dev/null, output a pseudo-terminal (the input bytes are unused).
enum class Input { kFile, kPipe, kTerminal, kNull, kNullTerminal };

struct Session {
  std::string output;  // everything the child wrote to standard output
  std::string result;  // what the body returned
  int exit_code = -1;  // the child's exit status (-1 when killed)
};

// True when a pseudo-terminal can be opened here; otherwise false with the
// reason in `reason` (when given). Checked once per test program.
bool terminal_available(std::string* reason = nullptr);

// Skips the calling test, with the reason, where no pseudo-terminal exists.
#define VARDOLIN_SKIP_WITHOUT_TERMINAL()                                        \
  do {                                                                          \
    std::string vardolin_no_terminal_reason;                                    \
    if (!::vardolin::test::terminal_available(&vardolin_no_terminal_reason))   \
      GTEST_SKIP() << vardolin_no_terminal_reason;                              \
  } while (false)

// Runs `body` in a fresh child with a reset terminal-input state and the
// given input. With kTerminal standard input and output are the slave side of
// a pseudo-terminal (echo switched off); `input` is typed into it. The child
// is killed after `timeout_seconds`, so a hang fails the test.
Session run_session(Input kind, const std::string& input, const std::function<std::string()>& body,
                    int timeout_seconds = 20);

}  // namespace vardolin::test
