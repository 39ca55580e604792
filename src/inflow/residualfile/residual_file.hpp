// The residual-noise file "residualstoy.dat": the weekly residual noise of
// the fit, written once by the fit and read back by every process whose
// SDDP parameter RESSTOY is not 0.
//
// Layout:
//   header: NINTV and NSTOY, each as I12 (list-directed look);
//   per week w whose first-year season mark is not 0, per alternative j:
//     2X, I5 w, I5 j, then the noise of the NSER series, each as F12.4,
//     with nothing between the fields.
// NSER is not in the file: it is the NSER of the inflow-model file of the
// same fit. Since the value fields touch, the writer refuses a value that
// would fill its field (a reader could not separate it from the one before
// it); the reader reads in free form and checks every read.
#pragma once

#include <cstdint>
#include <string_view>

#include "util/arrays/parray.hpp"

namespace vardolin {

inline constexpr std::string_view kResidualfil = "residualstoy.dat";
// Values of one record.
inline constexpr std::int32_t kMaksResidualserier = 1000;

// Writes the residual noise Residualstoy (>= NSTOY, >= NSER, >= NUKE) of
// the weeks w = 1..NUKE with ses_merke(w) != 0 (ses_merke holds at least
// NUKE marks). The old file is deleted first, so that a failed write never
// leaves the noise of an earlier fit behind; the file is written under a
// temporary name and renamed. Returns 0, or after its lines on standard
// output:
//   the status of a failed open ("", " Feil ved aapning av fil
//     residualstoy.dat", " " A60 name, "");
//   1 for a value that would fill its F12.4 field or is not finite (the
//     week, alternative and series are named), for NSER above 1000, for a
//     failed write or rename, or for arrays smaller than the counts.
[[nodiscard]] int SkrivResidualfil(std::string_view filnavn, const PArray<double, 3>& Residualstoy, std::int32_t NSER,
                                   std::int32_t NUKE, std::int32_t NSTOY, const PArray<std::int32_t, 1>& ses_merke);

// Reads the file into Residualstoy (element (j, s, w); >= NSTOY, >= NSER,
// >= min(uker, the file's weeks)): records are placed by counting, weeks 1
// .. min(uker, file weeks), alternatives 1..NSTOY each. A record whose week
// or alternative number differs from the count is reported in free form
// (" IVEKEFEIL RESIDUALFIL", the number read, the number expected) and used
// all the same; the series beyond NSER are set to 0 in every week of the
// array. NSTOY is the count of the inflow-model file; a header with
// another count is refused. Returns 0; the status of a failed open after "",
// " Feil ved lesing av residual fra", " " A60 name, ""; 1 after those lines
// for a read that fails (a value that cannot be read, an early end of the
// file), an NSTOY that differs (with a line naming both counts) or an array
// smaller than the file asks.
[[nodiscard]] int LesResidualfil(PArray<double, 3>& Residualstoy, std::int32_t NSER, std::int32_t NSTOY,
                                 std::int32_t uker, std::string_view filnavn);

// The read of the weekly residual noise as the read-back makes it: with
// RESSTOY 0 nothing is opened (status 0, a missing file does not matter);
// otherwise LesResidualfil.
[[nodiscard]] int HentResidualstoy(std::int32_t RESSTOY, PArray<double, 3>& Residualstoy, std::int32_t NSER,
                                   std::int32_t NSTOY, std::int32_t uker, std::string_view filnavn);

}  // namespace vardolin
