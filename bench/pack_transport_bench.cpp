// Round trips of the master/worker scheme's pack transport between two
// processes, with nothing else to do: process 0 sends a task pack (2023
// doubles, the size of a backward task pack of the three-year data set)
// and waits for the answer (220 doubles), which process 1 sends after an
// optional stretch of busy work standing in for the stage solve. Measures
// the mean round-trip time and each process's processor time per round
// trip for the transport's own sends and receives (waits that give the
// processor away) and for MPI's blocking send and receive, which poll at
// full speed. The work stretch shows what the waiting process costs the
// processor while the other one works.
//
//   mpirun -np 2 --bind-to none --oversubscribe bench_pack_transport [round trips] [work microseconds]
//
// Run it on two cores of their own (and once on one core, taskset -c N,
// where the two processes share it). A benchmark: never part of the tests.
#include <mpi.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sddp/packs/pack_transport.hpp"

namespace {

using Klokke = std::chrono::steady_clock;

double prosessortid() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// Busy work of about `us` microseconds.
void arbeid(long us) {
  if (us <= 0) return;
  const auto slutt = Klokke::now() + std::chrono::microseconds(us);
  volatile double x = 1.0;
  while (Klokke::now() < slutt) x = x * 1.0000001 + 1e-9;
}

struct Resultat {
  double vegg_us = 0.0;   // mean round trip, wall
  double cpu_us[2] = {};  // processor time per round trip, process 0 and 1
};

// One series of `n` round trips; `transport` picks the pack transport or
// plain blocking MPI.
Resultat serie(int rang, int n, long arbeid_us, bool transport) {
  std::vector<double> oppgave(2023, 1.5), svar(220, 2.5);
  MPI_Barrier(MPI_COMM_WORLD);
  const double cpu0 = prosessortid();
  const auto t0 = Klokke::now();
  for (int i = 1; i <= n; ++i) {
    int kilde = -1, merke = 0;
    if (rang == 0) {
      if (transport) {
        (void)vardolin::SendMPIPakkeUtenVent(1, i, oppgave);
        (void)vardolin::MottaMPIPakke(0, kilde, merke, svar);
      } else {
        MPI_Send(oppgave.data(), static_cast<int>(oppgave.size() * sizeof(double)), MPI_BYTE, 1, i, MPI_COMM_WORLD);
        MPI_Recv(svar.data(), static_cast<int>(svar.size() * sizeof(double)), MPI_BYTE, MPI_ANY_SOURCE, MPI_ANY_TAG,
                 MPI_COMM_WORLD, MPI_STATUS_IGNORE);
      }
    } else {
      if (transport) {
        (void)vardolin::MottaMPIPakke(1, kilde, merke, oppgave);
        arbeid(arbeid_us);
        (void)vardolin::SendMPIPakkeUtenVent(0, merke, svar);
      } else {
        MPI_Recv(oppgave.data(), static_cast<int>(oppgave.size() * sizeof(double)), MPI_BYTE, 0, MPI_ANY_TAG,
                 MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        arbeid(arbeid_us);
        MPI_Send(svar.data(), static_cast<int>(svar.size() * sizeof(double)), MPI_BYTE, 0, i, MPI_COMM_WORLD);
      }
    }
  }
  if (transport) (void)vardolin::FullforMPIPakker();
  const double vegg = std::chrono::duration<double>(Klokke::now() - t0).count();
  double cpu = prosessortid() - cpu0;
  Resultat r;
  r.vegg_us = 1e6 * vegg / n;
  double begge[2] = {};
  MPI_Gather(&cpu, 1, MPI_DOUBLE, begge, 1, MPI_DOUBLE, 0, MPI_COMM_WORLD);
  r.cpu_us[0] = 1e6 * begge[0] / n;
  r.cpu_us[1] = 1e6 * begge[1] / n;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  MPI_Init(&argc, &argv);
  int rang = 0, antall = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rang);
  MPI_Comm_size(MPI_COMM_WORLD, &antall);
  if (antall != 2) {
    if (rang == 0) std::fprintf(stderr, "pack transport bench: run it with 2 processes\n");
    MPI_Finalize();
    return 1;
  }
  const int n = argc > 1 ? std::atoi(argv[1]) : 20000;
  const long arbeid_us = argc > 2 ? std::atol(argv[2]) : 0;
  if (n < 1 || arbeid_us < 0) {
    if (rang == 0) std::fprintf(stderr, "pack transport bench: round trips >= 1, work >= 0 microseconds\n");
    MPI_Finalize();
    return 1;
  }
  (void)serie(rang, n / 10 + 1, arbeid_us, true);  // warm-up
  for (const bool transport : {true, false}) {
    const Resultat r = serie(rang, n, arbeid_us, transport);
    if (rang == 0)
      std::printf("pack transport bench: %-28s %d round trips, work %ld us: %.2f us per round trip, "
                  "processor time per round trip %.2f us (process 0), %.2f us (process 1)\n",
                  transport ? "transport (yielding waits)" : "blocking MPI_Send/MPI_Recv", n, arbeid_us, r.vegg_us,
                  r.cpu_us[0], r.cpu_us[1]);
  }
  MPI_Finalize();
  return 0;
}
