// Progress reports of a job to the cluster's job scheduler.
//
// The report is a no-op unless a platform layer names the scheduler's
// command (set_hpc_job_command): this machine has no such scheduler, and a
// program of a common name looked up in PATH must not be started on a
// guess. With a command set, it is run directly (posix_spawnp with an
// argument vector, never through a shell): <command...> "modify" <job id>
// "/progress:<p>". The job id comes from CCP_JOBID, the variable the
// scheduler gives its tasks, and is passed as one argument exactly as it
// stands. Without a job id (not a scheduler task) nothing is run.
#pragma once

#include <string>
#include <vector>

namespace vardolin {

// Reports `percentage` (limited to 0..100) as the job's progress and waits
// for the command. Failures of the command (missing scheduler included) are
// ignored, as the report is only a courtesy to the scheduler.
void hpc_job_progress(int percentage);

// The argument vector hpc_job_progress would run for `percentage` with the
// current settings; empty when no job id is set.
std::vector<std::string> hpc_job_progress_command(int percentage);

// The scheduler's command and any leading arguments (looked up in PATH).
// An empty vector, the default, switches the reports off.
void set_hpc_job_command(std::vector<std::string> command);
// Back to the default: no command, no reports.
void reset_hpc_job_command();

}  // namespace vardolin
