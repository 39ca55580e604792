// Price profiles per price point: for every week and price point of the
// price model, the load-period profile of the years the point stands for
// (the years grouped by their weekly price), kept in the table
// PunktPrisprofil for the backward stages, and the two reports that compare
// them with the series' load-period factors ("prisprofiler.txt" and
// "prisprofilSammenlikning.txt", written by process 0 only).
#pragma once

#include "price/model/price_model.hpp"
#include "price/series/price_series.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>

namespace vardolin {

// Names of the two reports in the working folder.
inline constexpr std::string_view kProfileReport = "prisprofiler.txt";
inline constexpr std::string_view kProfileComparisonReport = "prisprofilSammenlikning.txt";

// Fills PunktPrisprofil(k, w, l) (NPENM x JSLUTT x NPUNKT, weeks before
// JSTART 0) from the first scenario of every year: point 1 takes the year
// with the lowest weekly price, point P (P >= 2) the dearest years, the
// points between groups of floor((N-2)/(P-2)) years; with one or no point
// between (P <= 2) or fewer than two years there are no middle groups. A
// factor is the group's load-period price over its hour-weighted weekly
// price, 1.0 for an empty group or a weighted sum below 0.01, and 1.0
// everywhere with fewer than two load periods. Then, on process 0, writes
// the two reports (each under a temporary name renamed into place); a
// report that cannot be opened prints " File opening failure: " and its
// name, and the reports after it are not written. No status.
void SkrivPrisprofilSammenlikning(const PrisRekke& series, const Prismodell& model);

// The table of the last call (no storage before the first call).
const PArray<float, 3>& PunktPrisprofil();
// Tests: the table released.
void reset_point_profiles();

}  // namespace vardolin
