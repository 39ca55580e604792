// The binary inflow-series file: one weekly series for a run of whole years,
// as a direct-access file of equal records of 4 W bytes (W weekly values per
// year record), little-endian.
//
// Record 1 is the header (74 bytes used, the rest of the record undefined, so
// W must be at least 19): W, first year, number of year records N and seven
// further numbers as 16-bit integers, a text of 48 characters, the validity
// code and the first and last valid week as 16-bit integers. Records
// 2 .. N + 1 hold year 1 .. N as W 4-byte reals, week 1 first. A first year
// below 1900 counts years after 1900; the readers hand it back as stored.
//
// The operations hand back the I/O status of their last transfer (the
// statuses of util/files/files.hpp); the caller closes the unit.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// Bytes of the header that carry data.
inline constexpr int kInflowHeaderBytes = 74;
// Width of the header text.
inline constexpr std::size_t kInflowHeaderTextWidth = 48;

// The header of a binary inflow-series file, numbers widened to 4 bytes.
struct SeriefilHode {
  std::int32_t W = 0;                      // weekly values per year record
  std::int32_t first_year = 0;             // as stored (below 1900: years after 1900)
  std::int32_t N = 0;                      // number of year records
  std::array<std::int32_t, 7> numbers{};   // further numbers, not used by the model
  std::string text;                        // 48 characters, blank-padded on file
  std::int32_t validity_code = 0;          // 2: valid only from first to last valid week
  std::int32_t first_valid_week = 0;
  std::int32_t last_valid_week = 0;
};

// Opens the file on the lowest free unit from 101 upward, with records of
// 4 x w_expected bytes (16 bytes when w_expected is below 1). Mode "R" opens
// an existing file for reading; when the stored W of the header differs from
// w_expected the file is opened again with records of 4 x the stored W (a
// stored W below 1 is refused as a read error). Any other mode opens for
// reading and writing and creates a missing file. On success error_flag is 0
// and unit names the open file. On failure error_flag is 1, nothing stays
// open, and the failure was reported: a missing file with the lines
// "  F A T A L   F E I L  !!!" and "  Filen <name> eksistere ikke!" and
// message 4017; any other status with the file name, " Errcode:" and the
// status, ERMSG and message 4000.
void AapneSeriefil(std::string_view file_name, std::int32_t w_expected, std::string_view mode, int& unit,
                   int& error_flag);

// Reads record 1 into `header` (numbers widened with their sign). Returns the
// read's status, 0 on success (the header is then complete); 66 when the
// record is shorter than 74 bytes, 36 when the file has no whole header.
[[nodiscard]] int LesSeriefilHode(int unit, SeriefilHode& header);

// Reads `years` year records starting with record year_offset + 2 into rows
// 1 .. years of `table` (row i at table[(i - 1) * row_length]), taking
// min(values_per_year, row_length) values of each record. Stops at the first
// failed read and returns its status; 66 (nothing read) when the table holds
// fewer than row_length x years values or a count is negative.
[[nodiscard]] int LesSeriefilAar(int unit, std::int32_t values_per_year, std::int32_t years,
                                 std::int32_t year_offset, std::int32_t row_length, std::span<float> table);

// Writes record 1 from `header`, each number narrowed to 16 bits (modulo
// 65536) and the text cut or blank-padded to 48 characters. Returns the
// write's status (66 when the record is shorter than 74 bytes).
[[nodiscard]] int SkrivSeriefilHode(int unit, const SeriefilHode& header);

// Writes rows 1 .. years of `table` (row i at table[(i - 1) * row_length],
// values_per_year values each) as records 2 .. years + 1. Stops at the
// first failed write and returns its status; 66 (nothing written) when
// values_per_year exceeds row_length or the table is too short.
[[nodiscard]] int SkrivSeriefilAar(int unit, std::int32_t values_per_year, std::int32_t years,
                                   std::int32_t row_length, std::span<const float> table);

}  // namespace vardolin
