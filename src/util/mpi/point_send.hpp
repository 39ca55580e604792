// Point-to-point sending of 4-byte reals on the world communicator, with
// the standard blocking send or the buffered send.
#pragma once

#include <span>

namespace vardolin {

// Returned when MPI is not running (nothing is sent).
inline constexpr int kMpiSendNotRunning = -1;

// Sends `values` (MPI_REAL) to process `destination` with `tag`. The
// buffered send attaches a buffer of its own sized for this message,
// sends, and detaches it again (so no buffer stays attached and none of
// the caller's is needed); it returns once the message has left the
// buffer. Returns 0, kMpiSendNotRunning, or the MPI error code of the
// failing call (an attach refused because another buffer is attached
// included).
[[nodiscard]] int mpi_send_reals(std::span<const float> values, int destination, int tag, bool buffered);

}  // namespace vardolin
