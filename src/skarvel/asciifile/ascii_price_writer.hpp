// Writer of the ASCII price file of the price-series tool: the head lines,
// the counter lines, the column-header line and the data lines, each built
// in a buffer and written as one record on an open unit, with the console
// and message reports of a failed or shortened line; the whole-file writer
// of a series head and price table; and the safe replacement of a file on
// disk (written under a temporary name in the same folder, then renamed).
//
// Separators: `pair.column` is the column separator ("sep"), `pair.decimal`
// the decimal sign ("dec"); take them from DesimalOgKolonnetegn
// (market/separators). Numbers are written with the descriptors of
// number_format.hpp (10 significant digits for reals).
#pragma once

#include "price/pricefile/separators.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

struct Serieoverskrift;

// SettDesimaltegn: every "." of text (up to its last non-blank character)
// that is followed by a digit becomes `decimal`; a "." without a digit
// after it ("2500000000.") stays. Never fails.
void SettDesimaltegn(char decimal, std::string& text);

// FjernBlanke: removes every blank of text, the rest closing up to the left
// (an all-blank text becomes empty). Never fails.
void FjernBlanke(std::string& text);

// SkrivPrisfilHode: head line 1 ("'", sep, dec, "'"), and, when NGENINFO is
// 1 or more, line 2 (the general texts GenInfo[0..NGENINFO-1]); when
// NYRKVAR is 1 or more, line 3 (the texts YrkTekst) and line 4 (the values
// YrkVerdi). Texts are cut after their last non-blank character. A line
// 2-4 holds at most 999 characters: from the first text (or value) that
// would pass that, it and all after it are left out, the line is written
// with the rest, and a console warning plus message 4015 follow (the
// program then pauses as PAUSE_LINES(1) does); writing goes on. Counts
// above the span sizes are cut to them. Returns 0, or the number (1-4) of
// the head line that could not be written, after a console report and
// message 4015.
[[nodiscard]] int SkrivPrisfilHode(int unit, std::string_view file_name, SeparatorPair pair, std::int32_t NGENINFO,
                                   std::span<const std::string> GenInfo, std::int32_t NYRKVAR,
                                   std::span<const std::string> YrkTekst, std::span<const std::int32_t> YrkVerdi);

// SkrivPrisfilTellerdel: one counter line per counter c = 1..q: sizes[c] as
// an integer field, sep, then row c of `values` (row 1: the two values
// (1,1) and (1,2); row c >= 2: the first sizes[c] values, none when sizes[c]
// <= 0), each a real field followed by sep; with dec other than "." the
// decimal sign is put in (SettDesimaltegn). q <= 0 writes nothing. A line
// has no length limit. Returns 0, or the number c of the line that could
// not be built or written: a row shorter than its size or a failed write
// (console report and message 4012), a refused number (its own report,
// message 4100).
[[nodiscard]] int SkrivPrisfilTellerdel(int unit, std::string_view file_name, std::int32_t q, SeparatorPair pair,
                                        std::span<const std::int32_t> sizes, const PArray<float, 2>& values);

// SkrivPrisfilKolonneoverskrift: q - 1 separators, then the column numbers
// first_column, first_column + 1, ... (sizes[0] numbers), each an integer
// field followed by sep. Returns 0, or 1 when the line could not be
// written (console report, message 4012) or a number was refused (its own
// report, message 4100).
[[nodiscard]] int SkrivPrisfilKolonneoverskrift(int unit, std::string_view file_name, std::int32_t q,
                                                SeparatorPair pair, std::span<const std::int32_t> sizes,
                                                std::int32_t first_column);

// SkrivPrisfilDatalinje: counters[1..q-1] (counter 2 to q; counters[0] is
// not written), each an integer field and sep, then the sizes[0] values of
// `values`, real fields separated by sep with no separator after the last;
// dec put in, then every blank removed. Returns 0, or 1 when the line could
// not be built or written: fewer values than sizes[0], fewer counters than
// q, or a failed write (console report and message 4012), or a refused
// number (its own report, message 4100).
[[nodiscard]] int SkrivPrisfilDatalinje(int unit, std::string_view file_name, std::int32_t q, SeparatorPair pair,
                                        std::span<const std::int32_t> sizes, std::span<const std::int32_t> counters,
                                        std::span<const float> values);

// SkrivPrisfilOverskriftOgData: the older combined writer (nothing calls
// it): the column header as SkrivPrisfilKolonneoverskrift writes it, then
// for each line L = 1..sizes[1] and every combination of counters 3..q
// (counter 3 fastest) one data line: the L-th year value cut toward zero,
// counters 3..q, then column `next` of `table` (table(1..sizes[0], column),
// the columns taken in order from table.lower(2)), the decimal sign put in,
// no blanks removed; the counter part keeps one blank after its last sep.
// Returns 0; 1 when the header or a data line could not be written; 3 when
// a value part would pass 50000 characters or the table has too few
// columns; each after a console report and message 4012.
[[nodiscard]] int SkrivPrisfilOverskriftOgData(int unit, std::string_view file_name, std::int32_t q,
                                               SeparatorPair pair, std::span<const std::int32_t> sizes,
                                               std::int32_t first_column, std::span<const float> year_values,
                                               const PArray<float, 2>& table);

// SkrivAsciiPrisfil: writes the series head and its prices on the open
// unit: the head lines, the counter lines, the column header (from week
// head.Tellerstart[0]) and, for every year i (outer), scenario j and load
// period k (inner), a data line with counters (year label = nearest integer
// of Tellerverdier(2, i), k, and j when NTELLER >= 4) and the prices
// Priser(k, w, (i-1)*n + j), n = max(1, Tellerstorrelse[3]), for the weeks w
// from the nearest integer of Tellerverdier(1,1) to that of (1,2). Returns
// 0, or non-zero when a writer failed or the head does not fit the table
// (weeks, periods or scenario-years outside Priser, NTELLER outside 1..5):
// then, after the writer's report, the console block "KJ|RE FEIL, feil med
// skriving til fil." with the file name and message 4011 are given. The file
// then holds the lines written before the failure.
[[nodiscard]] int SkrivAsciiPrisfil(int unit, std::string_view file_name, SeparatorPair pair,
                                    const Serieoverskrift& head, const PArray<float, 3>& Priser);

// Statuses of write_ascii_price_file.
inline constexpr int kAsciiFilSkrevet = 0;        // written and in place
inline constexpr int kAsciiFilIkkeAapnet = 450;   // the temporary file could not be made; nothing changed
inline constexpr int kAsciiFilSkrivefeil = 999;   // writing, closing or renaming failed; the old file is kept

// Writes the whole ASCII price file `file_name` (the model's name form;
// the operating-system path is made with os_path) through
// SkrivAsciiPrisfil into a temporary file in the same folder, closes it and
// renames it over `file_name` (created when missing, replaced when it
// exists). Asks nothing: an overwrite question belongs to the caller.
// Returns kAsciiFilSkrevet; kAsciiFilIkkeAapnet when the temporary file
// cannot be opened (console line " Feil ved }pning av " with the name,
// message 4011); kAsciiFilSkrivefeil when a line, the close or the rename
// fails (reported; the temporary file is removed and an existing file is
// left as it was).
[[nodiscard]] int write_ascii_price_file(std::string_view file_name, SeparatorPair pair, const Serieoverskrift& head,
                                         const PArray<float, 3>& Priser);

}  // namespace vardolin
