// Point-to-point sending of 4-byte reals.
#include "util/mpi/point_send.hpp"

#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/mpi_wait.hpp"

#include <mpi.h>

#include <vector>

namespace vardolin {

int mpi_send_reals(std::span<const float> values, int destination, int tag, bool buffered) {
  if (!mpi_active()) return kMpiSendNotRunning;
  const int count = static_cast<int>(values.size());
  // MPI takes a non-const pointer in older bindings; the data are not written.
  void* data = const_cast<float*>(values.data());
  if (!buffered) {
    MPI_Request req = MPI_REQUEST_NULL;
    const int rc = MPI_Isend(data, count, MPI_REAL, destination, tag, MPI_COMM_WORLD, &req);
    if (rc != MPI_SUCCESS) return rc;
    mpi_ring(destination);
    MPI_Status status{};
    return mpi_wait_yielding(req, status, kMpiWaitSpin, destination);
  }

  int bytes = 0;
  if (const int rc = MPI_Pack_size(count, MPI_REAL, MPI_COMM_WORLD, &bytes); rc != MPI_SUCCESS) return rc;
  std::vector<char> buffer(static_cast<std::size_t>(bytes) + MPI_BSEND_OVERHEAD);
  if (const int rc = MPI_Buffer_attach(buffer.data(), static_cast<int>(buffer.size())); rc != MPI_SUCCESS) return rc;
  const int sent = MPI_Bsend(data, count, MPI_REAL, destination, tag, MPI_COMM_WORLD);
  // Detaching waits until the message has left the buffer, so the buffer
  // may be freed afterwards.
  void* address = nullptr;
  int size = 0;
  const int detached = MPI_Buffer_detach(&address, &size);
  return sent != MPI_SUCCESS ? sent : detached;
}

}  // namespace vardolin
