// The choice of which part of a partly owned watercourse later computations
// rest on: the whole system, the producer's own part, or (with the
// rest-system switch on) the part owned by others.
#pragma once

#include <cstdint>

namespace vardolin {

// Choices of the system part.
inline constexpr std::int32_t kTotalsystem = 1;
inline constexpr std::int32_t kEgetsystem = 2;
inline constexpr std::int32_t kRestsystem = 3;

// Asks "Velg hvilken del av systemet som skal behandles" through the
// terminal-input layer with the alternatives TOTALSYSTEM, EGETSYSTEM and,
// when `Restsystembryter` is on, RESTSYSTEM. The default offered follows
// `valg` (and `eget_system` for a choice of 0 or less). On an accepted
// answer `valg` becomes 1, 2 or 3 and `eget_system` (a logical, the
// `Systemtype` of the watercourse) false for 1 and true otherwise. A help
// answer or an unknown word writes the help text and asks again; a lone
// comma asks again; an exit word ("EXIT", "^") returns with both unchanged
// (the caller sees it through FLEX_EXIT_CODE). Never fails.
void VelgSystemdel(std::int32_t& eget_system, std::int32_t& valg);

}  // namespace vardolin
