// The price-level file of the multi-area model, PRICE_LEVELS.BRUV, and its
// two readers.
//
// Direct access, native little-endian 32-bit items, record length L bytes:
//   record 1:      L ; n (number of price levels) ; m (values per level)
//   record i + 1:  name of level i (60 characters) ; value of level i ;
//                  the m values of level i          (i = 1..n)
// L must be at least 64 + 4m bytes, the length of a level record.
// A missing or unreadable file stands for one price level: the default level
// named SUMPRE.BRUV with the value -50.0.
#pragma once

#include <cstdint>
#include <string>

#include "util/arrays/parray.hpp"

namespace vardolin {

inline constexpr int kPrisnivaaNavnLengde = 60;     // characters of a level name
inline constexpr float kStandardPrisnivaa = -50.0f;  // value of the default level

// The price levels of the multi-area model (Norwegian: price levels).
struct Prisnivaaer {
  std::int32_t AntNivaaer = 1;       // n; 1 after a failed read
  std::int32_t AntVerdier = 0;       // m, values per level
  PArray<FixedText, 1> Navn;         // (1..n) level names of 60 characters
  PArray<float, 1> Nivaaverdi;       // (1..n) the value of each level
  PArray<float, 2> Verdier;          // (1..n, 1..m) the values of each level
};

// The full name of the price-level file: PRICE_LEVELS.BRUV in the working
// folder.
std::string prisnivaafilnavn();

// The number of price levels on the price-level file (the n of record 1 as
// stored), or 1 when the file is missing or record 1 cannot be read. Prints
// nothing; the file is closed again.
[[nodiscard]] std::int32_t LesAntallPrisnivaaer();

// Fills the record from the price-level file: n, m, the n names, the n level
// values and the n x m values (the three arrays given new storage). Any
// failure (no file, record 1 unreadable or implausible: n or m negative, L
// below 64 + 4m, counts larger than the file could hold; a level record
// missing or unreadable; the close failing) ends the reading and sets the
// default level instead: AntNivaaer 1, Nivaaverdi(1) = -50.0 (the array
// keeps its storage when it has one, else gets one element), Navn given one
// element "SUMPRE.BRUV"; AntVerdier and Verdier keep what they held (so the
// levels read before a missing record stay in Verdier). Prints nothing and
// returns nothing: the record always holds a usable set of levels.
void LesPrisnivaaer(Prisnivaaer& nivaaer);

// Empties the record: AntNivaaer 1, AntVerdier 0, the arrays released.
void frigi_prisnivaaer(Prisnivaaer& nivaaer);

}  // namespace vardolin
