// The SDDP step of the run driver: from the driver's model records it puts
// together what KjorSDDP needs (the SDDP model record, the real stage with
// its week and price sources, the backward sweep's price-model data, the
// lock-step data and the run hooks, with several processes the master and
// worker loops) and runs the SDDP, its status kept apart from the run's.
//
// The price source and the price-model data of the backward sweep are
// separate routines so that they can be checked on their own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "assembly/endvalues/end_values.hpp"
#include "price/stages/market_prices.hpp"
#include "sddp/backward/backward_stage.hpp"
#include "sddp/loop/lockstep_routines.hpp"
#include "sddp/master/master_worker.hpp"
#include "sddp/realstage/real_stage.hpp"
#include "sddp/runhooks/real_stage_week.hpp"
#include "sddp/runhooks/run_hooks.hpp"
#include "sddp/state/run_sddp.hpp"

namespace vardolin {

struct Driverdata;
struct PrisRekke;
struct Prisrekkeliste;
struct Trinndata;
struct Hydroinndata;
struct Tilsigsmodelldata;

// Statuses of the price source.
inline constexpr int kPrisdataMangler = 41;   // no price model or series, or no built stage
inline constexpr int kPrisdataUtenfor = 42;   // the week, level, scenario or year is not in the data

// The price-dependent market objects the price source prices (Norwegian:
// price-object data): object t stands for slot t of the build's price
// table (the area's preference objects in their running order), with its
// coefficients a (per unit of market price), b (constant) and c (per unit
// of its second series), the second series' place in the data set's list
// of price series (0 or less: none), the place of the area's own series in
// that list (the market price of a scenario; raised to 1 when below), the
// list itself (null: no second series can be read) and the upper bound of
// every object price.
struct Prisobjektdata {
  std::vector<float> a, b, c;
  std::vector<std::int32_t> serie;
  std::int32_t prisserie = 1;
  const Prisrekkeliste* liste = nullptr;
  float MaksPris = 1.0e6F;
};

// The preference objects of the market record `m` as price objects: a =
// PrefFaktorA, b = PrefKonstant, c = PrefFaktorB and the series
// PrefPrisrekke of each, the area's series OmrPrisrekke, with `liste` and
// `makspris`. Objects whose coefficient tables were not kept are left out
// (the source then refuses a build that prices them). Never fails.
Prisobjektdata prisobjekter_fra_marked(const Trinndata& m, const Prisrekkeliste* liste, float makspris);

// The price source of the real stage over the run's price points (the
// price of level k in a week; the price model's or the points the run
// computed from the series, both (level, week)) and the price series (a
// scenario's price of each load period of a week). It prices every
// price-dependent market column of the stage built last through
// BeregnMarkedspriser: object t of `Objekter` in slot t of the build's
// price table, price = a x market price + b + c x its second series,
// times the load period's price factor at a level, bounded to 0..MaksPris,
// negative for a column the build stored as negative, times the week's
// discount factor, into the build's objective. The stage solve reloads the
// problem from the build when the price flag is set, which the real stage
// does around each call.
class Prisdatakilde final : public PriceSource {
 public:
  // `bygg` and `lp` are the stage build and its index tables (the real
  // stage's records); `punktpris` and `rekke` may be null (levels or
  // scenarios then fail with kPrisdataMangler). All must outlive the source.
  Prisdatakilde(StegLPBygg& bygg, const StegLP& lp, const PArray<double, 2>* punktpris, const PrisRekke* rekke);

  // The discount factor of the week built last (empty: 1).
  std::function<float()> diskonto;
  // The load-period layout of the week built last (empty or null: stage
  // period p is the data set's load period p).
  std::function<const WeekStageData*()> ukeoppsett;
  // The price-series year index of each scenario (scenario s at s - 1);
  // empty: the scenario number itself.
  std::vector<std::int32_t> Scenarioaar;
  // The objects of the build's price slots (see Prisobjektdata).
  Prisobjektdata Objekter;
  // With price profiles per price point (NODEPRISPROFIL): replaces the
  // load-period price factors of level k in week `uke` (P values, the
  // series' factors on entry); returns 0 or a failure status. Empty: the
  // series' factors stay.
  std::function<int(std::int32_t uke, std::int32_t k, std::span<float> faktorer)> Prisprofil;

  // Price level k of absolute week `uke`: the market price is the level's
  // point price, each period's price factor that of the week's layout when
  // it has its own factors, else the series' load-period factor of the data
  // set's load period behind the period (1 in a merged week or when the
  // series holds none), or the profile's; a second series counts with its
  // mean price of that period and week (Prisavsn; hour-weighted over the
  // week in a merged week). Returns 0, kPrisdataMangler (no points, or a
  // price slot of the build without an object) or kPrisdataUtenfor (the
  // week, level or a second series' week outside the data, a column outside
  // the build); nothing is written then.
  [[nodiscard]] int level(std::int32_t uke, std::int32_t k) override;
  // The series' price of each period of week `uke` for price scenario
  // `prisscenario` in the year of `scenario` as the market price (the price
  // of the data set's load period behind the period, the week's
  // hour-weighted mean in a merged week), a second series with its own
  // price of that period, week, price scenario and year. Returns 0,
  // kPrisdataMangler or kPrisdataUtenfor (nothing written then).
  [[nodiscard]] int scenario(std::int32_t uke, std::int32_t scenario, std::int32_t prisscenario) override;

  // The market price of each load period of the last call (a level: the
  // point price times the period's factor).
  std::span<const float> siste_priser() const { return priser_; }

 private:
  int forbered(std::int32_t& P, std::int32_t& n);
  int skriv(bool scenario_mode);
  // The data set's load period behind period p of the week's layout (0 in
  // a merged week).
  std::int32_t dataperiode(std::int32_t p) const;

  StegLPBygg& bygg_;
  const StegLP& lp_;
  const PArray<double, 2>* punktpris_;
  const PrisRekke* rekke_;
  std::vector<float> priser_;
  Markedsprisdata data_;
  float ukefaktor_[1] = {1.0F};
};

// Puts the price model into the backward sweep's data: `nivaaer` price
// levels, the probability of level m after level k in the week before from
// `overgang` (k, m, week before; weeks outside the table take its nearest
// week; levels outside it give 0), and `startnivaa` held to 1..levels as
// the start price level. Below one level the sweep has no price levels
// (every weight 1). `overgang` must outlive `b`. Never fails.
void fyll_baklengs_prismodell(std::int32_t nivaaer, const PArray<double, 3>& overgang, std::int32_t startnivaa,
                              Baklengsdata& b);

// The SDDP of one run over a stage seam with the run's hooks bound (the
// part of step 54 that does not depend on how the stage is built). The
// caller fills `Modell` (counts, module tables, trajectories; Feilstatus
// may stay null: it then points at `Status`), the lock-step data's
// reservoir limits and module index (`Laasesteg.Grenser`,
// `Laasesteg.Modulindeks`), the backward data's price model and end values
// (`Baklengs`) and the report inputs (`Koblinger`). Everything here must
// stay in place while the SDDP runs.
struct SDDPKjoring {
  SDDPModell Modell;
  Baklengsdata Baklengs;
  Laasestegdata Laasesteg;
  Kjorekoblinger Koblinger;
  MasterArbeiderdata MasterArbeider;
  SDDPRutiner Rutiner;
  SDDPTilstand Tilstand;
  EnProsessKommunikator En;
  MPIKommunikator Mpi;
  double SumStartkost = 0.0;
  // The start-up cost sum that a head-correction rerun clears: the run's
  // start-up data's SumStartkost, to which the final simulation's solves add
  // (null: SumStartkost above).
  double* Startkostsum = nullptr;
  std::int32_t Status = 0;
  // With "-kalib": the price-dependent market record whose step prices the
  // calibration copy writes back before each pass (null: no copy bound),
  // and the pass's calibration table as prices (work).
  Trinndata* Kalibreringsmarked = nullptr;
  std::vector<float> Kalibreringskilde;
  // The loop routines as bound (the lock-step scheme's; the master/worker
  // scheme keeps its own in MasterArbeider).
  SDDPLoopRutiner Loop;
};

// The routines the bound run calls but finds empty, by name ("Loop.
// BaklengsGjennomlop", "Sluttsimdata.Ukedata", ...): the pass routines of
// the scheme (with several processes the master and worker loops), the
// loop's sweeps, passes, extra trial states, final-simulation set-up and
// statistics, the end-of-pass output and the head-correction check, the
// final simulation's week data, breach sums and end values, the forward
// pass's week results and, with more than one price level, its price
// points; with "-kalib" and preference objects in the market record
// (Kal_prispunkter) the three calibration copies; with the export to
// the short-term model the backward sweep's cut store. The loop's solver
// and collective routines and the other optional ones fall back on their
// documented defaults and are not listed. Empty when all are bound.
std::vector<std::string> ubundne_sddp_rutiner(const SDDPKjoring& k, bool parallell);

// Binds and runs the SDDP over `steg`: the backward sweep's communicator
// (MPI for the lock-step scheme over several processes, "-nomaster"; a
// process of its own otherwise), the lock-step loop with the reports, the
// final simulation's hooks and the iteration statistics
// (KobleLaasestegkjoring), in a parallel run the master and worker loops
// over the same data (bound after the end-of-pass output, used when
// KjorSDDP chooses that scheme), then KjorSDDP on this process. Every
// process of the run must call it. Returns the SDDP's error status (0 when
// it went well); the results it wrote stay.
// `etter_kobling`, when given, runs right after the lock-step binding (for
// bindings that build on it, such as the real stage's week results);
// Before KjorSDDP every routine of ubundne_sddp_rutiner must be bound: one
// that is not is an error naming it (trace list, a console line on the
// master), and the run returns 1 without running the SDDP. With
// k.Kalibreringsmarked the calibration copy is bound into the loop, the
// backward sweep and the final simulation.
// `oppsett`, when given, is the master's layout of a final-simulation week
// in the master/worker scheme (the week results then travel in the
// answers' chunks and the master stores them; koble_ukeresultater).
[[nodiscard]] std::int32_t KjorSDDPKoblet(SDDPKjoring& k, Stegmodell& steg,
                                          const std::function<void(SDDPKjoring&)>& etter_kobling = {},
                                          Ukeoppsettrutine oppsett = {});

// Binds the forward pass's price hooks of Forlengsdata: Prispunkter(uke)
// gives the U points of week `uke` from `punkter` (level, week) (empty for
// a week outside the table; not bound without a table or with U < 2);
// Ukepris(s, p, uke) gives the series' hour-weighted weekly price of week
// `uke`, price scenario p, in the series year of scenario s (`aar`, scenario
// s at s - 1; empty: the scenario number itself), 0 outside the series (not
// bound without a series). The tables must outlive the hooks. Never fails.
void koble_forlengspriser(const PArray<double, 2>* punkter, std::int32_t U, const PrisRekke* rekke,
                          std::vector<std::int32_t> aar);

// Binds the final simulation's stored energies of Forlengsdata to the
// driver's data: the restriction table from which the conversion factors
// of a week are read (M modules), the run's total start energy and the
// start reservoirs. The driver's data must outlive the SDDP. Never fails.
void koble_startenergi(Driverdata& d, std::int32_t M);

// The end values of the run's end-value units as the backward sweep's end
// function: the value of the water left at the end of the cut period is
// the sum over the units of the unit's end-value curve (Sluttverdier over
// its energy points ForsteSegment..SisteSegment, one column per end price
// level) at the unit's stored energy, sum over its modules of the module's
// energy factor times the end volume at the module's position (the state
// row). Between points the curve is linear; beyond the first or last point
// the nearest segment goes on. As the sweep reads it, the function gives
// minus that value per level and its gradient over the state. A unit with
// fewer than two points adds nothing. `data` must outlive the view.
Sluttverdivisning sluttverdi_fra_enheter(const Sluttverdidata& data);

// The SDDP's model record from the driver's records, into `k.Modell`, with
// the lists it views kept in `s`:
//   counts: M = NMOD; V = s.V (M when 0); T = the simulated years; S = the
//   price series' scenarios (at least 1); E = the price scenarios per
//   trial state; U = the price points of a week; C = the cut capacity;
//   c = s.c (the first-class modules when 0), also the reservoirs of the
//   convergence measure (N = c); the load periods of the area; the work
//   vector length = the stage problem's row bound;
//   tables: the module numbers; the cut modules and the measure's
//   reservoirs are the modules at positions 1..c of the module order
//   (weight 1 each); capacities per module number (the maximum volumes);
//   each module's state row is its position in the module order; the start
//   reservoirs; the scenarios' inflow years; the start trial states of the
//   assembly with the module order;
//   the run control (run code, "-nohead", "-newhead", "-nomaster", head
//   correction wanted unless "-nohead"); the trajectories allocated as
//   (V, T, S, weeks 0..W) over the total period.
// Returns 0; 1 when the records do not hold what the counts need (no
// modules, no simulated year, no total period, a module order or number
// list shorter than M); `k.Modell` is then not to be used.
struct SDDPModellister {
  std::vector<std::int32_t> Kuttmoduler, Maalmagasin, Modulrad;
  std::vector<float> Kapasitet, Vekt, Tillegg;
  PArray<double, 4> magvol;
};
[[nodiscard]] int fyll_sddpmodell(Driverdata& d, std::int32_t V, std::int32_t c, SDDPKjoring& k,
                                  SDDPModellister& s);

// The module links of the short-term export's cut files, M modules in
// model order (module j is module j of the hydro input set): the model
// position (Serieposisjon of the link's catalogue row) of the series of
// the module's regulated and of its unregulated inflow, 0 for a link
// without a catalogued series or a position; and the module's mean
// inflow, the sum of the reference values of those of the two links that
// have a position. Modules beyond the hydro set, or no set, get 0 in all
// three. Never fails.
void tavo_modulkoblinger(const Hydroinndata* hydro, const Tilsigsmodelldata& tm, std::int32_t M,
                         std::vector<std::int32_t>& regulert, std::vector<std::int32_t>& uregulert,
                         std::vector<float>& verdi);

// The records the SDDP step owns for the whole SDDP (the driver keeps them
// in Driverdata::SDDPSteg until its common exit). The model assembly hands
// over the stage input through `Stegmontering`; until it has done so the
// step cannot build the real stage.
struct SDDPStegdata {
  // Handed over by the model assembly: the week preparation of the real
  // stage (the stage input of each week) and the stage's sizes.
  std::unique_ptr<WeekSource> Uke;
  std::int32_t V = 0, c = 0, d = 0, e = 0, C = 0;
  // The ramping records of the constraints file that the week source's
  // stage input names (null: no ramping rows); the real stage adds their
  // rows to each stage LP. They must outlive the SDDP.
  MagasinRestriksjonsdata* Rampe = nullptr;
  // Handed over with the stage input: the end values of the cut period from
  // the water values the run read (sluttverdi_fra_vannverdier over the
  // run's water-value function, which must outlive the SDDP).
  Sluttverdivisning Sluttverdi;
  // Owned by the step: the stage's records and the price source.
  Stegkontekst Kontekst;
  Kolonneinfo Kolonner;
  StegLP Bygg;
  LPModell LP;
  std::vector<int> Radkart;
  std::unique_ptr<Prisdatakilde> Pris;
  std::unique_ptr<RealStage> Steg;
  SDDPKjoring Kjoring;
  SDDPModellister Lister;
  RealStageUkekobling Ukekobling;
  std::vector<float> Lastandeler;  // the master's week layout: the load periods' shares
  std::vector<std::int32_t> Lastdataperioder;  // ... and each period's load period of the data set
  std::vector<std::int32_t> Lasttimer;         // ... and each period's hours
  // The short-term export's module links: per module (model order) the
  // inflow-model series of its regulated and of its unregulated inflow (0:
  // none) and its mean inflow, the reference values of those two links.
  std::vector<std::int32_t> Tavoregulert, Tavouregulert;
  std::vector<float> Tavomodulverdi;
};

// Step 54: a barrier over all processes, the master sets Starttid, then the
// SDDP over the driver's records: the model record (fyll_sddpmodell), the
// real stage over the handed-over week source with the price source over
// the price points and the price series, the backward sweep's price levels
// and transitions, the reservoir limits of the restriction table, the
// forward pass's price points and scenario prices, the reports' module data
// and the final simulation's week results from the real stage, then
// KjorSDDPKoblet. Returns the SDDP's status (0 on success; 1 with an error
// when the driver's records cannot hold the model record or no end values
// were handed over, which would leave the last stage's future cost
// unbounded),
// kDriverIkkeTilgjengelig with error kDriverTrinnFeilkode in the trace list
// and a line naming what is missing when the model assembly has not handed
// over the stage input. Never throws for a missing record.
[[nodiscard]] int KjorSDDPSteg(Driverdata& d);

}  // namespace vardolin
