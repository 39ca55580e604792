// Readers of the larger data blocks of the area data file (ENMD): general
// data and the load periods of the week (block 1), water values (block 3),
// market objects (block 4), energy series and wind parks (blocks 5, 6, 7 and
// 18) and partial loads (block 16). Each reader is called right after its
// block line has been read, reads its lines list-directed from the open
// unit and fills the current area of the data set.
//
// Every failing read writes a message block on standard output (an empty
// line, the lines each after one blank, an empty line) naming the area file
// and returns 1, or the week-table reader's status when a week table fails;
// what was stored before the failing line stays stored.
#pragma once

#include "area/records/area_dataset.hpp"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vardolin {

// The read-error block of the area file: " Feil ved lesing av ENMD-fil",
// `group`, optionally "Trinn :" with `step_name`, "Filnavn : " with the
// file name and "Lesingen avsluttes.".
void enmd_read_error(std::string_view group, std::string_view file_name, std::string_view step_name = {},
                     bool with_step = false);

// Name of the area file stored for area `iverk` (blank when none).
std::string enmd_file_name(const Omraadedata& data, std::int32_t iverk);

// Block 1: years and start year, Etha, and with format code 9 the load
// periods. The first such block while the one-period default is in place
// makes the file's periods the definition and writes PRISAVSNITT.DATA;
// later ones must give the same count and hours ("Prisavsnitt nr:"
// message). Hours that do not add up to 168 give status 1 with a message.
[[nodiscard]] int LesGenerellBlokk(int unit, std::int32_t iverk, Omraadedata& data);

// Block 3: water-value weeks, limits and weight rows; with the ISO-week
// calendar the row weeks are moved past the calendar's weeks 53.
[[nodiscard]] int LesVannverdiBlokk(int unit, std::int32_t iverk, Omraadedata& data);

// Block 4: the market objects, one group of lines per object ended by a
// key 0; the lines of a group follow the step table by key and format code.
[[nodiscard]] int LesMarkedsobjektBlokk(int unit, std::int32_t iverk, Omraadedata& data);

// Blocks 5 (kind 1), 7 (kind 2), 6 (kind 3) and 18 (kind 4, wind parks,
// ended by "#Slutt" or the value 999.9; the list grows by 10).
[[nodiscard]] int LesEnergiserieBlokk(int unit, std::int32_t iverk, std::int32_t kind, Omraadedata& data);

// Block 16: at most 40 partial loads, ended by the number 99. The line
// after a 40th partial load must be the terminator 99; a 41st partial load
// gives status 1 with a message.
[[nodiscard]] int LesDellastBlokk(int unit, std::int32_t iverk, Omraadedata& data);

}  // namespace vardolin
