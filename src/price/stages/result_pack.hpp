// Packing of one scenario's load-period results into the result pack that a
// worker sends to the master, and unpacking on the master. The record itself
// belongs to the SDDP passes; this module sees it through a view of eleven
// arrays and fixes their order in the pack.
#pragma once

#include "util/arrays/parray.hpp"

#include <cstdint>
#include <span>

namespace vardolin {

// View of the per-scenario load-period result record (owns nothing). The
// eleven arrays in the record's order of declaration; two-index arrays are
// (unit, load period), N1 units for the 32-bit ones, N2 for the 64-bit ones.
struct PrisResultatVisning {
  PArray<float, 2>* a1 = nullptr;   // [N1][m]
  PArray<float, 1>* a2 = nullptr;   // [m]
  PArray<float, 1>* a3 = nullptr;   // [m]
  PArray<float, 2>* a4 = nullptr;   // [N1][m]
  PArray<float, 2>* a5 = nullptr;   // [N1][m]
  PArray<float, 2>* a6 = nullptr;   // [N1][m]
  PArray<float, 2>* a7 = nullptr;   // [N1][m]
  PArray<float, 1>* a8 = nullptr;   // [m]
  PArray<float, 1>* a9 = nullptr;   // [m]
  PArray<double, 2>* a10 = nullptr;  // [N2][m]
  PArray<double, 2>* a11 = nullptr;  // [N2][m]
};

// Doubles one scenario's block takes: (5 N1 + 2 N2 + 4) m, counts below 0
// taken as 0.
std::int64_t pris_resultat_lengde(std::int32_t n1, std::int32_t n2, std::int32_t m);

// pack = true: writes the record into pack[0 ..) in the order a2, a3, a8,
// a9, then per unit k = 1..N1 the rows a4, a5, a6, a1, a7 of unit k, then
// per unit j = 1..N2 the rows a10, a11 of unit j, each row load periods
// 1..m, 32-bit values widened. pack = false reads the same positions back
// (narrowing to 32 bits, which restores packed values exactly). Only the
// first pris_resultat_lengde doubles are touched. m < 1 copies nothing; a
// count below 1 leaves out its unit blocks.
// Returns 0; 1 when `pack` is shorter than the block (nothing touched); 2
// when an array of the view is missing or smaller than its shape (nothing
// touched).
[[nodiscard]] int PakkPrisResultat(const PrisResultatVisning& record, std::int32_t n1, std::int32_t n2,
                                   std::int32_t m, std::span<double> pack, bool pack_direction);

}  // namespace vardolin
