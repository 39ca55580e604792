// The backward sweep of the lock-step SDDP and its parts: the sweep over the
// stages of the cut period (BaklengsGjennomlop), one backward stage
// (BaklengsSteg), the price level of a stage (SettPrisnivaa), one backward
// problem over all noise levels (LosBaklengsScenario) and the collection of
// a price level's problem results from all processes (SamleStegResultat).
//
// The passes reach the stage LP only through the stage seam Stegmodell of
// the state record (SDDPTilstand::Stegseam) and the other processes only
// through the small communicator seam Baklengskommunikator, so one process
// needs no MPI and tests can script both.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "sddp/backward/cut_formation.hpp"
#include "sddp/seam/stage_seam.hpp"
#include "sddp/state/sddp_state.hpp"

namespace vardolin {

// Error code of a failed backward stage solve in the error list.
inline constexpr std::int32_t kFeilBaklengs = 700;

// One price level's problem results of a lock-step backward stage: this
// process's blocks and where every process's land.
struct Nivaasamling {
  std::int32_t L = 0;                         // cut length (coefficients per problem)
  std::span<const double> egne_koeff;         // L x own problems
  std::span<const double> egne_konst;         // own problems
  std::span<const std::int32_t> egne_bruk;    // C
  std::span<double> koeff;                    // L x the level's problems
  std::span<double> konst;                    // the level's problems
  std::span<std::int32_t> bruk;               // C x processes
  std::span<const std::int32_t> antall;       // problems per process
  std::span<const std::int32_t> forskyvning;  // first problem per process, from 0
};

// The collective operations of a lock-step backward stage (Norwegian:
// backward communicator). Every process calls them in the same order.
class Baklengskommunikator {
 public:
  virtual ~Baklengskommunikator() = default;
  virtual std::int32_t prosessnummer() const = 0;
  virtual std::int32_t antall_prosesser() const = 0;
  // Waits for every process.
  virtual void barriere() = 0;
  // Gathers the blocks of every process into `alle`: process r's block
  // (antall[r] values) lands at forskyvning[r]; `egne` is this process's.
  virtual void samle(std::span<const double> egne, std::span<double> alle, std::span<const int> antall,
                     std::span<const int> forskyvning) = 0;
  // Gathers `egne` (the same count on every process) into `alle`, process
  // after process.
  virtual void samle(std::span<const std::int32_t> egne, std::span<std::int32_t> alle) = 0;
  // Sums `egne` over the processes into `sum` on process 0.
  virtual void summer_til_null(std::span<const float> egne, std::span<float> sum) = 0;
  // The results of a stage's price levels, the three gathers above in one
  // exchange at the end of the stage: `legg_til_nivaa` keeps this process's
  // blocks of a level and where every process's land (process r's
  // `antall[r]` problems of L coefficients and one constant at problem
  // `forskyvning[r]` of `koeff` and `konst`, its C cut-use counts at
  // `bruk`[r * C]); false when the communicator gathers each level by the
  // three gathers instead (nothing is kept then). `samle_nivaaer` makes the
  // exchange of the kept levels (every process calls it, once a stage), and
  // `pakk_ut_nivaa`(i) puts the i-th kept level's blocks in place (the
  // counts of each level overwrite `bruk`, so each is used before the next).
  virtual bool legg_til_nivaa(const Nivaasamling&) { return false; }
  virtual void samle_nivaaer() {}
  virtual void pakk_ut_nivaa(std::int32_t) {}
};

// The communicator of a process of its own: no other process; the gathers
// copy, the sum is the own values.
class EnProsessKommunikator final : public Baklengskommunikator {
 public:
  std::int32_t prosessnummer() const override { return 0; }
  std::int32_t antall_prosesser() const override { return 1; }
  void barriere() override {}
  void samle(std::span<const double> egne, std::span<double> alle, std::span<const int> antall,
             std::span<const int> forskyvning) override;
  void samle(std::span<const std::int32_t> egne, std::span<std::int32_t> alle) override;
  void summer_til_null(std::span<const float> egne, std::span<float> sum) override;
};

// The world communicator of the MPI run (allgatherv, allgather, reduce onto
// process 0). Without active MPI it behaves as one process. MPI return codes
// are not examined.
class MPIKommunikator final : public Baklengskommunikator {
 public:
  std::int32_t prosessnummer() const override;
  std::int32_t antall_prosesser() const override;
  void barriere() override;
  void samle(std::span<const double> egne, std::span<double> alle, std::span<const int> antall,
             std::span<const int> forskyvning) override;
  void samle(std::span<const std::int32_t> egne, std::span<std::int32_t> alle) override;
  void summer_til_null(std::span<const float> egne, std::span<float> sum) override;
  // One message from every process to every other, with its coefficients,
  // constants and cut-use counts of every level of the stage (kept buffers,
  // grown only).
  bool legg_til_nivaa(const Nivaasamling& s) override;
  void samle_nivaaer() override;
  void pakk_ut_nivaa(std::int32_t i) override;

 private:
  std::vector<Nivaasamling> nivaaer_;  // the kept levels' destinations
  std::vector<int> antall_, forskyvning_;  // their splits, level after level
  std::int32_t beholdt_ = 0, prosesser_ = 0;  // kept levels; processes of the split
  std::size_t egen_lengde_ = 0;  // bytes of this process's kept blocks
  std::vector<unsigned char> egen_, alle_;
  std::vector<int> bytes_, start_;  // every process's message and where it lands
  std::vector<std::size_t> lest_;   // per process: bytes of its message put in place
};

// Wall-clock seconds the backward passes accumulate (the timing table prints
// them). The LP-solve, waiting and transfer timers run with several
// processes only.
struct Baklengstider {
  double ventetid = 0.0;          // waiting at the barrier before the three gathers of a price level
  double kuttoverforing = 0.0;    // gathering the problem results
  double lpsol = 0.0;             // backward stage solves
  double lpsol_nymodell = 0.0;    // the share of those on a newly built stage LP
  double modellgenerering = 0.0;  // building the stage LPs
  double kuttsamling = 0.0;       // forming the previous week's cuts
};

// The cut-store week index that a "-tavokutt" value names: the value
// itself, a value below 1 counting as 1 (the store's first week). The
// store's week index is the stage number, whatever absolute week the store
// starts at; the backward stage that forms the cuts of stage s - 1 keeps
// their trial volumes for the values naming s - 1, and the cut-file writer
// reads the same index.
constexpr std::int32_t tavo_lagerindeks(std::int32_t verdi) { return verdi < 1 ? 1 : verdi; }

// Keeps the trial volumes of the cuts just formed for stage s - 1 with every
// "-tavokutt" value that names that store week: for the u-th value of
// `tavouker` (1-based) naming s - 1, slot u of t.TavoKuttdata gets, for each
// of the first `lagret` cuts p of t.Kuttvalgliste (store slot i; trial
// state j = (p - 1) / E + 1, inflow outcome e = (p - 1) % E + 1 with E =
// max(AntTilsigsutfall, 1)), the volumes magvol(l, j, e, s - 1) of the
// state entries l at every price level k <= K. Without the export
// (modell->TavoUttak), its table or magvol nothing is kept; slots, levels,
// entries and trial states outside the table or magvol are skipped.
// Allocates nothing.
void tavo_behold_provevolumer(SDDPTilstand& t, std::span<const std::int32_t> tavouker, std::int32_t s,
                              std::int32_t lagret, std::int32_t K);

struct Baklengsdata;

// The cuts of store week s - 1 from the results `r` of backward stage s
// (its L, K, problem counts, coefficients and constants; the transition
// weights are filled here): with a price model (b.Prismodellnivaaer >= 1
// and b.Overgang) the weight of the stage's level m in the cut of level k
// of the week before is b.Overgang(k, m, forrige), forrige being the week
// before the stage's absolute week (the week itself below week 2); without
// one every weight is 1. Then DannKuttForrigeUke fills the slots of
// t.Kuttvalgliste, the new slots get the iteration as their creation
// iteration when the stage's week is the export week, and the trial volumes
// of the "-tavokutt" weeks are kept. The elapsed time goes to the
// cut-merging timer. Returns the number of cuts stored. The lock-step stage
// and the master's stage work both form their cuts here.
std::int32_t kutt_forrige_uke(SDDPTilstand& t, Baklengsdata& b, Stegresultat& r, std::int32_t s);

// What the backward sweep needs beyond the state record (Norwegian:
// backward data): the communicator, the price model's transitions, the
// end-value function, the extra-trial-state table, the hooks of the export
// and calibration, the timers and the work arrays of the stages. The work
// arrays are sized by BaklengsGjennomlop (or baklengs_klargjor) once per
// sweep; the solves allocate nothing.
struct Baklengsdata {
  Baklengskommunikator* komm = nullptr;  // nullptr: a process of its own

  // Price model: number of price levels (0: none, every transition weight
  // 1.0, the stage's price data untouched) and the probability of level m
  // in a stage's week after level k in the week before, looked up by the
  // previous-week index `forrige_uke` (the week before, or the week itself
  // below week 2).
  std::int32_t Prismodellnivaaer = 0;
  std::function<double(std::int32_t k, std::int32_t m, std::int32_t forrige_uke)> Overgang;
  // The price level whose stage-1 problems give the backward cost and the
  // first-week water values.
  std::int32_t Startprisnivaa = 1;

  // End values of the cut period (the end-value cuts of the last week).
  Sluttverdivisning Sluttverdi;

  // Extra trial states: the forward scenario whose inflow history trial
  // state j of stage s reads, (j, s); used while Stoppet is set.
  const PArray<std::int32_t, 2>* Tilleggsscenario = nullptr;

  // Export to the short-term model: its week (0: none), the weeks whose trial
  // volumes go with the cuts (the "-tavokutt" values: week indices of the
  // cut store, see tavo_lagerindeks), and the store routine of the export
  // week.
  std::int32_t Tavoeksportuke = 0;
  std::span<const std::int32_t> Tavouker;
  std::function<void(SDDPTilstand&)> TavoLagreKutt;
  // Calibration runs with a price model: copies the inflow model for the
  // stage routines before the sweep.
  std::function<void()> KopierTilsigsmodell;

  Baklengstider Tider;

  // Pass state of the sweep.
  std::int32_t AntStegtilstander = 0;  // trial inflow scenarios of the current stage
  std::int32_t Sistesteg = 0;          // W: the last stage of the cut period
  bool IngenReferanse = true;          // no reference volumes for the week data
  bool Nymodell = false;               // the stage LP was built anew
  bool Startkuttflagg = false;         // the first solve reports its start cut
  std::int32_t iStartKutt = 0;

  // Work arrays (sized by baklengs_klargjor).
  std::vector<double> hoyreside, tilstand, historie, sluttvolum, magasindual, tilsigsdual, enhetsdual;
  std::vector<double> overgang, sluttverdi, gradient, sluttvolumer;
  std::vector<std::int32_t> forste, antall;  // problem split: first problem and count per process
  std::vector<int> mottak, forskyvning;
  std::vector<float> vannverdi, vannverdisum;
};

// Sizes the work arrays of `b` for the state's counts (keeps storage that is
// large enough). Never fails.
void baklengs_klargjor(const SDDPTilstand& t, Baklengsdata& b);

// The price level Prisnivaa of the current backward stage: with a price
// model the seam's SettPrisnivaa puts the level's price state into the
// stage LP; then LokalKuttbruk and LokalKuttkoeff are set to 0 (also without
// a price model). Never fails.
void SettPrisnivaa(SDDPTilstand& t, const Baklengsdata& b);

// Backward problem `Problem` of stage `Steg` at price level `Prisnivaa`
// (local index `lokal` into LokalKuttkoeff/LokalKuttkonst): every noise
// level solved through the seam; the dual-weighted coefficients and the
// constant (exact at the trial state); at stage 1 and the start price
// level Kkost and, outside the extra-trial-state sweep, the first-week water
// values (divided by E with one process). A solve with a status other than
// 0 ends the problem: the message goes to the screen, Feilstatus = 1, error
// 700 enters the error list, and the problem's constant is left unformed;
// the caller goes on.
void LosBaklengsScenario(SDDPTilstand& t, Baklengsdata& b, std::int32_t lokal);

// Gathers the problem results of price level k from every process:
// LokalKuttkoeff and LokalKuttkonst of the problems first(r)..first(r) +
// count(r) - 1 of process r into StegKuttkoeff(:, :, k) and StegKuttkonst(:,
// k), and every process's LokalKuttbruk into Kuttbruk (C per process), after
// a barrier in three gathers; the waiting and transfer timers kept. The way
// of a communicator that keeps no level for the exchange at the end of the
// stage (Baklengskommunikator::legg_til_nivaa). Never fails (the
// collectives' codes are not examined).
void SamleStegResultat(SDDPTilstand& t, Baklengsdata& b, std::int32_t k);

// One backward stage `Steg` (see the file comment): the stage LP through
// the seam, the price-level loop over the process's problems, the collection,
// the score update, at stage 1 the water-value reduction, and from stage 2
// on the cuts of the week before. A failed stage build records error 700 and
// skips the stage's solves.
void BaklengsSteg(SDDPTilstand& t, Baklengsdata& b);

// One backward sweep: Kkost = 0, the first-week water values cleared unless
// Stoppet, the end-value cuts of the last week renewed when the run values
// the end of the cut period by its end values, then (lock-step scheme) the
// stages W..1. In the master/worker scheme a worker stops after setting its
// pass state and the master after the end-value cuts. Failures are in the
// error list; the caller ends the run.
void BaklengsGjennomlop(SDDPTilstand& t, Baklengsdata& b);

// The message lines of a failed backward solve (without the empty first
// and last lines of the screen form).
std::vector<std::string> baklengs_feilmelding(std::int32_t status, std::int32_t iter, std::int32_t uke,
                                              std::int32_t scenario, std::int32_t nivaa, std::int32_t stoy);

}  // namespace vardolin
