// Control parameters of a price-model build (points per week and least
// group size) and the proposal taken from an earlier price-model file.
#pragma once

#include <cstdint>
#include <string_view>

namespace vardolin {

// Control parameters of one price-model build.
struct Prismodellparametre {
  std::int32_t NPPKT = 0;   // price points per week
  std::int32_t MINGRP = 0;  // least number of price scenarios in a point's group
  std::int32_t MPKT = 5;    // standard value for NPPKT
  std::int32_t MGRP = 6;    // standard value for MINGRP
};

// Proposes NPPKT and MINGRP for S price scenarios. The standard values MPKT
// and MGRP are first adjusted to S (MPKT <= S, MPKT x MGRP <= S). When
// file_name holds an earlier price model whose first line gives a point
// count P (NPPKT = P - 2 when P > 1) and MINGRP that fit S, that pair is
// proposed and largest_mingrp is S / NPPKT; otherwise (no file: silently;
// unreadable or out-of-range pair: console notice, message 4011 or 4114 and
// a pause) the adjusted standard values are proposed, with an adjustment
// notice and a pause when they were adjusted. The file is only read.
void LesPrismodellParametre(std::string_view file_name, std::int32_t& MPKT, std::int32_t& MGRP,
                            std::int32_t lower_limit, std::int32_t S, std::int32_t& largest_mingrp,
                            std::int32_t scenarios, std::int32_t& NPPKT, std::int32_t& MINGRP);

}  // namespace vardolin
