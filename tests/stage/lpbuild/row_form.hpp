// The stage LP build turned into row-wise form, shared by the ramping-row
// and start-up tests that check whole rows.
#pragma once

#include "stage/lpbuild/stage_build.hpp"

#include <cstdint>
#include <vector>

namespace vardolin::test {

// Transposes the build `b` into row-wise form for rows 1..nrow: row r's
// elements are (cols, vals) at 1-based positions start[r-1] ..
// start[r] - 1, in column order. The output vectors are replaced.
inline void to_rows(const StegLPBygg& b, std::int32_t nrow, std::vector<std::int32_t>& start,
                    std::vector<std::int32_t>& cols, std::vector<double>& vals) {
  start.assign(static_cast<std::size_t>(nrow) + 1, 0);
  cols.clear();
  vals.clear();
  std::int32_t pos = 1;
  for (std::int32_t r = 1; r <= nrow; ++r) {
    start[static_cast<std::size_t>(r - 1)] = pos;
    for (std::int32_t c = 1; c <= b.antkol; ++c)
      for (std::int32_t n = b.first_nz(c); n < b.end_nz(c); ++n)
        if (b.rad[static_cast<std::size_t>(n - 1)] == r) {
          cols.push_back(c);
          vals.push_back(b.grunn[static_cast<std::size_t>(n - 1)]);
          ++pos;
        }
  }
  start[static_cast<std::size_t>(nrow)] = pos;
}

}  // namespace vardolin::test
