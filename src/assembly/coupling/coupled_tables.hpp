// The coupled reservoir groups written into the model tables: members of
// common-module groups discharge into the common module, the common module
// gets a weekly discharge capacity (one-point curves and its maximum
// discharge restriction), members get a group sequence number and transfer
// flow, and groups whose members are only partly included are refused.
#pragma once

#include <cstdint>
#include <span>

#include "assembly/coupling/hydraulic_groups.hpp"
#include "restrictions/model/dyn_model.hpp"

namespace vardolin {

// The caller's per-module lists (module m at m - 1).
struct KobledeMagasinLister {
  std::span<float> Forbitappingsgrense;      // bypass limit, set to 0 for common modules
  std::span<float> Modulgrense;              // module limit
  std::span<std::int32_t> Gruppenummer;      // group sequence number, 0 none
  std::span<float> Koblingsflyt;             // transfer flow, m3/s
  std::span<const std::int32_t> Modulnummer; // module numbers of the data set
  std::span<const std::int32_t> Inkludert;   // included flag per module
  std::span<std::int32_t> Hovedmodul;        // out: 1 marks a common module
};

// Writes the groups of `kobl` into the model for modules F..L and weeks
// w1..w2 (every week must own its curve map); `fyll` is the module limit's
// fill value, `c` converts Mm3 per week to m3/s (0.6048). `antall_nummerert`
// gets the number of groups numbered. Members of a code group in 100..199
// (no common module) are left untouched. Lists shorter than N modules are
// not written beyond their ends. Returns 0, or 1 when a group has members
// with different Inkludert flags (reported on standard output).
[[nodiscard]] int ForberedKobledeMagasin(std::int32_t F, std::int32_t L, float fyll, std::int32_t N,
                                         std::int32_t w1, std::int32_t w2, float c, const HydrauliskKobling& kobl,
                                         KobledeMagasinLister& lister, std::int32_t& antall_nummerert,
                                         Vassdragsmodell& modell);

}  // namespace vardolin
