// Waiting for a non-blocking MPI request without holding the processor.
#pragma once

#include <mpi.h>

namespace vardolin {

// Completes `req` without holding the processor while nothing comes: the
// request is tested in a loop that spins for the first microseconds (the
// partner usually arrives at once), then gives the processor to any other
// runnable process between tests, and after a long wait (another process's
// serial work, another phase) sleeps briefly between tests. MPI's own
// blocking calls poll at full speed, so an idle process took a whole core
// from the processes that solve (and on a shared machine from each other).
// Returns MPI_Test's code.
int mpi_wait_yielding(MPI_Request& req, MPI_Status& status);

}  // namespace vardolin
