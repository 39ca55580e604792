// The load-period file PRISAVSNITT.DATA and the day-coupling files
// (dognkobling.dat, dognmodel.dat): reading, writing and obtaining the data
// set's load-period definition. All three files lie in the working folder.
//
// Statuses: 0 success, 1 failure (a message block on standard output); after
// a failure the definition holds what was read so far and must not be used.
#pragma once

#include "series/periods/prisavsnitt.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace vardolin {

// The data set's definition: PRISAVSNITT.DATA when it exists (read and its
// sequential view counted); else derived from dognkobling.dat, or else
// dognmodel.dat, and written; else the one-period default, written. A
// default that cannot be written prints the conversion notice and gives 1.
// In a parallel run every process calls it at the same point: the processes
// look for the files, meet at a barrier, and only then may process 0 write.
// `kilde`, when given, gets the source of the definition.
enum class Prisavsnittkilde { Fil, Dognkobling, Dognmodel, Standard };
[[nodiscard]] int HentPrisavsnitt(Prisavsnitt& definition, Prisavsnittkilde* kilde = nullptr);

// Reads a load-period file (PRISAVSNITT.DATA without a name). NPENM must lie
// in 1..168, every name line's number and every map entry in 1..NPENM; a
// value outside, a missing file or an unreadable value gives 1 with the
// block naming the file. On success NTIMEN, the sequential view and TIMUKE
// are set.
[[nodiscard]] int LesPrisavsnitt(Prisavsnitt& definition, std::optional<std::string_view> file_name = std::nullopt);

// Writes PRISAVSNITT.DATA, replacing any file of that name. The file is
// written under a temporary name and renamed into place, never left half
// written. In a parallel run only process 0 writes; every process then waits
// at a barrier, so all of them must call it together; the others return 1
// when the file is not there after the barrier.
[[nodiscard]] int SkrivPrisavsnitt(const Prisavsnitt& definition);

// Reads dognkobling.dat (kind 1) or dognmodel.dat (kind 2) into TIMDOGN,
// which must hold the 24 x 7 map (cleared by the caller). Every hour must
// get a period in 1..168 and every section must fit in its day; otherwise 1.
[[nodiscard]] int LesDognkobling(Prisavsnitt& definition, int kind);

// Names period p "P" + p with leading zeros in as many digits as NPENM needs.
void NavngiPrisavsnitt(Prisavsnitt& definition);

// The next data line of an open day-coupling file (neither blank nor
// starting with "#"), at most `length` characters, with the file's pair
// replaced by the configured separators outside quotes. Returns 0, or 1 at
// the end of the file or on a read error. The comment mode does not change
// what is taken; it is accepted for the callers' symmetry.
[[nodiscard]] int LesDognkoblingLinje(int unit, std::size_t length, char file_column, char file_decimal,
                                      std::string& line, bool comment_mode);

// Reads PRISAVSNITT.DATA and fits it to the count: 1 gives the default,
// NPENM_U makes the sequential periods the load periods, NPENM keeps it;
// any other count prints the run-copy mismatch block and gives 1.
[[nodiscard]] int LesPrisavsnittForAntall(std::int32_t count, Prisavsnitt& definition);

}  // namespace vardolin
