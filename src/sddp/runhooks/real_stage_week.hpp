// The real stage as the source of the final simulation's week quantities:
// the binding of Kjorekoblinger::Ukedata to the week results of the run's
// RealStage. Kept apart from run_hooks.hpp so that the run hooks do not
// pull the stage's input headers into every user of the hooks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sddp/realstage/real_stage.hpp"
#include "sddp/runhooks/run_hooks.hpp"

namespace vardolin {

// The real stage as the source of the final simulation's week quantities
// (Norwegian: real-stage week binding). The run driver owns it next to
// Kjorekoblinger; the stage and the spans stay the caller's.
struct RealStageUkekobling {
  RealStage* steg = nullptr;
  bool detaljert = false;                    // the run's detailed-results switch
  std::int32_t omraade = 1;                  // the area's number in the detailed writer
  std::span<const std::int32_t> Modulnummer; // (modules) numbers for the flood lines (empty: the position)
  std::span<const std::string> Modulnavn;    // (modules) names for the flood lines (empty: none)
  // Kept between solves.
  RealStageUkeresultat resultat;
  std::vector<float> nuller;                 // per load period: the quantities no stage routine forms
  std::vector<float> pris;                   // per load period: the solve's prices (breach basis)
  std::vector<std::int32_t> tapp_mottaker, forbi_mottaker, nodeliste;
  std::vector<float> referanse, tilsig;      // per module: the detailed week block's lists
  std::vector<double> tilstandsvolum, tilstandsverdi;  // per state row: the detailed week block's lists
  std::vector<double> sekvvolum, sekvverdi;  // a sequential week's boundary volumes and stretch water values
};

// The week quantities of the final-simulation solve the stage just made,
// for scenario t.Scenario, price scenario t.Prisscenario and week t.Uke:
// RealStage::Ukeresultat with the scenario's stored energy
// Forlengsdata.Startenergi(s, p) and its carry entry
// Forlengsdata.Sluttsimtabell(p, s) (both updated; 0 in and nothing kept
// when a table lacks the entry). The quantities: per load period the
// price, the gross production energy, the energy used for pumping, the net
// market quantity, the pumped energy and the firm power (the load-period
// right-hand sides the solve met); the week's mean water value, stored
// energy and spill energy, spread with the load periods' shares of the
// week; the three week scalars of the result chunks: the week's production
// energy, its inflow energy and the week results' third scalar (0); the
// per-period spillage 0 (the stage's results do not form it). One
// flood record per module with a reservoir state (its spill, the week's
// maximum end volume, its t.Referansevolum entry (the stage's reference
// when the record lacks it) and its end volume); the price-point flag from
// Forlengsdata.Prispunkter; the inflow year from SDDPModell::Scenarioaar
// (else the scenario); the week output with the week's discount factor, the
// simulation period (Kjorekontroll, else the pass period) and the detailed
// switch; in a run that makes cuts (run codes 0 and 1) the week's head
// terms of the modules (head mode 1), else none. False (nothing filled but
// the carried values) without a stage or when its week results fail.
bool ukedata_fra_realstage(RealStageUkekobling& b, SDDPTilstand& t, Ukeresultatdata& data);

// The breach basis of the solve the stage just made: the solution, the
// columns' upper bounds, the column descriptor and the week's views (N
// modules, P load periods, S balance steps, the shares, the solve's prices
// per load period in both precisions, the accumulated energy equivalents,
// the state order, the discharge and bypass receivers from the topology,
// each position's node: its coupled group's node, else the position).
// False without a stage or a solved problem.
bool bruddgrunnlag_fra_realstage(RealStageUkekobling& b, Bruddgrunnlag& g);

// The detailed week block of the solve whose week quantities
// ukedata_fra_realstage formed last (b.resultat): area b.omraade, the N
// modules in module order with their end volumes of the week (the week
// results' Vend, not the stage's reference volumes), the production, discharge and bypass tables (module x
// load period), the week's spill and the week's inflow of each module (its
// node's inflow volumes summed over the balance steps), and per state row
// (max(t.AntTilstandsvar, the stage's nodes) rows) the end volume and the
// water value of its node (0 for a row the week's stage has no node for);
// the units of the sequential result files (t.Sekvenhet1, t.Sekvenhet2)
// and, when the run asks for those files and the week is laid out in
// sequential stretches, the stage's node volumes at the stretches'
// boundaries, its water values in the stretches and their hours.
// False without a stage or week results.
bool detaljdata_fra_realstage(RealStageUkekobling& b, const SDDPTilstand& t, Detaljukedata& d);

// Binds k.Ukedata to ukedata_fra_realstage, k.Brudddata to
// bruddgrunnlag_fra_realstage and k.Detaljdata to detaljdata_fra_realstage
// over `b` (both must outlive the hooks). The driver calls it after
// KobleKjorerutiner when the run's stage is a RealStage.
void koble_realstage_ukedata(Kjorekoblinger& k, RealStageUkekobling& b);

}  // namespace vardolin
