// The inflow series of an area: each present inflow series of the area's
// series set is read from its binary inflow-series file, checked against the
// data period and scaled by its weekly factor table; the wind parks' series
// are read from the wind archives; a mean year is stored after the simulated
// years.
//
// Tables: Ukedata (AntUkerSerie x AntAarSerie) and Detaljdata (values of the
// day x days x AntUkerSerie x AntAarSerie); year row y holds simulated year
// y counted from the data period's first year, row Y + 1 the mean year.
#pragma once

#include "series/area/area_series.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vardolin {

// Reads the three inflow series (a series that is absent has an existing
// table set to 0) and narrows the set's valid weeks: a file with validity
// code below 2 caps GyldigTilUke at calendar_weeks, otherwise the file's
// valid weeks narrow GyldigFraUke and GyldigTilUke. With the wind-series
// switch on and parks present, reads every park (resolution 1 week, 2 day, 3
// or more hour; absent: week) into Detaljdata, a weekly park's values into
// Ukedata. Returns 0; 1 after a failed inflow series (reported by
// LesTilsigsfil) or when the tables of the set cannot hold `years` years of
// AntUkerSerie weeks; a park's failing read's status.
[[nodiscard]] int LesTilsigsserier(Omraadeserier& set, std::int32_t calendar_weeks, std::int32_t years,
                                   std::int32_t first_year, std::int32_t first_week, std::int32_t last_week,
                                   std::optional<std::int32_t> resolution = std::nullopt);

// What LesTilsigsfil hands back from the file's header.
struct Gyldighet {
  std::int32_t code = 0;        // 2: valid only from `from` to `to`
  std::int32_t from = 0;
  std::int32_t to = 0;
};

// Reads inflow series `series` (1..3; used in no message) of `years` years
// from `first_year` from the binary inflow-series file into rows 1..years of
// `table` (row length `row_length`, row i at table[(i - 1) x row_length]),
// min(row_length, W) weeks a row, then applies the factor table (unless all
// its factors are 1.0): the entry with end week J multiplies the weeks after
// the previous entry's end up to J. The checks, each reported on the console
// and to the message system, give status 1: the file's W below last_week
// (4110), the file starting after first_year (4112), fewer years on file
// from first_year on than `years` (4112), and validity code 2 with valid
// weeks that do not cover first_week..last_week (4214). An open, header or
// year-read failure is reported and gives status 1 too; so does a table too
// small for the rows. A header first year below 1900 counts from 1900. The
// file is closed on every path.
[[nodiscard]] int LesTilsigsfil(std::int32_t series, std::int32_t calendar_weeks, std::int32_t years,
                                std::int32_t first_year, std::int32_t first_week, std::int32_t last_week,
                                std::string_view file_name, const VindFaktorer& factors, Gyldighet& validity,
                                std::int32_t row_length, std::span<float> table);

// Stores in year row Y + 1 of every present inflow series (and every park's
// table) the mean over rows 1..Y, summed and divided in 4-byte reals; a park
// whose series were never read (no table) is passed over.
// Returns 0; 1 after the lines "", " Error in LeggTilMiddel", "" when the
// tables have no row for the mean year (AntAarSerie <= Y) or Y < 1.
[[nodiscard]] int LeggTilMiddel(Omraadeserier& set, std::int32_t Y);

// Stores in row years + 1 of the table the mean of each week over rows
// 1..years. Returns 0; 1 (nothing changed) when the table has fewer weeks or
// rows, or years < 1.
[[nodiscard]] int LeggTilMiddelaar(std::int32_t weeks, std::int32_t years, PArray<float, 2>& table);

// The largest first valid week of the present inflow series, at least 0.
std::int32_t ForsteGyldigeUke(const Omraadeserier& set);

// The smallest of `week` and the last valid weeks of the present inflow
// series.
std::int32_t SisteGyldigeUke(const Omraadeserier& set, std::int32_t week);

}  // namespace vardolin
