// Net contract volumes per week from the Pakres file written by the contract
// program Pakto for one-area runs: `LesNettoAvtalevolum` (the whole read for
// one contract), `LesPakresHode` (lines 1-17: the week numbers and the column
// separator) and `LesPakresVolum` (the volume line of the contract's type,
// with the decimal sign found in the line).
//
// Layout: lines 1-16 any text; line 17 columns 1-6 any text, column 7 the
// column separator (";" or ","), from column 8 the week numbers, each
// followed by the separator (first field = initial week, last field before
// the last separator = final week); line 18 the volumes of contract types 2
// and 4, line 19 those of type 1: columns 1-42 a label, column 43 the
// separator, from column 44 one value per week, each followed by the
// separator, with "." or "," as decimal sign.
//
// Every failure writes an error box to standard output and one numbered
// message (code 4011, 4100, 4110 or 4113) through the message system.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vardolin {

// Hours of a week and the highest week number a contract volume may have;
// the callers pass these two as the first arguments.
inline constexpr std::int32_t kPakresHoursPerWeek = 168;
inline constexpr std::int32_t kPakresMaxWeek = 1309;

// Reads the contract's weekly net volumes into load period 1 of `arbeid`
// (nLP x weeks, load period fastest; element (1, w) at index nLP*(w-1)),
// after zeroing all of it. `filnavn` (first 20 characters, leading blanks
// removed, default extension "sdv") names the file. `antall_uker` is not
// used; values of weeks beyond `arbeid` or above `maxuke` are counted but not
// stored. On success forste = the file's initial week, siste =
// min(final week, maxuke) and 0 is returned. Returns 1 (after the error box
// and message) when nLP is not 1 (the file is not opened), when the file
// cannot be opened, when a simulation week lies outside the file's weeks, or
// when the header or volume line fails; values stored before the failure stay.
// The file is closed again before return.
[[nodiscard]] int LesNettoAvtalevolum(std::int32_t timer, std::int32_t maxuke, std::int32_t forste_simuke,
                                      std::int32_t siste_simuke, std::int32_t nLP, std::int32_t antall_uker,
                                      std::int32_t type, std::int32_t& forste, std::int32_t& siste,
                                      std::string_view filnavn, std::span<float> arbeid);

// Reads lines 1-17 on the open `unit`: the initial and final week and the
// column separator. On success returns 0 and leaves the three outputs set;
// returns -1 (outputs unchanged, after box and message) when one of lines
// 1-16 cannot be read, when line 17 is missing, empty, or its week fields
// cannot be found or read, when column 7 is not the separator, when the
// final week is not above the initial week, or when the initial week is
// above `maxuke`.
[[nodiscard]] int LesPakresHode(int unit, std::int32_t maxuke, std::int32_t& startuke, std::int32_t& sluttuke,
                                char& skilletegn);

// Reads the volume line (line 18 for contract types 2 and 4; type 1 skips
// line 18 and reads line 19) on `unit`, positioned after line 17, into load
// period 1 of `arbeid` (as for LesNettoAvtalevolum; nLP as stride). Returns 0,
// or -1 (after box and message) when column 43 is not the separator or no
// decimal sign is found before column 143 (separator failure), when a
// separator comes before the decimal sign (decimal-sign failure), or when a
// field is empty or not a number or the number of fields is not final week -
// initial week + 1 (count failure). Values stored before a failure stay.
[[nodiscard]] int LesPakresVolum(std::int32_t timer, std::int32_t maxuke, int unit, std::int32_t startuke,
                                 std::int32_t sluttuke, char skilletegn, std::int32_t type, std::int32_t nLP,
                                 std::int32_t ignorert, std::span<float> arbeid);

}  // namespace vardolin
