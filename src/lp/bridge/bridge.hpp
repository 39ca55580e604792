// The solver bridge: the four operations through which the model code opens
// the solver, solves the problem of an LPModell as an LP or as a
// mixed-integer problem, and closes the solver. The bridge flattens the
// record into the item list of lp/bridge/solver_layer.hpp, calls the linked
// layer and folds the returned flags back into the record.
#pragma once

#include <span>
#include <string_view>

#include "lp/bridge/solver_layer.hpp"
#include "lp/model/lp_modell.hpp"

namespace vardolin {

// Opens the solver when it is closed (at program start it is) and returns
// the layer's status; when it is already open nothing happens and 0 is
// returned. `name` names the solver's log file (callers pass "").
[[nodiscard]] int AAPNE_LPLOSER(std::string_view name);

// Closes the solver; the next AAPNE_LPLOSER opens it again.
void LUKK_LPLOSER();

// An SDDP pass begins: the layer drops what it kept for later loads and
// its solver objects (lp_solver_new_pass); the solver stays open.
void NY_LPPASS();

// Solves the LP held in lp and returns the layer's status (0 = solved).
// On 0 the solution fields are written and every change request is
// consumed; on a non-zero status the requests stay for the next attempt.
// keep_basis is false afterwards in every case. A record whose counts exceed
// its capacities, or whose row starts do not rise from 1 to at most nz + 1,
// is refused with status 4.
[[nodiscard]] int LOS_LP(LPModell& lp);

// Solves lp as a mixed-integer problem; intmarks has one entry per column
// (intmarks[j-1] for column j), 1 for a column that must be integer. Returns
// the layer's status; 0 only when a feasible integer solution was found.
[[nodiscard]] int LOS_MIP(LPModell& lp, std::span<const int> intmarks);

// Flag conversions across the solver boundary: -1 for non-zero c, else 0;
// and 1 when the lowest bit of l is set, else 0.
int C_TIL_LOGISK(int c);
int LOGISK_TIL_C(int l);

// Whether the bridge considers the solver closed.
bool solver_is_closed();
// LP and mixed-integer solves handed to the layer since program start or
// the last reset (benchmarks and tests count the solver's work with it).
long solver_bridge_solves();
// Tests: back to the state at program start (closed, no solves counted).
void reset_solver_bridge();

}  // namespace vardolin
