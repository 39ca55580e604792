// Readers of single items of the description group result_description of
// an aggregate result file (ENMRES.h5, or BRUVRES.h5 of the same layout):
// the SimData run description, the tolva_data items, the run times, the
// run code, the load-period hours, the simulated historical years and a
// whole real dataset of rank 4.
//
// Every reader goes through the guarded reads (enmres_guarded_read.hpp): a
// file held by the writing layer is closed there first and the read-open
// flag is set; the module status holds the status of the last read. Every
// reader leaves its outputs unchanged when a read fails or the item holds
// fewer values than asked for (one line naming the item and the file,
// status 3), and returns that status.
#pragma once

#include "util/arrays/parray.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// Width of the run code.
inline constexpr int kSimdataRunkodeWidth = 40;

// The optional items of enmres_read_simdata; an item is read only when its
// pointer is set.
struct EnmresSimdataOptional {
  std::int32_t* JSTART = nullptr;
  std::int32_t* JSLUTT = nullptr;
  bool* SERIE = nullptr;  // true when the stored value is not 0
  std::int32_t* STAAR = nullptr;
  std::int32_t* NSCEN = nullptr;
  float* REALRENTE = nullptr;
  std::int32_t* NAAR = nullptr;
  std::int32_t* NPRE = nullptr;
  int* status = nullptr;  // 0, -1 without a SimData table, or the failing read's status
  std::int32_t* NTRINNSUM = nullptr;
};

// The required items NVERK, NSIMSCEN, NUKE, NPENM, NPENM_A, NPENM_U, NFOR and
// RUNKODE (40 characters, blank-padded) of row 1 of result_description/
// SimData, then the optional items asked for. All or nothing: the outputs
// change only when every read succeeded. Without the table: status -1 and
// nothing read (no message). Returns the status.
int enmres_read_simdata(std::string_view file, std::int32_t& NVERK, std::int32_t& NSIMSCEN, std::int32_t& NUKE,
                        std::int32_t& NPENM, std::int32_t& NPENM_A, std::int32_t& NPENM_U, std::int32_t& NFOR,
                        std::string& RUNKODE, const EnmresSimdataOptional& optional = {});

// tolva_data: inflow_prognosis (true exactly when 1), start_mag_gwh,
// start_year_datper, area_file (row 1 without trailing blanks; empty when
// the read fails).
[[nodiscard]] int enmres_read_inflow_prognosis(std::string_view file, bool& flag);
[[nodiscard]] int enmres_read_start_mag_gwh(std::string_view file, float& value);
[[nodiscard]] int enmres_read_start_year_datper(std::string_view file, std::int32_t& value);
std::string enmres_read_area_file(std::string_view file);

// Rows 1..7 of SAMTID and RUNTID of KjoreTid.
[[nodiscard]] int enmres_read_run_times(std::string_view file, std::array<std::int32_t, 7>& SAMTID,
                                        std::array<std::int32_t, 7>& RUNTID);

// RUNKODE of SimData, 40 characters blank-padded.
[[nodiscard]] int enmres_read_runkode(std::string_view file, std::string& RUNKODE);

// The hours of n load periods: NTIMEN_A of time_resolution when n equals
// NPENM_A there, else NTIMEN_U of PRISAVSNITT.DATA; elements 1..n into
// hours (nothing for n < 1).
[[nodiscard]] int enmres_read_time_resolution(std::string_view file, std::span<std::int32_t> hours,
                                              std::int32_t n);

// Elements 1..n of the dataset HISTSIM of result_description (or of the
// given name, cut to 16 characters) into years.
[[nodiscard]] int enmres_read_histsim(std::string_view file, std::span<std::int32_t> years, std::int32_t n,
                                      std::optional<std::string_view> name = {});

// Element `index` (1-based) of that dataset.
[[nodiscard]] int enmres_read_histsim_year(std::string_view file, std::int32_t& year, std::int32_t index,
                                           std::optional<std::string_view> name = {});

// The real dataset `name` of `group`, rank 4, into `array` when the array
// has no storage; an array with storage is not read again.
[[nodiscard]] int enmres_read_dataset_4d(std::string_view file, std::string_view name, std::string_view group,
                                         PArray<float, 4>& array);

}  // namespace vardolin
