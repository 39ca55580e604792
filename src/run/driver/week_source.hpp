// What the model assembly hands the SDDP step (54): the end values of the
// cut period, built from the water values of the run's last week by the
// water-value coupling (step 35) and kept in Driverdata::Sluttverdier, and
// the SDDP step's record with the stage sizes and the end-value view over
// them (Driverdata::SDDPSteg).
//
// The week source of the real stage (SDDPStegdata::Uke) is not built here
// yet: without it the SDDP step still refuses the run.
#pragma once

#include <cstdint>

#include "assembly/endvalues/end_values.hpp"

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
// d.SDDPSteg when it does not exist, with the stage sizes V = c = 0 (the
// model record then takes NMOD state rows and the first-class modules as
// cut reservoirs), no inflow-state and start-up terms, C = the cut
// capacity, and the end
// values of d.Sluttverdier (sluttverdi_fra_enheter) when step 35 built
// them. The week source is left to the stage assembly. Never fails.
void OverleverStegdata(Driverdata& d);

}  // namespace vardolin
