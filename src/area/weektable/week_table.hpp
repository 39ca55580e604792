// Week tables of the area data file: a short list of (week, value) pairs
// read list-directed from the open area file and fitted to the run's
// calendar (weeks beyond the calendar are cut to its last week, and with
// the ISO-week calendar the weeks are moved past the weeks 53), the name
// under which a profile is looked up in a profile archive, and the
// expansion of a table into a value for every week.
//
// The table record is the market objects' step series (market/objects), so
// one reader fills the tables of the area records and of the market objects.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "area/records/area_records.hpp"
#include "util/format/format.hpp"

namespace vardolin {

// The table record is Ukeverditabell (area/records/area_records.hpp).

// Statuses of LesUkeverditabell besides the read statuses of
// util/format (kIoEnd at the end of the file, kIoErrRead for a bad value).
inline constexpr int kUketabellUgyldigSluttuke = 1;  // end week below 1
inline constexpr int kUketabellForMangePar = 2;      // more pairs than the end week

// Reads one week table from `leser`, which stands before the table's first
// line, into `tabell`, whose Antall holds the end week. Each pair is one
// list-directed read (a week and a value; a line with more values gives
// only its first two, the next pair starts on the next line). The list ends
// with the first pair whose week is at or beyond the end week; that pair
// belongs to the table. Weeks above the calendar's last week (the larger of
// CAL_WEEKS and CAL_YEARS) are lowered to it; with the ISO-week calendar and
// a table ending before the calendar's last week, every week is moved on by
// the weeks 53 at or before it (and the last week by a week 53 right after
// it). On success: status 0, Antall = pairs read, Sluttuker/Verdier hold
// them, AntallLest = pairs read.
// Failures leave Antall, Sluttuker and Verdier as they were (the reading
// buffers hold what was read): the read status for a failing read or the
// end of the file; kUketabellUgyldigSluttuke for an end week below 1 and
// kUketabellForMangePar when the end week is not reached within end-week
// pairs, each after a message block on standard output (the caller adds
// its own block message naming the file).
// The calendar must be built (CAL_SETUP) before the call.
[[nodiscard]] int LesUkeverditabell(ListReader& leser, Ukeverditabell& tabell);

// The same on the open sequential unit `enhet` (a list-directed reader over
// the unit, named by the unit's file for messages).
[[nodiscard]] int LesUkeverditabell(int enhet, Ukeverditabell& tabell);

// The profile-archive name of a profile: "PL_" for kind 1, "PT_" for kind 2
// and "PE_" for any other kind, followed by the name without its trailing
// blanks, cut to 40 characters (held without padding). Cannot fail.
std::string ProfilNavn(std::string_view navn, std::int32_t type);

// Expands P (week, value) pairs into the weekly values of weeks 1..N
// (resultat[i - 1] is week i; it must hold N entries). Weeks up to the first
// pair's week get its value; between two pairs the value moves in equal
// weekly steps from the earlier pair's value to the later one's, which its
// own week gets; weeks after the last pair are 0. The expansion stops at the
// pair whose week equals N. Pairs are taken as given (weeks increasing);
// weeks outside 1..N are not written. Cannot fail.
void FyllUkeverdier(std::int32_t N, std::int32_t P, std::span<const std::int32_t> uker,
                    std::span<const float> verdier, std::span<float> resultat);

}  // namespace vardolin
