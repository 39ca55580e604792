// Writers of the water-value exchange files and the readers that take a
// whole file, the files of all areas, or the multi-area model's files of all
// areas and price levels; the release of a set of tables.
//
// A set of tables is a span with one table per area (area k at k - 1); it
// must hold at least the given number of areas (status 1 otherwise, nothing
// done). Messages (ISO 8859-1 letters) go to standard output.
//
// A file is never left half-written: SkrivVannverdifil writes a whole file
// under a temporary name beside it and renames it over the old file only
// when every record was written; SkrivVannverdihode replaces an existing file
// whose stored record length differs in the same way.
#pragma once

#include <cstdint>
#include <span>

#include "watervalues/price_levels/price_levels.hpp"
#include "watervalues/vverd/vverd_file.hpp"

namespace vardolin {

// The record length the writers use for the table: 4 x points x states
// bytes, each state count below 1 counting as 1, and at least 32 bytes so
// that record 1 fits. 0 when it would exceed the largest record length a
// file may have.
std::int32_t vannverdi_postlengde(const Vannverditabell& tabell);

// Writes record 1 of the table's file. With `enhet` below 0 the file is
// opened first ("UNKNOWN", the writers' record length) and the unit given
// back: a missing file is created (status -1 on success); an existing file
// with the same stored length is opened in place (its week records stay);
// an existing file with another stored length, or one whose length cannot be
// read, is replaced: record 1 goes to a new file under a temporary name,
// which is then renamed over the old one (status -1). Returns that status,
// 1 (open refused, message written), or 2 (record 1 could not be written;
// a replacement is then discarded and the old file stays).
[[nodiscard]] int SkrivVannverdihode(int& enhet, int antall_omrader, int omrade, int antall_prisnivaaer,
                                     int prisnivaa, const Vannverditabell& tabell);

// Writes record w + 2 of every week w from the table's first to its last
// week: with 1 snow state the point values of the price states, else (with
// 1 price state) those of the snow states. Returns 0, 2 (a write failed; the
// loop ends), or 3 (more than one state dimension above 1, no price state,
// or values whose storage does not cover the head; nothing more written).
[[nodiscard]] int SkrivVannverdier(int enhet, const Vannverditabell& tabell);

// Writes the whole file of the table (record 1 and the week records) under a
// temporary name and renames it over the file; nothing of an earlier file is
// kept. Returns 0, 1 (the open or the rename failed; message), 2 or 3 (as
// SkrivVannverdihode and SkrivVannverdier; " Feil ved skriving til filen ..."
// is written and the temporary file removed, so an earlier file stays).
[[nodiscard]] int SkrivVannverdifil(int antall_omrader, int omrade, int antall_prisnivaaer, int prisnivaa,
                                    const Vannverditabell& tabell);

// Reads a whole file: opens it ("OLD"), reads and checks the head (with
// `kontroll`, and price states at least antall_prisnivaaer), reads weeks
// forste_uke..siste_uke with the price states in the records (snow state 1),
// closes it. Returns 0 or the status of the step that failed: an open
// failure has the opener's message, a head or value failure adds
// " Feil ved lesing fra filen ...".
[[nodiscard]] int LesHeleVannverdifil(int antall_omrader, int omrade, int antall_prisnivaaer, int prisnivaa,
                                      Vannverditabell& tabell, int forste_uke, int siste_uke, bool kontroll);

// LesHeleVannverdifil for every area k = 1..antall_omrader into table k; a
// failure does not stop the loop; returns the status of the last area.
[[nodiscard]] int LesAlleVannverdifiler(int antall_omrader, int antall_prisnivaaer, int prisnivaa,
                                        std::span<Vannverditabell> tabeller, int forste_uke, int siste_uke,
                                        bool kontroll);

// Reads the multi-area model's files of every area and price level: the
// price-level record and every table are emptied first, the levels read
// (LesPrisnivaaer), then for area k and level j the file VVERD_kkk_jj (or
// VVERD_kkk with one level) is opened, its head checked (control form) and
// its records, which hold the snow states of level j, stored at price index
// j. An area whose skip mark is below 0 is not read: its table stays empty
// with the skip mark in AntPunkt. A read table whose states exceed 1, or
// whose point-array request is above 0, gets its two point arrays (zeros).
// tilstander(k) = the table's states (0 for a skipped area). Returns 0, or
// at the first failure the status of the opener, the head or the value
// reader after " Feil ved åpning av filen ..." or " Feil ved lesing fra
// filen ..." (the unit is closed). skip, punktonske and tilstander must
// hold antall_omrader entries (status 1 otherwise).
[[nodiscard]] int LesPrisnivaaVannverdier(int antall_omrader, std::span<const std::int32_t> skip,
                                          std::span<const std::int32_t> punktonske, int forste_uke,
                                          int siste_uke, std::span<Vannverditabell> tabeller,
                                          std::span<std::int32_t> tilstander, Prisnivaaer& nivaaer);

// Releases the values and point arrays of the first antall_omrader tables
// and empties the price-level record (1 level, 0 values per level).
void FrigiVannverdier(int antall_omrader, std::span<Vannverditabell> tabeller, Prisnivaaer& nivaaer);

}  // namespace vardolin
