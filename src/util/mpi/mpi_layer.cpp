// MPI layer: the only place besides the exchange routines that calls MPI.
#include "util/mpi/mpi_layer.hpp"

#include <mpi.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <thread>
#include <vector>

#include "util/mpi/mpi_wait.hpp"

extern char** environ;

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

// The core this process keeps to in the master/worker scheme (-1: none).
int& spread_to() {
  static int core = -1;
  return core;
}

// What each of the machine's processes tells the others when MPI starts.
struct Placement {
  cpu_set_t cores;
  int valid;  // the cores were read
  int pid;
};

// The cores each of the machine's processes may use, in the machine's
// order (none when one of them could not read its own), and the machine's
// first process number in `turn`.
std::vector<cpu_set_t> machine_core_sets(MPI_Comm node, int processes, const cpu_set_t& own, bool valid,
                                         unsigned& turn) {
  Placement mine{};
  mine.cores = own;
  mine.valid = valid ? 1 : 0;
  mine.pid = static_cast<int>(::getpid());
  std::vector<Placement> all(static_cast<std::size_t>(processes));
  std::vector<cpu_set_t> sets;
  if (MPI_Allgather(&mine, static_cast<int>(sizeof(Placement)), MPI_BYTE, all.data(), static_cast<int>(sizeof(Placement)),
                    MPI_BYTE, node) != MPI_SUCCESS)
    return sets;
  turn = static_cast<unsigned>(all.front().pid);
  for (const Placement& p : all) {
    if (p.valid == 0) return {};
    sets.push_back(p.cores);
  }
  return sets;
}

// Every process starts MPI at the same point, so the machine's processes
// are counted there together (a split of the world by shared memory), set
// up their doorbells and, where they outnumber their cores, each learns the
// core it keeps to in the master/worker scheme; where they do not, their
// waits move a process off a core another of them holds.
void count_machine_processes() {
  MPI_Comm node = MPI_COMM_NULL;
  if (MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, 0, MPI_INFO_NULL, &node) != MPI_SUCCESS ||
      node == MPI_COMM_NULL)
    return;
  int processes = 0, index = 0;
  const bool counted = MPI_Comm_size(node, &processes) == MPI_SUCCESS && MPI_Comm_rank(node, &index) == MPI_SUCCESS;
  // The doorbells are shared by the same processes (none for a run alone).
  int world = 1;
  if (MPI_Comm_size(MPI_COMM_WORLD, &world) == MPI_SUCCESS && world > 1) (void)mpi_bells_start(node);
  cpu_set_t set;
  CPU_ZERO(&set);
  const bool read = sched_getaffinity(0, sizeof(set), &set) == 0;
  if (counted && processes > 1) {
    unsigned turn = 0;
    const std::vector<cpu_set_t> sets = machine_core_sets(node, processes, set, read, turn);
    spread_to() = spread_core(sets, index, turn);
    if (spread_to() < 0 && unstack_applies(sets)) mpi_bells_unstack_within(set);
  }
  MPI_Comm_free(&node);
  if (!counted || !read) return;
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

int mpi_keep_to_spread_core() {
  const int core = spread_to();
  if (core < 0) return -1;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(core, &one);
  return sched_setaffinity(0, sizeof(one), &one) == 0 ? core : -1;
}

namespace {

// The number of cores every one of `sets` may use when the sets are equal
// (the launcher bound none) and hold at least two; else 0.
int shared_cores(std::span<const cpu_set_t> sets) {
  if (sets.empty()) return 0;
  const cpu_set_t& first = sets.front();
  const int cores = CPU_COUNT(&first);
  if (cores < 2) return 0;
  for (const cpu_set_t& s : sets)
    if (!CPU_EQUAL(&s, &first)) return 0;
  return cores;
}

}  // namespace

int spread_core(std::span<const cpu_set_t> sets, int index, unsigned turn) {
  if (sets.empty() || index < 0 || static_cast<std::size_t>(index) >= sets.size()) return -1;
  const cpu_set_t& first = sets.front();
  const int cores = shared_cores(sets);
  if (cores == 0 || sets.size() <= static_cast<std::size_t>(cores)) return -1;
  int k = static_cast<int>((static_cast<unsigned>(index) + turn % static_cast<unsigned>(cores)) % static_cast<unsigned>(cores));
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (!CPU_ISSET(c, &first)) continue;
    if (k == 0) return c;
    --k;
  }
  return -1;
}

int unstack_core(const cpu_set_t& allowed, int own, std::span<const int> others, std::size_t ahead) {
  if (own < 0 || own >= CPU_SETSIZE || !CPU_ISSET(own, &allowed)) return -1;
  const auto rivals = others.first(std::min(ahead, others.size()));
  if (std::find(rivals.begin(), rivals.end(), own) == rivals.end()) return -1;
  for (int step = 1; step < CPU_SETSIZE; ++step) {
    const int c = (own + step) % CPU_SETSIZE;
    if (CPU_ISSET(c, &allowed) && std::find(others.begin(), others.end(), c) == others.end()) return c;
  }
  return -1;
}

bool unstack_applies(std::span<const cpu_set_t> sets) {
  const int cores = shared_cores(sets);
  return sets.size() >= 2 && cores > 0 && sets.size() <= static_cast<std::size_t>(cores);
}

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

bool mpi_launched(std::span<const char* const> environment) {
  for (const char* entry : environment) {
    if (entry == nullptr) continue;
    const std::string_view e(entry);
    const std::string_view name = e.substr(0, e.find('='));
    for (const char* launcher : kMpiLauncherVariables)
      if (name == launcher) return true;
  }
  return false;
}

namespace {

std::span<const char* const> process_environment() {
  std::size_t n = 0;
  if (environ != nullptr)
    while (environ[n] != nullptr) ++n;
  return {const_cast<const char* const*>(environ), n};
}

}  // namespace

int mpi_start() {
  int finalized = 0;
  MPI_Finalized(&finalized);
  if (finalized) return kMpiNoMpi;
  int initialized = 0;
  MPI_Initialized(&initialized);
  if (initialized) return MPI_SUCCESS;
  // A process of its own runs without MPI: starting it would make a world
  // of one at the price of the library's whole start (a runtime daemon
  // forked, or a job set up for this process alone).
  if (!mpi_launched(process_environment())) return kMpiNoMpi;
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
