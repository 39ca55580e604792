// A water-value exchange file written in memory for the tests that read end
// values from one: the end-value assembly and the run driver's week source.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vardolin::test {

// The bytes of a water-value exchange file of weeks 1..52, every week
// holding the same values: per state the points from full (first) to empty
// (last). Record length max(32, 4 n S) bytes; the header record holds the
// length, n, S, 1, 1, 1 and 52. `states` must not be empty.
inline std::string vverd_file(const std::vector<std::vector<float>>& states) {
  const std::int32_t n = static_cast<std::int32_t>(states.front().size());
  const std::int32_t S = static_cast<std::int32_t>(states.size());
  const std::size_t L = static_cast<std::size_t>(std::max(32, 4 * n * S));
  std::string bytes((52 + 2) * L, '\0');
  const std::int32_t head[7] = {static_cast<std::int32_t>(L), n, S, 1, 1, 1, 52};
  std::memcpy(bytes.data(), head, sizeof head);
  for (std::size_t w = 1; w <= 52; ++w) {
    std::size_t at = (w + 1) * L;
    for (const auto& s : states) {
      std::memcpy(bytes.data() + at, s.data(), s.size() * 4);
      at += s.size() * 4;
    }
  }
  return bytes;
}

}  // namespace vardolin::test
