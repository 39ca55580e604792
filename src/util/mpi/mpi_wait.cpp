// Doorbells and the waits that sleep on them.
#include "util/mpi/mpi_wait.hpp"

#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/yield_cost.hpp"
#include "util/process/stop.hpp"

#include <fcntl.h>
#include <linux/futex.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace vardolin {

namespace {

using Klokke = std::chrono::steady_clock;
using std::chrono::microseconds;

// One process's doorbell: the count of rings (the word it sleeps on) and
// whether it sleeps, each process's on a cache line of its own.
struct alignas(64) Bell {
  std::atomic<std::uint32_t> rings{0};
  std::atomic<std::uint32_t> sleeping{0};
  std::atomic<std::uint32_t> ended{0};  // the process has done its stop, or its MPI end
  std::atomic<std::int32_t> pid{0};     // its process number, written by itself at the start
  std::atomic<std::int32_t> cpu{-1};    // the core its last wait ran on (-1: not told)
};
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

struct Bells {
  Bell* shared = nullptr;           // the machine's bells, in the shared file
  std::size_t bytes = 0;            // its mapped size
  Bell* own = nullptr;              // this process's bell
  std::vector<int> machine_index;   // world process -> index on this machine, -1 elsewhere
  bool whole_run = false;           // every process of the run is on this machine
  MPI_Comm comm = MPI_COMM_NULL;    // the world's duplicate for the collectives below
  std::vector<int> pidfds;          // per machine index: a process descriptor of the others (-1: none)
};

Bells& bells() {
  static Bells b;
  return b;
}

MpiWaitCounts& wait_counts() {
  static MpiWaitCounts c;
  return c;
}

// A process's moves off a core another of the run's processes holds.
struct Unstack {
  bool on = false;  // set only once this process's doorbell is mapped
  cpu_set_t allowed{};
  std::vector<int> others;  // the others' cores of one check (sized once)
  Klokke::time_point last_check{};
  Klokke::time_point last_move{};
  long moves = 0;
};

Unstack& unstack() {
  static Unstack u;
  return u;
}

constexpr auto kUnstackCheckEvery = std::chrono::milliseconds(1);
constexpr auto kUnstackMoveEvery = std::chrono::milliseconds(10);

// The own core told; the others' read, and a move where unstack_core
// finds one. Returns the core the process ran on once moved, or -1.
int unstack_check(Klokke::time_point now) {
  Unstack& u = unstack();
  const Bells& b = bells();
  const int own = sched_getcpu();
  b.own->cpu.store(own, std::memory_order_relaxed);
  if (now - u.last_move < kUnstackMoveEvery) return -1;
  u.others.clear();
  const int n = static_cast<int>(b.bytes / sizeof(Bell));
  const int self = static_cast<int>(b.own - b.shared);
  std::size_t ahead = 0;
  for (int i = 0; i < n; ++i) {
    if (i == self) continue;
    const Bell& o = b.shared[i];
    const bool awake = o.ended.load(std::memory_order_relaxed) == 0 && o.sleeping.load(std::memory_order_relaxed) == 0;
    u.others.push_back(awake ? o.cpu.load(std::memory_order_relaxed) : -1);
    if (i < self) ahead = u.others.size();
  }
  const int to = unstack_core(u.allowed, own, u.others, ahead);
  if (to < 0) return -1;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(to, &one);
  // Held to the free core for the move alone: the scheduler moves a
  // thread at once only when its core leaves its set.
  if (sched_setaffinity(0, sizeof(one), &one) != 0) return -1;
  const int on = sched_getcpu();
  (void)sched_setaffinity(0, sizeof(u.allowed), &u.allowed);
  b.own->cpu.store(on, std::memory_order_relaxed);
  u.last_move = now;
  ++u.moves;
  return on;
}

// The check of a wait, at most once a millisecond.
void unstack_tick(Klokke::time_point now) {
  Unstack& u = unstack();
  if (!u.on || now - u.last_check < kUnstackCheckEvery) return;
  u.last_check = now;
  (void)unstack_check(now);
}

// The own core told at the end of a wait, before the work it waited for.
void unstack_tell() {
  if (unstack().on) bells().own->cpu.store(sched_getcpu(), std::memory_order_relaxed);
}

// The longest sleep on the doorbell between tests (a ring ends it sooner;
// the limit covers a message whose sender could not ring).
constexpr microseconds kLongestNap{2000};
// The sleep between tests of a message that nothing rings for.
constexpr microseconds kUnrungNap{100};
// The first sleep of a point-to-point wait that the doorbells cover.
constexpr microseconds kFirstNap{200};

void futex_sleep(std::atomic<std::uint32_t>& word, std::uint32_t seen, microseconds nap) {
  timespec rel{};
  rel.tv_sec = static_cast<time_t>(nap.count() / 1000000);
  rel.tv_nsec = static_cast<long>((nap.count() % 1000000) * 1000);
  (void)syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT, seen, &rel, nullptr, 0);
}

void futex_wake_all(std::atomic<std::uint32_t>& word) {
  (void)syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

void ring_index(int i) {
  Bells& b = bells();
  Bell& bell = b.shared[i];
  bell.rings.fetch_add(1, std::memory_order_seq_cst);
  ++wait_counts().rings;
  if (bell.sleeping.load(std::memory_order_seq_cst) != 0) futex_wake_all(bell.rings);
}

// Sleeps on the own bell unless it was rung since `seen` was read; at most
// `nap`.
void sleep_on_bell(std::uint32_t seen, microseconds nap) {
  Bell& bell = *bells().own;
  bell.sleeping.store(1, std::memory_order_seq_cst);
  if (bell.rings.load(std::memory_order_seq_cst) == seen) futex_sleep(bell.rings, seen, nap);
  bell.sleeping.store(0, std::memory_order_relaxed);
  MpiWaitCounts& c = wait_counts();
  ++c.sleeps;
  if (bell.rings.load(std::memory_order_relaxed) != seen) ++c.rung;
}

std::uint32_t rings_seen() {
  const Bells& b = bells();
  return b.own != nullptr ? b.own->rings.load(std::memory_order_acquire) : 0;
}

// A folder for the shared file: memory-backed where the machine has one.
std::string bell_folder() {
  struct stat st{};
  if (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  const char* tmp = std::getenv("TMPDIR");
  if (tmp != nullptr && *tmp == '/') return tmp;
  return "/tmp";
}

// How long a wait yields between tests before it sleeps.
constexpr auto kYieldFor = std::chrono::milliseconds(20);

void* map_bells(int fd, std::size_t bytes) {
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return p == MAP_FAILED ? nullptr : p;
}


YieldCost& yield_cost() {
  static YieldCost y;
  return y;
}

bool& yields_taken_as_cheap() {
  static bool on = false;
  return on;
}

bool yield_is_cheap() { return yields_taken_as_cheap() || yield_cost().cheap(Klokke::now()); }

void timed_yield() {
  const Klokke::time_point t = Klokke::now();
  sched_yield();
  yield_cost().took(std::chrono::duration<double, std::micro>(Klokke::now() - t).count());
}

// How a wait passes the time between two tests that found nothing: a spin
// first when every process has a core of its own (the reply usually comes
// within it); then, while yields are cheap, a yield between tests for up
// to 20 ms (it costs nothing on a free core and hands the core to one of
// the run's processes that waits for it: a sleep would cost a wake-up,
// which on a virtual machine, its idle processor halted, takes longer than
// most replies); else, and after that, a sleep on the doorbell (or a short
// sleep for a message nothing rings for).
class Pause {
 public:
  Pause(microseconds spin, bool rung) : spin_(spin), rung_(rung), start_(Klokke::now()) { ++wait_counts().waits; }
  Pause(const Pause&) = delete;
  Pause& operator=(const Pause&) = delete;
  ~Pause() { unstack_tell(); }

  // `seen`: the own doorbell's rings read before the test.
  void operator()(std::uint32_t seen) {
    const auto now = Klokke::now();
    unstack_tick(now);
    const auto waited = now - start_;
    if (waited < spin_) {
      ++wait_counts().spins;
      return;
    }
    if (waited < kYieldFor && yield_is_cheap()) {
      ++wait_counts().yields;
      timed_yield();
      return;
    }
    if (rung_) {
      sleep_on_bell(seen, nap_);
      nap_ = std::min(nap_ * 2, kLongestNap);
    } else {
      // Nothing rings for this message: it shows only by testing again.
      ++wait_counts().naps;
      std::this_thread::sleep_for(kUnrungNap);
    }
  }

 private:
  microseconds spin_;
  bool rung_;
  microseconds nap_ = kFirstNap;
  Klokke::time_point start_;
};

// How long a process stopped by a signal waits for the others on this
// machine to have done their stop before it ends.
constexpr long kStopWaitMs = 3000;

// A stop signal's ending in a run of several processes: a launcher stopping
// the run sends every process the signal and, once the first of them has
// ended, kills what is left, so a process that ends before the others have
// removed their temporary files and said why they stop takes that from
// them; a signal that reaches one process alone (a user's kill, a
// scheduler that signals one process) stops the run as well. Marks this
// process's stop, passes the signal on to the machine's processes that
// have not marked theirs (through process descriptors opened while all
// were known to be alive, so that a process number taken over by another
// process is never signalled), then polls their marks until every one is
// set or the time is up. Only what is safe inside a signal handler.
void stop_peers(int signal_number) noexcept {
  const Bells& b = bells();
  if (b.own == nullptr) return;
  b.own->ended.store(1, std::memory_order_seq_cst);
  const int n = static_cast<int>(b.bytes / sizeof(Bell));
  for (int i = 0; i < n; ++i) {
    const int fd = static_cast<std::size_t>(i) < b.pidfds.size() ? b.pidfds[static_cast<std::size_t>(i)] : -1;
    if (fd >= 0 && b.shared[i].ended.load(std::memory_order_seq_cst) == 0)
      (void)syscall(SYS_pidfd_send_signal, fd, signal_number, nullptr, 0);
  }
  timespec start{};
  (void)clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    int waiting = 0;
    for (int i = 0; i < n; ++i)
      if (b.shared[i].ended.load(std::memory_order_seq_cst) == 0) ++waiting;
    if (waiting == 0) return;
    timespec now{};
    (void)clock_gettime(CLOCK_MONOTONIC, &now);
    const long waited_ms = (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
    if (waited_ms >= kStopWaitMs) return;
    const timespec nap{0, 1000000L};
    (void)nanosleep(&nap, nullptr);
  }
}

}  // namespace

bool mpi_bells_start(MPI_Comm machine) {
  Bells& b = bells();
  if (b.shared != nullptr) return true;
  int world = 0, rank = 0;
  if (machine == MPI_COMM_NULL || MPI_Comm_size(MPI_COMM_WORLD, &world) != MPI_SUCCESS ||
      MPI_Comm_rank(MPI_COMM_WORLD, &rank) != MPI_SUCCESS)
    return false;
  int size = 0, index = 0;
  MPI_Comm_size(machine, &size);
  MPI_Comm_rank(machine, &index);
  std::vector<int> world_of(static_cast<std::size_t>(size), -1);
  MPI_Allgather(&rank, 1, MPI_INT, world_of.data(), 1, MPI_INT, machine);
  const std::size_t bytes = sizeof(Bell) * static_cast<std::size_t>(size);

  // The machine's first process makes the file (a fresh name, this user's
  // alone) and tells the others its name; each maps it after checking that
  // it is the regular file of the expected size, owned by this user; the
  // name is removed once all have it open.
  std::string path;
  int fd = -1;
  if (index == 0) {
    path = bell_folder() + "/vardolin-bells-XXXXXX";
    fd = ::mkstemp(path.data());
    if (fd >= 0 && ::ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
      ::close(fd);
      ::unlink(path.c_str());
      fd = -1;
    }
    if (fd < 0) path.clear();
  }
  int length = static_cast<int>(path.size());
  MPI_Bcast(&length, 1, MPI_INT, 0, machine);
  if (index != 0) path.assign(static_cast<std::size_t>(std::max(length, 0)), '\0');
  if (length > 0) MPI_Bcast(path.data(), length, MPI_CHAR, 0, machine);
  void* mapped = nullptr;
  if (length > 0) {
    if (index != 0) {
      fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
      struct stat st{};
      if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
                      st.st_size != static_cast<off_t>(bytes))) {
        ::close(fd);
        fd = -1;
      }
    }
    if (fd >= 0) mapped = map_bells(fd, bytes);
    if (fd >= 0) ::close(fd);
  }
  if (mapped != nullptr) static_cast<Bell*>(mapped)[index].pid.store(static_cast<std::int32_t>(::getpid()));
  int ok = mapped != nullptr ? 1 : 0, all = 0;
  MPI_Allreduce(&ok, &all, 1, MPI_INT, MPI_MIN, machine);
  if (index == 0 && length > 0) ::unlink(path.c_str());
  if (all == 0) {
    if (mapped != nullptr) ::munmap(mapped, bytes);
    return false;
  }
  b.shared = static_cast<Bell*>(mapped);
  b.bytes = bytes;
  b.own = &b.shared[index];
  b.machine_index.assign(static_cast<std::size_t>(world), -1);
  for (int i = 0; i < size; ++i)
    if (world_of[static_cast<std::size_t>(i)] >= 0 && world_of[static_cast<std::size_t>(i)] < world)
      b.machine_index[static_cast<std::size_t>(world_of[static_cast<std::size_t>(i)])] = i;
  b.whole_run = size == world;
  if (b.whole_run && MPI_Comm_dup(MPI_COMM_WORLD, &b.comm) != MPI_SUCCESS) b.comm = MPI_COMM_NULL;
  // Every process wrote its number before the reduction above and stays
  // in the barrier below, so each descriptor is of the process that wrote
  // it (none where the system has no process descriptors).
  b.pidfds.assign(static_cast<std::size_t>(size), -1);
  for (int i = 0; i < size; ++i) {
    const std::int32_t pid = b.shared[i].pid.load();
    if (i != index && pid > 0)
      b.pidfds[static_cast<std::size_t>(i)] = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
  }
  MPI_Barrier(machine);
  set_stop_signal_rendezvous(stop_peers);
  return true;
}

void mpi_bells_unstack_within(const cpu_set_t& allowed) {
  Unstack& u = unstack();
  const Bells& b = bells();
  if (b.own == nullptr) return;
  u.allowed = allowed;
  u.others.reserve(b.bytes / sizeof(Bell));
  u.on = true;
}

long mpi_unstack_moves() { return unstack().moves; }

MpiWaitCounts mpi_wait_counts() { return wait_counts(); }

void set_mpi_yields_cheap(bool on) { yields_taken_as_cheap() = on; }

bool mpi_bell_asleep(int process) {
  const Bells& b = bells();
  if (b.own == nullptr || process < 0 || static_cast<std::size_t>(process) >= b.machine_index.size()) return false;
  const int i = b.machine_index[static_cast<std::size_t>(process)];
  return i >= 0 && b.shared[i].sleeping.load(std::memory_order_seq_cst) != 0;
}

int mpi_unstack_now() {
  if (!unstack().on) return -1;
  unstack().last_move = {};
  return unstack_check(Klokke::now());
}

void mpi_bells_leave() {
  const Bells& b = bells();
  if (b.own != nullptr) b.own->ended.store(1, std::memory_order_seq_cst);
}

void mpi_bells_end() {
  Bells& b = bells();
  // For the tests of whole runs: what this process's waits did.
  if (const char* show = std::getenv("VARDOLIN_WAIT_COUNTS"); show != nullptr && *show == '1') {
    int rank = -1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    const MpiWaitCounts& c = wait_counts();
    std::fprintf(stderr, " wait counts of process %d: waits %ld spins %ld yields %ld sleeps %ld rung %ld naps %ld rings %ld\n",
                 rank, c.waits, c.spins, c.yields, c.sleeps, c.rung, c.naps, c.rings);
  }
  mpi_bells_leave();
  if (b.comm != MPI_COMM_NULL) MPI_Comm_free(&b.comm);
  b.comm = MPI_COMM_NULL;
}

bool mpi_bells_cover(int partner) {
  const Bells& b = bells();
  if (b.own == nullptr) return false;
  if (partner < 0) return b.whole_run;
  return static_cast<std::size_t>(partner) < b.machine_index.size() &&
         b.machine_index[static_cast<std::size_t>(partner)] >= 0;
}

void mpi_ring(int process) {
  const Bells& b = bells();
  if (b.own == nullptr || process < 0 || static_cast<std::size_t>(process) >= b.machine_index.size()) return;
  const int i = b.machine_index[static_cast<std::size_t>(process)];
  if (i >= 0) ring_index(i);
}

void mpi_ring_machine() {
  const Bells& b = bells();
  if (b.own == nullptr) return;
  const int own = static_cast<int>(b.own - b.shared);
  const int n = static_cast<int>(b.bytes / sizeof(Bell));
  for (int i = 0; i < n; ++i)
    if (i != own) ring_index(i);
}

int mpi_wait_yielding(MPI_Request& req, MPI_Status& status, microseconds spin, int partner) {
  const bool rung = mpi_bells_cover(partner);
  Pause pause(spin, rung);
  for (;;) {
    const std::uint32_t seen = rings_seen();
    int ferdig = 0;
    const int rc = MPI_Test(&req, &ferdig, &status);
    if (rc != MPI_SUCCESS || ferdig != 0) return rc;
    pause(seen);
  }
}

int mpi_wait_collective(MPI_Request& req) { return mpi_wait_collective(std::span<MPI_Request>(&req, 1)); }

int mpi_wait_collective(std::span<MPI_Request> reqs) {
  mpi_ring_machine();
  // The library's algorithms pass parts on in rounds that ring nobody.
  Pause pause(kMpiWaitSpin, false);
  for (;;) {
    const std::uint32_t seen = rings_seen();
    int ferdig = 0;
    const int rc = MPI_Testall(static_cast<int>(reqs.size()), reqs.data(), &ferdig, MPI_STATUSES_IGNORE);
    if (rc != MPI_SUCCESS || ferdig != 0) {
      mpi_ring_machine();
      return rc;
    }
    pause(seen);
  }
}

// --- collectives over point-to-point messages ---------------------------------
//
// With every process of the run on this machine the collectives are made of
// point-to-point messages that ring their receivers, each process sending
// its part straight to every other: the library's algorithms pass parts on
// in rounds, and a round sent from inside a test rings nobody, so every
// round waited for a sleep to end. A reduction combines the parts in the
// order of the processes, on every process alike, so results repeat.

namespace {

MPI_Aint extent_of(MPI_Datatype type) {
  MPI_Aint lb = 0, extent = 0;
  MPI_Type_get_extent(type, &lb, &extent);
  return extent;
}

struct Exchange {
  std::vector<MPI_Request> requests;
  std::vector<int> partner;  // the other process; received from when >= 0 is marked
  std::vector<unsigned char> receive;
  std::vector<int> done;
  std::vector<unsigned char> scratch;
  std::vector<int> counts;
  std::vector<int> offsets;

  void clear() {
    requests.clear();
    partner.clear();
    receive.clear();
  }
  int post_send(const void* data, int count, MPI_Datatype type, int to, MPI_Comm comm) {
    requests.push_back(MPI_REQUEST_NULL);
    partner.push_back(to);
    receive.push_back(0);
    const int rc = MPI_Isend(data, count, type, to, 0, comm, &requests.back());
    if (rc == MPI_SUCCESS) mpi_ring(to);
    return rc;
  }
  int post_receive(void* data, int count, MPI_Datatype type, int from, MPI_Comm comm) {
    requests.push_back(MPI_REQUEST_NULL);
    partner.push_back(from);
    receive.push_back(1);
    return MPI_Irecv(data, count, type, from, 0, comm, &requests.back());
  }
  // Completes every request; a completed receive rings its sender, whose
  // send may wait for it.
  int complete() {
    const auto spin = mpi_core_per_process() ? microseconds{200} : microseconds{0};
    Pause pause(spin, true);
    done.resize(requests.size());
    std::size_t open = requests.size();
    while (open > 0) {
      const std::uint32_t seen = rings_seen();
      int n = 0;
      const int rc =
          MPI_Testsome(static_cast<int>(requests.size()), requests.data(), &n, done.data(), MPI_STATUSES_IGNORE);
      if (rc != MPI_SUCCESS) return rc;
      if (n == MPI_UNDEFINED) break;
      if (n > 0) {
        for (int k = 0; k < n; ++k) {
          const auto i = static_cast<std::size_t>(done[static_cast<std::size_t>(k)]);
          if (receive[i] != 0) mpi_ring(partner[i]);
        }
        open -= static_cast<std::size_t>(n);
        continue;
      }
      pause(seen);
    }
    return MPI_SUCCESS;
  }
};

Exchange& exchange() {
  static Exchange x;
  return x;
}

// The communicator of the collectives below, or none when the library's
// are used (no doorbells, processes on other machines, another
// communicator).
MPI_Comm linear_comm(MPI_Comm comm) {
  const Bells& b = bells();
  return comm == MPI_COMM_WORLD && b.own != nullptr && b.whole_run ? b.comm : MPI_COMM_NULL;
}


void own_identity(MPI_Comm comm, int& rank, int& size) {
  MPI_Comm_rank(comm, &rank);
  MPI_Comm_size(comm, &size);
}

int linear_allgatherv(const void* in, int in_count, MPI_Datatype in_type, void* out, const int* counts,
                      const int* offsets, MPI_Datatype out_type, MPI_Comm comm) {
  int rank = 0, size = 1;
  own_identity(comm, rank, size);
  Exchange& x = exchange();
  x.clear();
  const MPI_Aint extent = extent_of(out_type);
  auto* base = static_cast<unsigned char*>(out);
  int first = MPI_SUCCESS;
  for (int p = 0; p < size; ++p) {
    if (p == rank) continue;
    const int rc = x.post_receive(base + offsets[p] * extent, counts[p], out_type, p, comm);
    if (rc != MPI_SUCCESS && first == MPI_SUCCESS) first = rc;
  }
  for (int p = 0; p < size; ++p) {
    if (p == rank) continue;
    const int rc = x.post_send(in, in_count, in_type, p, comm);
    if (rc != MPI_SUCCESS && first == MPI_SUCCESS) first = rc;
  }
  // The own part, as the library copies it.
  MPI_Request own = MPI_REQUEST_NULL;
  MPI_Request own_in = MPI_REQUEST_NULL;
  if (first == MPI_SUCCESS) {
    first = MPI_Irecv(base + offsets[rank] * extent, counts[rank], out_type, rank, 1, comm, &own_in);
    if (first == MPI_SUCCESS) first = MPI_Isend(in, in_count, in_type, rank, 1, comm, &own);
    if (first == MPI_SUCCESS) {
      x.requests.push_back(own_in);
      x.partner.push_back(-1);
      x.receive.push_back(0);
      x.requests.push_back(own);
      x.partner.push_back(-1);
      x.receive.push_back(0);
    }
  }
  const int rc = x.complete();
  return first != MPI_SUCCESS ? first : rc;
}

int linear_reduce(const void* in, void* out, int count, MPI_Datatype type, MPI_Op op, int root, MPI_Comm comm,
                  bool everyone) {
  int rank = 0, size = 1;
  own_identity(comm, rank, size);
  Exchange& x = exchange();
  x.clear();
  const auto bytes = static_cast<std::size_t>(extent_of(type)) * static_cast<std::size_t>(std::max(count, 0));
  const bool gets = everyone || rank == root;
  if (gets && x.scratch.size() < bytes * static_cast<std::size_t>(size)) x.scratch.resize(bytes * static_cast<std::size_t>(size));
  int first = MPI_SUCCESS;
  auto keep = [&first](int rc) {
    if (rc != MPI_SUCCESS && first == MPI_SUCCESS) first = rc;
  };
  if (gets) {
    for (int p = 0; p < size; ++p)
      if (p != rank) keep(x.post_receive(x.scratch.data() + bytes * static_cast<std::size_t>(p), count, type, p, comm));
  }
  for (int p = 0; p < size; ++p) {
    if (p == rank || (!everyone && p != root)) continue;
    keep(x.post_send(in, count, type, p, comm));
  }
  keep(x.complete());
  if (first != MPI_SUCCESS || !gets) return first;
  // Parts combined in the order of the processes: the first part, then
  // each next one into it.
  std::copy_n(static_cast<const unsigned char*>(in), bytes, x.scratch.data() + bytes * static_cast<std::size_t>(rank));
  auto* result = static_cast<unsigned char*>(out);
  std::copy_n(x.scratch.data(), bytes, result);
  for (int p = 1; p < size; ++p) keep(MPI_Reduce_local(x.scratch.data() + bytes * static_cast<std::size_t>(p), result, count, type, op));
  return first;
}

}  // namespace

}  // namespace vardolin

namespace vardolin {

int mpi_allreduce_waiting(const void* in, void* out, int count, MPI_Datatype type, MPI_Op op, MPI_Comm comm) {
  if (const MPI_Comm c = linear_comm(comm); c != MPI_COMM_NULL) return linear_reduce(in, out, count, type, op, 0, c, true);
  MPI_Request req = MPI_REQUEST_NULL;
  const int rc = MPI_Iallreduce(in, out, count, type, op, comm, &req);
  return rc != MPI_SUCCESS ? rc : mpi_wait_collective(req);
}

int mpi_reduce_waiting(const void* in, void* out, int count, MPI_Datatype type, MPI_Op op, int root, MPI_Comm comm) {
  if (const MPI_Comm c = linear_comm(comm); c != MPI_COMM_NULL) return linear_reduce(in, out, count, type, op, root, c, false);
  MPI_Request req = MPI_REQUEST_NULL;
  const int rc = MPI_Ireduce(in, out, count, type, op, root, comm, &req);
  return rc != MPI_SUCCESS ? rc : mpi_wait_collective(req);
}

int mpi_bcast_waiting(void* buffer, int count, MPI_Datatype type, int root, MPI_Comm comm) {
  if (const MPI_Comm c = linear_comm(comm); c != MPI_COMM_NULL) {
    int rank = 0, size = 1;
    own_identity(c, rank, size);
    Exchange& x = exchange();
    x.clear();
    int first = MPI_SUCCESS;
    for (int p = 0; p < size && rank == root; ++p) {
      if (p == root) continue;
      const int rc = x.post_send(buffer, count, type, p, c);
      if (rc != MPI_SUCCESS && first == MPI_SUCCESS) first = rc;
    }
    if (rank != root) first = x.post_receive(buffer, count, type, root, c);
    const int rc = x.complete();
    return first != MPI_SUCCESS ? first : rc;
  }
  MPI_Request req = MPI_REQUEST_NULL;
  const int rc = MPI_Ibcast(buffer, count, type, root, comm, &req);
  return rc != MPI_SUCCESS ? rc : mpi_wait_collective(req);
}

int mpi_allgather_waiting(const void* in, int in_count, MPI_Datatype in_type, void* out, int out_count,
                          MPI_Datatype out_type, MPI_Comm comm) {
  if (const MPI_Comm c = linear_comm(comm); c != MPI_COMM_NULL) {
    int rank = 0, size = 1;
    own_identity(c, rank, size);
    Exchange& x = exchange();
    x.counts.assign(static_cast<std::size_t>(size), out_count);
    x.offsets.resize(static_cast<std::size_t>(size));
    for (int p = 0; p < size; ++p) x.offsets[static_cast<std::size_t>(p)] = p * out_count;
    return linear_allgatherv(in, in_count, in_type, out, x.counts.data(), x.offsets.data(), out_type, c);
  }
  MPI_Request req = MPI_REQUEST_NULL;
  const int rc = MPI_Iallgather(in, in_count, in_type, out, out_count, out_type, comm, &req);
  return rc != MPI_SUCCESS ? rc : mpi_wait_collective(req);
}

}  // namespace vardolin

namespace vardolin {

int mpi_allgatherv_waiting(const void* in, int in_count, MPI_Datatype in_type, void* out, const int* counts,
                           const int* offsets, MPI_Datatype out_type, MPI_Comm comm) {
  if (const MPI_Comm c = linear_comm(comm); c != MPI_COMM_NULL)
    return linear_allgatherv(in, in_count, in_type, out, counts, offsets, out_type, c);
  MPI_Request req = MPI_REQUEST_NULL;
  const int rc = MPI_Iallgatherv(in, in_count, in_type, out, counts, offsets, out_type, comm, &req);
  return rc != MPI_SUCCESS ? rc : mpi_wait_collective(req);
}

int mpi_barrier_waiting(MPI_Comm comm) {
  if (const MPI_Comm c = linear_comm(comm); c != MPI_COMM_NULL) return linear_reduce(nullptr, nullptr, 0, MPI_INT, MPI_MAX, 0, c, true);
  MPI_Request req = MPI_REQUEST_NULL;
  const int rc = MPI_Ibarrier(comm, &req);
  return rc != MPI_SUCCESS ? rc : mpi_wait_collective(req);
}

}  // namespace vardolin
