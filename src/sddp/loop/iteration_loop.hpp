// The lock-step iteration loop SDDPUtenMaster with its stop rule, cost
// prints, ring of start states and extra sweep, the head-correction check
// SjekkHogdekorreksjon, and the pieces of the loop that a master/worker loop
// shares (VurderIterasjon: cost scaling, prints and the stop rule; the
// forward-pass preparation; the ring; the print lines).
//
// The sweeps, passes and set-ups the loop calls reach it through the hook
// record SDDPLoopRutiner; a hook left empty does nothing (the collective
// hooks fall back to the MPI layer). Failures: an error recorded by any
// process during a backward sweep or a forward pass ends every process of
// the run with a non-zero exit status at the next check point after the
// sweep or pass (the processes agree on a failure flag there, so none waits
// at a later collective).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "sddp/state/run_sddp.hpp"
#include "sddp/state/sddp_state.hpp"

namespace vardolin {

// The extra-trial-state factors, in the order they are applied.
inline constexpr std::array<float, 8> kTilleggsfaktorer = {-1.0f, 1.0f, -0.2f, 0.2f, -0.1f, 0.1f, -0.05f, 0.05f};

// Error code of the loop (LP solver not opened).
inline constexpr std::int32_t kFeilLPLoser = 100;

// The routines the loop calls (Norwegian: loop routines).
struct SDDPLoopRutiner {
  // Opens the LP solver; 0 or the solver layer's status. Empty: solver_apne().
  std::function<int()> AapneLPLoser;
  // Closes the LP solver. Empty: the solver layer's close.
  std::function<void()> LukkLPLoser;
  std::function<void(SDDPTilstand&)> BaklengsGjennomlop;  // one backward sweep
  std::function<void(SDDPTilstand&)> ForlengsGjennomlop;  // one forward pass or the final simulation
  // Makes the extra trial states from the factors (the first
  // AntTilleggsfaktorer of kTilleggsfaktorer are passed).
  std::function<void(SDDPTilstand&, std::span<const float>)> LagTilleggstilstander;
  // Set-up of the final simulation. Empty: `Iter` is raised by 1, the
  // trial-state count becomes T and the forward costs are cleared.
  std::function<void(SDDPTilstand&)> InitSluttsimulering;
  std::function<void(SDDPTilstand&)> SkrivIterasjonsstatistikk;  // with "-printall", after each test
  std::function<void(SDDPTilstand&)> KopierTilsigsmodell;        // calibration runs, before a forward pass
  // The forward pass's own flags before each ordinary forward pass (its
  // end-value sum, the stage solves' missing-reference and further-stage flags).
  std::function<void(SDDPTilstand&)> ForberedForlengs;
  // Collective operations. Empty: MPI barrier; reduce (sum onto process 0)
  // in a parallel run; all-reduce of the failure flag in a parallel run.
  std::function<void()> Barriere;
  std::function<void(double& fkost, double& fkostsum, double& kkost)> SummerKostnader;
  std::function<bool(bool egen_feil)> NoenFeil;
  // Ends this process after an agreed failure (must not return). Empty:
  // the trace files with the own process number, exit status 1.
  std::function<void()> AvsluttVedFeil;
  // Job progress report ("-job"). Empty: hpc_job_progress.
  std::function<void(int)> Jobbframdrift;
};

// How the scheme differs in the shared steps (Norwegian: iteration scheme).
struct Iterasjonsskjema {
  // Master/worker: the costs come summed from the result packs (no reduce,
  // FkostSum unused) and the printed backward cost is Kkost itself; lock-step
  // reduces onto process 0 and prints Kkost / E.
  bool MasterArbeider = false;
};

// What the loop does after the tests of one cycle.
enum class Iterasjonsutfall {
  Fortsett,       // on to the forward pass (or the final simulation when Sluttsimulering is set)
  Ekstrasveip,    // the stop rule fired: the extra-trial-state sweep follows
  IngenSluttsim,  // "-strategi": the iterations end without extra sweep and final simulation
  Feil,           // the trajectories do not hold what the measure needs: error 100 recorded, the run ends
};

// The limits (STA, MIN): STAITER1/MINITER1 while Hogdeomkjoring is set,
// else STAITER/MINITER.
std::array<std::int32_t, 2> iterasjonsgrenser(const SDDPTilstand& t);

// Weeks of the cut period (the weeks of an ordinary forward pass).
std::int32_t kuttperiode_uker(const SDDPTilstand& t);

// The steps after a backward sweep: scales the costs (and sums them over
// the processes in lock-step), prints the short or long iteration line,
// takes the convergence measure and applies the stop rule; saves the
// reference trajectories; when the rule fires it makes the extra trial
// states. Sets Sluttsimulering when the iterations are over.
Iterasjonsutfall VurderIterasjon(SDDPTilstand& t, const Iterasjonsskjema& skjema, const SDDPLoopRutiner& r);

// Prepares the next ordinary forward pass (costs and counts, Iter + 1, the
// forward line, the "-printlp" flag of the "-printitera" list).
void ForberedForlengsPass(SDDPTilstand& t, const SDDPLoopRutiner& r);

// Ring of start states of a series simulation: the start state of every
// scenario's first price scenario (and of the first scenario's price
// scenarios) takes the end state of the trajectory before it at plane
// min(52, W) (W weeks of the cut period, held within `magvol`).
void RingAvStarttilstander(SDDPTilstand& t);

// After a final simulation in series: process 0 writes the start states of
// every scenario and price scenario (plane 0 of the trajectories) to
// "StmagSerie.SDDP". A file that cannot be written is skipped without a
// message; other processes do nothing.
void SkrivSerieStartmagasin(const SDDPTilstand& t);

// Print lines (without line end).
std::string baklengs_linje(std::int32_t iter);
std::string forlengs_linje(std::int32_t iter);  // printed after an empty line
std::array<std::string, 2> kort_iterasjonslinje(std::int32_t iter, double fkost, double kkost);
std::array<std::string, 2> lang_iterasjonslinje(std::int32_t iter, float vektet, float summag, double fkost,
                                                double kkost);

// The lock-step loop on the caller's state record with the given routines.
// Failures go to the error list; see the file comment for the failure ends.
void SDDPUtenMaster(SDDPTilstand& t, const SDDPLoopRutiner& r);
// The same with the standard routines.
void SDDPUtenMaster(SDDPTilstand& t);

// The standard routines of the loop: the passes of the SDDP library once
// they are linked in; collective hooks over MPI.
SDDPLoopRutiner standard_looprutiner();

// After a pass: when Hogdeomkjoring is set and the SDDP status is 0, the
// master prints the two rerun lines, "-newhead" is cleared, Omkjoring is set
// and the accumulated start-up cost (when given) is reset to 0. Otherwise
// nothing. Never fails.
void SjekkHogdekorreksjon(SDDPTilstand& t, double* sum_startkost = nullptr);

// Puts the lock-step loop (with `loop` as its routines) and the
// head-correction check (resetting *sum_startkost when given) into the
// hooks of KjorSDDP. The other hooks are left as they are.
void sett_laasesteg_rutiner(SDDPRutiner& r, SDDPLoopRutiner loop, double* sum_startkost = nullptr);

}  // namespace vardolin
