// The wind-series list file "VINDSERIER" (extension "ZQM", in the working
// folder): for each listed area of the data set, its wind parks with the
// name of each park's wind-series file, its share in per cent and its week
// table of factors.
//
// Layout, read list-directed: the number n of listed areas; then for each
// listed area a record with the area's number (1-based) and its park count,
// followed at once by its park block: per park one record with the file name
// (up to 60 characters) and the share, then the factor pairs (last week,
// factor), one a record, ending with the first pair whose week reaches the
// data period's last week. The block ends with the record "#Slutt" or with a
// share of 999.9.
#pragma once

#include "series/area/area_series.hpp"
#include "series/wind/wind_parks.hpp"
#include "util/format/format.hpp"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// The list file's name as it is opened: "VINDSERIER" with the extension
// "ZQM", no folder.
std::string vindserieliste_navn();

// Reads one area's park block from `reader` (standing on the block's first
// record) into `set`: HarParker set, the park list made with `capacity`
// records when it is empty and grown as needed, each park's Filnavn, Andel
// and Faktortabell (pairs up to the first whose week is at least `weeks`),
// and AntParker the number of parks read. Returns 0; 1 after the lines
// " Feil ved lesing av ENMD-fil", " Datagruppe Energiserier, vind" and
// " Filnavn : " with `file_name` when a record cannot be read, the file
// ends inside the block, or a factor table holds more pairs than `weeks`
// (at least 1) without reaching it; the parks read before stay.
[[nodiscard]] int les_vindparkblokk(ListReader& reader, std::int32_t weeks, std::int32_t capacity,
                                    Omraadeserier& set, std::string_view file_name);

// Reader of one area's park block for the list file, with the arguments of
// les_vindparkblokk.
using Vindparkblokkleser = std::function<int(ListReader& reader, std::int32_t weeks, std::int32_t capacity,
                                             Omraadeserier& set, std::string_view file_name)>;

// Installs the park-block reader of the list file (process-wide). The
// programs bind the area data set's block reader at start, which fits the
// factor weeks to the run's calendar (weeks 53 included); an empty function,
// and the state at start-up, leave les_vindparkblokk, which takes the weeks
// as written. reset_vindparkblokk_leser() is the reset for tests.
void set_vindparkblokk_leser(Vindparkblokkleser leser);
void reset_vindparkblokk_leser();

// Reads the list file into the wind-park sets of areas 1..nOmr (sets[0 ..
// nOmr - 1], each reset to no parks first). nUker is the data period's last
// week, which ends the factor tables. An area that is not listed keeps no
// parks; a block whose first record is "#Slutt" leaves its area with
// HarParker true and no parks. `file_name` replaces the standard name
// (tests). Each block is read by the installed park-block reader
// (set_vindparkblokk_leser). Returns 0, or 1 with the file closed: the file
// cannot be opened (" Feil ved }pning av filen " and the name), the count or
// an area record cannot be read or names an area outside 1..nOmr (a line
// naming the file), or a park block fails (the block's message); the areas
// read before keep their parks. 1 with nothing read when `sets` holds fewer than nOmr sets.
[[nodiscard]] int LesVindserieliste(std::int32_t nOmr, std::int32_t nUker, std::span<Omraadeserier> sets);
[[nodiscard]] int LesVindserieliste(std::int32_t nOmr, std::int32_t nUker, std::span<Omraadeserier> sets,
                                    std::string_view file_name);

// The list file read into the park lists of the wind power of the areas
// (the reader behind set_wind_park_file_reader, installed there by
// default): each list read marks Lest, and takes AntParker and for every
// park the file name as Navn, the share and the factor table. Returns the
// status of LesVindserieliste.
[[nodiscard]] int les_vindserieliste_som_parklister(std::int32_t areas, std::int32_t factor_limit,
                                                    std::span<Vindparkliste> lists);

}  // namespace vardolin
