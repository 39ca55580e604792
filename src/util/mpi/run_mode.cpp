// Run mode, matrix exchange and list helpers.
#include "util/mpi/run_mode.hpp"

#include <mpi.h>

#include <vector>

#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/mpi/mpi_wait.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {

void kwo_mpi_run_mode(int& status, int success) {
  if (status == kMpiNoMpi) {
    MPIProsess.Parallell = 0;
    status = success;
  } else if (status == success) {
    // -1 stands for parallel and 0 for not, so an MPI run of a single process counts as not
    // parallel.
    MPIProsess.Parallell = MPIProsess.AntProsesser >= 2 ? -1 : 0;
  } else {
    trace_add_error(100, "kwo_mpi: cannot determine run mode (mpi/no mpi)");
  }
}

namespace {

// Checks the bound table against the matrix before anything moves, so that
// every process takes the same decision.
bool bounds_fit(int nproc, std::size_t values, int n, std::span<const std::int32_t> bounds) {
  // The size test comes first because the lines below index bounds[0] to bounds[nproc].
  if (nproc < 1 || n < 0 || bounds.size() < static_cast<std::size_t>(nproc) + 1) return false;
  if (bounds[0] < 1) return false;
  for (int p = 0; p < nproc; ++p) {
    // Equal neighbours pass: that process then owns an empty block.
    if (bounds[p + 1] < bounds[p]) return false;
  }
  // The last bound is one past the final column. Bounds 1, 3, 6 with n = 4 need (6 - 1) * 4 = 20
  // values. The product is widened so that it cannot overflow an int.
  const long long last_value = (static_cast<long long>(bounds[nproc]) - 1) * n;
  return last_value <= static_cast<long long>(values);
}

}  // namespace

int flytte_matrise(int own, int nproc, std::span<double> matrix, int n,
                   std::span<const std::int32_t> bounds) {
  if (nproc == 1 && own == 0) return kFlytteOk;
  if (own < 0 || own >= nproc || !bounds_fit(nproc, matrix.size(), n, bounds)) {
    console_write_line(list_line("flytte_matrise, ugyldige kolonnegrenser, myid = ", own));
    return kFlytteBadArguments;
  }
  // At least as large as every tag used below, and computed in long long because 1000 * n may
  // exceed an int. The int tags in the two loops rely on this check.
  const long long top_tag = static_cast<long long>(nproc - 1) * nproc + (nproc - 1) + 1000LL * n;
  if (top_tag > mpi_tag_upper_bound()) {
    console_write_line(list_line("flytte_matrise, tag over MPI_TAG_UB, myid = ", own));
    return kFlytteBadArguments;
  }
  // Kept between calls so that the exchange allocates nothing once warm.
  static std::vector<MPI_Request> requests;
  requests.assign(static_cast<std::size_t>(2 * (nproc - 1)), MPI_REQUEST_NULL);
  int failures = 0;
  std::size_t r = 0;
  // Turns 1-based columns into a 0-based slice. With bounds 1, 3, 6 and n = 4, block(1) starts at
  // value 8 and holds 12.
  auto block = [&](int p) {
    return matrix.subspan(static_cast<std::size_t>(bounds[p] - 1) * static_cast<std::size_t>(n),
                          static_cast<std::size_t>(bounds[p + 1] - bounds[p]) * static_cast<std::size_t>(n));
  };
  const auto mine = block(own);
  for (int d = 0; d < nproc; ++d) {
    if (d == own) continue;
    // Receiver * nproc + sender, which the receive loop rebuilds from its own side. With 3
    // processes and n = 10, process 1 sending to 2 uses 2 * 3 + 1 + 10000 = 10007, and process 2
    // expects 10007 from 1.
    const int tag = d * nproc + own + 1000 * n;
    if (MPI_Isend(mine.data(), static_cast<int>(mine.size()), MPI_DOUBLE, d, tag, MPI_COMM_WORLD,
                  &requests[r++]) != MPI_SUCCESS) {
      console_write_line(list_line("flytte_matrise, mpi-feil send, myid = ", own));
      // Counted rather than returned at once, so that the wait below still completes the transfers
      // already started on the matrix.
      ++failures;
    }
  }
  for (int s = 0; s < nproc; ++s) {
    if (s == own) continue;
    const int tag = own * nproc + s + 1000 * n;
    // Received straight into place: ascending bounds keep this block apart from the one being
    // sent.
    const auto theirs = block(s);
    if (MPI_Irecv(theirs.data(), static_cast<int>(theirs.size()), MPI_DOUBLE, s, tag, MPI_COMM_WORLD,
                  &requests[r++]) != MPI_SUCCESS) {
      console_write_line(list_line("flytt_matrise, mpi-feil motta, iproc = ", s));
      ++failures;
    }
  }
  if (mpi_wait_collective(std::span<MPI_Request>(requests.data(), r)) != MPI_SUCCESS) {
    console_write_line(list_line("flytte_matrise, mpi-feil wait_all  "));
    ++failures;
  }
  if (failures > 0) return kFlytteMpiFailure;
  return kFlytteOk;
}

std::int32_t list_count_up(std::int32_t& counter, std::int32_t step) {
  counter += step;
  return counter;
}

std::int32_t list_count_down(std::int32_t& counter, std::int32_t step) {
  counter -= step;
  return counter;
}

int list_find_int(std::span<const std::int32_t> list, std::int32_t value) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == value) return static_cast<int>(i) + 1;
  }
  return -1;
}

void list_put_int(std::span<std::int32_t> list, std::int32_t value, int& status) {
  for (auto& slot : list) {
    // 0 marks a free slot, so storing 0 leaves it free. Putting 7 into 4, 0, 5, 0 gives 4, 7, 5,
    // 0.
    if (slot == 0) {
      slot = value;
      return;
    }
  }
  // Written only on failure, so the caller must set status beforehand.
  status = -1;
}

int list_find_name(std::span<const std::string> list, std::string_view name) {
  const auto wanted = trimmed(name);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (trimmed(list[i]) == wanted) return static_cast<int>(i) + 1;
  }
  return -1;
}

}  // namespace vardolin
