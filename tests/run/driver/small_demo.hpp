// A small demo data set for whole runs of the model program: the demo
// data set with four inflow years and three SDDP iterations, made by the
// data-set maker; runs of the model program in its folder with its answers,
// a run started without waiting for it, and the figures of the cost summary.
#pragma once

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "demo_record.hpp"
#include "run/program_run.hpp"
#include "support/temp_dir.hpp"

namespace vardolin::test {

// The demo description made small: four inflow years instead of twelve,
// a data period and a run of one year (weeks 1-52) instead of three, at
// most three iterations. Empty when the demo description cannot be read.
inline std::string liten_demospesifikasjon() {
  std::string s = read_file(VARDOLIN_TEST_DEMO_SPEC);
  const auto bytt = [&s](const std::string& fra, const std::string& til) {
    const std::size_t at = s.find(fra);
    if (at == std::string::npos) {
      s.clear();
      return;
    }
    s.replace(at, fra.size(), til);
  };
  bytt("years=12", "years=4");
  for (const auto& [fra, til] : {std::pair<std::string, std::string>{"period=3", "period=1"},
                                 {"start=1 end=156", "start=1 end=52"},
                                 {"STAITER=8 MINITER=3", "STAITER=3 MINITER=2"}})
    if (!s.empty()) bytt(fra, til);
  return s;
}

// Makes the small demo data set in `data` (the maker runs in `dir`); true
// when the maker ended with status 0. Its output goes to `out`.
inline bool lag_liten_demo(const std::filesystem::path& dir, const std::filesystem::path& data, std::string& out) {
  const std::string spec = liten_demospesifikasjon();
  if (spec.empty()) {
    out = "the demo description has no years=12, period=3, start=1 end=156 or STAITER=8 MINITER=3";
    return false;
  }
  const std::filesystem::path spec_path = dir / "small.spec";
  write_file(spec_path, spec);
  const int wstatus = kjor_i_mappe(dir, {VARDOLIN_TEST_MKDATA, spec_path.string(), data.string()}, "", out);
  return WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
}

// Runs the model program in `data` with "-nohead", the options `opsjoner`
// and the answers of `svar` (the data set's "answers.txt" when empty);
// returns the exit status (-1 after a signal), the output in `out`.
inline int kjor_modell(const std::filesystem::path& data, const std::vector<std::string>& opsjoner, std::string& out,
                       const std::string& svar = "") {
  std::vector<std::string> args{VARDOLIN_TEST_PROGRAM, "-nohead"};
  args.insert(args.end(), opsjoner.begin(), opsjoner.end());
  const int wstatus = kjor_i_mappe(data, args, svar.empty() ? (data / "answers.txt").string() : svar, out);
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

// A file's size and modification time, as a word of a cache key ("" when
// it cannot be read).
inline std::string filmerke(const std::filesystem::path& p) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(p, ec);
  if (ec) return "";
  const auto tid = std::filesystem::last_write_time(p, ec);
  if (ec) return "";
  return std::to_string(size) + "-" + std::to_string(tid.time_since_epoch().count());
}

// Copies folder `fra` into `til` (made here), each file with its
// modification time.
inline bool kopier_mappe(const std::filesystem::path& fra, const std::filesystem::path& til) {
  std::error_code ec;
  std::filesystem::copy(fra, til, std::filesystem::copy_options::recursive, ec);
  if (ec) return false;
  for (const auto& e : std::filesystem::recursive_directory_iterator(fra, ec)) {
    const auto tid = std::filesystem::last_write_time(e.path(), ec);
    if (!ec) std::filesystem::last_write_time(til / std::filesystem::relative(e.path(), fra), tid, ec);
  }
  return true;
}

// A run folder made once for every test that asks for it while the
// programs and what `beskrivelse` names stay as they are: `lag` makes the
// folder's data set and runs it in `ny` / "data" (its output into `logg`,
// false when it failed), in a folder beside the program's own named by
// `navn` and a key of the programs' sizes and times and `beskrivelse`
// (made under a name of its own and renamed into place, so that tests
// running at the same time never see half of it); the made folder is
// copied to `data`. `out`: the output of the run that made it, or what
// failed.
using Engangslaging = std::function<bool(const std::filesystem::path& ny, std::string& logg)>;
inline bool laget_en_gang(const std::string& navn, const std::string& beskrivelse, const Engangslaging& lag,
                          const std::filesystem::path& data, std::string& out) {
  namespace fs = std::filesystem;
  const std::string program = filmerke(VARDOLIN_TEST_PROGRAM), maker = filmerke(VARDOLIN_TEST_MKDATA);
  if (program.empty() || maker.empty()) {
    out = "a program cannot be read";
    return false;
  }
  const fs::path lager = fs::path(VARDOLIN_TEST_PROGRAM).parent_path().parent_path() / "test-cache";
  const std::string nokkel = std::to_string(std::hash<std::string>{}(program + "/" + maker + "/" + beskrivelse));
  const fs::path ferdig = lager / (navn + "-" + nokkel);
  std::error_code ec;
  if (!fs::exists(ferdig / "made", ec)) {
    const fs::path ny = lager / (navn + "-" + nokkel + ".part-" + std::to_string(::getpid()));
    fs::remove_all(ny, ec);
    fs::create_directories(ny, ec);
    std::string logg;
    if (!lag(ny, logg)) {
      out = logg;
      fs::remove_all(ny, ec);
      return false;
    }
    write_file(ny / "made", logg);
    // Another test may have put its copy in place first: that one stays.
    fs::rename(ny, ferdig, ec);
    if (ec) fs::remove_all(ny, ec);
  }
  out = read_file(ferdig / "made");
  if (!kopier_mappe(ferdig / "data", data)) {
    out = "the made run could not be copied from " + ferdig.string();
    return false;
  }
  return true;
}

// The small demo data set in `data`, run once with the data set's answers
// and "-nohead", or as `kjoring` runs it (`variant` names that run: one
// name, one way); made once and copied, as laget_en_gang does.
using Demokjoring = std::function<bool(const std::filesystem::path& data, std::string& out)>;
inline bool kjort_liten_demo(const std::filesystem::path& data, std::string& out, const std::string& variant = "",
                             const Demokjoring& kjoring = {}) {
  const std::string spec = liten_demospesifikasjon();
  if (spec.empty()) {
    out = "the demo description cannot be read";
    return false;
  }
  return laget_en_gang(
      "small-demo-run", spec + "/" + variant,
      [&](const std::filesystem::path& ny, std::string& logg) {
        return lag_liten_demo(ny, ny / "data", logg) &&
               (kjoring ? kjoring(ny / "data", logg) : kjor_modell(ny / "data", {}, logg) == 0);
      },
      data, out);
}

// Keeps what a failed case leaves for reading after the test run: when the
// running test has failed, copies each of `files` (those that exist) into a
// folder of its own in the build folder, test-failures/<suite>.<test>-<pid>-<n>,
// and says where on the test's output. Nothing when the test has not failed.
inline void keep_failed_output(const std::vector<std::filesystem::path>& files) {
  namespace fs = std::filesystem;
  if (!testing::Test::HasFailure()) return;
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "unknown";
  for (char& c : name)
    if (c == '/') c = '_';
  const fs::path root = fs::path(VARDOLIN_TEST_PROGRAM).parent_path().parent_path() / "test-failures";
  std::error_code ec;
  fs::create_directories(root, ec);
  fs::path folder;
  for (int n = 1; n < 1000; ++n) {
    folder = root / (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(n));
    if (fs::create_directory(folder, ec)) break;
    folder.clear();
  }
  if (folder.empty()) return;
  for (const fs::path& f : files)
    if (fs::is_regular_file(f, ec)) fs::copy_file(f, folder / f.filename(), ec);
  std::cout << "the failed case's output is kept in " << folder.string() << std::endl;
}

// How a started run gets its answers.
enum class Svar {
  Fil,     // the data set's answers file
  Ventes,  // a pipe the test holds open and never writes: the run waits at its first question
};

// A run of the model program started without waiting: in `data` with
// "-nohead" and the data set's answers (or waiting at its first question),
// its output in `output`. The destructor kills a run still going and waits
// for it.
class StartetKjoring {
 public:
  // `foran`: a launcher and its arguments before the program (mpirun);
  // `hogde`: the run uses head correction (no "-nohead").
  StartetKjoring(const std::filesystem::path& data, const std::filesystem::path& output, Svar svar = Svar::Fil,
                 const char* program = VARDOLIN_TEST_PROGRAM, std::vector<std::string> foran = {},
                 bool hogde = false)
      : output_(output) {
    set_sanitizer_environment();
    ::setenv("KWO_TEST", "1", 1);
    ::setenv("HDF5_USE_FILE_LOCKING", "FALSE", 1);
    ::unsetenv("TRAN");
    ::unsetenv("VARDOPTS");
    std::vector<std::string> args = std::move(foran);
    args.push_back(program);
    if (!hogde) args.push_back("-nohead");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string input = (data / "answers.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, data.c_str());
    int ror[2] = {-1, -1};
    if (svar == Svar::Ventes && ::pipe2(ror, O_CLOEXEC) == 0) {
      posix_spawn_file_actions_adddup2(&actions, ror[0], 0);
      skriveende_ = ror[1];
    } else {
      posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (ror[0] >= 0) ::close(ror[0]);
    EXPECT_EQ(spawned, 0);
    if (spawned != 0) pid_ = 0;
  }
  StartetKjoring(const StartetKjoring&) = delete;
  StartetKjoring& operator=(const StartetKjoring&) = delete;
  ~StartetKjoring() { drep(); }

  pid_t pid() const { return pid_; }

  // Waits until the output holds `tekst` (true) or the run has ended or
  // stands still (held at a commit step) without it (false); polls every
  // 5 ms.
  bool vent_pa(const std::string& tekst) {
    while (pid_ > 0) {
      if (read_file(output_).find(tekst) != std::string::npos) return true;
      int wstatus = 0;
      if (::waitpid(pid_, &wstatus, WNOHANG) == pid_) {
        pid_ = 0;
        return read_file(output_).find(tekst) != std::string::npos;
      }
      char state = 0;
      pid_t parent = 0;
      if (process_state(std::to_string(pid_), state, parent) && state == 'T')
        return read_file(output_).find(tekst) != std::string::npos;
      ::usleep(5000);
    }
    return false;
  }

  // Holds the run's own process still with SIGSTOP and waits (at most
  // `frist` seconds) until it is stopped; false when it ended first.
  bool hold(int frist = 120) {
    if (pid_ <= 0 || ::kill(pid_, SIGSTOP) != 0) return false;
    return vent_stoppet(pid_, frist);
  }

  // True when the run has ended (its process gone or waiting to be
  // reaped); it is then reaped, its wait status in `wstatus` when given.
  bool endt(int* wstatus_ut = nullptr) {
    if (pid_ <= 0) return true;
    int wstatus = 0;
    if (::waitpid(pid_, &wstatus, WNOHANG) != pid_) return false;
    if (wstatus_ut != nullptr) *wstatus_ut = wstatus;
    pid_ = 0;
    return true;
  }

  // Waits (at most `frist` seconds) until process `pid` is stopped; false
  // when it has ended or the time ran out.
  static bool vent_stoppet(pid_t pid, int frist) {
    for (long n = 0; n < frist * 1000L; ++n) {
      char state = 0;
      pid_t parent = 0;
      if (!process_state(std::to_string(pid), state, parent) || state == 'Z' || state == 'X') return false;
      if (state == 'T') return true;
      ::usleep(1000);
    }
    return false;
  }

  // Sends the signal to the run (and lets it go on when it is held) and
  // waits for its end: the wait status, or -1 when the run had ended
  // already.
  int stopp(int signal) {
    if (pid_ <= 0) return -1;
    (void)::kill(pid_, signal);
    // A held run goes on to take it.
    (void)::kill(pid_, SIGCONT);
    int wstatus = 0;
    (void)::waitpid(pid_, &wstatus, 0);
    pid_ = 0;
    return wstatus;
  }

  // Holds every process the run started itself (the processes of an
  // mpirun) still with SIGSTOP and waits (at most `frist` seconds) until
  // each is stopped; those processes, or none (every one let go again)
  // when one ended first or did not stop in time.
  std::vector<pid_t> hold_children(int frist = 120) {
    std::vector<pid_t> children;
    if (pid_ <= 0) return children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      char state = 0;
      pid_t parent = 0;
      if (process_state(name, state, parent) && parent == pid_) children.push_back(std::stoi(name));
    }
    holdte_ = children;
    bool alle = true;
    for (const pid_t child : children) alle = ::kill(child, SIGSTOP) == 0 && alle;
    for (const pid_t child : children) alle = alle && vent_stoppet(child, frist);
    if (alle) return children;
    // Those held go on again.
    for (const pid_t child : children) (void)::kill(child, SIGCONT);
    return {};
  }

  // Kills the run (SIGKILL) and the processes held of it, and waits for
  // it; nothing when it has ended.
  void drep() {
    if (skriveende_ >= 0) ::close(skriveende_);
    skriveende_ = -1;
    if (pid_ <= 0) return;
    // The processes it held must not outlive the launcher.
    for (const pid_t child : holdte_) (void)::kill(child, SIGKILL);
    (void)::kill(pid_, SIGKILL);
    int wstatus = 0;
    (void)::waitpid(pid_, &wstatus, 0);
    pid_ = 0;
  }

 private:
  // The state letter and the parent of process `pid` from /proc/<pid>/stat
  // ("pid (name) state parent ..."; the name may hold spaces and
  // parentheses); false when the process is gone.
  static bool process_state(const std::string& pid, char& state, pid_t& parent) {
    const std::string stat = read_file("/proc/" + pid + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream in(stat.substr(close + 1));
    return static_cast<bool>(in >> state >> parent);
  }

  std::filesystem::path output_;
  pid_t pid_ = 0;
  int skriveende_ = -1;  // the write end of the answer pipe the run waits on
  std::vector<pid_t> holdte_;  // the run's processes that hold_children held
};

// An environment variable set for the life of the record (a run started
// meanwhile inherits it), removed again at its end.
class Miljovariabel {
 public:
  Miljovariabel(const char* navn, const std::string& verdi) : navn_(navn) { ::setenv(navn, verdi.c_str(), 1); }
  Miljovariabel(const Miljovariabel&) = delete;
  Miljovariabel& operator=(const Miljovariabel&) = delete;
  ~Miljovariabel() { ::unsetenv(navn_); }

 private:
  const char* navn_;
};

// Expects every piece in `out`, each after the one before it (a test
// failure names the first piece missing or out of order).
inline void expect_in_order(const std::string& out, const std::vector<std::string>& pieces) {
  std::size_t at = 0;
  for (const std::string& piece : pieces) {
    const std::size_t found = out.find(piece, at);
    EXPECT_NE(found, std::string::npos) << "missing, or out of order: " << piece << "\n" << out;
    if (found != std::string::npos) at = found;
  }
}

// The value after "  <label>" and its colon in the cost summary of `out`
// ("  Framkost  :", "  Driftkost :"), or none.
inline std::optional<double> kostnad(const std::string& out, const std::string& label) {
  const std::string key = "\n  " + label + " ";
  const std::size_t at = out.find(key);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t colon = out.find_first_not_of(' ', at + key.size());
  if (colon == std::string::npos || out[colon] != ':') return std::nullopt;
  std::istringstream in(out.substr(colon + 1, 40));
  double v = 0.0;
  if (!(in >> v)) return std::nullopt;
  return v;
}

// The number of lines of `out` that hold `tekst`.
inline int linjer_med(const std::string& out, const std::string& tekst) {
  std::istringstream in(out);
  int n = 0;
  for (std::string line; std::getline(in, line);)
    if (line.find(tekst) != std::string::npos) ++n;
  return n;
}

// Runs `arbeid` in a child process with a mount namespace of its own (the
// mounts it makes stay there, never in the system's own name space): the
// child's exit status, 77 when such a namespace is not permitted here.
inline int i_eget_navnerom(const std::function<int()>& arbeid) {
  const pid_t barn = ::fork();
  if (barn < 0) return 1;
  if (barn == 0) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0) {
      if (::unshare(CLONE_NEWNS) != 0) ::_exit(77);
    } else {
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(77);
      std::ofstream("/proc/self/setgroups") << "deny";
      std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
      std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(77);
    ::_exit(arbeid());
  }
  int wstatus = 0;
  while (::waitpid(barn, &wstatus, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 1;
}

}  // namespace vardolin::test
