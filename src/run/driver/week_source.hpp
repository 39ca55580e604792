// What the model assembly hands the SDDP step (54): the end values of the
// cut period, built from the water values of the run's last week by the
// water-value coupling (step 35) and kept in Driverdata::Sluttverdier, and
// the SDDP step's record with the stage sizes and the end-value view over
// them (Driverdata::SDDPSteg).
//
// The week source of the real stage (Driveruke, handed over as
// SDDPStegdata::Uke): the fixed part of the stage input from the driver's
// model records and, per week, the week data, discount factor, penalties
// and market steps.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "assembly/endvalues/end_values.hpp"
#include "sddp/realstage/real_stage.hpp"

namespace vardolin {

struct Driverdata;

// The water-value coupling's arguments from the driver's records: the
// module lists of DYNMODELL (numbers, maximum volumes), the module order
// and class sizes of step 34, the model's regulation degrees, the price
// levels of the run as the states of the one-area water values (the price
// model's points with price series, else 1), the discount factor at the end
// of the run's last week (1 when the run has no discount table yet), the
// dialog's seasons and scaling, and the area data's last week (52 without
// an area record). The area records hold no weekly energy list, so X stays
// empty (the drawdown season then spreads the energy by the water values
// alone). The spans view `d`, which must outlive the result. Never fails.
[[nodiscard]] VannverdikoblingValg vannverdivalg(const Driverdata& d);

// Step 35: the end values of the run's last week (Vannverdikobling over
// vannverdivalg(d) and the model's restriction table) into a fresh
// d.Sluttverdier. Returns 0, or Vannverdikobling's status with its message
// printed (a missing or unreadable water-value file among them); 1 without
// the model records. On failure d.Sluttverdier is left empty, so nothing
// half-built is handed over.
[[nodiscard]] int KobleVannverdier(Driverdata& d);

// The hand-over to the SDDP step (at the end of step 53): creates
// d.SDDPSteg when it does not exist, with the stage sizes c = 0 (the
// model record then takes the first-class modules as cut reservoirs), V =
// 0 (NMOD state rows) or, with group nodes, NMOD + their number (one state
// row per balance node), no inflow-state terms, e = the start-up units
// when the constraints file gave them and the week has one load period (the
// only layout with start-up rows; else 0), the ramping records (Rampe) when
// it gave them, C = the cut
// capacity, and the end
// values of d.Sluttverdier (sluttverdi_fra_enheter) when step 35 built
// them, and the run's week source (LagUkekilde) unless one is set already
// (none when the records for its fixed part are missing). Never fails.
void OverleverStegdata(Driverdata& d);

// Statuses of the driver's week source besides UkedataKilde's.
inline constexpr int kDriverukeMangler = 61;  // a model record the stage input needs is missing
inline constexpr int kDriverukeUtenfor = 62;  // the week lies outside the week records or discount table
inline constexpr int kDriverukePrisavsnitt = 66;  // the week's load-period layout does not fit its market steps

// The real stage's week source over the driver's records. Fixed for the
// run: N = NMOD and M = N + the group nodes of step 33 (AntGruppenoder,
// when its per-module lists cover the modules), each module's group node
// (Gruppenode), channel partner and capacity (Kanalpartner,
// Kanalkapasitet), R = X = Klasse1 (the first-class modules are the cut
// reservoirs), the state order Modulrekkefolge, the topology of DYNMODELL,
// the channel level pair from Kotegrenser, the reservoir capacities
// MaksVolum, unlimited spill (STOR: the records name no spill capacity of
// a module), the pumps of DYNMODELL (upper module =
// the module pumped to, lower = the module pumped from, power = the
// third of the pump's capacity values, its power), the
// constraints file's ramping records (Magasin) and start-up units
// (Startkost) when it gave them, with the currency's price scale, and
// oppstart false (the real stage sets it for its mixed-integer builds). Per
// week (the layout hook): the node limits of the week data, with 0 as
// every limit and reference volume of a group node (a group node stores
// nothing), the discount factor Diskontering[week], the
// penalties of the week record (the forward pass's spill and bypass lists),
// CTANK, the firm load of the week (UkeFastkraft) and the market steps of
// the interval holding the week (none when the area has no market
// objects), and with PQVALG2 set the curves of a mixed-integer build
// (mip_kurver: each module's curve of the week in the model's curve set,
// else the week data's).
//
// The week's load-period layout comes from the run's stage load-period set
// (Prisavsnittsett, built by step 40): VelgUkePrisavsnitt for the week with
// the whole-week override `hel_uke` picks the type and brings the firm
// load, the market steps and the price factors of the data set's load
// periods into it. The stage input then has P = the type's periods, S =
// its balance periods, its hours, shares, energy and volume factors, as
// each period's market set the data set's load period it belongs to (the
// one merged set in a merged week) and as its quantity scale the period's
// share of that load period's hours; no fixed term. The stage inflows get
// the per-load-period switch of the week (UkeBalansePerAvsn) and the
// type's periods, hours and shares. `d` and its records must outlive the
// source; nothing is allocated per week after the first.
class Driveruke final : public WeekSource {
 public:
  explicit Driveruke(Driverdata& d);

  // 0 when the records were there to build the fixed part (the stage
  // load-period set built for the data set's load periods among them),
  // else kDriverukeMangler (prepare then fails with it).
  int status() const { return status_; }

  // UkedataKilde's preparation followed by the week's part. Returns 0, the
  // constructor's status, UkedataKilde's status, kDriverukeUtenfor when the
  // week has no week record or discount factor, 1 when the market steps
  // cannot be read for the week's interval, or kDriverukePrisavsnitt (with
  // an error line naming the week) when the layout's choice refuses the
  // week's market steps or price factors.
  [[nodiscard]] int prepare(std::int32_t steg, std::int32_t uke, std::span<const float> referansevolum,
                            bool ingen_referanse, WeekStageData& out) override;

  // The fixed part of the stage input.
  const Steginndata& fast() const { return fast_; }

 private:
  int uke_del(std::int32_t uke, WeekStageData& out);
  int prisavsnitt(std::int32_t uke, WeekStageData& out);
  void mip_kurver(Steginndata& in);

  Driverdata& d_;
  int status_ = 0;
  Steginndata fast_;
  PArray<std::int32_t, 2> topo_;
  std::vector<float> L1_, L2_, flom_, magasin_, peffekt_, last_, fastledd_;
  std::vector<std::int32_t> povre_, pnedre_, pegen_;
  // The week's layout: firm load, price factors, market sets and inflow
  // shares of its periods (room for the largest type of the set).
  std::vector<float> lastut_, prisfaktor_;
  std::vector<std::int32_t> trinnsett_;
  std::vector<double> tilsigsandel_;
  Lastperiodevisning perioder_;
  // The market steps in the layout choice's (row, period) tables, before
  // and after, and the stage's market sets made from the latter.
  PArray<float, 2> innpris_, innmengde_, utpris_, utmengde_;
  PArray<std::int32_t, 2> innrad_, utrad_;
  PArray<std::int32_t, 1> innbruk_, utbruk_;
  PArray<float, 2> ingen_faktorer_;
  Stegmarkedstrinn ukemarked_;
  std::vector<Straffpost> cqmin_, cqfomin_, cmamax_, cmamin_, cstyrbuf_, cflom_, cforbi_, cflom_bak_,
      cforbi_bak_;
  // The node limits of a week with group nodes (all M nodes; empty without).
  std::vector<double> volminslutt_, volmaksslutt_, volminstart_, volmaksstart_, referanse_;
  std::vector<PQKurve> mipkurver_;  // the curves of a mixed-integer build (PQVALG2)
  Stegmarkedstrinn marked_;
  bool marked_i_bruk_ = false;  // the area has market objects
  std::unique_ptr<UkedataKilder> kilder_;
  std::unique_ptr<UkedataKilde> kilde_;
};

// Builds the week source of the run (Driveruke over `d`); null when the
// records for the fixed part are missing (the SDDP step then keeps refusing
// the run). Never fails otherwise.
std::unique_ptr<WeekSource> LagUkekilde(Driverdata& d);

}  // namespace vardolin
