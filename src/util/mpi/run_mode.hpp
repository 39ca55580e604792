// Run mode after MPI start, the exchange of a column-shared matrix, and the
// small counter and list-search helpers shared by the scheduling code.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// Decides whether the run is parallel, right after the MPI start.
// status kMpiNoMpi: not parallel, and status becomes `success`;
// status == success: parallel exactly when MPIProsess.AntProsesser >= 2;
// anything else: error 100 "kwo_mpi: cannot determine run mode (mpi/no mpi)"
// goes to the error list and nothing else changes.
void kwo_mpi_run_mode(int& status, int success);

// Status values of flytte_matrise.
inline constexpr int kFlytteOk = 0;
inline constexpr int kFlytteBadArguments = 1;  // bounds, sizes or tags do not fit
inline constexpr int kFlytteMpiFailure = 2;    // a send, receive or wait failed

// Collective exchange of a matrix whose columns are shared out in blocks:
// process p owns columns bounds[p] .. bounds[p+1]-1 (columns numbered from 1,
// n values each, stored column after column). Afterwards every process holds
// every block. bounds has P+1 entries indexed by process number 0..P.
// Every process must call it with the same P, n and bounds.
// Returns 0 when every block arrived. A failed transfer returns
// kFlytteMpiFailure (after the line that names it): the caller must not use
// the matrix then. Wrong bounds (not ascending, below column 1, beyond the
// matrix) or a tag above the MPI limit return kFlytteBadArguments before
// anything is sent, on every process alike. P = 1 returns 0 at once.
[[nodiscard]] int flytte_matrise(int own, int nproc, std::span<double> matrix, int n,
                                 std::span<const std::int32_t> bounds);

// list_count_up / list_count_down: add / subtract the step in place and
// return the new value.
std::int32_t list_count_up(std::int32_t& counter, std::int32_t step = 1);
std::int32_t list_count_down(std::int32_t& counter, std::int32_t step = 1);
// Position (1-based) of the first element equal to value, -1 when none.
int list_find_int(std::span<const std::int32_t> list, std::int32_t value);
// Stores value in the first element holding 0; status -1 when none is free
// (status is left as it was otherwise).
void list_put_int(std::span<std::int32_t> list, std::int32_t value, int& status);
// Position (1-based) of the first name equal to `name`, trailing blanks
// ignored, case significant; -1 when none.
int list_find_name(std::span<const std::string> list, std::string_view name);

}  // namespace vardolin
