// The probe of the whole-run benchmark: the model program's own main
// routine, linked with wrappers (ld --wrap) around the stage solve, the
// LP layer's solve, the sweeps and the master's hand-out phases. The
// wrappers add up counts and wall seconds; at the end of the process one
// line per process goes to standard error, which bench/whole_run.sh reads.
// The run itself (inputs, outputs, log, exit status) is the model's.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "lp/bridge/solver_layer.hpp"
#include "sddp/backward/backward_stage.hpp"
#include "sddp/forward/forward_pass.hpp"
#include "sddp/master/task_handout.hpp"
#include "sddp/state/sddp_state.hpp"
#include "stage/solve/lp_sol.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Probe {
  long long stage_solves = 0;   // LPSol calls
  long long lp_solves = 0;      // solver calls (cut rounds and retries)
  double lp_seconds = 0.0;      // wall seconds inside the solver calls
  double stage_seconds = 0.0;   // wall seconds inside LPSol
  double backward_seconds = 0.0;
  double forward_seconds = 0.0;
  double final_seconds = 0.0;
  int backward_sweeps = 0;
  int forward_passes = 0;
  Clock::time_point start = Clock::now();
};

Probe& probe() {
  static Probe p;
  return p;
}

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

int process_number() {
  for (const char* name : {"OMPI_COMM_WORLD_RANK", "PMI_RANK"})
    if (const char* v = std::getenv(name)) return std::atoi(v);
  return 0;
}

// User and system seconds of the process so far.
double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

void report() {
  const Probe& p = probe();
  std::fprintf(stderr,
               "whole-run probe: process %d wall %.6f cpu %.6f stage_solves %lld lp_solves %lld lp_seconds %.6f "
               "stage_seconds %.6f backward_sweeps %d backward_seconds %.6f forward_passes %d "
               "forward_seconds %.6f final_seconds %.6f\n",
               process_number(), since(p.start), cpu_seconds(), p.stage_solves, p.lp_solves, p.lp_seconds, p.stage_seconds,
               p.backward_sweeps, p.backward_seconds, p.forward_passes, p.forward_seconds, p.final_seconds);
}

const bool registered = [] {
  probe();
  return std::atexit(report) == 0;
}();

}  // namespace

using vardolin::LPModell;
using vardolin::LPSolFlagg;
using vardolin::LPSolInn;
using vardolin::LPSolParametre;
using vardolin::LPSolTilstand;
using vardolin::LPSolUt;
using vardolin::MPIOppgavesett;
using vardolin::Baklengsdata;
using vardolin::Fordelingsrutiner;
using vardolin::SDDPTilstand;

extern "C" {

int __real__ZN8vardolin8lp_solveERNS_13lp_solve_argsE(vardolin::lp_solve_args& a);
int __wrap__ZN8vardolin8lp_solveERNS_13lp_solve_argsE(vardolin::lp_solve_args& a) {
  const auto t0 = Clock::now();
  const int s = __real__ZN8vardolin8lp_solveERNS_13lp_solve_argsE(a);
  probe().lp_seconds += since(t0);
  ++probe().lp_solves;
  return s;
}

// LPSol
int __real__ZN8vardolin5LPSolERNS_13LPSolTilstandERNS_8LPModellERSt6vectorIiSaIiEERKNS_8LPSolInnERNS_10LPSolFlaggERKNS_14LPSolParametreERiRNS_7LPSolUtE(
    LPSolTilstand&, LPModell&, std::vector<int>&, const LPSolInn&, LPSolFlagg&, const LPSolParametre&, std::int32_t&,
    LPSolUt&);
int __wrap__ZN8vardolin5LPSolERNS_13LPSolTilstandERNS_8LPModellERSt6vectorIiSaIiEERKNS_8LPSolInnERNS_10LPSolFlaggERKNS_14LPSolParametreERiRNS_7LPSolUtE(
    LPSolTilstand& st, LPModell& lp, std::vector<int>& radkart, const LPSolInn& d, LPSolFlagg& f,
    const LPSolParametre& par, std::int32_t& start, LPSolUt& ut) {
  const auto t0 = Clock::now();
  const int s =
      __real__ZN8vardolin5LPSolERNS_13LPSolTilstandERNS_8LPModellERSt6vectorIiSaIiEERKNS_8LPSolInnERNS_10LPSolFlaggERKNS_14LPSolParametreERiRNS_7LPSolUtE(
          st, lp, radkart, d, f, par, start, ut);
  probe().stage_seconds += since(t0);
  ++probe().stage_solves;
  return s;
}

// BaklengsGjennomlop: the whole sweep with one process or in lock-step; the
// master's share of a master/worker sweep (the rest is its hand-out phase).
void __real__ZN8vardolin18BaklengsGjennomlopERNS_12SDDPTilstandERNS_12BaklengsdataE(SDDPTilstand&, Baklengsdata&);
void __wrap__ZN8vardolin18BaklengsGjennomlopERNS_12SDDPTilstandERNS_12BaklengsdataE(SDDPTilstand& t, Baklengsdata& b) {
  const auto t0 = Clock::now();
  __real__ZN8vardolin18BaklengsGjennomlopERNS_12SDDPTilstandERNS_12BaklengsdataE(t, b);
  probe().backward_seconds += since(t0);
  if (!vardolin::SDDPSkjema.MasterArbeider) ++probe().backward_sweeps;
}

// ForlengsGjennomlop: a forward pass or the final simulation.
void __real__ZN8vardolin18ForlengsGjennomlopERNS_12SDDPTilstandE(SDDPTilstand&);
void __wrap__ZN8vardolin18ForlengsGjennomlopERNS_12SDDPTilstandE(SDDPTilstand& t) {
  const bool final = t.Sluttsimulering;
  const auto t0 = Clock::now();
  __real__ZN8vardolin18ForlengsGjennomlopERNS_12SDDPTilstandE(t);
  if (vardolin::SDDPSkjema.MasterArbeider) return;  // a worker's set-up of its pass
  (final ? probe().final_seconds : probe().forward_seconds) += since(t0);
  if (!final) ++probe().forward_passes;
}

// FordelOppgaver: the master's hand-out of one phase.
int __real__ZN8vardolin14FordelOppgaverERNS_12SDDPTilstandEiRNS_14MPIOppgavesettERKNS_17FordelingsrutinerE(
    SDDPTilstand&, std::int32_t, MPIOppgavesett&, const Fordelingsrutiner&);
int __wrap__ZN8vardolin14FordelOppgaverERNS_12SDDPTilstandEiRNS_14MPIOppgavesettERKNS_17FordelingsrutinerE(
    SDDPTilstand& t, std::int32_t fase, MPIOppgavesett& sett, const Fordelingsrutiner& r) {
  const auto t0 = Clock::now();
  const int s =
      __real__ZN8vardolin14FordelOppgaverERNS_12SDDPTilstandEiRNS_14MPIOppgavesettERKNS_17FordelingsrutinerE(
          t, fase, sett, r);
  const double dt = since(t0);
  if (fase == vardolin::kFaseBaklengs) {
    probe().backward_seconds += dt;
    ++probe().backward_sweeps;
  } else if (fase == vardolin::kFaseForlengs) {
    probe().forward_seconds += dt;
    ++probe().forward_passes;
  } else if (fase == vardolin::kFaseSluttsim) {
    probe().final_seconds += dt;
  }
  return s;
}

}  // extern "C"
