// The run period: the run dialog's weeks stored in the three period records
// and, from the three period records of the run-control record
// (simulation, computation of new cuts, whole run) the weeks the run covers
// and the window of weeks that take their cuts from an earlier run's file.
#pragma once

#include <cstdint>

#include "config/options/model_options.hpp"

namespace vardolin {

// Fills the run-period fields of `kjorekontroll` from its three period
// records (S simulation, C cut computation, W whole run):
//   W = (min(S.first, C.first), max(S.last, C.last)); S.count and C.count
//   are counted from W.first.
//   run code 1 or 10: stored cuts over the whole run (window W; with
//   start-cut mode both simulation end weeks = S.last);
//   otherwise, series simulation or C.last >= S.last: with start-cut mode
//   stored cuts at C.last only; without it no stored cuts, the window keeps
//   the cut file's weeks and only its count changes;
//   otherwise: start-cut mode 1 and stored cuts from C.last to S.last.
// Does nothing when the period records do not exist yet.
// Field names: Startkuttmodus = start-cut mode, NyeKutt = use of stored cuts
// (the period flag), KuttForsteUke/KuttSisteUke/KuttAntallUker = the cut
// window, ForsteVannverdiuke/SisteVannverdiuke = the two simulation end
// weeks, Totalperiode = the whole run.
void SettKjoreperiode(std::int32_t run_code, KjorekontrollRecord& kjorekontroll);

// Stores the run dialog's answers: the simulation period (start week .. end
// of simulation), the cut period (start week .. end of new cuts) and the
// SERIE answer (logical, -1 true). The three period records are created on
// the first call (simulation, cut computation, whole run; each first week
// 100000, last week 0, count 0) and reused by later calls; their counts are
// left for SettKjoreperiode. Never fails.
void SettStandardUker(std::int32_t start_week, std::int32_t end_of_simulation, std::int32_t end_of_new_cuts,
                      std::int32_t serie, KjorekontrollRecord& kjorekontroll);

}  // namespace vardolin
