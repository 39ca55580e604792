// Hand-over files of a front end: the start file that fixes the weeks of the
// run and two penalties, and the return file that tells the front end how the
// run ended.
//
// The environment variable TRAN chooses the names: exactly "INDIVIDUAL"
// (trailing blanks ignored) gives "Start-tindrel.TRAN" and
// "Ret-tindrel.TRAN"; anything else, or no TRAN, gives "PARAMETER.TRAN" for
// both, so the return file replaces the start file. Files are in the working
// directory.
//
// Start file: eight lines, each read by its own list-directed read:
//   1  record code, year, month, day, hour, minute, second, a text of up to
//      20 characters that must contain "Start tindrel"
//   2  first week of the simulation        3  last week of the simulation
//   4  last week of the seasonal model     5  last week for the short-term model
//   6  inflow-forecast flag                7  minimum-flow penalty
//   8  bypass penalty
// Return file: two fixed-width lines,
//   " 1,2024, 3, 5, 9, 7, 3,'Ret Tindrel'"
//   "   0,'0=Ok, 1=Programmet feiler'"
// written under a temporary name in the same folder and renamed over the old
// file, so the front end never sees half a file.
//
// Process-wide state: the TRAN value kept from the start call; owner this
// module, reset_handover() for tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/clock/today.hpp"

namespace vardolin {

inline constexpr std::string_view kTranStartName = "Start-tindrel.TRAN";
inline constexpr std::string_view kTranReturnName = "Ret-tindrel.TRAN";
inline constexpr std::string_view kTranSharedName = "PARAMETER.TRAN";

// Statuses of a start-file read.
inline constexpr std::int32_t kTranOk = 0;
inline constexpr std::int32_t kTranNoFile = -2;     // cannot be opened (no message)
inline constexpr std::int32_t kTranBadLine = -1;    // a line cannot be read (message)
inline constexpr std::int32_t kTranNoMarker = 1;    // line 1 lacks "Start tindrel"

// mode true: reads the start file on every process. status must come in as
// 0; it leaves 0 when all eight lines were read, else -2, -1 or 1 (see
// above). On any failed read all seven values are given back as they came
// in, so no value of a broken file is ever used.
// mode false: writes the return file (master only) with `status` as the
// outcome (0 success, 1 failure); the seven values are ignored. status
// becomes 1 when the file cannot be written, with the open-failure message.
void TranFiler(bool mode, std::int32_t& first_week, std::int32_t& last_week_simulation,
               std::int32_t& last_week_seasonal, std::int32_t& last_week_short_term,
               std::int32_t& forecast_flag, float& min_flow_penalty, float& bypass_penalty,
               std::int32_t& status);

// The main program's hand-over values (logicals as bool in memory).
struct TranVerdierRecord {
  bool les = true;  // mode flag: true read the start file, false write the return file
  std::int32_t forste_uke = 0;
  std::int32_t siste_uke_simulering = 0;
  std::int32_t siste_uke_sesong = 0;
  std::int32_t siste_uke_tavo = 0;
  std::int32_t tilsigsprognose = 0;  // first element of the forecast-flag array
  float straff_minstevann = 0.0f;
  float straff_forbitapping = 0.0f;
  std::int32_t status = 0;
  bool startfil_brukt = false;  // a start file was read successfully
};

// The main program's start step: reads the start file into `values` and
// applies the outcome: after a good read the last week of the seasonal model
// becomes the last week of the simulation as well and the flag is set; after
// a failed one the status, the short-term week and the forecast flag are 0
// and the flag is cleared.
void tran_start(TranVerdierRecord& values);

// The main program's end step, in each ending on the master: writes the
// return file with `outcome` (0 ok, 1 failure) when a start file was used.
// Returns the status of the write (0, or 1 when it could not be written).
std::int32_t tran_finish(TranVerdierRecord& values, std::int32_t outcome);

// The two lines of the return file for the given date-time record (0,
// seconds, minutes, hours, day, month, year) and status.
std::string tran_return_line1(const DateTimeRecord& date_time);
std::string tran_return_line2(std::int32_t status);

// Tests: forget the TRAN value kept from the start call.
void reset_handover();

}  // namespace vardolin
