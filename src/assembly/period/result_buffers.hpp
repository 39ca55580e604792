// The weekly result buffers of an SDDP pass: eleven tables sized for the
// week layout in use, given fresh to a pass and released when it ends.
#pragma once

#include <array>
#include <cstdint>

#include "util/arrays/parray.hpp"

namespace vardolin {

// Weekly result buffers of a pass (Norwegian: result buffer). The two counts
// are the owner's; K, the last column, is the argument of
// AllokerResultatbuffer. Tables 1 and 4..7 are A x K of 4-byte values,
// tables 2, 3, 8 and 9 lists of K 4-byte values, table 10 8-byte reals
// B x (0..K) and table 11 8-byte reals B x K.
struct Resultatbuffer {
  std::int32_t A = 0;
  std::int32_t B = 0;
  PArray<float, 2> Tabell1;
  PArray<float, 1> Tabell2;
  PArray<float, 1> Tabell3;
  PArray<float, 2> Tabell4;
  PArray<float, 2> Tabell5;
  PArray<float, 2> Tabell6;
  PArray<float, 2> Tabell7;
  PArray<float, 1> Tabell8;
  PArray<float, 1> Tabell9;
  PArray<double, 2> Tabell10;
  PArray<double, 2> Tabell11;
};

// The order in which the tables are released and given storage again.
inline constexpr std::array<int, 11> kResultatbufferRekkefolge = {1, 4, 5, 6, 7, 2, 3, 8, 9, 10, 11};

// Releases every allocated table and gives all eleven new storage with the
// record's A and B and the last column K (a negative count gives an empty
// dimension), in the order above; tables 1, 4..7 and 10 (column 0 included)
// are zero. The earlier contents never survive. Never fails (memory
// exhaustion ends the run through the array layer).
void AllokerResultatbuffer(Resultatbuffer& buffer, std::int32_t K);

// Releases every allocated table, in the order above.
void FrigiResultatbuffer(Resultatbuffer& buffer);

}  // namespace vardolin
