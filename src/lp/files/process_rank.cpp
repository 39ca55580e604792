// The process number used in dump names.
#include <mpi.h>

#include "lp/files/solver_files.hpp"

namespace vardolin {

int dump_process_number() {
  int initialised = 0;
  int finalised = 0;
  MPI_Initialized(&initialised);
  MPI_Finalized(&finalised);
  if (!initialised || finalised) return 0;
  int rank = 0;
  if (MPI_Comm_rank(MPI_COMM_WORLD, &rank) != MPI_SUCCESS) return 0;
  return rank;
}

}  // namespace vardolin
