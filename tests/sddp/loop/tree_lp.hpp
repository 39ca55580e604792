// The whole-horizon LP of a one-reservoir problem, built and solved here
// through the project's LP layer as the independent optimum the SDDP runs
// are measured against: a scenario tree with one branch per noise level in
// every week (one level gives the deterministic full-horizon LP).
#pragma once

#include "sddp/seam/one_reservoir_stage.hpp"

namespace vardolin::test {

// The expected cost of the best policy over the tree of `d` from the start
// volume v0: per node the release sells at the week's level-1 price, spill
// is free and bought water costs d.straff; the node's inflow is the noise
// level's, weighted by the product of the noise probabilities. Nothing is
// worth anything after the last week. `status` is the LP layer's status
// (0 solved); the solver must be open.
double scenario_tree_optimum(const OneReservoirData& d, double v0, int& status);

}  // namespace vardolin::test
