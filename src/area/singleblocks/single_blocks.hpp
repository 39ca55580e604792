// Stand-alone operations on the area data file and its records, beside the
// area-file reader that reads whole files: readers of single blocks (the
// area headers, the watercourse description, the reservoir and station
// sizes, the percentage tables, the wind parks), the growth and reset of
// the wind-park list, the move of the water-value weight rows past the
// calendar's weeks 53, the reset of an area, and the check of an area's
// buy-back steps against its partial loads.
//
// The block readers take a list-directed reader standing on the block's
// first data line (after the block line with its type and flag) and follow
// the area file's rules: one read statement per line, "#Slutt" ends a list.
// Their messages are blocks on standard output (an empty line, then each
// line after one blank) naming the area's file.
#pragma once

#include "area/records/area_dataset.hpp"
#include "area/records/area_records.hpp"
#include "market/objects/market_objects.hpp"
#include "series/area/area_series.hpp"
#include "util/format/format.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace vardolin {

// Reads block lines (a type and a logical) until the first of positive
// type, which is returned in `blokktype`; lines of negative type are
// skipped. A type-0 line opens an area header: a line with the format code
// and seven integers, then a line with the area number and the area name,
// whose first 20 characters are upper-cased and returned. Status 0, or 1
// after the message block ("Feil ved lesing av ENMD-fil", for a header line
// also "Datagruppe nr. 0", "Filnavn : " with `filnavn`, "Lesingen
// avsluttes.") when a line cannot be read or the file ends.
[[nodiscard]] int LesEnmdHode(ListReader& leser, std::string_view filnavn, std::int32_t& omraadenummer,
                              std::string& omraadenavn, std::int32_t& blokktype);

// Block 2: the watercourse description file (60 characters) of area k's
// reservoir (the record is created when absent). No flag is set. Status 0,
// or 1 after the message block naming the data group "Magasin,
// vannkraftbeskrivels" and the area's file.
[[nodiscard]] int LesBeskrivelsesfil(ListReader& leser, std::int32_t k, Omraadedata& data);

// Block 8: the reservoir size (GWh) and the station size (MW) of area k's
// reservoir. No flag is set. Status 0, or 1 after the message block naming
// the data group of the own restrictions and the area's file.
[[nodiscard]] int LesMagasinStasjon(ListReader& leser, std::int32_t k, Omraadedata& data);

// Block 10: the four percentage tables of area k's reservoir (upper and
// lower reservoir, upper and lower production), each ending at the data
// period's years x 52; the set and its tables are created when absent and
// block 10 given is set. Status 0, or the week-table reader's status after
// the message block naming the table ("Datagruppe Magasin del  10, ...").
[[nodiscard]] int LesProsenttabeller(ListReader& leser, std::int32_t k, Omraadedata& data);

// Moves the end weeks of the water-value weight rows past the calendar's
// weeks 53: a week 53 up to a row's end week raises that row's and every
// later row's end week by one. Without the ISO-week calendar nothing
// changes. Cannot fail.
void FlyttForUke53(Vektallvalg& vekter);

// Block 18: the wind parks into `serier` (the list is created with
// max(vekst, 0) records when it does not exist, and grown by `vekst`, at
// least 1, when full). Each park is a line with a name (60) and a value and
// then its week table, which ends at the smaller of `sluttgrense` and the
// calendar's model weeks (CAL_YEARS). A name "#Slutt" or the value 999.9
// ends the block: the number of wind parks becomes the number stored, and
// the status is 0. A park line that cannot be read gives status 1, a
// failing week table its read status, each after the message block naming
// "Datagruppe Energiserier, vind" and `filnavn`; the parks stored so far
// stay, the number of wind parks is left as it was.
[[nodiscard]] int LesVindparkBlokk(ListReader& leser, std::int32_t sluttgrense, std::int32_t vekst,
                                   Energiserier& serier, std::string_view filnavn);

// The block-18 reader in the form the wind-series list file takes (see
// set_vindparkblokk_leser): LesVindparkBlokk with `weeks` as end limit and
// `capacity` as growth step, into an energy-series set of its own whose
// parks then go to `set`: HarParker true, each park's Filnavn (the name
// without trailing blanks), Andel (its value) and Faktortabell (its week
// table, weeks fitted to the calendar and moved past the weeks 53), and
// AntParker the number of parks when the block ends normally. The park list
// keeps at least the records it had. Returns LesVindparkBlokk's status
// (after its message); the parks read before a failure stay and AntParker
// is left as it was. The calendar must be built.
[[nodiscard]] int les_vindparkblokk_omraade(ListReader& leser, std::int32_t weeks, std::int32_t capacity,
                                            Omraadeserier& set, std::string_view filnavn);

// Binds les_vindparkblokk_omraade as the park-block reader of the
// wind-series list file; the model program does it at start.
void koble_vindparkblokkleser();

// Grows the wind-park list by n default records (n <= 0 adds none); the
// existing records keep their names, values and week tables. Cannot fail.
void UtvidVindparker(std::int32_t n, Energiserier& serier);

// Empties the wind-park list: every park's name blank, value 1.0 and week
// table released, then the list itself. Cannot fail.
void NullstillVindparker(Energiserier& serier);

// Resets the first area of the data set: the object-flag and water-values
// flags cleared, the water values released, energy series given cleared and
// the energy series and reservoir released. A data set without areas is
// left alone. Cannot fail.
void NullstillOmraade(Omraadedata& data);

// Checks the buy-back steps of an area: every step that a partial load
// refers to must exist and refer back to that partial load, and every
// buy-back object (the 4th and 14th entries of `koder`) must refer to an
// existing partial load of kind 1 or 6. Every disagreement is reported as
// a message block on standard output (after the header "Omraade: " with
// the area's name before the first). Returns true when all agree.
bool KontrollerGjenkjopstrinn(const Omraade& omraade, const Kategoritabell& koder);

}  // namespace vardolin
