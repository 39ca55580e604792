// The transfer files through which a front end starts the price-series tool
// without dialog and learns how the run ended.
//
// Names: with the run mode KWO_TRAN "INDIVIDUAL" the start file is
// "Start-skarvel.TRAN" and the return file "Ret-skarvel.TRAN"; otherwise
// both are "PARAMETER.TRAN". Files lie in the working directory.
//
// Start file, four list-directed reads:
//   1  code, year, month, day, hour, minute, second, a quoted text holding
//      "Start skarvel"
//   2  series name    3  control parameter    4  logical (price-model flag)
// Return file, two fixed lines, e.g.
//   " 1,2020, 1, 1, 0, 0, 0,'Ret skarvel'"
//   "   0,'0=Ok, 1=Programmet feiler'"
#pragma once

#include "util/clock/today.hpp"

#include <cstdint>
#include <string>

namespace vardolin {

// Statuses of the start-file read.
inline constexpr std::int32_t kSkarvelTranNoFile = -2;   // no usable start file (silent)
inline constexpr std::int32_t kSkarvelTranBadLine = -1;  // a line could not be read (reported)

// mode true: reads the start file into name, control and flag; status is
// left as it came on success, -2 when the file is missing, cannot be read or
// line 1's text lacks "Start skarvel" (silently), -1 after the console
// report and message 4013 for an unreadable line. The file is only read.
// mode false: writes the return file with `status` (written under a
// temporary name and renamed); status becomes 1 with message 4011 when it
// cannot be written. Never throws.
void TranFilerSkarvel(bool mode, std::string& name, std::int32_t& control, bool& flag, std::int32_t& status);

// The start and return file names for the current KWO_TRAN setting.
std::string skarvel_start_file_name();
std::string skarvel_return_file_name();

// The two return-file lines for a date-time record (0, seconds, minutes,
// hours, day, month, year) and a status.
std::string skarvel_return_line1(const DateTimeRecord& date_time);
std::string skarvel_return_line2(std::int32_t status);

}  // namespace vardolin
