// Thin layer over the MPI library: start, identity, wall clock, abort and
// finalisation, safe to call whether or not MPI is running.
//
// A process that no MPI launcher started (a one-process run without
// mpirun) does not start MPI: it runs as one process without MPI, and every
// call here answers for a world of one (rank 0, size 1, a barrier that
// returns at once, a steady wall clock). A process started by a launcher,
// mpirun -np 1 included, starts MPI.
#pragma once

#include <sched.h>

#include <cstdint>
#include <span>

namespace vardolin {

// Start status meaning "running without MPI"; counts as success.
inline constexpr int kMpiNoMpi = 10298490;

// The variables a launcher of MPI jobs sets for each process it starts:
// OMPI_COMM_WORLD_SIZE (mpirun of Open MPI), PMIX_RANK (launchers over
// PMIx), PMI_RANK, PMI_SIZE, PMI_FD and PMI_PORT (launchers over PMI-1 and
// PMI-2).
inline constexpr const char* kMpiLauncherVariables[] = {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK",
                                                        "PMI_SIZE",             "PMI_FD",    "PMI_PORT"};

// Whether a launcher of MPI jobs started the process whose environment is
// `environment` (entries "NAME=VALUE", as in environ): one of
// kMpiLauncherVariables is there, whatever its value (an empty one too, and
// a bare name without "="). Null entries are skipped. In doubt the answer is yes: a needless MPI start
// costs only time, a missing one splits a parallel run into lone processes.
[[nodiscard]] bool mpi_launched(std::span<const char* const> environment);

// Starts MPI unless it is running already or the process was not started
// by a launcher (mpi_launched over the process's environment). Returns 0 on
// success, kMpiNoMpi when the process runs without MPI (no launcher, or MPI
// was finalised before), or the MPI error code of the start.
[[nodiscard]] int mpi_start();

// True while MPI is initialised and not yet finalised.
bool mpi_active();

// Own rank and size in the world communicator. Return the MPI error code
// (0 on success); without active MPI they give 0 and 1 and return 0.
[[nodiscard]] int mpi_world_rank(int& rank);
[[nodiscard]] int mpi_world_size(int& size);

// Waits until every process of the world communicator has arrived. Returns
// the MPI error code (0 on success); without active MPI it returns 0 at once.
[[nodiscard]] int mpi_barrier();

// True when every process of the run on this machine has a core of its
// own: the machine's processes of the world communicator (counted when MPI
// started) are no more than the cores this process may run on. False
// without MPI or when the processes outnumber the cores.
bool mpi_core_per_process();

// Where a process of the master/worker scheme keeps to when the run's
// processes on its machine outnumber the cores they may use. The scheduler
// places a process that a partner wakes near the partner, and with more
// processes than cores it often left both workers on one core while
// another core ran the master, or other work, alone (three processes on two
// shared cores took 1.7 to 1.8 times one process in about half the rounds,
// 1.4 times in the others). So when the launcher bound none of them (every
// process may use the same cores, at least two) and they outnumber those
// cores, each keeps to one of them in turn: the process at `index` on its
// machine takes the core at (index + `turn`) modulo the number of cores, in
// the order of the set; `turn` (the machine's first process number) lets
// runs started side by side begin at other cores. `sets`: the cores each of
// the machine's processes may use, in the machine's order. Returns the
// core, or -1 to leave the process as it is (a core each, a single core,
// or sets the launcher chose). The lock-step scheme is left to the
// scheduler: its processes have equal work, and sharing the cores in turn
// beats two of them halved on one core for good.
int spread_core(std::span<const cpu_set_t> sets, int index, unsigned turn);

// Where a waiting process moves when the scheduler has put it on the core
// of another of the run's processes that runs or waits without sleeping,
// while a core of its set holds none of them. With no more processes than
// cores the scheduler places a process that a partner wakes near the
// partner; where every other core is busy too (a loaded machine balances
// seldom) both can stay on one core beside other work for seconds while
// another core runs that work alone (two master/worker processes on two
// shared cores took 3 to 4.4 times one process in such rounds, 1.3 times
// otherwise). `allowed`: the cores the process may use; `own`: the core it
// runs on; `others`: the cores the machine's other processes were last
// seen on that do not sleep (-1: not known), of which the first `ahead`
// are those before it on the machine: of two on one core the later one
// moves, so that two never pass each other. Returns the first core of
// `allowed` after `own`, in turn, that none of `others` is on; -1 when
// none of the first `ahead` is on `own`, or no core is free.
int unstack_core(const cpu_set_t& allowed, int own, std::span<const int> others, std::size_t ahead);

// Whether the processes of one machine, `sets` the cores each may use,
// may move as unstack_core says: every one may use the same cores (the
// launcher bound none), at least two, and no fewer than the processes.
bool unstack_applies(std::span<const cpu_set_t> sets);

// Keeps the calling thread (the one that solves) to the core mpi_start
// chose for this process by spread_core; returns the core, or -1 when none
// was chosen (or the kernel refused).
int mpi_keep_to_spread_core();

// The run's processes wait for one another thousands of times a second. On
// cores that other work also uses, a process woken by a partner's message
// waits for the running task's time slice to end (about 3 ms by default)
// unless its own slice is short: the scheduler lets a task with a short
// slice take the core when it wakes, and over time every task still gets
// its fair share. So mpi_start asks for this slice (ns) for the calling
// thread when the run has several processes. The request is a hint: a
// kernel without slices of a thread's own ignores it, a refusal changes
// nothing, and a thread under another policy than the normal one (a batch
// or idle class a user or a job scheduler chose) is left as it is.
inline constexpr std::uint64_t kMpiTimeSlice = 200'000;

// The calling thread's time slice (ns) as the kernel reports it; 0 when it
// reports none or the thread is not of the normal class.
std::uint64_t thread_time_slice();

// Asks for a time slice of `ns` for the calling thread of the normal class,
// its nice value kept; false when the thread is of another class or the
// kernel refused.
bool set_thread_time_slice(std::uint64_t ns);

// Largest message tag the MPI library accepts (32767 without MPI).
long mpi_tag_upper_bound();

// Wall-clock seconds (MPI_Wtime while active, else a monotonic clock).
double mpi_wall_time();

// Finalises MPI when it is active; returns the MPI status (0 when nothing to
// do).
int mpi_finalize_if_active();

// Aborts every process of the world communicator with `code` when MPI is
// active; returns when it is not.
void mpi_abort_all(int code);

// Marks the coming stop as collective: every process takes the same fatal
// decision at the same point (a bad command line, for instance). A parallel
// run then finalises MPI at the stop instead of aborting, so that no process
// is killed before it has written its own trace files; the exit status stays
// non-zero.
void mark_collective_stop();
bool collective_stop_marked();
// Tests: forget the mark.
void reset_collective_stop();

// At a collective stop: true when every process of the run reaches this call
// within the stop wait (a barrier on a communicator of its own, made when
// mpi_start starts MPI, so no other collective of the run can match it).
// False when MPI is not active, the communicator was not made, or a process
// has not arrived in time (it met no error and goes on), in which case the
// caller must abort instead of finalising, or the run would hang.
bool mpi_all_reach_stop();
// Seconds mpi_all_reach_stop waits for the other processes (default 30).
void set_collective_stop_wait(double seconds);

}  // namespace vardolin
