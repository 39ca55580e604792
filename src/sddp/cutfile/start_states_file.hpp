// The start-reservoir file "StmagSerie.SDDP": the start states of every
// scenario and price scenario that a final simulation in series leaves, read
// back by a later pure simulation in series. Direct access, one record of
// (2 V T S + 4) x 4 bytes: V, T and S as 4-byte integers, then the V x T x S
// start states as 8-byte reals, the state row varying fastest, then the
// scenario, then the price scenario (little-endian).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vardolin {

// "StmagSerie.SDDP" in the working directory.
std::string stmagserie_navn();

// Writes the file for V state rows, T scenarios and S price scenarios;
// `start` holds V*T*S values in the file's order. Built as
// "StmagSerie.SDDP.tmp", forced to disk and renamed over the old file.
// 0 written; 1 the file cannot be opened, or the counts are negative, do not
// match start.size() or give a record beyond the 4-byte range; 3 a write,
// the sync or the rename failed. After 1 or 3 an earlier file is untouched.
// Prints nothing (the caller reports).
[[nodiscard]] int SkrivStmagSerie(std::int32_t V, std::int32_t T, std::int32_t S, std::span<const double> start);

// Reads the start states for V, T and S into `start` (V*T*S values).
// 0 read. 1 the file cannot be opened: " Cannot find " and the name (60
// characters), then PAUSE_LINES(2). 2 the file's counts are not V, T and S,
// the record is short or start.size() is not V*T*S: " Erroneous data on "
// and the name, then PAUSE_LINES(2). The lines and the pause come only on
// process 0; every process returns the same status. `start` is changed only
// on success.
[[nodiscard]] int LesStmagSerie(std::int32_t V, std::int32_t T, std::int32_t S, std::span<double> start);

}  // namespace vardolin
