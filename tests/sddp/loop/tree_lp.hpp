// The whole-horizon LP of a one-reservoir problem, built and solved here
// through the project's LP layer as the independent optimum the SDDP runs
// are measured against: a scenario tree with one branch per noise level in
// every week (one level gives the deterministic full-horizon LP).
#pragma once

#include "markov_fixture.hpp"
#include "sddp/seam/one_reservoir_stage.hpp"

namespace vardolin::test {

// The expected cost of the best policy over the tree of `d` from the start
// volume v0: per node the release sells at the week's level-1 price, spill
// is free and bought water costs d.straff; the node's inflow is the noise
// level's, weighted by the product of the noise probabilities. Nothing is
// worth anything after the last week. `status` is the LP layer's status
// (0 solved); the solver must be open.
double scenario_tree_optimum(const OneReservoirData& d, double v0, int& status);

// The expected cost of the best policy of the Markov case `m` from the
// start volume v0, over the tree of its price paths: week 1 is one node at
// the chain's start level, each node of week t < W has one child per level
// of week t + 1, reached with the chain's probability. Per node the
// release sells at the node's level price, spill is free, bought water
// costs straff, the inflow is the week's one inflow; water left after the
// last week is worth the last week's level value. `status` is the LP
// layer's status (0 solved); the solver must be open.
double markov_tree_optimum(const Markovtilfelle& m, double v0, int& status);

}  // namespace vardolin::test
