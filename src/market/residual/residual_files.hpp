// Where the contracts' residual volumes come from and go to: the current
// period of each contract, the area's residual-volume file (extension
// "RVOL") read and written, the group "Rest_volum_dellaster" of the
// aggregate result file read and written, and the interactive editing of
// residual volumes.
#pragma once

#include "market/objects/market_objects.hpp"
#include "market/residual/residual_volume.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// Name of the aggregate result file and of the residual-volume group in it.
inline constexpr std::string_view kRestvolumFil = "ENMRES.h5";
inline constexpr std::string_view kRestvolumGruppe = "Rest_volum_dellaster";

// Sets the current period of every contract to the last of its periods
// that holds `uke` (a period whose end lies before its start wraps over the
// year end and starts 52 weeks earlier). Contracts of type 4 and contracts
// with no such period keep their current period. Cannot fail.
void FinnGjeldendePeriode(std::span<Avtale> avtaler, std::int32_t uke);

// Reads given residual volumes from the residual-volume file `filnavn`.
// A blank name or a missing file changes nothing. `status` receives the
// file's status word ("aut" or "man"; left as it was when the file ends
// before it);
// with "man" every contract line sets mode and residual volume of the first
// contract with that number (lines of unknown numbers are ignored). An open
// failure is reported on standard output and as message 4011; a broken or
// short contract list is reported on standard output and keeps the lines
// read before it; a broken head ends the reading silently. Never fails the
// run.
void LesRestvolumfil(std::string_view filnavn, std::span<Avtale> avtaler, std::string& status);

// Writes the residual-volume file `filnavn` for the week `uke`: with a
// contract of number above 0 in mode "man", the head with status "man" and
// one line per contract; otherwise, only when the file exists, the head
// with status "aut" and no contract lines. The file is written under a
// temporary name and renamed over the old one. Returns 0, or 1 after an
// open or write failure (reported on standard output and as message 4011,
// the old file left as it was).
[[nodiscard]] int SkrivRestvolumfil(std::string_view filnavn, std::span<const Avtale> avtaler, std::int32_t uke);

// Takes the residual volumes of an earlier run from the group
// "Rest_volum_dellaster" of "ENMRES.h5" in the working folder: every
// contract gets mode "man" and the value at its position (contract numbers
// are not consulted); positions the file does not fill get 0.0. A count
// that differs from the number of contracts is a warning only. Returns 0;
// the reading layer's status when a dataset cannot be read; 1 when the
// file holds more values than there are contracts. On a failure the
// contracts keep their values. Nothing is read for no contracts.
[[nodiscard]] int LesRestvolum(std::span<Avtale> avtaler);

// Writes the number of contracts as "N_Dellaster" and, when there is at
// least one contract, their residual volumes in contract order as
// "Dellast_Rest_Volum" into the group "Rest_volum_dellaster" of the result
// file `filnavn` through the result-file interface. Only the master process
// writes; elsewhere it returns 0 at once. Returns 0, or 1 when the interface
// reports an error.
[[nodiscard]] int SkrivRestvolum(std::string_view filnavn, std::span<const Avtale> avtaler);

// Interactive editing of the residual volumes of the contracts with a
// current period: shows the table (unless answers are typed ahead), then
// asks for a contract number and a value within the bounds the computation
// gives. Returns 0 to keep the changes (empty answer, "aut" for all), 1 to
// leave without saving ("UTHOPP", escape), or the computation's failure
// status.
[[nodiscard]] int RedigerRestvolum(std::span<Avtale> avtaler, std::string_view datasettnavn,
                                   const Restvolumgrunnlag& grunnlag);

}  // namespace vardolin
