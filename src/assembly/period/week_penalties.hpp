// The week list of penalty records (Ukestraff, declared with the penalty-file
// reader in config/penalty/penalty_file.hpp): creation and the standard
// penalties that the penalty file may then override.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "config/penalty/penalty_file.hpp"

namespace vardolin {

// The penalty records of the weeks first..last of the run (empty when last
// is before first). Owner: the run driver.
struct Ukeliste {
  std::int32_t forste = 1;
  std::vector<Ukestraff> uker;
  Ukestraff& operator()(int week) { return uker[static_cast<std::size_t>(week - forste)]; }
  const Ukestraff& operator()(int week) const { return uker[static_cast<std::size_t>(week - forste)]; }
  // All records, the first week first (what LesStraffCPAR takes).
  std::span<Ukestraff> records() { return uker; }
};

// Creates the records of weeks first..last, each with its nine lists holding
// n elements (0.0, energy flag); none when n < 1, the lists then exist but
// are empty. The two reals of each record start at 1.0E20.
void InitUkeposter(Ukeliste& list, int first_week, int last_week, int n);

// Standard penalties for every week first..last and module 1..n:
//   CFLOMFRAM CFLOM_STYR, CFORBFRAM CFORB_STYR, CFLOMBAK and CFORBBAK 0,
//   CMAMIN, CQMIN and CQFOMIN CTANK, all with the energy flag;
//   CMAMAX and CSTYRBUF the first entry of `str_magbr` without the flag;
// and the week's highest price 2 x CTANK. Weeks outside the list and
// modules beyond a list's size are skipped.
void FyllUkestandard(Ukeliste& list, int first_week, int last_week, int n, float CFLOM_STYR,
                     float CFORB_STYR, std::span<const float> str_magbr, float CTANK);

// Releases the lists of every week and the week list itself.
void FrigiUkeposter(Ukeliste& list);

}  // namespace vardolin
