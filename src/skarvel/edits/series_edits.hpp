// Processing actions on the tool's loaded price series: the printed table
// (LIST), a new first and last week (UKE), rescaling (OM), reduction to one
// weekly price (UKEPRIS), and storing the series under a name as an ASCII
// price file or as a group of exogenous_prices.h5. Each interactive routine
// asks its own questions through the terminal layer; the work itself is
// done by the plain routines beside it, which ask nothing.
#pragma once

#include "price/pricefile/separators.hpp"
#include "skarvel/series/ascii_series.hpp"
#include "skarvel/sources/price_sources.hpp"
#include "util/calendar/calendar.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// Operation codes of the processing actions and of storing.
inline constexpr int kBehandlingOk = 0;          // go on and store
inline constexpr int kTilbakeTilMeny = 500;      // back to the processing menu (stored after a question)
inline constexpr int kLagretUtenSporsmaal = 510; // stored without a question / nothing to do
inline constexpr int kIkkeLagret = 450;          // not stored: ask for a name again
inline constexpr int kLagringFeilet = 999;       // writing failed: end the run
inline constexpr int kTilKildemeny = 10;         // back to the source menu

// ---- the printed table --------------------------------------------------

// The lines of the printed table of `series_count` series: blocks of 15
// series, each with its header (labels STARTAAR + s - 1 in 7 positions), one
// line per week and period (F7.2 prices), and the hour-weighted mean of each
// series; after the last block the mean of all series.
std::vector<std::string> pristabell_linjer(const SkarvelPrisrekke& series, std::int32_t series_count);

// ListPrisrekke: asks for the output file (" Utskriftsfil") and writes the
// table into it (created or overwritten). A file that cannot be opened is
// reported (console line and message 4011) and the name asked again; the
// escape answer returns without writing.
void ListPrisrekke(const SkarvelPrisrekke& series, std::int32_t series_count);

// ---- a new first and last week ------------------------------------------

// Moves the weeks of the series to new_first..new_last (new_first <= JSTART,
// new_last >= JSLUTT): weeks held are kept; a week w before JSTART takes week
// w + 52k of series s - k, a week after JSLUTT week w - 52k of series s + k
// (k the fewest whole years that reach a held week; series counted
// cyclically). NUKE becomes NUKE when new_last <= NUKE, else
// max(52, new_last) up to 1309. Returns 0; 4116 (nothing changed) when fewer
// than 52 weeks are held; 1 for weeks outside those rules.
[[nodiscard]] int flytt_ukeperiode(SkarvelPrisrekke& series, std::int32_t series_count, std::int32_t new_first,
                                   std::int32_t new_last);

// EndreUkeperiode: asks the new first week ("Gi ny startuke", 1..JSTART) and
// last week ("Gi ny sluttuke", JSLUTT..1309) and moves the weeks. Returns 0
// when changed; 500 when the user left, nothing changed, or the series holds
// fewer than 52 weeks (console line and message 4116).
[[nodiscard]] int EndreUkeperiode(SkarvelPrisrekke& series, std::int32_t series_count);

// ---- rescaling -----------------------------------------------------------

// Every price of weeks JSTART..JSLUTT becomes A x price + B, negative
// results 0.
void omregn_priser(SkarvelPrisrekke& series, std::int32_t series_count, float A, float B);

// OmregnPriser: unless `processed` is set, asks A (0..1000) and B
// (-1000..1000) and rescales (A = 1 and B = 0: 500, nothing changed), then
// sets `processed`; then asks the storing name into `name`. Returns 0 to
// store under `name`; 500 when the user left.
[[nodiscard]] int OmregnPriser(SkarvelPrisrekke& series, std::int32_t series_count, std::string& name,
                               bool& processed);

// ---- weekly prices -------------------------------------------------------

// Reduces the periods of every week to one hour-weighted weekly price:
// NPENM becomes 1, NTIMEN(1) the nearest integer of the hours summed, and
// the price table is made anew with one period. Returns false (nothing
// changed) when the series has fewer than two periods.
bool lag_ukepriser(SkarvelPrisrekke& series, std::int32_t series_count);

// LagUkepriser: unless `processed` is set, reduces to weekly prices (510
// when there is one period), sets `processed`; then asks the new name into
// `new_name` (completed with ".pri"); the same name as `series_name` needs a
// yes to overwrite. Returns 0 to store under `new_name`; 10 when the user
// left the name question; 510 when there was nothing to do.
[[nodiscard]] int LagUkepriser(SkarvelPrisrekke& series, std::int32_t series_count, std::string& new_name,
                               std::string_view series_name, bool& processed);

// ---- storing -------------------------------------------------------------

// The week columns and start date of a group stored by LagrePrisrekke in
// the HDF5 branch: without a start year (0 or less) C = JSLUTT when JSLUTT <
// NUKE, else NUKE, the start the calendar's first day; with a start year the
// calendar is set up from it, C = JSLUTT when JSLUTT < NUKE, else the
// calendar weeks of NUKE model weeks, and with the calendar-week switch on
// the columns follow the calendar (a week 53 repeats the week before it).
std::vector<std::int32_t> lagring_ukekolonner(const SkarvelPrisrekke& series, std::int32_t start_year,
                                              DateRecord& start);

// LagrePrisrekke: completes `name` with ".pri" when it has no extension and
// stores the series under it. With the command-line key HDF5: as the group
// of the upper-cased completed name in exogenous_prices.h5 (start year from
// the key STARTAAR). Otherwise as an ASCII price file: an existing file is
// overwritten only after a yes to `overwrite_prompt` (or the standard
// question); the head is rebuilt from the series first (`head`), and the
// file is written under a temporary name and renamed, so a failed write
// leaves the old file. Returns 510 stored and no prompt given, 500 stored
// with a prompt given, 450 not stored (declined, or the file cannot be
// made), 999 a write failed or PRISAVSNITT.DATA cannot be read (HDF5).
[[nodiscard]] int LagrePrisrekke(std::string& name, SkarvelPrisrekke& series, Serieoverskrift& head,
                                 SeparatorPair pair, std::optional<std::string_view> overwrite_prompt);

}  // namespace vardolin
