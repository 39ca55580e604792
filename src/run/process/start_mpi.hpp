// MPI start of the model program and the process identity MPIProsess.
#pragma once

#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/mpi_prosess.hpp"

namespace vardolin {

// Starts MPI when a launcher started the process (mpi_start; a run started
// without mpirun runs as one process without MPI) and asks for the own
// process number and the number of processes of the world communicator
// (0 and 1 without MPI).
// status: 0 on success; kMpiNoMpi (running without MPI) is returned
// unchanged and counts as success; any other failure prints
// "Feil ved initialisering av MPI", "Feil med rank i MPI" or
// "Feil med gruppestørrelse i MPI" (an empty line, the text after one blank,
// an empty line) and returns that status at once.
// On success it also fills MPIProsess (ProsessNr, AntProsesser, Master),
// gives the trace lists the own number for their file names, and registers
// the stop hook: a non-zero stop of a parallel run aborts every process
// (MPI_Abort with the exit code) unless every process takes that stop
// together (mark_collective_stop) and all of them reach it within the stop
// wait (mpi_all_reach_stop); otherwise MPI is finalised.
// Pass the status on to kwo_mpi_run_mode right away.
void StartMPI(int& own, int& count, int& status);

// What the stop hook does with MPI at a stop.
enum class MpiStopAction { Abort, Finalize };
// Abort for a non-zero stop of a parallel run that is not collective;
// finalise otherwise.
MpiStopAction mpi_stop_action(int exit_code, bool parallel, bool collective);

}  // namespace vardolin
