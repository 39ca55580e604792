// Water-value exchange files VVERD_ of the sister models: the file name,
// the opener, the head reader and the week-record reader.
//
// One direct-access file per area (and per area and price level when the
// multi-area model works with several price levels), native little-endian
// 32-bit items, every record L bytes:
//   record 1:      L ; points ; price states ; snow states ; inflow states ;
//                  first week ; last week (integers) ; a real parameter;
//                  the rest of the record unused (zero)
//   record w + 2:  the values of week w: for each state of the state
//                  dimension the file holds, the point values of that state
// L = 4 x points x states (states = price x snow x inflow states); the
// writers make it at least 32 bytes so that record 1 always fits. A week
// whose record was never written is absent from the file.
//
// Names: "VVERD_" + three-digit area number + "_" + two-digit price level,
// extension "BRUV" (the multi-area model), or VVERD_000.KIRO when there are
// fewer than 2 areas (the one-area model); in the working folder.
//
// Messages go to standard output with the Norwegian letters as ISO 8859-1
// bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/arrays/parray.hpp"

namespace vardolin {

// The water-value table of one area (Norwegian: water-value table).
struct Vannverditabell {
  // value(point, price state, snow state, week): points and states from 1,
  // weeks from the first week of the head that allocated it.
  PArray<float, 4> Verdier;
  std::int32_t AntPunkt = 0;           // points per state
  std::int32_t AntPristilstander = 0;  // price states
  std::int32_t AntSnotilstander = 0;   // snow-reservoir states
  std::int32_t AntTilsigstilstander = 0;  // inflow states
  std::int32_t AntTilstander = 0;      // price x snow x inflow states (head reader)
  std::int32_t ForsteUke = 0;          // first week on the file
  std::int32_t SisteUke = 0;           // last week on the file
  float Realparameter = 0.0f;          // carried from and to record 1 unchanged
  PArray<float, 1> Punktverdier1;      // (1..points), per-price-level reader only
  PArray<float, 1> Punktverdier2;      // (1..points), per-price-level reader only
};

// The file name of an area and price level (see above) in `navn`. Returns 0,
// or 1 with `navn` empty when the numbers do not fit the name: with 2 areas
// or more an area number outside 0..999, or with more than one price level
// a price level outside 0..99 (such a file could not be told apart from
// another).
[[nodiscard]] int LagVannverdifilnavn(int antall_omrader, int omrade, int antall_prisnivaaer, int prisnivaa,
                                      std::string& navn);

// Opens the water-value file of the area and price level for direct access.
//   enhet: the unit; below 1 a free unit is taken and given back here.
//   filnavn: out, the file name.
//   aapnestatus: "OLD" opens an existing file for reading; any other
//     status opens for reading and writing, creating a missing file.
//   postlengde: in, the record length to open with (at least 4 bytes is
//     used); out, the stored length L when the file was checked.
//   hopp_kontroll: without it (the model's internal form of the opener) the
//     stored length is checked whenever the file existed; with it, checked
//     when it is false. The check reads the first word of record 1 and, when
//     it differs from the length opened with, opens the file again with it.
// Returns 0 (opened an existing file), -1 (the file was created by this
// open), 1 ("OLD" and no such file, the open or the reopen failed, or the
// area number or price level does not fit the file name), or 2 (record 1
// could not be read, or its length is not a positive number of bytes). Each
// failure but the name refusal writes its message ("Feil ved åpning av filen
// ..." or "Feil ved lesing fra filen ..."); the name refusal writes one of
// its own. The unit stays open after a failed check.
[[nodiscard]] int AapneVannverdifil(int& enhet, std::string& filnavn, int antall_omrader, int omrade,
                                    int antall_prisnivaaer, int prisnivaa, std::string_view aapnestatus,
                                    int& postlengde, std::optional<bool> hopp_kontroll = std::nullopt);

// The internal form of the opener (the head readers and the writers and
// batch readers of the exchange file use it): AapneVannverdifil without the
// skip-check flag, so the stored length is checked whenever the file existed
// before the open. Same statuses and messages.
[[nodiscard]] int AapneVannverdifilIntern(int& enhet, std::string& filnavn, int antall_omrader, int omrade,
                                          int antall_prisnivaaer, int prisnivaa, std::string_view aapnestatus,
                                          int& postlengde);

// Reads record 1 into the table's head and checks it. When `enhet` is below
// 0 the file is first opened ("OLD", 16 bytes, the internal form of the
// opener) and the unit given back here; its failure status is returned.
// Head fields are taken as stored; a head that no file of this format can
// have (points below 1, a state count that with the points does not fit in
// L, a first week below 0 or after the last, more than 100000 weeks) counts
// as an unreadable record 1: status 2, like a failed read (no message).
// With `kontroll` (the model's control form of the reader always sets it):
//   - weeks: status 5 with the week message when a wanted week lies before
//     the file's first week or after its last;
//   - states: snow and inflow states below 1 are stored as 1, and price
//     states below 1 count as 1; when more than one of the three exceeds 1,
//     the corrected price states are stored, status 4 with the state message.
// Then price states := max(price states, antall_prisnivaaer) and states :=
// price x snow x inflow states. Returns 0, or the statuses above.
[[nodiscard]] int LesVannverdihode(int& enhet, int antall_omrader, int omrade, int antall_prisnivaaer,
                                   int prisnivaa, Vannverditabell& tabell, int forste_uke, int siste_uke,
                                   bool kontroll);

// The control form of the head reader: LesVannverdihode with the week and
// state checks always made; `kontroll` is taken and ignored. Same statuses.
[[nodiscard]] int LesVannverdihodeKontroll(int& enhet, int antall_omrader, int omrade, int antall_prisnivaaer,
                                           int prisnivaa, Vannverditabell& tabell, int forste_uke, int siste_uke,
                                           bool kontroll);

// Reads the week records of weeks forste_uke..siste_uke into the table's
// values. Values without storage get it first: points x price states x snow
// states x the head's weeks, all 0; values with storage are filled as they
// are (other price levels, other weeks).
//   pris_dimensjon true: each record holds the price states, stored at snow
//     index `fast_indeks`; false: each record holds the snow states, stored
//     at price index `fast_indeks`.
// A week record beyond the end of the file leaves that week as it was.
// Returns 0, or 2 when a wanted week lies outside the head's weeks, a read
// fails otherwise, the record is shorter than the values it must hold, the
// table would be too large (above 2^28 values), or the head, the fixed
// index or the weeks do not fit the values' storage.
[[nodiscard]] int LesVannverdier(int enhet, bool pris_dimensjon, int fast_indeks, Vannverditabell& tabell,
                                 int forste_uke, int siste_uke);

}  // namespace vardolin
