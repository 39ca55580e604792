// The bindings that give a real SDDP run its results and files: the
// backward sweep's export hook over a kept-cut set owned here (the cuts of
// the short-term model's week, TAVO_lagrekutt), the end-of-pass hooks bound
// to the real report writers (cost summary, iteration statistics, breach
// report, the price of the water-value table, indvan.vln, the short-term
// model's files), and the final simulation's week-result and breach hooks.
//
// What the reports need beyond the state record and SDDPModell is handed in
// through Kjorekoblinger, which the run driver fills and keeps alive for the
// whole of KjorSDDP. KobleKjorerutiner binds everything at once; the
// partial binders below serve tests and other schemes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "assembly/coupling/coupling_interpolation.hpp"
#include "assembly/tavo/tavo_selection.hpp"
#include "price/model/price_model.hpp"
#include "results/detsim/detsim_output.hpp"
#include "results/detsim/detsim_road2.hpp"
#include "sddp/backward/backward_stage.hpp"
#include "sddp/endofpass/end_of_pass.hpp"
#include "sddp/finalsim/final_simulation.hpp"
#include "sddp/loop/iteration_loop.hpp"
#include "sddp/loop/lockstep_routines.hpp"
#include "sddp/reports/tavo_export.hpp"
#include "sddp/state/run_sddp.hpp"
#include "stage/solve/breaches.hpp"
#include "util/arrays/parray.hpp"
#include "util/arrays/real_kinds.hpp"

namespace vardolin {

// What the breach sums of one final-simulation solve read (Norwegian:
// breach basis): the views of the week, the solution, its upper bounds and
// the column descriptor of the stage build.
struct Bruddgrunnlag {
  Bruddvisning visning;
  std::span<const double> x;
  std::span<const double> ovre;
  std::int32_t ncol = 0;
  const Kolonneinfo* info = nullptr;
};

// One final-simulation solve's per-module week quantities of an area for
// the detailed week block (Norwegian: detail week data). Per-module spans
// hold the n modules of the area; the three tables hold module i of load
// period k at (k - 1) n + i - 1.
struct Detaljukedata {
  std::int32_t omraade = 0;                 // the area's number in the detailed writer
  std::int32_t n = 0;                       // its modules
  std::span<const float> referansevolum;    // (n)
  std::span<const float> produksjon;        // (n, load periods)
  std::span<const float> tapping;           // (n, load periods)
  std::span<const float> forbislipp;        // (n, load periods)
  std::span<const float> flom;              // (n) the modules' floods of the week
  std::span<const float> tilsig;            // (n) the inflow model's per-module week values
  std::span<const double> tilstandsvolum;   // (state rows) end volume of each state row
  std::span<const double> vannverdi;        // (state rows) water value of each state row
  // A week laid out in sequential stretches, for the sequential result
  // files: the stage's node volumes at the a + 1 boundaries (node j at
  // boundary i at i sekv_rader + j - 1; boundary 0 the start of the week)
  // and its water value in each stretch (at (s - 1) sekv_rader + j - 1),
  // the stretches' hours (a). Empty: the week is not sequential.
  std::int32_t sekv_rader = 0;
  std::span<const double> sekv_volum, sekv_verdi;
  std::span<const std::int32_t> sekv_timer;
  // The units of the open sequential result files (0: none open).
  int sekvenhet1 = 0, sekvenhet2 = 0;
};

// Work lists of the detailed week block (kept between weeks).
struct Detaljarbeid {
  std::vector<float> flom, tilsig;
  // The sums of a data-set load period over the layout's periods.
  std::vector<float> produksjon, tapping, forbislipp, sumflom, sumtilsig;
  // The stage inflows of a sequential week (module x period) for the
  // module series.
  std::vector<double> stegtilsig;
  std::vector<float> andeler;  // the periods' shares of the week's own hours
  std::vector<real4> delvol, pimag;  // the sequential files' records of a week
};

// The values of load period k (1-based) for the detailed week record: the
// area words the scenario's stored energy, the pumped energy of k, the
// week's spillage x h_k, the spillage of k, the gross production of k and
// the energy used for pumping in k; the module words the reference
// volumes, period k's columns of the three tables, the floods x h_k and
// the inflows x h_k (the last two formed in `w`). False, `v` untouched,
// when k lies outside 1..nper or a span is shorter than its count.
bool detaljperiode(const Detaljukedata& d, const Ukemengder& u, std::int32_t k, Detaljarbeid& w,
                   DetsimresPeriodValues& v);

// SkrivDetaljuke: every load period of the week into the detailed week
// record (LAGREDETUKE), then the week block (SKDETUKE with the week, the
// solve counter `teller` and the kind "SIMT"). The record holds the data
// set's load periods: a week laid out in more periods (sequential
// stretches, a part week) is gathered onto them by u.dataperiode, the
// energies, spillages and inflows summed (the week's spillage and inflow,
// which are those of its own hours, spread by the periods' shares of those
// hours), the production, discharge and
// bypass rates weighted by the periods' shares of the week, the levels
// (reservoirs, stored energy) the week's. Returns 0, or 1 when a period
// does not fit (nothing more is stored) or the writer reports an error;
// the caller reports the failure (SkrivDetsimUke).
//
// With Sluttsimdata.Modulserier set the week goes to that record's module
// series instead (LagreModuluke). Either way a sequential week of a run
// with the sequential result files open (d.sekvenhet1, d.sekvenhet2) adds
// its records to them (SkrivDetsimTillegg, scenario = `teller`: the first
// n of the stage's nodes, boundary volumes and stretch water values).
int SkrivDetaljuke(const Detaljukedata& d, const Ukemengder& u, std::int32_t uke, std::int32_t teller,
                   Detaljarbeid& w);

// LagreModuluke: the detailed week into the module series of the in-memory
// road's run record `r`, on the master (elsewhere nothing is kept and 0 is
// returned). The week's layout decides how: the data set's load periods
// (P = NPENM, each its own data period) or one merged period are laid into
// the week buffers (detsimres_store_module_values, spillage and inflow by
// the periods' shares h of the week's own hours) and spread over the week's result
// steps; the sequential stretches of a week, or the last P of them in a
// part week, go to their own steps (f = steps per week - P + 1), the
// inflows through the stage inflow table (detsimres_store_week). Every
// step holds the week's end reservoir. The simulated year is the store
// index `teller` over the record's series per year, the week index uke -
// JSTART + 1. Returns 0, or 1 (nothing or part stored) when the block has
// another module count or short lists, the layout fits neither kind, or
// the store refuses the week.
int LagreModuluke(Modulstruktur& r, const Detaljukedata& d, const Ukemengder& u, std::int32_t uke,
                  std::int32_t teller, Detaljarbeid& w);

// The run's inputs and kept state of the bindings (Norwegian: run
// bindings). Per-module spans hold the M modules in model order. Owner: the
// run driver; it must outlive KjorSDDP. Spans and pointers stay the
// caller's.
struct Kjorekoblinger {
  // --- The price model (null: the run has none; its NPUNKT is the number
  // of price levels the reports are told).
  const Prismodell* Priser = nullptr;

  // --- The export to the short-term model (used when SDDPModell::TavoUttak).
  TavoValgpost Tavovalg;                          // chosen week, the two levels and the price
  std::span<const std::int32_t> TavokuttUker;     // the "-tavokutt" list
  std::span<const std::int32_t> RegulertSerie;    // (M) inflow series of the regulated inflow
  std::span<const std::int32_t> UregulertSerie;   // (M) inflow series of the unregulated inflow
  const PArray<double, 2>* Tilsigstabell1 = nullptr;  // (52, d) weekly tables of the inflow model
  const PArray<double, 2>* Tilsigstabell2 = nullptr;
  std::span<const float> Modulverdi;              // (M) module value of the inflow model
  std::string Omraadefil;                         // the area file name
  std::string Eksklusjonsfil;                     // empty: "mod_ikke_i_tavo.txt"

  // --- The water-value table and the export's energy figures.
  std::span<const std::string> Modulnavn;         // (M)
  std::span<const float> Energiekvivalent;        // (M) kWh/m3 down to the sea
  const PArray<std::int32_t, 2>* Nedstrom = nullptr;  // (M, 3) downstream links
  bool Begrens = false;                           // restricting logical of the restriction file head
  std::span<const float> Begrensverdi;            // (M) the value it tests

  // --- Final simulation: the week quantities of a solve and the breach
  // basis of a solve; false from either is an error of the week (error 700,
  // Feilstatus 1). Empty hooks (a stage seam without week quantities) leave
  // the final simulation with the market value and end figures only / no
  // breaches.
  std::function<bool(SDDPTilstand&, const Stegsvar&, Ukeresultatdata&)> Ukedata;
  std::function<bool(SDDPTilstand&, const Stegsvar&, Bruddgrunnlag&)> Brudddata;
  // The detailed week block of a solve (false: none); used when the week
  // data ask for detailed results and bring no detail routine of their own.
  std::function<bool(SDDPTilstand&, const Stegsvar&, Detaljukedata&)> Detaljdata;

  // --- Kept by the bindings.
  TavoKuttsett Tavosett;          // counts of the kept cuts; the arrays are the state record's
  int Tavostatus = 0;             // the last export status (0 or the failing writer's)
  Bruddsummer Brudd{};            // the final simulation's breach sums
  // Positions 10-13 of Brudd (the cut solves' draw-down uses) over every
  // process of a lock-step run, where each solves its share of the backward
  // sweeps; empty in other runs, whose Brudd holds them all.
  std::optional<std::array<double, 4>> KuttstatistikkAlle;
  std::vector<double> Provevolum; // work: trial volumes of the new cuts
  std::vector<double> Sannsynligheter;  // work: scenario probabilities
  std::vector<float> Maksvolum, Restvolum;  // work: the water-value table's volumes
  PArray<float, 2> Vannverdier;   // work: first-week water values (M, 1)
  const Stegsvar* Svar = nullptr; // the answer of the solve whose week results are being formed
  Detaljarbeid Detaljer;          // work lists of the detailed week block
  std::vector<double> Sluttverdier, Sluttgradient;  // work lists of the end values
  KoblingsTabell Sluttverditabell;                  // work table of the end values' levels
};

// Points the kept-cut set at the export arrays of the state record.
void tavo_pek(SDDPTilstand& t, TavoKuttsett& sett);

// The number of new cuts the backward stage just stored: J x E problems,
// at most the room R (the slot list of an ordinary sweep is J x E long
// when the free slots suffice and R long otherwise); 0 when R < 1.
std::int32_t tavo_nye_kutt(std::int32_t J, std::int32_t E, std::int32_t R);

// The export hook of the backward stage: the new cuts of store week
// Steg - 1 (slots Kuttvalgliste(1..n), n = tavo_nye_kutt(J, E, Kuttgrense),
// J = b.AntStegtilstander) kept in k.Tavosett with the trial volumes of
// their problems (problem p: trial state (p-1) div E + 1, noise level
// (p-1) mod E + 1, magvol(1..V, j, e, Steg - 1)). A store that does not fit
// (TAVO_lagrekutt's kTavoUtenforTabell, or trial volumes outside magvol)
// keeps the earlier set and records a warning; the sweep goes on. Nothing
// when the model does not generate the export.
void TavoLagreKuttIBaklengs(SDDPTilstand& t, const Baklengsdata& b, Kjorekoblinger& k);

// Binds b.TavoLagreKutt to TavoLagreKuttIBaklengs over `k`; when the
// export is generated (k.Tavovalg.GenererTavo non-zero) also the export
// week (the chosen week) and the "-tavokutt" weeks, each only when b has
// none yet. Nothing else of b changes.
void koble_tavo_lagring(Baklengsdata& b, Kjorekoblinger& k);

// The end-of-pass export: the reference volumes (TAVO_lagrekutt, mode
// reference), the water-value file tavo-<area>.dat and the -tavokutt cut
// files with the module-coupling file. Each writer reports its own failure
// and the run goes on; k.Tavostatus keeps the first failing status of the
// call (0 when all went well).
void SkrivTavoFiler(SDDPTilstand& t, Kjorekoblinger& k);

// Finishes Prissum(1), the price of the water-value table: with a price
// model of price levels its price of level Midtnivaa in the first week of
// the pass period (kept when the table lacks the entry); else divided by T.
void FullforPrissum(SDDPTilstand& t, const Kjorekoblinger& k);

// indvan.vln from the state record and `k` (modules 1..M, one value set:
// X = Startvannverdi(j, 1, its first plane), the maximum volumes from the
// capacities, the start volumes of the model, the rest volumes the
// probability-weighted mean end reservoirs, the market value as the cost
// summary left it in Sluttsimdata). Returns SkrivIndvan's status, or 1
// with nothing written when an input is missing.
int SkrivIndvanFraTilstand(SDDPTilstand& t, Kjorekoblinger& k);

// Releases the final simulation's restriction-group result records and the
// lists of the groups' text records. The text records themselves (the
// groups and their values, which the run driver hands in once) stay, so
// the second pass of a head-correction pair builds its groups again.
// Never fails.
void FrigjorRestriksjonsgrupper();

// The iteration statistics of the state record: SkrivIterasjonsstatistikk
// with Iter, S, the scenario probabilities of the pass's last week
// (Forlengsdata's hook, else 1/T), Fkostscen (scaled in place) and the
// run's price scale; the four results go to StatMiddel, StatAvvik,
// StatMinimum and StatMaksimum of the record. Nothing without Fkostscen.
void SkrivStatistikkFraTilstand(SDDPTilstand& t, Kjorekoblinger& k);

// Binds the loop's statistics hook (after each iteration line with
// "-printall") to SkrivStatistikkFraTilstand over `k`. The run driver
// calls it on the record of laasesteg_rutiner before
// sett_laasesteg_rutiner.
void koble_iterasjonsstatistikk(SDDPLoopRutiner& loop, Kjorekoblinger& k);

// The end-of-pass hooks over the real writers: restriction-group records
// released (FrigjorRestriksjonsgrupper); the cost summary (its scaled market value, end stored energy
// and end values written back to Sluttsimdata and Forlengsdata); the
// iteration statistics; the breach report over k.Brudd; Prissum
// (FullforPrissum); indvan.vln (SkrivIndvanFraTilstand); the export
// (SkrivTavoFiler). `k` must outlive the hooks.
Passutdatarutiner passutdata_rutiner(Kjorekoblinger& k);

// Binds the final simulation's week-data, breach-sum and breach-reset hooks
// of Sluttsimdata over `k`. A week whose data ask for detailed results
// without a detail routine of their own gets SkrivDetaljuke over
// k.Detaljdata (solve counter = the store index of the scenario and price
// scenario, the local final simulation's order; no detail data: failure).
void koble_sluttsimulering(Kjorekoblinger& k);

// The value of end state `x` under the end-value function `f` (the value
// of the stored water, that is minus the function's cost). With `full` the
// function's first level, as its full description gives it. Otherwise the
// function prepared for the scenario's price `pris` among the week's price
// points (ascending, one per end level; n = the smaller of their count and
// the function's levels), the levels' values reduced to the price by the
// coupling tables' interpolation: at or below the first point level 1, at
// or above point n level n, between two points linear between their levels
// by the price's place between them; a week without points: level 1.
// `verdi`, `G` and `tabell` are work lists (they grow, never shrink). 0
// when the function is missing or has no levels.
double sluttverdi_ved_pris(const Sluttverdivisning& f, std::span<const double> x, std::span<const double> punkter,
                           float pris, bool full, std::vector<double>& verdi, std::vector<double>& G,
                           KoblingsTabell& tabell);

// Binds Sluttsimdata.Sluttverdi (the final simulation's two end values of
// the last week) to sluttverdi_ved_pris over `f` with k's work lists: the
// end state's first AntTilstandsvar entries (all when 0), the points of
// week t.Uke and the price of (t.Scenario, t.Prisscenario) from
// Forlengsdata's Prispunkter and Ukepris hooks (no hook: no points). `f`
// and `k` must outlive the hook.
void koble_sluttverdi(Kjorekoblinger& k, const Sluttverdivisning& f);

// The one entry point of the run driver: koble_tavo_lagring on d.Baklengs
// (when set), sett_passutdata(r, passutdata_rutiner(k)),
// koble_sluttsimulering(k) and, when d.Baklengs is set,
// koble_sluttverdi(k, d.Baklengs->Sluttverdi) (the end-value function the
// backward sweep uses at the last stage). Call it after
// laasesteg_rutiner(d) and sett_laasesteg_rutiner. Never fails.
void KobleKjorerutiner(Kjorekoblinger& k, SDDPRutiner& r, Laasestegdata& d);

// The whole lock-step run in one call: the loop routines of
// laasesteg_rutiner(d) with their statistics hook bound
// (koble_iterasjonsstatistikk), put into `r` by sett_laasesteg_rutiner
// (with `sum_startkost`), then KobleKjorerutiner(k, r, d); a copy of the
// loop routines as bound goes to *bundet when given. Never fails.
void KobleLaasestegkjoring(Kjorekoblinger& k, SDDPRutiner& r, Laasestegdata& d, double* sum_startkost = nullptr,
                           SDDPLoopRutiner* bundet = nullptr);

}  // namespace vardolin
