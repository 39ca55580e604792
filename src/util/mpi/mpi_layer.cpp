// MPI layer: the only place besides the exchange routines that calls MPI.
#include "util/mpi/mpi_layer.hpp"

#include <mpi.h>

#include <chrono>

namespace vardolin {

int mpi_start() {
  int finalized = 0;
  MPI_Finalized(&finalized);
  if (finalized) return kMpiNoMpi;
  int initialized = 0;
  MPI_Initialized(&initialized);
  if (initialized) return MPI_SUCCESS;
  return MPI_Init(nullptr, nullptr);
}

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

void mpi_abort_all(int code) {
  if (mpi_active()) MPI_Abort(MPI_COMM_WORLD, code);
}

}  // namespace vardolin
