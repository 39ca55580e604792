// MPI layer: the only place besides the exchange routines that calls MPI.
#include "util/mpi/mpi_layer.hpp"

#include <mpi.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "util/mpi/mpi_wait.hpp"

namespace vardolin {

namespace {

// Communicator of the stop agreement (a duplicate of the world).
MPI_Comm& stop_comm() {
  static MPI_Comm comm = MPI_COMM_NULL;
  return comm;
}

double& stop_wait() {
  static double seconds = 30.0;
  return seconds;
}

bool& core_per_process() {
  static bool own = false;
  return own;
}

// Every process starts MPI at the same point, so the machine's processes
// are counted there together (a split of the world by shared memory) and
// set up their doorbells.
void count_machine_processes() {
  MPI_Comm node = MPI_COMM_NULL;
  if (MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, 0, MPI_INFO_NULL, &node) != MPI_SUCCESS ||
      node == MPI_COMM_NULL)
    return;
  int processes = 0;
  const bool counted = MPI_Comm_size(node, &processes) == MPI_SUCCESS;
  // The doorbells are shared by the same processes (none for a run alone).
  int world = 1;
  if (MPI_Comm_size(MPI_COMM_WORLD, &world) == MPI_SUCCESS && world > 1) (void)mpi_bells_start(node);
  MPI_Comm_free(&node);
  cpu_set_t set;
  CPU_ZERO(&set);
  if (!counted || sched_getaffinity(0, sizeof(set), &set) != 0) return;
  core_per_process() = processes >= 1 && processes <= CPU_COUNT(&set);
}

// The kernel's scheduling attributes of a thread, version 1.
struct SchedAttributes {
  std::uint32_t size, policy;
  std::uint64_t flags;
  std::int32_t nice;
  std::uint32_t priority;
  std::uint64_t runtime, deadline, period;
  std::uint32_t util_min, util_max;
};

}  // namespace

std::uint64_t thread_time_slice() {
  SchedAttributes a{};
  if (syscall(SYS_sched_getattr, 0, &a, sizeof(a), 0) != 0 || a.policy != SCHED_OTHER) return 0;
  return a.runtime;
}

bool set_thread_time_slice(std::uint64_t ns) {
  SchedAttributes a{};
  if (syscall(SYS_sched_getattr, 0, &a, sizeof(a), 0) != 0 || a.policy != SCHED_OTHER) return false;
  a.size = sizeof(a);
  a.flags = 0;
  a.runtime = ns;
  return syscall(SYS_sched_setattr, 0, &a, 0) == 0;
}

int mpi_start() {
  int finalized = 0;
  MPI_Finalized(&finalized);
  if (finalized) return kMpiNoMpi;
  int initialized = 0;
  MPI_Initialized(&initialized);
  if (initialized) return MPI_SUCCESS;
  // The library's own waits poll, and with this setting give the processor
  // away between polls: a yield that hands the core to other work for a
  // whole time slice per test. The waits of this program sleep on the
  // doorbells instead, so the library's tests must come back at once.
  setenv("OMPI_MCA_mpi_yield_when_idle", "0", 1);
  const int status = MPI_Init(nullptr, nullptr);
  // Every process starts here, so the duplicate is made by all together.
  if (status == MPI_SUCCESS && MPI_Comm_dup(MPI_COMM_WORLD, &stop_comm()) != MPI_SUCCESS) {
    stop_comm() = MPI_COMM_NULL;
  }
  if (status == MPI_SUCCESS) count_machine_processes();
  int world = 1;
  if (status == MPI_SUCCESS && MPI_Comm_size(MPI_COMM_WORLD, &world) == MPI_SUCCESS && world > 1) {
    (void)set_thread_time_slice(kMpiTimeSlice);
  }
  return status;
}

bool mpi_core_per_process() { return mpi_active() && core_per_process(); }

bool mpi_active() {
  int initialized = 0;
  int finalized = 0;
  MPI_Initialized(&initialized);
  MPI_Finalized(&finalized);
  return initialized && !finalized;
}

int mpi_world_rank(int& rank) {
  rank = 0;
  if (!mpi_active()) return MPI_SUCCESS;
  return MPI_Comm_rank(MPI_COMM_WORLD, &rank);
}

int mpi_world_size(int& size) {
  size = 1;
  if (!mpi_active()) return MPI_SUCCESS;
  return MPI_Comm_size(MPI_COMM_WORLD, &size);
}

int mpi_barrier() {
  if (!mpi_active()) return MPI_SUCCESS;
  return mpi_barrier_waiting(MPI_COMM_WORLD);
}

long mpi_tag_upper_bound() {
  if (!mpi_active()) return 32767;
  void* value = nullptr;
  int flag = 0;
  MPI_Comm_get_attr(MPI_COMM_WORLD, MPI_TAG_UB, &value, &flag);
  if (!flag || value == nullptr) return 32767;
  return *static_cast<int*>(value);
}

double mpi_wall_time() {
  if (mpi_active()) return MPI_Wtime();
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int mpi_finalize_if_active() {
  if (!mpi_active()) return MPI_SUCCESS;
  // The duplicates of the world this layer made end before MPI does.
  mpi_bells_end();
  if (stop_comm() != MPI_COMM_NULL) MPI_Comm_free(&stop_comm());
  stop_comm() = MPI_COMM_NULL;
  return MPI_Finalize();
}

namespace {
bool& collective_flag() {
  static bool flag = false;
  return flag;
}
}  // namespace

void mark_collective_stop() { collective_flag() = true; }
bool collective_stop_marked() { return collective_flag(); }
void reset_collective_stop() { collective_flag() = false; }

void set_collective_stop_wait(double seconds) { stop_wait() = seconds; }

bool mpi_all_reach_stop() {
  if (!mpi_active() || stop_comm() == MPI_COMM_NULL) return false;
  MPI_Request request = MPI_REQUEST_NULL;
  if (MPI_Ibarrier(stop_comm(), &request) != MPI_SUCCESS) return false;
  const double deadline = MPI_Wtime() + stop_wait();
  while (true) {
    int done = 0;
    if (MPI_Test(&request, &done, MPI_STATUS_IGNORE) != MPI_SUCCESS) return false;
    if (done) return true;
    if (MPI_Wtime() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void mpi_abort_all(int code) {
  // The others are ended by the launcher; a stop signal that one of them
  // takes meanwhile must not come back here.
  mpi_bells_leave();
  if (mpi_active()) MPI_Abort(MPI_COMM_WORLD, code);
}

}  // namespace vardolin
