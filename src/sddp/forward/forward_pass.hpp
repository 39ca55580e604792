// The forward pass of the SDDP and the final simulation: the pass over the
// stages (ForlengsGjennomlop) with the inflow noise of the pass, the start
// energies, the weekly reservoir table made periodic and the exchange of the
// trajectories between lock-step processes; the forward stage (ForlengsSteg)
// with the scenario split, the gathered cut use and the mean end volumes;
// and the forward scenario solve (LosForlengsScenario) with the two cut sets
// that bracket the trajectory's weekly price. The passes reach the stage LP
// only through the stage seam of the state record (SDDPTilstand::Stegseam).
//
// What the passes need beyond the state record lives in the process's
// forward record Forlengsdata (owner: the iteration loop, which fills it
// before the first pass; reset_forlengsdata() for tests).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "restrictions/table/dyn_table.hpp"
#include "sddp/seam/stage_seam.hpp"
#include "sddp/state/sddp_state.hpp"
#include "util/arrays/parray.hpp"

namespace vardolin {

// Error code of a failed forward solve.
inline constexpr std::int32_t kFeilForlengsLosning = 700;

// The forward record of a process (Norwegian: forward data).
struct ForlengsdataRecord {
  // Sums of a pass beside Fkost and Fkostscen of the state record: the
  // expected end value (the future cost of the last stage weighted by the
  // scenario probability), and in the final simulation the two expected
  // end values of the end-value description, which the week results fill.
  double Sluttverdi = 0.0;
  double Sluttverdi1 = 0.0, Sluttverdi2 = 0.0;
  // The fourth accumulator of the run driver, printed with a failed solve.
  double Talprob = 0.0;
  // Timers in seconds: the exchange of the trajectories, all forward solves
  // and the solves on a newly built LP (counted with several processes).
  double TidFlytteMagvol = 0.0, TidLpsolFram = 0.0, TidLpsolFramNymod = 0.0;
  std::int32_t Losninger = 0;        // solves of the current stage
  // Scenario probability of scenario s at stage t; empty: 1 / AntScenarier.
  std::function<double(std::int32_t s, std::int32_t t)> Sannsynlighet;
  // The week's price points (ascending, one per end price level) and the
  // trajectory's weekly price; a week without points (or empty hooks)
  // solves with the first cut set at full weight.
  std::function<std::span<const double>(std::int32_t uke)> Prispunkter;
  std::function<float(std::int32_t s, std::int32_t p, std::int32_t uke)> Ukepris;
  // Week results of a final-simulation solve (none yet when empty).
  std::function<void(SDDPTilstand&, const Stegsvar&)> UkeResultat;
  // Segment end weeks of the load-period layout (ascending); empty: one
  // segment. Prisdata_endret is raised when a stage moves to a new segment.
  std::span<const std::int32_t> Segmentslutt;
  bool Prisdata_endret = false;
  // The inflow noise of a pass: the draw (empty: TrekkNyStoy over the
  // weeks of the inflow year the pass maps onto) from a seed; the clock
  // seed (empty: the system clock); a seed the caller already shares
  // (master/worker) instead of the clock.
  std::function<int(std::uint64_t fro)> TrekkStoy;
  std::function<std::uint64_t()> Klokkefro;
  std::optional<std::uint64_t> GittFro;
  std::uint64_t Fro = 0;  // the seed of the last pass
  // Final simulation: the conversion factor from volume to stored energy
  // of every module (M, GWh/Mm3), read for a week from the restriction
  // table (restriction type 7) when the table is given, else used as set;
  // the start energy per (scenario, price scenario), the run's total start
  // energy, the start reservoirs written back in a series simulation (M),
  // and the carry table (price scenario, scenario), released at the end of
  // the pass.
  const DynRestriksjon* Restriksjoner = nullptr;
  std::vector<float> Omregningsfaktor;
  PArray<float, 2> Startenergi;
  float TotalStartenergi = 0.0f;
  std::span<float> Startvolum;
  PArray<float, 2> Sluttsimtabell;
  // Ends the process after a stage error; empty: the trace files are
  // written and the process stops with exit status 1 (a parallel run's
  // other processes are aborted by the stop hook, none waits).
  std::function<void()> Avslutt;
  // The scenario split of the last stage: first scenario of process
  // 0..P (entry P is N + 1) and the counts of processes 0..P-1.
  std::vector<std::int32_t> Forstescenario, Scenarioantall;
  // Work vectors of the solves, sized at the start of a pass.
  std::vector<double> Sluttvolum, Hoyreside1, Hoyreside2, Tilsigsledd;
  // The next solve is the first on a newly built stage LP.
  bool NyttLP = false;
};

extern ForlengsdataRecord Forlengsdata;
void reset_forlengsdata();

// ForlengsGjennomlop: one forward pass (Sluttsimulering clear) over the
// weeks of the cut period, or the final simulation (set) over the
// simulation period, on the caller's state record. Draws the pass's inflow
// noise (in a lock-step parallel pass from process 0's clock seed,
// broadcast), sets the start energies of a final simulation, runs
// ForlengsSteg for every stage (lock-step) and stops the process after a
// stage that left an error in the error list; makes the weekly reservoir
// table periodic after a final simulation in series; releases the carry
// table; in a parallel lock-step ordinary pass, exchanges the trajectory
// planes and Fkostscen so every process holds every scenario. In the
// master/worker scheme it returns after the start energies.
void ForlengsGjennomlop(SDDPTilstand& t);

// ForlengsSteg: prepares stage Steg (week, segment, the LP when it is built
// once per stage) and, in the lock-step scheme, solves this process's block
// of scenarios (the whole set in the final simulation), gathers the cut use
// into Kuttaktivitet (price level 1) in an ordinary pass and sets the week's
// column of Hkorrdata to the scenario mean in a final simulation that is not
// a pure simulation. A failed stage build is recorded as error 700.
void ForlengsSteg(SDDPTilstand& t);

// LosForlengsScenario: solves the prepared stage for scenario Scenario and
// each price scenario 1..PassPrisscenarier: brackets the weekly price
// between the week's price points, folds the inflow terms into both cut
// sets' right-hand sides, solves through the seam, stores the end state in
// magvol plane Steg and adds the costs (the last stage of the pass adds the
// future cost). A failed solve prints the failure lines, sets Feilstatus to
// 1, records error 700 and ends the scenario; earlier price scenarios keep
// their results.
void LosForlengsScenario(SDDPTilstand& t);

// The weekly reservoir table made periodic (in place): for every week w from
// the table's first week F to `siste_kuttuke`, column w takes column F + ((w
// - F) mod (L - F + 1)), L = `siste_simuleringsuke`; so weeks up to L keep
// their values and later weeks repeat the simulated ones (with F = 1 this is
// column w mod L, L for 0). Weeks beyond the table are skipped; nothing
// happens when L lies before F.
void PeriodiskHkorrdata(PArray<double, 2>& Hkorrdata, std::int32_t siste_simuleringsuke,
                        std::int32_t siste_kuttuke);

// The head-correction terms of the stage builds of week w: with head
// correction in use (BrukerHkorr) SettStartvolum fills Tilstandsvektor1 at
// each module's state row from Hkorrdata (the mean of weeks w and w + 1,
// week w alone in the last week of Totalperiode) and the stage seam takes
// it; otherwise the seam gets none. False, with error 700 naming what is
// missing, when the table, the state vector or the module rows do not
// cover the modules.
[[nodiscard]] bool SettHogdeledd(SDDPTilstand& t, std::int32_t w);

// The conversion factors of week `uke` for modules 1..M into
// Forlengsdata.Omregningsfaktor (from the restriction table when one is
// given). False, with error 700 naming the week, when the factors do not
// cover the M modules.
[[nodiscard]] bool omregningsfaktorer(std::int32_t uke, std::int32_t M);

// The seed of a pass's inflow noise: the given seed when there is one, else
// the clock seed of process 0, broadcast to every process when `del` is set
// and MPI runs with several processes; otherwise this process's own.
std::uint64_t passfro(bool del);

}  // namespace vardolin
