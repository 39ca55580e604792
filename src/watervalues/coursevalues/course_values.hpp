// Watercourse reservoirs and values: the start, end and weekly reservoir
// contents of the selected watercourses read from the detailed result file
// detsimres.h5, the accumulated module values inside each watercourse with
// the plants' level values, and the upstream and discharge-in lists of the
// sub-areas. The records are those of watervalues/selection/watercourses.hpp.
//
// Console lines are written to unit 6 with the model's 7-bit letters
// ("}" for a-ring, "|" for o-slash, "{" for ae).
#pragma once

#include "util/arrays/parray.hpp"
#include "watervalues/selection/watercourses.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace vardolin {

// The arguments of LesVassdragsmagasiner besides the outputs.
struct Magasinlesing {
  std::int32_t years = 0;         // Y, simulated years of the computation
  std::int32_t search_count = 0;  // entries of the file's area list searched
  std::span<const std::int32_t> subareas;  // the listed sub-area numbers
  std::int32_t file_modules = 0;  // modules of the file
  std::int32_t season_start = 0;  // W0
  // File module index of position 1 of each sub-area, by sub-area number.
  const PArray<std::int32_t, 1>* first_file_module = nullptr;
  std::int32_t first_week = 0;    // t, first output week
  std::int32_t last_week = 0;     // e, last output week
};

// Reads the start reservoirs (all file modules at week W0 - 1, when the
// file starts before W0) into start(module, year), the end reservoirs of
// every watercourse of the listed sub-areas at its end week into
// end(module, year), checks the file against the season and, when the
// checks pass, the weekly contents of every watercourse's positions for the
// weeks t..I (I: the last distinct end week collected, in list and selection
// order) into weekly(position, week, year, sub-area); other elements stay.
// The caller allocates the outputs (start and end with the file modules by
// 1..Y; weekly with its positions, weeks t - 1..e, years 1..Y and
// sub-areas). Returns 0; the reader's status when the description or a
// reservoir read fails (the arrays read so far keep their contents); 1
// after the message of a failed check (series simulation, season start
// before or after the file, years differing, a sub-area without stored
// results, the file ending before I) with nothing further read; 1 for a
// missing first_file_module table or a sub-area outside it.
[[nodiscard]] int LesVassdragsmagasiner(const Magasinlesing& in, const Delomraadesystem& sys,
                                        PArray<float, 2>& start, PArray<float, 2>& end, PArray<float, 4>& weekly);

// Recomputes, for every sub-area and each of its watercourses (positions a
// to b), the accumulated module values V (sys.akk_verdi by global index):
// own values w(p) = V(p) - V(d(p)) for a discharge link d(p) of 2 or more,
// else V(p); links leaving the watercourse (to a position beyond b) are cut
// in the sub-area's link table; with `share` true, w of a module owned 0.001
// or less is multiplied by its share; then V(p) = w(p) plus w of every
// position down the discharge chain from p (a chain that comes back to a
// position is followed once round). Then the level values of rows 2 and 3
// of every plant: V of its module when level 0.01 is at most first(s)(q),
// else V of the bypass receiver when 0.01 is at most second(global q), else
// V of the spill receiver (0 for none). The second reference refers to the
// values at the end. first holds one list by position per sub-area.
void BeregnVassdragsverdier(Delomraadesystem& sys, bool share, std::span<const PArray<float, 1>> first,
                            const PArray<float, 1>& second);

// One upstream list per position of every sub-area with modules (none for
// a sub-area without): position d is appended to the discharge, bypass and
// spill list of its receivers. A bypass equal to the discharge receiver is
// dropped, a spill equal to the discharge receiver or to the remaining
// bypass receiver too. Receivers outside the sub-area are ignored.
void ByggOppstromslister(Delomraadesystem& sys);

// Appends `value` to the list of `count` values (the list is made `count`
// long first); count grows by one.
void LeggTilIndeks(std::int32_t value, std::int32_t& count, std::vector<std::int32_t>& list);

// The discharge-in lists of positions lo..hi of sub-area s: lists[i - lo]
// holds the positions of lo..hi (in increasing order) whose discharge goes
// to i. A discharge to a position outside lo..hi is not recorded.
void ByggTilforselslister(std::int32_t lo, std::int32_t hi, std::vector<std::vector<std::int32_t>>& lists,
                          const Delomraadesystem& sys, std::int32_t s);

}  // namespace vardolin
