// The price-series dialog of the tool: choice of source, the processing
// menu of a loaded series and the last step, the price-model build with its
// control parameters.
#pragma once

#include "skarvel/series/ascii_series.hpp"

#include <cstdint>
#include <string>

namespace vardolin {

// The tool body. name: the default series name (from the start file or
// "prisrekke"); control 1 runs without questions (transfer mode: the series
// `name` is read as an ASCII series and the price model built at once);
// flag: not used. status (0 on entry) is 0 on success and non-zero when the
// run failed: 1 when the series cannot be read in transfer mode, else the
// status of the price-model build. Ends on end of input (the terminal layer
// answers EXIT) and never loops without reading.
void PrisrekkeBehandling(std::string& name, std::int32_t& control, bool& flag, std::int32_t& status);

// The price-model step for a loaded series stored as `output_name`:
// proposes the control parameters from the earlier price model beside the
// series, asks for them unless in transfer mode, checks the pair and builds
// PRISMOD beside the series. Returns the build's status, or -1 when the user
// left the first question (back to the processing menu).
[[nodiscard]] int PrismodellSteg(const std::string& output_name, bool transfer, const SkarvelPrisrekke& series);

}  // namespace vardolin
