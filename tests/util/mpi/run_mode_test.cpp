// Run mode after the MPI start, job progress reports and the list helpers.
#include "util/mpi/run_mode.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/temp_dir.hpp"
#include "util/mpi/job_progress.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

using test::ScopedEnv;
using test::TempDir;

TEST(KwoMpiRunMode, StatusTable) {
  struct Case {
    int status;
    int processes;
    int want_status;
    std::int32_t want_parallel;
    bool error;
  };
  const Case cases[] = {
      {kMpiNoMpi, 4, 0, 0, false}, {0, 1, 0, 0, false}, {0, 2, 0, -1, false}, {17, 4, 17, 0, true},
  };
  for (const Case& c : cases) {
    reset_mpi_prosess();
    trace_init();
    MPIProsess.AntProsesser = c.processes;
    int status = c.status;
    kwo_mpi_run_mode(status, 0);
    EXPECT_EQ(status, c.want_status) << c.status;
    EXPECT_EQ(MPIProsess.Parallell, c.want_parallel) << c.status;
    EXPECT_EQ(trace_has_error(), c.error) << c.status;
    if (c.error) {
      EXPECT_EQ(trace_errors().code(1), 100);
      EXPECT_EQ(trace_errors().text(1), "kwo_mpi: cannot determine run mode (mpi/no mpi)");
    }
  }
  trace_init();
  reset_mpi_prosess();
}

TEST(FlytteMatrise, OneProcessReturnsAtOnce) {
  std::vector<double> m{1, 2, 3};
  const std::int32_t bounds[] = {1, 4};
  EXPECT_EQ(flytte_matrise(0, 1, m, 1, bounds), kFlytteOk);
  EXPECT_EQ(m, (std::vector<double>{1, 2, 3}));
}

TEST(FlytteMatrise, BadBoundsAreRefusedBeforeAnythingMoves) {
  std::vector<double> m(10, 0.0);
  struct Case {
    std::vector<std::int32_t> bounds;
  };
  const Case cases[] = {
      {{1, 3}},           // too few entries for 2 processes
      {{0, 3, 5}},        // below column 1
      {{1, 4, 3}},        // descending
      {{1, 3, 7}},        // 6 columns of 2 rows do not fit in 10 values
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(flytte_matrise(0, 2, m, 2, c.bounds), kFlytteBadArguments);
    testing::internal::GetCapturedStdout();
  }
}

TEST(HpcJobProgress, CommandAndClamping) {
  ScopedEnv id("CCP_JOBID", "42");
  set_hpc_job_command({"job"});
  const std::pair<int, const char*> cases[] = {{250, "/progress:100"}, {-5, "/progress:0"}, {7, "/progress:7"}};
  for (const auto& [value, last] : cases) {
    EXPECT_EQ(hpc_job_progress_command(value), (std::vector<std::string>{"job", "modify", "42", last}));
  }
  reset_hpc_job_command();
}

// Without a command named by a platform layer the report runs nothing, even
// inside a scheduler task.
TEST(HpcJobProgress, NoCommandByDefault) {
  ScopedEnv id("CCP_JOBID", "42");
  reset_hpc_job_command();
  EXPECT_TRUE(hpc_job_progress_command(50).empty());
}

TEST(HpcJobProgress, SkippedWithoutAJobId) {
  set_hpc_job_command({"job"});
  for (const char* value : {static_cast<const char*>(nullptr), "", "  "}) {
    ScopedEnv id("CCP_JOBID", value);
    EXPECT_TRUE(hpc_job_progress_command(50).empty());
  }
  reset_hpc_job_command();
}

// The job id reaches the command as one argument, never through a shell.
TEST(HpcJobProgress, RunsTheCommandWithAnArgumentVector) {
  TempDir dir(true);
  ScopedEnv id("CCP_JOBID", "7; touch injected");
  // printf writes each argument on a line of the captured standard output.
  set_hpc_job_command({"printf", "%s\\n"});
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  hpc_job_progress(33);
  const std::string out = testing::internal::GetCapturedStdout();
  reset_hpc_job_command();
  EXPECT_EQ(out, "modify\n7; touch injected\n/progress:33\n");
  EXPECT_FALSE(std::filesystem::exists("injected"));
}

// A command that cannot be started is passed over without a trace: nothing
// on standard output or standard error, no error or warning in the trace
// lists, no child left behind, and the next report with a command that
// exists runs as usual.
TEST(HpcJobProgress, MissingCommandIsIgnored) {
  TempDir dir(true);
  trace_init();
  ScopedEnv id("CCP_JOBID", "1");
  set_hpc_job_command({"/nonexistent/job-command"});
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  hpc_job_progress(10);
  std::fflush(stdout);
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  EXPECT_EQ(trace_errors().count(), 0);
  EXPECT_EQ(trace_warnings().count(), 0);
  int wstatus = 0;
  errno = 0;
  EXPECT_EQ(waitpid(-1, &wstatus, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);

  set_hpc_job_command({"printf", "%s\\n"});
  testing::internal::CaptureStdout();
  hpc_job_progress(20);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "modify\n1\n/progress:20\n");
  reset_hpc_job_command();
}

TEST(ListHelpers, CountersAndSearches) {
  std::int32_t counter = 4;
  EXPECT_EQ(list_count_up(counter), 5);
  EXPECT_EQ(list_count_up(counter, 3), 8);
  EXPECT_EQ(list_count_down(counter), 7);
  const std::vector<std::string> names{"ALFA", "BETA  ", "beta", "BETA"};
  EXPECT_EQ(list_find_name(names, "BETA"), 2);
  EXPECT_EQ(list_find_name(names, "GAMMA"), -1);
  EXPECT_EQ(list_find_name({}, "A"), -1);
  std::vector<std::int32_t> list{3, 0, 0};
  int status = 5;
  list_put_int(list, 9, status);
  EXPECT_EQ(list, (std::vector<std::int32_t>{3, 9, 0}));
  EXPECT_EQ(status, 5);
  EXPECT_EQ(list_find_int(list, 9), 2);
  EXPECT_EQ(list_find_int(list, 4), -1);
  list_put_int(list, 1, status);
  list_put_int(list, 2, status);
  EXPECT_EQ(status, -1);
}

}  // namespace
}  // namespace vardolin
