// Scripted terminal sessions in a child process.
#include "session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "support/temp_dir.hpp"
#include "util/console/console_mode.hpp"
#include "util/screen/console_settings.hpp"
#include "util/terminal/flex_state.hpp"

namespace vardolin::test {
namespace {

// Loops because write may take only part of the bytes. An error ends it silently, for instance
// when the child has exited without reading all its answers.
void write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Runs in the forked child. The resets drop dialogue state inherited from the test process. The
// body's string travels through a file of its own because standard output is itself under test; an
// exception gives exit code 3 and its text as the result.
[[noreturn]] void run_child(const std::function<std::string()>& body, const std::string& result_path) {
  reset_flex_state();
  reset_console_settings();
  reset_console_mode();
  std::string result;
  int code = 0;
  try {
    result = body();
  } catch (const std::exception& e) {
    result = std::string("exception: ") + e.what();
    code = 3;
  }
  std::FILE* f = std::fopen(result_path.c_str(), "wb");
  if (f != nullptr) {
    std::fwrite(result.data(), 1, result.size(), f);
    std::fclose(f);
  }
  // _exit does not flush stdio, so without this the body's buffered output would be lost.
  std::fflush(nullptr);
  ::_exit(code);
}

// Returns the child's exit code, or -1 after a timeout or death by a signal. With drain_fd >= 0,
// out must not be null.
int wait_child(pid_t pid, int timeout_seconds, int drain_fd, std::string* out) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  int status = 0;
  for (;;) {
    if (drain_fd >= 0) {
      pollfd p{drain_fd, POLLIN, 0};
      // Reading while waiting keeps a child with much output from blocking on a full terminal
      // buffer and never exiting. The 20 ms limit also paces the loop.
      if (::poll(&p, 1, 20) > 0) {
        char buf[4096];
        const ssize_t n = ::read(drain_fd, buf, sizeof buf);
        if (n > 0) out->append(buf, static_cast<std::size_t>(n));
      }
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
  }
  // Output written just before the exit may still be waiting in the terminal; read until it is
  // quiet for 50 ms or closed.
  if (drain_fd >= 0) {
    for (;;) {
      pollfd p{drain_fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) break;
      char buf[4096];
      const ssize_t n = ::read(drain_fd, buf, sizeof buf);
      if (n <= 0) break;
      out->append(buf, static_cast<std::size_t>(n));
    }
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool terminal_available(std::string* reason) {
  // Probed once per process; an empty string means a terminal could be opened.
  static const std::string why = [] {
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
      return std::string("no pseudo-terminal can be opened (") + std::strerror(errno) + ")";
    ::close(slave);
    ::close(master);
    return std::string();
  }();
  if (reason != nullptr) *reason = why;
  return why.empty();
}

// The body runs in a child process, so changes to captured variables never reach the caller; only
// the returned string does. Relative file names in the body land in the session's temporary
// directory.
Session run_session(Input kind, const std::string& input, const std::function<std::string()>& body,
                    int timeout_seconds) {
  TempDir dir;
  const std::string in_path = dir.file("stdin.txt");
  const std::string out_path = dir.file("stdout.txt");
  const std::string result_path = dir.file("result.txt");
  Session s;
  // Text still buffered here would be copied by the fork and written a second time by the child.
  std::fflush(nullptr);
  if (kind == Input::kTerminal || kind == Input::kNullTerminal) {
    int master = -1;
    termios tio{};
    cfmakeraw(&tio);
    tio.c_iflag = ICRNL;
    // No output translation: "\n" arrives as "\n", not "\r\n", so expected texts match in both
    // branches.
    tio.c_oflag = 0;
    tio.c_lflag = ICANON | ISIG;  // canonical lines, no echo
    tio.c_cflag = CS8 | CREAD;
    // In canonical mode byte 4 on an empty line makes a read return 0: "12\n\x04\x04" gives one
    // line, then two ends of input.
    tio.c_cc[VEOF] = 4;
    tio.c_cc[VINTR] = 3;
    tio.c_cc[VMIN] = 1;
    const pid_t pid = ::forkpty(&master, nullptr, &tio, nullptr);
    if (pid < 0) {
      // No pseudo-terminal here (a minimal root without /dev/pts): no
      // child to wait for; the caller skips (see terminal_available).
      s.output = std::string("forkpty failed: ") + std::strerror(errno);
      return s;
    }
    if (pid == 0) {
      const std::string cwd = dir.path().string();
      // Exit code 4 marks a failed set-up, apart from the 3 of a throwing body.
      if (::chdir(cwd.c_str()) != 0) ::_exit(4);
      // Only standard input is replaced; output still goes to the terminal.
      if (kind == Input::kNullTerminal) {
        const int null_fd = ::open("/dev/null", O_RDONLY);
        if (null_fd < 0 || ::dup2(null_fd, 0) < 0) ::_exit(4);
      }
      run_child(body, result_path);
    }
    if (kind == Input::kTerminal) write_all(master, input);
    s.exit_code = wait_child(pid, timeout_seconds, master, &s.output);
    ::close(master);
  } else {
    int pipe_fds[2] = {-1, -1};
    if (kind == Input::kFile) {
      write_file(in_path, input);
    } else if (kind == Input::kPipe && ::pipe(pipe_fds) != 0) {
      return s;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The child must close its copy of the pipe's write end, or it would never see the end of
      // input.
      int in = -1;
      if (kind == Input::kFile) {
        in = ::open(in_path.c_str(), O_RDONLY);
      } else if (kind == Input::kNull) {
        in = ::open("/dev/null", O_RDONLY);
      } else {
        ::close(pipe_fds[1]);
        in = pipe_fds[0];
      }
      const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(in, 0);
      ::dup2(out, 1);
      const std::string cwd = dir.path().string();
      if (::chdir(cwd.c_str()) != 0) ::_exit(4);
      run_child(body, result_path);
    }
    if (kind == Input::kPipe) {
      ::close(pipe_fds[0]);
      // A child that exits early would otherwise kill the test process through SIGPIPE; now the
      // write fails and write_all stops.
      signal(SIGPIPE, SIG_IGN);
      write_all(pipe_fds[1], input);
      ::close(pipe_fds[1]);
    }
    s.exit_code = wait_child(pid, timeout_seconds, -1, nullptr);
    s.output = read_file(out_path);
  }
  // Written only if the child got to the end of the body, so not after a timeout within it or exit
  // code 4.
  s.result = read_file(result_path);
  return s;
}

}  // namespace vardolin::test
