// Waiting for a non-blocking MPI request without holding the processor.
#pragma once

#include <mpi.h>

#include <chrono>

namespace vardolin {

// How long a wait spins before it starts giving the processor away: the
// partner usually arrives at once.
inline constexpr std::chrono::microseconds kMpiWaitSpin{30};

// Completes `req` without holding the processor while nothing comes: the
// request is tested in a loop that spins for the first `spin` (none with
// zero), then gives the processor to any other runnable process between
// tests, and after a long wait (another process's serial work, another
// phase) sleeps briefly between tests. A polling wait took a whole core
// from the processes that solve (and on a shared machine from each other).
// Returns MPI_Test's code.
int mpi_wait_yielding(MPI_Request& req, MPI_Status& status, std::chrono::microseconds spin = kMpiWaitSpin);

}  // namespace vardolin
