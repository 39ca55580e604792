// The series set that the hydro layer reads an area's inflow and wind
// series into (`Omraadeserier`), filled from the energy series the area
// file gave the area (`Energiserier`).
#pragma once

#include "area/records/area_records.hpp"
#include "series/area/area_series.hpp"

#include <cstdint>

namespace vardolin {

// Resets `sett` and fills it from `serier`: inflow series 1, 2 and 3 are
// the regulated inflow, the unregulated inflow and the inflow-dependent
// firm power (present when given), each with its file name (cut to 60
// characters) and its week table as the factor table; the wind parks
// 1..AntallVindparker (when wind is given) with name, value as share and
// week table. The tables get `uker` weeks a row and `simulerte_aar` + 1
// rows, and the set's valid weeks start as 0..uker for the series readers
// to narrow. A week table whose arrays are shorter than its count gives
// only the pairs it holds. Cannot fail.
void FyllOmraadeserier(const Energiserier& serier, std::int32_t uker, std::int32_t simulerte_aar,
                       Omraadeserier& sett);

}  // namespace vardolin
