// Services of the run dialog: the check of the detailed model's contract
// table against the area's category-3 contracts with their residual volumes,
// the write-back of those volumes, the work copies of the start-reservoir
// tables and the regulated modules ordered by regulation degree.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "util/arrays/parray.hpp"

namespace vardolin {

// One entry of a contract: its week and the volume accumulated up to it.
struct Kontraktpost {
  std::int32_t uke = 0;
  float akkumulert = 0.0F;
};

// The fields of an area contract that the contract check reads and writes
// (Norwegian: contract view); the caller fills it from its contract list.
struct Kontraktvisning {
  std::int32_t nummer = 0;     // contract number
  std::int32_t kategori = 0;   // only category 3 takes part
  std::int32_t gjeldende = 0;  // index k of the current entry (1-based, 0: none)
  float volum = 0.0F;          // total volume V
  std::string markering;       // three-character marker ("aut", "man")
  std::vector<Kontraktpost> poster;  // entries 1..
};

// The detailed model's contract table (Norwegian: detailed-model contracts):
// ND contract numbers and the position table P(k, c) of residual slots.
struct Detaljkontrakter {
  std::int32_t ND = 0;
  std::vector<std::int32_t> nummer;  // contract c at nummer[c - 1]
  PArray<std::int32_t, 2> P;         // (entry index k, contract c) -> residual slot (1-based)
};

// The member modules of the coupled reservoir groups (Norwegian: group table).
struct Gruppetabell {
  std::int32_t antall = 0;                    // number of groups
  std::vector<std::vector<std::int32_t>> medlemmer;  // group g's member module indices (1-based)
};

// Category-3 contract check. With K3 the area's category-3 contracts and
// m = ND - O: when K3 != m, or when a detailed-model contract 1..m has no
// category-3 area contract of its number, writes the console block and
// message 4120 and sets `status` to 1 (otherwise `status` is left alone).
// For each matched contract with current entry k > 0 the residual slot
// P(k, c) gets 0 when entry k's week is `forste_uke`, else max(0, V - the
// entry's accumulated volume). Slots filled before a mismatch keep their
// values. A position outside P or the residual list, or an entry index beyond
// the contract's entries, counts as a mismatch of the contract numbers.
void SjekkAvtalenummer(std::span<const Kontraktvisning> avtaler, const Detaljkontrakter& detalj, std::int32_t O,
                       std::int32_t forste_uke, std::span<float> restvolum, std::int32_t& status);

// For each category-3 contract, in order: the first detailed-model contract
// c in 1..ND - O with its number; when found and k > 0, the marker becomes
// "man" and V the residual of slot P(k, c) plus entry k's accumulated volume.
// Other contracts, and positions that do not fit, are left alone.
void SettAvtalevolum(std::span<Kontraktvisning> avtaler, const Detaljkontrakter& detalj, std::int32_t O,
                     std::span<const float> restvolum);

// Copies the N capacities and energy equivalents into their work copies and
// marks every member module of every group excluded (capacity copy -1.0e-7,
// energy-equivalent copy 0). Member indices outside 1..N are skipped.
void KopierDialogtabeller(const Gruppetabell& grupper, std::int32_t N, std::span<const float> kapasitet,
                          std::span<float> kapasitet_kopi, std::span<const float> ekv, std::span<float> ekv_kopi);

// The modules with Reguleringsflagg > 0, ordered by ascending
// Reguleringsgrad with the model's index sort (ties in the order that sort
// gives), into sortert(1..K). K = 0 and `sortert` untouched when there are
// none.
void SorterReguleringsgrad(std::int32_t N, std::span<const std::int32_t> Reguleringsflagg,
                           std::span<const float> Reguleringsgrad, std::span<std::int32_t> sortert,
                           std::int32_t& K);

}  // namespace vardolin
