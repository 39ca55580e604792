// The module tables of a watercourse prepared for the run: the as-read
// copies of the end-week tables and PQ curves, their extension over the run
// period and renumbering into calendar weeks (ISO-week calendar), the
// look-ups of modules and pumps, the largest production of a curve list, and
// the release operations of tables, point curves and curve lists.
//
// End weeks: an entry of an end-week table (`Sluttuketabell`) or a curve
// list (`ModulPQKurve`) holds from the week after the previous entry's end
// week up to and including its own; the first entry from week 1.
//
// The records are those of hydro/watercourse/watercourse.hpp. None of these
// operations reports an error of its own; the status arguments of the
// preparing operations are handed on unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "hydro/watercourse/watercourse.hpp"

namespace vardolin {

// Prepares every module and pump for the run: saves the as-read copies of
// the tables and curves (LagreInnlesteTabeller), sets `antall_uker` to P and,
// only with the ISO-week calendar switch on, extends and renumbers them over
// P weeks (UtvidVassdragTabeller). The second argument of the model's
// interface is not read and is left out.
void KlargjorVassdrag(Vassdrag& vassdrag, std::int32_t P, std::int32_t& antall_uker, std::int32_t& status);

// Extends and renumbers over P weeks, whatever the switch: per module the
// reference curve (when the module has one), the maximum and minimum
// reservoir tables (kind code above 0), the discharge and bypass tables
// (kind code 1), then the curve list; per pump both reference tables.
void UtvidVassdragTabeller(Vassdrag& vassdrag, std::int32_t P, std::int32_t& status);

// Saves the as-read copies: per module the reference curve (when the
// module has one) and the six restriction tables with a kind code above 0,
// and the curve list (when it exists); per pump both reference tables.
void LagreInnlesteTabeller(Vassdrag& vassdrag, std::int32_t& status);

// Copies the working table into the as-read fields; nothing for an empty
// reference.
void LagreInnlestUketabell(std::unique_ptr<Sluttuketabell>& tabell, std::int32_t& status);

// Extends the working table over P weeks and renumbers it into calendar
// weeks (see the .cpp for the rules): nothing for fewer than 1 entry; one
// entry just ends at week P; a 52-week table is repeated for every whole
// year of P; a longer cycle gets its last year's entries repeated. The
// as-read fields are not touched.
void UtvidSluttuketabell(std::unique_ptr<Sluttuketabell>& tabell, std::int32_t P, std::int32_t& status);

// Deep-copies the working curves into a new as-read list; the as-read count
// takes the old curve count and the curve count the working list's length.
// Nothing when the working list is not allocated.
void LagreInnlestePQKurver(const PQKurveliste& kurver, PQKurveliste& innlest, std::int32_t& antall,
                           std::int32_t& antall_innlest);

// Extends the curve list over P weeks as UtvidSluttuketabell does with the
// curves' last weeks (N is the largest last week; a longer cycle that
// already reaches P is kept as it is), then renumbers the last weeks into
// calendar weeks. A count of 0 does nothing; a count of 1 sets the single
// curve's last week to P.
void UtvidModulPQKurver(std::int32_t& antall, PQKurveliste& kurver, std::int32_t P, std::int32_t& status);

// Deep-copies one curve; with a shift, it is added to the target's last week.
void KopierModulPQKurve(const ModulPQKurve& kilde, ModulPQKurve& mal, std::optional<std::int32_t> forskyvning = {});

// When the buffer holds at least n curves, copies the first n into the
// module's list (grown to n when shorter); then releases every curve of the
// buffer and the buffer itself, also when nothing was copied.
void FlyttModulPQKurver(std::int32_t n, PQKurveliste& kurver, PQKurveliste& buffer);

// Position (1..AntPumper) of the first pump with that module number; 0 when
// none.
std::int32_t FinnPumpeIndeks(const Vassdrag& vassdrag, std::int32_t modulnr);

// The largest production value over the points of the first n curves, not
// below 0; 0 for n <= 0. n is cut to the list's length.
float MaksKurveverdi(std::int32_t n, const PQKurveliste& kurver);

// Sets the count of a two-column curve to 0, releases it and empties the
// reference.
void FrigiKurvepar(std::unique_ptr<Punktkurve>& kurve);

// The module look-ups by number and internal number, NullstillModul,
// FrigiModulPost, FrigiSluttuketabell and FrigiModulPQKurver are declared
// with the records (hydro/watercourse/watercourse.hpp).

// As FrigiModulPQKurver for an allocated list; the list is unallocated
// afterwards in any case.
void TomModulPQKurver(PQKurveliste& kurver);

}  // namespace vardolin
