// A shared piece of the detailed-output tests: one area's input tables for
// OPDETSKRIV (modules 201.., capacities, energy equivalents, a chain
// topology), owning every array the input record points at. Used by the
// output layer's tests and by the final simulation's detailed-week tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "results/detsim/detsim_output.hpp"

namespace vardolin::test {

// One area's input tables for OPDETSKRIV, owning its arrays.
struct AreaTables {
  std::vector<std::int32_t> numbers, topology, pumps;
  std::vector<std::string> names, stations;
  std::vector<float> magma, pmax, energy, share, start;
  DetsimresAreaInput input;

  AreaTables(std::int32_t IV, std::int32_t nmod, std::int32_t npump, std::int32_t periods, std::int32_t NVERK = 1) {
    for (int k = 1; k <= nmod; ++k) {
      numbers.push_back(200 + k);
      names.push_back("M" + std::to_string(k));
      stations.push_back("S" + std::to_string(k));
      magma.push_back(100.0F * k);
      pmax.push_back(10.0F * k);
      energy.push_back(1.0F + 0.5F * static_cast<float>(k));
      share.push_back(0.5F);
      start.push_back(50.0F * k);
    }
    for (int c = 1; c <= 3; ++c)
      for (int k = 1; k <= nmod; ++k) topology.push_back(k < nmod ? k + 1 : 0);
    for (int p = 1; p <= 3 * npump; ++p) pumps.push_back(p);
    input.IV = IV;
    input.NVERK = NVERK;
    input.name = "Vassdraget med et langt navn";
    input.NMOD = nmod;
    input.module_numbers = numbers;
    input.module_names = names;
    input.station_names = stations;
    input.Magma = magma;
    input.PMAX = pmax;
    input.NPUMP = npump;
    input.Energiekv = energy;
    input.Eierandel = share;
    input.topology = topology;
    input.pump_ids = pumps;
    input.module_dimension = nmod;
    input.Startmag = start;
    input.NPENM = periods;
  }
};

}  // namespace vardolin::test
