// A stage model of one reservoir behind the stage seam, for tests and
// benchmarks of the SDDP passes: one reservoir with volume bounds, one load
// period in which released water sells at the week's price, spill, and a
// penalty column that buys missing water so every stage is feasible. Inflows
// are given per forward scenario, and per noise level with probabilities for
// the backward sweep (stage-wise independent: no inflow-state terms). Cuts
// enter as rows on one or two future-cost columns. The LP goes through the
// project's LP layer, so it runs with either solver back end.
//
// The stage LP of week t, start volume v0 and inflow a:
//   min  -p q + straff r + w1 th1 (+ w2 th2)
//   s.t. v + q + s - r = v0 + a             (water balance)
//        th_k + koef(i) v >= hoyreside(i)   (cut i of bracket k)
//        vmin <= v <= vmax, 0 <= q <= qmax, s >= 0, r >= 0,
//        th_k free when its bracket has cuts and weight > 0, else fixed at 0.
// The reservoir dual d objective / d v0 is the balance row's dual.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "lp/model/lp_modell.hpp"
#include "sddp/seam/stage_seam.hpp"

namespace vardolin {

// The data of the one-reservoir stage. Tables are 0-based vectors with the
// stage running fastest:
//   pris        (stage, scenario, price scenario): the forward price;
//   nivaapris   (stage, price level): the backward price of a level, also
//               the week's price points (ascending per stage) of the forward
//               brackets;
//   tilsig      (stage, scenario): the forward inflow;
//   stoytilsig  (stage, noise level): the backward inflow of a noise level;
//   stoyvekt    (noise level): the probabilities of the noise levels.
struct OneReservoirData {
  std::int32_t uker = 1;           // stages 1..uker
  std::int32_t forste_uke = 1;     // absolute week of stage 1
  std::int32_t scenarier = 1;      // forward scenarios
  std::int32_t prisscenarier = 1;  // price scenarios
  std::int32_t prisnivaa = 1;      // price levels
  std::int32_t stoynivaa = 1;      // noise levels
  double vmin = 0.0;
  double vmax = 100.0;
  double qmax = 1.0e30;    // release capacity per week
  double straff = 1000.0;  // cost of one unit of bought water
  std::vector<double> pris;
  std::vector<double> nivaapris;
  std::vector<double> tilsig;
  std::vector<double> stoytilsig;
  std::vector<double> stoyvekt;
};

// Status of a stage call whose arguments do not fit the data.
inline constexpr int kEttMagasinUgyldig = 1;

class OneReservoirStage final : public Stegmodell {
 public:
  // Takes the data; their sizes are checked by gyldig(). Each object keeps
  // a solver object of its own (its own problem index).
  explicit OneReservoirStage(OneReservoirData data);

  // Whether the tables have the sizes the counts give and the bounds fit.
  bool gyldig() const;
  const OneReservoirData& data() const { return d_; }

  // Stegmodell. ByggSteg takes stage `steg` (1..uker); `uke` is not read
  // beyond the check that it is the stage's week. Returns 0 or
  // kEttMagasinUgyldig.
  int ByggSteg(std::int32_t steg, std::int32_t uke, std::span<const float> referansevolum,
               bool ingen_referanse) override;
  void SettPrisnivaa(std::int32_t k) override;
  void SettScenariopris(std::int32_t scenario, std::int32_t prisscenario) override;
  // Backward: the noise level's inflow and weight; forward: the scenario's
  // inflow, weight 1. Writes no inflow-state terms. Returns 0, or
  // kEttMagasinUgyldig for an index outside the data (nothing changes).
  int Tilsig(bool baklengs, std::int32_t h, std::int32_t n, double& vekt, std::span<double> tilstand) override;
  std::int32_t AntStoynivaa() const override { return d_.stoynivaa; }
  std::span<const double> Tilsigsmatrise() const override { return {}; }
  void Tilsigshistorie(std::int32_t h, std::span<double> historie) const override;
  // Solves with every cut of the weighted brackets as a row. svar.status is
  // the LP layer's status, or kEttMagasinUgyldig when no stage is prepared
  // or the spans are too short. On success: objective, stage cost, weighted
  // future cost, end volume, the reservoir dual, and every slot whose row
  // binds (|dual| > 1e-5) raised in kuttbruk (rows of both brackets count
  // for their slot); *iStartKutt becomes the slot of bracket 1 with the
  // largest dual when one binds. No allocation after the first solves of the
  // largest cut count.
  void Los(const Stegoppgave& oppgave, Stegsvar& svar) override;

  // The week's price points (the level prices of the prepared stage,
  // ascending as given) and the forward price of a trajectory.
  std::span<const double> Prispunkter() const;
  double Scenariopris(std::int32_t scenario, std::int32_t prisscenario) const;

  // Counts for tests: solves, and solves that loaded the whole problem.
  std::int64_t losninger() const { return losninger_; }
  std::int64_t lastinger() const { return lastinger_; }

 private:
  bool bygg_lp(const Stegoppgave& o);
  void sett_hoyresider(const Stegoppgave& o);

  OneReservoirData d_;
  LPModell lp_;
  std::int32_t steg_ = 0;  // 0: no stage prepared
  double pris_ = 0.0;
  double tilsig_ = 0.0;
  std::vector<double> punkter_;  // the level prices of the prepared stage
  // The shape loaded last: cut rows per bracket, future-cost columns, and
  // the coefficients of the cut rows (compared before an in-place update).
  std::int32_t rader1_ = -1, rader2_ = -1;
  bool to_ = false;
  std::vector<double> koef_;
  std::vector<int> radslot_;  // slot of each cut row, negative for bracket 2
  std::int64_t losninger_ = 0, lastinger_ = 0;
};

}  // namespace vardolin
