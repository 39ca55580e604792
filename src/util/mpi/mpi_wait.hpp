// Waiting for MPI requests without holding the processor.
//
// A process that waits for a message sleeps in the kernel on a doorbell of
// its own, a word in memory that the run's processes on one machine share;
// a process that sends to it, or completes a message from it, rings the
// doorbell, so the waiting process wakes as soon as there is something to
// test, and gives its core to the process with work (or to other work on a
// shared machine) meanwhile. Polling held a core; handing the core over by
// yielding cost a whole time slice of the other work per message.
#pragma once

#include <mpi.h>
#include <sched.h>

#include <chrono>
#include <span>

namespace vardolin {

// How long a wait spins before it starts to sleep: the partner usually
// arrives at once.
inline constexpr std::chrono::microseconds kMpiWaitSpin{30};

// Messages up to this many bytes are sent as a whole when the send starts
// (the shared-memory transport's default eager limit); the sender of a
// larger one waits for the receiver, who then rings it.
inline constexpr int kMpiSentAtOnce = 4096;

// A wait on a message from any process.
inline constexpr int kMpiAnyPartner = -1;

// Sets up the doorbells of this machine's processes of the world, given
// the communicator of those processes (all of them take part, at the same
// point after MPI has started). Without them
// (a shared file that could not be made) waits sleep for short, growing
// times instead. Returns whether doorbells are in use. With them a stop
// signal's ending passes the signal on to the machine's other processes
// and waits (at most 3 s) for them to have done their stop, so that the
// whole run stops and a launcher that kills the rest of the run once one
// process has ended finds each one's temporary files removed and its line
// written.
bool mpi_bells_start(MPI_Comm machine);

// From here on (the doorbells started) each wait of this process tells the
// others the core it runs on and, where one before it on the machine that
// does not sleep is on the same core while a core of `allowed` holds none
// of them, moves there (see unstack_core); at most once in 10 ms. The
// process may go on using all of `allowed`: it is only placed, not held.
void mpi_bells_unstack_within(const cpu_set_t& allowed);

// The moves so far.
long mpi_unstack_moves();

// One check of a wait as above, whatever the time since the last move;
// returns the core the process ran on once moved, or -1 (no move).
int mpi_unstack_now();

// This process leaves the run (its MPI end, or an abort of the run): a
// stop of another process neither signals it nor waits for it.
void mpi_bells_leave();

// Frees the world's duplicate the collectives on one machine use; before
// MPI ends (the collectives then take the library's way). Leaves the run
// as mpi_bells_leave does.
void mpi_bells_end();

// True when the doorbells cover a message with world process `partner`
// (kMpiAnyPartner: with every process of the run).
bool mpi_bells_cover(int partner);

// Rings world process `process`'s doorbell (nothing when it is on another
// machine or there are no doorbells). Cheap when nobody sleeps on it.
void mpi_ring(int process);

// Rings the doorbell of every other process of this machine.
void mpi_ring_machine();

// What this process's waits did, counted from its start (small counters,
// for tests: a wait that spins, yields on or sleeps without being rung
// moves them, where its time would only show under load).
struct MpiWaitCounts {
  long waits = 0;   // waits begun (point-to-point, collective, exchanges)
  long spins = 0;   // tests again at once, in a wait's first spin
  long yields = 0;  // the processor given away between two tests
  long sleeps = 0;  // sleeps on the own doorbell
  long rung = 0;    // of these, ended (or skipped) by a ring since the test before
  long naps = 0;    // short sleeps of waits nothing rings for
  long rings = 0;   // rings of another process's doorbell
};
MpiWaitCounts mpi_wait_counts();

// Tests: the waits take a yield as cheap whatever it costs (true), so that
// what they do once the time for yields is over shows on a loaded machine
// too; false (the start) judges yields by their cost again.
void set_mpi_yields_cheap(bool on);

// Whether world process `process` of this machine sleeps on its doorbell
// now (false without doorbells); for tests that wait until it does.
bool mpi_bell_asleep(int process);

// Completes the point-to-point request `req` with world process `partner`
// (kMpiAnyPartner for a receive from any): tests it in a loop that spins
// for the first `spin` (none with zero), then sleeps on the doorbell
// between tests. With no doorbell covering the partner it gives the
// processor away between tests and after a long wait sleeps briefly.
// Returns MPI_Test's code.
int mpi_wait_yielding(MPI_Request& req, MPI_Status& status, std::chrono::microseconds spin = kMpiWaitSpin,
                      int partner = kMpiAnyPartner);

// Completes the collective request `req` just started: rings this
// machine's processes (their part may wait for ours), sleeps between tests
// for short, growing times or until rung, and rings them again when done.
int mpi_wait_collective(MPI_Request& req);
// The same for a set of requests of one exchange (all completed).
int mpi_wait_collective(std::span<MPI_Request> reqs);

}  // namespace vardolin

namespace vardolin {

// The collectives the run waits in, as MPI's blocking ones (same arguments
// and codes), each started non-blocking and completed by
// mpi_wait_collective.
int mpi_allreduce_waiting(const void* in, void* out, int count, MPI_Datatype type, MPI_Op op, MPI_Comm comm);
int mpi_reduce_waiting(const void* in, void* out, int count, MPI_Datatype type, MPI_Op op, int root, MPI_Comm comm);
int mpi_bcast_waiting(void* buffer, int count, MPI_Datatype type, int root, MPI_Comm comm);
int mpi_allgather_waiting(const void* in, int in_count, MPI_Datatype in_type, void* out, int out_count,
                          MPI_Datatype out_type, MPI_Comm comm);
int mpi_allgatherv_waiting(const void* in, int in_count, MPI_Datatype in_type, void* out, const int* counts,
                           const int* offsets, MPI_Datatype out_type, MPI_Comm comm);
int mpi_barrier_waiting(MPI_Comm comm);

}  // namespace vardolin
