// Construction of series objects from tables of weekly values: a table holds
// c values a week for d weeks, value k of week w at position (w - 1) c + k
// (0-based: table[(w - 1) c + k - 1]). The series takes one of five storage
// forms: change points (121), one value per period of the load-period
// sequence (122), weekly (123), daily (124) or hourly (125) values.
//
// Process-wide state: none; the change-point form's working storage lives
// within one call.
#pragma once

#include "series/catalog/tidsserie.hpp"
#include "series/periods/prisavsnitt.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace vardolin {

// Builds `series` from the table. Prisavsn becomes `definition` (kept by
// reference, not owned) and AkkType becomes akk. With a type code t:
//   121          change points;
//   122          the table unchanged (TimeStep 1) when the definition has the
//                same periods in both forms, else change points;
//   123 / 124    the table unchanged with TimeStep 168 / 24 when c is 1 / 7,
//                else change points;
//   125          the table unchanged (TimeStep 1) when c is 168, else every
//                hour gets the value of its period (divided by the period's
//                hours when akk is 1);
//   other codes  nothing is built: only Prisavsn and AkkType are set (0).
// Without a type code: c = 1 weekly, c = 7 daily, c = 168 hourly (the
// definition's two period counts equal), c = NPENM with the same periods in
// both forms 122, anything else change points. Change points of amounts
// (akk 1) follow KomprimerSkalertSerie over the sequential periods, those of
// levels (akk 2) KomprimerTimeserie over the hour map. Val (and Steg for 121)
// are made anew with exactly NSteg elements.
// Returns 0. Returns 1, leaving the series exactly as it was, for a request
// that has no defined result: c < 1, d < 0, a table shorter than c d, no type
// code with c = 168 and NPENM != NPENM_U, change points with akk other than 1
// or 2, with d < 1 or with no sequential periods, and an hourly expansion or
// change points whose definition names a period beyond c (or has no hours
// for a period it uses).
[[nodiscard]] int LagTidsserie(std::int32_t c, std::int32_t d, std::span<const double> table, std::int32_t akk,
                               Prisavsnitt& definition, Tidsserie& series,
                               std::optional<std::int32_t> type = std::nullopt);

// Stores the first c d values of the table unchanged: TimeStep = step,
// TypeFunk = type, NSteg = c d, Val = the values (c d of them; places a
// shorter table does not hold are 0).
void LagreSerieverdier(Tidsserie& series, std::int32_t c, std::int32_t d, std::span<const double> table,
                       std::int32_t type, std::int32_t step);

// Builds the change-point form (TypeFunk 121, TimeStep 1, Val and Steg of
// exactly NSteg elements) and returns the number of change points; 0, with
// the series untouched, when the request is one LagTidsserie refuses.
std::int32_t LagFleksibelSerie(Tidsserie& series, std::int32_t c, std::int32_t d, std::span<const double> table,
                               std::int32_t akk, const Prisavsnitt& definition);

// True when the definition has the same periods in both forms: NPENM equals
// NPENM_U and every period has the hours of the sequential period with the
// same number (also when both counts are equal and 0 or less).
bool same_period_forms(const Prisavsnitt& definition);

}  // namespace vardolin
