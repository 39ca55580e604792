// Readers through which the end values reach the water values of another
// model: the module link file "vardolin_zqm.link" (module -> sub-area of the
// multi-area model), the sub-area file "DATA_OMRADE.BRUV" (water-value point
// counts per sub-area), one week of a water-value exchange file VVERD_, the
// energy at which a scaled water value is reached in a water-value column,
// and a small keyed setter.
//
// All files lie in the working folder and are read by every process itself.
// Messages go to standard output (Norwegian letters as 7-bit forms, as the
// console sink expects).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/arrays/parray.hpp"

namespace vardolin {

// The largest number of water-value points a work table of the end values
// holds.
inline constexpr std::int32_t kMaksVannverdipunkter = 51;

// Reads "vardolin_zqm.link": groups of one record "sub-area, m" followed by m
// records that each begin with a module number (anything after the number is
// ignored). Reading ends at the end of the file or at a group with a negative
// sub-area. The first module in `Modulnummer` (index order) with a listed
// number gets the group's sub-area; numbers that are no module are ignored; a
// module listed twice keeps its last group. `antall_delomraader` is not used
// (sub-area numbers are not checked against it).
//   delomraade: out, one entry per module (size N), 0 where no group placed it.
// Returns 0; the open status (29 for a missing file) after "Feil ved }pning
// av filen: "; the read status of a broken group head or module number (the
// end of the file inside a group included) after "Feil format p} filen: ";
// 1 when a module is left without sub-area ("Finner ikke kobling for modul: "
// with the first such module's number, after the whole file was read).
[[nodiscard]] int LesKoblingsfil(std::int32_t N, std::int32_t antall_delomraader,
                                 std::span<const std::int32_t> Modulnummer, std::span<std::int32_t> delomraade);

// Reads "DATA_OMRADE.BRUV" (direct access, 4-byte integers): record 1 holds
// the file's record length L in bytes and the number of sub-areas; record 20
// (of length L) one integer per sub-area, its number of water-value points
// (0 or less: not computed). `tegnfaktor` and `bytes_per_enhet` are the
// caller's record-length units (1 and 4).
//   antall_delomraader: out; punkter: out, resized to that count.
// Returns 0; 1 when the file cannot be opened ("Feil ved }pning av filen: ");
// 2 when record 1 or record 20 cannot be read, or record 1 holds a record
// length or sub-area count that cannot describe record 20 ("Feil ved lesing
// fra filen: "). The outputs are set only on success.
[[nodiscard]] int LesDataOmraade(std::int32_t tegnfaktor, std::int32_t bytes_per_enhet,
                                 std::int32_t& antall_delomraader, std::vector<std::int32_t>& punkter);

// Reads week `uke` of the water-value file of a sub-area: VVERD_000.KIRO with
// fewer than 2 sub-areas, else VVERD_ + three-digit sub-area + ".BRUV". The
// file must hold exactly S states; its n points are copied, times `faktor`,
// into arbeid(p, s) for p = 1..n, s = 1..S; rows above n keep their values.
//   rader: the rows of the work table (arbeid must have extents >= rader x S).
//   punkter: in, ignored; out, the file's point count n once the head is read.
//   kilde: the file whose price levels S are (the price model), or empty.
// Returns 0, or 1 for every failure, each with its message: the file cannot
// be opened; the head cannot be read or does not hold the week; more points
// than rows (the table cannot take them); the week's values cannot be read.
// A state count that differs from S returns kVannverdiNivaafeil after
// " Feil p} vannverdifilen - beregn vannverdier!" and one line naming both
// counts, their files and what to do (with a trace error that says the
// same), so that the caller adds no line of its own. A failure leaves
// `arbeid` unchanged.
inline constexpr int kVannverdiNivaafeil = 2;
[[nodiscard]] int LesVannverdifil(std::int32_t rader, std::int32_t S, std::int32_t uke, std::int32_t delomraade,
                                  std::int32_t antall_delomraader, std::int32_t& punkter, float faktor,
                                  PArray<float, 2>& arbeid, std::string_view kilde = {});

// The line after " Feil p} vannverdifilen - beregn vannverdier!": the file
// `fil` holds `fil_nivaaer` price levels where the run's price model
// `kilde` (empty: none named) gives `nivaaer`, and what to do.
std::string vannverdi_nivaalinje(std::string_view fil, std::int32_t fil_nivaaer, std::string_view kilde,
                                 std::int32_t nivaaer);

// The energy at which the scaled water value x' = ((a - 1) * e / d + 1) * x
// is reached in the column tabell(1..n) (position 1 full, n empty, values
// rising with the position): the last position i from n-1 down to 2 with
// tabell(i) <= x'; j = i + 1; f = 0 when tabell(j) < x' or the step
// tabell(j) - tabell(j-1) is at most 1e-5, else ((n - j) + (tabell(j) - x') /
// (tabell(j) - tabell(j-1))) / (n - 1); result emin + f * (emax - emin).
// When no such i exists (x' below every entry 2..n-1, or n < 3) the result is
// 0, not emin. 32-bit arithmetic throughout. No failure path; `tabell` must
// hold n values.
[[nodiscard]] float InterpolerVannverdi(float x, std::span<const float> tabell, float a, float emax, float emin,
                                        std::int32_t d, std::int32_t e, std::int32_t n);

// Sets verdier(i) = verdi at the first position i (1..antall) where
// liste(i) == nokkel; nothing happens when the key is absent.
void SettModulverdi(std::int32_t antall, std::span<const std::int32_t> liste, std::int32_t nokkel, float verdi,
                    std::span<float> verdier);

}  // namespace vardolin
