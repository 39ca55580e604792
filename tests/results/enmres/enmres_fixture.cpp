// Shared set-up of the aggregate-result tests.
#include "enmres_fixture.hpp"

#include "h5/read/h5_read_layer.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "results/enmres/enmres_state.hpp"
#include "util/currency/currency.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Resets the shared module state around each test, builds load-period definitions and runs python3
// as a child process. One private runner serves both the h5py probe and the script runner, so they
// share the same pipes and the same exit-code rule. The resets touch process-wide state, which is
// why a test can rely on starting from empty layers.
extern char** environ;

namespace vardolin::test {

void EnmresTest::reset_all() {
  reset_h5_write_layer();
  reset_h5_read_layer();
  reset_resfile_state();
  reset_enmres_module();
  reset_currency();
}

Prisavsnitt make_definition(const std::vector<std::int32_t>& hours, const std::vector<std::int32_t>& seq_hours,
                            const std::vector<std::int32_t>& map) {
  // The vectors are 0-based while the definition's arrays are 1-based, hence the p - 1 and u - 1.
  // `map` needs one entry for each entry of `seq_hours`, since it is read without a length check.
  Prisavsnitt d;
  d.NPENM = static_cast<std::int32_t>(hours.size());
  d.NPENM_U = static_cast<std::int32_t>(seq_hours.size());
  d.NTIMEN.allocate_extents({d.NPENM});
  d.NTIMEN_U.allocate_extents({d.NPENM_U});
  d.KryssTilLAkkAvsn.allocate_extents({d.NPENM_U});
  d.NAVN.allocate_extents({d.NPENM}, 20);
  d.NAVN_U.allocate_extents({d.NPENM_U}, 24);
  for (std::int32_t p = 1; p <= d.NPENM; ++p) d.NTIMEN(p) = hours[static_cast<std::size_t>(p - 1)];
  for (std::int32_t u = 1; u <= d.NPENM_U; ++u) {
    d.NTIMEN_U(u) = seq_hours[static_cast<std::size_t>(u - 1)];
    d.KryssTilLAkkAvsn(u) = map[static_cast<std::size_t>(u - 1)];
  }
  d.TIMDOGN.allocate_extents({24, 7});
  d.TIMDOGN_U.allocate_extents({24, 7});
  int hour = 0;
  for (std::int32_t u = 1; u <= d.NPENM_U; ++u) {
    // `hour` runs on across the periods and is 0-based. In the fixture, period 3 starts at hour
    // 40, which lands in row 40 % 24 + 1 = 17 of day 40 / 24 + 1 = 2. The second condition keeps
    // hours beyond the week out of the tables.
    for (int k = 0; k < d.NTIMEN_U(u) && hour < kHoursPerWeek; ++k, ++hour) {
      d.TIMDOGN_U(hour % 24 + 1, hour / 24 + 1) = u;
      d.TIMDOGN(hour % 24 + 1, hour / 24 + 1) = d.KryssTilLAkkAvsn(u);
      d.TIMUKE[static_cast<std::size_t>(hour)] = d.KryssTilLAkkAvsn(u);
    }
  }
  return d;
}

Prisavsnitt fixture_definition() { return make_definition({40, 40, 88}, {20, 20, 40, 22, 66}, {1, 1, 2, 3, 3}); }

namespace {

// Runs the argument vector, collecting standard output and error output.
std::string run(std::vector<std::string> words, int& exit_code) {
  // The pointers refer into `words`, which is taken by value, so the strings are writable and
  // outlive the spawn. The list must end in a null pointer.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int out[2];
  int err[2];
  exit_code = -1;
  if (pipe(out) != 0) return {};
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return {};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, words[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write ends, or the reads below would never see end of file.
  close(out[1]);
  close(err[1]);
  std::string text;
  std::string errors;
  if (rc == 0) {
    // The outputs are small; error output is read after standard output.
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    while ((n = read(err[0], buffer, sizeof buffer)) > 0) errors.append(buffer, static_cast<std::size_t>(n));
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // A child ended by a signal has no exit status and counts as -1.
    exit_code = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  }
  close(out[0]);
  close(err[0]);
  if (exit_code != 0) text += "--stderr--\n" + errors;
  return text;
}

}  // namespace

bool python_has_h5py() {
  int code = -1;
  run({"/usr/bin/python3", "-c", "import h5py"}, code);
  return code == 0;
}

std::string run_python(const std::string& script, const std::vector<std::string>& args) {
  std::vector<std::string> words{"/usr/bin/python3", "-c", script};
  words.insert(words.end(), args.begin(), args.end());
  int code = -1;
  return run(words, code);
}

}  // namespace vardolin::test
