// The cut file "KUTT.SDDP": the cuts of the store saved at the end of a run
// and read back by a later run that continues from them or simulates with
// them; its header readers; and the start-up question what an earlier run's
// cut file offers (capacity and weeks) for each run code.
//
// Layout: direct access, little-endian, records of L = max(60 + 4c,
// (8(c+d+e) + 12) f + 12) bytes without markers. Record 1: 15 integers (1,
// first week, last week, c, d, f, u, T, 8, 4, L, head-correction code, e, 0,
// 0) and the c module numbers of the cut modules. Record 1 + (w-1) u + k,
// week index w, price level k: all f slots' c+d+e coefficients (slot after
// slot), the f constants, the f activity scores, the week's cut count, the
// absolute week and the level.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "sddp/cutfile/cut_store.hpp"

namespace vardolin {

inline constexpr std::string_view kKuttfilNavn = "KUTT.SDDP";

// Statuses of the cut-file routines.
inline constexpr int kKuttfilOk = 0;
inline constexpr int kKuttfilUgyldig = 1;   // not opened, or a file of another model
inline constexpr int kKuttfilLesefeil = 2;  // a read failed or the header is not a cut-file header
inline constexpr int kKuttfilSkrivefeil = 3;
inline constexpr int kKuttfilMangler = 5;   // no file (header readers)
inline constexpr int kKuttfilIndeks = 6;    // a record of another week or level

// The record length L of a cut file of c cut modules, d inflow terms, e
// start-up terms and f slots, in bytes (64-bit: a file beyond the 4-byte
// range is refused by the open).
std::int64_t kuttfil_postlengde(std::int64_t c, std::int64_t d, std::int64_t e, std::int64_t f);

// Writes the whole store to "KUTT.SDDP": the header with the module number
// modulnr[kuttmoduler[j-1] - 1] of each cut module j, then every week and
// level of the store, all f slots. The file is built as "KUTT.SDDP.tmp",
// forced to disk and renamed over the old file, and is closed on return.
// 0 written; 1 the file cannot be opened ("Feil ved }pning av filen
// KUTT.SDDP" between two empty lines); 3 a write, the sync or the rename
// failed, or the store's arrays or module lists do not fit its sizes ("Feil
// ved skriving til filen KUTT.SDDP"). After 1 or 3 an earlier KUTT.SDDP is
// untouched and no temporary file is left.
[[nodiscard]] int SkrivKuttfil(const KuttLager& lager, std::span<const std::int32_t> modulnr,
                               std::span<const std::int32_t> kuttmoduler, std::int32_t Hkorrkode);

// Reads the cuts of weeks forste_uke..siste_uke from "KUTT.SDDP" into the
// store (whose sizes and first week are the model's). Each model cut module
// takes the coefficient of the file's cut module with the same module number
// (modulnr[kuttmoduler[j-1] - 1]); the inflow terms, constants and scores
// are copied. Per record N = min(f, min(slotgrense, f of the file) -
// forste_slot + 1) slots are taken, the scores of slots N+1..f become 0, and
// the week's count is the file's. Outputs the file's head-correction code
// and `lastet` (true only when every wanted week was read). Statuses:
//   0  read; also no file at all (nothing loaded, nothing printed) and a
//      file that does not cover the wanted weeks ("Har ikke kutt for hele
//      simuleringsperioden." / "Bruker ikke gamle kutt", nothing loaded);
//   1  the file cannot be opened ("Feil ved }pning av filen KUTT.SDDP"), or
//      it belongs to another model: other c, d or u, a model cut module
//      missing from the file, a file or a model with start-up terms (e > 0),
//      or wanted weeks outside the store ("Kutt-filen er ikke gyldig" /
//      "Bruker ikke gamle kutt");
//   2  a read failed, or the header's or a record's numbers are impossible
//      ("Feil ved lesing fra filen KUTT.SDDP");
//   6  a record of another week or level (" Feil i indeks ved lesing av
//      kutt ", list-directed).
// After 1, 2 or 6 the store may hold the weeks read so far.
[[nodiscard]] int LesKuttfil(KuttLager& lager, std::int32_t forste_uke, std::int32_t siste_uke,
                             std::span<const std::int32_t> modulnr, std::span<const std::int32_t> kuttmoduler,
                             std::int32_t forste_slot, std::int32_t slotgrense, std::int32_t& Hkorrkode,
                             bool& lastet);

// Reads the 15 header integers and the first m module numbers of
// "KUTT.SDDP" (record length 60 + 4m). 0 read; 5 no file (nothing
// printed); 1 the file cannot be opened; 2 record 1 cannot be read (each
// with its message, between two empty lines). The outputs are 0 unless read.
[[nodiscard]] int LesKutthode(std::int32_t m, std::array<std::int32_t, 15>& hode,
                              std::vector<std::int32_t>& moduler);

// The first seven header integers (1, first week, last week, c, d, f, u),
// read with a record length of 60 bytes. Statuses as LesKutthode.
[[nodiscard]] int LesKuttdimensjoner(std::array<std::int32_t, 7>& dimensjoner);

// What an earlier run's cut file offers at start, on every process: the
// stored capacity f (the sixth header integer) and the weeks (second and
// third). A header that reads but is not a cut-file header (leading integer
// not 1, first week below 1 or after the last, negative capacity) gets the
// read-failure message and counts as status 2. When the header cannot be
// read (status 5, 1 or 2 of LesKutthode):
// run code 10 prints " Feilstatus ved lesing av kuttfil = " with the status,
// " Avslutter beregning." and a line that says KUTT.SDDP is missing (status
// 5) or cannot be read and what -sim needs, and returns that status (the
// run ends); other
// run codes get f = 0, first week 10000000, last week 0 and status 0, and
// run code 1 in addition prints " Feil ved lesing av kuttfil.  " and
// " Fortsetter uten gamle kutt ", pauses (PAUSE_LINES(1)) and becomes 0.
[[nodiscard]] int LesGamleKutt(std::int32_t& kjorekode, std::int32_t& kapasitet, std::int32_t& forste_uke,
                               std::int32_t& siste_uke);

}  // namespace vardolin
