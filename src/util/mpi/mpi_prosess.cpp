// Storage of the process identity record.
#include "util/mpi/mpi_prosess.hpp"

namespace vardolin {

MPIProsessRecord MPIProsess;

void reset_mpi_prosess() { MPIProsess = MPIProsessRecord{}; }

}  // namespace vardolin
