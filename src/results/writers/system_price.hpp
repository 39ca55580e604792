// The system price result group system_price_results: its time_series_info
// and mapping tables, the one series system_price (a price per load period,
// week and simulated year, laid out per sequential load period) and the
// group attributes, all written in one call. No run calls it.
#pragma once

#include "util/arrays/parray.hpp"

#include <cstdint>
#include <string_view>

namespace vardolin {

// Writes system_price_results into `file` (an existing file is added to; a
// missing one created). `prices` holds (load period, week 1..NW, year
// 1..R) with NW = last_week - first_week + 1: per sequential load period
// (NPENM_U a week) when count1 equals count2, else per accumulated load
// period (NPENM a week), each sequential period then taking the price of
// its accumulated period (KryssTilLAkkAvsn of the result load-period
// tables). "val" is (NW x NPENM_U, R, 1), type 122, mean collection,
// "Modelvariabel" = "Enmagasinvariabel: SYSPRIS", "Strelvik" = "Ikke et
// valg", "Unit" = the price unit.
//
// `status` is 0 on success. A failed table, attribute or series write, a
// price array smaller than the layout needs, or last_week before
// first_week, sets `status` and the module status to 300 and ends the call
// (what was written before stays).
void enmres_write_system_price(std::string_view file, std::int32_t count1, std::int32_t count2, std::int32_t R,
                               std::int32_t first_week, std::int32_t last_week, const PArray<float, 3>& prices,
                               int& status);

}  // namespace vardolin
