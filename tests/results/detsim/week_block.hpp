// Week blocks of the detailed result file's layout with every value given
// by a function of the area section's own names, for the writer and reader
// tests.
#pragma once

#include "results/detsim/detsim_layout.hpp"
#include "results/detsim/detsim_series.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vardolin::test {

// What a week block holds, by the area section's names: area a, period j,
// file module m.
struct BlockValues {
  std::function<float(int a)> totmag = [](int) { return 0.0F; };
  std::function<float(int a)> flosum = [](int) { return 0.0F; };
  std::function<float(int a, int j)> prsum = [](int, int) { return 0.0F; };
  std::function<float(int a, int j)> forsum = [](int, int) { return 0.0F; };
  std::function<float(int a, int j)> qpump = [](int, int) { return 0.0F; };
  std::function<float(int a, int j)> elspump = [](int, int) { return 0.0F; };
  std::function<float(int m)> reservoir = [](int) { return 0.0F; };
  std::function<float(int m)> spillage = [](int) { return 0.0F; };
  std::function<float(int m)> inflow = [](int) { return 0.0F; };
  std::function<float(int m, int j)> production = [](int, int) { return 0.0F; };
  std::function<float(int m, int j)> draw_down = [](int, int) { return 0.0F; };
  std::function<float(int m, int j)> bypass = [](int, int) { return 0.0F; };
};

// A week block of the layout of the file being written (cache set A).
inline std::vector<float> block_of(const BlockValues& v) {
  const DetsimresLayoutSet& set = detsimres_description_cache().A;
  const std::int32_t N = detsimres_writer_state().NPENM;
  std::vector<float> block(static_cast<std::size_t>(set.block_length), 0.0F);
  for (int a = 1; a <= set.areas; ++a) {
    const int n = set.NMOD[static_cast<std::size_t>(a - 1)];
    const AreaSectionIndex s{N, n};
    auto at = [&](std::int64_t pos) -> float& {
      return block[static_cast<std::size_t>(set.offset[static_cast<std::size_t>(a - 1)] + pos - 2)];
    };
    at(AreaSectionIndex::totmag()) = v.totmag(a);
    at(AreaSectionIndex::flosum()) = v.flosum(a);
    for (int j = 1; j <= N; ++j) {
      at(s.prsum(j)) = v.prsum(a, j);
      at(s.forsum(j)) = v.forsum(a, j);
      at(s.qpump(j)) = v.qpump(a, j);
      at(s.elspump(j)) = v.elspump(a, j);
    }
    for (int k = 1; k <= n; ++k) {
      const int m = set.first[static_cast<std::size_t>(a - 1)] + k - 1;
      at(s.reservoir(k)) = v.reservoir(m);
      at(s.spillage(k)) = v.spillage(m);
      at(s.inflow(k)) = v.inflow(m);
      for (int j = 1; j <= N; ++j) {
        at(s.production(j, k)) = v.production(m, j);
        at(s.draw_down(j, k)) = v.draw_down(m, j);
        at(s.bypass(j, k)) = v.bypass(m, j);
      }
    }
  }
  return block;
}

}  // namespace vardolin::test
