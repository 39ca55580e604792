// The stage seam: everything the SDDP passes need of one stage (week) LP.
// The passes never touch the LP, the week data or the inflow model directly;
// runs use the real stage problem behind this interface, tests also a
// one-reservoir Clp stage and scripted fakes.
#pragma once
#include <cstdint>
#include <span>

namespace vardolin {

// One (week, price level) cut set of the cut store as a solve reads it:
// slots 1..antkut; slot i's L coefficients at koef[(i-1)L .. iL-1] (the
// layout of KuttLager::Kuttkoeff(:, i, k, w)), its right-hand side (the
// constant with the inflow terms already folded in) at hoyreside[i-1].
// A cut reads: future cost + sum_l koef(l, i) * state(l) >= hoyreside(i).
// koef is a view into the cut store itself (no copy); hoyreside is the
// caller's work array of at least antkut entries.
struct Kuttsett {
  std::int32_t antkut = 0;
  std::int32_t L = 0;
  std::span<const double> koef;
  std::span<const double> hoyreside;
};

// One solve of the prepared stage.
struct Stegoppgave {
  std::span<const double> startvolum;  // trial/start state rows (V): reservoir rows first
  Kuttsett kutt1, kutt2;               // bracketing cut sets (backward: kutt2 unused)
  double w1 = 1.0, w2 = 0.0;           // weights of the two future-cost terms (forward)
  bool to_kolonner = false;            // forward pass / final simulation: two future-cost terms
  bool kuttdata = false;               // backward: return duals
  bool sluttsimulering = false;
  std::int32_t scenario = 1, prisscenario = 1;  // trajectory (unit start-up states, week results)
  std::int32_t* iStartKutt = nullptr;  // start cut at a rebuild; left as the binding cut
  std::span<std::int32_t> kuttbruk;    // per slot of kutt1: raised when the cut's row binds (|dual| > 1e-5)
};

// What a solve gives back. Spans are the caller's, sized V, c, d, e.
struct Stegsvar {
  int status = 0;                   // 0 solved; anything else failed
  double objektiv = 0.0;            // stage cost + weighted future cost
  double umiddelbar = 0.0;          // stage cost
  double fremtidig = 0.0;           // future-cost value at the end state
  std::span<double> sluttvolum;     // end state (V)
  std::span<double> magasindual;    // d objective / d start volume of the c cut reservoirs
  std::span<double> tilsigsdual;    // d objective / d inflow-state term (d)
  std::span<double> enhetsdual;     // d objective / d unit start-up state (e)
  double enhetsledd = 0.0;          // sum over units of start-up dual x trial start-up state
};

class Stegmodell {
 public:
  virtual ~Stegmodell() = default;
  // Prepares week `uke` (absolute) of stage `steg`: week layout and week data
  // with the given reference volumes (per module; `ingen_referanse` when none),
  // and builds the stage LP. Returns 0 or a failure status.
  virtual int ByggSteg(std::int32_t steg, std::int32_t uke, std::span<const float> referansevolum,
                       bool ingen_referanse) = 0;
  // Whether the builds that follow keep the week's load periods even in a
  // week that is otherwise merged into one (the whole-week override): set
  // by the forward pass for the final simulation and, with FRAMSOMSLUTTSIM,
  // for every forward pass; cleared by the backward sweep. A stage without
  // load-period layouts ignores it.
  virtual void SettHeluke(bool /*hel_uke*/) {}
  // The head-correction terms of the builds that follow: one value per
  // state row (objective per unit of end-of-week volume of the row's node);
  // empty: none. The passes set it before every build. A stage without
  // head-dependent terms ignores it.
  virtual void SettHogdeledd(std::span<const double> /*hogdeledd*/) {}
  // Price state of level k of the current week (level price, price-dependent
  // market quantities). Backward sweep only.
  virtual void SettPrisnivaa(std::int32_t k) = 0;
  // Forward: the price of the trajectory's own price series for the week.
  virtual void SettScenariopris(std::int32_t scenario, std::int32_t prisscenario) = 0;
  // Inflows of the current week. Backward: trial scenario h, noise level n
  // (1..AntStoynivaa), returns the noise level's weight in `vekt`. Forward:
  // scenario h's own inflow (n = 0). `tilstand` receives the d inflow-state
  // terms at the end of the week (the cut's inflow entries). Returns 0 or a status.
  virtual int Tilsig(bool baklengs, std::int32_t h, std::int32_t n, double& vekt, std::span<double> tilstand) = 0;
  virtual std::int32_t AntStoynivaa() const = 0;
  // The d x d inflow matrix of the current week's season (column-major).
  virtual std::span<const double> Tilsigsmatrise() const = 0;
  // Inflow history of scenario h at the previous week (d values).
  virtual void Tilsigshistorie(std::int32_t h, std::span<double> historie) const = 0;
  // Solves the prepared stage for one task.
  virtual void Los(const Stegoppgave& oppgave, Stegsvar& svar) = 0;
};

}  // namespace vardolin
