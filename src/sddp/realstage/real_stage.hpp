// The real stage problem behind the stage seam: the weekly stage LP built by
// ByggStegLP from the week's stage input, the stage inflows of the fitted
// inflow model (StegTilsig) and the lazy-cut stage solve LPSol, with the cut
// store's blocks handed in as views. The week's stage input and the price
// state come through two small hooks (the week preparation and the price
// levels live with the run's model records); everything else the stage needs
// is handed to the constructor.
//
// State rows of the seam are the stage's balance nodes in state order (node
// k = the module at state position k); the first c of them are the cut
// reservoirs. The inflow-state terms are the first d series of the inflow
// model's standardised state; the start-up terms are the units of the
// start-up data when the stage carries start-up rows.
//
// After the first solve of a stage shape a solve allocates nothing: every
// work array keeps its capacity and LPSol reuses its kept state.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "inflow/stage/stage_inflow.hpp"
#include "lp/model/lp_modell.hpp"
#include "sddp/seam/stage_seam.hpp"
#include "stage/lpbuild/stage_lp.hpp"
#include "stage/results/week_results.hpp"
#include "stage/solve/cut_store.hpp"
#include "stage/solve/lp_sol.hpp"
#include "stage/solve/stage_input.hpp"
#include "stage/week/week_input.hpp"

namespace vardolin {

// Statuses of the real stage besides those of ByggStegLP, LPSol and the hooks.
inline constexpr int kRealStageNotBuilt = 31;   // a solve or inflow call before a good ByggSteg
inline constexpr int kRealStageSizes = 32;      // the week's stage does not fit the seam's sizes
inline constexpr int kRealStageCutSets = 33;    // two weighted cut sets of different slot counts or lengths
inline constexpr int kRealStageInflow = 34;     // the inflow model does not hold the week, scenario or terms

// What a week's preparation hands the real stage: the stage input of the
// week (views into the preparer's storage, valid until its next call) and
// the week's load-period right-hand sides (P values). A preparation that
// chooses the week's load-period layout also hands the stage inflows'
// load-period fields of the week and, for the price source, the data
// set's load period behind each period of the layout and the layout's
// period price factors.
struct WeekStageData {
  Steginndata in;
  std::span<const float> lastperiode;
  const Lastperiodevisning* perioder = nullptr;  // null: the stage's own fields (RealStageSources::perioder)
  std::span<const std::int32_t> dataperiode;     // P values; empty: period p is the data set's period p
  std::span<const float> prisfaktor;             // P values when the week has price-dependent objects, else empty
  bool samlet = false;                           // the data set's load periods are merged into period 1
  // What the week results' head terms read (null or empty: the source
  // gives none, and a solve whose week results ask for head terms fails):
  // the reservoir curves with the nominal heads and outlet levels, each
  // module's hydraulic coupling code (module m at m - 1) and each pump's
  // head coefficient a1 of its pump curve of the week (pump j at j - 1).
  const Magasinkurvesett* magasin = nullptr;
  std::span<const std::int32_t> koblingskode;
  std::span<const float> pumpe_hodekoeff;
  // The backward sweep's flood-spill and bypass penalties (module m at
  // m - 1; an empty list prices at 0). With `bakstraff` the stage builds its
  // backward tasks with these and its forward and final-simulation tasks
  // with in.straff's flood and bypass lists; without, every task with
  // in.straff's.
  bool bakstraff = false;
  std::span<const Straffpost> flom_bak, forbi_bak;
};

// The week preparation behind ByggSteg: the load-period layout of the week
// and the week data with the reference volumes.
class WeekSource {
 public:
  virtual ~WeekSource() = default;
  // The whole-week override of the preparations that follow: a week that
  // would be merged into one load period keeps its load periods (the
  // final simulation and forward passes with FRAMSOMSLUTTSIM). A source
  // without load-period layouts ignores it.
  bool hel_uke = false;
  // Fills `out` for absolute week `uke` of stage `steg`. With
  // `ingen_referanse` the week's own reference levels set the heads, else
  // `referansevolum` (one volume per module). Returns 0 or a failure status.
  [[nodiscard]] virtual int prepare(std::int32_t steg, std::int32_t uke, std::span<const float> referansevolum,
                                    bool ingen_referanse, WeekStageData& out) = 0;
};

// The price state of the current week: writes the market steps that the
// week's stage input points at (level price and the price-dependent
// quantities of level k, or a trajectory's own weekly price).
class PriceSource {
 public:
  virtual ~PriceSource() = default;
  // Price level k of week `uke` (backward). Returns 0 or a failure status.
  [[nodiscard]] virtual int level(std::int32_t uke, std::int32_t k) = 0;
  // The weekly price of (scenario, price scenario) in week `uke` (forward).
  // Returns 0 or a failure status.
  [[nodiscard]] virtual int scenario(std::int32_t uke, std::int32_t scenario, std::int32_t prisscenario) = 0;
};

// The year-dependent part of the load periods' firm power in a forward or
// final-simulation solve. The load-period right-hand side of period k is
// the week's own value (WeekStageData::lastperiode) minus v x coefficient(k),
// where v is the weekly value of the trajectory's inflow year; in the final
// simulation with PQ choice on (PQVALG) v also takes the trajectory's entry
// of the final simulation's carry table.
class FirmPowerSource {
 public:
  virtual ~FirmPowerSource() = default;
  // For absolute week `uke` and forward scenario `scenario`: `v` the week's
  // value of the scenario's inflow year (0 when the year-dependent series
  // is not in use) and the coefficient of each load period of the week in
  // `koeffisient` (P values, every one written). Returns 0 or a failure
  // status (the solve then fails with it).
  [[nodiscard]] virtual int aarsledd(std::int32_t uke, std::int32_t scenario, float& v,
                                     std::span<float> koeffisient) = 0;
};

// The week preparation over the model's week data: HentUkedata for the week
// (heads at the reference volumes handed in, or at the week's own reference
// levels when there are none), then the stage input: the caller's fixed
// part (counts, load-period layout, penalties, market steps) with the
// week's module data and reservoir limits. The week's load-period layout
// comes through the optional `layout` hook, which may change the stage
// input's layout fields and the load-period values after the week data.
class UkedataKilde final : public WeekSource {
 public:
  // `kilder` and `fast` (with what they view) stay the caller's and must
  // outlive this record; the week data are sized here for the model's
  // modules and pumps.
  UkedataKilde(UkedataKilder& kilder, const UkedataValg& valg, const Steginndata& fast,
               std::span<const float> lastperiode);

  std::function<int(std::int32_t steg, std::int32_t uke, WeekStageData& out)> layout;

  // Returns 0, 1 when `referansevolum` holds fewer values than the model's
  // modules (nothing read), HentUkedata's status, or the layout hook's.
  [[nodiscard]] int prepare(std::int32_t steg, std::int32_t uke, std::span<const float> referansevolum,
                            bool ingen_referanse, WeekStageData& out) override;

  // The week data of the last preparation.
  const Ukeinndata& ukedata() const { return u_; }
  // The week's head coefficient a1 of each pump's curve (pump j at j - 1)
  // as the last preparation read it.
  std::span<const float> pumpe_hodekoeff() const { return a1_; }

 private:
  UkedataKilder& k_;
  UkedataValg valg_;
  Steginndata fast_;
  std::span<const float> last_;
  Ukeinndata u_;
  Ukearbeid w_;
  std::vector<float> hogde_;
  std::vector<float> a1_;
  std::vector<std::int32_t> ingen_kobling_;  // coupling codes 0 when the model holds no code table
};

// The records the real stage works on; owned by the caller (the SDDP state
// in a run, the test otherwise) and kept for the stage's lifetime.
struct RealStageRecords {
  Stegkontekst& ctx;     // the build and the stage solve's kept state
  Kolonneinfo& info;     // column descriptor of the build
  StegLP& bygg;          // the build's row-wise forms and index tables
  LPModell& lp;          // the LP problem record
  std::vector<int>& radkart;  // its row map
};

// Everything else the real stage reads.
struct RealStageSources {
  WeekSource* uke = nullptr;      // required
  PriceSource* pris = nullptr;    // null: the price state never changes
  FirmPowerSource* fastkraft = nullptr;  // null: every solve meets the week's own load-period values
  const Hydroinndata* hydro = nullptr;  // the inflow series (forward history); required
  std::span<const std::int32_t> regulert;   // regulated inflow variable of module m at m (entry 0 unread)
  std::span<const std::int32_t> uregulert;  // unregulated inflow variable of module m at m - 1, 0 none
  Lastperiodevisning perioder;    // the load-period fields of the stage inflows
  Spesialsesong spesial;          // the inflow model's special season
  MagasinRestriksjonsdata* rampe = nullptr;  // ramping rows (null: none)
  std::int32_t V = 0;   // state rows (balance nodes of the stage)
  std::int32_t c = 0;   // cut reservoirs (the first c state rows)
  std::int32_t d = 0;   // inflow-state terms of a cut (0, or the inflow model's series count)
  std::int32_t e = 0;   // unit start-up terms of a cut
  std::int32_t C = 0;   // cut slots per week and level (row room of the LP)
  LPSolParametre par;
  // Each module's draw-down flag (module m at m - 1; 1 or more lets the
  // stage add an unlimited draw-down column below the module's reservoir)
  // for the backward tasks and for the forward and final-simulation tasks.
  // The stage builds every task with the list of its kind, whatever the
  // week source put in the stage input; empty: no module has the flag.
  std::span<const std::int32_t> tappeflagg_bak, tappeflagg_fram;
  // The cut solves' use of the unlimited draw-down columns: count, sum,
  // largest value and last iteration, added to after every solve (the
  // breach sums' positions 10 to 13; null: not kept), and the iteration
  // the solves belong to (null: 0).
  double* kuttstatistikk = nullptr;
  const std::int32_t* iterasjon = nullptr;
};

// The week results of a solve (Norwegian: real-stage week result): the
// record BeregnUkeresultat fills and the lists its views point at (module
// m of load period k at (k - 1) nmod + m - 1; kept between calls, so a
// warmed-up call allocates nothing).
struct RealStageUkeresultat {
  std::int32_t nmod = 0;  // modules of the week (the stage's N)
  std::int32_t nper = 0;  // load periods of the week
  Ukeresultat ut;
  std::vector<real4> Q, P, B, Sp, Vend, pris, Eprod, U, Ep, Es, Eb, last;
  std::vector<real8> hd;
};

// The real stage (see the file comment).
class RealStage final : public Stegmodell {
 public:
  RealStage(const RealStageRecords& records, const RealStageSources& sources);

  // Week preparation, ByggStegLP (with the future-cost columns of the last
  // task's kind, one or two, and its PQ-choice flag), the solve's view of
  // the build and the LP record made ready for V + P + 3 P e + C rows
  // (and the segment rows of a mixed-integer build). Returns 0, the hook's or
  // the build's status, or kRealStageSizes when the week's stage has more
  // nodes than V, other than c state reservoirs, or start-up units other
  // than e, or the inflow model's series count differs from d > 0, or
  // a stage of several balance steps lacks their volume factors or shares. A
  // failure leaves the stage unbuilt (solves then fail).
  int ByggSteg(std::int32_t steg, std::int32_t uke, std::span<const float> referansevolum,
               bool ingen_referanse) override;
  // The whole-week override handed to the week source at the next builds.
  void SettHeluke(bool hel_uke) override { heluke_ = hel_uke; }
  // The head-correction terms of the next builds, copied: the stage LP
  // takes the first M of them as the objective of its nodes' end-of-week
  // volumes (Steginndata::hogdeledd); empty gives 0.
  void SettHogdeledd(std::span<const double> hogdeledd) override {
    hogdeledd_.assign(hogdeledd.begin(), hogdeledd.end());
  }
  // The price hook's level k; the LP takes the new prices at the next solve.
  // A hook failure is kept and returned by the next solve.
  void SettPrisnivaa(std::int32_t k) override;
  void SettScenariopris(std::int32_t scenario, std::int32_t prisscenario) override;
  // StegTilsig for the built week (the week of the inflow year and its
  // season): backward for trial scenario h and noise level n with the weight
  // in `vekt`, forward for scenario h. The node inflows of the stage LP
  // follow, as volumes: with one balance step the week's volume, with one
  // per load period the week's volume times the step's share of the week,
  // or with inflows given per load period the period's own volume;
  // `tilstand` gets the d inflow-state terms at the end of the week
  // (the standardised state of the solve; forward the scenario's state of
  // the week). Returns 0, StegTilsig's status, kRealStageNotBuilt or
  // kRealStageInflow (nothing changed then).
  int Tilsig(bool baklengs, std::int32_t h, std::int32_t n, double& vekt, std::span<double> tilstand) override;
  std::int32_t AntStoynivaa() const override;
  // The d x d lag matrix of the built week's season, column-major (empty
  // before a build or with d = 0).
  std::span<const double> Tilsigsmatrise() const override;
  // The standardised state of scenario h at the end of the previous week
  // (d values; zeros where the model does not hold it).
  void Tilsigshistorie(std::int32_t h, std::span<double> historie) const override;
  // One LPSol call for the task (see RealStage::Los in the source for the
  // mapping). The stage LP has one future-cost column for a task without
  // two columns and two for one with them; a task of the other kind than
  // the last rebuilds the stage LP first. A final-simulation task with the
  // SDDP parameter PQVALG2 set is built with the PQ-choice flag
  // (Steginndata::oppstart: segment indicators, the week source's curves
  // of the final simulation) and solved as a mixed-integer problem; every
  // other task is built without the flag and solved as an LP, so the first
  // task of the other kind rebuilds. After a solve with two columns on a
  // stage with start-up rows the units' running states of the week are
  // stored (LagreEnhetstilstand, week = the stage of the build, level =
  // the task's scenario, scenario = its price scenario; the start-up rows
  // read the stage before, 0 the initial states), and a final-simulation
  // solve adds its start-up costs to the start-up data's SumStartkost. A task with two future-cost
  // columns (forward pass, final simulation) meets the load-period values
  // less the firm-power source's year-dependent term when a source is
  // bound. svar.status is 0, LPSol's status, a kept hook status, the
  // firm-power source's status, the rebuild's status, kRealStageNotBuilt,
  // kRealStageSizes (answer spans or cut sets shorter than the sizes) or
  // kRealStageCutSets (two weighted sets of different slot counts or
  // lengths).
  void Los(const Stegoppgave& oppgave, Stegsvar& svar) override;

  // The week results of the last successful solve (BeregnUkeresultat on
  // the week's load periods, whose firm power is the load-period values
  // that solve met): the solve's column values, a column with a
  // reference amount given as that amount minus its value; its end volumes
  // and, as the states' water values, the duals of the last balance step's
  // rows; as the load periods' prices the duals of the load-period rows
  // (the discounted price; positive when selling pays); the PQ curves the
  // solve was built with (a mixed-integer build's own curves of the final
  // simulation with PQ choice, else the week's), head factors, energy equivalents, bypass limits, topology,
  // volume factors (a discharge column over its factor is the flow the PQ
  // curve reads), energy factors, shares and market steps. Discharge and
  // bypass come out as the columns' volumes of each period. A pump is
  // charged to its lower module (the one it draws from), as the stage
  // input carries no own module; its pumped flow is taken off that
  // module's discharge and its power off its production. Without PQ choice.
  // Head mode 1 or less also gives the head terms of the modules (r.hd),
  // from the week source's reservoir curves, coupling codes and pump head
  // coefficients (kRealStageSizes when it gives none); head mode 2 leaves
  // r.hd at 0. `lagret` and `ubalanse` are the scenario's stored energy
  // and imbalance: in the previous week's, out this week's. Returns 0;
  // kRealStageNotBuilt when the stage holds no solved problem (none yet, a
  // new build, or the last solve failed); kRealStageSizes for a stage with
  // pump lists shorter than the pump count; or BeregnUkeresultat's
  // status (r then undefined).
  int Ukeresultat(RealStageUkeresultat& r, real4& lagret, real4& ubalanse, std::int32_t hodemodus = 2);

  // The solution of the last successful solve: one value per column of the
  // stage LP as the solver gives it (empty when there is none).
  std::span<const double> kolonneverdier() const;
  // The columns' upper bounds in the solved LP and the duals of its
  // load-period rows (P), both empty when there is no solved problem.
  std::span<const double> ovregrenser() const;
  std::span<const double> lastduale() const;
  // The column descriptor of the build (breach codes, modules, periods).
  const Kolonneinfo& kolonneinfo() const { return r_.info; }
  // The end volume of every node of the stage (M values, node k at k - 1)
  // as the last solve left it, and the water value of every node (the dual
  // of its last balance step's row) as the last Ukeresultat call took it;
  // empty before the first.
  std::span<const double> nodevolum() const { return sluttvolum_; }
  // Whether the built week is laid out in sequential stretches (a whole or
  // a part week of the sequential window), each with its own balance step.
  bool sekvensiell_uke() const;
  // The last solve's volumes of the stage's nodes at the boundaries of a
  // week of S > 1 balance steps: node k (1..M) at boundary i (0 the start
  // of the week, s the end of step s) at i M + k - 1, and the water value
  // of node k in step s (the dual of its balance row) at (s - 1) M + k - 1.
  // False (lists untouched) when there is no solved stage of several steps.
  bool stegverdier(std::vector<double>& volum, std::vector<double>& verdi) const;
  std::span<const double> vannverdier() const { return vannverdi_; }
  // The node inflows of the last Tilsig call as volumes of each balance
  // step, node k of step s at (s - 1) M + k - 1 (zeros before a call).
  std::span<const double> nodetilsig() const { return tilsig_; }

  // LPSol calls so far (for timing reports).
  std::int64_t lpsol_kall() const { return kall_; }
  // The stage input of the week built last.
  const Steginndata& steginndata() const { return uke_.in; }
  // The whole preparation of the week built last.
  const WeekStageData& ukeforberedelse() const { return uke_; }

 private:
  int bygg_lp();
  int bygg_om(std::int32_t A, bool pq);
  std::int32_t radkapasitet() const;
  static bool pq_valg(const Stegoppgave& o);
  int sett_kuttsett(const Stegoppgave& o);
  int fastkraft(const Stegoppgave& o);
  void enhetsverdier(std::int32_t nivaa, std::int32_t scenario);

  RealStageRecords r_;
  RealStageSources k_;
  WeekStageData uke_;
  StegLPTilleggsrader rader_;
  LPSolInn inn_;
  LPSolFlagg flagg_;
  bool bygget_ = false;
  bool heluke_ = false;  // whole-week override of the next builds
  std::vector<double> hogdeledd_;  // head-correction terms of the next builds (per state row)
  int hookstatus_ = 0;
  std::int32_t absuke_ = 0;
  std::int32_t steg_ = 0;        // stage of the built week (the unit-state table's week)
  std::int32_t modelluke_ = 0;   // week of the inflow year
  std::int32_t sesong_ = 1;      // its season
  std::int32_t radkapasitet_ = 0;
  // The week's forward flood-spill and bypass penalties, as the week source
  // gave them (in.straff holds the pair of the last build's pass).
  std::span<const Straffpost> flom_fram_, forbi_fram_;
  std::int32_t fremtidskolonner_ = 0;  // future-cost columns of the last task's kind (0: the week source's)
  bool pq_valg_ = false;  // the last task's PQ-choice flag (mixed-integer final simulation)
  // The price last written into the built objective (0: none, 1: a price
  // level, 2: a scenario's price), so that a rebuild for another task shape
  // writes it again instead of solving with the build's default prices.
  std::int32_t pristype_ = 0;
  std::int32_t prisarg1_ = 0, prisarg2_ = 0;
  int skriv_pris();
  std::int64_t kall_ = 0;
  const double* forrige_koef_ = nullptr;  // cut block of the last solve (rows kept only for the same block)
  std::int32_t forrige_antkut_ = -1;
  bool forrige_to_ = false;
  // Work arrays, kept between solves.
  std::vector<std::int32_t> enhetskol_;
  std::vector<double> tilsig_, startvolum_, stegfaktor_, tilsigsmatrise_;
  std::vector<double> sluttvolum_, lastdual_, volumgrad_, tilsiggrad_, enhetgrad_;
  std::vector<double> stegvolum_;  // end-of-step volumes of the last solve (S x M, S > 1)
  std::vector<float> enhetsverdi_;
  std::vector<float> fastkoef_, fastlast_;  // firm-power coefficients and the load-period values of a forward solve
  std::vector<std::int32_t> aktivitet_;
  // Week results (work lists of Ukeresultat).
  bool lost_ = false;  // the LP record holds the last task's solution
  std::vector<double> xverdi_, vannverdi_, prisverdi_, mpris_;
  std::vector<std::int32_t> tilstandsindeks_, lastkart_, mantall_;
  std::vector<float> mtimer_, mmengde_, pumpekoeff_;
  PArray<std::int32_t, 2> pumpekobling_;  // (3, pumps): own, upper, lower module
  Periodearbeid periodearbeid_;
  std::vector<std::int32_t> kurveindeks_;  // module m's curve in the stage input's set curves: m - 1
};

}  // namespace vardolin
