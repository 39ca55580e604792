// The weekly minimum-reservoir trajectory of the model assembly
// (`ByggUkedata`): restriction type 2 of every week of the run period is
// rewritten so that no minimum rises faster than the water a module can
// really store, starting from the start reservoirs.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "hydro/input/hydro_input.hpp"
#include "restrictions/model/dyn_model.hpp"
#include "stage/head/head_limits.hpp"
#include "util/arrays/real_kinds.hpp"

namespace vardolin {

// Writes the reservoir-minimum start values of the constraints file
// (`StartRes_Min`) into a per-module list, module m at m - 1 (the module's
// index); leaves every other element. An empty function writes nothing.
using MagasinMinKilde = std::function<void(std::span<real4> start_volumes)>;

// What the trajectory reads besides the model record.
struct UkedataByggKilder {
  const Hydroinndata& hydro;            // inflow and limit series
  Effektgrenser effektgrenser;          // power limits (with the model's capacity switch)
  bool tapp_mot_bakke = false;          // the run-mode switch KWO_TAPPMOTBAKKE
  MagasinMinKilde HentMagasinMinType;   // reservoir-minimum start values
};

// Rewrites restriction type 2 of modules 1..NMOD for weeks first_week..
// last_week when some module has Kode1 = 1 (otherwise the table is left as
// it is). Per week, from the start volumes (the run's, with the
// reservoir-minimum start values in their place): the week's restrictions
// and curves, inflows and limits of series year c + 1 in Mm3 per week
// (`Ukefaktor`), head and station limits when head curves or the capacity
// switch are in force, the routing of the week's water, and then every
// minimum of a module with Kode1 below 2 that lies above its start volume
// is cut to start - 0.001 + storable water (to the start volume when the
// storable water is below 0.001); the minimums are the next week's start
// volumes. Leaves the curve set's current map at the last week. Returns 0,
// or the status of the inflow or limit reader (the weeks before it are
// rewritten, nothing after it), or 1 when the lists or tables do not hold
// NMOD modules and NPUMP pumps.
[[nodiscard]] int ByggUkedata(std::int32_t c, std::int32_t NMOD, std::int32_t NPUMP, std::int32_t first_module,
                              std::int32_t last_module, std::int32_t first_pump, std::int32_t last_pump,
                              std::int32_t first_week, std::int32_t last_week, std::span<const real4> start_volumes,
                              Vassdragsmodell& modell, const UkedataByggKilder& kilder);

}  // namespace vardolin
