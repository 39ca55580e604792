// The series set of an area (`Omraadeserier`, series layer) filled from the
// energy series and wind parks that the area data file gave: the three
// inflow series (regulated inflow, unregulated inflow, inflow-dependent
// firm power) and the wind parks with their names, shares and weekly factor
// tables, the table sizes and the starting validity weeks. The hydro layer
// then reads the series tables into the set.
#pragma once

#include "area/records/area_records.hpp"
#include "series/area/area_series.hpp"

#include <cstdint>

namespace vardolin {

// Resets `set` and fills it from `area`: inflow series s = 1, 2, 3 from the
// regulated inflow (block 5), the unregulated inflow (block 7) and the firm
// power (block 6), present when their block was read, each with its name
// and its week table as factor table; the parks 1..AntallVindparker
// (block 18) with name, value as share and week table. The tables get
// area.Uker weeks per year row and `simulerte_aar` + 1 year rows (the last
// for the mean year); the validity runs from week 0 to area.Uker before
// the series files narrow it. An area without energy series gives an empty
// set with those sizes. Cannot fail.
void FyllOmraadeserier(const Omraade& area, std::int32_t simulerte_aar, Omraadeserier& set);

}  // namespace vardolin
