// The inflow model's one uniform random-number generator of the process.
//
// Every routine of the inflow model that draws (the noise of a fitted season
// without spread, the shuffles of the residual noise, the draws of a noise
// alternative) takes its numbers from this one generator, in the order in
// which it calls it. Each draw is a single-precision value in [0, 1) with 24
// random bits. The generator starts from a fixed state in every process, so a
// fit of the same data draws the same numbers every time; only a new draw of
// the forward scenarios seeds it (from the clock).
//
// Process-wide state, owned by this module; reset_uniform() restores the
// start state (for tests and for a process that fits anew).
#pragma once

#include <cstdint>

namespace vardolin {

// The next draw: a float in [0, 1), a multiple of 2^-24. Never fails.
float uniform_draw();

// Restarts the sequence from the given seed (the same seed gives the same
// sequence). Never fails.
void seed_uniform(std::uint64_t seed);

// Back to the fixed start state of the process.
void reset_uniform();

}  // namespace vardolin
