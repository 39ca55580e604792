// The process identity of this MPI process (master flag, parallel flag,
// process count, own number). The record lives at the bottom layer because
// the run-mode step, the trace lists and the option package all read it;
// StartMPI (run/process) fills it before any other work.
#pragma once

#include <cstdint>

namespace vardolin {

// Process identity: who this process is in the run. Logicals hold -1 for
// true and 0 for false.
struct MPIProsessRecord {
  std::int32_t Master = -1;       // true on process 0
  std::int32_t Parallell = 0;     // true when MPI runs with two or more processes
  std::int32_t AntProsesser = 1;  // number of processes (1 without MPI)
  std::int32_t ProsessNr = 0;     // own process number, 0 = master
};

// The one record of the process. Owner: StartMPI and kwo_mpi_run_mode fill
// it at start-up; everything else only reads it.
extern MPIProsessRecord MPIProsess;

// True when the record's master flag is set (lowest bit).
inline bool is_master() { return (MPIProsess.Master & 1) != 0; }
// True when the run is parallel (lowest bit of the parallel flag).
inline bool is_parallel() { return (MPIProsess.Parallell & 1) != 0; }

// Tests: back to a lone master process, not parallel.
void reset_mpi_prosess();

}  // namespace vardolin
