// Two single tables of the description group of an existing result file:
// result_description/tolva_data (the five extra inputs of the model's own
// file, rewritten) and result_description/DataPrVERK (one row per area).
// No run calls them; the item getters read DataPrVERK.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// Module status of a failed DataPrVERK table.
inline constexpr int kDataPrVerkError = 500;

// Replaces result_description/tolva_data of `file` with one row: area_name,
// area_file (texts), inflow_prognosis (1 or 0), start_mag_gwh (real),
// start_year_datper (integer). Pending tables of the file are written and
// the file closed in the writing layer first, then it is taken in hand again
// with its contents (a missing file is created empty) and the old table
// removed. The file stays registered for writing with the write-open flag
// set. Returns the module status: 0, or 300 at the first failed step (the
// removal or a column); what was written before stays.
[[nodiscard]] int enmres_write_tolva_data(std::string_view file, std::string_view area_name,
                                          std::string_view area_file, bool inflow_prognosis, float start_mag_gwh,
                                          std::int32_t start_year_datper);

// Writes result_description/DataPrVERK of `file`: columns STMAG, VKOR, ETHA,
// EGSTMAG, EGVKOR (reals) and OMRNAVN (texts), one row per element. An
// existing file is opened first, so the table is added to it (an existing
// DataPrVERK replaced whole); a missing file is created. The file stays
// registered for writing with the write-open flag set. `error` is 0, or 500
// when the six lists differ in length (nothing written) or a column fails
// (what was written before stays).
void enmres_write_dataprverk(std::string_view file, std::span<const float> STMAG, std::span<const float> VKOR,
                             std::span<const float> ETHA, std::span<const float> EGSTMAG,
                             std::span<const float> EGVKOR, std::span<const std::string> OMRNAVN, int& error);

}  // namespace vardolin
